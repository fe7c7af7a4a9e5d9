#pragma once
// PreRaceTest: a race database with its tables and saved queries as the
// database in use, and the rows of the pre-race input's races: a meeting of
// three days at venue 1 (桐生) from 2024-05-01, whose day has no complete
// results yet, race 7 of its first day with six entrants (Ｔ出走選手 and
// Ｔ入力参照, racers 4001..4006 named "選手1".."選手6"), and earlier races
// of the same racers that day.

#include <gtest/gtest.h>

#include <QStringList>

#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/clsDBObject.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "prerace/inputdata.h"
#include "support/dbtesting.h"
#include "support/racefixture.h"

namespace testing_prerace {

using namespace Qt::StringLiterals;
using testing_race::Fields;

inline const double kDay = vt::ToSerial(2024, 5, 1);
inline constexpr int kJyo = 1;

inline Fields Join(Fields a, const Fields& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class PreRaceTest : public testing::Test {
 protected:
  PreRaceTest() {
    raceschema::CreateTables(db());
    clsDBObject(db()).UpdateDBVersion();
    basData::RaceDatabase = db();
  }
  ~PreRaceTest() override { basData::RaceDatabase = vt::Database(); }

  vt::Database& db() { return tdb_.Db(); }

  // The meeting (grade 5, start-exhibition rule `intRule`) and the status
  // of its first day (競走成績内容 `results`; Empty: no status row).
  void Meeting(int intRule = 3, const vt::Variant& results = 1, double datFirst = kDay) {
    rows_.Meeting(1001, kJyo, datFirst, 3, {{u"グレードコード"_s, 5}, {u"Ｓ展示ルール"_s, intRule}});
    if (!results.isEmpty()) {
      testing_race::AddRow(db(), u"Ｔ登録レース情報"_s,
                           {{u"日付"_s, vt::Variant::Date(datFirst)}, {u"競走成績内容"_s, results}});
    }
  }

  // A race of the meeting's first day, grade 5 unless `race` says otherwise.
  qint32 Race(int intRNumber, const Fields& race = {}, double datDate = kDay) {
    return rows_.Race(
        datDate, kJyo, intRNumber,
        Join({{u"Ｒグレードコード"_s, 5}, {u"進入固定"_s, false}, {u"競走成績"_s, false}}, race));
  }

  // Boat `b` of race `id`: its Ｔ出走選手 row (term counters set, figures
  // distinct per boat) and its Ｔ入力参照 row (frame averages 100 x frame +
  // b, course rates 1000 x course + b, course starts 10 x course + b).
  void Boat(qint32 id, int b, int intSenshuID, const Fields& shusso = {}, const Fields& input = {}) {
    Fields entrant = {{u"Ｆ回数"_s, 0},          {u"Ｌ回数"_s, 0},          {u"事故点合計"_s, 40},
                      {u"事故点出走回数"_s, 20}, {u"今期出走回数"_s, 20},   {u"平均進入コース"_s, 100 * b},
                      {u"能力指数"_s, 50 + b},   {u"勝率"_s, 600 - 10 * b}, {u"二連率"_s, 400 - 10 * b},
                      {u"予想進入位置"_s, 1},    {u"欠場"_s, false}};
    rows_.Entrant(id, b, intSenshuID, Join(entrant, shusso));
    Fields ref = {{u"欠場"_s, false}};
    const QString kanji[] = {u"一"_s, u"二"_s, u"三"_s, u"四"_s, u"五"_s, u"六"_s};
    for (int c = 1; c <= 6; ++c) {
      ref.push_back({kanji[c - 1] + u"号艇平均進入コース"_s, 100 * c + b});
      ref.push_back({kanji[c - 1] + u"コース勝率"_s, 1000 * c + b});
      ref.push_back({kanji[c - 1] + u"コース出走回数"_s, 10 * c + b});
    }
    rows_.InputReference(id, b, Join(ref, input));
  }

  // The race of the tests (race 7 of the first day) with its six boats;
  // `more[b - 1]` adds to boat b's Ｔ出走選手 row.
  qint32 TheRace(const Fields& race = {}, const std::array<Fields, 6>& more = {}, int intRNumber = 7) {
    const qint32 id = Race(intRNumber, race);
    for (int b = 1; b <= 6; ++b) {
      Boat(id, b, 4000 + b, more[static_cast<size_t>(b - 1)]);
      if (!racers_.contains(4000 + b)) {
        racers_ << 4000 + b;
        rows_.Racer(4000 + b, u"選手"_s + QString::number(b), {{u"性別コード"_s, b == 2 ? 2 : 1}});
      }
    }
    return id;
  }

  // An earlier race of the day: racer `intSenshuID` in boat `intTeiban` of
  // race `intRNumber`, with Ｆ回数 0 and 欠場 false unless `more` says
  // otherwise. Adds the race row the first time.
  qint32 Earlier(int intRNumber, int intTeiban, int intSenshuID, const Fields& more = {}) {
    const qint32 id = basFunction::MakeRaceID(kDay, kJyo, intRNumber);
    if (testing_db::Query(
            db(), u"SELECT Count(*) FROM Ｔレース WHERE レースＩＤ = "_s + QString::number(id)) == u"0"_s) {
      Race(intRNumber);
    }
    rows_.Entrant(id, intTeiban, intSenshuID, Join({{u"Ｆ回数"_s, 0}, {u"欠場"_s, false}}, more));
    return id;
  }

  // Opens and loads race `id` into `data`.
  static void Load(prerace::InputData& data, qint32 id) {
    data.OpenInputData(id);
    data.LoadInputData();
  }

  // The cells of a load as the grid shows them.
  static std::array<prerace::InputCells, 6> Cells(const prerace::InputData& data) {
    std::array<prerace::InputCells, 6> cells;
    for (int b = 1; b <= 6; ++b) cells[static_cast<size_t>(b - 1)] = data.Row(b).cells;
    return cells;
  }

  // Loads race `id`, lets `edit` change the cells and saves them.
  template <class Edit>
  void SaveWith(qint32 id, Edit edit) {
    prerace::InputData data;
    Load(data, id);
    std::array<prerace::InputCells, 6> cells = Cells(data);
    edit(cells);
    data.Save(cells);
  }

  // A column of a row.
  QString Value(const QString& table, const QString& column, qint32 id, int b) {
    return testing_db::Query(db(), u"SELECT "_s + column + u" FROM "_s + table + u" WHERE レースＩＤ = "_s +
                                       QString::number(id) + u" And 艇番 = "_s + QString::number(b));
  }
  QString Shusso(const QString& column, qint32 id, int b) { return Value(u"Ｔ出走選手"_s, column, id, b); }
  QString Input(const QString& column, qint32 id, int b) { return Value(u"Ｔ入力参照"_s, column, id, b); }

  // Every row of the race tables, one text per row.
  QStringList Dump() {
    QStringList rows;
    for (const QString& t : {u"Ｔ出走選手"_s, u"Ｔ入力参照"_s, u"Ｔレース"_s}) {
      const QString order = t == u"Ｔレース"_s ? u"レースＩＤ"_s : u"レースＩＤ, 艇番"_s;
      for (const QString& r :
           testing_db::Query(db(), u"SELECT * FROM "_s + t + u" ORDER BY "_s + order).split(u';')) {
        rows << t + u": "_s + r;
      }
    }
    return rows;
  }

  testing_db::TempDatabase tdb_;
  testing_race::RaceRows rows_{tdb_.Db()};

 private:
  QList<int> racers_;
};

}  // namespace testing_prerace
