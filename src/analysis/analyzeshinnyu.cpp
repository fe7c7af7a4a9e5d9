#include "analysis/analyzeshinnyu.h"

#include <array>

#include "common/basFunction.h"
#include "platform/flexgrid.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace analyze {

namespace {

constexpr vt::OleColor kFloodColor = 0xFF99CC;

QString CourseField(qint16 DataNumber) { return DataNumber == 175 ? u"予想進入コース"_s : u"Ｓ展示コース"_s; }

}  // namespace

void InitShinnyuYosoGrid(AnalyzeState& state) {
  vt::FlexGrid& grd = state.grdResult;
  grd.SetRows(8);
  grd.SetCols(5);
  grd.SetFixedCols(1);
  constexpr int kWidths[] = {1020, 1020, 1020, 900, 900};
  constexpr int kBytes[] = {6, 7, 7, 6, 6};
  for (int c = 0; c < 5; ++c) {
    grd.SetColWidth(c, kWidths[c]);
    grd.SetColData(c, kBytes[c]);
  }
  state.ColumnSpacing = {0, 1, 1, 1, 2};
  grd.SetTextMatrix(0, 1, u"出走\r\n回数"_s);
  grd.SetTextMatrix(0, 2, u"的中数"_s);
  grd.SetTextMatrix(0, 3, u"的中率"_s);
  grd.SetTextMatrix(0, 4, u"進入\r\n誤差"_s);
  for (int k = 1; k <= 6; ++k) grd.SetTextMatrix(k, 0, vt::Format(k, u"0ｺｰｽ"_s));
  grd.SetTextMatrix(7, 0, u"合　計"_s);
}

QString MakeShinnyuYosoSQL(AnalyzeQuery& state) {
  const QString q = CourseField(state.DataNumber);
  // The error is summed, not averaged, so that parts of the period add up:
  // every counted row has both courses, so its mean is the sum over the
  // starts.
  return MakeAnalyzeSQL(
      state,
      u"SELECT "_s + q + u", Count("_s + q + u") AS 回数, "_s + u"Count(IIf(["_s + q +
          u"] = [進入コース], True, Null)) AS 的中数, "_s + u"Sum(Abs(進入コース - "_s + q +
          u")) AS 進入誤差合計 "_s +
          u"FROM Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ"_s,
      u"WHERE ("_s + q + u" >= 1) And (進入コース >= 1) And "_s, u" "_s, u"GROUP BY "_s + q + u';');
}

namespace {

// A course's starts, hits and summed error over the parts of the period.
struct CourseTally {
  qint64 Starts = 0, Hits = 0, ErrorSum = 0;
  CourseTally& operator+=(const CourseTally& o) {
    Starts += o.Starts;
    Hits += o.Hits;
    ErrorSum += o.ErrorSum;
    return *this;
  }
};

}  // namespace

void AnalyzeShinnyuYoso(AnalyzeState& state) {
  PartTallies<std::array<CourseTally, 7>> parts(state, std::array<CourseTally, 7>{});
  parts.Scan(MakeShinnyuYosoSQL, [](std::array<CourseTally, 7>& tally, const vt::ScanRow& row) {
    const int k = FieldInt(row, 0);
    if (k < 1 || k > 6) return;
    CourseTally& c = tally[static_cast<size_t>(k)];
    c.Starts += WholeOf(row, 1);
    c.Hits += WholeOf(row, 2);
    c.ErrorSum += WholeOf(row, 3);
  });
  const std::array<CourseTally, 7> total = parts.Total();
  ShinnyuYosoCounts courses{};
  for (size_t k = 1; k <= 6; ++k) {
    ShinnyuYosoShukei& c = courses[k];
    c.Starts = static_cast<qint32>(total[k].Starts);
    c.Hits = static_cast<qint32>(total[k].Hits);
    c.Error = total[k].Starts == 0
                  ? 0
                  : static_cast<double>(total[k].ErrorSum) / static_cast<double>(total[k].Starts);
  }
  ShowShinnyuYosoResult(state, courses);
}

void ShowShinnyuYosoResult(AnalyzeState& state, const ShinnyuYosoCounts& courses) {
  vt::FlexGrid& grd = state.grdResult;
  ShinnyuYosoShukei total;
  double weighted = 0;
  for (int k = 1; k <= 6; ++k) {
    total.Starts += courses[k].Starts;
    total.Hits += courses[k].Hits;
    weighted += courses[k].Error * courses[k].Starts;
  }
  if (total.Starts != 0) total.Error = weighted / total.Starts;

  grd.SetRedraw(false);
  for (int k = 1; k <= 7; ++k) {
    const ShinnyuYosoShukei& row = k <= 6 ? courses[k] : total;
    grd.SetTextMatrix(k, 1, QString::number(row.Starts));
    if (row.Starts == 0) continue;
    grd.SetTextMatrix(k, 2, QString::number(row.Hits));
    grd.Select(k, 3);
    basFunction::SetPercentBarCell(grd, kFloodColor, row.Hits, row.Starts);
    grd.SetTextMatrix(k, 4, vt::Format(row.Error, u"0.0000"_s));
  }
  grd.SetRedraw(true);
}

}  // namespace analyze
