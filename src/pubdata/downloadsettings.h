#pragma once
// The settings of the public downloads (the association's files, the
// official site's odds pages): where from, how fast, through which proxy,
// and where the files are kept. Read once per download from the settings
// store; the fetchers (pubfetch.h) and the downloads hold them as a value.

#include <QString>
#include <QtGlobal>

namespace pubdata {

// The values of the settings store's `Option` key.
inline const QString kProgramSiteValue = QStringLiteral("PublicProgramSite");
inline const QString kHandbookSiteValue = QStringLiteral("PublicHandbookSite");
inline const QString kIntervalValue = QStringLiteral("PublicInterval");  // milliseconds
inline const QString kTimeoutValue = QStringLiteral("TimeoutPublic");    // seconds without progress
inline const QString kTotalTimeoutValue =
    QStringLiteral("TimeoutPublicTotal");  // seconds for a whole request
// 0: the program does not offer the download when it starts on an empty
// race database.
inline const QString kOfferValue = QStringLiteral("PublicOffer");

inline const QString kProgramSiteDefault = QStringLiteral("https://www1.mbrace.or.jp");
inline const QString kHandbookSiteDefault = QStringLiteral("https://www.boatrace.jp");

struct DownloadSettings {
  QString programSite = kProgramSiteDefault;    // B and K
  QString handbookSite = kHandbookSiteDefault;  // fan
  QString officialSite;                         // the odds pages; empty: the `SiteOfficial` setting's
  int intervalMs = 2000;                        // from the end of a request to the start of the next
  int timeoutSeconds = 30;                      // a request without a byte for so long fails
  // A request not ended so long after it began fails, however steadily its
  // bytes come: ten minutes, enough for a public archive (4 MiB at most) at
  // 64 kbit/s.
  qint64 deadlineMs = 600000;
  QString proxy;         // the program's named proxy; empty: the system's
  int backoffMs = 5000;  // the least wait after a server error or 429
  int maxBackoffMs = 120000;
  int retries = 3;  // asks again after a server error or 429
};
// The settings store's values (the sites, the official race site of the
// odds window, the interval, the time-outs, the proxy `Option` `Proxy` that
// the vendor's download uses too).
DownloadSettings ReadDownloadSettings();
// Replaces the scheme, host and port of the sites (the association's two
// and the official race site) by those of `site` ("http://127.0.0.1:8080",
// for mirrors and tests), keeping their paths.
// False when `site` is no http(s) address with a host.
bool ReplaceSites(DownloadSettings& settings, const QString& site);

// The cache: "Public/" in the data folder.
QString DefaultCacheFolder();

}  // namespace pubdata
