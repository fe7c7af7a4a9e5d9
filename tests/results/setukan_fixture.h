#pragma once
// SetukanDataTest: a meeting of venue 4 from kDay with its race days, the
// shown race and the earlier starts of its racers, for the series window's
// loading, views and export.

#include <array>
#include <functional>

#include "racecard/racecard_fixture.h"
#include "results/setukandata.h"

namespace testing_results {

using namespace Qt::StringLiterals;
using testing_race::Fields;
using testing_racecard::kDay;
using testing_racecard::kJyo;

// The racer of boat b in the tests' races.
inline int RacerOf(int b) { return 4000 + b; }

class SetukanDataTest : public testing_racecard::RaceCardTest {
 protected:
  // A meeting (Ｔ開催情報) of `intDays` days from kDay, one race day per
  // day, 日次 1..n.
  void Days(int intDays, const Fields& more = {{u"Ｓ展示ルール"_s, 1}}) {
    rows_.Meeting(1001, kJyo, kDay, intDays, more);
  }
  // A race day row of the meeting: date and 日次.
  void Day(double datDate, int intNitiji) {
    testing_race::AddRow(db(), u"Ｔ開催日"_s,
                         {{u"日付"_s, vt::Variant::Date(datDate)},
                          {u"場コード"_s, kJyo},
                          {u"開催ＩＤ"_s, 1001},
                          {u"日次"_s, intNitiji}});
  }
  // The shown race on meeting day `intDay` (1-based): six entrants, boat b
  // racer RacerOf(b), motor 10 + b, boat 20 + b.
  qint32 Shown(int intDay, int intRNumber = 12, bool blnProfiles = true) {
    const qint32 id = rows_.Race(kDay + intDay - 1, kJyo, intRNumber);
    for (int b = 1; b <= 6; ++b) {
      rows_.Entrant(id, b, RacerOf(b),
                    {{u"モーター番号"_s, 10 + b}, {u"ボート番号"_s, 20 + b}, {u"開催参加日"_s, 1}});
      if (blnProfiles) rows_.Racer(RacerOf(b), u"選手"_s + QString::number(b), {{u"性別コード"_s, 1}});
    }
    return id;
  }
  // An earlier start of boat b's racer on `datDate` in race `intRNumber`,
  // with results unless `race` says otherwise.
  qint32 Start(double datDate, int intRNumber, int b, const Fields& entrant = {}, const Fields& race = {}) {
    Fields r = {{u"競走成績"_s, true}, {u"距離"_s, 1800}};
    r.insert(r.end(), race.begin(), race.end());
    const qint32 id = rows_.Race(datDate, kJyo, intRNumber, r);
    Fields e = {
        {u"着順"_s, 1}, {u"選手着順点"_s, 10}, {u"モーター番号"_s, 10 + b}, {u"ボート番号"_s, 20 + b}};
    e.insert(e.end(), entrant.begin(), entrant.end());
    rows_.Entrant(id, b, RacerOf(b), e);
    return id;
  }

  setukan::SetukanState Load(qint32 lngRaceID, qint32 lngUseDatabase = 1) {
    setukan::SetukanState s;
    s.CurrentRaceID = lngRaceID;
    setukan::ClearData(s);
    setukan::LoadSenshu(s);
    setukan::LoadSetukanData(s, lngUseDatabase);
    return s;
  }
};

}  // namespace testing_results
