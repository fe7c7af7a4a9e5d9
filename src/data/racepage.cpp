#include "data/racepage.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>

#include "common/basFunction.h"
#include "platform/dayserial.h"

using namespace Qt::StringLiterals;

namespace racepage {

namespace {

// Where the race's menu starts, -1 when the page has none.
qsizetype MenuAt(const QString& strPage) { return strPage.indexOf(u"class=\"tab3"_s); }

}  // namespace

QString PageOtherRace(const sitepage::Page& page, qint32 lngRaceID) {
  const QString& strPage = page.Text();
  const QString unnamed = u"ページにレースが記されていません。"_s;
  const qsizetype menu = MenuAt(strPage);
  if (menu < 0) return unnamed;
  // The menu is a short list: a page without its end reads no further.
  qsizetype end = strPage.indexOf(u"</ul"_s, menu);
  if (end < 0 || end - menu > 20000) end = std::min(strPage.size(), menu + 20000);
  const QString part = strPage.mid(menu, end - menu);
  // Each link's race: "rno=", "jcd=" and "hd=" of its query.
  static const QRegularExpression link(u"href=\"[^\"?]*/owpc/pc/race/[a-z0-9]+\\?([^\"#]*)"_s);
  qint32 shown = 0;
  for (QRegularExpressionMatchIterator it = link.globalMatch(part); it.hasNext();) {
    const QString query = it.next().captured(1).replace(u"&amp;"_s, u"&"_s);
    int rno = 0, jcd = 0;
    QDate day;
    for (const QString& pair : query.split(u'&')) {
      const QString value = pair.section(u'=', 1);
      if (pair.startsWith(u"rno="_s)) rno = value.toInt();
      if (pair.startsWith(u"jcd="_s)) jcd = value.toInt();
      if (pair.startsWith(u"hd="_s)) day = QDate::fromString(value, u"yyyyMMdd"_s);
    }
    if (rno < 1 || rno > 12 || jcd < 1 || jcd > 24 || !day.isValid()) return unnamed;
    const qint32 id = basFunction::MakeRaceID(vt::ToSerial(day), jcd, rno);
    if (shown != 0 && id != shown) return unnamed;
    shown = id;
  }
  if (shown == 0) return unnamed;
  if (shown == lngRaceID) return QString();
  if (basFunction::RaceIDDate(shown) != basFunction::RaceIDDate(lngRaceID)) {
    return u"別の日 ("_s + basFunction::FormatRaceID(shown) + u") のページです。"_s;
  }
  return u"別のレース ("_s + basFunction::FormatRaceID(shown) + u") のページです。"_s;
}

QStringView RacePart(const sitepage::Page& page) {
  const QString& strPage = page.Text();
  const qsizetype menu = MenuAt(strPage);
  if (menu < 0) return {};
  // The title block ("title16", "title16__add2020") before the menu, not
  // one of its parts ("title16_titleDetail...").
  const QString block = u"class=\"title16"_s;
  qsizetype title = strPage.lastIndexOf(block, menu);
  while (title >= 0) {
    const QStringView after = QStringView(strPage).mid(title + block.size(), 2);
    if (after.isEmpty() || after[0] != u'_' || after.startsWith(u"__")) break;
    title = title == 0 ? -1 : strPage.lastIndexOf(block, title - 1);
  }
  const qsizetype from = title >= 0 ? title : menu;
  qsizetype end = strPage.indexOf(u"</main"_s, menu);
  if (end < 0) end = strPage.size();
  return QStringView(strPage).mid(from, end - from);
}

bool RaceCancelled(const sitepage::Page& page) { return RacePart(page).contains(u"レース中止"_s); }

}  // namespace racepage
