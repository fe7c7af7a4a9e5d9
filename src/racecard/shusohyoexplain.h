#pragma once
// Why the learned prediction rates each boat as it does, as a table of the
// six boats by the five themes of learn/explain.h, before and after the
// exhibition, filled alike in the race card's tab "予想根拠" and the odds
// window's: the six boats across, as the race is read, once per model side
// by side, the items down (the base, the themes, the total, the chance), so
// that a theme compares the boats along its row and the model after the
// exhibition sits beside the one before it.
//
//   const shusohyo::ExplainTable t =
//       shusohyo::MakeExplainTable(state.Explanation, state.YosoMethod);
//   shusohyo::InitExplainGrid(grd);   // once
//   shusohyo::ShowExplain(grd, t);    // per race
//
// A boat's column, per model, reads as a sum: the base, plus what each theme
// moved the boat's score to win, makes the total, its score; the chances to win are the softmax of the totals
// over the starters (a total higher by 1 makes the boat e ≈ 2.7 times as likely to win as another). The
// score's parts add up; their effects on the chance do not (each part's effect depends on all the others),
// which is why the table shows the score. Values are signed, to one decimal ("+0.8",
// "-1.2", " 0.0"), the chance a percentage ("34.5%"); shown, the base and
// the themes add up to the total (basFunction::RoundPartsToTotal).

#include <QString>
#include <array>
#include <optional>

#include "prediction/learn/explain.h"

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
  // The model that predicts the race: 1 once the exhibition's explains it.
  int intInForce = 0;
  std::array<std::array<std::array<QString, kExplainItems>, 2>, 6> strValue;
};
ExplainTable MakeExplainTable(const std::optional<learnexplain::RaceExplanation>& explanation,
                              const prediction::PredictionMethod& method);

// A value as its cell shows it, and a chance.
QString ExplainValueText(double dblValue);
QString ExplainChanceText(double dblChance);

// The grid of both windows: row 0 the models' headings (merged over their
// boats), row 1 the boat numbers on their colours, then a row per item;
// column 0 the items' captions, then the six boats of the model before the
// exhibition, a narrow gap, the six of the model after it.
inline constexpr int kExplainRows = 2 + kExplainItems;
inline constexpr int kExplainCols = 1 + 6 + 1 + 6;
inline int ExplainRow(int intItem) { return 2 + intItem; }
inline int ExplainCol(int intPhase, int intTeiban) { return 1 + intPhase * 7 + intTeiban - 1; }
// Its size in twips (the grid's frame included).
inline constexpr int kExplainCaptionWidth = 1620, kExplainBoatWidth = 720, kExplainGapWidth = 120;
inline constexpr int kExplainRowHeight = 270;
inline constexpr int kExplainWidth = kExplainCaptionWidth + 12 * kExplainBoatWidth + kExplainGapWidth + 60;
inline constexpr int kExplainHeight = kExplainRows * kExplainRowHeight + 60;
void InitExplainGrid(vt::FlexGrid& grd);
// Fills the headings and the values; the heading of the model that predicts
// the race on the title's colour, the other's grey; negative values in blue,
// the totals and chances bold.
void ShowExplain(vt::FlexGrid& grd, const ExplainTable& table);

}  // namespace shusohyo
