/*
 * Takes page text apart by scanning for fixed sequences. DecodePage turns the bytes into text;
 * GetNextTag walks such text with a position that the caller keeps, and the slice it returns
 * begins with the opening tag, as GetTagText and GetTagAttribute need it. Positions are 1-based
 * for callers and 0-based in the helpers.
 */
#include "common/basHTML.h"

#include <QRegularExpression>

#include "platform/cp932.h"

using namespace Qt::StringLiterals;

namespace basHTML {

namespace {
// Whether `text` holds `name` at `at`, letters compared without case.
bool nameAt(const QString& text, qsizetype at, const QString& name) {
  if (at + name.size() > text.size()) return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (text[at + i].toCaseFolded() != name[i].toCaseFolded()) return false;
  }
  return true;
}

// The first "<tag>" or "<tag " from `from` on (0-based); -1 when none.
qsizetype nextOpening(const QString& text, qsizetype from, const QString& name) {
  for (qsizetype i = text.indexOf(u'<', from); i >= 0; i = text.indexOf(u'<', i + 1)) {
    const qsizetype after = i + 1 + name.size();
    // The name must end here, at ">" or a blank, so a search for "th" passes over "<thead>".
    if (after < text.size() && (text[after] == u'>' || text[after] == u' ') && nameAt(text, i + 1, name)) return i;
  }
  return -1;
}

// Where the element opened before `from` ends: the first "</tag" or "<tag"
// (0-based); -1 when none.
qsizetype nextBoundary(const QString& text, qsizetype from, const QString& name) {
  for (qsizetype i = text.indexOf(u'<', from); i >= 0; i = text.indexOf(u'<', i + 1)) {
    // Unlike in nextOpening, what follows the name is not checked, so "b" also stops at "<br>". A
    // nested element of the same name ends the outer one too.
    if (nameAt(text, i + 1, name)) return i;
    if (i + 1 < text.size() && text[i + 1] == u'/' && nameAt(text, i + 2, name)) return i;
  }
  return -1;
}

bool IsShiftJisName(QString name) {
  name = name.trimmed().toLower();
  return name == u"shift_jis" || name == u"shift-jis" || name == u"sjis" || name == u"x-sjis" ||
         name == u"windows-31j" || name == u"cp932" || name == u"ms932" || name == u"ms_kanji" ||
         name == u"csshiftjis" || name == u"cswindows31j";
}

QString CharsetOf(const QString& text) {
  // The optional quote lets one pattern read both forms of the meta element, charset="utf-8" and
  // content="text/html; charset=utf-8".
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
  // Each search stops at the first tag that fits, so that walking a page
  // element by element reads every character a bounded number of times.
  const qsizetype start = nextOpening(strText, from - 1, strTag);
  if (start < 0) {
    // One past the end, so that a further call returns empty at once.
    lngPos = static_cast<qint32>(len + 1);
    return QString();
  }
  // Starting after the element's own "<" keeps it from being taken as its own boundary.
  qsizetype end = nextBoundary(strText, start + 1, strTag);
  if (end < 0) end = len;
  // Points at the boundary itself, so that an opening tag found there is the next element. In
  // "<td>a</td><td>b</td>" position 1 gives "<td>a" and moves to 6; the next call gives "<td>b"
  // and moves to 16.
  lngPos = static_cast<qint32>(end + 1);
  return strText.mid(start, end - start);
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
        // Text of inner elements is kept and run together: "<td>1 <b>2</b>" gives "12".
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
      // A quote before the value opens it and the next quote ends it, so a pair with nothing
      // between gives an empty value.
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
    // Latin-1 turns each byte into one character and cannot fail, so the search works before the
    // encoding is known. A meta element beyond the first 4096 bytes is not seen.
    const QRegularExpressionMatch m = meta.match(QString::fromLatin1(bytes.left(4096)));
    if (m.hasMatch()) charset = CharsetOf(m.captured(0));
  }
  if (IsShiftJisName(charset)) return vt::cp932::Decode(bytes);
  // Also taken when no charset was found or another one is named; invalid bytes become replacement
  // characters instead of an error.
  return QString::fromUtf8(bytes);
}

}  // namespace basHTML
