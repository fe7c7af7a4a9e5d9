#include "pubdata/pubhistory.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>

#include "common/basFunction.h"
#include "platform/dayserial.h"
#include "platform/dbscan.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace pubdata {

namespace {

bool Has(int v) { return v != kNone; }

// A rounded whole number of a quotient; null without a divisor.
NullInt Ratio(double dividend, qint64 divisor, double scale) {
  if (divisor == 0) return vt::null;
  return static_cast<qint32>(basFunction::RoundOff(dividend * scale / static_cast<double>(divisor)));
}

int Capped(qint64 n) { return static_cast<int>(std::min<qint64>(n, 255)); }

// The meetings whose last row is this many days old leave the meeting tallies.
constexpr int kMeetingDays = 30;

QString DayText(int day) { return u"#"_s + vt::FormatDate(day, u"yyyy/mm/dd"_s) + u"#"_s; }

// The entrant rows of a venue-day, for making room for them at once: twelve
// races of six boats (a day with fewer takes less; one with more grows).
constexpr qsizetype kRowsAVenueDay = 72;

// A column read as kNone where it is null: asking the database whether each
// column of each row is null costs more than its answering in the query.
QString OrNone(const QString& column) {
  return u"IIf("_s + column + u" Is Null, "_s + QString::number(kNone) + u", "_s + column + u")"_s;
}

// A row of a motor and a boat as read: its race, its boat, its motor's and
// boat's numbers.
struct MachineRead {
  qint32 race = 0;
  int boat = 0;
  int motorNumber = 0, boatNumber = 0;
  MachineRow row;
};

// The rows of the days [from, to) of each venue from its first day on
// (`first` of the venue), with nothing but what a motor or boat takes (the
// day, venue, meeting, numbers, points and rate), ordered by race and boat.
// Each venue's are read through its races (their index by day and venue),
// so that the days before its first one cost nothing; as History::ReadRows,
// only the races of the venue-days held.
std::vector<MachineRead> ReadMachineRows(vt::Database& db, int from, int to,
                                         const std::function<int(int)>& first) {
  std::vector<MachineRead> read;
  if (from >= to) return read;
  QHash<qint64, qint32> days;  // meetings by day * 100 + venue
  std::map<int, int> venues;   // the first day of each venue read
  db.ScanParts({u"SELECT 日付, 場コード, 開催ＩＤ FROM Ｔ開催日 WHERE 日付 Between "_s + DayText(from) +
                u" And "_s + DayText(to - 1) + u";"_s},
               [&](int, const vt::ScanRow& row) {
                 const int day = static_cast<int>(row.Double(0));
                 const int jyo = static_cast<int>(row.Int(1));
                 auto known = venues.find(jyo);
                 if (known == venues.end()) known = venues.emplace(jyo, std::max(from, first(jyo))).first;
                 if (day < known->second) return;
                 days.insert(static_cast<qint64>(day) * 100 + jyo, static_cast<qint32>(row.Int(2)));
               });
  QStringList selects;
  for (const auto& [jyo, start] : venues) {
    if (start >= to) continue;
    selects
        << u"SELECT Ｔ出走選手.レースＩＤ, Ｔ出走選手.艇番, Ｔ出走選手.モーター番号, Ｔ出走選手.ボート番号, "_s +
               OrNone(u"Ｔ出走選手.選手着順点"_s) + u", "_s + OrNone(u"Ｔ出走選手.ＭＢ着順点"_s) + u", "_s +
               OrNone(u"Ｔ出走選手.勝率"_s) +
               u" FROM Ｔレース INNER JOIN Ｔ出走選手 ON Ｔレース.レースＩＤ = Ｔ出走選手.レースＩＤ "
               u"WHERE Ｔレース.日付 Between "_s +
               DayText(start) + u" And "_s + DayText(to - 1) + u" And Ｔレース.場コード = "_s +
               QString::number(jyo);
  }
  if (selects.isEmpty()) return read;
  read.reserve(static_cast<size_t>(days.size() * kRowsAVenueDay));
  auto value = [](const vt::ScanRow& row, int c) { return static_cast<int>(row.Int(c)); };
  db.ScanParts({selects.join(u" UNION ALL "_s) + u";"_s}, [&](int, const vt::ScanRow& row) {
    const auto id = static_cast<qint32>(row.Int(0));
    const auto found =
        days.constFind(static_cast<qint64>(basFunction::RaceIDDate(id)) * 100 + basFunction::RaceIDJyo(id));
    if (found == days.cend()) return;
    MachineRead& added = read.emplace_back();
    added.race = id;
    added.boat = value(row, 1);
    added.motorNumber = value(row, 2);
    added.boatNumber = value(row, 3);
    MachineRow& r = added.row;
    r.day = static_cast<int>(basFunction::RaceIDDate(id));
    r.jyo = basFunction::RaceIDJyo(id);
    r.kaisaiId = *found;
    r.senshuTen = value(row, 4);
    r.mbTen = value(row, 5);
    r.shoritsu = value(row, 6);
  });
  std::sort(read.begin(), read.end(), [](const MachineRead& a, const MachineRead& b) {
    return a.race != b.race ? a.race < b.race : a.boat < b.boat;
  });
  return read;
}

// The history kept in the database between imports: its key, the tables
// whose rows it is worked out from, the form of its bytes.
const QString kKeptKey = u"pubdata.history"_s;
QStringList KeptTables() {
  return {u"Ｔ出走選手"_s, u"Ｔレース"_s, u"Ｔ開催日"_s, u"Ｔモーターボート変更日"_s};
}
constexpr qint64 kKeptFormat = 1;
// The racer's rows or machine's days a restored history makes room for
// beyond those it holds: some days' worth.
constexpr size_t kRoomToAdd = 16;

// The kept history's numbers: kNone as 0, any other as 1 + its zigzag
// form (small ones of either sign short), in groups of 7 bits, lowest first.
struct KeptWriter {
  QByteArray bytes;
  void Put(qint64 v) {
    quint64 u = 0;
    if (v != kNone) u = ((static_cast<quint64>(v) << 1) ^ static_cast<quint64>(v >> 63)) + 1;
    while (u >= 0x80) {
      bytes.append(static_cast<char>((u & 0x7f) | 0x80));
      u >>= 7;
    }
    bytes.append(static_cast<char>(u));
  }
};

// Reads what KeptWriter wrote; `ok` turns false (and stays so) at bytes
// that are not such, past their end, or at a number out of its range.
struct KeptReader {
  explicit KeptReader(const QByteArray& b) : bytes(b) {}
  const QByteArray& bytes;
  qsizetype at = 0;
  bool ok = true;
  qint64 Get() {
    quint64 u = 0;
    for (int shift = 0;; shift += 7) {
      if (!ok || at >= bytes.size() || shift > 63) {
        ok = false;
        return 0;
      }
      const auto b = static_cast<quint8>(bytes[at++]);
      u |= static_cast<quint64>(b & 0x7f) << shift;
      if ((b & 0x80) == 0) break;
    }
    if (u == 0) return kNone;
    --u;
    return static_cast<qint64>(u >> 1) ^ -static_cast<qint64>(u & 1);
  }
  int Int() {
    const qint64 v = Get();
    if (v != kNone && (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()))
      ok = false;
    return ok ? static_cast<int>(v) : 0;
  }
  // A count of what follows, each of at least one byte.
  qint64 Count() {
    const qint64 n = Get();
    if (n < 0 || n > bytes.size() - at) ok = false;
    return ok ? n : 0;
  }
  bool AtEnd() const { return at == bytes.size(); }
};

}  // namespace

void History::ReadRows(vt::Database& db, int from, int to,
                       const std::function<void(const HistoryRow&)>& take) {
  if (from >= to) return;
  // The meeting and day number of each venue-day, then the entrant rows
  // alone by their key's range (a join would cost more than the rows).
  QHash<qint64, std::pair<qint32, int>> days;  // by day * 100 + venue
  const QString dayRange = u" Between #"_s + vt::FormatDate(from, u"yyyy/mm/dd"_s) + u"# And #"_s +
                           vt::FormatDate(to - 1, u"yyyy/mm/dd"_s) + u"#"_s;
  db.ScanParts({u"SELECT 日付, 場コード, 開催ＩＤ, 日次 FROM Ｔ開催日 WHERE 日付"_s + dayRange + u";"_s},
               [&](int, const vt::ScanRow& row) {
                 days.insert(static_cast<qint64>(row.Double(0)) * 100 + row.Int(1),
                             {static_cast<qint32>(row.Int(2)), static_cast<int>(row.Int(3))});
               });
  // The boats that took part in each race, for its wheels' tickets.
  QHash<qint32, int> valid;
  const QString raceRange = u" Between "_s + QString::number(basFunction::GetRaceIDFrom(from)) + u" And "_s +
                            QString::number(basFunction::GetRaceIDTo(to - 1));
  db.ScanParts({u"SELECT レースＩＤ, 有効艇数 FROM Ｔレース WHERE 有効艇数 Is Not Null And レースＩＤ"_s +
                raceRange + u";"_s},
               [&](int, const vt::ScanRow& row) {
                 valid.insert(static_cast<qint32>(row.Int(0)), static_cast<int>(row.Int(1)));
               });
  // Many rows (of some years of venue-days) in parts of consecutive days,
  // read at once where the database lets them; a few in one part, as the
  // handles of the parts cost more than they save.
  constexpr qsizetype kVenueDaysAPart = 1500;  // about 100,000 rows
  const int parts = std::clamp(static_cast<int>(days.size() / kVenueDaysAPart), 1,
                               std::min(vt::ScanPartCount(), (to - from) / 8 + 1));
  std::vector<QString> selects;
  QStringList columns;
  for (const QString& c : {u"着順"_s, u"選手着順点"_s, u"ＭＢ着順点"_s, u"事故点"_s, u"能力指数点"_s,
                           u"Ｓタイミング"_s, u"Ｓ順位"_s, u"進入コース"_s, u"展示タイム順位"_s, u"勝率"_s}) {
    columns << OrNone(c);
  }
  columns << u"IIf(欠場 Is Null, False, 欠場)"_s << OrNone(u"的中払戻金"_s);
  const QString nullable = columns.join(u", "_s);
  // The first part's rows go to `take` as they come, race by race; the
  // others' are kept until the parts before them are given.
  std::vector<std::vector<HistoryRow>> partRows(static_cast<size_t>(parts));
  for (int p = 0; p < parts; ++p) {
    if (p > 0)
      partRows[static_cast<size_t>(p)].reserve(static_cast<size_t>(days.size() * kRowsAVenueDay / parts));
    const int a = from + static_cast<int>(static_cast<qint64>(to - from) * p / parts);
    const int b = from + static_cast<int>(static_cast<qint64>(to - from) * (p + 1) / parts);
    selects.push_back(u"SELECT レースＩＤ, 艇番, 登録番号, モーター番号, ボート番号, "_s + nullable +
                      u" FROM Ｔ出走選手 WHERE レースＩＤ Between "_s +
                      QString::number(basFunction::GetRaceIDFrom(a)) + u" And "_s +
                      QString::number(basFunction::GetRaceIDTo(b - 1)) + u" ORDER BY レースＩＤ, 艇番;"_s);
  }
  // What each part is in the middle of: its race and the race's rows so far
  // (whose frames are known once the race is read whole), whether its
  // venue-day is held, its meeting, its boats' absence.
  struct Cursor {
    qint32 race = 0;
    std::vector<HistoryRow> rows;
    std::vector<bool> absent;
    bool known = false;
    int tickets = kNone;
    std::pair<qint32, int> meeting{0, 0};
  };
  std::vector<Cursor> cursors(static_cast<size_t>(parts));
  // The frames of a race's boats are their places among the boats that took
  // part; then its rows go on.
  auto endRace = [&](int part) {
    Cursor& c = cursors[static_cast<size_t>(part)];
    int frame = 0;
    for (size_t i = 0; i < c.rows.size(); ++i) {
      HistoryRow& r = c.rows[i];
      r.frame = c.absent[i] ? 0 : ++frame;
      if (part == 0) {
        take(r);
      } else {
        partRows[static_cast<size_t>(part)].push_back(r);
      }
    }
    c.rows.clear();
    c.absent.clear();
  };
  auto value = [](const vt::ScanRow& row, int c) { return static_cast<int>(row.Int(c)); };
  db.ScanParts(selects, [&](int part, const vt::ScanRow& row) {
    Cursor& c = cursors[static_cast<size_t>(part)];
    const auto id = static_cast<qint32>(row.Int(0));
    if (id != c.race) {
      endRace(part);
      c.race = id;
      const auto found =
          days.constFind(static_cast<qint64>(basFunction::RaceIDDate(id)) * 100 + basFunction::RaceIDJyo(id));
      c.known = found != days.cend();
      if (c.known) c.meeting = *found;
      const auto boats = valid.constFind(id);
      c.tickets = boats == valid.cend() ? kNone : *boats - 1;
    }
    if (!c.known) return;  // a race without its venue-day: no meeting, as the views leave it out
    HistoryRow& r = c.rows.emplace_back();
    r.day = static_cast<int>(basFunction::RaceIDDate(id));
    r.jyo = basFunction::RaceIDJyo(id);
    r.toban = static_cast<int>(row.Int(2));
    r.motor = static_cast<int>(row.Int(3));
    r.boat = static_cast<int>(row.Int(4));
    r.chakujun = value(row, 5);
    r.senshuTen = value(row, 6);
    r.mbTen = value(row, 7);
    r.jikoTen = value(row, 8);
    r.noryokuTen = value(row, 9);
    r.st = value(row, 10);
    r.sJuni = value(row, 11);
    r.course = value(row, 12);
    r.tenjiJuni = value(row, 13);
    r.shoritsu = value(row, 14);
    r.payout = value(row, 16);
    r.tickets = c.tickets;
    c.absent.push_back(row.Int(15) != 0);
    r.kaisaiId = c.meeting.first;
    r.nichiji = c.meeting.second;
  });
  for (int p = 0; p < parts; ++p) {
    endRace(p);
    for (const HistoryRow& r : partRows[static_cast<size_t>(p)]) take(r);
  }
}

void History::LoadRenewals(vt::Database& db) {
  renewals_.clear();
  vt::Recordset rs =
      db.OpenRecordset(u"SELECT 場コード, ＭＢコード, 日付 FROM Ｔモーターボート変更日 ORDER BY 日付;"_s,
                       vt::RecordsetType::ForwardOnly);
  while (!rs.Eof()) {
    const int jyo = static_cast<int>(rs.Fields(0).Value().toInt64());
    const int kind = static_cast<int>(rs.Fields(1).Value().toInt64());
    const int day = static_cast<int>(rs.Fields(2).Value().toDateSerial());
    renewals_[jyo * 10 + kind].push_back(day);
    rs.MoveNext();
  }
  rs.Close();
}

void History::Load(vt::Database& db, int firstDay) {
  LoadRenewals(db);
  const int kiStart = static_cast<int>(basFunction::GetKiStartDate(firstDay));
  // The recent form of a meeting that began up to kMeetingDays before.
  const int recentStart = static_cast<int>(basFunction::GetDataStartMonth(firstDay - kMeetingDays));
  const int racersFrom = std::min({recentStart, kiStart, firstDay - kMeetingDays});
  // The days before any racer's period reach only the motors and boats.
  const int machinesFrom = firstDay - kMotorDays;
  if (machinesFrom < racersFrom) {
    // Of a venue, the rows before the latest renewal of its motors (boats)
    // are of motors (boats) gone: its rows are read from the earlier of the
    // two renewals on.
    auto current = [&](int jyo, int kind, int day) {
      const int start = UseStart(jyo, kind, firstDay - 1);
      return start == kNone || day >= start;
    };
    auto first = [&](int jyo) {
      const int motors = UseStart(jyo, kMBMotor, firstDay - 1), boats = UseStart(jyo, kMBBoat, firstDay - 1);
      return motors == kNone || boats == kNone ? kNone : std::min(motors, boats);
    };
    for (const MachineRead& m : ReadMachineRows(db, machinesFrom, racersFrom, first)) {
      const MachineRow& r = m.row;
      if (current(r.jyo, kMBMotor, r.day)) AddMachine(motors_, kMBMotor, m.motorNumber, r);
      if (current(r.jyo, kMBBoat, r.day)) AddMachine(boats_, kMBBoat, m.boatNumber, r);
    }
  }
  Absorb(db, racersFrom, firstDay);
}

bool History::Restore(vt::Database& db, int firstDay) {
  const QByteArray kept = db.KeptValue(kKeptKey, KeptTables());
  if (kept.isEmpty()) return false;
  int lastDay = 0;
  if (!Decode(kept, lastDay) || lastDay >= firstDay) {
    *this = History();
    return false;
  }
  LoadRenewals(db);
  Absorb(db, lastDay + 1, firstDay);
  return true;
}

void History::Keep(vt::Database& db, int lastDay) const {
  db.KeepValue(kKeptKey, KeptTables(), Encode(lastDay));
}

namespace {
// A hash's keys in order: what is written of it is the same bytes whatever
// order the hash keeps.
template <class Hash>
QList<typename Hash::key_type> SortedKeys(const Hash& hash) {
  QList<typename Hash::key_type> keys = hash.keys();
  std::sort(keys.begin(), keys.end());
  return keys;
}
}  // namespace

QByteArray History::Encode(int lastDay) const {
  // What the days from the next one on still ask for: the racers' rows of
  // the recent-form period of a meeting begun up to kMeetingDays before it,
  // the term counts of its term, the machines' meeting days of its 365
  // days, the meetings not yet let go (the rest would be let go unasked).
  const int next = lastDay + 1;
  const int recentFrom = static_cast<int>(basFunction::GetDataStartMonth(next - kMeetingDays));
  const int term = static_cast<int>(basFunction::GetKiStartDate(next));
  const int machinesFrom = next - kMotorDays;
  KeptWriter w;
  w.Put(kKeptFormat);
  w.Put(lastDay);
  // A racer's rows before the earliest first day of a meeting to come go
  // summed by month (they leave the period a month at a time), the others
  // one by one.
  const int cutoff = next - kMeetingDays;
  struct KeptRacer {
    int toban = 0;
    const RacerState* state = nullptr;
    std::vector<MonthSums> months;
    Queue<RecentRow>::Iterator rows, end;
  };
  std::vector<KeptRacer> kept;
  kept.reserve(static_cast<size_t>(racers_.size()));
  for (auto it = racers_.cbegin(); it != racers_.cend(); ++it) {
    const RacerState& r = *it;
    KeptRacer k{it.key(), &r, {}, r.recent.begin(), r.recent.end()};
    for (const MonthSums& m : r.months) {
      if (m.month >= recentFrom) k.months.push_back(m);
    }
    int monthEnd = 0;
    for (; k.rows != k.end && k.rows->day < cutoff; ++k.rows) {
      if (k.rows->day < recentFrom) continue;
      if (k.months.empty() || k.rows->day >= monthEnd) {
        const int month = static_cast<int>(vt::ToSerial(vt::Year(k.rows->day), vt::Month(k.rows->day), 1));
        monthEnd = static_cast<int>(vt::AddMonths(month, 1));
        if (k.months.empty() || k.months.back().month != month) k.months.push_back({month, {}});
      }
      Recent(k.months.back().sums, *k.rows, 1);
    }
    if (!k.months.empty() || k.rows != k.end || r.termStart == term) kept.push_back(std::move(k));
  }
  // By racer, whatever order the hash gives: the same history is kept as
  // the same bytes.
  std::sort(kept.begin(), kept.end(),
            [](const KeptRacer& a, const KeptRacer& b) { return a.toban < b.toban; });
  w.Put(static_cast<qint64>(kept.size()));
  for (KeptRacer& k : kept) {
    const RacerState& r = *k.state;
    for (const int v : {k.toban, r.termStart, r.konki, r.f, r.l, r.jiko, r.jikoCount}) w.Put(v);
    w.Put(static_cast<qint64>(k.months.size()));
    int month = 0;
    for (MonthSums& m : k.months) {
      w.Put(m.month - month);
      month = m.month;
      for (const qint64* v : SumFields(m.sums)) w.Put(*v);
    }
    w.Put(k.end - k.rows);
    int day = 0;
    for (auto row = k.rows; row != k.end; ++row) {
      w.Put(row->day - day);
      day = row->day;
      for (const int v : {row->jyo, row->frame, row->chakujun, row->senshuTen, row->mbTen, row->noryokuTen,
                          row->st, row->sJuni, row->course, row->tenjiJuni, row->payout, row->tickets}) {
        w.Put(v);
      }
    }
  }
  for (const QHash<int, MachineState>* machines : {&motors_, &boats_}) {
    auto meetingDays = [&](const MachineState& m) {
      auto from = m.meetings.begin();
      while (from != m.meetings.end() && from->day < machinesFrom) ++from;
      return std::make_pair(from, m.meetings.end());
    };
    qint64 count = 0;
    for (const MachineState& m : *machines) {
      const auto [from, to] = meetingDays(m);
      if (from != to) ++count;
    }
    w.Put(count);
    for (const int key : SortedKeys(*machines)) {
      const auto it = machines->constFind(key);
      const auto [from, to] = meetingDays(*it);
      if (from == to) continue;
      w.Put(it.key());
      w.Put(it->useStart);
      w.Put(to - from);
      // The days and meetings as steps from the ones before (the days of a
      // meeting have one).
      int day = 0;
      qint32 meeting = 0;
      for (auto m = from; m != to; ++m) {
        w.Put(m->day - day);
        w.Put(static_cast<qint64>(m->kaisaiId) - meeting);
        day = m->day;
        meeting = m->kaisaiId;
        for (const qint32 v : {m->mbSum, m->mbCount, m->evalPoints, m->evalShoritsu, m->evalCount}) w.Put(v);
      }
    }
  }
  qint64 meetings = 0;
  for (const MeetingState& m : meetings_) {
    if (m.lastDay >= next - kMeetingDays) ++meetings;
  }
  w.Put(meetings);
  for (const qint32 id : SortedKeys(meetings_)) {
    const auto it = meetings_.constFind(id);
    if (it->lastDay < next - kMeetingDays) continue;
    w.Put(it.key());
    w.Put(it->lastDay);
    w.Put(it->racers.size());
    for (const int toban : SortedKeys(it->racers)) {
      const auto r = it->racers.constFind(toban);
      const MeetingTally& t = *r;
      w.Put(r.key());
      for (const qint64 v : {static_cast<qint64>(t.firstNichiji), t.niren, t.points, t.pointCount, t.stSum,
                             t.stCount, t.sJuniSum, t.sJuniCount, t.tenjiSum, t.tenjiCount}) {
        w.Put(v);
      }
    }
  }
  return w.bytes;
}

bool History::Decode(const QByteArray& bytes, int& lastDay) {
  KeptReader r(bytes);
  if (r.Get() != kKeptFormat) return false;
  lastDay = r.Int();
  const qint64 racers = r.Count();
  for (qint64 i = 0; i < racers && r.ok; ++i) {
    RacerState& s = racers_[r.Int()];
    s.termStart = r.Int();
    s.konki = r.Int();
    s.f = r.Int();
    s.l = r.Int();
    s.jiko = r.Int();
    s.jikoCount = r.Int();
    const qint64 months = r.Count();
    qint64 month = 0;
    for (qint64 j = 0; j < months && r.ok; ++j) {
      MonthSums& m = s.months.emplace_back();
      month += r.Int();
      m.month = static_cast<int>(month);
      for (qint64* v : SumFields(m.sums)) *v = r.Get();
      AddSums(s.sums, m.sums, 1);
    }
    const qint64 rows = r.Count();
    // Room for the days the import adds too, without moving the rows.
    s.recent.reserve(static_cast<size_t>(rows) + kRoomToAdd);
    qint64 day = 0;
    for (qint64 j = 0; j < rows && r.ok; ++j) {
      RecentRow& row = s.recent.emplace_back();
      day += r.Int();
      row.day = static_cast<int>(day);
      for (int* v : {&row.jyo, &row.frame, &row.chakujun, &row.senshuTen, &row.mbTen, &row.noryokuTen,
                     &row.st, &row.sJuni, &row.course, &row.tenjiJuni, &row.payout, &row.tickets}) {
        *v = r.Int();
      }
      Recent(s.sums, row, 1);
    }
  }
  for (QHash<int, MachineState>* machines : {&motors_, &boats_}) {
    const qint64 count = r.Count();
    for (qint64 i = 0; i < count && r.ok; ++i) {
      MachineState& m = (*machines)[r.Int()];
      m.useStart = r.Int();
      const qint64 days = r.Count();
      m.meetings.reserve(static_cast<size_t>(days) + kRoomToAdd);
      qint64 day = 0, meeting = 0;
      for (qint64 j = 0; j < days && r.ok; ++j) {
        MachineMeeting& mm = m.meetings.emplace_back();
        day += r.Int();
        meeting += r.Int();
        mm.day = static_cast<int>(day);
        mm.kaisaiId = static_cast<qint32>(meeting);
        for (qint32* v : {&mm.mbSum, &mm.mbCount, &mm.evalPoints, &mm.evalShoritsu, &mm.evalCount})
          *v = r.Int();
        m.mbSum += mm.mbSum;
        m.mbCount += mm.mbCount;
      }
    }
  }
  const qint64 meetings = r.Count();
  for (qint64 i = 0; i < meetings && r.ok; ++i) {
    MeetingState& m = meetings_[r.Int()];
    m.lastDay = r.Int();
    const qint64 count = r.Count();
    for (qint64 j = 0; j < count && r.ok; ++j) {
      MeetingTally& t = m.racers[r.Int()];
      t.firstNichiji = r.Int();
      for (qint64* v : {&t.niren, &t.points, &t.pointCount, &t.stSum, &t.stCount, &t.sJuniSum, &t.sJuniCount,
                        &t.tenjiSum, &t.tenjiCount}) {
        *v = r.Get();
      }
    }
  }
  return r.ok && r.AtEnd();
}

void History::Absorb(vt::Database& db, int from, int to) {
  // The rows come in the order of their days.
  ReadRows(db, from, to, [this](const HistoryRow& r) { AddRow(r); });
}

void History::Add(const std::vector<HistoryRow>& rows) {
  for (const HistoryRow& r : rows) AddRow(r);
}

void History::AddRenewal(int jyo, int kind, int day) {
  std::vector<int>& days = renewals_[jyo * 10 + kind];
  const auto at = std::lower_bound(days.begin(), days.end(), day);
  if (at == days.end() || *at != day) days.insert(at, day);
}

int History::UseStart(int jyo, int kind, int day) const {
  const auto found = renewals_.constFind(jyo * 10 + kind);
  if (found == renewals_.cend()) return kNone;
  const std::vector<int>& days = *found;
  const auto after = std::upper_bound(days.begin(), days.end(), day);
  if (after == days.begin()) return kNone;
  return *(after - 1);
}

void History::Recent(RecentSums& s, const RecentRow& r, int sign) {
  if (Has(r.senshuTen)) {
    s.starts += sign;
    if (r.chakujun == 1) s.firsts += sign;
    if (Has(r.chakujun) && r.chakujun >= 1 && r.chakujun <= 3) s.top3 += sign;
  }
  if (Has(r.sJuni)) {
    s.sCount += sign;
    s.sJuniSum += sign * r.sJuni;
  }
  if (Has(r.st) && Has(r.chakujun) && r.chakujun <= 12) {
    s.stSum += sign * r.st;
    s.stCount += sign;
  }
  if (Has(r.course) && r.course >= 1 && r.course <= 6) {
    s.courseSum += sign * r.course;
    s.courseCount += sign;
    if (Has(r.mbTen)) {
      s.courseStarts[static_cast<size_t>(r.course - 1)] += sign;
      s.coursePoints[static_cast<size_t>(r.course - 1)] += sign * r.mbTen;
    }
    if (r.frame >= 1 && r.frame <= 6) {
      s.frameCourseSum[static_cast<size_t>(r.frame - 1)] += sign * r.course;
      s.frameCount[static_cast<size_t>(r.frame - 1)] += sign;
    }
  }
  if (Has(r.tenjiJuni)) {
    s.tenjiSum += sign * r.tenjiJuni;
    s.tenjiCount += sign;
  }
  if (Has(r.noryokuTen)) {
    s.abilitySum += sign * r.noryokuTen;
    s.abilityCount += sign;
  }
  // A wheel counts once its payout is known (as the views count it).
  if (Has(r.payout) && r.payout >= 0 && Has(r.tickets)) {
    s.paid += sign * r.payout;
    s.tickets += sign * r.tickets;
  }
}

std::array<qint64*, 39> History::SumFields(RecentSums& s) {
  std::array<qint64*, 39> f = {&s.starts,     &s.firsts,     &s.top3,         &s.sCount,      &s.stSum,
                               &s.stCount,    &s.sJuniSum,   &s.courseSum,    &s.courseCount, &s.tenjiSum,
                               &s.tenjiCount, &s.abilitySum, &s.abilityCount, &s.paid,        &s.tickets};
  size_t at = 15;
  for (std::array<qint64, 6>* a : {&s.courseStarts, &s.coursePoints, &s.frameCourseSum, &s.frameCount}) {
    for (qint64& v : *a) f[at++] = &v;
  }
  return f;
}

void History::AddSums(RecentSums& to, RecentSums s, int sign) {
  const std::array<qint64*, 39> into = SumFields(to), from = SumFields(s);
  for (size_t i = 0; i < into.size(); ++i) *into[i] += sign * *from[i];
}

void History::AddRow(const HistoryRow& r) {
  RacerState& s = racers_[r.toban];
  const RecentRow& recent =
      s.recent.emplace_back(RecentRow{r.day, r.jyo, r.frame, r.chakujun, r.senshuTen, r.mbTen, r.noryokuTen,
                                      r.st, r.sJuni, r.course, r.tenjiJuni, r.payout, r.tickets});
  Recent(s.sums, recent, 1);
  const int term = TermStart(r.day);
  if (s.termStart != term) {
    s.termStart = term;
    s.konki = s.f = s.l = s.jiko = s.jikoCount = 0;
  }
  if (Has(r.senshuTen)) ++s.konki;
  if (r.chakujun == 13) ++s.f;
  if (r.chakujun == 15) ++s.l;
  if (Has(r.jikoTen)) {
    s.jiko += r.jikoTen;
    ++s.jikoCount;
  }

  MeetingState& meeting = meetings_[r.kaisaiId];
  meeting.lastDay = std::max(meeting.lastDay, r.day);
  MeetingTally& m = meeting.racers[r.toban];
  if (m.firstNichiji == 0 || r.nichiji < m.firstNichiji) m.firstNichiji = r.nichiji;
  if (r.chakujun == 1 || r.chakujun == 2) ++m.niren;
  if (Has(r.senshuTen)) {
    m.points += r.senshuTen;
    ++m.pointCount;
  }
  if (Has(r.st) && Has(r.chakujun) && r.chakujun <= 12) {
    m.stSum += r.st;
    ++m.stCount;
  }
  if (Has(r.sJuni)) {
    m.sJuniSum += r.sJuni;
    ++m.sJuniCount;
  }
  if (Has(r.tenjiJuni)) {
    m.tenjiSum += r.tenjiJuni;
    ++m.tenjiCount;
  }
  const MachineRow machine{r.day, r.jyo, r.kaisaiId, r.senshuTen, r.mbTen, r.shoritsu};
  AddMachine(motors_, kMBMotor, r.motor, machine);
  AddMachine(boats_, kMBBoat, r.boat, machine);
}

void History::AddMachine(QHash<int, MachineState>& machines, int kind, int number, const MachineRow& r) {
  const bool mb = Has(r.mbTen);
  const bool eval = Has(r.senshuTen) && r.senshuTen >= 0 && Has(r.shoritsu);
  if (!mb && !eval) return;
  MachineState& m = machines[r.jyo * 1000 + number];
  const int start = UseStart(r.jyo, kind, r.day);
  if (m.useStart != start) {
    // A new use period: the machine of that number is another one.
    m.useStart = start;
    m.meetings.clear();
    m.mbSum = m.mbCount = 0;
  }
  // One entry per meeting day: a day leaves the period on its own, however
  // long its meeting goes on.
  if (m.meetings.empty() || m.meetings.back().kaisaiId != r.kaisaiId || m.meetings.back().day != r.day) {
    MachineMeeting& added = m.meetings.emplace_back();
    added.kaisaiId = r.kaisaiId;
    added.day = r.day;
  }
  MachineMeeting& mm = m.meetings.back();
  if (mb) {
    mm.mbSum += r.mbTen;
    ++mm.mbCount;
    m.mbSum += r.mbTen;
    ++m.mbCount;
  }
  if (eval) {
    mm.evalPoints += r.senshuTen;
    mm.evalShoritsu += r.shoritsu;
    ++mm.evalCount;
  }
}

int History::TermStart(int day) {
  if (day != termDay_) {
    termDay_ = day;
    termStart_ = static_cast<int>(basFunction::GetKiStartDate(day));
  }
  return termStart_;
}

void History::BeginDay(int day) {
  for (auto it = meetings_.begin(); it != meetings_.end();) {
    if (it->lastDay < day - kMeetingDays) {
      it = meetings_.erase(it);
    } else {
      ++it;
    }
  }
}

RacerFigures History::Racer(int toban, int day, int jyo, int shonichi) {
  RacerFigures f;
  const auto found = racers_.find(toban);
  if (found == racers_.end()) return f;
  RacerState& rs = *found;
  // The racer's meetings come one after another, so the period's start only
  // moves on: the rows before it are let go for good.
  const int start = static_cast<int>(basFunction::GetDataStartMonth(shonichi));
  while (!rs.months.empty() && rs.months.front().month < start) {
    AddSums(rs.sums, rs.months.front().sums, -1);
    rs.months.erase(rs.months.begin());
  }
  while (!rs.recent.empty() && rs.recent.front().day < start) {
    Recent(rs.sums, rs.recent.front(), -1);
    rs.recent.pop_front();
  }
  // Less the meeting's own earlier days, the newest rows.
  RecentSums s = rs.sums;
  for (auto it = rs.recent.rbegin(); it != rs.recent.rend() && it->day >= shonichi; ++it) {
    if (it->jyo == jyo) Recent(s, *it, -1);
  }
  f.kinkyoShusso = Capped(s.starts);
  f.kinkyoSKaisu = Capped(s.sCount);
  f.ichakuritsu = Ratio(static_cast<double>(s.firsts), s.starts, 1000);
  f.sanrenritsu = Ratio(static_cast<double>(s.top3), s.starts, 1000);
  f.heikinST = Ratio(static_cast<double>(s.stSum), s.stCount, 1);
  f.heikinSJuni = Ratio(static_cast<double>(s.sJuniSum), s.sCount, 100);
  f.heikinShinnyu = Ratio(static_cast<double>(s.courseSum), s.courseCount, 100);
  f.heikinTenjiJuni = Ratio(static_cast<double>(s.tenjiSum), s.tenjiCount, 100);
  f.noryokuShisu = Ratio(static_cast<double>(s.abilitySum), s.abilityCount, 1);
  // Yen per 100-yen ticket over the tickets is the return in percent.
  f.kaishuritsu = Ratio(static_cast<double>(s.paid), s.tickets, 10);
  for (size_t c = 0; c < 6; ++c) {
    f.courseShoritsu[c] = Ratio(static_cast<double>(s.coursePoints[c]), s.courseStarts[c], 100);
    f.courseShusso[c] = Capped(s.courseStarts[c]);
    f.wakuShinnyu[c] = Ratio(static_cast<double>(s.frameCourseSum[c]), s.frameCount[c], 100);
  }
  if (rs.termStart == TermStart(day)) {
    f.konkiShusso = Capped(rs.konki);
    f.fKaisu = Capped(rs.f);
    f.lKaisu = Capped(rs.l);
    f.jikoTenGokei = Capped(rs.jiko);
    f.jikoTenShusso = Capped(rs.jikoCount);
  }
  return f;
}

MachineFigures History::Machine(int jyo, int kind, int number, int day) {
  MachineFigures f;
  QHash<int, MachineState>& machines = kind == kMBMotor ? motors_ : boats_;
  const auto found = machines.find(jyo * 1000 + number);
  if (found == machines.end()) return f;
  MachineState& m = *found;
  if (m.useStart != UseStart(jyo, kind, day)) {
    // Renewed since its last race: none of its rows are of this machine.
    m.meetings.clear();
    m.mbSum = m.mbCount = 0;
    return f;
  }
  while (!m.meetings.empty() && m.meetings.front().day < day - kMotorDays) {
    m.mbSum -= m.meetings.front().mbSum;
    m.mbCount -= m.meetings.front().mbCount;
    m.meetings.pop_front();
  }
  f.shoritsu = Ratio(static_cast<double>(m.mbSum), m.mbCount, 100);
  f.shusso = static_cast<int>(std::min<qint64>(m.mbCount, 32767));
  qint64 points = 0, shoritsu = 0, count = 0;
  int meetings = 0;
  qint32 meeting = 0;
  for (auto it = m.meetings.rbegin(); it != m.meetings.rend(); ++it) {
    if (meetings == 0 || it->kaisaiId != meeting) {
      if (meetings == 6) break;
      ++meetings;
      meeting = it->kaisaiId;
    }
    points += it->evalPoints;
    shoritsu += it->evalShoritsu;
    count += it->evalCount;
  }
  if (count > 0) {
    const double a = basFunction::RoundOff(static_cast<double>(points) / static_cast<double>(count) * 100);
    const double b = basFunction::RoundOff(static_cast<double>(shoritsu) / static_cast<double>(count));
    f.point = static_cast<qint32>(a - b);
  }
  f.pointKaisu = Capped(count);
  return f;
}

const MeetingTally* History::Meeting(qint32 kaisaiId, int toban) const {
  const auto meeting = meetings_.constFind(kaisaiId);
  if (meeting == meetings_.cend()) return nullptr;
  const auto found = meeting->racers.constFind(toban);
  return found == meeting->racers.cend() ? nullptr : &*found;
}

}  // namespace pubdata
