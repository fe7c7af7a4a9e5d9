#pragma once
// UpDown: the up-down control of a number text box (its "buddy"). Its two
// arrows step the whole number in the box by 1 within Min..Max; a box that
// holds no number starts from the control's last position (Min at first),
// one outside the bounds from the nearer bound. The box itself stays an
// ordinary QLineEdit, so it can be empty and its typed text is checked by
// the dialog that owns it.
//
//   auto* upd = new vt::UpDown(page);
//   upd->SetBuddy(txtFrom);
//   upd->SetRange(15, 75);
//   connect(upd, &vt::UpDown::Change, ...);   // after the box was rewritten

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace vt {

class UpDown : public QWidget {
  Q_OBJECT

 public:
  explicit UpDown(QWidget* parent = nullptr);

  void SetBuddy(QLineEdit* buddy) { buddy_ = buddy; }
  QLineEdit* Buddy() const { return buddy_; }
  void SetRange(int intMin, int intMax);
  int Min() const { return min_; }
  int Max() const { return max_; }

  // One step up (+1) or down (-1), as a click on an arrow.
  void StepBy(int intSteps);

  QSize sizeHint() const override;

 signals:
  // The box was rewritten by an arrow.
  void Change();

 private:
  QLineEdit* buddy_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  int min_ = 0;
  int max_ = 100;
  int value_ = 0;
};

}  // namespace vt
