// The memo list on the offscreen platform: its rows and icons, deleting the
// memos of several rows with its question, notices and one backup, the
// notices it receives and the exports.
#include "marks/frmMemoList.h"

#include <QComboBox>
#include <QFile>
#include <QPushButton>

#include "marksfixture.h"
#include "platform/cp932.h"
#include "platform/listview.h"

namespace {

using namespace Qt::StringLiterals;
using namespace testing_marks;

// The window under test is the real one; the other views that receive its notices are Recorders,
// opened by the tests that need them.
class MemoListTest : public MarksTest {
 protected:
  // Three racers have a memo and 4003 has none, so the tests can tell "not listed" from "not in
  // the database". The marks of 4001 and 4002 must survive the deletion of memos.
  void TheRacers() {
    Racer(4001, u"北野一郎"_s, 1, 2, 0, u"出足◎"_s);
    Racer(4002, u"南花子"_s, 2, 3, 0, u"ターン○"_s);
    Racer(4003, u"東次郎"_s, 1, 0);
    Racer(4004, u"西三郎"_s, 1, 0, 0, u"伸び"_s);
  }
  frmMemoList& Open() {
    frmMemoList::ShowForm();
    return *Window();
  }
  // Null when no such window is open; Open dereferences it without a check.
  static frmMemoList* Window() { return dynamic_cast<frmMemoList*>(ChildForm::FindByTag(u"frmMemoList"_s)); }
  static void View(frmMemoList& f, int v) { f.findChild<QComboBox*>(u"cboViewMode"_s)->setCurrentIndex(v); }
  static QPushButton* Delete(frmMemoList& f) { return f.findChild<QPushButton*>(u"cmdDelete"_s); }
  // Rows count from 1. The keys come in the order of the list's items, so position can be checked
  // along with content.
  static QStringList Keys(frmMemoList& f) {
    QStringList out;
    for (int i = 1; i <= f.List().ItemCount(); ++i) out << f.List().ItemKey(i);
    return out;
  }
  static QStringList ReadLines(const QString& path) {
    QFile file(path);
    // An EXPECT lets the test go on after a failed open; the lines then come from empty data and
    // the later checks fail as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return vt::cp932::Decode(file.readAll()).split(u"\r\n"_s);
  }
};

TEST_F(MemoListTest, AnEmptyDatabaseGivesAnEmptyListAndDisabledButtons) {
  frmMemoList& f = Open();
  EXPECT_EQ(f.windowTitle(), u"メモ設定リスト"_s);
  EXPECT_EQ(f.List().ItemCount(), 0);
  EXPECT_FALSE(Delete(f)->isEnabled());
  EXPECT_FALSE(f.findChild<QPushButton*>(u"cmdData"_s)->isEnabled());
}

TEST_F(MemoListTest, RowsShowTheMemosAndTheMarkIconsFollowTheMarkNotices) {
  TheRacers();
  Renewal(3, 1, vt::ToSerial(2024, 5, 1));
  MBMemo(3, 1, vt::ToSerial(2024, 5, 1), 12, u"よく出る"_s);
  MBMark(3, 1, vt::ToSerial(2024, 5, 1), 12, 5);
  frmMemoList& f = Open();
  // A racer's key is the registration number and "#". 4003 is left out for want of a memo.
  EXPECT_EQ(Keys(f), (QStringList{u"4001#"_s, u"4002#"_s, u"4004#"_s}));
  EXPECT_EQ(f.List().ItemIcon(2), 11);  // a woman with mark C
  EXPECT_EQ(f.List().SubItem(2, 3), u"ターン○"_s);
  // The fixture dates a memo 20 days before its pinned today: 2024-06-15 less 20 is 2024-05-26.
  EXPECT_EQ(f.List().SubItem(2, 4), u"2024/05/26"_s);
  // The database still holds mark 3 for 4002, so the changed icon can only come from the value in
  // the notice.
  ChildNotices::SendRacerDataMark(4002, 0);
  EXPECT_EQ(f.List().ItemIcon(2), 5);
  ChildNotices::SendRacerDataMark(4002, 3);
  EXPECT_EQ(f.List().ItemIcon(2), 11);
  ChildNotices::SendRacerDataMark(4003, 3);  // no memo: not listed, not added
  EXPECT_EQ(f.List().ItemCount(), 3);

  View(f, 1);
  ASSERT_EQ(f.List().ItemCount(), 1);
  // A motor's key joins venue, start of use period and number, since the number alone is not
  // unique.
  EXPECT_EQ(f.List().ItemKey(1), u"3,2024/05/01,12"_s);
  EXPECT_EQ(f.List().ItemIcon(1), 35);
  EXPECT_EQ(f.List().SubItem(1, 1), u" 12"_s);
  EXPECT_EQ(f.List().SubItem(1, 2), u"2024/05/01～"_s);
  ChildNotices::SendMotorBoatDataMark(2, 3, 12, vt::ToSerial(2024, 5, 1), 1);  // a boat: ignored
  EXPECT_EQ(f.List().ItemIcon(1), 35);
  // The other sender: notices from the mark list must reach the memo list as those from the data
  // window do.
  ChildNotices::SendMarkListMB(1, 3, 12, vt::ToSerial(2024, 5, 1), 0);
  EXPECT_EQ(f.List().ItemIcon(1), 30);
}

TEST_F(MemoListTest, CancelDeletesNothingAndOkDeletesEverySelectedMemoAnnouncingEach) {
  TheRacers();
  frmMemoList& f = Open();
  OpenReceivers();
  ClickRows(f.List(), {1, 2, 3});
  // The hook returns this value when the box is shown, so it must be set before the click.
  answer = vbCancel;
  Delete(f)->click();
  EXPECT_EQ(messages, QStringList{u"選択されている項目のメモを削除しますか？"_s});
  EXPECT_EQ(buttons, QList<qint32>{49});
  EXPECT_EQ(f.List().ItemCount(), 3);
  EXPECT_TRUE(log.isEmpty());
  // Cancel must not write a backup either, not even an unchanged one.
  EXPECT_FALSE(QFileInfo::exists(BackupFile()));

  answer = vbOK;
  Delete(f)->click();
  // The racers' rows stay; their memo is emptied and its date becomes Null. A motor's memo, by
  // contrast, is a row of its own and is deleted whole.
  EXPECT_EQ(Query(u"SELECT メモ, メモ設定日 FROM Ｔ選手情報 WHERE 登録番号 IN (4001, 4002, 4004)"_s),
            u"|null;|null;|null"_s);
  EXPECT_EQ(f.List().ItemCount(), 0);
  // The notices run from the last selected row to the first. Working upwards, a removed row does
  // not shift the numbers of those still to be handled.
  const QStringList three = {u"UpdateMemoRacer(4004,)"_s, u"UpdateMemoRacer(4002,)"_s,
                             u"UpdateMemoRacer(4001,)"_s};
  for (const QString& tag : {u"frmRacerData"_s, u"frmShusohyo"_s, u"frmSetukan"_s, u"frmSeiseki"_s})
    EXPECT_EQ(CallsOf(tag), three) << tag.toStdString();
  EXPECT_TRUE(CallsOf(u"frmMarker"_s).isEmpty());
  EXPECT_TRUE(CallsOf(u"frmMotorData"_s).isEmpty());
  EXPECT_TRUE(BackupValues(u"Memo"_s).isEmpty());
  // The backup is written with the marks of 4001 and 4002 still in it: deleting memos must not
  // lose them.
  EXPECT_EQ(BackupValues(u"Mark"_s).size(), 2);
  EXPECT_FALSE(Delete(f)->isEnabled());
}

TEST_F(MemoListTest, AMotorMemoDeletedReachesBothDataWindowsAndNotTheRacerOnes) {
  MBMemo(3, 1, vt::ToSerial(2024, 5, 1), 12, u"よく出る"_s);
  frmMemoList& f = Open();
  OpenReceivers();
  View(f, 1);
  ClickRows(f.List(), {1});
  Delete(f)->click();
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔモーターボートメモ"_s), u"0"_s);
  // The boat window gets the motor's notice too. The first argument, the kind, is what tells a
  // receiver whether it is concerned.
  for (const QString& tag : {u"frmMotorData"_s, u"frmBoatData"_s, u"frmShusohyo"_s})
    EXPECT_EQ(CallsOf(tag), QStringList{u"UpdateMemoMB(1,3,12,2024/05/01,)"_s}) << tag.toStdString();
  EXPECT_TRUE(CallsOf(u"frmRacerData"_s).isEmpty());
}

TEST_F(MemoListTest, MemoNoticesAddChangeAndRemoveRowsOfTheShownKind) {
  TheRacers();
  frmMemoList& f = Open();
  f.List().Sort(1, Qt::DescendingOrder);
  // The row must be in the database before the notice: a racer not yet listed is looked up there,
  // and 4999 below, which is missing, adds nothing.
  db().Execute(u"UPDATE Ｔ選手情報 SET メモ = \"新しい\" WHERE 登録番号 = 4003"_s);
  ChildNotices::SendRacerDataMemo(4003, u"新しい"_s);
  // A row added by a notice goes to the end, even after the list was sorted.
  EXPECT_EQ(Keys(f).last(), u"4003#"_s);
  ChildNotices::SendRacerDataMemo(4001, u"変えた"_s);
  const int row = f.List().FindItem(u"4001#"_s);
  EXPECT_EQ(f.List().SubItem(row, 3), u"変えた"_s);
  // The row's date moves from 2024/05/26 to the pinned today, although the database was not
  // touched for 4001.
  EXPECT_EQ(f.List().SubItem(row, 4), u"2024/06/15"_s);
  ChildNotices::SendRacerDataMemo(4001, QString());
  EXPECT_EQ(f.List().FindItem(u"4001#"_s), 0);
  ChildNotices::SendRacerDataMemo(4999, QString());  // not listed
  ChildNotices::SendRacerDataMemo(4999, u"誰?"_s);   // not in the database
  // 4002, 4004 and the added 4003 are left.
  EXPECT_EQ(f.List().ItemCount(), 3);

  MBMemo(3, 1, vt::ToSerial(2024, 5, 1), 12, u"よく出る"_s);
  View(f, 2);  // boats: a motor's memo changes nothing
  ChildNotices::SendMotorBoatDataMemo(1, 3, 12, vt::ToSerial(2024, 5, 1), QString());
  EXPECT_EQ(f.List().ItemCount(), 0);
  View(f, 1);
  // The database still holds this memo, so switching to motors lists it; the empty memo in the
  // notice is what takes the row away.
  ChildNotices::SendMotorBoatDataMemo(1, 3, 12, vt::ToSerial(2024, 5, 1), QString());
  EXPECT_EQ(f.List().ItemCount(), 0);
  EXPECT_TRUE(messages.isEmpty());
}

TEST_F(MemoListTest, TheExportsFitTheMemoColumnAndQuoteTheCsv) {
  // The longest memo, 50 full-width characters, takes 100 columns. The row is then 33 columns up
  // to the memo, 100 for it, a blank and 10 for the date: 144, the length of the rule.
  Racer(4001, u"北野一郎"_s, 1, 0, 0, QString(50, u'あ'));
  Racer(4002, u"南花子"_s, 2, 0, 0, u"出足, \"良\""_s);
  frmMemoList& f = Open();
  QTemporaryDir dir;
  f.SaveFile(dir.filePath(u"a.txt"_s), 1);
  f.SaveFile(dir.filePath(u"a.csv"_s), 2);
  const QStringList text = ReadLines(dir.filePath(u"a.txt"_s));
  EXPECT_EQ(text[0], u"【 メモ設定リスト : 選手 】"_s);
  EXPECT_EQ(text[3], QString(144, u'-'));
  EXPECT_EQ(text[4], QString(u"北野一郎     ﾃｽﾄ            4001 "_s + QString(50, u'あ') + u" 2024/05/26"_s));
  const QStringList csv = ReadLines(dir.filePath(u"a.csv"_s));
  EXPECT_EQ(csv[0], u"名前,ﾌﾘｶﾞﾅ,登番,メモ,設定日"_s);
  // The memo holds a comma and quotes, so the field is quoted and its inner quotes are doubled;
  // plain fields stay bare.
  EXPECT_EQ(csv[2], u"南花子,ﾃｽﾄ,4002,\"出足, \"\"良\"\"\",2024/05/26"_s);
  // No boat has a memo, yet the export must still write its title and rule.
  View(f, 2);
  f.SaveFile(dir.filePath(u"b.txt"_s), 1);
  const QStringList boat = ReadLines(dir.filePath(u"b.txt"_s));
  EXPECT_EQ(boat[0], u"【 メモ設定リスト : ボート 】"_s);
  EXPECT_EQ(boat[3], QString(145, u'-'));
}

}  // namespace
