#pragma once
// UpDown: the up-down control beside a text box (its buddy). The arrows step
// the whole number in the buddy's text by Increment, kept within Min..Max;
// a text that is not a whole number steps from the value last set, one
// outside the bounds comes back into them. Pressing the mouse on the control
// puts the focus in the buddy, so that what the arrows write is what the
// user edits next. The buddy's own change handling sees every step (the text
// is set with setText), and Change follows. A disabled control does nothing.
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

  QLineEdit* Buddy() const { return buddy_; }
  void SetBuddy(QLineEdit* buddy) { buddy_ = buddy; }
  int Min() const { return min_; }
  int Max() const { return max_; }
  void SetRange(int min, int max);
  int Increment() const { return increment_; }
  void SetIncrement(int increment) { increment_ = increment; }
  int Value() const { return value_; }

  // What a click on an arrow does: `steps` increments up (negative: down).
  void StepBy(int steps);

  QSize sizeHint() const override;

 signals:
  // The buddy was rewritten by an arrow.
  void Change();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* buddy_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  int min_ = 0, max_ = 100, increment_ = 1, value_ = 0;
};

}  // namespace vt
