// The racer index's data: the groups of both views, the racers of a letter
// or a run read through the indexes, the filter, the racer rows and the
// settings.
#include "racer/racerlist.h"

#include <gtest/gtest.h>

#include <ostream>

#include "common/basRegistry.h"
#include "common/globals_db.h"
#include "racerfixture.h"

namespace {

using namespace Qt::StringLiterals;
using racerlist::ListRow;
using racerlist::TreeNode;

// --- Groups ---------------------------------------------------------------------------

TEST(RacerListTree, TheKanaViewHasTenRowsAndFortyFourLetters) {
  // Rows come first and letters after them: indexes 0 to 9 are the ten rows, 10 to 53 the 44
  // letters. A tree filled in this order finds each parent already present.
  const std::vector<TreeNode> nodes = racerlist::KanaNodes();
  ASSERT_EQ(nodes.size(), 54u);
  EXPECT_EQ(nodes[0].strParent, u"ROOT"_s);
  // Keys are half-width and texts full-width. The key of a letter is also what ListKana takes, so
  // the two forms cannot be exchanged.
  EXPECT_EQ(nodes[0].strKey, u"ｱ行"_s);
  EXPECT_EQ(nodes[0].strText, u"ア行"_s);
  EXPECT_EQ(nodes[9].strKey, u"ﾜ行"_s);
  EXPECT_EQ(nodes[10].strParent, u"ｱ行"_s);
  EXPECT_EQ(nodes[10].strKey, u"ｱ"_s);
  EXPECT_EQ(nodes[10].strText, u"ア"_s);
  EXPECT_EQ(nodes.back().strParent, u"ﾜ行"_s);
  EXPECT_EQ(nodes.back().strKey, u"ﾜ"_s);
  for (const TreeNode& n : nodes) {
    EXPECT_NE(n.strKey, u"ﾝ"_s);
    EXPECT_NE(n.strKey, u"ｦ"_s);
  }
}

// The highest registration number and the tree expected from it: the number of blocks, the key of
// the last block and the texts of the runs below it.
struct NumberCase {
  int max;
  int blocks;
  QString lastBlock;
  QStringList lastRuns;
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << "highest " << c.max; }

class NumberNodesTest : public testing::TestWithParam<NumberCase> {};

// Blocks are counted from 0, so their number is the highest number divided by 500, rounded down,
// plus one: 5234 / 500 gives 10, hence 11 blocks, the last one starting at 5000.
TEST_P(NumberNodesTest, BlocksOfFiveHundredEndWithTheRunOfTheHighestNumber) {
  const NumberCase& c = GetParam();
  const std::vector<TreeNode> nodes = racerlist::NumberNodes(c.max);
  QStringList blocks, lastRuns;
  for (const TreeNode& n : nodes) {
    // Blocks are recognized by their parent and runs of the last block by its key, which makes the
    // check independent of where these nodes stand in the list.
    if (n.strParent == u"ROOT") blocks << n.strKey;
    if (n.strParent == c.lastBlock) lastRuns << n.strText;
  }
  EXPECT_EQ(blocks.size(), c.blocks);
  EXPECT_EQ(blocks.last(), c.lastBlock);
  EXPECT_EQ(lastRuns, c.lastRuns);
  // Unlike the kana rows, a block is followed directly by its first run. Texts are padded to four
  // digits but keys are not, so the first block shows 0000～ and has the key 0##.
  EXPECT_EQ(nodes[0].strText, u"0000～"_s);
  EXPECT_EQ(nodes[1].strKey, u"0#"_s);
  EXPECT_EQ(nodes[1].strParent, u"0##"_s);
}

// 4500 and 4499 lie on both sides of a block border: 4500 opens a tenth block with a single run,
// while 4499 still fills the ninth block with all five of its runs.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberNodesTest,
    testing::Values(
        NumberCase{5234, 11, u"5000##"_s, {u"5000～"_s, u"5100～"_s, u"5200～"_s}},
        // The empty table's stand-in.
        NumberCase{4500, 10, u"4500##"_s, {u"4500～"_s}},
        NumberCase{4499, 9, u"4000##"_s, {u"4000～"_s, u"4100～"_s, u"4200～"_s, u"4300～"_s, u"4400～"_s}}));

// A run's key is the number rounded down to the hundred: 4012 gives 4000# and 99 gives 0#.
// SenshuIDOfKey has to undo SenshuKey, since the lists pass racers on by their key.
TEST(RacerListKeys, KeysCarryTheRacersNumberAndItsRun) {
  EXPECT_EQ(racerlist::SenshuKey(4012), u"4012#"_s);
  EXPECT_EQ(racerlist::SenshuIDOfKey(u"4012#"_s), 4012);
  EXPECT_EQ(racerlist::SenshuIDOfKey(u"3100#"_s), 3100);
  EXPECT_EQ(racerlist::RunKey(4012), u"4000#"_s);
  EXPECT_EQ(racerlist::RunKey(99), u"0#"_s);
}

// --- Racers ---------------------------------------------------------------------------

class RacerListDbTest : public racertest::RacerDbTest {
 protected:
  // Twelve racers whose readings sit at the borders of the letters: eight can be reached through a
  // letter and four cannot. Two of them, 4120 and 3999, also lie outside the run of 4000.
  void AddReadings() {
    testing_race::RaceRows rows(basData::RaceDatabase);
    struct R {
      int id;
      const char16_t* kana;
    };
    const R racers[] = {{4012, u"ｱｵｷ"}, {4013, u"ｶﾞﾏ"},  {4014, u"ｶﾄｳ"}, {4015, u"ｷﾑﾗ"},
                        {4016, u"ｵﾉ"},  {4017, u"ﾝｺﾞ"},  {4018, u"ｦﾀﾞ"}, {4019, u"ﾜﾀﾞ"},
                        {4020, u"ABE"}, {4021, u"アイ"}, {4120, u"ｱｵｲ"}, {3999, u"ﾊﾟﾝﾀﾞ"}};
    for (const R& r : racers)
      rows.Racer(r.id, QString::fromUtf16(r.kana) + u"名"_s, {{u"フリガナ"_s, r.kana}});
  }
  // Reduces the rows to their keys, so that one comparison checks both which racers are listed and
  // in which order.
  static QStringList Keys(const std::vector<ListRow>& rows) {
    QStringList out;
    for (const ListRow& r : rows) out << r.strKey;
    return out;
  }
};

// Each letter is checked on its own first, then all letters together, to show that no racer is
// listed twice or under a wrong one.
TEST_F(RacerListDbTest, ALetterListsTheReadingsFromItUpToTheNextCharacter) {
  AddReadings();
  const racerlist::Filter all;
  const double today = Today();
  // The reading decides the order, not the number: ｱｵｲ comes before ｱｵｷ, so 4120 stands before
  // 4012.
  EXPECT_EQ(Keys(racerlist::ListKana(basData::RaceDatabase, u"ｱ"_s, all, today)),
            (QStringList{u"4120#"_s, u"4012#"_s}));
  // Voiced readings under their base letter, in the order of the reading.
  EXPECT_EQ(Keys(racerlist::ListKana(basData::RaceDatabase, u"ｶ"_s, all, today)),
            (QStringList{u"4014#"_s, u"4013#"_s}));
  // ｵ is the last letter of its row, so its range has to end at the first letter of the next row,
  // ｶ.
  EXPECT_EQ(Keys(racerlist::ListKana(basData::RaceDatabase, u"ｵ"_s, all, today)), QStringList{u"4016#"_s});
  EXPECT_EQ(Keys(racerlist::ListKana(basData::RaceDatabase, u"ﾊ"_s, all, today)), QStringList{u"3999#"_s});
  // ﾜ is the last letter of the tree, but its range still needs an upper end: ﾝ follows it
  // directly in the character set.
  EXPECT_EQ(Keys(racerlist::ListKana(basData::RaceDatabase, u"ﾜ"_s, all, today)), QStringList{u"4019#"_s});
  // ﾝ, ｦ, full-width and Latin readings lie under no letter.
  QStringList everywhere;
  for (const TreeNode& n : racerlist::KanaNodes()) {
    // Rows only group the letters and are skipped; ListKana is asked with the keys of letters.
    if (n.strParent != u"ROOT")
      everywhere << Keys(racerlist::ListKana(basData::RaceDatabase, n.strKey, all, today));
  }
  for (const QString& key : {u"4017#"_s, u"4018#"_s, u"4020#"_s, u"4021#"_s}) {
    EXPECT_FALSE(everywhere.contains(key)) << key.toStdString();
  }
  // Twelve racers less the four unreachable ones. A racer found under two letters would raise the
  // count.
  EXPECT_EQ(everywhere.size(), 8);
}

TEST_F(RacerListDbTest, ARunListsItsHundredNumbersAndTheTreeKnowsTheHighest) {
  // The empty table gives 4500. Once racers exist their own maximum counts, even though 4120 is
  // lower, so 4500 is a substitute and not a minimum.
  EXPECT_EQ(racerlist::HighestSenshuID(basData::RaceDatabase), 4500);
  AddReadings();
  EXPECT_EQ(racerlist::HighestSenshuID(basData::RaceDatabase), 4120);
  const std::vector<ListRow> run = racerlist::ListNumber(basData::RaceDatabase, 4000, {}, Today());
  // Ten of the twelve racers have numbers from 4000 to 4099, and they are listed by number,
  // whatever their reading.
  ASSERT_EQ(run.size(), 10u);
  EXPECT_EQ(run.front().strKey, u"4012#"_s);
  EXPECT_EQ(run.back().strKey, u"4021#"_s);
  EXPECT_TRUE(racerlist::ListNumber(basData::RaceDatabase, 4200, {}, Today()).empty());
}

TEST_F(RacerListDbTest, TheFilterKeepsTheRacersOfTheNewestTerm) {
  testing_race::RaceRows rows(basData::RaceDatabase);
  rows.Racer(4001, u"新"_s, {{u"更新年"_s, 2023}, {u"更新期"_s, 2}});
  rows.Racer(4002, u"旧"_s, {{u"更新年"_s, 2023}, {u"更新期"_s, 1}});
  rows.Racer(4003, u"不明"_s);
  EXPECT_TRUE(racerlist::GetSaishinData(basData::RaceDatabase).isNull());
  // With the filter on and no newest term known, the list is empty. It does not fall back to
  // showing every racer.
  EXPECT_TRUE(racerlist::ListNumber(basData::RaceDatabase, 4000, {true, vt::null}, Today()).empty());
  testing_race::AddRow(basData::RaceDatabase, u"Ｔ登録選手情報"_s,
                       {{u"年"_s, 2023}, {u"期"_s, 2}, {u"チェックコード"_s, 1}});
  testing_race::AddRow(basData::RaceDatabase, u"Ｔ登録選手情報"_s,
                       {{u"年"_s, 2024}, {u"期"_s, 1}, {u"チェックコード"_s, 0}});
  const vt::Variant newest = racerlist::GetSaishinData(basData::RaceDatabase);
  // Year and term are packed into one number, year * 10 + term, so 2023 and 2 give 20232. The
  // later row of 2024 is passed over because its check code is 0.
  EXPECT_EQ(newest.toInt64(), 20232);
  EXPECT_EQ(Keys(racerlist::ListNumber(basData::RaceDatabase, 4000, {true, newest}, Today())),
            QStringList{u"4001#"_s});
  // With the filter off the term is ignored, and the racer without a term is listed too.
  EXPECT_EQ(racerlist::ListNumber(basData::RaceDatabase, 4000, {false, newest}, Today()).size(), 3u);
}

// The stored fields of one racer and the cells expected from them; a field left out of the case
// stays as the fixture's helper leaves it.
struct RowCase {
  const char* name;
  testing_race::Fields fields;
  int icon;
  QString yoseiki, age, last;
};
void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

// The database fixture is already a GoogleTest fixture. Only the parameter interface is added,
// since TestWithParam would bring in a second Test base.
class RacerRowTest : public racertest::RacerDbTest, public testing::WithParamInterface<RowCase> {};

TEST_P(RacerRowTest, ShowsTheMarkIconTheTermTheAgeAndTheLastRegistration) {
  testing_race::RaceRows rows(basData::RaceDatabase);
  rows.Racer(4012, u"山田"_s, GetParam().fields);
  const std::vector<ListRow> list = racerlist::ListNumber(basData::RaceDatabase, 4000, {}, Today());
  ASSERT_EQ(list.size(), 1u);
  const ListRow& r = list[0];
  EXPECT_EQ(r.strKey, u"4012#"_s);
  EXPECT_EQ(r.strText, u"山田"_s);
  // The icon comes from the mark and the sex code together: mark 3 with sex code 2 gives 11, and a
  // mark of 0 and a null mark both give 4.
  EXPECT_EQ(r.intIcon, GetParam().icon);
  EXPECT_EQ(r.strSub[1], u"4012"_s);
  // The term is padded to three places so that the column sorts and lines up as text: 5, 85 and
  // 110 all take the same width.
  EXPECT_EQ(r.strSub[2], GetParam().yoseiki);
  EXPECT_EQ(r.strSub[3], GetParam().age);
  // A term of registration names the half year after it: term 1 of 2012 is shown as the second
  // half of 2012, term 2 as the first half of 2013. Without year and term the cell is empty.
  EXPECT_EQ(r.strSub[5], GetParam().last);
}

// With this birth date the age is 34 through the whole of 2024, so the expected text depends on
// the year of Today().
const vt::Variant kBorn = vt::Variant::Date(vt::ToSerial(1990, 1, 1));

INSTANTIATE_TEST_SUITE_P(
    Cases, RacerRowTest,
    testing::Values(
        RowCase{"a woman with mark 3",
                {{u"マーク"_s, 3}, {u"性別コード"_s, 2}, {u"養成期"_s, 5}, {u"生年月日"_s, kBorn}},
                11,
                u"  5期"_s,
                u"34才"_s,
                QString()},
        RowCase{"a man without a mark",
                {{u"マーク"_s, 0},
                 {u"性別コード"_s, 1},
                 {u"養成期"_s, 85},
                 {u"更新年"_s, 2012},
                 {u"更新期"_s, 1}},
                4,
                u" 85期"_s,
                QString(),
                u"2012年後期"_s},
        RowCase{"nulls",
                {{u"マーク"_s, vt::null}, {u"養成期"_s, 110}, {u"更新年"_s, 2012}, {u"更新期"_s, 2}},
                4,
                u"110期"_s,
                QString(),
                u"2013年前期"_s}));

// --- Settings -------------------------------------------------------------------------

TEST_F(RacerListDbTest, TheSettingsReadBackAndOddValuesReadAsTheDefaults) {
  // Nothing has been written yet, so these are the defaults for missing values.
  EXPECT_EQ(racerlist::ReadListView(), 1);
  EXPECT_EQ(racerlist::ReadListFilter(), 0);
  racerlist::WriteListSettings(2, 1);
  EXPECT_EQ(racerlist::ReadListView(), 2);
  EXPECT_EQ(racerlist::ReadListFilter(), 1);
  const QString option = basRegistry::kAppKey + u"\\Option"_s;
  // Valid settings were stored just before, so the defaults read below can come only from
  // rejecting the values: 7 is no known view, and the filter is a string where a number is
  // expected.
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, option, u"RacerListView"_s,
                             basRegistry::REG_DWORD, 7);
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, option, u"RacerListFilter"_s,
                             basRegistry::REG_SZ, u"on"_s);
  EXPECT_EQ(racerlist::ReadListView(), 1);
  EXPECT_EQ(racerlist::ReadListFilter(), 0);
}

}  // namespace
