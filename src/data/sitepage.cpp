/*
 * Turns the HTML of a page into plain text with uniform blanks, and extracts visible text and
 * whole numbers from pieces of it. Plain walks the page once, decodes references through Reference
 * and merges runs of blanks; Page stores the result. VisibleText and Digits then work on pieces
 * that a reader cuts out. All three share IsBlank, so a character added there changes each of
 * them.
 */
#include "data/sitepage.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace sitepage {

namespace {

bool IsBlank(char32_t c) {
  switch (c) {
    case u' ':
    case u'\t':
    case u'\r':
    case u'\n':
    case u'\f':
    case u'\v':
    case 0x00A0:  // no-break space
    case 0x3000:  // ideographic space
    case 0x202F:  // narrow no-break space
    case 0x205F:  // medium mathematical space
      return true;
    default: return c >= 0x2000 && c <= 0x200A;  // en quad .. hair space
  }
}

// The characters whose references stay as written: they would turn text
// into markup.
bool IsMarkup(char32_t c) { return c == u'&' || c == u'<' || c == u'>' || c == u'"' || c == u'\''; }

// The named references the pages write, by name.
char32_t NamedReference(QStringView name) {
  // Names are matched exactly, including case. No entry maps to 0, so 0 can mean an unknown name.
  static const std::array<std::pair<const char16_t*, char32_t>, 12> kNames{{{u"nbsp", 0x00A0},
                                                                            {u"yen", 0x00A5},
                                                                            {u"times", 0x00D7},
                                                                            {u"divide", 0x00F7},
                                                                            {u"ensp", 0x2002},
                                                                            {u"emsp", 0x2003},
                                                                            {u"thinsp", 0x2009},
                                                                            {u"middot", 0x00B7},
                                                                            {u"copy", 0x00A9},
                                                                            {u"reg", 0x00AE},
                                                                            {u"hellip", 0x2026},
                                                                            {u"minus", 0x2212}}};
  for (const auto& [n, c] : kNames)
    if (name == QStringView(n)) return c;
  return 0;
}

// The character a reference at `at` ("&" ...) stands for and its length;
// 0 when it is not one decoded here (left as written).
std::pair<char32_t, qsizetype> Reference(const QString& html, qsizetype at) {
  const qsizetype semicolon = html.indexOf(u';', at + 1);
  // Allows at most nine characters between the two signs, so an ampersand in running text is not
  // paired with a distant semicolon.
  if (semicolon < 0 || semicolon - at > 10) return {0, 0};
  const QStringView body = QStringView(html).mid(at + 1, semicolon - at - 1);
  if (body.isEmpty()) return {0, 0};
  char32_t c = 0;
  if (body[0] == u'#') {
    bool ok = false;
    // For "&#xA0;" the body is "#xA0"; the part after the x is read in base 16 and gives 160, the
    // no-break space.
    const uint v = body.size() > 1 && (body[1] == u'x' || body[1] == u'X') ? body.mid(2).toUInt(&ok, 16)
                                                                          : body.mid(1).toUInt(&ok, 10);
    // Only digits: toUInt takes a sign and blanks, which a reference has not.
    for (qsizetype i = 1; i < body.size(); ++i)
      if (!(body[i].isLetterOrNumber() && body[i].unicode() < 0x80)) ok = false;
    // Refuses zero, values beyond the Unicode range and surrogate halves, none of which stand for
    // a character in the text.
    if (!ok || v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return {0, 0};
    c = v;
  } else {
    c = NamedReference(body);
  }
  // Numeric forms of markup characters end here: "&#38;" gives an ampersand and so stays as
  // written.
  if (c == 0 || IsMarkup(c)) return {0, 0};
  return {c, semicolon - at + 1};
}

}  // namespace

// A blank is only noted and is written before the next character, which merges runs. Blanks at
// either end become one space and are not dropped.
QString Plain(const QString& html) {
  QString out;
  out.reserve(html.size());
  bool blank = false;  // a blank is pending
  const auto put = [&](char32_t c) {
    if (IsBlank(c)) {
      blank = true;
      return;
    }
    if (blank) out += u' ';
    blank = false;
    if (QChar::requiresSurrogates(c)) {
      out += QChar(QChar::highSurrogate(c));
      out += QChar(QChar::lowSurrogate(c));
    } else {
      out += QChar(static_cast<char16_t>(c));
    }
  };
  for (qsizetype i = 0; i < html.size();) {
    const QChar ch = html[i];
    if (ch == u'&') {
      if (const auto [c, length] = Reference(html, i); length > 0) {
        put(c);
        i += length;
        continue;
      }
    }
    // Passes single UTF-16 units, so both halves of a surrogate pair are copied unchanged, one
    // after the other.
    put(ch.unicode());
    ++i;
  }
  if (blank) out += u' ';
  return out;
}

Page::Page(const QString& html) : text_(Plain(html)) {}

// A tag leaves no space behind, but a blank noted before it still counts after it. A "<" without a
// closing ">" drops the rest of the piece.
QString VisibleText(QStringView piece) {
  QString out;
  out.reserve(piece.size());
  bool inMarkup = false, blank = false;
  for (const QChar c : piece) {
    if (inMarkup) {
      if (c == u'>') inMarkup = false;
      continue;
    }
    if (c == u'<') {
      inMarkup = true;
      continue;
    }
    if (IsBlank(c.unicode())) {
      blank = true;
      continue;
    }
    // Leading blanks are skipped because the output is still empty; trailing ones are never
    // written.
    if (blank && !out.isEmpty()) out += u' ';
    blank = false;
    out += c;
  }
  return out;
}

std::optional<int> Digits(QStringView text) {
  while (!text.isEmpty() && IsBlank(text.front().unicode())) text = text.mid(1);
  while (!text.isEmpty() && IsBlank(text.back().unicode())) text.chop(1);
  // Nine digits at most keep the value within an int, so the sum below cannot overflow.
  if (text.isEmpty() || text.size() > 9) return std::nullopt;
  int value = 0;
  for (const QChar c : text) {
    int d = -1;
    if (c >= u'0' && c <= u'9') d = c.unicode() - u'0';
    if (c >= u'０' && c <= u'９') d = c.unicode() - u'０';
    if (d < 0) return std::nullopt;
    value = value * 10 + d;
  }
  return value;
}

}  // namespace sitepage
