// The import command: archives chosen in the file dialog are imported into
// the database in use while the program goes on answering.
#include <QFileDialog>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "common/globals_db.h"
#include "data/opendatabase.h"
#include "data/raceschema.h"
#include "mainwindow_fixture.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "support/dbtesting.h"
#include "support/vendordata.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;

class ImportCommandTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    basData::intAfterImport = 2;
    raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
    basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
    ASSERT_TRUE(basModule::OpenDatabase(basData::strDatabase));
  }
  // The test answers the file dialog: it notes where it opened and what it
  // offered, then types the names.
  void Answer(const QStringList& names) {
    clsCommonDlg::SetHook([this, names](QFileDialog& dlg) {
      title_ = dlg.windowTitle();
      directory_ = dlg.directory().absolutePath() + u'/';
      filters_ = dlg.nameFilters();
      mode_ = dlg.fileMode();
      QStringList quoted;
      for (const QString& n : names) quoted << u'"' + n + u'"';
      dlg.findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(quoted.join(u' '));
      static_cast<QDialog&>(dlg).accept();
    });
  }
  QString Query(const QString& sql) { return testing_db::Query(basData::RaceDatabase, sql); }

  QString title_, directory_;
  QStringList filters_;
  QFileDialog::FileMode mode_ = QFileDialog::AnyFile;
};

TEST_F(ImportCommandTest, ImportsTheChosenArchivesAndTheProgramKeepsAnswering) {
  const QString download = basData::strFolderDownload;
  QDir().mkpath(download);
  const vtgen::VendorData data(7);
  const vtgen::DataSetFiles set =
      data.WriteDataSet(download, vt::ToSerial(2024, 6, 1), vt::ToSerial(2024, 6, 2));
  QStringList names;
  for (const QString& f : set.All()) names << QFileInfo(f).fileName();
  Answer(names);
  OpenMain();
  // Linked views close each other on the way.
  OpenLinkedViews();

  // While the import runs, the program's own timers keep firing.
  int ticks = 0;
  int ticksWhileImporting = 0;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++ticks;
    if (testsupport::FindShownWindow(u"frmImport"_s) != nullptr) ++ticksWhileImporting;
  });
  timer.start();
  main_->activateWindow();
  QTest::keyClick(main_, Qt::Key_O, Qt::ControlModifier);
  timer.stop();

  EXPECT_EQ(title_, u"データ ファイルのインポート"_s);
  EXPECT_EQ(directory_, download);
  EXPECT_EQ(filters_,
            (QStringList{u"Vantorel Data ファイル (*.vtd) (*.vtd)"_s, u"すべてのファイル (*.*) (*)"_s}));
  EXPECT_EQ(mode_, QFileDialog::ExistingFiles);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.value(0).toStdString();
  // Every view was closed first.
  EXPECT_TRUE(ChildForm::Forms().isEmpty());
  EXPECT_GT(ticksWhileImporting, 0);
  const QString day1 = QString::number(vt::ToSerial(2024, 6, 1));
  const QString day2 = QString::number(vt::ToSerial(2024, 6, 2));
  EXPECT_EQ(Query(u"SELECT 日付, チェックコード FROM Ｔ登録レース情報 ORDER BY 日付"_s),
            day1 + u"|1;"_s + day2 + u"|1"_s);
  EXPECT_NE(Query(u"SELECT COUNT(*) FROM Ｔ出走選手"_s), u"0"_s);
  EXPECT_NE(Query(u"SELECT COUNT(*) FROM Ｔ選手情報"_s), u"0"_s);
}

TEST_F(ImportCommandTest, WithoutADownloadFolderTheDialogOpensInTheDataFolderAndACancelDoesNothing) {
  ASSERT_FALSE(QFileInfo::exists(basData::strFolderDownload));
  clsCommonDlg::SetHook([this](QFileDialog& dlg) {
    directory_ = dlg.directory().absolutePath() + u'/';
    dlg.reject();
  });
  OpenMain();
  TestView::Open(u"frmKaisaiList"_s, u"frmKaisaiList"_s);
  main_->ExecuteMenu(u"FileImport"_s);
  EXPECT_EQ(directory_, folder_);
  EXPECT_EQ(ChildForm::Forms().size(), 1);
  EXPECT_TRUE(messages_.isEmpty());
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ登録レース情報"_s), u"0"_s);
}

// A full path typed (or pasted) into the dialog's name box, bare or between
// quotes, picks that file although the dialog shows another folder.
class FullPathTest : public ImportCommandTest, public testing::WithParamInterface<bool> {};

TEST_P(FullPathTest, AFullPathTypedIntoTheNameBoxIsTaken) {
  const QString elsewhere = sandbox_.Path(u"elsewhere/"_s);
  QDir().mkpath(elsewhere);
  const vtgen::VendorData data(7);
  const vtgen::DataSetFiles set = data.WriteDataSet(elsewhere, vt::ToSerial(2024, 6, 1), vt::ToSerial(2024, 6, 1));
  const QString file = set.racer.value(0);
  ASSERT_TRUE(QFileInfo::exists(file));
  const QString typed = GetParam() ? u'"' + file + u'"' : file;
  QStringList refused;
  clsCommonDlg::SetHook([&](QFileDialog& dlg) {
    // The user types the path and presses Enter in the shown dialog; a
    // refusal shows Qt's own message box, which the test notes and closes.
    QTimer::singleShot(100, &dlg, [&] {
      auto* edit = dlg.findChild<QLineEdit*>(u"fileNameEdit"_s);
      edit->setFocus();
      QTest::keyClicks(edit, typed);
      QTest::qWait(200);
      QTest::keyClick(edit, Qt::Key_Return);
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()); box != nullptr && box != &dlg) {
        const auto* text = box->findChild<QLabel*>(u"qt_msgbox_label"_s);
        refused << (text != nullptr ? text->text() : box->objectName());
        box->reject();
        dlg.reject();
      }
    });
    watch.start(20);
    QTimer::singleShot(5000, &dlg, [&] { dlg.reject(); });
    dlg.exec();
  });
  OpenMain();
  main_->ExecuteMenu(u"FileImport"_s);
  EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_NE(Query(u"SELECT COUNT(*) FROM Ｔ選手情報"_s), u"0"_s);
}

INSTANTIATE_TEST_SUITE_P(Ways, FullPathTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) { return p.param ? "Quoted" : "Bare"; });

}  // namespace
