#pragma once
// A seeded, plausible set of the vendor's data for any date range, for tests
// and benchmarks: 24 venues holding meetings of 4 to 7 race days (about half
// of them race on any day), some 1,600 racers per term with classes and term
// statistics, rookies, 12 races a day per venue with 6 entrants, motors and
// boats (renewed once a year per venue), exhibitions and start timings,
// finishes with F, L, K, capsizes and absences, race times, and payouts of
// every bet kind with popularity.
//
// Everything is a pure function of the seed and the date, term or month
// asked for: two generators with the same seed give the same files whatever
// ranges they were asked for. The records can be changed before they are
// written (see vtxwriter.h), e.g. to plant an edge case.

#include <QString>
#include <QStringList>
#include <vector>

#include "data/vtxFormat.h"

namespace vt {
class Database;
}
namespace basImport {
class ImportView;
}

namespace vtgen {

// How a race-day file is made.
struct RaceDayOptions {
  QChar kind = u'R';  // R (normal database) or B (eve edition): only the file name differs
  quint8 版 = 1;
  quint8 番組表内容 = 2;       // 2 final cards, 1 early edition
  quint8 競走成績内容 = 2;     // 2 complete results, 1 early-edition results, 0 none
  int resultsUpToRace = 8;     // with 競走成績内容 1: races 1..n carry results
  int exhibitionUpToRace = 0;  // races without results: races 1..n carry exhibition data
};

// The generator's plan of one meeting.
struct Meeting {
  qint32 開催ＩＤ = 0;
  int venue = 0;
  double firstDay = 0;      // 初日
  int days = 0;             // scheduled race days (日数 and 期間 of the schedule file)
  int postponedAfter = -1;  // -1, or the race day (0-based) after which one day was lost
  bool semiFinal = false;   // 準優制: the day before the last is the semi-final day
  // The days actually raced (a postponed meeting ends one day after its schedule).
  std::vector<double> RaceDays() const;
};

// What the generator makes of a meeting besides its days.
struct MeetingFacts {
  quint8 grade = 5;           // 1 SG .. 5 一般戦
  quint8 classification = 0;  // 1 rookie, 2 venus, 3 masters, 0 other
  bool women = false;
  quint8 startRule = 3;
  int number = 1;  // the meeting's edition (第N回)
  QString cup;     // its cup or series
  QString name;    // 開催名: "第N回　<cup>競走"
};

// The archives of a data set, by kind, each in date (term, month) order.
struct DataSetFiles {
  QStringList rookie, racer, schedule, race;
  // In the order the import takes them: rookies, racers, meetings, races.
  QStringList All() const { return rookie + racer + schedule + race; }
};

struct DataSetOptions {
  RaceDayOptions day;
  bool rookies = true;  // also write the rookie files of the terms
  bool packed = true;   // .vtd archives; false: bare .vtx record files
};

// The longest meeting name (Shift-JIS bytes) the data gives its meetings.
QString LongestMeetingName();

class VendorData {
 public:
  explicit VendorData(quint64 seed = 1);

  // Rookies of a racer term (they join the racer files of the later terms).
  vtx::ShinjinFile RookieFile(int intYear, int intKi) const;
  // Racers of a term with their statistics, by registration number; the
  // profile's data period is the file's term.
  vtx::SenshuFile RacerFile(int intYear, int intKi) const;
  // The meetings whose first day falls in the month, by first day and venue.
  vtx::KaisaiFile ScheduleFile(int intYear, int intMonth) const;
  // The races of one day at every venue racing that day, in venue order
  // (no venue-day groups when nobody races).
  vtx::RaceFile RaceDayFile(double datDate, const RaceDayOptions& opt = {}) const;

  // The meetings with a race day in [datFrom, datTo], by venue and first day.
  std::vector<Meeting> MeetingsRacing(double datFrom, double datTo) const;
  // The meeting a venue races on a day, or null.
  const Meeting* MeetingOn(int intJyo, double datDate) const;

  // The parts that the generator of the association's public files shares
  // (publiccalendar.h), so that both race the same calendar and racers:
  // the facts of a meeting; the meetings of a venue by first day (from
  // 2000 to 2060); the first day of the motors (and, in the public files,
  // boats) in use at a venue on a day (renewed once a year: the first
  // meeting starting on or after it races new ones); the racers of a term
  // (the racer file's, by registration number) and one of them with the
  // statistics of the term.
  MeetingFacts Facts(const Meeting& meeting) const;
  const std::vector<Meeting>& Meetings(int intJyo) const;
  double MotorRenewal(int intJyo, double datDate) const;
  std::vector<int> RacerIds(int intYear, int intKi) const;
  vtx::SenshuRecord Racer(int intToban, int intYear, int intKi) const;

  // Writes the files of [datFrom, datTo] into `folder`: a race file per day
  // with races, the schedule files of the months in which their meetings
  // begin, and the racer (and rookie) files of the terms in force.
  DataSetFiles WriteDataSet(const QString& folder, double datFrom, double datTo,
                            const DataSetOptions& opt = {}) const;

 private:
  quint64 seed_;
  std::vector<std::vector<Meeting>> venues_;  // [venue - 1]: meetings by first day
};

// A new race database at `path` holding the data set of [datFrom, datTo]
// of VendorData(seed), imported by the program's own import
// (basImport::ImportDriver with `intAfterImport`) from files written into a
// temporary folder that goes afterwards.
void ImportDataSet(const QString& path, quint64 seed, double datFrom, double datTo, int intAfterImport = 1);
// The same into the open race database `db`, from `data`'s files written
// as `opt` says, the import's progress shown on `view`.
void ImportDataSet(vt::Database& db, const VendorData& data, double datFrom, double datTo,
                   basImport::ImportView& view, const DataSetOptions& opt = {}, int intAfterImport = 1);

}  // namespace vtgen
