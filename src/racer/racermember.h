#pragma once
// The meeting entrants window's data and grids: the meeting of a venue-day
// (Ｑ開催) for the header, the racers entered that day (Ｑ出場選手, one row
// per racer with the day's two races) for the list, the marks of their
// motors and boats, the grids' layouts and fills, the sort, the link cells
// with what they open, the pages of the Web menu, and the export.
//
//   const racermember::Kaisai k = racermember::ReadKaisai(basData::RaceDatabase, datDate, intJyo);
//   racermember::PrintKaisai(*grdKaisai, k);
//   std::vector<racermember::MemberRow> rows = racermember::ReadMember(basData::RaceDatabase, datDate,
//   intJyo); racermember::PrintMember(*grdMember, rows, datDate);  // row data: the record's index from 1
//
// The list grid has two header rows; data rows from row 2.

#include <QString>
#include <QStringView>
#include <array>
#include <vector>

#include "common/viewopeners.h"
#include "platform/dbengine.h"
#include "platform/variant.h"

namespace vt {
class FlexGrid;
}

namespace racermember {

inline constexpr int kCols = 18;
inline constexpr int kMotorCol = 10;
inline constexpr int kBoatCol = 14;

// ------------------------------------------------------------------ header

struct Kaisai {
  int intGrade = 0;  // グレードコード
  bool blnWoman = false;
  QString strName;     // 開催名
  int intNichiji = 0;  // 日次
  double datShonichi = 0;
  int intKikan = 0;  // days
};

// The meeting that runs at the venue on the day. A venue-day without one
// raises ErrFailure naming the day and the venue.
Kaisai ReadKaisai(vt::Database& db, double datDate, int intJyo);

// "出場選手 : 2014年05月01日 桐生".
QString FormatCaption(double datDate, int intJyo);

// ------------------------------------------------------------------ entrants

struct MemberShusso {
  qint32 RaceID = 0;  // 0: no race
  bool Seiseki = false;
};

// The link record of a listed racer.
struct MemberSenshu {
  int SenshuID = 0;            // 0 when the racer has no row in Ｔ選手情報
  std::array<int, 2> Bango{};  // motor, boat (index 0, 1 for MBCode 1, 2)
  int SankaBi = 0;             // the day of the meeting the racer starts on
  std::array<MemberShusso, 2> Shusso{};
};

// A listed racer with the figures of the list.
struct MemberRow {
  MemberSenshu rec;
  int intSenshuID = 0;  // 登録番号, also of a racer missing from Ｔ選手情報
  vt::Variant vntName, vntYoseiki, vntBirth, vntSeibetu, vntMark;
  vt::Variant vntJusho, vntKyu;
  vt::Variant vntShoritu, vntRate1, vntRate2, vntRate3;
  vt::Variant vntMotorShoritu, vntMotorRate2, vntMotorPoint, vntBoatRate2;
  std::array<vt::Variant, 2> vntRNumber, vntRWoman;
};

// The day's entrants at the venue in order of registration number, one per
// racer (a third race of a racer is written over the second).
std::vector<MemberRow> ReadMember(vt::Database& db, double datDate, int intJyo);

// Use-start dates of the venue's motors and boats on the day, and the marks
// of the listed motors and boats (one seek each): marks[i] = {motor, boat}.
struct MarkMB {
  double datMotorChange = 0;
  double datBoatChange = 0;
  std::vector<std::array<int, 2>> marks;
};
MarkMB ReadMarkMB(vt::Database& db, int intJyo, double datDate, const std::vector<MemberSenshu>& records);

// ------------------------------------------------------------------ grids

void InitKaisaiGrid(vt::FlexGrid& grdKaisai);
void InitGrid(vt::FlexGrid& grdMember);
void PrintKaisai(vt::FlexGrid& grdKaisai, const Kaisai& k);
// The number of racers in cell 4 ("出場52名").
void PrintCount(vt::FlexGrid& grdKaisai, int intCount);
// Back to the header rows.
void ClearGrid(vt::FlexGrid& grdMember);
// The header caption of column 4 ("住所" before 2014-04-01, "支部" from
// then), the rows with their record index (from 1) as row data.
void PrintMember(vt::FlexGrid& grdMember, const std::vector<MemberRow>& rows, double datDate);
// The back colour of a record's motor (`intMBIndex` 0) or boat (1) number.
void ColourMB(vt::FlexGrid& grdMember, int intRecord, int intMBIndex, int intMark);
// The back colour of a record's name.
void ColourName(vt::FlexGrid& grdMember, int intRecord, int intMark);

// Sorts the data rows by a column: text for columns 0, 4 and 5, the numbers
// shown otherwise; ascending for order 1 and descending for any other;
// equal values by registration number, ascending in both directions.
void SortGrid(vt::FlexGrid& grdMember, int lngSortCol, int intSortOrder);

// ------------------------------------------------------------------ links

// The kind of window a cell of a racer's row opens (ViewOpeners), or an
// empty view: the name (a racer in Ｔ選手情報), the motor cells 10 to 13 and
// the boat cells 14 and 15 (a number above 0), the race cells 16 and 17 (a
// race that day: its results when they are in, else its race card).
QStringView LinkKind(const MemberSenshu& m, int intCol);
// What the opener of that kind receives: the racer's data from the first
// day of the month five months before the meeting to the day before the
// racer's first day; the motor's or boat's current use period up to the eve
// of the meeting; the race.
ViewOpeners::OpenArgs LinkArgs(const MemberSenshu& m, int intCol, int intJyo, double datShonichi);

// ------------------------------------------------------------------ web menu

// The items of the Web menu: (caption, key), the root "Web" first.
struct WebItem {
  const char16_t* caption;
  const char16_t* key;
};
const std::vector<WebItem>& WebItems();
// Whether an item is enabled for the day and the meeting's grade: the
// official site's pages only after 2003-07-21, its point ranking only for
// grades 1 to 3.
bool WebItemEnabled(QStringView strKey, double datDate, int intGrade);
// The address an item opens (the official site's or the broadcast site's
// page of the venue-day), or the link key that basMenu::OpenLinkUrl opens
// ("LinkHP01", "LinkLive01"): `blnLinkKey` tells which.
QString WebItemTarget(QStringView strKey, int intJyo, double datDate, bool* blnLinkKey);

// ------------------------------------------------------------------ export

// Type 1: the caption line, the header cells joined by three blanks and the
// list as a text table; type 2: the list as CSV; any other type an empty
// file. The file is created or replaced.
void WriteMember(const QString& strFileName, int intSaveType, const QString& strCaption,
                 const vt::FlexGrid& grdKaisai, const vt::FlexGrid& grdMember);

}  // namespace racermember
