/*
 * Reads one race's entrants and their earlier races in the meeting from the database into a
 * SetukanState. ClearData comes first, then LoadSenshu, whose registration numbers become
 * parameters of the query in LoadSetukanData and the key that gives a result row its boat. An
 * accepted row is copied into a slot by ReadRace, if its day has one, and added to the sums and
 * counts by Tally. Queries close themselves when a loader ends, whether it returns or throws.
 */
#include "results/setukandata.h"

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "platform/dbengine.h"
#include "platform/vbconvert.h"

namespace setukan {

namespace {

using namespace Qt::StringLiterals;

// Comparisons of a stored value: a Null (or any value that is not a
// number) is false with every number.
bool Has(const vt::Variant& v) { return v.isNumeric(); }
bool Above(const vt::Variant& v, double n) { return Has(v) && v.toDouble() > n; }
bool AtLeast(const vt::Variant& v, double n) { return Has(v) && v.toDouble() >= n; }
bool Equal(const vt::Variant& a, const vt::Variant& b) {
  return Has(a) && Has(b) && a.toDouble() == b.toDouble();
}

// A 16-bit sum; beyond its range ErrOverflow.
void Add(qint16& sum, const vt::Variant& v) { sum = vt::CInt(static_cast<double>(sum) + v.toDouble()); }
void Count(qint16& n) { n = vt::CInt(static_cast<double>(n) + 1); }

// A stored code of 0 or more, else 0.
quint8 Code(const vt::Variant& v) { return AtLeast(v, 0) ? vt::CByte(v) : 0; }

// Holds a query and its recordset for one scope and closes the recordset before the query that
// opened it, also when an exception passes through.
struct OpenQuery {
  vt::QueryDef qdf;
  vt::Recordset rs;
  ~OpenQuery() {
    try {
      if (!rs.IsNothing()) rs.Close();
      if (!qdf.IsNothing()) qdf.Close();
    } catch (...) {  // closing on the way out never raises further
    }
  }
};

// The order matters: a column's index here is its index in SetukanRace::Buhin, and the history
// grid puts index 0 in column 15 and index 7 in column 22.
const QString kBuhin[8] = {u"ピストンリング"_s, u"ピストン"_s,     u"シリンダ"_s, u"クランクシャフト"_s,
                           u"ギアケース"_s,     u"キャブレター"_s, u"電気一式"_s, u"キャリアボデー"_s};

// The entrant's 人気: the row's own, or else the rank of the boat's final
// 単勝 odds.
vt::Variant NinkiOf(const vt::Recordset& rs, const finalodds::WinPopularity& ninki) {
  const auto f = [&rs](const QString& name) { return rs.Fields(name).Value(); };
  return ninki.Ninki(f(u"人気"_s), static_cast<qint32>(f(u"レースＩＤ"_s).toInt64()), f(u"艇番"_s));
}

// Codes kept as bytes through Code fall back to 0 when Null or negative, while results stay
// variants so that a Null remains distinct from a real 0.
SetukanRace ReadRace(const vt::Recordset& rs, bool blnYosoRule, const finalodds::WinPopularity& ninki) {
  const auto f = [&rs](const QString& name) { return rs.Fields(name).Value(); };
  SetukanRace r;
  r.RNumber = vt::CByte(f(u"競走番号"_s));
  r.Teiban = vt::CByte(f(u"艇番"_s));
  const vt::Variant name = f(u"競走名"_s);
  r.KyosoName = name.isNull() ? QString() : name.toString();
  r.KyosoShubetu = Code(f(u"競走種別コード"_s));
  r.ShinnyuKotei = vt::CBool(f(u"進入固定"_s).isNull() ? vt::Variant(false) : f(u"進入固定"_s));
  r.Course = f(u"進入コース"_s);
  r.ST = f(u"Ｓタイミング"_s);
  r.SJuni = f(u"Ｓ順位"_s);
  r.TenjiTime = f(u"展示タイム"_s);
  r.TenjiJuni = f(u"展示タイム順位"_s);
  r.RaceTime = f(u"レースタイム"_s);
  r.Kimarite = f(u"決まり手コード"_s);
  r.Ninki = NinkiOf(rs, ninki);
  r.Taiju = f(u"体重"_s);
  r.TaijuChosei = f(u"体重調整"_s);
  r.Tilt = f(u"チルト"_s);
  r.MotorNumber = Code(f(u"モーター番号"_s));
  r.BoatNumber = Code(f(u"ボート番号"_s));
  r.Propeller = Code(f(u"プロペラ"_s));
  for (size_t j = 0; j < 8; ++j) r.Buhin[j] = Code(f(kBuhin[j]));
  r.Chakujun = f(u"着順"_s);
  r.ChakujunShosai = f(u"着順詳細"_s);
  const vt::Variant ichi = f(u"予想進入位置"_s);
  const vt::Variant input = f(u"Ｓ展示入力"_s);
  // The predicted position is kept only with a value above 0, the exhibition input flag set and
  // rule 2 in force; otherwise YosoIchi stays Null.
  if (Above(ichi, 0) && !input.isNull() && input.toBool() && blnYosoRule) r.YosoIchi = ichi;
  return r;
}

// Adds one race to the sums and counts. The averages have their own counts, so a race without a
// start timing, say, leaves that average alone instead of entering it as 0.
void Tally(SetukanSenshu& s, const vt::Recordset& rs, const finalodds::WinPopularity& popularity) {
  const auto f = [&rs](const QString& name) { return rs.Fields(name).Value(); };
  const vt::Variant ten = f(u"選手着順点"_s);
  const vt::Variant chakujun = f(u"着順"_s);
  if (AtLeast(ten, 0)) {
    Count(s.ShussoKaisu);
    Add(s.ChakujunTenGokei, ten);
  }
  // Places 1 to 3 go to elements 0 to 2, so a 2nd place raises ChakuKaisu[1]. Anything else goes
  // to element 3, but only when the row has points: a Null place without points is not counted at
  // all.
  if (AtLeast(chakujun, 1) && !Above(chakujun, 3)) {
    Count(s.ChakuKaisu[static_cast<size_t>(chakujun.toInt() - 1)]);
  } else if (AtLeast(ten, 0)) {
    Count(s.ChakuKaisu[3]);
  }
  const vt::Variant course = f(u"進入コース"_s);
  if (Above(course, 0)) {
    Add(s.CourseGokei, course);
    Count(s.CourseKaisu);
  }
  const vt::Variant st = f(u"Ｓタイミング"_s);
  // Flying starts are negative and would pull the average down, so they stay out, as do rows with
  // a place code above 12. A Null place does not keep the timing out.
  if (AtLeast(st, 0) && (chakujun.isNull() || !Above(chakujun, 12))) {
    Add(s.STGokei, st);
    Count(s.STKaisu);
  }
  const vt::Variant sjuni = f(u"Ｓ順位"_s);
  if (Above(sjuni, 0)) {
    Add(s.SJuniGokei, sjuni);
    Count(s.SJuniKaisu);
  }
  const vt::Variant tenjiJuni = f(u"展示タイム順位"_s);
  if (Above(tenjiJuni, 0)) {
    Add(s.TenjiTimeGokei, f(u"展示タイム"_s));
    Count(s.TenjiTimeKaisu);
    Add(s.TenjiJuniGokei, tenjiJuni);
    Count(s.TenjiJuniKaisu);
  }
  const vt::Variant ninki = NinkiOf(rs, popularity);
  if (Above(ninki, 0)) {
    Add(s.NinkiGokei, ninki);
    Count(s.NinkiKaisu);
  }
  const vt::Variant time = f(u"レースタイム"_s);
  // BestTime starts at 32767, so the first 1800 race with a time above 1000 sets it and later ones
  // replace it only when lower.
  if (Equal(f(u"距離"_s), 1800) && Above(time, 1000) && time.toDouble() < s.BestTime) {
    s.BestTime = vt::CInt(time);
  }
}

}  // namespace

void ClearData(SetukanState& state) {
  // Whatever is not copied here is reset, the meeting day included; a new field that must survive
  // has to be added to the copies.
  SetukanState fresh;
  fresh.CurrentRaceID = state.CurrentRaceID;
  fresh.RaceJyo = state.RaceJyo;
  fresh.ChangeMotor = state.ChangeMotor;
  fresh.ChangeBoat = state.ChangeBoat;
  state = std::move(fresh);
}

void LoadSenshu(SetukanState& state) {
  OpenQuery q;
  q.qdf = basData::RaceDatabase.QueryDefs(u"Ｑ出走表"_s);
  q.qdf.Parameters(u"RaceID"_s) = state.CurrentRaceID;
  q.rs = q.qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
  while (!q.rs.Eof()) {
    const auto f = [&q](const QString& name) { return q.rs.Fields(name).Value(); };
    const int b = vt::CInt(f(u"艇番"_s));
    if (b >= 1 && b <= 6) {
      const size_t i = static_cast<size_t>(b - 1);
      const qint16 toroku = vt::CInt(f(u"登録番号"_s));
      state.TorokuBango[i] = toroku;
      SetukanShusso& s = state.Shusso[i];
      s.MotorNumber = Code(f(u"モーター番号"_s));
      s.BoatNumber = Code(f(u"ボート番号"_s));
      s.SankaBi = Code(f(u"開催参加日"_s));
      state.Mark[i] = f(u"マーク"_s);
      state.Seibetu[i] = f(u"性別コード"_s);
      const vt::Variant name = f(u"名前"_s);
      if (name.isNull()) {
        state.SenshuName[i] = QString::number(toroku);
      } else {
        s.SenshuID = toroku;
        state.SenshuName[i] = name.toString();
      }
    }
    q.rs.MoveNext();
  }
}

void LoadSetukanData(SetukanState& state, qint32 lngUseDatabase) {
  OpenQuery kaisai;
  kaisai.qdf = basData::RaceDatabase.QueryDefs(u"Ｑ開催"_s);
  kaisai.qdf.Parameters(u"KaisaiDate"_s) = vt::Variant::Date(basFunction::RaceIDDate(state.CurrentRaceID));
  kaisai.qdf.Parameters(u"Jyo"_s) = basFunction::RaceIDJyo(state.CurrentRaceID);
  kaisai.rs = kaisai.qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
  const auto k = [&kaisai](const QString& name) { return kaisai.rs.Fields(name).Value(); };
  state.Shonichi = vt::CDate(k(u"初日"_s));
  state.Nitiji = vt::CInt(k(u"日次"_s));
  const vt::Variant raceDay = k(u"日付"_s);
  const vt::Variant raceNitiji = k(u"日次"_s);
  const bool blnYosoRule = Equal(k(u"Ｓ展示ルール"_s), 2);

  OpenQuery q;
  q.qdf = basData::RaceDatabase.QueryDefs(u"Ｑ今節成績"_s);
  q.qdf.Parameters(u"RaceID"_s) = state.CurrentRaceID;
  q.qdf.Parameters(u"KaisaiID"_s) = k(u"開催ＩＤ"_s);
  q.qdf.Parameters(u"FirstRaceID"_s) = basFunction::GetRaceIDFrom(state.Shonichi);
  for (size_t i = 0; i < 6; ++i) {
    q.qdf.Parameters(u"SenshuID"_s + QString::number(i + 1)) = state.TorokuBango[i];
  }
  q.rs = q.qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
  // The meeting's races up to the race day, for the 人気 their rows lack.
  const finalodds::WinPopularity ninki =
      finalodds::WinPopularity::Load(basData::RaceDatabase, basFunction::GetRaceIDFrom(state.Shonichi),
                                     basFunction::GetRaceIDTo(basFunction::RaceIDDate(state.CurrentRaceID)));

  // Running state over rows grouped by racer: g is the racer, b the boat index (6 for no match), h
  // and v the day number and date of the last accepted row.
  qint32 g = 0;
  size_t b = 6;  // none
  vt::Variant h{vt::null};
  vt::Variant v{vt::null};
  for (; !q.rs.Eof(); q.rs.MoveNext()) {
    const auto f = [&q](const QString& name) { return q.rs.Fields(name).Value(); };
    const qint32 toroku = vt::CLng(f(u"登録番号"_s));
    if (toroku != g) {
      b = 6;
      for (size_t i = 0; i < 6; ++i) {
        if (state.TorokuBango[i] == toroku) {
          b = i;
          break;
        }
      }
      g = toroku;
      // For a racer's first row the race day itself stands in for the row before.
      h = raceNitiji;
      v = raceDay;
    }
    const vt::Variant day = f(u"日付"_s);
    const vt::Variant nitiji = f(u"日次"_s);
    const vt::Variant seiseki = f(u"競走成績"_s);
    const bool blnToday = Equal(day, raceDay);
    const bool blnSeiseki = !seiseki.isNull() && seiseki.toBool();
    const bool blnA = blnToday || blnSeiseki;
    // Drops an older date that carries the same day number as the last accepted row. After day 3
    // on the 12th, a day 3 on the 11th is skipped, and since continue leaves h and v unchanged, so
    // are the further rows of the 11th.
    const bool blnB = Has(day) && Has(v) && day.toDouble() < v.toDouble() && Equal(nitiji, h);
    if (!blnA || blnB || b >= 6) continue;
    {
      SetukanSenshu& senshu = state.Senshu[b];
      SetukanShusso& shusso = state.Shusso[b];
      // Rows come newest first: a day's later race takes the day's first
      // slot and moves on to the second when the earlier race arrives. A
      // race beyond the last slot is only tallied.
      const int s = Has(nitiji) ? (nitiji.toInt() - 1) * 2 + 1 : 0;
      const bool blnSlot = s >= 1 && s <= kSlots;
      // Day 3 gives s = 5 and index 4. With s = 0 the index wraps to a huge value, so it may be
      // used only behind blnSlot.
      const size_t i = static_cast<size_t>(s - 1);
      if (blnSlot && senshu.Race[i].RNumber != 0 && s + 1 <= kSlots) {
        senshu.Race[i + 1] = senshu.Race[i];
        shusso.SeisekiRaceID[i + 1] = shusso.SeisekiRaceID[i];
      }
      if (!(blnToday && lngUseDatabase == 2)) {
        if (blnSlot) {
          senshu.Race[i] = ReadRace(q.rs, blnYosoRule, ninki);
          shusso.SeisekiRaceID[i] = blnSeiseki ? vt::CLng(f(u"レースＩＤ"_s)) : 0;
        }
        Tally(senshu, q.rs, ninki);
      }
    }
    h = nitiji;
    v = day;
  }
}

}  // namespace setukan
