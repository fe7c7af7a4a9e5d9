// The file and folder dialogs, answered through the dialogs themselves: Qt's
// own file dialog is set up by clsCommonDlg and handed to the test, which
// selects and confirms as a user would.
#include "common/clsCommonDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/vberror.h"

namespace {

class CommonDlgTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"a.vtd", "b.vtd", "c.vtd", "old.txt"}) Touch(QString::fromLatin1(name));
  }
  // The hook is static and its closure holds the address of this fixture. Left in place, it would
  // let a dialog of a later test call into a destroyed object.
  void TearDown() override { clsCommonDlg::SetHook({}); }

  void Touch(const QString& name) {
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QString Path(const QString& name) const { return dir_.filePath(name); }

  // The test answers the next dialog: `act` sees it set up, then selects.
  void Answer(std::function<void(QFileDialog&)> act) {
    // The hook stays set until it is replaced or cleared, so one Answer can serve several dialogs
    // in a row. The settings are copied before act runs: seen_ holds what clsCommonDlg set up, not
    // what the test selected.
    clsCommonDlg::SetHook([this, act](QFileDialog& dlg) {
      seen_.title = dlg.windowTitle();
      seen_.directory = dlg.directory().absolutePath();
      seen_.filters = dlg.nameFilters();
      seen_.selectedFilter = dlg.selectedNameFilter();
      seen_.fileMode = dlg.fileMode();
      seen_.acceptMode = dlg.acceptMode();
      seen_.defaultSuffix = dlg.defaultSuffix();
      act(dlg);
    });
  }
  // The dialog's own button ("開く" / "保存"), as the user presses it.
  static void Confirm(QFileDialog& dlg) { static_cast<QDialog&>(dlg).accept(); }
  // Reaches the name field of Qt's own dialog by its object name; a dialog without that child
  // would give a null pointer here. Several files are typed as names in double quotes with spaces
  // between them.
  static void Type(QFileDialog& dlg, const QString& text) {
    dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(text);
  }

  struct Seen {
    QString title, directory, selectedFilter, defaultSuffix;
    QStringList filters;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
  } seen_;
  QTemporaryDir dir_;
};

TEST_F(CommonDlgTest, DatabaseFilePromptShowsItsSettingsAndReturnsTheChosenPath) {
  Answer([&](QFileDialog& dlg) {
    dlg.selectFile(Path(QStringLiteral("a.vtd")));
    // Confirm goes through QDialog because QFileDialog declares accept as protected. The call is
    // virtual, so the file dialog's own handling of the typed or selected name still runs.
    Confirm(dlg);
  });
  clsCommonDlg dlg;
  dlg.SetDialogTitle(QStringLiteral("データベース ファイルの指定"));
  dlg.SetInitDir(dir_.path());
  dlg.SetFilter(QStringLiteral("Vantorel データベース (*.mdb)|*.mdb"));
  dlg.SetFilterIndex(1);
  dlg.SetFlags(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
  dlg.SetCancelError(true);
  dlg.ShowOpen();

  EXPECT_EQ(seen_.title, QStringLiteral("データベース ファイルの指定"));
  EXPECT_EQ(seen_.directory, QDir(dir_.path()).absolutePath());
  // The Qt filter is the description followed by the pattern in brackets. This description already
  // ends with its pattern, so the pattern appears twice.
  EXPECT_EQ(seen_.filters, QStringList{QStringLiteral("Vantorel データベース (*.mdb) (*.mdb)")});
  EXPECT_EQ(seen_.fileMode, QFileDialog::ExistingFile);
  EXPECT_EQ(seen_.acceptMode, QFileDialog::AcceptOpen);
  EXPECT_FALSE(dlg.CancelButton());
  EXPECT_EQ(dlg.Filename(), Path(QStringLiteral("a.vtd")));
  // Filter positions count from 1. Action tells which dialog was shown last: 1 after ShowOpen
  // here, 2 after ShowSave in the save test.
  EXPECT_EQ(dlg.FilterIndex(), 1);
  EXPECT_EQ(dlg.Action(), 1);
}

TEST_F(CommonDlgTest, CancelEmptiesTheNameOnlyWhenCancelErrorIsOn) {
  Answer([](QFileDialog& dlg) { dlg.reject(); });
  clsCommonDlg on;
  on.SetFilename(QStringLiteral("BoatData"));
  on.SetCancelError(true);
  on.ShowSave();
  EXPECT_TRUE(on.CancelButton());
  EXPECT_EQ(on.Filename(), QString());

  clsCommonDlg off;
  off.SetFilename(QStringLiteral("BoatData"));
  // The same hook cancels this dialog too. With CancelError off the earlier name is kept and
  // CancelButton stays false, so that flag does not tell the caller about the cancel.
  off.ShowSave();
  EXPECT_FALSE(off.CancelButton());
  EXPECT_EQ(off.Filename(), QStringLiteral("BoatData"));
}

TEST_F(CommonDlgTest, FilterTextWithATrailingBarGivesTheSameBuffer) {
  clsCommonDlg a, b;
  a.SetFilter(QStringLiteral("Vantorel Data ファイル (*.vtd)|*.vtd|すべてのファイル (*.*)|*.*"));
  b.SetFilter(QStringLiteral("Vantorel Data ファイル (*.vtd)|*.vtd|すべてのファイル (*.*)|*.*|"));
  const QChar nul(0);
  // Each bar becomes a null character and the last piece is closed by one as well: two filters
  // give four pieces and four nulls. A bar already at the end adds no further piece, while Filter
  // returns the text exactly as it was set.
  EXPECT_EQ(a.FilterBuffer(), QStringLiteral("Vantorel Data ファイル (*.vtd)") + nul +
                                  QStringLiteral("*.vtd") + nul + QStringLiteral("すべてのファイル (*.*)") +
                                  nul + QStringLiteral("*.*") + nul);
  EXPECT_EQ(a.FilterBuffer(), b.FilterBuffer());
  EXPECT_EQ(b.Filter(), QStringLiteral("Vantorel Data ファイル (*.vtd)|*.vtd|すべてのファイル (*.*)|*.*|"));
  // Before any filter is set the dialog lists all files.
  EXPECT_EQ(clsCommonDlg().FilterBuffer(),
            QStringLiteral("All Files (*.*)") + nul + QStringLiteral("*.*") + nul);
}

TEST_F(CommonDlgTest, MultipleSelectionGivesTheFolderAndTheNames) {
  const QString filter = QStringLiteral("Vantorel Data ファイル (*.vtd)|*.vtd|すべてのファイル (*.*)|*.*");
  const qint32 flags =
      OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES;

  Answer([](QFileDialog& dlg) {
    Type(dlg, QStringLiteral("\"a.vtd\" \"b.vtd\" \"c.vtd\""));
    Confirm(dlg);
  });
  clsCommonDlg three;
  three.SetInitDir(dir_.path());
  three.SetFilter(filter);
  three.SetFilterIndex(1);
  three.SetFlags(flags);
  three.SetMaxFileSize(15000);
  three.ShowOpen();
  EXPECT_EQ(seen_.fileMode, QFileDialog::ExistingFiles);
  // "*.*" lists every file, also one without an extension.
  EXPECT_EQ(seen_.filters.value(1), QStringLiteral("すべてのファイル (*.*) (*)"));
  const QChar nul(0);
  // Several files come back as the folder and then the names, with a null before each name and
  // none at the end. A single file, as in the second half of this test, comes back as one full
  // path without a null.
  EXPECT_EQ(three.Filename(), QDir(dir_.path()).absolutePath() + nul + QStringLiteral("a.vtd") + nul +
                                  QStringLiteral("b.vtd") + nul + QStringLiteral("c.vtd"));

  Answer([](QFileDialog& dlg) {
    Type(dlg, QStringLiteral("b.vtd"));
    Confirm(dlg);
  });
  clsCommonDlg one;
  one.SetInitDir(dir_.path());
  one.SetFilter(filter);
  one.SetFlags(flags);
  one.SetMaxFileSize(15000);
  one.ShowOpen();
  EXPECT_EQ(one.Filename(), Path(QStringLiteral("b.vtd")));
}

TEST_F(CommonDlgTest, SelectionBeyondTheBufferFailsAndChangesNothing) {
  Answer([](QFileDialog& dlg) {
    Type(dlg, QStringLiteral("\"a.vtd\" \"b.vtd\" \"c.vtd\""));
    Confirm(dlg);
  });
  clsCommonDlg dlg;
  dlg.SetInitDir(dir_.path());
  dlg.SetFlags(OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
  dlg.SetFilename(QStringLiteral("start"));
  dlg.SetCancelError(true);
  // The folder and the three names do not fit into this many characters.
  dlg.SetMaxFileSize(static_cast<qint32>(QDir(dir_.path()).absolutePath().size()) + 10);
  try {
    dlg.ShowOpen();
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_EQ(e.Description(), QStringLiteral("同時に指定可能なファイル数を超えています。\r\n"
                                              "指定するファイルの数を減らしてください。"));
  }
  // A failure is not a cancel: the earlier name stays and CancelButton is false, even though
  // CancelError is on.
  EXPECT_EQ(dlg.Filename(), QStringLiteral("start"));
  EXPECT_FALSE(dlg.CancelButton());
}

TEST_F(CommonDlgTest, SaveDialogReturnsTheChosenFilterAndAddsTheDefaultExtension) {
  Answer([](QFileDialog& dlg) {
    // The second filter is picked in the dialog itself, although FilterIndex was set to 1.
    // Position 1 of Qt's list comes back as index 2.
    dlg.selectNameFilter(dlg.nameFilters().at(1));
    // The name is typed without an extension. The default one is added, giving report.txt even
    // though the CSV filter is selected.
    Type(dlg, QStringLiteral("report"));
    Confirm(dlg);
  });
  clsCommonDlg dlg;
  dlg.SetDialogTitle(QStringLiteral("データをファイルに保存"));
  dlg.SetInitDir(dir_.path());
  dlg.SetFilter(QStringLiteral("テキスト ファイル (*.txt)|*.txt|CSV ファイル (*.csv)|*.csv"));
  dlg.SetFilterIndex(1);
  dlg.SetFlags(OFN_OVERWRITEPROMPT);
  dlg.SetDefaultExt(QStringLiteral("txt"));
  dlg.SetFilename(QStringLiteral("BoatData"));
  dlg.SetCancelError(true);
  dlg.ShowSave();
  EXPECT_EQ(seen_.acceptMode, QFileDialog::AcceptSave);
  EXPECT_EQ(seen_.selectedFilter, QStringLiteral("テキスト ファイル (*.txt)"));
  EXPECT_EQ(dlg.FilterIndex(), 2);
  EXPECT_EQ(dlg.Filename(), Path(QStringLiteral("report.txt")));
  EXPECT_EQ(dlg.Action(), 2);
}

TEST_F(CommonDlgTest, OverwritePromptAsksBeforeAnExistingFileIsChosen) {
  // The prompt is the dialog's own question; the user answers "No" first,
  // then cancels.
  int asked = 0;
  Answer([&](QFileDialog& dlg) {
    // The question runs its own event loop inside Confirm and blocks there, so the click has to be
    // queued beforehand; the timer then fires within that loop.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) {
          ++asked;
          box->button(QMessageBox::No)->click();
        }
      }
    });
    Type(dlg, QStringLiteral("old.txt"));
    Confirm(dlg);
    // After the "No" the file dialog is still not accepted, and rejecting it lets ShowSave end as
    // a cancel. In the second run no question comes up, the dialog is accepted and this line does
    // nothing.
    if (dlg.result() != QDialog::Accepted) dlg.reject();
  });
  clsCommonDlg dlg;
  dlg.SetInitDir(dir_.path());
  dlg.SetFlags(OFN_OVERWRITEPROMPT);
  dlg.SetCancelError(true);
  dlg.ShowSave();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(dlg.CancelButton());

  // Without the flag the existing file is taken as it is.
  asked = 0;
  clsCommonDlg quiet;
  quiet.SetInitDir(dir_.path());
  quiet.SetCancelError(true);
  quiet.ShowSave();
  // Lets a timer that is still pending run now, while asked exists, so that a question box would
  // be counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(quiet.Filename(), Path(QStringLiteral("old.txt")));
}

TEST_F(CommonDlgTest, FolderChoiceReturnsThePathWithoutATrailingSlash) {
  QDir(dir_.path()).mkdir(QStringLiteral("photos"));
  Answer([&](QFileDialog& dlg) {
    dlg.selectFile(Path(QStringLiteral("photos")));
    Confirm(dlg);
  });
  EXPECT_EQ(clsBrowseDlg().ShowFolder(nullptr), Path(QStringLiteral("photos")));
  EXPECT_EQ(seen_.title, QStringLiteral("フォルダーを指定してください。"));
  EXPECT_EQ(seen_.fileMode, QFileDialog::Directory);

  // A cancelled folder choice is reported by an empty path.
  Answer([](QFileDialog& dlg) { dlg.reject(); });
  EXPECT_EQ(clsBrowseDlg().ShowFolder(nullptr), QString());
}

}  // namespace
