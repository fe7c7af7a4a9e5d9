/*
 * Fills a database with a made-up racing history for a span of dates. Racers come first, then
 * their results per term, then, day by day, meetings, race days, races and six entrants per race.
 * Rows go through Writer objects, which look up their columns once and take values by position.
 * The random values come from one seeded generator, and everything runs in one transaction that is
 * rolled back if a step raises.
 */
#include "support/racegenerator.h"

#include <QRandomGenerator>
#include <QString>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <numeric>
#include <vector>

#include "common/basFunction.h"
#include "platform/dayserial.h"

namespace testing_race {

namespace {

using namespace Qt::StringLiterals;

// A table opened for appending, its columns found once.
class Writer {
 public:
  Writer(vt::Database& db, const QString& table, std::initializer_list<const char16_t*> columns)
      : rs_(db.OpenRecordset(table, vt::RecordsetType::Table)) {
    // The stored positions follow the column list, so each Add must pass its values in that order
    // and no more values than columns.
    for (const char16_t* c : columns) index_.push_back(rs_.RequireFieldIndex(QString::fromUtf16(c)));
  }
  ~Writer() { rs_.Close(); }
  // One row: the values of the columns in order (Null where a value is null).
  void Add(std::initializer_list<vt::Variant> values) {
    rs_.AddNew();
    size_t i = 0;
    for (const vt::Variant& v : values) rs_.SetField(index_[i++], v);
    rs_.Update();
  }

 private:
  vt::Recordset rs_;
  std::vector<int> index_;
};

// Packs year and term into one number that sorts by time: year 2023, term 2 gives 20232.
int Term(double date) {
  int year = 0, ki = 0;
  basFunction::GetKiOfDate(year, ki, date);
  return year * 10 + ki;
}

}  // namespace

GeneratedRaces GenerateRaces(vt::Database& db, double datFirst, double datLast, quint32 seed) {
  GeneratedRaces out;
  QRandomGenerator rng(seed);
  // Gives 0 to n - 1. Each call advances the shared generator, so adding or moving one changes the
  // data drawn after it for the same seed.
  auto pick = [&](int n) { return static_cast<int>(rng.bounded(n)); };
  const vt::Variant none(vt::null);

  db.BeginTrans();
  try {
    {
      Writer racers(
          db, u"Ｔ選手情報"_s,
          {u"登録番号", u"名前", u"フリガナ", u"性別コード", u"支部コード", u"住所コード", u"生年月日",
           u"養成期", u"身長", u"体重", u"血液型コード", u"更新年", u"更新期", u"マーク", u"メモ"});
      for (int i = 0; i < out.intRacers; ++i) {
        const int id = out.intFirstRacer + i;
        racers.Add({id, QString(u"選手"_s + QString::number(id)), u"センシュ"_s, pick(10) == 0 ? 2 : 1,
                    pick(47) + 1, pick(47) + 1,
                    vt::Variant::Date(vt::ToSerial(1970 + pick(30), pick(12) + 1, pick(28) + 1)),
                    60 + pick(70), 155 + pick(20), 47 + pick(10), pick(4) + 1, 2023, 2, 0, QString()});
      }
    }
    {
      Writer terms(db, u"Ｔ期別成績"_s,
                   {u"年", u"期", u"登録番号", u"級コード", u"能力指数", u"勝率", u"出走回数", u"一着回数",
                    u"二着回数", u"三着回数"});
      // Steps through both terms of a year, then to the next year: 20231, 20232, 20241.
      for (int t = Term(datFirst); t <= Term(datLast); t = t % 10 == 1 ? t + 1 : (t / 10 + 1) * 10 + 1) {
        for (int i = 0; i < out.intRacers; ++i) {
          // Each place count stays below a third of the starts, so their sum cannot exceed them.
          const int starts = 60 + pick(60), first = pick(starts / 3);
          terms.Add({t / 10, t % 10, out.intFirstRacer + i, pick(4) + 1, 40 + pick(35), 300 + pick(500),
                     starts, first, pick(starts / 3), pick(starts / 3)});
        }
      }
    }
    Writer meetings(db, u"Ｔ開催情報"_s,
                    {u"開催ＩＤ", u"場コード", u"初日", u"グレードコード", u"女子限定", u"日数", u"期間"});
    Writer days(db, u"Ｔ開催日"_s, {u"日付", u"場コード", u"開催ＩＤ", u"日次", u"日次種別コード"});
    Writer races(db, u"Ｔレース"_s,
                 {u"レースＩＤ", u"日付", u"場コード", u"競走番号", u"Ｒグレードコード", u"競走種別コード",
                  u"Ｒ女子限定", u"有効艇数", u"競走成績"});
    Writer entrants(db, u"Ｔ出走選手"_s,
                    {u"レースＩＤ", u"艇番", u"登録番号", u"着順", u"進入コース", u"Ｓタイミング", u"Ｓ順位",
                     u"決まり手コード", u"選手着順点", u"事故点", u"能力指数点", u"的中払戻金", u"人気",
                     u"展示タイム順位"});
    static const int kPoints[] = {10, 8, 6, 4, 2, 1};
    std::array<int, 6> order{}, course{};
    // Holds each racer once. Every race swaps six draws to the front, which keeps the list free of
    // duplicates; the draw needs more than six racers.
    std::vector<int> field(static_cast<size_t>(out.intRacers));
    std::iota(field.begin(), field.end(), out.intFirstRacer);
    std::array<int, 24> grade{};
    std::array<bool, 24> women{};
    qint32 kaisai = 0;
    for (double date = datFirst; date <= datLast; ++date) {
      // Counted from 0, day 7 is day 1 of block 1. Even venues race in even blocks, odd ones in
      // odd blocks.
      const int block = static_cast<int>(date - datFirst) / 6,
                dayOfMeeting = static_cast<int>(date - datFirst) % 6;
      for (int jyo = 1; jyo <= 24; ++jyo) {
        // About half of the venues race in each six-day block.
        if ((block + jyo) % 2 != 0) continue;
        const size_t j = static_cast<size_t>(jyo - 1);
        // Venue numbers end at 24, so the IDs stay apart: block 3, venue 5 gives 305.
        const qint32 meeting = block * 100 + jyo;
        // Drawn on the first day only and kept by venue, so the meeting's later races carry the
        // same grade and women-only mark.
        if (dayOfMeeting == 0) {
          grade[j] = pick(10) == 0 ? pick(4) + 1 : 5;
          women[j] = pick(20) == 0;
          meetings.Add({meeting, jyo, vt::Variant::Date(date), grade[j], women[j], 6, 6});
          ++kaisai;
        }
        days.Add({vt::Variant::Date(date), jyo, meeting, dayOfMeeting + 1, dayOfMeeting == 5 ? 1 : 0});
        for (int r = 1; r <= 12; ++r) {
          const qint32 id = basFunction::MakeRaceID(date, jyo, r);
          const bool final = dayOfMeeting == 5 && r == 12;
          races.Add({id, vt::Variant::Date(date), jyo, r, grade[j], final ? 1 : 0, women[j], 6, true});
          ++out.lngRaces;
          // Six distinct racers, a finish order and the courses they took.
          for (size_t b = 0; b < 6; ++b)
            std::swap(field[b], field[b + static_cast<size_t>(pick(out.intRacers - 6))]);
          std::iota(order.begin(), order.end(), 1);
          std::shuffle(order.begin(), order.end(), rng);
          std::iota(course.begin(), course.end(), 1);
          // In about one race in four boat 6 trades courses with another boat: a draw of 2 gives
          // 1, 2, 6, 4, 5, 3.
          if (pick(4) == 0) std::swap(course[static_cast<size_t>(pick(5))], course[5]);
          for (size_t b = 0; b < 6; ++b) {
            // In about one case in 200, 13 replaces the drawn place while the other boats keep
            // theirs, so a race can lack a winner. It lies outside kPoints, hence the tests below.
            const int place = pick(200) == 0 ? 13 : order[b];
            const bool won = place == 1;
            entrants.Add({id, static_cast<int>(b) + 1, field[b], place, course[b],
                          place == 13 ? -pick(5) - 1 : pick(30) + 5, pick(6) + 1,
                          won ? vt::Variant(pick(7)) : none, place == 13 ? 0 : kPoints[place - 1],
                          place == 13 ? 20 : 0, 40 + pick(35), won ? 100 + pick(5000) : 0, pick(6) + 1,
                          pick(6) + 1});
            ++out.lngEntrants;
          }
        }
      }
    }
    db.CommitTrans();
  } catch (...) {
    // Leaving the try block has already closed the writers before this rollback runs.
    db.Rollback();
    throw;
  }
  return out;
}

}  // namespace testing_race
