// The prediction-settings command of the main window: confirming the dialog
// saves the settings, resets the prediction selectors to the new defaults
// and tells the open views.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include "mainwindow_fixture.h"
#include "platform/cp932.h"
#include "prediction/learn/inforce.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;

// A method, indicator or theory chosen in the main window, and what the
// dialog does before its OK.
struct KeepCase {
  const char* name;
  QString mode;       // chosen in the method box
  QString choice;     // then in the indicator box (soft, learned) or the theory box (user)
  QString deleted;    // a registered theory deleted in the dialog, or none
  QString shownMode;  // the method box after OK
  QString shown;      // the indicator or theory box of that method after OK
  qint16 theory;      // intYosoTheory after OK (0 outside the user method)
};
void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class KeptSelectorsTest : public MainWindowTest, public testing::WithParamInterface<KeepCase> {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Three registered theories behind the fourteen built-in ones.
    QString text = u"[Version]\r\nVersion=2.00\r\n[UserTheory]\r\n"_s;
    const QStringList names{u"私のセオリー１"_s, u"私のセオリー２"_s, u"私のセオリー３"_s};
    for (int i = 0; i < names.size(); ++i) {
      text += u"Theory%1=%2,1,3"_s.arg(i + 1, 3, 10, QChar(u'0')).arg(names[i]);
      for (int slot = 2; slot <= 16; ++slot) text += u",0,0"_s;
      text += u"\r\n"_s;
    }
    QFile f(basData::strTheoryFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(vt::cp932::Encode(text));
    f.close();
    basModule::LoadTheoryIni();
    ASSERT_EQ(basData::UserTheoryList.size(), 17u);
  }
};

// OK in the settings dialog, with nothing changed but a theory deleted,
// keeps the method and what was chosen under it; only the deletion of the
// theory chosen puts the selectors back on the defaults (the soft method
// with its default indicator, ２連対確率).
TEST_P(KeptSelectorsTest, OKKeepsTheChosenMethod) {
  const KeepCase& c = GetParam();
  OpenMain();
  auto* mode = main_->findChild<QComboBox*>(u"cboYosoMode"_s);
  auto* indicator = main_->findChild<QComboBox*>(u"cboYosoIndicator"_s);
  auto* theory = main_->findChild<QComboBox*>(u"cboYosoTheory"_s);
  mode->setCurrentIndex(mode->findText(c.mode));
  QComboBox* second = c.mode == u"ユーザー予想"_s ? theory : indicator;
  ASSERT_GE(second->findText(c.choice), 0);
  second->setCurrentIndex(second->findText(c.choice));
  ASSERT_EQ(mode->currentText(), c.mode);
  TestView& card = TestView::Open(u"frmShusohyo"_s, u"frmShusohyo"_s);
  card.calls.clear();

  bool shown = false;
  testsupport::WhenShown(u"frmYosoCustomaize"_s, [&](QWidget* w) {
    shown = true;
    if (!c.deleted.isEmpty()) {
      auto* tree = w->findChild<QTreeWidget*>(u"tvwTree"_s);
      tree->setCurrentItem(tree->findItems(u"予想セオリー設定"_s, Qt::MatchExactly | Qt::MatchRecursive)[0]);
      auto* list = w->findChild<QListWidget*>(u"lstYosoTheory"_s);
      list->setCurrentItem(list->findItems(c.deleted, Qt::MatchExactly)[0]);
      w->findChild<QPushButton*>(u"cmdTheoryDelete"_s)->click();
    }
    w->findChild<QPushButton*>(u"cmdOK"_s)->click();
  });
  main_->ExecuteMenu(u"ToolYosoCustomaize"_s);
  ASSERT_TRUE(shown);

  EXPECT_EQ(mode->currentText(), c.shownMode);
  QComboBox* shownBox = c.shownMode == u"ユーザー予想"_s ? theory : indicator;
  EXPECT_EQ(shownBox->currentText(), c.shown);
  EXPECT_EQ(basData::intYosoMode, mode->currentIndex() + 1);
  EXPECT_EQ(basData::intYosoTheory, c.theory);
  if (c.theory >= 2) {
    EXPECT_EQ(basYosoCommon::TheoryAt(basData::UserTheoryList, c.theory - 1).Name, c.shown);
  }
  EXPECT_EQ(main_->findChild<QAction*>(u"Theory"_s)->isVisible(), c.shownMode == u"ユーザー予想"_s);
  // The views predict again once, with the settings just confirmed.
  EXPECT_EQ(card.calls, QStringList{u"ShowRefresh"_s});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptSelectorsTest,
    testing::Values(
        KeepCase{"LearnedStaysLearned", u"学習予想"_s, u"１着確率"_s, {}, u"学習予想"_s, u"１着確率"_s, 0},
        KeepCase{"SoftKeepsItsIndicator",
                 u"ソフト予想"_s,
                 u"３連対確率"_s,
                 {},
                 u"ソフト予想"_s,
                 u"３連対確率"_s,
                 0},
        KeepCase{"UserKeepsItsTheory",
                 u"ユーザー予想"_s,
                 u"私のセオリー２"_s,
                 {},
                 u"ユーザー予想"_s,
                 u"私のセオリー２"_s,
                 17},
        KeepCase{"ATheoryBeforeTheChosenOneIsDeleted", u"ユーザー予想"_s, u"私のセオリー３"_s,
                 u"私のセオリー１"_s, u"ユーザー予想"_s, u"私のセオリー３"_s, 17},
        KeepCase{"TheChosenTheoryIsDeleted", u"ユーザー予想"_s, u"私のセオリー２"_s, u"私のセオリー２"_s,
                 u"ソフト予想"_s, u"２連対確率"_s, 0}),
    [](const testing::TestParamInfo<KeepCase>& p) { return std::string(p.param.name); });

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
