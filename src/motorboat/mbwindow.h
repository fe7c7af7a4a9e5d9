#pragma once
// Pieces that the motor/boat windows share: places in twips, the command
// bar, the period pickers and their check against the use period, the
// kind and mark colours of the header labels, a grid's link pointer.

#include <QRect>
#include <QString>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vt {
class FlexGrid;
}

namespace mbwindow {

// A place given in twips, in pixels.
QRect Twips(int left, int top, int width, int height);

// The borderless command bar at the top of a window (`width` twips wide,
// 370 high) and a button in it at `left` twips (1200 × 375).
QWidget* CommandBar(QWidget* parent, int width);
QPushButton* BarButton(QWidget* bar, const QString& name, const QString& caption, int left);

// A label of the given font size in points (the window's font otherwise).
QLabel* Label(QWidget* parent, const QString& name, const QString& text, const QRect& place,
              double points = 0);

// The box selects its whole text whenever it gets the focus.
void SelectOnFocus(QLineEdit* box);

// A number box of at most three characters that selects its text on the
// focus, with its up-down control stepping it from `intMin` to `intMax`.
// `name` is the box's name without its prefix ("Number": txtNumber and
// updNumber).
QLineEdit* NumberBox(QWidget* parent, const QString& name, const QRect& box, const QRect& upDown, int intMin,
                     int intMax);

// Reports the error being handled (call inside a catch block) and gives the
// focus back to the control that had it: after a failed check, the control
// that the check focused.
void ReportAndRefocus();

// A date picker of a period: "yyyy/MM/dd" with a drop-down calendar.
QDateEdit* DatePicker(QWidget* parent, const QString& name, const QRect& place);
double PickerDate(const QDateEdit& dtp);
void SetPickerDate(QDateEdit& dtp, double datDate);

// Raises the input error `strMessage` when the period leaves the use period
// from `datUseStart` to `datUseEnd`: first a from date before the start
// (the from picker focused), else a to date after the end (the to picker
// focused).
void CheckKikan(QDateEdit& dtpFrom, QDateEdit& dtpTo, double datUseStart, double datUseEnd,
                const QString& strMessage);

// The kind label: "モーター" on &H669999 or "ボート" on &H996699, white text.
void ShowKind(QLabel& lblMotorBoat, qint16 intMotorBoat);
// The venue and number labels by mark: on the mark's colour with dark text,
// or, without a mark, white on dark grey.
void ShowMark(QLabel& lblJyo, QLabel& lblNumber, int intMark);
// A label's back and text colours (vt::OleColor values).
void SetLabelColors(QLabel& label, quint32 back, quint32 fore);

// The grid's pointer: the hand over a cell that opens another window, the
// default arrow elsewhere.
void SetLinkPointer(vt::FlexGrid& grd, bool blnLink);
// A grid with the hand pointer as its custom pointer.
void UseHandPointer(vt::FlexGrid& grd);

}  // namespace mbwindow
