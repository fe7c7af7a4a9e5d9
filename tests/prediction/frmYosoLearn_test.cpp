// The dialog "学習" offscreen: the period it offers, and a fit it refuses
// with the reason shown, the dialog ready for another period.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <random>

#include "common/globals_db.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "prediction/frmYosoLearn.h"
#include "support/racefixture.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;

namespace {

// Drives the dialog by mouse click against a small race database built in a temporary folder.
// SetUp has to fill and open that database before a test constructs the dialog, whose offered
// period follows the results stored there. TearDown closes it before dir_ is destroyed and removes
// the folder.
class YosoLearnWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    const QString path = dir_.filePath(u"Race.mdb"_s);
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    yosotest::UseRaceDatabase(path);
    testing_race::RaceRows rows(basData::RaceDatabase);
    const double day = vt::ToSerial(2024, 3, 9);
    rows.Meeting(1, 4, day - 1, 2, {{u"グレードコード"_s, 5}});
    for (int race = 1; race <= 5; ++race) {
      // The newest race day is the second; a race of the day after has no results yet.
      const qint32 id = rows.Race(day, 4, race, {{u"競走成績"_s, true}, {u"Ｒグレードコード"_s, 5}});
      // Seeding by race number gives the same entrants on each run.
      std::mt19937 rng(static_cast<unsigned>(race));
      yosotest::GeneratedRace g = yosotest::GenerateRace(rng);
      for (int b = 1; b <= 6; ++b) {
        basYosoCommon::YosoSenshu& s = g.senshu[static_cast<size_t>(b - 1)];
        // Overrides whatever was generated, so all six boats start and finish in boat order, a
        // complete result.
        s.Ketsujo = false;
        s.Chakujun = b;
        rows.Entrant(id, b, 4000 + b, yosotest::EntrantFields(s));
      }
    }
    // A later day without results: the period offered must still end on 9 March, not 10.
    rows.Meeting(2, 5, day + 1, 1, {{u"グレードコード"_s, 5}});
    rows.Race(day + 1, 5, 1, {{u"競走成績"_s, false}, {u"Ｒグレードコード"_s, 5}});
  }
  void TearDown() override { yosotest::CloseRaceDatabase(); }

  QTemporaryDir dir_;
};

TEST_F(YosoLearnWindowTest, OffersTheYearUpToTheNewestResultsAndShowsWhyItCannotFit) {
  frmYosoLearn dlg;
  dlg.show();
  EXPECT_EQ(dlg.dtpTo()->date(), QDate(2024, 3, 9));
  // Both ends count, so a year ending 9 March 2024 begins on 10 March 2023.
  EXPECT_EQ(dlg.dtpFrom()->date(), QDate(2023, 3, 10));
  EXPECT_FALSE(dlg.cmdSave()->isEnabled());
  EXPECT_FALSE(dlg.cmdStop()->isEnabled());

  QTest::mouseClick(dlg.cmdFit(), Qt::LeftButton);
  EXPECT_FALSE(dlg.cmdFit()->isEnabled());
  // Waits at most 200 times 25 ms, five seconds; qWait keeps events running meanwhile.
  for (int i = 0; i < 200 && dlg.Fitting(); ++i) QTest::qWait(25);
  QTest::qWait(150);
  ASSERT_FALSE(dlg.Fitting());
  const QString status = dlg.lblStatus()->text();
  // All five races fall on 9 March, inside the month kept out, which leaves 0.
  EXPECT_TRUE(status.contains(u"期間に 5 レース、最後の１か月を除くと 0 レースしか"_s)) << status.toStdString();
  EXPECT_TRUE(status.contains(u"3000 レース以上"_s)) << status.toStdString();
  EXPECT_TRUE(dlg.cmdFit()->isEnabled());
  EXPECT_FALSE(dlg.cmdSave()->isEnabled());
  EXPECT_TRUE(dlg.dtpFrom()->isEnabled());
}

}  // namespace
