/*
 * Shapes numbers, names and progress into strings. Null is answered before a value is converted,
 * and no result depends on an earlier call. FitTextWidth takes its measure as a function, so the
 * caller decides the font and the unit.
 */
#include "common/basFunctionDisplay.h"

// The display shapes of numbers and names that need no window: the
// command-line tools use them as the views do.

#include <cmath>

#include "platform/cp932.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

namespace basFunction {

// The format's leading blank fills the fifth place below 10: 5.5 gives " 5.50", while 10.25 gives
// " 10.25" and loses the blank to the cut.
QString FormatRate(double dblRate) { return vt::Format(dblRate, QStringLiteral(" 0.00")).right(5); }

QString FormatRaceTime(const vt::Variant& vntTime) {
  if (vntTime.isNull()) return QString();
  const double t = vntTime.toDouble();
  if (!(t > 0)) return QString();
  // Rounding to whole tenths comes before the split, so the seconds never reach 60: 599.6 becomes
  // 600 and shows as "1:00.0", not "0:60.0".
  const auto tenths = static_cast<qint64>(std::nearbyint(t));
  return vt::Format(tenths / 600, QStringLiteral("0:")) +
         vt::Format(static_cast<double>(tenths % 600) / 10, QStringLiteral("00.0"));
}

QString GetMaruNumber(const vt::Variant& vntNumber) {
  if (vntNumber.isNull()) return QStringLiteral("　");
  const qint64 n = vntNumber.toInt64();
  if (n <= 0) return QStringLiteral("　");
  const qint64 code = 0x8740 + n - 1;
  // Keeps the code within the two bytes taken from it below; the largest number that passes is
  // 30912.
  if (code > 0xFFFF) vt::Raise(5, QStringLiteral("プロシージャの呼び出し、または引数が不正です。"));
  const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return vt::cp932::Decode(bytes, 2);
}

QString GetKanjiNumber(qint16 intNumber) {
  static const QString kNumbers[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),
                                     QStringLiteral("四"), QStringLiteral("五"), QStringLiteral("六")};
  if (intNumber < 1 || intNumber > 6) return QString();
  return kNumbers[intNumber - 1];
}

QString SpaceName(const vt::Variant& vntName) {
  if (vntName.isNull()) return QString();
  const QString name = vntName.toString();
  QString gap;
  switch (name.size()) {
    case 0:
    case 1:
    case 2: gap = QStringLiteral("　　"); break;
    case 3: gap = QStringLiteral("　 "); break;
    case 4: gap = QStringLiteral("　"); break;
    case 5: gap = QStringLiteral(" "); break;
    default: return name;
  }
  QString out;
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (i > 0) out += gap;
    out += name[i];
  }
  return out;
}

QString RemoveSpaces(const QString& strText) {
  QString out = strText;
  out.remove(u' ');
  out.remove(u'　');
  return out;
}

QString FitTextWidth(const std::function<double(const QString&)>& textWidth, const vt::Variant& vntText,
                     float sngWidth) {
  if (vntText.isNull()) return QString();
  const QString text = vntText.toString();
  qsizetype fit = 0;
  for (qsizetype i = 0; i < text.size();) {
    // A surrogate pair is stepped over as one, so that the cut does not leave half a character.
    const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    // Measures the whole prefix, not single characters, so kerning counts. With characters 10 wide
    // and a width of 25 the prefixes measure 10, 20 and 30, and two characters are kept.
    if (textWidth(text.left(i + n)) > static_cast<double>(sngWidth)) break;
    i += n;
    fit = i;
  }
  return text.left(fit);
}

QString FormatProgress(int intDone, int intTotal) {
  if (intTotal == 0) return QString();
  // The percent sign is bare here and scales by 100, so the quotient is passed as a fraction.
  return QString::number(intDone) + u'/' + QString::number(intTotal) + u'　' +
         vt::Format(static_cast<double>(intDone) / intTotal, QStringLiteral("(0%)"));
}

}  // namespace basFunction
