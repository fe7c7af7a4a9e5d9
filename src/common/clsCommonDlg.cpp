/*
 * Runs Qt's file dialog behind an interface of flags, NUL-separated buffers and indexes counted
 * from 1. Settings are stored first; SetAction with 1 or 2 then calls Show, which turns them into
 * a QFileDialog, runs it through Exec, and writes path, title and filter index back only once the
 * choice is known to fit. ShowOpenFile and ShowOpenFiles wrap one such run in a fresh object,
 * while the folder choice builds its own dialog but shares Exec. The hook behind Exec is one for
 * the whole process, so it answers the dialogs of every object.
 */
#include "common/clsCommonDlg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/vberror.h"

namespace {

// Built on first use and handed out by reference, so SetHook can assign to it and Exec sees the
// new function at its next call.
clsCommonDlg::Hook& DialogHook() {
  static clsCommonDlg::Hook h;
  return h;
}

// The filter buffer as Qt name filters: "desc (patterns)", the patterns
// separated by blanks ("*.*", all files on the original system, is "*").
// The list shows the descriptions alone, which name their patterns
// themselves.
struct NameFilterList {
  QStringList filters, descriptions;
  // The position of a filter as the dialog reports it, -1 when unknown.
  qsizetype indexOf(const QString& selected) const {
    // With the filter details hidden the dialog may report a filter by its full text or by its
    // description alone, so both spellings are compared.
    for (qsizetype i = 0; i < filters.size(); ++i) {
      if (selected == filters[i] || selected == descriptions[i]) return i;
    }
    return -1;
  }
};

NameFilterList NameFilters(const QString& buffer) {
  QStringList parts = buffer.split(QChar(0));
  while (!parts.isEmpty() && parts.last().isEmpty()) parts.removeLast();
  // "DB|*.mdb;*.*" arrives here as "DB" and "*.mdb;*.*", the empty tail after the closing NUL
  // being dropped above; its filter becomes "DB (*.mdb *)".
  NameFilterList list;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
    for (QString& p : patterns) {
      p = p.trimmed();
      if (p == u"*.*") p = QStringLiteral("*");
    }
    list.filters << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
    list.descriptions << parts[i].simplified();
  }
  return list;
}

[[noreturn]] void RaiseDialogError(qint32 code) {
  if (code == FNERR_BUFFERTOOSMALL) {
    vt::Raise(vt::ErrFailure, QStringLiteral("同時に指定可能なファイル数を超えています。\r\n"
                                             "指定するファイルの数を減らしてください。"));
  }
  vt::Raise(vt::ErrFailure, QStringLiteral("コモン ダイアログの実行中にエラーが発生しました。\r\nエラー : ") +
                                QString::number(code));
}

}  // namespace

clsCommonDlg::clsCommonDlg()
    : strFilterBuffer_(QStringLiteral("All Files (*.*)") + QChar(0) + QStringLiteral("*.*") + QChar(0)),
      strInitDir_(QDir::currentPath()) {}

void clsCommonDlg::SetFilter(const QString& strNewFilter) {
  strFilter_ = strNewFilter;
  QString buffer = strNewFilter;
  buffer.replace(u'|', QChar(0));
  if (!buffer.endsWith(QChar(0))) buffer += QChar(0);
  strFilterBuffer_ = buffer;
}

void clsCommonDlg::SetAction(int intNewAction) {
  intAction_ = intNewAction;
  if (intNewAction == 1 || intNewAction == 2) Show(intNewAction);
}

void clsCommonDlg::SetHook(Hook h) { DialogHook() = std::move(h); }

int clsCommonDlg::Exec(QFileDialog& dlg) {
  if (DialogHook()) {
    DialogHook()(dlg);
    // accept() and reject() set this result; a hook that calls neither leaves it at 0, which is
    // Rejected, and so counts as a cancel.
    return dlg.result();
  }
  return dlg.exec();
}

void clsCommonDlg::Show(int intAction) {
  intAction_ = intAction;
  lngExtendedError_ = 0;

  QFileDialog dlg(frmOwner_, strDialogTitle_, strInitDir_);
  dlg.setObjectName(QStringLiteral("clsCommonDlg"));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setOption(QFileDialog::HideNameFilterDetails);
  const bool multi = (lngFlags_ & OFN_ALLOWMULTISELECT) != 0;
  if (intAction == 2) {
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    // Qt asks before overwriting unless told not to, so the option is the reverse of the flag.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, (lngFlags_ & OFN_OVERWRITEPROMPT) == 0);
  } else {
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(multi                                  ? QFileDialog::ExistingFiles
                    : (lngFlags_ & OFN_FILEMUSTEXIST) != 0 ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
  }
  const NameFilterList filters = NameFilters(strFilterBuffer_);
  dlg.setNameFilters(filters.filters);
  // The index counts from 1; 0, the default, or a number beyond the list leaves the dialog's own
  // selection.
  if (intFilterIndex_ >= 1 && intFilterIndex_ <= filters.filters.size()) {
    dlg.selectNameFilter(filters.filters[intFilterIndex_ - 1]);
  }
  QString ext = strDefaultExt_;
  ext.remove(QChar(0));
  if (!ext.isEmpty()) dlg.setDefaultSuffix(ext);
  const QString initial = strFileName_.left(std::max(0, lngMaxFileSize_ - 1));
  if (!initial.isEmpty()) dlg.selectFile(initial);

  if (Exec(dlg) != QDialog::Accepted) {
    // The user cancelled (the extended error stays 0).
    if (blnCancelError_) {
      blnCancelButton_ = true;
      strFileName_.clear();
    }
    return;
  }

  const QStringList files = dlg.selectedFiles();
  if (files.isEmpty()) return;
  QString result;
  if (files.size() == 1) {
    result = files[0];
  } else {
    // "/a/x.txt" and "/a/y.txt" become "/a", NUL, "x.txt", NUL, "y.txt"; the folder is read from
    // the first file alone.
    result = QFileInfo(files[0]).absolutePath();
    for (const QString& f : files) result += QChar(0) + QFileInfo(f).fileName();
  }
  // The name buffer holds the result, its closing NUL and, with multiple
  // selection, the NUL that ends the list.
  if (result.size() + (multi ? 2 : 1) > lngMaxFileSize_) {
    // With a size of 255 a path of 254 characters still fits, or 253 with multiple selection. The
    // check comes before the assignments below, so the title and the filter index also keep their
    // former values.
    lngExtendedError_ = FNERR_BUFFERTOOSMALL;
    RaiseDialogError(lngExtendedError_);
  }
  strFileName_ = result;
  strFileTitle_ = QFileInfo(files[0]).fileName().trimmed();
  const qsizetype chosen = filters.indexOf(dlg.selectedNameFilter());
  if (chosen >= 0) intFilterIndex_ = static_cast<int>(chosen) + 1;
}

namespace {

// The open dialog set up as both callers below want it; the selection, or
// an empty text after a cancel.
QString ShowOpenDialog(QWidget* frmOwner, const QString& strTitle, const QString& strInitDir,
                       const QString& strFilter, qint32 lngFlags, qint32 lngMaxFileSize) {
  // A new object for each call starts with CancelButton false and no file name, so what is
  // returned can only come from this run.
  clsCommonDlg dlg;
  dlg.SetForm(frmOwner);
  dlg.SetDialogTitle(strTitle);
  dlg.SetInitDir(strInitDir);
  dlg.SetFilter(strFilter);
  dlg.SetFilterIndex(1);
  dlg.SetMaxFileSize(lngMaxFileSize);
  dlg.SetFlags(lngFlags);
  dlg.SetCancelError(true);
  dlg.ShowOpen();
  return dlg.CancelButton() ? QString() : dlg.Filename();
}

}  // namespace

QString ShowOpenFile(QWidget* frmOwner, const QString& strTitle, const QString& strInitDir,
                     const QString& strFilter) {
  return ShowOpenDialog(frmOwner, strTitle, strInitDir, strFilter, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, 255);
}

QString ShowOpenFiles(QWidget* frmOwner, const QString& strTitle, const QString& strInitDir,
                      const QString& strFilter, qint32 lngMaxFileSize) {
  return ShowOpenDialog(
      frmOwner, strTitle, strInitDir, strFilter,
      OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES,
      lngMaxFileSize);
}

QString clsBrowseDlg::ShowFolder(QWidget* hwnd, const QString& strInitDir) {
  QFileDialog dlg(hwnd, QStringLiteral("フォルダーを指定してください。"),
                  strInitDir.isEmpty() ? QDir::homePath() : strInitDir);
  dlg.setObjectName(QStringLiteral("clsBrowseDlg"));
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setOption(QFileDialog::ShowDirsOnly);
  dlg.setFileMode(QFileDialog::Directory);
  if (clsCommonDlg::Exec(dlg) != QDialog::Accepted) return QString();
  const QStringList chosen = dlg.selectedFiles();
  // A confirmed name that is not an existing folder gives the same empty text as a cancel, so
  // callers have one case to test.
  if (chosen.isEmpty() || !QFileInfo(chosen[0]).isDir()) return QString();
  return chosen[0];
}
