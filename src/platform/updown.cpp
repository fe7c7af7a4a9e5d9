/*
 * Builds the two arrow buttons and steps the buddy's number. A click reaches StepBy, which reads
 * the buddy's text, clamps the new value, writes it back and then emits Change, so handlers of
 * Change see the rewritten text.
 */
#include "platform/updown.h"

#include <QEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace vt {

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
  up_ = new QToolButton(this);
  up_->setObjectName(QStringLiteral("up"));
  up_->setArrowType(Qt::UpArrow);
  down_ = new QToolButton(this);
  down_->setObjectName(QStringLiteral("down"));
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->installEventFilter(this);
  }
  setFocusPolicy(Qt::NoFocus);
  connect(up_, &QToolButton::clicked, this, [this] { StepBy(1); });
  connect(down_, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

void UpDown::SetRange(int min, int max) {
  // min must not exceed max, as std::clamp requires. The buddy's text stays as it is until the
  // next step.
  min_ = min;
  max_ = max;
  value_ = std::clamp(value_, min_, max_);
}

void UpDown::StepBy(int steps) {
  if (!isEnabled()) return;
  if (buddy_ != nullptr) {
    bool ok = false;
    const int typed = buddy_->text().trimmed().toInt(&ok);
    if (ok) value_ = typed;
  }
  // 64-bit arithmetic keeps the sum from overflowing before the clamp. At 75 in the range 15 to 75
  // a step up gives 76, cut to 75; the text is still rewritten and Change still sent.
  const qint64 next = static_cast<qint64>(value_) + static_cast<qint64>(steps) * increment_;
  value_ = static_cast<int>(std::clamp<qint64>(next, min_, max_));
  if (buddy_ != nullptr) buddy_->setText(QString::number(value_));
  emit Change();
}

QSize UpDown::sizeHint() const { return {16, 22}; }

void UpDown::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  const int half = height() / 2;
  up_->setGeometry(0, 0, width(), half);
  down_->setGeometry(0, half, width(), height() - half);
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && buddy_ != nullptr && buddy_->isEnabled()) {
    buddy_->setFocus(Qt::MouseFocusReason);
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace vt
