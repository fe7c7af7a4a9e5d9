#include "racecard/shusohyoexplain.h"

#include <vector>

#include "common/basFunction.h"
#include "platform/flexgrid.h"
#include "platform/vbformat.h"
#include "racecard/shusohyogrids.h"

using namespace Qt::StringLiterals;

namespace shusohyo {

namespace {

constexpr vt::OleColor kMinusColor = 0xCC0000;

}  // namespace

QString ExplainNotice() { return u"学習予想のときに表示します"_s; }

QString ExplainValueText(double dblValue) {
  return vt::Format(basFunction::RoundOff(dblValue * 10) / 10, u"+0.0;-0.0; 0.0"_s);
}

ExplainTable MakeExplainTable(const std::optional<learnexplain::RaceExplanation>& explanation) {
  ExplainTable t;
  if (!explanation) return t;
  t.blnShown = true;
  const learnexplain::Explanation* phases[2] = {&explanation->pre, &explanation->tenji};
  for (size_t phase = 0; phase < 2; ++phase) {
    const learnexplain::Explanation& e = *phases[phase];
    if (!e.known) continue;
    for (size_t b = 0; b < 6; ++b) {
      if (!e.boats[b].starter) continue;
      for (size_t k = 0; k < learnexplain::kThemeCount; ++k)
        t.strValue[b][phase][k] = ExplainValueText(e.boats[b].themes[k]);
    }
  }
  return t;
}

void InitExplainGrid(vt::FlexGrid& grd) {
  std::vector<GridColumn> columns{{u"艇\r\n番"_s, u"艇\r\n番"_s, 420, 2, vt::flexAlignCenterCenter}};
  for (int k = 0; k < learnexplain::kThemeCount; ++k) {
    const QString theme = learnexplain::ThemeCaption(k);
    for (const QString& phase : {u"展示前"_s, u"展示後"_s})
      columns.push_back({theme, phase, 1080, 5, vt::flexAlignRightCenter});
  }
  LayoutBoatGrid(grd, columns);
}

void ShowExplain(vt::FlexGrid& grd, const ExplainTable& table) {
  grd.SetRedraw(false);
  for (int b = 1; b <= 6; ++b) {
    for (int k = 0; k < learnexplain::kThemeCount; ++k) {
      for (int phase = 0; phase < 2; ++phase) {
        const QString& text =
            table.strValue[static_cast<size_t>(b - 1)][static_cast<size_t>(phase)][static_cast<size_t>(k)];
        grd.Select(b + 1, ExplainCol(k, phase));
        grd.SetText(text);
        grd.SetCellForeColor(text.startsWith(u'-') ? kMinusColor : vt::OleColor{0});
      }
    }
  }
  grd.Select(2, 1);
  grd.SetRedraw(true);
}

}  // namespace shusohyo
