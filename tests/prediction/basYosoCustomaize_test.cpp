// The prediction-settings dialogs' logic without their widgets: the rank
// pattern and theory checks, the weight shares and the ticket rule's values.
#include "prediction/basYosoCustomaize.h"

#include <gtest/gtest.h>

#include "theoryfile_fixture.h"

using namespace Qt::StringLiterals;

namespace {

using basYosoCustomaize::TheoryField;

// Reported for a filled cell with a blank right above it: the patterns of a kind must be filled
// from the top without gaps.
const QString kOrder = u"連勝式の設定は上から順番に指定してください。"_s;
const QString kDuplicate = u"連勝式の設定が重複しています。"_s;

// ---- Rank patterns ----

struct PatternCheckCase {
  const char* name;
  int rensho;  // the bet kind whose patterns are set
  basData::RankPatterns values;
  // Row counts from 1. The column does not follow the kind number: kinds 4, 5, 1, 2, 3 stand in
  // columns 1 to 5, so a trifecta fault is in column 1.
  int row, col;  // the cell named, 0 when the check passes
  const QString* message;
};
void PrintTo(const PatternCheckCase& c, std::ostream* os) { *os << c.name; }

class PatternCheckTest : public testing::TestWithParam<PatternCheckCase> {};

TEST_P(PatternCheckTest, NamesTheLowerCellOfTheFirstFault) {
  // The other kinds keep their default patterns, which pass, so a fault can come from the column
  // under test alone.
  basData::PredictionSettings s;
  s.intUserPatterns[static_cast<size_t>(GetParam().rensho - 1)] = GetParam().values;
  const basYosoCustomaize::GridFault f = basYosoCustomaize::CheckPatterns(s);
  EXPECT_EQ(f.Row, GetParam().row);
  EXPECT_EQ(f.Col, GetParam().col);
  EXPECT_EQ(f.Message, GetParam().message != nullptr ? *GetParam().message : QString());
}

// Going up from a filled cell, the first blank or equal cell decides. In 12, 13, 14, 12 row 4
// passes 14 and 13 and meets the 12 of row 1, a duplicate.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternCheckTest,
    testing::Values(
        PatternCheckCase{"defaults pass", 4, {123, 124, 213, 214, 132, 134, 142, 143}, 0, 0, nullptr},
        PatternCheckCase{"trifecta 123, blank, 124", 4, {123, 0, 124, 0, 0, 0, 0, 0}, 3, 1, &kOrder},
        PatternCheckCase{"trifecta 123 twice", 4, {123, 123, 0, 0, 0, 0, 0, 0}, 2, 1, &kDuplicate},
        PatternCheckCase{"a blank column passes", 5, {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, nullptr},
        // The nearest cell above is looked at first: a blank
        // between two equal patterns is the fault.
        PatternCheckCase{"trio equal over a blank", 5, {123, 0, 123, 0, 0, 0, 0, 0}, 3, 2, &kOrder},
        PatternCheckCase{"exacta pattern in row 8 only", 1, {0, 0, 0, 0, 0, 0, 0, 12}, 8, 3, &kOrder},
        PatternCheckCase{
            "quinella place repeats row 1 in row 4", 3, {12, 13, 14, 12, 0, 0, 0, 0}, 4, 5, &kDuplicate}));

// The ranks are written as decimal digits. Six boats give 6 x 5 = 30 ordered and 15 unordered
// pairs, 120 ordered and 20 unordered triples. In unordered kinds the digits rise, hence the last
// item 56 and not 65.
TEST(PatternItemsTest, EachKindListsItsCombinationsInAscendingOrder) {
  struct Expect {
    int rensho;
    size_t count;
    qint16 first, second, last;
  };
  for (const Expect& e : {Expect{1, 30, 12, 13, 65}, Expect{2, 15, 12, 13, 56}, Expect{3, 15, 12, 13, 56},
                          Expect{4, 120, 123, 124, 654}, Expect{5, 20, 123, 124, 456}}) {
    const std::vector<qint16> items = basYosoCustomaize::GetPatternItems(e.rensho);
    // Stops before the element accesses below, which would be undefined on an empty list.
    ASSERT_EQ(items.size(), e.count) << "kind " << e.rensho;
    EXPECT_EQ(items[0], e.first);
    EXPECT_EQ(items[1], e.second);
    EXPECT_EQ(items.back(), e.last);
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
  }
  // The ordered triples run through the second and then the third rank.
  const std::vector<qint16> trifecta = basYosoCustomaize::GetPatternItems(4);
  // 123, 124, 125 and 126 take places 0 to 3, so the second rank moves on at place 4.
  EXPECT_EQ(trifecta[4], 132);
}

TEST(PatternItemsTest, TheListShowsThePredictionMarksOfTheRanks) {
  // The texts come from this global table, so it is set before the calls. The digits of a pattern
  // are ranks that pick from it: 356 finds a mark for rank 3 and falls back twice.
  basData::strMarking = {u"◎"_s, u"○"_s, u"▲"_s, QString(), QString(), QString()};
  EXPECT_EQ(basYosoCustomaize::GetPatternText(12), u"◎-○"_s);
  // An empty mark shows the default mark of its rank.
  EXPECT_EQ(basYosoCustomaize::GetPatternText(356), u"▲-５-６"_s);
  const QString list = basYosoCustomaize::GetPatternComboList(2);
  // An entry reads #code;text and a bar joins the entries; code 0 is the blank choice.
  EXPECT_TRUE(list.startsWith(u"#0; |#12;◎-○|#13;◎-▲|"_s)) << list.toStdString();
  EXPECT_TRUE(list.endsWith(u"|#56;５-６"_s));
}

// ---- The ticket rule ----

TEST(ChoiceTest, EachRuleHasItsListAndStartingValues) {
  // The position is the bet kind minus 1. Rule 1 counts tickets, rule 2 gives percentages, and
  // rule 3 has no starting values, so it returns five zeros.
  EXPECT_EQ(basYosoCustomaize::GetChoiceStartValues(1), (std::array<qint16, 5>{8, 4, 5, 3, 2}));
  EXPECT_EQ(basYosoCustomaize::GetChoiceStartValues(2), (std::array<qint16, 5>{30, 45, 40, 50, 80}));
  EXPECT_EQ(basYosoCustomaize::GetChoiceStartValues(3), (std::array<qint16, 5>{}));
  EXPECT_EQ(basYosoCustomaize::GetChoiceComboList(1),
            u"#1;1点|#2;2点|#3;3点|#4;4点|#5;5点|#6;6点|#7;7点|#8;8点"_s);
  const QString percent = basYosoCustomaize::GetChoiceComboList(2);
  EXPECT_TRUE(percent.startsWith(u"#5;5%|#6;6%|"_s));
  EXPECT_TRUE(percent.endsWith(u"|#95;95%"_s));
  EXPECT_EQ(percent.count(u'|'), 90);
  EXPECT_TRUE(basYosoCustomaize::GetChoiceComboList(3).isEmpty());
  EXPECT_EQ(basYosoCustomaize::GetChoiceUnit(1), u"点数"_s);
  EXPECT_EQ(basYosoCustomaize::GetChoiceUnit(2), u"確率"_s);
}

TEST(ChoiceTest, UnderRuleThreeEachKindCountsItsPatterns) {
  basData::PredictionSettings s;  // the default patterns
  // 1 differs from the five expected counts, so a kind left unwritten would show.
  s.intChoiceValue = {1, 1, 1, 1, 1};
  basYosoCustomaize::SetChoiceValuesFromPatterns(s);
  // By kind ２連単, ２連複, 拡連複, ３連単, ３連複: the columns read 8, 4, 6, 3, 2.
  EXPECT_EQ(s.intChoiceValue, (std::array<qint16, 5>{6, 3, 2, 8, 4}));

  // The last pattern counts, even below a blank; a kind without any keeps
  // its value.
  s.intUserPatterns[1] = {12, 0, 0, 0, 0, 13, 0, 0};
  s.intUserPatterns[2] = {};
  s.intChoiceValue[2] = 7;
  basYosoCustomaize::SetChoiceValuesFromPatterns(s);
  // The value is the row of the last filled pattern, not the number filled: 12 in row 1 and 13 in
  // row 6 give 6, not 2.
  EXPECT_EQ(s.intChoiceValue[1], 6);
  EXPECT_EQ(s.intChoiceValue[2], 7);
}

// ---- The theory editor ----

struct ShareCase {
  int weight, total;
  const char16_t* text;
  int bar;
};
void PrintTo(const ShareCase& c, std::ostream* os) { *os << c.weight << " of " << c.total; }

class ShareTest : public testing::TestWithParam<ShareCase> {};

TEST_P(ShareTest, ShowsThePercentageInSixCharactersAndItsBar) {
  // The text is padded on the left, so 75.0% starts with a blank and 100.0% fills the width. A
  // weight or total of 0 gives an empty text and bar 0, so a zero total never reaches the display
  // as a percentage.
  const basYosoCustomaize::Share s = basYosoCustomaize::GetShare(GetParam().weight, GetParam().total);
  EXPECT_EQ(s.Text, QString::fromUtf16(GetParam().text));
  EXPECT_EQ(s.Bar, GetParam().bar);
}

// 1 of 159984 is about 0.0006% and still prints as 0.0%, unlike a weight of 0, which prints
// nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ShareTest,
                         testing::Values(ShareCase{3, 4, u" 75.0%", 75}, ShareCase{1, 4, u" 25.0%", 25},
                                         ShareCase{1, 3, u" 33.3%", 33}, ShareCase{5, 5, u"100.0%", 100},
                                         ShareCase{1, 9999 * 16, u"  0.0%", 0},
                                         // The bar rounds halves to even.
                                         ShareCase{1, 8, u" 12.5%", 12}, ShareCase{3, 8, u" 37.5%", 38},
                                         ShareCase{0, 4, u"", 0}, ShareCase{1, 0, u"", 0}));

struct TheoryCase {
  const char* name;
  const char16_t* theoryName;
  std::vector<int> codes;  // slots 1.. (weight 1 each for a code)
  int number;              // the theory being changed, 0 a new one
  TheoryField field;
  int slot;
  const char16_t* message;
};
void PrintTo(const TheoryCase& c, std::ostream* os) { *os << c.name; }

class TheoryCheckTest : public TheoryFileTest, public testing::WithParamInterface<TheoryCase> {};

TEST_P(TheoryCheckTest, RefusesWithTheMessageAndTheField) {
  basYosoCommon::YosoTheory t;
  t.Name = QString::fromUtf16(GetParam().theoryName);
  for (size_t s = 0; s < GetParam().codes.size(); ++s) {
    // Index s is slot s + 1. A code of 0 leaves the slot blank, so codes may hold gaps.
    t.Factor[s].Code = static_cast<qint16>(GetParam().codes[s]);
    t.Factor[s].Weight = GetParam().codes[s] != 0 ? 1 : 0;
  }
  // The case is picked by its text: renamed in the list below, it would keep its weights of 1 and
  // no fault would be found.
  if (std::string_view(GetParam().name) == "all weights 0") {
    for (auto& f : t.Factor) f.Weight = 0;
  }
  // The number exempts the theory being edited from the name comparison, so it can keep its own
  // name; 0 exempts none.
  const basYosoCustomaize::TheoryFault f =
      basYosoCustomaize::CheckTheory(t, basData::UserTheoryList, GetParam().number);
  EXPECT_EQ(f.Field, GetParam().field);
  EXPECT_EQ(f.Slot, GetParam().slot);
  EXPECT_EQ(f.Message, QString::fromUtf16(GetParam().message));
}

// Blanks around a name are ignored in the comparison. For gaps and doubles the later slot is
// named: 1, blank, 2 gives slot 3, and factor 7 in slots 2 and 5 gives slot 5. Missing weights are
// reported at slot 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, TheoryCheckTest,
    testing::Values(
        TheoryCase{"valid", u" 新しいセオリー ", {1, 2}, 0, TheoryField::None, 0, u""},
        TheoryCase{
            "blank name", u"   ", {1}, 0, TheoryField::Name, 0, u"予想セオリー名が入力されていません。"},
        TheoryCase{"comma in the name",
                   u"a,b",
                   {1},
                   0,
                   TheoryField::Name,
                   0,
                   u"予想セオリー名にはカンマを使用できません。"},
        TheoryCase{"a built-in theory's name",
                   u"現行ルール（Ａ）",
                   {1},
                   0,
                   TheoryField::Name,
                   0,
                   u"すでに登録されている予想セオリー名は使用できません。"},
        TheoryCase{"another theory's name, blanks around",
                   u" 私のセオリー３",
                   {1},
                   16,
                   TheoryField::Name,
                   0,
                   u"すでに登録されている予想セオリー名は使用できません。"},
        TheoryCase{"its own name", u"私のセオリー２", {1}, 16, TheoryField::None, 0, u""},
        TheoryCase{
            "a half-width digit makes another name", u"私のセオリー2", {1}, 0, TheoryField::None, 0, u""},
        TheoryCase{"a gap before slot 3",
                   u"x",
                   {1, 0, 2},
                   0,
                   TheoryField::Factor,
                   3,
                   u"予想ファクターは番号順に指定してください。"},
        TheoryCase{"the same factor in slots 2 and 5",
                   u"x",
                   {1, 7, 3, 4, 7},
                   0,
                   TheoryField::Factor,
                   5,
                   u"予想ファクターの設定が重複しています。"},
        TheoryCase{"a factor in slot 16 only",
                   u"x",
                   {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32},
                   0,
                   TheoryField::Factor,
                   16,
                   u"予想ファクターは番号順に指定してください。"},
        TheoryCase{"all weights 0",
                   u"x",
                   {1, 2},
                   0,
                   TheoryField::Weight,
                   1,
                   u"予想ファクターの重視度が設定されていません。"}));

TEST(FactorListTest, ListsTheBlankThenTheThirtyTwoFactors) {
  const QString list = basYosoCustomaize::GetFactorComboList();
  EXPECT_TRUE(list.startsWith(u"#0; |#1;勝率|#2;能力指数|"_s));
  EXPECT_TRUE(list.endsWith(u"|#32;レース場特性（指数）"_s));
  EXPECT_EQ(list.count(u'|'), 32);
}

TEST(ComboTextTest, ABarInANameDoesNotSplitTheList) {
  // A bar separates list entries, so one inside a name is replaced by its full-width form.
  EXPECT_EQ(basYosoCustomaize::ComboText(u"A|B"_s), u"A｜B"_s);
}

}  // namespace
