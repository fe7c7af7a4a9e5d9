// The prediction of one race as the windows drive it: the entrant rows of
// the saved queries loaded into the records, the scoring in the method in
// force, and the tickets of the bet kinds on sale.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>

#include "common/globals.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "prediction/basYosoDefault.h"
#include "prediction/basYosoUser.h"
#include "prediction/learn/features.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"
#include "prediction/learn/predict.h"
#include "prediction/learn/stages.h"
#include "prediction/raceprediction.h"
#include "prediction/scoringsettings.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"
#include "support/dbtesting.h"
#include "support/learnmodels.h"
#include "support/racefixture.h"
#include "support/testsession.h"
#include "support/yoso_race.h"

namespace {

using basYosoCommon::FunakenCaller;
using basYosoCommon::NullDouble;
using basYosoCommon::RaceFunaken;
using basYosoCommon::YosoFunakenArray;
using basYosoCommon::YosoSenshu;
using basYosoCommon::YosoSenshuArray;
using testing_race::Fields;

// Stores a meeting, races and entrants in a temporary race database, reads them back through the
// saved queries and checks the records, scores and tickets that come out. The fixture's Predict
// runs the whole chain: LoadYosoSenshu fills the six records and counts the starters, PredictBy
// scores them, and CalcRaceFunaken builds the tickets from the scores and the race row. The tests
// steer this chain through globals, the basData settings and the learned model installed. These
// are read when the stored session's predictor is taken, so a test sets them before it loads or
// predicts.
const QString kShusohyo = QStringLiteral("Ｑ出走表");
const QString kKakuteiMae = QStringLiteral("Ｑ確定前出走表");
const QString kKaisaiRace = QStringLiteral("Ｑ開催＆レース");

// The venue counts in the automatic choice of theory: in TheoryChoiceTest, rule 1 on the same day
// gives theory 1 at venue 5 but 13 at venue 3. The user method's test expects theory 3 at this
// venue, so another number here can change its result.
constexpr int kJyo = 12;

// A race database with a meeting of grade 5 (一般戦) at venue 12 under
// start-exhibition rule 3, and the prediction settings at their defaults
// (the soft method, the normal database).
class RaceDriverTest : public testing::Test {
 protected:
  // rows_ is built over db_ while that is still closed, so the database has to be created and
  // opened here before the first row is written. The order is settings, file, open, meeting.
  void SetUp() override {
    yosotest::UseDefaultSoftSettings();
    // A global that outlives the test: CourseColumnTest leaves it at 2 in its last case, so it is
    // put back to 1 before each test.
    basData::lngUseDatabase = 1;
    const QString path = dir_.filePath(QStringLiteral("DezaZavo.mdb"));
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    db_ = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
    rows_.Meeting(1001, kJyo, yosotest::kFactsDay, 3,
                  {{QStringLiteral("グレードコード"), 5}, {QStringLiteral("Ｓ展示ルール"), 3}});
  }
  // Closes the database while dir_ still exists. QTemporaryDir deletes its directory in its
  // destructor, and on Windows a file still open in it could not be removed.
  void TearDown() override { db_.Close(); }

  // A race of the meeting with all its kinds on sale and an entrant row for
  // each boat whose Teiban is not 0; `more` changes the row of boat i + 1.
  qint32 AddRace(const YosoSenshuArray& boats, const std::array<Fields, 6>& more = {},
                 const Fields& race = {}) {
    // A full set of defaults, so that a test names only the columns it is about: grade 5, no
    // start-exhibition input, and the five kinds sold normally (1).
    Fields facts = {{QStringLiteral("Ｒグレードコード"), 5}, {QStringLiteral("Ｓ展示入力"), false},
                    {QStringLiteral("二連単発売"), 1},       {QStringLiteral("二連複発売"), 1},
                    {QStringLiteral("拡連複発売"), 1},       {QStringLiteral("三連単発売"), 1},
                    {QStringLiteral("三連複発売"), 1}};
    // The caller's columns go behind the defaults, and for a column named twice the later value
    // counts: a grade of 2 given here replaces the 5 above, as TheRaceRowGivesTheFactsOfTheRace
    // checks.
    facts.insert(facts.end(), race.begin(), race.end());
    // The race number is counted up from 1 within a test, so several races of one test on the same
    // day and venue stay distinct.
    const qint32 id = rows_.Race(yosotest::kFactsDay, kJyo, ++races_, facts);
    for (size_t i = 0; i < 6; ++i) {
      if (boats[i].Teiban == 0) continue;
      Fields entrant = yosotest::EntrantFields(boats[i]);
      entrant.insert(entrant.end(), more[i].begin(), more[i].end());
      // Boat and racer number follow from the place in the array, not from Teiban: boats 1 to 6
      // are raced by racers 4001 to 4006. A test that gives boat 2 a racer row therefore adds
      // racer 4002.
      rows_.Entrant(id, static_cast<int>(i) + 1, 4001 + static_cast<int>(i), entrant);
    }
    return id;
  }

  // Loads without scoring and returns the number of starters. Whether women's rates are lowered is
  // asked of a predictor taken at this call, so the mode and the model must be set before it.
  qint16 Load(YosoSenshuArray& senshu, qint32 id, bool blnSTenjiInput = false,
              const QString& query = kShusohyo) {
    vt::Recordset rs = yosotest::OpenRaceQuery(db_, query, id);
    return basYosoCommon::LoadYosoSenshu(senshu, rs, blnSTenjiInput,
                                         testsupport::StoredSession()->PredictorOf()->ScoresSoft());
  }

  // The three steps of a race before it is run.
  void Predict(qint32 id, YosoSenshuArray& senshu, RaceFunaken& funaken,
               FunakenCaller caller = FunakenCaller::BeforeRace, const QString& query = kShusohyo) {
    vt::Recordset race = yosotest::OpenRaceQuery(db_, kKaisaiRace, id);
    vt::Recordset rs = yosotest::OpenRaceQuery(db_, query, id);
    // The race's own start-exhibition flag decides which course columns are read; AddRace stores
    // it as false unless told otherwise. The count returned here goes on to CalcRaceFunaken, which
    // needs the starters to know which kinds can be built.
    const qint16 n =
        basYosoCommon::LoadYosoSenshu(senshu, rs, race.Fields(QStringLiteral("Ｓ展示入力")).Value().toBool(),
                                      testsupport::StoredSession()->PredictorOf()->ScoresSoft());
    // Kept in the fixture because Rates and the dispatcher test need the order tables and the
    // method after this call has returned. Each Predict replaces it.
    predicted_ = prediction::PredictBy(*testsupport::StoredSession()->PredictorOf(), senshu, race);
    basYosoCommon::CalcRaceFunaken(funaken, senshu, predicted_, race, n, caller);
  }
  // The order tables of the race predicted last.
  basYosoDefault::OrderRates Rates() const {
    // Needs an earlier Predict by a method that gives chances, since orders is dereferenced here.
    // The user method's predictions are not meant for it.
    return {predicted_.orders->exacta, predicted_.orders->trifecta};
  }

  prediction::RacePrediction predicted_;
  // The order of these members matters: rows_ takes db_ in its initializer, so db_ has to be
  // declared before it. Destruction runs the other way, so the database object goes before the
  // directory that holds its file.
  QTemporaryDir dir_;
  vt::Database db_;
  testing_race::RaceRows rows_{db_};
  int races_ = 0;
};

// Every input field of the record.
#define FIELD(name) \
  { #name, &YosoSenshu::name }
// A field of the record by name and member pointer, so that one loop can compare many fields and a
// failure still says which one differed.
struct NullableInput {
  const char* name;
  basYosoCommon::NullInt YosoSenshu::*field;
};
// Fields that may be Null. An input left out of this table or the next is not compared by
// ExpectSameInputs unless it is named there, so a new input field has to be added to one of them.
constexpr NullableInput kNullableInputs[] = {
    FIELD(ShinnyuShisu),   FIELD(Course),           FIELD(HeikinShinnyu),     FIELD(HeikinTenjiJuni),
    FIELD(Shoritsu),       FIELD(NoryokuShisu),     FIELD(Ichakuritsu),       FIELD(Nirenritsu),
    FIELD(Sanrenritsu),    FIELD(Kaishuritsu),      FIELD(HeikinST),          FIELD(HeikinSJuni),
    FIELD(CourseShoritsu), FIELD(CourseShusso),     FIELD(TochiShoritsu),     FIELD(TochiNirenritsu),
    FIELD(MotorShoritsu),  FIELD(MotorNirenritsu),  FIELD(MotorPoint),        FIELD(BoatShoritsu),
    FIELD(BoatNirenritsu), FIELD(KonsetuShoritsu),  FIELD(KonsetuNirenritsu), FIELD(KonsetuST),
    FIELD(KonsetuSJuni),   FIELD(KonsetuTenjiJuni), FIELD(TenjiTime),         FIELD(Chakujun),
};
struct CountInput {
  const char* name;
  quint8 YosoSenshu::*field;
};
// Counts held in a plain quint8, which has no Null; a Null in such a column is an error at
// loading, as the case "a null count" of LoadErrorTest shows.
constexpr CountInput kCountInputs[] = {
    FIELD(Teiban),        FIELD(FKaisu),        FIELD(KonkiShusso),
    FIELD(KinkyoShusso),  FIELD(KinkyoSKaisu),  FIELD(MotorPointKaisu),
    FIELD(KonsetuShusso), FIELD(KonsetuSKaisu), FIELD(KonsetuTenjiKaisu),
};
#undef FIELD

// Compares what loading fills in and leaves the results of scoring out. The nullable fields go
// through same(), so that Null on both sides can count as equal. JikoRitsu is worked out from
// points and starts while loading, hence a float comparison that allows the last few bits to
// differ.
void ExpectSameInputs(const YosoSenshu& a, const YosoSenshu& b) {
  for (const NullableInput& f : kNullableInputs) EXPECT_TRUE((a.*f.field).same(b.*f.field)) << f.name;
  for (const CountInput& f : kCountInputs) EXPECT_EQ(a.*f.field, b.*f.field) << f.name;
  EXPECT_FLOAT_EQ(a.JikoRitsu, b.JikoRitsu);
  EXPECT_EQ(a.MotorShusso, b.MotorShusso);
  EXPECT_EQ(a.BoatShusso, b.BoatShusso);
  EXPECT_EQ(a.Ketsujo, b.Ketsujo);
}

// ---- Loading ----

TEST_F(RaceDriverTest, TheEntrantRowsOfTheRaceCardBecomeTheRecords) {
  const YosoSenshuArray sample = yosotest::MakeSampleRace();
  const qint32 id = AddRace(sample);
  YosoSenshuArray senshu;
  // A result put in beforehand shows that loading resets the whole record and does not just write
  // the input fields over it.
  senshu[0].YosoShisu = 80.0;  // from the race before
  EXPECT_EQ(Load(senshu, id), 6);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    ExpectSameInputs(senshu[i], sample[i]);
    // Empty marks a record that is loaded but not scored. Null is different: it is what scoring
    // leaves for an absent boat, as MissingRowTest expects.
    EXPECT_TRUE(senshu[i].YosoShisu.isEmpty());
  }
}

// shoritsu and noryoku are the values expected after loading; the rows are stored with 600 and 55
// in each case.
struct WomanCase {
  const char* name;
  std::optional<prediction::Mode> mode;  // none: no method chosen yet
  int seibetu;                           // 0: no racer row
  int shoritsu, noryoku;
};
void PrintTo(const WomanCase& c, std::ostream* os) { *os << c.name; }

class WomanTest : public RaceDriverTest, public testing::WithParamInterface<WomanCase> {};

// Boats 2 and 3 get the same sex code. Boat 2 shows the amount taken off, boat 3 that a Null rate
// stays Null and does not turn into a number by the subtraction.
TEST_P(WomanTest, SoftMethodLowersHerRates) {
  const WomanCase& c = GetParam();
  // Mode number 0 stands for no method chosen; it must be set before Load, which takes the
  // predictor.
  basData::intYosoMode = c.mode ? prediction::ModeNumber(*c.mode) : qint16{0};
  YosoSenshuArray sample = yosotest::MakeSampleRace();
  sample[1].Shoritsu = 600;
  sample[1].NoryokuShisu = 55;
  sample[2].Shoritsu = vt::null;
  const qint32 id = AddRace(sample);
  if (c.seibetu != 0) {
    rows_.Racer(4002, QStringLiteral("女子一"), {{QStringLiteral("性別コード"), c.seibetu}});
    rows_.Racer(4003, QStringLiteral("女子二"), {{QStringLiteral("性別コード"), c.seibetu}});
  }
  YosoSenshuArray senshu;
  Load(senshu, id);
  EXPECT_EQ(senshu[1].Shoritsu, c.shoritsu);
  EXPECT_EQ(senshu[1].NoryokuShisu, c.noryoku);
  EXPECT_TRUE(senshu[2].Shoritsu.isNull());
}

// In the soft method 600 becomes 557 (43 less) and 55 becomes 53 (2 less) for sex code 2;
// otherwise both stay. The learned case relies on no model being in force, which is why the tests
// that install one take it out again at their end.
INSTANTIATE_TEST_SUITE_P(Cases, WomanTest,
                         testing::Values(WomanCase{"woman, soft method", prediction::Mode::Soft, 2, 557, 53},
                                         WomanCase{"woman, user method", prediction::Mode::User, 2, 600, 55},
                                         WomanCase{"woman, learned mode without a model (scored soft)",
                                                   prediction::Mode::Learned, 2, 557, 53},
                                         WomanCase{"woman, no method chosen yet", std::nullopt, 2, 600, 55},
                                         WomanCase{"man, soft method", prediction::Mode::Soft, 1, 600, 55},
                                         WomanCase{"no racer row, soft method", prediction::Mode::Soft, 0,
                                                   600, 55}));

struct JikoCase {
  int jikoTen;
  int shusso;
  float ritsu;
};
void PrintTo(const JikoCase& c, std::ostream* os) { *os << c.jikoTen << " in " << c.shusso; }

class JikoRitsuTest : public RaceDriverTest, public testing::WithParamInterface<JikoCase> {};

// The comparison is exact on purpose: the loaded value must be the very float written as two
// decimals, so 1 point in 3 starts has to give 0.33f and not 0.3333f.
TEST_P(JikoRitsuTest, PointsPerStartToTwoDecimals) {
  std::array<Fields, 6> more;
  more[0] = {{QStringLiteral("事故点合計"), GetParam().jikoTen},
             {QStringLiteral("今期出走回数"), GetParam().shusso}};
  const qint32 id = AddRace(yosotest::MakeSampleRace(), more);
  YosoSenshuArray senshu;
  Load(senshu, id);
  EXPECT_EQ(senshu[0].JikoRitsu, GetParam().ritsu);
}

// 1 in 8 is 0.125 and must come out as 0.13, so a half is rounded up; rounding halves to the even
// digit would give 0.12. With 0 starts the rate is 0 whatever the points, so nothing is divided by
// zero.
INSTANTIATE_TEST_SUITE_P(Cases, JikoRitsuTest,
                         testing::Values(JikoCase{1, 3, 0.33f}, JikoCase{2, 3, 0.67f}, JikoCase{1, 8, 0.13f},
                                         JikoCase{5, 0, 0.0f}, JikoCase{60, 40, 1.5f}));

// The counterpart of the case "a null accident total with starts", which raises. With no starts
// the total must not be needed, so a Null there does no harm and the boat still counts as a
// starter.
TEST_F(RaceDriverTest, ANullAccidentTotalWithoutStartsGivesZero) {
  std::array<Fields, 6> more;
  more[3] = {{QStringLiteral("事故点合計"), vt::null}, {QStringLiteral("今期出走回数"), 0}};
  const qint32 id = AddRace(yosotest::MakeSampleRace(), more);
  YosoSenshuArray senshu;
  EXPECT_EQ(Load(senshu, id), 6);
  EXPECT_EQ(senshu[3].JikoRitsu, 0.0f);
}

// Three conditions decide the columns read: the setting, the input flag of the race and the
// database in use. stenji is the outcome expected from them.
struct CourseCase {
  const char* name;
  int startExhibition;
  bool input;
  int database;
  bool stenji;  // the start-exhibition columns are read
};
void PrintTo(const CourseCase& c, std::ostream* os) { *os << c.name; }

class CourseColumnTest : public RaceDriverTest, public testing::WithParamInterface<CourseCase> {};

TEST_P(CourseColumnTest, StartExhibitionCoursesWhenInForce) {
  const CourseCase& c = GetParam();
  basData::intStartExhibition = static_cast<qint16>(c.startExhibition);
  basData::lngUseDatabase = c.database;
  std::array<Fields, 6> more;
  for (int i = 0; i < 6; ++i) {
    // The courses run backwards, boat 1 in course 6 down to boat 6 in course 1, and the other two
    // columns have values of their own for each boat, so a mix-up of boats or columns shows.
    more[i] = {{QStringLiteral("Ｓ展示コース"), 6 - i},
               {QStringLiteral("Ｓ展示コース勝率"), 300 + i},
               {QStringLiteral("Ｓ展示コース出走回数"), 20 + i}};
  }
  const YosoSenshuArray sample = yosotest::MakeSampleRace();
  const qint32 id = AddRace(sample, more);
  YosoSenshuArray senshu;
  Load(senshu, id, c.input);
  for (int i = 0; i < 6; ++i) {
    // Course, rate and starts must switch together; a course from one source with the rate of
    // another would describe no real figure.
    if (c.stenji) {
      EXPECT_EQ(senshu[i].Course, 6 - i);
      EXPECT_EQ(senshu[i].CourseShoritsu, 300 + i);
      EXPECT_EQ(senshu[i].CourseShusso, 20 + i);
    } else {
      EXPECT_TRUE(senshu[i].Course.same(sample[i].Course));
      EXPECT_TRUE(senshu[i].CourseShoritsu.same(sample[i].CourseShoritsu));
      EXPECT_TRUE(senshu[i].CourseShusso.same(sample[i].CourseShusso));
    }
    // The eve-edition database has no exhibition times of its own.
    if (c.database == 2) {
      EXPECT_TRUE(senshu[i].TenjiTime.isNull());
    } else {
      EXPECT_EQ(senshu[i].TenjiTime, sample[i].TenjiTime.value());
    }
  }
}

// The first case meets all three conditions and each of the others breaks exactly one, so each
// condition is shown to be needed by itself.
INSTANTIATE_TEST_SUITE_P(
    Cases, CourseColumnTest,
    testing::Values(CourseCase{"in force", 1, true, 1, true}, CourseCase{"setting off", 0, true, 1, false},
                    CourseCase{"race without start-exhibition input", 1, false, 1, false},
                    CourseCase{"eve-edition database", 1, true, 2, false}));

// The count is of starters, not of rows: six rows with boat 5 absent give 5. Her record is still
// filled, so callers must look at Ketsujo and not take a filled record for a starter.
TEST_F(RaceDriverTest, AbsentBoatsAreLoadedInFullAndNotCounted) {
  YosoSenshuArray sample = yosotest::MakeSampleRace();
  sample[4].Ketsujo = true;
  sample[2].Chakujun = vt::null;  // no finish yet: stored as 0
  const qint32 id = AddRace(sample);
  YosoSenshuArray senshu;
  EXPECT_EQ(Load(senshu, id), 5);
  EXPECT_TRUE(senshu[4].Ketsujo);
  EXPECT_EQ(senshu[4].Shoritsu, sample[4].Shoritsu.value());
  EXPECT_EQ(senshu[2].Chakujun, 0);
}

// Rows that cannot be loaded, and the error each raises.
struct LoadErrorCase {
  // rows stores what the case needs and returns the recordset to load; error is the number that
  // loading it must raise.
  const char* name;
  std::function<vt::Recordset(vt::Database&, testing_race::RaceRows&, const YosoSenshuArray&)> rows;
  qint32 error;
};
void PrintTo(const LoadErrorCase& c, std::ostream* os) { *os << c.name; }

class LoadErrorTest : public RaceDriverTest, public testing::WithParamInterface<LoadErrorCase> {};

TEST_P(LoadErrorTest, Raises) {
  const YosoSenshuArray sample = yosotest::MakeSampleRace();
  // The rows are stored and the query opened outside ErrorOf, so an error raised while preparing
  // the case cannot pass for the one expected of the loading.
  vt::Recordset rs = GetParam().rows(db_, rows_, sample);
  YosoSenshuArray senshu;
  EXPECT_EQ(testing_db::ErrorOf([&] {
              basYosoCommon::LoadYosoSenshu(senshu, rs, false,
                                            testsupport::StoredSession()->PredictorOf()->ScoresSoft());
            }),
            GetParam().error);
}

// One entrant of a new race with `more`, read through Ｑ出走表.
vt::Recordset OneEntrant(vt::Database& db, testing_race::RaceRows& rows, const YosoSenshu& s, int teiban,
                         const Fields& more) {
  // The day after the fixture's facts day, so that this race does not collide with one made by
  // AddRace. The boat number is passed apart from the record because the cases need 0 and 7, which
  // no place in the array gives.
  const qint32 id = rows.Race(yosotest::kFactsDay + 1, kJyo, 1);
  Fields f = yosotest::EntrantFields(s);
  f.insert(f.end(), more.begin(), more.end());
  rows.Entrant(id, teiban, 4001, f);
  return yosotest::OpenRaceQuery(db, kShusohyo, id);
}

// The boat number picks the record, so 0 and 7 fall outside 1 to 6 and raise index out of range.
// The Null cases hit values with no room for Null: a count, a flag, and a total that has to be
// divided by the starts.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadErrorTest,
    testing::Values(
        LoadErrorCase{"boat 7",
                      [](vt::Database& db, testing_race::RaceRows& rows, const YosoSenshuArray& s) {
                        return OneEntrant(db, rows, s[0], 7, {});
                      },
                      vt::ErrSubscript},
        LoadErrorCase{"boat 0",
                      [](vt::Database& db, testing_race::RaceRows& rows, const YosoSenshuArray& s) {
                        return OneEntrant(db, rows, s[0], 0, {});
                      },
                      vt::ErrSubscript},
        LoadErrorCase{"a null count",
                      [](vt::Database& db, testing_race::RaceRows& rows, const YosoSenshuArray& s) {
                        return OneEntrant(db, rows, s[0], 1, {{QStringLiteral("近況出走回数"), vt::null}});
                      },
                      vt::ErrInvalidUseOfNull},
        LoadErrorCase{"a null absence flag",
                      [](vt::Database& db, testing_race::RaceRows& rows, const YosoSenshuArray& s) {
                        return OneEntrant(db, rows, s[0], 1, {{QStringLiteral("欠場"), vt::null}});
                      },
                      vt::ErrInvalidUseOfNull},
        LoadErrorCase{"a null accident total with starts",
                      [](vt::Database& db, testing_race::RaceRows& rows, const YosoSenshuArray& s) {
                        return OneEntrant(db, rows, s[0], 1, {{QStringLiteral("事故点合計"), vt::null}});
                      },
                      vt::ErrInvalidUseOfNull},
        LoadErrorCase{
            "a column missing",
            [](vt::Database& db, testing_race::RaceRows& rows, const YosoSenshuArray& s) {
              const qint32 id = rows.Race(yosotest::kFactsDay + 1, kJyo, 3);
              rows.Entrant(id, 1, 4001, yosotest::EntrantFields(s[0]));
              // Selects only two columns, so the loading meets a column it asks for that the
              // recordset does not have.
              return db.OpenRecordset(
                  QStringLiteral("SELECT 艇番, 進入指数 FROM Ｔ出走選手 WHERE レースＩＤ = %1").arg(id));
            },
            vt::ErrDbNotInCollection}));

// ---- The mend: a boat without an entrant row ----

class MissingRowTest : public RaceDriverTest, public testing::WithParamInterface<prediction::Mode> {};

// The pre-race query lists only the entrants with a pre-race reference row:
// boat 4 has none. It must not be predicted as a starter with zeros.
TEST_P(MissingRowTest, ABoatWithoutARowIsAbsent) {
  basData::intYosoMode = prediction::ModeNumber(GetParam());
  const qint32 id = AddRace(yosotest::MakeSampleRace());
  // AddRace has stored all six entrants; leaving boat 4 out here is what makes the pre-race query
  // skip her. The others are marked as not absent.
  for (int boat : {1, 2, 3, 5, 6}) rows_.InputReference(id, boat, {{QStringLiteral("欠場"), false}});
  YosoSenshuArray senshu;
  RaceFunaken funaken;
  Predict(id, senshu, funaken, FunakenCaller::BeforeRace, kKakuteiMae);
  // Loading must fill in a boat it got no row for: marked absent, yet with her number, so that the
  // record can still be shown. Scoring then leaves her index and rank Null.
  EXPECT_TRUE(senshu[3].Ketsujo);
  EXPECT_EQ(senshu[3].Teiban, 4);
  EXPECT_TRUE(senshu[3].YosoShisu.isNull());
  EXPECT_TRUE(senshu[3].YosoJuni.isNull());
  for (size_t i : {0, 1, 2, 4, 5}) EXPECT_FALSE(senshu[i].YosoJuni.isNull()) << "boat " << i + 1;
  // Five starters are enough for each of the five kinds, so the first ticket of each must exist. A
  // ticket number has one digit per boat, 123 being boats 1, 2 and 3, so a search for the digit 4
  // finds any ticket with boat 4; unused slots are 0.
  for (int k = 0; k < 5; ++k) {
    EXPECT_NE(funaken.Funaken[k][0].Kumiban, 0) << "kind " << k + 1;
    for (const auto& t : funaken.Funaken[k]) {
      EXPECT_EQ(std::to_string(t.Kumiban).find('4'), std::string::npos)
          << "kind " << k + 1 << ": " << t.Kumiban;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, MissingRowTest,
                         testing::Values(prediction::Mode::Soft, prediction::Mode::User),
                         [](const testing::TestParamInfo<prediction::Mode>& p) {
                           // The suite needs a name generator made of plain letters, since test
                           // names may hold only letters and digits.
                           return p.param == prediction::Mode::Soft ? std::string("Soft")
                                                                    : std::string("User");
                         });

// ---- Scoring ----

TEST_F(RaceDriverTest, TheRaceRowGivesTheFactsOfTheRace) {
  // Grade 2 at the race, while the meeting was stored with grade 5: the facts must come from the
  // race's own column.
  const qint32 id = AddRace(yosotest::MakeSampleRace(), {}, {{QStringLiteral("Ｒグレードコード"), 2}});
  vt::Recordset race = yosotest::OpenRaceQuery(db_, kKaisaiRace, id);
  const basYosoCommon::RaceFacts facts = basYosoCommon::GetRaceFacts(basYosoCommon::RecordsetRows(race));
  EXPECT_EQ(facts.datDate, yosotest::kFactsDay);
  EXPECT_EQ(facts.intJyo, kJyo);
  EXPECT_EQ(facts.intGrade, 2);
  YosoSenshuArray senshu;
  RaceFunaken funaken;
  Predict(id, senshu, funaken);
  for (const YosoSenshu& s : senshu) {
    EXPECT_FALSE(s.YosoShisu.isNull());
    EXPECT_FALSE(s.Rentai2.isNull());
  }
}

// The entrants load without trouble, as they do not depend on the grade; the error must come from
// the scoring. Load therefore stands outside ErrorOf.
TEST_F(RaceDriverTest, ARaceWithoutGradeCannotBeScored) {
  const qint32 id = AddRace(yosotest::MakeSampleRace(), {}, {{QStringLiteral("Ｒグレードコード"), vt::null}});
  YosoSenshuArray senshu;
  Load(senshu, id);
  vt::Recordset race = yosotest::OpenRaceQuery(db_, kKaisaiRace, id);
  EXPECT_EQ(testing_db::ErrorOf(
                [&] { prediction::PredictBy(*testsupport::StoredSession()->PredictorOf(), senshu, race); }),
            vt::ErrInvalidUseOfNull);
}

TEST_F(RaceDriverTest, UserMethodGivesIndicesWithoutProbabilities) {
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::User);
  const qint32 id = AddRace(yosotest::MakeSampleRace());
  YosoSenshuArray senshu;
  RaceFunaken funaken;
  Predict(id, senshu, funaken);
  // Rule 3, grade 5, venue 12: built-in theory 3.
  vt::Recordset race = yosotest::OpenRaceQuery(db_, kKaisaiRace, id);
  // The theory is chosen from the race row alone here, because no theory is set on the main window
  // in the default settings.
  EXPECT_EQ(basYosoUser::SelectUserTheory(race, prediction::ScoringInForce()), 3);
  int sum = 0;
  for (const YosoSenshu& s : senshu) {
    sum += static_cast<int>(s.YosoShisu.value());
    EXPECT_TRUE(s.Kakuritsu1.isNull());
    EXPECT_TRUE(s.Rentai3.isNull());
  }
  // Six indices with a mean of 50 add up to 300; the margin of 3 is half a point for each boat.
  EXPECT_NEAR(sum, 300, 3);  // centred on 50
  EXPECT_EQ(senshu[0].YosoJuni, 1);
  // The user method knows indices but no chances, so the tickets come without a hit probability.
  // It must be Null, not 0, which would read as a chance of nothing.
  for (const NullDouble& p : funaken.Kakuritsu) EXPECT_TRUE(p.isNull());
  EXPECT_EQ(funaken.Funaken[0][0].Kumiban, 12);  // ranks 1-2: boats 1 and 2
}

// The automatic theory choice from the race row.
struct ChoiceCase {
  // One race row and the theory expected of it; 0 in rule or theory is a marker of this table and
  // not a value of the program.
  const char* name;
  int rule;  // 0: null
  double date;
  int grade;
  int jyo;
  int theory;  // 0: raises index out of range
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class TheoryChoiceTest : public RaceDriverTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(TheoryChoiceTest, ByRulePeriodGradeAndVenue) {
  const ChoiceCase& c = GetParam();
  // A meeting of its own under another number, because the rule is stored with the meeting and the
  // case needs its own date and venue as well.
  rows_.Meeting(
      2001, c.jyo, c.date, 1,
      {{QStringLiteral("Ｓ展示ルール"), c.rule == 0 ? vt::Variant(vt::null) : vt::Variant(c.rule)}});
  const qint32 id = rows_.Race(c.date, c.jyo, 1, {{QStringLiteral("Ｒグレードコード"), c.grade}});
  vt::Recordset race = yosotest::OpenRaceQuery(db_, kKaisaiRace, id);
  // A Null rule, rule 4 and grade 6 all raise the same error: a value outside the table of
  // theories must not fall back to some theory silently.
  if (c.theory == 0) {
    EXPECT_EQ(testing_db::ErrorOf([&] { basYosoUser::SelectUserTheory(race, prediction::ScoringInForce()); }),
              vt::ErrSubscript);
  } else {
    EXPECT_EQ(basYosoUser::SelectUserTheory(race, prediction::ScoringInForce()), c.theory);
  }
}

// The pairs of dates sit on both sides of a change: under rule 1, 27 April 2004 still gives theory
// 10 and 28 April gives 1. Venue 3 on that second day gives 13, so a venue can override what the
// rule, date and grade would choose.
INSTANTIATE_TEST_SUITE_P(
    Cases, TheoryChoiceTest,
    testing::Values(ChoiceCase{"rule 1 on 2004-04-27", 1, vt::ToSerial(2004, 4, 27), 1, 5, 10},
                    ChoiceCase{"rule 1 on 2004-04-28", 1, vt::ToSerial(2004, 4, 28), 1, 5, 1},
                    ChoiceCase{"venue 3", 1, vt::ToSerial(2004, 4, 28), 1, 3, 13},
                    ChoiceCase{"rule 2 on 2003-07-31, 一般戦", 2, vt::ToSerial(2003, 7, 31), 5, 5, 9},
                    ChoiceCase{"rule 2 on 2003-08-01, ＧⅢ", 2, vt::ToSerial(2003, 8, 1), 4, 5, 5},
                    ChoiceCase{"rule 3, ＧⅡ", 3, vt::ToSerial(2005, 1, 1), 3, 24, 1},
                    ChoiceCase{"no rule", 0, vt::ToSerial(2005, 1, 1), 1, 5, 0},
                    ChoiceCase{"rule 4", 4, vt::ToSerial(2005, 1, 1), 1, 5, 0},
                    ChoiceCase{"grade 6", 3, vt::ToSerial(2005, 1, 1), 6, 5, 0}));

// The setting is one above the theory it selects: 15 gives theory 14. Chosen automatically, the
// same race with rule 3, grade 5 and venue 12 would get theory 3, so the result shows that the
// setting goes first.
TEST_F(RaceDriverTest, TheTheoryChosenOnTheMainWindowWins) {
  basData::intYosoTheory = 15;
  const qint32 id = AddRace(yosotest::MakeSampleRace());
  vt::Recordset race = yosotest::OpenRaceQuery(db_, kKaisaiRace, id);
  EXPECT_EQ(basYosoUser::SelectUserTheory(race, prediction::ScoringInForce()), 14);
}

// ---- Tickets ----

struct StartersCase {
  // built is the expected outcome for each kind and hatubai the sale code stored for it, both in
  // the order of the kinds. A hatubai of 1 means sold normally and 0 not on sale.
  const char* name;
  prediction::Mode mode;
  FunakenCaller caller;
  unsigned absent;            // bit i - 1 for boat i
  std::array<bool, 5> built;  // ２連単 .. ３連複
  std::array<int, 5> hatubai = {1, 1, 1, 1, 1};
};
void PrintTo(const StartersCase& c, std::ostream* os) { *os << c.name; }

class StartersTest : public RaceDriverTest, public testing::WithParamInterface<StartersCase> {};

TEST_P(StartersTest, KindsBuiltForTheRace) {
  const StartersCase& c = GetParam();
  basData::intYosoMode = prediction::ModeNumber(c.mode);
  YosoSenshuArray sample = yosotest::MakeSampleRace();
  // Bit 0 is boat 1, so 0b000011 leaves out boats 1 and 2 and boats 3 to 6 start.
  for (size_t i = 0; i < 6; ++i) sample[i].Ketsujo = (c.absent >> i) & 1;
  const char16_t* flags[5] = {u"二連単発売", u"二連複発売", u"拡連複発売", u"三連単発売", u"三連複発売"};
  Fields race;
  // These five columns replace the defaults of AddRace, since the columns given by the caller
  // count last.
  for (size_t k = 0; k < 5; ++k) race.push_back({QString::fromUtf16(flags[k]), c.hatubai[k]});
  const qint32 id = AddRace(sample, {}, race);
  YosoSenshuArray senshu;
  RaceFunaken funaken;
  Predict(id, senshu, funaken, c.caller);
  for (size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k + 1);
    EXPECT_EQ(funaken.Hatubai[k], c.hatubai[k] != 0);
    // Tickets are filled from the first slot, so a first number of 0 means that the kind was not
    // built at all.
    EXPECT_EQ(funaken.Funaken[k][0].Kumiban != 0, c.built[k]) << yosotest::ShowKumiban(funaken.Funaken[k]);
    // The soft method gives the race hit probability of each kind built.
    EXPECT_EQ(!funaken.Kakuritsu[k].isNull(), c.built[k] && c.mode == prediction::Mode::Soft);
    // A kind sold otherwise than normally comes out refunded after the race.
    const bool refunded = c.caller == FunakenCaller::AfterRace && c.hatubai[k] != 1;
    // The refund mark is looked at only where there is a ticket to carry it; an empty slot says
    // nothing about refunds.
    if (c.built[k]) {
      EXPECT_EQ(funaken.Funaken[k][0].Henkan, refunded);
    }
  }
}

// Boats 4 to 6 are absent and boats 1 to 3 start.
constexpr unsigned kThreeStart = 0b111000;
// Before the race a kind is built only if the starters leave something to bet on. With three boats
// any two finish in the first three and only one trio exists, so the third and fifth kinds drop
// out; with two boats only the exacta is left. After the race the starters no longer matter, just
// the sale code: 0 is not built, while 2, 3 and 4 are built and refunded.
INSTANTIATE_TEST_SUITE_P(Cases, StartersTest,
                         testing::Values(StartersCase{"six start",
                                                      prediction::Mode::Soft,
                                                      FunakenCaller::BeforeRace,
                                                      0,
                                                      {true, true, true, true, true}},
                                         StartersCase{"four start",
                                                      prediction::Mode::Soft,
                                                      FunakenCaller::BeforeRace,
                                                      0b000011,
                                                      {true, true, true, true, true}},
                                         StartersCase{"three start",
                                                      prediction::Mode::Soft,
                                                      FunakenCaller::BeforeRace,
                                                      kThreeStart,
                                                      {true, true, false, true, false}},
                                         StartersCase{"three start, user method",
                                                      prediction::Mode::User,
                                                      FunakenCaller::BeforeRace,
                                                      kThreeStart,
                                                      {true, true, false, true, false}},
                                         StartersCase{"two start",
                                                      prediction::Mode::Soft,
                                                      FunakenCaller::BeforeRace,
                                                      0b111100,
                                                      {true, false, false, false, false}},
                                         StartersCase{"trio not on sale",
                                                      prediction::Mode::Soft,
                                                      FunakenCaller::BeforeRace,
                                                      0,
                                                      {true, true, true, true, false},
                                                      {1, 1, 1, 1, 0}},
                                         StartersCase{"after the race every kind on sale",
                                                      prediction::Mode::Soft,
                                                      FunakenCaller::AfterRace,
                                                      kThreeStart,
                                                      {true, true, true, true, true},
                                                      {1, 2, 1, 4, 1}},
                                         StartersCase{"after the race, not on sale",
                                                      prediction::Mode::User,
                                                      FunakenCaller::AfterRace,
                                                      0,
                                                      {false, true, true, true, true},
                                                      {0, 1, 3, 1, 1}}));

// The dispatcher of each kind by method and ticket rule.
TEST_F(RaceDriverTest, DispatchByMethodAndTicketRule) {
  // One soft prediction serves all the kinds; it fills predicted_, which Rates and the altered
  // copies below draw on.
  const qint32 id = AddRace(yosotest::MakeSampleRace());
  YosoSenshuArray senshu;
  RaceFunaken race;
  Predict(id, senshu, race);
  YosoFunakenArray got;
  YosoFunakenArray want;
  for (const yosotest::SoftTicketKind& k : yosotest::kSoftTicketKinds) {
    SCOPED_TRACE(k.name);
    using Dispatcher =
        NullDouble (*)(YosoFunakenArray&, const YosoSenshuArray&, const prediction::RacePrediction&, qint16);
    // Ordered by the kind's code, which starts at 1, so code 4 takes entry 3, the trifecta. The
    // order must stay in step with the codes.
    const Dispatcher dispatch[5] = {basYosoCommon::YosoNirentan, basYosoCommon::YosoNirenfuku,
                                    basYosoCommon::YosoKakurenfuku, basYosoCommon::YosoSanrentan,
                                    basYosoCommon::YosoSanrenfuku};
    const Dispatcher d = dispatch[k.code - 1];
    // The prediction under the ticket rule `choice`: the dispatchers follow
    // the rules of the settings the prediction was made by (the builders
    // compared with them, the rule in force).
    const auto ruled = [this](qint16 choice) {
      // Copies the prediction and gives the copy settings of its own. The settings are held by a
      // shared pointer, so changing them in place would change predicted_ too and carry one rule
      // into the next check.
      prediction::RacePrediction p = predicted_;
      auto settings = std::make_shared<prediction::ScoringSettings>(*p.method.settings);
      settings->tickets.intChoice = choice;
      p.method.settings = std::move(settings);
      basData::intChoice = choice;
      return p;
    };
    // The dispatcher's call, with ruled(1) in it, is evaluated before the argument of same(), as
    // C++17 orders it. The builder inside same() thus already finds the choice in basData that
    // ruled has just set; called the other way round it could use the old one.
    EXPECT_TRUE(d(got, senshu, ruled(1), 1).same(k.byProbability(want, senshu, Rates(), 1)));
    EXPECT_EQ(yosotest::ShowKumiban(got), yosotest::ShowKumiban(want));
    EXPECT_TRUE(d(got, senshu, ruled(3), 1).same(k.byPattern(want, senshu, Rates(), 1)));
    EXPECT_EQ(yosotest::ShowKumiban(got), yosotest::ShowKumiban(want));
    EXPECT_GT(got[0].Kakuritsu, 0.0f);
    // A ticket rule no settings dialog writes: nothing built, no value.
    EXPECT_TRUE(d(got, senshu, ruled(7), 1).isEmpty());
    // The array still held the tickets of the check before, so the eight dashes show that a
    // dispatcher clears it even when it builds nothing.
    EXPECT_EQ(yosotest::ShowKumiban(got), "- - - - - - - -");
    // A prediction without chances (the user's theories), whatever the
    // mode in force: the user method's tickets.
    const prediction::RacePrediction user = prediction::FromScored(senshu);
    // Null here against Empty above: tickets were built but have no probability. The sale code 2
    // in the last argument is what marks them as refunded.
    EXPECT_TRUE(d(got, senshu, user, 2).isNull());
    EXPECT_NE(got[0].Kumiban, 0);
    EXPECT_TRUE(got[0].Henkan);
    EXPECT_EQ(got[0].Kakuritsu, 0.0f);
  }
}

// The learned mode: without a model in force the race is scored, and its
// women's rates adjusted, as in the soft method; with one, by the model on
// the figures as they stand, and the soft method's builders take its tables.
TEST_F(RaceDriverTest, LearnedModeScoresByItsModelOrAsTheSoftMethod) {
  YosoSenshuArray sample = yosotest::MakeSampleRace();
  sample[1].Shoritsu = 800;
  const qint32 id = AddRace(sample);
  rows_.Racer(4002, QStringLiteral("女子一"), {{QStringLiteral("性別コード"), 2}});
  // The first prediction is made in the soft method set by SetUp; the second, in learned mode,
  // must match it, which holds only while no model is in force.
  basYosoLearn::InstallModel(nullptr);
  YosoSenshuArray soft, learned;
  RaceFunaken softTickets, learnedTickets;
  Predict(id, soft, softTickets);
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  Predict(id, learned, learnedTickets);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(learned[i].Kakuritsu1.same(soft[i].Kakuritsu1)) << i;
    EXPECT_TRUE(learned[i].YosoJuni.same(soft[i].YosoJuni)) << i;
  }
  // 800 less 43 is 757, the same reduction as in WomanTest, so the fallback covers the loading as
  // well as the scoring.
  EXPECT_EQ(learned[1].Shoritsu, 757);
  EXPECT_EQ(yosotest::ShowKumiban(learnedTickets.Funaken[3]), yosotest::ShowKumiban(softTickets.Funaken[3]));

  // A model that knows only the win rate: boat 2's 8.00 as it stands (7.57
  // adjusted) makes her the likeliest winner, ahead of boat 1's 7.20.
  auto model = std::make_shared<basYosoLearn::LearnModel>();
  for (const bool tenji : {false, true}) {
    const std::vector<QString>& names = basYosoLearn::FeatureNames(tenji);
    // The place of the win rate among the features, looked up in each list because the lists with
    // and without exhibition figures may place it differently. The name must be in the list:
    // otherwise find gives the end and the index lies past the coefficients.
    const auto rate =
        static_cast<size_t>(std::find(names.begin(), names.end(), QStringLiteral("勝率")) - names.begin());
    for (basYosoLearn::LearnStage& st :
         tenji ? yosotest::LinearOf(*model).tenji : yosotest::LinearOf(*model).pre) {
      // One coefficient for each feature of the list, all zero except the win rate, so that no
      // other figure can move a score. The stages with exhibition figures and those without are
      // both filled, whichever the race uses.
      st.coef.assign(names.size(), 0.0);
      st.coef[rate] = 3.0;
    }
  }
  basYosoLearn::InstallModel(model);
  Predict(id, learned, learnedTickets);
  // Taken out as soon as the race is predicted, so that a failure further down leaves no model in
  // force for later tests. The shared pointer here keeps it alive for the direct call below.
  basYosoLearn::InstallModel(nullptr);
  EXPECT_EQ(learned[1].Shoritsu, 800);
  // The reference result: the records as loaded, scored by calling the model directly. Equal
  // chances show that the prediction went through this model and changed nothing on the way.
  YosoSenshuArray expected = learned;
  basYosoLearn::CalcYosoLearn(*model, expected, false, 0, prediction::IndicatorInForce());
  double sum = 0;
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(learned[i].Kakuritsu1.value(), expected[i].Kakuritsu1.value()) << i;
    sum += learned[i].Kakuritsu1.value();
  }
  EXPECT_NEAR(sum, 1.0, 1e-12);
  EXPECT_EQ(learned[1].YosoJuni, 1);
  EXPECT_FALSE(learnedTickets.Kakuritsu[3].isNull());
  // A trifecta number has three digits with the winner first, so 2xx divided by 100 gives 2: the
  // best ticket starts with the likeliest winner.
  EXPECT_EQ(learnedTickets.Funaken[3][0].Kumiban / 100, 2);
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
}

// The method of a race is taken once, before its entrants are loaded: a
// model put in force (or taken out) between the loading and the scoring
// changes neither the women's adjustment nor the method nor the scoring of
// that race.
TEST_F(RaceDriverTest, TheLearnedModelIsTakenOncePerRace) {
  YosoSenshuArray sample = yosotest::MakeSampleRace();
  sample[1].Shoritsu = 800;
  const qint32 id = AddRace(sample);
  rows_.Racer(4002, QStringLiteral("女子一"), {{QStringLiteral("性別コード"), 2}});
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  const auto model = yosotest::OneFeatureModel(QStringLiteral("勝率"), 3.0);
  // The same feature with its sign turned: a high win rate now lowers a boat's score. Scoring by
  // this model by mistake would put boat 2 behind the others and could not pass for the expected
  // result.
  const auto reverse = yosotest::OneFeatureModel(QStringLiteral("勝率"), -3.0);
  // As loaded and scored under one model.
  YosoSenshuArray expected, got;
  RaceFunaken tickets;
  basYosoLearn::InstallModel(model);
  Predict(id, expected, tickets);
  // Stops here unless the model does put boat 2 first; without that the comparisons below would
  // prove little.
  ASSERT_EQ(expected[1].YosoJuni, 1);

  // Two changes between loading and scoring: another model put in force, and the model taken out,
  // which for a new race would mean scoring as in the soft method.
  for (const auto& between : {reverse, std::shared_ptr<const basYosoLearn::LearnModel>()}) {
    SCOPED_TRACE(between ? "another model" : "none");
    // Needed at each pass, since the pass before ended with another model or none in force.
    basYosoLearn::InstallModel(model);
    vt::Recordset race = yosotest::OpenRaceQuery(db_, kKaisaiRace, id);
    vt::Recordset rs = yosotest::OpenRaceQuery(db_, kShusohyo, id);
    // The predictor is taken once and used for both steps; it holds the model it was made with.
    // Taking it again for the scoring would pick up the change made in between.
    const auto method = testsupport::StoredSession()->PredictorOf();
    basYosoCommon::LoadYosoSenshu(got, rs, false, method->ScoresSoft());
    basYosoLearn::InstallModel(between);
    prediction::PredictBy(*method, got, basYosoCommon::RecordsetRows(race));
    // The same object and not just an equal one: the predictor shares ownership, so a model in use
    // stays alive after it has been taken out.
    EXPECT_EQ(method->Model(), model);
    EXPECT_EQ(got[1].Shoritsu, 800);  // not adjusted as for the soft method
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_TRUE(got[i].Kakuritsu1.same(expected[i].Kakuritsu1)) << i;
      EXPECT_TRUE(got[i].YosoJuni.same(expected[i].YosoJuni)) << i;
    }
  }
  basYosoLearn::InstallModel(nullptr);
  basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
}

}  // namespace
