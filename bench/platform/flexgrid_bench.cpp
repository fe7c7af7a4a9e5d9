// Speed of the grid: filling a large grid with its drawing off, and scrolling
// (scroll and repaint) a grid of 50,000 rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <vector>

#include "platform/flexgrid.h"
#include "support/benchmain.h"

namespace {

constexpr int kRows = 10000;
constexpr int kCols = 20;

// 10,000 rows x 20 columns: every cell a text and a text colour, every
// other cell a back colour and every tenth a flood bar, as a view fills its
// grid (through the current cell for the formats).
void BM_FillTextAndColours(benchmark::State& state) {
  for (auto _ : state) {
    vt::FlexGrid grid;
    grid.SetRedraw(false);
    grid.SetCols(kCols);
    grid.SetFixedRows(1);
    grid.SetRows(kRows + 1);
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 0; c < kCols; ++c) {
        grid.SetTextMatrix(r, c, QString::number(r * 100 + c));
        grid.Select(r, c);
        grid.SetCellForeColor(static_cast<vt::OleColor>(0x010101 + (c & 3)));
        if ((r + c) % 2 == 0) grid.SetCellBackColor(0x66CCFF);
        if (c % 10 == 5) {
          grid.SetCellFloodColor(0x99CCCC);
          grid.SetCellFloodPercent(r % 101);
        }
      }
    }
    grid.SetRedraw(true);
    benchmark::DoNotOptimize(grid.Model()->CellFormat(kRows, kCols - 1));
  }
  state.SetItemsProcessed(state.iterations() * kRows * kCols);
}
BENCHMARK(BM_FillTextAndColours)->Unit(benchmark::kMillisecond);

// One step of scrolling: move the top row by a page and paint the grid.
void BM_ScrollAndPaint(benchmark::State& state) {
  vt::FlexGrid grid;
  grid.resize(1200, 800);
  grid.SetRedraw(false);
  grid.SetCols(kCols);
  grid.SetFixedRows(2);
  grid.SetRows(50000 + 2);
  for (int c = 0; c < kCols; ++c) {
    grid.SetTextMatrix(0, c, c < 10 ? QStringLiteral("成績") : QStringLiteral("時間"));
    grid.SetTextMatrix(1, c, QString::number(c));
  }
  for (int r = 2; r < grid.Rows(); ++r) {
    for (int c = 0; c < kCols; ++c) grid.SetTextMatrix(r, c, QString::number(r * 7 + c));
    grid.Select(r, 3);
    grid.SetCellFloodColor(0x66CCFF);
    grid.SetCellFloodPercent(r % 100);
  }
  grid.SetMergeCells(state.range(0) != 0 ? vt::flexMergeRestrictAll : vt::flexMergeFixedOnly);
  grid.SetMergeRow(0, true);
  for (int c = 0; c < kCols; ++c) grid.SetMergeCol(c, true);
  grid.SetRedraw(true);
  grid.show();
  QApplication::processEvents();
  QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
  int top = 2;
  for (auto _ : state) {
    top = top + 37 < grid.Rows() - 40 ? top + 37 : 2;
    grid.SetTopRow(top);
    QPainter p(&image);
    grid.render(&p);
  }
}
BENCHMARK(BM_ScrollAndPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return vtbench::RunWidgetBenchmarks(argc, argv); }
