// The racer data window's mark and memo: what is written, the backup, the
// notices to the other views, those it receives, and failures of a write.
#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "common/basData.h"
#include "common/globals_db.h"
#include "platform/inifile.h"
#include "platform/popupmenu.h"
#include "racerwindow.h"
#include "support/dbtesting.h"

namespace {

using namespace Qt::StringLiterals;
using racertest::RacerWindowTest;
using racertest::RecordingView;
using testing_db::Query;

// Every other class, in an order of their own (motor/boat classes twice).
const QList<std::pair<QString, QString>> kViews = {
    {u"frmMemoList"_s, u"frmMemoList"_s},
    {u"frmMotorBoatSenreki"_s, u"frmBoatSenreki"_s},
    {u"frmKaisaiList"_s, u"frmKaisaiList"_s},
    {u"frmShusohyo"_s, u"frmShusohyo"_s},
    {u"frmSetukan"_s, u"frmSetukan"_s},
    {u"frmOdds"_s, u"frmOdds"_s},
    {u"frmSeiseki"_s, u"frmSeiseki"_s},
    {u"frmMember"_s, u"frmMember"_s},
    {u"frmMarker"_s, u"frmMarker"_s},
    {u"frmRacerList"_s, u"frmRacerList"_s},
    {u"frmRacerSenreki"_s, u"frmRacerSenreki"_s},
    {u"frmMotorBoatData"_s, u"frmMotorData"_s},
    {u"frmMotorBoatSenreki"_s, u"frmMotorSenreki"_s},
    {u"frmMotorBoatData"_s, u"frmBoatData"_s},
    {u"frmRacerRancking"_s, u"frmRacerRancking"_s},
    {u"frmMotorBoatRancking"_s, u"frmMotorRancking"_s},
    {u"frmMotorBoatRancking"_s, u"frmBoatRancking"_s},
    {u"frmAnalyze"_s, u"frmAnalyze"_s},
    {u"frmAccount"_s, u"frmAccount"_s},
    {u"frmChoice"_s, u"frmChoice"_s},
    {u"frmMarkList"_s, u"frmMarkList"_s},
};

// Racer 4321 starts with mark 3 set on 2024/01/05 and no memo. The recording views append each
// notice they get to log_, one entry per call, which makes both the receivers and their order
// visible.
class RacerMarks : public RacerWindowTest {
 protected:
  // The base comes first because it prepares the database, and the racers have to exist before the
  // UPDATE can give one of them a mark.
  void SetUp() override {
    RacerWindowTest::SetUp();
    AddRacers();
    basData::RaceDatabase.Execute(
        u"UPDATE Ｔ選手情報 SET マーク = 3, マーク設定日 = #2024/01/05# WHERE 登録番号 = 4321"_s);
  }
  void OpenViews() {
    // The history view stays open beside the racer's window.
    basData::blnChildRacer = true;
    // Opening order matters: the tests expect the notices in the order of kViews. The tag tells
    // apart the motor and boat windows that share a class name.
    for (const auto& [name, tag] : kViews) RecordingView::Open(name, tag, &log_);
  }
  // The receivers of `call` ("mark 4321 0"), in the order they were called.
  QStringList Receivers(const QString& call) const {
    // An entry is the view's tag, a blank and the call. The end of the entry is compared and the
    // text before the first blank is returned, so "frmMemoList mark 4321 0" yields frmMemoList for
    // the call "mark 4321 0".
    QStringList out;
    for (const QString& entry : log_) {
      if (entry.endsWith(u' ' + call)) out << entry.left(entry.indexOf(u' '));
    }
    return out;
  }
  vt::PopupMenu& MarkMenu() { return *Child<vt::PopupMenu>(u"pmuPopupMark"_s); }
  // Opens the mark menu from its button and chooses mark `mark`.
  void ChooseMark(int mark) {
    Child<QPushButton>(u"cmdMark"_s)->click();
    vt::PopupMenu& pmu = MarkMenu();
    // The marks follow the menu's head in order, starting with no mark: mark 0 is at head + 1 and
    // mark 4 at head + 5.
    const int head = pmu.IndexOf(u"Mark"_s);
    ASSERT_TRUE(pmu.Menu(head)->isVisible());
    pmu.Action(head + 1 + mark)->trigger();
    // Triggering an action from code does not close the popup as a click would, so it is closed
    // here. The menu is asked for again because the action may have taken it away.
    if (pmu.Menu(head) != nullptr) pmu.Menu(head)->close();
    Settle();
  }
  // Query joins the columns with a bar and writes null as a word, so a mark without date reads
  // 0|null. Dates appear as serial numbers.
  QString Mark() const {
    return Query(basData::RaceDatabase,
                 u"SELECT マーク, マーク設定日 FROM Ｔ選手情報 WHERE 登録番号 = 4321"_s);
  }
  QString Memo(int id = 4321) const {
    return Query(basData::RaceDatabase,
                 u"SELECT メモ, メモ設定日 FROM Ｔ選手情報 WHERE 登録番号 = "_s + QString::number(id));
  }
  // Loads the file anew for each value, so the tests see what is on disk and not a state kept in
  // memory.
  QString Backup(const QString& section, const QString& key) const {
    return vt::IniDocument::Load(BackupFile()).Value(section, key);
  }
  QLineEdit* Box() { return Child<QLineEdit>(u"txtMemo"_s); }
  // The serial number form of today, as the Query results show it; the grid and the backup show
  // the same day as 2024/06/15.
  static QString TodayText() { return QString::number(Today()); }

  QStringList log_;
};

TEST_F(RacerMarks, NoMarkIsStoredWithoutDateBackedUpAndAnnouncedToTheListedClasses) {
  OpenViews();
  Show(4321);
  EXPECT_EQ(Grid(u"grdUpdate"_s).TextMatrix(1, 1), u"2024/01/05"_s);
  EXPECT_TRUE(Child<QLabel>(u"imgMark"_s)->isVisible());
  // Drops whatever opening the window has logged, so the counts below cover the chosen mark alone.
  log_.clear();

  ChooseMark(0);
  EXPECT_EQ(Mark(), u"0|null"_s);
  // Removing a mark still writes the backup file, with its version but without an entry for the
  // racer.
  EXPECT_TRUE(vt::IniDocument::Load(BackupFile()).Keys(u"Mark"_s).isEmpty());
  EXPECT_EQ(Backup(u"Version"_s, u"Version"_s), u"2.00"_s);
  // In the order the views were made; never this window nor a class that
  // shows no racer marks.
  EXPECT_EQ(
      Receivers(u"mark 4321 0"_s),
      (QStringList{u"frmMemoList"_s, u"frmBoatSenreki"_s, u"frmShusohyo"_s, u"frmSetukan"_s, u"frmSeiseki"_s,
                   u"frmMember"_s, u"frmRacerList"_s, u"frmRacerSenreki"_s, u"frmMotorData"_s,
                   u"frmMotorSenreki"_s, u"frmBoatData"_s, u"frmRacerRancking"_s, u"frmMarkList"_s}));
  // The marked entries are told, without arguments, in their turn.
  EXPECT_EQ(log_.indexOf(u"frmMarker mark"_s), 6);
  // Thirteen notices with arguments and the one without. Any notice to another view would raise
  // the count.
  EXPECT_EQ(log_.size(), 14);
  EXPECT_EQ(Child<QLabel>(u"lblNameFrame"_s)->palette().color(QPalette::Window), QColor(0x00, 0x80, 0x88));
  EXPECT_FALSE(Child<QLabel>(u"imgMark"_s)->isVisible());
  EXPECT_EQ(Grid(u"grdUpdate"_s).TextMatrix(1, 1), QString());

  log_.clear();
  ChooseMark(2);
  EXPECT_EQ(Mark(), u"2|"_s + TodayText());
  // A backup entry has a running number as key and holds racer, mark and date; the date is written
  // as text, not as the serial number of the database.
  EXPECT_EQ(Backup(u"Mark"_s, u"Racer0001"_s), u"4321,2,2024/06/15"_s);
  EXPECT_EQ(Receivers(u"mark 4321 2"_s).size(), 13);
  EXPECT_EQ(Grid(u"grdUpdate"_s).TextMatrix(1, 1), u"2024/06/15"_s);
  EXPECT_EQ(Child<QLabel>(u"lblNameFrame"_s)->palette().color(QPalette::Window),
            vt::ToQColor(basData::GetMarkColor(2)));
  EXPECT_EQ(Child<QLabel>(u"lblNameKanji"_s)->palette().color(QPalette::WindowText),
            QColor(0x00, 0x00, 0x66));
  EXPECT_TRUE(Child<QLabel>(u"imgMark"_s)->isVisible());
  EXPECT_TRUE(messages_.isEmpty());
}

// Opening the menu and leaving it without a choice must have no effect on the database, the other
// views or the backup.
TEST_F(RacerMarks, TheMenuChecksTheCurrentMarkAndClosingItWritesNothing) {
  OpenViews();
  Show(4321);
  log_.clear();
  Child<QPushButton>(u"cmdMark"_s)->click();
  vt::PopupMenu& pmu = MarkMenu();
  const int head = pmu.IndexOf(u"Mark"_s);
  // Thirteen entries, marks 0 to 12, of which only the stored mark 3 is checked.
  for (int k = 0; k <= 12; ++k) EXPECT_EQ(pmu.Checked(head + 1 + k), k == 3) << k;
  pmu.Menu(head)->close();
  Settle();
  EXPECT_EQ(Mark(), u"3|"_s + QString::number(vt::ToSerial(2024, 1, 5)));
  EXPECT_TRUE(log_.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(BackupFile()));
}

TEST_F(RacerMarks, TheMemoHoldsFiftyCharacters) {
  Show(4321);
  // One key more than the limit: the last one is dropped, and the cursor stays behind the fiftieth
  // character.
  QTest::keyClicks(Box(), QString(51, u'a'));
  EXPECT_EQ(Box()->text(), QString(50, u'a'));
  EXPECT_EQ(Box()->cursorPosition(), 50);
  // Pasted text is cut the same way; characters count, not bytes.
  Box()->clear();
  // insert() adds text at the cursor in one step, as pasting does, so it covers the case that
  // single key presses do not.
  Box()->insert(QString(60, u'あ'));
  EXPECT_EQ(Box()->text(), QString(50, u'あ'));
  EXPECT_EQ(Box()->cursorPosition(), 50);
}

TEST_F(RacerMarks, EnterWritesTheTrimmedMemoEveryTimeAndAnnouncesIt) {
  OpenViews();
  Show(4321);
  log_.clear();
  // An ordinary blank in front and a full-width blank behind: both kinds are trimmed from what is
  // stored, announced and backed up, while the box keeps the text as typed.
  Box()->setText(u"  伸び良し　"_s);
  QTest::keyClick(Box(), Qt::Key_Return);
  EXPECT_EQ(Memo(), u"伸び良し|"_s + TodayText());
  EXPECT_EQ(Box()->text(), u"  伸び良し　"_s);
  EXPECT_EQ(Grid(u"grdUpdate"_s).TextMatrix(2, 1), u"2024/06/15"_s);
  EXPECT_EQ(Backup(u"Memo"_s, u"Racer0001"_s), u"4321,伸び良し,2024/06/15"_s);
  // Fewer views show memos than marks: four of the opened ones are told.
  EXPECT_EQ(Receivers(u"memo 4321 伸び良し"_s),
            (QStringList{u"frmMemoList"_s, u"frmShusohyo"_s, u"frmSetukan"_s, u"frmSeiseki"_s}));
  EXPECT_EQ(log_.size(), 4);
  // Unchanged: written and announced again.
  QTest::keyClick(Box(), Qt::Key_Return);
  // The log was not cleared, so four further notices make eight. Enter does not compare the text
  // with the stored memo first.
  EXPECT_EQ(log_.size(), 8);

  // Blanks only: an empty memo without date.
  log_.clear();
  Box()->setText(u"　 "_s);
  QTest::keyClick(Box(), Qt::Key_Return);
  // The memo is an empty string and not null, while its date is null.
  EXPECT_EQ(Memo(), u"|null"_s);
  EXPECT_EQ(Grid(u"grdUpdate"_s).TextMatrix(2, 1), QString());
  EXPECT_TRUE(vt::IniDocument::Load(BackupFile()).Keys(u"Memo"_s).isEmpty());
  // The blank at the end belongs to the call: the memo after it is empty, and without the blank no
  // entry would match.
  EXPECT_EQ(Receivers(u"memo 4321 "_s).size(), 4);
}

// Leaving a racer saves the memo without Enter, both when the window moves to another racer and
// when it is closed.
TEST_F(RacerMarks, AChangedMemoIsWrittenBeforeAnotherRacerAndWhenTheWindowCloses) {
  Show(4321);
  Box()->setText(u"出足◎"_s);
  Show(4322);
  EXPECT_EQ(Memo(4321), u"出足◎|"_s + TodayText());
  // The box now shows the memo of racer 4322, which is empty; text left over from 4321 would be
  // saved under the wrong racer.
  EXPECT_EQ(Box()->text(), QString());
  // Blanks added to the stored memo are no change.
  Show(4321);
  Box()->setText(u" 出足◎ "_s);
  Show(4322);
  Box()->setText(u"ターン○"_s);
  Window()->Unload();
  Settle();
  EXPECT_EQ(Window(), nullptr);
  EXPECT_EQ(Memo(4322), u"ターン○|"_s + TodayText());
  EXPECT_TRUE(messages_.isEmpty());
}

TEST_F(RacerMarks, NoticesReceivedChangeOnlyTheDisplayOfTheirRacer) {
  Show(4321);
  frmRacerData& w = *Window();
  // Racer 4000 is not the one shown, so the date of 4321's mark must stay.
  w.UpdateMarkRacer(4000, 7);
  EXPECT_EQ(Grid(u"grdUpdate"_s).TextMatrix(1, 1), u"2024/01/05"_s);
  // Marked elsewhere today.
  w.UpdateMarkRacer(4321, 5);
  EXPECT_EQ(Grid(u"grdUpdate"_s).TextMatrix(1, 1), u"2024/06/15"_s);
  EXPECT_EQ(Child<QLabel>(u"lblNameFrame"_s)->palette().color(QPalette::Window),
            vt::ToQColor(basData::GetMarkColor(5)));
  // No mark: no date, as the database holds none.
  ChildNotices::SendMarkListRacer(4321, 0);
  EXPECT_EQ(Grid(u"grdUpdate"_s).TextMatrix(1, 1), QString());
  EXPECT_FALSE(Child<QLabel>(u"imgMark"_s)->isVisible());

  Box()->setText(u"未保存"_s);
  w.UpdateMemoRacer(4000, u"他の選手"_s);
  // A notice for another racer leaves unsaved text alone, but one for the racer shown replaces it.
  EXPECT_EQ(Box()->text(), u"未保存"_s);
  w.UpdateMemoRacer(4321, u"別の窓で"_s);
  EXPECT_EQ(Box()->text(), u"別の窓で"_s);
  // A memo notice leaves the date cell as it was, unlike a mark notice.
  EXPECT_EQ(Grid(u"grdUpdate"_s).TextMatrix(2, 1), QString());
  // Nothing is written, neither now nor when the window closes.
  w.Unload();
  Settle();
  // The sender has already stored what it announces. Text taken from a notice therefore does not
  // count as a change, and closing leaves the database with its first values.
  EXPECT_EQ(Mark(), u"3|"_s + QString::number(vt::ToSerial(2024, 1, 5)));
  EXPECT_EQ(Memo(), u"|null"_s);
}

// --- Failures ----------------------------------------------------------------------

TEST_F(RacerMarks, AMemoThatCannotBeWrittenBeforeAnotherRacerIsReportedOnceAndTheWindowCloses) {
  Show(4321);
  Box()->setText(u"消える"_s);
  // Removing the row behind the open window makes the coming save fail, because there is no record
  // left to edit.
  basData::RaceDatabase.Execute(u"DELETE * FROM Ｔ選手情報 WHERE 登録番号 = 4321"_s);
  // The memo of 4321 has to be saved before 4322 can be shown. When that fails, the window closes
  // and 4322 does not appear.
  frmRacerData::ShowForm(4322);
  Settle();
  EXPECT_EQ(messages_, QStringList{u"カレント レコードがありません。\r\nエラー : 3021"_s});
  EXPECT_EQ(Window(), nullptr);
  // Looks for the object itself under the main window, so that a window left hidden there would be
  // noticed.
  EXPECT_EQ(main_->findChildren<frmRacerData*>().size(), 0);
}

// Closing saves the memo first. A failure is reported once and does not keep the window open, nor
// does it start a second attempt with a second message.
TEST_F(RacerMarks, AMemoThatCannotBeWrittenWhileClosingIsReportedOnce) {
  Show(4321);
  Box()->setText(u"消える"_s);
  basData::RaceDatabase.Execute(u"DELETE * FROM Ｔ選手情報 WHERE 登録番号 = 4321"_s);
  Window()->Unload();
  Settle();
  EXPECT_EQ(messages_.size(), 1);
  EXPECT_EQ(Window(), nullptr);
}

TEST_F(RacerMarks, AFailedBackupKeepsTheStoredMarkAnnouncesItReportsAndCloses) {
  OpenViews();
  Show(4321);
  log_.clear();
  // The backup's name is taken by a folder: the file cannot be written.
  ASSERT_TRUE(QDir().mkpath(BackupFile()));
  ChooseMark(4);
  // The database is written before the backup, so the new mark stays stored although the backup
  // fails.
  EXPECT_EQ(Mark(), u"4|"_s + TodayText());
  EXPECT_EQ(messages_.size(), 1);
  // The other windows follow what the database holds.
  EXPECT_EQ(Receivers(u"mark 4321 4"_s).size(), 13);
  EXPECT_EQ(Window(), nullptr);
}

}  // namespace
