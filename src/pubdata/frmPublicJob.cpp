/*
 * Draws the progress window shared by the public data's jobs and keeps it alive while a job runs
 * on the same thread. The job calls ShowStep at each step and StopAsked in between; both run
 * pending window events, and that is the only way a click on the stop button gets through. The
 * click sets blnCancel_, which StopAsked hands back, so stopping is a request that the job itself
 * has to honour. events_ is shared by both calls and limits how often StopAsked runs events.
 */
#include "pubdata/frmPublicJob.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "common/basFunctionDisplay.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "platform/ui.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// Pending window events run at most this often while the job works (the
// race writer asks for a cancel with every race).
constexpr int kEventIntervalMs = 20;

}  // namespace

frmPublicJob::frmPublicJob(QWidget* parent, const QString& strName, const QString& strTitle,
                           QStyle::StandardPixmap picture, const QString& strFirstStep, int intHeightTwips)
    : vt::JobDialog(parent) {
  setObjectName(strName);
  setWindowTitle(strTitle);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(6360), Px(intHeightTwips));

  auto* pic = new QLabel(this);
  pic->setObjectName(u"picJob"_s);
  pic->setPixmap(style()->standardIcon(picture).pixmap(32, 32));
  pic->setGeometry(Px(240), Px(240), Px(480), Px(480));
  lblCurrent_ = new QLabel(strFirstStep, this);
  lblCurrent_->setObjectName(u"lblCurrent"_s);
  lblCurrent_->setTextFormat(Qt::PlainText);
  lblCurrent_->setGeometry(Px(960), Px(240), Px(5160), Px(300));
  prgProgress_ = new QProgressBar(this);
  prgProgress_->setObjectName(u"prgProgress"_s);
  prgProgress_->setRange(0, 100);
  prgProgress_->setValue(0);
  prgProgress_->setTextVisible(false);
  prgProgress_->setGeometry(Px(960), Px(570), Px(3480), Px(255));
  lblPercent_ = new QLabel(this);
  lblPercent_->setObjectName(u"lblPercent"_s);
  lblPercent_->setTextFormat(Qt::PlainText);
  lblPercent_->setGeometry(Px(4560), Px(540), Px(1560), Px(300));

  cmdStop_ = new QPushButton(u"中止"_s, this);
  cmdStop_->setObjectName(u"cmdStop"_s);
  // Without this, Enter could press the stop button as a dialog's automatic default.
  cmdStop_->setAutoDefault(false);
  // The button hangs from the bottom edge: a height of 1800 puts its top at 1200 and its lower
  // edge at 1575, which leaves 225.
  cmdStop_->setGeometry(Px(4905), Px(intHeightTwips - 600), Px(1215), Px(375));
  connect(cmdStop_, &QPushButton::clicked, this, &frmPublicJob::cmdStop_Click);
}

bool frmPublicJob::RefuseEveEdition() {
  if (basData::lngUseDatabase != 2) return false;
  frmMsgBox::ShowForm(
      u"'前夜版データベース' の使用中は、公式データを取り込めません。\r\n"
      u"'通常データベース' に切り換えてから実行してください。"_s,
      vbOKOnly | vbExclamation);
  return true;
}

QLabel* frmPublicJob::AddInformation(QDialog* dialog, const QString& strText, int intHeightTwips) {
  auto* picInformation = new QLabel(dialog);
  picInformation->setObjectName(u"picInformation"_s);
  picInformation->setPixmap(dialog->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  picInformation->setGeometry(Px(240), Px(240), Px(480), Px(480));
  auto* label = new QLabel(dialog);
  label->setObjectName(u"lblInformation"_s);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setText(strText);
  label->setGeometry(Px(900), Px(240), Px(6000), Px(intHeightTwips));
  vt::WidenToText(label);
  return label;
}

void frmPublicJob::cmdStop_Click() {
  // The flag comes first, so a Stopping override already sees the stop as asked for. The disabled
  // button doubles as the mark that the request was made.
  blnCancel_ = true;
  cmdStop_->setEnabled(false);
  Stopping();
}

void frmPublicJob::StopRequested() {
  // Esc or the close box after a first request does nothing, so Stopping runs once.
  if (cmdStop_->isEnabled()) cmdStop_Click();
}

void frmPublicJob::ShowStep(const QString& strText, int intDone, int intTotal) {
  lblCurrent_->setText(strText);
  lblCurrent_->repaint();
  basFunction::ShowProgress(*lblPercent_, *prgProgress_, intDone, intTotal);
  vt::DoEvents();
  // Events have just run, so the interval starts anew and a StopAsked right after this does not
  // run them again.
  events_.start();
}

bool frmPublicJob::StopAsked() {
  // The timer is invalid until events first ran, so the first call runs them at once. Later, a
  // call 5 ms after the last run only reads the flag, while one after 25 ms runs events first; the
  // flag is read last, so a click handled just now already counts.
  if (!events_.isValid() || events_.elapsed() >= kEventIntervalMs) {
    vt::DoEvents();
    events_.start();
  }
  return blnCancel_;
}
