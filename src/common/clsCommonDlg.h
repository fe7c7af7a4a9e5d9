#pragma once
// clsCommonDlg: the file-open and file-save dialog; clsBrowseDlg: the folder
// choice. Both show Qt's own file dialog (not the desktop's), so that it
// looks the same everywhere and a test can answer it.
//
// The calling pattern: make an object, set Form, DialogTitle, InitDir,
// Filter, FilterIndex, optionally MaxFileSize, DefaultExt and Filename, then
// flags and CancelError = true; call ShowOpen or ShowSave; when CancelButton
// is false read Filename (and FilterIndex).
//
//   clsCommonDlg dlg;
//   dlg.SetForm(this);
//   dlg.SetDialogTitle(u"データベース ファイルの指定"_s);
//   dlg.SetInitDir(basData::strFolderData);
//   dlg.SetFilter(u"Vantorel データベース (*.mdb)|*.mdb"_s);
//   dlg.SetFilterIndex(1);
//   dlg.SetFlags(OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
//   dlg.SetCancelError(true);
//   dlg.ShowOpen();
//   if (!dlg.CancelButton()) path = dlg.Filename();

#include <QString>
#include <functional>

class QFileDialog;
class QWidget;

// The dialog flags (values of the original file dialogs). OFN_HIDEREADONLY,
// OFN_EXPLORER and OFN_LONGNAMES describe what Qt's dialog always is.
inline constexpr qint32 OFN_OVERWRITEPROMPT = 0x2;
inline constexpr qint32 OFN_HIDEREADONLY = 0x4;
inline constexpr qint32 OFN_ALLOWMULTISELECT = 0x200;
inline constexpr qint32 OFN_PATHMUSTEXIST = 0x800;
inline constexpr qint32 OFN_FILEMUSTEXIST = 0x1000;
inline constexpr qint32 OFN_EXPLORER = 0x80000;
inline constexpr qint32 OFN_LONGNAMES = 0x200000;

// The extended error of a selection that does not fit the name buffer.
inline constexpr qint32 FNERR_BUFFERTOOSMALL = 12291;

class clsCommonDlg {
 public:
  clsCommonDlg();

  // "desc|pattern|desc|pattern"; patterns may list several, separated by ";".
  void SetFilter(const QString& strNewFilter);
  QString Filter() const { return strFilter_; }
  // The filter list as the original dialog took it: every "|" a NUL, ending
  // in one NUL.
  QString FilterBuffer() const { return strFilterBuffer_; }
  void SetFlags(qint32 lngNewFlags) { lngFlags_ = lngNewFlags; }
  qint32 Flags() const { return lngFlags_; }
  void SetDialogTitle(const QString& strNewDialogTitle) { strDialogTitle_ = strNewDialogTitle; }
  QString DialogTitle() const { return strDialogTitle_; }
  // Room for the chosen path or paths, terminating NUL included (255).
  void SetMaxFileSize(qint32 lngNewMaxFileSize) { lngMaxFileSize_ = lngNewMaxFileSize; }
  void SetInitDir(const QString& strNewInitDir) { strInitDir_ = strNewInitDir; }
  QString InitDir() const { return strInitDir_; }
  // Before: the name shown at first. After a confirmed dialog: the chosen
  // path, or with several chosen files the folder and the names, each
  // after a NUL. Empty after a cancel seen with CancelError on.
  void SetFilename(const QString& strNewFileName) { strFileName_ = strNewFileName; }
  QString Filename() const { return strFileName_; }
  // The filter entry (from 1) at start, and in force when the user confirmed.
  void SetFilterIndex(int intNewFilterIndex) { intFilterIndex_ = intNewFilterIndex; }
  int FilterIndex() const { return intFilterIndex_; }
  // Added to a typed name without an extension (given without the point).
  void SetDefaultExt(const QString& strNewDefaultExt) { strDefaultExt_ = strNewDefaultExt; }
  // The chosen file's name without its folder (nothing needs it).
  void SetFileTitle(const QString& strNewFileTitle) { strFileTitle_ = strNewFileTitle; }
  QString FileTitle() const { return strFileTitle_; }
  void SetForm(QWidget* NewForm) { frmOwner_ = NewForm; }
  QWidget* Form() const { return frmOwner_; }
  void SetCancelError(bool blnNewCancelErr) { blnCancelError_ = blnNewCancelErr; }
  bool CancelError() const { return blnCancelError_; }
  // 1 open, 2 save; setting it shows that dialog (any other value nothing).
  void SetAction(int intNewAction);
  int Action() const { return intAction_; }
  // A cancel was seen while CancelError was on.
  bool CancelButton() const { return blnCancelButton_; }

  // A selection too long for MaxFileSize raises ErrFailure
  // "同時に指定可能なファイル数を超えています。" (Filename and CancelButton
  // stay as they were).
  void ShowOpen() { SetAction(1); }
  void ShowSave() { SetAction(2); }

  // Tests: the function gets each dialog, set up and not yet shown, in place
  // of the user; it answers by selecting (QFileDialog::selectFile, the
  // file-name box, selectNameFilter) and calling accept() or reject(). An
  // empty function shows the dialogs again. clsBrowseDlg uses it too.
  using Hook = std::function<void(QFileDialog& dlg)>;
  static void SetHook(Hook hook);
  // Runs the dialog: through the hook when one is set, else modally.
  static int Exec(QFileDialog& dlg);

 private:
  void Show(int intAction);

  QWidget* frmOwner_ = nullptr;
  qint32 lngExtendedError_ = 0;
  bool blnCancelButton_ = false;
  int intAction_ = 0;
  bool blnCancelError_ = false;
  QString strFilterBuffer_;
  QString strFilter_;
  qint32 lngMaxFileSize_ = 255;
  QString strDialogTitle_ = QStringLiteral("Open File");
  QString strInitDir_;
  QString strFileName_;
  int intFilterIndex_ = 0;
  qint32 lngFlags_ = 0;
  QString strDefaultExt_;
  QString strFileTitle_;
};

// The open dialog for one existing file (owned by `frmOwner`, starting in
// `strInitDir` on the first entry of `strFilter`, the read-only box hidden):
// the chosen path, or an empty text when the user cancelled. Raises the
// dialog's failure.
QString ShowOpenFile(QWidget* frmOwner, const QString& strTitle, const QString& strInitDir,
                     const QString& strFilter);

// The open dialog for one or several existing files (owned by `frmOwner`,
// starting in `strInitDir` on the first entry of `strFilter`, with room for
// `lngMaxFileSize` characters of names): the selection as Filename gives it
// (one path, or the folder and the names after NULs), or an empty text when
// the user cancelled. Raises the dialog's failure (too many files).
QString ShowOpenFiles(QWidget* frmOwner, const QString& strTitle, const QString& strInitDir,
                      const QString& strFilter, qint32 lngMaxFileSize);

class clsBrowseDlg {
 public:
  // The chosen folder's path as the dialog gives it (no "/" added at the
  // end), or an empty text when the user cancelled. The dialog opens in
  // `strInitDir`, by default in the user's home folder.
  QString ShowFolder(QWidget* hwnd, const QString& strInitDir = QString());
};
