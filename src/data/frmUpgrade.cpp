/*
 * Shows a window while the data folder is moved, then points the settings at the new place.
 * Upgrade gets both folders and opens the window modally, and Execute does the work as the job of
 * the JobWindow base. The settings are changed only after the move has returned, so a move that
 * fails leaves them as they were. Files left behind because the new folder holds newer ones lead
 * to a warning, not to a failure.
 */
#include "data/frmUpgrade.h"

#include <QApplication>
#include <QLabel>

#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/frmMsgBox.h"
#include "data/datafoldermove.h"
#include "platform/ui.h"

namespace {

using vt::Px;

// Positions and sizes are given in the units that Px converts. A null `name` is for fixed captions
// that need no object name; the parent widget owns the label.
QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, int width, int height,
                  const QString& text = QString()) {
  auto* label = new QLabel(text, parent);
  if (name != nullptr) label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(Px(left), Px(top), Px(width), Px(height));
  return label;
}

// A folder as the labels show it: without its last "/".
QString Shown(const QString& folder) { return folder.endsWith(u'/') ? folder.chopped(1) : folder; }

}  // namespace

frmUpgrade::frmUpgrade(QWidget* parent, const QString& strOld, const QString& strNew)
    : JobWindow(parent), strOld_(strOld), strNew_(strNew) {
  setObjectName(QStringLiteral("frmUpgrade"));
  setWindowTitle(QStringLiteral("旧バージョンからの更新処理中 . . ."));
  setFixedSize(Px(7200), Px(2280));

  lblInformation_ =
      MakeLabel(this, "lblInformation", 240, 180, 6720, 510,
                QStringLiteral("バージョン '3.00' から既定データ フォルダーの場所が変更されました。\n"
                               "新しい場所にファイルを移動しています。しばらくお待ちください。"));
  MakeLabel(this, nullptr, 240, 900, 1200, 300, QStringLiteral("旧フォルダ"));
  MakeLabel(this, nullptr, 240, 1260, 1200, 300, QStringLiteral("新フォルダ"));
  MakeLabel(this, nullptr, 240, 1620, 1200, 300, QStringLiteral("移動ファイル"));
  // Shown shortens the folder for display only; strOld_ and strNew_ keep the paths as passed in
  // for the move.
  lblFolderOld_ =
      MakeLabel(this, "lblFolderOld", 1440, 900, 5520, 300, QStringLiteral(":  ") + Shown(strOld));
  lblFolderNew_ =
      MakeLabel(this, "lblFolderNew", 1440, 1260, 5520, 300, QStringLiteral(":  ") + Shown(strNew));
  lblMoveFile_ = MakeLabel(this, "lblMoveFile", 1440, 1620, 5520, 300, QStringLiteral(":  "));
}

void frmUpgrade::Execute() {
  QStringList kept;
  datafoldermove::MoveDataFolder(
      strOld_, strNew_,
      [this](const QString& strText) {
        lblMoveFile_->setText(strText);
        // setText alone only schedules a repaint, which would wait for the event loop; repaint
        // draws the name at once, while the move is still busy.
        lblMoveFile_->repaint();
      },
      &kept);
  datafoldermove::UpdateSettings(strOld_, strNew_);
  // The machine-wide mark of the old installation is not written: that
  // store is the system's and read-only here. The per-user `Version`
  // written with the settings keeps the move from running again.
  if (!kept.isEmpty()) {
    frmMsgBox::ShowForm(QStringLiteral("新しいフォルダーに更新日時のより新しいファイルがあるため、"
                                       "次のファイルは移動しないで旧フォルダーに残しました。\r\n\r\n") +
                            kept.join(QStringLiteral("\r\n")),
                        vbExclamation);
  }
}

// The folders are worked out inside the try, so a failure before the window opens also ends in a
// message and false. The result comes from Succeeded, not from the return value of exec.
bool frmUpgrade::Upgrade() {
  try {
    vt::BusyCursor busy;
    frmUpgrade dlg(QApplication::activeWindow(), datafoldermove::OldDataFolder(),
                   basFunction::GetDefaultDataFolder());
    dlg.exec();
    return dlg.Succeeded();
  } catch (...) {
    basModule::ShowErrorMessage();
    return false;
  }
}
