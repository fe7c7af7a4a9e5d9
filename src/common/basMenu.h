#pragma once
// basMenu: opening pages and files in the desktop's default application, the
// web links of the menus, and the window icon of a view. (The commands of
// the main window's menus are in app/menucommands.h, but for those that
// change the main window's own state, mdiMain's: switching the database,
// the options and the bet link.)
//
// The sites' addresses are settings: text values of the registry key
// `Option`, each a scheme and host such as "https://www.example.jp" (a "/"
// at the end is dropped); the paths and queries of the links are fixed.

#include <QString>
#include <functional>
#include <span>

class QIcon;
class QWidget;

namespace vt {
class PopupMenu;
}

namespace basMenu {

// The registry values of the sites' addresses.
inline const QString kSiteVendor = QStringLiteral("SiteVendor");      // the program's web site
inline const QString kSiteOfficial = QStringLiteral("SiteOfficial");  // the official race-information site
inline const QString kSiteCast = QStringLiteral("SiteCast");          // the race broadcast site
inline const QString kSiteLive = QStringLiteral("SiteLive");          // the venues' shared live service
inline const QString kSiteBet = QStringLiteral("SiteBet");            // the internet betting site
// The site of venue 1..24: "SiteJyo01" .. "SiteJyo24".
QString SiteJyoValue(int intJyo);

// A site's address: the setting, or its default when the value is missing
// or empty.
QString GetSiteAddress(const QString& strValueName);
// The defaults: the program's site is "https://www.vantorel.jp", the
// official race-information site "https://www.boatrace.jp"; the broadcast,
// live, venue and betting sites default to the official site's address. While a
// venue's or the live service's site is not set, its links open the
// official site's page of the venue ("/owpc/pc/race/raceindex?jcd=nn"),
// and the broadcast site's live section its top page.
QString DefaultSiteAddress(const QString& strValueName);

// A page of a site the user may set (a venue's own, the live or the
// broadcast site): the site's address followed by `strPath` (path and
// query), or, while the site is not set, the official site's page of the
// venue, since the official site has none of those pages.
QString SitePageOrVenue(const QString& strValueName, const QString& strPath, int intJyo);

// The address of a link key (the web menu's LinkOfficial, LinkBetGuide,
// LinkCAST, LinkLiveCAST, LinkHP01..LinkHP24, LinkLive01..LinkLive24, and
// HelpSupport); "" for any other key.
QString GetLinkUrl(const QString& strKey);

// Opens an address or a path in the desktop's default application, with the
// hourglass pointer meanwhile. Where the desktop does not take it (no
// browser set), a message says so and gives the address or the path, so
// that the user can open it himself. Never raises.
void OpenUrl(const QString& strUrl);
// OpenUrl of the key's address (GetLinkUrl).
void OpenLinkUrl(const QString& strKey);

// Hands a text to the desktop to open: an absolute path as a local file or
// folder, anything else as an address. OpenUrl, the data-folder and the
// help commands use it. Returns whether the desktop took it.
bool ShellOpen(const QString& strTarget);
// Tests: the function sees each text instead of the desktop, which takes
// it, or not when `blnTaken` is false (a desktop without a browser); an
// empty function restores the desktop.
using ShellHook = std::function<void(const QString& strTarget)>;
void SetShellHook(ShellHook hook, bool blnTaken = true);

// A view's "Web情報" menu: one top item "Web情報" keyed "Web" and below it
// the view's items (a caption "-" is a separator); the views open the
// pages of the clicked item's key themselves.
struct WebMenuItem {
  const char16_t* key;
  const char16_t* caption;
};
// Adds the menu to `pmu`; returns the top item.
int BuildWebMenu(vt::PopupMenu& pmu, std::span<const WebMenuItem> items);
// Opens the items below "Web" just below the button's top-left corner.
void PopupWebMenu(vt::PopupMenu& pmu, const QWidget& button);

// A view's small window icon (the title bar of its child window).
void SetSmallIcon(QWidget* hwnd, const QIcon& hIcon);

}  // namespace basMenu
