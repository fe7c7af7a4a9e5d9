#include "common/basHTML.h"

#include <QRegularExpression>

#include "platform/cp932.h"

using namespace Qt::StringLiterals;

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
bool IsShiftJisName(QString name) {
  name = name.trimmed().toLower();
  return name == u"shift_jis" || name == u"shift-jis" || name == u"sjis" || name == u"x-sjis" ||
         name == u"windows-31j" || name == u"cp932" || name == u"ms932" || name == u"ms_kanji" ||
         name == u"csshiftjis" || name == u"cswindows31j";
}

QString CharsetOf(const QString& text) {
  static const QRegularExpression re(u"charset\\s*=\\s*[\"']?([A-Za-z0-9_\\-]+)"_s,
                                     QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = re.match(text);
  return m.hasMatch() ? m.captured(1) : QString();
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

QString RequestHeaders(const QString& strReferer) {
  return u"Accept:text/html, application/xhtml+xml, image/jxr, */*\r\n"
         u"Accept-Language:ja\r\n"
         u"Connection:Keep-Alive\r\n"
         u"Cache-Control:max-age=0\r\n"
         u"User-Agent:Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0)\r\n"
         u"Referer:"_s +
         strReferer;
}

QString DecodePage(const QByteArray& bytes, const QString& strContentType) {
  QString charset = CharsetOf(strContentType);
  if (charset.isEmpty()) {
    // The page's own meta element: its head is ASCII whatever the page.
    static const QRegularExpression meta(u"<meta[^>]*charset[^>]*>"_s, QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = meta.match(QString::fromLatin1(bytes.left(4096)));
    if (m.hasMatch()) charset = CharsetOf(m.captured(0));
  }
  if (IsShiftJisName(charset)) return vt::cp932::Decode(bytes);
  return QString::fromUtf8(bytes);
}

}  // namespace basHTML
