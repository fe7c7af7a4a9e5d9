// The prediction-settings command of the main window: confirming the dialog
// saves the settings, resets the prediction selectors to the new defaults
// and tells the open views.
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "mainwindow_fixture.h"
#include "prediction/basYosoLearn.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;

TEST_F(MainWindowTest, ConfirmedPredictionSettingsAreSavedAndReachTheSelectorsAndTheViews) {
  OpenMain();
  TestView& card = TestView::Open(u"frmShusohyo"_s, u"frmShusohyo"_s);
  TestView& backTest = TestView::Open(u"frmAccount"_s, u"frmAccount"_s);
  TestView& member = TestView::Open(u"frmMember"_s, u"frmMember"_s);
  for (TestView* v : {&card, &backTest, &member}) v->calls.clear();

  bool shown = false;
  testsupport::WhenShown(u"frmYosoCustomaize"_s, [&](QWidget* w) {
    shown = true;
    w->findChild<QRadioButton*>(u"optYosoMode2"_s)->setChecked(true);
    w->findChild<QComboBox*>(u"cboIndicator"_s)->setCurrentIndex(2);
    w->findChild<QComboBox*>(u"cboYosoRensho"_s)->setCurrentIndex(0);
    w->findChild<QPushButton*>(u"cmdOK"_s)->click();
  });
  main_->ExecuteMenu(u"ToolYosoCustomaize"_s);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();

  // The file holds the new values.
  basData::intDefaultMode = 0;
  basModule::LoadTheoryIni();
  EXPECT_EQ(basData::intDefaultMode, 2);
  EXPECT_EQ(basData::intDefaultIndicator, 3);
  EXPECT_EQ(basData::intDefaultView, 1);

  // The selectors start again from the defaults: the user method at the
  // automatic choice.
  auto* mode = main_->findChild<QComboBox*>(u"cboYosoMode"_s);
  EXPECT_EQ(mode->currentText(), u"ユーザー予想"_s);
  EXPECT_EQ(main_->findChild<QComboBox*>(u"cboYosoTheory"_s)->currentText(), u" (自動選択)"_s);
  EXPECT_EQ(basData::intYosoMode, 2);
  EXPECT_EQ(basData::intYosoTheory, 1);

  EXPECT_EQ(backTest.calls, QStringList{u"Clear"_s});
  EXPECT_EQ(card.calls, QStringList{u"ShowRefresh"_s});
  EXPECT_TRUE(member.calls.isEmpty());
}

TEST_F(MainWindowTest, CancelledPredictionSettingsLeaveTheSelectorsAlone) {
  OpenMain();
  TestView& card = TestView::Open(u"frmShusohyo"_s, u"frmShusohyo"_s);
  TestView& backTest = TestView::Open(u"frmAccount"_s, u"frmAccount"_s);
  auto* indicator = main_->findChild<QComboBox*>(u"cboYosoIndicator"_s);
  indicator->setCurrentIndex(0);
  card.calls.clear();
  backTest.calls.clear();

  testsupport::WhenShown(u"frmYosoCustomaize"_s, [](QWidget* w) {
    w->findChild<QRadioButton*>(u"optYosoMode2"_s)->setChecked(true);
    static_cast<QDialog*>(w)->reject();
  });
  main_->ExecuteMenu(u"ToolYosoCustomaize"_s);
  EXPECT_EQ(indicator->currentIndex(), 0);
  EXPECT_EQ(basData::intDefaultMode, 1);
  EXPECT_TRUE(card.calls.isEmpty());
  EXPECT_TRUE(backTest.calls.isEmpty());
  EXPECT_FALSE(QFile::exists(basData::strTheoryFile));
}

// "学習..." on the first page opens the learning dialog over the settings;
// closed without a model saved, it changes nothing in force nor in the
// open views.
TEST_F(MainWindowDatabaseTest, TheLearnCommandOfThePredictionSettingsOpensTheLearningDialog) {
  OpenMain();
  basYosoLearn::InstallModel(nullptr);
  main_->findChild<QComboBox*>(u"cboYosoMode"_s)->setCurrentIndex(2);
  messages_.clear();
  TestView& card = TestView::Open(u"frmShusohyo"_s, u"frmShusohyo"_s);
  TestView& backTest = TestView::Open(u"frmAccount"_s, u"frmAccount"_s);
  card.calls.clear();
  backTest.calls.clear();

  QString learnTitle;
  testsupport::WhenShown(u"frmYosoCustomaize"_s, [&](QWidget* w) {
    auto* learn = w->findChild<QPushButton*>(u"cmdLearn"_s);
    ASSERT_NE(learn, nullptr);
    EXPECT_EQ(learn->text(), u"学習..."_s);
    EXPECT_TRUE(learn->isVisible());
    QTimer::singleShot(100, [&learnTitle, w] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (dlg == nullptr || dlg == w) return;
      learnTitle = dlg->windowTitle();
      dlg->reject();
    });
    learn->click();
    static_cast<QDialog*>(w)->reject();
  });
  main_->ExecuteMenu(u"ToolYosoCustomaize"_s);
  EXPECT_EQ(learnTitle, u"学習"_s);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_FALSE(basYosoLearn::HasModel());
  EXPECT_TRUE(card.calls.isEmpty());
  EXPECT_TRUE(backTest.calls.isEmpty());
}

}  // namespace
