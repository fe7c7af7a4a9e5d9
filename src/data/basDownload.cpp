/*
 * Fetches data files or racer photos into a folder. The data job shows the notices if they are
 * still due, fetches the files of the chosen ranges, then those the status list announces in a
 * newer version than the database holds. The photo job walks a list of racer numbers and can retry
 * a failed step. Both end in HttpGetFile, which receives under a temporary name, checks, dates and
 * then renames, and counts a missing file instead of raising. blnCancel_ is shared by the stop
 * button and the error paths.
 */
#include "data/basDownload.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "common/basFileTimeStamp.h"
#include "common/basMenu.h"
#include "data/basContact.h"
#include "platform/cab.h"
#include "platform/dayserial.h"
#include "platform/ui.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace basDownload {

namespace {

// A key of the import-status tables: a 16-bit year and a period or month of
// one byte; other values name no row.
bool IsStatusKey(qint64 year, qint64 part) {
  // The part is checked for a negative value because a negative number leaves a negative
  // remainder.
  return year >= -32768 && year <= 32767 && part >= 0 && part <= 255;
}

// Whether the status row of `key` in `rs` exists in a version older than
// `version`.
bool IsOlder(vt::Recordset& rs, const std::vector<vt::Variant>& key, int version) {
  rs.Seek(u"=", key);
  // A missing row is not "older": a period that was never imported is not fetched as an update.
  // The same version does not count either.
  return !rs.NoMatch() && version > rs.Fields(u"版"_s).Value().toInt64();
}

vt::Recordset OpenStatusTable(vt::Database& db, const QString& strTable) {
  vt::Recordset rs = db.OpenRecordset(strTable, vt::RecordsetType::Table);
  // Seek searches by the current index, so the index must be chosen before the table is used.
  rs.SetIndex(u"主キー"_s);
  return rs;
}

// Whole seconds of a day serial, so that two times that name the same
// second compare equal.
qint64 Seconds(double serial) { return std::llround(serial * 86400.0); }

}  // namespace

// Entries of kinds 1 to 3 inside the ranges are left unmarked, because the range downloads have
// already fetched those files. The return value is the number of marks and serves as the progress
// total.
int MarkUpdatedFiles(vt::Database& db, const DownloadRanges& r, QList<basData::UploadEntry>& list) {
  vt::Recordset race = OpenStatusTable(db, u"Ｔ登録レース情報"_s);
  vt::Recordset kaisai = OpenStatusTable(db, u"Ｔ登録開催情報"_s);
  vt::Recordset senshu = OpenStatusTable(db, u"Ｔ登録選手情報"_s);
  // The terms of the racers' data, read once for every rookie entry.
  std::set<std::pair<qint64, qint64>> terms;
  // The query waits for the first entry of kind 4, so a list without one does not pay for it.
  bool termsRead = false;

  int marked = 0;
  for (basData::UploadEntry& e : list) {
    bool updated = false;
    switch (e.Kind) {
      case 1: {
        const double day = std::floor(e.Value.toDateSerial());
        // Dropping the time of day lets the entry match the whole-day key. With an empty range of
        // 0 to 0 any real day lies outside, so it is still checked against the database.
        if (day < r.RaceFrom || day > r.RaceTo) updated = IsOlder(race, {vt::Variant::Date(day)}, e.Version);
        break;
      }
      case 2: {
        const qint64 v = e.Value.toInt64();
        // The value packs year and month as year * 100 + month: 202405 is looked up as 2024 and 5.
        if ((v < r.KaisaiFrom || v > r.KaisaiTo) && IsStatusKey(v / 100, v % 100)) {
          updated = IsOlder(kaisai, {v / 100, v % 100}, e.Version);
        }
        break;
      }
      case 3: {
        const qint64 v = e.Value.toInt64();
        // Here the value is year * 10 + term, so 20051 is looked up as 2005 and 1.
        if ((v < r.SenshuFrom || v > r.SenshuTo) && IsStatusKey(v / 10, v % 10)) {
          updated = IsOlder(senshu, {v / 10, v % 10}, e.Version);
        }
        break;
      }
      case 4: {
        if (!termsRead) {
          vt::Recordset rs = db.OpenRecordset(u"SELECT DISTINCT 更新年, 更新期 FROM Ｔ選手情報"_s,
                                              vt::RecordsetType::ForwardOnly);
          for (; !rs.Eof(); rs.MoveNext()) {
            const vt::Variant y = rs.Fields(0).Value();
            const vt::Variant k = rs.Fields(1).Value();
            if (!y.isNull() && !k.isNull()) terms.insert({y.toInt64(), k.toInt64()});
          }
          termsRead = true;
        }
        const qint64 v = e.Value.toInt64();
        // No version is compared for this kind: the file is wanted as long as no racer's row
        // carries its term.
        updated = !terms.contains({v / 10, v % 10});
        break;
      }
      default: break;
    }
    // Written for unmarked entries as well, which clears marks left by an earlier run.
    e.Updated = updated;
    if (updated) ++marked;
  }
  return marked;
}

int LastSenshuID(vt::Database& db) {
  vt::Recordset rs = db.OpenRecordset(u"Ｔ選手情報"_s, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  int id = 0;
  // The index puts the rows in order of racer number, so the last one holds the highest. An empty
  // table has no last row to move to and gives 0.
  if (!rs.Eof()) {
    rs.MoveLast();
    id = rs.Fields(u"登録番号"_s).Value().toInt();
  }
  rs.Close();
  return id;
}

QList<int> MakeImageList(vt::Database& db, int intFrom, int intTo) {
  QList<int> list;
  vt::Recordset rs = db.OpenRecordset(u"Ｔ選手情報"_s, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  // Starts at the first number not below intFrom, which need not exist itself; index order then
  // allows the loop to stop at the first number above intTo.
  rs.Seek(u">=", {intFrom});
  if (!rs.NoMatch()) {
    for (; !rs.Eof(); rs.MoveNext()) {
      const int id = rs.Fields(u"登録番号"_s).Value().toInt();
      if (id > intTo) break;
      const vt::Variant year = rs.Fields(u"更新年"_s).Value();
      const vt::Variant ki = rs.Fields(u"更新期"_s).Value();
      // Year and term are joined as above, so 2004 term 2 gives 20042 and is left out, while 2005
      // term 1 gives 20051 and is kept. A racer with either part null is left out.
      if (!year.isNull() && !ki.isNull() && year.toInt64() * 10 + ki.toInt64() >= 20051) list.append(id);
    }
  }
  rs.Close();
  return list;
}

vt::VbError DownloadError(const vt::VbError& err) {
  if (err.Number() == vt::ErrCancel) {
    return vt::VbError(vt::ErrCancel, u"ファイルのダウンロードが中止されました。"_s);
  }
  return err.WithContext(u"ファイルのダウンロード中にエラーが発生しました。"_s, 2);
}

// Resets the results of an earlier run but not blnCancel_, so a stop requested beforehand is not
// lost. The mode also decides the request headers, the size limit of a reply and whether saved
// names are recorded.
void DownloadJob::Start(Mode mode) {
  mode_ = mode;
  blnNoticesStopped_ = false;
  intDone_ = 0;
  intSaved_ = 0;
  intNotFound_ = 0;
  strNotFound_.clear();
  strDownloadFiles_.clear();
  basContact::SetTransferOptions(itcInet_, u"TimeoutDownload"_s, 60);
}

void DownloadJob::RunDataDownload(DownloadView& view, const DownloadRanges& ranges, const QString& strFolder,
                                  qint32 lngUseDatabase, vt::Database& db) {
  // Only addresses are kept, so the view and the database must outlive the run.
  view_ = &view;
  ranges_ = ranges;
  strFolder_ = strFolder;
  lngUseDatabase_ = lngUseDatabase;
  db_ = &db;
  try {
    Start(kData);
    // Counts the range files alone; DownloadUpdatedFiles starts a second count of its own.
    intTotal_ = static_cast<int>(CountDownloadFiles(ranges));
    view.ShowSaveFolder(strFolder);
    if (!basData::blnInfoShown) {
      const QString text = basContact::RequestInfoText(itcInet_, blnCancel_);
      // Declining is a normal return, not an error, so the caller has to look at the flags to
      // learn that nothing was fetched.
      if (!view.ShowInformation(text)) {
        // Nothing is fetched, and nothing is to be imported.
        blnNoticesStopped_ = true;
        blnCancel_ = true;
        return;
      }
    }
    DownloadRaceFiles(ranges.RaceFrom, ranges.RaceTo);
    DownloadKaisaiFiles(ranges.KaisaiFrom, ranges.KaisaiTo);
    DownloadSenshuFiles(ranges.SenshuFrom, ranges.SenshuTo);
    // Must come last: it leaves out what the three range downloads have fetched, and it empties
    // the status list.
    DownloadUpdatedFiles();
  } catch (...) {
    const vt::VbError err = DownloadError(vt::CurrentError());
    blnCancel_ = true;
    throw err;
  }
}

// Returns true when the list has been worked through and false when the user declines a retry; a
// stop is thrown as ErrCancel.
bool DownloadJob::RunImageDownload(DownloadView& view, const QList<int>& list, const QString& strFolder,
                                   bool blnUpdateOnly) {
  view_ = &view;
  strFolder_ = strFolder;
  try {
    Start(kImage);
    intTotal_ = static_cast<int>(list.size());
    view.ShowSaveFolder(strFolder);
  } catch (...) {
    blnCancel_ = true;
    throw DownloadError(vt::CurrentError());
  }
  const QString site = basMenu::GetSiteAddress(basMenu::kSiteOfficial);
  for (const int id : list) {
    const QString name = PhotoFileName(id);
    // Counted before the retry loop, so repeating a photo does not advance the progress twice.
    view.ShowImportProgress(u"[ 選手画像 ]  "_s + name, ++intDone_, intTotal_);
    const QUrl url(site + PhotoFilePath(id));
    const QString path = strFolder + name;
    // The step that failed is the one requested again: the HEAD of an
    // update-only download, or the GET.
    bool head = blnUpdateOnly;
    for (;;) {
      try {
        if (head) {
          if (!HttpIsNewer(url, path)) break;
          head = false;
        }
        HttpGetFile(url, path);
        break;
      } catch (...) {
        const vt::VbError err = DownloadError(vt::CurrentError());
        // Stays set if the user gives up. For a retry it is cleared again below, since HttpIsNewer
        // would otherwise raise a cancel at once.
        blnCancel_ = true;
        if (err.Number() == vt::ErrCancel) throw err;
        if (!view.RetryAfterError(err)) return false;
        blnCancel_ = false;
      }
    }
  }
  return true;
}

void DownloadJob::Stop() {
  blnCancel_ = true;
  itcInet_.Cancel();
}

void DownloadJob::GetDataFile(const QString& strLabel, const QString& strServerPath) {
  const QString name = strServerPath.mid(strServerPath.lastIndexOf(u'/') + 1);
  view_->ShowImportProgress(strLabel + name, ++intDone_, intTotal_);
  // Folder and name are joined without a separator, so strFolder_ must end with one.
  HttpGetFile(basContact::GetServerUrl(strServerPath), strFolder_ + name);
}

void DownloadJob::DownloadRaceFiles(double datFrom, double datTo) {
  // A zero at either end means that no range was chosen. Equal ends fetch one file, which is how
  // DownloadUpdatedFiles asks for a single day.
  if (datFrom == 0 || datTo == 0) return;
  const qint64 last = vt::SerialDayNumber(datTo);
  for (qint64 d = vt::SerialDayNumber(datFrom); d <= last; ++d) {
    GetDataFile(u"[ レース情報 ]  "_s, RaceFilePath(static_cast<double>(d), lngUseDatabase_));
  }
}

void DownloadJob::DownloadKaisaiFiles(qint32 lngFrom, qint32 lngTo) {
  if (lngFrom == 0 || lngTo == 0) return;
  // The value cannot simply be raised by 1: 202412 + 1 names no month.
  for (qint64 v = lngFrom; v <= lngTo; v = NextMonth(static_cast<qint32>(v))) {
    GetDataFile(u"[ 開催情報 ]  "_s, KaisaiFilePath(static_cast<qint32>(v)));
  }
}

void DownloadJob::DownloadSenshuFiles(qint32 lngFrom, qint32 lngTo) {
  if (lngFrom == 0 || lngTo == 0) return;
  for (qint64 v = lngFrom; v <= lngTo; v = NextTerm(static_cast<qint32>(v))) {
    GetDataFile(u"[ 選手情報 ]  "_s, SenshuFilePath(static_cast<qint32>(v)));
  }
}

void DownloadJob::DownloadUpdatedFiles() {
  QList<basData::UploadEntry>& list = basData::UploadList;
  intTotal_ = MarkUpdatedFiles(*db_, ranges_, list);
  intDone_ = 0;
  if (intTotal_ > 0) {
    // The loop runs over its own copy, so a change to the global list while a request is running
    // cannot disturb it.
    const QList<basData::UploadEntry> entries = list;
    for (const basData::UploadEntry& e : entries) {
      if (!e.Updated) continue;
      switch (e.Kind) {
        case 1: {
          const double day = std::floor(e.Value.toDateSerial());
          DownloadRaceFiles(day, day);
          break;
        }
        case 2: DownloadKaisaiFiles(e.Value.toInt(), e.Value.toInt()); break;
        case 3: DownloadSenshuFiles(e.Value.toInt(), e.Value.toInt()); break;
        case 4: GetDataFile(u"[ 選手情報 ]  "_s, RookieFilePath(e.Value.toInt())); break;
        default: break;
      }
    }
  }
  // Reached when nothing was marked too, but not when a download throws; the list then stays for
  // another attempt.
  list.clear();
  basData::intUploadCount = 0;
}

QString DownloadJob::Headers() const {
  QStringList lines = {u"Accept:text/html, application/xhtml+xml, image/jxr, */*"_s, u"Accept-Language:ja"_s,
                       u"Connection:Keep-Alive"_s, u"Cache-Control:max-age=0"_s};
  if (mode_ == kData) {
    lines << u"REFERER:"_s + basContact::GetServerAddress() + u'/';
  } else {
    lines << u"User-Agent:Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0)"_s;
  }
  // The CRLF stands between the lines only, not after the last.
  return lines.join(u"\r\n"_s);
}

void DownloadJob::HttpGetFile(const QUrl& url, const QString& strPath) {
  const QString name = QFileInfo(strPath).fileName();
  const QString part = strPath + u".part"_s;
  const vt::InetResponse r =
      vt::RunRequestToFile(itcInet_, url, part, blnCancel_,
                           mode_ == kData ? vt::limits::kArchiveReply : vt::limits::kPhotoReply, Headers());
  if (!r.ok()) {
    ++intNotFound_;
    // Names are separated by a NUL character, with none before the first.
    if (!strNotFound_.isEmpty()) strNotFound_ += QChar(0);
    strNotFound_ += name;
    return;
  }

  // Until it takes its name, the received file goes again on any failure.
  struct Discard {
    QString path;
    bool keep = false;
    // Runs on the raises below as well, so a file that fails its check or cannot be renamed does
    // not stay behind.
    ~Discard() {
      if (!keep) QFile::remove(path);
    }
  } discard{part};

  // The final name is tested because the temporary one ends in ".part". A result of 0 from the
  // archive check counts as damage, and the raise ends the data job.
  if (strPath.endsWith(u"vtd"_s, Qt::CaseInsensitive) && vt::CabCheckArchive(part, 2) == 0) {
    vt::Raise(vt::ErrNetwork, u"データ ファイルのCRCチェック エラー"_s);
  }
  // After the test, which reads the file: the server's time is the last
  // the file is given.
  double datTime = 0;
  // The stamps go on before the rename, so the file never appears under its final name with the
  // time of receipt. Without a usable header it keeps that time.
  if (ParseLastModified(r.header(u"Last-Modified"_s), &datTime)) {
    basFileTimeStamp::SetFileTimeStamp(part, datTime, 0);
    basFileTimeStamp::SetFileTimeStamp(part, datTime, 2);
    basFileTimeStamp::SetFileTimeStamp(part, datTime, 1);
  }
  std::error_code ec;
  // Replaces an existing file of that name, which stays untouched until this point. With an error
  // code passed in, a failure is not thrown and has to be tested.
  std::filesystem::rename(QFile::encodeName(part).toStdString(), QFile::encodeName(strPath).toStdString(),
                          ec);
  if (ec) vt::RaisePathFileAccess(strPath, QString::fromStdString(ec.message()));
  discard.keep = true;

  ++intSaved_;
  if (mode_ == kData) {
    // The folder comes first and the names follow, separated by NUL characters. Photo runs leave
    // the text empty.
    if (strDownloadFiles_.isEmpty()) strDownloadFiles_ = strFolder_;
    strDownloadFiles_ += QChar(0) + name;
  }
}

bool DownloadJob::HttpIsNewer(const QUrl& url, const QString& strPath) {
  // Lets a waiting click on the stop button be handled before the flag is read; the text of the
  // cancel is added later by DownloadError.
  vt::DoEvents();
  if (blnCancel_) vt::Raise(vt::ErrCancel, QString());
  if (!QFileInfo::exists(strPath)) return true;
  const vt::InetResponse r = vt::RunRequest(itcInet_, url, blnCancel_, u"HEAD"_s, Headers());
  // A failed HEAD skips the photo without adding it to the files not found.
  if (!r.ok()) return false;
  double server = 0;
  // Without a time to compare, the photo is fetched.
  if (!ParseLastModified(r.header(u"Last-Modified"_s), &server)) return true;
  // HttpGetFile gave the local file the server's time, so an unchanged photo compares equal and is
  // not fetched again. Rounding to seconds keeps tiny differences between the two day serials from
  // looking like a newer file.
  return Seconds(server) > Seconds(basFileTimeStamp::GetFileTimeStamp(strPath, 2, false));
}

}  // namespace basDownload
