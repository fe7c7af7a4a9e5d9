#include "data/oddspage.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "common/basFunction.h"
#include "common/basHTML.h"
#include "common/basMenu.h"
#include "data/racepage.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace odds {

namespace {

constexpr std::array<const char16_t*, kOddsPages> kPaths = {u"/owpc/pc/race/odds3t", u"/owpc/pc/race/odds3f",
                                                            u"/owpc/pc/race/odds2tf", u"/owpc/pc/race/oddsk",
                                                            u"/owpc/pc/race/oddstf"};

[[noreturn]] void RaiseUnreadable() {
  vt::Raise(vt::ErrFailure, u"オッズ データの読み込み中にエラーが発生しました。"_s);
}

// The site writes its markup in lower case: an exact search, which runs at
// the speed of memory even over the largest reply.
qsizetype Find(const QString& text, const QString& what) { return text.indexOf(what); }

// A clock time "h:mm" or "hh:mm" (seconds allowed) as a fraction of a day.
bool TimeOfDay(const QString& text, double* fraction) {
  static const QRegularExpression re(u"^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"_s);
  const QRegularExpressionMatch m = re.match(text.trimmed());
  if (!m.hasMatch()) return false;
  const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.hasCaptured(3) ? m.captured(3).toInt() : 0);
  if (!t.isValid()) return false;
  *fraction = t.msecsSinceStartOfDay() / 86400000.0;
  return true;
}

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The clock time "h:mm" or "hh:mm" that starts at `from`: before 10:00 the
// site writes one digit for the hour, so a fixed width would take in the
// markup that follows. Empty when the text there is no such time. Reads at
// most six characters, whatever follows.
QString LeadingClockTime(QStringView text, qsizetype from) {
  qsizetype p = from;
  const auto digits = [&](int most) {
    int n = 0;
    while (n < most && p < text.size() && IsAsciiDigit(text[p])) ++p, ++n;
    return n;
  };
  if (digits(2) == 0 || p >= text.size() || text[p] != u':') return QString();
  ++p;
  if (digits(2) != 2 || (p < text.size() && IsAsciiDigit(text[p]))) return QString();
  return text.mid(from, p - from).toString();
}

// The clock time after the first "更新時間" that one follows. The site
// writes the label and the time apart: a space, or a line break and tabs
// ("オッズ更新時間\n\t\t\t10:48"), or a no-break space. Empty when none.
// One pass over the page: the blanks after a label are passed over once,
// and the search for the next label goes on after them, so that a page of
// nothing but labels and blanks costs no more than its length.
QString UpdateClockTime(const QString& text) {
  const QString label = u"更新時間"_s;
  for (qsizetype u = text.indexOf(label); u >= 0;) {
    qsizetype p = u + label.size();
    while (p < text.size()) {
      if (text[p].isSpace()) {
        ++p;
      } else if (QStringView(text).mid(p, 6).compare(u"&nbsp;", Qt::CaseInsensitive) == 0) {
        p += 6;
      } else {
        break;
      }
    }
    const QString t = LeadingClockTime(text, p);
    if (!t.isEmpty()) return t;
    u = text.indexOf(label, p);
  }
  return QString();
}

// One block of odds cells on a page.
struct Block {
  int rensho;
  const char16_t* marker;
  int rows;
  bool single;                   // 単勝 / 複勝: the row's third cell only, no header row
  std::span<const int> offsets;  // the triangular tables: entry r + offsets[c]
  int stride;                    // the full tables: entry r + stride * c
};

constexpr int kOffsets3Fuku[] = {0, 6, 9, 10};
constexpr int kOffsets2Fuku[] = {0, 4, 7, 9, 10};

const Block kBlock3Tan = {kSanrentan, u">3連単オッズ<", 20, false, {}, 20};
const Block kBlock3Fuku = {kSanrenfuku, u">3連複オッズ<", 10, false, kOffsets3Fuku, 0};
const Block kBlock2Tan = {kNirentan, u">2連単オッズ<", 5, false, {}, 5};
const Block kBlock2Fuku = {kNirenfuku, u">2連複オッズ<", 5, false, kOffsets2Fuku, 0};
const Block kBlockWide = {kKakurenfuku, u">拡連複オッズ<", 5, false, kOffsets2Fuku, 0};
const Block kBlockTansho = {kTansho, u"<th>単勝オッズ</th>", 6, true, {}, 0};
const Block kBlockFukusho = {kFukusho, u"<th>複勝オッズ</th>", 6, true, {}, 0};

const Block& BlockOf(int intRensho) {
  static const std::array<const Block*, kBetKindCount> blocks = {
      &kBlock2Tan, &kBlock2Fuku, &kBlockWide, &kBlock3Tan, &kBlock3Fuku, &kBlockTansho, &kBlockFukusho};
  return *blocks[static_cast<size_t>(intRensho - 1)];
}

bool IsOddsCell(const QString& td) {
  return basHTML::GetTagAttribute(td, u"class"_s).contains(u"oddsPoint"_s, Qt::CaseInsensitive);
}

// The boat a cell names ("<td class=\"is-boatColor3\">3</td>"), 0 when the
// cell is not a boat's.
int BoatOfCell(const QString& td) {
  if (!basHTML::GetTagAttribute(td, u"class"_s).contains(u"is-boatColor"_s, Qt::CaseInsensitive)) return 0;
  const QString t = basHTML::GetTagText(td);
  return t.size() == 1 && t[0] >= u'1' && t[0] <= u'6' ? t[0].unicode() - u'0' : 0;
}

struct Cell {
  size_t entry;  // from 0
  OddsData value;
};

// Whether a cell says that the combination has no odds: the site writes
// 欠場 for a scratched boat's, and leaves the cell blank for a boat that
// does not run.
bool IsNoOddsText(const QString& t) { return t.isEmpty() || t == u"欠場"_s; }

// The odds an odds text gives; anything but odds as the site writes them
// (SiteOdds) makes the block unreadable.
double CellOdds(QStringView t) {
  double odds = 0;
  if (!SiteOdds(t, &odds)) RaiseUnreadable();
  return odds;
}

// The value of an odds cell of kind `rensho` from its text.
OddsData CellValue(int rensho, const QString& t, bool onSale) {
  OddsData v;
  v.Odds = vt::null;
  if (rensho == kKakurenfuku || rensho == kFukusho) v.OddsMax = vt::null;
  if (!onSale || IsNoOddsText(t)) return v;
  if (rensho == kKakurenfuku || rensho == kFukusho) {
    // "low-high"
    const qsizetype dash = t.indexOf(u'-');
    if (dash < 0) RaiseUnreadable();
    const double low = CellOdds(QStringView(t).left(dash));
    const double high = CellOdds(QStringView(t).mid(dash + 1));
    if (high < low) RaiseUnreadable();
    v.Odds = low;
    v.OddsMax = high;
  } else {
    v.Odds = CellOdds(t);
  }
  return v;
}

// Whether more odds cells follow the block's rows before its table ends:
// a row the page repeats or puts out of place.
bool MoreOddsRows(const QString& page, qint32 q) {
  const qsizetype from = std::max<qsizetype>(0, q - 1);
  qsizetype end = page.indexOf(u"</table"_s, from);
  if (end < 0) end = page.size();
  const qsizetype cell = page.indexOf(u"oddsPoint"_s, from);
  return cell >= 0 && cell < end;
}

// The rows a cell spans ("rowspan"): 1 without the attribute; anything but
// a small whole number makes the block unreadable.
int RowSpan(const QString& td, int rows) {
  const QString v = basHTML::GetTagAttribute(td, u"rowspan"_s).trimmed();
  if (v.isEmpty()) return 1;
  bool ok = false;
  const int n = v.toInt(&ok);
  if (!ok || n < 1 || n > rows) RaiseUnreadable();
  return n;
}

void ReadBlock(const Block& b, const QString& page, const odds::BetKindSet& blnHatubai, OddsTables& tables,
               OddsPageFacts& facts) {
  const std::span<OddsData> table = tables.Table(b.rensho);
  SortOddsByKumiban(table);
  const bool onSale = blnHatubai.has(b.rensho);

  const qsizetype at = Find(page, QString::fromUtf16(b.marker));
  if (at < 0) RaiseUnreadable();
  qint32 q = static_cast<qint32>(at + 1);
  if (!b.single) basHTML::GetNextTag(page, u"TR"_s, q);  // the column header row

  std::vector<Cell> cells;
  std::vector<bool> seen(table.size(), false);
  std::array<bool, 6> ketsujo = facts.blnKetsujo;
  // Each odds cell goes to the combination its place gives, and the boats
  // shown for it must be that combination's boats after the first (the
  // column's): a row repeated, left out or out of place never puts odds on
  // another combination.
  const auto take = [&](int entry, const std::vector<int>& boats, const QString& text) {
    if (entry < 1 || entry > static_cast<int>(table.size())) RaiseUnreadable();
    const size_t e = static_cast<size_t>(entry - 1);
    if (seen[e]) RaiseUnreadable();
    int n = 0;
    const std::array<int, 3> want = KumibanBoats(table[e].Kumiban, &n);
    const int shown = b.single ? 1 : n - 1;
    if (static_cast<int>(boats.size()) != shown) RaiseUnreadable();
    for (int i = 0; i < shown; ++i) {
      if (boats[static_cast<size_t>(i)] != want[static_cast<size_t>(n - shown + i)]) RaiseUnreadable();
    }
    seen[e] = true;
    cells.push_back({e, CellValue(b.rensho, text, onSale)});
  };
  // A boat cell that spans rows (the second boat of ３連単 and ３連複: only
  // the first row of its group names it) stands for its column in the rows
  // below it too. By column (the n-th odds cell of a row): the boats that
  // cells of rows above span into this one, and the rows each still covers.
  struct Span {
    int boat;
    int rows;
  };
  std::vector<std::vector<Span>> spans;
  for (int r = 1; r <= b.rows; ++r) {
    const QString row = basHTML::GetNextTag(page, u"TR"_s, q);
    qint32 p = 1;
    if (b.single) {
      // The boat, the racer, the odds.
      const QString boat = basHTML::GetNextTag(row, u"TD"_s, p);
      basHTML::GetNextTag(row, u"TD"_s, p);
      const QString td = basHTML::GetNextTag(row, u"TD"_s, p);
      if (td.isEmpty() || !IsOddsCell(td)) RaiseUnreadable();
      const QString t = basHTML::GetTagText(td);
      take(r, {BoatOfCell(boat)}, t);
      if (b.rensho == kTansho) ketsujo[static_cast<size_t>(r - 1)] = IsNoOddsText(t);
      continue;
    }
    size_t c = 0;
    std::vector<int> boats;
    std::vector<std::pair<size_t, Span>> begun;  // the spans this row's cells begin
    for (QString td = basHTML::GetNextTag(row, u"TD"_s, p); !td.isEmpty();
         td = basHTML::GetNextTag(row, u"TD"_s, p)) {
      // The places of the combinations that cannot be (a first boat not
      // below the row's second, in ３連複 and the pair tables).
      if (basHTML::GetTagAttribute(td, u"class"_s).contains(u"is-disabled"_s, Qt::CaseInsensitive)) continue;
      if (!IsOddsCell(td)) {
        if (const int boat = BoatOfCell(td); boat > 0) {
          boats.push_back(boat);
          if (const int n = RowSpan(td, b.rows); n > 1) begun.push_back({c, {boat, n - 1}});
        }
        continue;
      }
      int entry = 0;
      if (b.offsets.empty()) {
        entry = r + b.stride * static_cast<int>(c);
      } else {
        if (c >= b.offsets.size()) RaiseUnreadable();
        entry = r + b.offsets[c];
      }
      std::vector<int> shown;
      if (c < spans.size()) {
        for (const Span& s : spans[c]) shown.push_back(s.boat);
      }
      shown.insert(shown.end(), boats.begin(), boats.end());
      take(entry, shown, basHTML::GetTagText(td));
      boats.clear();
      ++c;
    }
    // The spans of the rows above cover one row less; this row's begin.
    for (std::vector<Span>& column : spans) {
      for (Span& s : column) --s.rows;
      std::erase_if(column, [](const Span& s) { return s.rows <= 0; });
    }
    for (const auto& [column, span] : begun) {
      if (spans.size() <= column) spans.resize(column + 1);
      spans[column].push_back(span);
    }
  }
  // A boat cell spanning rows the table does not have.
  const bool spanning = std::any_of(spans.begin(), spans.end(), [](const auto& s) { return !s.empty(); });
  if (spanning || cells.size() != table.size() || MoreOddsRows(page, q)) RaiseUnreadable();

  // The block checks out: store it.
  for (const Cell& cell : cells) {
    table[cell.entry].Odds = cell.value.Odds;
    if (b.rensho == kKakurenfuku || b.rensho == kFukusho) table[cell.entry].OddsMax = cell.value.OddsMax;
  }
  facts.blnKetsujo = ketsujo;
}

}  // namespace

QUrl OddsPageUrl(int intPage, qint32 lngRaceID) {
  const double datDate = lngRaceID / 10000;
  const int jcd = lngRaceID / 100 % 100;
  const int rno = lngRaceID % 100;
  return QUrl(basMenu::GetSiteAddress(basMenu::kSiteOfficial) +
              QString::fromUtf16(kPaths[static_cast<size_t>(intPage - 1)]) + u"?rno="_s +
              vt::Format(rno, u"0"_s) + u"&jcd="_s + vt::Format(jcd, u"00"_s) + u"&hd="_s +
              vt::SerialToDate(datDate).toString(u"yyyyMMdd"_s));
}

QString OddsRequestHeaders(const QUrl& url) {
  return basHTML::RequestHeaders(url.toString(QUrl::FullyEncoded));
}

sitepage::Page DecodeOddsPage(const QByteArray& bytes, const QString& strContentType) {
  return sitepage::Page(basHTML::DecodePage(bytes, strContentType));
}

OddsPageState OddsPageStateOf(const sitepage::Page& page) {
  const QStringView race = racepage::RacePart(page);
  if (race.contains(u"レースは中止"_s)) return OddsPageState::Cancelled;
  if (race.contains(u"データはありません"_s)) return OddsPageState::NoData;
  return OddsPageState::Odds;
}

void ReadOddsHeader(const sitepage::Page& page, OddsPageFacts& facts) {
  const QString& strPage = page.Text();
  // The deadline: the column of the race (the heading without a class) in
  // the table marked "is-fs13", the cell below it.
  const qsizetype at = Find(strPage, u"is-fs13"_s);
  if (at >= 0) {
    qint32 q = static_cast<qint32>(at + 1);
    const QString rowA = basHTML::GetNextTag(strPage, u"TR"_s, q);
    int n = 0;
    qint32 p = 1;
    basHTML::GetNextTag(rowA, u"TH"_s, p);
    for (int k = 1; k <= 12; ++k) {
      const QString th = basHTML::GetNextTag(rowA, u"TH"_s, p);
      if (th.isEmpty()) break;
      if (basHTML::GetTagAttribute(th, u"class"_s).isEmpty()) {
        n = k;
        break;
      }
    }
    const QString rowB = basHTML::GetNextTag(strPage, u"TR"_s, q);
    if (n > 0) {
      p = 1;
      basHTML::GetNextTag(rowB, u"TD"_s, p);
      QString td;
      for (int k = 1; k <= n; ++k) td = basHTML::GetNextTag(rowB, u"TD"_s, p);
      double time = 0;
      if (!td.isEmpty() && TimeOfDay(basHTML::GetTagText(td), &time))
        facts.datShimekiri = facts.datOddsDate + time;
    }
  }

  facts.datOddsUpdate = vt::null;
  double time = 0;
  if (TimeOfDay(UpdateClockTime(strPage), &time)) facts.datOddsUpdate = facts.datOddsDate + time;

  if (IsFinalOddsPage(page)) facts.blnKakuteiOdds = true;
}

bool IsFinalOddsPage(const sitepage::Page& page) {
  const QString& strPage = page.Text();
  // The label is an element of its own ("<p class=\"tab4_time\">締切時オッズ</p>");
  // the notes below the tables name it too, inside a sentence.
  static const QRegularExpression re(u">\\s*締切時オッズ\\s*<"_s);
  return strPage.contains(re);
}

void ReadOddsTable(int intPage, const sitepage::Page& page, const odds::BetKindSet& blnHatubai,
                   OddsTables& tables, OddsPageFacts& facts) {
  const QString& strPage = page.Text();
  const std::vector<int> kinds = BetKindsOfPage(intPage);
  if (kinds.empty()) RaiseUnreadable();
  for (int k : kinds) ReadBlock(BlockOf(k), strPage, blnHatubai, tables, facts);
}

void ReadOddsKind(int intRensho, const sitepage::Page& page, const odds::BetKindSet& blnHatubai,
                  OddsTables& tables, OddsPageFacts& facts) {
  const QString& strPage = page.Text();
  if (FindBetKind(intRensho) == nullptr) RaiseUnreadable();
  ReadBlock(BlockOf(intRensho), strPage, blnHatubai, tables, facts);
}

bool SiteOdds(QStringView strText, double* odds) {
  const qsizetype point = strText.indexOf(u'.');
  const QStringView whole = point < 0 ? strText : strText.left(point);
  if (point >= 0 && (strText.size() != point + 2 || !IsAsciiDigit(strText[point + 1]))) return false;
  double value = 0;
  int digits = 0, group = 0;
  bool commas = false;
  for (const QChar c : whole) {
    if (IsAsciiDigit(c)) {
      if (++digits > 9) return false;
      ++group;
      value = value * 10 + (c.unicode() - u'0');
    } else if (c == u',' && group > 0 && (commas ? group == 3 : group <= 3)) {
      commas = true;
      group = 0;
    } else {
      return false;
    }
  }
  if (digits == 0 || (commas && group != 3)) return false;
  if (point >= 0) value += (strText[point + 1].unicode() - u'0') / 10.0;
  if (value > kMaxSiteOdds) return false;
  *odds = value;
  return true;
}

}  // namespace odds
