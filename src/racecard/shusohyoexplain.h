#pragma once
// Why the learned prediction rates each boat as it does, as a table of the
// six boats by the five themes of learnexplain.h, before and after the
// exhibition: the race card's tab "予想根拠" and the odds window show it.
//
//   const shusohyo::ExplainTable t = shusohyo::MakeExplainTable(state.Explanation);
//   shusohyo::InitExplainGrid(grd);   // once
//   shusohyo::ShowExplain(grd, t);    // per race
//
// A value is what the theme moved the boat's score to win (in the model's
// units, its chance being the softmax of the scores), signed, to one
// decimal: "+0.8", "-1.2", " 0.0".

#include <QString>
#include <array>
#include <optional>

#include "prediction/learnexplain.h"

namespace vt {
class FlexGrid;
}

namespace shusohyo {

// Shown in place of the table while the race is not predicted by a learned
// model.
QString ExplainNotice();

// The table's texts: [boat - 1][0 before, 1 after the exhibition][theme];
// "" for a boat that does not start and for a model that does not explain
// the race.
struct ExplainTable {
  bool blnShown = false;  // the learned model predicted the race
  std::array<std::array<std::array<QString, learnexplain::kThemeCount>, 2>, 6> strValue;
};
ExplainTable MakeExplainTable(const std::optional<learnexplain::RaceExplanation>& explanation);

// A value as its cell shows it.
QString ExplainValueText(double dblValue);

// The grid: the boat numbers, then per theme (row 0) its value before and
// after the exhibition ("展示前", "展示後": row 1).
void InitExplainGrid(vt::FlexGrid& grd);
// The column of a theme's value (`intPhase` 0 before, 1 after).
inline int ExplainCol(int intTheme, int intPhase) { return 1 + 2 * intTheme + intPhase; }
// Fills the boats' rows (2..7); negative values in blue.
void ShowExplain(vt::FlexGrid& grd, const ExplainTable& table);

}  // namespace shusohyo
