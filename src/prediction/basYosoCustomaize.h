#pragma once
// basYosoCustomaize: what the prediction-settings dialog (frmYosoCustomaize)
// and the theory editor (frmYosoTheory) compute, without their widgets: the
// drop-down lists of their grids, the ticket rule's values, the checks of
// the rank patterns and of a theory, the weight shares, and the confirmation
// that writes everything into the settings and the settings file.
//
// The bet-kind columns of the ticket-rule grid and of the pattern grid are
// numbered 1..5 and stand for ３連単, ３連複, ２連単, ２連複, 拡連複, that is
// the bet kinds (RenshoCode) 4, 5, 1, 2, 3.

#include <QString>
#include <array>
#include <vector>

#include "prediction/YosoRecords.h"
#include "prediction/YosoSettings.h"

namespace basYosoCustomaize {

inline constexpr std::array<int, 5> kColumnRensho = {4, 5, 1, 2, 3};
// The heading of column 1..5 ("３連単" ..).
QString GetColumnTitle(int intCol);

// A text as an item of a grid's drop-down list: "|" separates the items,
// so a "|" in a name shows as "｜".
QString ComboText(const QString& strText);

// ---- The soft method's ticket rule (intChoice 1..3) ----

// The label of the value row: "点数" (rule 1), "確率" (rule 2), else "".
QString GetChoiceUnit(int intChoice);
// The values' drop-down list: the counts 1..8 ("1点"), the percentages
// 5..95 ("5%"); empty under rule 3.
QString GetChoiceComboList(int intChoice);
// The starting values of columns 1..5 when the rule is chosen: rule 1
// 8, 4, 5, 3, 2; rule 2 30, 45, 40, 50, 80; rule 3 all 0.
std::array<qint16, 5> GetChoiceStartValues(int intChoice);
// Under rule 3 the value of each bet kind is its number of patterns: the
// last position 1..8 whose pattern is above 0; a kind without any pattern
// keeps the value it has.
void SetChoiceValuesFromPatterns(basData::PredictionSettings& s);

// ---- The user's rank patterns ----

// The patterns of bet kind 1..5 in the order of its drop-down list: ordered
// pairs (２連単, 30), pairs (２連複 and 拡連複, 15), ordered triples (３連単,
// 120), triples (３連複, 20), each ascending.
std::vector<qint16> GetPatternItems(int intRensho);
// The prediction marks of a pattern's ranks joined by "-" (12 is "◎-○").
QString GetPatternText(int intPattern);
// The drop-down list of bet kind 1..5: 0 shown blank, then the patterns.
QString GetPatternComboList(int intRensho);

// Where a check failed: the grid cell (row, column) or the theory slot, and
// the message; Row / Slot 0 when it passed.
struct GridFault {
  int Row = 0;
  int Col = 0;
  QString Message;
};
// The patterns, column by column and in each column from row 1 to 8: a
// pattern below a blank fails with "連勝式の設定は上から順番に指定してくだ
// さい。", below an equal one with "連勝式の設定が重複しています。"; the
// fault names the lower cell.
GridFault CheckPatterns(const basData::PredictionSettings& s);

// ---- The theory editor ----

// The factors' drop-down list: code 0 as a blank, then codes 1..32 with
// their names.
QString GetFactorComboList();

// A slot's share of the theory's total weight: one decimal and "%", right-
// aligned in six characters, and a bar of the percentage made whole (halves
// to even); empty with no bar when the weight or the total is 0 or less.
struct Share {
  QString Text;
  int Bar = 0;
};
Share GetShare(int intWeight, int intTotal);

// The name as stored: without leading and trailing blanks.
QString TrimName(const QString& strName);

enum class TheoryField { None, Name, Factor, Weight };
struct TheoryFault {
  TheoryField Field = TheoryField::None;
  int Slot = 0;  // the slot 1..16 of a factor fault
  QString Message;
};
// The checks of the editor's OK, in order: the (trimmed) name is empty, or
// holds a comma, which the settings file takes as a separator; another
// position of `list` than `intNumber` (0 for a new theory) has the same
// name; a factor follows an empty slot or repeats an earlier one (the later
// slot is named); the weights sum to 0 (such a theory cannot be scored).
TheoryFault CheckTheory(const basYosoCommon::YosoTheory& theory, const basYosoCommon::TheoryList& list,
                        int intNumber);

// ---- Confirming ----

// Writes the settings, the theory list (ratios recomputed) and the
// automatic table into the globals and saves the settings file. When any
// step fails the globals are put back as they were and the error is
// raised again, so that nothing is half done.
void SaveCustomSettings(const basData::PredictionSettings& s, const basYosoCommon::TheoryList& list,
                        const basData::UseTheoryTable& table);

}  // namespace basYosoCustomaize
