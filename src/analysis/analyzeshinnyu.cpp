#include "analysis/analyzeshinnyu.h"

#include <array>

using namespace Qt::StringLiterals;

namespace analyze {

namespace {

QString CourseField(qint16 DataNumber) { return DataNumber == 175 ? u"予想進入コース"_s : u"Ｓ展示コース"_s; }

}  // namespace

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

ShinnyuYosoCounts TallyShinnyuYoso(AnalyzeQuery& state) {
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
  return courses;
}

}  // namespace analyze
