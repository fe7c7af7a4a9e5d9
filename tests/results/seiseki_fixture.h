#pragma once
// SeisekiWindowTest: the race database and prediction of the race card's
// window tests (every bet kind on sale, the soft prediction, a fixed clock,
// the message box and the desktop answered by the test), with the results
// window registered as its own opener, and helpers that write the result
// rows of a race and find the window's controls.

#include <QPushButton>
#include <array>

#include "common/basFunction.h"
#include "common/viewopeners.h"
#include "data/usekikan.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "racecard/racecard_window_fixture.h"
#include "results/frmSeiseki.h"
#include "support/racefixture.h"

namespace testing_results {

using namespace Qt::StringLiterals;
using testing_race::Fields;

// 2024-05-03, venue 4 (平和島): the day of the tests' races.
inline const double kSeisekiDay = vt::ToSerial(2024, 5, 3);
inline constexpr int kSeisekiJyo = 4;

// A payout line of Ｔ払戻金.
inline void AddPayout(vt::Database& db, qint32 lngRaceID, int intShoshiki, int intTenme, int intKumiban,
                      int lngYen, const vt::Variant& ninki = vt::null) {
  testing_race::RaceRows(db).Payout(lngRaceID, intShoshiki, intTenme, intKumiban, lngYen, ninki);
}

class SeisekiWindowTest : public testing_racecard::RaceCardWindowTest {
 protected:
  SeisekiWindowTest() {
    ViewOpeners::Register(ViewOpeners::kSeiseki,
                          [](const ViewOpeners::OpenArgs& a) { frmSeiseki::ShowForm(a.lngRaceID); });
    meetingMore_ = {{u"女子限定"_s, false}, {u"Ｓ展示ルール"_s, 1}};
    // The evening of the race day: the day's races are closed.
    vt::SetClock([] { return QDateTime(QDate(2024, 5, 3), QTime(18, 0)); });
  }

  // A race of the day with its results: boat n finished n-th unless `more`
  // says otherwise; `race` adds or changes fields of the race.
  qint32 ResultRace(int intRNumber, const Fields& race = {}, std::array<Fields, 6> more = {},
                    double datDate = kSeisekiDay, int intJyo = kSeisekiJyo) {
    Fields facts = {
        {u"競走成績"_s, true}, {u"競走種別コード"_s, 0}, {u"天候コード"_s, 1}, {u"風位コード"_s, 2}};
    facts.insert(facts.end(), race.begin(), race.end());
    for (int i = 0; i < 6; ++i) {
      more[i].insert(more[i].begin(),
                     {{u"着順"_s, i + 1}, {u"級コード"_s, 1}, {u"開催参加日"_s, 1}, {u"住所コード"_s, 13}});
    }
    const qint32 id = PredictedRace(datDate, intJyo, intRNumber, facts, more);
    db().Execute(u"UPDATE Ｔ選手情報 SET 性別コード = 1 WHERE 性別コード IS NULL"_s);
    return id;
  }
  void Payout(qint32 lngRaceID, int intShoshiki, int intTenme, int intKumiban, int lngYen,
              const vt::Variant& ninki = vt::null) {
    AddPayout(db(), lngRaceID, intShoshiki, intTenme, intKumiban, lngYen, ninki);
  }
  // A mark of a motor (lngMBCode 1) or boat (2) of the venue in the use
  // period of the day.
  void MarkMB(int lngMBCode, int intNumber, int intMark, double datDate = kSeisekiDay,
              int intJyo = kSeisekiJyo) {
    testing_race::AddRow(
        db(), u"Ｔモーターボートマーク"_s,
        {{u"場コード"_s, intJyo},
         {u"ＭＢコード"_s, lngMBCode},
         {u"日付"_s, vt::Variant::Date(basFunction::GetMBChangeDate(intJyo, lngMBCode, datDate))},
         {u"番号"_s, intNumber},
         {u"マーク"_s, intMark}});
  }

  frmSeiseki& Window() {
    frmSeiseki* f = frmSeiseki::Instance();
    if (f == nullptr) throw std::runtime_error("no results window is open");
    return *f;
  }
  template <class T>
  T* Control(const QString& name) {
    return Window().findChild<T*>(name);
  }
  vt::FlexGrid& Grid(const QString& name) { return *Control<vt::FlexGrid>(name); }
  QPushButton* Button(const QString& name) { return Control<QPushButton>(name); }
  // The result row of boat `intTeiban` (the row value is the boat number).
  int RowOf(int intTeiban) { return Grid(u"grdSeiseki"_s).FindRow(intTeiban); }
};

}  // namespace testing_results
