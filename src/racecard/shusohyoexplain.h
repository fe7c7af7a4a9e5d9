#pragma once
// Why the learned prediction rates each boat as it does, as a table of the
// six boats by the five themes of learnexplain.h, before and after the
// exhibition: the odds window shows both, the race card's tab "予想根拠"
// that of the model that predicts the race.
//
//   const shusohyo::ExplainTable t =
//       shusohyo::MakeExplainTable(state.Explanation, state.YosoMethod);
//   shusohyo::InitExplainGrid(grd);   // once
//   shusohyo::ShowExplain(grd, t);    // per race
//
// A boat's row, per model (before and after the exhibition), reads as a sum:
// the base, plus what each theme moved the boat's score to win, makes the
// total, its score; the chances to win are the softmax of the totals over
// the starters (a total higher by 1 makes the boat e ≈ 2.7 times as likely
// to win as another). The score's parts add up; their effects on the
// chance do not (each part's effect depends on all the others), which is
// why the table shows the score. Values are signed, to one decimal ("+0.8",
// "-1.2", " 0.0"), the chance a percentage ("34.5%"); shown, the base and
// the themes add up to the total (basFunction::RoundPartsToTotal).

#include <QString>
#include <array>
#include <optional>

#include "prediction/learnexplain.h"

namespace prediction {
struct PredictionMethod;
}

namespace vt {
class FlexGrid;
}

namespace shusohyo {

// The items of a boat's row: the base, the five themes, the total and the
// chance to win.
inline constexpr int kExplainBase = 0;
inline constexpr int kExplainTotal = learnexplain::kThemeCount + 1;
inline constexpr int kExplainChance = kExplainTotal + 1;
inline constexpr int kExplainItems = kExplainChance + 1;
// Its caption: "基準", the themes' (learnexplain::ThemeCaption), "合計",
// "１着率".
QString ExplainItemCaption(int intItem);
// What the values are, in words a bettor reads beside the table.
QString ExplainUnitText();

// Said in place of the table when the race is not explained: in a mode
// other than the learned one, in the learned mode without a model, or with
// one that could not read the race.
QString ExplainNotice(const prediction::PredictionMethod& method);

// The table's texts: [boat - 1][0 before, 1 after the exhibition][item]; ""
// for a boat that does not start and for a model that does not explain the
// race, whose heading says why ("展示前": the race has no exhibition yet).
struct ExplainTable {
  bool blnShown = false;  // the learned model predicted the race
  QString strNotice;      // shown in its place when it is not
  std::array<QString, 2> strPhase;
  // The model that predicts the race (1 once the exhibition's explains it)
  // and its heading with why the other does not ("展示前の予想（まだ展示前です）").
  int intInForce = 0;
  QString strInForce;
  std::array<std::array<std::array<QString, kExplainItems>, 2>, 6> strValue;
};
ExplainTable MakeExplainTable(const std::optional<learnexplain::RaceExplanation>& explanation,
                              const prediction::PredictionMethod& method);

// A value as its cell shows it, and a chance.
QString ExplainValueText(double dblValue);
QString ExplainChanceText(double dblChance);

// The race card's grid, of the model that predicts the race: the boat
// numbers, then its items (row 0: its heading, row 1: their captions).
void InitExplainGrid(vt::FlexGrid& grd);
// The column of an item.
inline int ExplainCol(int intItem) { return 1 + intItem; }
// Fills the heading and the boats' rows (2..7) of the model in force;
// negative values in blue, the totals and chances bold.
void ShowExplain(vt::FlexGrid& grd, const ExplainTable& table);

}  // namespace shusohyo
