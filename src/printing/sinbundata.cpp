/*
 * Gathers what the race form shows for one race by turning the race row, the entrant rows and two
 * history queries into per-lane tallies. Open takes the saved queries of a day; Load then runs
 * once per race, makes the prediction, notes the racer and motor of each lane and starts the two
 * history walks, which need those numbers as query parameters. A walk reads row after row into one
 * row struct, finds its lane and hands it to the Add functions. They only accumulate, so the
 * tallies must be emptied before a walk. The walks expect rows grouped by racer or motor and
 * newest first.
 */
#include "printing/sinbundata.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/usekikan.h"
#include "platform/dayserial.h"
#include "prediction/basYosoCommon.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "printing/basPrint.h"

using namespace Qt::StringLiterals;

namespace sinbun {

namespace {

// Shifts a race list one place towards its end (the last entry drops out)
// and puts the entry first: rows arrive newest first, so the list ends
// oldest first.
template <class T, size_t N>
void PushFront(std::array<T, N>& list, const T& entry) {
  // The ranges overlap, so the entries move from the back: {a, b, c} becomes {a, a, b} before the
  // front is overwritten. Moving from the front would copy a into every place.
  std::move_backward(list.begin(), list.end() - 1, list.end());
  list.front() = entry;
}

// A null finish fails both comparisons, so callers may take value() after a true result.
bool InPlaces(const NullInt& chakujun) { return chakujun >= 1 && chakujun <= 3; }

// The lane of a number among the six (1..6); 0 when none holds it.
template <class T>
int LaneOf(const std::array<T, 6>& numbers, qint32 number) {
  // The lowest lane wins when two lanes hold the same number.
  for (int i = 0; i < 6; ++i) {
    if (numbers[static_cast<size_t>(i)] == number) return i + 1;
  }
  return 0;
}

// The columns of a history query and the fields of the row struct they go
// to, by the kind of value: whole numbers (null: 0), nullable numbers, dates
// and flags (null: false).
template <class Row>
struct Columns {
  // Pointers to members let one reader serve both row structs: the list a column stands in decides
  // how its value is converted.
  std::vector<std::pair<const char16_t*, qint32 Row::*>> ints;
  std::vector<std::pair<const char16_t*, NullInt Row::*>> nulls;
  std::vector<std::pair<const char16_t*, double Row::*>> dates;
  std::vector<std::pair<const char16_t*, bool Row::*>> flags;
};

// The four groups must stay in the order of the members of Columns. A new field of SenshuRow needs
// an entry here, or it keeps its default for every row.
const Columns<SenshuRow>& SenshuColumns() {
  static const Columns<SenshuRow> columns = {{{u"レースＩＤ", &SenshuRow::RaceID},
                                              {u"艇番", &SenshuRow::Teiban},
                                              {u"登録番号", &SenshuRow::SenshuID},
                                              {u"開催ＩＤ", &SenshuRow::KaisaiID}},
                                             {{u"展示タイム", &SenshuRow::TenjiTime},
                                              {u"展示タイム順位", &SenshuRow::TenjiJuni},
                                              {u"着順", &SenshuRow::Chakujun},
                                              {u"進入コース", &SenshuRow::Shinnyu},
                                              {u"Ｓタイミング", &SenshuRow::ST},
                                              {u"Ｓ順位", &SenshuRow::SJuni},
                                              {u"レースタイム", &SenshuRow::RaceTime},
                                              {u"決まり手コード", &SenshuRow::Kimarite},
                                              {u"選手着順点", &SenshuRow::Tensu},
                                              {u"事故点", &SenshuRow::JikoTen},
                                              {u"能力指数点", &SenshuRow::NoryokuTen},
                                              {u"的中払戻金", &SenshuRow::Haraimodoshi},
                                              {u"Ｒグレードコード", &SenshuRow::Grade},
                                              {u"競走種別コード", &SenshuRow::Shubetu},
                                              {u"距離", &SenshuRow::Kyori},
                                              {u"有効艇数", &SenshuRow::YukoTeisu},
                                              {u"日次", &SenshuRow::Nichiji}},
                                             {{u"日付", &SenshuRow::Hizuke}, {u"初日", &SenshuRow::Shonichi}},
                                             {{u"Ｒ女子限定", &SenshuRow::RJoshi},
                                              {u"競走成績", &SenshuRow::Seiseki},
                                              {u"女子限定", &SenshuRow::Joshi}}};
  return columns;
}

// MotorRow has no dates or flags, so the last two groups are empty.
const Columns<MotorRow>& MotorColumns() {
  static const Columns<MotorRow> columns = {{{u"艇番", &MotorRow::Teiban},
                                             {u"登録番号", &MotorRow::SenshuID},
                                             {u"モーター番号", &MotorRow::MotorNumber},
                                             {u"開催ＩＤ", &MotorRow::KaisaiID}},
                                            {{u"級コード", &MotorRow::Kyu},
                                             {u"勝率", &MotorRow::Shoritsu},
                                             {u"展示タイム", &MotorRow::TenjiTime},
                                             {u"展示タイム順位", &MotorRow::TenjiJuni},
                                             {u"着順", &MotorRow::Chakujun},
                                             {u"レースタイム", &MotorRow::RaceTime},
                                             {u"選手着順点", &MotorRow::Tensu},
                                             {u"ＭＢ着順点", &MotorRow::MBTensu},
                                             {u"的中払戻金", &MotorRow::Haraimodoshi},
                                             {u"競走種別コード", &MotorRow::Shubetu},
                                             {u"距離", &MotorRow::Kyori},
                                             {u"有効艇数", &MotorRow::YukoTeisu}},
                                            {},
                                            {}};
  return columns;
}

// Reads the current row of a history record set into the row struct; the
// columns are found once, when the walk begins.
template <class Row>
class RowReader {
 public:
  // Keeps a reference to the record set, which must outlive the reader; the column lists are used
  // during construction only.
  RowReader(const vt::Recordset& rs, const Columns<Row>& columns) : rs_(rs) {
    Find(columns.ints, ints_);
    Find(columns.nulls, nulls_);
    Find(columns.dates, dates_);
    Find(columns.flags, flags_);
  }
  // Overwrites all listed fields, and the lists cover both row structs completely, so the walks
  // can reuse one row variable without values of the previous row showing through.
  void Read(Row& row) const {
    for (const auto& [i, field] : ints_) row.*field = rs_.Fields(i).Value().toInt();
    for (const auto& [i, field] : nulls_) row.*field = rs_.Fields(i).Value().toNullableInt();
    for (const auto& [i, field] : dates_) row.*field = rs_.Fields(i).Value().toDouble();
    for (const auto& [i, field] : flags_) row.*field = rs_.Fields(i).Value().toBool();
  }

 private:
  template <class T>
  void Find(const std::vector<std::pair<const char16_t*, T Row::*>>& names,
            std::vector<std::pair<int, T Row::*>>& found) {
    for (const auto& [name, field] : names)
      found.push_back({rs_.RequireFieldIndex(QString::fromUtf16(name)), field});
  }

  const vt::Recordset& rs_;
  std::vector<std::pair<int, qint32 Row::*>> ints_;
  std::vector<std::pair<int, NullInt Row::*>> nulls_;
  std::vector<std::pair<int, double Row::*>> dates_;
  std::vector<std::pair<int, bool Row::*>> flags_;
};

// A lane's tally of an entry course (1..6); none for another course.
CourseSeiseki* CourseOf(KinkyoSeiseki& kinkyo, const NullInt& shinnyu) {
  // Written as a negated range test so that null, which fails both comparisons, also returns here;
  // testing for below 1 or above 6 would let null through to value().
  if (!(shinnyu >= 1 && shinnyu <= 6)) return nullptr;
  return &kinkyo.Course[static_cast<size_t>(shinnyu.value() - 1)];
}

}  // namespace

bool IsCategoryA(const SenshuRow& row, bool blnJoshiRace, int intAllWoman) {
  // With any intAllWoman other than 1 or 2, all rows of a women-only form fall into category B.
  if (blnJoshiRace) return intAllWoman == 1 ? row.Joshi : (intAllWoman == 2 && row.RJoshi);
  // A null grade fails the comparison and so counts as category B.
  return row.Grade <= 2;
}

void AddKinkyoSeiseki(KinkyoSeiseki& k, const SenshuRow& row, bool blnCategoryA) {
  // The references choose the category once; the row is then added to the total and to that
  // category together, so A plus B always equals the total for starts, points and places.
  qint32& shusso = blnCategoryA ? k.ShussoA : k.ShussoB;
  qint32& tensu = blnCategoryA ? k.TensuA : k.TensuB;
  std::array<qint32, 3>& chaku = blnCategoryA ? k.ChakuA : k.ChakuB;
  // Zero points still make a start; a null leaves both the start count and the sum alone, which
  // keeps the average over the same races.
  if (row.Tensu >= 0) {
    ++k.Shusso;
    k.Tensu += row.Tensu.value();
    ++shusso;
    tensu += row.Tensu.value();
  }
  if (row.NoryokuTen >= 0) {
    k.NoryokuTensu += row.NoryokuTen.value();
    ++k.NoryokuKaisu;
  }
  if (InPlaces(row.Chakujun)) {
    const size_t c = static_cast<size_t>(row.Chakujun.value() - 1);
    ++k.Chaku[c];
    ++chaku[c];
  }
  // Finish codes above 12, such as the 13 and 15 counted in AddKonkiSeiseki, and a null finish
  // keep the start timing out of the average.
  if (row.Chakujun <= 12 && row.ST >= 0) {
    k.STGoukei += row.ST.value();
    k.SJuniGoukei += row.SJuni.raw();
    ++k.STKaisu;
  }
  if (row.TenjiJuni > 0) {
    k.TenjiJuniGoukei += row.TenjiJuni.value();
    ++k.TenjiKaisu;
  }
  // A wheel with this boat first takes one ticket for each other boat: 6 valid boats add 5
  // tickets. A payout of 0 still adds the tickets, so lost races weigh on the return; a null
  // payout adds neither.
  if (row.Haraimodoshi >= 0 && row.YukoTeisu.hasValue()) {
    k.Kounyu += row.YukoTeisu.value() - 1;
    k.Haraimodoshi += row.Haraimodoshi.value();
  }
  if (row.Chakujun == 1) {
    // つけまい (7) counts as まくり.
    const NullInt t = row.Kimarite == 7 ? NullInt(2) : row.Kimarite;
    // Code 7 has become 2 by now and lands at index 1. Code 0 and null are not tallied, so the
    // techniques can add up to fewer than the wins.
    if (t >= 1 && t <= 6) ++k.Kimarite[static_cast<size_t>(t.value() - 1)];
  }
  // A row without an entry course of 1 to 6 has already counted in the totals above, so the
  // courses together may hold fewer races than the racer's total.
  if (CourseSeiseki* course = CourseOf(k, row.Shinnyu)) {
    ++course->Shinnyu;
    if (row.Tensu >= 0) {
      ++course->Shusso;
      course->Tensu += row.Tensu.value();
    }
    if (InPlaces(row.Chakujun)) ++course->Chaku[static_cast<size_t>(row.Chakujun.value() - 1)];
    if (row.Chakujun <= 12 && row.ST >= 0) {
      course->STGoukei += row.ST.value();
      ++course->STKaisu;
    }
  }
}

// Takes rows of the current meeting as well as earlier ones. Finish codes 13 and 15 are counted
// only when the row has finish points, so both are part of Shusso.
void AddKonkiSeiseki(KonkiSeiseki& k, const SenshuRow& row) {
  if (row.Tensu >= 0) {
    ++k.Shusso;
    if (row.Chakujun == 13) {
      ++k.FKaisu;
    } else if (row.Chakujun == 15) {
      ++k.LKaisu;
    }
  }
  if (row.JikoTen >= 0) k.JikoTen += row.JikoTen.value();
  // Race type 1 is a final: riding in it counts in Yushutu, and a first place counts in Yusho too.
  if (row.Shubetu == 1) {
    ++k.Yushutu;
    if (row.Chakujun == 1) ++k.Yusho;
  }
}

void AddZenkaiSeiseki(ZenkaiSeiseki& z, const SenshuRow& row) {
  // These three are overwritten by each row. As rows come newest first, the values left at the end
  // are those of the meeting's earliest race.
  z.Jyo = basFunction::RaceIDJyo(row.RaceID);
  z.Shonichi = row.Shonichi;
  z.Grade = row.Grade.raw();
  // The list has 18 places. A 19th row would push out the entry at the end, which is the meeting's
  // latest race.
  PushFront(z.Race, ChakuData{row.Shubetu.raw(), row.Chakujun.raw()});
}

// Kaisu counts every row handed in, with or without a result, and is the divisor for the lane sum;
// Shusso counts just the rows with finish points.
void AddSetukanSeiseki(SetukanSeiseki& s, const SenshuRow& row) {
  s.TeibanGoukei += row.Teiban;
  ++s.Kaisu;
  if (row.Tensu >= 0) {
    ++s.Shusso;
    s.Tensu += row.Tensu.value();
  }
  if (row.Chakujun == 1 || row.Chakujun == 2) ++s.Rentai;
  if (row.Shinnyu >= 1) {
    s.ShinnyuGoukei += row.Shinnyu.value();
    ++s.ShinnyuKaisu;
  }
  // A race of the day without its result yet counts its start.
  if ((!row.Chakujun.hasValue() || row.Chakujun <= 12) && row.ST >= 0) {
    s.STGoukei += row.ST.value();
    s.SJuniGoukei += row.SJuni.raw();
    ++s.STKaisu;
  }
  if (row.TenjiJuni > 0) {
    s.TenjiTimeGoukei += row.TenjiTime.raw();
    s.TenjiJuniGoukei += row.TenjiJuni.value();
    ++s.TenjiKaisu;
  }
  // Times are compared over 1800 m only. BestTime starts at kNoBestTime, so the first time
  // replaces it: 1092 then 1085 leaves 1085. A null time fails the comparison and changes nothing.
  if (row.Kyori == 1800 && row.RaceTime < s.BestTime) s.BestTime = row.RaceTime.value();
  PushFront(s.Race, SetukanRace{row.Nichiji.raw(), row.Shubetu.raw(), row.Teiban, row.TenjiJuni, row.Shinnyu,
                                row.ST, row.SJuni, row.Chakujun});
}

// Takes one row of a motor; intKaisaiCount is the row's meeting counted back from the latest,
// which is 1. It limits just the last block, while the other tallies cover the whole period of the
// query.
void AddMotorSeiseki(MotorSeiseki& m, const MotorRow& row, int intKaisaiCount) {
  if (row.MBTensu >= 0) {
    ++m.Shusso;
    m.MBTensu += row.MBTensu.value();
  }
  if (InPlaces(row.Chakujun)) ++m.Chaku[static_cast<size_t>(row.Chakujun.value() - 1)];
  if (row.Shubetu == 1) {
    ++m.Yushutu;
    if (row.Chakujun == 1) ++m.Yusho;
  }
  if (row.TenjiJuni > 0) {
    m.TenjiJuniGoukei += row.TenjiJuni.value();
    ++m.TenjiKaisu;
  }
  if (row.Kyori == 1800 && row.RaceTime < m.BestTime) m.BestTime = row.RaceTime.value();
  if (row.Haraimodoshi >= 0 && row.YukoTeisu.hasValue()) {
    m.Kounyu += row.YukoTeisu.value() - 1;
    m.Haraimodoshi += row.Haraimodoshi.value();
  }
  // Points and win rate are added together or not at all, so that the riders' actual points can be
  // set against their usual rate over the same races.
  if (intKaisaiCount <= 6 && row.Shoritsu.hasValue() && row.Tensu >= 0) {
    ++m.ShoritsuKaisu;
    m.Tensu += row.Tensu.value();
    m.ShoritsuGoukei += row.Shoritsu.value();
  }
}

void AddMotorZenkai(MotorZenkai& k, const MotorRow& row) {
  // A second rider makes the meeting's rider "several" for good.
  if (k.SenshuID != 0 && row.SenshuID != k.SenshuID) {
    k.SenshuID = -1;
    k.Kyu = 0;
  } else {
    k.SenshuID = row.SenshuID;
    k.Kyu = row.Kyu.raw();
  }
  if (row.Shoritsu.hasValue() && row.Tensu >= 0) {
    ++k.Kaisu;
    k.Tensu += row.Tensu.value();
    k.ShoritsuGoukei += row.Shoritsu.value();
  }
  PushFront(k.Race, ChakuData{row.Shubetu.raw(), row.Chakujun.raw()});
}

// Assigning empty records restores the member defaults, which puts the best times back to
// kNoBestTime. Lane numbers and rating terms are left alone, as Load sets them itself.
void ClearRaceData(RaceData& data) {
  data.Kinkyo = {};
  data.Konki = {};
  data.Zenkai = {};
  data.Motor = {};
  data.MotorKaisai = {};
  data.Setukan = {};
  data.YosoNiren = {};
  data.YosoSanren = {};
  data.YosoKakuritsu = {};
}

// Walks the racers' rows once and feeds four tallies with different limits: Setukan takes the
// current meeting, Kinkyo earlier meetings in the recent period, Zenkai the three meetings before
// this one, and Konki the rating term.
void GetSenshuSeiseki(RaceData& data, const RaceFacts& race, vt::QueryDef& qdf) {
  const qint32 lngRecentFrom = basFunction::GetRaceIDFrom(basFunction::GetDataStartMonth(race.Shonichi));
  const qint32 lngTermFrom = basFunction::GetRaceIDFrom(basFunction::GetKiStartDate(race.Hizuke));
  for (int i = 0; i < 6; ++i) {
    qdf.Parameters(u"SenshuID"_s + QString::number(i + 1)) = data.SenshuID[static_cast<size_t>(i)];
  }
  // One query serves both periods, so it starts at the earlier of the two; the row tests in the
  // loop then apply each limit separately.
  qdf.Parameters(u"RaceIDFrom"_s) = std::min(lngTermFrom, lngRecentFrom);
  // Ends just before the race printed, so that its own row stays out while earlier races of the
  // same day can come in.
  qdf.Parameters(u"RaceIDTo"_s) = race.lngRaceID - 1;
  vt::Recordset rs = qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
  const RowReader<SenshuRow> reader(rs, SenshuColumns());
  const bool blnEve = basData::lngUseDatabase == 2;

  SenshuRow row;
  bool blnFirst = true;
  qint32 lngSenshu = 0;
  size_t lane = 0;
  NullInt lastNichiji;
  double lastHizuke = 0;
  qint32 lngLastKaisai = 0;
  int intKaisaiCount = 0;
  for (; !rs.Eof(); rs.MoveNext()) {
    reader.Read(row);
    // blnFirst forces the reset on the first row even if its number equals the 0 that lngSenshu
    // starts with.
    if (blnFirst || row.SenshuID != lngSenshu) {
      blnFirst = false;
      lngSenshu = row.SenshuID;
      lane = static_cast<size_t>(LaneOf(data.SenshuID, lngSenshu));
      // Starting from the day printed drops an abandoned first attempt even before the racer has a
      // counted row. If day 3 is printed on its later date, rows of day 3 with the earlier date
      // match the day number but not the date, and are skipped.
      lastNichiji = race.Nichiji;
      lastHizuke = race.Hizuke;
      lngLastKaisai = 0;
      intKaisaiCount = 0;
    }
    // The rows select the six lanes' racers; a row of none cannot count.
    if (lane == 0) continue;
    // Earlier days count with their results, the race day with or without.
    if (!row.Seiseki && row.Hizuke != race.Hizuke) continue;
    const size_t i = lane - 1;
    if (row.KaisaiID == race.KaisaiID) {
      // A day of the meeting held again on a later date counts once, for
      // the later date.
      if (!(row.Nichiji == lastNichiji && row.Hizuke != lastHizuke)) {
        // When blnEve is set, rows of the race day stay out of the meeting's record, but they
        // still update the last day seen and still reach the term tally below.
        if (!(blnEve && row.Hizuke == race.Hizuke)) AddSetukanSeiseki(data.Setukan[i], row);
        lastNichiji = row.Nichiji;
        lastHizuke = row.Hizuke;
      }
    } else {
      // Newest-first order makes the count the meeting's distance back: 1 is the latest before
      // this one. A meeting is counted before the period test, so it takes a number even when it
      // is too old for Kinkyo.
      if (row.KaisaiID != lngLastKaisai) {
        ++intKaisaiCount;
        lngLastKaisai = row.KaisaiID;
      }
      if (row.RaceID >= lngRecentFrom) {
        AddKinkyoSeiseki(data.Kinkyo[i], row, IsCategoryA(row, race.RJoshi, basData::intAllWoman));
      }
      // No test against lngRecentFrom here: if the term starts earlier than the recent period, a
      // previous meeting from before that period is still shown.
      if (intKaisaiCount <= 3) {
        AddZenkaiSeiseki(data.Zenkai[i][static_cast<size_t>(intKaisaiCount - 1)], row);
      }
    }
    // Stands outside the branches because the term covers the current meeting too.
    if (row.RaceID >= lngTermFrom) AddKonkiSeiseki(data.Konki[i], row);
  }
  rs.Close();
}

// Same pattern as the racers' walk, but with no case for the current meeting, since the query
// stops before it begins.
void GetMotorSeiseki(RaceData& data, const RaceFacts& race, vt::QueryDef& qdf) {
  qdf.Parameters(u"Jyo"_s) = race.Jyo;
  for (int i = 0; i < 6; ++i) {
    qdf.Parameters(u"IDNumber"_s + QString::number(i + 1)) = data.MotorNumber[static_cast<size_t>(i)];
  }
  // Starts at the venue's last motor change, because before it the same number belonged to another
  // motor.
  qdf.Parameters(u"RaceIDFrom"_s) =
      basFunction::GetRaceIDFrom(basFunction::GetMBChangeDate(race.Jyo, 1, race.Hizuke));
  // The day before the meeting's first day is the last one read.
  qdf.Parameters(u"RaceIDTo"_s) = basFunction::GetRaceIDTo(race.Shonichi - 1);
  vt::Recordset rs = qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
  const RowReader<MotorRow> reader(rs, MotorColumns());

  MotorRow row;
  bool blnFirst = true;
  qint32 lngMotor = 0;
  size_t lane = 0;
  qint32 lngLastKaisai = 0;
  int intKaisaiCount = 0;
  for (; !rs.Eof(); rs.MoveNext()) {
    reader.Read(row);
    if (blnFirst || row.MotorNumber != lngMotor) {
      blnFirst = false;
      lngMotor = row.MotorNumber;
      lane = static_cast<size_t>(LaneOf(data.MotorNumber, lngMotor));
      lngLastKaisai = 0;
      intKaisaiCount = 0;
    }
    if (lane == 0) continue;
    // A change of meeting raises the count, which AddMotorSeiseki needs for its limit of six
    // meetings and the test below for its three.
    if (row.KaisaiID != lngLastKaisai) {
      ++intKaisaiCount;
      lngLastKaisai = row.KaisaiID;
    }
    const size_t i = lane - 1;
    AddMotorSeiseki(data.Motor[i], row, intKaisaiCount);
    // Meetings further back add to the motor's totals but have no record of their own.
    if (intKaisaiCount <= 3) {
      AddMotorZenkai(data.MotorKaisai[i][static_cast<size_t>(intKaisaiCount - 1)], row);
    }
  }
  rs.Close();
}

// Works out the term codes from the race day, but chooses the one in force by the meeting's first
// day. A meeting that begins in late June therefore keeps the earlier term for its races in July.
void SetKibetsuTerms(RaceData& data, qint32 lngRaceID, double datShonichi) {
  const double d = basFunction::RaceIDDate(lngRaceID);
  const int y = vt::Year(d);
  qint16 ki = 0;
  // A race in March 2024 gives 20232, the second period of 2023, because the period ending in
  // April 2024 is not over yet.
  if (d <= vt::ToSerial(y, 4, 30)) {
    ki = static_cast<qint16>((y - 1) * 10 + 2);
  } else if (d <= vt::ToSerial(y, 10, 31)) {
    ki = static_cast<qint16>(y * 10 + 1);
  } else {
    ki = static_cast<qint16>(y * 10 + 2);
  }
  data.KibetsuKi[3] = ki;
  // Steps back one period at a time: from 20232 to 20231, then across the year to 20222, then
  // 20221. The array so ends up oldest first.
  for (int i = 2; i >= 0; --i) {
    const qint16 next = data.KibetsuKi[static_cast<size_t>(i + 1)];
    data.KibetsuKi[static_cast<size_t>(i)] =
        static_cast<qint16>(next % 10 == 1 ? (next / 10 - 1) * 10 + 2 : next / 10 * 10 + 1);
  }
  // A term ending 30 April applies from 1 July, one ending 31 October from
  // 1 January: a meeting that begins in May or June, or in November or
  // December, still races in the term before the latest.
  const bool blnEarlier = (datShonichi > vt::ToSerial(y, 4, 30) && datShonichi <= vt::ToSerial(y, 6, 30)) ||
                          (datShonichi > vt::ToSerial(y, 10, 31) && datShonichi <= vt::ToSerial(y, 12, 31));
  // The count doubles as the position of the term in force. For a meeting in mid-May 2024 the
  // latest code is 20241, but a count of 3 points to 20232.
  data.KibetsuCount = blnEarlier ? 3 : 4;
}

QString FormatChakuCount(qint32 intTotal, const std::array<qint32, 3>& intCount, int intWidth) {
  auto field = [intWidth](qint64 n) { return QString::number(n).rightJustified(intWidth).right(intWidth); };
  QString text;
  // Held in 64 bits so that taking three 32-bit counts from the total cannot overflow.
  qint64 rest = intTotal;
  for (qint32 n : intCount) {
    text += field(n) + u'-';
    rest -= n;
  }
  return text + field(rest);
}

// Code 7 keeps a name of its own here, although AddKinkyoSeiseki counts it under 2.
QString GetKimariteName(const vt::Variant& vntCode) {
  static const char16_t* const kNames[] = {u"不明", u"逃げ", u"まく", u"ま差",
                                           u"差し", u"抜き", u"恵れ", u"つけ"};
  const vt::Nullable<int> code = vntCode.toNullableInt();
  // The negated range test catches null as well, so value() and the array index below are valid.
  if (!(code >= 0 && code <= 7)) return QString();
  return QString::fromUtf16(kNames[code.value()]);
}

// Must run before Load. The entrant query depends on the day, so printing another day needs a new
// Open.
void RaceFormData::Open(double datKaisaiDate) {
  vt::Database& db = basData::RaceDatabase;
  qdfRace_ = db.QueryDefs(u"Ｑ開催＆レース"_s);
  qdfSenshuSeiseki_ = db.QueryDefs(u"Ｑ予想紙用選手成績"_s);
  qdfMotorSeiseki_ = db.QueryDefs(u"Ｑ予想紙用モーター成績"_s);
  strShussoQuery_ = basPrint::GetShussoQuery(datKaisaiDate);
  qdfShusso_ = db.QueryDefs(strShussoQuery_);
}

// Replaces the data of the previous race completely. The order matters: the entrant rows feed the
// prediction and the lane numbers, and the history walks come after both.
void RaceFormData::Load(qint32 lngRaceID, const prediction::Predictor& method) {
  // Closes the previous race's record sets before their variables are assigned again; on the first
  // call there is nothing to close.
  CloseRace();
  ClearRaceData(Race);
  qdfRace_.Parameters(u"RaceID"_s) = lngRaceID;
  rsRace = qdfRace_.OpenRecordset();
  qdfShusso_.Parameters(u"RaceID"_s) = lngRaceID;
  rsShusso = qdfShusso_.OpenRecordset();

  Facts = RaceFacts{};
  Facts.lngRaceID = lngRaceID;
  Facts.Hizuke = vt::RowValue(rsRace, u"日付"_s).toDouble();
  Facts.Shonichi = vt::RowValue(rsRace, u"初日"_s).toDouble();
  Facts.KaisaiID = vt::RowValue(rsRace, u"開催ＩＤ"_s).toInt();
  Facts.Nichiji = vt::RowValue(rsRace, u"日次"_s).toNullableInt();
  Facts.Jyo = static_cast<qint16>(vt::RowValue(rsRace, u"場コード"_s).toInt());
  Facts.RJoshi = vt::RowValue(rsRace, u"Ｒ女子限定"_s).toBool();

  // The form's own prediction.
  const prediction::Predictor* predictor = &method;
  const qint16 intStarters = basYosoCommon::LoadYosoSenshu(
      Race.Yoso, rsShusso, vt::RowValue(rsRace, u"Ｓ展示入力"_s).toBool(), predictor->ScoresSoft());
  const prediction::RacePrediction predicted = prediction::PredictBy(*predictor, Race.Yoso, rsRace);
  Race.blnYosoChances = predicted.GivesChances();
  // Null stays in place for a ticket type that gets no prediction below.
  Race.YosoKakuritsu = {vt::null, vt::null};
  // With the exacta on sale it fills YosoNiren; otherwise the quinella does, but only from three
  // starters up, as two starters allow just one pair.
  if (basYosoCommon::GetHatubai(rsRace, 1) != 0) {
    Race.YosoKakuritsu[0] = basYosoCommon::YosoNirentan(Race.YosoNiren, Race.Yoso, predicted, 1);
  } else if (intStarters >= 3) {
    Race.YosoKakuritsu[0] = basYosoCommon::YosoNirenfuku(Race.YosoNiren, Race.Yoso, predicted, 1);
  }
  // A trifecta needs three boats to finish, so with fewer starters its entry remains null even
  // when the ticket is sold.
  if (basYosoCommon::GetHatubai(rsRace, 4) != 0 && intStarters >= 3) {
    Race.YosoKakuritsu[1] = basYosoCommon::YosoSanrentan(Race.YosoSanren, Race.Yoso, predicted, 1);
  }

  // The lanes' racers and motors.
  Race.SenshuID = {};
  // Emptied first, so a lane without an entrant row holds 0 and not the number from the race
  // before.
  Race.MotorNumber = {};
  const int iTeiban = rsShusso.RequireFieldIndex(u"艇番"_s);
  const int iSenshu = rsShusso.RequireFieldIndex(u"登録番号"_s);
  // The motor number stands under a different column name when lngUseDatabase is 2.
  const int iMotor =
      rsShusso.RequireFieldIndex(basData::lngUseDatabase == 2 ? u"番組表モーター番号"_s : u"モーター番号"_s);
  // MoveFirst makes the loop independent of where LoadYosoSenshu left the cursor.
  for (rsShusso.MoveFirst(); !rsShusso.Eof(); rsShusso.MoveNext()) {
    const int lane = rsShusso.Fields(iTeiban).Value().toInt();
    // Keeps the array index within the six lanes.
    if (lane < 1 || lane > 6) continue;
    Race.SenshuID[static_cast<size_t>(lane - 1)] =
        static_cast<qint16>(rsShusso.Fields(iSenshu).Value().toInt());
    Race.MotorNumber[static_cast<size_t>(lane - 1)] =
        static_cast<qint16>(rsShusso.Fields(iMotor).Value().toInt());
  }

  // Both walks read the lane numbers filled just above, as parameters and to find the lane of a
  // row.
  GetSenshuSeiseki(Race, Facts, qdfSenshuSeiseki_);
  GetMotorSeiseki(Race, Facts, qdfMotorSeiseki_);
  SetKibetsuTerms(Race, lngRaceID, Facts.Shonichi);
}

// Can be called repeatedly and before any Load: the variables are set back to nothing after
// closing, and a record set that is nothing is not closed again.
void RaceFormData::CloseRace() {
  if (!rsRace.IsNothing()) rsRace.Close();
  if (!rsShusso.IsNothing()) rsShusso.Close();
  rsRace = vt::Recordset();
  rsShusso = vt::Recordset();
}

// Closes the record sets before the queries they were opened from. Afterwards Open is needed
// before the next Load.
void RaceFormData::Close() {
  CloseRace();
  // The loop goes over pointers so that the members themselves are closed and reset, not copies.
  for (vt::QueryDef* q : {&qdfRace_, &qdfShusso_, &qdfSenshuSeiseki_, &qdfMotorSeiseki_}) {
    if (!q->IsNothing()) q->Close();
    *q = vt::QueryDef();
  }
}

}  // namespace sinbun
