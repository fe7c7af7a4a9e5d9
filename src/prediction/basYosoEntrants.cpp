// The entrant rows of a race read into its records, and the race's facts.
#include "prediction/basYosoEntrants.h"

#include <optional>

#include "common/basFunction.h"
#include "common/globals.h"
#include "platform/processors.h"
#include "platform/vbconvert.h"
#include "prediction/YosoSettings.h"

namespace basYosoCommon {

namespace {

// The columns LoadYosoSenshu reads (a missing one raises the layer's
// not-in-collection error), in the order they are read.
struct EntrantColumns {
  int teiban, shinnyuShisu, course, courseShoritsu, courseShusso, fKaisu, konkiShusso, jikoTen, heikinShinnyu,
      heikinTenjiJuni, seibetu, shoritsu, noryokuShisu, ichakuritsu, nirenritsu, sanrenritsu, kaishuritsu,
      kinkyoShusso, heikinST, heikinSJuni, kinkyoSKaisu, tochiShoritsu, tochiNirenritsu, motorShoritsu,
      motorNirenritsu, motorShusso, motorPoint, motorPointKaisu, boatShoritsu, boatNirenritsu, boatShusso,
      konsetuShoritsu, konsetuNirenritsu, konsetuShusso, konsetuST, konsetuSJuni, konsetuSKaisu,
      konsetuTenjiJuni, konsetuTenjiKaisu, tenjiTime, ketsujo, chakujun;
  // Read where the rows carry them (-1: not): the learned prediction's
  // figures that the soft and the user's methods do not use (the class,
  // the start exhibition's timing, the weight at the inspection).
  int kyu, stenjiST, zenkenTaiju;

  EntrantColumns(const YosoRows& rs, bool stenji, bool withTenjiTime) {
    auto c = [&rs](const char16_t* name) { return rs.RequireColumn(QString::fromUtf16(name)); };
    teiban = c(u"艇番");
    shinnyuShisu = c(u"進入指数");
    course = c(stenji ? u"S展示コース" : u"予想進入コース");
    courseShoritsu = c(stenji ? u"S展示コース勝率" : u"予想コース勝率");
    courseShusso = c(stenji ? u"S展示コース出走回数" : u"予想コース出走回数");
    fKaisu = c(u"F回数");
    konkiShusso = c(u"今期出走回数");
    jikoTen = c(u"事故点合計");
    heikinShinnyu = c(u"平均進入コース");
    heikinTenjiJuni = c(u"平均展示順位");
    seibetu = c(u"性別コード");
    shoritsu = c(u"勝率");
    noryokuShisu = c(u"能力指数");
    ichakuritsu = c(u"一着率");
    nirenritsu = c(u"二連率");
    sanrenritsu = c(u"三連率");
    kaishuritsu = c(u"回収率");
    kinkyoShusso = c(u"近況出走回数");
    heikinST = c(u"平均Sタイミング");
    heikinSJuni = c(u"平均S順位");
    kinkyoSKaisu = c(u"近況S回数");
    tochiShoritsu = c(u"当地勝率");
    tochiNirenritsu = c(u"当地二連率");
    motorShoritsu = c(u"モーター勝率");
    motorNirenritsu = c(u"モーター二連率");
    motorShusso = c(u"モーター出走回数");
    motorPoint = c(u"モーター評価ポイント");
    motorPointKaisu = c(u"モーター評価回数");
    boatShoritsu = c(u"ボート勝率");
    boatNirenritsu = c(u"ボート二連率");
    boatShusso = c(u"ボート出走回数");
    konsetuShoritsu = c(u"今節勝率");
    konsetuNirenritsu = c(u"今節二連率");
    konsetuShusso = c(u"今節出走回数");
    konsetuST = c(u"今節平均Sタイミング");
    konsetuSJuni = c(u"今節平均S順位");
    konsetuSKaisu = c(u"今節S回数");
    konsetuTenjiJuni = c(u"今節平均展示順位");
    konsetuTenjiKaisu = c(u"今節展示回数");
    tenjiTime = withTenjiTime ? c(u"展示タイム") : -1;
    ketsujo = c(u"欠場");
    chakujun = c(u"着順");
    auto o = [&rs](const char16_t* name) { return rs.FindColumn(QString::fromUtf16(name)); };
    kyu = o(u"級コード");
    stenjiST = withTenjiTime ? o(u"S展示Sタイミング") : -1;
    zenkenTaiju = o(u"前検体重");
  }
};

// Accident points per start, to two decimals.
float JikoRitsu(quint8 konkiShusso, const vt::Variant& jikoTen) {
  if (konkiShusso == 0) return 0;
  if (jikoTen.isNull()) vt::RaiseInvalidNull();
  const double perStart = jikoTen.toDouble() / konkiShusso * 100;
  return static_cast<float>(basFunction::RoundOff(perStart) / 100);
}

void LoadRow(YosoSenshu& s, const YosoRows& rs, const EntrantColumns& col, quint8 teiban, bool womanAdjust) {
  auto value = [&rs](int i) { return rs.Value(i); };
  auto nullable = [&value](int i) { return value(i).toNullableInt(); };
  auto byte = [&value](int i) { return vt::CByte(value(i)); };

  s.Teiban = teiban;
  s.ShinnyuShisu = nullable(col.shinnyuShisu);
  s.Course = nullable(col.course);
  s.CourseShoritsu = nullable(col.courseShoritsu);
  s.CourseShusso = nullable(col.courseShusso);
  s.FKaisu = byte(col.fKaisu);
  const quint8 konkiShusso = byte(col.konkiShusso);
  s.JikoRitsu = JikoRitsu(konkiShusso, value(col.jikoTen));
  s.KonkiShusso = konkiShusso;
  s.HeikinShinnyu = nullable(col.heikinShinnyu);
  s.HeikinTenjiJuni = nullable(col.heikinTenjiJuni);
  s.Seibetu = nullable(col.seibetu);
  const bool woman = womanAdjust && s.Seibetu == 2;
  s.Shoritsu = nullable(col.shoritsu);
  s.NoryokuShisu = nullable(col.noryokuShisu);
  if (woman) {
    s.Shoritsu = s.Shoritsu - 43;
    s.NoryokuShisu = s.NoryokuShisu - 2;
  }
  s.Ichakuritsu = nullable(col.ichakuritsu);
  s.Nirenritsu = nullable(col.nirenritsu);
  s.Sanrenritsu = nullable(col.sanrenritsu);
  s.Kaishuritsu = nullable(col.kaishuritsu);
  s.KinkyoShusso = byte(col.kinkyoShusso);
  s.HeikinST = nullable(col.heikinST);
  s.HeikinSJuni = nullable(col.heikinSJuni);
  s.KinkyoSKaisu = byte(col.kinkyoSKaisu);
  s.TochiShoritsu = nullable(col.tochiShoritsu);
  s.TochiNirenritsu = nullable(col.tochiNirenritsu);
  s.MotorShoritsu = nullable(col.motorShoritsu);
  s.MotorNirenritsu = nullable(col.motorNirenritsu);
  s.MotorShusso = vt::CInt(value(col.motorShusso));
  s.MotorPoint = nullable(col.motorPoint);
  s.MotorPointKaisu = byte(col.motorPointKaisu);
  s.BoatShoritsu = nullable(col.boatShoritsu);
  s.BoatNirenritsu = nullable(col.boatNirenritsu);
  s.BoatShusso = vt::CInt(value(col.boatShusso));
  s.KonsetuShoritsu = nullable(col.konsetuShoritsu);
  s.KonsetuNirenritsu = nullable(col.konsetuNirenritsu);
  s.KonsetuShusso = byte(col.konsetuShusso);
  s.KonsetuST = nullable(col.konsetuST);
  s.KonsetuSJuni = nullable(col.konsetuSJuni);
  s.KonsetuSKaisu = byte(col.konsetuSKaisu);
  s.KonsetuTenjiJuni = nullable(col.konsetuTenjiJuni);
  s.KonsetuTenjiKaisu = byte(col.konsetuTenjiKaisu);
  // The eve-edition database has no exhibition times of its own.
  s.TenjiTime = col.tenjiTime < 0 ? NullInt(vt::null) : nullable(col.tenjiTime);
  s.Ketsujo = vt::CBool(value(col.ketsujo));
  s.Chakujun = nullable(col.chakujun).valueOr(0);
  if (col.kyu >= 0) {
    const NullInt kyu = nullable(col.kyu);
    if (kyu.hasValue() && kyu.value() >= 1 && kyu.value() <= 4) s.Kyu = kyu;
  }
  if (col.stenjiST >= 0) s.STenjiST = nullable(col.stenjiST);
  if (col.zenkenTaiju >= 0) {
    const NullInt taiju = nullable(col.zenkenTaiju);
    if (taiju.hasValue() && taiju.value() > 0) s.ZenkenTaiju = taiju;
  }
}

}  // namespace

// What an EntrantLookup keeps: the columns' indexes, looked up by name once
// for rows of the same columns.
struct EntrantLookup::State {
  quint64 id = 0;
  bool stenji = false, tenjiTime = false;
  std::optional<EntrantColumns> col;
};

EntrantLookup::EntrantLookup() : state_(std::make_unique<State>()) {}
EntrantLookup::~EntrantLookup() = default;

qint16 LoadYosoSenshu(YosoSenshuArray& senshu, YosoRows& rsShusohyo, bool blnSTenjiInput,
                      bool blnWomanAdjust) {
  EntrantLookup lookup;
  return LoadYosoSenshu(senshu, rsShusohyo, blnSTenjiInput, blnWomanAdjust, lookup);
}

qint16 LoadYosoSenshu(YosoSenshuArray& senshu, YosoRows& rsShusohyo, bool blnSTenjiInput, bool blnWomanAdjust,
                      EntrantLookup& lookup) {
  senshu.fill(YosoSenshu{});
  const bool stenji = basData::intStartExhibition == 1 && blnSTenjiInput && basData::lngUseDatabase == 1;
  const bool tenjiTime = basData::lngUseDatabase != 2;

  rsShusohyo.MoveFirst();
  EntrantLookup::State& looked = *lookup.state_;
  const quint64 id = rsShusohyo.ColumnsId();
  if (id == 0 || id != looked.id || stenji != looked.stenji || tenjiTime != looked.tenjiTime) {
    looked.id = 0;  // until the lookups are all made (a missing column raises)
    looked.col.emplace(rsShusohyo, stenji, tenjiTime);
    looked.id = id;
    looked.stenji = stenji;
    looked.tenjiTime = tenjiTime;
  }
  const EntrantColumns& col = *looked.col;
  // The lookups by name may leave the vector registers slowing the
  // conversions below (vt::ClearUpperVectorState).
  vt::ClearUpperVectorState();
  bool loaded[6] = {};
  qint16 count = 0;
  while (!rsShusohyo.Eof()) {
    const qint32 teiban = vt::CLng(rsShusohyo.Value(col.teiban));
    if (teiban < 1 || teiban > 6) vt::RaiseSubscript();
    YosoSenshu& s = senshu[static_cast<size_t>(teiban - 1)];
    LoadRow(s, rsShusohyo, col, static_cast<quint8>(teiban), blnWomanAdjust);
    loaded[teiban - 1] = true;
    if (!s.Ketsujo) ++count;
    rsShusohyo.MoveNext();
  }
  // A boat without an entrant row does not start: scored as a starter with
  // nothing but zeros it could take a mark and tickets.
  for (size_t i = 0; i < senshu.size(); ++i) {
    if (loaded[i]) continue;
    senshu[i].Teiban = static_cast<quint8>(i + 1);
    senshu[i].Ketsujo = true;
  }
  return count;
}

RaceFacts GetRaceFacts(const YosoRows& rsKaisaiRace) {
  RaceFacts facts;
  facts.datDate = vt::CDate(rsKaisaiRace.Value(QStringLiteral("日付")));
  facts.intJyo = vt::CInt(rsKaisaiRace.Value(QStringLiteral("場コード")));
  facts.intGrade = vt::CInt(rsKaisaiRace.Value(QStringLiteral("Rグレードコード")));
  // The lookups by name above may leave the vector registers slowing the
  // scoring, long floating-point work (vt::ClearUpperVectorState).
  vt::ClearUpperVectorState();
  return facts;
}

}  // namespace basYosoCommon
