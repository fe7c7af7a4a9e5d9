/*
 * Turns the learned model's explanation of a race into finished texts and paints them into a grid.
 * MakeExplainTable does the rounding and wording without touching a widget, and ShowExplain only
 * copies its strings and picks colours. InitExplainGrid has to run on the grid first, because it
 * sets the size, captions and boat numbers that ShowExplain relies on and does not write again.
 * Both find the value cells through ExplainRow and ExplainCol, so the two models cannot drift
 * apart in layout.
 */
#include "racecard/shusohyoexplain.h"

#include <vector>

#include "common/basData.h"
#include "common/basFunction.h"
#include "platform/flexgrid.h"
#include "platform/vbformat.h"
#include "prediction/raceprediction.h"

using namespace Qt::StringLiterals;

namespace shusohyo {

namespace {

// OLE colours keep blue in the highest byte, so this value is a blue and not a red.
constexpr vt::OleColor kMinusColor = 0xCC0000;
// The heading of the model that predicts the race, and of the other.
constexpr vt::OleColor kTitleColor = 0xCC6666, kOtherTitleColor = 0xD8D8D8;

// The heading of a model's block, with why it explains nothing when it
// does not.
QString PhaseHeading(int intPhase, const learnexplain::RaceExplanation& e) {
  if (intPhase == 0) return e.pre.known ? u"展示前の予想"_s : u"展示前の予想：このモデルでは出せません"_s;
  // The model after the exhibition can be silent for two reasons, so e.exhibition decides between
  // having no such model and the exhibition not being held yet.
  if (e.tenji.known) return u"展示後の予想"_s;
  return e.exhibition ? u"展示後の予想：展示ありのモデルなし"_s : u"展示後の予想：展示前"_s;
}

}  // namespace

QString ExplainItemCaption(int intItem) {
  if (intItem == kExplainBase) return u"基準"_s;
  if (intItem == kExplainTotal) return u"合計"_s;
  if (intItem == kExplainChance) return u"１着率"_s;
  // Themes start at item 1, behind the base, so item 1 is theme 0.
  return learnexplain::ThemeCaption(intItem - 1);
}

QString ExplainUnitText() {
  return u"数値は予想のスコア：基準＋各項目＝合計。１着率は各艇の合計から決まり、"
         u"合計が１高い艇は１着の見込みが約2.7倍です。"_s;
}

QString ExplainNotice(const prediction::PredictionMethod& method) {
  if (method.mode != prediction::Mode::Learned) return u"学習予想のときに表示します"_s;
  if (!method.blnModel) return u"学習モデルがありません"_s;
  return u"このレースの予想根拠はありません"_s;
}

QString ExplainValueText(double dblValue) {
  // Rounding comes before formatting so that the sign section is chosen from the shown value: 0.84
  // becomes 8.4, 8, then "+0.8", and a value that rounds to zero takes the third section without a
  // sign.
  return vt::Format(basFunction::RoundOff(dblValue * 10) / 10, u"+0.0;-0.0; 0.0"_s);
}

QString ExplainChanceText(double dblChance) {
  // The percent sign is escaped because a bare one would make Format multiply by 100 again; 0.345
  // becomes 345, then 34.5.
  return vt::Format(basFunction::RoundOff(dblChance * 1000) / 10, u"0.0\\%"_s);
}

ExplainTable MakeExplainTable(const std::optional<learnexplain::RaceExplanation>& explanation,
                              const prediction::PredictionMethod& method) {
  ExplainTable t;
  if (!explanation) {
    t.strNotice = ExplainNotice(method);
    return t;
  }
  t.blnShown = true;
  t.intInForce = explanation->tenji.known ? 1 : 0;
  const learnexplain::Explanation* phases[2] = {&explanation->pre, &explanation->tenji};
  for (size_t phase = 0; phase < 2; ++phase) {
    // The heading is set before the model is skipped, so a model that explains nothing still says
    // so above its blank cells.
    t.strPhase[phase] = PhaseHeading(static_cast<int>(phase), *explanation);
    const learnexplain::Explanation& e = *phases[phase];
    if (!e.known) continue;
    for (size_t b = 0; b < 6; ++b) {
      const learnexplain::BoatExplanation& boat = e.boats[b];
      if (!boat.starter) continue;
      std::array<QString, kExplainItems>& row = t.strValue[b][phase];
      // Shown, the base and the themes add up to the total: the base (the
      // same for every boat) and the total are rounded as they are, the
      // themes so that they make up the difference.
      const double base = basFunction::RoundOff(boat.base * 10) / 10;
      const double total = basFunction::RoundOff(boat.score * 10) / 10;
      // With a base of 0.24 and a score of 1.07 the cells show 0.2 and 1.1, so the themes are
      // rounded to add up to 0.9 although they really sum to 0.83.
      const std::vector<double> themes = basFunction::RoundPartsToTotal(
          std::vector<double>(boat.themes.begin(), boat.themes.end()), total - base, 1);
      row[kExplainBase] = ExplainValueText(base);
      for (size_t k = 0; k < learnexplain::kThemeCount; ++k) row[1 + k] = ExplainValueText(themes[k]);
      row[kExplainTotal] = ExplainValueText(total);
      row[kExplainChance] = ExplainChanceText(boat.chance);
    }
  }
  return t;
}

void InitExplainGrid(vt::FlexGrid& grd) {
  grd.SetRedraw(false);
  grd.SetRows(kExplainRows);
  grd.SetCols(kExplainCols);
  grd.SetFixedRows(0);
  grd.SetFixedCols(0);
  // Without scroll bars the control needs the full kExplainWidth by kExplainHeight, or its outer
  // cells cannot be reached.
  grd.SetScrollBars(vt::flexScrollBarNone);
  grd.SetAllowSelection(false);
  grd.SetHighLight(vt::flexHighlightNever);
  grd.SetFocusRect(vt::flexFocusNone);
  grd.SetGridColor(0xE0E0E0);
  grd.SetBackColor(basData::kWhite);
  grd.SetForeColor(basData::kNearBlack);
  for (int r = 0; r < kExplainRows; ++r) grd.SetRowHeight(r, kExplainRowHeight);
  grd.SetColWidth(0, kExplainCaptionWidth);
  grd.SetColAlignment(0, vt::flexAlignLeftCenter);
  // Column 7 is the gap: boat 6 of the first model is in column 6 and boat 1 of the second in
  // column 8.
  grd.SetColWidth(7, kExplainGapWidth);
  for (int phase = 0; phase < 2; ++phase) {
    for (int b = 1; b <= 6; ++b) {
      const int c = ExplainCol(phase, b);
      grd.SetColWidth(c, kExplainBoatWidth);
      grd.SetColAlignment(c, vt::flexAlignRightCenter);
      grd.Select(1, c);
      grd.SetText(QString::number(b));
      grd.SetCellAlignment(vt::flexAlignCenterCenter);
      grd.SetCellBackColor(basData::GetTeibanColor(b));
      grd.SetCellForeColor(basData::GetTeibanForeColor(b));
      grd.SetCellFontBold(true);
    }
  }
  for (int item = 0; item < kExplainItems; ++item)
    grd.SetTextMatrix(ExplainRow(item), 0, ExplainItemCaption(item));
  grd.Select(1, 0);
  grd.SetText(u"艇番"_s);
  grd.SetCellAlignment(vt::flexAlignCenterCenter);
  // The headings span their models' boats; the gap stays blank.
  grd.SetMergeCells(vt::flexMergeFree);
  // Free merging joins neighbours with equal text, so only the heading row is flagged; equal
  // values in the rows below stay apart.
  grd.SetMergeRow(0, true);
  for (int r = 0; r < kExplainRows; ++r) {
    grd.Select(r, 7);
    grd.SetCellBackColor(basData::kWhite);
  }
  grd.Select(0, 0);
  grd.SetRedraw(true);
}

// Neither blnShown nor strNotice is looked at here: a table without an explanation simply blanks
// the headings and values.
void ShowExplain(vt::FlexGrid& grd, const ExplainTable& table) {
  grd.SetRedraw(false);
  for (int phase = 0; phase < 2; ++phase) {
    const bool inForce = phase == table.intInForce;
    for (int b = 1; b <= 6; ++b) {
      grd.Select(0, ExplainCol(phase, b));
      // The same text goes into all six cells, since merging depends on equal neighbours.
      grd.SetText(table.strPhase[static_cast<size_t>(phase)]);
      grd.SetCellAlignment(vt::flexAlignLeftCenter);
      grd.SetCellBackColor(inForce ? kTitleColor : kOtherTitleColor);
      grd.SetCellForeColor(inForce ? basData::kWhite : basData::kNearBlack);
      grd.SetCellFontBold(true);
      for (int item = 0; item < kExplainItems; ++item) {
        const QString& text =
            table.strValue[static_cast<size_t>(b - 1)][static_cast<size_t>(phase)][static_cast<size_t>(item)];
        grd.Select(ExplainRow(item), ExplainCol(phase, b));
        // Empty texts are written too, which clears what the previous race left in the cell.
        grd.SetText(text);
        grd.SetCellForeColor(text.startsWith(u'-') ? kMinusColor : basData::kNearBlack);
        grd.SetCellFontBold(item == kExplainTotal || item == kExplainChance);
      }
    }
  }
  grd.Select(0, 0);
  grd.SetRedraw(true);
}

}  // namespace shusohyo
