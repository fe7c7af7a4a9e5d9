// The motor and boat commands with a race card open, or another window of
// one race in front: the selection proposes the venue of the race the active
// window shows, the motor (or boat) of its boat 1 and the use period of the
// race day.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/menucommands.h"
#include "racecard/racecard_window_fixture.h"
#include "results/frmSetukan.h"
#include "support/racefixture.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;

class MotorBoatProposalTest : public testing_racecard::RaceCardWindowTest {
 protected:
  // What the selection shows (venue, number, use period), cancelled.
  static QString Proposal(void (*command)()) {
    QString shown;
    testsupport::WhenShown(u"frmMotorBoatSelect"_s, [&shown](QWidget* w) {
      const auto* periods = w->findChild<QListWidget*>(u"lstUseKikan"_s);
      shown = w->findChild<QComboBox*>(u"cboJyo"_s)->currentText() + u" "_s +
              w->findChild<QLineEdit*>(u"txtNumber"_s)->text() + u" "_s +
              (periods->currentItem() != nullptr ? periods->currentItem()->text() : QString());
      QTest::mouseClick(w->findChild<QPushButton*>(u"cmdCancel"_s), Qt::LeftButton);
    });
    command();
    return shown;
  }
  // "江戸川 <the entrant's number> <the race day's period>".
  QString Expected(qint32 race, int teiban, const QString& field) {
    return u"江戸川 "_s + Number(race, teiban, field) + u" 2023/04/01 ～ 2024/05/31"_s;
  }
  QString Number(qint32 race, int teiban, const QString& field) {
    return testing_db::Query(db(), u"SELECT "_s + field + u" FROM Ｔ出走選手 WHERE レースＩＤ = "_s +
                                       QString::number(race) + u" And 艇番 = "_s + QString::number(teiban));
  }
  // 江戸川 renews its motors and boats on 2023-04-01 and on 2024-06-01,
  // after the race day: the race's period is not the current one.
  void AddRenewals() {
    for (const double renewal : {vt::ToSerial(2023, 4, 1), vt::ToSerial(2024, 6, 1)}) {
      for (int mb : {1, 2}) {
        testing_race::AddRow(
            db(), u"Ｔモーターボート変更日"_s,
            {{u"場コード"_s, 3}, {u"ＭＢコード"_s, mb}, {u"日付"_s, vt::Variant::Date(renewal)}});
      }
    }
  }
};

TEST_F(MotorBoatProposalTest, TheOpenRaceCardsVenueMotorAndPeriodAreProposed) {
  AddRenewals();
  const qint32 race = PredictedRace(testing_racecard::kCardDay, 3, 7);
  frmShusohyo::ShowForm(race);
  ASSERT_NE(frmShusohyo::Instance(), nullptr);
  EXPECT_EQ(Proposal(&basMenu::ShowMotorCommand), Expected(race, 1, u"モーター番号"_s));
  EXPECT_EQ(Proposal(&basMenu::ShowBoatCommand), Expected(race, 1, u"ボート番号"_s));
  // Without a race card: the first venue.
  Card().Unload();
  EXPECT_TRUE(Proposal(&basMenu::ShowMotorCommand).startsWith(u"桐生 "_s));
}

TEST_F(MotorBoatProposalTest, TheRaceOfTheActiveSeriesResultsWindowIsProposed) {
  AddRenewals();
  // Boat 1 without a motor or boat: the first boat that has one.
  const qint32 race = PredictedRace(testing_racecard::kCardDay, 3, 9, {},
                                    {testing_race::Fields{{u"モーター番号"_s, 0}, {u"ボート番号"_s, 0}}});
  const qint32 other = PredictedRace(testing_racecard::kCardDay, 3, 2);
  // The client area on screen, where a view in front is the active one.
  host_.show();
  host_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host_));
  // The series results (節間成績) of the race alone.
  frmSetukan::ShowForm(race);
  ASSERT_NE(ChildForm::ActiveForm(), nullptr) << messages_.join(u'|').toStdString() << " forms " << ChildForm::Forms().size();
  ASSERT_EQ(ChildForm::ActiveForm()->ShownRaceID(), race);
  EXPECT_EQ(Proposal(&basMenu::ShowMotorCommand), Expected(race, 2, u"モーター番号"_s));
  EXPECT_EQ(Proposal(&basMenu::ShowBoatCommand), Expected(race, 2, u"ボート番号"_s));
  // A race card open on another race behind it: still the race in front.
  frmShusohyo::ShowForm(other);
  frmSetukan::ShowForm(race);
  ASSERT_EQ(ChildForm::ActiveForm()->ShownRaceID(), race);
  EXPECT_EQ(Proposal(&basMenu::ShowMotorCommand), Expected(race, 2, u"モーター番号"_s));
  messages_.clear();
}

}  // namespace
