/*
 * Opens and closes the database objects behind one race and derives figures from them for the race
 * card. OpenRaceData must come first: CalcCourseData reads the race's dates from rsKaisaiRace, and
 * FindHayami reuses the query prepared in qdfHayami. SetChangeDates and FinalTanshoOdds do not use
 * these members; the former works from the race ID in the state, the latter from the database
 * passed in. CloseRaceData leaves the members empty, so it can be called before each opening,
 * after a failed one and from the destructor.
 */
#include "racecard/shusohyodata.h"

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/finalodds.h"
#include "data/racedaystatus.h"
#include "data/usekikan.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/raceprediction.h"

namespace shusohyo {

namespace {

using namespace Qt::StringLiterals;

// A value the step cannot go on without.
double Required(const vt::Variant& value) {
  // A null raises an error here instead of going on as some number, which would shift the periods
  // computed from it.
  if (value.isNull()) vt::RaiseInvalidNull();
  return value.toDouble();
}

template <class Handle>
void CloseHandle(Handle& h) {
  if (h.IsNothing()) return;
  // The member is emptied before Close runs. If Close throws, a later CloseRaceData finds nothing
  // in it and does not try to close the same object twice.
  Handle closing = h;
  h = Handle();
  closing.Close();
}

}  // namespace

// An exception that leaves a destructor ends the program, so errors from closing are swallowed.
ShusohyoData::~ShusohyoData() {
  try {
    CloseRaceData();
  } catch (...) {  // closing on the way out never raises further
  }
}

QString ShusohyoQueryName(vt::Database& db, double datRace) {
  return prediction::EntrantQueryName(db, datRace);
}

void ShusohyoData::OpenRaceData(qint32 lngCurrentRaceID) {
  OpenRaceData(lngCurrentRaceID,
               ShusohyoQueryName(basData::RaceDatabase, basFunction::RaceIDDate(lngCurrentRaceID)));
}

void ShusohyoData::OpenRaceData(qint32 lngCurrentRaceID, const QString& strShussoQuery) {
  // Releases the previous race's objects first, so the same instance can be reused for race after
  // race.
  CloseRaceData();
  vt::Database& db = basData::RaceDatabase;
  try {
    qdfShusohyo = db.QueryDefs(strShussoQuery);
    qdfShusohyo.Parameters(u"RaceID"_s) = lngCurrentRaceID;
    rsShusohyo = qdfShusohyo.OpenRecordset(vt::RecordsetType::Dynaset);

    qdfKaisaiRace = db.QueryDefs(u"Ｑ開催＆レース"_s);
    qdfKaisaiRace.Parameters(u"RaceID"_s) = lngCurrentRaceID;
    rsKaisaiRace = qdfKaisaiRace.OpenRecordset(vt::RecordsetType::Dynaset);

    // Only the query is prepared here; its recordset depends on the racer and is opened in
    // FindHayami.
    qdfHayami = db.QueryDefs(u"Ｑ早見"_s);

    rsRace = db.OpenRecordset(u"Ｔレース"_s, vt::RecordsetType::Table);
    rsRace.SetIndex(u"主キー"_s);
    // Leaves the table positioned on the race shown, until a search for its neighbours moves it.
    rsRace.Seek(u"=", {lngCurrentRaceID});

    rsMarkMB = db.OpenRecordset(u"Ｔモーターボートマーク"_s, vt::RecordsetType::Table);
    rsMarkMB.SetIndex(u"主キー"_s);
    rsMemoMB = db.OpenRecordset(u"Ｔモーターボートメモ"_s, vt::RecordsetType::Table);
    rsMemoMB.SetIndex(u"主キー"_s);
  } catch (...) {
    try {
      CloseRaceData();
    } catch (...) {  // the first failure is the one reported
    }
    // Rethrows the error from the opening: the inner handler has already finished, so the one from
    // closing does not replace it.
    throw;
  }
}

void ShusohyoData::CloseRaceData() {
  // Each recordset is closed before the query it was opened from.
  CloseHandle(rsKaisaiRace);
  CloseHandle(qdfKaisaiRace);
  CloseHandle(rsShusohyo);
  CloseHandle(qdfShusohyo);
  CloseHandle(rsHayami);
  CloseHandle(qdfHayami);
  CloseHandle(rsRace);
  CloseHandle(rsMarkMB);
  CloseHandle(rsMemoMB);
}

// Needs intTeibanSenshuID filled. The totals are added to what CourseShukei holds, so it must be
// empty beforehand; a second run on the same state would double them.
void ShusohyoData::CalcCourseData(ShusohyoState& state) {
  const double datShonichi = Required(rsKaisaiRace.Fields(u"初日"_s).Value());
  const double datRace = Required(rsKaisaiRace.Fields(u"日付"_s).Value());
  const int intJyo = static_cast<int>(Required(rsKaisaiRace.Fields(u"場コード"_s).Value()));

  vt::QueryDef qdf = basData::RaceDatabase.QueryDefs(u"Ｑ出走表データ集計"_s);
  for (int i = 0; i < 6; ++i) {
    qdf.Parameters(u"SenshuID"_s + QString::number(i + 1)) = state.intTeibanSenshuID[static_cast<size_t>(i)];
  }
  qdf.Parameters(u"RaceIDFrom"_s) = basFunction::GetRaceIDFrom(basFunction::GetDataStartMonth(datShonichi));
  // The totals stop at the day before the race, so results of the race day itself are not counted.
  qdf.Parameters(u"RaceIDTo"_s) = basFunction::GetRaceIDTo(datRace - 1);
  qdf.Parameters(u"KaisaiFrom"_s) = basFunction::GetRaceIDFrom(datShonichi);
  qdf.Parameters(u"Jyo"_s) = intJyo;
  vt::Recordset rs = qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);

  // Field positions are looked up once before the loop; a missing field is thus noticed before any
  // total changes.
  const int fSenshu = rs.RequireFieldIndex(u"登録番号"_s);
  const int fTeiban = rs.RequireFieldIndex(u"艇番"_s);
  const int fShusso = rs.RequireFieldIndex(u"出走回数"_s);
  const int fChaku1 = rs.RequireFieldIndex(u"一着回数"_s);
  const int fChaku2 = rs.RequireFieldIndex(u"二着回数"_s);
  const int fChaku3 = rs.RequireFieldIndex(u"三着回数"_s);
  std::array<int, 6> fCourse{};
  for (int c = 1; c <= 6; ++c) {
    fCourse[static_cast<size_t>(c - 1)] =
        rs.RequireFieldIndex(basFunction::GetKanjiNumber(static_cast<qint16>(c)) + u"コース進入回数"_s);
  }
  const auto count = [&rs](int field) { return static_cast<qint32>(rs.Fields(field).Value().toInt64()); };

  for (; !rs.Eof(); rs.MoveNext()) {
    // The boat whose racer the row names; an empty boat (0) names nobody.
    const qint64 senshu = rs.Fields(fSenshu).Value().toInt64();
    int boat = 0;
    for (int i = 1; i <= 6 && boat == 0; ++i) {
      const qint16 id = state.intTeibanSenshuID[static_cast<size_t>(i - 1)];
      // Empty boats hold 0 and are skipped, so a row with number 0 cannot be credited to one of
      // them.
      if (id != 0 && id == senshu) boat = i;
    }
    if (boat == 0) continue;
    CourseShukeiData& s = state.CourseShukei[static_cast<size_t>(boat - 1)];
    s.ShussoKaisu += count(fShusso);
    s.Chaku1Kaisu += count(fChaku1);
    s.Chaku2Kaisu += count(fChaku2);
    s.Chaku3Kaisu += count(fChaku3);
    // A racer can have rows for several boat numbers. All of them go into the totals, but only the
    // row of today's boat fills TeibanCourseKaisu. For a racer in boat 3 with 4 entries on a
    // course from boat 1 and 5 from boat 3, CourseKaisu becomes 9 and TeibanCourseKaisu 5.
    const bool sameBoat = rs.Fields(fTeiban).Value().toInt64() == boat;
    for (size_t c = 0; c < 6; ++c) {
      const qint32 n = count(fCourse[c]);
      s.CourseKaisu[c] += n;
      if (sameBoat) s.TeibanCourseKaisu[c] = n;
    }
  }
  rs.Close();
  qdf.Close();
}

qint32 ShusohyoData::FindHayami(const vt::Variant& vntSenshuID, qint32 lngRaceID) {
  // Integer division drops the two digits of the race number: 1234507 becomes 1234500, and the
  // search covers 1234501 to 1234599.
  const qint32 lngVenueDay = lngRaceID / 100 * 100;
  qdfHayami.Parameters(u"SenshuID"_s) = vntSenshuID;
  qdfHayami.Parameters(u"RaceIDFrom"_s) = lngVenueDay + 1;
  qdfHayami.Parameters(u"RaceIDTo"_s) = lngVenueDay + 99;
  qdfHayami.Parameters(u"RaceID"_s) = lngRaceID;
  // The recordset of the previous racer is closed before the shared query is opened again; the
  // last one stays open until CloseRaceData.
  if (!rsHayami.IsNothing()) rsHayami.Close();
  rsHayami = qdfHayami.OpenRecordset(vt::RecordsetType::Dynaset);
  // 0 stands for no other race; if the query returns several, the first record is taken.
  if (rsHayami.Eof()) return 0;
  return static_cast<qint32>(rsHayami.Fields(u"レースＩＤ"_s).Value().toInt64());
}

QString HayamiText(qint32 lngHayamiRaceID) {
  // The format puts a blank before the number and the last two characters are kept, so race 7
  // gives " 7R" and race 12 gives "12R", equally long.
  return vt::Format(lngHayamiRaceID % 100, u" 0"_s).right(2) + u'R';
}

void SetChangeDates(ShusohyoState& state) {
  // Set first, because both change dates below are looked up for this venue; kind 1 is the motor
  // and 2 the boat.
  state.RaceJyo = static_cast<qint16>(basFunction::RaceIDJyo(state.lngCurrentRaceID));
  const double datRace = basFunction::RaceIDDate(state.lngCurrentRaceID);
  state.ChangeMotor = basFunction::GetMBChangeDate(state.RaceJyo, 1, datRace);
  state.ChangeBoat = basFunction::GetMBChangeDate(state.RaceJyo, 2, datRace);
}

std::array<vt::Nullable<double>, 6> FinalTanshoOdds(vt::Database& db, qint32 lngRaceID) {
  // All six start as null, and every early return hands them back like that, so a caller can tell
  // missing odds from a value.
  std::array<vt::Nullable<double>, 6> out{vt::null, vt::null, vt::null, vt::null, vt::null, vt::null};
  if (!finalodds::HasTable(db)) return out;
  finalodds::StoredOdds stored;
  if (!finalodds::LoadRace(db, lngRaceID, stored) || !stored.blnHeld.has(odds::kTansho)) return out;
  for (const odds::OddsData& d : stored.tables.OddsTansho) {
    // Entries with a number outside 1..6, without a value or with odds of 0 or less are passed
    // over, and that boat keeps its null.
    if (d.Kumiban < 1 || d.Kumiban > 6 || !d.Odds.hasValue() || !(d.Odds.value() > 0)) continue;
    out[static_cast<size_t>(d.Kumiban - 1)] = d.Odds;
  }
  return out;
}

}  // namespace shusohyo
