// The rows a race is predicted from: a record set open on one race, or the
// rows of many races read at once and kept in memory. Both must give the
// same prediction, and several threads may predict at once.
#include "prediction/yosorows.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <random>
#include <thread>
#include <vector>

#include "common/globals.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"
#include "support/dbtesting.h"
#include "support/racefixture.h"
#include "support/testsession.h"
#include "support/yoso_race.h"

namespace {

using namespace Qt::StringLiterals;
using basYosoCommon::RaceFunaken;
using basYosoCommon::YosoSenshuArray;

// Forty races over 24 venues: n 0 to 23 give race 1 at venues 1 to 24, and n 24 to 39 give race 2
// at venues 1 to 16.
constexpr int kRaces = 40;

// What one race's prediction gives, as text.
std::string Show(const YosoSenshuArray& senshu, const RaceFunaken& funaken, int starters) {
  // A Null prints as "-", which keeps it apart from a stored 0 when two predictions are compared
  // as text. An absent boat carries an "x" after its number.
  std::string s = std::to_string(starters);
  for (const auto& b : senshu) {
    s += " | " + std::to_string(b.Teiban) + (b.Ketsujo ? "x" : "") + ":" +
         (b.YosoShisu.isNull() ? "-" : std::to_string(b.YosoShisu.value())) + "/" +
         (b.YosoJuni.isNull() ? "-" : std::to_string(b.YosoJuni.value())) + "/" +
         (b.Rentai2.isNull() ? "-" : std::to_string(b.Rentai2.value()));
  }
  for (size_t k = 0; k < 5; ++k) {
    s += " # " + yosotest::ShowKumiban(funaken.Funaken[k]) + " " +
         (funaken.Kakuritsu[k].isNull() ? "-" : std::to_string(funaken.Kakuritsu[k].value()));
  }
  return s;
}

// Generated races at venues 1..24 on one day (a meeting each), every kind
// on sale; race 7 has no entrant rows.
class YosoRowsTest : public testing::Test {
 protected:
  void SetUp() override {
    yosotest::UseDefaultSoftSettings();
    basData::lngUseDatabase = 1;
    const QString path = dir_.filePath(u"DezaZavo.mdb"_s);
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    db_ = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
    testing_race::RaceRows rows(db_);
    // The seed is fixed, so the generator yields the same numbers on every run and a failing race
    // can be found again by its index.
    std::mt19937 rng(38);
    db_.BeginTrans();
    // ReadTables reaches a race's Ｓ展示ルール through inner joins on the meeting tables, so a race at a
    // venue without a meeting would drop out there. The rule is 1 + jyo % 3: venue 1 gets 2, venue
    // 2 gets 3, venue 3 gets 1.
    for (int jyo = 1; jyo <= 24; ++jyo)
      rows.Meeting(1000 + jyo, jyo, yosotest::kFactsDay, 1, {{u"Ｓ展示ルール"_s, 1 + jyo % 3}});
    for (int n = 0; n < kRaces; ++n) {
      const yosotest::GeneratedRace race = yosotest::GenerateRace(rng);
      const qint32 id = rows.Race(yosotest::kFactsDay, 1 + n % 24, 1 + n / 24,
                                  {{u"Ｒグレードコード"_s, race.grade},
                                   {u"Ｓ展示入力"_s, false},
                                   {u"二連単発売"_s, 1},
                                   {u"二連複発売"_s, 1},
                                   {u"拡連複発売"_s, 1},
                                   {u"三連単発売"_s, 1},
                                   {u"三連複発売"_s, 1}});
      // The ID is kept before the skip below, so the race without entrants still takes part in the
      // comparisons.
      ids_.push_back(id);
      // This race makes FromTables work on an empty range of entrant rows, while its race row
      // exists as usual.
      if (n == 7) continue;
      for (int i = 0; i < 6; ++i) {
        rows.Entrant(id, i + 1, 4001 + i, yosotest::EntrantFields(race.senshu[static_cast<size_t>(i)]));
      }
    }
    db_.CommitTrans();
    // ReadTables orders races_ by race ID. Sorting the IDs the same way lets one index i stand for
    // both ids_[i] and row i of races_.
    std::sort(ids_.begin(), ids_.end());
  }
  void TearDown() override { db_.Close(); }

  // Every race predicted from its saved queries, in RaceID order.
  std::vector<std::string> FromSavedQueries() {
    std::vector<std::string> out;
    for (qint32 id : ids_) {
      vt::Recordset race = yosotest::OpenRaceQuery(db_, u"Ｑ開催＆レース"_s, id);
      vt::Recordset shusso = yosotest::OpenRaceQuery(db_, u"Ｑ予想集計用出走表"_s, id);
      YosoSenshuArray senshu;
      // The order matters: loading fills `senshu` and gives the number of starters, the prediction
      // is made from `senshu`, and the tickets need all three. FromTables takes the same steps, so
      // a difference in the text comes from how the rows were read.
      const qint16 n = basYosoCommon::LoadYosoSenshu(
          senshu, shusso, false, testsupport::StoredSession()->PredictorOf()->ScoresSoft());
      const prediction::RacePrediction predicted =
          prediction::PredictBy(*testsupport::StoredSession()->PredictorOf(), senshu, race);
      RaceFunaken funaken;
      basYosoCommon::CalcRaceFunaken(funaken, senshu, predicted, race, n,
                                     basYosoCommon::FunakenCaller::AfterRace);
      out.push_back(Show(senshu, funaken, n));
    }
    return out;
  }

  // The race rows and the entrant rows of the whole day, each read with one
  // query into memory.
  void ReadTables() {
    // Ｓ展示ルール belongs to the meeting, not to the race, so it is fetched by way of the day's row.
    // The ORDER BY is what lets a race be picked by its row number later.
    vt::Recordset rs = db_.OpenRecordset(
        u"SELECT Ｔレース.*, Ｓ展示ルール FROM (Ｔレース INNER JOIN Ｔ開催日 ON (Ｔレース.日付 = "
        u"Ｔ開催日.日付) "
        u"And (Ｔレース.場コード = Ｔ開催日.場コード)) INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = "
        u"Ｔ開催情報.開催ＩＤ ORDER BY Ｔレース.レースＩＤ"_s,
        vt::RecordsetType::ForwardOnly);
    // The columns are taken from the open record set first, then the rows are appended in the
    // order read. One forward pass is enough, hence the forward-only type.
    races_ = basYosoCommon::RowTable::Columns(rs);
    for (; !rs.Eof(); rs.MoveNext()) races_.AppendRow(rs);
    // Sorting by race and then boat puts the entrants of a race next to each other, which
    // FromTables needs to describe them as a start row and a length.
    rs = db_.OpenRecordset(u"SELECT * FROM Ｔ出走選手 ORDER BY レースＩＤ, 艇番"_s,
                           vt::RecordsetType::ForwardOnly);
    entrants_ = basYosoCommon::RowTable::Columns(rs);
    for (; !rs.Eof(); rs.MoveNext()) entrants_.AppendRow(rs);
  }

  // Race `i` (in RaceID order) predicted from the tables, the entrant
  // columns looked up through `lookup`.
  std::string FromTables(size_t i, basYosoCommon::EntrantLookup& lookup) {
    const int id = entrants_.RequireColumn(u"レースID"_s);
    // Finds the block [first, end) of the race's entrants. For a race with no entrants `first`
    // stops at the next race's row, or at the end of the table, and `end` stays equal to it,
    // giving zero rows.
    int first = 0;
    while (first < entrants_.RowCount() && entrants_.At(first, id).toInt() < ids_[i]) ++first;
    int end = first;
    while (end < entrants_.RowCount() && entrants_.At(end, id).toInt() == ids_[i]) ++end;
    // The race is a window of one row, taken by position and not by ID, so races_ and ids_ must be
    // in the same order.
    basYosoCommon::TableRows race(races_, static_cast<int>(i), 1);
    basYosoCommon::TableRows shusso(entrants_, first, end - first);
    YosoSenshuArray senshu;
    // The lookup remembers column positions between calls; the caller decides how long it lives
    // and must not share it between threads.
    const qint16 n = basYosoCommon::LoadYosoSenshu(
        senshu, shusso, false, testsupport::StoredSession()->PredictorOf()->ScoresSoft(), lookup);
    const prediction::RacePrediction predicted =
        prediction::PredictBy(*testsupport::StoredSession()->PredictorOf(), senshu, race);
    RaceFunaken funaken;
    basYosoCommon::CalcRaceFunaken(funaken, senshu, predicted, race, n,
                                   basYosoCommon::FunakenCaller::AfterRace);
    return Show(senshu, funaken, n);
  }
  std::string FromTables(size_t i) {
    basYosoCommon::EntrantLookup lookup;
    return FromTables(i, lookup);
  }

  // Members are destroyed in reverse order, so the database object goes before the folder that
  // holds its file.
  QTemporaryDir dir_;
  vt::Database db_;
  std::vector<qint32> ids_;
  basYosoCommon::RowTable races_, entrants_;
};

TEST_F(YosoRowsTest, RowsInMemoryPredictAsTheSavedQueriesInBothMethods) {
  for (const prediction::Mode mode : {prediction::Mode::Soft, prediction::Mode::User}) {
    // The method is switched in the global before either way of reading runs, so both sides of the
    // comparison predict under the same one.
    basData::intYosoMode = prediction::ModeNumber(mode);
    const std::vector<std::string> expected = FromSavedQueries();
    ReadTables();
    // The count shows that the joins neither lost nor doubled a race. FromTables would otherwise
    // take the wrong row for an index.
    ASSERT_EQ(races_.RowCount(), kRaces);
    for (size_t i = 0; i < ids_.size(); ++i)
      EXPECT_EQ(FromTables(i), expected[i]) << "mode " << prediction::ModeNumber(mode) << " race " << i;
  }
}

// The racer's weight at the inspection, read by the saved query and from
// the rows in memory alike; a weight of 0, which no racer weighs, is read
// as not known, as a Null one.
TEST_F(YosoRowsTest, TheWeightAtTheInspectionIsReadBothWays) {
  const qint32 id = ids_[0];
  const std::array<vt::Variant, 6> kg = {52, 47, vt::Variant(vt::null), 58, 0, 61};
  for (int b = 1; b <= 6; ++b) {
    // A Null has to be written as the SQL word, while the other weights are written as whole
    // numbers. Boat 3 gets Null and boat 5 gets 0.
    db_.Execute(u"UPDATE Ｔ出走選手 SET 前検体重 = "_s +
                (kg[static_cast<size_t>(b - 1)].isNull()
                     ? u"Null"_s
                     : QString::number(kg[static_cast<size_t>(b - 1)].toInt())) +
                u" WHERE レースＩＤ = "_s + QString::number(id) + u" And 艇番 = "_s + QString::number(b));
  }
  // Boats 3 and 5 are both expected without a value, although one is stored as Null and the other
  // as 0.
  const std::array<std::optional<int>, 6> want = {52, 47, std::nullopt, 58, std::nullopt, 61};
  const auto check = [&want](const YosoSenshuArray& senshu, const char* how) {
    for (size_t i = 0; i < 6; ++i) {
      EXPECT_EQ(senshu[i].ZenkenTaiju.hasValue(), want[i].has_value()) << how << " boat " << i + 1;
      // The value is read only when both sides have one; a mismatch has already been reported by
      // the check above.
      if (want[i] && senshu[i].ZenkenTaiju.hasValue()) {
        EXPECT_EQ(senshu[i].ZenkenTaiju.value(), *want[i]) << how << " boat " << i + 1;
      }
    }
  };
  {
    vt::Recordset shusso = yosotest::OpenRaceQuery(db_, u"Ｑ予想集計用出走表"_s, id);
    YosoSenshuArray senshu;
    basYosoCommon::LoadYosoSenshu(senshu, shusso, false,
                                  testsupport::StoredSession()->PredictorOf()->ScoresSoft());
    check(senshu, "the saved query");
  }
  ReadTables();
  const int column = entrants_.RequireColumn(u"レースID"_s);
  // The scan relies on this race having entrant rows. By the table's order the six rows from
  // `first` are boats 1 to 6.
  int first = 0;
  while (entrants_.At(first, column).toInt() != id) ++first;
  basYosoCommon::TableRows shusso(entrants_, first, 6);
  YosoSenshuArray senshu;
  basYosoCommon::EntrantLookup lookup;
  basYosoCommon::LoadYosoSenshu(senshu, shusso, false, false, lookup);
  check(senshu, "the rows in memory");
}

TEST_F(YosoRowsTest, ARaceWithoutEntrantRowsHasSixAbsentBoatsAndNoTickets) {
  vt::Recordset race = yosotest::OpenRaceQuery(db_, u"Ｑ開催＆レース"_s, ids_[0]);
  // No race has this ID, so the query opens on an empty record set, while the race row itself
  // comes from a real race.
  vt::Recordset none = yosotest::OpenRaceQuery(db_, u"Ｑ予想集計用出走表"_s, 999999999);
  YosoSenshuArray senshu;
  const qint16 n = basYosoCommon::LoadYosoSenshu(senshu, none, false,
                                                 testsupport::StoredSession()->PredictorOf()->ScoresSoft());
  EXPECT_EQ(n, 0);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(senshu[i].Ketsujo);
    // The boats must be numbered 1 to 6 even when no row was read, since later steps go by the
    // boat number.
    EXPECT_EQ(senshu[i].Teiban, i + 1);
  }
  const prediction::RacePrediction predicted =
      prediction::PredictBy(*testsupport::StoredSession()->PredictorOf(), senshu, race);
  RaceFunaken funaken;
  basYosoCommon::CalcRaceFunaken(funaken, senshu, predicted, race, n,
                                 basYosoCommon::FunakenCaller::AfterRace);
  // Without entrants the index must be Null, not 0, and below a ticket number of 0 marks an unused
  // ticket.
  for (size_t i = 0; i < 6; ++i) EXPECT_TRUE(senshu[i].YosoShisu.isNull());
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_TRUE(funaken.Kakuritsu[k].isNull()) << k;
    for (const auto& t : funaken.Funaken[k]) EXPECT_EQ(t.Kumiban, 0) << k;
  }
}

TEST_F(YosoRowsTest, ColumnsAreFoundInEitherWidthAndAMissingOneOrRowRaises) {
  ReadTables();
  // The two spellings differ in width and in case: a full-width capital Ｓ against a half-width
  // small s.
  EXPECT_EQ(races_.RequireColumn(u"Ｓ展示入力"_s), races_.RequireColumn(u"s展示入力"_s));
  EXPECT_EQ(testing_db::ErrorOf([&] { races_.RequireColumn(u"展示なし"_s); }), vt::ErrDbNotInCollection);
  // The window covers just row 3, so one MoveNext reaches its end although the table has more rows
  // behind it.
  basYosoCommon::TableRows rows(races_, 3, 1);
  EXPECT_FALSE(rows.Eof());
  rows.MoveNext();
  EXPECT_TRUE(rows.Eof());
  EXPECT_EQ(testing_db::ErrorOf([&] { rows.Value(0); }), vt::ErrDbNoCurrentRecord);
  // Moving on from the end raises an error, as reading there does, instead of quietly staying put.
  EXPECT_EQ(testing_db::ErrorOf([&] { rows.MoveNext(); }), vt::ErrDbNoCurrentRecord);
  // MoveFirst returns to the start of the window, which is row 3 of the table and not row 0.
  rows.MoveFirst();
  EXPECT_EQ(rows.Value(u"レースID"_s).toInt(), ids_[3]);
}

// A reader keeps the column indexes it looked up for the rows of one table:
// rows of tables whose columns come in another order, read by turns in the
// same place on one thread, each give their own race.
TEST_F(YosoRowsTest, TablesWithTheirColumnsInAnotherOrderReadByTurnsGiveTheirRaces) {
  const std::vector<std::string> expected = FromSavedQueries();
  ReadTables();
  // A copy is needed because entrants_ is overwritten in the loop below.
  const basYosoCommon::RowTable plain = entrants_;
  // The constant column in front pushes the entrant columns one place to the right, so an index
  // remembered from the plain table would read the neighbouring column.
  vt::Recordset rs =
      db_.OpenRecordset(u"SELECT 0 AS 先頭, Ｔ出走選手.* FROM Ｔ出走選手 ORDER BY レースＩＤ, 艇番"_s,
                        vt::RecordsetType::ForwardOnly);
  basYosoCommon::RowTable shifted = basYosoCommon::RowTable::Columns(rs);
  for (; !rs.Eof(); rs.MoveNext()) shifted.AppendRow(rs);
  ASSERT_EQ(shifted.RequireColumn(u"艇番"_s), plain.RequireColumn(u"艇番"_s) + 1);
  // One lookup for both tables, as a run keeps it over its races.
  basYosoCommon::EntrantLookup lookup;
  for (size_t i = 0; i < ids_.size(); ++i) {
    // The order flips with each race: plain, shifted, then shifted, plain. The lookup therefore
    // meets both a change of table and two reads in a row from tables with the same layout.
    for (const basYosoCommon::RowTable* table :
         {i % 2 == 0 ? &plain : &shifted, i % 2 == 0 ? &shifted : &plain}) {
      // Assigning into the member keeps the table at the same address while its columns change, so
      // a lookup that told tables apart by address alone would give stale indexes.
      entrants_ = *table;
      EXPECT_EQ(FromTables(i, lookup), expected[i])
          << "race " << i << (table == &plain ? " plain" : " shifted");
    }
  }
}

// Races predicted on four threads at once, each with its lookup, come out
// as one by one.
TEST_F(YosoRowsTest, ThreadsPredictingAtOnceGetTheirOwnRace) {
  const std::vector<std::string> expected = FromSavedQueries();
  ReadTables();
  // The vector has its full size before the threads start; they write to separate elements and
  // never cause it to grow.
  std::vector<std::string> got(ids_.size());
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 4; ++t) {
    // `t` is captured by value because the loop variable changes while the threads run. The tables
    // are shared and only read.
    threads.emplace_back([&, t] {
      basYosoCommon::EntrantLookup lookup;
      // Repeating the work makes it likelier that the threads really overlap.
      for (int round = 0; round < 20; ++round) {
        // Thread t takes every fourth race: thread 1 predicts races 1, 5, 9 up to 37, ten in all.
        for (size_t i = t; i < ids_.size(); i += 4) got[i] = FromTables(i, lookup);
      }
    });
  }
  // The results may be compared only after the join, which also keeps the threads from outliving
  // the locals they refer to.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(got, expected);
}

}  // namespace
