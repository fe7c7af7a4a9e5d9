// The download windows on the offscreen platform: the data selection with
// its defaults, limits and warnings, the photo selection, the report of
// missing files, and the progress window with its stop, notices, report and
// photo questions, against a server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>
#include <ostream>

#include "common/basMenu.h"
#include "common/basRegistry.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/basContact.h"
#include "data/frmDownload.h"
#include "data/frmDownloadData.h"
#include "data/frmDownloadImage.h"
#include "data/frmDownloadReport.h"
#include "data/uploadstatus.h"
#include "platform/cp932.h"
#include "platform/dayserial.h"
#include "platform/listview.h"
#include "support/httptestserver.h"
#include "support/importfixture.h"
#include "support/racefixture.h"
#include "support/settings_sandbox.h"
#include "support/vtxwriter.h"
#include "support/windowwatch.h"

using namespace Qt::StringLiterals;

namespace {

using testsupport::HttpReply;
using testsupport::WhenShown;

double D(int y, int m, int d) { return vt::ToSerial(y, m, d); }
// Widgets take QDate, while the selection's results and the race range in basData are serial days,
// hence D and Q side by side.
QDate Q(int y, int m, int d) { return QDate(y, m, d); }

struct Message {
  QString text;
  qint32 buttons;
};

template <class W>
W* Child(QWidget* w, const QString& name) {
  W* c = w->findChild<W*>(name);
  EXPECT_NE(c, nullptr) << name.toStdString();
  return c;
}
// click() runs the connected slots before it returns, so the caller can look at the outcome on the
// next line. A disabled button ignores it.
void Click(QWidget* w, const QString& name) { Child<QPushButton>(w, name)->click(); }

// Points the program's globals at the fixture's database, a local server and temporary folders,
// freezes the clock and answers message boxes without showing them. The windows block until they
// are closed, so a test first hands WhenShown a function that works the window and then opens it.
class DownloadWindowTest : public ImportTest {
 protected:
  void SetUp() override {
    basData::RaceDatabase = db();
    basData::lngUseDatabase = 1;
    // True keeps the server's notices out of the way; the notices test sets it to false.
    basData::blnInfoShown = true;
    basData::ClearUploadRanges();
    basData::UploadList.clear();
    basData::intUploadCount = 0;
    // Both addresses in the settings lead to the local server, so requestCount sees what the
    // windows ask for.
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey,
                               basContact::kServerAddressValue, basRegistry::REG_SZ, server_.baseUrl());
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey,
                               basMenu::kSiteOfficial, basRegistry::REG_SZ, server_.baseUrl());
    // The folder paths end in a slash because file names are appended to them directly, as in
    // photos_ + 0125.jpg.
    folder_ = dir_.path() + u"/Download/"_s;
    photos_ = dir_.path() + u"/Image/"_s;
    QDir().mkpath(folder_);
    QDir().mkpath(photos_);
    basData::strFolderDownload = folder_;
    basData::strPhotoFolder = photos_;
    // Each box is recorded and answered at once: from answers_ in order, then with OK when the
    // list is used up. A test thus needs to fill in answers just up to the last one that differs
    // from OK.
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_.push_back({m, b});
      return answers_.isEmpty() ? vbOK : answers_.takeFirst();
    });
    // 10:00 is before the evening change at 17:20, so today, 2024-05-20, is the last day that may
    // be chosen.
    Now(QTime(10, 0));
  }
  // The hook captures this fixture and the globals outlive it, so they must be reset here;
  // otherwise a later message box would call into a destroyed object.
  void TearDown() override {
    frmMsgBox::SetHook({});
    vt::SetClock({});
    basData::RaceDatabase = vt::Database();
    basData::ClearUploadRanges();
    basData::blnInfoShown = false;
  }

  // The clock on 2024-05-20 at `time`.
  static void Now(QTime time) {
    // time is captured by value, because the function stays installed after this call returns.
    vt::SetClock([time] { return QDateTime(QDate(2024, 5, 20), time); });
  }
  // The server's ranges: race days, months, terms, all in version 1.
  static void Upload(double raceFrom, double raceTo, qint32 kaisaiFrom, qint32 kaisaiTo, qint32 senshuFrom,
                     qint32 senshuTo) {
    basData::datUploadRace = {raceFrom, raceTo};
    basData::lngUploadKaisai = {kaisaiFrom, kaisaiTo};
    basData::lngUploadSenshu = {senshuFrom, senshuTo};
    // RaceStatus and UpToDate write their rows in the same version, so an imported row matches the
    // server's.
    basData::intUploadRaceVersion = basData::intUploadKaisaiVersion = basData::intUploadSenshuVersion = 1;
  }
  // The defaults make a complete day; leaving out a day between calls makes a gap.
  void RaceStatus(double day, int check = 1, int results = 2) {
    testing_race::AddRow(db(), u"Ｔ登録レース情報"_s,
                         {{u"日付"_s, vt::Variant::Date(day)},
                          {u"チェックコード"_s, check},
                          {u"版"_s, 1},
                          {u"番組表内容"_s, 2},
                          {u"競走成績内容"_s, results}});
  }
  // Everything the server offers is imported.
  void UpToDate() {
    // Being up to date needs just the newest month and term: rows for 202405 and 20241 suffice
    // although the ranges start earlier. The two race days are consecutive, so no gap warning
    // appears.
    Upload(D(2024, 1, 1), D(2024, 5, 19), 202401, 202405, 20232, 20241);
    RaceStatus(D(2024, 5, 18));
    RaceStatus(D(2024, 5, 19));
    testing_race::AddRow(db(), u"Ｔ登録開催情報"_s,
                         {{u"年"_s, 2024}, {u"月"_s, 5}, {u"チェックコード"_s, 1}, {u"版"_s, 1}});
    testing_race::AddRow(db(), u"Ｔ登録選手情報"_s,
                         {{u"年"_s, 2024}, {u"期"_s, 1}, {u"チェックコード"_s, 1}, {u"版"_s, 1}});
  }
  // Hidden files are listed too, so a partial download left under a hidden name would show up in
  // the comparison.
  QStringList Files(const QString& folder) const {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  SettingsSandbox sandbox_;
  testsupport::HttpTestServer server_;
  QTemporaryDir dir_;
  QString folder_, photos_;
  QList<Message> messages_;
  QList<qint32> answers_;
};

// ================================================================ the data selection

TEST_F(DownloadWindowTest, NothingDueShowsNoDialogUnlessAskedFor) {
  UpToDate();
  int shown = 0;
  WhenShown(
      u"frmDownloadData"_s, [&](QWidget*) { ++shown; }, 0, 300);
  {
    frmDownloadData dlg;
    EXPECT_FALSE(dlg.SelectFiles(false));
  }
  // qWait keeps the event loop running, so a window that opens late is still counted before the
  // check.
  QTest::qWait(400);
  EXPECT_EQ(shown, 0);

  // Both start with the value the test must not find, so a callback that never runs fails the
  // test.
  bool boxes = true, execute = true;
  WhenShown(u"frmDownloadData"_s, [&](QWidget* w) {
    boxes = Child<QCheckBox>(w, u"chkRace"_s)->isChecked() ||
            Child<QCheckBox>(w, u"chkKaisai"_s)->isChecked() ||
            Child<QCheckBox>(w, u"chkSenshu"_s)->isChecked();
    execute = Child<QPushButton>(w, u"cmdExecute"_s)->isEnabled();
    Click(w, u"cmdCancel"_s);
  });
  frmDownloadData dlg;
  // The argument true opens the dialog even with nothing due; Cancel then makes the result false,
  // the same as when nothing was shown.
  EXPECT_FALSE(dlg.SelectFiles(true));
  EXPECT_FALSE(boxes);
  EXPECT_FALSE(execute);
  EXPECT_TRUE(messages_.isEmpty());
}

// Without a status list from the server nothing is announced, so nothing is
// offered unasked. Asked for, the dialog proposes race days up to today with
// the box clear, and offers no month and no term (their boxes clear and
// disabled); race days ticked by hand are fetched.
TEST_F(DownloadWindowTest, WithoutAStatusListNothingIsOfferedAndOnlyRaceDaysCanBeChosen) {
  // There is no Upload call here: the ranges are as ClearUploadRanges left them in SetUp.
  int shown = 0;
  WhenShown(
      u"frmDownloadData"_s,
      [&](QWidget* w) {
        ++shown;
        Click(w, u"cmdCancel"_s);
      },
      0, 300);
  {
    frmDownloadData dlg;
    EXPECT_FALSE(dlg.SelectFiles(false));
  }
  QTest::qWait(400);
  EXPECT_EQ(shown, 0);

  struct Box {
    // checked and entries start at values the test does not expect, so a Box that is never filled
    // fails.
    bool checked = true, enabled = false;
    int entries = -1;
  };
  Box race, kaisai, senshu;
  QDate from, to;
  bool executeBefore = true, executeAfter = false;
  WhenShown(u"frmDownloadData"_s, [&](QWidget* w) {
    const auto box = [w](const QString& chk, const QString& cbo) {
      Box b;
      b.checked = Child<QCheckBox>(w, chk)->isChecked();
      b.enabled = Child<QCheckBox>(w, chk)->isEnabled();
      if (!cbo.isEmpty()) b.entries = Child<QComboBox>(w, cbo)->count();
      return b;
    };
    race = box(u"chkRace"_s, QString());
    kaisai = box(u"chkKaisai"_s, u"cboKaisai1"_s);
    senshu = box(u"chkSenshu"_s, u"cboSenshu1"_s);
    from = Child<QDateEdit>(w, u"dtpRace1"_s)->date();
    to = Child<QDateEdit>(w, u"dtpRace2"_s)->date();
    // Read before the click below: with no box ticked there is nothing to execute, and ticking the
    // race box enables the button.
    executeBefore = Child<QPushButton>(w, u"cmdExecute"_s)->isEnabled();
    Child<QCheckBox>(w, u"chkRace"_s)->click();
    executeAfter = Child<QPushButton>(w, u"cmdExecute"_s)->isEnabled();
    Click(w, u"cmdExecute"_s);
  });
  frmDownloadData dlg;
  ASSERT_TRUE(dlg.SelectFiles(true));
  EXPECT_FALSE(race.checked);
  EXPECT_TRUE(race.enabled);
  EXPECT_EQ(from, Q(2022, 11, 1));
  EXPECT_EQ(to, Q(2024, 5, 20));
  EXPECT_FALSE(kaisai.checked);
  EXPECT_FALSE(kaisai.enabled);
  EXPECT_EQ(kaisai.entries, 0);
  EXPECT_FALSE(senshu.checked);
  EXPECT_FALSE(senshu.enabled);
  EXPECT_EQ(senshu.entries, 0);
  EXPECT_FALSE(executeBefore);
  EXPECT_TRUE(executeAfter);
  EXPECT_EQ(dlg.RaceFrom(), D(2022, 11, 1));
  EXPECT_EQ(dlg.RaceTo(), D(2024, 5, 20));
  EXPECT_EQ(dlg.KaisaiFrom(), 0);
  EXPECT_EQ(dlg.SenshuTo(), 0);
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(DownloadWindowTest, AnEmptyDatabaseIsOfferedEighteenMonthsAndEveryMonthAndTerm) {
  // The first server day, 2022-01-01, is older than the 18 months proposed, so the start of
  // 2022-11-01 comes from today's date and not from the server.
  Upload(D(2022, 1, 1), D(2024, 5, 19), 202311, 202402, 20232, 20241);
  QDate from, to;
  QStringList kaisai;
  QString kaisaiFrom, kaisaiTo, senshuFrom, senshuTo, transaction, info;
  bool race = false;
  WhenShown(u"frmDownloadData"_s, [&](QWidget* w) {
    race = Child<QCheckBox>(w, u"chkRace"_s)->isChecked();
    from = Child<QDateEdit>(w, u"dtpRace1"_s)->date();
    to = Child<QDateEdit>(w, u"dtpRace2"_s)->date();
    auto* cbo = Child<QComboBox>(w, u"cboKaisai1"_s);
    for (int i = 0; i < cbo->count(); ++i) kaisai << cbo->itemText(i);
    // The lists run from newest to oldest, so the start box must stand on the last entry and the
    // end box on the first.
    kaisaiFrom = cbo->currentText();
    kaisaiTo = Child<QComboBox>(w, u"cboKaisai2"_s)->currentText();
    senshuFrom = Child<QComboBox>(w, u"cboSenshu1"_s)->currentText();
    senshuTo = Child<QComboBox>(w, u"cboSenshu2"_s)->currentText();
    transaction = Child<QComboBox>(w, u"cboTransaction"_s)->currentText();
    info = Child<QLabel>(w, u"lblInformation"_s)->text();
    Click(w, u"cmdExecute"_s);
  });
  frmDownloadData dlg;
  ASSERT_TRUE(dlg.SelectFiles(false));
  EXPECT_TRUE(race);
  EXPECT_EQ(from, Q(2022, 11, 1));
  EXPECT_EQ(to, Q(2024, 5, 19));
  EXPECT_EQ(kaisai, (QStringList{u"2024年 2月"_s, u"2024年 1月"_s, u"2023年12月"_s, u"2023年11月"_s}));
  EXPECT_EQ(kaisaiFrom, u"2023年11月"_s);
  EXPECT_EQ(kaisaiTo, u"2024年 2月"_s);
  EXPECT_EQ(senshuFrom, u"2024年前期用"_s);
  EXPECT_EQ(senshuTo, u"2024年後期用"_s);
  EXPECT_EQ(transaction, u"ダウンロード後にファイルをインポートする"_s);
  EXPECT_TRUE(info.startsWith(u"Vantorel のウェブ サイトからデータ ファイルをダウンロードします。\n"_s));

  EXPECT_EQ(dlg.RaceFrom(), D(2022, 11, 1));
  EXPECT_EQ(dlg.RaceTo(), D(2024, 5, 19));
  // The results are the values behind the entries: 2024年前期用 in the box is returned as 20232, not
  // as 20241.
  EXPECT_EQ(dlg.KaisaiFrom(), 202311);
  EXPECT_EQ(dlg.KaisaiTo(), 202402);
  EXPECT_EQ(dlg.SenshuFrom(), 20232);
  EXPECT_EQ(dlg.SenshuTo(), 20241);
  EXPECT_EQ(dlg.Transaction(), 1);
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(DownloadWindowTest, AKindLeftOutKeepsZeroAndDownloadOnlyIsTransactionTwo) {
  Upload(D(2024, 1, 1), D(2024, 5, 19), 202401, 202405, 20232, 20241);
  RaceStatus(D(2024, 5, 10));
  WhenShown(u"frmDownloadData"_s, [&](QWidget* w) {
    // The boxes are already ticked because months and terms are due, so a click clears them; it
    // also disables the combo box and the label checked below.
    Child<QCheckBox>(w, u"chkKaisai"_s)->click();
    Child<QCheckBox>(w, u"chkSenshu"_s)->click();
    EXPECT_FALSE(Child<QComboBox>(w, u"cboKaisai1"_s)->isEnabled());
    EXPECT_FALSE(Child<QLabel>(w, u"lblKaisai"_s)->isEnabled());
    // Position 1 in the box is transaction 2: the result is one more than the index.
    Child<QComboBox>(w, u"cboTransaction"_s)->setCurrentIndex(1);
    Click(w, u"cmdExecute"_s);
  });
  frmDownloadData dlg;
  ASSERT_TRUE(dlg.SelectFiles(true));
  EXPECT_EQ(dlg.RaceFrom(), D(2024, 5, 11));
  EXPECT_EQ(dlg.RaceTo(), D(2024, 5, 19));
  EXPECT_EQ(dlg.KaisaiFrom(), 0);
  EXPECT_EQ(dlg.KaisaiTo(), 0);
  EXPECT_EQ(dlg.SenshuFrom(), 0);
  EXPECT_EQ(dlg.SenshuTo(), 0);
  EXPECT_EQ(dlg.Transaction(), 2);
}

// A choice is tried with "実行"; a refusal leaves the dialog open, and the
// test then cancels it.
struct ChoiceCase {
  const char* name;
  QTime time;
  QDate raceFrom, raceTo;    // null: race data not chosen
  int kaisaiFrom, kaisaiTo;  // list positions (0 the newest); -1 not chosen
  QString message;           // empty: accepted
};
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }
class DownloadChoiceTest : public DownloadWindowTest, public testing::WithParamInterface<ChoiceCase> {};

// A refusal shows one message, keeps the dialog open, puts the focus on the box to correct and
// leaves the results at 0. An accepted choice returns true without a message.
TEST_P(DownloadChoiceTest, IsCheckedAgainstTheLimits) {
  const ChoiceCase& c = GetParam();
  Now(c.time);
  // 2019-08 .. 2024-05: 58 months.
  Upload(D(2021, 1, 1), D(2024, 5, 21), 201908, 202405, 20241, 20241);
  bool openAfter = false;
  QWidget* focused = nullptr;
  WhenShown(u"frmDownloadData"_s, [&](QWidget* w) {
    // Terms are left out, so the number of archives is race days plus months alone.
    Child<QCheckBox>(w, u"chkSenshu"_s)->setChecked(false);
    if (c.raceFrom.isNull()) {
      Child<QCheckBox>(w, u"chkRace"_s)->setChecked(false);
    } else {
      Child<QDateEdit>(w, u"dtpRace1"_s)->setDate(c.raceFrom);
      Child<QDateEdit>(w, u"dtpRace2"_s)->setDate(c.raceTo);
    }
    if (c.kaisaiFrom < 0) {
      Child<QCheckBox>(w, u"chkKaisai"_s)->setChecked(false);
    } else {
      // The larger index is the older month, so 1 to 2 is a reversed range.
      Child<QComboBox>(w, u"cboKaisai1"_s)->setCurrentIndex(c.kaisaiFrom);
      Child<QComboBox>(w, u"cboKaisai2"_s)->setCurrentIndex(c.kaisaiTo);
    }
    Click(w, u"cmdExecute"_s);
    openAfter = w->isVisible();
    focused = QApplication::focusWidget();
    // Without this, SelectFiles would not return after a refusal.
    if (openAfter) Click(w, u"cmdCancel"_s);
  });
  frmDownloadData dlg;
  const bool ok = dlg.SelectFiles(true);
  if (c.message.isEmpty()) {
    EXPECT_TRUE(ok);
    EXPECT_TRUE(messages_.isEmpty()) << messages_.value(0).text.toStdString();
  } else {
    EXPECT_FALSE(ok);
    EXPECT_TRUE(openAfter);
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_EQ(messages_[0].text, c.message);
    EXPECT_EQ(messages_[0].buttons, vbOKOnly | vbExclamation);
    EXPECT_EQ(dlg.RaceFrom(), 0);
    EXPECT_EQ(dlg.KaisaiFrom(), 0);
    ASSERT_NE(focused, nullptr);
    // The start of the message tells which box must have the focus. The limit and size messages
    // fall to the last branch, so a last day that is too late still sends the user to the first
    // box.
    EXPECT_TRUE(focused->objectName().startsWith(c.message.startsWith(u"期間終了に"_s)   ? u"cboKaisai2"_s
                                                 : c.message.startsWith(u"期間終了日"_s) ? u"dtpRace2"_s
                                                                                         : u"dtpRace1"_s))
        << focused->objectName().toStdString();
  }
}

const QString kLimit1719 =
    u"コンピューターの日時 : 2024/05/20 17:19\r\n\r\n[レース情報] のダウンロードに指定可能な期間は、\r\n"
    u"'2021/01/01 ～ 2024/05/20' です。"_s;
const QString kSize =
    u"[レース情報] は一度に約2年間までしかダウンロードできません。\r\n期間を分割してダウンロードを行ってください。"_s;

// Upload offers the 21st, so at 17:19 it is the clock that refuses tomorrow. The size limit counts
// archives, one for each race day and month: 2022-03-12 to 2024-05-19 is 800 days with both ends,
// positions 56 to 0 add 57 months, and 857 passes; one more month makes 858 and is refused.
INSTANTIATE_TEST_SUITE_P(
    Choices, DownloadChoiceTest,
    testing::Values(
        ChoiceCase{"today at 17:19", QTime(17, 19, 59), Q(2024, 5, 1), Q(2024, 5, 20), -1, -1, QString()},
        ChoiceCase{"tomorrow at 17:19", QTime(17, 19, 59), Q(2024, 5, 1), Q(2024, 5, 21), -1, -1, kLimit1719},
        ChoiceCase{"tomorrow at 17:20", QTime(17, 20), Q(2024, 5, 1), Q(2024, 5, 21), -1, -1, QString()},
        ChoiceCase{
            "before the server's first day", QTime(10, 0), Q(2020, 12, 31), Q(2021, 1, 2), -1, -1,
            u"コンピューターの日時 : 2024/05/20 10:00\r\n\r\n[レース情報] のダウンロードに指定可能な期間は、"
            u"\r\n'2021/01/01 ～ 2024/05/20' です。"_s},
        ChoiceCase{"the last day before the first", QTime(10, 0), Q(2024, 5, 2), Q(2024, 5, 1), -1, -1,
                   u"期間終了日に開始日以前の日付が入力されています。"_s},
        ChoiceCase{"months reversed", QTime(10, 0), QDate(), QDate(), 1, 2,
                   u"期間終了に期間開始以前のデータが入力されています。"_s},
        ChoiceCase{"one month", QTime(10, 0), QDate(), QDate(), 2, 2, QString()},
        // 800 race days and 57 or 58 months.
        ChoiceCase{"857 archives", QTime(10, 0), Q(2022, 3, 12), Q(2024, 5, 19), 56, 0, QString()},
        ChoiceCase{"858 archives", QTime(10, 0), Q(2022, 3, 12), Q(2024, 5, 19), 57, 0, kSize}));

TEST_F(DownloadWindowTest, AFirstDayFifteenYearsBackAsksEvenWithoutRaceData) {
  Upload(D(2009, 1, 1), D(2024, 5, 19), 202401, 202405, 20241, 20241);
  // One answer for two questions: the first gets Cancel, the second falls back to OK.
  answers_ = {vbCancel};
  bool openAfterCancel = false;
  WhenShown(u"frmDownloadData"_s, [&](QWidget* w) {
    // 2024 - 2009 = 15 calendar years brings up the question. It looks at the date box even though
    // the race box is cleared on the next line.
    Child<QDateEdit>(w, u"dtpRace1"_s)->setDate(Q(2009, 12, 31));
    Child<QCheckBox>(w, u"chkRace"_s)->setChecked(false);
    Click(w, u"cmdExecute"_s);
    openAfterCancel = w->isVisible();
    // The first Cancel kept the dialog open, so the same choice is tried again and asked about
    // again.
    Click(w, u"cmdExecute"_s);
  });
  frmDownloadData dlg;
  ASSERT_TRUE(dlg.SelectFiles(true));
  EXPECT_TRUE(openAfterCancel);
  ASSERT_EQ(messages_.size(), 2);
  const QString question =
      u"[レース情報] データを約17年間以上登録すると不具合が発生します。\r\n超えないよう注意してください。続行しますか？"_s;
  EXPECT_EQ(messages_[0].text, question);
  EXPECT_EQ(messages_[0].buttons, vbOKCancel | vbExclamation);
  EXPECT_EQ(messages_[1].text, question);
  EXPECT_EQ(dlg.RaceFrom(), 0);
  EXPECT_EQ(dlg.KaisaiFrom(), 202401);
}

TEST_F(DownloadWindowTest, AGapInTheImportedRaceDaysIsToldOnOpening) {
  Upload(D(2024, 1, 1), D(2024, 5, 19), 202401, 202405, 20241, 20241);
  // The 2nd is missing and two days follow it, which is enough for the warning; a gap before the
  // newest day alone would not bring it up.
  RaceStatus(D(2024, 5, 1));
  RaceStatus(D(2024, 5, 3));
  RaceStatus(D(2024, 5, 4));
  WhenShown(
      u"frmDownloadData"_s, [&](QWidget* w) { Click(w, u"cmdCancel"_s); }, 1500);
  frmDownloadData dlg;
  EXPECT_FALSE(dlg.SelectFiles(true));
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0].text,
            u"データベースの [レース情報] データに抜けている期間が存在します。\r\n"
            u"[ツール] メニューの [データ ファイルの確認] ダイアログで調べて、\r\n"
            u"[レース情報] ファイルのインポートを行ってください。"_s);
  EXPECT_EQ(messages_[0].buttons, vbOKOnly | vbExclamation);
}

// ================================================================ the photo selection

TEST_F(DownloadWindowTest, PhotosNeedRacerDataFirst) {
  int shown = 0;
  WhenShown(
      u"frmDownloadImage"_s, [&](QWidget*) { ++shown; }, 0, 300);
  frmDownloadImage dlg;
  EXPECT_FALSE(dlg.SelectFiles());
  QTest::qWait(400);
  EXPECT_EQ(shown, 0);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0].text,
            u"選手画像のダウンロードを行うには、選手情報ファイルがインポートされている\r\n"
            u"必要があります。先に選手情報ファイルをインポートしてください。"_s);
  EXPECT_EQ(messages_[0].buttons, vbExclamation);
}

struct PhotoRangeCase {
  const char* name;
  QString from, to;
  QString message;  // empty: accepted
  int imageFrom, imageTo;
  QString selected;  // the box whose text is selected after a refusal
};
void PrintTo(const PhotoRangeCase& c, std::ostream* os) { *os << c.name; }
class PhotoRangeTest : public DownloadWindowTest, public testing::WithParamInterface<PhotoRangeCase> {};

TEST_P(PhotoRangeTest, IsCheckedAndTaken) {
  const PhotoRangeCase& c = GetParam();
  testing_race::RaceRows rows(db());
  // The highest number, 5123, becomes the proposed end. The proposed start is 1 and not the lowest
  // number, 3001.
  rows.Racer(3001, u"甲"_s);
  rows.Racer(5123, u"乙"_s);
  QString presetFrom, presetTo, selectedText;
  bool update = true;
  QWidget* focused = nullptr;
  WhenShown(u"frmDownloadImage"_s, [&](QWidget* w) {
    presetFrom = Child<QLineEdit>(w, u"txtFrom"_s)->text();
    presetTo = Child<QLineEdit>(w, u"txtTo"_s)->text();
    update = Child<QCheckBox>(w, u"chkUpdateOnly"_s)->isChecked();
    Child<QLineEdit>(w, u"txtFrom"_s)->setText(c.from);
    Child<QLineEdit>(w, u"txtTo"_s)->setText(c.to);
    Child<QCheckBox>(w, u"chkUpdateOnly"_s)->setChecked(true);
    Click(w, u"cmdExecute"_s);
    if (w->isVisible()) {
      focused = QApplication::focusWidget();
      // Read while the dialog is open, since closing it with Cancel takes the focus away.
      if (auto* box = qobject_cast<QLineEdit*>(focused)) selectedText = box->selectedText();
      Click(w, u"cmdCancel"_s);
    }
  });
  frmDownloadImage dlg;
  const bool ok = dlg.SelectFiles();
  EXPECT_EQ(presetFrom, u"1"_s);
  EXPECT_EQ(presetTo, u"5123"_s);
  EXPECT_FALSE(update);
  if (c.message.isEmpty()) {
    EXPECT_TRUE(ok);
    EXPECT_EQ(dlg.ImageFrom(), c.imageFrom);
    EXPECT_EQ(dlg.ImageTo(), c.imageTo);
    EXPECT_TRUE(dlg.UpdateOnly());
    EXPECT_TRUE(messages_.isEmpty());
  } else {
    EXPECT_FALSE(ok);
    ASSERT_EQ(messages_.size(), 1);
    EXPECT_EQ(messages_[0].text, c.message);
    EXPECT_EQ(messages_[0].buttons, vbExclamation);
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), c.selected);
    // The whole text is selected, so that typing replaces the wrong number.
    EXPECT_EQ(selectedText, static_cast<QLineEdit*>(focused)->text());
    EXPECT_EQ(dlg.ImageFrom(), 0);
  }
}

const QString kRange = u"有効な値の範囲を超えています。"_s;
// Numbers from 1 to 7000 are accepted, even above the highest racer, and equal ends mean one
// photo. 12.4 is taken as 12, while 12a is no number. A reversed range marks the left box.
INSTANTIATE_TEST_SUITE_P(
    Boxes, PhotoRangeTest,
    testing::Values(
        PhotoRangeCase{"the whole range", u"1"_s, u"5123"_s, QString(), 1, 5123, QString()},
        PhotoRangeCase{"one photo", u"4000"_s, u"4000"_s, QString(), 4000, 4000, QString()},
        PhotoRangeCase{"a fraction is made whole", u"12.4"_s, u"7000"_s, QString(), 12, 7000, QString()},
        PhotoRangeCase{"0", u"0"_s, u"10"_s, kRange, 0, 0, u"txtFrom"_s},
        PhotoRangeCase{"7001", u"1"_s, u"7001"_s, kRange, 0, 0, u"txtTo"_s},
        PhotoRangeCase{"not a number", u"12a"_s, u"20"_s, u"数値が正しく入力されていません。"_s, 0, 0,
                       u"txtFrom"_s},
        PhotoRangeCase{"reversed", u"4000"_s, u"3999"_s,
                       u"左のボックスに右の値より大きな値が入力されています。"_s, 0, 0, u"txtFrom"_s}));

// ================================================================ the report

TEST_F(DownloadWindowTest, TheReportListsEveryMissingFileAndKeepsNoSelection) {
  QStringList rows;
  QString label;
  int selectedAfterClick = -1;
  WhenShown(u"frmDownloadReport"_s, [&](QWidget* w) {
    auto* lvw = Child<vt::ListView>(w, u"lvwList"_s);
    // ListView counts items from 1, the Qt model below from 0: index(1, 0) is the second row, item
    // 2.
    for (int i = 1; i <= lvw->ItemCount(); ++i) {
      rows << lvw->ItemText(i) + u'|' + lvw->SubItem(i, 1) + u'|' + lvw->SubItem(i, 2);
    }
    label = Child<QLabel>(w, u"lblInformation"_s)->text();
    EXPECT_EQ(lvw->SelectedItem(), 0);
    const QRect second = lvw->visualRect(lvw->model()->index(1, 0));
    // The click is sent to the viewport, because that is the widget that receives mouse events in
    // an item view. The list must not keep the row selected, so SelectedItem is 0 again
    // afterwards.
    QTest::mouseClick(lvw->viewport(), Qt::LeftButton, {}, second.center());
    selectedAfterClick = lvw->SelectedItem();
    // Return must close the window; otherwise ShowForm would not come back.
    QTest::keyClick(w, Qt::Key_Return);
  });
  frmDownloadReport::ShowForm(nullptr,
                              u"R20240501.vtd"_s + QChar(0) + u"S2024B.vtd"_s + QChar(0) + u"0123.jpg"_s, 24);
  // The names arrive in one string separated by null characters and are explained from their form:
  // the digits of R20240501 give the day, S2024B the term whose text is 2025年前期用, 0123 the racer's
  // number.
  EXPECT_EQ(rows, (QStringList{u"レース情報|2024年05月01日|R20240501.vtd"_s,
                               u"選手情報|2025年前期用|S2024B.vtd"_s, u"選手画像|登録番号0123|0123.jpg"_s}));
  EXPECT_EQ(
      label,
      u"ウェブ サイトにファイルが登録されていないため、\n'3' 個のファイルをダウンロードできませんでした。"_s);
  EXPECT_EQ(selectedAfterClick, 0);
  EXPECT_EQ(testsupport::FindShownWindow(u"frmDownloadReport"_s), nullptr);
}

// ================================================================ the progress window

class DownloadProgressTest : public DownloadWindowTest {
 protected:
  // The archive holds one file with the archive's own base name, so R20240501.vtd contains
  // R20240501.vtx. name.size() - 4 drops the dot and three letters, so a path must end that way.
  void ServeArchive(const QString& path) {
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    server_.setFile(path, vtgen::MakeCab({{name.left(name.size() - 4) + u".vtx"_s, QByteArray(500, 'r')}}));
  }
  // Runs `act` on the progress window once it shows `text` as the file
  // being fetched.
  static void WhenFetching(const QString& text, std::function<void(QWidget*)> act) {
    // A 1 ms poll is used because the label changes while the download runs and the window stays
    // the same. The timer has no parent and deletes itself after the one call.
    auto* timer = new QTimer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, text, act = std::move(act)] {
      QWidget* w = testsupport::FindShownWindow(u"frmDownload"_s);
      if (w == nullptr || w->findChild<QLabel*>(u"lblDataName"_s)->text() != text) return;
      // Stopped before act runs: act may keep the event loop going, and a timer still running
      // would call it a second time.
      timer->stop();
      timer->deleteLater();
      act(w);
    });
    timer->start();
  }
};

TEST_F(DownloadProgressTest, FilesTheServerLacksAreReportedAndNothingSavedIsFalse) {
  QStringList rows;
  WhenShown(u"frmDownloadReport"_s, [&](QWidget* w) {
    auto* lvw = Child<vt::ListView>(w, u"lvwList"_s);
    for (int i = 1; i <= lvw->ItemCount(); ++i) rows << lvw->SubItem(i, 2);
    EXPECT_EQ(static_cast<frmDownloadReport*>(w)->HelpContextID(), 23);
    Click(w, u"cmdOK"_s);
  });
  frmDownload dlg;
  // The six values are from and to for race days, months and terms; 0 leaves a kind out. Two days
  // and one month make the three files reported below, in that order.
  EXPECT_FALSE(dlg.DownloadData({D(2024, 5, 1), D(2024, 5, 2), 202405, 202405, 0, 0}));
  EXPECT_EQ(rows, (QStringList{u"R20240501.vtd"_s, u"R20240502.vtd"_s, u"K202405.vtd"_s}));
  EXPECT_TRUE(dlg.DownloadFiles().isEmpty());
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(DownloadProgressTest, SomeFilesSavedAndSomeMissingIsTrueAfterTheReport) {
  ServeArchive(u"/data/race/2024/R20240502.vtd"_s);
  int reports = 0;
  WhenShown(u"frmDownloadReport"_s, [&](QWidget* w) {
    ++reports;
    Click(w, u"cmdOK"_s);
  });
  frmDownload dlg;
  EXPECT_TRUE(dlg.DownloadData({D(2024, 5, 1), D(2024, 5, 2), 0, 0, 0, 0}));
  EXPECT_EQ(reports, 1);
  // The folder comes first, then the saved name after a null character. The missing first day does
  // not appear.
  EXPECT_EQ(dlg.DownloadFiles(), folder_ + QChar(0) + u"R20240502.vtd"_s);
}

class DownloadStopTest : public DownloadProgressTest,
                         public testing::WithParamInterface<testsupport::JobStop> {};

TEST_P(DownloadStopTest, KeepsTheFilesSavedLeavesNothingPartialAndSaysSo) {
  ServeArchive(u"/data/race/2024/R20240501.vtd"_s);
  ServeArchive(u"/data/race/2024/R20240502.vtd"_s);
  // The third day's reply never ends.
  server_.setReply(u"/data/race/2024/R20240503.vtd"_s,
                   HttpReply::WithMode(HttpReply::Mode::NeverEnds, QByteArray(100000, 'x')));
  ServeArchive(u"/data/race/2024/R20240504.vtd"_s);
  bool stillOpen = false;
  WhenFetching(u":   [ レース情報 ]  R20240503.vtd"_s, [&](QWidget* w) {
    // The count includes the file in progress: the third of four shows 75% though two are saved.
    EXPECT_EQ(w->findChild<QLabel*>(u"lblPercent"_s)->text(), u"3/4　(75%)"_s);
    GetParam().stop(w);
    // The window is still visible right after the stop is asked for; it is gone by the time
    // DownloadData has returned, as the last check confirms.
    stillOpen = w->isVisible();
  });
  frmDownload dlg;
  // A stopped download is false even with two files saved, unlike one that ran through with some
  // files missing, which is true.
  EXPECT_FALSE(dlg.DownloadData({D(2024, 5, 1), D(2024, 5, 4), 0, 0, 0, 0}));
  EXPECT_TRUE(stillOpen);
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_EQ(messages_[0].text, u"ファイルのダウンロードが中止されました。"_s);
  EXPECT_EQ(messages_[0].buttons & 240, vbExclamation);
  EXPECT_EQ(Files(folder_), (QStringList{u"R20240501.vtd"_s, u"R20240502.vtd"_s}));
  EXPECT_EQ(server_.requestCount(u"/data/race/2024/R20240504.vtd"_s), 0);
  EXPECT_EQ(testsupport::FindShownWindow(u"frmDownload"_s), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Ways, DownloadStopTest, testing::ValuesIn(testsupport::JobStopWays()));

TEST_F(DownloadProgressTest, StoppingAtTheNoticesFetchesNothingAndIsFalse) {
  // Turns the notices back on, so they come up before the first file is fetched.
  basData::blnInfoShown = false;
  server_.setFile(u"/info.txt"_s, vt::cp932::Encode(u"2030/01/01,,1,1,臨時メンテナンス\n"_s));
  ServeArchive(u"/data/race/2024/R20240501.vtd"_s);
  bool downloadHidden = false;
  WhenShown(u"frmInformation"_s, [&](QWidget* w) {
    downloadHidden = testsupport::FindShownWindow(u"frmDownload"_s) == nullptr;
    Click(w, u"cmdStop"_s);
  });
  frmDownload dlg;
  EXPECT_FALSE(dlg.DownloadData({D(2024, 5, 1), D(2024, 5, 1), 0, 0, 0, 0}));
  EXPECT_TRUE(downloadHidden);
  EXPECT_EQ(server_.requestCount(u"/data/race/2024/R20240501.vtd"_s), 0);
  EXPECT_TRUE(dlg.DownloadFiles().isEmpty());
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(DownloadProgressTest, AMissingDownloadFolderIsToldAndNothingFetched) {
  // A folder that SetUp did not create. The check comes before any request, so the server sees
  // none at all.
  basData::strFolderDownload = dir_.path() + u"/Gone/"_s;
  frmDownload dlg;
  EXPECT_FALSE(dlg.DownloadData({D(2024, 5, 1), D(2024, 5, 1), 0, 0, 0, 0}));
  ASSERT_EQ(messages_.size(), 1);
  EXPECT_TRUE(messages_[0].text.startsWith(u"ダウンロード保存フォルダーが見つかりません。"_s))
      << messages_[0].text.toStdString();
  EXPECT_EQ(server_.requestCount(), 0);
}

class PhotoProgressTest : public DownloadProgressTest {
 protected:
  void SetUp() override {
    // The base SetUp goes first, because it sets the database global and the folders the photo
    // tests use.
    DownloadProgressTest::SetUp();
    testing_race::RaceRows rows(db());
    for (int id : {123, 124, 125}) rows.Racer(id, u"選手"_s, {{u"更新年"_s, 2024}, {u"更新期"_s, 1}});
  }
};

TEST_F(PhotoProgressTest, UpdateOnlySaysHowManyWereUpdatedThenReportsTheMissing) {
  // 0123 is not on the site; 0124 is new; 0125 is here as the site has it.
  server_.setFile(u"/racerphoto/0124.jpg"_s, "p124");
  server_.setReply(u"/racerphoto/0125.jpg"_s,
                   HttpReply::Ok("p125").addHeader("Last-Modified", "Wed, 01 May 2024 09:30:00 GMT"));
  vtgen::WriteFile(photos_ + u"0125.jpg"_s, "old");
  QFile(photos_ + u"0125.jpg"_s)
      .setFileTime(QDateTime(QDate(2024, 5, 1), QTime(9, 30), QTimeZone::utc()),
                   QFileDevice::FileModificationTime);
  QStringList rows;
  WhenShown(u"frmDownloadReport"_s, [&](QWidget* w) {
    auto* lvw = Child<vt::ListView>(w, u"lvwList"_s);
    for (int i = 1; i <= lvw->ItemCount(); ++i) rows << lvw->ItemText(i) + u'|' + lvw->SubItem(i, 1);
    EXPECT_EQ(static_cast<frmDownloadReport*>(w)->HelpContextID(), 24);
    Click(w, u"cmdOK"_s);
  });
  frmDownload dlg;
  // 100 to 200 is wider than the racers present; photos are asked for by registered number, so
  // 0123 to 0125 are the three concerned.
  EXPECT_TRUE(dlg.DownloadImage(100, 200, true));
  ASSERT_EQ(messages_.size(), 1);
  // Just 0124 counts as updated: 0125 is already here and 0123 goes to the report.
  EXPECT_EQ(messages_[0].text, u"更新された '1' 個のファイルをダウンロードしました。"_s);
  EXPECT_EQ(messages_[0].buttons, vbOKOnly | vbInformation);
  EXPECT_EQ(rows, QStringList{u"選手画像|登録番号0123"_s});
  EXPECT_EQ(Files(photos_), (QStringList{u"0124.jpg"_s, u"0125.jpg"_s}));
}

TEST_F(PhotoProgressTest, AFailedPhotoIsReportedAndTheUserMayStop) {
  server_.setFile(u"/racerphoto/0123.jpg"_s, "p123");
  server_.setReply(u"/racerphoto/0124.jpg"_s, HttpReply::WithMode(HttpReply::Mode::Drop));
  server_.setFile(u"/racerphoto/0125.jpg"_s, "p125");
  answers_ = {vbOK, vbCancel};  // the error, then the question
  int reports = 0;
  WhenShown(
      u"frmDownloadReport"_s,
      [&](QWidget* w) {
        ++reports;
        Click(w, u"cmdOK"_s);
      },
      0, 2000);
  frmDownload dlg;
  // False because the user stopped at the question. 0123, saved before the error, stays; 0125 is
  // not requested, and no report follows.
  EXPECT_FALSE(dlg.DownloadImage(123, 125, false));
  ASSERT_EQ(messages_.size(), 2);
  EXPECT_TRUE(messages_[0].text.startsWith(u"ファイルのダウンロード中にエラーが発生しました。\r\n\r\n"_s));
  EXPECT_EQ(messages_[0].buttons & 240, vbCritical);
  EXPECT_EQ(messages_[1].text, u"選手画像のダウンロードを続行しますか？"_s);
  EXPECT_EQ(messages_[1].buttons, vbOKCancel | vbInformation);
  EXPECT_EQ(server_.requestCount(u"/racerphoto/0125.jpg"_s), 0);
  EXPECT_EQ(Files(photos_), QStringList{u"0123.jpg"_s});
  QTest::qWait(2100);
  EXPECT_EQ(reports, 0);
}

TEST_F(PhotoProgressTest, NoRacerInTheRangeShowsNothing) {
  int shown = 0;
  WhenShown(
      u"frmDownload"_s, [&](QWidget*) { ++shown; }, 0, 300);
  frmDownload dlg;
  // The racers are 123 to 125, so 1 to 100 holds none. Nothing to do is a success: true, with no
  // window and no request.
  EXPECT_TRUE(dlg.DownloadImage(1, 100, false));
  QTest::qWait(400);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(server_.requestCount(), 0);
}

}  // namespace
