#include "prerace/racepages.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "common/basData.h"
#include "common/basHTML.h"
#include "data/oddstables.h"
#include "data/payoutrule.h"
#include "data/racepage.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace prerace {

namespace {

const QString kBeforeError = u"'直前情報' ページの読み込みに失敗しました。"_s;
const QString kZenhanError = u"'直前情報 (前半成績)' ページの読み込みに失敗しました。"_s;
const QString kResultError = u"'レース結果' ページの読み込みに失敗しました。"_s;

// The number a text converts to, blanks around it ignored.
std::optional<double> Number(const QString& text) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  if (!ok) return std::nullopt;
  return v;
}

// A figure in the units of its field (an Integer of the database), rounded
// half away from zero; one beyond the field's range, infinite or not a
// number makes the page unusable.
qint32 FieldValue(double scaled, const QString& error) {
  try {
    return vt::CInt(std::round(scaled));
  } catch (const vt::VbError&) {
    vt::Raise(vt::ErrPage, error);
  }
}

NullInt Scaled(const QString& text, int factor, const QString& error) {
  const auto v = Number(text);
  if (!v) return NullInt::Null();
  return FieldValue(*v * factor, error);
}

// 1-based position of `what` from `from` on, ignoring case; 0 when missing.
qint32 Find(const QString& text, const QString& what, qint32 from = 1) {
  const qsizetype i = text.indexOf(what, from - 1, Qt::CaseInsensitive);
  return i < 0 ? 0 : static_cast<qint32>(i + 1);
}

bool Has(const QString& text, const QString& what) { return text.contains(what, Qt::CaseInsensitive); }

// The cell texts of an element's first `count` TD cells (the ones a reader
// looks at), trimmed, with the raw cells.
QStringList Cells(const QString& element, int count, QStringList* raw = nullptr) {
  QStringList texts;
  for (qint32 q = 1; texts.size() < count;) {
    const QString td = basHTML::GetNextTag(element, u"TD"_s, q);
    if (td.isEmpty()) break;
    texts << basHTML::GetTagText(td).trimmed();
    if (raw) *raw << td;
  }
  return texts;
}

// The language's narrowing of a finish text: full-width Latin letters,
// digits and blanks become half-width, the katakana エ becomes ｴ.
QString Narrow(const QString& text) {
  QString out = text;
  for (QChar& c : out) {
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E)
      c = QChar(u - 0xFEE0);
    else if (u == u'　')
      c = u' ';
    else if (u == u'エ')
      c = u'ｴ';
  }
  return out;
}

// The boat number a text gives: a number 1..6, else the page is unusable.
int BoatNumber(const QString& text, const QString& error) {
  const auto v = Number(text);
  if (!v || !(*v >= 1 && *v <= 6) || *v != static_cast<int>(*v)) vt::Raise(vt::ErrPage, error);
  return static_cast<int>(*v);
}

// A figure of a boat's block as the site writes it ("50.0kg", "-0.5"),
// in tenths: null when the cell is blank; anything else than digits with
// at most one decimal (a sign where `signed`), then `unit`, or a figure
// beyond its field makes the page unusable.
NullInt BlockFigure(const QString& text, const QString& unit, bool blnSigned, const QString& error) {
  if (text.isEmpty()) return NullInt::Null();
  static const QRegularExpression kFigure(u"^(-?)([0-9]{1,4})(?:\\.([0-9]))?$"_s);
  if (!text.endsWith(unit)) vt::Raise(vt::ErrPage, error);
  const QRegularExpressionMatch m = kFigure.match(QStringView(text).chopped(unit.size()));
  if (!m.hasMatch() || (!blnSigned && m.capturedLength(1) > 0)) vt::Raise(vt::ErrPage, error);
  const int tenths = m.captured(2).toInt() * 10 + (m.capturedLength(3) > 0 ? m.captured(3).toInt() : 0);
  return FieldValue(m.capturedLength(1) > 0 ? -tenths : tenths, error);
}

// The part of an exchanged-parts item ("ピストン×１": the part's label as
// the page's legend names it, then "×" and the count, in half- or
// full-width digits, when more than one was exchanged; a label alone counts
// one) into `parts`; anything else makes the page unusable.
void ReadPartItem(const QString& item, Buhin& parts, const QString& error) {
  // The labels, by 部品コード - 1 (ピストンリング, ピストン, シリンダ,
  // クランクシャフト, ギヤケース, キャブレター, 電気一式, キャリアボデー).
  static const std::array<const char16_t*, 8> kLabels{u"リング", u"ピストン", u"シリンダ", u"シャフト",
                                                      u"ギヤ",   u"キャブ",   u"電気",     u"キャリボ"};
  const QString text = sitepage::VisibleText(item);
  const qsizetype x = text.indexOf(u'×');
  const QString label = x < 0 ? text : text.left(x);
  int count = 1;
  if (x >= 0) {
    const std::optional<int> n = sitepage::Digits(QStringView(text).mid(x + 1));
    if (!n || *n < 1 || *n > 9) vt::Raise(vt::ErrPage, error);
    count = *n;
  }
  for (size_t i = 0; i < kLabels.size(); ++i) {
    if (label == QString::fromUtf16(kLabels[i])) {
      parts[i] = count;
      return;
    }
  }
  vt::Raise(vt::ErrPage, error);
}

// The six boat blocks of a pre-race page; returns the count of valid
// exhibition times. Each block's cells in the page's order: 枠, 写真,
// ボートレーサー, 体重, 展示タイム, チルト, プロペラ, 部品交換 and the first
// row's two cells of 前走成績, the second row's two, then the third row's
// 調整重量.
int ReadBoatBlocks(const QString& strHtml, std::array<BeforeBoat, 6>& boats, const QString& error) {
  qint32 p = Find(strHtml, u"<th>調整重量</th>"_s);
  if (p == 0) vt::Raise(vt::ErrPage, error);
  int valid = 0, invalid = 0;
  for (BeforeBoat& boat : boats) {
    const QString block = basHTML::GetNextTag(strHtml, u"TBODY"_s, p);
    boat.blnKetsujo = Has(block, u" is-miss"_s);
    QStringList raw;
    const QStringList cells = Cells(block, 13, &raw);
    const auto cell = [&cells](int n) { return n <= cells.size() ? cells[n - 1] : QString(); };
    boat.Taiju = BlockFigure(cell(4), u"kg"_s, false, error);
    const QString s = cell(5);
    if (s >= u"5.80"_s && s <= u"9.99"_s) {
      ++valid;
      boat.strTenji = s;
      boat.TenjiTime = Scaled(s, 100, error);
    } else if (!s.isEmpty() && s != u"0.00"_s) {
      ++invalid;
    }
    if (s != u"0.00"_s) boat.Tilt = BlockFigure(cell(6), QString(), true, error);
    // The propeller: blank, or 新 for a new one.
    if (!cell(7).isEmpty() && cell(7) != u"新"_s) vt::Raise(vt::ErrPage, error);
    boat.Propeller = GetPropellerCode(cell(7));
    if (raw.size() >= 8) {
      qint32 q = 1;
      for (QString li = basHTML::GetNextTag(raw[7], u"LI"_s, q); !li.isEmpty();
           li = basHTML::GetNextTag(raw[7], u"LI"_s, q)) {
        ReadPartItem(li, boat.Parts, error);
      }
    }
    boat.TaijuChosei = BlockFigure(cell(13), QString(), true, error);
    if (!boat.TaijuChosei.hasValue() && boat.Taiju.hasValue() && boat.Taiju.value() > 0) boat.TaijuChosei = 0;
  }
  if (invalid > 2) vt::Raise(vt::ErrPage, error);
  return valid;
}

// Whether the blocks show an exhibition that was cancelled: not one
// exhibition time, yet the tilt of every boat that starts (the site shows
// the tilts with the exhibition's figures, and leaves them blank until
// then).
bool ExhibitionCancelled(const std::array<BeforeBoat, 6>& boats, int intValid) {
  if (intValid > 0) return false;
  bool starter = false;
  for (const BeforeBoat& boat : boats) {
    if (boat.blnKetsujo) continue;
    if (!boat.strTenji.isEmpty() || !boat.Tilt.hasValue()) return false;
    starter = true;
  }
  return starter;
}

// A start timing as the start exhibition shows it: ".08", a flying start
// "F.04" (a bare "F" -32768), "L" for a boat late to the line and a blank
// cell without a timing; anything else makes the page unusable.
NullInt ExhibitionTiming(const QString& t, const QString& error) {
  if (t.isEmpty() || t == u"L"_s) return NullInt::Null();
  if (t == u"F"_s) return -32768;
  static const QRegularExpression kTiming(u"^(F?)([0-9]?)\\.([0-9]{2})$"_s);
  const QRegularExpressionMatch m = kTiming.match(t);
  if (!m.hasMatch()) vt::Raise(vt::ErrPage, error);
  const int hundredths = m.captured(2).toInt() * 100 + m.captured(3).toInt();
  return m.capturedLength(1) > 0 ? -hundredths : hundredths;
}

// The visible text of the row's span of class `what`, empty without one.
QString SpanText(const QString& row, const QString& what) {
  const qint32 p = Find(row, what);
  if (p == 0) return {};
  const qsizetype open = row.lastIndexOf(u'<', p - 1);
  if (open < 0) return {};
  qint32 q = static_cast<qint32>(open + 1);
  return sitepage::VisibleText(basHTML::GetNextTag(row, u"SPAN"_s, q));
}

// The start exhibition: a row per course, in course order, each with the
// boat that took it (its number and its timing) or empty for a course no
// boat took; a boat that did not enter the course has no row.
void ReadStartExhibition(const QString& strHtml, std::array<BeforeBoat, 6>& boats) {
  qint32 p = Find(strHtml, u"スタート展示"_s);
  if (p == 0) vt::Raise(vt::ErrPage, kBeforeError);
  qint32 e = Find(strHtml, u"</tbody>"_s, p);
  if (e == 0) e = static_cast<qint32>(strHtml.size() + 1);
  basHTML::GetNextTag(strHtml, u"TR"_s, p);
  std::array<bool, 6> seen{};
  for (int k = 1; k <= 6; ++k) {
    const QString row = basHTML::GetNextTag(strHtml, u"TR"_s, p);
    if (e < p) break;
    if (!Has(row, u"table1_boatImage1Number"_s)) continue;
    const QString number = SpanText(row, u"table1_boatImage1Number"_s);
    const int b = BoatNumber(number, kBeforeError);
    if (seen[static_cast<size_t>(b - 1)]) vt::Raise(vt::ErrPage, kBeforeError);
    seen[static_cast<size_t>(b - 1)] = true;
    BeforeBoat& boat = boats[static_cast<size_t>(b - 1)];
    boat.intSTenjiCourse = k;
    if (Find(row, u"table1_boatImage1Time"_s) == 0) vt::Raise(vt::ErrPage, kBeforeError);
    boat.STenjiST = ExhibitionTiming(SpanText(row, u"table1_boatImage1Time"_s), kBeforeError);
  }
}

// One boat of a result page.
struct ResultBoat {
  int intChakujun = 0;
  int intShosai = 0;
  bool blnKetsujo = false;
  NullInt RaceTime = NullInt::Null();
  NullInt Course = NullInt::Null();
  NullInt STiming = NullInt::Null();
  NullInt Kimarite = NullInt::Null();
};

[[noreturn]] void ResultError(const QString& why) { vt::Raise(vt::ErrPage, kResultError + u"\r\n"_s + why); }

// A race time as the finish table writes it (1'49"5, minutes, seconds and
// tenths), in tenths; null for the blank cell of a boat without one. Any
// other text makes the page unusable.
NullInt RaceTimeOf(const QString& t) {
  if (t.isEmpty()) return NullInt::Null();
  static const QRegularExpression kTime(u"^([0-9])'([0-5][0-9])\"([0-9])$"_s);
  const QRegularExpressionMatch m = kTime.match(t);
  if (!m.hasMatch()) ResultError(u"レースタイムを読み取れません。 ("_s + t + u")"_s);
  return m.captured(1).toInt() * 600 + m.captured(2).toInt() * 10 + m.captured(3).toInt();
}

// A start timing of the start table: ".08", a flying start "F.01"
// (negative), a late one "L" (no time: null). Any other text makes the page
// unusable.
NullInt ResultTiming(const QString& start) {
  if (start == u"L"_s) return NullInt::Null();
  static const QRegularExpression kTiming(u"^(F?)\\.([0-9][0-9])$"_s);
  const QRegularExpressionMatch m = kTiming.match(start);
  if (!m.hasMatch()) ResultError(u"スタートタイミングを読み取れません。 ("_s + start + u")"_s);
  const int v = m.captured(2).toInt();
  return m.captured(1).isEmpty() ? v : -v;
}

// ---- The race's conditions ----

// The units of the weather block by their "is-…" name, each the text up to
// the next unit.
std::vector<std::pair<QString, QString>> WeatherUnits(const QString& strHtml) {
  static const QRegularExpression kUnit(u"class=\"weather1_bodyUnit\\s+is-([A-Za-z]+)[^\"]*\""_s);
  std::vector<std::pair<QString, QString>> units;
  QRegularExpressionMatchIterator it = kUnit.globalMatch(strHtml);
  qsizetype from = -1;
  QString name;
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    if (from >= 0) units.emplace_back(name, strHtml.mid(from, m.capturedStart() - from));
    name = m.captured(1);
    from = m.capturedEnd();
  }
  if (from >= 0) {
    // The last unit ends where the block's other parts begin (or the page).
    static const QRegularExpression kOther(u"weather1_(?!bodyUnit)"_s);
    const qsizetype end = strHtml.indexOf(kOther, from);
    units.emplace_back(name, strHtml.mid(from, end < 0 ? -1 : end - from));
  }
  return units;
}

// The text of the unit's span of class `what` ("Title", "Data"), trimmed.
QString UnitLabel(const QString& unit, const QString& what) {
  const qint32 p = Find(unit, u"weather1_bodyUnitLabel"_s + what);
  if (p == 0) return {};
  const qsizetype open = unit.lastIndexOf(u'<', p - 1);
  if (open < 0) return {};
  qint32 q = static_cast<qint32>(open + 1);
  return basHTML::GetTagText(basHTML::GetNextTag(unit, u"SPAN"_s, q)).trimmed();
}

// A figure of the weather block as the site writes it ("12.5℃", "-1.0℃",
// "3m", "2cm") in the column's units: null when blank (before the figure
// is posted); digits with at most one decimal (a sign where `low` is below
// zero) then `unit`, or the page is unusable, as it is for a figure beyond
// [low, high].
NullInt Figure(const QString& text, const QString& unit, int factor, int low, int high) {
  if (text.isEmpty()) return NullInt::Null();
  static const QRegularExpression kFigure(u"^(-?)([0-9]{1,4})(?:\\.([0-9]))?$"_s);
  const QRegularExpressionMatch m =
      text.endsWith(unit) ? kFigure.match(QStringView(text).chopped(unit.size())) : QRegularExpressionMatch();
  if (!m.hasMatch() || (low >= 0 && m.capturedLength(1) > 0) || (factor == 1 && m.capturedLength(3) > 0))
    vt::Raise(vt::ErrPage, kBeforeError);
  int value = m.captured(2).toInt() * factor;
  if (m.capturedLength(3) > 0) value += m.captured(3).toInt() * factor / 10;
  if (m.capturedLength(1) > 0) value = -value;
  if (value < low || value > high) vt::Raise(vt::ErrPage, kBeforeError);
  return value;
}

// 天候コード of the weather's name as the site writes it (晴, 曇り, 雨, 雪,
// 台風, 霧): the code of the program's table (1 晴れ, 2 曇り, 3 雨, 4 雪,
// 5 霧), 0 for 台風, which the table does not name (その他, as the race
// conditions' search codes a weather it does not name); null when blank;
// any other name makes the page unusable.
NullInt WeatherCode(const QString& name) {
  static const std::array<std::pair<const char16_t*, int>, 6> kCodes{
      {{u"晴", 1}, {u"曇り", 2}, {u"雨", 3}, {u"雪", 4}, {u"霧", 5}, {u"台風", 0}}};
  if (name.isEmpty()) return NullInt::Null();
  for (const auto& [text, code] : kCodes)
    if (name == QString::fromUtf16(text)) return code;
  vt::Raise(vt::ErrPage, kBeforeError);
}

// 風位コード of the wind's picture "is-windN".
NullInt WindCode(const QString& unit) {
  static const QRegularExpression kPoint(u"\\bis-wind(\\d+)\\b"_s);
  const QRegularExpressionMatch m = kPoint.match(unit);
  if (!m.hasMatch()) return NullInt::Null();
  const int point = m.captured(1).toInt();
  if (point == 17) return 1;
  const int code = basData::GetFuiCode(point);
  return code == 0 ? NullInt::Null() : NullInt(code);
}

}  // namespace

RaceConditions ReadRaceConditions(const sitepage::Page& page) {
  const QString& strHtml = page.Text();
  RaceConditions c;
  constexpr int kInteger = 32767, kByte = 255;
  for (const auto& [name, unit] : WeatherUnits(strHtml)) {
    const QString title = UnitLabel(unit, u"Title"_s);
    const QString data = UnitLabel(unit, u"Data"_s);
    if (title == u"気温"_s) {
      c.Kion = Figure(data, u"℃"_s, 10, -kInteger - 1, kInteger);
    } else if (title == u"水温"_s) {
      c.Suion = Figure(data, u"℃"_s, 10, -kInteger - 1, kInteger);
    } else if (title == u"風速"_s) {
      c.Fusoku = Figure(data, u"m"_s, 1, 0, kByte);
    } else if (title == u"波高"_s) {
      c.Hako = Figure(data, u"cm"_s, 1, 0, kByte);
    } else if (name == u"weather"_s) {
      c.Tenko = WeatherCode(title);
    }
    // The wind's picture, in whichever unit holds it.
    if (const NullInt wind = WindCode(unit); wind.hasValue()) c.Fui = wind;
  }
  return c;
}

bool ReadBeforeInfo(const sitepage::Page& page, int intSTenjiRule, BeforeInfoTable& table) {
  const QString& strHtml = page.Text();
  BeforeInfoTable work;
  work.intValid = ReadBoatBlocks(strHtml, work.boats, kBeforeError);
  work.blnTenjiChushi = ExhibitionCancelled(work.boats, work.intValid);
  if (intSTenjiRule != 1) ReadStartExhibition(strHtml, work.boats);
  work.conditions = ReadRaceConditions(page);
  table = work;
  return work.intValid > 2;
}

bool ReadZenhanBeforeInfo(const sitepage::Page& page, InputZenhan& zenhan) {
  const QString& strHtml = page.Text();
  std::array<BeforeBoat, 6> boats;
  const int valid = ReadBoatBlocks(strHtml, boats, kZenhanError);
  const int t = zenhan.Teiban.isNull() ? 0 : zenhan.Teiban.value();
  if (t < 1 || t > 6) vt::Raise(vt::ErrPage, kZenhanError);
  const BeforeBoat& own = boats[t - 1];
  zenhan.Taiju = own.Taiju;
  zenhan.TaijuChosei = own.TaijuChosei;
  zenhan.Tilt = own.Tilt;
  if (!own.TenjiTime.hasValue() || own.blnKetsujo) {
    zenhan.TenjiTime = NullInt::Null();
    zenhan.TenjiJuni = NullInt::Null();
  } else {
    int rank = 1;
    for (const BeforeBoat& other : boats)
      if (!other.blnKetsujo && other.TenjiTime.hasValue() && other.TenjiTime.value() < own.TenjiTime.value())
        ++rank;
    zenhan.TenjiTime = own.TenjiTime;
    zenhan.TenjiJuni = rank;
  }
  zenhan.Propeller = own.Propeller;
  zenhan.Parts = own.Parts;
  return valid > 2;
}

void CopyBeforeBoat(const BeforeBoat& boat, InputSenshu& senshu) {
  senshu.Taiju = boat.Taiju;
  senshu.TaijuChosei = boat.TaijuChosei;
  senshu.STenjiST = boat.STenjiST;
  senshu.Tilt = boat.Tilt;
  senshu.Propeller = boat.Propeller;
  senshu.Parts = boat.Parts;
}

namespace {

// The finish of a boat as the finish table writes it, full-width: its
// place "１".."６", else what became of it (ChakujunShosaiCode 11.. as
// GetChakujunCode gives it): "Ｆ", "Ｌ", "妨", "エ", "転", "落", "沈",
// "不", "失", "反", "欠", "返". 0 for any other text.
int PageFinish(const QString& text) {
  if (text.size() != 1) return 0;
  const QChar c = text[0];
  if (c >= u'１' && c <= u'６') return c.unicode() - u'１' + 1;
  static const QString kOthers = u"ＦＬ妨エ転落沈不失反欠返"_s;
  const qsizetype i = kOthers.indexOf(c);
  return i < 0 ? 0 : static_cast<int>(i) + 11;
}

// The six boats of a result page, read in one pass; false when the page has
// no result.
bool ReadResultBoats(const sitepage::Page& page, std::array<ResultBoat, 6>& boats) {
  const QString& strHtml = page.Text();
  // "データはありません" of the race's own part only: the words in a news
  // line or of another race in the table of the day's races say nothing of
  // this race's result. A page with the payouts posted and no finish table
  // yet has no result either.
  if (!Has(strHtml, u"レースタイム"_s) || racepage::RacePart(page).contains(u"データはありません"_s) ||
      racepage::RaceCancelled(page))
    return false;
  qint32 p = Find(strHtml, u"レースタイム"_s);
  std::array<bool, 6> seen{};
  payoutrule::Finish finish;
  for (int r = 0; r < 6; ++r) {
    const QStringList cells = Cells(basHTML::GetNextTag(strHtml, u"TR"_s, p), 4);
    if (cells.size() != 4) ResultError(u"着順の行が足りません。"_s);
    const int shosai = PageFinish(cells[0]);
    if (shosai == 0) ResultError(u"着順を読み取れません。 ("_s + cells[0] + u")"_s);
    static const QRegularExpression kBoat(u"^[1-6]$"_s);
    if (!kBoat.match(cells[1]).hasMatch() || seen[static_cast<size_t>(cells[1].toInt() - 1)])
      ResultError(u"艇番を読み取れません。 ("_s + cells[1] + u")"_s);
    const int b = cells[1].toInt();
    seen[static_cast<size_t>(b - 1)] = true;
    ResultBoat& boat = boats[static_cast<size_t>(b - 1)];
    boat.intShosai = shosai;
    boat.intChakujun = shosai <= 6 ? shosai : shosai == 11 ? 13 : shosai == 13 ? 12 : 0;
    boat.blnKetsujo = shosai == 21;
    boat.RaceTime = RaceTimeOf(cells[3]);
    if (shosai <= 6) finish.place[static_cast<size_t>(b - 1)] = shosai;
  }
  // The places as a race ends with them: a dead heat shares a place and
  // leaves the next out.
  if (const QString why = payoutrule::CheckFinish(finish); !why.isEmpty()) ResultError(why);

  p = Find(strHtml, u"<th>スタート情報</th>"_s, p);
  if (p == 0) ResultError(u"スタート情報がありません。"_s);
  const qint32 e = Find(strHtml, u"</tbody>"_s, p);
  if (e == 0) ResultError(u"スタート情報がありません。"_s);
  seen = {};
  // The start table in course order; a boat that did not start (欠, and
  // some late starts) has no row.
  for (int i = 1; i <= 6; ++i) {
    const QString row = basHTML::GetNextTag(strHtml, u"TR"_s, p);
    if (e < p) break;
    if (!Has(row, u"table1_boatImage1Number"_s)) continue;
    qint32 q = 1;
    const QString number = sitepage::VisibleText(basHTML::GetNextTag(row, u"SPAN"_s, q));
    static const QRegularExpression kBoat(u"^[1-6]$"_s);
    if (!kBoat.match(number).hasMatch() || seen[static_cast<size_t>(number.toInt() - 1)])
      ResultError(u"スタート情報の艇番を読み取れません。 ("_s + number + u")"_s);
    seen[static_cast<size_t>(number.toInt() - 1)] = true;
    ResultBoat& boat = boats[static_cast<size_t>(number.toInt() - 1)];
    boat.Course = i;
    q = Find(row, u"table1_boatImage1Time"_s);
    if (q == 0) ResultError(u"スタートタイミングがありません。"_s);
    // The timing, then the technique when the boat won (".08 逃げ"), one
    // blank between them on the plain page.
    const QString s = sitepage::VisibleText(basHTML::GetNextTag(row, u"SPAN"_s, q));
    const qsizetype blank = s.indexOf(u' ');
    boat.STiming = ResultTiming(blank < 0 ? s : s.left(blank));
    if (blank >= 0) {
      const int kimarite = GetKimariteCode(s.mid(blank + 1));
      if (kimarite == 0) ResultError(u"決まり手を読み取れません。 ("_s + s + u")"_s);
      boat.Kimarite = kimarite;
    }
  }
  return true;
}

// Boat `t`'s finish and details (its start's rank among the boats).
void TakeResultBoat(const std::array<ResultBoat, 6>& boats, int t, InputZenhan& zenhan, int& intChakujun) {
  const ResultBoat& own = boats[t - 1];
  intChakujun = own.intChakujun;
  zenhan.Ketsujo = own.blnKetsujo;
  zenhan.ChakujunShosai = own.intShosai;
  zenhan.RaceTime = own.RaceTime;
  zenhan.ShinnyuCourse = own.Course;
  zenhan.STiming = own.STiming;
  zenhan.Kimarite = own.Kimarite;
  if (own.intChakujun == 13 || !own.STiming.hasValue()) {
    zenhan.SJuni = NullInt::Null();
  } else {
    int rank = 1;
    for (const ResultBoat& other : boats)
      if (other.intChakujun != 13 && other.STiming.hasValue() && other.STiming.value() < own.STiming.value())
        ++rank;
    zenhan.SJuni = rank;
  }
}

}  // namespace

bool ReadRaceResult(const sitepage::Page& page, InputZenhan& zenhan, int& intChakujun) {
  std::array<ResultBoat, 6> boats;
  if (!ReadResultBoats(page, boats)) return false;
  const int t = zenhan.Teiban.isNull() ? 0 : zenhan.Teiban.value();
  if (t < 1 || t > 6) vt::Raise(vt::ErrPage, kResultError);
  TakeResultBoat(boats, t, zenhan, intChakujun);
  return true;
}

bool ReadRaceResults(const sitepage::Page& page, std::array<InputZenhan, 6>& zenhan,
                     std::array<int, 6>& intChakujun) {
  std::array<ResultBoat, 6> boats;
  if (!ReadResultBoats(page, boats)) return false;
  for (int t = 1; t <= 6; ++t) {
    InputZenhan& z = zenhan[static_cast<size_t>(t - 1)];
    z.Teiban = t;
    TakeResultBoat(boats, t, z, intChakujun[static_cast<size_t>(t - 1)]);
  }
  return true;
}

int GetChakujunCode(const QString& strText) {
  static const QStringList kCodes{u"F"_s,  u"L"_s,  u"妨"_s, u"ｴ"_s,  u"転"_s, u"落"_s,
                                  u"沈"_s, u"不"_s, u"失"_s, u"反"_s, u"欠"_s, u"返"_s};
  const QString n = Narrow(strText);
  if (n.size() == 1 && n[0] >= u'1' && n[0] <= u'6') return n[0].unicode() - u'0';
  const qsizetype i = kCodes.indexOf(n);
  return i < 0 ? 0 : static_cast<int>(i) + 11;
}

int GetKimariteCode(const QString& strText) {
  static const std::array<std::pair<const char16_t*, int>, 9> kCodes{{{u"逃げ", 1},
                                                                      {u"まくり", 2},
                                                                      {u"捲り", 2},
                                                                      {u"まくり差し", 3},
                                                                      {u"捲り差し", 3},
                                                                      {u"差し", 4},
                                                                      {u"抜き", 5},
                                                                      {u"恵まれ", 6},
                                                                      {u"つけまい", 7}}};
  for (const auto& [text, code] : kCodes)
    if (strText == QString::fromUtf16(text)) return code;
  return 0;
}

int GetPropellerCode(const QString& strText) { return strText.contains(u'新') ? 2 : 0; }

// ---- The payouts of a result page ----

namespace {

const QString kPayoutError = u"'レース結果' ページの払戻金を読み取れません。"_s;

[[noreturn]] void PayoutError(const QString& why) { vt::Raise(vt::ErrPage, kPayoutError + u"\r\n"_s + why); }

// A cell's visible text: a blank cell (the site's "&nbsp;") is empty.
QString CellText(const QString& td) { return sitepage::VisibleText(td); }

// The body of the table whose head has the cell `title` (from the end of
// its head to the end of the table); empty when the page has none.
QString TableBody(const QString& html, const QString& title) {
  const QRegularExpression head(u"<th(\\s[^>]*)?>\\s*"_s + title + u"\\s*</th>"_s,
                                QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch m = head.match(html);
  if (!m.hasMatch()) return {};
  qsizetype end = html.indexOf(u"</table"_s, m.capturedEnd(), Qt::CaseInsensitive);
  if (end < 0) end = html.size();
  qsizetype from = html.indexOf(u"</thead"_s, m.capturedEnd(), Qt::CaseInsensitive);
  if (from < 0 || from > end) from = m.capturedEnd();
  return html.mid(from, end - from);
}

// The yen of a payout cell ("¥1,230"), none when it is not an amount as
// the site writes it or does not fit Ｔ払戻金.
std::optional<qint32> Yen(const QString& text) {
  static const QRegularExpression kYen(u"^¥([1-9][0-9]{0,2}(?:,[0-9]{3})*)$"_s);
  const QRegularExpressionMatch m = kYen.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const QString digits = m.captured(1).remove(u',');
  if (digits.size() > 10) return std::nullopt;
  const qint64 yen = digits.toLongLong();
  if (yen > std::numeric_limits<qint32>::max()) return std::nullopt;
  return static_cast<qint32>(yen);
}

// The combination of a kind's cell ("1-4-2", "2=5", "3") as its digits; 0
// when it is not one the site writes: boats 1..6, each once, joined by "-"
// for the kinds in order and "=" for the others, the latter ascending.
qint16 Combination(const QString& text, const odds::BetKind& kind) {
  if (text.size() != 2 * kind.boats - 1) return 0;
  const QChar separator = kind.ordered ? u'-' : u'=';
  int value = 0, last = 0;
  std::array<bool, 7> seen{};
  for (int i = 0; i < kind.boats; ++i) {
    const QChar c = text[2 * i];
    if (c < u'1' || c > u'6' || (i > 0 && text[2 * i - 1] != separator)) return 0;
    const int boat = c.unicode() - u'0';
    if (seen[static_cast<size_t>(boat)] || (!kind.ordered && boat < last)) return 0;
    seen[static_cast<size_t>(boat)] = true;
    last = boat;
    value = value * 10 + boat;
  }
  return static_cast<qint16>(value);
}

const odds::BetKind* KindNamed(const QString& text) {
  for (const odds::BetKind& k : odds::BetKinds())
    if (text == QString::fromUtf16(k.name)) return &k;
  return nullptr;
}

// What a kind's rows gave so far.
struct KindRows {
  bool blnSeen = false;
  int intHatubai = 0;  // 0 nothing yet, else as RacePayouts::intHatubai
  std::vector<PagePayout> lines;
};

// One row of a kind: its combination, payout and 人気 cells' texts.
void ReadPayoutRow(const odds::BetKind& kind, const QString& combination, const QString& yen,
                   const QString& ninki, KindRows& rows) {
  const QString name = QString::fromUtf16(kind.name);
  if (combination.isEmpty() && yen.isEmpty() && ninki.isEmpty()) return;  // a blank row
  const QString row = u" ("_s + name + u" "_s + combination + u" "_s + yen + u" "_s + ninki + u")"_s;
  // 不成立 shows the refund of every ticket ("¥100"), 特払い what every
  // ticket is paid ("¥70"; no real page of it has been seen).
  if (combination == u"特払い"_s || combination == u"不成立"_s) {
    const bool tokubarai = combination == u"特払い"_s;
    if (rows.intHatubai != 0 || !ninki.isEmpty() || Yen(yen) != (tokubarai ? 70 : 100))
      PayoutError(u"特払い・不成立の行が違います。"_s + row);
    rows.intHatubai = tokubarai ? 3 : 2;
    return;
  }
  if (rows.intHatubai > 1) PayoutError(u"特払い・不成立の勝式に組番があります。"_s + row);
  PagePayout p;
  p.intShoshiki = kind.shoshiki;
  p.intKumiban = Combination(combination, kind);
  if (p.intKumiban == 0) PayoutError(u"組番を読み取れません。"_s + row);
  const std::optional<qint32> amount = Yen(yen);
  // The least a winning ticket pays is its stake (元返し).
  if (!amount || *amount < 100) PayoutError(u"払戻金を読み取れません。"_s + row);
  p.lngPayout = *amount;
  static const QRegularExpression kNinki(u"^[1-9][0-9]{0,2}$"_s);
  const bool ranked = kNinki.match(ninki).hasMatch() && ninki.toInt() <= kind.combinations;
  if (kind.boats == 1) {
    // 単勝 and 複勝: the page shows no 人気, as the results file gives none.
    if (!ninki.isEmpty()) PayoutError(u"人気を読み取れません。"_s + row);
  } else {
    if (!ranked) PayoutError(u"人気を読み取れません。"_s + row);
    p.Ninki = ninki.toInt();
  }
  for (const PagePayout& other : rows.lines)
    if (other.intKumiban == p.intKumiban) PayoutError(u"同じ組番が二度あります。"_s + row);
  rows.intHatubai = 1;
  rows.lines.push_back(p);
}

}  // namespace

bool ReadRacePayouts(const sitepage::Page& page, RacePayouts& payouts) {
  const QString& strHtml = page.Text();
  const QString table = TableBody(strHtml, u"勝式"_s);
  if (table.isEmpty()) return false;
  std::array<KindRows, odds::kBetKindCount> kinds;
  const odds::BetKind* kind = nullptr;
  int open = 0;  // rows still spanned by the kind's cell
  qint32 p = 1;
  for (QString tr = basHTML::GetNextTag(table, u"TR"_s, p); !tr.isEmpty();
       tr = basHTML::GetNextTag(table, u"TR"_s, p)) {
    QStringList cells;
    qint32 q = 1;
    for (QString td = basHTML::GetNextTag(tr, u"TD"_s, q); !td.isEmpty();
         td = basHTML::GetNextTag(tr, u"TD"_s, q))
      cells << td;
    if (cells.isEmpty() && open == 0) continue;
    int first = 0;
    if (open == 0) {
      // The kind's cell, spanning its rows.
      if (cells.size() != 4) PayoutError(u"行のセルの数が違います。"_s);
      const odds::BetKind* named = KindNamed(CellText(cells[0]));
      if (!named) PayoutError(u"勝式を読み取れません。 ("_s + CellText(cells[0]) + u")"_s);
      const QString span = basHTML::GetTagAttribute(cells[0], u"rowspan"_s);
      bool ok = true;
      open = span.isEmpty() ? 1 : span.toInt(&ok);
      if (!ok || open < 1 || open > 40) PayoutError(u"勝式の行数を読み取れません。"_s);
      KindRows& rows = kinds[static_cast<size_t>(named->rensho - 1)];
      // A kind's name repeated on its next rows continues it.
      if (named != kind && rows.blnSeen)
        PayoutError(u"勝式が二度あります。 ("_s + CellText(cells[0]) + u")"_s);
      rows.blnSeen = true;
      kind = named;
      first = 1;
    } else if (cells.size() != 3) {
      PayoutError(u"行のセルの数が違います。"_s);
    }
    --open;
    ReadPayoutRow(*kind, CellText(cells[first]), CellText(cells[first + 1]), CellText(cells[first + 2]),
                  kinds[static_cast<size_t>(kind->rensho - 1)]);
  }
  if (open != 0) PayoutError(u"勝式の行が足りません。"_s);
  bool any = false;
  for (const KindRows& rows : kinds) any = any || rows.intHatubai != 0;
  if (!any) return false;  // the table without its payouts yet
  RacePayouts work;
  for (const odds::BetKind& k : odds::BetKinds()) {
    const KindRows& rows = kinds[static_cast<size_t>(k.rensho - 1)];
    if (rows.intHatubai == 0) PayoutError(QString::fromUtf16(k.name) + u" の払戻金がありません。"_s);
    work.intHatubai[static_cast<size_t>(k.rensho - 1)] = rows.intHatubai;
  }
  // In the order of 勝式コード, as the results file gives them.
  std::array<const odds::BetKind*, odds::kBetKindCount> order;
  for (size_t i = 0; i < order.size(); ++i) order[i] = &odds::BetKinds()[i];
  std::sort(order.begin(), order.end(),
            [](const odds::BetKind* a, const odds::BetKind* b) { return a->shoshiki < b->shoshiki; });
  for (const odds::BetKind* k : order) {
    const std::vector<PagePayout>& lines = kinds[static_cast<size_t>(k->rensho - 1)].lines;
    work.payouts.insert(work.payouts.end(), lines.begin(), lines.end());
  }

  // The boats refunded: each a number 1..6, once, a blank between them.
  const QString henkan = TableBody(strHtml, u"返還"_s);
  p = 1;
  for (QString td = basHTML::GetNextTag(henkan, u"TD"_s, p); !td.isEmpty();
       td = basHTML::GetNextTag(henkan, u"TD"_s, p)) {
    const QString text = CellText(td);
    for (const QString& boat : text.split(u' ', Qt::SkipEmptyParts)) {
      const QChar c = boat[0];
      if (boat.size() != 1 || c < u'1' || c > u'6' || work.blnHenkan[static_cast<size_t>(c.unicode() - u'1')])
        PayoutError(u"返還の艇番を読み取れません。 ("_s + text + u")"_s);
      work.blnHenkan[static_cast<size_t>(c.unicode() - u'1')] = true;
    }
  }
  payouts = std::move(work);
  return true;
}

}  // namespace prerace
