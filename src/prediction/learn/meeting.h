#pragma once
// The meeting figures the learned prediction reads.
//
// The learned prediction reads a racer's meeting figures (今節勝率 ..
// 今節展示回数) as the pre-race input makes them when the race's data is
// entered: over the racer's earlier races of the meeting at the venue, from
// the first race of its first day to the race before this one (the same
// day's earlier races included), and this race's exhibition rank; not as the
// entrant row holds them (a row imported from the public files holds those
// of the meeting's earlier days). The fit, the walk forward, the back-test
// and the prediction search in the learned mode make them so, with the same
// arithmetic (data/konsetu.h), so that a model is tested on the figures it
// was fitted on.

#include <QString>
#include <array>
#include <vector>

#include "data/konsetu.h"
#include "platform/dbengine.h"
#include "prediction/learn/course.h"
#include "prediction/YosoRecords.h"

namespace basYosoLearn {

using basYosoCommon::YosoSenshuArray;

// A race's racers and what their earlier races of the meeting add up to.
struct RaceKonsetu {
  bool read = false;              // made for the race (else the entrant rows' figures stand)
  std::array<bool, 6> earlier{};  // the racer has earlier races of the meeting
  std::array<konsetu::KonsetuRow, 6> row;
};

// The entrant rows of the races a list selects, and of the races of their
// meetings before them, read in one query in race order: asked for the
// races of the list in RaceID order, it adds up each racer's earlier races.
// It holds the rows of the last kMeetingKeepDays days at most, whatever
// races the list leaves out: no meeting lasts as long (one that did would
// count its last kMeetingKeepDays days).
inline constexpr int kMeetingKeepDays = 60;
class MeetingScan {
 public:
  // `strList`: a SELECT of レースＩＤ (without ORDER BY) of the races that
  // will be asked for; the rows are read from the first race of the first
  // day of the earliest meeting among them to the last of them.
  // With `courses` (a scan of the same list) whose rows begin no later,
  // it reads its rows from those rather than the table once more: each
  // race is then asked of `courses` before it is asked here.
  MeetingScan(vt::Database& db, const QString& strList, CourseScan* courses = nullptr);
  // The racers of race `lngRaceID`, whose meeting began on `datShonichi`,
  // and their earlier races of the meeting. Races are asked in RaceID order.
  void Read(qint32 lngRaceID, double datShonichi, RaceKonsetu& out);

 private:
  vt::Recordset rows_;
  bool shared_ = false;                                // the rows are those the course scan reads
  std::vector<std::pair<int, CourseEntry>> sharedRows_;  // with their boats, in race order
  size_t sharedAt_ = 0;                                // the next of them to read
  konsetu::KonsetuTally tally_;
  double swept_ = 0;                            // the day the rows of meetings long over were last let go
  std::vector<konsetu::KonsetuEntry> pending_;  // the rows of the race asked for last
};

// Puts the meeting figures of `k` (when read) into the records, with the
// exhibition ranks of the records' exhibition times.
void SetMeetingFigures(YosoSenshuArray& senshu, const RaceKonsetu& k);

}  // namespace basYosoLearn
