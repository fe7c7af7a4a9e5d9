/*
 * Turns the stored `Option` values into one DownloadSettings value, and can point its sites at
 * another host. A value not stored falls back to the default of the struct or the header, so a
 * fresh installation gets a complete set. ReplaceSites works on a value already read and writes
 * nothing back to the store.
 */
#include "pubdata/downloadsettings.h"

#include <QUrl>
#include <algorithm>

#include "common/basMenu.h"
#include "common/basRegistry.h"
#include "common/globals.h"

using namespace Qt::StringLiterals;

namespace pubdata {

namespace {

// A site as kept: trimmed, without a closing "/"; the default when empty.
QString CleanSite(const QString& site, const QString& fallback) {
  QString s = site.trimmed();
  while (s.endsWith(u'/')) s.chop(1);
  return s.isEmpty() ? fallback : s;
}

QString Text(const QString& name, const QString& fallback) {
  return basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, name, fallback)
      .toString();
}
int Number(const QString& name, int fallback) {
  return static_cast<int>(
      basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, name, fallback)
          .toInt64());
}

}  // namespace

DownloadSettings ReadDownloadSettings() {
  DownloadSettings s;
  s.programSite = CleanSite(Text(kProgramSiteValue, kProgramSiteDefault), kProgramSiteDefault);
  s.handbookSite = CleanSite(Text(kHandbookSiteValue, kHandbookSiteDefault), kHandbookSiteDefault);
  s.officialSite = basMenu::GetSiteAddress(basMenu::kSiteOfficial);
  // A negative stored number counts as 0.
  s.intervalMs = std::max(0, Number(kIntervalValue, s.intervalMs));
  s.timeoutSeconds = std::max(0, Number(kTimeoutValue, s.timeoutSeconds));
  // The store holds seconds and the field milliseconds: the default 600000 goes in as 600 and
  // comes back as 600000. The product is taken in 64 bits, so a large number of seconds does not
  // overflow an int.
  s.deadlineMs =
      std::max(0, Number(kTotalTimeoutValue, static_cast<int>(s.deadlineMs / 1000))) * qint64{1000};
  s.proxy = Text(u"Proxy"_s, QString()).trimmed();
  return s;
}

bool ReplaceSites(DownloadSettings& settings, const QString& site) {
  const QUrl u(site.trimmed());
  const QString scheme = u.scheme().toLower();
  if (!u.isValid() || (scheme != u"http" && scheme != u"https") || u.host().isEmpty()) return false;
  // An empty address would be looked up from the setting later and miss the new host, so it is
  // filled in first.
  if (settings.officialSite.isEmpty())
    settings.officialSite = basMenu::GetSiteAddress(basMenu::kSiteOfficial);
  for (QString* s : {&settings.programSite, &settings.handbookSite, &settings.officialSite}) {
    QUrl t(*s);
    t.setScheme(scheme);
    t.setHost(u.host());
    // Without a port in `site` this is -1, which also removes a port the old address had.
    t.setPort(u.port());
    *s = CleanSite(t.toString(), *s);
  }
  return true;
}

QString DefaultCacheFolder() { return basData::strFolderData + u"Public/"_s; }

}  // namespace pubdata
