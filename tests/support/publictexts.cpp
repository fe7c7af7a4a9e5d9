/*
 * Renders program, result and handbook structs as fixed-column text in code page 932, where a
 * field's place is a byte offset and a full-width character takes two bytes. ProgramText and
 * ResultText go through DayText, which frames the venue blocks that the block functions write race
 * by race and racer by racer. HandbookText writes one unbroken record per line. They all append to
 * one Out, which fills a line from left to right and measures offsets from the last line end, so
 * fields must be put in ascending order. Encoded words and names are kept in caches per thread.
 */
#include "support/publictexts.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/cp932.h"
#include "platform/dayserial.h"

namespace vtgen {

namespace {

using pubdata::kBetKindCount;

// Code page 932 bytes of a text, kept: the same names, titles and words
// come back on every line of every file.
QByteArray Sjis(const QString& text) {
  // One cache per thread needs no lock. It is emptied whole once it has grown past the limit,
  // which bounds the memory at the cost of encoding the names again.
  thread_local QHash<QString, QByteArray> cache;
  auto it = cache.constFind(text);
  if (it != cache.constEnd()) return *it;
  if (cache.size() > 200000) cache.clear();
  return *cache.insert(text, vt::cp932::Encode(text));
}

// A literal's bytes, kept by its address.
QByteArray Sjis(const char* utf8) {
  // The key is the pointer and not the text, so pass only strings that live unchanged for the
  // whole run. A reused buffer would get back the bytes of its earlier content.
  thread_local QHash<const char*, QByteArray> cache;
  auto it = cache.constFind(utf8);
  if (it != cache.constEnd()) return *it;
  return *cache.insert(utf8, vt::cp932::Encode(QString::fromUtf8(utf8)));
}

// The gap between the two ranges holds the half-width katakana, which are single bytes in this
// code page.
bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// The bytes of a text cut to whole characters of at most `width` bytes.
int WholeCharacters(const QByteArray& b, int width) {
  int n = 0;
  while (n < b.size()) {
    const int step = IsLeadByte(static_cast<unsigned char>(b[n])) ? 2 : 1;
    // Stops before a character that would be split: three two-byte characters in a width of 5 give
    // 4.
    if (n + step > width) break;
    n += step;
  }
  return n;
}

// `b` cut to whole characters of at most `width` bytes and padded with
// full-width blanks (and a blank for an odd byte left over), appended.
void AppendFixed(QByteArray& out, const QByteArray& b, int width) {
  const int n = WholeCharacters(b, width);
  out.append(b.constData(), n);
  // Four bytes of text in a width of 7 leave 3, filled by one full-width blank and one plain
  // blank.
  int left = width - n;
  for (; left >= 2; left -= 2) out.append("\x81\x40", 2);
  if (left > 0) out.append(' ');
}

// Indexed by venue number less one. Each name is three full-width characters, six bytes, so the
// fields behind it start at the same offset for every venue.
const char* const kVenueNames[24] = {"桐　生", "戸　田", "江戸川", "平和島", "多摩川", "浜名湖",
                                     "蒲　郡", "常　滑", "　津　", "三　国", "びわこ", "住之江",
                                     "尼　崎", "鳴　門", "丸　亀", "児　島", "宮　島", "徳　山",
                                     "下　関", "若　松", "芦　屋", "福　岡", "唐　津", "大　村"};

QByteArray VenueName(int jyo, const PublicTextStyle& style) {
  if (jyo == 11 && style.biwakoKanji) return Sjis("琵琶湖");
  // A number outside 1 to 24 gets the first name instead of reading past the table.
  return Sjis(kVenueNames[(jyo >= 1 && jyo <= 24) ? jyo - 1 : 0]);
}

QByteArray VenueCode(int jyo) { return QByteArray::number(jyo).rightJustified(2, '0'); }

// Indexed by bet kind, the same index that picks the entry in a race's sale array and in
// kShoshikiCodes.
const char* const kLabels[kBetKindCount] = {"単勝", "複勝", "２連単", "２連複", "拡連複", "３連単", "３連複"};

// Each word is two full-width characters, four bytes, the fallback included, so the wind field
// behind it stays in place.
const char* WeatherWord(int code, bool layout2005) {
  switch (code) {
    case 1: return "晴　";
    case 2: return layout2005 ? "曇　" : "曇り";
    case 3: return "雨　";
    case 4: return "雪　";
    case 5: return "霧　";
    default: return "？？";
  }
}

// A two-digit code joins the codes of its two directions: 23 is north (2) and east (3), 45 is
// south (4) and west (5).
const char* WindWord(int code) {
  switch (code) {
    case 1: return "無風";
    case 2: return "北　";
    case 23: return "北東";
    case 3: return "東　";
    case 43: return "南東";
    case 4: return "南　";
    case 45: return "南西";
    case 5: return "西　";
    case 25: return "北西";
    default: return "？？";
  }
}

// Padded to five full-width characters each. Entry 0 is blank, for a race without a technique.
const char* const kTechniques[8] = {"　　　　　", "逃げ　　　", "まくり　　", "まくり差し",
                                    "差し　　　", "抜き　　　", "恵まれ　　", "つけまい　"};

const char* const kKyu[5] = {"  ", "A1", "A2", "B1", "B2"};

const char* FinishText(int code) {
  static const char* const kPlaces[7] = {"00", "01", "02", "03", "04", "05", "06"};
  static const char* const kLetters[8] = {"S0", "S1", "S2", "F ", "L0", "L1", "K0", "K1"};
  // Codes 10 to 17 follow the order of kLetters: 13 is "F ", 14 and 15 are L0 and L1, 16 and 17
  // are K0 and K1. ResultEntrantLine tests the same numbers.
  if (code >= 0 && code <= 6) return kPlaces[code];
  if (code >= 10 && code <= 17) return kLetters[code - 10];
  return "??";
}

// A racer's full name ("高木　圭大") in eight full-width characters: surname
// left, given name right, a two-character part spaced ("高　木　　圭　大");
// in 2005 a full-width blank after each character ("大　場　　　敏　").
QString EightCharacters(const QString& name, bool layout2005) {
  const qsizetype cut = name.indexOf(QChar(0x3000));
  // Without a full-width blank there is no surname to split off, and the name is left for
  // AppendFixed to pad.
  if (cut < 0) return name;
  const QString surname = name.left(cut);
  const QString given = name.mid(cut + 1);
  const QString blank(QChar(0x3000));
  // With a blank after each character, three characters take six places and leave two for the gap.
  // Four would take all eight and leave none.
  if (layout2005 && surname.size() + given.size() <= 3) {
    QString s;
    for (QChar ch : surname) s += QString(ch) + blank;
    QString g;
    for (QChar ch : given) g += QString(ch) + blank;
    return s + QString(8 - s.size() - g.size(), QChar(0x3000)) + g;
  }
  auto spaced = [&](const QString& part) -> QString {
    return part.size() == 2 ? QString(part[0]) + blank + part[1] : part;
  };
  QString s = spaced(surname);
  QString g = spaced(given);
  // The spacing is dropped when it leaves no room for a gap: a surname of five and a given name of
  // two need 5 + 3 + 1 = 9 places, unspaced 5 + 2 + 1 = 8.
  if (s.size() + g.size() + 1 > 8) {
    s = surname;
    g = given;
  }
  // At least one blank stays between the parts even if the name then exceeds eight characters;
  // EightCharacterName cuts it to 16 bytes.
  return s + QString(std::max<qsizetype>(1, 8 - s.size() - g.size()), QChar(0x3000)) + g;
}

QByteArray EightCharacterName(const QString& name, bool layout2005) {
  // One cache per layout, as the same name is spaced differently in each.
  thread_local QHash<QString, QByteArray> cache[2];
  QHash<QString, QByteArray>& c = cache[layout2005 ? 1 : 0];
  auto it = c.constFind(name);
  if (it != c.constEnd()) return *it;
  if (c.size() > 100000) c.clear();
  QByteArray out;
  AppendFixed(out, vt::cp932::Encode(EightCharacters(name, layout2005)), 16);
  return *c.insert(name, out);
}

// A text built line by line, fields put at their byte offsets.
class Out {
 public:
  explicit Out(const PublicTextStyle& style) : eol_(style.lf ? "\n" : "\r\n") { text_.reserve(1 << 17); }
  // Counts bytes and not characters, so a full-width character moves the column by two.
  int col() const { return static_cast<int>(text_.size() - start_); }
  // Blanks up to `off`.
  Out& at(int off) {
    // Never moves back: when a field has already run past `off`, nothing is added and the next one
    // follows directly, shifted to the right.
    if (col() < off) text_.append(off - col(), ' ');
    return *this;
  }
  Out& put(const QByteArray& b) {
    text_ += b;
    return *this;
  }
  Out& put(const char* latin) {
    // The bytes go in as they are, so this takes ASCII only. Japanese words must pass through Sjis
    // first.
    text_ += latin;
    return *this;
  }
  Out& put(char ch) {
    text_ += ch;
    return *this;
  }
  // A whole number right-aligned so that its last digit is at `last`.
  Out& right(int last, qint64 value) { return ending(last, value, 1, 0); }
  // A decimal of two places from its hundredths (423 → "4.23"), its last
  // digit at `last`.
  Out& decimal(int last, int value) { return ending(last, value, 3, 2); }
  // A whole number zero-padded to `width` digits.
  Out& zeros(int value, int width) { return ending(col() + width - 1, std::max(value, 0), width, 0); }
  // A text in `width` bytes, cut to whole characters and padded with
  // full-width blanks.
  Out& text(const QString& t, int width) {
    AppendFixed(text_, Sjis(t), width);
    return *this;
  }
  // A number in full-width digits, right-aligned in `chars` characters
  // behind full-width blanks (or zeros).
  Out& fullWidth(int value, int chars, bool zeros = false) {
    char digits[24];
    // At least one digit comes out, so 0 prints as a full-width zero; a negative value is raised
    // to 0.
    int n = Reversed(digits, std::max(value, 0), 1, 0);
    // For 5 in two characters this adds one blank or zero. A number longer than `chars` is not
    // cut.
    for (int k = chars; k > n; --k) text_.append(zeros ? "\x82\x4f" : "\x81\x40", 2);
    while (n > 0) {
      text_ += '\x82';
      // The full-width digits are the byte pairs 82 4F to 82 58, in order from 0 to 9.
      text_ += static_cast<char>(0x4F + (digits[--n] - '0'));
    }
    return *this;
  }
  // A combination's digits joined by "-" (315 → "3-1-5").
  Out& combination(int ticket) {
    char digits[24];
    int n = Reversed(digits, std::max(ticket, 0), 1, 0);
    while (n > 0) {
      text_ += digits[--n];
      if (n > 0) text_ += '-';
    }
    return *this;
  }
  void end() {
    text_ += eol_;
    // Offsets of the next line count from here.
    start_ = text_.size();
  }
  void line(const QByteArray& b) {
    text_ += b;
    end();
  }
  // Goes through the cache keyed by address, so the argument must be a literal or live as long as
  // one.
  void line(const char* utf8) { line(Sjis(utf8)); }
  void empty(int n = 1) {
    for (int k = 0; k < n; ++k) end();
  }
  // Moves the text out without resetting start_, so the Out is finished after this call.
  QByteArray take() { return std::move(text_); }

 private:
  // The digits of v into `buf`, last first: at least `minDigits`, with a
  // point before the last `decimals`. Their count.
  static int Reversed(char* buf, qint64 v, int minDigits, int decimals) {
    int n = 0;
    // The point goes in before the third digit is written: 5 with three digits and two decimals
    // gives '5', '0', '.', '0', which reads backwards as "0.05".
    for (int d = 0; d < minDigits || v > 0; ++d, v /= 10) {
      if (decimals > 0 && d == decimals) buf[n++] = '.';
      buf[n++] = static_cast<char>('0' + v % 10);
    }
    return n;
  }
  // A number (decimal or whole, see Reversed) right-aligned so that its
  // last character is at `last`.
  Out& ending(int last, qint64 value, int minDigits, int decimals) {
    // Room for the 19 digits of the largest qint64 with a point and a sign.
    char buf[24];
    int n = Reversed(buf, value < 0 ? -value : value, minDigits, decimals);
    // The sign is stored last because the buffer is read from its end.
    if (value < 0) buf[n++] = '-';
    // The text must start at last + 1 - n: 423 as a decimal ending at 28 is four characters from
    // 25 on. If the line is already past that column, the number moves right whole.
    at(last + 1 - n);
    while (n > 0) text_ += buf[--n];
    return *this;
  }
  const char* eol_;
  QByteArray text_;
  qsizetype start_ = 0;
};

void PlaceholderBlock(Out& o, int jyo, const PublicTextStyle& style, const char* waiting) {
  o.empty(2);
  o.put(Sjis("ボートレース")).put(VenueName(jyo, style)).end();
  o.line(waiting);
  o.empty(2);
}

void TitleLine(Out& o, const QString& title) { o.at(10).text(title, 50).end(); }

const char* const kNotice = "               －内容については主催者発行のものと照合して下さい－";

// ---------------------------------------------------------------- B

void ProgramEntrantLine(Out& o, const pubdata::ProgramEntrant& e) {
  // Boat number in column 0, registration number in 2 to 5 and name in 6 to 13, so the age behind
  // it fills 14 and 15.
  o.right(0, e.teiban).at(2).zeros(e.toban, 4).text(e.name, 8);
  o.right(15, e.age).text(e.shibu, 4).right(21, e.weight).put(kKyu[std::clamp(e.kyu, 0, 4)]);
  o.decimal(28, e.winRate).decimal(34, e.twoRate).decimal(39, e.localWinRate).decimal(45, e.localTwoRate);
  o.right(48, e.motor).decimal(54, e.motorTwoRate).right(57, e.boat).decimal(63, e.boatTwoRate);
  // Cut or padded to exactly 12 bytes, columns 65 to 76, which leaves 77 and 78 for the number
  // behind it.
  o.at(65).put(e.konsetu.leftJustified(12, ' ', true));
  // Zero or less means no such number; its columns stay blank, filled by the step to 79.
  if (e.hayami > 0) o.right(78, e.hayami);
  o.at(79).end();
}

void ProgramRaceLines(Out& o, const pubdata::ProgramRace& r, const PublicTextStyle& style) {
  o.fullWidth(r.number, 2).put(Sjis("Ｒ")).at(8).text(r.name, 12);
  if (r.fixedEntry) o.at(21).put(Sjis("進入固定"));
  o.at(30).put(Sjis("Ｈ")).fullWidth(r.distance, 4).put(Sjis("ｍ"));
  o.at(44).put(Sjis("電話投票締切予定")).fullWidth(r.deadlineHour, 2, true).put(Sjis("："));
  o.fullWidth(r.deadlineMinute, 2, true).put(' ').end();
  // As long as an entrant line, 79 bytes.
  const QByteArray dashes(79, '-');
  o.line(dashes);
  o.line(style.layout2005
             ? "艇 選手 選手  年 出 体級    全国      当地     モーター   ボート   今節成績  早"
             : "艇 選手 選手  年 支 体級    全国      当地     モーター   ボート   今節成績  早");
  o.line(style.layout2005
             ? "番 登番  名   齢 身 重別 勝率  2率  勝率  2率  NO  2率  NO  2率  １２３４５６見"
             : "番 登番  名   齢 部 重別 勝率  2率  勝率  2率  NO  2率  NO  2率  １２３４５６見");
  o.line(dashes);
  for (const pubdata::ProgramEntrant& e : r.entrants) ProgramEntrantLine(o, e);
}

void ProgramVenueBlock(Out& o, const pubdata::ProgramVenue& v, const PublicTextStyle& style) {
  const QByteArray code = VenueCode(v.jyo);
  o.line(code + "BBGN");
  // A placeholder venue keeps its begin and end marks but shows no date, title or races, so none
  // of those fields is read.
  if (v.placeholder) {
    PlaceholderBlock(o, v.jyo, style, "この場のデータ更新は、いましばらくお待ちください。");
    o.line(code + "BEND");
    return;
  }
  const QDate date = vt::SerialToDate(v.date);
  // "ボートレース大　村" (18 bytes), in 2005 "浜名湖　競艇場" (14): the rest 4 bytes left.
  const int s = style.layout2005 ? -4 : 0;
  if (style.layout2005) {
    o.put(VenueName(v.jyo, style)).put(Sjis("　競艇場"));
  } else {
    o.put(Sjis("ボートレース")).put(VenueName(v.jyo, style));
  }
  o.at(21 + s).fullWidth(date.month(), 2).put(Sjis("月")).fullWidth(date.day(), 2);
  o.put(Sjis("日")).at(35 + s).text(v.title, 20);
  o.at(57 + s).put(Sjis("第")).fullWidth(v.day, 2).put(Sjis("日")).end();
  o.empty();
  o.line("                            ＊＊＊　番組表　＊＊＊");
  o.empty();
  TitleLine(o, v.title);
  o.empty();
  o.at(3).put(Sjis("第")).fullWidth(v.day, 2).put(Sjis("日"));
  o.at(21).fullWidth(date.year(), 4).put(Sjis("年")).fullWidth(date.month(), 2);
  o.put(Sjis("月")).fullWidth(date.day(), 2).put(Sjis("日"));
  if (style.layout2005) {
    o.at(66).put(VenueName(v.jyo, style)).put(Sjis("　競艇場")).end();
  } else {
    o.at(61).put(Sjis("ボートレース")).put(VenueName(v.jyo, style)).end();
  }
  o.empty();
  o.line(kNotice);
  o.empty(2);
  for (size_t k = 0; k < v.races.size(); ++k) {
    // The blank line stands between races only, so the end mark follows the last entrant directly.
    if (k > 0) o.empty();
    ProgramRaceLines(o, v.races[k], style);
  }
  o.line(code + "BEND");
}

// ---------------------------------------------------------------- K

// The summary's four columns: bet kind, offset, combination width, last
// byte of the amount.
struct SummaryColumn {
  int kind;
  int off;
  int last;
};
// In the printed order, which is not the order of the kinds: 5, 6, 2 and 3 are ３連単, ３連複, ２連単 and
// ２連複 in kLabels.
constexpr std::array<SummaryColumn, 4> kSummaryColumns = {
    {{5, 15, 27}, {6, 32, 44}, {2, 49, 59}, {3, 64, 74}}};

void SummaryRows(Out& o, const pubdata::ResultRace& r) {
  // The cells of each column, one per row.
  std::array<std::vector<std::pair<int, int>>, 4> cells;  // (ticket, amount); ticket -1 不成立, -2 特払い
  // Starts at 1 so that a race with nothing in any column still gets its numbered row.
  size_t rows = 1;
  for (size_t c = 0; c < kSummaryColumns.size(); ++c) {
    const int kind = kSummaryColumns[c].kind;
    const int sale = r.sale[static_cast<size_t>(kind)];
    // A race that was not established shows 不成立 in all four columns, whatever its sale states say.
    if (!r.established || sale == pubdata::kSaleFuseiritsu) {
      cells[c].emplace_back(-1, 0);
    } else if (sale == pubdata::kSaleTokubarai) {
      cells[c].emplace_back(-2, 0);
    } else if (sale != pubdata::kSaleAbsent) {
      for (const pubdata::ResultPayout& p : r.payouts) {
        if (p.shoshiki == pubdata::kShoshikiCodes[static_cast<size_t>(kind)])
          cells[c].emplace_back(p.ticket, p.amount);
      }
    }
    // The longest column sets the height. With two ２連単 payouts and one of each other kind there
    // are two rows, the second filled only at offset 49.
    rows = std::max(rows, cells[c].size());
  }
  for (size_t row = 0; row < rows; ++row) {
    // The race number stands on the first row alone; further rows belong to the same race.
    if (row == 0) o.right(11, r.number).put('R');
    for (size_t c = 0; c < kSummaryColumns.size(); ++c) {
      // A column that has run out is skipped, and the next at() fills its place with blanks.
      if (row >= cells[c].size()) continue;
      const auto [ticket, amount] = cells[c][row];
      o.at(kSummaryColumns[c].off);
      if (ticket == -1) {
        o.put(Sjis("不成立"));
      } else if (ticket == -2) {
        o.put(Sjis("特払い"));
      } else {
        o.combination(ticket).right(kSummaryColumns[c].last, amount);
      }
    }
    o.at(75).end();
  }
}

void ResultEntrantLine(Out& o, const pubdata::ResultEntrant& e, const PublicTextStyle& style) {
  // Finish in columns 2 and 3, boat number in 6, registration number in 8 to 11. The name takes
  // the 16 bytes from 13 to 28.
  o.at(2).put(FinishText(e.finish)).at(6).right(6, e.teiban).at(8).zeros(e.toban, 4).at(13);
  o.put(EightCharacterName(e.name, style.layout2005)).right(31, e.motor).right(36, e.boat);
  if (e.tenji) {
    o.decimal(42, *e.tenji);
  } else {
    o.at(38).put("K .");
  }
  if (e.course) o.right(46, *e.course);
  o.at(50);
  if (e.st) {
    // Codes 14 and 15 are the two late starts, L0 and L1 in FinishText.
    const bool late = e.finish == 14 || e.finish == 15;
    // The letter in column 50 stands for the sign, so the value is printed without one: -5 becomes
    // "F0.05". A minus sign would push the number one column to the right.
    o.put(*e.st < 0 ? 'F' : (late ? 'L' : ' ')).decimal(54, std::abs(*e.st));
  } else {
    o.put(e.finish == 16 || e.finish == 17 ? "K ." : "L .");
  }
  if (e.raceTime) {
    // The time is in tenths of a second: 1105 gives 1105 / 600 = 1, 110 % 60 = 50 and 1105 % 10 =
    // 5, printed as "1.50.5".
    const int t = *e.raceTime;
    o.right(60, t / 600).put('.').zeros(t / 10 % 60, 2);
    o.put('.').right(65, t % 10);
  } else {
    // Without a time the two points still stand in columns 61 and 64, where a printed time has
    // them.
    o.at(61).put(".  .");
  }
  o.at(66).end();
}

void PayoutLines(Out& o, const pubdata::ResultRace& r) {
  for (int kind = 0; kind < kBetKindCount; ++kind) {
    const int code = pubdata::kShoshikiCodes[static_cast<size_t>(kind)];
    const int sale = r.sale[static_cast<size_t>(kind)];
    o.at(8).put(Sjis(kLabels[kind]));
    // Counts the lines this kind takes. 拡連複 is filled up to three with empty ones, so a single
    // combination is followed by two.
    int lines = 1;
    if (sale == pubdata::kSaleAbsent) {
      o.at(17).end();
    } else if (sale == pubdata::kSaleFuseiritsu) {
      o.at(17).put(Sjis("不成立")).end();
    } else if (sale == pubdata::kSaleTokubarai) {
      o.at(20).put(Sjis("特払い")).right(30, 70).at(kind < 2 ? 41 : 31).end();
    } else if (kind < 2) {
      // These two kinds put all their payouts on one line, 16 bytes apart: tickets in columns 17,
      // 33 and 49, amounts ending at 30, 46 and 62.
      int off = 17;
      for (const pubdata::ResultPayout& p : r.payouts) {
        if (p.shoshiki != code) continue;
        o.at(off).right(off, p.ticket).right(off + 13, p.amount).at(off + 16);
        off += 16;
      }
      // Has an effect only when no payout matched; otherwise the line is already past column 17.
      o.at(17).end();
    } else {
      lines = 0;
      for (const pubdata::ResultPayout& p : r.payouts) {
        if (p.shoshiki != code) continue;
        ++lines;
        o.at(17).combination(p.ticket).right(30, p.amount).at(33).put(Sjis("人気"));
        // A payout without a popularity is printed with 0.
        o.right(42, p.popularity.value_or(0)).at(44).end();
      }
      if (lines == 0) {
        o.at(17).end();
        lines = 1;
      }
    }
    // 拡連複 keeps a place of three lines.
    if (kind == 4) o.empty(std::max(0, 3 - lines));
  }
}

void ResultRaceSection(Out& o, const pubdata::ResultRace& r, const PublicTextStyle& style) {
  o.right(3, r.number).put('R').at(12).text(r.name, 12);
  if (r.fixedEntry) o.at(26).put(Sjis("進入固定"));
  o.at(41).put('H').zeros(r.distance, 4).put('m').at(49).put(Sjis(WeatherWord(r.weather, style.layout2005)));
  o.at(55).put(Sjis("風")).at(59).put(Sjis(WindWord(r.windDirection))).put(Sjis("　")).right(66, r.windSpeed);
  o.put('m').at(70).put(Sjis("波")).put(Sjis("　")).right(76, r.wave).put("cm").end();
  o.put(Sjis("  着 艇 登番 　選　手　名　　ﾓｰﾀｰ ﾎﾞｰﾄ 展示 進入 ｽﾀｰﾄﾀｲﾐﾝｸ ﾚｰｽﾀｲﾑ "));
  // The winning technique has no line of its own: it closes the heading row above the entrants.
  o.put(Sjis(kTechniques[std::clamp(r.kimarite, 0, 7)])).end();
  o.line(QByteArray(79, '-'));
  for (const pubdata::ResultEntrant& e : r.entrants) ResultEntrantLine(o, e, style);
  o.empty();
  // A race that was not established ends here, without payout lines and without the two blank
  // lines after them.
  if (!r.established) {
    o.line("  レース不成立");
    return;
  }
  PayoutLines(o, r);
  o.empty(2);
}

void ResultVenueBlock(Out& o, const pubdata::ResultVenue& v, const PublicTextStyle& style) {
  const QByteArray code = VenueCode(v.jyo);
  o.line(code + "KBGN");
  if (v.placeholder) {
    PlaceholderBlock(o, v.jyo, style, "データは、この場の全レース終了後に登録されます。");
    o.line(code + "KEND");
    return;
  }
  const QDate date = vt::SerialToDate(v.date);
  o.put(VenueName(v.jyo, style)).put(Sjis("［成績］")).right(20, date.month()).put('/').right(23, date.day());
  o.at(30).text(v.title, 20).at(52).put(Sjis("第")).right(55, v.day).put(Sjis("日")).end();
  o.empty();
  o.line("                            ＊＊＊　競走成績　＊＊＊");
  o.empty();
  TitleLine(o, v.title);
  o.empty();
  o.at(3).put(Sjis("第")).right(6, v.day).put(Sjis("日")).at(19).zeros(date.year(), 4).put('/');
  o.right(25, date.month()).put('/').right(28, date.day());
  if (style.layout2005) {
    o.at(58).put(VenueName(v.jyo, style)).put(Sjis("　競艇場")).end();
  } else {
    o.at(58).put(Sjis("ボートレース")).put(VenueName(v.jyo, style)).end();
  }
  o.empty();
  o.line(kNotice);
  o.empty();
  o.line("   [払戻金]       ３連単           ３連複           ２連単         ２連複");
  // Rows by race number: the races with results and the cancelled ones.
  std::vector<std::pair<int, const pubdata::ResultRace*>> rows;
  for (const pubdata::ResultRace& r : v.races) rows.emplace_back(r.number, &r);
  // A null race marks a cancelled one. The pointers above stay valid because `v` is not changed
  // while the rows are in use.
  for (int n : v.cancelled) rows.emplace_back(n, nullptr);
  // With races 1, 2 and 4 and a cancelled 3, the cancelled row lands between 2 and 4. For an equal
  // number the race with results comes first, as it was added first.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [number, race] : rows) {
    if (race) {
      SummaryRows(o, *race);
    } else {
      o.right(11, number).put('R').at(15).put(Sjis("中　止")).end();
    }
  }
  o.empty(3);
  // Cancelled races appear only in the summary above; they get no section here.
  for (const pubdata::ResultRace& r : v.races) ResultRaceSection(o, r, style);
  o.line(code + "KEND");
}

// ---------------------------------------------------------------- handbook

// Era letter and year in it of a birth date: T 1911, S 1925, H 1988, R 2018
// plus the year, the era by the day it began.
std::pair<char, int> EraOf(const QDate& d) {
  // Compared by full date, newest era first, because eras change within a year: 7 January 1989
  // gives S 64, the next day H 1.
  if (d >= QDate(2019, 5, 1)) return {'R', d.year() - 2018};
  if (d >= QDate(1989, 1, 8)) return {'H', d.year() - 1988};
  if (d >= QDate(1926, 12, 25)) return {'S', d.year() - 1925};
  return {'T', d.year() - 1911};
}

void HandbookRecordLine(Out& o, const pubdata::HandbookRecord& h, int length) {
  // Fields follow each other without separators or offsets. zeros() pads but does not cut, so one
  // value wider than its field shifts everything after it.
  o.zeros(h.toban, 4).put(EightCharacterName(h.name, false));
  // Cut by bytes and not by whole characters, which works for half-width kana at one byte each.
  o.put(Sjis(h.kana).leftJustified(15, ' ', true)).text(h.shibu, 4);
  o.put(kKyu[std::clamp(h.kyu, 0, 4)]);
  const QDate birth = vt::SerialToDate(h.birthDate);
  const auto [era, year] = EraOf(birth);
  // Seven bytes: a birth on 5 March 1988 is 1988 - 1925 = 63 and gives "S630305".
  o.put(era).zeros(year, 2).zeros(birth.month(), 2).zeros(birth.day(), 2);
  o.zeros(h.sex, 1).zeros(h.age, 2).zeros(h.height, 3).zeros(h.weight, 2);
  static const char* const kBlood[5] = {"  ", "A ", "B ", "AB", "O "};
  o.put(kBlood[std::clamp(h.blood, 0, 4)]);
  o.zeros(h.winRate, 4).zeros(h.twoRate, 4).zeros(h.firsts, 3).zeros(h.seconds, 3).zeros(h.starts, 3);
  o.zeros(h.finals, 2).zeros(h.wins, 2).zeros(h.avgST, 3);
  for (const pubdata::HandbookCourse& c : h.courses) {
    o.zeros(c.entries, 3).zeros(c.twoRate, 4).zeros(c.avgST, 3).zeros(c.avgSRank, 3);
  }
  for (int k : h.previousKyu) o.put(kKyu[std::clamp(k, 0, 4)]);
  o.zeros(h.previousAbility, 4).zeros(h.ability, 4).zeros(h.labelYear, 4).zeros(h.labelTerm, 1);
  const QDate from = vt::SerialToDate(h.periodFrom);
  const QDate to = vt::SerialToDate(h.periodTo);
  o.zeros(from.year(), 4).zeros(from.month(), 2).zeros(from.day(), 2);
  o.zeros(to.year(), 4).zeros(to.month(), 2).zeros(to.day(), 2).zeros(h.yoseiki, 3);
  // The courses are walked a second time: their rates and averages stand before the term's dates,
  // their places and incident counts here.
  for (const pubdata::HandbookCourse& c : h.courses) {
    for (int p : c.places) o.zeros(p, 3);
    for (int n : {c.f, c.l0, c.l1, c.k0, c.k1, c.s0, c.s1, c.s2}) o.zeros(n, 2);
  }
  o.zeros(h.noCourseL0, 2).zeros(h.noCourseL1, 2).zeros(h.noCourseK0, 2).zeros(h.noCourseK1, 2);
  // Only a length of 416 adds the birthplace. The record is not padded or cut to any other length.
  if (length == 416) {
    const QString place =
        h.birthplace.size() == 2 ? h.birthplace.left(1) + QChar(0x3000) + h.birthplace.mid(1) : h.birthplace;
    o.text(place, 6);
  }
  o.end();
}

// A B or K file: its frame around the venue blocks.
template <class File, class Venue>
QByteArray DayText(const File& file, const PublicTextStyle& style, const char* start, const char* final,
                   void (*block)(Out&, const Venue&, const PublicTextStyle&)) {
  Out o(style);
  o.line(start);
  // Blocks come out in the order of file.venues; nothing is sorted here.
  for (const Venue& v : file.venues) block(o, v, style);
  o.line(final);
  return o.take();
}

QString YymmddName(QChar kind, double date) {
  const QDate d = vt::SerialToDate(date);
  // For 27 June 2024 and the kind 'B' this gives "B240627.TXT".
  return kind + d.toString(QStringLiteral("yyMMdd")) + QStringLiteral(".TXT");
}

}  // namespace

QByteArray ProgramText(const pubdata::ProgramFile& file, const PublicTextStyle& style) {
  return DayText(file, style, "STARTB", "FINALB", ProgramVenueBlock);
}

QByteArray ResultText(const pubdata::ResultFile& file, const PublicTextStyle& style) {
  return DayText(file, style, "STARTK", "FINALK", ResultVenueBlock);
}

QByteArray HandbookText(const pubdata::HandbookFile& file, const PublicTextStyle& style) {
  // Of the style, only the line ending matters to a handbook; the names are spaced the same way in
  // either layout.
  Out o(style);
  for (const pubdata::HandbookRecord& h : file.records) HandbookRecordLine(o, h, file.recordLength);
  // An empty line closes the file, also when there are no records.
  o.empty();
  return o.take();
}

QString ProgramFileName(double date) { return YymmddName(u'B', date); }
QString ResultFileName(double date) { return YymmddName(u'K', date); }
QString HandbookFileName(int year, int month) {
  return QStringLiteral("fan%1%2.txt")
      .arg(year % 100, 2, 10, QLatin1Char('0'))
      .arg(month, 2, 10, QLatin1Char('0'));
}

}  // namespace vtgen
