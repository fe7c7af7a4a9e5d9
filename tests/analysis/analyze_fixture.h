#pragma once
// AnalyzeTest: a race database with its tables as the database in use, the
// analysis state on a grid of its own (no window), and helpers that write
// the races, entrants and payouts of a test and read what a cell shows.

#include <gtest/gtest.h>

#include <QTest>

#include "analysis/analyzedispatch.h"
#include "analysis/analyzestate.h"
#include "common/clsJoken.h"
#include "common/globals_db.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "support/dbtesting.h"
#include "support/racefixture.h"

namespace testing_analyze {

using namespace Qt::StringLiterals;
using testing_race::Fields;

// What a cell shows.
struct CellLook {
  QString text;
  int flood = 0;
  vt::OleColor floodColor = 0;
};
inline CellLook Look(vt::FlexGrid& grd, int row, int col) {
  grd.Select(row, col);
  return {grd.Text(), grd.CellFloodPercent(), grd.CellFloodColor()};
}

// A click on a cell of a grid on screen, as the user makes it.
inline void ClickCell(vt::FlexGrid* g, int r, int c) {
  g->ShowCell(r, c);
  QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->CellRect(r, c).center() - g->viewport()->pos());
}

// 2024-01-10, venue 4: the day of the test races.
inline const double kDay = vt::ToSerial(2024, 1, 10);
inline constexpr int kJyo = 4;

class AnalyzeTest : public testing::Test {
 protected:
  AnalyzeTest() {
    raceschema::CreateTables(db());
    basData::RaceDatabase = db();
    state_.datFrom = vt::ToSerial(2024, 1, 1);
    state_.datTo = vt::ToSerial(2024, 1, 31);
  }
  ~AnalyzeTest() override { basData::RaceDatabase = vt::Database(); }

  vt::Database& db() { return tdb_.Db(); }

  // A finished race on kDay (or `datDate`) whose boats entered the courses
  // given (boat n from course[n - 1]; 0 leaves the course empty) and
  // finished in the places given (0 leaves it empty). Returns its RaceID.
  qint32 Race(int intRNumber, std::vector<int> courses, std::vector<int> places, const Fields& race = {},
              double datDate = 0) {
    Fields fields = {{u"競走成績"_s, true}, {u"進入固定"_s, false}};
    fields.insert(fields.end(), race.begin(), race.end());
    const qint32 id = rows_.Race(datDate == 0 ? kDay : datDate, kJyo, intRNumber, fields);
    for (size_t i = 0; i < courses.size(); ++i) {
      Fields entrant;
      if (courses[i] != 0) entrant.push_back({u"進入コース"_s, courses[i]});
      if (i < places.size() && places[i] != 0) entrant.push_back({u"着順"_s, places[i]});
      rows_.Entrant(id, static_cast<int>(i) + 1, 4000 + static_cast<int>(i), entrant);
    }
    return id;
  }
  // Sets fields of one entrant.
  void SetEntrant(qint32 lngRaceID, int intTeiban, const Fields& fields) {
    vt::Recordset rs = db().OpenRecordset(u"Ｔ出走選手"_s, vt::RecordsetType::Table);
    rs.SetIndex(u"主キー"_s);
    rs.Seek(u"=", {lngRaceID, intTeiban});
    ASSERT_FALSE(rs.NoMatch());
    rs.Edit();
    for (const auto& [name, value] : fields) rs.Fields(name) = value;
    rs.Update();
  }
  // A payout row of a race: kind, running number, yen.
  void Payout(qint32 lngRaceID, int intShoshiki, int intTenme, qint32 lngYen) {
    testing_race::AddRow(db(), u"Ｔ払戻金"_s,
                         {{u"レースＩＤ"_s, lngRaceID},
                          {u"勝式コード"_s, intShoshiki},
                          {u"点目"_s, intTenme},
                          {u"的中舟券"_s, 12},
                          {u"払戻金"_s, lngYen}});
  }

  // A winning combination with its payout and popularity rank.
  void Win(qint32 lngRaceID, int intShoshiki, int intTenme, const vt::Variant& kumiban, qint32 lngYen,
           const vt::Variant& ninki) {
    testing_race::RaceRows(db()).Payout(lngRaceID, intShoshiki, intTenme, kumiban, lngYen, ninki);
  }
  // Lays the grid out for the item and runs it over the state's period.
  void Run(qint16 item) {
    state_.DataNumber = item;
    analyze::InitResultGrid(state_);
    analyze::RunAnalysis(state_);
  }

  testing_db::TempDatabase tdb_;
  testing_race::RaceRows rows_{db()};
  vt::FlexGrid grid_;
  clsJokenRace race_;
  clsJokenData data_;
  analyze::AnalyzeState state_{grid_, race_, data_};
};

}  // namespace testing_analyze
