/*
 * Turns the rows of the saved status queries into maps from a grid cell number to a background
 * colour, and does the arithmetic of paging through months and years. The three loaders supply
 * only a query name, its parameters and a row mapping; LoadStatus runs the query and collects the
 * map for them. Colours follow from the row's codes alone, through RaceDayColor and
 * MonthTermColor. The page functions keep no state, and StepPage checks no bounds, so its result
 * has to be held against EarliestPage and LatestPage with ComparePages.
 */
#include "data/dbcheck.h"

#include "common/basFunction.h"
#include "platform/dayserial.h"

namespace dbcheck {

namespace {

// A status value equal to `n` (Null equals nothing).
bool Is(const vt::Variant& v, qint64 n) { return !v.isNull() && !v.isEmpty() && v.toInt64() == n; }

// Runs a saved status query with its parameters and gives each row's key
// and colour.
template <class SetParameters, class RowColor>
std::map<int, vt::OleColor> LoadStatus(vt::Database& db, const QString& strQuery, SetParameters&& set,
                                       RowColor&& color) {
  std::map<int, vt::OleColor> cells;
  vt::QueryDef qdf = db.QueryDefs(strQuery);
  set(qdf);
  vt::Recordset rs = qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
  while (!rs.Eof()) {
    const auto [key, back] = color(rs);
    // A later row with the same key replaces the colour of an earlier one, so the row order of the
    // query decides between duplicates.
    cells[key] = back;
    rs.MoveNext();
  }
  rs.Close();
  qdf.Close();
  return cells;
}

}  // namespace

vt::OleColor RaceDayColor(const vt::Variant& checkCode, const vt::Variant& bangumi,
                          const vt::Variant& seiseki) {
  // Results are tested before cards and 2 before 1, so the first match wins: bangumi 2 with
  // seiseki 1 gives kColorEarlyResults, not kColorCards.
  if (Is(checkCode, 1)) {
    if (Is(seiseki, 2)) return kColorResults;
    if (Is(seiseki, 1)) return kColorEarlyResults;
    if (Is(bangumi, 2)) return kColorCards;
    if (Is(bangumi, 1)) return kColorEarlyCards;
    return 0;
  }
  if (Is(checkCode, 2)) return kColorBroken;
  return 0;
}

vt::OleColor MonthTermColor(const vt::Variant& checkCode) {
  if (Is(checkCode, 1)) return kColorImported;
  if (Is(checkCode, 2)) return kColorBroken;
  return kColorNone;
}

std::map<int, vt::OleColor> LoadRaceMonth(vt::Database& db, int intYear, int intMonth) {
  return LoadStatus(
      db, QStringLiteral("Ｑ登録レース情報"),
      [&](vt::QueryDef& q) {
        q.Parameters(QStringLiteral("DateFrom")) = vt::Variant::Date(vt::ToSerial(intYear, intMonth, 1));
        // The last day depends on the year as well: February 2024 asks for the 1st to the 29th.
        q.Parameters(QStringLiteral("DateTo")) = vt::Variant::Date(
            vt::ToSerial(intYear, intMonth, basFunction::GetDaysInMonth(intYear, intMonth)));
      },
      [](vt::Recordset& rs) {
        return std::pair{vt::Day(rs.Fields(QStringLiteral("日付")).Value().toDateSerial()),
                         RaceDayColor(rs.Fields(QStringLiteral("チェックコード")).Value(),
                                      rs.Fields(QStringLiteral("番組表内容")).Value(),
                                      rs.Fields(QStringLiteral("競走成績内容")).Value())};
      });
}

std::map<int, vt::OleColor> LoadKaisaiYear(vt::Database& db, int intYear) {
  return LoadStatus(
      db, QStringLiteral("Ｑ登録開催情報"),
      [&](vt::QueryDef& q) { q.Parameters(QStringLiteral("Nen")) = intYear; },
      [](vt::Recordset& rs) {
        return std::pair{static_cast<int>(rs.Fields(QStringLiteral("月")).Value().toInt64()),
                         MonthTermColor(rs.Fields(QStringLiteral("チェックコード")).Value())};
      });
}

std::map<int, vt::OleColor> LoadSenshuYear(vt::Database& db, int intYear) {
  return LoadStatus(
      db, QStringLiteral("Ｑ登録選手情報"),
      [&](vt::QueryDef& q) { q.Parameters(QStringLiteral("Nen")) = intYear; },
      [](vt::Recordset& rs) {
        return std::pair{static_cast<int>(rs.Fields(QStringLiteral("期")).Value().toInt64()),
                         MonthTermColor(rs.Fields(QStringLiteral("チェックコード")).Value())};
      });
}

Page FirstPage(Kind kind, double datToday) {
  return {vt::Year(datToday), kind == kRace ? vt::Month(datToday) : 0};
}

Page EarliestPage(Kind kind) {
  switch (kind) {
    case kRace: return {1998, 1};
    case kKaisai: return {1998, 0};
    case kSenshu: return {1997, 0};
  }
  return {};
}

Page LatestPage(Kind kind, double datToday) {
  if (kind != kRace) return {vt::Year(datToday), 0};
  // On the last day of a month the next month's race cards may be there.
  const double day = vt::Day(datToday + 1) == 1 ? datToday + 1 : datToday;
  // Year and month both come from the shifted day: on 31 December 2024 the latest page is January
  // 2025.
  return {vt::Year(day), vt::Month(day)};
}

Page StepPage(Kind kind, const Page& page, int intStep) {
  if (kind != kRace) return {page.year + intStep, 0};
  // Months are counted from 0 so that division and remainder carry over the year: January 1998
  // back one step is 23976 - 1 = 23975, which gives year 1997 and remainder 11, so December.
  const int months = page.year * 12 + (page.month - 1) + intStep;
  return {months / 12, months % 12 + 1};
}

int ComparePages(const Page& a, const Page& b) {
  if (a.year != b.year) return a.year < b.year ? -1 : 1;
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  return 0;
}

}  // namespace dbcheck
