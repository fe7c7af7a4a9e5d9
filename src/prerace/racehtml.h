#pragma once
// The official site's pages of a race for the web input of the pre-race
// dialog, through a page cache: a page that was read successfully is kept as
// "{C|K}yyyymmddJJRR.htm" in the user's private temporary folder and served
// from there, without a request, for as long as the file exists.
//
//   kind 1  the race's own pre-race page          beforeinfo  "C"
//   kind 2  the result page of an earlier race    raceresult  "K"
//   kind 3  the pre-race page of an earlier race  beforeinfo  "C"

#include <QString>
#include <QUrl>

#include "data/sitepage.h"
#include "platform/inettransfer.h"

namespace prerace {

inline constexpr int kPageBeforeInfo = 1;
inline constexpr int kPageRaceResult = 2;
inline constexpr int kPageZenhanBeforeInfo = 3;

// The cache file's name (no folder) and the page's address on the
// `SiteOfficial` site; the Referer is the race index of the venue's day.
QString RaceHtmlFileName(int intKind, double datDate, int intJyo, int intRace);
QUrl RaceHtmlUrl(int intKind, double datDate, int intJyo, int intRace);
QString RaceHtmlReferer(double datDate, int intJyo);

// The long text the user sees for a failed transfer (ErrNetwork), around
// the transfer's own description.
QString NetworkErrorText(const QString& strDescription);

class RaceHtmlSource {
 public:
  // The time-out (`TimeoutInput`) and the proxy (`Proxy`, when not empty)
  // from the options; read at every web input.
  void ApplyOptions();

  // Leaves the page in strHtml and its cache path in strHtmlFile. Raises
  // ErrCancel "ネット入力が中止されました。" when stopped, ErrNetwork with the
  // transfer's description on a failed transfer or with "'公式レース情報サイト'
  // からのデータ取得に失敗しました。" on a reply other than success, ErrPage
  // "'公式レース情報サイト' から別のレースのページが返されました。" and why
  // (racepage::PageOtherRace) when the page, fetched or cached, is not the
  // race's; a cached page that is not the race's is deleted from the cache
  // before.
  void DownloadRaceHtml(int intKind, double datDate, int intJyo, int intRace);
  // Keeps strHtml in strHtmlFile (CP932, CR LF), written whole: only a page
  // of the race last asked for (none is kept otherwise).
  void SaveRaceHtml();
  // Deletes strHtmlFile when it exists (a cached page that no longer reads).
  void DeleteRaceHtml();
  // "中止": stops the wait and the transfer.
  void Stop();
  void Reset() { blnStop = false; }
  // The requests sent so far (for the progress and the tests).
  int Requests() const { return intRequests_; }

  QString strHtml;      // the page as it came (the cache keeps it)
  sitepage::Page page;  // the page as the readers take it
  QString strHtmlFile;
  bool blnStop = false;
  vt::InetTransfer itcInet;

 private:
  int intRequests_ = 0;
  qint32 lngRaceID_ = 0;  // the race of the page held, 0 none
};

}  // namespace prerace
