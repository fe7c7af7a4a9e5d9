// The marked entries: the SQL of the racer and motor views, the rows of the
// racer, motor and boat views with their counts and cells, the links of a
// row, the notices and the exports.
#include "marks/frmMarker.h"

#include <QComboBox>
#include <QFile>
#include <QTest>
#include <ostream>

#include "common/basData.h"
#include "marks/markerdata.h"
#include "marksfixture.h"
#include "platform/cp932.h"
#include "platform/flexgrid.h"

namespace {

using namespace Qt::StringLiterals;
using namespace testing_marks;

// Dates are serial day numbers in a double: a whole number is midnight and the fraction is the
// time of day, so 0.5 + 1/24 is 13:00.
const double kDay = vt::ToSerial(2024, 5, 1);

class MarkerTest : public MarksTest {
 protected:
  // Venue 3 on 2024-05-01: racer 4001 (mark B) in races 1, 2 and 3 with
  // motor 12 (marked in the current use period from 2024-04-01); racer 4002
  // (no mark) in race 2 with motor 15 (marked in the period before).
  void TheDay() {
    // Two motor renewals at venue 3 put kDay in the use period that began on 2024-04-01. A mark
    // row dated 2023-04-01 then belongs to the period before, which the motor tests rely on.
    Renewal(3, 1, vt::ToSerial(2023, 4, 1));
    Renewal(3, 1, vt::ToSerial(2024, 4, 1));
    rows_.Meeting(1001, 3, kDay, 1, {{u"女子限定"_s, false}});
    Racer(4001, u"北野一郎"_s, 1, 2);
    Racer(4002, u"南花子"_s, 2, 0);
    // Deadlines fall at 13:00, 14:00 and 15:00 for r = 1, 2, 3. Race 1 is the one without 二連単
    // sales and with a start timing of -5, race 3 the one without results; the tests look for
    // these differences by row.
    for (int r = 1; r <= 3; ++r) {
      const qint32 race = rows_.Race(kDay, 3, r,
                                     {{u"Ｒグレードコード"_s, 5},
                                      {u"競走名"_s, u"一般戦"_s},
                                      {u"競走種別コード"_s, 3},
                                      {u"競走成績"_s, r != 3},
                                      {u"二連単発売"_s, r == 1 ? 0 : 1},
                                      {u"電話投票締切時刻"_s, vt::Variant::Date(0.5 + r / 24.0)}});
      // Kept in race order, so races[0] is race 1. The tests index it to find a race's id.
      races << race;
      rows_.Entrant(race, r, 4001,
                    {{u"モーター番号"_s, 12},
                     {u"ボート番号"_s, 40},
                     {u"着順"_s, 1},
                     {u"進入コース"_s, r},
                     {u"Ｓタイミング"_s, r == 1 ? -5 : 15},
                     {u"Ｓ順位"_s, 2},
                     {u"的中払戻金"_s, 1230},
                     {u"人気"_s, 1}});
    }
    rows_.Entrant(races[1], 5, 4002, {{u"モーター番号"_s, 15}, {u"ボート番号"_s, 41}});
    // The same number can be a different motor after a renewal, so a mark is tied to a motor by
    // venue, kind, period start and number together.
    MBMark(3, 1, vt::ToSerial(2024, 4, 1), 12, 3);
    MBMark(3, 1, vt::ToSerial(2023, 4, 1), 15, 1);
  }
  frmMarker& Open(double day = kDay) {
    // ShowForm returns nothing here, so the window is looked up by its tag. If it failed to open,
    // the dereference would crash the test.
    frmMarker::ShowForm(day);
    return *dynamic_cast<frmMarker*>(ChildForm::FindByTag(u"frmMarker"_s));
  }
  static vt::FlexGrid& Grid(frmMarker& f, const QString& name = u"grdMarker"_s) {
    return *f.findChild<vt::FlexGrid*>(name);
  }
  // Index 0 is the racers, 1 the motors, 2 the boats. Choosing the index already set changes
  // nothing, as the combo box reports only changes.
  static void View(frmMarker& f, int v) { f.findChild<QComboBox*>(u"cboViewMode"_s)->setCurrentIndex(v); }
  static void Sort(frmMarker& f, int s) { f.findChild<QComboBox*>(u"cboSort"_s)->setCurrentIndex(s); }
  static QString Counts(frmMarker& f) {
    // Gives "marked/entries": one racer in three races reads "1/3".
    return Grid(f, u"grdCount"_s).TextMatrix(0, 1) + u'/' + Grid(f, u"grdCount"_s).TextMatrix(0, 3);
  }
  static void Click(vt::FlexGrid& g, int row, int col) {
    // CellRect counts from the grid's corner, mouse events from the viewport's, hence the
    // subtraction. The move goes first so that the pointer is over the cell before the press, as
    // with a real mouse.
    const QPoint p = g.CellRect(row, col).center() - g.viewport()->pos();
    QTest::mouseMove(g.viewport(), p);
    QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, p);
  }
  QList<qint32> races;
};

// Compares the text in full, so a moved column or a lost blank fails too. Order 1 sorts by venue,
// racer and race number, which keeps one racer's rows together.
TEST_F(MarkerTest, TheRacerSqlOfADayAndAnOrder) {
  EXPECT_EQ(
      markerdata::MakeMarkRacerSQL(kDay, 1),
      u"SELECT Ｔ出走選手.レースＩＤ, 艇番, Ｔ出走選手.登録番号, 着順, 進入コース, Ｓタイミング, Ｓ順位, "
      u"レースタイム, 決まり手コード, 的中払戻金, 人気, 予想進入位置, Ｔレース.場コード, 競走番号, "
      u"Ｒグレードコード, 電話投票締切時刻, 競走名, 競走種別コード, 進入固定, Ｒ女子限定, 二連単発売, "
      u"競走成績, "
      u"Ｓ展示入力, 女子限定, Ｓ展示ルール, 名前, Ｔ選手情報.性別コード, マーク FROM (((Ｔ出走選手 INNER "
      u"JOIN "
      u"Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ) INNER JOIN Ｔ開催日 ON (Ｔレース.日付 = "
      u"Ｔ開催日.日付) And (Ｔレース.場コード = Ｔ開催日.場コード)) INNER JOIN Ｔ開催情報 ON "
      u"Ｔ開催日.開催ＩＤ = "
      u"Ｔ開催情報.開催ＩＤ) INNER JOIN Ｔ選手情報 ON Ｔ出走選手.登録番号 = Ｔ選手情報.登録番号 WHERE "
      u"(Ｔレース.日付 = #2024/05/01#) And (マーク <> 0) ORDER BY Ｔレース.場コード, Ｔ出走選手.登録番号, "
      u"競走番号;"_s);
  EXPECT_TRUE(markerdata::MakeMarkRacerSQL(kDay, 2).endsWith(
      u"ORDER BY 電話投票締切時刻, Ｔレース.場コード, Ｔ出走選手.登録番号;"_s));
}

// For a day of 2024-05-01, venue 3 must get 2024-04-01: the renewal of 2024-06-01 lies after the
// day and that of 2024-03-01 is for boats. A venue with no renewal recorded falls back to
// 1990-01-01.
TEST_F(MarkerTest, TheMotorSqlTakesEachVenuesCurrentUseStart) {
  Renewal(3, 1, vt::ToSerial(2024, 4, 1));
  Renewal(3, 1, vt::ToSerial(2024, 6, 1));  // after the day
  Renewal(3, 2, vt::ToSerial(2024, 3, 1));  // boats
  const QString sql = markerdata::MakeMarkMBSQL(kDay, 1, 3);
  EXPECT_TRUE(
      sql.contains(u"(ＭＢコード = 1) And (((Ｔモーターボートマーク.場コード = 1) And "
                   u"(Ｔモーターボートマーク.日付 = #1990/01/01#)) Or "_s));
  EXPECT_TRUE(sql.contains(
      u" Or ((Ｔモーターボートマーク.場コード = 3) And (Ｔモーターボートマーク.日付 = #2024/04/01#)) Or "_s));
  EXPECT_TRUE(
      sql.endsWith(u"(Ｔモーターボートマーク.日付 = #1990/01/01#))) ORDER BY マーク, Ｔレース.場コード, "
                   u"Ｔ出走選手.モーター番号, 競走番号;"_s));
  // One date condition for each of the 24 venues, whether or not it has a renewal recorded.
  EXPECT_EQ(sql.count(u"Ｔモーターボートマーク.日付 = #"_s), 24);
}

// Racer 4002 also runs that day but has no mark, so the grid holds the header and the three rows
// of 4001.
TEST_F(MarkerTest, AMarkedRacerInThreeRacesIsOneRacerWithThreeEntries) {
  TheDay();
  frmMarker& f = Open();
  EXPECT_EQ(f.windowTitle(), u"マーク出走 : 2024年05月01日"_s);
  EXPECT_EQ(host.listed.value(u"frmMarker"_s), f.windowTitle());
  vt::FlexGrid& g = Grid(f);
  // An ASSERT, because the checks below read rows that must exist.
  ASSERT_EQ(g.Rows(), 4);
  EXPECT_EQ(Counts(f), u"1/3"_s);
  EXPECT_EQ(g.TextMatrix(0, 2), u"選手名"_s);
  EXPECT_EQ(g.TextMatrix(1, 0), u"江戸川"_s);
  EXPECT_EQ(g.TextMatrix(1, 1), u"一般"_s);
  EXPECT_EQ(g.TextMatrix(1, 2), u"北野一郎"_s);
  EXPECT_EQ(g.TextMatrix(1, 3), u"4001"_s);
  EXPECT_EQ(g.TextMatrix(1, 4), u" 1R"_s);
  EXPECT_EQ(g.TextMatrix(1, 6), u"13時00分"_s);
  // Ｓ順位 is 2 in both rows, but the row with the false start (-5 becomes F.05) leaves the rank
  // blank while race 2 shows ②.
  EXPECT_EQ(g.TextMatrix(1, 9), u"F.05   "_s);
  EXPECT_EQ(g.TextMatrix(2, 9), u" .15 ②"_s);
  EXPECT_EQ(g.TextMatrix(1, 14), u"1,230円"_s);
  // The cell colour getters read the selected cell, so a Select comes before each of them.
  g.Select(1, 14);
  EXPECT_EQ(g.CellForeColor(), 0x9999u);  // no exacta sold
  g.Select(2, 14);
  EXPECT_EQ(g.CellForeColor(), 0x010101u);
  g.Select(1, 2);
  EXPECT_EQ(g.CellBackColor(), basData::GetMarkColor(2));
  // The registration number is the same in a racer's neighbouring rows and may merge; the race
  // number must stay one cell per row.
  EXPECT_TRUE(g.MergeCol(3));
  EXPECT_FALSE(g.MergeCol(4));
  // The list runs parallel to the grid without its header: entry 0 is row 1, entry 2 is race 3,
  // the one without results.
  const auto& e = f.MarkerEntryList();
  ASSERT_EQ(e.size(), 3u);
  EXPECT_EQ(e[0].SenshuID, 4001);
  EXPECT_EQ(e[2].RaceID, races[2]);
  EXPECT_FALSE(e[2].Seiseki);
}

TEST_F(MarkerTest, TheMotorViewListsOnlyMarksOfTheCurrentUsePeriod) {
  TheDay();
  frmMarker& f = Open();
  View(f, 1);
  vt::FlexGrid& g = Grid(f);
  ASSERT_EQ(g.Rows(), 4);  // motor 12 in its three races, not motor 15
  EXPECT_EQ(Counts(f), u"1/3"_s);
  EXPECT_EQ(g.TextMatrix(0, 2), u"ﾓｰﾀｰ\r\nNo."_s);
  EXPECT_EQ(g.TextMatrix(1, 2), u" 12"_s);
  g.Select(1, 2);
  // The colour of the motor's own mark, 3, not that of racer 4001, whose mark is 2.
  EXPECT_EQ(g.CellBackColor(), basData::GetMarkColor(3));
  EXPECT_EQ(f.MarkerEntryList()[0].Jyo, 3);
  EXPECT_EQ(f.MarkerEntryList()[0].Number, 12);
  // Boats 40 and 41 ran, but no mark row of kind 2 exists, so the header alone is left.
  View(f, 2);  // no boat marked
  EXPECT_EQ(Grid(f).Rows(), 1);
  EXPECT_EQ(Counts(f), u"0/0"_s);
}

// Racer 3999 has an entry but no row in Ｔ選手情報. The racer SQL would drop such an entry by its inner
// join; the motor view must still list it, as the mark is the motor's.
TEST_F(MarkerTest, AMotorRacerMissingFromTheRacersGivesAnEmptyName) {
  rows_.Meeting(1001, 5, kDay, 1);
  const qint32 race = rows_.Race(kDay, 5, 1, {{u"Ｒグレードコード"_s, 5}});
  rows_.Entrant(race, 1, 3999, {{u"モーター番号"_s, 20}});
  MBMark(5, 1, vt::ToSerial(1990, 1, 1), 20, 1);  // a venue without renewals
  frmMarker& f = Open();
  View(f, 1);
  vt::FlexGrid& g = Grid(f);
  ASSERT_EQ(g.Rows(), 2);
  EXPECT_EQ(g.TextMatrix(1, 3), QString());
  g.Select(1, 3);
  EXPECT_EQ(g.CellBackColor(), 0u);
}

// The ids are 3999 and 3998, neither in Ｔ選手情報, so both names are empty. Equal neighbours in a
// merging column would join and look like one racer.
TEST_F(MarkerTest, TwoRacersMissingFromTheRacersSideBySideStayApart) {
  rows_.Meeting(1001, 5, kDay, 1);
  for (int r : {1, 2}) {
    const qint32 race = rows_.Race(kDay, 5, r, {{u"Ｒグレードコード"_s, 5}});
    rows_.Entrant(race, 1, 4000 - r, {{u"モーター番号"_s, 20}});
  }
  MBMark(5, 1, vt::ToSerial(1990, 1, 1), 20, 1);
  frmMarker& f = Open();
  View(f, 1);
  vt::FlexGrid& g = Grid(f);
  ASSERT_EQ(g.Rows(), 3);
  // Two different racers: the second empty name gets its blank, so the
  // merged name column keeps two cells.
  EXPECT_EQ(g.TextMatrix(1, 3), QString());
  EXPECT_EQ(g.TextMatrix(2, 3), u" "_s);
  // The range that starts in row 1 also ends there, so nothing was merged.
  EXPECT_EQ(g.Model()->MergedRange(1, 3).row2, 1);
}

// A name gets a trailing blank when it equals the cell above. The second differs from the first by
// its blank; the third, compared with "同名 ", differs already and stays plain.
TEST_F(MarkerTest, TwoRacersOfOneNameSideBySideStayApart) {
  rows_.Meeting(1001, 3, kDay, 1);
  const qint32 race = rows_.Race(kDay, 3, 1, {{u"Ｒグレードコード"_s, 5}});
  for (int id : {4001, 4002, 4003}) {
    Racer(id, u"同名"_s, 1, 1);
    rows_.Entrant(race, id - 4000, id);
  }
  frmMarker& f = Open();
  vt::FlexGrid& g = Grid(f);
  EXPECT_EQ((QStringList{g.TextMatrix(1, 2), g.TextMatrix(2, 2), g.TextMatrix(3, 2)}),
            (QStringList{u"同名"_s, u"同名 "_s, u"同名"_s}));
  EXPECT_EQ(Counts(f), u"3/3"_s);
}

// A racer's name opens the racer and the race cells open the results if there are any, or else the
// card. In order 1 the row number here equals the race number.
TEST_F(MarkerTest, RowsOpenTheRacerTheMotorOverItsPeriodAndTheResultsOrTheCard) {
  TheDay();
  frmMarker& f = Open();
  vt::FlexGrid& g = Grid(f);
  Click(g, 1, 3);  // the registration number: no link
  EXPECT_TRUE(opened.isEmpty());
  Click(g, 1, 2);
  Click(g, 1, 5);  // race 1 has results
  Click(g, 3, 4);  // race 3 has none
  EXPECT_EQ(opened,
            (QStringList{u"frmRacerData(4001,0,0,0,0,,,)"_s, u"frmSeiseki(0,%1,0,0,0,,,)"_s.arg(races[0]),
                         u"frmShusohyo(0,%1,0,0,0,,,)"_s.arg(races[2])}));
  View(f, 1);
  Sort(f, 1);  // by deadline: the number is column 5
  opened.clear();
  Click(Grid(f), 1, 5);
  // No racer or race, then kind 1, venue 3, motor 12 and its use start. The period asked for runs
  // from that start to the day shown.
  EXPECT_EQ(opened, QStringList{u"frmMotorBoatData(0,0,1,3,12,2024/04/01,2024/04/01,2024/05/01)"_s});
}

TEST_F(MarkerTest, MarkNoticesReadTheListAgainWhereTheyMatter) {
  TheDay();
  frmMarker& f = Open();
  // Changed behind the window's back: a read from here on would count 0/0, so the 1/3 that follows
  // proves that none took place.
  db().Execute(u"UPDATE Ｔ選手情報 SET マーク = 0 WHERE 登録番号 = 4001"_s);
  ChildNotices::SendMarkListMB(1, 3, 12, vt::ToSerial(2024, 4, 1), 3);  // the racer view: not read
  EXPECT_EQ(Counts(f), u"1/3"_s);
  ChildNotices::SendMarkListRacer(4001, 0);
  EXPECT_EQ(Counts(f), u"0/0"_s);
  View(f, 2);
  // The boat is dated 1990-01-01 because TheDay records no boat renewal. Added after the view was
  // switched, it can show up only once a notice causes a read.
  MBMark(3, 2, vt::ToSerial(1990, 1, 1), 40, 2);
  ChildNotices::SendMotorBoatDataMark(2, 3, 40, vt::ToSerial(1990, 1, 1), 2);
  EXPECT_EQ(Counts(f), u"1/3"_s);
  // The day shown already: nothing is read.
  db().Execute(u"DELETE FROM Ｔモーターボートマーク"_s);
  // With the marks deleted, reading again would give 0/0.
  Open();
  EXPECT_EQ(Counts(f), u"1/3"_s);
}

TEST_F(MarkerTest, TheTextExportHoldsTheCountsAndA97CharacterRule) {
  TheDay();
  frmMarker& f = Open();
  // Declared before the two files, so they are closed before the folder is removed.
  QTemporaryDir dir;
  f.SaveFile(dir.filePath(u"m.txt"_s), 1);
  f.SaveFile(dir.filePath(u"m.csv"_s), 2);
  QFile t(dir.filePath(u"m.txt"_s)), c(dir.filePath(u"m.csv"_s));
  ASSERT_TRUE(t.open(QIODevice::ReadOnly));
  ASSERT_TRUE(c.open(QIODevice::ReadOnly));
  const QStringList text = vt::cp932::Decode(t.readAll()).split(u"\r\n"_s);
  EXPECT_EQ(text[0], u"【 マーク出走 : 2024年05月01日 】"_s);
  EXPECT_EQ(text[2], u"出場 : 1   出走 : 3"_s);
  EXPECT_EQ(text[6], QString(97, u'-'));
  // The width counts in CP932 bytes, where a full-width character takes two, as it does in
  // columns. The length of the QString would come out smaller.
  EXPECT_EQ(vt::cp932::Encode(text[7]).size(), 97);
  const QStringList csv = vt::cp932::Decode(c.readAll()).split(u"\r\n"_s);
  EXPECT_EQ(csv[0],
            u"ﾚｰｽ場,開催種別,選手名,登録番号,Ｒ,競走名,締切時刻,艇番,進入,ｽﾀｰﾄﾀｲﾐﾝｸﾞ,着順,決まり手,"
            u"レースタイム,人気,２連勝払戻金"_s);
  EXPECT_EQ(csv.size(), 5);  // three rows and the last line end
}

}  // namespace
