/*
 * Compares the stored data version of the open race database with the current one and, when they
 * differ, runs the upgrade in a modal progress window. Upgrade reads the version once and hands it
 * to the window, whose Execute passes it on to dbupgrade. Progress comes back through a callback
 * as a stage and a stage count, which update the bar and the label together.
 */
#include "data/frmUpgradeDB.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/globals_db.h"
#include "data/dbupgrade.h"
#include "platform/ui.h"

namespace {
using vt::Px;
}  // namespace

frmUpgradeDB::frmUpgradeDB(QWidget* parent, float sngVersion) : JobWindow(parent), sngVersion_(sngVersion) {
  setObjectName(QStringLiteral("frmUpgradeDB"));
  setWindowTitle(QStringLiteral("データベースの更新処理中 . . ."));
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
  // The bar's own text is off because lblPercent_ below it carries the progress text.
  prgProgress_->setTextVisible(false);
  prgProgress_->setGeometry(Px(240), Px(840), Px(5040), Px(300));

  lblPercent_ = new QLabel(this);
  lblPercent_->setObjectName(QStringLiteral("lblPercent"));
  lblPercent_->setTextFormat(Qt::PlainText);
  lblPercent_->setAlignment(Qt::AlignCenter);
  lblPercent_->setGeometry(Px(240), Px(1260), Px(5040), Px(300));
}

void frmUpgradeDB::Execute() {
  dbupgrade::Upgrade(basData::RaceDatabase, sngVersion_,
                     [this](int intStage, int intStages) { PrintProgress(intStage, intStages); });
}

void frmUpgradeDB::PrintProgress(int intStage, int intStages) {
  basFunction::ShowProgress(*lblPercent_, *prgProgress_, intStage, intStages);
}

bool frmUpgradeDB::Upgrade() {
  try {
    const float sngVersion = dbupgrade::StoredVersion(basData::RaceDatabase);
    // Only an exact match skips the work; any other stored version goes on to the upgrade.
    if (sngVersion == dbupgrade::CurrentVersion()) return true;
    // Set after the version check, so an up-to-date database causes no change of pointer.
    vt::BusyCursor busy;
    frmUpgradeDB dlg(QApplication::activeWindow(), sngVersion);
    dlg.exec();
    return dlg.Succeeded();
  } catch (...) {
    basModule::ShowErrorMessage();
    return false;
  }
}
