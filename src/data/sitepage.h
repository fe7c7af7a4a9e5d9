#pragma once
// A page of the official race site as every reader of its pages reads it:
// its text made plain once, when the page comes in (from the site, or from
// a page cache), so that no reader meets the ways the site, a proxy or a
// browser that saved the page may write the same thing:
//
//  - character references decoded: named ones the pages use (&nbsp;,
//    &yen;, &times;, ...) and numeric ones (&#160;, &#xA0;); those that
//    carry the markup itself (&amp;, &lt;, &gt;, &quot;, &apos; and their
//    numeric forms) stay as written, so that an element's text never turns
//    into markup;
//  - blanks of every kind (the space, tab, CR, LF, the no-break space,
//    the ideographic space U+3000 and the typographic spaces U+2000 to
//    U+200A, U+202F, U+205F) and runs of them made one space: ".08&nbsp;&nbsp;&nbsp; 逃げ"
//    reads ".08 逃げ", "伊藤　　将吉" reads "伊藤 将吉".
//
// Full-width digits stay as the site writes them; a reader that expects a
// number reads them through Digits() below, and one that expects a value
// the site writes in half-width digits (odds, yen) refuses them.
//
//   const sitepage::Page page(basHTML::DecodePage(bytes, contentType));
//   prerace::ReadBeforeInfo(page, 0, table);

#include <QString>
#include <QStringView>
#include <optional>

namespace sitepage {

class Page {
 public:
  Page() = default;
  // The page's decoded text (as basHTML::DecodePage gives it), made plain.
  explicit Page(const QString& html);

  // The plain text.
  const QString& Text() const { return text_; }
  bool IsEmpty() const { return text_.isEmpty(); }

 private:
  QString text_;
};

// The plain form of a page's text (what Page holds). Plain text stays as it
// is: Plain(Plain(x)) == Plain(x).
QString Plain(const QString& html);

// The visible text of a piece of a plain page: its markup dropped (as the
// site's cells use it, inline: "<span>4</span><span>-</span><span>1</span>"
// reads "4-1"), runs of blanks one space, trimmed.
// "<td> .08 <span>逃げ</span> </td>" reads ".08 逃げ".
QString VisibleText(QStringView piece);

// A whole number written with digits alone, half- or full-width ("12",
// "１２"), blanks around it allowed; none for anything else (a sign, a
// point, a digit of another script, an empty text) or beyond 999,999,999.
std::optional<int> Digits(QStringView text);

}  // namespace sitepage
