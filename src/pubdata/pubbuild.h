#pragma once
// The rows of a public race day: from the program (B) and the results (K) of
// each venue, the racers' handbooks and the races held before that day, the
// same rows the vendor's race files give the race import (basImport's
// PreparedRaceFile, written by its writer), with the meetings they belong to.
//
// What the files print goes in as printed (in the units of the columns);
// what they do not print is computed from the races held before the day
// (pubhistory.h) or stored as unknown (null), never as a zero that reads as
// a real figure. Where a column must always hold a value, the value of
// "nothing yet" goes in: 0 for a count.

#include <QHash>
#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "data/basImport.h"
#include "pubdata/pubgrades.h"
#include "pubdata/pubhistory.h"
#include "pubdata/publicfiles.h"

namespace pubdata {

// A venue's data of one race day, from files or from the rows stored from
// them.
struct VenueSource {
  int jyo = 0;
  std::optional<ProgramVenue> program;  // its program, when one was read (no placeholder)
  std::optional<ResultVenue> results;   // its results, when read (no placeholder)
  bool pending = false;  // a placeholder of the venue was read and nothing else yet
};

// What the user entered on a stored race before the day is built again
// (the pre-race input, from the entrant row and, while the day is not
// complete, the pre-race reference the input dialog saves into): kept.
struct KeptEntrant {
  int toban = 0;
  NullInt taiju, taijuChosei, tilt, propeller;
  std::array<NullInt, 8> parts{};
  NullInt sTenjiCourse, sTenjiST;
  // Entered before the venue's results came (kept while it has none).
  NullInt tenjiTime, chakujun, chakujunShosai, course, st, sJuni, raceTime, kimarite;
  NullInt senshuTen, mbTen, jikoTen, noryokuTen;
  bool ketsujo = false;
};
struct KeptRace {
  bool sTenjiInput = false;
  // The race's conditions as stored (the pre-race input's, read from the
  // official pre-race page): kept where the texts imported do not give
  // them (all of them without results; 風向コード, 気温 and 水温 with).
  NullInt weather, windDirection, windSpeed, wave, windCourse, airTemperature, waterTemperature;
  std::array<std::optional<KeptEntrant>, 6> boats{};
};

// A venue-day held in the database (or written by the import), for the
// meetings.
struct HeldVenueDay {
  qint32 kaisaiId = 0;
  int nichiji = 0;
  int shubetsu = 0;  // 日次種別コード
  int shonichi = 0;
  QString title;
};

// The venue-days held, by venue and day.
class MeetingBook {
 public:
  // The venue-days from `fromDay` on.
  void Load(vt::Database& db, int fromDay);
  void Put(int jyo, int day, const HeldVenueDay& held);
  void Remove(int jyo, int day);
  const HeldVenueDay* Find(int jyo, int day) const;
  // The latest venue-day of the venue before `day`.
  std::optional<std::pair<int, HeldVenueDay>> Before(int jyo, int day) const;
  // The venue-days of a meeting, ascending.
  std::vector<std::pair<int, HeldVenueDay>> Days(int jyo, qint32 kaisaiId) const;

 private:
  QHash<int, std::map<int, HeldVenueDay>> venues_;
};

// What the import knows of a racer.
struct RacerInfo {
  int sex = 0;    // 1, 2; 0 unknown
  int kyu = 0;    // latest class; 0 unknown
  int shibu = 0;  // 支部コード; 0 unknown
  bool fromFiles = false;  // the row was made from race days (no handbook yet)
  QString name;
  // For a row made from race days: the latest race day known of the racer
  // (day serial; 0 none), whose files' name, class and branch stand.
  int day = 0;
};

// A racer's figures of the handbook term in force on a day.
struct TermFigures {
  int kyu = 0;
  NullInt winRate;  // 勝率 x 100
  NullInt twoRate;  // 二連率, per mille
};

class Racers {
 public:
  // The racers' rows, and the newest race day held. A racer's latest race
  // day (RacerInfo::day) is left 0 until ResolveLatestDays: a day after the
  // newest held is later than every racer's, as it is than none.
  void Load(vt::Database& db);
  // The newest race day of the entrants held when loaded (0 for none).
  int NewestHeld() const { return newestHeld_; }
  // Reads the latest race day of every racer made from race days, once,
  // for a day built that is not after the newest held: one step down the
  // racers' index of races each. A day taken since (Put) stands where it is
  // later.
  void ResolveLatestDays(vt::Database& db);
  const RacerInfo* Find(int toban) const;
  void Put(int toban, const RacerInfo& info);
  // The figures of the term in force on `day` from Ｔ期別成績, read once
  // per term.
  const QHash<int, TermFigures>& Term(vt::Database& db, int day);
  void ForgetTerm(int year, int ki);

 private:
  QHash<int, RacerInfo> racers_;
  QHash<int, QHash<int, TermFigures>> terms_;  // by year * 10 + term
  int newestHeld_ = 0;
  bool resolved_ = false;
};

// The meeting row (Ｔ開催情報) of a venue-day.
struct MeetingRow {
  qint32 kaisaiId = 0;
  int jyo = 0;
  int shonichi = 0;
  int grade = 5;
  int bunrui = 0;
  bool joshi = false;
  QString title;
  std::optional<int> nissu;  // 日数: known once the last day is held
  int kikan = 1;
  bool junyu = false;
};

// The row of a racer not yet in any handbook, as the day's files make it
// (never without a name: a racer whose name no file gave has none).
struct FileRacer {
  int toban = 0;
  QString name;
  int kyu = 0;    // 0 unknown
  int shibu = 0;  // 0 unknown
};

// What the import writes for one day.
struct BuiltDay {
  int day = 0;
  basImport::PreparedRaceFile prepared;  // header, venue-days, races, their derived data, renewals
  std::vector<MeetingRow> meetings;      // of the venue-days written
  std::vector<int> removedVenues;        // stored venue-days that are no more (cancelled)
  std::vector<qint32> removedRaces;      // stored races that are no more
  std::map<int, FileRacer> racers;       // racers known from the day's files, by number
  std::vector<qint32> orphanMeetings;    // meetings the day's venue-days no more belong to
  // Meetings that lost a venue-day of this day but hold others: their
  // 日数, 期間 and 準優制 counted again from the days they hold (the other
  // fields of the row stay).
  std::vector<MeetingRow> recountedMeetings;
  std::vector<HistoryRow> history;       // the rows as history takes them
  // Entrants whose sex or home prefecture is unknown, races without a
  // deadline (results without a program): null in their rows.
  std::vector<std::pair<qint32, int>> unknownSex, unknownKen;
  std::vector<qint32> noDeadline;
  std::vector<std::pair<int, HeldVenueDay>> held;  // the venue-days written
  int races = 0, entrants = 0, payouts = 0;
};

// The series and women-only rule of a title (see the README; the grade is
// pubgrades.h's): series 1 ルーキー, 2 ヴィーナス, 3 マスターズ, 0 other;
// women-only as the title says (a meeting is also women-only on a day whose
// racers are all women).
int BunruiOfTitle(const QString& strTitle);
bool JoshiOfTitle(const QString& strTitle);
// 競走種別コード of a race name: 1 優勝戦, 2 準優勝戦, 3 予選, 4 others.
int ShubetsuOfRace(const QString& strName);
// The meeting id of a public meeting: never one of the vendor's (theirs
// are positive).
qint32 PublicKaisaiId(int shonichi, int jyo);

// The context of the days built in a run.
struct BuildContext {
  vt::Database db;
  History history;
  MeetingBook book;
  Racers racers;
};

// Builds the day `day` from its venues' sources (ordered by venue) and the
// user's input on its stored races (by race id). The day's history must be
// in ctx.history (BeginDay called); the day's own rows are not. The racers
// known from its files go into ctx.racers.
BuiltDay BuildDay(BuildContext& ctx, int day, const std::vector<VenueSource>& venues,
                  const std::map<qint32, KeptRace>& kept);

// Takes a built day into the context, as if it were written: its rows into
// the history, its venue-days into the meetings held (`storedIds`: the
// meetings of the venue-days the day held before); sets the meetings that
// no venue-day belongs to any more in built.orphanMeetings.
void TakeBuiltDay(BuildContext& ctx, BuiltDay& built, const std::map<int, qint32>& storedIds);

}  // namespace pubdata
