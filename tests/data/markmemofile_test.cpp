// The marks-and-memos backup file: its name, the values' form (quoted memos
// and the plain form of earlier files) and the whole file.
#include "data/markmemofile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/inifile.h"

namespace {

using markmemofile::kMotorBoatFields;
using markmemofile::kMotorBoatTextField;
using markmemofile::kRacerFields;
using markmemofile::kRacerTextField;

TEST(MarkMemoFileName, ReplacesTheExtensionOfTheDatabase) {
  EXPECT_EQ(basModule::GetMarkMemoFileName(QStringLiteral("/d/Data/DezaZavo.mdb")),
            QStringLiteral("/d/Data/DezaZavo.mmb"));
  EXPECT_EQ(basModule::GetMarkMemoFileName(QStringLiteral("/d/Data/DezaZavoSub.mdb")),
            QStringLiteral("/d/Data/DezaZavoSub.mmb"));
  EXPECT_EQ(basModule::GetMarkMemoFileName(QStringLiteral("/d/Data/Races")),
            QStringLiteral("/d/Data/Races.mmb"));
  EXPECT_EQ(basModule::GetMarkMemoFileName(QStringLiteral("/d/Data.old/Races")),
            QStringLiteral("/d/Data.old/Races.mmb"));
}

struct ValueCase {
  const char* name;
  const char* value;  // as it stands in the file
  bool racer;
  QStringList fields;
};
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name << ": " << c.value; }

class SplitValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(SplitValueTest, GivesTheFieldsByPosition) {
  const ValueCase& c = GetParam();
  EXPECT_EQ(markmemofile::SplitValue(QString::fromUtf8(c.value), c.racer ? kRacerFields : kMotorBoatFields,
                                     c.racer ? kRacerTextField : kMotorBoatTextField),
            c.fields);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitValueTest,
    testing::Values(
        ValueCase{"plain racer memo",
                  "4012,出足良し,2024/05/01",
                  true,
                  {QStringLiteral("4012"), QStringLiteral("出足良し"), QStringLiteral("2024/05/01")}},
        ValueCase{"racer mark",
                  "4012,3,2024/05/01",
                  true,
                  {QStringLiteral("4012"), QStringLiteral("3"), QStringLiteral("2024/05/01")}},
        ValueCase{"quoted memo",
                  "4012,\"a,b \"\"c\"\"\",2024/05/01",
                  true,
                  {QStringLiteral("4012"), QStringLiteral("a,b \"c\""), QStringLiteral("2024/05/01")}},
        ValueCase{"plain memo with commas of an earlier file",
                  "4012,a,b,2024/05/01",
                  true,
                  {QStringLiteral("4012"), QStringLiteral("a,b"), QStringLiteral("2024/05/01")}},
        ValueCase{"plain memo with a quote of an earlier file",
                  "4012,\"fast\" motor,2024/05/01",
                  true,
                  {QStringLiteral("4012"), QStringLiteral("\"fast\" motor"), QStringLiteral("2024/05/01")}},
        ValueCase{"empty memo",
                  "4012,,2024/05/01",
                  true,
                  {QStringLiteral("4012"), QString(), QStringLiteral("2024/05/01")}},
        ValueCase{"too few fields", "4012,3", true, {QStringLiteral("4012"), QStringLiteral("3"), QString()}},
        ValueCase{"motor memo",
                  "12,2024/04/01,33,伸び型,2024/05/02",
                  false,
                  {QStringLiteral("12"), QStringLiteral("2024/04/01"), QStringLiteral("33"),
                   QStringLiteral("伸び型"), QStringLiteral("2024/05/02")}},
        ValueCase{"quoted boat memo",
                  "24,2024/04/01,7,\"x,y\",2024/05/02",
                  false,
                  {QStringLiteral("24"), QStringLiteral("2024/04/01"), QStringLiteral("7"),
                   QStringLiteral("x,y"), QStringLiteral("2024/05/02")}}));

class MemoRoundTripTest : public testing::TestWithParam<QString> {};

// Through the INI file as it is written and read: Shift-JIS, one line a value.
TEST_P(MemoRoundTripTest, MemoComesBackWhole) {
  const QString memo = GetParam();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("DezaZavo.mmb"));
  vt::IniDocument out;
  out.SetValue(
      QStringLiteral("Memo"), QStringLiteral("Racer0001"),
      markmemofile::JoinValue({QStringLiteral("4012"), memo, QStringLiteral("2024/05/01")}, kRacerTextField));
  out.SetValue(QStringLiteral("Memo"), QStringLiteral("Motor0001"),
               markmemofile::JoinValue({QStringLiteral("12"), QStringLiteral("2024/04/01"),
                                        QStringLiteral("33"), memo, QStringLiteral("2024/05/02")},
                                       kMotorBoatTextField));
  out.Save(file);
  const vt::IniDocument in = vt::IniDocument::Load(file);
  EXPECT_EQ(markmemofile::SplitValue(in.Value(QStringLiteral("Memo"), QStringLiteral("Racer0001")),
                                     kRacerFields, kRacerTextField),
            (QStringList{QStringLiteral("4012"), memo, QStringLiteral("2024/05/01")}));
  EXPECT_EQ(markmemofile::SplitValue(in.Value(QStringLiteral("Memo"), QStringLiteral("Motor0001")),
                                     kMotorBoatFields, kMotorBoatTextField)
                .value(kMotorBoatTextField),
            memo);
}

INSTANTIATE_TEST_SUITE_P(Memos, MemoRoundTripTest,
                         testing::Values(QStringLiteral("a,b \"c\""), QStringLiteral("\"x\""),
                                         QStringLiteral("a\"\"b"), QStringLiteral(","),
                                         QStringLiteral("\"\""), QStringLiteral("出足◎、伸び△"),
                                         QStringLiteral("plain")));

TEST(MarkMemoValue, PlainMemosStayPlainAndALineBreakBecomesABlank) {
  EXPECT_EQ(markmemofile::JoinValue(
                {QStringLiteral("4012"), QStringLiteral("出足良し"), QStringLiteral("2024/05/01")},
                kRacerTextField),
            QStringLiteral("4012,出足良し,2024/05/01"));
  EXPECT_EQ(markmemofile::JoinValue(
                {QStringLiteral("4012"), QStringLiteral("a,b \"c\""), QStringLiteral("2024/05/01")},
                kRacerTextField),
            QStringLiteral("4012,\"a,b \"\"c\"\"\",2024/05/01"));
  EXPECT_EQ(
      markmemofile::JoinValue(
          {QStringLiteral("4012"), QStringLiteral("a\r\nb"), QStringLiteral("2024/05/01")}, kRacerTextField),
      QStringLiteral("4012,\"a b\",2024/05/01"));
}

}  // namespace
