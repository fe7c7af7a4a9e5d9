#include "common/basMenu.h"

// The sites' addresses and the menus' links: settings read without a
// window, for the command-line tools as for the program.

#include "common/basRegistry.h"

namespace basMenu {

namespace {

QString TwoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// "LinkHP" or "LinkLive" followed by a venue code 01..24: the code, else 0.
int VenueOf(const QString& strKey, QStringView prefix) {
  if (!strKey.startsWith(prefix) || strKey.size() != prefix.size() + 2) return 0;
  const QString digits = strKey.mid(prefix.size());
  if (!digits[0].isDigit() || !digits[1].isDigit()) return 0;
  const int n = digits.toInt();
  return n >= 1 && n <= 24 ? n : 0;
}

}  // namespace

QString SiteJyoValue(int intJyo) { return QStringLiteral("SiteJyo") + TwoDigits(intJyo); }

QString DefaultSiteAddress(const QString& strValueName) {
  if (strValueName == kSiteVendor) return QStringLiteral("https://www.vantorel.jp");
  if (strValueName == kSiteOfficial) return QStringLiteral("https://www.boatrace.jp");
  // The broadcast, live, venue and betting sites have no address of their own until
  // the user sets one: their links then open the official site's pages.
  if (strValueName == kSiteCast || strValueName == kSiteLive || strValueName == kSiteBet ||
      strValueName.startsWith(u"SiteJyo")) {
    return GetSiteAddress(kSiteOfficial);
  }
  return QString();
}

namespace {

QString SiteSetting(const QString& strValueName) {
  QString s = basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, strValueName,
                                        QString())
                  .toString()
                  .trimmed();
  while (s.endsWith(u'/')) s.chop(1);
  return s;
}

// The official site's page of a venue, where a venue's own site is not set.
QString OfficialVenuePage(int intJyo) {
  return GetSiteAddress(kSiteOfficial) + QStringLiteral("/owpc/pc/race/raceindex?jcd=") + TwoDigits(intJyo);
}

}  // namespace

QString SitePageOrVenue(const QString& strValueName, const QString& strPath, int intJyo) {
  const QString site = SiteSetting(strValueName);
  return site.isEmpty() ? OfficialVenuePage(intJyo) : site + strPath;
}

QString GetSiteAddress(const QString& strValueName) {
  const QString s = SiteSetting(strValueName);
  return s.isEmpty() ? DefaultSiteAddress(strValueName) : s;
}

QString GetLinkUrl(const QString& strKey) {
  if (strKey == u"HelpSupport") return GetSiteAddress(kSiteVendor) + u'/';
  if (strKey == u"LinkOfficial") return GetSiteAddress(kSiteOfficial) + u'/';
  if (strKey == u"LinkBetGuide") {
    return GetSiteAddress(kSiteOfficial) + QStringLiteral("/owpc/pc/extra/tb/index.html");
  }
  if (strKey == u"LinkCAST") return GetSiteAddress(kSiteCast) + u'/';
  if (strKey == u"LinkLiveCAST") {
    const QString site = SiteSetting(kSiteCast);
    if (site.isEmpty()) return GetSiteAddress(kSiteOfficial) + u'/';
    return site + QStringLiteral("/index.html#navRaceLive");
  }
  if (const int jyo = VenueOf(strKey, u"LinkHP"))
    return SitePageOrVenue(SiteJyoValue(jyo), QStringLiteral("/"), jyo);
  if (const int jyo = VenueOf(strKey, u"LinkLive")) {
    switch (jyo) {
      case 4:
        return SitePageOrVenue(SiteJyoValue(jyo), QStringLiteral("/asp/heiwajima/kyogi/kyogihtml/index.htm"),
                               jyo);
      case 7:
        return SitePageOrVenue(SiteJyoValue(jyo), QStringLiteral("/asp/gamagori/kyogi/kyogihtml/index.htm"),
                               jyo);
      case 12:
        return SitePageOrVenue(SiteJyoValue(jyo), QStringLiteral("/asp/suminoe/kyogi/kyogihtml/index.htm"),
                               jyo);
      case 9:
      case 15:
      case 16: return SitePageOrVenue(SiteJyoValue(jyo), QStringLiteral("/"), jyo);
      default:
        return SitePageOrVenue(kSiteLive, QStringLiteral("/bb_top/new_bb/index.php?tpl=") + TwoDigits(jyo),
                               jyo);
    }
  }
  return QString();
}

}  // namespace basMenu
