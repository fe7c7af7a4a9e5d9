/*
 * Offers a range of registration numbers and stores it once the user has confirmed a valid choice.
 * SelectFiles clears the stored values, presets the boxes from the database and waits in exec().
 * While it waits, cmdExecute_Click checks the boxes and copies them into the members that the
 * accessors read. Closing the dialog in another way leaves those members at 0 and the result
 * false. Both methods catch their own exceptions and show them with basModule::ShowErrorMessage.
 */
#include "data/frmDownloadImage.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include "common/basFunctionCheck.h"
#include "common/basModule.h"
#include "common/globals_db.h"
#include "data/basDownload.h"
#include "platform/ui.h"
#include "platform/updown.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// The registration numbers the boxes take.
constexpr int kMinSenshuID = 1;
// Four digits, matching the length limit of the boxes. The same pair bounds the up-down controls
// and the check in cmdExecute_Click, so a five-digit limit would also need a larger setMaxLength.
constexpr int kMaxSenshuID = 7000;

}  // namespace

frmDownloadImage::frmDownloadImage(QWidget* parent) : QDialog(parent) {
  setObjectName(u"frmDownloadImage"_s);
  setWindowTitle(u"選手画像のダウンロード"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(6210), Px(3480));

  auto* imgImage = new QLabel(this);
  imgImage->setObjectName(u"imgImage"_s);
  imgImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  imgImage->setGeometry(Px(240), Px(240), Px(480), Px(480));
  auto* lblInformation = new QLabel(this);
  lblInformation->setObjectName(u"lblInformation"_s);
  lblInformation->setTextFormat(Qt::PlainText);
  lblInformation->setGeometry(Px(900), Px(180), Px(5160), Px(780));
  lblInformation->setText(
      u"[選手情報] ウィンドウに表示する選手画像を、\n公式レース情報サイトからダウンロードします。\n"
      u"※最終登録が昔の選手は画像がない場合があります"_s);

  auto* fraFile = new QGroupBox(u"ダウンロードの指定"_s, this);
  fraFile->setObjectName(u"fraFile"_s);
  fraFile->setGeometry(Px(240), Px(1080), Px(5730), Px(1500));
  auto* lblSenshuID = new QLabel(u"登録番号"_s, fraFile);
  lblSenshuID->setGeometry(Px(240), Px(390), Px(900), Px(330));
  auto box = [fraFile](const QString& name, int left) {
    auto* txt = new QLineEdit(fraFile);
    txt->setObjectName(name);
    txt->setMaxLength(4);
    txt->setAlignment(Qt::AlignRight);
    txt->setGeometry(Px(left), Px(360), Px(780), Px(330));
    return txt;
  };
  // Each control is placed flush against the right edge of its box: 1200 + 780 = 1980 for the
  // first, 2700 + 780 = 3480 for the second. The box must exist before it can be passed as the
  // buddy.
  auto updown = [fraFile](QLineEdit* buddy, const QString& name, int left) {
    auto* upd = new vt::UpDown(fraFile);
    upd->setObjectName(name);
    upd->SetBuddy(buddy);
    upd->SetRange(kMinSenshuID, kMaxSenshuID);
    upd->SetIncrement(1);
    upd->setGeometry(Px(left), Px(360), Px(255), Px(330));
    return upd;
  };
  txtFrom_ = box(u"txtFrom"_s, 1200);
  updFrom_ = updown(txtFrom_, u"updFrom"_s, 1980);
  auto* lblBetween = new QLabel(u"～"_s, fraFile);
  lblBetween->setGeometry(Px(2340), Px(390), Px(300), Px(330));
  txtTo_ = box(u"txtTo"_s, 2700);
  updTo_ = updown(txtTo_, u"updTo"_s, 3480);
  auto* lblTani = new QLabel(u"番"_s, fraFile);
  lblTani->setGeometry(Px(3840), Px(390), Px(300), Px(330));
  chkUpdateOnly_ = new QCheckBox(u"追加または更新されたファイルだけをダウンロードする"_s, fraFile);
  chkUpdateOnly_->setObjectName(u"chkUpdateOnly"_s);
  chkUpdateOnly_->setGeometry(Px(240), Px(900), Px(5280), Px(330));
  txtFrom_->installEventFilter(this);
  txtTo_->installEventFilter(this);

  cmdExecute_ = new QPushButton(u"実行"_s, this);
  cmdExecute_->setObjectName(u"cmdExecute"_s);
  cmdExecute_->setDefault(true);
  cmdExecute_->setGeometry(Px(3435), Px(2880), Px(1215), Px(375));
  cmdCancel_ = new QPushButton(u"キャンセル"_s, this);
  cmdCancel_->setObjectName(u"cmdCancel"_s);
  cmdCancel_->setGeometry(Px(4755), Px(2880), Px(1215), Px(375));
  connect(cmdExecute_, &QPushButton::clicked, this, &frmDownloadImage::cmdExecute_Click);
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmDownloadImage::SelectFiles() {
  intImageFrom_ = 0;
  intImageTo_ = 0;
  blnUpdateOnly_ = false;
  blnResult_ = false;
  try {
    // Lives only until the end of the try block, so it is gone before exec() waits for the user.
    vt::BusyCursor busy;
    const int last = basDownload::LastSenshuID(basData::RaceDatabase);
    // With no racer there is no upper end to propose. The raise goes to the catch below, which
    // returns before exec(), so the dialog stays unseen.
    if (last == 0) {
      vt::Raise(vt::ErrInput,
                u"選手画像のダウンロードを行うには、選手情報ファイルがインポートされている\r\n"
                u"必要があります。先に選手情報ファイルをインポートしてください。"_s);
    }
    txtFrom_->setText(u"1"_s);
    txtTo_->setText(QString::number(last));
    chkUpdateOnly_->setChecked(false);
  } catch (...) {
    basModule::ShowErrorMessage();
    return false;
  }
  exec();
  return blnResult_;
}

bool frmDownloadImage::eventFilter(QObject* watched, QEvent* event) {
  // A box that receives the focus has its whole text selected.
  if (event->type() == QEvent::FocusIn && (watched == txtFrom_ || watched == txtTo_)) {
    auto* box = static_cast<QLineEdit*>(watched);
    // Delayed until the event loop runs again, because the mouse press that gave the focus is
    // still to be handled and would clear the selection. With the box as receiver, the call is
    // dropped if the box is destroyed first.
    QTimer::singleShot(0, box, &QLineEdit::selectAll);
  }
  return QDialog::eventFilter(watched, event);
}

void frmDownloadImage::cmdExecute_Click() {
  try {
    // These checks come before the conversions because toInt() returns 0 for text that is not a
    // number.
    basFunction::CheckNumericText(*txtFrom_, kMinSenshuID, kMaxSenshuID);
    basFunction::CheckNumericText(*txtTo_, kMinSenshuID, kMaxSenshuID);
    const int from = txtFrom_->text().toInt();
    const int to = txtTo_->text().toInt();
    // Equal ends pass, so 4000 to 4000 means one racer, while 4001 to 4000 raises. The raise skips
    // accept(), so the dialog stays open for a correction.
    if (to < from) {
      basModule::SelectTextBox(txtFrom_);
      vt::Raise(vt::ErrInput, u"左のボックスに右の値より大きな値が入力されています。"_s);
    }
    // Stored only after every check, so a rejected entry leaves the earlier values alone. accept()
    // then ends the exec() in SelectFiles, which returns blnResult_.
    intImageFrom_ = from;
    intImageTo_ = to;
    blnUpdateOnly_ = chkUpdateOnly_->isChecked();
    blnResult_ = true;
    accept();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}
