/*
 * Lets the user choose up to which month of races and which racer term old data is deleted, and
 * runs the deletion. The two rows of controls share the index 0 (races) and 1 (racers), which
 * chkDelete_Click uses to enable a row and to decide whether the execute button is available.
 * cmdExecute_Click asks for confirmation, closes the child forms, copies the controls into a
 * dbdelete::Selection and passes it on. Failures inside ShowForm or the deletion are caught here
 * and reported.
 */
#include "data/frmDBDelete.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include "common/basModule.h"
#include "common/frmMsgBox.h"
#include "common/globals_db.h"
#include "data/dbdelete.h"
#include "platform/dayserial.h"
#include "platform/ui.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// The first year of the vendor's data.
constexpr int kFirstYear = 1998;

}  // namespace

frmDBDelete::frmDBDelete(QWidget* parent) : QDialog(parent) {
  setObjectName(u"frmDBDelete"_s);
  setWindowTitle(u"不用データの削除"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(6210), Px(3360));

  auto* picInformation = new QLabel(this);
  picInformation->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  picInformation->setGeometry(Px(240), Px(240), Px(480), Px(480));
  lblInformation_ = new QLabel(this);
  lblInformation_->setObjectName(u"lblInformation"_s);
  lblInformation_->setTextFormat(Qt::PlainText);
  lblInformation_->setGeometry(Px(900), Px(180), Px(5160), Px(780));
  lblInformation_->setText(
      u"データベースから不用になった古いデータを削除します。\n削除するデータと期間を指定してください。\n"
      u"長期間削除する場合は処理完了までに時間がかかります。"_s);

  auto* fraDelete = new QGroupBox(u"削除データの指定"_s, this);
  fraDelete->setGeometry(Px(240), Px(1080), Px(5730), Px(1560));
  const QString captions[2] = {u"開催・レース情報"_s, u"選手情報"_s};
  for (int i = 0; i < 2; ++i) {
    // Row 0 lies at 390 and row 1 at 390 + 540 = 930, the same heights that are given to cboMonth_
    // and cboKi_ further down. Moving a row means changing both places.
    const int top = Px(390 + i * 540);
    const size_t k = static_cast<size_t>(i);
    chkDelete_[k] = new QCheckBox(captions[i], fraDelete);
    chkDelete_[k]->setObjectName(u"chkDelete%1"_s.arg(i));
    chkDelete_[k]->setGeometry(Px(240), top, Px(1860), Px(330));
    lblKara_[k] = new QLabel(u"～"_s, fraDelete);
    lblKara_[k]->setGeometry(Px(2160), top, Px(300), Px(330));
    cboYear_[k] = new QComboBox(fraDelete);
    cboYear_[k]->setObjectName(u"cboYear%1"_s.arg(i));
    cboYear_[k]->setGeometry(Px(2520), top, Px(1260), Px(330));
    // The number is stored as item data beside the formatted text, so cmdExecute_Click reads 1998
    // and need not parse "1998年". The list ends with the current year.
    for (int y = kFirstYear; y <= vt::Year(vt::Today()); ++y) {
      cboYear_[k]->addItem(vt::Format(y, u"0000年"_s), y);
    }
    // clicked fires on user action but not on setChecked, so a change made from code would have to
    // call chkDelete_Click itself.
    connect(chkDelete_[k], &QCheckBox::clicked, this, [this, i] { chkDelete_Click(i); });
  }
  cboMonth_ = new QComboBox(fraDelete);
  cboMonth_->setObjectName(u"cboMonth"_s);
  cboMonth_->setGeometry(Px(3900), Px(390), Px(1500), Px(330));
  for (int m = 1; m <= 12; ++m) cboMonth_->addItem(vt::Format(m, u"00月"_s), m);
  cboKi_ = new QComboBox(fraDelete);
  cboKi_->setObjectName(u"cboKi"_s);
  cboKi_->setGeometry(Px(3900), Px(930), Px(1500), Px(330));
  cboKi_->addItem(u"前期成績"_s, 1);
  cboKi_->addItem(u"後期成績"_s, 2);

  cmdExecute_ = new QPushButton(u"実行"_s, this);
  cmdExecute_->setObjectName(u"cmdExecute"_s);
  cmdExecute_->setGeometry(Px(3435), Px(2760), Px(1215), Px(375));
  cmdCancel_ = new QPushButton(u"キャンセル"_s, this);
  cmdCancel_->setObjectName(u"cmdCancel"_s);
  cmdCancel_->setGeometry(Px(4755), Px(2760), Px(1215), Px(375));
  connect(cmdExecute_, &QPushButton::clicked, this, &frmDBDelete::cmdExecute_Click);
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);

  // Brings the controls into line with the boxes, which start cleared: both rows and the execute
  // button are disabled. The advice about racer data does not appear, as it needs a ticked box.
  for (int i = 0; i < 2; ++i) chkDelete_Click(i);
}

void frmDBDelete::ShowForm(QWidget* parent) {
  try {
    frmDBDelete dlg(parent);
    dlg.exec();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmDBDelete::chkDelete_Click(int intIndex) {
  const size_t k = static_cast<size_t>(intIndex);
  const bool on = chkDelete_[k]->isChecked();
  lblKara_[k]->setEnabled(on);
  cboYear_[k]->setEnabled(on);
  (intIndex == 0 ? cboMonth_ : cboKi_)->setEnabled(on);
  // Depends on both boxes, not just the one clicked: clearing races while racers stay ticked
  // leaves the button enabled. Thus a selection with neither kind cannot be started.
  cmdExecute_->setEnabled(chkDelete_[0]->isChecked() || chkDelete_[1]->isChecked());
  if (intIndex == 1 && on) {
    frmMsgBox::ShowForm(
        u"選手情報のデータベースに占める割合は小さいので、削除せずに残しておくことをお勧めします。\r\n"
        u"データベースのファイル サイズを小さくしたい場合は、開催, レース情報の削除が有効です。"_s,
        vbInformation);
  }
}

void frmDBDelete::cmdExecute_Click() {
  // Blocks a second start or a cancel during the question and the deletion; declining restores
  // both buttons and leaves the choices as they were.
  cmdExecute_->setEnabled(false);
  cmdCancel_->setEnabled(false);
  if (frmMsgBox::ShowForm(u"データの削除を実行してもよろしいですか？"_s, vbOKCancel | vbExclamation) !=
      vbOK) {
    cmdExecute_->setEnabled(true);
    cmdCancel_->setEnabled(true);
    return;
  }
  try {
    vt::SetBusyCursor();
    lblInformation_->setText(
        u"データベースから指定されたデータを削除しています。\n処理が完了するまで、しばらくお待ちください。"_s);
    // Gives the new text a chance to be drawn before the deletion occupies this thread.
    vt::DoEvents();
    basModule::CloseChildForms();

    // Year, month and term are copied even for a cleared box, so the two flags are what tells
    // whether a kind was chosen. Ticking only races with 2003年 and 04月 gives blnRace true, 2003
    // and 4, with blnSenshu false.
    dbdelete::Selection sel;
    sel.blnRace = chkDelete_[0]->isChecked();
    sel.intRaceYear = cboYear_[0]->currentData().toInt();
    sel.intRaceMonth = cboMonth_->currentData().toInt();
    sel.blnSenshu = chkDelete_[1]->isChecked();
    sel.intSenshuYear = cboYear_[1]->currentData().toInt();
    sel.intSenshuKi = cboKi_->currentData().toInt();
    dbdelete::DeleteOldData(basData::RaceDatabase, sel);

    // The window goes away before the closing message, so its "please wait" text is not left
    // standing behind it.
    hide();
    vt::RestoreCursor();
    frmMsgBox::ShowForm(
        u"データの削除が完了しました。ファイル サイズを小さくするには、\r\n"
        u"[データベースの最適化] を実行してください。"_s,
        vbInformation);
    accept();
  } catch (...) {
    basModule::ShowErrorMessage();
    reject();
  }
}
