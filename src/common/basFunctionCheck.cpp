#include "common/basFunctionCheck.h"

#include <QDateEdit>
#include <QLineEdit>
#include <cmath>

#include "common/basModule.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"

namespace basFunction {

namespace {

// A number as the program reads one from a text: blanks around it allowed.
bool IsNumeric(const QString& strText) {
  bool ok = false;
  const double d = strText.trimmed().toDouble(&ok);
  return ok && std::isfinite(d);
}

}  // namespace

void CheckDateRange(QDateEdit& dtpFrom, QDateEdit& dtpTo) {
  if (dtpFrom.date() > dtpTo.date()) {
    dtpTo.setFocus(Qt::OtherFocusReason);
    vt::Raise(vt::ErrInput, QStringLiteral("期間終了日に開始日以前の日付が入力されています。"));
  }
}

void CheckNumericText(QLineEdit& txtText, float sngMin, float sngMax) {
  if (!IsNumeric(txtText.text())) {
    basModule::SelectTextBox(&txtText);
    vt::Raise(vt::ErrInput, QStringLiteral("数値が正しく入力されていません。"));
  }
  const qint32 lngValue = vt::CLng(txtText.text());
  txtText.setText(QString::number(lngValue));
  if (static_cast<double>(lngValue) < static_cast<double>(sngMin) ||
      static_cast<double>(lngValue) > static_cast<double>(sngMax)) {
    basModule::SelectTextBox(&txtText);
    vt::Raise(vt::ErrInput, QStringLiteral("有効な値の範囲を超えています。"));
  }
}

}  // namespace basFunction
