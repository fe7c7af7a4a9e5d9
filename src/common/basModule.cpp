#include "common/basModule.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "common/frmMsgBox.h"
#include "platform/ui.h"

namespace basModule {

QString ErrorMessageText(const vt::VbError& err) {
  switch (err.Number()) {
    case vt::ErrCancel:
    case vt::ErrInput:
    case vt::ErrFailure:
    case vt::ErrEngine:
    case vt::ErrPage:
    case vt::ErrNetwork:
      return err.Description();
    default:
      return err.Description() + QStringLiteral("\r\nエラー : ") + QString::number(err.Number());
  }
}

qint32 ErrorMessageIcon(const vt::VbError& err) {
  return (err.Number() == vt::ErrCancel || err.Number() == vt::ErrInput) ? vbExclamation : vbCritical;
}

void ShowErrorMessage(const vt::VbError& err) {
  try {
    vt::RestoreCursor();
    frmMsgBox::ShowForm(ErrorMessageText(err), ErrorMessageIcon(err));
  } catch (...) {
    // The reporter has no failure path of its own.
  }
}

void ShowErrorMessage() { ShowErrorMessage(vt::CurrentError()); }

void SelectTextBox(QLineEdit* box) {
  vt::DoEvents();
  box->setSelection(0, static_cast<int>(box->text().size()));
  box->setFocus(Qt::OtherFocusReason);
  vt::DoEvents();
}

void SelectTextBox(QAbstractSpinBox* box) {
  vt::DoEvents();
  box->selectAll();
  box->setFocus(Qt::OtherFocusReason);
  vt::DoEvents();
}

void CheckFolderExists(const QString& strPath, const QString& strLabel) {
  const QFileInfo fi(strPath);
  if (strPath.isEmpty() || !fi.exists() || !fi.isDir()) {
    vt::Raise(vt::ErrFailure, strLabel + QStringLiteral("フォルダーが見つかりません。\r\n"
                                                         "[ツール] - [オプション] で設定を確認してください。"));
  }
}

void CheckReadOnly(const QString& strPath) {
  // The read-only attribute is the file's missing write permission for its
  // owner (not whether this process may write it: root may write anything).
  const QFileInfo fi(strPath);
  if (fi.exists() && !(fi.permissions() & QFileDevice::WriteOwner)) {
    vt::Raise(vt::ErrFailure, u'\'' + strPath + QStringLiteral("' は、\r\n読み取り専用に設定されています。"));
  }
}

void CloseChildForms() {
  // The views close in the order they were made, whatever order the area
  // activates them in. A view closes the views that follow it (the race
  // card its series and odds), and each closing lets events run, which
  // deletes the windows closed so far: every window is re-checked before its
  // turn.
  QList<QPointer<QMdiSubWindow>> subs;
  const auto tops = QApplication::topLevelWidgets();
  for (QWidget* top : tops) {
    const auto areas = top->findChildren<QMdiArea*>();
    for (QMdiArea* area : areas) {
      const auto list = area->subWindowList(QMdiArea::CreationOrder);
      for (QMdiSubWindow* sub : list) subs.append(sub);
    }
  }
  for (const QPointer<QMdiSubWindow>& sub : subs) {
    if (sub.isNull() || sub->isHidden()) continue;  // closed by a view closed before it
    sub->close();
    vt::DoEvents();
  }
}

}  // namespace basModule
