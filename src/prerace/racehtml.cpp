/*
 * Obtains a race page from the cache file or, when there is none, by a request, and holds its
 * text, parsed form, cache path and race number as one state. Downloading never writes the cache;
 * SaveRaceHtml and DeleteRaceHtml act later on the path the last download left. Stop sets a flag
 * that makes further downloads raise until Reset clears it.
 */
#include "prerace/racehtml.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "common/basAPI.h"
#include "common/basFunction.h"
#include "common/basHTML.h"
#include "common/basMenu.h"
#include "data/basContact.h"
#include "data/racepage.h"
#include "platform/cp932.h"
#include "platform/dayserial.h"
#include "platform/textfilewriter.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace prerace {

namespace {

QString Yyyymmdd(double datDate) { return vt::SerialToDate(datDate).toString(u"yyyyMMdd"_s); }

QString RaceAddress() { return basMenu::GetSiteAddress(basMenu::kSiteOfficial) + u"/owpc/pc/race/"_s; }

[[noreturn]] void RaiseStopped() { vt::Raise(vt::ErrCancel, u"ネット入力が中止されました。"_s); }

// A page of another race or day (the site, a proxy or an old cache file
// serving the wrong one) is read for nothing: the page is unusable, and a
// cache file holding it is deleted.
void CheckRace(const sitepage::Page& page, qint32 lngRaceID, const QString& strCacheFile) {
  const QString other = racepage::PageOtherRace(page, lngRaceID);
  if (other.isEmpty()) return;
  // Without the removal, each later download would find the same wrong file and fail again without
  // sending a request.
  if (!strCacheFile.isEmpty()) QFile::remove(strCacheFile);
  vt::Raise(vt::ErrPage, u"'公式レース情報サイト' から別のレースのページが返されました。\r\n"_s + other);
}

}  // namespace

// Kinds 1 and 3 share a name, so either can be served from the other's file. The padding keeps
// venue 1 race 11 (0111) apart from venue 11 race 1 (1101).
QString RaceHtmlFileName(int intKind, double datDate, int intJyo, int intRace) {
  return (intKind == kPageRaceResult ? u"K"_s : u"C"_s) + Yyyymmdd(datDate) + vt::Format(intJyo, u"00"_s) +
         vt::Format(intRace, u"00"_s) + u".htm"_s;
}

QUrl RaceHtmlUrl(int intKind, double datDate, int intJyo, int intRace) {
  return QUrl(RaceAddress() + (intKind == kPageRaceResult ? u"raceresult"_s : u"beforeinfo"_s) + u"?rno="_s +
              vt::Format(intRace, u"0"_s) + u"&jcd="_s + vt::Format(intJyo, u"00"_s) + u"&hd="_s +
              Yyyymmdd(datDate));
}

QString RaceHtmlReferer(double datDate, int intJyo) {
  return RaceAddress() + u"raceindex?jcd="_s + vt::Format(intJyo, u"00"_s) + u"&hd="_s + Yyyymmdd(datDate);
}

QString NetworkErrorText(const QString& strDescription) {
  return u"ファイルのダウンロード中にエラーが発生しました。\r\n"_s + strDescription +
         u"\r\n\r\n※注意\r\nSG競走等ではサイトが混雑するため、[ネット入力] が実行できない\r\n"
         u"場合があります。実行できない場合は、手動で入力してください。"_s;
}

void RaceHtmlSource::ApplyOptions() { basContact::SetTransferOptions(itcInet, u"TimeoutInput"_s, 30); }

void RaceHtmlSource::DownloadRaceHtml(int intKind, double datDate, int intJyo, int intRace) {
  // Lets a waiting press of the stop button run before the flag is tested.
  QCoreApplication::processEvents();
  if (blnStop) RaiseStopped();
  strHtml.clear();
  page = sitepage::Page();
  // Stays 0 until the page passes CheckRace, so SaveRaceHtml writes nothing after a download that
  // raised.
  lngRaceID_ = 0;
  const qint32 id = basFunction::MakeRaceID(datDate, intJyo, intRace);
  strHtmlFile = QDir(basAPI::GetTempFolder()).filePath(RaceHtmlFileName(intKind, datDate, intJyo, intRace));

  QFile cached(strHtmlFile);
  if (cached.exists()) {
    if (!cached.open(QIODevice::ReadOnly)) vt::RaisePathFileAccess(strHtmlFile, cached.errorString());
    // Each line of the file preceded by a line break.
    const QStringList lines = vt::cp932::Decode(cached.readAll()).split(u"\r\n"_s);
    // A final line break leaves an empty last element, which is no line: "a", "b" and "" count as
    // 2.
    const qsizetype count = lines.size() - (lines.last().isEmpty() ? 1 : 0);
    for (qsizetype i = 0; i < count; ++i) strHtml += u"\r\n"_s + lines[i];
    page = sitepage::Page(strHtml);
    CheckRace(page, id, strHtmlFile);
    lngRaceID_ = id;
    return;
  }

  const QUrl url = RaceHtmlUrl(intKind, datDate, intJyo, intRace);
  vt::InetResponse r;
  // Counted before sending, so failed and cancelled transfers are included; pages from the cache
  // are not.
  ++intRequests_;
  try {
    r = vt::RunRequest(itcInet, url, blnStop, u"GET"_s,
                       basHTML::RequestHeaders(RaceHtmlReferer(datDate, intJyo)));
  } catch (const vt::VbError& e) {
    if (e.Number() == vt::ErrCancel) RaiseStopped();
    throw;
  }
  // A stop can also arrive as the reply completes, without RunRequest raising.
  if (blnStop) RaiseStopped();
  if (!r.ok()) vt::Raise(vt::ErrNetwork, u"'公式レース情報サイト' からのデータ取得に失敗しました。"_s);
  strHtml = basHTML::DecodePage(r.body, r.header(u"Content-Type"_s));
  page = sitepage::Page(strHtml);
  CheckRace(page, id, QString());
  lngRaceID_ = id;
}

void RaceHtmlSource::SaveRaceHtml() {
  if (lngRaceID_ == 0 || !racepage::PageOtherRace(page, lngRaceID_).isEmpty()) return;
  vt::TextFileWriter file(strHtmlFile);
  // The page's own line breaks become the file's lines.
  QString text = strHtml;
  // Reduces both kinds of line break to one, so no CR is left at the end of a line handed to
  // Print.
  text.replace(u"\r\n"_s, u"\n"_s);
  for (const QString& line : text.split(u'\n')) file.Print(line);
  file.Close();
}

void RaceHtmlSource::DeleteRaceHtml() {
  if (!strHtmlFile.isEmpty() && QFile::exists(strHtmlFile)) QFile::remove(strHtmlFile);
}

void RaceHtmlSource::Stop() {
  // The flag also halts a download that has no transfer running yet, which Cancel alone would not
  // reach.
  blnStop = true;
  itcInet.Cancel();
}

}  // namespace prerace
