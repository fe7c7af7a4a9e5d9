/*
 * Tests loading and saving the settings file that holds the prediction theories, the marks and the
 * table of which theory applies to each rule period, grade and venue. LoadTheoryIni fills globals
 * in basData from the file, or with defaults where there is none, and SaveTheoryIni writes them
 * back. The fixture points the file name at a temporary folder and records message boxes. Since
 * the globals outlive a test, each test using the fixture loads before it checks them. Positions 1
 * to 14 in the table are built-in theories and registered ones follow from 15; in the file,
 * built-in ones are negative and registered ones count from 1.
 */
#include "prediction/TheoryIni.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "platform/atomicfile.h"
#include "platform/cp932.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "theoryfile_fixture.h"

namespace {

using basData::intUseTheory;

// The first line of a load error; the cause follows it after the line break.
const QString kLoadFailure =
    QStringLiteral("'予想のカスタマイズ' 設定ファイルの読み込みに失敗しました。\r\n");

// A UseTheory line: `value` for every venue, `third` for venue 3.
QString UseLine(int value, int third) {
  QStringList v;
  for (int venue = 1; venue <= 24; ++venue) v << QString::number(venue == 3 ? third : value);
  return v.join(u',');
}

// The settings file in a folder of its own, the message boxes recorded.
class TheoryIniTest : public testing::Test {
 protected:
  // The hook answers OK at once, so no box waits for a user.
  void SetUp() override {
    basData::strTheoryFile = dir_.filePath(QStringLiteral("Theory.ini"));
    frmMsgBox::SetHook([this](const QString& text, qint32 buttons, const QString&) {
      messages_ << text;
      buttons_ = buttons;
      return vbOK;
    });
  }
  // The hook holds a pointer to this fixture and must be gone before it is destroyed. The write
  // fault is reset here so that a test that stops early cannot pass it on.
  void TearDown() override {
    frmMsgBox::SetHook({});
    vt::SetAtomicWriteFailAfterForTest(-1);
  }

  // Takes text with plain line feeds and stores it as the program does, in CP932 with CR LF.
  // ASSERT_TRUE leaves only this helper; the calling test goes on.
  void Write(const QString& text) {
    QFile f(basData::strTheoryFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(vt::cp932::Encode(QString(text).replace(u'\n', QStringLiteral("\r\n"))));
  }
  // The reverse of Write; a file that cannot be opened reads as an empty text.
  QString Read() const {
    QFile f(basData::strTheoryFile);
    if (!f.open(QIODevice::ReadOnly)) return QString();
    return vt::cp932::Decode(f.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  }
  // Compares whole lines, so "Theory001=a" is not satisfied by a longer line that starts the same
  // way.
  static bool Has(const QString& text, const QString& line) { return text.split(u'\n').contains(line); }

  // Number 0 means that the load raised nothing.
  vt::VbError LoadError() {
    try {
      basModule::LoadTheoryIni();
    } catch (const vt::VbError& e) {
      return e;
    }
    return vt::VbError(0, QString());
  }

  QTemporaryDir dir_;
  QStringList messages_;
  // The buttons of the latest message only.
  qint32 buttons_ = 0;
};

TEST_F(TheoryIniTest, NoFileGivesTheDefaultsAndTheFirstSaveWritesThem) {
  basModule::LoadTheoryIni();
  EXPECT_EQ(basData::intDefaultMode, 1);
  EXPECT_EQ(basData::intDefaultView, 4);
  EXPECT_EQ(basData::intInvalidPercent, 40);
  EXPECT_EQ(basData::intStartExhibition, 0);
  EXPECT_EQ(basData::intInvalidFactor, (std::array<qint16, 5>{10, 7, 30, 20, 0}));
  EXPECT_EQ(basData::intAdjustWeight, 1);
  EXPECT_EQ(basData::intUseData, 1);
  EXPECT_EQ(basData::strMarking,
            (std::array<QString, 6>{QStringLiteral("◎"), QStringLiteral("○"), QStringLiteral("△"),
                                    QStringLiteral("×"), QString(), QString()}));
  EXPECT_EQ(basData::intDefaultIndicator, 2);
  EXPECT_EQ(basData::intChoice, 1);
  EXPECT_EQ(basData::intChoiceValue, (std::array<qint16, 5>{5, 3, 2, 8, 4}));
  EXPECT_EQ(basData::intUserExacta, (basData::RankPatterns{12, 21, 13, 31, 14, 15, 0, 0}));
  EXPECT_EQ(basData::intUserTrifecta, (basData::RankPatterns{123, 124, 213, 214, 132, 134, 142, 143}));
  EXPECT_EQ(basData::intUserTrio, (basData::RankPatterns{123, 124, 125, 134, 0, 0, 0, 0}));
  // With nothing registered, the list holds just the 14 built-in theories.
  ASSERT_EQ(basData::UserTheoryList.size(), 14u);
  ASSERT_EQ(basData::SoftTheoryList.size(), 21u);
  EXPECT_NEAR(basData::SoftTheoryList[1].DataRatio, 0.598196, 1e-6);  // normalised
  EXPECT_NEAR(basData::UserTheoryList[0].Factor[0].Ratio, 0.175, 1e-7);
  // Automatic table: rule period 1 (before the start exhibition), grades 1..3
  // take "Ｓ展実施以前（Ａ）", venue 3 "江戸川競艇場"; rule period 4 grade 5
  // takes "現行ルール（Ｃ）".
  EXPECT_EQ(intUseTheory[0][0][0], 10);
  // Indexes are period, grade and venue, each from 0, so this is period 1, grade 3, venue 3.
  EXPECT_EQ(intUseTheory[0][2][2], 13);
  EXPECT_EQ(intUseTheory[3][4][23], 3);
  EXPECT_EQ(intUseTheory[1][3][5], 8);
  EXPECT_TRUE(messages_.isEmpty());

  basModule::SaveTheoryIni();
  const QString text = Read();
  EXPECT_TRUE(Has(text, QStringLiteral("[Version]")));
  EXPECT_TRUE(Has(text, QStringLiteral("Version=2.00")));
  EXPECT_TRUE(Has(text, QStringLiteral("UseTheory11=-10,-10,-13,-10,-10,-10,-10,-10,-10,-10,-10,-10,-10,"
                                       "-10,-10,-10,-10,-10,-10,-10,-10,-10,-10,-10")))
      << text.toStdString();
  // The two digits are period and grade from 1: UseTheory45 is intUseTheory[3][4]. Its built-in
  // positions 3 and 13 go out as -3 and -13.
  EXPECT_TRUE(Has(text, QStringLiteral("UseTheory45=") + UseLine(-3, -13)));
  EXPECT_TRUE(Has(text, QStringLiteral("Marking=◎,○,△,×,,")));
  EXPECT_TRUE(Has(text, QStringLiteral("InvalidFactor3=30")));
  EXPECT_TRUE(Has(text, QStringLiteral("Trifecta=123,124,213,214,132,134,142,143")));
  EXPECT_FALSE(text.contains(QStringLiteral("[UserTheory]")));
}

TEST_F(TheoryIniTest, RegisteredTheoriesAndTheirNumbersRoundTrip) {
  // Each pair is a factor's code and its weight. The weights add up to 600, so the first factor's
  // ratio is 300 / 600 = 0.5.
  const QString mine = TheoryLine(QStringLiteral("私の予想"), {{1, 300}, {26, 200}, {30, 100}});
  Write(QStringLiteral("[Version]\nVersion=2.00\n[Other]\nkeep=this\n[UserTheory]\nTheory001=") + mine +
        QStringLiteral("\nTheory002=") + TheoryLine(QStringLiteral("二番"), {{2, 5}}) +
        QStringLiteral("\nTheory004=") + TheoryLine(QStringLiteral("迷子"), {{2, 5}}) +
        QStringLiteral("\n[User]\nUseTheory11=") + UseLine(1, -13) + QStringLiteral("\nUseTheory45=") +
        UseLine(2, 0) + QStringLiteral("\n"));
  basModule::LoadTheoryIni();
  ASSERT_EQ(basData::UserTheoryList.size(), 16u);  // Theory004 after the gap is not read
  EXPECT_EQ(basData::UserTheoryList[14].Name, QStringLiteral("私の予想"));
  EXPECT_EQ(basData::UserTheoryList[14].Factor[1].Code, 26);
  EXPECT_EQ(basData::UserTheoryList[14].Factor[1].Weight, 200);
  EXPECT_NEAR(basData::UserTheoryList[14].Factor[0].Ratio, 0.5, 1e-7);
  EXPECT_NEAR(basData::UserTheoryList[14].DataRatio, 0.5, 1e-7);
  // Registered theory 1 comes after the 14 built-in ones, at 14 + 1 = 15; -13 names built-in 13,
  // and 2 becomes 16.
  EXPECT_EQ(intUseTheory[0][0][0], 15);
  EXPECT_EQ(intUseTheory[0][0][2], 13);
  EXPECT_EQ(intUseTheory[3][4][0], 16);
  EXPECT_EQ(intUseTheory[3][4][2], 14);  // 0 names position 14 ...

  basModule::SaveTheoryIni();
  const QString text = Read();
  EXPECT_TRUE(Has(text, QStringLiteral("Theory001=") + mine));
  EXPECT_TRUE(Has(text, QStringLiteral("Theory002=") + TheoryLine(QStringLiteral("二番"), {{2, 5}})));
  // The section is written anew from the list, so the entry that was not read disappears, while a
  // section the program does not know ([Other]) is kept.
  EXPECT_FALSE(text.contains(QStringLiteral("Theory004")));
  EXPECT_TRUE(Has(text, QStringLiteral("UseTheory11=") + UseLine(1, -13)));
  EXPECT_TRUE(Has(text, QStringLiteral("UseTheory45=") + UseLine(2, -14)));  // ... written as -14
  EXPECT_TRUE(Has(text, QStringLiteral("keep=this")));
}

TEST_F(TheoryIniTest, VersionOneFileIsConvertedKeepingItsTheories) {
  // In this older layout the user's choices, marks and table stand together under [Method].
  Write(QStringLiteral("[Version]\nVersion=1.00\n[UserTheory]\nTheory001=") +
        TheoryLine(QStringLiteral("旧理論"), {{1, 10}, {17, 10}}) +
        QStringLiteral("\n[Software]\nIndicator=3\n[Method]\nExacta=21,12,0,0,0,0,0,0\nDefaultView=2\n"
                       "InvalidPercent=55\nUseTheory11=") +
        UseLine(1, -13) + QStringLiteral("\nInvalidFactor1=5\nAdjustWeight=0\nUseData=3\nMarking=本,対\n"));
  // The load itself rewrites the file in the new layout; no save is called before the text is read
  // below.
  basModule::LoadTheoryIni();
  EXPECT_EQ(basData::UserTheoryList.size(), 15u);
  EXPECT_EQ(basData::intUserExacta, (basData::RankPatterns{21, 12, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(basData::intDefaultView, 2);
  EXPECT_EQ(basData::intInvalidPercent, 55);
  EXPECT_EQ(basData::intInvalidFactor[0], 5);
  EXPECT_EQ(basData::intAdjustWeight, 0);
  EXPECT_EQ(basData::intUseData, 3);
  EXPECT_EQ(basData::intDefaultIndicator, 3);
  EXPECT_EQ(intUseTheory[0][0][0], 15);
  EXPECT_EQ(basData::strMarking[1], QStringLiteral("対"));
  // Two marks were given, so the other four are empty, and the converted line is filled up to six
  // fields.
  EXPECT_EQ(basData::strMarking[2], QString());

  const QString text = Read();
  EXPECT_TRUE(Has(text, QStringLiteral("Version=2.00")));
  EXPECT_FALSE(text.contains(QStringLiteral("[Method]")));
  EXPECT_TRUE(
      Has(text, QStringLiteral("Theory001=") + TheoryLine(QStringLiteral("旧理論"), {{1, 10}, {17, 10}})));
  EXPECT_TRUE(Has(text, QStringLiteral("DefaultView=2")));
  EXPECT_TRUE(Has(text, QStringLiteral("Indicator=3")));
  EXPECT_TRUE(Has(text, QStringLiteral("UseTheory11=") + UseLine(1, -13)));
  EXPECT_TRUE(Has(text, QStringLiteral("Marking=本,対,,,,")));

  // Read again, the file is an ordinary version 2.00 file.
  basModule::LoadTheoryIni();
  EXPECT_EQ(basData::intInvalidPercent, 55);
  EXPECT_EQ(basData::UserTheoryList.size(), 15u);
}

struct MarkingCase {
  const char* value;
  std::array<const char16_t*, 6> marks;
};
void PrintTo(const MarkingCase& c, std::ostream* os) { *os << "Marking=" << c.value; }
// TheoryIniTest is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class MarkingTest : public TheoryIniTest, public testing::WithParamInterface<MarkingCase> {};
TEST_P(MarkingTest, FirstCharacterOfEachField) {
  Write(QStringLiteral("[Common]\nMarking=") + QString::fromUtf8(GetParam().value) + u'\n');
  basModule::LoadTheoryIni();
  for (size_t j = 0; j < 6; ++j) {
    EXPECT_EQ(basData::strMarking[j], QString::fromUtf16(GetParam().marks[j])) << j + 1;
  }
}
// Blanks around a field are dropped before its first character is taken: " XY " gives X and a
// blank field gives no mark. A seventh field is ignored, and missing ones are empty.
INSTANTIATE_TEST_SUITE_P(Cases, MarkingTest,
                         testing::Values(MarkingCase{"A,B", {u"A", u"B", u"", u"", u"", u""}},
                                         MarkingCase{"1,2,3,4,5,6,7", {u"1", u"2", u"3", u"4", u"5", u"6"}},
                                         MarkingCase{" XY ,  ,Z", {u"X", u"", u"Z", u"", u"", u""}}));

struct BadFileCase {
  const char* name;
  // A function, so the text is built when the case runs; lambdas without captures convert to it.
  QString (*text)();
  qint32 number;
  const char16_t* cause;
};
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }
class BadFileTest : public TheoryIniTest, public testing::WithParamInterface<BadFileCase> {};
// The whole description is compared: the common first line, then the cause with section, key and,
// where one value is at fault, that value.
TEST_P(BadFileTest, LoadFailsWithTheCause) {
  Write(GetParam().text());
  const vt::VbError e = LoadError();
  EXPECT_EQ(e.Number(), GetParam().number);
  EXPECT_EQ(e.Description(), kLoadFailure + QString::fromUtf16(GetParam().cause));
}
INSTANTIATE_TEST_SUITE_P(
    Cases, BadFileTest,
    testing::Values(
        BadFileCase{
            "registered theory 3 of 2",
            []() -> QString {
              // Two theories are registered, so 2 is valid for the other venues, and the 3 at
              // venue 3 is the first value without a theory. It is the third in the line, which
              // the message must say.
              return QStringLiteral("[UserTheory]\nTheory001=") + TheoryLine(QStringLiteral("a"), {{1, 1}}) +
                     QStringLiteral("\nTheory002=") + TheoryLine(QStringLiteral("b"), {{1, 1}}) +
                     QStringLiteral("\n[User]\nUseTheory23=") + UseLine(2, 3) + u'\n';
            },
            vt::ErrFailure, u"[User] UseTheory23 の 3 番目の値「3」に当たる予想セオリーがありません。"},
        BadFileCase{
            "built-in theory 15",
            []() -> QString { return QStringLiteral("[User]\nUseTheory11=") + UseLine(-15, -13) + u'\n'; },
            vt::ErrFailure, u"[User] UseTheory11 の 1 番目の値「-15」に当たる予想セオリーがありません。"},
        BadFileCase{"23 venues",
                    []() -> QString {
                      // Cutting three characters removes the first "-1,", which leaves 23 of the
                      // 24 values.
                      return QStringLiteral("[User]\nUseTheory11=") + UseLine(-1, -1).mid(3) + u'\n';
                    },
                    vt::ErrSubscript, u"[User] UseTheory11 の値の項目が足りません。"},
        BadFileCase{"short theory",
                    []() -> QString { return QStringLiteral("[UserTheory]\nTheory001=a,1,100,2,50\n"); },
                    vt::ErrSubscript, u"[UserTheory] Theory001 の値の項目が足りません。"},
        BadFileCase{"version no number",
                    []() -> QString { return QStringLiteral("[Version]\nVersion=abc\n"); },
                    vt::ErrTypeMismatch, u"[Version] Version の値「abc」は数値ではありません。"},
        BadFileCase{"no number", []() -> QString { return QStringLiteral("[Common]\nMode=soft\n"); },
                    vt::ErrTypeMismatch, u"[Common] Mode の値「soft」は数値ではありません。"},
        BadFileCase{"empty number", []() -> QString { return QStringLiteral("[Software]\nExacta=\n"); },
                    vt::ErrTypeMismatch, u"[Software] Exacta の値「」は数値ではありません。"},
        BadFileCase{"beyond 16 bits",
                    []() -> QString { return QStringLiteral("[Common]\nInvalidPercent=40000\n"); },
                    vt::ErrOverflow, u"[Common] InvalidPercent の値「40000」は範囲外の数値です。"},
        BadFileCase{"seven patterns",
                    []() -> QString { return QStringLiteral("[User]\nTrio=123,124,125,134,0,0,0\n"); },
                    vt::ErrSubscript, u"[User] Trio の値の項目が足りません。"}));

// A registered theory whose weights add up to 0 cannot be normalised: it is
// left out with a message instead of stopping the start-up.
TEST_F(TheoryIniTest, TheoryWithoutWeightIsRefusedAndTheRestLoads) {
  Write(QStringLiteral("[UserTheory]\nTheory001=") + TheoryLine(QStringLiteral("空っぽ"), {{1, 0}, {2, 0}}) +
        QStringLiteral("\nTheory002=") + TheoryLine(QStringLiteral("本命"), {{1, 7}}) +
        QStringLiteral("\n[User]\nUseTheory11=") + UseLine(1, 2) + QStringLiteral("\n[Common]\nMode=2\n"));
  basModule::LoadTheoryIni();
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].contains(QStringLiteral("空っぽ (Theory001)"))) << messages_[0].toStdString();
  // A warning with a plain OK, as there is nothing for the user to choose.
  EXPECT_EQ(buttons_, vbExclamation);
  ASSERT_EQ(basData::UserTheoryList.size(), 15u);
  EXPECT_EQ(basData::UserTheoryList[14].Name, QStringLiteral("本命"));
  // The only factor has the whole weight, 7 / 7, so the ratio is exactly 1.
  EXPECT_EQ(basData::UserTheoryList[14].Factor[0].Ratio, 1.0f);
  EXPECT_EQ(intUseTheory[0][0][0], 10);  // the refused theory's cells take their default
  EXPECT_EQ(intUseTheory[0][0][2], 15);  // registered theory 2 is now the first
  EXPECT_EQ(basData::intDefaultMode, 2);

  // Saving numbers the theories afresh: the former Theory002 becomes Theory001, and the table's 2
  // becomes 1 with it, so the file stays consistent. The refused theory's cells are stored as the
  // default, -10.
  basModule::SaveTheoryIni();
  const QString text = Read();
  EXPECT_TRUE(Has(text, QStringLiteral("Theory001=") + TheoryLine(QStringLiteral("本命"), {{1, 7}})));
  EXPECT_FALSE(text.contains(QStringLiteral("Theory002")));
  EXPECT_TRUE(Has(text, QStringLiteral("UseTheory11=") + UseLine(-10, 1)));
}

TEST_F(TheoryIniTest, ReadOnlyFileIsWrittenAllTheSame) {
  // Loaded before the file exists, so the globals hold the defaults and the Mode=2 written next is
  // not read.
  basModule::LoadTheoryIni();
  Write(QStringLiteral("[Common]\nMode=2\n"));
  // Set only after Write, which has to open the file for writing.
  QFile::setPermissions(basData::strTheoryFile, QFileDevice::ReadOwner);
  basData::intInvalidPercent = 35;
  basModule::SaveTheoryIni();
  EXPECT_TRUE(Has(Read(), QStringLiteral("InvalidPercent=35")));
}

TEST_F(TheoryIniTest, FailedSaveKeepsTheOldFile) {
  Write(QStringLiteral("[Common]\nMode=2\n"));
  const QString before = Read();
  basModule::LoadTheoryIni();
  // Armed after the load, so that only the save meets the fault; TearDown switches it off
  // whichever way the test ends.
  vt::SetAtomicWriteFailAfterForTest(20);
  try {
    basModule::SaveTheoryIni();
    FAIL();
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_TRUE(e.Description().startsWith(QStringLiteral("INI ファイルへの書き込みに失敗しました。")));
  }
  EXPECT_EQ(Read(), before);
}

TEST(TheoryIniListsTest, DefaultLinesAndJoin) {
  // Period and grade count from 1 here: (2, 4) is the line behind intUseTheory[1][3], where venue
  // 6 held 8 above.
  EXPECT_EQ(basModule::GetDefaultUseTheory(2, 4), UseLine(-8, -13));
  // A period of 0 or a grade of 6 is outside the table and gives an empty text, not an error.
  EXPECT_EQ(basModule::GetDefaultUseTheory(0, 1), QString());
  EXPECT_EQ(basModule::GetDefaultUseTheory(1, 6), QString());
  const qint16 values[3] = {12, -3, 0};
  EXPECT_EQ(basModule::JoinIntList(values, u','), QStringLiteral("12,-3,0"));
  EXPECT_EQ(basModule::JoinIntList({}, u','), QString());
}

}  // namespace
