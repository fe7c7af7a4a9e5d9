#include "common/basHTML.h"

namespace basHTML {

namespace {
// 1-based InStr with text comparison; 0 when not found.
qsizetype inStr(qsizetype start, const QString& text, const QString& what) {
  const qsizetype i = text.indexOf(what, start - 1, Qt::CaseInsensitive);
  return i < 0 ? 0 : i + 1;
}
qsizetype earlier(qsizetype a, qsizetype b) {
  if (a == 0) return b;
  if (b == 0) return a;
  return a < b ? a : b;
}
}  // namespace

QString GetNextTag(const QString& strText, const QString& strTag, qint32& lngPos) {
  const qsizetype len = strText.size();
  if (lngPos > len) return QString();
  const qsizetype from = lngPos < 1 ? 1 : lngPos;
  const qsizetype start = earlier(inStr(from, strText, u'<' + strTag + u'>'),
                                  inStr(from, strText, u'<' + strTag + u' '));
  if (start == 0) {
    lngPos = static_cast<qint32>(len + 1);
    return QString();
  }
  qsizetype end = earlier(inStr(start + 1, strText, QStringLiteral("</") + strTag),
                          inStr(start + 1, strText, u'<' + strTag));
  if (end == 0) end = len + 1;
  lngPos = static_cast<qint32>(end);
  return strText.mid(start - 1, end - start);
}

QString GetTagText(const QString& strText) {
  QString out;
  out.reserve(strText.size());
  bool inMarkup = false;
  for (QChar c : strText) {
    switch (c.unicode()) {
      case u' ':
      case u'　':
      case u'\r':
      case u'\n':
      case u'\t':
        continue;
      case u'<':
        inMarkup = true;
        continue;
      case u'>':
        inMarkup = false;
        continue;
      default:
        if (!inMarkup) out += c;
    }
  }
  return out;
}

QString GetTagAttribute(const QString& strText, const QString& strName) {
  const qsizetype gt = strText.indexOf(u'>');
  if (gt < 0) return QString();
  const QString tag = strText.left(gt + 1);
  const qsizetype at = tag.indexOf(strName, 0, Qt::CaseInsensitive);
  if (at < 0 || strName.isEmpty()) return QString();
  QString value;
  bool quoted = false;
  for (qsizetype i = at + strName.size(); i < tag.size() - 1; ++i) {
    const QChar c = tag.at(i);
    if (c == u'"' || c == u'\'') {
      if (quoted) break;
      if (value.isEmpty()) quoted = true;
      continue;
    }
    if (c == u' ') {
      if (!value.isEmpty() && !quoted) break;
      continue;
    }
    if (c == u'=' || c == u'\r' || c == u'\n') continue;
    value += c;
  }
  return value;
}

}  // namespace basHTML
