/*
 * Fills a race database with finished races whose winners the caller fixes month by month. The
 * overload taking a path makes and opens the database, has the other write into it from meeting 1,
 * and closes it. That one takes each field of six from GenerateRace and overwrites what must not
 * be random before storing it. One engine feeds the figures and the finishing orders alike, so an
 * added draw changes what follows it.
 */
#include "support/walkmonths.h"

#include <algorithm>
#include <array>
#include <random>

#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "support/racefixture.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;

namespace walktest {

void WriteWinnerMonths(const QString& path, const std::vector<WinnerMonth>& months, int days, int racesPerDay,
                       unsigned seed) {
  raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  WriteWinnerMonths(db, months, days, racesPerDay, seed, 1);
  db.Close();
}

void WriteWinnerMonths(vt::Database& db, const std::vector<WinnerMonth>& months, int days, int racesPerDay,
                       unsigned seed, qint32 firstMeeting) {
  testing_race::RaceRows rows(db);
  std::mt19937 rng(seed);
  db.BeginTrans();
  qint32 meeting = firstMeeting;
  for (const WinnerMonth& m : months) {
    // Days are counted on from this serial, so `days` must fit the month: 30 in February would run
    // into March.
    const double first = vt::ToSerial(m.year, m.month, 1);
    for (int venue = 1; venue <= m.venues; ++venue) {
      rows.Meeting(meeting++, venue, first, days, {{u"グレードコード"_s, 5}});
      for (int d = 0; d < days; ++d) {
        for (int race = 1; race <= racesPerDay; ++race) {
          const qint32 id = rows.Race(first + d, venue, race,
                                      {{u"競走成績"_s, true},
                                       {u"Ｒグレードコード"_s, 5},
                                       {u"Ｓ展示入力"_s, false},
                                       {u"二連単発売"_s, 1},
                                       {u"二連複発売"_s, 1},
                                       {u"拡連複発売"_s, 1},
                                       {u"三連単発売"_s, 1},
                                       {u"三連複発売"_s, 1}});
          yosotest::GeneratedRace g = yosotest::GenerateRace(rng);
          // The first two, then the others in a random order.
          int firstBoat = m.winner, secondBoat = 0;
          if (!m.firstTwo.empty()) {
            // An entry is drawn with its weight over the sum of weights: {4, 1, 2} among weights
            // 4, 2, 2, 1, 1 gives 1-2 in four races of ten on average.
            std::vector<int> weights;
            for (const std::array<int, 3>& w : m.firstTwo) weights.push_back(w[0]);
            const std::array<int, 3>& pick = m.firstTwo[static_cast<size_t>(
                std::discrete_distribution<int>(weights.begin(), weights.end())(rng))];
            firstBoat = pick[1];
            secondBoat = pick[2];
          }
          std::vector<int> others;
          for (int place = secondBoat > 0 ? 3 : 2; place <= 6; ++place) others.push_back(place);
          std::shuffle(others.begin(), others.end(), rng);
          // `next` moves on only for boats outside the first two, so the places left match the
          // boats left; this needs the two boats of a firstTwo entry to differ and lie in 1 to 6.
          size_t next = 0;
          for (int b = 1; b <= 6; ++b) {
            basYosoCommon::YosoSenshu& s = g.senshu[static_cast<size_t>(b - 1)];
            s.Teiban = static_cast<quint8>(b);
            // GenerateRace leaves boats out at random; here all six start, the winner included.
            s.Ketsujo = false;
            s.Course = b;
            s.Chakujun = b == firstBoat ? 1 : b == secondBoat ? 2 : others[next++];
            rows.Entrant(id, b, 4000 + b, yosotest::EntrantFields(s));
          }
        }
      }
    }
  }
  db.CommitTrans();
}

}  // namespace walktest
