// The race card as a text file: a whole file against a golden copy, the
// ticket block's columns, and the cells of the tickets and probabilities.

#include "racecard/shusohyotext.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <ostream>

#include "platform/cp932.h"
#include "platform/textfilewriter.h"
#include "racecard/racecard_window_fixture.h"
#include "support/testpaths.h"

namespace testing_racecard {
namespace {

QByteArray Golden(const QString& name) {
  QFile f(testsupport::TestSourcePath(QStringLiteral("support/golden/")) + name);
  if (!f.open(QIODevice::ReadOnly)) return "missing golden file " + name.toUtf8();
  return f.readAll();
}

QStringList Lines(const QByteArray& bytes) {
  QStringList l = vt::cp932::Decode(bytes).split(u"\r\n"_s);
  if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
  return l;
}

// The race card of race 1 at 桐生 on 2024-05-01 with its grids filled from
// the database and a prediction set by hand: boats in courses 1..6 (slots
// "1", "1", "0", "2", "2", "2"), entry indices 13, 23, .., and tickets.
class TextExport : public PredictedRaceTest {
 protected:
  TextExport() {
    const qint32 id = PredictedRace(kCardDay, kCardJyo, 1);
    LoadRace(id, grids_, state_);
    const char16_t* tags[6] = {u"1", u"1", u"0", u"2", u"2", u"2"};
    for (int b = 1; b <= 6; ++b) {
      auto& s = state_.YosoSenshuList[static_cast<size_t>(b - 1)];
      s.Course = b;
      s.ShinnyuShisu = 10 * b + 3;
      src_.strTeibanTag[static_cast<size_t>(b - 1)] = QString::fromUtf16(tags[b - 1]);
    }
    state_.blnHatubai = odds::BetKindSet::All();
    state_.FunakenNirentan[0] = {12, 5.3f};
    state_.FunakenNirentan[1] = {13, 100.0f};
    state_.FunakenKakuritsu[0] = 100.0;
    state_.FunakenNirenfuku[0] = {12, 12.04f};
    state_.FunakenKakuritsu[1] = 31.6;
    state_.FunakenKakurenfuku[0] = {12, 40.0f};  // its race probability stays missing
    state_.FunakenSanrentan[0] = {123, 5.3f};
    state_.FunakenSanrentan[2] = {132, 0.4f};  // slot 2 empty
    state_.FunakenKakuritsu[3] = 8.25;
    state_.FunakenSanrenfuku[0] = {123, 9.9f};
    state_.FunakenKakuritsu[4] = 0.0;
    src_.strCaption = u"出走表 : 2024年05月01日 桐生 1R"_s;
    src_.state = &state_;
    src_.grdKaisai = &grids_.grdKaisai;
    src_.grdRace = &grids_.grdRace;
    src_.grdShusohyo = &grids_.grdShusohyo;
    src_.grdSeiseki = &grids_.grdSeiseki;
    src_.grdCourse = &grids_.grdCourse;
    src_.grdMotorBoat = &grids_.grdMotorBoat;
    src_.grdInputData = &grids_.grdInputData;
  }
  // The bytes written (the file itself is never closed, so never made).
  QByteArray Write() {
    vt::TextFileWriter file(u"unused.txt"_s);
    shusohyo::WriteShusohyoText(file, src_);
    return file.Bytes();
  }
  // The ticket block: the lines after "□ 舟券予想 □".
  QStringList TicketBlock() {
    const QStringList l = Lines(Write());
    return l.mid(l.indexOf(u"□ 舟券予想 □"_s) + 1);
  }
  shusohyo::ShusohyoText src_;
};

TEST_F(TextExport, WritesTheWholeRaceCard) {
  // Whole counts of a busy racer and of the busiest one possible.
  grids_.grdSeiseki.SetTextMatrix(2, 2, u"15 - 14 - 12 - 109"_s);
  grids_.grdSeiseki.SetTextMatrix(3, 2, u"999 - 999 - 999 - 999"_s);
  const QByteArray bytes = Write();
  EXPECT_EQ(bytes, Golden(u"shusohyo_text.txt"_s));
  const QStringList l = Lines(bytes);
  EXPECT_EQ(l[0], u"【 出走表 : 2024年05月01日 桐生 1R 】"_s);
  EXPECT_TRUE(l[2].startsWith(u"01#   一般戦   桐生カップ"_s)) << l[2].toStdString();
  EXPECT_TRUE(l.contains(u"       ①      13"_s));
  EXPECT_TRUE(l.contains(u"   ⑥          63"_s));
  // The statistics tab: the counts whole, the columns after them in line.
  const qsizetype first = l.indexOf(QRegularExpression(u"^ 1 .* - .*"_s));
  ASSERT_GE(first, 0);
  EXPECT_TRUE(l[first].contains(u" 15 - 14 - 12 - 109 "_s)) << l[first].toStdString();
  EXPECT_TRUE(l[first + 1].contains(u" 999 - 999 - 999 - 999 "_s)) << l[first + 1].toStdString();
  // Every row as wide as the rule under the headers.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(vt::cp932::ByteWidth(l[first + i]), vt::cp932::ByteWidth(l[first - 1])) << i;
  }
}

TEST_F(TextExport, TicketColumnsStayAlignedWithoutAKindAndWithEmptySlots) {
  state_.blnHatubai.set(odds::kKakurenfuku, false);
  const QStringList block = TicketBlock();
  ASSERT_EQ(block.size(), 11);
  EXPECT_EQ(block[0], u"   ２連単       ２連複       ３連単        ３連複   "_s);
  EXPECT_EQ(block[2], u"確率  100    確率  31.6    確率   8.3    確率       "_s);
  EXPECT_EQ(block[3], u" 1-2 ( 5.3)   1-2 (12.0)  1-2-3 ( 5.3)  1-2-3 ( 9.9)"_s);
  EXPECT_EQ(block[4], u" 1-3 (100 )"_s + QString(41, u' '));
  // Every line of the block as wide as the header: four columns.
  for (const QString& line : block) EXPECT_EQ(vt::cp932::ByteWidth(line), 52) << line.toStdString();
  EXPECT_EQ(block[1], QString(52, u'-'));
}

TEST_F(TextExport, NoKindOnSaleLeavesTheTicketBlockEmpty) {
  state_.blnHatubai = {};
  const QStringList block = TicketBlock();
  ASSERT_EQ(block.size(), 11);
  for (const QString& line : block) EXPECT_EQ(line, QString());
}

TEST_F(TextExport, AFixedEntryWritesNoIndicesAndTheTitleFollowsTheStartExhibition) {
  grids_.grdRace.SetTextMatrix(0, 1, u"進入固定"_s);
  basData::intStartExhibition = 1;
  src_.blnStartTenjiTitle = true;
  const QStringList l = Lines(Write());
  const qsizetype title = l.indexOf(u"□ スタート展示進入 □"_s);
  ASSERT_GE(title, 0);
  EXPECT_EQ(l[title + 1], u"       ①        "_s);
  EXPECT_EQ(l[title + 3], u"     ③          "_s);

  // Without the setting the title is always the predicted entry's.
  basData::intStartExhibition = 0;
  EXPECT_TRUE(Lines(Write()).contains(u"□ 進入コース予想 □"_s));
}

struct CellCase {
  const char* what;
  int kumiban;
  float kakuritsu;
  const char* niren;
  const char* sanren;
};
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.what; }

class TicketCell : public testing::TestWithParam<CellCase> {};

TEST_P(TicketCell, HasTheCellsWidth) {
  const basYosoCommon::YosoFunakenData f{static_cast<qint16>(GetParam().kumiban), GetParam().kakuritsu};
  const basYosoCommon::YosoFunakenData g{static_cast<qint16>(GetParam().kumiban * 10 + 4),
                                         GetParam().kakuritsu};
  EXPECT_EQ(shusohyo::FormatFunakenNiren(f), QString::fromUtf8(GetParam().niren));
  EXPECT_EQ(shusohyo::FormatFunakenSanren(GetParam().kumiban == 0 ? f : g),
            QString::fromUtf8(GetParam().sanren));
}

INSTANTIATE_TEST_SUITE_P(Cases, TicketCell,
                         testing::Values(CellCase{"below 10", 12, 5.3f, " 1-2 ( 5.3)", "1-2-4 ( 5.3)"},
                                         CellCase{"two digits rounded", 56, 12.04f, " 5-6 (12.0)",
                                                  "5-6-4 (12.0)"},
                                         CellCase{"exactly 100", 31, 100.0f, " 3-1 (100 )", "3-1-4 (100 )"},
                                         CellCase{"zero", 21, 0.0f, " 2-1 (    )", "2-1-4 (    )"},
                                         CellCase{"empty slot", 0, 7.0f, "           ", "            "}));

TEST(ProbabilityCell, HoldsTheRaceProbabilityOfTheKind) {
  shusohyo::ShusohyoState s;
  s.FunakenKakuritsu = {100.0, 7.25, vt::null, 0.0, 45.0};
  EXPECT_EQ(shusohyo::FormatKakuritu(s, 1), u"確率  100  "_s);
  EXPECT_EQ(shusohyo::FormatKakuritu(s, 2), u"確率   7.3 "_s);
  EXPECT_EQ(shusohyo::FormatKakuritu(s, 3), u"確率       "_s);
  EXPECT_EQ(shusohyo::FormatKakuritu(s, 4), u" 確率       "_s);
  EXPECT_EQ(shusohyo::FormatKakuritu(s, 5), u" 確率  45.0 "_s);
  EXPECT_EQ(shusohyo::FormatKakuritu(s, 6), QString());
}

}  // namespace
}  // namespace testing_racecard
