#include "odds/oddsexplain.h"

#include "common/basData.h"
#include "odds/oddslayouts.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"

using namespace Qt::StringLiterals;

namespace odds {

namespace {

constexpr vt::OleColor kMinusColor = 0xCC0000;

}  // namespace

void InitExplainGrid(vt::FlexGrid& grd) {
  InitOddsGridLook(grd);
  grd.SetRedraw(false);
  const int rows = 2 * (learnexplain::kThemeCount + 1);
  grd.SetRows(rows);
  grd.SetCols(7);
  for (int r = 0; r < rows; ++r) grd.SetRowHeight(r, 300);
  grd.SetColWidth(0, 1500);
  grd.SetColAlignment(0, vt::flexAlignLeftCenter);
  for (int c = 1; c <= 6; ++c) {
    grd.SetColWidth(c, 420);
    grd.SetColAlignment(c, vt::flexAlignRightCenter);
  }
  for (int phase = 0; phase < 2; ++phase) {
    const int heading = ExplainRow(phase, 0) - 1;
    grd.Select(heading, 0);
    grd.SetText(phase == 0 ? u"展示前"_s : u"展示後"_s);
    grd.SetCellBackColor(kColorTitle);
    grd.SetCellForeColor(basData::kWhite);
    grd.SetCellAlignment(vt::flexAlignCenterCenter);
    for (int b = 1; b <= 6; ++b) {
      grd.Select(heading, b);
      SetBoatCell(grd, b);
      grd.SetCellAlignment(vt::flexAlignCenterCenter);
    }
    for (int k = 0; k < learnexplain::kThemeCount; ++k)
      grd.SetTextMatrix(ExplainRow(phase, k), 0, learnexplain::ThemeCaption(k));
  }
  grd.resize(vt::TwipsToPixels(kExplainWidth), vt::TwipsToPixels(kExplainHeight));
  grd.SetRedraw(true);
}

void ShowExplain(vt::FlexGrid& grd, const shusohyo::ExplainTable& table) {
  grd.SetRedraw(false);
  for (int phase = 0; phase < 2; ++phase) {
    for (int k = 0; k < learnexplain::kThemeCount; ++k) {
      for (int b = 1; b <= 6; ++b) {
        const QString& text =
            table.strValue[static_cast<size_t>(b - 1)][static_cast<size_t>(phase)][static_cast<size_t>(k)];
        grd.Select(ExplainRow(phase, k), b);
        grd.SetText(text);
        grd.SetCellForeColor(text.startsWith(u'-') ? kMinusColor : basData::kNearBlack);
      }
    }
  }
  grd.SetRedraw(true);
}

}  // namespace odds
