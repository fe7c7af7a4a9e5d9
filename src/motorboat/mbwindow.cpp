/*
 * Creates and drives the small pieces from which the motor/boat windows are put together. The
 * factory functions build named child widgets that belong to their Qt parent, and the other
 * functions read, check or recolour widgets passed in; nothing is remembered between calls. The
 * period check and the error report work as a pair: CheckKikan moves the focus and raises, and
 * ReportAndRefocus, called from the window's catch block, reports the error and restores that
 * focus.
 */
#include "motorboat/mbwindow.h"

#include <QApplication>
#include <QDateEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "common/basData.h"
#include "common/basModule.h"
#include "platform/datepicker.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/olecolor.h"
#include "platform/ui.h"
#include "platform/updown.h"
#include "platform/vberror.h"

namespace mbwindow {

using namespace Qt::StringLiterals;

QRect Twips(int left, int top, int width, int height) {
  return {vt::TwipsToPixels(left), vt::TwipsToPixels(top), vt::TwipsToPixels(width),
          vt::TwipsToPixels(height)};
}

QWidget* CommandBar(QWidget* parent, int width) {
  auto* bar = new QWidget(parent);
  bar->setObjectName(u"picCommandBar"_s);
  bar->setGeometry(Twips(0, 0, width, 375));
  return bar;
}

QPushButton* BarButton(QWidget* bar, const QString& name, const QString& caption, int left) {
  auto* b = new QPushButton(caption, bar);
  b->setObjectName(name);
  // Push buttons in a dialog are auto-default, so without this Enter pressed in another field
  // could click one.
  b->setAutoDefault(false);
  b->setGeometry(Twips(left, 0, 1200, 375));
  return b;
}

QLabel* Label(QWidget* parent, const QString& name, const QString& text, const QRect& place, double points) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setTextFormat(Qt::PlainText);
  l->setGeometry(place);
  // The default of 0 keeps the inherited font; setPointSizeF accepts only sizes above 0.
  if (points > 0) {
    QFont font = l->font();
    font.setPointSizeF(points);
    l->setFont(font);
  }
  return l;
}

namespace {

class SelectOnFocusFilter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      // The cast is unchecked, so the filter may sit on line edits only. With the box as the
      // timer's context, the pending call is dropped if the box is destroyed first.
      auto* box = static_cast<QLineEdit*>(watched);
      // After the click that gave the focus has placed the cursor.
      QTimer::singleShot(0, box, [box] { box->selectAll(); });
    }
    return false;
  }
};

}  // namespace

// The box is the filter's parent, so the filter is deleted along with it.
void SelectOnFocus(QLineEdit* box) { box->installEventFilter(new SelectOnFocusFilter(box)); }

QLineEdit* NumberBox(QWidget* parent, const QString& name, const QRect& box, const QRect& upDown, int intMin,
                     int intMax) {
  auto* txt = new QLineEdit(parent);
  txt->setObjectName(u"txt"_s + name);
  txt->setMaxLength(3);
  txt->setGeometry(box);
  SelectOnFocus(txt);
  auto* upd = new vt::UpDown(parent);
  upd->setObjectName(u"upd"_s + name);
  upd->SetBuddy(txt);
  upd->SetRange(intMin, intMax);
  upd->setGeometry(upDown);
  return txt;
}

void ReportAndRefocus() {
  // Remembered before the report, since a message can take the focus. The QPointer turns null if
  // the widget is deleted in the meantime.
  const QPointer<QWidget> focus = QApplication::focusWidget();
  basModule::ShowErrorMessage();
  if (!focus.isNull()) focus->setFocus(Qt::OtherFocusReason);
}

QDateEdit* DatePicker(QWidget* parent, const QString& name, const QRect& place) {
  QDateEdit* dtp = vt::MakeDatePicker(parent);
  dtp->setObjectName(name);
  dtp->setGeometry(place);
  return dtp;
}

double PickerDate(const QDateEdit& dtp) { return vt::ToSerial(dtp.date()); }

void SetPickerDate(QDateEdit& dtp, double datDate) { dtp.setDate(vt::SerialToDate(datDate)); }

void CheckKikan(QDateEdit& dtpFrom, QDateEdit& dtpTo, double datUseStart, double datUseEnd,
                const QString& strMessage) {
  // Dates equal to either end of the use period pass. The focus has to move before the raise,
  // because nothing after it runs.
  if (PickerDate(dtpFrom) < datUseStart) {
    dtpFrom.setFocus(Qt::OtherFocusReason);
    vt::Raise(vt::ErrInput, strMessage);
  }
  if (PickerDate(dtpTo) > datUseEnd) {
    dtpTo.setFocus(Qt::OtherFocusReason);
    vt::Raise(vt::ErrInput, strMessage);
  }
}

void SetLabelColors(QLabel& label, quint32 back, quint32 fore) {
  QPalette p = label.palette();
  p.setColor(QPalette::Window, vt::ToQColor(back));
  p.setColor(QPalette::WindowText, vt::ToQColor(fore));
  label.setPalette(p);
  // Without auto fill the label would not paint its Window colour.
  label.setAutoFillBackground(true);
}

void ShowKind(QLabel& lblMotorBoat, qint16 intMotorBoat) {
  lblMotorBoat.setText(intMotorBoat == 1 ? u"モーター"_s : u"ボート"_s);
  // OLE colours hold blue in the high byte: 0x669999 is red 99, green 99, blue 66 (hex).
  SetLabelColors(lblMotorBoat, intMotorBoat == 1 ? 0x669999 : 0x996699, 0xFFFFFF);
}

void ShowMark(QLabel& lblJyo, QLabel& lblNumber, int intMark) {
  const quint32 back = intMark != 0 ? basData::GetMarkColor(intMark) : 0x404040;
  const quint32 fore = intMark != 0 ? 0x404040 : 0xFFFFFF;
  SetLabelColors(lblJyo, back, fore);
  SetLabelColors(lblNumber, back, fore);
}

void SetLinkPointer(vt::FlexGrid& grd, bool blnLink) {
  const int pointer = blnLink ? vt::flexCustom : vt::flexDefault;
  // Set only on a change, so frequent calls do not set the same pointer again.
  if (grd.MousePointer() != pointer) grd.SetMousePointer(pointer);
}

// The flexCustom pointer of SetLinkPointer shows this icon, so a grid needs this call first.
void UseHandPointer(vt::FlexGrid& grd) { grd.SetMouseIcon(QCursor(Qt::PointingHandCursor)); }

}  // namespace mbwindow
