// The catalogue of analysis items: its 102 numbers in their two lists, the
// names and descriptions built for the 23 groups of data items, and which
// items take the count condition (the condition dialog's mode).

#include "analysis/analyzecatalog.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace Qt::StringLiterals;

// The numbers have a gap: 1 to 26 are the race analyses and 101 to 176 the data items, 26 + 76 =
// 102. The two list sizes are asserted before the loops because these index by position.
TEST(AnalyzeCatalogTest, HoldsTheRaceAnalysesAndTheDataItemsInNumberOrder) {
  EXPECT_EQ(analyze::AnalyzeItems().size(), 102u);
  ASSERT_EQ(analyze::RaceItems().size(), 26u);
  ASSERT_EQ(analyze::DataItems().size(), 76u);
  for (size_t r = 0; r < 26; ++r) EXPECT_EQ(analyze::RaceItems()[r].Number, static_cast<qint16>(r + 1));
  for (size_t r = 0; r < 76; ++r) EXPECT_EQ(analyze::DataItems()[r].Number, static_cast<qint16>(r + 101));
  // Probes just outside both ranges, where a lookup that took the number for a position would
  // return a wrong item.
  for (qint16 n : {0, 27, 100, 177, 200, -1}) EXPECT_EQ(analyze::FindAnalyzeItem(n), nullptr) << n;
}

struct ItemCase {
  qint16 number;
  QString name;
  QString description;
  qint16 mode;  // of the condition dialog
};
void PrintTo(const ItemCase& c, std::ostream* os) { *os << "item " << c.number; }

class AnalyzeItemTest : public testing::TestWithParam<ItemCase> {};

// The lookup is asserted first, since the checks after it read through the pointer.
TEST_P(AnalyzeItemTest, HasItsNameDescriptionAndConditionMode) {
  const ItemCase& c = GetParam();
  const analyze::AnalyzeItem* item = analyze::FindAnalyzeItem(c.number);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->Number, c.number);
  EXPECT_EQ(item->Name, c.name);
  EXPECT_EQ(item->Description, c.description);
  EXPECT_EQ(analyze::JokenMode(c.number), c.mode);
}

// The cases sit largely at the edges of the groups, where the mode changes: 130 has mode 3 and 131
// mode 5, 136 has 5 and 137 has 3, 169 has 5 and 170 has 3.
INSTANTIATE_TEST_SUITE_P(
    Items, AnalyzeItemTest,
    testing::Values(
        ItemCase{1, u"進入コース入着率"_s, u"進入コース別に1～6着の割合を集計"_s, 5},
        ItemCase{25, u"選手人気別成績"_s, u"３連単オッズから求めた人気で集計"_s, 5},
        ItemCase{101, u"勝率"_s, u"選手の近況勝率"_s, 3},
        ItemCase{102, u"勝率順位"_s, u"勝率を高い順に並べた順位"_s, 3},
        ItemCase{123, u"平均Ｓ順位順位"_s, u"平均Ｓ順位を速い順に並べた順位"_s, 3},
        ItemCase{130, u"Ｓ展示コース勝率差"_s, u"Ｓ展示コース勝率から出走選手の平均値を引いたデータ"_s, 3},
        ItemCase{131, u"当地勝率"_s, u"選手の当地勝率（オフィシャルWeb提供データ）"_s, 5},
        ItemCase{136, u"当地２連対率差"_s, u"当地２連対率から出走選手の平均値を引いたデータ"_s, 5},
        ItemCase{137, u"モーター勝率"_s, u"モーターの通算勝率"_s, 3},
        ItemCase{145, u"モーター評価ポイント差"_s,
                 u"モーター評価ポイントから出走モーターの平均値を引いたデータ"_s, 3},
        ItemCase{151, u"ボート２連対率差"_s, u"ボート２連対率から出走ボートの平均値を引いたデータ"_s, 3},
        ItemCase{169, u"展示タイム差"_s, u"展示タイムから出走選手の平均値を引いたデータ"_s, 5},
        ItemCase{170, u"事故率"_s, u"当期の事故率（事故点 / 出走回数）"_s, 3},
        ItemCase{171, u"Ｆ回数"_s, u"当期のフライング回数"_s, 3}, ItemCase{172, u"艇番"_s, u"出走枠番"_s, 5},
        ItemCase{176, u"Ｓ展示進入コース結果"_s, u"Ｓ展示コースと本番進入コースの一致率, 進入誤差を集計"_s,
                 5}));

// Checks the Count flag of the whole catalogue against ranges written out here, so a new or moved
// item needs this condition changed too. In the cases above, items without a count condition have
// mode 5 and the others mode 3: item 131 has Count false and mode 5, item 137 has Count true and
// mode 3.
TEST(AnalyzeCatalogTest, OnlyTheItemsWithoutACountConditionOpenTheDialogWithoutIt) {
  // 1..26, 131..136, 167..169 and 172..176 take no count condition.
  for (const analyze::AnalyzeItem& item : analyze::AnalyzeItems()) {
    const qint16 n = item.Number;
    const bool countless = n <= 26 || (n >= 131 && n <= 136) || (n >= 167 && n <= 169) || n >= 172;
    EXPECT_EQ(item.Count, !countless) << n;
  }
}

}  // namespace
