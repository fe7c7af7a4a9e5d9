#pragma once
// basModule: the error reporter and the small shared checks of the shell.

#include <QString>
#include <array>

#include "platform/vberror.h"

class QLineEdit;
class QAbstractSpinBox;
class QWidget;

namespace basModule {

// Reports the error being handled (call inside a catch block): the normal
// pointer, then the message box with the error's text (and for numbers
// outside the program's own: a line break, "エラー : " and the number).
// Never raises.
void ShowErrorMessage();
void ShowErrorMessage(const vt::VbError& err);
// The text that the reporter shows for an error, and its icon code.
QString ErrorMessageText(const vt::VbError& err);
qint32 ErrorMessageIcon(const vt::VbError& err);

// Focuses a text box with its whole text selected.
void SelectTextBox(QLineEdit* box);
void SelectTextBox(QAbstractSpinBox* box);

// Raises ErrFailure when the folder does not exist.
void CheckFolderExists(const QString& strPath, const QString& strLabel);
// Raises ErrFailure when the (existing) file is read-only.
void CheckReadOnly(const QString& strPath);

// Closes every open child window of the main window, each through its own
// closing handlers; a child that defers its closing stays open.
void CloseChildForms();

// The per-user options of the registry key `Option` (and `Start` `RunCount`)
// into the globals of basData, with their defaults; raises with
// "レジストリの読み込みに失敗しました。" before the cause when a value cannot
// be read (a text that is no number, a number beyond its global's range).
void LoadRegistrySettings();
// Writes them back, with `Version` = 300; the first failing write raises
// ErrFailure and the values after it stay as they were.
void SaveRegistrySettings();

// Every global that LoadRegistrySettings fills, as one value: taken before
// a change of the options and put back when the change is undone.
struct OptionValues {
  QString strFolderData, strFolderDownload, strDatabase, strDatabaseSub, strPhotoFolder;
  qint32 lngUseDatabase = 1;
  qint32 lngRunCount = 0;
  int intBetSpeed = 0, intBetSelect = 0;
  std::array<int, 27> ints{};  // the numbers of the key `Option`, in the order of writing
  friend bool operator==(const OptionValues&, const OptionValues&) = default;
};
OptionValues TakeOptionValues();
void PutOptionValues(const OptionValues& values);

// The program has no development mode: the downloader always plays its
// animation from the program's own resources.
inline bool IsDebugMode() { return false; }

}  // namespace basModule
