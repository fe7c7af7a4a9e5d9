#pragma once
// MotorBoatTest: a race database in use with one motor's races, a pinned
// clock, the motor/boat options at their defaults, a stand-in main window
// for the views, the message box, beeps and the openers of other views
// recorded; and stand-ins for the views that receive notices.
//
// The races: venue 3 (江戸川), motor 12 (and boat 30), shown in the use
// period that starts 2024-05-01 (the renewal itself is not recorded: tests
// that list the periods add it); three 1800 m races with six valid boats:
//   meeting A (1001, 一般, first day 2024-05-03): racer 4012 (a woman, mark
//     B) first on 05-03 and fourth on 05-04;
//   meeting B (1002, ＧⅢ, first day 2024-05-20): racer 3100 (not in
//     Ｔ選手情報) wins the final on 05-22.
// Points 10, 5, 10; win rates 650, 650, 520; times 1085, 1090, 1088;
// exhibition 678 rank 3, 675 rank 1, 680 rank 2; popularity 2, 1, 3;
// payouts 450, 0, 1230. Today is 2024-06-15.

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

#include "common/childform.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/flexgrid.h"
#include "platform/olecolor.h"
#include "platform/ui.h"
#include "platform/vbformat.h"
#include "support/racefixture.h"
#include "support/testsession.h"

namespace testing_mb {

using namespace Qt::StringLiterals;
using testing_race::Fields;

inline constexpr int kJyo = 3;
inline constexpr int kNumber = 12;
inline const double kUseStart = vt::ToSerial(2024, 5, 1);
inline const double kToday = vt::ToSerial(2024, 6, 15);
inline const double kMeetingA = vt::ToSerial(2024, 5, 3);
inline const double kMeetingB = vt::ToSerial(2024, 5, 20);

// A day serial as "yyyy-mm-dd", "" for 0.
inline QString Ymd(double serial) {
  return serial == 0 ? QString() : vt::FormatDate(serial, u"yyyy-mm-dd"_s);
}

// What a cell shows.
struct CellLook {
  QString text;
  vt::OleColor fore = 0, back = 0;
  bool bold = false;
};
inline CellLook Look(vt::FlexGrid& grd, int row, int col) {
  grd.Select(row, col);
  return {grd.Text(), grd.CellForeColor(), grd.CellBackColor(), grd.CellFontBold()};
}
// How many of the scrolling cells on screen the user sees in the grid's
// selection colour.
inline int CellsShownSelected(vt::FlexGrid& grd) {
  const QImage img = grd.grab().toImage();
  const QColor selected = vt::ResolveOleColor(grd.BackColorSel());
  const QRect view = grd.viewport()->geometry();
  int count = 0;
  for (int r = grd.FixedRows(); r < grd.Rows(); ++r) {
    for (int c = grd.FixedCols(); c < grd.Cols(); ++c) {
      const QPoint corner = grd.CellRect(r, c).topLeft() + QPoint(2, 2);
      if (view.contains(corner) && img.pixelColor(corner) == selected) ++count;
    }
  }
  return count;
}
inline QStringList RowTexts(const vt::FlexGrid& grd, int row) {
  QStringList out;
  for (int c = 0; c < grd.Cols(); ++c) out << grd.TextMatrix(row, c);
  return out;
}

// The main window the views live in.
class TestHost : public QMainWindow, public ChildFormHost {
 public:
  TestHost() {
    area_ = new QMdiArea(this);
    setCentralWidget(area_);
    resize(1800, 1100);
    SetInstance(this);
    show();
  }
  ~TestHost() override { SetInstance(nullptr); }
  QMdiArea* MdiArea() const override { return area_; }
  void AddWindowList(ChildForm& f) override { listed[f.Tag()] = f.windowTitle(); }
  void RemoveWindowList(ChildForm& f) override { listed.remove(f.Tag()); }
  void SetMenuToolBar() override {}
  bool EndUnload() const override { return false; }
  QWidget* MainWindow() override { return this; }
  // The session handed to each view made, as the shell hands its own: the
  // test's when it set one, else one of the settings as they stand then.
  std::shared_ptr<const prediction::Session> PredictionSession() const override {
    return session ? session : testsupport::StoredSession();
  }
  std::shared_ptr<const prediction::Session> session;

  QMap<QString, QString> listed;  // kind -> caption

 private:
  QMdiArea* area_;
};

// A view of another class that records the notices it receives.
class NoticeView : public ChildForm {
 public:
  NoticeView(const QString& name, const QString& tag) : ChildForm(name, tag) {}
  void UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) override {
    calls << u"UpdateMarkMB(%1,%2,%3,%4,%5)"_s.arg(lngMBCode).arg(intJyo).arg(intNumber).arg(datChange).arg(
        intMark);
  }
  void UpdateMemoMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                    const QString& strMemo) override {
    calls << u"UpdateMemoMB(%1,%2,%3,%4,%5)"_s.arg(lngMBCode).arg(intJyo).arg(intNumber).arg(datChange).arg(
        strMemo);
  }
  QStringList calls;
};

class MotorBoatTest : public testing::Test {
 protected:
  MotorBoatTest() {
    basData::strDatabase = dir_.filePath(u"DezaZavo.mdb"_s);
    basData::lngUseDatabase = 1;
    raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(basData::strDatabase, true);
    vt::SetClock([] { return QDateTime(QDate(2024, 6, 15), QTime(10, 0)); });
    basData::intMBNormal = 1;
    basData::intMBNormalSpan = 3;
    basData::intMBLink = 1;
    basData::intMBHistory = 1;
    basData::blnChildMotorBoat = false;
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages << m;
      icons << (b & 0xF0);
      return vbOK;
    });
    vt::SetBeepHook([this] { ++beeps; });
    for (QStringView kind : {ViewOpeners::kRacerData, ViewOpeners::kMember, ViewOpeners::kSeiseki}) {
      ViewOpeners::Register(kind, [this, kind](const ViewOpeners::OpenArgs& a) {
        opened << u"%1(%2,%3,%4,%5,%6)"_s.arg(kind)
                      .arg(a.intSenshuID)
                      .arg(a.lngRaceID)
                      .arg(a.intJyo)
                      .arg(Ymd(a.datDate.valueOr(0)))
                      .arg(Ymd(a.datKikanFrom.valueOr(0)) + u","_s + Ymd(a.datKikanTo.valueOr(0)));
      });
    }
  }
  ~MotorBoatTest() override {
    for (ChildForm* f : ChildForm::Forms()) f->Unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ViewOpeners::Reset();
    frmMsgBox::SetHook({});
    vt::SetBeepHook({});
    vt::SetClock({});
    basData::RaceDatabase.Close();
    basData::RaceDatabase = vt::Database();
  }

  vt::Database& db() { return basData::RaceDatabase; }

  // A renewal of the venue's motors (1) or boats (2).
  void Renewal(int intJyo, int intMBCode, double datDate) {
    testing_race::AddRow(
        db(), u"Ｔモーターボート変更日"_s,
        {{u"場コード"_s, intJyo}, {u"ＭＢコード"_s, intMBCode}, {u"日付"_s, vt::Variant::Date(datDate)}});
  }

  // A race with results of the fixture's venue (1800 m, six valid boats).
  qint32 Race(double datDate, int intRNumber, const Fields& more = {}) {
    Fields f = {{u"競走成績"_s, true}, {u"距離"_s, 1800}, {u"有効艇数"_s, 6}, {u"競走種別コード"_s, 3}};
    f.insert(f.end(), more.begin(), more.end());
    return rows_.Race(datDate, kJyo, intRNumber, f);
  }
  // The motor (and boat 30) in a race.
  void Entrant(qint32 lngRaceID, int intTeiban, int intSenshuID, const Fields& more) {
    Fields f = {{u"モーター番号"_s, kNumber}, {u"ボート番号"_s, 30}};
    f.insert(f.end(), more.begin(), more.end());
    rows_.Entrant(lngRaceID, intTeiban, intSenshuID, f);
  }

  // The three races of the fixture.
  void TheRaces() {
    rows_.Meeting(1001, kJyo, kMeetingA, 3, {{u"グレードコード"_s, 5}, {u"開催名"_s, u"江戸川さつき杯"_s}});
    rows_.Meeting(1002, kJyo, kMeetingB, 3, {{u"グレードコード"_s, 4}, {u"開催名"_s, u"ＧⅢ江戸川カップ"_s}});
    rows_.Racer(4012, u"江戸川花子"_s, {{u"性別コード"_s, 2}, {u"マーク"_s, 2}});
    race1 = Race(kMeetingA, 1, {{u"Ｒグレードコード"_s, 5}, {u"競走名"_s, u"一般戦"_s}});
    Entrant(race1, 1, 4012,
            {{u"級コード"_s, 1},
             {u"開催参加日"_s, 1},
             {u"着順"_s, 1},
             {u"ＭＢ着順点"_s, 10},
             {u"選手着順点"_s, 10},
             {u"勝率"_s, 650},
             {u"レースタイム"_s, 1085},
             {u"展示タイム"_s, 678},
             {u"展示タイム順位"_s, 3},
             {u"人気"_s, 2},
             {u"的中払戻金"_s, 450}});
    race2 = Race(kMeetingA + 1, 2, {{u"Ｒグレードコード"_s, 5}, {u"競走名"_s, u"一般戦"_s}});
    Entrant(race2, 3, 4012,
            {{u"級コード"_s, 1},
             {u"開催参加日"_s, 1},
             {u"着順"_s, 4},
             {u"ＭＢ着順点"_s, 5},
             {u"選手着順点"_s, 5},
             {u"勝率"_s, 650},
             {u"レースタイム"_s, 1090},
             {u"展示タイム"_s, 675},
             {u"展示タイム順位"_s, 1},
             {u"人気"_s, 1},
             {u"的中払戻金"_s, 0}});
    race3 = Race(kMeetingB + 2, 12,
                 {{u"Ｒグレードコード"_s, 4}, {u"競走名"_s, u"優勝戦"_s}, {u"競走種別コード"_s, 1}});
    Entrant(race3, 2, 3100,
            {{u"級コード"_s, 2},
             {u"開催参加日"_s, 1},
             {u"着順"_s, 1},
             {u"ＭＢ着順点"_s, 10},
             {u"選手着順点"_s, 10},
             {u"勝率"_s, 520},
             {u"レースタイム"_s, 1088},
             {u"展示タイム"_s, 680},
             {u"展示タイム順位"_s, 2},
             {u"人気"_s, 3},
             {u"的中払戻金"_s, 1230}});
  }

  // The motor's mark row ("3 2024-06-15") and memo row, "none" without one.
  QString MarkRow(int intMBCode = 1, int intNumber = kNumber) {
    return StoredRow(u"Ｔモーターボートマーク"_s, intMBCode, intNumber,
                     [](const vt::Recordset& rs) -> QString {
                       return rs.Fields(u"マーク"_s).Value().toString() + u" "_s +
                              Ymd(rs.Fields(u"マーク設定日"_s).Value().toDouble());
                     });
  }
  QString MemoRow(int intNumber = kNumber) {
    return StoredRow(u"Ｔモーターボートメモ"_s, 1, intNumber,
                     [](const vt::Recordset& rs) { return rs.Fields(u"メモ"_s).Value().toString(); });
  }
  QString StoredRow(const QString& table, int intMBCode, int intNumber,
                    const std::function<QString(const vt::Recordset&)>& text) {
    vt::Recordset rs = db().OpenRecordset(table, vt::RecordsetType::Table);
    rs.SetIndex(u"主キー"_s);
    rs.Seek(u"=", {kJyo, intMBCode, vt::Variant::Date(kUseStart), intNumber});
    const QString out = rs.NoMatch() ? u"none"_s : text(rs);
    rs.Close();
    return out;
  }

  QTemporaryDir dir_;
  testing_race::RaceRows rows_{basData::RaceDatabase};
  qint32 race1 = 0, race2 = 0, race3 = 0;
  QStringList messages;
  QList<qint32> icons;
  QStringList opened;
  int beeps = 0;
};

// The same with the views in a stand-in main window.
class WindowTest : public MotorBoatTest {
 protected:
  ~WindowTest() override {
    for (ChildForm* f : ChildForm::Forms()) f->Unload();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  TestHost host;
};

}  // namespace testing_mb
