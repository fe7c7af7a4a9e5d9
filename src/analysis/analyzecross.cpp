#include "analysis/analyzecross.h"

#include "common/basData.h"
#include "common/basFunction.h"
#include "platform/flexgrid.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace analyze {

namespace {

constexpr vt::OleColor kFloodColor = 0xFFAAFF;

const QString kCourse = u"0ｺｰｽ"_s;
const QString kTeiban = u"0号艇"_s;

const QString kEntrantFrom =
    u"FROM Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ"_s;

bool Course(int v) { return v >= 1 && v <= 6; }

// Runs the statement in parts and adds each row's 回数 (its third column)
// at the entry that `cell` finds from its first two (0: the row is not
// counted).
template <class Cell>
CrossCounts Tally(AnalyzeState& state, Cell cell) {
  PartTallies<CrossCounts> parts(state, CrossCounts{});
  parts.Scan(MakeCrossSQL, [cell](CrossCounts& counts, const vt::ScanRow& row) {
    const int entry = cell(FieldInt(row, 0), FieldInt(row, 1));
    if (entry > 0) counts[static_cast<size_t>(entry)] += FieldInt(row, 2);
  });
  return parts.Total();
}

int Entry(int r, int c) { return (r - 1) * 6 + c; }

}  // namespace

void InitCrossGrid(AnalyzeState& state) {
  vt::FlexGrid& grd = state.grdResult;
  const qint16 item = state.DataNumber;
  const bool total = item == 8 || item == 9;
  const int dataRows = item == 9 ? 8 : 6;
  grd.SetRows(dataRows + 2);
  grd.SetCols(total ? 8 : 7);
  grd.SetFixedCols(1);
  for (int r = 0; r < grd.Rows(); ++r) grd.SetRowHeight(r, 630);
  for (int c = 0; c < grd.Cols(); ++c) {
    grd.SetColWidth(c, 900);
    grd.SetColData(c, 6);
    state.ColumnSpacing.push_back(c == 0 ? 0 : 1);
  }
  if (item == 9) {
    grd.SetColWidth(0, 1260);
    grd.SetColData(0, 10);
  }

  QString rowFormat, colFormat, rowLead, colLead;
  switch (item) {
    case 1:
      rowFormat = u"0着"_s;
      colFormat = kCourse;
      break;
    case 5:
      rowFormat = kCourse;
      colFormat = kTeiban;
      break;
    case 6:
      rowFormat = kTeiban;
      colFormat = kCourse;
      break;
    case 7:
    case 8:
      rowFormat = colFormat = kCourse;
      rowLead = u"2着\r\n"_s;
      colLead = u"1着\r\n"_s;
      break;
    default:  // 9
      colFormat = kCourse;
      break;
  }
  for (int c = 1; c <= 6; ++c) grd.SetTextMatrix(0, c, colLead + vt::Format(c, colFormat));
  for (int r = 1; r <= dataRows; ++r) {
    // Item 9: the techniques 1 .. 7, then 0 (不明).
    grd.SetTextMatrix(r, 0, item == 9 ? basData::GetKimariteName(r % 8) : rowLead + vt::Format(r, rowFormat));
  }
  if (total) grd.SetTextMatrix(0, 7, u"合計"_s);
  grd.SetTextMatrix(dataRows + 1, 0, u"合計"_s);
}

QString MakeCrossSQL(AnalyzeQuery& state) {
  switch (state.DataNumber) {
    case 1:
      return MakeAnalyzeSQL(state, u"SELECT 着順, 進入コース, Count(進入コース) AS 回数 "_s + kEntrantFrom,
                            u"WHERE (競走成績 = True) And (着順 Between 1 And 6) And "_s, u" "_s,
                            u"GROUP BY 着順, 進入コース;"_s);
    case 5:
    case 6:
      return MakeAnalyzeSQL(state, u"SELECT 艇番, 進入コース, Count(進入コース) AS 回数 "_s + kEntrantFrom,
                            u"WHERE (競走成績 = True) And (進入固定 = False) And "_s, u" "_s,
                            u"GROUP BY 艇番, 進入コース;"_s);
    case 7:
    case 8:
      return MakeAnalyzeSQL(
          state,
          u"SELECT 一着.進入コース AS 一着進入コース, 二着.進入コース AS 二着進入コース, "
          u"Count(一着.進入コース) AS 回数 "
          u"FROM (Ｔ出走選手 AS 一着 INNER JOIN Ｔ出走選手 AS 二着 ON 一着.レースＩＤ = 二着.レースＩＤ ) "
          u"INNER JOIN Ｔレース ON 一着.レースＩＤ = Ｔレース.レースＩＤ"_s,
          u"WHERE (一着.着順 = 1) And (二着.着順 = 2) And (競走成績 = True) And "_s, u" "_s,
          u"GROUP BY 一着.進入コース, 二着.進入コース;"_s);
    default:  // 9
      return MakeAnalyzeSQL(
          state, u"SELECT 決まり手コード, 進入コース, Count(決まり手コード) AS 回数 "_s + kEntrantFrom,
          u"WHERE (着順 = 1) And (競走成績 = True) And "_s, u" "_s, u"GROUP BY 決まり手コード, 進入コース"_s);
  }
}

void AnalyzeCourseChakujun(AnalyzeState& state) {
  // 着順, 進入コース
  const CrossCounts counts =
      Tally(state, [](int r, int c) { return Course(r) && Course(c) ? Entry(r, c) : 0; });
  ShowCrossResult(state, counts);
}

void AnalyzeTeibanCourse(AnalyzeState& state) {
  const bool byTeiban = state.DataNumber == 6;
  const CrossCounts counts = Tally(state, [byTeiban](int teiban, int course) {
    if (!Course(teiban) || !Course(course)) return 0;
    return byTeiban ? Entry(teiban, course) : Entry(course, teiban);
  });
  ShowCrossResult(state, counts);
}

void AnalyzeNichakuCourse(AnalyzeState& state) {
  const CrossCounts counts = Tally(state, [](int first, int second) {
    return Course(first) && Course(second) ? Entry(second, first) : 0;
  });
  if (state.DataNumber == 7) {
    ShowCrossResult(state, counts);
  } else {
    ShowCrossTotalResult(state, counts);
  }
}

void AnalyzeKimarite(AnalyzeState& state) {
  const CrossCounts counts = Tally(state, [](int code, int course) {
    if (!Course(course) || code < 0 || code > 7) return 0;
    return Entry(code == 0 ? 8 : code, course);
  });
  ShowCrossTotalResult(state, counts);
}

void ShowCrossResult(AnalyzeState& state, const CrossCounts& counts) {
  vt::FlexGrid& grd = state.grdResult;
  std::array<qint32, 7> total{};
  for (int c = 1; c <= 6; ++c) {
    for (int r = 1; r <= 6; ++r) total[c] += counts[Entry(r, c)];
  }
  grd.SetRedraw(false);
  for (int r = 1; r <= 7; ++r) {
    for (int c = 1; c <= 6; ++c) {
      // A boat is never first and second: item 7 leaves those cells empty.
      if (state.DataNumber == 7 && r == c) continue;
      grd.Select(r, c);
      basFunction::SetCountOverPercentCell(grd, r <= 6 ? kFloodColor : grd.BackColor(),
                                           r <= 6 ? counts[Entry(r, c)] : total[c], total[c]);
    }
  }
  grd.SetRedraw(true);
}

void ShowCrossTotalResult(AnalyzeState& state, const CrossCounts& counts) {
  vt::FlexGrid& grd = state.grdResult;
  const int dataRows = grd.Rows() - 2;
  std::array<qint32, 9> rowTotal{};
  std::array<qint32, 7> colTotal{};
  qint32 all = 0;
  for (int r = 1; r <= dataRows; ++r) {
    for (int c = 1; c <= 6; ++c) {
      const qint32 n = counts[Entry(r, c)];
      rowTotal[r] += n;
      colTotal[c] += n;
      all += n;
    }
  }
  grd.SetRedraw(false);
  for (int r = 1; r <= dataRows + 1; ++r) {
    for (int c = 1; c <= 7; ++c) {
      const bool totalRow = r == dataRows + 1, totalCol = c == 7;
      if (state.DataNumber == 8 && r == c && !totalRow) continue;
      qint32 value;
      if (totalRow && totalCol) {
        value = all;
      } else if (totalRow) {
        value = colTotal[c];
      } else if (totalCol) {
        value = rowTotal[r];
      } else {
        value = counts[Entry(r, c)];
      }
      grd.Select(r, c);
      basFunction::SetCountOverPercentCell(grd, totalRow && totalCol ? grd.BackColor() : kFloodColor, value,
                                           all);
    }
  }
  grd.SetRedraw(true);
}

}  // namespace analyze
