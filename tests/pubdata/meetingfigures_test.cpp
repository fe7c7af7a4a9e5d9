// The meeting figures (今節勝率 .. 今節展示回数) have one definition: the
// pre-race input writes for a race what the import of the association's
// files gives for it from the same races (the figures the learned
// prediction is fitted on): the meeting's days before the race's, never
// the races earlier the same day.
#include <gtest/gtest.h>

#include "prerace/konsetu.h"
#include "prerace/prerace_fixture.h"
#include "pubdata/pubhistory.h"

namespace {

using namespace Qt::StringLiterals;
using testing_prerace::Join;
using testing_prerace::kDay;
using testing_prerace::kJyo;

class MeetingFiguresAgree : public testing_prerace::PreRaceTest {};

QString Text(const vt::Nullable<qint32>& v) { return v.isNull() ? u"null"_s : QString::number(v.value()); }

TEST_F(MeetingFiguresAgree, ThePreRaceInputWritesWhatTheImportGives) {
  // The meeting began two days before the race's day.
  rows_.Meeting(1001, kJyo, kDay - 2, 4, {{u"グレードコード"_s, 5}, {u"Ｓ展示ルール"_s, 3}});
  const qint32 id = TheRace();
  const auto entrant = [this](double day, int r, int b, int senshu, const testing_race::Fields& more) {
    const qint32 race = basFunction::MakeRaceID(day, kJyo, r);
    if (testing_db::Query(db(), u"SELECT Count(*) FROM Ｔレース WHERE レースＩＤ = "_s + QString::number(race)) ==
        u"0"_s) {
      rows_.Race(day, kJyo, r);
    }
    rows_.Entrant(race, b, senshu, Join({{u"Ｆ回数"_s, 0}, {u"欠場"_s, false}}, more));
  };
  // Races of both earlier days and races earlier the same day.
  for (const double day : {kDay - 2, kDay - 1, kDay}) {
    for (int r = 1; r <= 3; ++r) {
      const int k = static_cast<int>(day - kDay) * 3 + r;
      entrant(day, r, 1, 4001,
              {{u"着順"_s, 1 + (k + 6) % 4},
               {u"選手着順点"_s, 10 - (k + 6) % 4},
               {u"Ｓタイミング"_s, 10 + r},
               {u"Ｓ順位"_s, r},
               {u"展示タイム順位"_s, 1 + (k + 6) % 6}});
      if (r != 2) entrant(day, r, 2, 4002, {{u"着順"_s, 2}, {u"選手着順点"_s, 8}, {u"Ｓ順位"_s, 2}});
    }
  }
  SaveWith(id, [](std::array<prerace::InputCells, 6>&) {});

  pubdata::History history;
  history.Load(db(), static_cast<int>(kDay));
  history.BeginDay(static_cast<int>(kDay));
  for (int b = 1; b <= 3; ++b) {
    SCOPED_TRACE(b);
    prerace::InputSenshu s;
    if (const pubdata::MeetingTally* m = history.Meeting(1001, 4000 + b)) {
      prerace::SetKonsetuFigures(s, pubdata::KonsetuRowOf(*m), vt::null);
    } else {
      prerace::SetKonsetuStart(s, vt::null);
    }
    const QString imported = QStringList{Text(s.KonsetuShoritsu), Text(s.KonsetuNirenritsu),
                                         QString::number(s.KonsetuShusso), Text(s.KonsetuST),
                                         Text(s.KonsetuSJuni), QString::number(s.KonsetuSKaisu),
                                         Text(s.KonsetuTenjiJuni), QString::number(s.KonsetuTenjiKaisu)}
                                 .join(u'|');
    EXPECT_EQ(Shusso(u"今節勝率, 今節二連率, 今節出走回数, 今節平均Ｓタイミング, 今節平均Ｓ順位, 今節Ｓ回数, "
                     u"今節平均展示順位, 今節展示回数"_s,
                     id, b),
              imported);
    if (b < 3) {
      EXPECT_EQ(s.KonsetuShusso, b == 1 ? 6 : 4);
    }
  }
}

}  // namespace
