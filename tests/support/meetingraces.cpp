/*
 * Fills a race database with three short meetings of random but repeatable races, and works out a
 * race's meeting figures from such rows through the saved query. The writer puts deliberately
 * wrong meeting figures into the entrant rows, so a reader that trusts the stored values gets
 * results that differ from those the query side computes. The query side takes the exhibition
 * times from the caller's array, which must be filled beforehand, and writes its results back
 * there. The two halves share nothing but the database and the RaceID scheme.
 */
#include "support/meetingraces.h"

#include <algorithm>
#include <random>

#include "common/basFunction.h"
#include "data/konsetu.h"
#include "platform/dayserial.h"
#include "platform/vbconvert.h"
#include "support/racefixture.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;

namespace meetingtest {

qint32 MarchRace(int intDay, int intJyo, int intRNumber) {
  // WriteMeetings compares this ID with the one the row writer returns, so both must number races
  // alike or the twice-racing racer is never placed.
  return basFunction::MakeRaceID(vt::ToSerial(2024, 3, intDay), intJyo, intRNumber);
}

std::vector<qint32> WriteMeetings(vt::Database& db, unsigned seed) {
  // One generator serves every draw, so an added, removed or reordered draw changes all the data
  // after it for the same seed.
  std::mt19937 rng(seed);
  testing_race::RaceRows rows(db);
  struct Held {
    qint32 kaisai;
    int jyo;
    double first;
    int days, races;
  };
  const Held meetings[] = {{1, 4, vt::ToSerial(2024, 2, 26), 3, 2},
                           {2, 4, vt::ToSerial(2024, 3, 1), 3, 4},
                           {3, 5, vt::ToSerial(2024, 3, 1), 3, 2}};
  std::vector<qint32> ids;
  for (const Held& m : meetings) {
    rows.Meeting(m.kaisai, m.jyo, m.first, m.days, {{u"グレードコード"_s, 5}});
    for (int d = 0; d < m.days; ++d) {
      for (int r = 1; r <= m.races; ++r) {
        const qint32 id =
            rows.Race(m.first + d, m.jyo, r, {{u"競走成績"_s, true}, {u"Ｒグレードコード"_s, 5}});
        ids.push_back(id);
        std::array<int, 12> pool{};
        for (int k = 0; k < 12; ++k) pool[static_cast<size_t>(k)] = 4001 + k;
        // The first six of the shuffled twelve take boats 1-6; the other six sit the race out.
        std::shuffle(pool.begin(), pool.end(), rng);
        const bool twice = id == MarchRace(2, 4, 1) || id == MarchRace(2, 4, 3);
        if (twice) {
          // Index 2 is boat 3, so this racer has the same boat in both races.
          std::swap(*std::find(pool.begin(), pool.end(), kTwiceRacer), pool[2]);
        } else if (std::find(pool.begin(), pool.begin() + 6, kTwiceRacer) != pool.begin() + 6) {
          // Index 11 is beyond the six boats, so the swap takes the racer out of the race and the
          // former last one gets the boat.
          std::swap(*std::find(pool.begin(), pool.end(), kTwiceRacer), pool[11]);
        }
        std::array<int, 6> order = {1, 2, 3, 4, 5, 6};
        std::shuffle(order.begin(), order.end(), rng);
        std::uniform_int_distribution<int> st(5, 30), tenji(660, 700), code(0, 9);
        const yosotest::GeneratedRace g = yosotest::GenerateRace(rng);
        for (int b = 1; b <= 6; ++b) {
          basYosoCommon::YosoSenshu s = g.senshu[static_cast<size_t>(b - 1)];
          const int place = order[static_cast<size_t>(b - 1)];
          s.Ketsujo = false;
          // A flying start now and then after the first three (no start timing counted).
          s.Chakujun = place >= 4 && code(rng) == 0 ? 13 : place;
          s.TenjiTime = tenji(rng);
          // Stored figures of no meeting.
          s.KonsetuShoritsu = 990;
          s.KonsetuNirenritsu = 999;
          s.KonsetuShusso = 9;
          s.KonsetuST = 1;
          s.KonsetuSJuni = 100;
          s.KonsetuSKaisu = 9;
          s.KonsetuTenjiJuni = 100;
          s.KonsetuTenjiKaisu = 9;
          testing_race::Fields f = yosotest::EntrantFields(s);
          // First place gives 10 points and sixth 5; a finish code of 13 gives 0.
          f.push_back({u"選手着順点"_s, s.Chakujun.value() > 6 ? 0 : 11 - place});
          f.push_back({u"Ｓタイミング"_s, st(rng)});
          // Place 4 in boat 5 gives 1 + 9 % 6 = 4. Ranks stay within 1-6 but can repeat: place 1
          // in boat 2 and place 2 in boat 1 both give 4.
          f.push_back({u"Ｓ順位"_s, 1 + (place + b) % 6});
          f.push_back({u"展示タイム順位"_s, 1 + (place * 5 + b) % 6});
          f.push_back({u"進入コース"_s, 1 + (place + 2 * b) % 6});
          f.push_back({u"モーター番号"_s, 10 + b});  // each venue's motor 1x in boat x
          f.push_back({u"級コード"_s, 1 + pool[static_cast<size_t>(b - 1)] % 4});  // the racer's
          rows.Entrant(id, b, pool[static_cast<size_t>(b - 1)], f);
        }
      }
    }
  }
  // Two meetings share the same days at different venues, so the order of writing need not be
  // RaceID order.
  std::sort(ids.begin(), ids.end());
  return ids;
}

void QueryMeetingFigures(vt::Database& db, qint32 lngRaceID, basYosoCommon::YosoSenshuArray& senshu) {
  double shonichi = 0;
  {
    vt::Recordset rs = yosotest::OpenRaceQuery(db, u"Ｑ開催＆レース"_s, lngRaceID);
    shonichi = vt::CDate(rs.Fields(u"初日"_s).Value());
  }
  std::array<qint32, 6> toban{};
  {
    vt::Recordset rs =
        db.OpenRecordset(u"SELECT 艇番, 登録番号 FROM Ｔ出走選手 WHERE レースＩＤ = %1"_s.arg(lngRaceID));
    for (; !rs.Eof(); rs.MoveNext()) {
      // Indexed by boat number less one, to line up with `senshu`; a boat without a row keeps 0.
      toban[static_cast<size_t>(rs.Fields(0).Value().toInt() - 1)] = rs.Fields(1).Value().toInt();
    }
  }
  std::array<konsetu::NullInt, 6> times{};
  std::array<bool, 6> absent{};
  for (size_t i = 0; i < 6; ++i) {
    times[i] = senshu[i].TenjiTime;
    absent[i] = senshu[i].Ketsujo;
  }
  const std::array<konsetu::NullInt, 6> rank = konsetu::TenjiRanks(times, absent);
  // Done for all six boats before the query, since a racer without a row in its result gets no
  // later call.
  for (size_t i = 0; i < 6; ++i) konsetu::SetKonsetuStart(senshu[i], rank[i]);
  vt::QueryDef q = db.QueryDefs(u"Ｑ今節成績集計"_s);
  for (int i = 1; i <= 6; ++i)
    q.Parameters(u"SenshuID"_s + QString::number(i)) = toban[static_cast<size_t>(i - 1)];
  q.Parameters(u"RaceIDFrom"_s) = basFunction::GetRaceIDFrom(shonichi);
  // One less than the race's own ID, so that its own result stays out of its figures.
  q.Parameters(u"RaceIDTo"_s) = lngRaceID - 1;
  q.Parameters(u"Jyo"_s) = basFunction::RaceIDJyo(lngRaceID);
  vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) {
    const qint32 id = rs.Fields(u"登録番号"_s).Value().toInt();
    // Rows are matched by racer number, so their order in the result does not matter.
    const auto at = std::find(toban.begin(), toban.end(), id);
    if (at == toban.end()) continue;
    konsetu::KonsetuRow row;
    row.Niren = rs.Fields(u"２連回数"_s).Value().toInt64();
    row.Shoritsu = rs.Fields(u"勝率"_s).Value().toNullableDouble();
    row.Shusso = rs.Fields(u"出走回数"_s).Value().toInt64();
    row.ST = rs.Fields(u"平均Ｓタイミング"_s).Value().toNullableDouble();
    row.SJuni = rs.Fields(u"平均Ｓ順位"_s).Value().toNullableDouble();
    row.SKaisu = rs.Fields(u"Ｓ回数"_s).Value().toInt64();
    row.TenjiSum = rs.Fields(u"展示順位合計"_s).Value().toNullableDouble();
    row.TenjiKaisu = rs.Fields(u"展示回数"_s).Value().toInt64();
    const size_t b = static_cast<size_t>(at - toban.begin());
    konsetu::SetKonsetuFigures(senshu[b], row, rank[b]);
  }
}

}  // namespace meetingtest
