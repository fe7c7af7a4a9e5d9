/*
 * Sets up what the prediction reads and supplies races to feed it. UseRaceDatabase and
 * UseDefaultSoftSettings write globals of basData, which tests in one process share, so a test
 * that needs the defaults sets them again. MakeSampleRace gives a fixed field and GenerateRace a
 * random one; both yield a YosoSenshuArray, which goes to the ticket builders of kSoftTicketKinds
 * directly or, boat by boat through EntrantFields, into a database. ShowKumiban turns tickets into
 * text to compare.
 */
#include "yoso_race.h"

#include <QStringList>

#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/dayserial.h"
#include "prediction/TheoryIni.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "prediction/basYosoDefault.h"
#include "prediction/basYosoUser.h"
#include "prediction/yosomode.h"

namespace yosotest {

using basYosoCommon::NullInt;
using basYosoCommon::YosoSenshu;
using basYosoCommon::YosoSenshuArray;

// The database stays open in a global until CloseRaceDatabase, so the two calls belong in pairs.
void UseRaceDatabase(const QString& path) {
  basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  UseDefaultSoftSettings();
  basData::lngUseDatabase = 1;
  basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::Soft);
  basData::intDefaultView = 4;
}

void CloseRaceDatabase() {
  basData::RaceDatabase.Close();
  basData::RaceDatabase = vt::Database();
}

void UseDefaultSoftSettings() {
  basData::intInvalidPercent = 40;
  basData::intStartExhibition = 0;
  basData::intInvalidFactor = {10, 7, 30, 20, 0};
  basData::intAdjustWeight = 1;
  basData::intUseData = 1;
  basData::intDefaultIndicator = 2;
  basData::intChoice = 1;
  basData::intChoiceValue = {5, 3, 2, 8, 4};
  basData::intUserExacta = {12, 21, 13, 31, 14, 15, 0, 0};
  basData::intUserQuinella = {12, 13, 14, 0, 0, 0, 0, 0};
  basData::intUserQuinellaPlace = {12, 13, 0, 0, 0, 0, 0, 0};
  basData::intUserTrifecta = {123, 124, 213, 214, 132, 134, 142, 143};
  basData::intUserTrio = {123, 124, 125, 134, 0, 0, 0, 0};
  // The default automatic theory table: built-in theory numbers, negated.
  for (int rule = 1; rule <= 4; ++rule) {
    for (int kind = 1; kind <= 5; ++kind) {
      // One list holds the numbers of the 24 venues in order, so it needs at least 24 entries:
      // venue 12 reads numbers[11], and a 3 there is stored as -3.
      const QStringList numbers = basModule::GetDefaultUseTheory(rule, kind).split(u',');
      for (int venue = 1; venue <= 24; ++venue) {
        basData::intUseTheory[static_cast<size_t>(rule - 1)][static_cast<size_t>(kind - 1)]
                             [static_cast<size_t>(venue - 1)] =
                                 static_cast<qint16>(-numbers[venue - 1].toInt());
      }
    }
  }
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
  basData::intYosoIndicator = 2;
  basData::intYosoTheory = 1;
  // NormalizeTheory works on the list just built, so each pair of calls keeps this order.
  basYosoDefault::MakeDefaultTheory();
  basYosoCommon::NormalizeTheory(basData::SoftTheoryList);
  basYosoUser::MakeUserTheory();
  basYosoCommon::NormalizeTheory(basData::UserTheoryList);
}

basYosoCommon::RaceFacts DefaultFacts() { return {vt::ToSerial(2010, 6, 1), 12, 5}; }

// Figures follow from i alone, without a draw, so expected values can be worked out by hand:
// Shoritsu falls from 720 for boat 1 to 520 for boat 6, HeikinST rises from 16 to 21. Fields not
// set here keep YosoSenshu's initial values.
YosoSenshuArray MakeSampleRace() {
  YosoSenshuArray boats;
  for (int i = 0; i < 6; ++i) {
    YosoSenshu& s = boats[static_cast<size_t>(i)];
    s.Teiban = static_cast<quint8>(i + 1);
    s.Course = i + 1;
    s.ShinnyuShisu = 10 * (i + 1) + 3;
    s.HeikinShinnyu = 150 + 60 * i;
    s.FKaisu = static_cast<quint8>(i % 3);
    s.JikoRitsu = 0.2f * static_cast<float>(i);
    s.KonkiShusso = 40;
    s.HeikinTenjiJuni = 330 + 10 * i;
    s.Shoritsu = 720 - 40 * i;
    s.NoryokuShisu = 60 - 3 * i;
    s.Ichakuritsu = 250 - 20 * i;
    s.Nirenritsu = 450 - 30 * i;
    s.Sanrenritsu = 620 - 30 * i;
    s.Kaishuritsu = 700 + 20 * i;
    s.KinkyoShusso = 30;
    s.HeikinST = 16 + i;
    s.HeikinSJuni = 300 + 10 * i;
    s.KinkyoSKaisu = 30;
    s.CourseShoritsu = 600 - 50 * i;
    s.CourseShusso = 12;
    s.TochiShoritsu = 550;
    s.TochiNirenritsu = 350;
    s.MotorShoritsu = 520;
    s.MotorNirenritsu = 340;
    s.MotorShusso = 60;
    s.MotorPoint = 5 - i;
    s.MotorPointKaisu = 30;
    s.BoatShoritsu = 510;
    s.BoatNirenritsu = 330;
    s.BoatShusso = 60;
    s.KonsetuShoritsu = 600 - 30 * i;
    s.KonsetuNirenritsu = 400;
    s.KonsetuShusso = static_cast<quint8>(3 + i);
    s.KonsetuST = 15 + i;
    s.KonsetuSJuni = 320;
    s.KonsetuSKaisu = static_cast<quint8>(3 + i);
    s.KonsetuTenjiJuni = 300 + 15 * i;
    s.KonsetuTenjiKaisu = static_cast<quint8>(3 + i);
    s.TenjiTime = 668 + i;
    s.Chakujun = 0;
  }
  return boats;
}

basYosoCommon::RaceFacts GeneratedRace::Facts() const { return {date, jyo, grade}; }

// The caller's engine is the sole source of chance, so a draw added, dropped or moved changes the
// rest of this race and the races after it for the same seed.
GeneratedRace GenerateRace(std::mt19937& rng) {
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
  // A figure, missing now and then.
  auto figure = [&](int lo, int hi) { return chance(0.05) ? NullInt(vt::null) : NullInt(uniform(lo, hi)); };

  GeneratedRace race;
  race.grade = static_cast<qint16>(uniform(1, 5));
  race.jyo = static_cast<qint16>(uniform(1, 24));
  // Days stop at 28 so that the date exists in February too.
  race.date = vt::ToSerial(uniform(2004, 2012), uniform(1, 12), uniform(1, 28));
  // Now and then a race with few starters.
  const double absent = chance(0.1) ? 0.6 : 0.05;
  // Decided once for the race, so its boats either all carry a finish code or all carry 0.
  const bool finished = chance(0.5);

  for (int i = 0; i < 6; ++i) {
    YosoSenshu& s = race.senshu[static_cast<size_t>(i)];
    s.Teiban = static_cast<quint8>(i + 1);
    // `absent` is one value for the whole race: at 0.05 some 0.3 of the six boats are missing on
    // average, at 0.6 it is 3.6, and by chance all six can be.
    s.Ketsujo = chance(absent);
    // One boat in five draws its course at random, so two boats may share a course while another
    // stays empty.
    s.Course = chance(0.8) ? i + 1 : uniform(1, 6);
    s.ShinnyuShisu = figure(10, 60);
    s.HeikinShinnyu = figure(100, 620);
    s.FKaisu = static_cast<quint8>(chance(0.8) ? 0 : uniform(1, 3));
    s.JikoRitsu = static_cast<float>(uniform(0, 150)) / 100.0f;
    s.KonkiShusso = static_cast<quint8>(uniform(0, 120));
    s.HeikinTenjiJuni = figure(150, 550);
    s.Shoritsu = figure(250, 850);
    s.NoryokuShisu = figure(38, 72);
    s.Ichakuritsu = figure(0, 500);
    s.Nirenritsu = figure(0, 700);
    s.Sanrenritsu = figure(0, 850);
    s.Kaishuritsu = figure(0, 2000);
    s.KinkyoShusso = static_cast<quint8>(chance(0.1) ? uniform(0, 9) : uniform(10, 90));
    s.HeikinST = figure(11, 25);
    s.HeikinSJuni = figure(150, 550);
    s.KinkyoSKaisu = s.KinkyoShusso;
    s.CourseShoritsu = figure(0, 1000);
    s.CourseShusso = figure(0, 40);
    s.TochiShoritsu = figure(200, 900);
    s.TochiNirenritsu = figure(0, 700);
    s.MotorShoritsu = figure(350, 700);
    s.MotorNirenritsu = figure(150, 600);
    s.MotorShusso = static_cast<qint16>(uniform(0, 200));
    s.MotorPoint = figure(-100, 100);
    s.MotorPointKaisu = static_cast<quint8>(uniform(0, 60));
    s.BoatShoritsu = figure(350, 700);
    s.BoatNirenritsu = figure(150, 600);
    s.BoatShusso = static_cast<qint16>(uniform(0, 200));
    s.KonsetuShusso = static_cast<quint8>(uniform(0, 12));
    // Without a start at the meeting there is no rate to give, so both are null; with starts they
    // can still be null through `figure`.
    s.KonsetuShoritsu = s.KonsetuShusso == 0 ? NullInt(vt::null) : figure(0, 1000);
    s.KonsetuNirenritsu = s.KonsetuShusso == 0 ? NullInt(vt::null) : figure(0, 1000);
    s.KonsetuSKaisu = s.KonsetuShusso;
    s.KonsetuST = figure(8, 30);
    s.KonsetuSJuni = figure(100, 600);
    s.KonsetuTenjiKaisu = static_cast<quint8>(uniform(0, s.KonsetuShusso));
    s.KonsetuTenjiJuni = figure(100, 600);
    s.TenjiTime = figure(640, 700);
    // Each boat draws alone, so two can share a place and a finished race may lack a winner. A
    // caller that needs a true order overwrites Chakujun, as WriteWinnerMonths does.
    s.Chakujun = !finished ? 0 : chance(0.05) ? uniform(13, 17) : uniform(1, 6);
  }
  return race;
}

// A builder by the ticket rules in force, as the tests set them.
#define YOSOTEST_IN_FORCE(builder)                                                                    \
  [](basYosoCommon::YosoFunakenArray& f, const YosoSenshuArray& s, const basYosoDefault::OrderRates& r, \
     qint16 h) { return builder(f, s, r, h, prediction::TicketRulesInForce()); }

// Each builder is a lambda without captures, which converts to the plain pointer TicketBuilder,
// and it asks for TicketRulesInForce when called, so a change of the rules between two calls takes
// effect. `patterns` points at the global and shows what that holds at the time of reading.
const SoftTicketKind kSoftTicketKinds[5] = {
    {"exacta", 1, YOSOTEST_IN_FORCE(basYosoDefault::YosoNirentan),
     YOSOTEST_IN_FORCE(basYosoDefault::YosoNirentanPattern), &basData::intUserExacta},
    {"quinella", 2, YOSOTEST_IN_FORCE(basYosoDefault::YosoNirenfuku),
     YOSOTEST_IN_FORCE(basYosoDefault::YosoNirenfukuPattern), &basData::intUserQuinella},
    {"quinella place", 3, YOSOTEST_IN_FORCE(basYosoDefault::YosoKakurenfuku),
     YOSOTEST_IN_FORCE(basYosoDefault::YosoKakurenfukuPattern), &basData::intUserQuinellaPlace},
    {"trifecta", 4, YOSOTEST_IN_FORCE(basYosoDefault::YosoSanrentan),
     YOSOTEST_IN_FORCE(basYosoDefault::YosoSanrentanPattern), &basData::intUserTrifecta},
    {"trio", 5, YOSOTEST_IN_FORCE(basYosoDefault::YosoSanrenfuku),
     YOSOTEST_IN_FORCE(basYosoDefault::YosoSanrenfukuPattern), &basData::intUserTrio},
};

#undef YOSOTEST_IN_FORCE

void PrintTo(const SoftTicketKind& kind, std::ostream* os) { *os << kind.name; }

// Fills the five ticket arrays in the table's order and adds up what the builders return, a null
// counting as 0. The sum spans five separate bets, so it can pass 1: five kinds at 0.5 give 2.5.
double AllSoftTickets(const YosoSenshuArray& senshu, const basYosoDefault::OrderRates& rates,
                      std::array<basYosoCommon::YosoFunakenArray, 5>& funaken, qint16 intHatubai) {
  double sum = 0;
  for (size_t k = 0; k < 5; ++k)
    sum += kSoftTicketKinds[k].byProbability(funaken[k], senshu, rates, intHatubai).valueOr(0);
  return sum;
}

testing_race::Fields EntrantFields(const YosoSenshu& s) {
  auto v = [](const NullInt& n) { return vt::Variant(n); };
  // The row stores the points total in place of the rate: for boat 2 of MakeSampleRace 0.2 x 40
  // gives 8, the rounding removing the excess, since 0.2f is slightly above 0.2.
  const double jikoTen = basFunction::RoundOff(static_cast<double>(s.JikoRitsu) * s.KonkiShusso);
  // A figure of YosoSenshu left out here is lost on the way through the database, so a new one
  // that the prediction reads needs its column added.
  return {
      {QStringLiteral("進入指数"), v(s.ShinnyuShisu)},
      {QStringLiteral("予想進入コース"), v(s.Course)},
      {QStringLiteral("予想コース勝率"), v(s.CourseShoritsu)},
      {QStringLiteral("予想コース出走回数"), v(s.CourseShusso)},
      {QStringLiteral("Ｆ回数"), s.FKaisu},
      {QStringLiteral("事故点合計"), jikoTen},
      {QStringLiteral("今期出走回数"), s.KonkiShusso},
      {QStringLiteral("平均進入コース"), v(s.HeikinShinnyu)},
      {QStringLiteral("平均展示順位"), v(s.HeikinTenjiJuni)},
      {QStringLiteral("勝率"), v(s.Shoritsu)},
      {QStringLiteral("能力指数"), v(s.NoryokuShisu)},
      {QStringLiteral("一着率"), v(s.Ichakuritsu)},
      {QStringLiteral("二連率"), v(s.Nirenritsu)},
      {QStringLiteral("三連率"), v(s.Sanrenritsu)},
      {QStringLiteral("回収率"), v(s.Kaishuritsu)},
      {QStringLiteral("近況出走回数"), s.KinkyoShusso},
      {QStringLiteral("平均Ｓタイミング"), v(s.HeikinST)},
      {QStringLiteral("平均Ｓ順位"), v(s.HeikinSJuni)},
      {QStringLiteral("近況Ｓ回数"), s.KinkyoSKaisu},
      {QStringLiteral("当地勝率"), v(s.TochiShoritsu)},
      {QStringLiteral("当地二連率"), v(s.TochiNirenritsu)},
      {QStringLiteral("モーター勝率"), v(s.MotorShoritsu)},
      {QStringLiteral("モーター二連率"), v(s.MotorNirenritsu)},
      {QStringLiteral("モーター出走回数"), s.MotorShusso},
      {QStringLiteral("モーター評価ポイント"), v(s.MotorPoint)},
      {QStringLiteral("モーター評価回数"), s.MotorPointKaisu},
      {QStringLiteral("ボート勝率"), v(s.BoatShoritsu)},
      {QStringLiteral("ボート二連率"), v(s.BoatNirenritsu)},
      {QStringLiteral("ボート出走回数"), s.BoatShusso},
      {QStringLiteral("今節勝率"), v(s.KonsetuShoritsu)},
      {QStringLiteral("今節二連率"), v(s.KonsetuNirenritsu)},
      {QStringLiteral("今節出走回数"), s.KonsetuShusso},
      {QStringLiteral("今節平均Ｓタイミング"), v(s.KonsetuST)},
      {QStringLiteral("今節平均Ｓ順位"), v(s.KonsetuSJuni)},
      {QStringLiteral("今節Ｓ回数"), s.KonsetuSKaisu},
      {QStringLiteral("今節平均展示順位"), v(s.KonsetuTenjiJuni)},
      {QStringLiteral("今節展示回数"), s.KonsetuTenjiKaisu},
      {QStringLiteral("展示タイム"), v(s.TenjiTime)},
      {QStringLiteral("前検体重"), v(s.ZenkenTaiju)},
      {QStringLiteral("欠場"), s.Ketsujo},
      {QStringLiteral("着順"), v(s.Chakujun)},
  };
}

std::string ShowKumiban(const basYosoCommon::YosoFunakenArray& funaken) {
  std::string s;
  for (const auto& t : funaken) {
    // An empty slot still gets its dash, so positions stay comparable: 12, a refunded 21 and an
    // empty slot read "12 21* -".
    if (!s.empty()) s += ' ';
    s += t.Kumiban == 0 ? std::string("-") : std::to_string(t.Kumiban) + (t.Henkan ? "*" : "");
  }
  return s;
}

vt::Recordset OpenRaceQuery(vt::Database& db, const QString& strQuery, qint32 lngRaceID) {
  // The parameter is set before the recordset opens, since the query needs the race by then.
  vt::QueryDef q = db.QueryDefs(strQuery);
  q.Parameters(QStringLiteral("RaceID")) = lngRaceID;
  return q.OpenRecordset();
}

}  // namespace yosotest
