/*
 * Shows one message in a fixed-size modal box and returns the code of the chosen button. ShowForm
 * first offers the request to the hook; if none is set, it builds the dialog on the stack, lets
 * Layout size it and preset the result, and then enters exec. The button handlers work from what
 * Layout stored, so Layout has to run before exec. A static initialiser also registers ShowForm as
 * the receiver of basModule's messages.
 */
#include "common/frmMsgBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "platform/ui.h"

namespace {
// The hook lives in a function-local static, which is built on first use and so exists even for a
// call made during static initialisation.
frmMsgBox::Hook& MessageHook() {
  static frmMsgBox::Hook h;
  return h;
}
int px(int twips) { return vt::TwipsToPixels(twips); }
}  // namespace

void frmMsgBox::SetHook(Hook h) { MessageHook() = std::move(h); }

frmMsgBox::frmMsgBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
  setObjectName(QStringLiteral("frmMsgBox"));
  setFont(vt::DialogFont());
  setModal(true);

  picArea_ = new QWidget(this);
  picArea_->setObjectName(QStringLiteral("picArea"));
  picArea_->setAutoFillBackground(true);
  QPalette pal = picArea_->palette();
  pal.setColor(QPalette::Window, Qt::white);
  picArea_->setPalette(pal);

  lblMessage_ = new QLabel(picArea_);
  lblMessage_->setObjectName(QStringLiteral("lblMessage"));
  lblMessage_->setTextFormat(Qt::PlainText);
  lblMessage_->setWordWrap(true);
  lblMessage_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  imgImage_ = new QLabel(picArea_);
  imgImage_->setObjectName(QStringLiteral("imgImage"));
  imgImage_->setGeometry(px(340), px(340), 32, 32);
  imgImage_->hide();

  cmdOK_ = new QPushButton(this);
  cmdOK_->setObjectName(QStringLiteral("cmdOK"));
  cmdOK_->setDefault(true);
  cmdOK_->setAutoDefault(true);
  cmdCancel_ = new QPushButton(this);
  cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel_->setAutoDefault(false);

  // The same button serves as OK and as Yes, so its result depends on the code that Layout kept in
  // buttons_.
  connect(cmdOK_, &QPushButton::clicked, this, [this] {
    result_ = (buttons_ & 15) == vbYesNo ? vbYes : vbOK;
    accept();
  });
  connect(cmdCancel_, &QPushButton::clicked, this, [this] { reject(); });
}

void frmMsgBox::Layout(const QString& message, qint32 buttons, const QString& title) {
  buttons_ = buttons;
  setWindowTitle(title.isEmpty() ? QStringLiteral("Vantorel") : title);

  // Measure the text: height of all its lines, width of the widest.
  const QFontMetrics fm(font());
  QString text = message;
  // Without this, each line split at the line feed would keep a carriage return and be measured
  // with it.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QStringList lines = text.split(u'\n');
  int w = 0;
  for (const QString& line : lines) w = std::max(w, fm.horizontalAdvance(line));
  int h = text.isEmpty() ? 0 : static_cast<int>(lines.size()) * fm.lineSpacing();
  int W = vt::PixelsToTwips(w);
  int H = vt::PixelsToTwips(h);

  // Has to come before the minimum below, after which H is at least 500 and the test could no
  // longer hold. A text 240 twips high starts at 480, one of 720 twips at 360.
  msgTop_ = H < 300 ? 480 : 360;
  H = std::max(H, 500);
  W = std::clamp(W, 2500, 12000);
  innerW_ = W + 1400;
  innerH_ = H + 1400;
  setFixedSize(px(innerW_), px(innerH_));

  // The lowest 715 twips are the button strip. With H = 500 the window is 1900 high, the white
  // area 1185, and the buttons run from 1355 to 1730.
  const int areaW = innerW_, areaH = innerH_ - 715;
  picArea_->setGeometry(0, 0, px(areaW), px(areaH));
  lblMessage_->setGeometry(px(1000), px(msgTop_), px(areaW - 1000), px(areaH - 360));
  lblMessage_->setText(text);

  iconIndex_ = 0;
  QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
  switch (buttons & 240) {
    case vbCritical:
      iconIndex_ = 1;
      icon = QStyle::SP_MessageBoxCritical;
      break;
    case vbExclamation:
      iconIndex_ = 2;
      icon = QStyle::SP_MessageBoxWarning;
      break;
    case vbInformation:
      iconIndex_ = 3;
      icon = QStyle::SP_MessageBoxInformation;
      break;
    default: break;
  }
  if (iconIndex_ != 0) {
    imgImage_->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
    imgImage_->show();
    if (iconIndex_ != 3) vt::Beep();
  } else {
    imgImage_->hide();
  }

  const int top = areaH + 170;
  const int kind = buttons & 15;
  if (kind == vbOKCancel || kind == vbYesNo) {
    cmdOK_->setGeometry(px(innerW_ - 3400), px(top), px(1350), px(375));
    cmdCancel_->setGeometry(px(innerW_ - 1850), px(top), px(1350), px(375));
    cmdOK_->setText(kind == vbYesNo ? QStringLiteral("はい") : QStringLiteral("OK"));
    cmdCancel_->setText(kind == vbYesNo ? QStringLiteral("いいえ") : QStringLiteral("キャンセル"));
    cmdCancel_->show();
    // Preset for a box that is closed without a button: reject() leaves result_ alone, and only
    // the handler of cmdOK_ changes it.
    result_ = kind == vbYesNo ? vbNo : vbCancel;
  } else {
    cmdOK_->setGeometry(px(innerW_ - 1850), px(top), px(1350), px(375));
    cmdOK_->setText(QStringLiteral("OK"));
    cmdCancel_->hide();
    result_ = vbOK;
  }
}

namespace {

// The logic's messages (basModule::ShowUserMessage) come to this box in
// every program that has windows.
const bool kMessageSinkSet = [] {
  basModule::SetMessageSink([](const QString& strMessage, qint32 lngButtons, bool blnError) {
    // After an error the wait cursor may still be showing, so it is restored before the user has
    // to click.
    if (blnError) vt::RestoreCursor();
    return frmMsgBox::ShowForm(strMessage, lngButtons);
  });
  return true;
}();

}  // namespace

qint32 frmMsgBox::ShowForm(const QString& strMessgage, qint32 lngButtons, const QString& strTitle) {
  if (MessageHook()) return MessageHook()(strMessgage, lngButtons, strTitle);
  QWidget* owner = QApplication::activeModalWidget();
  if (owner == nullptr) owner = QApplication::activeWindow();
  frmMsgBox box(owner);
  box.Layout(strMessgage, lngButtons, strTitle);
  // Escape and the close box leave the preset result (Cancel, No or OK).
  box.exec();
  return box.result_;
}
