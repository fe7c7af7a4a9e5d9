// The import of the association's public files as the user runs it, on the
// offscreen platform: files or a folder chosen in the program's common
// dialogs, the import in its progress window, what went in and each file
// left out reported; "中止", Esc and the close box between days; a failure
// reported once.

#include "pubdata/frmPublicImport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include "common/clsCommonDlg.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/clsDBObject.h"
#include "data/raceschema.h"
#include "platform/dbengine.h"
#include "platform/listview.h"
#include "platform/vbformat.h"
#include "support/importfixture.h"
#include "support/lzhwriter.h"
#include "support/publicimportfixture.h"
#include "support/settings_sandbox.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;
using vtgen::SmallPublicDays;

struct Message {
  QString text;
  qint32 buttons;
};

// What the report window showed.
struct Report {
  int shown = 0;
  QString title;
  QString text;
  QStringList rows;  // file|result|reason
};

class PublicImportWindowTest : public ImportTest {
 protected:
  void SetUp() override {
    basData::RaceDatabase = db();
    basData::lngUseDatabase = 1;
    frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
      messages_.push_back({m, b});
      return vbOK;
    });
  }
  void TearDown() override {
    frmMsgBox::SetHook({});
    clsCommonDlg::SetHook({});
    basData::RaceDatabase = vt::Database();
  }

  QString Folder() const { return src_.path(); }
  QString Program(size_t i, const QString& folder) {
    return vtgen::WritePublicProgram(folder, SmallPublicDays().at(i).program);
  }
  QString Results(size_t i, const QString& folder, vtgen::PublicForm form = vtgen::PublicForm::Archive) {
    return vtgen::WritePublicResults(folder, SmallPublicDays().at(i).results, form);
  }
  static QString Date(size_t i) { return vt::FormatDate(SmallPublicDays().at(i).date, u"yyyy/mm/dd"_s); }

  // The user answers the selection with "フォルダーを指定" and the folder
  // dialog with `folder`.
  void ChooseFolder(const QString& folder) {
    testsupport::WhenShown(u"frmPublicImportSelect"_s,
                           [](QWidget* w) { w->findChild<QPushButton*>(u"cmdFolder"_s)->click(); });
    clsCommonDlg::SetHook([this, folder](QFileDialog& dlg) {
      dialogs_ << dlg.objectName();
      dlg.selectFile(folder);
      static_cast<QDialog&>(dlg).accept();
    });
  }
  // The command, with the report read and closed whenever it shows.
  void RunCommand() {
    testsupport::WindowAnswerer answer(u"frmPublicImportReport"_s, [this](QWidget* w) {
      ++report_.shown;
      report_.title = w->windowTitle();
      report_.text = w->findChild<QLabel*>(u"lblInformation"_s)->text();
      const auto* list = w->findChild<vt::ListView*>(u"lvwList"_s);
      for (int i = 1; i <= list->ItemCount(); ++i) {
        report_.rows << list->ItemText(i) + u'|' + list->SubItem(i, 1) + u'|' + list->SubItem(i, 2);
      }
      w->findChild<QPushButton*>(u"cmdOK"_s)->click();
    });
    frmPublicImport::ImportCommand(nullptr);
  }
  // The counts as the summary gives them, from the tables filled.
  QString CountsOfTables() {
    return u"取り込み: 日数 "_s + Query(u"SELECT Count(*) FROM Ｔ登録レース情報"_s) + u", レース "_s +
           Query(u"SELECT Count(*) FROM Ｔレース"_s) + u", 出走 "_s +
           Query(u"SELECT Count(*) FROM Ｔ出走選手"_s) + u", 払戻金 "_s +
           Query(u"SELECT Count(*) FROM Ｔ払戻金"_s);
  }
  // Which of a day's files are held (番組表内容, 競走成績内容).
  QString Held(size_t i) {
    return Query(u"SELECT 番組表内容, 競走成績内容 FROM Ｔ登録レース情報 WHERE 日付 = #"_s + Date(i) +
                 u"#"_s);
  }

  SettingsSandbox sandbox_;  // the download folder the dialogs open in
  std::vector<Message> messages_;
  QStringList dialogs_;
  Report report_;
};

TEST_F(PublicImportWindowTest, AFolderGoesInWithItsSubfoldersAndTheReportNamesTheFilesLeftOut) {
  // The handbooks and programs in the folder, the results in a subfolder:
  // the third day's as the unpacked text, the fourth day's a damaged
  // archive; and a note that is no public file.
  const QString results = Folder() + u"/K"_s;
  vtgen::WritePublicHandbooks(Folder(), vtgen::SmallPublicCalendar());
  QString firstProgram;
  for (size_t i = 0; i < 4; ++i) {
    const QString program = Program(i, Folder());
    if (i == 0) firstProgram = QFileInfo(program).fileName();
    Results(i, results, i == 2 ? vtgen::PublicForm::Text : vtgen::PublicForm::Archive);
  }
  const QString damaged = QFileInfo(Results(3, results)).fileName();
  ASSERT_TRUE(vtgen::FlipBitInBodyOfFile(results + u'/' + damaged, 0.9));
  QFile note(Folder() + u"/メモ.txt"_s);
  ASSERT_TRUE(note.open(QIODevice::WriteOnly));
  note.write("b and k files of June\n");
  note.close();

  ChooseFolder(Folder());
  RunCommand();

  EXPECT_EQ(dialogs_, QStringList{u"clsBrowseDlg"_s});
  EXPECT_TRUE(messages_.empty()) << messages_.front().text.toStdString();
  ASSERT_EQ(report_.shown, 1);
  EXPECT_EQ(report_.title, u"公式データの取り込み結果"_s);
  const QStringList lines = report_.text.split(u'\n');
  ASSERT_EQ(lines.size(), 3) << report_.text.toStdString();
  EXPECT_EQ(lines[0], u"公式データを取り込みました。"_s);
  EXPECT_TRUE(lines[1].startsWith(CountsOfTables() + u", 選手 "_s)) << lines[1].toStdString();
  EXPECT_EQ(lines[2], u"次の '2' 個のファイルは取り込みませんでした。"_s);
  // The two left out first, then each file that went in with what it gave:
  // two handbooks, four programs, three results.
  ASSERT_EQ(report_.rows.size(), 2 + 2 + 4 + 3) << report_.rows.join(u'\n').toStdString();
  EXPECT_TRUE(report_.rows[0].startsWith(
      damaged + u"|取り込めません|圧縮ファイルが壊れているため、読み取れません。 "_s))
      << report_.rows[0].toStdString();
  EXPECT_EQ(report_.rows[1], u"メモ.txt|取り込みません|公式データのファイルではありません。"_s);
  EXPECT_TRUE(std::any_of(report_.rows.begin(), report_.rows.end(), [&](const QString& row) {
    return row.startsWith(firstProgram + u"|取り込みました|"_s + Date(0) + u" 番組表 "_s);
  }))
      << report_.rows.join(u'\n').toStdString();
  for (qsizetype i = 2; i < report_.rows.size(); ++i) {
    EXPECT_TRUE(report_.rows[i].contains(u"|取り込みました|"_s)) << report_.rows[i].toStdString();
  }

  // Four days: the first three whole, the fourth with its program alone.
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ登録レース情報"_s), u"4"_s);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(Held(i), u"2|2"_s) << Date(i).toStdString();
  EXPECT_EQ(Held(3), u"2|0"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔレース WHERE 競走成績 = False"_s),
            Query(u"SELECT Count(*) FROM Ｔレース WHERE 日付 = #"_s + Date(3) + u"#"_s));
  EXPECT_EQ(Query(u"SELECT 年, 期 FROM Ｔ登録選手情報 ORDER BY 年, 期"_s), u"2023|2;2024|1"_s);
}

TEST_F(PublicImportWindowTest, FilesChosenInTheFileDialogGoInAndTheReportSaysWhatEachGave) {
  const QStringList files = {Program(0, Folder()), Results(0, Folder())};
  testsupport::WhenShown(u"frmPublicImportSelect"_s,
                         [](QWidget* w) { w->findChild<QPushButton*>(u"cmdFiles"_s)->click(); });
  QString title;
  QStringList filters;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  clsCommonDlg::SetHook([&](QFileDialog& dlg) {
    title = dlg.windowTitle();
    filters = dlg.nameFilters();
    mode = dlg.fileMode();
    dlg.setDirectory(Folder());
    dlg.findChild<QLineEdit*>(u"fileNameEdit"_s)
        ->setText(u'"' + QFileInfo(files[0]).fileName() + u"\" \""_s + QFileInfo(files[1]).fileName() + u'"');
    static_cast<QDialog&>(dlg).accept();
  });
  RunCommand();

  EXPECT_EQ(title, u"公式データ ファイルの指定"_s);
  EXPECT_EQ(filters.value(0), u"公式データ ファイル (*.lzh, *.txt) (*.lzh *.LZH *.txt *.TXT)"_s);
  EXPECT_EQ(mode, QFileDialog::ExistingFiles);
  EXPECT_TRUE(messages_.empty()) << messages_.front().text.toStdString();
  ASSERT_EQ(report_.shown, 1);
  // Without a handbook, every racer of the day is a row the day's files
  // made: the count is of the rows stored.
  const QString racers = Query(u"SELECT Count(*) FROM Ｔ選手情報"_s);
  ASSERT_NE(racers, u"0"_s);
  EXPECT_EQ(report_.text, u"公式データを取り込みました。\n"_s + CountsOfTables() + u", 選手 "_s + racers);
  const QString date = Date(0);
  const QStringList expected = {QFileInfo(files[0]).fileName() + u"|取り込みました|"_s + date + u" 番組表 "_s,
                                QFileInfo(files[1]).fileName() + u"|取り込みました|"_s + date + u" 競走成績 "_s};
  ASSERT_EQ(report_.rows.size(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(report_.rows[i].startsWith(expected[i])) << report_.rows[i].toStdString();
    EXPECT_TRUE(report_.rows[i].contains(u"レース"_s)) << report_.rows[i].toStdString();
  }
  EXPECT_EQ(Held(0), u"2|2"_s);
}

// Where nothing can be imported the user is told, and nothing is written.
struct NothingCase {
  const char* label;
  qint32 lngUseDatabase;
  bool emptyFolder;
  const char16_t* message;  // its first line
};
void PrintTo(const NothingCase& c, std::ostream* os) { *os << c.label; }

class NothingToImportTest : public PublicImportWindowTest, public testing::WithParamInterface<NothingCase> {};

TEST_P(NothingToImportTest, TheUserIsToldAndNothingIsWritten) {
  const QString folder = Folder() + u"/empty"_s;
  QDir().mkpath(folder);
  if (!GetParam().emptyFolder) Program(0, folder);
  basData::lngUseDatabase = GetParam().lngUseDatabase;
  testsupport::WindowAnswerer select(u"frmPublicImportSelect"_s,
                                     [](QWidget* w) { w->findChild<QPushButton*>(u"cmdFolder"_s)->click(); });
  clsCommonDlg::SetHook([folder](QFileDialog& dlg) {
    dlg.selectFile(folder);
    static_cast<QDialog&>(dlg).accept();
  });
  frmPublicImport::ImportCommand(nullptr);
  QApplication::processEvents();

  EXPECT_EQ(select.Count(), GetParam().lngUseDatabase == 1 ? 1 : 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text.section(u"\r\n"_s, 0, 0),
            QString::fromUtf16(GetParam().message).replace(u"%1"_s, folder));
  EXPECT_EQ(messages_[0].buttons, vbOKOnly | vbExclamation);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔレース"_s), u"0"_s);
  EXPECT_EQ(testsupport::FindShownWindow(u"frmPublicImport"_s), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NothingToImportTest,
    testing::Values(NothingCase{"EveDatabaseInUse", 2, false,
                                u"'前夜版データベース' の使用中は、公式データを取り込めません。"},
                    NothingCase{"FolderWithoutPublicFiles", 1, true, u"'%1' には、"}),
    [](const testing::TestParamInfo<NothingCase>& p) { return p.param.label; });

class StopPublicImportTest : public PublicImportWindowTest,
                             public testing::WithParamInterface<testsupport::JobStop> {};

// Stopped after its first day, the import leaves that day whole, as an
// import of it alone gives it, and the others absent; the window stays
// until the import has stopped, and the report says so.
TEST_P(StopPublicImportTest, StopsBetweenDaysLeavingEveryDayWholeOrAbsent) {
  QStringList later;
  for (size_t i = 0; i < 3; ++i) {
    const QString program = Program(i, Folder());
    const QString results = Results(i, Folder());
    if (i > 0) later << QFileInfo(program).fileName() << QFileInfo(results).fileName();
  }
  // The window is watched from its showing on: once its bar moves (the
  // first day is in), the user stops it.
  struct ShowWatch : QObject {
    std::function<void(QWidget*)> onShow;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (e->type() == QEvent::Show && o->objectName() == u"frmPublicImport")
        onShow(static_cast<QWidget*>(o));
      return false;
    }
  } watch;
  bool stopped = false, stillOpen = false;
  QString stepWhenStopped;
  watch.onShow = [&](QWidget* w) {
    auto* bar = w->findChild<QProgressBar*>(u"prgProgress"_s);
    QObject::connect(bar, &QProgressBar::valueChanged, w, [&, bar, w = QPointer<QWidget>(w)] {
      if (stopped || w.isNull()) return;
      stopped = true;
      stepWhenStopped = w->findChild<QLabel*>(u"lblCurrent"_s)->text() + u' ' + QString::number(bar->value());
      GetParam().stop(w);
      stillOpen = w->isVisible();
    });
  };
  qApp->installEventFilter(&watch);
  ChooseFolder(Folder());
  RunCommand();
  qApp->removeEventFilter(&watch);

  EXPECT_TRUE(stopped);
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(stepWhenStopped, Date(1) + u" 33"_s);
  EXPECT_EQ(testsupport::FindShownWindow(u"frmPublicImport"_s), nullptr);
  EXPECT_TRUE(messages_.empty()) << messages_.front().text.toStdString();
  ASSERT_EQ(report_.shown, 1);
  EXPECT_EQ(report_.text.section(u'\n', 0, 0), u"公式データの取り込みは中止されました。"_s);
  QStringList expectedRows;
  for (const QString& name : later) expectedRows << name + u"|取り込みません|取り込みが中止されました。"_s;
  expectedRows.sort();
  // The files left out first, then what the first day's files gave.
  QStringList rows = report_.rows.mid(0, expectedRows.size());
  rows.sort();
  EXPECT_EQ(rows, expectedRows);
  const QStringList gave = report_.rows.mid(expectedRows.size());
  EXPECT_EQ(gave.size(), 2) << report_.rows.join(u'\n').toStdString();
  for (const QString& row : gave) {
    EXPECT_TRUE(row.contains(u"|取り込みました|"_s + Date(0) + u" "_s)) << row.toStdString();
  }

  // The first day as an import of its files alone writes it.
  testing_db::TempDatabase alone;
  raceschema::CreateTables(alone.Db());
  clsDBObject(alone.Db()).UpdateDBVersion();
  vtgen::SilentPublicProgress progress;
  pubdata::PublicImporter importer(alone.Db(), progress);
  const QString first = Folder() + u"/first"_s;
  importer.Import({Program(0, first), Results(0, first)});
  EXPECT_EQ(vtgen::RaceDatabaseContents(db()), vtgen::RaceDatabaseContents(alone.Db()));
}

INSTANTIATE_TEST_SUITE_P(Ways, StopPublicImportTest, testing::ValuesIn(testsupport::JobStopWays()));

// A database the import cannot write: its failure is reported once, in the
// window, and no report follows.
TEST_F(PublicImportWindowTest, AFailureThatStopsTheImportIsReportedOnce) {
  testing_db::TempDatabase file(u"readonly.mdb"_s);
  raceschema::CreateTables(file.Db());
  clsDBObject(file.Db()).UpdateDBVersion();
  file.Db().Close();
  vt::Database readOnly = vt::DBEngine::Workspaces(0).OpenDatabase(file.Path(), false, true);
  basData::RaceDatabase = readOnly;
  Program(0, Folder());
  Results(0, Folder());
  ChooseFolder(Folder());
  QList<bool> inWindow;
  frmMsgBox::SetHook([&](const QString& m, qint32 b, const QString&) {
    messages_.push_back({m, b});
    inWindow << (testsupport::FindShownWindow(u"frmPublicImport"_s) != nullptr);
    return vbOK;
  });
  RunCommand();
  readOnly.Close();

  EXPECT_EQ(report_.shown, 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].buttons & 240, vbCritical) << messages_[0].text.toStdString();
  EXPECT_EQ(inWindow, QList<bool>{true});
}

}  // namespace
