#pragma once
// The meeting list's data, without widgets: the venues racing on a day and
// the races of one venue that day (through the saved queries Ｑ開催場リスト
// and Ｑレースリスト, on basData::RaceDatabase), the texts of their list
// rows, and the pages of the list's "Web情報" menu.
//
//   const std::vector<kaisailist::KaisaiJyo> jyo = kaisailist::LoadJyoList(datDate);
//   for (const auto& j : jyo) ... kaisailist::JyoRowTexts(j) ...
//   const std::vector<kaisailist::KaisaiRace> races = kaisailist::LoadRaceList(datDate, intJyo);
//
// The loads raise the database's errors and report nothing.

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "common/basMenu.h"
#include "platform/variant.h"

namespace kaisailist {

// A venue racing on the day.
struct KaisaiJyo {
  qint16 intJyo = 0;             // 場コード
  quint8 intGrade = 0;           // グレードコード of the meeting
  QString strKaisaiName;         // 開催名
  quint8 intNichiji = 0;         // day of the meeting
  quint8 intNichijiShubetu = 0;  // 日次種別コード: 1 the meeting's last day
  // A combined meeting ("…／…") whose races that day all carry the main
  // meeting's grade: the races of the meeting beside it were not told apart
  // (the public files without the racers' handbook do not say which they are).
  bool blnMainGrade = false;
};
// The venues racing on `datDate`, by venue code.
std::vector<KaisaiJyo> LoadJyoList(double datDate);

// A race of the venue-day.
struct KaisaiRace {
  qint16 intRNumber = 0;         // 競走番号
  QString strRaceName;           // 競走名
  vt::Variant datShimekiri;      // 電話投票締切時刻 (date and time; may be null)
  bool blnShinnyuKotei = false;  // 進入固定
  bool blnSeiseki = false;       // 競走成績: the results are in
};
// The races of venue `intJyo` on `datDate`, by race number.
std::vector<KaisaiRace> LoadRaceList(double datDate, int intJyo);

// The list's columns in the venue view and in the race view: caption,
// width in twips, alignment (vt::ListView's lvwColumnLeft / Center).
struct ListColumn {
  const char16_t* caption;
  int width;
  int alignment;
};
extern const std::array<ListColumn, 4> kJyoColumns;
extern const std::array<ListColumn, 5> kRaceColumns;

// A row's key: the venue code or the race number followed by "#" ("12#"),
// and the number read back from the start of a key (0 when there is none).
QString ItemKey(int intCode);
int KeyCode(const QString& strKey);

// The texts of a venue row: venue, grade, meeting name (with
// "　※グレードは主開催のもの" after it when blnMainGrade), "最終日" on the
// meeting's last day, else "第n日".
QStringList JyoRowTexts(const KaisaiJyo& jyo);
// The texts of a race row: "01R", race name, deadline "hh時nn分", entry
// mode ("進入固定" / "進入自由"), "○" when the results are in.
QStringList RaceRowTexts(const KaisaiRace& race);

// The items of the web menu below its parent "Web情報" (key "Web").
extern const std::array<basMenu::WebMenuItem, 11> kWebItems;
// The address a web item opens: a page of the official race-information
// site, or for "LinkOfficial" the site's top page; "" for another key.
QString GetWebUrl(const QString& strKey);

}  // namespace kaisailist
