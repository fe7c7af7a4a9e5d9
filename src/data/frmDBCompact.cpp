/*
 * Asks for confirmation, then runs the compaction of the database in use inside a small modal
 * window. ShowForm builds the dialog on the stack and exec() keeps it open until a handler ends
 * it; the work itself happens in cmdExecute_Click, on the same thread. That handler closes the
 * child forms before it calls dbcompact, and ends the dialog itself, whether the work succeeds or
 * fails.
 */
#include "data/frmDBCompact.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "common/basModule.h"
#include "common/frmMsgBox.h"
#include "data/dbcompact.h"
#include "data/opendatabase.h"
#include "platform/ui.h"

using namespace Qt::StringLiterals;

namespace {
using vt::Px;
}  // namespace

frmDBCompact::frmDBCompact(QWidget* parent) : QDialog(parent) {
  setObjectName(u"frmDBCompact"_s);
  setWindowTitle(u"データベースの最適化"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(6210), Px(2520));

  auto* picInformation = new QLabel(this);
  picInformation->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(32, 32));
  picInformation->setGeometry(Px(240), Px(240), Px(480), Px(480));
  const QString texts[2] = {
      u"データベース ファイルのデータを再配置して最適化を行います。\n"
      u"(処理速度の向上やファイル サイズの減少が期待できます。)\n"
      u"ご使用の環境によっては、処理完了までに１０分以上かかる\n"
      u"場合がありますので、ご注意ください。"_s,
      u"データベース ファイルを最適化しています。\n処理が完了するまでしばらくお待ちください。"_s,
  };
  // Both texts get the same rectangle, so just one may be visible at a time: the second stays
  // hidden until cmdExecute_Click swaps them.
  for (size_t i = 0; i < lblInformation_.size(); ++i) {
    lblInformation_[i] = new QLabel(texts[i], this);
    lblInformation_[i]->setObjectName(u"lblInformation%1"_s.arg(i));
    lblInformation_[i]->setTextFormat(Qt::PlainText);
    lblInformation_[i]->setGeometry(Px(900), Px(180), Px(5160), Px(1200));
    lblInformation_[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    vt::WidenToText(lblInformation_[i]);
  }
  lblInformation_[1]->hide();

  cmdExecute_ = new QPushButton(u"実行"_s, this);
  cmdExecute_->setObjectName(u"cmdExecute"_s);
  cmdExecute_->setDefault(true);
  cmdExecute_->setGeometry(Px(3435), Px(1920), Px(1215), Px(375));
  cmdCancel_ = new QPushButton(u"キャンセル"_s, this);
  cmdCancel_->setObjectName(u"cmdCancel"_s);
  cmdCancel_->setGeometry(Px(4755), Px(1920), Px(1215), Px(375));
  connect(cmdExecute_, &QPushButton::clicked, this, &frmDBCompact::cmdExecute_Click);
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void frmDBCompact::ShowForm(QWidget* parent) {
  try {
    frmDBCompact dlg(parent);
    dlg.exec();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmDBCompact::cmdExecute_Click() {
  // Both buttons are off while the question is open and while the work runs. They come back on
  // only if the user declines, because the other paths close the dialog.
  cmdExecute_->setEnabled(false);
  cmdCancel_->setEnabled(false);
  if (frmMsgBox::ShowForm(u"データベースの最適化を実行してもよろしいですか？"_s,
                          vbOKCancel | vbExclamation) != vbOK) {
    cmdExecute_->setEnabled(true);
    cmdCancel_->setEnabled(true);
    return;
  }
  try {
    vt::SetBusyCursor();
    lblInformation_[0]->hide();
    lblInformation_[1]->show();
    // Paints the waiting text at once, since the calls below run before control returns to the
    // event loop.
    repaint();
    basModule::CloseChildForms();
    dbcompact::CompactDatabaseInUse();
    hide();
    vt::RestoreCursor();
    frmMsgBox::ShowForm(u"データベースの最適化処理が完了しました。"_s, vbInformation);
    accept();
  } catch (const basModule::DatabaseLost& lost) {
    reject();
    basModule::EndWithoutDatabase(lost);
  } catch (...) {
    basModule::ShowErrorMessage();
    reject();
  }
}
