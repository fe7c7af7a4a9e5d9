#include "data/oddspage.h"

#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <span>
#include <vector>

#include "common/basHTML.h"
#include "common/basMenu.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace odds {

namespace {

constexpr std::array<const char16_t*, kOddsPages> kPaths = {
    u"/owpc/pc/race/odds3t", u"/owpc/pc/race/odds3f", u"/owpc/pc/race/odds2tf", u"/owpc/pc/race/oddsk",
    u"/owpc/pc/race/oddstf"};

[[noreturn]] void RaiseUnreadable() {
  vt::Raise(vt::ErrFailure, u"オッズ データの読み込み中にエラーが発生しました。"_s);
}

qsizetype Find(const QString& text, const QString& what) { return text.indexOf(what, 0, Qt::CaseInsensitive); }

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

// The clock time "h:mm" or "hh:mm" that starts at `from`: before 10:00 the
// site writes one digit for the hour, so a fixed width would take in the
// markup that follows. Empty when the text there is no such time.
QString LeadingClockTime(const QString& text, qsizetype from) {
  static const QRegularExpression re(u"\\d{1,2}:\\d{2}(?!\\d)"_s);
  const QRegularExpressionMatch m =
      re.match(text, from, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
  return m.hasMatch() ? m.captured() : QString();
}

// The clock time after the first "更新時間" that one follows. The site
// writes the label and the time apart: a space, or a line break and tabs
// ("オッズ更新時間\n\t\t\t10:48"), or a no-break space. Empty when none.
QString UpdateClockTime(const QString& text) {
  const QString label = u"更新時間"_s;
  for (qsizetype u = Find(text, label); u >= 0; u = text.indexOf(label, u + 1, Qt::CaseInsensitive)) {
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

bool IsOddsCell(const QString& td) {
  return basHTML::GetTagAttribute(td, u"class"_s).contains(u"oddsPoint"_s, Qt::CaseInsensitive);
}

struct Cell {
  size_t entry;  // from 0
  OddsData value;
};

// The odds an odds text gives; odds beyond what a payout can hold make the
// block unreadable.
double CellOdds(QStringView t) {
  const double odds = OddsNumber(t);
  if (!(odds <= kMaxOdds)) RaiseUnreadable();
  return odds;
}

// The value of an odds cell of kind `rensho` from its text.
OddsData CellValue(int rensho, const QString& t, bool onSale) {
  OddsData v;
  if (rensho == kKakurenfuku || rensho == kFukusho) {
    const qsizetype dash = t.indexOf(u'-');
    if (onSale && dash >= 0) {
      v.Odds = CellOdds(QStringView(t).left(dash));
      v.OddsMax = CellOdds(QStringView(t).mid(dash + 1));
    } else {
      v.Odds = vt::null;
      v.OddsMax = vt::null;
    }
  } else if (onSale && IsOddsNumber(t)) {
    v.Odds = CellOdds(t);
  } else {
    v.Odds = vt::null;
  }
  return v;
}

void ReadBlock(const Block& b, const QString& page, const std::array<bool, 7>& blnHatubai, OddsTables& tables,
               OddsPageFacts& facts) {
  const std::span<OddsData> table = tables.Table(b.rensho);
  SortOddsByKumiban(table);
  const bool onSale = blnHatubai[static_cast<size_t>(b.rensho - 1)];

  const qsizetype at = Find(page, QString::fromUtf16(b.marker));
  if (at < 0) RaiseUnreadable();
  qint32 q = static_cast<qint32>(at + 1);
  if (!b.single) basHTML::GetNextTag(page, u"TR"_s, q);  // the column header row

  std::vector<Cell> cells;
  std::array<bool, 6> ketsujo = facts.blnKetsujo;
  for (int r = 1; r <= b.rows; ++r) {
    const QString row = basHTML::GetNextTag(page, u"TR"_s, q);
    qint32 p = 1;
    if (b.single) {
      QString td;
      for (int i = 0; i < 3; ++i) td = basHTML::GetNextTag(row, u"TD"_s, p);
      if (td.isEmpty() || !IsOddsCell(td)) continue;
      const QString t = basHTML::GetTagText(td);
      cells.push_back({static_cast<size_t>(r - 1), CellValue(b.rensho, t, onSale)});
      if (b.rensho == kTansho) ketsujo[static_cast<size_t>(r - 1)] = !IsOddsNumber(t);
      continue;
    }
    int c = 0;
    for (QString td = basHTML::GetNextTag(row, u"TD"_s, p); !td.isEmpty();
         td = basHTML::GetNextTag(row, u"TD"_s, p)) {
      if (!IsOddsCell(td)) continue;
      int entry = 0;
      if (b.offsets.empty()) {
        entry = r + b.stride * c;
      } else {
        if (c >= static_cast<int>(b.offsets.size())) RaiseUnreadable();
        entry = r + b.offsets[static_cast<size_t>(c)];
      }
      if (entry < 1 || entry > static_cast<int>(table.size())) RaiseUnreadable();
      cells.push_back({static_cast<size_t>(entry - 1), CellValue(b.rensho, basHTML::GetTagText(td), onSale)});
      ++c;
    }
  }
  if (cells.size() != table.size()) RaiseUnreadable();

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
              QString::fromUtf16(kPaths[static_cast<size_t>(intPage - 1)]) + u"?rno="_s + vt::Format(rno, u"0"_s) +
              u"&jcd="_s + vt::Format(jcd, u"00"_s) + u"&hd="_s +
              vt::SerialToDate(datDate).toString(u"yyyyMMdd"_s));
}

QString OddsRequestHeaders(const QUrl& url) { return basHTML::RequestHeaders(url.toString(QUrl::FullyEncoded)); }

QString DecodeOddsPage(const QByteArray& bytes, const QString& strContentType) {
  return basHTML::DecodePage(bytes, strContentType);
}

bool IsOddsPageEmpty(const QString& strPage) {
  return Find(strPage, u"レースは中止"_s) >= 0 || Find(strPage, u"データはありません"_s) >= 0;
}

void ReadOddsHeader(const QString& strPage, OddsPageFacts& facts) {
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
      if (!td.isEmpty() && TimeOfDay(basHTML::GetTagText(td), &time)) facts.datShimekiri = facts.datOddsDate + time;
    }
  }

  facts.datOddsUpdate = vt::null;
  double time = 0;
  if (TimeOfDay(UpdateClockTime(strPage), &time)) facts.datOddsUpdate = facts.datOddsDate + time;

  if (IsFinalOddsPage(strPage)) facts.blnKakuteiOdds = true;
}

bool IsFinalOddsPage(const QString& strPage) {
  // The label is an element of its own ("<p class=\"tab4_time\">締切時オッズ</p>");
  // the notes below the tables name it too, inside a sentence.
  static const QRegularExpression re(u">\\s*締切時オッズ\\s*<"_s);
  return strPage.contains(re);
}

void ReadOddsTable(int intPage, const QString& strPage, const std::array<bool, 7>& blnHatubai,
                   OddsTables& tables, OddsPageFacts& facts) {
  switch (intPage) {
    case 1: ReadBlock(kBlock3Tan, strPage, blnHatubai, tables, facts); break;
    case 2: ReadBlock(kBlock3Fuku, strPage, blnHatubai, tables, facts); break;
    case 3:
      ReadBlock(kBlock2Tan, strPage, blnHatubai, tables, facts);
      ReadBlock(kBlock2Fuku, strPage, blnHatubai, tables, facts);
      break;
    case 4: ReadBlock(kBlockWide, strPage, blnHatubai, tables, facts); break;
    case 5:
      ReadBlock(kBlockTansho, strPage, blnHatubai, tables, facts);
      ReadBlock(kBlockFukusho, strPage, blnHatubai, tables, facts);
      break;
    default: RaiseUnreadable();
  }
}

bool IsOddsNumber(const QString& strText) {
  static const QRegularExpression re(u"^([0-9]{1,3}(,[0-9]{3})+|[0-9]+)?(\\.[0-9]*)?$"_s);
  const QString t = strText.trimmed();
  bool digit = false;
  for (QChar ch : t) digit = digit || (ch >= u'0' && ch <= u'9');
  return digit && re.match(t).hasMatch();
}

double OddsNumber(QStringView strText) {
  QString digits;
  bool point = false;
  for (qsizetype i = 0; i < strText.size(); ++i) {
    const QChar ch = strText[i];
    if (ch >= u'0' && ch <= u'9') {
      digits += ch;
    } else if (ch == u'.' && !point) {
      point = true;
      digits += ch;
    } else if (ch == u',' && !point && !digits.isEmpty() && i + 1 < strText.size() &&
               strText[i + 1] >= u'0' && strText[i + 1] <= u'9') {
      continue;
    } else {
      break;
    }
  }
  bool ok = false;
  const double v = digits.toDouble(&ok);
  return ok || std::isinf(v) ? v : 0;
}

}  // namespace odds
