#include "data/racepage.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <optional>

#include "common/basFunction.h"
#include "platform/dayserial.h"

using namespace Qt::StringLiterals;

namespace racepage {

namespace {

// Where the race's menu starts, -1 when the page has none.
qsizetype MenuAt(const QString& strPage) { return strPage.indexOf(u"class=\"tab3"_s); }

// A number written in ASCII digits alone, `low` to `high`; 0 otherwise.
int LinkNumber(const QString& text, int digits, int low, int high) {
  if (text.isEmpty() || text.size() > digits) return 0;
  int value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') return 0;
    value = value * 10 + (c.unicode() - u'0');
  }
  return value >= low && value <= high ? value : 0;
}

// The race a link's query names, 0 when it names none the program can hold:
// a race 1 to 12 of a venue 1 to 24 on a day of eight digits that is a
// date from 1900 to the last day a race's number holds (a day such as
// 99991231 is no race's).
qint32 LinkRace(const QString& rno, const QString& jcd, const QString& hd) {
  const int race = LinkNumber(rno, 2, 1, 12), jyo = LinkNumber(jcd, 2, 1, 24);
  if (race == 0 || jyo == 0 || LinkNumber(hd, 8, 19000101, 99991231) == 0) return 0;
  const QDate day = QDate::fromString(hd, u"yyyyMMdd"_s);
  if (!day.isValid() || day.year() < 1900) return 0;
  const double serial = vt::ToSerial(day);
  constexpr double kLastDay = (std::numeric_limits<qint32>::max() - 9999) / 10000;
  if (serial < 1 || serial > kLastDay) return 0;
  return basFunction::MakeRaceID(serial, jyo, race);
}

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
  // Each link's race: "rno=", "jcd=" and "hd=" of its query. A link without
  // a race number names no race (the meeting's 得点率一覧, "pointrank?jcd=..
  // &hd=..") and is passed over.
  static const QRegularExpression link(u"href=\"[^\"?]*/owpc/pc/race/[a-z0-9]+\\?([^\"#]*)"_s);
  qint32 shown = 0;
  for (QRegularExpressionMatchIterator it = link.globalMatch(part); it.hasNext();) {
    const QString query = it.next().captured(1).replace(u"&amp;"_s, u"&"_s);
    std::optional<QString> rno, jcd, hd;
    for (const QString& pair : query.split(u'&')) {
      const QString value = pair.section(u'=', 1);
      if (pair.startsWith(u"rno="_s)) rno = value;
      if (pair.startsWith(u"jcd="_s)) jcd = value;
      if (pair.startsWith(u"hd="_s)) hd = value;
    }
    if (!rno) continue;
    const qint32 id = LinkRace(*rno, jcd.value_or(QString()), hd.value_or(QString()));
    if (id == 0 || (shown != 0 && id != shown)) return unnamed;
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
