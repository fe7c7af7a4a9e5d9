#pragma once
// What frmDBCheck shows: the import status of the vendor's data files in the
// database in use, read through the saved queries Ｑ登録レース情報,
// Ｑ登録開催情報 and Ｑ登録選手情報, as the background colour of each day of a
// month, each month of a year or each racer term of a year; and how far the
// pages go back and forward.

#include <QString>
#include <map>

#include "platform/dbengine.h"
#include "platform/olecolor.h"

namespace dbcheck {

// The file kinds, in the order of the dialog's list.
enum Kind { kRace = 0, kKaisai = 1, kSenshu = 2 };

// Status colours (0x00BBGGRR).
inline constexpr vt::OleColor kColorResults = vt::Rgb(0xAA, 0xAA, 0xFF);       // 出走表・競走成績
inline constexpr vt::OleColor kColorEarlyResults = vt::Rgb(0xDD, 0xDD, 0xFF);  // 出走表・競走成績 (早版)
inline constexpr vt::OleColor kColorCards = vt::Rgb(0xFF, 0xFF, 0x44);         // 出走表
inline constexpr vt::OleColor kColorEarlyCards = vt::Rgb(0xFF, 0xFF, 0xCC);  // 出走表 (早版)
inline constexpr vt::OleColor kColorBroken = vt::Rgb(0xFF, 0x99, 0xFF);      // インポート中止
inline constexpr vt::OleColor kColorImported = vt::Rgb(0xAA, 0xAA, 0xFF);    // インポート済み
inline constexpr vt::OleColor kColorNone = vt::Rgb(0xFF, 0xFF, 0xFF);        // no status row
inline constexpr vt::OleColor kColorHeader = vt::Rgb(0x40, 0x40, 0x40);      // the weekday row

// The colour of a race day's status row; 0 (the grid's plain background)
// for a row that meets none of the conditions.
vt::OleColor RaceDayColor(const vt::Variant& checkCode, const vt::Variant& bangumi,
                          const vt::Variant& seiseki);
// The colour of a month's or a term's status row: imported, broken off, or
// white for any other code.
vt::OleColor MonthTermColor(const vt::Variant& checkCode);

// The colours of the status rows of one page, by day of the month (race
// days), month (meeting months) or period 1, 2 (racer terms). Pages and
// cells without a status row are not in the map.
std::map<int, vt::OleColor> LoadRaceMonth(vt::Database& db, int intYear, int intMonth);
std::map<int, vt::OleColor> LoadKaisaiYear(vt::Database& db, int intYear);
std::map<int, vt::OleColor> LoadSenshuYear(vt::Database& db, int intYear);

// The page shown: a year, and for race days a month (0 otherwise).
struct Page {
  int year = 0;
  int month = 0;
  friend bool operator==(const Page&, const Page&) = default;
};

// The first page of a kind on the day `datToday`: its month (race days) or
// year.
Page FirstPage(Kind kind, double datToday);
// The earliest page: January 1998, 1998, 1997.
Page EarliestPage(Kind kind);
// The latest page: the month of today, or the next one on the last day of a
// month (race days); the current year (months, terms).
Page LatestPage(Kind kind, double datToday);
// One month (race days) or one year back or forward.
Page StepPage(Kind kind, const Page& page, int intStep);
// Compares pages of one kind: negative when `a` comes first.
int ComparePages(const Page& a, const Page& b);

}  // namespace dbcheck
