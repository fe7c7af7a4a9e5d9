#include "data/importDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "common/basModule.h"
#include "data/racertotals.h"
#include "data/raceschema.h"
#include "data/vtxFormat.h"
#include "platform/cab.h"
#include "platform/processors.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace basImport {

namespace {

// The record files in the work folder.
const QStringList kRecordFiles = {u"*.vtx"_s};

// Whether `name` is of the form `pattern`, where "?" stands for any one
// character and letters compare without case, as the folder's listing
// matches names.
bool MatchesNamePattern(QStringView name, QStringView pattern) {
  if (name.size() != pattern.size()) return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (pattern[i] != u'?' && pattern[i].toCaseFolded() != name[i].toCaseFolded()) return false;
  }
  return true;
}

// The first of `files` whose name is of the form `pattern`; null when none.
const vt::RecordFileBytes* FindRecordFile(const std::vector<vt::RecordFileBytes>& files,
                                          QStringView pattern) {
  const auto found = std::find_if(files.begin(), files.end(), [&](const vt::RecordFileBytes& f) {
    return MatchesNamePattern(f.name, pattern);
  });
  return found != files.end() ? &*found : nullptr;
}

// The record file of a race day that a database imports: R for the normal
// one, B for the eve-edition one (`lngUseDatabase` 2).
QString RaceFilePattern(qint32 lngUseDatabase) {
  return lngUseDatabase == 2 ? u"B????????.vtx"_s : u"R????????.vtx"_s;
}

// The record files of a source: an archive (.vtd) unpacked into memory, or
// a record file (.vtx) picked directly, read; nothing for any other file.
// The files are in the order of their names, as a folder of them lists
// them; the race file the database imports is read and worked out too.
// Touches nothing but the source, so it may run beside the writing.
std::optional<SourceRecords> ReadSource(const QString& strPath, qint32 lngUseDatabase) {
  const QString name = QFileInfo(strPath).fileName();
  const QString ext = name.right(3).toLower();
  SourceRecords source;
  if (ext == u"vtd"_s) {
    // Every record file of the archive, whatever the archive is called.
    source.files = vt::CabUnpackRecordFiles(strPath);
  } else if (ext == u"vtx"_s) {
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly)) vt::RaisePathFileAccess(strPath, file.errorString());
    file.close();
    source.files.push_back({name, vtx::LoadRecordFile(strPath)});
  } else {
    return std::nullopt;  // not a data file
  }
  std::stable_sort(
      source.files.begin(), source.files.end(),
      [](const vt::RecordFileBytes& a, const vt::RecordFileBytes& b) { return a.name < b.name; });
  if (const vt::RecordFileBytes* race = FindRecordFile(source.files, RaceFilePattern(lngUseDatabase))) {
    source.race = PrepareRaceFile(race->bytes);
  }
  return source;
}

// One thread that reads the sources ahead of their import, one after the
// other, for the whole import (rather than a thread of its own for each
// file, whose start and end the writing thread would feel too).
class ReadAhead {
 public:
  // Raises std::system_error when no thread is to be had.
  ReadAhead() : thread_([this] { Run(); }) {}
  ~ReadAhead() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Starts reading a source; its result (or its failure) comes through the
  // future. One at a time: the previous one's future has been waited for.
  std::future<std::optional<SourceRecords>> Read(QString path, qint32 lngUseDatabase) {
    std::packaged_task<std::optional<SourceRecords>()> task(
        [path = std::move(path), lngUseDatabase] { return ReadSource(path, lngUseDatabase); });
    std::future<std::optional<SourceRecords>> result = task.get_future();
    {
      const std::lock_guard lock(mutex_);
      task_ = std::move(task);
    }
    wake_.notify_one();
    return result;
  }

 private:
  void Run() {
    for (;;) {
      std::packaged_task<std::optional<SourceRecords>()> task;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stop_ || task_.valid(); });
        if (stop_) return;  // a source not started is no longer waited for
        task = std::move(task_);
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::packaged_task<std::optional<SourceRecords>()> task_;  // the source to read next
  bool stop_ = false;
  std::thread thread_;  // last: starts once the members above are made
};

}  // namespace

QStringList SplitSelFiles(const QString& strSelFiles) {
  if (!strSelFiles.contains(QChar(0))) return {strSelFiles};
  const QStringList parts = strSelFiles.split(QChar(0));
  QString folder = parts.first();
  if (!folder.endsWith(u'/')) folder += u'/';
  QStringList files;
  for (qsizetype i = 1; i < parts.size(); ++i) files << folder + parts[i];
  return files;
}

QString ImportSortKey(const QString& strName) {
  const QString year = strName.mid(1, 4);
  switch (strName.isEmpty() ? u'1' : strName.front().toUpper().unicode()) {
    case u'S': return u'2' + year + strName.mid(5, 5);
    case u'K': return u'3' + year + strName.mid(5, 6);
    case u'R':
    case u'B': return u'4' + year + strName.mid(5, 8);
    default: return u'1' + strName;
  }
}

void SortImportFiles(QStringList& files) {
  QStringList keys;
  for (const QString& f : files) keys << ImportSortKey(QFileInfo(f).fileName());
  // An exchange sort, as the program has always ordered them: files of one
  // key keep the order this gives them.
  for (qsizetype i = 0; i + 1 < files.size(); ++i) {
    for (qsizetype j = i + 1; j < files.size(); ++j) {
      if (keys[j] < keys[i]) {
        files.swapItemsAt(i, j);
        keys.swapItemsAt(i, j);
      }
    }
  }
}

ImportDriver::ImportDriver(vt::Database db, QString strWorkFolder, qint32 lngUseDatabase, int intAfterImport)
    : db_(std::move(db)),
      work_(std::move(strWorkFolder)),
      lngUseDatabase_(lngUseDatabase),
      intAfterImport_(intAfterImport) {
  if (!work_.endsWith(u'/')) work_ += u'/';
}

void ImportDriver::ImportFiles(const QStringList& files, ImportView& view) {
  view_ = &view;
  int inGroup = 0;  // files in the open transaction
  // The racers' totals of the runs the import fills from nothing, added up
  // as their rows are written.
  racertotals::WrittenTotals written;
  raceTables_.CountTotals(&written);
  // Many commits in a row: the log goes into the file once at the end.
  vt::BulkWrite bulk(db_);
  // The next source is read (archives unpacked) while the current one is
  // written, where a second processor can do it. Its failure is raised
  // when its turn comes, as if it were read then.
  std::optional<ReadAhead> ahead;
  if (vt::ProcessorCount() > 1 && files.size() > 1) {
    try {
      ahead.emplace();
    } catch (const std::system_error&) {
      // No thread to be had: each source is read in its turn.
    }
  }
  std::future<std::optional<SourceRecords>> next;
  try {
    DeleteRecordFiles();
    for (qsizetype i = 0; i < files.size(); ++i) {
      if (inGroup == 0) db_.BeginTrans();
      ++inGroup;
      current_ = files[i];
      view.ShowImportProgress(1, QFileInfo(current_).fileName(), static_cast<int>(i + 1),
                              static_cast<int>(files.size()));
      std::optional<SourceRecords> present =
          next.valid() ? next.get() : ReadSource(current_, lngUseDatabase_);
      if (ahead && i + 1 < files.size()) next = ahead->Read(files[i + 1], lngUseDatabase_);
      if (present) ImportRecordFiles(*present);
      if (inGroup == kFilesPerCommit) {
        inGroup = 0;
        CommitGroup();
      }
    }
    if (inGroup > 0) {
      inGroup = 0;
      CommitGroup();
    }
  } catch (...) {
    raceTables_.CountTotals(nullptr);
    DeleteRecordFiles();
    // The files before the failing one stay imported: the failing one's own
    // transaction has been rolled back inside the group.
    if (inGroup > 0) {
      try {
        CommitGroup();
      } catch (...) {
        // The first failure is the one reported; the group is lost and its
        // source files are kept for a new import.
        try {
          db_.Rollback();
        } catch (...) {
        }
        imported_.clear();
      }
    }
    try {
      raceTables_.Close();
      DeleteCommittedSources(bulk.End());
    } catch (...) {
      // The first failure is the one reported.
    }
    view_ = nullptr;
    throw;
  }
  view_ = nullptr;
  raceTables_.CountTotals(nullptr);
  raceTables_.Close();
  DeleteCommittedSources(bulk.End());
  // The racers' totals of the days written (until then the ranking reads
  // those days from the entrants).
  racertotals::RefreshAtOnce(db_, &written);
  // What the program keeps of the runs now totalled; the window answers
  // meanwhile and a cancel stops it (the next import goes on with it).
  racertotals::AfterTotals(db_, [&view] { return !view.ProcessEventsAndCheckCancel(); });
}

void ImportDriver::CommitGroup() {
  db_.CommitTrans();
  // The rows of these files are in the database; their sources go once
  // the rows are on the disk too.
  committed_ << std::exchange(imported_, {});
}

void ImportDriver::DeleteCommittedSources(bool onDisk) {
  // Without the rows surely on the disk the sources stay, so that nothing
  // is lost: importing them again replaces their rows.
  const QStringList done = std::exchange(committed_, {});
  if (!onDisk) return;
  for (const QString& path : done) {
    QFile f(path);
    if (!f.remove() && f.exists()) vt::RaisePathFileAccess(path, f.errorString());
  }
}

void ImportDriver::ImportRecordFiles(const SourceRecords& source) {
  // The record file of each kind, in the order of the kinds; a race file of
  // the other database's kind is left alone.
  using Reader = void (*)(vt::Database&, const QByteArray&, ImportHost&);
  const std::pair<QString, Reader> kinds[] = {
      {u"N?????.vtx"_s, ImportRookieRecords},
      {u"S?????.vtx"_s, ImportSenshuRecords},
      {u"K??????.vtx"_s, ImportKaisaiRecords},
  };
  for (const auto& [pattern, reader] : kinds) {
    if (const vt::RecordFileBytes* found = FindRecordFile(source.files, pattern)) {
      reader(db_, found->bytes, *this);
    }
  }
  if (source.race) ImportRaceRecords(db_, *source.race, *this, raceTables_);
}

void ImportDriver::DeleteRecordFiles() const {
  QDir work(work_);
  for (const QString& f : work.entryList(kRecordFiles, QDir::Files | QDir::Hidden)) work.remove(f);
}

void ImportDriver::ShowImportProgress(int intIndex, const QString& strText, int intCount, int intMax) {
  view_->ShowImportProgress(intIndex, strText, intCount, intMax);
}

void ImportDriver::SetCurrentText(int intIndex, const QString& strText) {
  view_->SetCurrentText(intIndex, strText);
}

bool ImportDriver::ProcessEventsAndCheckCancel() { return view_->ProcessEventsAndCheckCancel(); }

QString ImportDriver::CurrentFileName() const { return QFileInfo(current_).fileName(); }

void ImportDriver::DeleteAfterImport() {
  if (intAfterImport_ != 1) return;
  basModule::CheckReadOnly(current_);
  imported_ << current_;  // deleted once its group is committed and on the disk
}

qint64 RaceCount(vt::Database& db) {
  vt::Recordset rs = db.OpenRecordset(u"Ｔレース"_s);
  const qint64 races = rs.RecordCount();
  rs.Close();
  return races;
}

bool NeedCompactAdvice(vt::Database& db) {
  const qint64 lastCount = raceschema::ReadCompactRaceCount(db);
  const qint64 races = RaceCount(db);
  return races > 0 && races - lastCount >= kCompactAdviceRaces;
}

void NoteWrittenFromEmpty(vt::Database& db, qint64 lngRacesBefore) {
  if (lngRacesBefore != 0) return;
  const qint64 races = RaceCount(db);
  if (races > 0) raceschema::WriteCompactRaceCount(db, races);
}

QString CompactAdviceMessage() {
  return u"データの容量が増加しています。処理速度を向上させるために、"_s + u"\r\n"_s +
         u"[ツール] → [データベースの最適化] の実行をお奨めします。"_s;
}

}  // namespace basImport
