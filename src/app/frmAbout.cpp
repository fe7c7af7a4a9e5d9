/*
 * Builds a fixed-size dialog in code, placing each widget at coordinates of its own instead of
 * using a layout. ShowForm constructs it on the stack and runs it; the constructor paints the
 * banner, picks the icon and fills in two texts, which the static VersionText and EngineText
 * compose from plain values, so both can be called without a window. Nothing is kept between
 * showings: the engine's version is asked for again each time.
 */
#include "app/frmAbout.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include "common/appversion.h"
#include "platform/dbversion.h"
#include "platform/ui.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// The banner across the top: the program's name on a band of blue.
QPixmap Banner(QSize size) {
  // A new pixmap holds undefined pixels, so the gradient has to fill all of it; it runs over the
  // exact width, dark blue at the left edge and light blue at the right.
  QPixmap pix(size);
  QPainter p(&pix);
  QLinearGradient band(0, 0, size.width(), 0);
  band.setColorAt(0, QColor(0x10, 0x3C, 0x8C));
  band.setColorAt(1, QColor(0x3C, 0x8C, 0xDC));
  p.fillRect(pix.rect(), band);
  QFont f = vt::DialogFont();
  f.setPointSize(18);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(pix.rect().adjusted(Px(240), 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, u"Vantorel"_s);
  return pix;
}

}  // namespace

// Minor and revision are padded to two digits but not cut: 3 reads 03 and 12 reads 12.
QString frmAbout::VersionText(int intMajor, int intMinor, int intRevision) {
  return u"バージョン情報 : "_s + vt::Format(intMajor, u"0"_s) + u'.' + vt::Format(intMinor, u"00"_s) + u'.' +
         vt::Format(intRevision, u"00"_s);
}

QString frmAbout::EngineText(const QString& strVersion) {
  return u"SQLite Database Engine\r\n"_s + u"The SQLite library is in the public domain.\r\n"_s +
         u"SQLite Version : "_s + (strVersion.isEmpty() ? u"Not Found"_s : strVersion);
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(u"frmAbout"_s);
  setWindowTitle(u"バージョン情報"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(6500), Px(3900));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  auto* imgLogo = new QLabel(this);
  imgLogo->setObjectName(u"imgLogo"_s);
  imgLogo->setGeometry(0, 0, width(), Px(720));
  imgLogo->setPixmap(Banner(imgLogo->size()));

  auto* imgIcon = new QLabel(this);
  imgIcon->setObjectName(u"imgIcon"_s);
  imgIcon->setGeometry(Px(240), Px(960), Px(480), Px(480));
  // Without an application icon the style's computer icon stands in, so the label is not left
  // blank.
  const QIcon icon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                         : QApplication::windowIcon();
  imgIcon->setPixmap(icon.pixmap(imgIcon->size()));

  auto* lblAppName = new QLabel(u"競艇ソフト Vantorel (ヴァントレル)"_s, this);
  lblAppName->setObjectName(u"lblAppName"_s);
  lblAppName->setGeometry(Px(960), Px(960), Px(5300), Px(300));
  auto* lblVersion = new QLabel(VersionText(App::Major, App::Minor, App::Revision), this);
  lblVersion->setObjectName(u"lblVersion"_s);
  lblVersion->setGeometry(Px(960), Px(1260), Px(5300), Px(300));
  auto* lblOtherVersion = new QLabel(u"関連ソフトウェアのバージョン情報 :"_s, this);
  lblOtherVersion->setObjectName(u"lblOtherVersion"_s);
  lblOtherVersion->setGeometry(Px(960), Px(1680), Px(5300), Px(300));
  auto* txtOtherVersion = new QPlainTextEdit(this);
  txtOtherVersion->setObjectName(u"txtOtherVersion"_s);
  txtOtherVersion->setReadOnly(true);
  txtOtherVersion->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtOtherVersion->setGeometry(Px(960), Px(1980), Px(5300), Px(900));
  // EngineText joins its lines with CR LF; the text box is given plain LF.
  txtOtherVersion->setPlainText(EngineText(vt::DBEngine::EngineVersionText()).replace(u"\r\n"_s, u"\n"_s));

  // An etched line above the button row.
  auto* lneLine0 = new QFrame(this);
  lneLine0->setGeometry(Px(120), Px(3060), width() - Px(240), 1);
  lneLine0->setStyleSheet(u"background-color: #808080;"_s);
  auto* lneLine1 = new QFrame(this);
  // The light half begins right under the one-pixel dark line; at the same top it would cover it,
  // being created later.
  lneLine1->setGeometry(Px(120), Px(3060) + 1, width() - Px(240), 2);
  lneLine1->setStyleSheet(u"background-color: #FFFFFF;"_s);

  auto* cmdOK = new QPushButton(u"OK"_s, this);
  cmdOK->setObjectName(u"cmdOK"_s);
  cmdOK->setDefault(true);
  cmdOK->setGeometry(Px(5045), Px(3300), Px(1215), Px(375));
  // Enter, Esc and the close box close it too.
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

void frmAbout::ShowForm(QWidget* parent) {
  // exec() returns only once the dialog has closed, so the local object lives long enough and is
  // destroyed here rather than by `parent`.
  frmAbout dlg(parent);
  dlg.exec();
}
