/*
 * Passes pages and files to the desktop and builds the views' web menu. A link key becomes an
 * address, OpenUrl hands it to ShellOpen, and a refusal ends in a message. While a hook is set,
 * ShellOpen calls it instead of the desktop and returns the answer stored with it.
 */
#include "common/basMenu.h"

#include <QDesktopServices>
#include <QIcon>
#include <QMdiSubWindow>
#include <QUrl>
#include <QWidget>

#include "common/frmMsgBox.h"
#include "platform/popupmenu.h"
#include "platform/ui.h"

namespace basMenu {

namespace {

ShellHook g_shellHook;
bool g_shellTakes = true;

}  // namespace

bool ShellOpen(const QString& strTarget) {
  if (g_shellHook) {
    g_shellHook(strTarget);
    return g_shellTakes;
  }
  // Refused here, so that an unknown link key, whose address is "", ends in OpenUrl's message.
  if (strTarget.isEmpty()) return false;
  const QUrl url = strTarget.startsWith(u'/') ? QUrl::fromLocalFile(strTarget) : QUrl(strTarget);
  return QDesktopServices::openUrl(url);
}

void SetShellHook(ShellHook hook, bool blnTaken) {
  g_shellHook = std::move(hook);
  g_shellTakes = blnTaken;
}

void OpenUrl(const QString& strUrl) {
  bool taken = false;
  {
    // The inner block ends the hourglass before the message opens.
    vt::BusyCursor busy;
    taken = ShellOpen(strUrl);
  }
  if (!taken) {
    frmMsgBox::ShowForm(
        QStringLiteral("ページを開けませんでした。ブラウザーが設定されているか確認してください。"
                       "\r\n\r\n") +
            strUrl,
        vbExclamation);
  }
}

void OpenLinkUrl(const QString& strKey) { OpenUrl(GetLinkUrl(strKey)); }

int BuildWebMenu(vt::PopupMenu& pmu, std::span<const WebMenuItem> items) {
  const int web = pmu.AddItem(QStringLiteral("Web情報"), 0, -1, QStringLiteral("Web"));
  for (const WebMenuItem& item : items) {
    pmu.AddItem(QString::fromUtf16(item.caption), web, -1, QString::fromUtf16(item.key));
  }
  return web;
}

void PopupWebMenu(vt::PopupMenu& pmu, const QWidget& button) {
  // The top item is found by its key, so BuildWebMenu must have filled this menu before. A y equal
  // to the height is the first row below the button.
  pmu.Popup(pmu.IndexOf(QStringLiteral("Web")), button.mapToGlobal(QPoint(0, button.height())));
}

void SetSmallIcon(QWidget* hwnd, const QIcon& hIcon) {
  if (hwnd == nullptr) return;
  hwnd->setWindowIcon(hIcon);
  // A view's title bar is that of its child window.
  for (QWidget* w = hwnd->parentWidget(); w != nullptr; w = w->parentWidget()) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
      sub->setWindowIcon(hIcon);
      break;
    }
  }
}

}  // namespace basMenu
