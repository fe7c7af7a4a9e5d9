/*
 * Loads the pre-race data of one race, takes the six boats' entered cells and writes everything
 * that follows from them back to the database. OpenInputData opens the race and entrant
 * recordsets, LoadInputData fills boats_ from them, and the caller may then change the Senshu and
 * Zenhan records before Save. Save runs its steps in one transaction, passing results on through
 * boats_, shinnyu_ and calc_, so the order of the steps matters. The recordsets stay open from
 * opening until closing, because Save edits the same ones that were read.
 */
#include "prerace/inputdata.h"

#include <QLocale>
#include <utility>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/konsetu.h"
#include "data/racedaystatus.h"
#include "data/racertotals.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/basYosoCourse.h"
#include "prerace/inputpoints.h"

using namespace Qt::StringLiterals;

namespace prerace {

namespace {

// Finish codes that CalcZenhanData treats specially: kF moves FKaisu, kL1 moves LKaisu, and codes
// from kK0 upwards can set the absence flag of the earlier race.
constexpr int kF = 13, kL1 = 15, kK0 = 16;

const QString kBuhinColumns[kBuhinCount] = {u"ピストンリング"_s,   u"ピストン"_s,      u"シリンダ"_s,
                                            u"クランクシャフト"_s, u"ギアケース"_s,    u"キャブレター"_s,
                                            u"電気一式"_s,         u"キャリアボデー"_s};

NullInt Num(const vt::Recordset& rs, const QString& field) {
  return rs.Fields(field).Value().toNullableInt();
}

// A rounded figure as a stored whole number; null stays null.
NullInt Whole(const vt::Nullable<double>& value) {
  const vt::Nullable<double> r = basFunction::RoundOff(value);
  if (r.isNull()) return vt::null;
  return static_cast<qint32>(r.value());
}

// A byte counter moved by `delta`: ErrOverflow outside 0..255.
quint8 Count(quint8 n, int delta) { return vt::CByte(vt::Variant(static_cast<int>(n) + delta)); }

// The column of a course or frame named by its kanji numeral: "一コース勝率".
QString CourseColumn(int c, const QString& rest) {
  return basFunction::GetKanjiNumber(static_cast<qint16>(c)) + rest;
}

// The value of course c (1..6) of a per-course array; null without a course.
NullInt OfCourse(const std::array<NullInt, 6>& values, const NullInt& c) {
  if (c.isNull()) return vt::null;
  if (!(c >= 1 && c <= 6)) vt::RaiseSubscript();
  return values[static_cast<size_t>(c.value() - 1)];
}

}  // namespace

bool IsTenjiTimeText(const QString& strText) {
  // An empty text passes, and so does zero, which CalcZenhanData stores as null like any time that
  // is not above zero.
  if (strText.isEmpty()) return true;
  bool ok = false;
  // The C locale keeps the decimal point a "." whatever the system settings are. Comparing as
  // float makes the limits inclusive, since "5.8" parses to the same value as 5.8f; "6.85" passes
  // and "5.79" does not. A text of blanks only is refused, because nothing is left to parse after
  // trimming.
  const float value = QLocale::c().toFloat(strText.trimmed(), &ok);
  return ok && (value == 0.0f || (value >= 5.8f && value <= 9.99f));
}

InputData::InputData(vt::Database db) : db_(db.IsNothing() ? basData::RaceDatabase : db) {}

InputData::~InputData() { CloseInputData(); }

InputData::Boat& InputData::At(int intTeiban) {
  // Boats are numbered from 1 here and in the callers, while boats_ counts from 0. A frame number
  // outside 1..6 raises the subscript error instead of reading past the array.
  if (intTeiban < 1 || intTeiban > 6) vt::RaiseSubscript();
  return boats_[static_cast<size_t>(intTeiban - 1)];
}
const InputData::Boat& InputData::At(int intTeiban) const {
  if (intTeiban < 1 || intTeiban > 6) vt::RaiseSubscript();
  return boats_[static_cast<size_t>(intTeiban - 1)];
}

const InputRow& InputData::Row(int intTeiban) const { return At(intTeiban).row; }
InputSenshu& InputData::Senshu(int intTeiban) { return At(intTeiban).senshu; }
InputZenhan& InputData::Zenhan(int intTeiban) { return At(intTeiban).zenhan; }
qint16 InputData::SenshuID(int intTeiban) const { return At(intTeiban).SenshuID; }
const vt::Nullable<int>& InputData::YosoIchi(int intTeiban) const { return At(intTeiban).YosoIchi; }

// ------------------------------------------------------------------ opening

void InputData::OpenInputData(qint32 lngRaceID) {
  // An object can be opened again for another race: what is still open is closed first, and the
  // race fields and conditions start afresh. boats_ is reset only by LoadInputData, which
  // therefore has to follow.
  CloseInputData();
  lngRaceID_ = lngRaceID;
  race_ = {};
  conditions_ = RaceConditions{};
  try {
    // Has to be known before the entrant query is picked below. LoadInputData uses the same flag
    // to decide whether the figures are read.
    race_.Kakutei = basData::IsKakuteiDay(db_, basFunction::RaceIDDate(lngRaceID));
    qdfRace_ = db_.QueryDefs(u"Ｑ開催＆レース"_s);
    qdfRace_.Parameters(u"RaceID"_s) = lngRaceID;
    rsRace_ = qdfRace_.OpenRecordset(vt::RecordsetType::Dynaset);
    race_.Hizuke = vt::CDate(rsRace_.Fields(u"日付"_s).Value());
    race_.Jyo = vt::CByte(rsRace_.Fields(u"場コード"_s).Value());
    race_.Shonichi = vt::CDate(rsRace_.Fields(u"初日"_s).Value());
    race_.STenjiRule = vt::CInt(rsRace_.Fields(u"Ｓ展示ルール"_s).Value());
    race_.Grade = rsRace_.Fields(u"Ｒグレードコード"_s).Value();
    race_.ShinnyuKotei = rsRace_.Fields(u"進入固定"_s).Value().toBool();
    race_.Seiseki = rsRace_.Fields(u"競走成績"_s).Value().toBool();

    qdfSenshu_ = db_.QueryDefs(race_.Kakutei ? u"Ｑ直前データ表示"_s : u"Ｑ直前データ入力"_s);
    qdfSenshu_.Parameters(u"RaceID"_s) = lngRaceID;
    rsSenshu_ = qdfSenshu_.OpenRecordset(vt::RecordsetType::Dynaset);
    // Only the definition is fetched here; OpenZenhan sets its parameters and opens it for one
    // racer at a time.
    qdfZenhan_ = db_.QueryDefs(u"Ｑ前半成績入力"_s);
  } catch (...) {
    // A failure half way leaves nothing open, and the original exception goes on to the caller.
    CloseInputData();
    throw;
  }
}

void InputData::CloseInputData() {
  // Recordsets are closed before the queries they were opened from. Each handle is tested and then
  // emptied, so calling this twice, or after a partial opening, does no harm.
  for (vt::Recordset* rs : {&rsRace_, &rsSenshu_}) {
    if (!rs->IsNothing()) rs->Close();
    *rs = vt::Recordset();
  }
  for (vt::QueryDef* q : {&qdfRace_, &qdfSenshu_, &qdfZenhan_}) {
    if (!q->IsNothing()) q->Close();
    *q = vt::QueryDef();
  }
}

vt::Recordset InputData::OpenZenhan(qint16 intSenshuID) {
  // The integer division clears the last two digits of the race ID. For race 345607 the range runs
  // from 345600 to 345606, so the race itself is left out.
  qdfZenhan_.Parameters(u"RaceIDFrom"_s) = lngRaceID_ / 100 * 100;
  qdfZenhan_.Parameters(u"RaceIDTo"_s) = lngRaceID_ - 1;
  qdfZenhan_.Parameters(u"SenshuID"_s) = intSenshuID;
  return qdfZenhan_.OpenRecordset(vt::RecordsetType::Dynaset);
}

// ------------------------------------------------------------------ loading

void InputData::LoadInputData() {
  // Starting from empty boats matters: a frame without a row in the recordset keeps blnEntrant
  // false, and the calculations later treat it as not taking part.
  boats_ = {};
  vt::Recordset& rs = rsSenshu_;
  const bool blnInput = !race_.Kakutei;
  while (!rs.Eof()) {
    Boat& boat = At(vt::CInt(rs.Fields(u"艇番"_s).Value()));
    InputRow& row = boat.row;
    row.blnEntrant = true;
    boat.SenshuID = vt::CInt(rs.Fields(u"登録番号"_s).Value());

    const vt::Variant name = rs.Fields(u"名前"_s).Value();
    if (name.isNull()) {
      // Without a name the registration number is shown instead, and the two colours keep their
      // defaults because they are read only along with a name.
      row.strName = QString::number(boat.SenshuID);
    } else {
      row.strName = name.toString();
      row.lngNameBack = basData::GetMarkColor(rs.Fields(u"マーク"_s).Value().toInt());
      row.lngNameFore = basData::GetSeibetuColor(rs.Fields(u"性別コード"_s).Value().toInt());
    }
    row.cells.Ketsujo = vt::CBool(rs.Fields(u"欠場"_s).Value());
    row.cells.STenjiCourse = Num(rs, u"Ｓ展示コース"_s).valueOr(0);
    const NullInt tenji = Num(rs, u"展示タイム"_s);
    // The time is stored in hundredths: 685 becomes 6.85 in the cell and "6.85" as text. A null
    // leaves both at their defaults.
    if (!tenji.isNull()) {
      row.cells.TenjiTime = tenji.value() / 100.0;
      row.strTenjiTime = vt::Format(row.cells.TenjiTime, u"0.00"_s);
    }

    vt::Recordset zenhan = OpenZenhan(boat.SenshuID);
    // Only the first record is used. blnZenhan and the nonzero RaceID read with it mark that the
    // boat has an earlier race to edit.
    if (!zenhan.Eof()) {
      row.blnZenhan = true;
      row.cells.Zenhan = Num(zenhan, u"着順"_s).valueOr(0);
      LoadZenhanData(boat.zenhan, zenhan);
    }
    zenhan.Close();

    LoadSenshuInput(boat, rs);
    boat.YosoIchi = Num(rs, u"予想進入位置"_s);
    // On a day reported as Kakutei another query is open, and the figures stay as the reset left
    // them.
    if (blnInput) LoadFigures(boat.figures, rs);
    rs.MoveNext();
  }
}

void InputData::LoadSenshuInput(Boat& boat, const vt::Recordset& rs) {
  // Absence, exhibition course and exhibition time are not taken over into this record;
  // CalcZenhanData sets them from the cells when saving. The counters read here are the starting
  // values that it moves up or down.
  InputSenshu& s = boat.senshu;
  s.Taiju = Num(rs, u"体重"_s);
  s.TaijuChosei = Num(rs, u"体重調整"_s);
  s.FKaisu = vt::CByte(rs.Fields(u"Ｆ回数"_s).Value());
  s.LKaisu = vt::CByte(rs.Fields(u"Ｌ回数"_s).Value());
  s.JikoTenGokei = Num(rs, u"事故点合計"_s);
  s.JikoTenShusso = vt::CByte(rs.Fields(u"事故点出走回数"_s).Value());
  s.KonkiShusso = vt::CByte(rs.Fields(u"今期出走回数"_s).Value());
  s.STenjiST = Num(rs, u"Ｓ展示Ｓタイミング"_s);
  s.Tilt = Num(rs, u"チルト"_s);
  s.Propeller = Num(rs, u"プロペラ"_s);
  for (int k = 0; k < kBuhinCount; ++k) s.Parts[static_cast<size_t>(k)] = Num(rs, kBuhinColumns[k]);
}

void InputData::LoadZenhanData(InputZenhan& z, const vt::Recordset& rs) {
  // A RaceID of 0 means "no earlier race" to CalcZenhanData and SaveZenhanData, which skip such a
  // boat.
  z.RaceID = vt::CLng(rs.Fields(u"レースＩＤ"_s).Value());
  z.Teiban = Num(rs, u"艇番"_s);
  z.Taiju = Num(rs, u"体重"_s);
  z.TaijuChosei = Num(rs, u"体重調整"_s);
  z.FKaisu = vt::CByte(rs.Fields(u"Ｆ回数"_s).Value());
  z.TenjiTime = Num(rs, u"展示タイム"_s);
  z.TenjiJuni = Num(rs, u"展示タイム順位"_s);
  z.Tilt = Num(rs, u"チルト"_s);
  z.Ketsujo = vt::CBool(rs.Fields(u"欠場"_s).Value());
  // The old finish, accident points and finish points are needed as they were stored, since
  // CalcZenhanData works out by how much the racer's counters change from them.
  z.Chakujun = Num(rs, u"着順"_s);
  z.ChakujunShosai = Num(rs, u"着順詳細"_s);
  z.Ihan = Num(rs, u"違反"_s);
  z.ShinnyuCourse = Num(rs, u"進入コース"_s);
  z.STiming = Num(rs, u"Ｓタイミング"_s);
  z.SJuni = Num(rs, u"Ｓ順位"_s);
  z.RaceTime = Num(rs, u"レースタイム"_s);
  z.Kimarite = Num(rs, u"決まり手コード"_s);
  z.SenshuChakuTen = Num(rs, u"選手着順点"_s);
  z.JikoTen = Num(rs, u"事故点"_s);
  z.Propeller = Num(rs, u"プロペラ"_s);
  for (int k = 0; k < kBuhinCount; ++k) z.Parts[static_cast<size_t>(k)] = Num(rs, kBuhinColumns[k]);
}

void InputData::LoadFigures(Figures& f, const vt::Recordset& rs) {
  f.HeikinShinnyu = Num(rs, u"平均進入コース"_s);
  f.NoryokuShisu = Num(rs, u"能力指数"_s);
  for (int c = 1; c <= 6; ++c) {
    const size_t i = static_cast<size_t>(c - 1);
    // The six figures of each kind sit in columns that differ only in the leading kanji numeral,
    // so course or frame c lands at index c - 1.
    f.WakuShinnyu[i] = Num(rs, CourseColumn(c, u"号艇平均進入コース"_s));
    f.CourseShoritsu[i] = Num(rs, CourseColumn(c, u"コース勝率"_s));
    f.CourseShusso[i] = Num(rs, CourseColumn(c, u"コース出走回数"_s));
  }
  // The indicators that the entrant row carries: 1..8 and 11..17.
  for (int k = 1; k <= basCalcData::kIndicatorCount; ++k) {
    // Numbers 9, 10 and 18 to 23 are left out because they depend on what is entered; SetCalcData
    // supplies them.
    if ((k >= 1 && k <= 8) || (k >= 11 && k <= 17)) {
      f.Indicator[static_cast<size_t>(k - 1)] = Num(rs, basCalcData::GetIndicator(k).name.toString());
    }
  }
}

void InputData::ClearFetchedData() {
  // The racer's counters and the earlier race's finish, finish points and accident points are left
  // alone. CalcZenhanData still has to subtract the old contribution from them, so clearing those
  // here would distort the totals.
  for (Boat& boat : boats_) {
    InputSenshu& s = boat.senshu;
    for (NullInt* v : {&s.Taiju, &s.TaijuChosei, &s.STenjiST, &s.Tilt, &s.Propeller}) v->setNull();
    for (NullInt& p : s.Parts) p.setNull();
    InputZenhan& z = boat.zenhan;
    for (NullInt* v : {&z.Taiju, &z.TaijuChosei, &z.TenjiTime, &z.TenjiJuni, &z.Tilt, &z.ChakujunShosai,
                       &z.ShinnyuCourse, &z.STiming, &z.SJuni, &z.RaceTime, &z.Kimarite, &z.Propeller}) {
      v->setNull();
    }
    for (NullInt& p : z.Parts) p.setNull();
    z.Ketsujo = false;
  }
  conditions_ = RaceConditions{};
}

// ------------------------------------------------------------------ the save

void InputData::Save(const std::array<InputCells, 6>& cells) {
  // CalcZenhanData changes the racers' counters in place. This copy lets a failed save be repeated
  // without counting the same change twice.
  const std::array<Boat, 6> before = boats_;
  db_.BeginTrans();
  try {
    CalcZenhanData(cells);
    // Has to come before CalcKonsetuData, whose query covers the races up to the one before this,
    // including the rows just written.
    SaveZenhanData();
    CalcKonsetuData();
    SetShinnyuData();
    // SetCourseSeiseki needs the predicted course from here to pick each boat's course figures,
    // and SetCalcData in turn needs those figures as indicators.
    basYosoCourse::YosoCourse(shinnyu_, shinnyuRace_);
    SetCourseSeiseki();
    SetCalcData();
    basCalcData::CalcRaceData(calcRace_, calc_);
    basCalcData::CalcRankData(calc_);
    SaveRaceInput();
    SaveSenshuInput();
    // The racers' totals of the day written are to be made again (by the
    // next import; the ranking reads the day from the entrants till then).
    // The earlier races written are of the same venue-day (OpenZenhan).
    const double day = basFunction::RaceIDDate(lngRaceID_);
    racertotals::Forget(db_, day, day);
    db_.CommitTrans();
  } catch (...) {
    // Taken before the rollback, as a second exception there would otherwise hide the cause.
    const vt::VbError error = vt::CurrentError();
    try {
      db_.Rollback();
    } catch (...) {
      // The first failure is the one to report.
    }
    // shinnyu_, calc_ and blnSTenjiInput_ need no restoring, since the next save builds them
    // again.
    boats_ = before;
    throw error;
  }
}

void InputData::CalcZenhanData(const std::array<InputCells, 6>& cells) {
  bool blnSTenji = false;
  for (int i = 1; i <= 6; ++i) {
    const InputCells& cell = cells[static_cast<size_t>(i - 1)];
    Boat& boat = At(i);
    InputSenshu& s = boat.senshu;
    s.Ketsujo = cell.Ketsujo;
    // One entered course is enough to mark the whole race as having exhibition courses. Course 0
    // is stored as null.
    if (cell.STenjiCourse > 0) {
      s.STenjiCourse = cell.STenjiCourse;
      blnSTenji = true;
    } else {
      s.STenjiCourse = vt::null;
    }
    // In binary floating point 8.20 * 100 can come out just below 820, and a plain cast would lose
    // a hundredth. Whole rounds before it casts.
    s.TenjiTime = cell.TenjiTime > 0 ? Whole(cell.TenjiTime * 100) : NullInt(vt::null);
    if (boat.zenhan.RaceID == 0) continue;

    // The earlier race: Z as loaded (its old values), the new finish code c.
    InputZenhan& z = boat.zenhan;
    const double datRace = race_.Hizuke;
    const int intGrade = vt::CInt(race_.Grade);
    const NullInt c = cell.Zenhan > 0 ? NullInt(cell.Zenhan) : NullInt(vt::null);
    const NullInt P = GetSenshuChakujunTen(datRace, intGrade, c);
    // The start count moves only when points appear or disappear. A change from one finish with
    // points to another leaves it as it is.
    if (!P.isNull() && z.SenshuChakuTen.isNull()) s.KonkiShusso = Count(s.KonkiShusso, 1);
    if (P.isNull() && !z.SenshuChakuTen.isNull()) s.KonkiShusso = Count(s.KonkiShusso, -1);
    // Out goes what the earlier race added before: its stored accident
    // points, or for a row without them what its finish code gives.
    const NullInt A0 = !z.JikoTen.isNull() ? z.JikoTen : GetJikoTen(datRace, z.Chakujun, vt::null, z.FKaisu);
    // With a total of 20, old points of 2 and new points of 10, the total becomes 20 - 2 + 10 =
    // 28.
    if (!A0.isNull()) s.JikoTenGokei = s.JikoTenGokei - A0;
    const NullInt A1 = GetJikoTen(datRace, c, vt::null, z.FKaisu);
    if (!A1.isNull()) s.JikoTenGokei = s.JikoTenGokei + A1;
    if (!A1.isNull() && z.JikoTen.isNull()) s.JikoTenShusso = Count(s.JikoTenShusso, 1);
    if (A1.isNull() && !z.JikoTen.isNull()) s.JikoTenShusso = Count(s.JikoTenShusso, -1);
    // The counter rises when the finish becomes kF, falls when it was kF and no longer is, and
    // stays when both or neither are. Count raises an overflow below 0 or above 255, which makes
    // Save roll back.
    if (c == kF) {
      if (!(z.Chakujun == kF)) s.FKaisu = Count(s.FKaisu, 1);
    } else if (z.Chakujun == kF) {
      s.FKaisu = Count(s.FKaisu, -1);
    }
    if (c == kL1) {
      if (!(z.Chakujun == kL1)) s.LKaisu = Count(s.LKaisu, 1);
    } else if (z.Chakujun == kL1) {
      s.LKaisu = Count(s.LKaisu, -1);
    }
    // A detailed finish code takes precedence: when there is one, the absence flag already in the
    // record stands.
    if (z.ChakujunShosai.isNull()) z.Ketsujo = c >= kK0;
    // From here on the record holds the new values, so the old ones must not be needed below this
    // point. It also means that a second save takes its differences from this result and does not
    // add the same points again.
    z.Chakujun = c;
    z.SenshuChakuTen = P;
    z.MBChakuTen = GetMBChakujunTen(c);
    z.JikoTen = A1;
    z.NoryokuTen = GetNoryokuShisuTen(intGrade, c);
  }
  blnSTenjiInput_ = blnSTenji;
}

void InputData::SaveZenhanData() {
  for (Boat& boat : boats_) {
    const InputZenhan& z = boat.zenhan;
    if (z.RaceID == 0) continue;
    // The same query returned a row for this racer at loading, otherwise RaceID would be 0. The
    // first record is again the one meant.
    vt::Recordset rs = OpenZenhan(boat.SenshuID);
    rs.Edit();
    const std::pair<const char16_t*, const NullInt*> before[] = {
        {u"体重", &z.Taiju},           {u"体重調整", &z.TaijuChosei},
        {u"展示タイム", &z.TenjiTime}, {u"展示タイム順位", &z.TenjiJuni},
        {u"チルト", &z.Tilt},          {u"プロペラ", &z.Propeller}};
    for (const auto& [field, value] : before) rs.Fields(QString::fromUtf16(field)) = *value;
    for (int k = 0; k < kBuhinCount; ++k) rs.Fields(kBuhinColumns[k]) = z.Parts[static_cast<size_t>(k)];
    rs.Fields(u"欠場"_s) = z.Ketsujo;
    // ＭＢ着順点 and 能力指数点 are not read at loading; CalcZenhanData has just computed them from the new
    // finish.
    const std::pair<const char16_t*, const NullInt*> after[] = {{u"着順", &z.Chakujun},
                                                                {u"着順詳細", &z.ChakujunShosai},
                                                                {u"違反", &z.Ihan},
                                                                {u"進入コース", &z.ShinnyuCourse},
                                                                {u"Ｓタイミング", &z.STiming},
                                                                {u"Ｓ順位", &z.SJuni},
                                                                {u"レースタイム", &z.RaceTime},
                                                                {u"決まり手コード", &z.Kimarite},
                                                                {u"選手着順点", &z.SenshuChakuTen},
                                                                {u"ＭＢ着順点", &z.MBChakuTen},
                                                                {u"事故点", &z.JikoTen},
                                                                {u"能力指数点", &z.NoryokuTen}};
    for (const auto& [field, value] : after) rs.Fields(QString::fromUtf16(field)) = *value;
    rs.Update();
    rs.Close();
  }
}

void InputData::CalcKonsetuData() {
  using konsetu::KonsetuRow;
  std::array<NullInt, 6> times{};
  std::array<bool, 6> absent{};
  for (int i = 1; i <= 6; ++i) {
    times[static_cast<size_t>(i - 1)] = At(i).senshu.TenjiTime;
    absent[static_cast<size_t>(i - 1)] = At(i).senshu.Ketsujo;
  }
  const std::array<NullInt, 6> rank = konsetu::TenjiRanks(times, absent);
  // All six boats get their starting figures first, because a racer without a row in the query
  // below is not visited again.
  for (int i = 1; i <= 6; ++i) konsetu::SetKonsetuStart(At(i).senshu, rank[static_cast<size_t>(i - 1)]);

  vt::QueryDef q = db_.QueryDefs(u"Ｑ今節成績集計"_s);
  for (int i = 1; i <= 6; ++i) q.Parameters(u"SenshuID"_s + QString::number(i)) = At(i).SenshuID;
  // The range runs from the meeting's first day to the race before this one. This race's own
  // exhibition rank is not in it and is handed over separately as rank.
  q.Parameters(u"RaceIDFrom"_s) = basFunction::GetRaceIDFrom(race_.Shonichi);
  q.Parameters(u"RaceIDTo"_s) = lngRaceID_ - 1;
  q.Parameters(u"Jyo"_s) = race_.Jyo;
  vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::ForwardOnly);
  const int iSenshu = rs.RequireFieldIndex(u"登録番号"_s);
  const int iNiren = rs.RequireFieldIndex(u"２連回数"_s);
  const int iShoritsu = rs.RequireFieldIndex(u"勝率"_s);
  const int iShusso = rs.RequireFieldIndex(u"出走回数"_s);
  const int iST = rs.RequireFieldIndex(u"平均Ｓタイミング"_s);
  const int iSJuni = rs.RequireFieldIndex(u"平均Ｓ順位"_s);
  const int iSKaisu = rs.RequireFieldIndex(u"Ｓ回数"_s);
  const int iTenjiSum = rs.RequireFieldIndex(u"展示順位合計"_s);
  const int iTenjiKaisu = rs.RequireFieldIndex(u"展示回数"_s);
  while (!rs.Eof()) {
    const qint64 id = rs.Fields(iSenshu).Value().toInt64();
    int i = 1;
    while (i <= 6 && At(i).SenshuID != id) ++i;
    // i is 7 when none of the boats has this registration number, and the row is passed over.
    if (i <= 6) {
      KonsetuRow row;
      row.Niren = rs.Fields(iNiren).Value().toInt64();
      row.Shoritsu = rs.Fields(iShoritsu).Value().toNullableDouble();
      row.Shusso = rs.Fields(iShusso).Value().toInt64();
      row.ST = rs.Fields(iST).Value().toNullableDouble();
      row.SJuni = rs.Fields(iSJuni).Value().toNullableDouble();
      row.SKaisu = rs.Fields(iSKaisu).Value().toInt64();
      row.TenjiSum = rs.Fields(iTenjiSum).Value().toNullableDouble();
      row.TenjiKaisu = rs.Fields(iTenjiKaisu).Value().toInt64();
      konsetu::SetKonsetuFigures(At(i).senshu, row, rank[static_cast<size_t>(i - 1)]);
    }
    rs.MoveNext();
  }
  rs.Close();
  q.Close();
}

void InputData::SetShinnyuData() {
  shinnyuRace_.Hizuke = race_.Hizuke;
  shinnyuRace_.Jyo = race_.Jyo;
  shinnyuRace_.ShinnyuKotei = race_.ShinnyuKotei;
  shinnyuRace_.STenjiInput = blnSTenjiInput_;
  shinnyuRace_.STenjiRule = static_cast<quint8>(race_.STenjiRule);
  int k = 0;  // frames among the boats that take part
  for (int b = 1; b <= 6; ++b) {
    const Boat& boat = At(b);
    basYosoCourse::ShinnyuSenshu& s = shinnyu_[static_cast<size_t>(b - 1)];
    s = {};
    for (vt::Nullable<int>* v : {&s.HeikinShinnyu, &s.WakuShinnyu, &s.STenjiCourse, &s.NoryokuShisu,
                                 &s.ShinnyuShisu, &s.YosoCourse, &s.YosoIchi, &s.YosoCourseShoritsu,
                                 &s.YosoCourseShusso, &s.STenjiCourseShoritsu, &s.STenjiCourseShusso}) {
      v->setNull();
    }
    // A boat without an entrant row does not take part.
    if (!boat.row.blnEntrant) {
      s.Ketsujo = true;
      continue;
    }
    s.HeikinShinnyu = boat.figures.HeikinShinnyu;
    s.NoryokuShisu = boat.figures.NoryokuShisu;
    s.STenjiCourse = boat.senshu.STenjiCourse;
    s.Ketsujo = boat.senshu.Ketsujo;
    // An absent boat is not counted, nor is one without a course when others have one.
    if (!s.Ketsujo && !(blnSTenjiInput_ && s.STenjiCourse.isNull())) {
      ++k;
      // The index is the boat's place among those taking part, not its own frame. With boat 3
      // absent, boat 4 has k = 3 and takes its average for frame 3.
      s.WakuShinnyu = boat.figures.WakuShinnyu[static_cast<size_t>(k - 1)];
    }
    // Under rule 2 the entered courses are ordered within the start groups,
    // which are the loaded entry positions (a boat given neither group
    // starts in group 1, where its picture stands).
    if (race_.STenjiRule == 2 && blnSTenjiInput_ && !s.STenjiCourse.isNull()) {
      s.YosoIchi = boat.YosoIchi == 2 ? 2 : 1;
    }
  }
}

void InputData::SetCourseSeiseki() {
  for (int b = 1; b <= 6; ++b) {
    const Boat& boat = At(b);
    basYosoCourse::ShinnyuSenshu& s = shinnyu_[static_cast<size_t>(b - 1)];
    if (!boat.row.blnEntrant) continue;
    // Both pairs come from the boat's own record per course: a predicted course of 2 takes the
    // second entry. Without a course the figures are null, and a course outside 1..6 raises the
    // subscript error.
    s.YosoCourseShoritsu = OfCourse(boat.figures.CourseShoritsu, s.YosoCourse);
    s.YosoCourseShusso = OfCourse(boat.figures.CourseShusso, s.YosoCourse);
    s.STenjiCourseShoritsu = OfCourse(boat.figures.CourseShoritsu, s.STenjiCourse);
    s.STenjiCourseShusso = OfCourse(boat.figures.CourseShusso, s.STenjiCourse);
  }
}

void InputData::SetCalcData() {
  for (int b = 1; b <= 6; ++b) {
    const Boat& boat = At(b);
    basCalcData::CalcDataSenshu& calc = calc_[static_cast<size_t>(b - 1)];
    calc = {};
    for (basCalcData::CalcDataItem& item : calc.Item) {
      item.Value = vt::null;
      item.Juni = vt::null;
    }
    if (!boat.row.blnEntrant) {
      // A frame without an entrant goes into the calculation as absent, with null in its
      // indicators.
      calc.Ketsujo = true;
      continue;
    }
    for (int k = 1; k <= basCalcData::kIndicatorCount; ++k) {
      calc.At(k).Value = boat.figures.Indicator[static_cast<size_t>(k - 1)];
    }
    const basYosoCourse::ShinnyuSenshu& shinnyu = shinnyu_[static_cast<size_t>(b - 1)];
    const InputSenshu& s = boat.senshu;
    // These replace the entries that LoadFigures did not read. They must follow the copying loop
    // above, which would otherwise overwrite them.
    calc.At(9).Value = shinnyu.YosoCourseShoritsu;
    calc.At(10).Value = shinnyu.STenjiCourseShoritsu;
    calc.At(18).Value = s.KonsetuShoritsu;
    calc.At(19).Value = s.KonsetuNirenritsu;
    calc.At(20).Value = s.KonsetuST;
    calc.At(21).Value = s.KonsetuSJuni;
    calc.At(22).Value = s.KonsetuTenjiJuni;
    calc.At(23).Value = s.TenjiTime;
    calc.Ketsujo = s.Ketsujo;
  }
}

void InputData::SaveRaceInput() {
  rsRace_.Edit();
  rsRace_.Fields(u"Ｓ展示入力"_s) = blnSTenjiInput_;
  const RaceConditions& c = conditions_;
  for (const auto& [column, value] :
       {std::pair{u"天候コード", &c.Tenko}, std::pair{u"風位コード", &c.Fui}, std::pair{u"風速", &c.Fusoku},
        std::pair{u"波高", &c.Hako}, std::pair{u"気温", &c.Kion}, std::pair{u"水温", &c.Suion}}) {
    // A condition without a value is not written, so the race row keeps what it had.
    if (value->hasValue()) rsRace_.Fields(QString::fromUtf16(column)) = value->value();
  }
  // Writes into the record opened by Edit above, so the calculated race values are stored by the
  // same Update.
  basCalcData::SaveRaceData(rsRace_, calcRace_);
  rsRace_.Update();
}

void InputData::SaveSenshuInput() {
  vt::Recordset& rs = rsSenshu_;
  // LoadInputData has read this recordset to its end, so without going back the loop below would
  // write nothing.
  rs.MoveFirst();
  // Columns are looked up by name once, and the loop then writes by index. A missing column shows
  // up here, before the first entrant row is edited.
  auto index = [&rs](const char16_t* name) { return rs.RequireFieldIndex(QString::fromUtf16(name)); };
  const int iTeiban = index(u"艇番");
  // Groups 1 to 4 (Ｔ出走選手) and 6 (Ｔ入力参照), each in its order.
  const int iTerm[] = {index(u"Ｆ回数"), index(u"Ｌ回数"), index(u"事故点合計"), index(u"事故点出走回数"),
                       index(u"今期出走回数")};
  const int iKonsetu[] = {index(u"今節勝率"),         index(u"今節二連率"),
                          index(u"今節出走回数"),     index(u"今節平均Ｓタイミング"),
                          index(u"今節平均Ｓ順位"),   index(u"今節Ｓ回数"),
                          index(u"今節平均展示順位"), index(u"今節展示回数")};
  const int iSTenji[] = {index(u"Ｓ展示コース"), index(u"Ｓ展示Ｓタイミング")};
  const int iShinnyu[] = {index(u"進入指数"),
                          index(u"予想進入コース"),
                          index(u"予想進入位置"),
                          index(u"予想コース勝率"),
                          index(u"予想コース出走回数"),
                          index(u"Ｓ展示コース勝率"),
                          index(u"Ｓ展示コース出走回数")};
  const basCalcData::IndicatorColumns ranks(rs, basCalcData::IndicatorColumns::Kind::Rank);
  const int iInput[] = {index(u"体重"),   index(u"体重調整"), index(u"展示タイム"), index(u"展示タイム順位"),
                        index(u"チルト"), index(u"欠場"),     index(u"プロペラ")};
  int iBuhin[kBuhinCount];
  for (int k = 0; k < kBuhinCount; ++k) iBuhin[k] = rs.RequireFieldIndex(kBuhinColumns[k]);

  while (!rs.Eof()) {
    const int b = vt::CInt(rs.Fields(iTeiban).Value());
    // Rows are matched to boats by the frame number in the row, not by their position in the
    // recordset.
    const InputSenshu& s = At(b).senshu;
    const basYosoCourse::ShinnyuSenshu& shinnyu = shinnyu_[static_cast<size_t>(b - 1)];
    const basCalcData::CalcDataSenshu& calc = calc_[static_cast<size_t>(b - 1)];
    rs.Edit();
    rs.SetField(iTerm[0], s.FKaisu);
    rs.SetField(iTerm[1], s.LKaisu);
    rs.SetField(iTerm[2], s.JikoTenGokei);
    rs.SetField(iTerm[3], s.JikoTenShusso);
    rs.SetField(iTerm[4], s.KonkiShusso);
    rs.SetField(iKonsetu[0], s.KonsetuShoritsu);
    rs.SetField(iKonsetu[1], s.KonsetuNirenritsu);
    rs.SetField(iKonsetu[2], s.KonsetuShusso);
    rs.SetField(iKonsetu[3], s.KonsetuST);
    rs.SetField(iKonsetu[4], s.KonsetuSJuni);
    rs.SetField(iKonsetu[5], s.KonsetuSKaisu);
    rs.SetField(iKonsetu[6], s.KonsetuTenjiJuni);
    rs.SetField(iKonsetu[7], s.KonsetuTenjiKaisu);
    rs.SetField(iSTenji[0], s.STenjiCourse);
    rs.SetField(iSTenji[1], s.STenjiST);
    rs.SetField(iShinnyu[0], shinnyu.ShinnyuShisu);
    rs.SetField(iShinnyu[1], shinnyu.YosoCourse);
    // The start group is taken from shinnyu_, not from the value loaded into boat.YosoIchi, which
    // served only as input to the course prediction.
    rs.SetField(iShinnyu[2], shinnyu.YosoIchi);
    rs.SetField(iShinnyu[3], shinnyu.YosoCourseShoritsu);
    rs.SetField(iShinnyu[4], shinnyu.YosoCourseShusso);
    rs.SetField(iShinnyu[5], shinnyu.STenjiCourseShoritsu);
    rs.SetField(iShinnyu[6], shinnyu.STenjiCourseShusso);
    basCalcData::SaveRankData(rs, ranks, calc);
    rs.SetField(iInput[0], s.Taiju);
    rs.SetField(iInput[1], s.TaijuChosei);
    rs.SetField(iInput[2], s.TenjiTime);
    // SetCalcData had set this rank to null, so the value stored is the one the indicator
    // calculation gave it afterwards.
    rs.SetField(iInput[3], calc.At(basCalcData::kTenjiTime).Juni);
    rs.SetField(iInput[4], s.Tilt);
    rs.SetField(iInput[5], vt::Variant(s.Ketsujo));
    rs.SetField(iInput[6], s.Propeller);
    for (int k = 0; k < kBuhinCount; ++k) rs.SetField(iBuhin[k], s.Parts[static_cast<size_t>(k)]);
    // Each row is updated on its own, but Save's transaction undoes the earlier rows too when a
    // later one fails.
    rs.Update();
    rs.MoveNext();
  }
}

}  // namespace prerace
