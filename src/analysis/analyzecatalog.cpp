/*
 * Builds one list of analysis items from three tables and looks items up in it by number. The race
 * analyses come first, then three items for each row of the group table, then the single data
 * items; the list is made on the first call and shared by all later ones. The two part lists are
 * views that split it after the race analyses. Lookup is by position, not by search, so each
 * table's order and numbering must stay without gaps.
 */
#include "analysis/analyzecatalog.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace analyze {

namespace {

struct Fixed {
  qint16 number;
  const char16_t* name;
  const char16_t* description;
  bool count;
};

// An entry's place must equal its number, since the lookup turns the number straight into an
// index. A new race analysis therefore goes at the end as 27; one put in the middle would shift
// the items behind it.
constexpr Fixed kRaceItems[] = {
    {1, u"進入コース入着率", u"進入コース別に1～6着の割合を集計", false},
    {2, u"進入コース成績", u"進入コース別の競走結果", false},
    {3, u"Ｓタイミング成績", u"Ｓタイミング別の競走結果", false},
    {4, u"Ｓ順位成績", u"Ｓ順位別の競走結果", false},
    {5, u"艇番の進入コース比率", u"艇番別に進入コースの割合を集計（進入固定を除く）", false},
    {6, u"進入コースの艇番比率", u"進入コース別に艇番の割合を集計（進入固定を除く）", false},
    {7, u"２着コース比率", u"１着コース別に２着コースの割合を集計", false},
    {8, u"１・２着進入コース", u"１着進入コースと２着進入コースをクロス集計", false},
    {9, u"決まり手", u"決まり手と進入コースをクロス集計", false},
    {10, u"２連単払戻金", u"２連単舟券の払戻金額分布", false},
    {11, u"２連複払戻金", u"２連複舟券の払戻金額分布", false},
    {12, u"拡連複払戻金", u"拡連複舟券の払戻金額分布", false},
    {13, u"３連単払戻金", u"３連単舟券の払戻金額分布", false},
    {14, u"３連複払戻金", u"３連複舟券の払戻金額分布", false},
    {15, u"２連単出目", u"２連単舟券の組番別出現率", false},
    {16, u"２連複出目", u"２連複舟券の組番別出現率", false},
    {17, u"拡連複出目", u"拡連複舟券の組番別出現率", false},
    {18, u"３連単出目", u"３連単舟券の組番別出現率", false},
    {19, u"３連複出目", u"３連複舟券の組番別出現率", false},
    {20, u"２連単人気", u"２連単舟券の人気別出現率", false},
    {21, u"２連複人気", u"２連複舟券の人気別出現率", false},
    {22, u"拡連複人気", u"拡連複舟券の人気別出現率", false},
    {23, u"３連単人気", u"３連単舟券の人気別出現率", false},
    {24, u"３連複人気", u"３連複舟券の人気別出現率", false},
    {25, u"選手人気別成績", u"３連単オッズから求めた人気で集計", false},
    {26, u"オッズ人気帯成績", u"締切時オッズの人気帯別に的中率・回収率を集計", false},
};

// A group of three data items from `base`: the value, its rank and its
// difference from the average of the race's boats (or motors, boats).
struct Group {
  // The rank takes base + 1 and the difference base + 2, so consecutive bases lie three apart.
  qint16 base;
  const char16_t* name;
  const char16_t* description;
  const char16_t* order;    // the word of the rank's order ("高い", "速い")
  const char16_t* average;  // whose average the difference takes
  // Holds for the value, its rank and its difference alike.
  bool count;
};

// The 23 bases run from 101 to 167 in steps of three, so the last group ends at 169 and the next
// table can start at 170. A skipped or repeated base would make the lookup return an item whose
// number is not the one asked for.
constexpr Group kGroups[] = {
    {101, u"勝率", u"選手の近況勝率", u"高い", u"出走選手", true},
    {104, u"能力指数", u"選手の近況能力指数", u"高い", u"出走選手", true},
    {107, u"１着率", u"選手の近況１着率", u"高い", u"出走選手", true},
    {110, u"２連対率", u"選手の近況２連対率", u"高い", u"出走選手", true},
    {113, u"３連対率", u"選手の近況３連対率", u"高い", u"出走選手", true},
    {116, u"回収率", u"選手の近況回収率", u"高い", u"出走選手", true},
    {119, u"平均Ｓタイミング", u"選手の近況平均Ｓタイミング", u"速い", u"出走選手", true},
    {122, u"平均Ｓ順位", u"選手の近況平均Ｓ順位", u"速い", u"出走選手", true},
    {125, u"予想コース勝率", u"Vantorel が予想した進入コースでの近況勝率", u"高い", u"出走選手", true},
    {128, u"Ｓ展示コース勝率", u"スタート展示進入コースでの近況勝率", u"高い", u"出走選手", true},
    {131, u"当地勝率", u"選手の当地勝率（オフィシャルWeb提供データ）", u"高い", u"出走選手", false},
    {134, u"当地２連対率", u"選手の当地２連対率（オフィシャルWeb提供データ）", u"高い", u"出走選手", false},
    {137, u"モーター勝率", u"モーターの通算勝率", u"高い", u"出走モーター", true},
    {140, u"モーター２連対率", u"モーターの通算２連対率", u"高い", u"出走モーター", true},
    {143, u"モーター評価ポイント", u"直前使用６開催のモーター勝率ポイントを集計した値", u"高い",
     u"出走モーター", true},
    {146, u"ボート勝率", u"ボートの通算勝率", u"高い", u"出走ボート", true},
    {149, u"ボート２連対率", u"ボートの通算２連対率", u"高い", u"出走ボート", true},
    {152, u"今節勝率", u"今開催の勝率", u"高い", u"出走選手", true},
    {155, u"今節２連対率", u"今開催の２連対率", u"高い", u"出走選手", true},
    {158, u"今節平均Ｓタイミング", u"今開催の平均Ｓタイミング", u"速い", u"出走選手", true},
    {161, u"今節平均Ｓ順位", u"今開催の平均Ｓ順位", u"速い", u"出走選手", true},
    {164, u"今節平均展示順位", u"今開催の平均展示順位", u"速い", u"出走選手", true},
    {167, u"展示タイム", u"出走レースの展示タイム", u"速い", u"出走選手", false},
};

// Continues directly after the last group's 169; these items have no rank or difference of their
// own.
constexpr Fixed kLastDataItems[] = {
    {170, u"事故率", u"当期の事故率（事故点 / 出走回数）", true},
    {171, u"Ｆ回数", u"当期のフライング回数", true},
    {172, u"艇番", u"出走枠番", false},
    {173, u"予想進入コース", u"Vantorel が予想した進入コース", false},
    {174, u"Ｓ展示進入コース", u"スタート展示の進入コース", false},
    {175, u"予想進入コース結果", u"予想進入コースと本番進入コースの一致率, 進入誤差を集計", false},
    {176, u"Ｓ展示進入コース結果", u"Ｓ展示コースと本番進入コースの一致率, 進入誤差を集計", false},
};

// The index at which the list splits: 0 to 25 are race analyses, 26 onwards data items. It follows
// the table's size, so adding a race analysis moves the split by itself.
constexpr size_t kRaceCount = std::size(kRaceItems);

// The order of the three loops is the order of the numbers, which both the split and the lookup
// rely on.
std::vector<AnalyzeItem> MakeCatalogue() {
  std::vector<AnalyzeItem> items;
  const auto add = [&items](const Fixed& f) {
    items.push_back({f.number, QString::fromUtf16(f.name), QString::fromUtf16(f.description), f.count});
  };
  for (const Fixed& f : kRaceItems) add(f);
  for (const Group& g : kGroups) {
    const QString name = QString::fromUtf16(g.name);
    items.push_back({g.base, name, QString::fromUtf16(g.description), g.count});
    // The sum of a qint16 and 1 is an int, and brace initialization rejects the narrowing without
    // the cast. For base 101 this makes item 102, 勝率順位, described as 勝率を高い順に並べた順位.
    items.push_back({static_cast<qint16>(g.base + 1), name + u"順位"_s,
                     name + u"を"_s + QString::fromUtf16(g.order) + u"順に並べた順位"_s, g.count});
    items.push_back({static_cast<qint16>(g.base + 2), name + u"差"_s,
                     name + u"から"_s + QString::fromUtf16(g.average) + u"の平均値を引いたデータ"_s,
                     g.count});
  }
  for (const Fixed& f : kLastDataItems) add(f);
  return items;
}

// The list is never changed after it is built, so spans and item pointers handed out stay valid
// until the program's static objects are destroyed.
const std::vector<AnalyzeItem>& Catalogue() {
  static const std::vector<AnalyzeItem> items = MakeCatalogue();
  return items;
}

}  // namespace

std::span<const AnalyzeItem> AnalyzeItems() { return Catalogue(); }
std::span<const AnalyzeItem> RaceItems() { return AnalyzeItems().first(kRaceCount); }
std::span<const AnalyzeItem> DataItems() { return AnalyzeItems().subspan(kRaceCount); }

// Item 137 gives row 37 of the data items, thus index 36: twelve groups of three come before it,
// and it is the value item of the group with base 137.
const AnalyzeItem* FindAnalyzeItem(qint16 intNumber) {
  // Row r of a list is item r (race analyses) or 100 + r (data items).
  std::span<const AnalyzeItem> list;
  qsizetype row = 0;
  // Numbers 27 to 100 also come in here, but their row exceeds the list's size and the check below
  // returns null. Zero and negative numbers take neither branch and keep row 0, which fails the
  // same check.
  if (intNumber >= 1 && intNumber <= 100) {
    list = RaceItems();
    row = intNumber;
  } else if (intNumber >= 101) {
    list = DataItems();
    row = intNumber - 100;
  }
  if (row < 1 || row > static_cast<qsizetype>(list.size())) return nullptr;
  return &list[static_cast<size_t>(row - 1)];
}

// Item 101 takes the condition and item 131 does not. An unknown number counts as taking it, so a
// null item is never read.
bool TakesCount(qint16 DataNumber) {
  const AnalyzeItem* item = FindAnalyzeItem(DataNumber);
  return item == nullptr || item->Count;
}

// Item 101 gives 3 and item 131 gives 5; an unknown number gives 3, following TakesCount.
qint16 JokenMode(qint16 DataNumber) { return TakesCount(DataNumber) ? 3 : 5; }

}  // namespace analyze
