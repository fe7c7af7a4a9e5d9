#include "platform/updown.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace vt {

UpDown::UpDown(QWidget* parent) : QWidget(parent) {
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setObjectName(QStringLiteral("up"));
  down_->setObjectName(QStringLiteral("down"));
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
    // Two halves of the control's height, however low it is.
    b->setFixedWidth(16);
    b->setMinimumHeight(1);
    b->setIconSize(QSize(8, 6));
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(up_);
  layout->addWidget(down_);
  connect(up_, &QToolButton::clicked, this, [this] { StepBy(1); });
  connect(down_, &QToolButton::clicked, this, [this] { StepBy(-1); });
}

void UpDown::SetRange(int intMin, int intMax) {
  min_ = intMin;
  max_ = std::max(intMin, intMax);
  value_ = min_;
}

void UpDown::StepBy(int intSteps) {
  if (buddy_ == nullptr || !isEnabled()) return;
  bool ok = false;
  const int typed = buddy_->text().trimmed().toInt(&ok);
  const int from = ok ? std::clamp(typed, min_, max_) : value_;
  value_ = std::clamp(from + intSteps, min_, max_);
  buddy_->setText(QString::number(value_));
  emit Change();
}

QSize UpDown::sizeHint() const { return {16, 22}; }

}  // namespace vt
