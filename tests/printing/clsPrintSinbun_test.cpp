// The race form, checked in the PDF it produces (texts and their places in
// grid cells) and in a recording of the printer surface (faces, sizes, bold,
// colours and fills): the race header and the day's layouts, the racer
// block, the results and motor block, the prediction and memo block, the
// lane colours, and the print run's race-form mode.

#include "printing/clsPrintSinbun.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>
#include <algorithm>
#include <cmath>

#include "common/basFunction.h"
#include "common/globals.h"
#include "platform/dayserial.h"
#include "platform/printer.h"
#include "prediction/YosoSettings.h"
#include "prediction/yosomode.h"
#include "printfixture.h"
#include "printing/frmPrint.h"
#include "support/testpredictor.h"
#include "support/testsession.h"

using namespace Qt::StringLiterals;
using testing_race::Fields;
using testsupport::PdfWord;

namespace {

// Row 0 of the race form's grid lies 4 mm below the printable top.
constexpr double kTop = 226.8;

class SinbunPageTest : public PrintTest {
 protected:
  void TearDown() override {
    vt::Printer().SetRecorder({});
    PrintTest::TearDown();
  }

  // Prints the race forms of the races, a page each, on the PDF entry while
  // recording the drawing; the words of the PDF.
  std::vector<PdfWord> PrintForm(const std::vector<qint32>& races) {
    drawn_.clear();
    vt::Printer().SetRecorder([this](const vt::DrawnItem& item) { drawn_.push_back(item); });
    clsPrintSinbun sheet;
    sheet.PredictBy(testsupport::StoredSession()->PredictorOf());
    sheet.Start(basFunction::RaceIDDate(races.front()), kJyo);
    for (qint32 id : races) {
      sheet.PrintRace(id);
      vt::Printer().NewPage();
    }
    vt::Printer().SetOutputFileName(PdfFile());
    vt::Printer().EndDoc();
    sheet.End();
    vt::Printer().SetRecorder({});
    SetGrid(sheet.CellWidth(), sheet.CellHeight(), 135, kTop);
    words_ = testsupport::PdfWords(PdfFile());
    return words_;
  }

  // The page column and row of a word, and of a recorded item.
  double Col(const PdfWord& w) const { return Column(w); }
  double ColEnd(const PdfWord& w) const { return (w.xMax * 20 - gridLeft_) / cellWidth_; }
  double Col(const vt::DrawnItem& d) const { return d.x1 / cellWidth_; }
  double Row(const vt::DrawnItem& d) const { return d.y1 / cellHeight_; }
  using PrintTest::Row;

  // The words with that text whose top-left corner lies in the region
  // (page columns and rows, ends excluded).
  std::vector<const PdfWord*> WordsIn(const QString& text, double col0, double col1, double row0,
                                      double row1) const {
    std::vector<const PdfWord*> found;
    for (const PdfWord& w : words_) {
      const double c = Col(w), r = Row(w);
      if ((text.isEmpty() || w.text == text) && c >= col0 && c < col1 && r >= row0 && r < row1) {
        found.push_back(&w);
      }
    }
    return found;
  }
  // The words of a region line by line, left to right, joined by blanks.
  QString TextIn(double col0, double col1, double row0, double row1) const {
    std::vector<const PdfWord*> found = WordsIn(QString(), col0, col1, row0, row1);
    std::sort(found.begin(), found.end(), [this](const PdfWord* a, const PdfWord* b) {
      if (std::abs(Row(*a) - Row(*b)) > 0.5) return Row(*a) < Row(*b);
      return Col(*a) < Col(*b);
    });
    QStringList texts;
    for (const PdfWord* w : found) texts << w->text;
    return texts.join(u' ');
  }
  const PdfWord* Word(const QString& text) const { return testsupport::FindWord(words_, text); }
  // The recorded texts drawn with their top-left corner at that page column
  // and row.
  std::vector<QString> DrawnAt(double column, double row) const {
    std::vector<QString> texts;
    for (const vt::DrawnItem* d :
         DrawnIn(vt::DrawnItem::Kind::Text, column - 0.01, column + 0.01, row - 0.01, row + 0.01)) {
      texts.push_back(d->text);
    }
    return texts;
  }

  // The recorded texts equal to `text`, and those in a region.
  std::vector<const vt::DrawnItem*> Drawn(const QString& text) const {
    std::vector<const vt::DrawnItem*> found;
    for (const vt::DrawnItem& d : drawn_) {
      if (d.kind == vt::DrawnItem::Kind::Text && d.text == text) found.push_back(&d);
    }
    return found;
  }
  std::vector<const vt::DrawnItem*> DrawnIn(vt::DrawnItem::Kind kind, double col0, double col1, double row0,
                                            double row1) const {
    std::vector<const vt::DrawnItem*> found;
    for (const vt::DrawnItem& d : drawn_) {
      const double c = Col(d), r = Row(d);
      if (d.kind == kind && c >= col0 && c < col1 && r >= row0 && r < row1) found.push_back(&d);
    }
    return found;
  }

  // A racer with a full profile.
  void AddRacer(int senshu, const QString& name, const Fields& more = {}) {
    Fields f = {{u"養成期"_s, 5},
                {u"生年月日"_s, vt::Variant::Date(vt::ToSerial(1980, 5, 11))},
                {u"性別コード"_s, 1},
                {u"身長"_s, 165}};
    f.insert(f.end(), more.begin(), more.end());
    rows_.Racer(senshu, name, f);
    racers_.insert(senshu);
  }

  std::vector<PdfWord> words_;
  std::vector<vt::DrawnItem> drawn_;
};

// ---- The page ----

struct RaceNumberCase {
  const char* name;
  int race;
  const char16_t* text;
};
void PrintTo(const RaceNumberCase& c, std::ostream* os) { *os << c.name; }

class RaceNumberTest : public SinbunPageTest, public testing::WithParamInterface<RaceNumberCase> {};

TEST_P(RaceNumberTest, TheHeaderShowsDayVenueAndRace) {
  AddMeeting(kDay);
  const qint32 id = AddRace(kDay, GetParam().race);
  PrintForm({id});
  const PdfWord* race = Word(QString::fromUtf16(GetParam().text));
  ASSERT_NE(race, nullptr) << TextIn(0, 30, 2, 7).toStdString();
  // Centred in columns 19.5..27 under the date line.
  EXPECT_NEAR((Col(*race) + ColEnd(*race)) / 2, 23.25, 0.2);
  EXPECT_GT(Row(*race), 2 + 1.75);
  const PdfWord* jyo = Word(u"04#"_s);
  ASSERT_NE(jyo, nullptr);
  EXPECT_NEAR((Col(*jyo) + ColEnd(*jyo)) / 2, 3.75, 0.2);
  EXPECT_EQ(TextIn(0, 27, 2, 3.75), u"2014年 5月 10日 (土)"_s);
  EXPECT_NE(Word(u"平和島"_s), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Races, RaceNumberTest,
                         testing::Values(RaceNumberCase{"Nine", 9, u"９Ｒ"},
                                         RaceNumberCase{"Ten", 10, u"10Ｒ"}),
                         [](const testing::TestParamInfo<RaceNumberCase>& p) {
                           return std::string(p.param.name);
                         });

struct LayoutCase {
  const char* name;
  int nichiji, days;
  std::vector<std::pair<const char16_t*, double>> headings;  // day headings and their page columns
  bool previousMeetings;                                     // the racer's previous meetings shown
  double motorColumn;                                        // where the motor totals begin
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class LayoutTest : public SinbunPageTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, TheDayOfTheMeetingChoosesTheResultsLayout) {
  const LayoutCase& c = GetParam();
  AddMeeting(kDay, 2, {}, c.nichiji, c.days);
  PrintForm({AddRace(kDay, 1)});
  for (const auto& [text, column] : c.headings) {
    const auto found = WordsIn(QString::fromUtf16(text), 80, 135, 38.5 + 3, 38.5 + 4.5);
    ASSERT_EQ(found.size(), 1u) << TextIn(87, 135, 41, 43).toStdString();
    EXPECT_NEAR(Col(*found[0]), column, 0.1) << found[0]->text.toStdString();
  }
  EXPECT_EQ(Word(u"７日"_s), nullptr);
  EXPECT_EQ(!WordsIn(u"レース場"_s, 48, 71, 41, 43).empty(), c.previousMeetings);
  const auto total = WordsIn(u"トータル成績"_s, c.motorColumn, c.motorColumn + 16.5, 40, 42);
  EXPECT_EQ(total.size(), 1u) << TextIn(48, 90, 40, 42).toStdString();
  // The average column stands at page column 122.75 in every layout.
  const auto average = WordsIn(u"平均"_s, 120, 126, 41, 43);
  ASSERT_EQ(average.size(), 1u);
  EXPECT_NEAR(Col(*average[0]), 122.75, 0.1);
}

INSTANTIATE_TEST_SUITE_P(
    Days, LayoutTest,
    testing::Values(
        LayoutCase{"FirstDay", 1, 4, {{u"１日", 115}}, true, 70.5},
        LayoutCase{
            "ThirdDay",
            3,
            6,
            {{u"１日", 93}, {u"２日", 98}, {u"３日", 103}, {u"４日", 108}, {u"５日", 113}, {u"６日", 118}},
            false,
            48.5},
        LayoutCase{"SeventhDay",
                   7,
                   7,
                   {{u"１日", 92.8},
                    {u"２日", 97.3},
                    {u"３日", 101.8},
                    {u"４日", 106.3},
                    {u"５日", 110.8},
                    {u"６日", 115.3},
                    {u"７", 119.8}},
                   false,
                   48.5}),
    [](const testing::TestParamInfo<LayoutCase>& p) { return std::string(p.param.name); });

TEST_F(SinbunPageTest, TheFirstDayHeadsTheMeetingColumns) {
  AddMeeting(kDay, 2, {}, 1, 3);
  PrintForm({AddRace(kDay, 1)});
  EXPECT_EQ(TextIn(109, 135, 38.5, 40.5), u"節 間 成 績"_s);
  EXPECT_EQ(WordsIn(u"前３開催の競走成績"_s, 48.5, 110, 40, 42).size(), 2u);
}

struct SaleCase {
  const char* name;
  int nirentan, sanrentan;
  const char16_t* niren;  // the title of the two-boat column
  bool sanren;
  double memo;  // the memos' origin column
};
void PrintTo(const SaleCase& c, std::ostream* os) { *os << c.name; }

class SaleTest : public SinbunPageTest, public testing::WithParamInterface<SaleCase> {};

TEST_P(SaleTest, TheSoldKindsShapeThePredictionBlock) {
  const SaleCase& c = GetParam();
  AddMeeting(kDay);
  PrintForm({AddRace(kDay, 1, {{u"二連単発売"_s, c.nirentan}, {u"三連単発売"_s, c.sanrentan}})});
  EXPECT_NE(Word(QString::fromUtf16(c.niren)), nullptr);
  EXPECT_EQ(Word(u"３連勝単式"_s) != nullptr, c.sanren);
  // The rule right of the ３連単 column.
  const auto rules = DrawnIn(vt::DrawnItem::Kind::Line, 52.9, 53.1, 82.4, 82.6);
  EXPECT_EQ(rules.size(), c.sanren ? 1u : 0u);
  // No ３連単 tickets without the column.
  EXPECT_EQ(WordsIn(u"的中確率"_s, 35, 53, 84, 86).size(), c.sanren ? 1u : 0u);
  const auto first = WordsIn(u"①"_s, c.memo, c.memo + 3, 85, 86.5);
  ASSERT_EQ(first.size(), 1u) << TextIn(35, 135, 85, 86.5).toStdString();
  EXPECT_NEAR(Col(*first[0]), c.memo + 1.75, 0.1);
}

INSTANTIATE_TEST_SUITE_P(Sales, SaleTest,
                         testing::Values(SaleCase{"AllSold", 1, 1, u"２連勝単式", true, 53},
                                         SaleCase{"NoTrifecta", 1, 0, u"２連勝単式", false, 35},
                                         SaleCase{"NoExacta", 0, 1, u"２連勝複式", true, 53}),
                         [](const testing::TestParamInfo<SaleCase>& p) { return std::string(p.param.name); });

struct AddressCase {
  const char* name;
  double day;
  const char16_t* heading;
};
void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class SinbunAddressTest : public SinbunPageTest, public testing::WithParamInterface<AddressCase> {};

TEST_P(SinbunAddressTest, TheAddressHeadingFollowsTheRaceDay) {
  AddMeeting(GetParam().day);
  PrintForm({AddRace(GetParam().day, 1)});
  const auto found = WordsIn(QString::fromUtf16(GetParam().heading), 20, 25, 6.5, 7.5);
  ASSERT_EQ(found.size(), 1u) << TextIn(11.5, 35.5, 6.5, 7.5).toStdString();
  EXPECT_NEAR(Col(*found[0]), 22.5, 0.1);
  EXPECT_EQ(Word(GetParam().heading == std::u16string_view(u"住所") ? u"支部"_s : u"住所"_s), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Days, SinbunAddressTest,
                         testing::Values(AddressCase{"Before", vt::ToSerial(2014, 3, 31), u"住所"},
                                         AddressCase{"From", vt::ToSerial(2014, 4, 1), u"支部"}),
                         [](const testing::TestParamInfo<AddressCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(SinbunPageTest, AMeetingLineTooWideIsPrintedAtTheFirstSizeThatFits) {
  const QString name = u"ボートレース平和島開設記念競走第六十九回トーキョー・ベイ・カップ争奪戦"_s;
  AddMeeting(kDay, 2, {{u"開催名"_s, name}});
  PrintForm({AddRace(kDay, 1)});
  const auto line = Drawn(name + u" (一般戦)  第１日"_s);
  ASSERT_EQ(line.size(), 1u);
  const double width = (line[0]->x2 - line[0]->x1) / cellWidth_;
  EXPECT_LT(line[0]->fontSize, 13);
  EXPECT_LE(width, 91);
  // One point larger it would not fit.
  EXPECT_GT(width * (line[0]->fontSize + 1) / line[0]->fontSize, 91);
  // Centred in columns 27..120.
  const PdfWord* first = Word(name);
  const PdfWord* last = Word(u"第１日"_s);
  ASSERT_TRUE(first && last);
  EXPECT_NEAR((Col(*first) + ColEnd(*last)) / 2, 73.5, 0.3);

  // A short line keeps 13 pt.
  rows_.Meeting(2, kJyo, kDay + 1, 1, {{u"開催名"_s, u"平和島カップ"_s}, {u"グレードコード"_s, 5}});
  PrintForm({AddRace(kDay + 1, 1)});
  const auto shorter = Drawn(u"平和島カップ (一般戦)  第１日"_s);
  ASSERT_EQ(shorter.size(), 1u);
  EXPECT_EQ(shorter[0]->fontSize, 13);
}

// Missing meeting and race names and a missing deadline print as empty
// texts; the page completes.
TEST_F(SinbunPageTest, MissingNamesAndDeadlinePrintEmpty) {
  AddMeeting(kDay, 2, {{u"開催名"_s, vt::Variant(vt::null)}});
  const qint32 id = AddRace(
      kDay, 1, {{u"競走名"_s, vt::Variant(vt::null)}, {u"電話投票締切時刻"_s, vt::Variant(vt::null)}});
  PrintForm({id});
  EXPECT_NE(Word(u"第１日"_s), nullptr);
  EXPECT_NE(Word(u"電投締切"_s), nullptr);
  EXPECT_EQ(TextIn(120, 135, 4, 6.5), QString());
  EXPECT_NE(Word(u"選手近況成績"_s), nullptr);
  EXPECT_EQ(testsupport::PdfPageCount(PdfFile()), 1);
}

// ---- The racer block ----

TEST_F(SinbunPageTest, ARacerMissingFromTheRacerTableShowsNumberAndPrefectureOnly) {
  AddMeeting(kDay);
  AddRacer(7001, u"山田　太郎"_s);
  racers_.insert(7002);  // no racer row
  std::array<Fields, 6> boats;
  boats[0] = {{u"登録番号"_s, 7001}, {u"前検体重"_s, 52}};
  boats[1] = {{u"登録番号"_s, 812}, {u"前検体重"_s, 50}};
  racers_.insert(812);
  PrintForm({AddRace(kDay, 1, {}, boats)});

  // Lane 1: everything; the name in Gothic 13 pt.
  EXPECT_EQ(TextIn(11.5, 35.5, 11, 12), u"7001 東京 5期"_s);
  EXPECT_EQ(TextIn(11.5, 35.5, 14, 15.5), u"男 33才 165cm 52kg"_s);
  const auto training = WordsIn(u"5期"_s, 11.5, 35.5, 11, 12);
  ASSERT_EQ(training.size(), 1u);
  EXPECT_NEAR(ColEnd(*training[0]), 34.5, 0.1);
  const auto name = Drawn(u"山田　太郎"_s);
  ASSERT_EQ(name.size(), 1u);
  EXPECT_EQ(name[0]->fontName, u"ＭＳ ゴシック"_s);
  EXPECT_EQ(name[0]->fontSize, 13);
  // Lane 2: the number right-aligned in four characters and the prefecture.
  EXPECT_EQ(TextIn(11.5, 35.5, 15.5, 20), u"812 東京"_s);
  const auto number = Drawn(u" 812"_s);
  ASSERT_EQ(number.size(), 1u);
  EXPECT_NEAR(Col(*number[0]), 11.5 + 1, 0.001);
}

struct TermLabelCase {
  const char* name;
  double day, first;
  std::array<const char16_t*, 4> labels;
  int inForce;  // 1..4
};
void PrintTo(const TermLabelCase& c, std::ostream* os) { *os << c.name; }

class TermLabelTest : public SinbunPageTest, public testing::WithParamInterface<TermLabelCase> {};

TEST_P(TermLabelTest, TheTermInForceIsBold) {
  const TermLabelCase& c = GetParam();
  const int nichiji = static_cast<int>(c.day - c.first) + 1;
  AddMeeting(c.day, 2, {}, nichiji, nichiji);
  const qint32 id = AddRace(c.day, 1);
  // The racer of lane 1 has a row for the term in force only.
  const QString label = QString::fromUtf16(c.labels[static_cast<size_t>(c.inForce - 1)]);
  const int year = 2000 + label.left(2).toInt(), ki = label.endsWith(u"前期") ? 1 : 2;
  testing_race::AddRow(db_, u"Ｔ期別成績"_s,
                       {{u"年"_s, year},
                        {u"期"_s, ki},
                        {u"登録番号"_s, 4011},
                        {u"級コード"_s, 1},
                        {u"勝率"_s, 650},
                        {u"能力指数"_s, 55},
                        {u"出走回数"_s, 30},
                        {u"優勝回数"_s, 2},
                        {u"優出回数"_s, 5}});
  PrintForm({id});

  for (int j = 1; j <= 4; ++j) {
    const QString text = QString::fromUtf16(c.labels[static_cast<size_t>(j - 1)]);
    const auto found = WordsIn(text, 42, 50, 11 + j - 1, 11 + j);
    ASSERT_EQ(found.size(), 1u) << TextIn(42, 66.5, 11, 15.5).toStdString();
    const auto drawn = Drawn(text);
    ASSERT_EQ(drawn.size(), 6u);  // one per lane
    EXPECT_EQ(drawn[0]->bold, j == c.inForce) << text.toStdString();
  }
  // The row's class and win rate bold, the ability index and finals not.
  const double row = 11 + c.inForce - 0.75;
  EXPECT_EQ(TextIn(49, 66.5, row - 0.1, row + 0.9), u"A1 6.50 55 ② 5"_s);
  EXPECT_TRUE(Drawn(u"A1"_s).at(0)->bold);
  EXPECT_TRUE(Drawn(u" 6.50"_s).at(0)->bold);
  EXPECT_FALSE(Drawn(u"55"_s).at(0)->bold);
  // The other lanes' racers have no rows: labels only.
  EXPECT_EQ(TextIn(49, 66.5, 15.5, 20), QString());
}

INSTANTIATE_TEST_SUITE_P(Days, TermLabelTest,
                         testing::Values(TermLabelCase{"March2010",
                                                       vt::ToSerial(2010, 3, 15),
                                                       vt::ToSerial(2010, 3, 13),
                                                       {u"08前期", u"08後期", u"09前期", u"09後期"},
                                                       4},
                                         TermLabelCase{"June2024",
                                                       vt::ToSerial(2024, 6, 10),
                                                       vt::ToSerial(2024, 6, 5),
                                                       {u"22後期", u"23前期", u"23後期", u"24前期"},
                                                       3}),
                         [](const testing::TestParamInfo<TermLabelCase>& p) {
                           return std::string(p.param.name);
                         });

struct MotorNumberCase {
  const char* name;
  int motor;
  double size, row;
};
void PrintTo(const MotorNumberCase& c, std::ostream* os) { *os << c.name; }

class MotorNumberTest : public SinbunPageTest, public testing::WithParamInterface<MotorNumberCase> {};

TEST_P(MotorNumberTest, ShortNumbersLargeLongOnesSmaller) {
  AddMeeting(kDay);
  std::array<Fields, 6> boats;
  boats[0] = {{u"モーター番号"_s, GetParam().motor}, {u"ボート番号"_s, GetParam().motor}};
  PrintForm({AddRace(kDay, 1, {}, boats)});
  const QString text = QString::number(GetParam().motor);
  for (double column : {117.0, 124.0}) {
    const auto found = WordsIn(text, column, column + 7, 11, 13);
    ASSERT_EQ(found.size(), 1u) << TextIn(column, column + 7, 11, 13).toStdString();
    EXPECT_NEAR(Row(*found[0]), 11 + GetParam().row, 0.15);
    EXPECT_NEAR((Col(*found[0]) + ColEnd(*found[0])) / 2, column + 3.5, 0.2);
  }
  const auto drawn = Drawn(text);
  ASSERT_GE(drawn.size(), 2u);
  for (const vt::DrawnItem* d : drawn) {
    if (Col(*d) < 117) continue;
    EXPECT_EQ(d->fontSize, GetParam().size);
    EXPECT_EQ(d->fontName, u"ＭＳ ゴシック"_s);
    EXPECT_TRUE(d->bold);
  }
}

INSTANTIATE_TEST_SUITE_P(Numbers, MotorNumberTest,
                         testing::Values(MotorNumberCase{"TwoDigits", 12, 12, 0.55},
                                         MotorNumberCase{"ThreeDigits", 123, 9, 0.8}),
                         [](const testing::TestParamInfo<MotorNumberCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(SinbunPageTest, MotorAndBoatRatesAndTheirMarks) {
  AddMeeting(kDay);
  std::array<Fields, 6> boats;
  boats[0] = {{u"モーター番号"_s, 31},
              {u"ボート番号"_s, 61},
              {u"ボート勝率"_s, vt::Variant(vt::null)},
              {u"ボート二連率"_s, 1000}};
  boats[1] = {
      {u"モーター番号"_s, 32}, {u"ボート番号"_s, 62}, {u"ボート勝率"_s, 612}, {u"ボート二連率"_s, 455}};
  const qint32 id = AddRace(kDay, 1, {}, boats);
  // Motor 31: two wins at the venue before the meeting.
  rows_.Meeting(1, kJyo, vt::ToSerial(2014, 4, 1), 2);
  for (int d = 0; d < 2; ++d) {
    AddHistory(vt::ToSerial(2014, 4, 1) + d, kJyo, 1, 6001,
               {{u"モーター番号"_s, 31}, {u"着順"_s, 1}, {u"ＭＢ着順点"_s, 10}, {u"選手着順点"_s, 10}});
  }
  testing_race::AddRow(db_, u"Ｔモーターボートマーク"_s,
                       {{u"場コード"_s, kJyo},
                        {u"ＭＢコード"_s, 1},
                        {u"日付"_s, vt::Variant::Date(vt::ToSerial(1990, 1, 1))},
                        {u"番号"_s, 31},
                        {u"マーク"_s, 2}});
  testing_race::AddRow(db_, u"Ｔモーターボートマーク"_s,
                       {{u"場コード"_s, kJyo},
                        {u"ＭＢコード"_s, 2},
                        {u"日付"_s, vt::Variant::Date(vt::ToSerial(2000, 1, 1))},
                        {u"番号"_s, 62},
                        {u"マーク"_s, 3}});
  PrintForm({id});

  // Lane 1: the motor's own rates; the boat without a win rate.
  auto at = [this](double column, double row) { return DrawnAt(column, row); };
  EXPECT_EQ(at(118, 11 + 2.25), std::vector<QString>{u"10.00"_s});
  EXPECT_EQ(at(118, 11 + 3.25), std::vector<QString>{u" 100%"_s});
  EXPECT_EQ(at(125, 11 + 2.25), std::vector<QString>{u" --- "_s});
  EXPECT_EQ(at(125, 11 + 3.25), std::vector<QString>{u" 100%"_s});
  // Lane 2: a motor without starts; the boat's rates from the entrant row.
  EXPECT_EQ(at(118, 15.5 + 2.25), std::vector<QString>{u" --- "_s});
  EXPECT_EQ(at(118, 15.5 + 3.25), std::vector<QString>{u" --- "_s});
  EXPECT_EQ(at(125, 15.5 + 2.25), std::vector<QString>{u" 6.12"_s});
  EXPECT_EQ(at(125, 15.5 + 3.25), std::vector<QString>{u"45.5%"_s});
  const auto hundred = WordsIn(u"100%"_s, 117, 131, 14, 15);
  EXPECT_EQ(hundred.size(), 2u);
  // The marks: motor 31 in its use period, boat 62's mark of another period
  // prints nothing.
  EXPECT_EQ(at(117 + 5.3, 11.25), std::vector<QString>{u"B"_s});
  EXPECT_TRUE(at(124 + 5.3, 15.75).empty());

  basData::intPrintDataMark = 0;
  PrintForm({id});
  EXPECT_TRUE(at(117 + 5.3, 11.25).empty());
}

struct PointCase {
  const char* name;
  int points, shoritsu;
  const char* text;
};
void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class EvaluationPointTest : public SinbunPageTest, public testing::WithParamInterface<PointCase> {};

// The motor's riders scored `points` per race against their win rate.
TEST_P(EvaluationPointTest, EvaluationPointsCarryTheirSign) {
  AddMeeting(kDay, 2, {}, 2, 2);
  std::array<Fields, 6> boats;
  boats[0] = {{u"モーター番号"_s, 31}};
  const qint32 id = AddRace(kDay, 1, {}, boats);
  rows_.Meeting(1, kJyo, vt::ToSerial(2014, 4, 1), 1);
  AddRacer(6001, u"鈴木　一郎"_s);
  AddHistory(vt::ToSerial(2014, 4, 1), kJyo, 1, 6001,
             {{u"モーター番号"_s, 31},
              {u"選手着順点"_s, GetParam().points},
              {u"勝率"_s, GetParam().shoritsu},
              {u"級コード"_s, 2}});
  PrintForm({id});
  const QString text = QString::fromLatin1(GetParam().text);
  // In the motor's totals (later-day layout from column 48.5) and on its
  // rider's line (from column 65, the most recent meeting at the bottom).
  const auto drawn = Drawn(text);
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_NEAR(Col(*drawn[0]), 48.5 + 10.75, 0.01);
  EXPECT_NEAR(Row(*drawn[0]), 43 + 5.25, 0.01);
  EXPECT_NEAR(Col(*drawn[1]), 65 + 16.25, 0.01);
  EXPECT_NEAR(Row(*drawn[1]), 43 + 4.35, 0.01);
  EXPECT_EQ(TextIn(65, 87, 47, 48), u"鈴木一郎 A2 "_s.trimmed() + u' ' + text.trimmed());
}

INSTANTIATE_TEST_SUITE_P(Points, EvaluationPointTest,
                         testing::Values(PointCase{"Above", 7, 665, "+0.35"},
                                         PointCase{"Below", 5, 620, "-1.20"},
                                         PointCase{"Even", 6, 600, " 0.00"}),
                         [](const testing::TestParamInfo<PointCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(SinbunPageTest, AMotorOfSeveralRidersAndAnUnknownRider) {
  AddMeeting(kDay, 2, {}, 2, 2);
  std::array<Fields, 6> boats;
  boats[0] = {{u"モーター番号"_s, 31}};
  const qint32 id = AddRace(kDay, 1, {}, boats);
  rows_.Meeting(1, kJyo, vt::ToSerial(2014, 4, 1), 2);
  const Fields ride = {{u"モーター番号"_s, 31}, {u"選手着順点"_s, 6}, {u"勝率"_s, 600}, {u"級コード"_s, 1}};
  AddHistory(vt::ToSerial(2014, 4, 1), kJyo, 1, 6001, ride);
  AddHistory(vt::ToSerial(2014, 4, 2), kJyo, 1, 6002, ride);
  rows_.Meeting(2, kJyo, vt::ToSerial(2014, 3, 1), 1);
  AddHistory(vt::ToSerial(2014, 3, 1), kJyo, 1, 6003, ride);  // not in the racer table
  PrintForm({id});
  EXPECT_EQ(TextIn(65, 87, 47, 48), u"複数選手使用 0.00"_s);
  EXPECT_EQ(TextIn(65, 87, 45, 46), u"登番6003 A1 0.00"_s);
  EXPECT_EQ(TextIn(65, 87, 43, 44), QString());
}

struct IndexBarCase {
  const char* name;
  int colour;  // intPrintColor
  vt::OleColor fill;
};
void PrintTo(const IndexBarCase& c, std::ostream* os) { *os << c.name; }

class PredictionMarkTest : public SinbunPageTest, public testing::WithParamInterface<IndexBarCase> {};

// Five starters and an absent boat 6: each starter's mark is the one of its
// rank by index (the fifth item left empty prints nothing), its index stands
// in three characters and its bar of index % of 7 columns ends at the mark
// column's right edge; the racer's own mark letter stands in the corner.
TEST_P(PredictionMarkTest, MarksIndicesAndBarsFollowTheRanks) {
  basData::intPrintColor = GetParam().colour;
  basData::strMarking = {u"本"_s, u"対"_s, u"単"_s, u"穴"_s, QString(), u"消"_s};
  AddMeeting(kDay);
  AddRacer(4012, u"山田　二郎"_s, {{u"マーク"_s, 3}});
  std::array<Fields, 6> boats;
  boats[5] = {{u"欠場"_s, true}};
  const qint32 id = AddRace(kDay, 1, {}, boats);
  PrintForm({id});

  struct Starter {
    int index;
    int rank;  // by the printed mark
  };
  std::vector<Starter> starters;
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    const double top = 11 + 4.5 * (n - 1);
    const auto index = DrawnIn(vt::DrawnItem::Kind::Text, 4.5 + 2.89, 4.5 + 2.91, top, top + 4.5);
    ASSERT_EQ(index.size(), 1u);
    ASSERT_EQ(index[0]->text.size(), 3);
    bool number = false;
    const int value = index[0]->text.trimmed().toInt(&number);
    ASSERT_TRUE(number) << index[0]->text.toStdString();
    ASSERT_TRUE(value >= 0 && value <= 100) << value;

    const auto bar = DrawnIn(vt::DrawnItem::Kind::Box, 4.5, 11.5, top + 3.19, top + 3.21);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_NEAR(Col(*bar[0]), 4.5 + 7.0 * (100 - value) / 100, 0.04);
    EXPECT_NEAR(bar[0]->x2 / cellWidth_, 11.5, 0.01);
    EXPECT_NEAR(bar[0]->y2 / cellHeight_, top + 4.2, 0.01);
    EXPECT_TRUE(bar[0]->filled);
    EXPECT_EQ(bar[0]->fillColor, GetParam().fill);
    EXPECT_EQ(bar[0]->color, 0u);

    QString mark;
    for (const vt::DrawnItem* d : DrawnIn(vt::DrawnItem::Kind::Text, 4.99, 5.01, top, top + 4.5))
      mark += d->text;
    const auto rank = std::find(basData::strMarking.begin(), basData::strMarking.begin() + 5, mark);
    ASSERT_NE(rank, basData::strMarking.begin() + 5) << mark.toStdString();
    starters.push_back({value, static_cast<int>(rank - basData::strMarking.begin()) + 1});

    // On the page: the mark and the index.
    const QString page = TextIn(4.5, 11.5, top, top + 4.5);
    EXPECT_TRUE(page.contains(index[0]->text.trimmed())) << page.toStdString();
    EXPECT_TRUE(page.contains(mark)) << page.toStdString();
  }
  // Five different ranks, the higher index the better rank.
  std::vector<int> ranks;
  for (const Starter& s : starters) ranks.push_back(s.rank);
  std::sort(ranks.begin(), ranks.end());
  EXPECT_EQ(ranks, (std::vector<int>{1, 2, 3, 4, 5}));
  for (const Starter& a : starters) {
    for (const Starter& b : starters) {
      if (a.index > b.index) {
        EXPECT_LT(a.rank, b.rank) << a.index << " " << b.index;
      }
    }
  }

  // The absent boat.
  EXPECT_TRUE(TextIn(4.5, 11.5, 33.5, 38).startsWith(u"欠"_s)) << TextIn(4.5, 11.5, 33.5, 38).toStdString();
  // Lane 2's racer carries mark 3, printed bold when marks are printed.
  const auto letter = DrawnIn(vt::DrawnItem::Kind::Text, 4.5 + 5.39, 4.5 + 5.41, 15.74, 15.76);
  ASSERT_EQ(letter.size(), 1u);
  EXPECT_EQ(letter[0]->text, u"C"_s);
  EXPECT_TRUE(letter[0]->bold);
  EXPECT_EQ(WordsIn(u"C"_s, 9.5, 11.5, 15.5, 16.5).size(), 1u);
  EXPECT_TRUE(DrawnAt(4.5 + 5.4, 11.25).empty());
  basData::intPrintDataMark = 0;
  PrintForm({id});
  EXPECT_TRUE(DrawnAt(4.5 + 5.4, 15.75).empty());
}

INSTANTIATE_TEST_SUITE_P(Printing, PredictionMarkTest,
                         testing::Values(IndexBarCase{"Colour", 1, vt::Rgb(221, 221, 170)},
                                         IndexBarCase{"Monochrome", 0, vt::Rgb(232, 232, 232)}),
                         [](const testing::TestParamInfo<IndexBarCase>& p) {
                           return std::string(p.param.name);
                         });

// Lane 1 on the second day: start timings in hundredths print as ".15" or
// "07", exhibition times in hundredths as "6.84", and the recovery rates
// count only races with a payout of 0 or more, over the other valid boats.
TEST_F(SinbunPageTest, TimingsExhibitionsAndRecoveryRatesInTheirUnits) {
  AddMeeting(kDay, 2, {}, 2, 2);
  std::array<Fields, 6> boats;
  boats[0] = {{u"モーター番号"_s, 31}};
  const qint32 id = AddRace(kDay, 1, {}, boats);
  // Day 1 of this meeting: a start of .07 and a flying start.
  AddHistory(kDay - 1, kJyo, 3, 4011,
             {{u"艇番"_s, 2},
              {u"進入コース"_s, 2},
              {u"Ｓタイミング"_s, 7},
              {u"Ｓ順位"_s, 2},
              {u"展示タイム"_s, 678},
              {u"展示タイム順位"_s, 4},
              {u"着順"_s, 1},
              {u"選手着順点"_s, 10}});
  AddHistory(kDay - 1, kJyo, 9, 4011,
             {{u"艇番"_s, 4},
              {u"進入コース"_s, 4},
              {u"Ｓタイミング"_s, -5},
              {u"Ｓ順位"_s, 6},
              {u"展示タイム"_s, 690},
              {u"展示タイム順位"_s, 1},
              {u"着順"_s, 13},
              {u"選手着順点"_s, 0}});
  // An earlier meeting elsewhere: payouts 1230 and 0 over two races of six
  // valid boats; a race without a payout and one with a negative payout.
  const double earlier = vt::ToSerial(2014, 4, 20);
  rows_.Meeting(2, 5, earlier, 1);
  AddHistory(earlier, 5, 1, 4011,
             {{u"進入コース"_s, 1},
              {u"Ｓタイミング"_s, 15},
              {u"Ｓ順位"_s, 2},
              {u"展示タイム順位"_s, 1},
              {u"着順"_s, 1},
              {u"選手着順点"_s, 10},
              {u"的中払戻金"_s, 1230}});
  AddHistory(earlier, 5, 2, 4011,
             {{u"進入コース"_s, 3},
              {u"Ｓタイミング"_s, 8},
              {u"Ｓ順位"_s, 3},
              {u"展示タイム順位"_s, 2},
              {u"着順"_s, 4},
              {u"選手着順点"_s, 4},
              {u"的中払戻金"_s, 0}});
  AddHistory(earlier, 5, 3, 4011, {{u"着順"_s, 2}, {u"選手着順点"_s, 8}});
  AddHistory(earlier, 5, 4, 4011, {{u"着順"_s, 3}, {u"選手着順点"_s, 6}, {u"的中払戻金"_s, -1}},
             {{u"有効艇数"_s, 4}});
  // Motor 31 at the venue before the meeting: 450 over a race of five valid
  // boats, and a race with a negative payout.
  const double motorDay = vt::ToSerial(2014, 4, 1);
  rows_.Meeting(1, kJyo, motorDay, 1);
  AddHistory(motorDay, kJyo, 1, 6001,
             {{u"モーター番号"_s, 31},
              {u"着順"_s, 3},
              {u"ＭＢ着順点"_s, 6},
              {u"展示タイム順位"_s, 2},
              {u"的中払戻金"_s, 450}},
             {{u"有効艇数"_s, 5}});
  AddHistory(motorDay, kJyo, 2, 6001,
             {{u"モーター番号"_s, 31}, {u"展示タイム順位"_s, 5}, {u"的中払戻金"_s, -1}});
  PrintForm({id});

  struct Value {
    const char* what;
    double column, row;
    QString text;
  };
  const Value values[] = {
      {"recent start timing", 107 + 5.25, 11 + 1.25, u".12"_s},
      {"recent start rank", 107 + 5.25, 11 + 2.25, u"2.50"_s},
      {"recent exhibition rank", 107 + 5.25, 11 + 3.25, u"1.50"_s},
      {"recent recovery", 66.5 + 32.75, 11 + 3.25, u" 123.0%"_s},
      {"course 1 start timing", 4.5 + 32.25, 43 + 0.25, u".15"_s},
      {"course 3 start timing", 4.5 + 32.25, 43 + 2.25, u".08"_s},
      {"motor exhibition rank", 48.5 + 11.75, 43 + 3.25, u"3.50"_s},
      {"motor recovery", 48.5 + 8.75, 43 + 4.25, u" 112.5%"_s},
      {"meeting's first start", 87 + 5.5 + 0.25, 43 + 2.25, u"07"_s},
      {"meeting's start timing", 87 + 34.75 + 1.5, 43 + 2.25, u".07"_s},
      {"meeting's start rank", 87 + 34.75 + 1, 43 + 3.25, u"2.00"_s},
      {"meeting's exhibition rank", 87 + 34.75 + 1, 43 + 4.25, u"2.50"_s},
      {"meeting's exhibition time", 127.5 + 1.75, 43 + 3.2, u"6.84"_s},
  };
  for (const Value& v : values) {
    EXPECT_EQ(DrawnAt(v.column, v.row), std::vector<QString>{v.text}) << v.what;
  }
  // The flying start prints no timing.
  EXPECT_TRUE(DrawnAt(87 + 5.5 + 2.5 + 0.25, 43 + 2.25).empty());
  // As the reader sees them.
  EXPECT_EQ(TextIn(107, 117, 12, 13), u"ＳＴ .12"_s);
  EXPECT_EQ(TextIn(66.5 + 26, 107, 14, 15), u"回収率 123.0%"_s);
  EXPECT_EQ(TextIn(48.5, 65, 47, 48), u"回収率 112.5%"_s);
  EXPECT_EQ(TextIn(87, 127.5, 45, 46), u"ＳＴ 07 .07"_s);
  EXPECT_EQ(TextIn(127.5, 135, 46, 47), u"6.84"_s);
}

// ---- The results and motor block ----

struct MeetingCase {
  const char* name;
  int nichiji, days;
  double step, second;  // columns a day, and of a second race of a day
};
void PrintTo(const MeetingCase& c, std::ostream* os) { *os << c.name; }

class MeetingRecordTest : public SinbunPageTest, public testing::WithParamInterface<MeetingCase> {};

// The racer's races of the meeting: day 1 boat 2, day 2 boats 3 (a semi-
// final) and 4 (a flying start), and on the race day boat 5; the race is
// race 9 of that day.
TEST_P(MeetingRecordTest, TheRacesStandByTheirDays) {
  const MeetingCase& c = GetParam();
  AddMeeting(kDay, 2, {}, c.nichiji, c.days);
  const double first = kDay - (c.nichiji - 1);
  AddHistory(
      first, kJyo, 1, 4091,
      {{u"艇番"_s, 2}, {u"着順"_s, 1}, {u"Ｓタイミング"_s, 12}, {u"Ｓ順位"_s, 1}, {u"進入コース"_s, 2}});
  AddHistory(first + 1, kJyo, 2, 4091,
             {{u"艇番"_s, 3}, {u"着順"_s, 2}, {u"Ｓタイミング"_s, 7}, {u"進入コース"_s, 3}},
             {{u"競走種別コード"_s, 2}});
  AddHistory(first + 1, kJyo, 8, 4091,
             {{u"艇番"_s, 4}, {u"着順"_s, 13}, {u"Ｓタイミング"_s, -3}, {u"進入コース"_s, 4}});
  AddHistory(kDay, kJyo, 3, 4091,
             {{u"艇番"_s, 5}, {u"着順"_s, 3}, {u"Ｓタイミング"_s, 20}, {u"進入コース"_s, 5}});
  if (c.nichiji == 7) {
    // A second race of the seventh day is not shown.
    AddHistory(kDay, kJyo, 5, 4091, {{u"艇番"_s, 6}, {u"着順"_s, 1}, {u"Ｓタイミング"_s, 13}});
  }
  PrintForm({AddRace(kDay, 9)});

  // Lane 1's band in the later-day layout: the days from column 87.
  auto v = [&c](int day, bool second) { return 87 + 5.5 + (day - 1) * c.step + (second ? c.second : 0); };
  const double top = 43;
  EXPECT_EQ(WordsIn(u"2"_s, v(1, false) + 0.7, v(1, false) + 0.8, top + 0.2, top + 0.3).size(), 1u)
      << TextIn(87, 122, top, top + 1).toStdString();
  // The semi-final's boat number centred in 2.5 columns, in bold Gothic.
  const auto semi = Drawn(u"3"_s);
  const vt::DrawnItem* semiTeiban = nullptr;
  for (const vt::DrawnItem* d : semi) {
    if (std::abs(Row(*d) - (top + 0.25)) < 0.01 && Col(*d) > 87) semiTeiban = d;
  }
  ASSERT_NE(semiTeiban, nullptr);
  EXPECT_TRUE(semiTeiban->bold);
  EXPECT_EQ(semiTeiban->fontName, u"ＭＳ ゴシック"_s);
  EXPECT_NEAR((Col(*semiTeiban) + semiTeiban->x2 / cellWidth_) / 2, v(2, false) + 1.25, 0.01);
  // The second race of day 2 stands `second` columns right of the first.
  const auto flying = WordsIn(u"4"_s, v(2, true) + 0.7, v(2, true) + 0.8, top + 0.2, top + 0.3);
  EXPECT_EQ(flying.size(), 1u) << TextIn(87, 122, top, top + 1).toStdString();
  const auto raceDay =
      WordsIn(u"5"_s, v(c.nichiji, false) + 0.7, v(c.nichiji, false) + 0.8, top + 0.2, top + 0.3);
  EXPECT_EQ(raceDay.size(), 1u) << TextIn(87, 122, top, top + 1).toStdString();
  EXPECT_EQ(WordsIn(u"6"_s, 87, 122, top, top + 1).size(), 0u);
  // The start timings: the flying start prints none.
  EXPECT_EQ(TextIn(87 + 5, 122, top + 2.2, top + 2.5), u"12 07 20"_s);
  // The finishes in bold Gothic: 1, 2, F, 3.
  EXPECT_EQ(TextIn(87 + 5, 122, top + 5.2, top + 5.5), u"1 2 F 3"_s);
  // The mean start timing leaves the flying start out: (12 + 7 + 20) / 3.
  const auto mean = WordsIn(u".13"_s, 120, 127.5, top + 2.2, top + 2.5);
  EXPECT_EQ(mean.size(), 1u) << TextIn(120, 127.5, top, top + 6.5).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Meetings, MeetingRecordTest,
                         testing::Values(MeetingCase{"SixDays", 3, 6, 5, 2.5},
                                         MeetingCase{"SevenDays", 7, 7, 4.5, 2.3}),
                         [](const testing::TestParamInfo<MeetingCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(SinbunPageTest, PreviousMeetingsOnTheFirstDay) {
  AddMeeting(kDay, 2, {}, 1, 3);
  rows_.Meeting(1, 12, vt::ToSerial(2014, 4, 20), 3);
  // A heat, a race without a finish, the final won.
  AddHistory(vt::ToSerial(2014, 4, 20), 12, 1, 4011, {{u"着順"_s, 2}}, {{u"Ｒグレードコード"_s, 2}});
  AddHistory(vt::ToSerial(2014, 4, 21), 12, 1, 4011, {}, {{u"Ｒグレードコード"_s, 2}});
  AddHistory(vt::ToSerial(2014, 4, 22), 12, 12, 4011, {{u"着順"_s, 1}},
             {{u"Ｒグレードコード"_s, 2}, {u"競走種別コード"_s, 1}});
  PrintForm({AddRace(kDay, 1)});

  // The only meeting on the bottom pair of lines of lane 1.
  EXPECT_TRUE(TextIn(48.5, 70.5, 43 + 4.3, 43 + 4.5).startsWith(u"住之江 ＧⅠ 04/20"_s))
      << TextIn(48.5, 70.5, 43 + 4.3, 43 + 4.5).toStdString();
  EXPECT_EQ(TextIn(48.5, 70.5, 43, 43 + 4.3), QString());
  // The sequence: "2", then the final's "1" white on a black box right
  // after it.
  const auto heat = DrawnIn(vt::DrawnItem::Kind::Text, 49, 50, 43 + 5.2, 43 + 5.3);
  ASSERT_EQ(heat.size(), 1u);
  EXPECT_EQ(heat[0]->text, u"2"_s);
  const auto box = DrawnIn(vt::DrawnItem::Kind::Box, 49, 52, 43 + 5.2, 43 + 5.3);
  ASSERT_EQ(box.size(), 1u);
  EXPECT_NEAR(Col(*box[0]), 48.5 + 0.75 + 1.5, 0.05);
  EXPECT_TRUE(box[0]->filled);
  EXPECT_EQ(box[0]->fillColor, 0u);
  const auto final = Drawn(u"1"_s);
  const vt::DrawnItem* onBox = nullptr;
  for (const vt::DrawnItem* d : final) {
    if (d->x1 > box[0]->x1 && d->x2 < box[0]->x2 && std::abs(d->y1 - box[0]->y1) < 1) onBox = d;
  }
  ASSERT_NE(onBox, nullptr);
  EXPECT_EQ(onBox->color, vt::Rgb(255, 255, 255));
  EXPECT_TRUE(onBox->bold);
}

// ---- The prediction and memo block ----

struct CourseCase {
  const char* name;
  bool stenji;
  int intStartExhibition, rule;
  bool kotei;
  std::array<double, 6> columns;  // where boat b's circled number stands
};
void PrintTo(const CourseCase& c, std::ostream* os) { *os << c.name; }

class CourseDiagramTest : public SinbunPageTest, public testing::WithParamInterface<CourseCase> {};

// Predicted courses 1..6 by boat, start positions 1 for boats 1..3;
// start-exhibition courses in reverse order.
TEST_P(CourseDiagramTest, BoatsStandByCourseAndStartPosition) {
  const CourseCase& c = GetParam();
  basData::intStartExhibition = c.intStartExhibition;
  AddMeeting(kDay, 2, {{u"Ｓ展示ルール"_s, c.rule}});
  std::array<Fields, 6> boats;
  for (int b = 1; b <= 6; ++b) {
    boats[static_cast<size_t>(b - 1)] = {{u"予想進入位置"_s, b <= 3 ? 1 : 0}, {u"Ｓ展示コース"_s, 7 - b}};
  }
  PrintForm({AddRace(kDay, 1, {{u"Ｓ展示入力"_s, c.stenji}, {u"進入固定"_s, c.kotei}}, boats)});
  const QStringList circled = {u"①"_s, u"②"_s, u"③"_s, u"④"_s, u"⑤"_s, u"⑥"_s};
  for (int b = 1; b <= 6; ++b) {
    const int course = c.stenji && c.intStartExhibition == 1 ? 7 - b : b;
    const double row = 84.5 + 1 + 2.15 * (course - 1);
    const auto found = WordsIn(circled[b - 1], 0, 19, row - 0.1, row + 1.25);
    ASSERT_EQ(found.size(), 1u) << b << " " << TextIn(0, 19, row - 0.1, row + 1.25).toStdString();
    EXPECT_NEAR(Col(*found[0]), c.columns[static_cast<size_t>(b - 1)] + 0.6, 0.1) << b;
    // The entry index, unless the entry is fixed.
    EXPECT_EQ(WordsIn(QString::number(10 * b), 14, 19, row - 0.1, row + 1.25).size(), c.kotei ? 0u : 1u) << b;
  }
  EXPECT_EQ(Drawn(u"スタート展示"_s).size(), c.stenji && c.intStartExhibition == 1 ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Diagrams, CourseDiagramTest,
    testing::Values(
        CourseCase{"Predicted", false, 1, 3, false, {9.125, 9.125, 9.125, 4.875, 4.875, 4.875}},
        CourseCase{"StartExhibition", true, 1, 1, false, {9.125, 9.125, 9.125, 4.875, 4.875, 4.875}},
        CourseCase{"StartExhibitionRule3", true, 1, 3, false, {7, 7, 7, 7, 7, 7}},
        CourseCase{"ExhibitionNotTaken", true, 0, 3, false, {9.125, 9.125, 9.125, 4.875, 4.875, 4.875}},
        CourseCase{"FixedEntry", false, 1, 1, true, {9.125, 9.125, 9.125, 4.875, 4.875, 4.875}}),
    [](const testing::TestParamInfo<CourseCase>& p) { return std::string(p.param.name); });

struct MethodCase {
  const char* name;
  prediction::Mode mode;
  bool probability;
  double firstRow, step, width, height;
};
void PrintTo(const MethodCase& c, std::ostream* os) { *os << c.name; }

class TicketCellTest : public SinbunPageTest, public testing::WithParamInterface<MethodCase> {};

TEST_P(TicketCellTest, TheMethodShapesTheTicketCells) {
  const MethodCase& c = GetParam();
  basData::intYosoMode = prediction::ModeNumber(c.mode);
  AddMeeting(kDay);
  PrintForm({AddRace(kDay, 1)});
  EXPECT_EQ(Word(u"的中確率"_s) != nullptr, c.probability);
  // The ２連単 cells: two per ticket, at columns 19 + 1.5 and 6.9 (soft)
  // or 3 and 10.5 (user).
  const auto cells = DrawnIn(vt::DrawnItem::Kind::Box, 19, 35, 84.5, 98.5);
  ASSERT_GE(cells.size(), 4u);
  ASSERT_EQ(cells.size() % 2, 0u);
  for (size_t i = 0; i < cells.size(); ++i) {
    const vt::DrawnItem& d = *cells[i];
    EXPECT_NEAR((d.x2 - d.x1) / cellWidth_, c.width, 0.001);
    EXPECT_NEAR((d.y2 - d.y1) / cellHeight_, c.height, 0.001);
    EXPECT_NEAR(Row(d), 84.5 + c.firstRow + c.step * static_cast<double>(i / 2), 0.001) << i;
  }
  // Ticket probabilities only with the probability method.
  EXPECT_EQ(DrawnIn(vt::DrawnItem::Kind::Text, 28.49, 28.51, 84.5 + 2, 98.5).empty(), !c.probability);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, TicketCellTest,
    testing::Values(MethodCase{"Probability", prediction::Mode::Soft, true, 2.35, 1.4, 2.2, 1.1},
                    MethodCase{"UserTheory", prediction::Mode::User, false, 1, 1.55, 2.5, 1.15},
                    MethodCase{"Learned", prediction::Mode::Learned, true, 2.35, 1.4, 2.2, 1.1}),
    [](const testing::TestParamInfo<MethodCase>& p) { return std::string(p.param.name); });

// The race form prints the prediction of the predictor the one factory
// gives: one that gives chances prints the hit probabilities whatever the
// mode selector says.
TEST_F(SinbunPageTest, PrintsThePredictionOfThePredictorInForce) {
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::User);
  predictortest::ScopedPredictor use({1, 2, 3, 4, 5, 10});
  AddMeeting(kDay);
  PrintForm({AddRace(kDay, 1)});
  EXPECT_NE(Word(u"的中確率"_s), nullptr);
  EXPECT_GE(use.Made(), 1);
}

TEST_F(SinbunPageTest, ALongMemoBreaksAtTheLastCharacterThatFits) {
  AddMeeting(kDay);
  const QString memo =
      u"まくり差しが得意で、ターンの出口で伸びる。スタートは慎重で遅れ気味、展示の気配に注意したい一戦"_s;
  AddRacer(7001, u"山田　太郎"_s, {{u"メモ"_s, memo}});
  std::array<Fields, 6> boats;
  boats[0] = {{u"登録番号"_s, 7001}};
  const qint32 id = AddRace(kDay, 1, {}, boats);
  PrintForm({id});

  const auto lines = DrawnIn(vt::DrawnItem::Kind::Text, 53 + 14.4, 53 + 14.6, 84.5, 84.5 + 3.2);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->text + lines[1]->text, memo);
  EXPECT_NEAR(Row(*lines[0]), 84.5 + 1.05, 0.001);
  EXPECT_NEAR(Row(*lines[1]), 84.5 + 2.1, 0.001);
  // The first line is at most 66.5 columns wide and one character more is
  // wider.
  vt::Printer().SetFontName(u"ＭＳ Ｐ明朝"_s);
  vt::Printer().SetFontSize(9);
  vt::Printer().SetFontBold(false);
  const double limit = 66.5 * cellWidth_;
  EXPECT_LE(vt::Printer().TextWidth(lines[0]->text), limit);
  EXPECT_GT(vt::Printer().TextWidth(lines[0]->text + lines[1]->text.left(1)), limit);
  EXPECT_EQ(TextIn(53, 67, 85.5, 86.5), u"① 山田 ："_s);

  // Without memos: the circled number, the family name and the colon.
  basData::intPrintDataMemo = 0;
  PrintForm({id});
  EXPECT_EQ(TextIn(53, 135, 85.5, 86.6), u"① 山田 ："_s);
}

// ---- Colours ----

struct ColourCase {
  const char* name;
  int colour;
  bool filled;
  vt::OleColor digit;
  QColor pixel;
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class LaneColourTest : public SinbunPageTest, public testing::WithParamInterface<ColourCase> {};

// Lane 3's cell in the racer block: column 1, row 1.6 of its band, 2.5 by
// 1.3 cells.
TEST_P(LaneColourTest, TheLaneCellsColour) {
  basData::intPrintColor = GetParam().colour;
  AddMeeting(kDay);
  PrintForm({AddRace(kDay, 1)});
  const double top = 11 + 9 + 1.6;
  const auto cell = DrawnIn(vt::DrawnItem::Kind::Box, 0.99, 1.01, top - 0.01, top + 0.01);
  ASSERT_EQ(cell.size(), 1u);
  EXPECT_EQ(cell[0]->filled, GetParam().filled);
  if (GetParam().filled) {
    EXPECT_EQ(cell[0]->fillColor, vt::Rgb(255, 102, 102));
  }
  EXPECT_EQ(cell[0]->color, 0u);
  const auto digit = DrawnIn(vt::DrawnItem::Kind::Text, 1, 3.5, top, top + 1.3);
  ASSERT_EQ(digit.size(), 1u);
  EXPECT_EQ(digit[0]->text, u"３"_s);
  EXPECT_TRUE(digit[0]->bold);
  EXPECT_EQ(digit[0]->color, GetParam().digit);

  const QImage page = testsupport::PdfPageImage(PdfFile(), 1, 144);
  ASSERT_FALSE(page.isNull());
  // Inside the cell, left of the digit.
  const QColor seen = page.pixelColor(static_cast<int>((gridLeft_ + 1.2 * cellWidth_) / 10),
                                      static_cast<int>((gridTop_ + (top + 0.65) * cellHeight_) / 10));
  EXPECT_EQ(seen, GetParam().pixel);
}

INSTANTIATE_TEST_SUITE_P(
    Printing, LaneColourTest,
    testing::Values(ColourCase{"Colour", 1, true, vt::Rgb(255, 255, 255), QColor(255, 102, 102)},
                    ColourCase{"Monochrome", 0, false, 0, QColor(255, 255, 255)}),
    [](const testing::TestParamInfo<ColourCase>& p) { return std::string(p.param.name); });

// ---- Long histories and the print run ----

TEST_F(SinbunPageTest, ARacerWithThreeHundredEarlierStartsPrints) {
  AddMeeting(kDay);
  const qint32 id = AddRace(kDay, 1);
  db_.BeginTrans();
  const double first = vt::ToSerial(2014, 1, 1);
  rows_.Meeting(1, 2, first, 100);
  for (int i = 0; i < 300; ++i) {
    AddHistory(first + i / 3, 2, 1 + i % 3, 4011,
               {{u"着順"_s, 4}, {u"選手着順点"_s, 5}, {u"進入コース"_s, 1}});
  }
  db_.CommitTrans();
  PrintForm({id});
  EXPECT_EQ(TextIn(66.5 + 24, 107, 11, 12), u"0- 0- 0-300"_s);
  EXPECT_EQ(TextIn(4.5, 40.5, 43, 43.5), u"①300 0- 0- 0-00 0.0% 5.00"_s);
}

class SinbunRunTest : public SinbunPageTest {
 protected:
  void Run(const std::vector<int>& races) {
    saveAs_ = PdfFile();
    frmPrint prn;
    prn.Predictor = testsupport::StoredSession()->PredictorOf();
    prn.SelectPrinter = vt::kPdfDeviceID;
    prn.PrintMode = 2;
    prn.PrintDate = kDay;
    prn.PrintJyo = kJyo;
    for (int r : races) prn.SetPrintRace(r, true);
    prn.PrintOut();
  }
};

TEST_F(SinbunRunTest, ThePrintRunPrintsARaceFormPerPage) {
  AddDay(kDay, 3);
  Run({1, 3});
  EXPECT_TRUE(messages_.empty());
  ASSERT_EQ(testsupport::PdfPageCount(PdfFile()), 2);
  const auto words = testsupport::PdfWords(PdfFile());
  EXPECT_NE(testsupport::FindWord(words, u"１Ｒ"_s, 1), nullptr);
  EXPECT_NE(testsupport::FindWord(words, u"３Ｒ"_s, 2), nullptr);
  EXPECT_EQ(testsupport::FindWord(words, u"２Ｒ"_s), nullptr);
}

TEST_F(SinbunRunTest, ARaceMissingFromTheDatabaseEndsTheRunWithItsReport) {
  AddDay(kDay, 1);
  Run({1, 2});
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_FALSE(QFile::exists(PdfFile()));
  EXPECT_EQ(vt::Printer().PageCount(), 0);
}

}  // namespace
