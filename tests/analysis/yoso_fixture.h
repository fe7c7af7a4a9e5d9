#pragma once
// For the tests of the back-test and the prediction search: a race database
// of one generated month (the vendor's data of January 2024, seed 38,
// imported through the program's own import, so that its tables, saved
// queries and import states are those of a user's database), made once per
// test process and opened as the database in use by each test; the
// prediction settings at their defaults; and a run's progress as a test
// sees it.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "analysis/yosorun.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/importDriver.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "support/importhost.h"
#include "support/racefixture.h"
#include "support/vendordata.h"
#include "support/yoso_race.h"

namespace testing_yoso {

using namespace Qt::StringLiterals;

inline const double kMonthFirst = vt::ToSerial(2024, 1, 1);
inline const double kMonthLast = vt::ToSerial(2024, 1, 31);

// The file of the generated month.
inline const QString& MonthDatabase() {
  struct Made {
    QTemporaryDir dir;
    QString path;
    Made() {
      path = dir.filePath(u"DezaZavo.mdb"_s);
      vtgen::ImportDataSet(path, 38, kMonthFirst, kMonthLast);
    }
  };
  static const std::unique_ptr<Made> made = std::make_unique<Made>();
  return made->path;
}

// A copy of the generated month as the database in use, with the default
// prediction settings (the soft method).
class MonthTest : public testing::Test {
 protected:
  MonthTest() {
    path_ = dir_.filePath(u"DezaZavo.mdb"_s);
    QFile::copy(MonthDatabase(), path_);
    yosotest::UseRaceDatabase(path_);
  }
  ~MonthTest() override {
    yosotest::CloseRaceDatabase();
  }

  vt::Database& db() { return basData::RaceDatabase; }

  QTemporaryDir dir_;
  QString path_;
};

// A race database of a few races written by the test, as the database in
// use, with the default prediction settings (the soft method): a meeting at
// venue 4 from 2024-01-10 for three days.
class RaceSetTest : public testing::Test {
 protected:
  RaceSetTest() {
    const QString path = dir_.filePath(u"DezaZavo.mdb"_s);
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    yosotest::UseRaceDatabase(path);
    rows_.Meeting(1001, kJyo, kDay, 3, {{u"グレードコード"_s, 5}, {u"Ｓ展示ルール"_s, 3}});
  }
  ~RaceSetTest() override {
    yosotest::CloseRaceDatabase();
  }

  vt::Database& db() { return basData::RaceDatabase; }

  // A finished race of the sample field (boat 1 the strongest, boat n
  // finishing n-th) on day `intDay` (0..2) of the meeting, every kind on
  // sale unless `race` says otherwise; `more` changes the row of boat i + 1.
  qint32 AddRace(int intRNumber, const testing_race::Fields& race = {},
                 const std::array<testing_race::Fields, 6>& more = {}, int intDay = 0) {
    testing_race::Fields facts = {{u"競走成績"_s, true}, {u"Ｒグレードコード"_s, 5}, {u"Ｓ展示入力"_s, false},
                                  {u"有効艇数"_s, 6},    {u"二連単発売"_s, 1},       {u"二連複発売"_s, 1},
                                  {u"拡連複発売"_s, 1},  {u"三連単発売"_s, 1},       {u"三連複発売"_s, 1}};
    facts.insert(facts.end(), race.begin(), race.end());
    const qint32 id = rows_.Race(kDay + intDay, kJyo, intRNumber, facts);
    const basYosoCommon::YosoSenshuArray sample = yosotest::MakeSampleRace();
    for (size_t i = 0; i < 6; ++i) {
      testing_race::Fields entrant = yosotest::EntrantFields(sample[i]);
      entrant.push_back({u"着順"_s, static_cast<int>(i) + 1});
      entrant.push_back({u"欠場"_s, false});
      entrant.insert(entrant.end(), more[i].begin(), more[i].end());
      rows_.Entrant(id, static_cast<int>(i) + 1, 4001 + static_cast<int>(i), entrant);
    }
    return id;
  }
  // A winning combination of a race.
  void Payout(qint32 lngRaceID, int intShoshiki, int intKumiban, qint32 lngYen, int intTenme = 1) {
    testing_race::AddRow(db(), u"Ｔ払戻金"_s,
                         {{u"レースＩＤ"_s, lngRaceID},
                          {u"勝式コード"_s, intShoshiki},
                          {u"点目"_s, intTenme},
                          {u"的中舟券"_s, intKumiban},
                          {u"払戻金"_s, lngYen}});
  }

  static constexpr int kJyo = 4;
  const double kDay = vt::ToSerial(2024, 1, 10);
  QTemporaryDir dir_;
  testing_race::RaceRows rows_{basData::RaceDatabase};
};

// A run's progress as a test sees it: the calls, and "中止" pressed during
// the race given (1 the first; 0 never).
class RecordingProgress final : public yosorun::RunProgress {
 public:
  explicit RecordingProgress(int intCancelAt = 0) : cancelAt_(intCancelAt) {}
  void ShowStep(const QString& strText) override { steps.push_back(strText); }
  void ShowCounter() override { ++counters; }
  void PrintProgress(qint32 lngRaceID, qint32 lngValue, qint32 lngTotal) override {
    races.push_back(lngRaceID);
    last = lngValue;
    total = lngTotal;
    if (lngValue == cancelAt_) cancel_ = true;
  }
  void DoEvents() override {}
  bool Cancel() const override { return cancel_; }

  std::vector<QString> steps;
  int counters = 0;
  std::vector<qint32> races;
  qint32 last = 0, total = 0;

 private:
  int cancelAt_;
  bool cancel_ = false;
};

}  // namespace testing_yoso
