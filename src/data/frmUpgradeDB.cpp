#include "data/frmUpgradeDB.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include "app/common/basFunction.h"
#include "app/common/basModule.h"
#include "app/common/globals_db.h"
#include "data/dbupgrade.h"
#include "platform/ui.h"

namespace {
int Px(int twips) { return vt::TwipsToPixels(twips); }
}  // namespace

frmUpgradeDB::frmUpgradeDB(QWidget* parent, float sngVersion) : QDialog(parent), sngVersion_(sngVersion) {
  setObjectName(QStringLiteral("frmUpgradeDB"));
  setWindowTitle(QStringLiteral("データベースの更新処理中 . . ."));
  // A title bar without close, minimise and maximise buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(5520), Px(1860));

  lblInformation_ = new QLabel(this);
  lblInformation_->setObjectName(QStringLiteral("lblInformation"));
  lblInformation_->setTextFormat(Qt::PlainText);
  lblInformation_->setGeometry(Px(240), Px(180), Px(5040), Px(510));
  lblInformation_->setText(
      QStringLiteral("更新処理には数分間かかる場合があります。\nしばらくお待ちください。"));

  prgProgress_ = new QProgressBar(this);
  prgProgress_->setObjectName(QStringLiteral("prgProgress"));
  prgProgress_->setRange(0, 100);
  prgProgress_->setValue(0);
  prgProgress_->setTextVisible(false);
  prgProgress_->setGeometry(Px(240), Px(840), Px(5040), Px(300));

  lblPercent_ = new QLabel(this);
  lblPercent_->setObjectName(QStringLiteral("lblPercent"));
  lblPercent_->setTextFormat(Qt::PlainText);
  lblPercent_->setAlignment(Qt::AlignCenter);
  lblPercent_->setGeometry(Px(240), Px(1260), Px(5040), Px(300));
}

void frmUpgradeDB::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (const QScreen* screen = this->screen()) {
    QRect r = frameGeometry();
    r.moveCenter(screen->availableGeometry().center());
    move(r.topLeft());
  }
  // The steps start once the window is on screen.
  if (blnFirstActivate_) vt::WhenOnScreen(this, [this] { Form_Activate(); });
}

void frmUpgradeDB::Form_Activate() {
  if (!blnFirstActivate_) return;
  blnFirstActivate_ = false;
  try {
    dbupgrade::Upgrade(basData::RaceDatabase, sngVersion_,
                       [this](int intStage, int intStages) { PrintProgress(intStage, intStages); });
    blnSucceeded_ = true;
  } catch (...) {
    basModule::ShowErrorMessage();
  }
  blnUnload_ = true;
  done(blnSucceeded_ ? QDialog::Accepted : QDialog::Rejected);
}

void frmUpgradeDB::PrintProgress(int intStage, int intStages) {
  basFunction::ShowProgress(*lblPercent_, *prgProgress_, intStage, intStages);
}

void frmUpgradeDB::reject() {
  // Esc does not close the window.
  if (blnUnload_) QDialog::reject();
}

void frmUpgradeDB::closeEvent(QCloseEvent* event) {
  if (blnUnload_) {
    QDialog::closeEvent(event);
  } else {
    event->ignore();
  }
}

bool frmUpgradeDB::Upgrade() {
  try {
    const float sngVersion = dbupgrade::StoredVersion(basData::RaceDatabase);
    if (sngVersion == dbupgrade::CurrentVersion()) return true;
    vt::BusyCursor busy;
    frmUpgradeDB dlg(QApplication::activeWindow(), sngVersion);
    dlg.exec();
    return dlg.blnSucceeded_;
  } catch (...) {
    basModule::ShowErrorMessage();
    return false;
  }
}
