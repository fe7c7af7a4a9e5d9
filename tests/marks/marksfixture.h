/*
 * Sets up process-wide state for one test at a time: the database globals, the clock, the message
 * box hook and the view openers are put in place by the constructor and undone by the destructor.
 * A test adds rows with the helpers, opens the window under test and acts on it, then checks what
 * reached the database, the backup file or the recorded lists. Rows have to be stored before the
 * window or a notice reads them. Recorder windows write the notices they receive into one shared
 * log, from which the calls of a single tag can be picked out.
 */
#pragma once
// MarksTest: a race database in use in a temporary folder, the clock pinned
// to 2024-06-15, a stand-in main window, the message box answered (and its
// messages kept) and the openers of other views recorded; and Recorder,
// a stand-in of any other view class that logs the notices it receives.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "common/childform.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "data/markmemofile.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/inifile.h"
#include "platform/listview.h"
#include "platform/vbformat.h"
#include "support/dbtesting.h"
#include "support/racefixture.h"
#include "support/viewhost.h"

namespace testing_marks {

using namespace Qt::StringLiterals;
using testing_race::Fields;

// The same day as the pinned clock. The helpers date their rows back from it: marks of racers by
// 30 days, memos of racers by 20, rows of motors and boats by 10.
inline const double kToday = vt::ToSerial(2024, 6, 15);

// Logs every notice as "kind: call".
class Recorder : public ChildForm {
 public:
  Recorder(const QString& name, const QString& tag, QStringList* log) : ChildForm(name, tag), log_(log) {
    resize(120, 80);
  }
  // The window is made with new and not deleted here; the fixture's destructor closes the views
  // through its host.
  static Recorder& Open(const QString& name, const QString& tag, QStringList* log) {
    auto* r = new Recorder(name, tag, log);
    r->ShowChild();
    return *r;
  }
  void UpdateMarkRacer(int intSenshuID, int intMark) override {
    Log(u"UpdateMarkRacer(%1,%2)"_s.arg(intSenshuID).arg(intMark));
  }
  void UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) override {
    Log(u"UpdateMarkMB(%1,%2,%3,%4,%5)"_s.arg(lngMBCode)
            .arg(intJyo)
            .arg(intNumber)
            .arg(vt::FormatDate(datChange, u"yyyy/mm/dd"_s))
            .arg(intMark));
  }
  void UpdateMemoRacer(int intSenshuID, const QString& strMemo) override {
    Log(u"UpdateMemoRacer(%1,%2)"_s.arg(intSenshuID).arg(strMemo));
  }
  void UpdateMemoMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                    const QString& strMemo) override {
    Log(u"UpdateMemoMB(%1,%2,%3,%4,%5)"_s.arg(lngMBCode)
            .arg(intJyo)
            .arg(intNumber)
            .arg(vt::FormatDate(datChange, u"yyyy/mm/dd"_s))
            .arg(strMemo));
  }
  // The form without arguments logs empty parentheses, so a test can tell it from the overload
  // that carries values.
  void UpdateMarkRacer() override { Log(u"UpdateMarkRacer()"_s); }
  void UpdateMarkMB() override { Log(u"UpdateMarkMB()"_s); }

  // Runs after the call is logged, so a test can look at the state of things at the moment a
  // notice arrives. It may be left empty.
  std::function<void()> onNotice;

 private:
  void Log(const QString& call) {
    *log_ << Tag() + u": "_s + call;
    if (onNotice) onNotice();
  }
  // Not owned. The list must outlive the window, which the fixture ensures by closing the views
  // before its members go.
  QStringList* log_;
};

// The user's Ctrl-clicks on list rows (1 = the first), which select them
// one after the other.
inline void ClickRows(vt::ListView& l, std::initializer_list<int> rows) {
  for (int i : rows) {
    // Rows count from 1 and the model from 0. The row has to be scrolled into view, or the point
    // lies outside the viewport and the click misses it.
    const QPoint p = l.visualRect(l.model()->index(i - 1, 0)).center();
    QTest::mouseClick(l.viewport(), Qt::LeftButton, Qt::ControlModifier, p);
  }
}

class MarksTest : public testing::Test {
 protected:
  // The order matters: the path is set first, the file is created there, and only then can it be
  // opened.
  MarksTest() {
    basData::strDatabase = dir_.filePath(u"DezaZavo.mdb"_s);
    basData::lngUseDatabase = 1;
    raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(basData::strDatabase, true);
    vt::SetClock([] { return QDateTime(QDate(2024, 6, 15), QTime(10, 0)); });
    // The hook holds this fixture's address, so the destructor has to take it out before the
    // object goes. The answer is read when the box is asked for, not when the hook is set.
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages << m;
      buttons << b;
      return answer;
    });
    for (QStringView kind : {ViewOpeners::kRacerData, ViewOpeners::kMotorBoatData, ViewOpeners::kSeiseki,
                             ViewOpeners::kShusohyo, ViewOpeners::kKaisaiList}) {
      ViewOpeners::Register(kind, [this, kind](const ViewOpeners::OpenArgs& a) {
        // Records the call in place of opening a window. Null and zero dates both come out empty,
        // so a link to racer 4001 reads frmRacerData(4001,0,0,0,0,,,).
        opened << u"%1(%2,%3,%4,%5,%6,%7,%8,%9)"_s.arg(kind)
                      .arg(a.intSenshuID)
                      .arg(a.lngRaceID)
                      .arg(a.intMotorBoat)
                      .arg(a.intJyo)
                      .arg(a.intNumber)
                      .arg(Ymd(a.datChange.valueOr(0)))
                      .arg(Ymd(a.datKikanFrom.valueOr(0)))
                      .arg(Ymd(a.datKikanTo.valueOr(0)));
      });
    }
  }
  ~MarksTest() override {
    // Views go first, while the database, clock and hooks they may use on closing are still in
    // place.
    host.CloseViews();
    ViewOpeners::Reset();
    frmMsgBox::SetHook({});
    vt::SetClock({});
    basData::RaceDatabase.Close();
    // An empty object replaces the closed one, so the global keeps nothing of this test's database
    // when its folder is removed.
    basData::RaceDatabase = vt::Database();
  }

  static QString Ymd(double serial) {
    return serial == 0 ? QString() : vt::FormatDate(serial, u"yyyy/mm/dd"_s);
  }
  // The program's own global connection, so tests and windows work on the same data.
  vt::Database& db() { return basData::RaceDatabase; }
  QString Query(const QString& sql) { return testing_db::Query(db(), sql); }

  // A racer with a mark (set on `date`) and a memo.
  void Racer(int id, const QString& name, int sex, int mark, double date = 0, const QString& memo = {},
             int shibu = 13) {
    Fields f = {
        {u"性別コード"_s, sex}, {u"マーク"_s, mark}, {u"支部コード"_s, shibu}, {u"フリガナ"_s, u"ﾃｽﾄ"_s}};
    // The date is set only with a mark. 0 stands for the default, 30 days before today:
    // 2024-05-16.
    if (mark != 0) f.push_back({u"マーク設定日"_s, vt::Variant::Date(date == 0 ? kToday - 30 : date)});
    if (!memo.isEmpty()) {
      f.push_back({u"メモ"_s, memo});
      f.push_back({u"メモ設定日"_s, vt::Variant::Date(kToday - 20)});
    }
    rows_.Racer(id, name, f);
  }
  // start must be the start of a use period, or 1990-01-01 at a venue with no renewal for that
  // kind. With another date the marker views do not list the motor or boat as current.
  void MBMark(int jyo, int mbcode, double start, int number, int mark) {
    testing_race::AddRow(db(), u"Ｔモーターボートマーク"_s,
                         {{u"場コード"_s, jyo},
                          {u"ＭＢコード"_s, mbcode},
                          {u"日付"_s, vt::Variant::Date(start)},
                          {u"番号"_s, number},
                          {u"マーク"_s, mark},
                          {u"マーク設定日"_s, vt::Variant::Date(kToday - 10)}});
  }
  void MBMemo(int jyo, int mbcode, double start, int number, const QString& memo) {
    testing_race::AddRow(db(), u"Ｔモーターボートメモ"_s,
                         {{u"場コード"_s, jyo},
                          {u"ＭＢコード"_s, mbcode},
                          {u"日付"_s, vt::Variant::Date(start)},
                          {u"番号"_s, number},
                          {u"メモ"_s, memo},
                          {u"メモ設定日"_s, vt::Variant::Date(kToday - 10)}});
  }
  // mbcode is 1 for motors and 2 for boats; the two kinds are renewed independently.
  void Renewal(int jyo, int mbcode, double date) {
    testing_race::AddRow(
        db(), u"Ｔモーターボート変更日"_s,
        {{u"場コード"_s, jyo}, {u"ＭＢコード"_s, mbcode}, {u"日付"_s, vt::Variant::Date(date)}});
  }

  // Derived from the database path, so it follows basData::strDatabase if a test changes that.
  static QString BackupFile() { return basModule::GetMarkMemoFileName(basData::strDatabase); }
  static QStringList BackupValues(const QString& section) {
    // A missing file and an empty section both give an empty list; a test that needs the
    // difference checks the file itself.
    if (!QFileInfo::exists(BackupFile())) return {};
    const vt::IniDocument ini = vt::IniDocument::Load(BackupFile());
    QStringList out;
    for (const QString& k : ini.Keys(section)) out << k + u'=' + ini.Value(section, k);
    return out;
  }

  // The other views, one of each class that receives a notice (both kinds
  // of the motor/boat views), logging into `log`.
  void OpenReceivers() {
    // The first string is the view's class name, the second its tag. Motor and boat windows share
    // a class name, so the tag is what keeps their log lines apart.
    for (const auto& [name, tag] : std::initializer_list<std::pair<QString, QString>>{
             {u"frmRacerData"_s, u"frmRacerData"_s},
             {u"frmShusohyo"_s, u"frmShusohyo"_s},
             {u"frmMarker"_s, u"frmMarker"_s},
             {u"frmSeiseki"_s, u"frmSeiseki"_s},
             {u"frmSetukan"_s, u"frmSetukan"_s},
             {u"frmRacerSenreki"_s, u"frmRacerSenreki"_s},
             {u"frmRacerRancking"_s, u"frmRacerRancking"_s},
             {u"frmMember"_s, u"frmMember"_s},
             {u"frmRacerList"_s, u"frmRacerList"_s},
             {u"frmMotorBoatData"_s, u"frmMotorData"_s},
             {u"frmMotorBoatData"_s, u"frmBoatData"_s},
             {u"frmMotorBoatSenreki"_s, u"frmMotorSenreki"_s},
             {u"frmMotorBoatSenreki"_s, u"frmBoatSenreki"_s},
             {u"frmMotorBoatRancking"_s, u"frmMotorRancking"_s},
             {u"frmMotorBoatRancking"_s, u"frmBoatRancking"_s}}) {
      Recorder::Open(name, tag, &log);
    }
  }
  // The calls logged by one kind.
  QStringList CallsOf(const QString& tag) const {
    QStringList out;
    for (const QString& e : log) {
      // The colon ends the tag, so a tag that begins another one does not match its lines. The 2
      // skips the colon and the blank.
      if (e.startsWith(tag + u": "_s)) out << e.mid(tag.size() + 2);
    }
    return out;
  }

  testsupport::ViewHost host;
  QStringList messages;
  QList<qint32> buttons;
  // Tests that don't set it confirm each question.
  qint32 answer = vbOK;
  QStringList opened;
  QStringList log;

 private:
  // Created before the constructor's body needs a path, and removed after the destructor's body
  // has closed the database inside it.
  QTemporaryDir dir_;

 protected:
  // Built before the constructor's body opens the database, so it is given the global itself; rows
  // can be added once the body has run.
  testing_race::RaceRows rows_{basData::RaceDatabase};
};

}  // namespace testing_marks
