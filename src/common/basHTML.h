#pragma once
// basHTML: the three scanning functions the page readers take the official
// site's pages apart with. Not an HTML parser: fixed character sequences,
// letters compared without case, positions 1-based.

#include <QByteArray>
#include <QString>

namespace basHTML {

// The next element named `strTag` from `lngPos` on: its opening tag and
// content up to (not including) the next "</tag" or "<tag"; `lngPos` moves
// to that end. Empty when there is none.
QString GetNextTag(const QString& strText, const QString& strTag, qint32& lngPos);
// The visible text of an element: markup and blanks (half- and full-width,
// CR, LF, tab) dropped; entities stay as written.
QString GetTagText(const QString& strText);
// The value of one attribute of the element's opening tag, or empty.
QString GetTagAttribute(const QString& strText, const QString& strName);

// The extra request lines the official site's pages are asked with, joined
// by CR LF with none after the last: Accept, Accept-Language, Connection,
// Cache-Control, User-Agent and "Referer:" with `strReferer`.
QString RequestHeaders(const QString& strReferer);
// A page's bytes as text: by the charset that Content-Type or else the
// page's own meta element names, Shift-JIS (code page 932) or else UTF-8.
QString DecodePage(const QByteArray& bytes, const QString& strContentType);

}  // namespace basHTML
