#include "app/mdiMain.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QScreen>
#include <QStatusBar>

#include "app/common/basModule.h"
#include "app/common/globals.h"
#include "app/common/globals_db.h"
#include "prediction/TheoryIni.h"
#include "prediction/YosoSettings.h"

namespace {
mdiMain* g_instance = nullptr;
}  // namespace

mdiMain::mdiMain() {
  g_instance = this;
  setObjectName(QStringLiteral("mdiMain"));
  setWindowTitle(QStringLiteral("Vantorel"));
  setAttribute(Qt::WA_DeleteOnClose);

  mdiArea_ = new QMdiArea(this);
  mdiArea_->setObjectName(QStringLiteral("mdiArea"));
  setCentralWidget(mdiArea_);

  statusBar()->setObjectName(QStringLiteral("sbrStatusBar"));
  lblPanel1_ = new QLabel(QStringLiteral("  [F1] キー ： ヘルプ表示"), this);
  lblPanel1_->setObjectName(QStringLiteral("lblPanel1"));
  lblPanel2_ = new QLabel(this);
  lblPanel2_->setObjectName(QStringLiteral("lblPanel2"));
  statusBar()->addWidget(lblPanel1_, 1);
  statusBar()->addWidget(lblPanel2_, 1);

  // At first centred at 80 % of the screen.
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    QRect r(0, 0, area.width() * 8 / 10, area.height() * 8 / 10);
    r.moveCenter(area.center());
    setGeometry(r);
  }

  SelectYosoMode(-1);
  SelectYosoMode(basData::intDefaultMode - 1);
  PrintStatusBar();
}

mdiMain::~mdiMain() {
  if (g_instance == this) g_instance = nullptr;
}

mdiMain* mdiMain::Instance() { return g_instance; }

void mdiMain::PrintStatusBar() {
  lblPanel2_->setText(basData::lngUseDatabase == 2 ? QStringLiteral("前夜版データベース")
                                                   : QStringLiteral("通常データベース"));
}

void mdiMain::SelectYosoMode(int intPosition) {
  using namespace basData;
  // A position beyond the two methods selects nothing.
  const qint16 mode = intPosition == 0 || intPosition == 1 ? static_cast<qint16>(intPosition + 1) : 0;
  const qint16 old = intYosoMode;
  intYosoMode = mode;
  if (mode == old) return;
  if (mode == 1) {
    intYosoIndicator = intDefaultIndicator >= 1 && intDefaultIndicator <= 3 ? intDefaultIndicator : 0;
    intYosoTheory = 0;
  } else if (mode == 2) {
    intYosoIndicator = 0;
    intYosoTheory = 1;
  }
}

void mdiMain::closeEvent(QCloseEvent* event) {
  // Each step runs even when the one before failed; a file that cannot be
  // written keeps what it held.
  try {
    basModule::SaveTheoryIni();
  } catch (...) {
  }
  try {
    basModule::SaveRegistrySettings();
  } catch (...) {
  }
  mdiArea_->closeAllSubWindows();
  try {
    basData::RaceDatabase.Close();
  } catch (...) {
  }
  basData::RaceDatabase = vt::Database();
  basData::RaceWorkspace = vt::Workspace();
  event->accept();
}
