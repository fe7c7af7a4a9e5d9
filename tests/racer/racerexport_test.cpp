// The racer data window's text export, against golden Shift-JIS files.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "common/clsCommonDlg.h"
#include "common/globals_db.h"
#include "platform/cp932.h"
#include "racerwindow.h"
#include "support/testpaths.h"

namespace {

using namespace Qt::StringLiterals;

QByteArray Golden(const QString& name) {
  // The tests' source folder as the build gives it (a compiler cache may
  // make __FILE__ relative to the build folder).
  QFile f(testsupport::TestSourcePath(QStringLiteral("racer/golden/")) + name);
  // A missing file gives this message in place of the contents, so the test's comparison fails and
  // names the file.
  if (!f.open(QIODevice::ReadOnly)) return "missing golden file " + name.toUtf8();
  return f.readAll();
}

class RacerExport : public racertest::RacerWindowTest {
 protected:
  // Writes through the window's own SaveFile and reads the bytes back undecoded, so encoding and
  // line ends count in the comparison. A failed open is only recorded, because ASSERT_TRUE needs a
  // void function; the result is then empty.
  QByteArray Save(int intSaveType = 1) {
    const QString file = Folder() + u"BoatData.txt"_s;
    Window()->SaveFile(file, intSaveType);
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
  }
  // Shown for the differences of a failed comparison.
  static std::string Text(const QByteArray& bytes) { return vt::cp932::Decode(bytes).toStdString(); }
};

TEST_F(RacerExport, APeriodWritesEveryTableWithTheTechniquesOfAllCourses) {
  AddRacers();
  AddPeriodRows();
  basData::RaceDatabase.Execute(
      u"UPDATE Ｔ選手情報 SET マーク = 2, マーク設定日 = #2024/01/05#, メモ = '出足良し', "
      u"メモ設定日 = #2024/02/01# WHERE 登録番号 = 4321"_s);
  Show(4321);
  Child<QListWidget>(u"lstShukeiKikan"_s)->setCurrentRow(0);
  Child<QDateEdit>(u"dtpKikan1"_s)->setDate(QDate(2005, 4, 1));
  // The two April meetings of AddPeriodRows lie within these dates, its race of 5 May outside
  // them.
  Child<QDateEdit>(u"dtpKikan2"_s)->setDate(QDate(2005, 4, 30));
  Child<QPushButton>(u"cmdShukei"_s)->click();
  auto* cbo = Child<QComboBox>(u"cboKimarite"_s);
  cbo->setCurrentIndex(3);
  // Read before the save: the export covers all courses, and the checks below make sure that the
  // window still shows the chosen one afterwards.
  const QString course3 = Grid(u"grdFactorKimarite"_s).TextMatrix(1, 3);
  // An unsaved edit, blanks and all.
  Child<QLineEdit>(u"txtMemo"_s)->setText(u" 出足良し、伸び△ "_s);

  const QByteArray text = Save();
  const QByteArray golden = Golden(u"racer_period.txt"_s);
  EXPECT_EQ(text, golden) << Text(text);
  EXPECT_EQ(cbo->currentIndex(), 3);
  EXPECT_EQ(Grid(u"grdFactorKimarite"_s).TextMatrix(1, 3), course3);
  // The CSV choice of the save dialog writes the same text.
  EXPECT_EQ(Save(2), golden);
}

TEST_F(RacerExport, ATermWritesItsResultWindowWithoutTheTablesOfAPeriod) {
  AddRacers();
  // AddTerm splits 20051 into year 2005 and term 1. Counts not listed here are written as 0, while
  // other columns, such as 二コース勝率, are left out of the row.
  AddTerm(4322, 20051,
          {{u"出走回数"_s, 20},
           {u"一着回数"_s, 5},
           {u"二着回数"_s, 3},
           {u"三着回数"_s, 2},
           {u"勝率"_s, 645},
           {u"平均Sタイミング"_s, 17},
           {u"回収率"_s, 980},
           {u"事故点合計"_s, 10},
           {u"級コード"_s, 3},
           {u"逃げ回数"_s, 5},
           {u"一コース進入回数"_s, 20},
           {u"一コース出走回数"_s, 20},
           {u"一コース一着回数"_s, 5},
           {u"一コース勝率"_s, 645}});
  Show(4322);
  Child<QListWidget>(u"lstShukeiKikan"_s)->setCurrentRow(1);
  const QByteArray text = Save();
  EXPECT_EQ(text, Golden(u"racer_term.txt"_s)) << Text(text);
}

TEST_F(RacerExport, TheSaveCommandOffersTextOnlyAndWritesTheWindow) {
  AddRacers();
  Show(4321);
  QStringList filters;
  const QString target = Folder() + u"racer.txt"_s;
  clsCommonDlg::SetHook([&](QFileDialog& dlg) {
    filters = dlg.nameFilters();
    dlg.selectFile(target);
    // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
    // virtual, so QFileDialog's own version still runs.
    static_cast<QDialog&>(dlg).accept();
  });
  main_->ExecuteMenu(u"FileSave"_s);
  // Cleared ahead of the ASSERTs, which return early: the hook holds references to locals of this
  // test.
  clsCommonDlg::SetHook({});
  ASSERT_EQ(filters.size(), 1);
  EXPECT_TRUE(filters[0].startsWith(u"テキスト形式ファイル (*.txt)"_s)) << filters[0].toStdString();
  QFile f(target);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // AddRacers stores the name with a full-width space; the text is expected to have a half-width
  // one.
  EXPECT_TRUE(vt::cp932::Decode(f.readAll())
                  .startsWith(u"【 選手情報 : 4321 山田 太郎 】\r\n\r\n□ プロフィール □"_s));
  EXPECT_TRUE(messages_.isEmpty());
}

}  // namespace
