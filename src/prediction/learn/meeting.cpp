// The learned prediction's meeting figures: the entrant rows of a period
// read once in race order and added up as the pre-race input's query adds
// them.
#include "prediction/learn/meeting.h"

#include "common/basFunction.h"
#include "platform/vbconvert.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

konsetu::NullInt Int(const vt::Recordset& rs, int i) { return rs.NullableIntValue(i); }

}  // namespace

MeetingScan::MeetingScan(vt::Database& db, const QString& strList, CourseScan* courses) {
  qint32 from = 0, to = -1;
  {
    vt::Recordset rs = db.OpenRecordset(
        u"SELECT Min(初日), Max(Ｔレース.レースＩＤ) FROM (Ｔレース INNER JOIN Ｔ開催日"
        u" ON (Ｔレース.日付 = Ｔ開催日.日付) And (Ｔレース.場コード = Ｔ開催日.場コード))"
        u" INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ WHERE Ｔレース.レースＩＤ In ("_s +
            strList + u')',
        vt::RecordsetType::ForwardOnly);
    if (!rs.Eof() && !rs.Fields(0).Value().isNull()) {
      from = basFunction::GetRaceIDFrom(vt::CDate(rs.Fields(0).Value()));
      to = rs.IntValue(1);
    }
    rs.Close();
  }
  if (courses != nullptr && courses->From() <= from) {
    courses->Share(from, to, sharedRows_);
    shared_ = true;
    return;
  }
  rows_ = db.OpenRecordset(
      u"SELECT レースＩＤ, 艇番, 登録番号, 着順, 選手着順点, Ｓタイミング, Ｓ順位, 展示タイム順位 FROM "
      u"Ｔ出走選手"
      u" WHERE レースＩＤ Between %1 And %2 ORDER BY レースＩＤ, 艇番"_s.arg(from)
          .arg(to),
      vt::RecordsetType::ForwardOnly);
}

void MeetingScan::Read(qint32 lngRaceID, double datShonichi, RaceKonsetu& out) {
  out = RaceKonsetu{};
  out.read = true;
  const auto id = [this] { return rows_.IntValue(0); };
  const auto entry = [this, &id] {
    konsetu::KonsetuEntry e;
    e.RaceID = id();
    e.Toban = rows_.IntValue(2);
    e.Chakujun = Int(rows_, 3);
    e.ChakuTen = Int(rows_, 4);
    e.STiming = Int(rows_, 5);
    e.SJuni = Int(rows_, 6);
    e.TenjiJuni = Int(rows_, 7);
    return e;
  };
  // The course scan's rows, as this scan's query reads them.
  const auto sharedEntry = [this] {
    const CourseEntry& c = sharedRows_[sharedAt_].second;
    konsetu::KonsetuEntry e;
    e.RaceID = c.RaceID;
    e.Toban = c.Toban;
    e.Chakujun = c.Chakujun;
    e.ChakuTen = c.Ten;
    e.STiming = c.STiming;
    e.SJuni = c.SJuni;
    e.TenjiJuni = c.TenjiJuni;
    return e;
  };
  const auto more = [this] { return shared_ ? sharedAt_ < sharedRows_.size() : !rows_.Eof(); };
  const auto rowId = [&] { return shared_ ? sharedRows_[sharedAt_].second.RaceID : id(); };
  const auto next = [this] {
    if (shared_) {
      ++sharedAt_;
    } else {
      rows_.MoveNext();
    }
  };
  // The races before this one, into the sums: the race asked for last, then
  // the rows up to this race.
  for (const konsetu::KonsetuEntry& e : pending_) {
    if (e.RaceID < lngRaceID) tally_.Add(e);
  }
  pending_.clear();
  for (; more() && rowId() < lngRaceID; next()) tally_.Add(shared_ ? sharedEntry() : entry());
  // This race's racers; its rows are added when a later race is asked for.
  std::array<qint32, 6> toban{};  // 0: no entrant row
  for (; more() && rowId() == lngRaceID; next()) {
    const int boat = shared_ ? sharedRows_[sharedAt_].first : rows_.IntValue(1);
    pending_.push_back(shared_ ? sharedEntry() : entry());
    if (boat >= 1 && boat <= 6) toban[static_cast<size_t>(boat - 1)] = pending_.back().Toban;
  }
  if (shared_) {
    // The rows read go; the course scan appends the next ones.
    sharedRows_.erase(sharedRows_.begin(), sharedRows_.begin() + static_cast<std::ptrdiff_t>(sharedAt_));
    sharedAt_ = 0;
  }
  // Once a day, the rows of meetings long over (of venues and racers the
  // list may never ask for again).
  const double day = basFunction::RaceIDDate(lngRaceID);
  if (day != swept_) {
    tally_.LetGoBefore(basFunction::GetRaceIDFrom(day - kMeetingKeepDays));
    swept_ = day;
  }
  const int jyo = basFunction::RaceIDJyo(lngRaceID);
  const qint32 from = basFunction::GetRaceIDFrom(datShonichi);
  for (size_t b = 0; b < 6; ++b) {
    if (toban[b] != 0) out.earlier[b] = tally_.Row(jyo, toban[b], from, out.row[b]);
  }
}

void SetMeetingFigures(YosoSenshuArray& senshu, const RaceKonsetu& k) {
  if (!k.read) return;
  std::array<konsetu::NullInt, 6> times{};
  std::array<bool, 6> absent{};
  for (size_t i = 0; i < 6; ++i) {
    times[i] = senshu[i].TenjiTime;
    absent[i] = senshu[i].Ketsujo;
  }
  const std::array<konsetu::NullInt, 6> rank = konsetu::TenjiRanks(times, absent);
  for (size_t i = 0; i < 6; ++i) {
    if (k.earlier[i]) {
      konsetu::SetKonsetuFigures(senshu[i], k.row[i], rank[i]);
    } else {
      konsetu::SetKonsetuStart(senshu[i], rank[i]);
    }
  }
}

}  // namespace basYosoLearn
