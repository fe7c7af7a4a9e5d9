/*
 * Runs an owner's long job inside a modal dialog and shows how far it has got. ShowForm builds the
 * dialog and enters exec; RunJob calls the owner's Execute, which calls back into ShowStep,
 * ShowCounter and PrintProgress and polls Cancel. The bar, the percentage and the stop button
 * start hidden and appear with ShowCounter. The job does not return to the event loop between
 * updates, so changed labels are repainted directly.
 */
#include "common/frmProgress.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include "common/basFunction.h"
#include "common/basFunctionDisplay.h"
#include "common/basModule.h"
#include "platform/ui.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// PrintProgress shows at most this often (the last race always).
constexpr int kShowIntervalMs = 40;

}  // namespace

frmProgress::frmProgress(QWidget* parent, ProgressOwner& frmOwner) : vt::JobDialog(parent), owner_(frmOwner) {
  setObjectName(u"frmProgress"_s);
  setWindowTitle(owner_.ProgressCaption());
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(5355), Px(1650));

  imgImage_ = new QLabel(this);
  imgImage_->setObjectName(u"imgImage"_s);
  imgImage_->setScaledContents(true);
  imgImage_->setPixmap(style()->standardIcon(QStyle::SP_FileDialogContentsView).pixmap(32, 32));
  imgImage_->setGeometry(Px(240), Px(430), Px(480), Px(480));

  lblCurrent_ = new QLabel(this);
  lblCurrent_->setObjectName(u"lblCurrent"_s);
  lblCurrent_->setTextFormat(Qt::PlainText);
  lblCurrent_->setGeometry(Px(980), Px(250), Px(4200), Px(255));

  prgProgress_ = new QProgressBar(this);
  prgProgress_->setObjectName(u"prgProgress"_s);
  prgProgress_->setRange(0, 100);
  prgProgress_->setValue(0);
  prgProgress_->setTextVisible(false);
  prgProgress_->setGeometry(Px(960), Px(550), Px(4200), Px(255));
  prgProgress_->hide();

  lblPercent_ = new QLabel(this);
  lblPercent_->setObjectName(u"lblPercent"_s);
  lblPercent_->setTextFormat(Qt::PlainText);
  lblPercent_->setGeometry(Px(980), Px(865), Px(2400), Px(255));
  lblPercent_->hide();

  cmdStop_ = new QPushButton(u"中止"_s, this);
  cmdStop_->setObjectName(u"cmdStop"_s);
  cmdStop_->setAutoDefault(false);
  QFont stopFont = font();
  stopFont.setPointSizeF(9.75);
  cmdStop_->setFont(stopFont);
  cmdStop_->setGeometry(Px(3610), Px(1100), Px(1350), Px(375));
  cmdStop_->hide();
  connect(cmdStop_, &QPushButton::clicked, this, &frmProgress::cmdStop_Click);
}

void frmProgress::ShowForm(ProgressOwner& frmOwner) {
  try {
    frmProgress dlg(frmOwner.OwnerWindow(), frmOwner);
    dlg.exec();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

// Success and failure both end in EndJob with the same code. They differ only in blnCancel_, which
// is set after the message about a caught exception has been shown.
void frmProgress::RunJob() {
  blnCancel_ = false;
  try {
    owner_.Execute(*this);
  } catch (...) {
    basModule::ShowErrorMessage();
    blnCancel_ = true;
  }
  EndJob(QDialog::Accepted);
}

void frmProgress::PrintProgress(qint32 lngRaceID, qint32 lngValue, qint32 lngTotal) {
  // shown_ is not valid before the first call, so that call always shows. Later, race 7 of 100
  // arriving 25 ms after the last update returns here, while race 100 of 100 is shown however soon
  // it comes.
  if (shown_.isValid() && shown_.elapsed() < kShowIntervalMs && lngValue < lngTotal) return;
  shown_.start();
  lblCurrent_->setText(basFunction::FormatRaceID(lngRaceID));
  lblCurrent_->repaint();
  basFunction::ShowProgress(*lblPercent_, *prgProgress_, lngValue, lngTotal);
}

void frmProgress::ShowStep(const QString& strText) {
  lblCurrent_->move(lblCurrent_->x(), Px(540));
  lblCurrent_->setText(strText);
  lblCurrent_->repaint();
}

void frmProgress::ShowCounter() {
  lblCurrent_->clear();
  lblCurrent_->move(lblCurrent_->x(), Px(270));
  prgProgress_->show();
  lblPercent_->show();
  cmdStop_->show();
  repaint();
}

void frmProgress::cmdStop_Click() {
  blnCancel_ = true;
  // One request is enough: blnCancel_ goes back to false only when RunJob starts.
  cmdStop_->setEnabled(false);
}

// Takes the path of the button, so this request also sets blnCancel_ and disables "中止".
void frmProgress::StopRequested() { cmdStop_Click(); }

void frmProgress::keyPressEvent(QKeyEvent* event) {
  // Esc is the key of "中止": nothing while the button is not shown.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && cmdStop_->isHidden()) {
    event->accept();
    return;
  }
  vt::JobDialog::keyPressEvent(event);
}
