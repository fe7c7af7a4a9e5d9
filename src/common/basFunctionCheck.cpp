#include "common/basFunctionCheck.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>

#include "common/basModule.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"

namespace basFunction {

namespace {

// A number as the program reads one from a box, in the Japanese locale's
// syntax: blanks around it allowed, and thousands separators between groups
// of three digits ("1,000", "-12,345.5"). Gives the text without blanks and
// separators, or an empty text when it is no number. A separator out of
// place ("1,0,0", "1,00") makes it no number: a stake typed so is a slip,
// not a hundred.
QString NumericText(const QString& strText) {
  QString text = strText.trimmed();
  if (text.contains(u',')) {
    static const QRegularExpression grouped(QStringLiteral(R"(^[+-]?\d{1,3}(,\d{3})+(\.\d*)?$)"));
    if (!grouped.match(text).hasMatch()) return {};
    text.remove(u',');
  }
  bool ok = false;
  const double d = text.toDouble(&ok);
  return ok && std::isfinite(d) ? text : QString();
}

}  // namespace

void CheckDateRange(QDateEdit& dtpFrom, QDateEdit& dtpTo) {
  if (dtpFrom.date() > dtpTo.date()) {
    dtpTo.setFocus(Qt::OtherFocusReason);
    vt::Raise(vt::ErrInput, QStringLiteral("期間終了日に開始日以前の日付が入力されています。"));
  }
}

void CheckNumericText(QLineEdit& txtText, float sngMin, float sngMax) {
  const QString strNumber = NumericText(txtText.text());
  if (strNumber.isEmpty()) {
    basModule::SelectTextBox(&txtText);
    vt::Raise(vt::ErrInput, QStringLiteral("数値が正しく入力されていません。"));
  }
  const qint32 lngValue = vt::CLng(strNumber);
  txtText.setText(QString::number(lngValue));
  if (static_cast<double>(lngValue) < static_cast<double>(sngMin) ||
      static_cast<double>(lngValue) > static_cast<double>(sngMax)) {
    basModule::SelectTextBox(&txtText);
    vt::Raise(vt::ErrInput, QStringLiteral("有効な値の範囲を超えています。"));
  }
}

}  // namespace basFunction
