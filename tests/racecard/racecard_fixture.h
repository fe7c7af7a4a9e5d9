#pragma once
// RaceCardTest: a race database with its tables and saved queries as the
// database in use (the normal database, start-exhibition view on), the
// race card's grids without a window, and helpers that write the rows of a
// test's races and read what a cell shows.

#include <gtest/gtest.h>

#include "common/globals.h"
#include "common/globals_db.h"
#include "data/clsDBObject.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "prediction/YosoSettings.h"
#include "racecard/shusohyodata.h"
#include "racecard/shusohyogrids.h"
#include "support/dbtesting.h"
#include "support/racecardgrids.h"
#include "support/racefixture.h"

namespace testing_racecard {

using namespace Qt::StringLiterals;
using testing_race::Fields;

// 2024-05-10: the first day of the current meeting at venue 4 (平和島).
inline const double kDay = vt::ToSerial(2024, 5, 10);
inline constexpr int kJyo = 4;

// What a cell shows.
struct CellLook {
  QString text;
  vt::OleColor fore = 0, back = 0;
  bool bold = false;
  int flood = 0;
  vt::OleColor floodColor = 0;
  bool picture = false;
};
inline CellLook Look(vt::FlexGrid& grd, int row, int col) {
  grd.Select(row, col);
  return {grd.Text(),
          grd.CellForeColor(),
          grd.CellBackColor(),
          grd.CellFontBold(),
          grd.CellFloodPercent(),
          grd.CellFloodColor(),
          !grd.CellPicture().isNull()};
}

class RaceCardTest : public testing::Test {
 protected:
  RaceCardTest() {
    raceschema::CreateTables(db());
    clsDBObject(db()).UpdateDBVersion();
    basData::RaceDatabase = db();
    basData::lngUseDatabase = 1;
    basData::intStartExhibition = 1;
  }
  ~RaceCardTest() override {
    basData::RaceDatabase = vt::Database();
    basData::lngUseDatabase = savedUseDatabase_;
    basData::intStartExhibition = savedStartExhibition_;
  }

  vt::Database& db() { return tdb_.Db(); }

  // A meeting of three days (Ｔ開催情報 and Ｔ開催日) with the day's results
  // complete (Ｔ登録レース情報 競走成績内容 2) on each of its days.
  void Meeting(qint32 lngKaisaiID, int intJyo, double datFirst, const Fields& more = {}) {
    rows_.Meeting(lngKaisaiID, intJyo, datFirst, 3, more);
    for (int d = 0; d < 3; ++d) Status(datFirst + d, 2);
  }
  // Sets the results status of a race day (競走成績内容 of Ｔ登録レース情報).
  void Status(double datDate, const vt::Variant& results) {
    vt::Recordset rs = db().OpenRecordset(u"Ｔ登録レース情報"_s, vt::RecordsetType::Table);
    rs.SetIndex(u"主キー"_s);
    rs.Seek(u"=", {vt::Variant::Date(datDate)});
    if (rs.NoMatch()) {
      rs.AddNew();
      rs.Fields(u"日付"_s) = vt::Variant::Date(datDate);
    } else {
      rs.Edit();
    }
    rs.Fields(u"競走成績内容"_s) = results;
    rs.Update();
    rs.Close();
  }
  // The race of the tests: day 3 of meeting 1001 at venue 4, race 5.
  qint32 TheRace(const Fields& more = {}) {
    Meeting(1001, kJyo, kDay, {{u"グレードコード"_s, 4}, {u"開催名"_s, u"今節杯"_s}});
    return rows_.Race(kDay + 2, kJyo, 5, more);
  }

  void Load(qint32 lngRaceID) { labels_ = LoadRace(lngRaceID, grids_, state_); }

  testing_db::TempDatabase tdb_;
  testing_race::RaceRows rows_{tdb_.Db()};
  RaceCardGrids grids_;
  shusohyo::ShusohyoState state_;
  shusohyo::KaisaiRaceLabels labels_;

 private:
  qint32 savedUseDatabase_ = basData::lngUseDatabase;
  qint16 savedStartExhibition_ = basData::intStartExhibition;
};

}  // namespace testing_racecard
