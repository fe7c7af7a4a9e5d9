// The prediction list sheet, checked in the PDF it produces: the header, the
// blocks at the slots of their race numbers, the racer lines, the tickets of
// the bet kind the sale allows, the quick look, the course-entry badges, and
// the entrant query of a day without an import-status row.

#include "printing/clsPrintYoso.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QRegularExpression>
#include <cmath>

#include "common/basFunction.h"
#include "common/globals.h"
#include "platform/dayserial.h"
#include "platform/printer.h"
#include "prediction/YosoSettings.h"
#include "prediction/yosomode.h"
#include "printfixture.h"
#include "support/testpredictor.h"
#include "support/testsession.h"

using namespace Qt::StringLiterals;
using testing_race::Fields;
using testsupport::PdfWord;

namespace {

class PrintYosoTest : public PrintTest {
 protected:
  // Prints the list sheet of the races on the PDF entry; its words.
  std::vector<PdfWord> PrintList(double day, const std::vector<int>& races) {
    clsPrintYoso sheet;
    sheet.PredictBy(testsupport::StoredSession()->PredictorOf());
    sheet.Start(day, kJyo);
    for (int r : races) sheet.PrintRace(basFunction::MakeRaceID(day, kJyo, r));
    query_ = sheet.EntrantQuery();
    vt::Printer().SetOutputFileName(PdfFile());
    vt::Printer().EndDoc();
    sheet.End();
    SetGrid(sheet.CellWidth(), sheet.CellHeight());
    return testsupport::PdfWords(PdfFile());
  }
  // The words of the block of race r (its slot: 14 rows from row 5.5, the
  // left column for races 1..6, the right one from column 61), with their
  // columns and rows relative to the block.
  struct BlockWord {
    QString text;
    double column, row;
  };
  std::vector<BlockWord> Block(const std::vector<PdfWord>& words, int r) const {
    const double x0 = r <= 6 ? 0 : 61;
    const double y0 = 5.5 + 14 * ((r - 1) % 6);
    std::vector<BlockWord> block;
    for (const PdfWord& w : words) {
      const double c = Column(w) - x0, y = Row(w) - y0;
      if (c > -0.5 && c < 55 && y > -0.5 && y < 13.5) block.push_back({w.text, c, y});
    }
    return block;
  }
  static const BlockWord* Find(const std::vector<BlockWord>& block, const QString& text) {
    for (const BlockWord& w : block) {
      if (w.text == text) return &w;
    }
    return nullptr;
  }
  static QStringList Texts(const std::vector<BlockWord>& block) {
    QStringList texts;
    for (const BlockWord& w : block) texts << w.text;
    return texts;
  }

  QString query_;
};

TEST_F(PrintYosoTest, RacesStandAtTheSlotsOfTheirNumbers) {
  AddDay(kDay, 9);
  const auto words = PrintList(kDay, {1, 2, 3, 4, 5, 6, 7, 8, 9});

  EXPECT_EQ(testsupport::PdfPageCount(PdfFile()), 1);
  const PdfWord* r1 = testsupport::FindWord(words, u"01R"_s);
  const PdfWord* r7 = testsupport::FindWord(words, u"07R"_s);
  const PdfWord* r9 = testsupport::FindWord(words, u"09R"_s);
  ASSERT_TRUE(r1 && r7 && r9);
  EXPECT_NEAR(Column(*r1), 0, 0.1);
  EXPECT_NEAR(Row(*r1), 5.5, 0.1);
  EXPECT_NEAR(Column(*r7), 61, 0.1);
  EXPECT_NEAR(r7->yMin, r1->yMin, 0.01);
  EXPECT_NEAR(Row(*r9), 5.5 + 2 * 14, 0.1);
  EXPECT_EQ(testsupport::FindWord(words, u"10R"_s), nullptr);
  // The racer line of boat 2 in race 7: 4.35 rows down the block.
  const PdfWord* senshu = testsupport::FindWord(words, u"4072"_s);
  ASSERT_NE(senshu, nullptr);
  EXPECT_NEAR(Row(*senshu), 5.5 + 4.35, 0.1);
}

TEST_F(PrintYosoTest, TheHeaderStandsOnTheGrid) {
  AddDay(kDay, 1);
  const auto words = PrintList(kDay, {1});
  const PdfWord* jyo = testsupport::FindWord(words, u"04#"_s);
  const PdfWord* kaisai = testsupport::FindWord(words, u"平和島カップ"_s);
  const PdfWord* day = testsupport::FindWord(words, u"(土)"_s);
  const PdfWord* site = testsupport::FindWord(words, u"〔www.vantorel.jp〕"_s);
  ASSERT_TRUE(jyo && kaisai && day && site);
  EXPECT_NEAR(Column(*jyo), 2, 0.1);
  EXPECT_NEAR(Row(*jyo), 1.5, 0.1);
  EXPECT_TRUE(testsupport::FindWord(words, u"第１日"_s));
  EXPECT_TRUE(testsupport::FindWord(words, u"2014年05月10日"_s));
  // The date ends 2 columns inside the grid, the product line at its edge.
  EXPECT_NEAR((day->xMax * 20 - gridLeft_) / cellWidth_, 114, 0.3);
  EXPECT_NEAR((site->xMax * 20 - gridLeft_) / cellWidth_, 116, 0.3);
}

TEST_F(PrintYosoTest, AMeetingTooWideFor72ColumnsIsPrintedSmallerOnTheVenuesCentre) {
  AddMeeting(kDay, 2,
             {{u"開催名"_s, u"ボートレース平和島開設記念競走第六十九回トーキョー・ベイ・カップ争奪戦"_s}});
  AddRace(kDay, 1);
  const auto words = PrintList(kDay, {1});
  const PdfWord* jyo = testsupport::FindWord(words, u"04#"_s);
  const PdfWord* first = testsupport::FindWord(
      words, u"ボートレース平和島開設記念競走第六十九回トーキョー・ベイ・カップ争奪戦"_s);
  const PdfWord* last = testsupport::FindWord(words, u"第１日"_s);
  ASSERT_TRUE(jyo && first && last);
  const double height = last->yMax - last->yMin;
  EXPECT_LT(height, 0.9 * (jyo->yMax - jyo->yMin));
  EXPECT_NEAR((last->yMin + last->yMax) / 2, (jyo->yMin + jyo->yMax) / 2, 0.6);
  EXPECT_LE((last->xMax * 20 - gridLeft_) / cellWidth_ - Column(*first), 72);
  EXPECT_GT((last->xMax * 20 - gridLeft_) / cellWidth_ - Column(*first), 60);
}

struct AddressCase {
  const char* name;
  double day;
  const char16_t* heading;
};
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class AddressHeadingTest : public PrintYosoTest, public testing::WithParamInterface<AddressCase> {};

TEST_P(AddressHeadingTest, TheAddressColumnIsHeadedByTheRaceDay) {
  AddDay(GetParam().day, 1);
  const auto block = Block(PrintList(GetParam().day, {1}), 1);
  const BlockWord* heading = Find(block, QString::fromUtf16(GetParam().heading));
  ASSERT_NE(heading, nullptr) << Texts(block).join(u' ').toStdString();
  EXPECT_NEAR(heading->column, 28.5, 0.1);
  EXPECT_EQ(Find(block, GetParam().heading == std::u16string_view(u"住所") ? u"支部"_s : u"住所"_s), nullptr);
  // The text under it is the racer's prefecture either way.
  EXPECT_NE(Find(block, u"東京"_s), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Days, AddressHeadingTest,
                         testing::Values(AddressCase{"Before", vt::ToSerial(2014, 3, 31), u"住所"},
                                         AddressCase{"From", vt::ToSerial(2014, 4, 1), u"支部"}),
                         [](const testing::TestParamInfo<AddressCase>& p) {
                           return std::string(p.param.name);
                         });

struct TicketCase {
  const char* name;
  int trifectaOption;
  int sanrentan, nirentan;
  int boats;
  const char16_t* heading;
  const char* ticket;  // the pattern of every ticket; "" none
};
void PrintTo(const TicketCase& c, std::ostream* os) { *os << c.name; }

class TicketKindTest : public PrintYosoTest, public testing::WithParamInterface<TicketCase> {};

TEST_P(TicketKindTest, TheSaleAndTheStartersChooseTheKind) {
  const TicketCase& c = GetParam();
  basData::intPrintListTrifecta = c.trifectaOption;
  AddMeeting(kDay);
  AddRace(kDay, 1, {{u"三連単発売"_s, c.sanrentan}, {u"二連単発売"_s, c.nirentan}}, {}, c.boats);
  const auto block = Block(PrintList(kDay, {1}), 1);

  const BlockWord* heading = Find(block, QString::fromUtf16(c.heading));
  ASSERT_NE(heading, nullptr) << Texts(block).join(u' ').toStdString();
  EXPECT_NEAR(heading->row, 10.4, 0.1);
  const QRegularExpression any(u"^\\d-\\d(-\\d)?$"_s);
  const QRegularExpression expected(QString::fromLatin1(c.ticket));
  int tickets = 0;
  for (const BlockWord& w : block) {
    if (!any.match(w.text).hasMatch()) continue;
    ++tickets;
    EXPECT_TRUE(expected.match(w.text).hasMatch()) << w.text.toStdString();
    EXPECT_GE(w.column, 14);
  }
  EXPECT_EQ(tickets > 0, *c.ticket != 0) << tickets;
}

INSTANTIATE_TEST_SUITE_P(
    Sales, TicketKindTest,
    testing::Values(TicketCase{"TrifectaSold", 1, 1, 1, 6, u"【３連勝単式】", "^\\d-\\d-\\d$"},
                    TicketCase{"TrifectaUnsoldExactaSold", 1, 0, 1, 6, u"【２連勝単式】", "^\\d-\\d$"},
                    TicketCase{"TrifectaNotAskedFor", 0, 1, 1, 6, u"【２連勝単式】", "^\\d-\\d$"},
                    TicketCase{"NeitherSoldTwoStarters", 1, 0, 0, 2, u"【２連勝複式】", ""},
                    TicketCase{"NeitherSold", 1, 0, 0, 6, u"【２連勝複式】", "^\\d-\\d$"},
                    TicketCase{"TrifectaSoldTwoStarters", 1, 1, 1, 2, u"【３連勝単式】", ""}),
    [](const testing::TestParamInfo<TicketCase>& p) { return std::string(p.param.name); });

TEST_F(PrintYosoTest, TrifectaTicketsStandFiveOnTheFirstRowAndThreeOnTheSecond) {
  basData::intPrintListTrifecta = 1;
  AddMeeting(kDay);
  AddRace(kDay, 1, {{u"三連単発売"_s, 1}, {u"二連単発売"_s, 1}}, {}, 6);
  const auto block = Block(PrintList(kDay, {1}), 1);
  const QRegularExpression ticket(u"^\\d-\\d-\\d$"_s);
  int first = 0, second = 0;
  for (const BlockWord& w : block) {
    if (!ticket.match(w.text).hasMatch()) continue;
    EXPECT_GE(w.column, 14);
    first += std::abs(w.row - 10.4) < 0.1 ? 1 : 0;
    second += std::abs(w.row - 11.4) < 0.1 ? 1 : 0;
  }
  EXPECT_EQ(first, 5) << Texts(block).join(u' ').toStdString();
  EXPECT_EQ(second, 3);
}

TEST_F(PrintYosoTest, TheUserMethodPrintsNoProbability) {
  AddDay(kDay, 2);
  const auto soft = Block(PrintList(kDay, {1}), 1);
  EXPECT_NE(Find(soft, u"確率"_s), nullptr);
  // The learned method predicts with probabilities as the soft one.
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  const auto learned = Block(PrintList(kDay, {1}), 1);
  EXPECT_NE(Find(learned, u"確率"_s), nullptr);

  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::User);
  const auto user = Block(PrintList(kDay, {2}), 2);
  EXPECT_EQ(Find(user, u"確率"_s), nullptr);
  // The index column shows the user index.
  EXPECT_NE(Find(user, u"【３連勝単式】"_s), nullptr);
  int indices = 0;
  for (const BlockWord& w : user) indices += std::abs(w.column - 4.5) < 1.6 && w.row > 3 && w.row < 9 ? 1 : 0;
  EXPECT_EQ(indices, 6);
}

// The sheet prints the prediction of the predictor the factory gives: one
// that gives chances prints the hit probability whatever the mode selector
// says.
TEST_F(PrintYosoTest, PrintsThePredictionOfThePredictorInForce) {
  AddDay(kDay, 2);
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::User);
  predictortest::ScopedPredictor use({1, 2, 3, 4, 5, 10});
  const auto printed = Block(PrintList(kDay, {2}), 2);
  EXPECT_NE(Find(printed, u"確率"_s), nullptr);
  EXPECT_GE(use.Made(), 1);
}

TEST_F(PrintYosoTest, TheQuickLookShowsTheRacersOtherRaceOfTheDay) {
  AddMeeting(kDay);
  for (int r = 1; r <= 9; ++r) {
    std::array<Fields, 6> boats;
    if (r == 3) boats[1] = {{u"登録番号"_s, 5555}};
    if (r == 9) boats[3] = {{u"登録番号"_s, 5555}};
    AddRace(kDay, r, {}, boats);
  }
  const auto words = PrintList(kDay, {3, 9});
  const auto race3 = Block(words, 3);
  const BlockWord* nine = Find(race3, u"9R"_s);
  ASSERT_NE(nine, nullptr) << Texts(race3).join(u' ').toStdString();
  // " 9R" at column 36.5 on the line of boat 2.
  EXPECT_NEAR(nine->column, 37.5, 0.1);
  EXPECT_NEAR(nine->row, 3.3 + 1.05 + 0.05, 0.1);
  const auto race9 = Block(words, 9);
  const BlockWord* three = Find(race9, u"3R"_s);
  ASSERT_NE(three, nullptr);
  EXPECT_NEAR(three->row, 3.3 + 3 * 1.05 + 0.05, 0.1);
  // Nobody else rides twice.
  int looks = 0;
  for (const BlockWord& w : race3)
    looks += w.column > 36.4 && w.column < 40 && w.row > 3 && w.row < 9.5 ? 1 : 0;
  EXPECT_EQ(looks, 1);
}

TEST_F(PrintYosoTest, NamesAndMarksPrintOnlyWhatIsThere) {
  AddMeeting(kDay);
  std::array<Fields, 6> boats;
  boats[0] = {{u"登録番号"_s, 7001}};
  racers_.insert(7001);  // no racer row: no name
  AddRace(kDay, 1, {}, boats);
  testing_race::AddRow(db_, u"Ｔ選手情報"_s,
                       {{u"登録番号"_s, 7003}, {u"名前"_s, u"長い名前の選手さん"_s}, {u"マーク"_s, 3}});
  racers_.insert(7003);
  std::array<Fields, 6> marked;
  marked[2] = {{u"登録番号"_s, 7003}};
  AddRace(kDay, 2, {}, marked);
  const auto words = PrintList(kDay, {1, 2});

  const auto race1 = Block(words, 1);
  for (const BlockWord& w : race1) {
    if (std::abs(w.row - 3.3) < 0.1) {
      EXPECT_FALSE(w.column > 8 && w.column < 20) << w.text.toStdString();
    }
  }
  // The mark letter at column 7.5 runs into the name at 8.5 (its first 7
  // characters) in the extracted text.
  auto nameWord = [this](const std::vector<BlockWord>& block) {
    for (const BlockWord& w : block) {
      if (w.text.contains(u"長い名前")) return w.text;
    }
    return QString();
  };
  EXPECT_TRUE(nameWord(Block(words, 2)).endsWith(u"C長い名前の選手"_s))
      << nameWord(Block(words, 2)).toStdString();

  basData::intPrintListMark = 0;
  const QString unmarked = nameWord(Block(PrintList(kDay, {2}), 2));
  EXPECT_TRUE(unmarked.endsWith(u"長い名前の選手"_s) && !unmarked.contains(u'C')) << unmarked.toStdString();
}

class EntrantQueryTest : public PrintYosoTest, public testing::WithParamInterface<StatusCase> {};

// The pre-race reference says boat 3 is absent; only the query of a day
// without complete results reads it.
TEST_P(EntrantQueryTest, TheDaysResultStatusChoosesTheEntrantQuery) {
  AddMeeting(kDay, GetParam().seiseki);
  const qint32 id = AddRace(kDay, 1);
  db_.Execute(u"UPDATE Ｔ入力参照 SET 欠場 = True WHERE レースＩＤ = "_s + QString::number(id) +
              u" AND 艇番 = 3"_s);
  const auto block = Block(PrintList(kDay, {1}), 1);
  EXPECT_EQ(query_, QString::fromUtf16(GetParam().query));
  const BlockWord* absent = Find(block, u"欠"_s);
  if (query_ == u"Ｑ確定前出走表") {
    ASSERT_NE(absent, nullptr);
    EXPECT_NEAR(absent->column, 2.5, 0.1);
    EXPECT_NEAR(absent->row, 3.3 + 2 * 1.05, 0.1);
  } else {
    EXPECT_EQ(absent, nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Days, EntrantQueryTest, testing::ValuesIn(kStatusCases), StatusCaseName);

TEST_F(PrintYosoTest, AFixedEntryRaceShowsItsBadgesWithoutEntryIndices) {
  AddMeeting(kDay);
  AddRace(kDay, 1);
  AddRace(kDay, 2, {{u"進入固定"_s, true}});
  const auto words = PrintList(kDay, {1, 2});

  const auto normal = Block(words, 1);
  EXPECT_NE(Find(normal, u"進入予想"_s), nullptr);
  const BlockWord* index = Find(normal, u"30"_s);  // boat 3's entry index, course 3
  ASSERT_NE(index, nullptr);
  EXPECT_NEAR(index->column, 52.5, 0.1);
  EXPECT_NEAR(index->row, 2 + 2 * 1.3, 0.1);

  const auto fixed = Block(words, 2);
  EXPECT_NE(Find(fixed, u"進入固定"_s), nullptr);
  EXPECT_EQ(Find(fixed, u"30"_s), nullptr);
  const BlockWord* badge = Find(fixed, u"③"_s);
  ASSERT_NE(badge, nullptr);
  EXPECT_NEAR(badge->column, 43.5 + 0.5, 0.1);
}

// The badge of boat 3 (course 3, row 4.6 of the block) is filled with the
// lane's print colour only when printing in colour.
TEST_F(PrintYosoTest, BadgesAreFilledWithTheLaneColourWhenPrintingInColour) {
  AddDay(kDay, 1);
  for (int colour : {0, 1}) {
    basData::intPrintColor = colour;
    PrintList(kDay, {1});
    const QImage page = testsupport::PdfPageImage(PdfFile(), 1, 144);
    ASSERT_FALSE(page.isNull());
    // Inside the box part of the badge, left of the circled number.
    const double x = gridLeft_ + (43.5 + 0.2) * cellWidth_;
    const double y = gridTop_ + (5.5 + 2 + 2 * 1.3 + 0.5) * cellHeight_;
    const QColor seen = page.pixelColor(static_cast<int>(x / 10), static_cast<int>(y / 10));
    EXPECT_EQ(seen, colour == 1 ? QColor(255, 102, 102) : QColor(255, 255, 255)) << colour;
  }
}

}  // namespace
