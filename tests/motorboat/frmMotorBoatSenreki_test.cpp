// The history window on the offscreen platform: opened from its data
// window with that window's period or the whole use period, following or
// closing when the data window switches, closing with it, the display
// button's checks, the links of its rows, the mark notices and the exports.

#include "motorboat/frmMotorBoatSenreki.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "common/globals.h"
#include "mbfixture.h"
#include "motorboat/frmMotorBoatData.h"
#include "platform/cp932.h"

namespace {

using namespace Qt::StringLiterals;
using namespace testing_mb;

// Drives the history window by simulated clicks and checks what it shows. A test first fills the
// database, then shows a data window, then presses that window's cmdSenreki button, and finally
// looks up the history by the same kind, 1 for motors and 2 for boats. That order matters, since
// the history takes its venue and number from the data window at the click. Controls are found by
// object name, so renaming one in the form breaks the helpers. Messages and opened views are
// recorded by the fixture.
class SenrekiWindowTest : public WindowTest {
 protected:
  // Calls for one kind reuse its single form, so a second call switches that window and earlier
  // references to it stay usable. Zero dates leave the period to the window: the export test then
  // sees 2024/05/01 to 2024/05/22.
  frmMotorBoatData& Data(qint16 intMotorBoat = 1, int intNumber = kNumber, double datFrom = 0,
                         double datTo = 0) {
    frmMotorBoatData& f = frmMotorBoatData::GetInstance(intMotorBoat);
    f.ShowForm(kJyo, static_cast<qint16>(intNumber), kUseStart, datFrom, datTo);
    return f;
  }
  // The history of what the data window shows, through its button.
  frmMotorBoatSenreki* History(frmMotorBoatData& f) {
    QTest::mouseClick(f.findChild<QPushButton*>(u"cmdSenreki"_s), Qt::LeftButton);
    return frmMotorBoatSenreki::Find(f.MotorBoat());
  }
  static QDateEdit* Picker(QWidget* w, int i) { return w->findChild<QDateEdit*>(u"dtpKikan%1"_s.arg(i)); }
  static QString Period(QWidget* w) {
    return Ymd(vt::ToSerial(Picker(w, 1)->date())) + u" ～ "_s + Ymd(vt::ToSerial(Picker(w, 2)->date()));
  }
  static vt::FlexGrid& Grid(QWidget* w) { return *w->findChild<vt::FlexGrid*>(u"grdSenreki"_s); }
  static void ClickCell(vt::FlexGrid& grd, int row, int col) {
    // CellRect counts from the grid's corner while the events go to the viewport, so a centre at
    // (100, 60) with the viewport at (1, 40) becomes (99, 20).
    const QPoint p = grd.CellRect(row, col).center() - grd.viewport()->pos();
    QTest::mouseMove(grd.viewport(), p);
    QTest::mouseClick(grd.viewport(), Qt::LeftButton, {}, p);
  }
  // A file that cannot be opened gives a text of its own, so a file never written is told apart
  // from one that is empty.
  QString Lines(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? vt::cp932::Decode(f.readAll()) : u"(missing)"_s;
  }
};

// The meeting name's column holds the longest names whole in the
// program's font (a combined meeting's title runs to 25 characters).
TEST_F(SenrekiWindowTest, ALongMeetingNameFitsItsColumn) {
  TheRaces();
  const QString title = u"第１３回クイーンズクライマックス／ＧⅢＱＣシリーズ"_s;
  db().Execute(u"UPDATE Ｔ開催情報 SET 開催名 = '%1' WHERE 開催ＩＤ = 1002"_s.arg(title));
  frmMotorBoatSenreki* h = History(Data());
  ASSERT_NE(h, nullptr);
  vt::FlexGrid& g = Grid(h);
  int row = -1;
  for (int r = g.FixedRows(); r < g.Rows(); ++r) {
    if (g.TextMatrix(r, 1) == title) row = r;
  }
  ASSERT_GE(row, 0);
  EXPECT_EQ(g.CutText(row, 1), QString());
  EXPECT_GE(vt::TwipsToPixels(g.ColWidth(1)), g.fontMetrics().horizontalAdvance(title));
}

TEST_F(SenrekiWindowTest, TheHistoryTakesThePeriodOfItsDataWindow) {
  TheRaces();
  // The period ends before the race of 05-22, which leaves two races under the two header rows,
  // four rows in all.
  frmMotorBoatData& f = Data(1, kNumber, kUseStart, vt::ToSerial(2024, 5, 10));
  frmMotorBoatSenreki* h = History(f);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->windowTitle(), u"モーター戦歴 : 江戸川 12号機"_s);
  EXPECT_EQ(host.listed.value(u"frmMotorSenreki"_s), h->windowTitle());
  EXPECT_EQ(Period(h), u"2024-05-01 ～ 2024-05-10"_s);
  EXPECT_EQ(Grid(h).Rows(), 4);
  EXPECT_EQ(h->findChild<QPushButton*>(u"cmdMotorBoat"_s)->text(), u"モーター情報"_s);

  // The button again for the same motor only brings the window forward.
  Picker(&f, 2)->setDate(QDate(2024, 6, 1));
  EXPECT_EQ(History(f), h);
  EXPECT_EQ(Period(h), u"2024-05-01 ～ 2024-05-10"_s);
}

// The line after the tilt column leaves no selection behind: no cell looks
// selected once the history is shown, for a motor or a boat.
TEST_F(SenrekiWindowTest, NoCellLooksSelectedAfterLoading) {
  TheRaces();
  for (const qint16 kind : {1, 2}) {
    frmMotorBoatSenreki* h = History(Data(kind, kind == 1 ? kNumber : 30));
    ASSERT_NE(h, nullptr);
    vt::FlexGrid& g = Grid(h);
    // Without a race row below the two headers, a count of zero selected cells would prove
    // nothing.
    ASSERT_GT(g.Rows(), 2);
    EXPECT_EQ(CellsShownSelected(g), 0) << kind;
  }
}

TEST_F(SenrekiWindowTest, WithTheOtherSettingTheWholeUsePeriodUpToTheNewestDayHeldIsShown) {
  TheRaces();
  // Has to be set before the history opens; the fixture's constructor puts 1 back for the next
  // test.
  basData::intMBHistory = 2;
  // The data window stops at 05-10, so the third race row found below shows that the history did
  // not copy this period.
  frmMotorBoatData& f = Data(2, 30, kUseStart, vt::ToSerial(2024, 5, 10));
  frmMotorBoatSenreki* h = History(f);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->windowTitle(), u"ボート戦歴 : 江戸川 30号艇"_s);
  // The database ends on 05-22, before today (06-15).
  EXPECT_EQ(Period(h), u"2024-05-01 ～ 2024-05-22"_s);
  EXPECT_EQ(Grid(h).Cols(), 16);
  EXPECT_EQ(Grid(h).Rows(), 5);
}

TEST_F(SenrekiWindowTest, SwitchingTheDataWindowClosesTheHistoryOrMakesItFollow) {
  TheRaces();
  frmMotorBoatData& f = Data();
  ASSERT_NE(History(f), nullptr);
  // The same form as f now shows motor 13, and with blnChildMotorBoat false its history closes
  // instead of following.
  Data(1, 13);
  QCoreApplication::processEvents();
  EXPECT_EQ(frmMotorBoatSenreki::Find(1), nullptr);

  basData::blnChildMotorBoat = true;
  frmMotorBoatSenreki* h = History(f);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Grid(h).Rows(), 2);
  Data(1, kNumber);
  ASSERT_EQ(frmMotorBoatSenreki::Find(1), h);
  EXPECT_EQ(h->windowTitle(), u"モーター戦歴 : 江戸川 12号機"_s);
  EXPECT_EQ(Grid(h).Rows(), 5);
}

TEST_F(SenrekiWindowTest, ClosingTheMotorDataWindowLeavesTheBoatHistory) {
  TheRaces();
  // This option concerns a switch of motor; closing the data window takes its history along even
  // when it is set.
  basData::blnChildMotorBoat = true;
  frmMotorBoatData& motor = Data(1);
  frmMotorBoatData& boat = Data(2, 30);
  ASSERT_NE(History(motor), nullptr);
  ASSERT_NE(History(boat), nullptr);
  motor.Unload();
  QCoreApplication::processEvents();
  EXPECT_EQ(frmMotorBoatSenreki::Find(1), nullptr);
  EXPECT_NE(frmMotorBoatSenreki::Find(2), nullptr);
  // Its button brings its data window forward.
  QTest::mouseClick(frmMotorBoatSenreki::Find(2)->findChild<QPushButton*>(u"cmdMotorBoat"_s), Qt::LeftButton);
  EXPECT_EQ(ChildForm::ActiveForm(), &boat);
}

TEST_F(SenrekiWindowTest, TheDisplayButtonChecksThePeriodFirst) {
  TheRaces();
  frmMotorBoatSenreki* h = History(Data());
  ASSERT_NE(h, nullptr);
  auto* view = h->findChild<QPushButton*>(u"cmdView"_s);

  Picker(h, 1)->setDate(QDate(2024, 4, 30));
  EXPECT_EQ(Grid(h).Rows(), 2);  // a date change empties the grid
  QTest::mouseClick(view, Qt::LeftButton);
  // The limit named is the pinned today, 2024/06/15, and not the newest day held, 05-22.
  EXPECT_EQ(messages,
            QStringList{u"指定された期間内に新モーターへ変更されています。\r\n[表示期間] には、使用期間内 "
                        u"('2024/05/01 ～ 2024/06/15') \r\nの日付を指定してください。"_s});
  EXPECT_TRUE(Picker(h, 1)->hasFocus());
  EXPECT_EQ(Grid(h).Rows(), 2);

  Picker(h, 1)->setDate(QDate(2024, 5, 1));
  Picker(h, 2)->setDate(QDate(2024, 6, 16));
  QTest::mouseClick(view, Qt::LeftButton);
  EXPECT_EQ(messages.size(), 2);
  EXPECT_TRUE(Picker(h, 2)->hasFocus());

  // This end is before the start and also outside the use period; the message expected shows that
  // the order of the dates is checked before the range.
  Picker(h, 2)->setDate(QDate(2024, 4, 1));
  QTest::mouseClick(view, Qt::LeftButton);
  EXPECT_EQ(messages.back(), u"期間終了日に開始日以前の日付が入力されています。"_s);

  Picker(h, 2)->setDate(QDate(2024, 5, 31));
  QTest::mouseClick(view, Qt::LeftButton);
  EXPECT_EQ(messages.size(), 3);
  EXPECT_EQ(Grid(h).Rows(), 5);
}

TEST_F(SenrekiWindowTest, ARowOpensItsRacerMeetingAndResults) {
  TheRaces();
  frmMotorBoatSenreki* h = History(Data());
  ASSERT_NE(h, nullptr);
  vt::FlexGrid& grd = Grid(h);
  ClickCell(grd, 2, 2);
  ClickCell(grd, 3, 4);
  ClickCell(grd, 4, 7);
  // The racer's period ends on 05-02, the day before meeting A began, and the member view gets the
  // race's own day, 05-04.
  EXPECT_EQ(opened, (QStringList{u"frmRacerData(4012,0,0,,2023-12-01,2024-05-02)"_s,
                                 u"frmMember(0,0,3,2024-05-04,,)"_s, u"frmSeiseki(0,%1,0,,,)"_s.arg(race3)}));
  // A racer missing from Ｔ選手情報 and the tilt column open nothing.
  ClickCell(grd, 4, 2);
  ClickCell(grd, 4, 15);
  EXPECT_EQ(opened.size(), 3);
  EXPECT_EQ(grd.MousePointer(), vt::flexDefault);
}

TEST_F(SenrekiWindowTest, OnlyTheMarkOfItsOwnMotorChangesTheLabels) {
  TheRaces();
  frmMotorBoatSenreki* h = History(Data());
  ASSERT_NE(h, nullptr);
  auto* jyo = h->findChild<QLabel*>(u"lblJyo"_s);
  // OLE colours are written blue, green, red, so 0xFFCC99 below is a light blue.
  const auto back = [jyo] { return vt::FromQColor(jyo->palette().color(QPalette::Window)); };
  // Venue, number and start match but the kind is boats, so the label keeps its colour.
  h->UpdateMarkMB(2, kJyo, kNumber, kUseStart, 4);
  EXPECT_EQ(back(), 0x404040u);
  h->UpdateMarkMB(1, kJyo, kNumber, kUseStart, 4);
  EXPECT_EQ(back(), 0xFFCC99u);
  h->UpdateMarkMB(1, kJyo, kNumber, kUseStart, 0);
  EXPECT_EQ(back(), 0x404040u);
  EXPECT_EQ(vt::FromQColor(jyo->palette().color(QPalette::WindowText)), 0xFFFFFFu);
}

TEST_F(SenrekiWindowTest, AnEmptyHistoryExportsItsTitlePeriodAndHeaders) {
  TheRaces();
  frmMotorBoatSenreki* h = History(Data(1, 99));
  ASSERT_NE(h, nullptr);
  const QString text = dir_.filePath(u"h.txt"_s), csv = dir_.filePath(u"h.csv"_s),
                other = dir_.filePath(u"h.x"_s);
  h->SaveFile(text, 1);
  h->SaveFile(csv, 2);
  h->SaveFile(other, 3);
  const QStringList lines = Lines(text).split(u"\r\n"_s);
  // Eight parts mean seven line ends: title, blank, period, blank, two header lines and the rule,
  // with the last part after the final line end.
  ASSERT_EQ(lines.size(), 8);
  EXPECT_EQ(lines[0], u"【 モーター戦歴 : 江戸川 99号機 】"_s);
  EXPECT_EQ(lines[1], QString());
  // The data window's period: to the newest day held.
  EXPECT_EQ(lines[2], u"表示期間 : 2024/05/01 ～ 2024/05/22"_s);
  EXPECT_EQ(lines[3], QString());
  EXPECT_TRUE(lines[4].contains(u"部品交換"_s));
  EXPECT_TRUE(lines[5].contains(u"ﾀｲﾐﾝｸﾞ"_s));
  EXPECT_TRUE(lines[6].startsWith(u"-----"_s));
  EXPECT_EQ(Lines(csv).count(u"\r\n"_s), 1);
  // Empty and not "(missing)": the file is created for format 3, but nothing is written into it.
  EXPECT_EQ(Lines(other), QString());
}

}  // namespace
