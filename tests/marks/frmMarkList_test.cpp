// The mark list on the offscreen platform: its views and rows, setting and
// removing marks of several rows with their notices and one backup, a row
// that vanished behind the list, the notices it receives, sorting, opening
// a row's data and the exports.
#include "marks/frmMarkList.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <ostream>

#include "marksfixture.h"
#include "platform/cp932.h"
#include "platform/listview.h"
#include "platform/popupmenu.h"

namespace {

using namespace Qt::StringLiterals;
using namespace testing_marks;

// Drives the form through its own controls and looks at the results in the list, the database, the
// backup file and the logs of the receiving windows. List rows count from 1, and marks are numbers
// in the database but letters in the list, 1 being A.
class MarkListTest : public MarksTest {
 protected:
  // B (man, 北海道) and D (woman) marked, E unmarked.
  void TheRacers() {
    // The fourth argument is the mark, and 4003 has 0, so it is not listed. Rows 1, 2 and 3 are
    // therefore 4001, 4002 and 4004, which the tests below rely on when they select by row.
    Racer(4001, u"北野一郎"_s, 1, 2, vt::ToSerial(2024, 1, 5), {}, 1);
    Racer(4002, u"南花子"_s, 2, 4, vt::ToSerial(2024, 2, 1));
    Racer(4003, u"東次郎"_s, 1, 0);
    Racer(4004, u"西三郎"_s, 1, 2, vt::ToSerial(2024, 3, 1));
  }
  frmMarkList& Open() {
    frmMarkList::ShowForm();
    auto* f = dynamic_cast<frmMarkList*>(ChildForm::FindByTag(u"frmMarkList"_s));
    EXPECT_NE(f, nullptr);
    return *f;
  }
  // Unlike Open, yields null without a failure when no list window exists, so a test can check
  // that the window has closed.
  static frmMarkList* Window() { return dynamic_cast<frmMarkList*>(ChildForm::FindByTag(u"frmMarkList"_s)); }
  // The index picks the kind shown: 0 racers, 1 motors, 2 boats.
  static void View(frmMarkList& f, int v) { f.findChild<QComboBox*>(u"cboViewMode"_s)->setCurrentIndex(v); }
  static QPushButton* Button(frmMarkList& f, const QString& name) { return f.findChild<QPushButton*>(name); }
  static void Select(frmMarkList& f, std::initializer_list<int> rows) { ClickRows(f.List(), rows); }
  // Joins key, icon number, first column and the other columns, which puts sub-item c at index c +
  // 2. A racer's mark letter is sub-item 4 and so index 6; a motor's is index 5, as that view has
  // one column fewer.
  static QStringList Row(frmMarkList& f, int i) {
    QStringList out{f.List().ItemKey(i), QString::number(f.List().ItemIcon(i)), f.List().ItemText(i)};
    for (int c = 1; c < f.List().ColumnCount(); ++c) out << f.List().SubItem(i, c);
    return out;
  }
  static QStringList Keys(frmMarkList& f) {
    QStringList out;
    for (int i = 1; i <= f.List().ItemCount(); ++i) out << f.List().ItemKey(i);
    return out;
  }
  // Opens the popup from 設定変更; the items checked in it.
  static QList<int> OpenPopup(frmMarkList& f) {
    // The popup is still open when this returns. A test either picks an entry with Choose or
    // closes the menu itself.
    Button(f, u"cmdMark"_s)->click();
    vt::PopupMenu& pmu = f.MarkMenu();
    // The entries follow their heading, with entry head + 1 + m standing for mark m and m = 0 for
    // no mark.
    const int head = pmu.IndexOf(u"Mark"_s);
    QList<int> checked;
    for (int m = 0; m <= 12; ++m) {
      if (pmu.Checked(head + 1 + m)) checked << m;
    }
    return checked;
  }
  static void Choose(frmMarkList& f, int mark) {
    vt::PopupMenu& pmu = f.MarkMenu();
    const int head = pmu.IndexOf(u"Mark"_s);
    // Triggering an action from code does not close an open menu, so that is done first.
    if (pmu.Menu(head) != nullptr) pmu.Menu(head)->close();
    pmu.Action(head + 1 + mark)->trigger();
  }
  QString Mark(int id) {
    // Query joins the columns with a bar and writes null as a word, so a marked racer reads "3|"
    // plus the date serial and an unmarked one "0|null".
    return Query(u"SELECT マーク, マーク設定日 FROM Ｔ選手情報 WHERE 登録番号 = "_s + QString::number(id));
  }
  static QString Today() { return QString::number(kToday); }
};

TEST_F(MarkListTest, WithoutMarksEveryViewIsEmptyAndTheButtonsAreOff) {
  Racer(4003, u"東次郎"_s, 1, 0);
  frmMarkList& f = Open();
  EXPECT_EQ(f.windowTitle(), u"マーク設定リスト"_s);
  for (int v : {0, 1, 2}) {
    View(f, v);
    EXPECT_EQ(f.List().ItemCount(), 0) << v;
    EXPECT_FALSE(Button(f, u"cmdData"_s)->isEnabled());
    EXPECT_FALSE(Button(f, u"cmdMark"_s)->isEnabled());
  }
  // The loop leaves the form in view 2, hence the boat caption.
  EXPECT_EQ(Button(f, u"cmdData"_s)->text(), u"ボート情報"_s);
}

TEST_F(MarkListTest, RacersAndMotorsAreListedWithTheirKeysIconsAndColumns) {
  TheRacers();
  // Two renewals of the same venue's motors give the first a closed period, ending the day before
  // the second begins, and leave the second open-ended.
  Renewal(12, 1, vt::ToSerial(2004, 5, 1));
  Renewal(12, 1, vt::ToSerial(2005, 5, 1));
  MBMark(12, 1, vt::ToSerial(2004, 5, 1), 7, 1);
  MBMark(12, 1, vt::ToSerial(2005, 5, 1), 34, 4);
  MBMark(12, 2, vt::ToSerial(2005, 5, 1), 50, 2);  // a boat
  frmMarkList& f = Open();
  ASSERT_EQ(f.List().ItemCount(), 3);
  EXPECT_EQ(Row(f, 1), (QStringList{u"4001#"_s, u"8"_s, u"北野一郎"_s, u"ﾃｽﾄ"_s, u"4001"_s, u"北海道"_s,
                                    u"B"_s, u"2024/01/05"_s}));
  // The racer icons in these tests fit twice the mark plus 4, and one more for a woman: B for a
  // man is 8, D for a woman 13.
  EXPECT_EQ(Row(f, 2).mid(0, 3), (QStringList{u"4002#"_s, u"13"_s, u"南花子"_s}));
  EXPECT_EQ(Button(f, u"cmdData"_s)->text(), u"選手情報"_s);

  View(f, 1);
  EXPECT_EQ(Button(f, u"cmdData"_s)->text(), u"モーター情報"_s);
  // The third mark belongs to a boat and must not appear among the motors, although venue and date
  // are the same.
  ASSERT_EQ(f.List().ItemCount(), 2);
  // The motor icons seen here are 30 plus the mark, so A is 31 and D is 34. The number is padded
  // to three places.
  EXPECT_EQ(Row(f, 1), (QStringList{u"12,2004/05/01,7"_s, u"31"_s, u"住之江"_s, u"  7"_s,
                                    u"2004/05/01～2005/04/30"_s, u"A"_s, u"2024/06/05"_s}));
  EXPECT_EQ(Row(f, 2), (QStringList{u"12,2005/05/01,34"_s, u"34"_s, u"住之江"_s, u" 34"_s, u"2005/05/01～"_s,
                                    u"D"_s, u"2024/06/05"_s}));
  View(f, 2);
  EXPECT_EQ(Keys(f), QStringList{u"12,2005/05/01,50"_s});
}

TEST_F(MarkListTest, ANewMarkForTwoRacersIsWrittenShownAnnouncedAndBackedUpOnce) {
  TheRacers();
  frmMarkList& f = Open();
  // The receiving windows must exist before the mark is chosen, as they record the calls they get.
  OpenReceivers();
  f.ShowChild();
  Select(f, {1, 2});  // B (a man) and D (a woman)
  // The two rows carry different marks, B and D, so no entry is checked.
  EXPECT_TRUE(OpenPopup(f).isEmpty());
  // The backup as it stands while the notices go out.
  QList<QStringList> seen;
  // The hook runs inside the sending of a notice and records the backup's state at that moment,
  // once for each marked row.
  dynamic_cast<Recorder*>(ChildForm::FindByTag(u"frmShusohyo"_s))->onNotice = [&] {
    seen << BackupValues(u"Mark"_s);
  };
  Choose(f, 3);
  EXPECT_EQ(Mark(4001), u"3|"_s + Today());
  EXPECT_EQ(Mark(4002), u"3|"_s + Today());
  // Mark 3 gives 10 for the man and 11 for the woman, so the icon follows the new mark and keeps
  // the sex.
  EXPECT_EQ(f.List().ItemIcon(1), 10);
  EXPECT_EQ(f.List().ItemIcon(2), 11);
  EXPECT_EQ(Row(f, 1).mid(6), (QStringList{u"C"_s, u"2024/06/15"_s}));
  // From the last row to the first, to every class but the sender's own.
  for (const QString& tag :
       {u"frmRacerData"_s, u"frmShusohyo"_s, u"frmSeiseki"_s, u"frmSetukan"_s, u"frmRacerSenreki"_s,
        u"frmRacerRancking"_s, u"frmMember"_s, u"frmRacerList"_s, u"frmMotorData"_s, u"frmBoatData"_s,
        u"frmMotorSenreki"_s, u"frmBoatSenreki"_s}) {
    EXPECT_EQ(CallsOf(tag), (QStringList{u"UpdateMarkRacer(4002,3)"_s, u"UpdateMarkRacer(4001,3)"_s}))
        << tag.toStdString();
  }
  // The one opened class checked here that gets no racer notice.
  EXPECT_TRUE(CallsOf(u"frmMotorRancking"_s).isEmpty());
  // This window is told without arguments, once for each row.
  EXPECT_EQ(CallsOf(u"frmMarker"_s), (QStringList{u"UpdateMarkRacer()"_s, u"UpdateMarkRacer()"_s}));
  // One backup, after the last row: none was written while the notices ran.
  ASSERT_EQ(seen.size(), 2);
  // The second notice belongs to the row handled last; the backup is still empty then, so it is
  // written only after the loop over the rows.
  EXPECT_TRUE(seen[1].isEmpty());
  // The backup lists the marked racers as a whole, including 4004, which this command did not
  // touch.
  EXPECT_EQ(BackupValues(u"Mark"_s),
            (QStringList{u"Racer0001=4001,3,2024/06/15"_s, u"Racer0002=4002,3,2024/06/15"_s,
                         u"Racer0003=4004,2,2024/03/01"_s}));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MarkListTest, ThePopupChecksTheMarkTheSelectedRowsShareAndClosedWithoutAChoiceChangesNothing) {
  TheRacers();
  frmMarkList& f = Open();
  OpenReceivers();
  Select(f, {1, 3});  // both B
  // Rows 1 and 3 are 4001 and 4004, both with mark 2, so that single entry is checked.
  EXPECT_EQ(OpenPopup(f), QList<int>{2});
  f.MarkMenu().Menu(f.MarkMenu().IndexOf(u"Mark"_s))->close();
  // Lets work queued by the closing menu run, so that a late change would still be seen by the
  // checks below.
  QCoreApplication::processEvents();
  // The old date matters as much as the mark: writing the same mark again would have moved it to
  // today.
  EXPECT_EQ(Mark(4001), u"2|"_s + QString::number(vt::ToSerial(2024, 1, 5)));
  EXPECT_TRUE(log.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(BackupFile()));
}

TEST_F(MarkListTest, NoMarkRemovesTheRowsOfRacersAndMotors) {
  TheRacers();
  MBMark(12, 1, vt::ToSerial(2005, 5, 1), 34, 4);
  MBMark(12, 1, vt::ToSerial(2005, 5, 1), 35, 5);
  frmMarkList& f = Open();
  Select(f, {1, 2});
  OpenPopup(f);
  Choose(f, 0);
  // A racer's row stays in its table with mark 0 and an empty date, whereas clearing a motor's
  // mark further down deletes the row from the mark table.
  EXPECT_EQ(Mark(4001), u"0|null"_s);
  EXPECT_EQ(Keys(f), QStringList{u"4004#"_s});
  View(f, 1);
  // Row 2 is motor 35, so motor 34 must survive both in the list and in the table.
  Select(f, {2});
  OpenPopup(f);
  Choose(f, 0);
  EXPECT_EQ(Query(u"SELECT 番号 FROM Ｔモーターボートマーク"_s), u"34"_s);
  EXPECT_EQ(Keys(f), QStringList{u"12,2005/05/01,34"_s});
  EXPECT_EQ(BackupValues(u"Mark"_s).size(), 2);  // racer 4004 and motor 34
}

TEST_F(MarkListTest, ARacerGoneBehindTheListStopsTheCommandAfterTheRowsBefore) {
  TheRacers();
  frmMarkList& f = Open();
  OpenReceivers();
  Select(f, {1, 2, 3});
  // Removes the middle one of the three selected rows. The rows are worked from last to first, so
  // 4004 succeeds, 4002 fails and 4001 is never reached.
  db().Execute(u"DELETE FROM Ｔ選手情報 WHERE 登録番号 = 4002"_s);
  OpenPopup(f);
  Choose(f, 5);
  // Gives the window the chance to finish closing before it is looked up.
  QCoreApplication::processEvents();
  // The last row is written and announced, the first untouched.
  EXPECT_EQ(Mark(4004), u"5|"_s + Today());
  EXPECT_EQ(Mark(4001), u"2|"_s + QString::number(vt::ToSerial(2024, 1, 5)));
  EXPECT_EQ(CallsOf(u"frmRacerData"_s), QStringList{u"UpdateMarkRacer(4004,5)"_s});
  EXPECT_EQ(messages.size(), 1);
  // A vanished racer closes the list, after a single message.
  EXPECT_EQ(Window(), nullptr);
  // The backup is written even though the command stopped, and holds the new mark of 4004 beside
  // the old one of 4001.
  EXPECT_EQ(BackupValues(u"Mark"_s),
            (QStringList{u"Racer0001=4001,2,2024/01/05"_s, u"Racer0002=4004,5,2024/06/15"_s}));
}

TEST_F(MarkListTest, ABackupThatCannotBeWrittenIsReportedAndTheListStaysOpen) {
  TheRacers();
  frmMarkList& f = Open();
  // The backup's name is taken by a folder: the file cannot be written.
  ASSERT_TRUE(QDir().mkpath(BackupFile()));
  Select(f, {1});
  OpenPopup(f);
  Choose(f, 5);
  // The mark reaches the database before the backup is tried, and a failed backup does not take it
  // back.
  EXPECT_EQ(Mark(4001), u"5|"_s + Today());
  EXPECT_EQ(f.List().SubItem(1, 4), u"E"_s);
  EXPECT_EQ(messages.size(), 1);
  // In contrast to a vanished racer, this failure leaves the same window open.
  EXPECT_EQ(Window(), &f);
}

TEST_F(MarkListTest, AMarkOnAMotorRowGoneBehindTheListAddsTheRowAgain) {
  MBMark(12, 1, vt::ToSerial(2005, 5, 1), 34, 1);
  frmMarkList& f = Open();
  OpenReceivers();
  View(f, 1);
  // Empties the table behind the form, which goes on showing the row it has loaded.
  db().Execute(u"DELETE FROM Ｔモーターボートマーク"_s);
  Select(f, {1});
  OpenPopup(f);
  Choose(f, 4);
  // The row's key holds venue, renewal date and number, and the view gives the kind; with the
  // chosen mark and today's date that is enough to add the record again.
  EXPECT_EQ(
      Query(u"SELECT 場コード, ＭＢコード, 日付, 番号, マーク, マーク設定日 FROM Ｔモーターボートマーク"_s),
      u"12|1|"_s + QString::number(vt::ToSerial(2005, 5, 1)) + u"|34|4|"_s + Today());
  EXPECT_EQ(Row(f, 1).mid(0, 2), (QStringList{u"12,2005/05/01,34"_s, u"34"_s}));
  // The arguments are kind, venue, number, renewal date and mark. The boat window gets the notice
  // too although the kind is 1, a motor.
  EXPECT_EQ(CallsOf(u"frmBoatData"_s), QStringList{u"UpdateMarkMB(1,12,34,2005/05/01,4)"_s});
  EXPECT_EQ(CallsOf(u"frmMarker"_s), QStringList{u"UpdateMarkMB()"_s});
  EXPECT_TRUE(CallsOf(u"frmRacerData"_s).isEmpty());
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MarkListTest, NoticesFromElsewhereAddUpdateAndRemoveRowsOfTheShownKindOnly) {
  TheRacers();
  Racer(4100, u"新人"_s, 2, 0);
  MBMark(12, 1, vt::ToSerial(2005, 5, 1), 34, 1);
  frmMarkList& f = Open();
  f.List().Sort(4, Qt::DescendingOrder);  // sorted: a new row still goes to the end
  // The notice carries only the number and the mark, so the database must hold the racer's new
  // state before it is sent.
  db().Execute(u"UPDATE Ｔ選手情報 SET マーク = 6, マーク設定日 = #2024/06/15# WHERE 登録番号 = 4100"_s);
  ChildNotices::SendRacerDataMark(4100, 6);
  EXPECT_EQ(Keys(f).last(), u"4100#"_s);
  EXPECT_EQ(Row(f, 4).mid(1, 1), QStringList{u"17"_s});
  ChildNotices::SendRacerDataMark(4003, 0);  // not listed: nothing
  ChildNotices::SendRacerDataMark(4999, 3);  // not in the database: nothing
  // The three racers of the start plus 4100; the two notices above added nothing.
  EXPECT_EQ(f.List().ItemCount(), 4);
  ChildNotices::SendRacerDataMark(4100, 0);
  // Rows count from 1, so 0 means that the key was not found.
  EXPECT_EQ(f.List().FindItem(u"4100#"_s), 0);

  View(f, 2);  // boats: a motor's notice is ignored
  ChildNotices::SendMotorBoatDataMark(1, 12, 34, vt::ToSerial(2005, 5, 1), 7);
  EXPECT_EQ(f.List().ItemCount(), 0);
  View(f, 1);
  // The table still holds mark 1 here, yet the row must show G with today's date: an update of a
  // listed row follows the notice.
  ChildNotices::SendMotorBoatDataMark(1, 12, 34, vt::ToSerial(2005, 5, 1), 7);
  EXPECT_EQ(Row(f, 1).mid(1, 1), QStringList{u"37"_s});
  EXPECT_EQ(Row(f, 1).mid(5), (QStringList{u"G"_s, u"2024/06/15"_s}));
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MarkListTest, AHeaderClickSortsUpDownUpAndAnotherColumnUp) {
  TheRacers();
  frmMarkList& f = Open();
  QHeaderView* header = f.List().header();
  // Clicks 5 pixels inside the left edge of the section. Sections count from 0, so section 5 is
  // the same column as sub-item 5.
  auto click = [&](int section) {
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
  };
  click(5);  // 設定日
  EXPECT_EQ(Keys(f), (QStringList{u"4001#"_s, u"4002#"_s, u"4004#"_s}));
  click(5);
  EXPECT_EQ(Keys(f), (QStringList{u"4004#"_s, u"4002#"_s, u"4001#"_s}));
  click(5);
  EXPECT_EQ(Keys(f), (QStringList{u"4001#"_s, u"4002#"_s, u"4004#"_s}));
  // A new column starts ascending whatever the last direction was. The two rows with B keep the
  // order they had before, 4001 ahead of 4004.
  click(4);  // 設定: B, D, B
  EXPECT_EQ(Keys(f), (QStringList{u"4001#"_s, u"4004#"_s, u"4002#"_s}));
}

TEST_F(MarkListTest, TheCurrentRowOpensItsDataAndEmptySpaceNothing) {
  TheRacers();
  MBMark(12, 2, vt::ToSerial(2005, 5, 1), 50, 2);
  frmMarkList& f = Open();
  vt::ListView& l = f.List();
  // A double-click below the rows.
  const QPoint empty(20, l.viewport()->height() - 5);
  QTest::mouseDClick(l.viewport(), Qt::LeftButton, {}, empty);
  EXPECT_TRUE(opened.isEmpty());
  ClickRows(l, {2});
  // Return opens the current row just as the button does further down.
  QTest::keyClick(&l, Qt::Key_Return);
  EXPECT_EQ(opened, QStringList{u"frmRacerData(4002,0,0,0,0,,,)"_s});
  View(f, 2);
  ClickRows(l, {1});
  Button(f, u"cmdData"_s)->click();
  // Kind 2, venue 12, number 50 and the renewal date identify the boat; the racer arguments of the
  // call stay 0.
  EXPECT_EQ(opened.last(), u"frmMotorBoatData(0,0,2,12,50,2005/05/01,,)"_s);
}

TEST_F(MarkListTest, TheExportsCutTheTextTableAndKeepTheCsvWhole) {
  TheRacers();
  frmMarkList& f = Open();
  QTemporaryDir dir;
  // The second argument picks the format: 1 the text table, 2 the CSV.
  f.SaveFile(dir.filePath(u"a.txt"_s), 1);
  f.SaveFile(dir.filePath(u"a.csv"_s), 2);
  QFile t(dir.filePath(u"a.txt"_s)), c(dir.filePath(u"a.csv"_s));
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  ASSERT_TRUE(c.open(QIODevice::ReadOnly));
  const QStringList text = vt::cp932::Decode(t.readAll()).split(u"\r\n"_s);
  const QStringList csv = vt::cp932::Decode(c.readAll()).split(u"\r\n"_s);
  EXPECT_EQ(text[0], u"【 マーク設定リスト : 選手 】"_s);
  EXPECT_EQ(text[1], QString());
  // The rule is as wide as a row measured in CP932 bytes, where a full-width character counts 2.
  // The row's size is checked against the same 53 below.
  EXPECT_EQ(text[3], QString(53, u'-'));
  // The text table shortens 北海道 to 北海 to keep its columns aligned, while the CSV row keeps the
  // full name.
  EXPECT_EQ(text[4], u"北野一郎     ﾃｽﾄ            4001 北海   B  2024/01/05"_s);
  EXPECT_EQ(vt::cp932::Encode(text[4]).size(), 53);
  EXPECT_EQ(csv[0], u"名前,ﾌﾘｶﾞﾅ,登番,支部,設定,設定日"_s);
  EXPECT_EQ(csv[1], u"北野一郎,ﾃｽﾄ,4001,北海道,B,2024/01/05"_s);
  View(f, 1);
  f.SaveFile(dir.filePath(u"m.txt"_s), 1);
  QFile m(dir.filePath(u"m.txt"_s));
  ASSERT_TRUE(m.open(QIODevice::ReadOnly));
  const QStringList motor = vt::cp932::Decode(m.readAll()).split(u"\r\n"_s);
  EXPECT_EQ(motor[0], u"【 マーク設定リスト : モーター 】"_s);
  // Motors have other columns than racers, so their rule is shorter.
  EXPECT_EQ(motor[3], QString(49, u'-'));
}

}  // namespace
