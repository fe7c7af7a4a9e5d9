/*
 * Reads the server address and transfer settings from the registry, fetches two text files and
 * turns one of them, the status list, into the globals that describe what the server offers.
 * ContactJob applies the settings, then requests the list and the notices as its two flags ask,
 * and the first error ends the run. A reply without success becomes an empty text, which
 * ParseUploadList ignores, so the globals then keep their former values.
 */
#include "data/basContact.h"

#include <QStringList>

#include "common/basRegistry.h"
#include "common/globals.h"
#include "data/downloadfiles.h"
#include "data/uploadstatus.h"
#include "platform/cp932.h"
#include "platform/inputlimits.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"

namespace basContact {

namespace {

// The fields of one line; a line with fewer than `count` fields is a
// missing field.
QStringList Fields(const QString& line, int count) {
  // Empty fields are kept by split, so "1,,2" has three fields; fields beyond the expected count
  // are ignored by the callers.
  QStringList f = line.split(u',');
  if (f.size() < count) vt::Raise(vt::ErrSubscript, QStringLiteral("インデックスが有効範囲にありません。"));
  return f;
}

// A value beyond what the status list may hold, as a number beyond its
// type.
[[noreturn]] void RaiseBeyondRange() {
  vt::Raise(vt::ErrOverflow, QStringLiteral("オーバーフローしました。"));
}

}  // namespace

// Read from the registry on every call, so a changed address applies from the next request.
QString GetServerAddress() {
  QString s = basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey,
                                        kServerAddressValue, kServerAddressDefault)
                  .toString()
                  .trimmed();
  // Covers a value that exists but is blank, for which the default handed to RegReadValue may not
  // apply.
  if (s.isEmpty()) s = kServerAddressDefault;
  while (s.endsWith(u'/')) s.chop(1);
  return s;
}

QUrl GetServerUrl(const QString& strPath) { return QUrl(GetServerAddress() + strPath); }

void SetTransferOptions(vt::InetTransfer& inet, const QString& strTimeoutValue, int intDefault) {
  inet.setRequestTimeout(basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey,
                                                   strTimeoutValue, intDefault)
                             .toInt());
  const QString proxy = basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey,
                                                  QStringLiteral("Proxy"), QString())
                            .toString();
  // A blank value leaves the transfer's proxy setting untouched.
  if (!proxy.trimmed().isEmpty()) inet.setProxy(proxy);
}

QString GetSiteText(const vt::InetResponse& response) {
  // Checking the status first keeps the body of an error page from being parsed as a list or shown
  // as a notice.
  return response.ok() ? vt::cp932::Decode(response.body) : QString();
}

// The flag is taken by reference, not by value, so that a stop made while the request runs can be
// seen through it.
QString RequestUploadList(vt::InetTransfer& inet, const bool& blnCancel) {
  return GetSiteText(vt::RunRequest(inet, GetServerUrl(QStringLiteral("/data/upload.txt")), blnCancel));
}

QString RequestInfoText(vt::InetTransfer& inet, const bool& blnCancel) {
  return GetSiteText(vt::RunRequest(inet, GetServerUrl(QStringLiteral("/info.txt")), blnCancel));
}

// Everything is read into locals first and copied to the globals only after the last line has been
// accepted, so a bad line never leaves a mix of old and new ranges.
void ParseUploadList(const QString& text) {
  using namespace basData;
  if (text.isEmpty()) return;
  try {
    qsizetype pos = 0;
    // The next LF-ended line; text after the last LF is not read.
    auto nextLine = [&](QString* line) {
      // Without a closing LF the rest of the text counts as cut off, which keeps a half-received
      // last line from being read as an entry.
      const qsizetype lf = text.indexOf(u'\n', pos);
      if (lf < 0) return false;
      *line = text.mid(pos, lf - pos);
      pos = lf + 1;
      return true;
    };
    // The four range lines are required, so running out of text raises here, whereas the entry
    // loop below simply ends.
    auto rangeLine = [&]() {
      QString line;
      if (!nextLine(&line))
        vt::Raise(vt::ErrSubscript, QStringLiteral("インデックスが有効範囲にありません。"));
      return Fields(line, 3);
    };

    QStringList f = rangeLine();
    const std::array<double, 2> race{vt::CDate(f[0]), vt::CDate(f[1])};
    const int raceVersion = vt::CInt(f[2]);
    f = rangeLine();
    const std::array<double, 2> raceSub{vt::CDate(f[0]), vt::CDate(f[1])};
    const int raceSubVersion = vt::CInt(f[2]);
    f = rangeLine();
    const std::array<qint32, 2> kaisai{vt::CLng(f[0]), vt::CLng(f[1])};
    const int kaisaiVersion = vt::CInt(f[2]);
    f = rangeLine();
    const std::array<qint32, 2> senshu{vt::CLng(f[0]), vt::CLng(f[1])};
    const int senshuVersion = vt::CInt(f[2]);
    // The download dialog lists every month and term of the ranges: only
    // real ones, within the span a list may offer, can be read.
    if (!basDownload::IsUploadMonthRange(kaisai[0], kaisai[1]) ||
        !basDownload::IsUploadTermRange(senshu[0], senshu[1])) {
      RaiseBeyondRange();
    }

    QList<UploadEntry> list;
    QString line;
    while (nextLine(&line)) {
      // A blank line is passed over, but a line with a comma and fewer than three fields, such as
      // "1,2", raises and discards the whole list.
      if (!line.contains(u',')) continue;
      // Its count is a 16-bit number; each file is a request of the download.
      if (list.size() >= vt::limits::kStatusListFiles) RaiseBeyondRange();
      f = Fields(line, 3);
      UploadEntry e;
      e.Kind = vt::CByte(f[0]);
      e.Version = vt::CByte(f[2]);
      e.Updated = false;
      // The kind decides how the middle field is read: a date for 1, a number for 2 to 4. Entries
      // of other kinds stay in the list without a value and are never marked for download by
      // MarkUpdatedFiles.
      if (e.Kind == 1) {
        e.Value = vt::Variant::Date(vt::CDate(f[1]));
      } else if (e.Kind >= 2 && e.Kind <= 4) {
        e.Value = vt::Variant(vt::CLng(f[1]));
      }
      list.append(e);
    }

    // One test picks both the race days and their version, so the two always come from the same
    // line.
    const bool sub = lngUseDatabase == 2;
    datUploadRace = sub ? raceSub : race;
    intUploadRaceVersion = sub ? raceSubVersion : raceVersion;
    lngUploadKaisai = kaisai;
    intUploadKaisaiVersion = kaisaiVersion;
    lngUploadSenshu = senshu;
    intUploadSenshuVersion = senshuVersion;
    UploadList = list;
    intUploadCount = static_cast<int>(UploadList.size());
  } catch (...) {
    // A list that cannot be read announces nothing; no message.
    ClearUploadRanges();
    UploadList.clear();
    intUploadCount = 0;
  }
}

void ContactJob::RunContact(const std::function<void(const QString&)>& showTask) {
  try {
    SetTransferOptions(itcInet_, QStringLiteral("TimeoutContact"), 45);
    if (blnData_) {
      stage_ = Stage::UploadList;
      showTask(QStringLiteral("データ更新状況を確認中 . . ."));
      ParseUploadList(RequestUploadList(itcInet_, blnCancel_));
    }
    if (blnInfo_) {
      stage_ = Stage::Info;
      showTask(QStringLiteral("お知らせ情報を取得中 . . ."));
      strInfo_ = RequestInfoText(itcInet_, blnCancel_);
    }
  } catch (...) {
    const vt::VbError err = vt::CurrentError();
    // A stop is reported with its own text whichever stage it interrupted.
    if (err.Number() == vt::ErrCancel) {
      throw vt::VbError(vt::ErrCancel, QStringLiteral("サイトへのアクセスが中止されました。"));
    }
    // Set on failure too, so Cancelled() is also true after an error.
    blnCancel_ = true;
    // ParseUploadList swallows its own errors, so what arrives here comes from the request or from
    // showTask. stage_ is set before either is called, which is what makes this test reliable.
    if (stage_ == Stage::UploadList) {
      throw err.WithContext(QStringLiteral("データ更新状況を確認中にエラーが発生しました。"), 2);
    }
    throw err;
  }
}

// The flag is set before the request is aborted, so code that resumes after the abort already
// finds it. Nothing in the class sets it back to false, so a job object serves one run.
void ContactJob::Stop() {
  blnCancel_ = true;
  itcInet_.Cancel();
}

}  // namespace basContact
