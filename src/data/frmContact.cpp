/*
 * Runs one contact with the server inside a modal window. Contact builds the dialog on the stack,
 * exec holds it there while RunJob works through job_, and the notice text is taken from the job
 * before the dialog goes out of scope. StartupContact is the same run behind an option, with the
 * failure text caught in a local string.
 */
#include "data/frmContact.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "common/basModule.h"
#include "common/globals.h"
#include "data/frmInformation.h"
#include "data/uploadstatus.h"
#include "platform/ui.h"
#include "platform/vberror.h"

namespace {
using vt::Px;
}  // namespace

frmContact::frmContact(QWidget* parent, bool blnData, bool blnInfo, QString* strFailure)
    : vt::JobDialog(parent), job_(blnData, blnInfo), strFailure_(strFailure) {
  setObjectName(QStringLiteral("frmContact"));
  setWindowTitle(QStringLiteral("アクセス実行中 . . ."));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(4920), Px(1395));

  lblTask_ = new QLabel(this);
  lblTask_->setObjectName(QStringLiteral("lblTask"));
  lblTask_->setTextFormat(Qt::PlainText);
  lblTask_->setGeometry(Px(240), Px(240), Px(4440), Px(300));

  cmdStop_ = new QPushButton(QStringLiteral("中止"), this);
  cmdStop_->setObjectName(QStringLiteral("cmdStop"));
  cmdStop_->setAutoDefault(false);
  cmdStop_->setGeometry(Px(3480), Px(780), Px(1215), Px(375));
  connect(cmdStop_, &QPushButton::clicked, this, &frmContact::cmdStop_Click);
}

void frmContact::RunJob() {
  try {
    job_.RunContact([this](const QString& strTask) {
      lblTask_->setText(strTask);
      // setText only schedules a paint, which would wait for the event loop while the job is
      // running; repaint draws the new step at once.
      lblTask_->repaint();
    });
  } catch (...) {
    // The exception ends here on both branches, so EndJob below is reached after a failure too.
    if (strFailure_ != nullptr) {
      *strFailure_ = vt::CurrentError().Description();
    } else {
      basModule::ShowErrorMessage();
    }
  }
  EndJob(QDialog::Accepted);
}

void frmContact::cmdStop_Click() {
  // The disabled button doubles as the mark that a stop was asked for: StopRequested tests it, so
  // job_.Stop runs once at most.
  cmdStop_->setEnabled(false);
  job_.Stop();
}

void frmContact::StopRequested() {
  if (cmdStop_->isEnabled()) cmdStop_Click();
}

void frmContact::Contact(bool blnData, bool blnInfo, QString* strFailure) {
  vt::SetBusyCursor();
  QString strInfo;
  try {
    frmContact dlg(QApplication::activeWindow(), blnData, blnInfo, strFailure);
    dlg.exec();
    // Not reached when the lines above throw: strInfo then stays empty, and the notices window
    // still opens with it if blnInfo is set.
    strInfo = dlg.job_.InfoText();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
  vt::DoEvents();
  if (blnInfo) frmInformation::ShowForm(strInfo, false);
  vt::RestoreCursor();
}

namespace basModule {

void StartupContact() {
  basData::ClearUploadRanges();
  if (basData::intCheckServer != 1) return;
  // A failure is kept here, not shown.
  QString failure;
  frmContact::Contact(true, true, &failure);
}

}  // namespace basModule
