#pragma once
// Checking and opening the race database. A file is an acceptable race
// database for a use (1 normal, 2 eve edition) when it exists, is not
// read-only, opens exclusively for writing, has the table Ｔ登録レース情報,
// its property `UserMode` is that use and its `UserVersion` is not below 2.0.
// The database in use is basData::RaceDatabase, opened through
// basData::RaceWorkspace (taken when start-up has not taken it yet).

#include <QString>
#include <optional>

#include "data/databasefile.h"
#include "platform/vberror.h"

class QWidget;

namespace basModule {

// Opens the file exclusively as basData::RaceDatabase (the database in use
// before is closed), brings its data to version 2.3 and its saved queries to
// this program version. Failures of the opening and of the saved queries are
// raised. A failed data upgrade has been reported in its window already:
// the database is closed again and false is returned, and the caller ends
// the program.
[[nodiscard]] bool OpenDatabase(const QString& strPath);

// The database in use was closed for a change (a switch to another file, a
// compaction) and could not be opened again after the change failed: no
// database is open, and the program cannot go on. Its own number and text
// are those of the reopening; Failure() is the failure of the change, null
// when that was reported already (a failed data upgrade) or the change
// itself went through.
class DatabaseLost : public vt::VbError {
 public:
  DatabaseLost(std::optional<vt::VbError> failure, const vt::VbError& reopening);
  const vt::VbError* Failure() const { return failure_ ? &*failure_ : nullptr; }

 private:
  std::optional<vt::VbError> failure_;
};

// Reports both failures of `lost` (the first unless it was reported
// already) and closes the main window: nothing can go on without a database.
void EndWithoutDatabase(const DatabaseLost& lost);

// Opens `strPath` (checked before) as the database in use in place of the
// one open now, all or nothing: when the opening, its upgrade or its saved
// queries fail, the file that was open before is opened again and the
// failure raised; a data upgrade that failed (reported in its window) gives
// false with the file before open again. Raises DatabaseLost when that
// reopening fails too.
[[nodiscard]] bool SwitchDatabase(const QString& strPath);
// Opens a file that was in use before (an undone switch); ErrFailure when
// it cannot be opened.
void ReopenDatabase(const QString& strPath);

// Start-up: checks basData::strDatabase as the normal database; while it is
// refused, reports the refusal and asks for another file (owned by
// `frmOwner`), which replaces strDatabase. Raises ErrFailure
// "Vantorel を終了します。" when the user cancels the file dialog.
void OpenMainDatabaseOrAsk(QWidget* frmOwner = nullptr);


// Start-up: checks basData::strDatabaseSub as the eve-edition database when
// one is set. A refusal is reported, the setting emptied and, when the eve
// edition was in use, the user told that the normal database opens
// (lngUseDatabase becomes 1). The eve edition in use without a file is
// switched to the normal database the same way. Never raises.
void CheckSubDatabase();

}  // namespace basModule
