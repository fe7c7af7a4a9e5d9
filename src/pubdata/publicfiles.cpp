/*
 * Turns the bytes of three kinds of fixed-layout text in code page 932 (programmes, results,
 * handbook) into structures of numbers and strings. A Text cuts the bytes into lines, Frame cuts
 * the lines of a B or K file into venue blocks, and the venue and race parsers walk a line index
 * forward, reading fields through a Row by byte offset. What does not fit the layout is raised
 * through Text::fail with the file's name and line, so a parse gives a whole result or none. Text
 * and Row only view the caller's bytes, which must stay alive and unchanged until the parse
 * returns.
 */
#include "pubdata/publicfiles.h"

#include <QHash>

#include <QDate>
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "common/basData.h"
#include "platform/cp932.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"

namespace pubdata {

namespace {

using Bytes = std::string_view;

// The race tables keep a motor or boat number in a byte, as read (up to
// 255), and a wave height or a popularity in a byte whose 255 reads as
// unknown (up to 254): a larger number does not parse, never stored as
// another.
constexpr int kLargestNumber = 255;
constexpr int kLargestFigure = 254;

// Offsets and widths in the layouts count bytes, and a full-width character takes two of them in
// code page 932; the fixed texts are therefore encoded once and compared as bytes, without
// decoding the lines.
std::string Cp932(const QString& text) {
  const QByteArray b = vt::cp932::Encode(text);
  return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// A word of a fixed list and its code.
struct Word {
  std::string bytes;
  int code;
};

// The fixed texts of the layouts, in code page 932 (made once).
struct Words {
  std::string fwSpace = Cp932(QStringLiteral("　"));
  std::string dai = Cp932(QStringLiteral("第"));
  std::string nichi = Cp932(QStringLiteral("日"));
  std::string tsuki = Cp932(QStringLiteral("月"));
  std::string nen = Cp932(QStringLiteral("年"));
  std::string boatrace = Cp932(QStringLiteral("ボートレース"));
  std::string kyoteijo = Cp932(QStringLiteral("　競艇場"));
  std::string notice =
      Cp932(QStringLiteral("               －内容については主催者発行のものと照合して下さい－"));
  // B
  std::string bannerB = Cp932(QStringLiteral("                            ＊＊＊　番組表　＊＊＊"));
  std::string placeholderB = Cp932(QStringLiteral("この場のデータ更新は、いましばらくお待ちください。"));
  std::string fwR = Cp932(QStringLiteral("Ｒ"));
  std::string fwH = Cp932(QStringLiteral("Ｈ"));
  std::string fwM = Cp932(QStringLiteral("ｍ"));
  std::string fwColon = Cp932(QStringLiteral("："));
  std::string deadline = Cp932(QStringLiteral("電話投票締切予定"));
  std::string fixedEntry = Cp932(QStringLiteral("進入固定"));
  // The rule line of both kinds of race table: the B parser expects it above and below the column
  // headers, the K parser below them only.
  std::string dashes = std::string(79, '-');
  // The two column headers, with 支部 (出身 in 2005) at 17–18.
  std::string columnsB1 = Cp932(
      QStringLiteral("艇 選手 選手  年 支 体級    全国      当地     モーター   ボート   今節成績  早"));
  std::string columnsB2 = Cp932(
      QStringLiteral("番 登番  名   齢 部 重別 勝率  2率  勝率  2率  NO  2率  NO  2率  １２３４５６見"));
  std::string shi = Cp932(QStringLiteral("支"));
  std::string bu = Cp932(QStringLiteral("部"));
  std::string de = Cp932(QStringLiteral("出"));
  std::string mi = Cp932(QStringLiteral("身"));
  // K
  std::string seiseki = Cp932(QStringLiteral("［成績］"));
  std::string bannerK = Cp932(QStringLiteral("                            ＊＊＊　競走成績　＊＊＊"));
  std::string placeholderK = Cp932(QStringLiteral("データは、この場の全レース終了後に登録されます。"));
  std::string summaryHeader =
      Cp932(QStringLiteral("   [払戻金]       ３連単           ３連複           ２連単         ２連複"));
  std::string chushi = Cp932(QStringLiteral("中　止"));
  std::string fuseiritsu = Cp932(QStringLiteral("不成立"));
  std::string tokubarai = Cp932(QStringLiteral("特払い"));
  std::string raceFuseiritsu = Cp932(QStringLiteral("  レース不成立"));
  std::string columnsK =
      Cp932(QStringLiteral("  着 艇 登番 　選　手　名　　ﾓｰﾀｰ ﾎﾞｰﾄ 展示 進入 ｽﾀｰﾄﾀｲﾐﾝｸ ﾚｰｽﾀｲﾑ "));
  std::string kaze = Cp932(QStringLiteral("風"));
  std::string nami = Cp932(QStringLiteral("波"));
  std::string ninki = Cp932(QStringLiteral("人気"));
  // The place in this list is the bet kind that the payout parser counts with: it indexes
  // kShoshikiCodes and ResultRace::sale too, gives the order in which the payout lines must come,
  // and decides through BoatsOf how many boats a ticket has. A change of order here must be made
  // in all of these.
  std::array<std::string, kBetKindCount> labels = {
      Cp932(QStringLiteral("単勝")),   Cp932(QStringLiteral("複勝")),   Cp932(QStringLiteral("２連単")),
      Cp932(QStringLiteral("２連複")), Cp932(QStringLiteral("拡連複")), Cp932(QStringLiteral("３連単")),
      Cp932(QStringLiteral("３連複"))};
  // Each word has the full four bytes of its slot, padded with a full-width blank, because
  // Row::word compares whole slots. Cloudy has two spellings with the one code 2.
  std::vector<Word> weathers = {{Cp932(QStringLiteral("晴　")), 1}, {Cp932(QStringLiteral("曇り")), 2},
                                {Cp932(QStringLiteral("曇　")), 2}, {Cp932(QStringLiteral("雨　")), 3},
                                {Cp932(QStringLiteral("雪　")), 4}, {Cp932(QStringLiteral("霧　")), 5}};
  // The four main directions are 2 to 5 (north, east, south, west) and a direction between two of
  // them has both digits, north or south... for instance north-east is 2 and 3, so 23, and
  // south-west is 4 and 5, so 45. The order of the digits is that of the list, not of size:
  // south-east is 43.
  std::vector<Word> winds = {{Cp932(QStringLiteral("無風")), 1},  {Cp932(QStringLiteral("北　")), 2},
                             {Cp932(QStringLiteral("北東")), 23}, {Cp932(QStringLiteral("東　")), 3},
                             {Cp932(QStringLiteral("南東")), 43}, {Cp932(QStringLiteral("南　")), 4},
                             {Cp932(QStringLiteral("南西")), 45}, {Cp932(QStringLiteral("西　")), 5},
                             {Cp932(QStringLiteral("北西")), 25}};
  // Ten bytes each, blanks included. The entry of blanks alone gives 0, so that a race printed
  // without a technique is read and not refused.
  std::vector<Word> techniques = {
      {Cp932(QStringLiteral("逃げ　　　")), 1}, {Cp932(QStringLiteral("まくり　　")), 2},
      {Cp932(QStringLiteral("まくり差し")), 3}, {Cp932(QStringLiteral("差し　　　")), 4},
      {Cp932(QStringLiteral("抜き　　　")), 5}, {Cp932(QStringLiteral("恵まれ　　")), 6},
      {Cp932(QStringLiteral("つけまい　")), 7}, {Cp932(QStringLiteral("　　　　　")), 0}};
};

// Built at the first call and kept to the end of the program; C++ makes that first call safe
// between threads. The byte views taken from these strings stay valid for the same reason.
const Words& W() {
  static const Words words;
  return words;
}

// A plain range test holds for each char value. The standard isdigit is undefined for negative
// values, which the lead bytes of full-width characters are where char is signed.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

QString Decoded(Bytes b) { return vt::cp932::Decode(b.data(), static_cast<qsizetype>(b.size())); }

// The lines of a text, without their ends (CRLF or LF; the last line may
// have none).
class Text {
 public:
  // Keeps views into `bytes`, not copies, so the array must outlive the Text and the Rows made
  // from it. "AB", CRLF, "CD" gives two lines; a line end after "CD" adds no third, empty one.
  Text(const QByteArray& bytes, const QString& strFileName) : file_(strFileName) {
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    while (p < end) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      const char* e = nl ? nl : end;
      // The carriage return is dropped only in front of a line feed; in a last line without an end
      // it stays as data. The test e > p keeps e[-1] inside the line when the line is empty.
      const char* le = (nl && e > p && e[-1] == '\r') ? e - 1 : e;
      lines_.emplace_back(p, static_cast<size_t>(le - p));
      p = nl ? nl + 1 : end;
    }
  }
  int count() const { return static_cast<int>(lines_.size()); }
  // An index past the last line gives an empty view, so a Row made there fails its length or text
  // check instead of reading beyond the list.
  Bytes line(int i) const { return i < count() ? lines_[static_cast<size_t>(i)] : Bytes(); }
  // The first non-empty line at or after i (before end), or end.
  int next(int i, int end) const {
    while (i < end && lines_[static_cast<size_t>(i)].empty()) ++i;
    return i;
  }
  // Takes the index from 0 and reports it from 1. The index may be count(), the line after the
  // last, when an end mark is missing. Callers rely on it not returning: they go on without a
  // return or a value of their own.
  [[noreturn]] void fail(int i, const QString& reason) const {
    vt::Raise(vt::ErrFailure, ParseFailureMessage(file_, i + 1, reason));
  }

 private:
  QString file_;
  std::vector<Bytes> lines_;
};

// One line and its fields by byte offset; every read that does not fit the
// layout raises with the line's number.
class Row {
 public:
  // Holds a reference to the Text, for fail(), and a view of one line; a Row must not outlive its
  // Text.
  Row(const Text& t, int i) : t_(t), i_(i), s_(t.line(i)) {}
  int size() const { return static_cast<int>(s_.size()); }
  Bytes bytes() const { return s_; }
  // The bytes of a slot, cut at the line's end.
  Bytes at(int off, int w) const {
    // The range is tested first because substr throws for a start beyond the end. A slot that
    // begins inside the line but runs over its end comes back shorter than `w`, so it equals no
    // text of the full width.
    if (off < 0 || off >= size()) return Bytes();
    return s_.substr(static_cast<size_t>(off), static_cast<size_t>(w));
  }
  // The byte at `off`; 0 beyond the line's end.
  char c(int off) const { return off >= 0 && off < size() ? s_[static_cast<size_t>(off)] : '\0'; }
  [[noreturn]] void fail(const QString& reason) const { t_.fail(i_, reason); }

  void length(int n) const {
    if (size() != n) {
      fail(Q("行の長さが %1 バイトではありません（%2 バイトです）。").arg(n).arg(size()));
    }
  }
  bool has(int off, Bytes what) const { return at(off, static_cast<int>(what.size())) == what; }
  void expect(int off, Bytes what) const {
    if (!has(off, what)) fail(Q("%1 バイト目に「%2」がありません。").arg(off).arg(Decoded(what)));
  }
  void equals(Bytes what) const {
    if (s_ != what) fail(Q("「%1」の行がありません。").arg(Decoded(what).trimmed()));
  }
  bool blank(int off, int w) const {
    // Beyond the line's end c() gives 0, which is not a blank. A slot cut short is thus not taken
    // for an empty one, and optNumber() raises on it instead of answering that the number is
    // missing.
    for (int k = off; k < off + w; ++k) {
      if (c(k) != ' ') return false;
    }
    return true;
  }
  void expectBlank(int off, int w) const {
    if (!blank(off, w)) fail(Q("%1〜%2 バイト目が空白ではありません。").arg(off).arg(off + w - 1));
  }

  // A whole number right-aligned in its slot (leading blanks, then digits).
  int number(int off, int w, const char* what) const {
    // Blanks may stand only before the digits: " 12" is 12, while "1 2" and "12 " raise at the
    // blank that addDigit() meets. A slot of blanks alone raises too; where that is allowed,
    // optNumber() is the one to call.
    int k = off;
    const int end = off + w;
    while (k < end && c(k) == ' ') ++k;
    if (k == end) notNumber(what);
    int v = 0;
    for (; k < end; ++k) v = addDigit(v, c(k), what);
    return v;
  }
  // As number(), refused above `most`: the largest the race tables hold.
  int numberUpTo(int off, int w, int most, const char* what) const {
    const int v = number(off, w, what);
    if (v > most) fail(Q("%1 %2 は記録できません（%3 まで）。").arg(Q(what)).arg(v).arg(most));
    return v;
  }
  // As number(), none when the slot is blank.
  std::optional<int> optNumber(int off, int w, const char* what) const {
    if (blank(off, w)) return std::nullopt;
    return number(off, w, what);
  }
  // Digits filling the slot (the handbook's zero-padded numbers).
  int digits(int off, int w, const char* what) const {
    int v = 0;
    for (int k = off; k < off + w; ++k) v = addDigit(v, c(k), what);
    return v;
  }
  // A racer's registration number (登番), right-aligned or zero-padded:
  // every racer has one above 0.
  int toban(int off, bool zeroPadded) const {
    const int v = zeroPadded ? digits(off, 4, "登番") : number(off, 4, "登番");
    if (v == 0) fail(Q("登番 0 は選手の登録番号ではありません。"));
    return v;
  }
  // A decimal right-aligned in its slot ("d.dd", " 10.00") as a whole
  // number of its last unit (hundredths for two decimals).
  int decimal(int off, int w, int decimals, const char* what) const {
    // The point is found from the right: for " 10.00" with two decimals it must stand at offset 3
    // of the slot, number() reads " 10" as 10, and the two digits after it bring that to 1000. At
    // least one digit is needed before the point, so ".50" behind a blank raises.
    const int point = off + w - decimals - 1;
    if (point <= off || c(point) != '.') notNumber(what);
    int v = number(off, point - off, what);
    for (int k = point + 1; k < off + w; ++k) v = addDigit(v, c(k), what);
    return v;
  }
  // Full-width digits right-aligned behind full-width blanks.
  int fullWidthNumber(int off, int w, const char* what) const {
    // Goes two bytes at a time. 81 40 is the full-width blank, and 82 4F to 82 58 are the
    // full-width digits 0 to 9, so 82 50 82 51 reads as 12. The slots read here are four or eight
    // bytes wide, at most four digits, so the sum needs no check against overflow.
    int k = off;
    const int end = off + w;
    while (k + 1 < end && c(k) == '\x81' && c(k + 1) == '\x40') k += 2;
    if (k + 1 >= end) notNumber(what);
    int v = 0;
    for (; k + 1 < end; k += 2) {
      // Without the cast a lead byte is negative where char is signed, and the comparison with
      // 0x82 would fail for good digits.
      const unsigned char lead = static_cast<unsigned char>(c(k));
      const unsigned char trail = static_cast<unsigned char>(c(k + 1));
      if (lead != 0x82 || trail < 0x4F || trail > 0x58) notNumber(what);
      v = v * 10 + (trail - 0x4F);
    }
    return v;
  }
  // A text field, trailing blanks (full- and half-width) removed.
  QString text(int off, int w) const {
    // Decoded before it is trimmed, so that the trimming works on whole characters and cannot cut
    // a two-byte one in half. Leading blanks stay.
    QString s = Decoded(at(off, w));
    qsizetype n = s.size();
    while (n > 0 && (s.at(n - 1) == QChar(0x3000) || s.at(n - 1) == QLatin1Char(' '))) --n;
    s.truncate(n);
    return s;
  }
  // A text field with every blank removed.
  QString solid(int off, int w) const {
    QString s = Decoded(at(off, w));
    s.removeIf([](QChar ch) { return ch == QChar(0x3000) || ch == QLatin1Char(' '); });
    return s;
  }
  // A racer's full name of eight full-width characters (RacerName).
  QString name(int off, int w) const { return RacerName(Decoded(at(off, w))); }
  // One of a fixed list of words filling the slot.
  int word(int off, int w, const std::vector<Word>& words, const char* what) const {
    // The slot must equal a word in full, padding included; a word that is only the beginning of
    // the slot does not match.
    const Bytes field = at(off, w);
    for (const Word& wd : words) {
      if (field == wd.bytes) return wd.code;
    }
    fail(Q("%1「%2」を読み取れません。").arg(Q(what)).arg(Decoded(field).trimmed()));
  }
  // A class A1, A2, B1, B2 as 1..4; 0 when blank and `blankAllowed`.
  int kyu(int off, bool blankAllowed) const {
    const Bytes k = at(off, 2);
    if (k == "A1") return 1;
    if (k == "A2") return 2;
    if (k == "B1") return 3;
    if (k == "B2") return 4;
    if (blankAllowed && k == "  ") return 0;
    fail(
        Q("級「%1」を読み取れません。").arg(QString::fromLatin1(k.data(), static_cast<qsizetype>(k.size()))));
  }

  [[noreturn]] void notNumber(const char* what) const { fail(Q("%1が数値ではありません。").arg(Q(what))); }

 private:
  // v·10 + the digit `ch`; no number of the files has more than nine digits.
  int addDigit(int v, char ch, const char* what) const {
    // The limit is tested before the step: 99,999,999 may still take a digit and become
    // 999,999,999, which an int holds, while a value that already has nine digits is refused.
    // Leading zeros do not count towards the nine.
    if (!IsDigit(ch) || v >= 100'000'000) notNumber(what);
    return v * 10 + (ch - '0');
  }

  const Text& t_;
  int i_;
  Bytes s_;
};

// A date of the files (race days, birth dates, terms: 1900 to 2099).
double DateOf(const Row& r, int y, int m, int d) {
  // The calendar is asked too, so 30 February raises here and does not roll over into March.
  if (y < 1900 || y > 2099 || !QDate::isValid(y, m, d)) {
    r.fail(Q("日付 %1/%2/%3 はありません。").arg(y).arg(m).arg(d));
  }
  return vt::ToSerial(y, m, d);
}

// ---------------------------------------------------------------- frame

// A venue block of a B or K file: the lines between its markers.
struct Block {
  int jyo = 0;
  int begin = 0;  // the line of NNxBGN
  int end = 0;    // the line of NNxEND
};

// The venue blocks between STARTx and FINALx (`kind` 'B' or 'K').
std::vector<Block> Frame(const Text& t, char kind) {
  // For kind 'B' the marks become STARTB, FINALB, BBGN and BEND, so that venue 3 lies between
  // 03BBGN and 03BEND. START must be the very first line; empty lines are skipped only after it.
  const std::string start = std::string("START") + kind;
  const std::string final = std::string("FINAL") + kind;
  const std::string bgn = std::string(1, kind) + "BGN";
  const std::string endMark = std::string(1, kind) + "END";
  if (t.count() == 0 || t.line(0) != start)
    t.fail(0, Q("1 行目が %1 ではありません。").arg(QString::fromLatin1(start)));
  std::vector<Block> blocks;
  int i = 1;
  for (;;) {
    i = t.next(i, t.count());
    if (i == t.count()) t.fail(i, Q("%1 がありません。").arg(QString::fromLatin1(final)));
    const Bytes l = t.line(i);
    if (l == final) break;
    const Row r(t, i);
    // The size is tested first, which keeps l[0], l[1] and substr(2) within the line for short
    // ones.
    if (r.size() != 6 || !IsDigit(l[0]) || !IsDigit(l[1]) || l.substr(2) != bgn) {
      r.fail(Q("場の始まり（NN%1）がありません。").arg(QString::fromLatin1(bgn)));
    }
    Block b;
    b.jyo = (l[0] - '0') * 10 + (l[1] - '0');
    b.begin = i;
    if (b.jyo < 1 || b.jyo > 24) r.fail(Q("場コード %1 は 01〜24 にありません。").arg(b.jyo));
    for (const Block& other : blocks) {
      if (other.jyo == b.jyo) r.fail(Q("場コード %1 が二度あります。").arg(b.jyo));
    }
    const std::string close = std::string(l.substr(0, 2)) + endMark;
    int j = i + 1;
    for (;; ++j) {
      if (j == t.count()) t.fail(j, Q("%1 がありません。").arg(QString::fromLatin1(close)));
      const Bytes lj = t.line(j);
      if (lj == close) break;
      // Another mark before the block's own end means that the end is missing. Stopping here keeps
      // the block from swallowing the next venue, and names the line where the end was due.
      if (lj == final || (lj.size() == 6 && IsDigit(lj[0]) && IsDigit(lj[1]) &&
                          (lj.substr(2) == bgn || lj.substr(2) == endMark))) {
        t.fail(j, Q("%1 がありません。").arg(QString::fromLatin1(close)));
      }
    }
    b.end = j;
    blocks.push_back(b);
    i = j + 1;
  }
  // Only empty lines may follow FINAL; anything else is raised, not ignored.
  const int after = t.next(i + 1, t.count());
  if (after < t.count()) t.fail(after, Q("%1 の後に行があります。").arg(QString::fromLatin1(final)));
  return blocks;
}

// Whether the block is a placeholder ("ボートレース" + venue, then the
// waiting text); `i` is its first non-empty line.
bool IsPlaceholder(const Text& t, const Block& b, int i, const std::string& waiting) {
  // The second non-empty line decides; the text of the first is not looked at. Once the waiting
  // text is found the block is a placeholder for certain, so a further line raises instead of
  // giving false, which would send the block on to the full parser.
  const int j = t.next(i + 1, b.end);
  if (j == b.end || t.line(j) != waiting) return false;
  const int k = t.next(j + 1, b.end);
  if (k != b.end) t.fail(k, Q("準備中の場に行が続いています。"));
  return true;
}

// The banner and the title line after a venue header (B and K alike); the
// index of the title line.
int BannerAndTitle(const Text& t, const Block& b, int header, const std::string& banner, QString* title) {
  // When the block has no further line next() gives b.end, which is the line of the end mark; it
  // does not equal the banner, so the venue is refused there. The same holds for the other lines
  // looked up this way below.
  int i = t.next(header + 1, b.end);
  Row(t, i).equals(banner);
  i = t.next(i + 1, b.end);
  const Row r(t, i);
  r.length(60);
  r.expectBlank(0, 10);
  *title = r.text(10, 50);
  return i;
}

// The end of a date line: "ボートレース" + venue in a line of `length`
// bytes, or in 2005 venue + "　競艇場" in one of `length2005`.
void DateLineEnd(const Row& d, int length, int length2005) {
  // The word's place is counted back from the line's end: in the 79-byte B line it starts at byte
  // 61 and leaves six bytes for the venue after its twelve. The 2005 form has the venue first, so
  // there the last eight bytes are compared.
  if (d.size() == length) {
    d.expect(length - 18, W().boatrace);
  } else if (d.size() == length2005) {
    d.expect(length2005 - 8, W().kyoteijo);
  } else {
    // Cannot pass here, as the size is neither of the two; it raises with the length of the
    // present layout.
    d.length(length);
  }
}

// ---------------------------------------------------------------- B

void ParseProgramEntrant(const Row& e, int boat, ProgramEntrant& p) {
  // Asked first, so that a line of another layout is reported by its length and not as some
  // unreadable field. The rates below are kept as hundredths: " 6.50" becomes 650.
  e.length(79);
  p.teiban = e.number(0, 1, "艇番");
  // The boat must be the one of its row, so entrants[0] is boat 1 and entrants[5] boat 6, and a
  // boat can be looked up by its index.
  if (p.teiban != boat) e.fail(Q("艇番 %1 が %2 号艇の行にあります。").arg(p.teiban).arg(boat));
  e.expectBlank(1, 1);
  p.toban = e.toban(2, false);
  p.name = e.text(6, 8);
  if (p.name.isEmpty()) e.fail(Q("選手名がありません。"));
  p.age = e.number(14, 2, "年齢");
  p.shibu = e.text(16, 4);
  p.weight = e.number(20, 2, "体重");
  p.kyu = e.kyu(22, false);
  p.winRate = e.decimal(24, 5, 2, "全国勝率");
  p.twoRate = e.decimal(29, 6, 2, "全国2連率");
  p.localWinRate = e.decimal(35, 5, 2, "当地勝率");
  p.localTwoRate = e.decimal(40, 6, 2, "当地2連率");
  p.motor = e.numberUpTo(46, 3, kLargestNumber, "モーター番号");
  p.motorTwoRate = e.decimal(49, 6, 2, "モーター2連率");
  p.boat = e.numberUpTo(55, 3, kLargestNumber, "ボート番号");
  p.boatTwoRate = e.decimal(58, 6, 2, "ボート2連率");
  e.expectBlank(64, 1);
  const Bytes k = e.at(65, 12);
  for (char ch : k) {
    // strchr also finds the zero that ends its own string, so a zero byte in the field would pass
    // without the second test.
    if (!std::strchr(" 0123456FLKS", ch) || ch == '\0') e.fail(Q("今節成績を読み取れません。"));
  }
  // Makes a copy of the twelve bytes, blanks included, so the entrant does not depend on the
  // file's bytes and each character keeps its place.
  p.konsetu = QByteArray(k.data(), static_cast<qsizetype>(k.size()));
  // Blank in the file when there is none, kept as 0.
  p.hayami = e.optNumber(77, 2, "早見").value_or(0);
  if (p.hayami > 12) e.fail(Q("早見 %1 はレース番号ではありません。").arg(p.hayami));
}

// One race of a B block from its header at `i`; the index after its last line.
int ParseProgramRace(const Text& t, int i, int end, ProgramRace& r) {
  const Words& w = W();
  const Row h(t, i);
  h.length(71);
  r.number = h.fullWidthNumber(0, 4, "レース番号");
  if (r.number < 1 || r.number > 12) h.fail(Q("レース番号 %1 は 1〜12 にありません。").arg(r.number));
  h.expect(4, w.fwR);
  h.expectBlank(6, 2);
  r.name = h.text(8, 12);
  // The eight bytes of the word lie at 21 to 28, within a gap of 20 to 29. Without the word the
  // whole gap must be blank, so that an unknown mark there raises instead of being lost.
  r.fixedEntry = h.has(21, w.fixedEntry);
  if (!r.fixedEntry) h.expectBlank(20, 10);
  h.expect(30, w.fwH);
  r.distance = h.fullWidthNumber(32, 8, "距離");
  h.expect(40, w.fwM);
  h.expect(44, w.deadline);
  r.deadlineHour = h.fullWidthNumber(60, 4, "締切時刻");
  h.expect(64, w.fwColon);
  r.deadlineMinute = h.fullWidthNumber(66, 4, "締切時刻");
  if (r.deadlineHour > 23 || r.deadlineMinute > 59) h.fail(Q("締切時刻を読み取れません。"));
  h.expectBlank(70, 1);
  // Dashes, the two column headers (支部, or 出身 in 2005), dashes.
  for (int k = 1; k <= 4; ++k) {
    if (i + k >= end) t.fail(i + k, Q("出走表の見出しがありません。"));
    const Row c(t, i + k);
    if (k == 1 || k == 4) {
      c.equals(w.dashes);
      continue;
    }
    // Bytes 17 and 18 are left out of the comparison with the model and tested by themselves,
    // since they hold one character of either heading; the rest must be the same in both layouts.
    const std::string& model = k == 2 ? w.columnsB1 : w.columnsB2;
    c.length(79);
    const bool ok = c.at(0, 17) == Bytes(model).substr(0, 17) && c.at(19, 60) == Bytes(model).substr(19) &&
                    (c.has(17, k == 2 ? w.shi : w.bu) || c.has(17, k == 2 ? w.de : w.mi));
    if (!ok) c.fail(Q("出走表の見出しの形が違います。"));
  }
  for (int k = 0; k < 6; ++k) {
    const int li = i + 5 + k;
    // A line of 71 bytes is the header of the next race. Testing for it here reports the missing
    // row as such, and not as an entrant line of a wrong length.
    if (li >= end || t.line(li).empty() || (t.line(li).size() == 71)) {
      t.fail(li, Q("出走表の 6 行がそろっていません。"));
    }
    ParseProgramEntrant(Row(t, li), k + 1, r.entrants[static_cast<size_t>(k)]);
  }
  return i + 11;
}

ProgramVenue ParseProgramVenue(const Text& t, const Block& b, int* dateLine) {
  const Words& w = W();
  ProgramVenue v;
  v.jyo = b.jyo;
  int i = t.next(b.begin + 1, b.end);
  if (i == b.end) t.fail(i, Q("場のデータがありません。"));
  // A placeholder leaves *dateLine and the date unset; ParseDayFile looks at the flag before it
  // uses either.
  if (IsPlaceholder(t, b, i, w.placeholderB)) {
    v.placeholder = true;
    return v;
  }
  // Venue header: 65 bytes, or 61 in 2005 ("…　競艇場" 4 bytes shorter than
  // "ボートレース…"); the fields follow at the same distances.
  const Row h(t, i);
  // What is added to the offsets of the long header: the month stands at byte 21 of the 65-byte
  // line and at 17 of the 61-byte one.
  int s = 0;
  if (h.size() == 65 && h.has(0, w.boatrace)) {
    s = 0;
  } else if (h.size() == 61 && h.has(6, w.kyoteijo)) {
    s = -4;
  } else {
    h.fail(Q("場の見出しの形が違います（%1 バイト）。").arg(h.size()));
  }
  // The month, day and meeting day of this header are read for their form only and dropped; those
  // that are kept come from the date line further down.
  h.fullWidthNumber(21 + s, 4, "月");
  h.expect(25 + s, w.tsuki);
  h.fullWidthNumber(27 + s, 4, "日");
  h.expect(31 + s, w.nichi);
  h.expect(57 + s, w.dai);
  h.fullWidthNumber(59 + s, 4, "日次");
  h.expect(63 + s, w.nichi);

  i = t.next(BannerAndTitle(t, b, i, w.bannerB, &v.title) + 1, b.end);
  const Row d(t, i);
  DateLineEnd(d, 79, 80);
  d.expect(3, w.dai);
  v.day = d.fullWidthNumber(5, 4, "日次");
  d.expect(9, w.nichi);
  const int y = d.fullWidthNumber(21, 8, "年");
  d.expect(29, w.nen);
  const int m = d.fullWidthNumber(31, 4, "月");
  d.expect(35, w.tsuki);
  const int dd = d.fullWidthNumber(37, 4, "日");
  d.expect(41, w.nichi);
  v.date = DateOf(d, y, m, dd);
  *dateLine = i;

  i = t.next(i + 1, b.end);
  Row(t, i).equals(w.notice);

  for (i = t.next(i + 1, b.end); i < b.end; i = t.next(i, b.end)) {
    // The reference holds until the next emplace_back, which may move the races; it is not used
    // beyond this pass.
    ProgramRace& r = v.races.emplace_back();
    const int headerLine = i;
    i = ParseProgramRace(t, i, b.end, r);
    // Numbers must rise but may leave gaps: 1, 2, 4 is accepted, while 2 after 2 or 1 after 2
    // raises.
    if (v.races.size() > 1 && r.number <= v.races[v.races.size() - 2].number) {
      t.fail(headerLine, Q("レース番号 %1 が前のレースの後に続いていません。").arg(r.number));
    }
  }
  if (v.races.empty()) t.fail(b.end, Q("レースがありません。"));
  return v;
}

// ---------------------------------------------------------------- K

int FinishCode(const Row& e) {
  // 00 to 06 give 0 to 6, S0 to S2 give 10 to 12, F gives 13, L0 and L1 give 14 and 15, K0 and K1
  // give 16 and 17; so "S1" is 11. The caller must have checked the line's length, as both bytes
  // are read without a test.
  const Bytes f = e.at(2, 2);
  if (f[0] == '0' && f[1] >= '0' && f[1] <= '6') return f[1] - '0';
  if (f == "F ") return 13;
  if (f[0] == 'S' && f[1] >= '0' && f[1] <= '2') return 10 + (f[1] - '0');
  if (f[0] == 'L' && (f[1] == '0' || f[1] == '1')) return 14 + (f[1] - '0');
  if (f[0] == 'K' && (f[1] == '0' || f[1] == '1')) return 16 + (f[1] - '0');
  e.fail(
      Q("着順「%1」を読み取れません。").arg(QString::fromLatin1(f.data(), static_cast<qsizetype>(f.size()))));
}

void ParseResultEntrant(const Row& e, ResultEntrant& p) {
  e.length(66);
  // Offset and width of the gaps between the fields. A line whose fields have slipped by a byte
  // tends to put something into one of them, and raises here rather than giving shifted values.
  static constexpr int kBlanks[][2] = {{0, 2}, {4, 2}, {7, 1}, {12, 1}, {43, 3}, {47, 3}, {55, 4}};
  for (const auto& bl : kBlanks) e.expectBlank(bl[0], bl[1]);
  p.finish = FinishCode(e);
  p.teiban = e.number(6, 1, "艇番");
  // ParseResultRace uses this number as an index into an array of seven, so the range has to be
  // settled here.
  if (p.teiban < 1 || p.teiban > 6) e.fail(Q("艇番 %1 は 1〜6 にありません。").arg(p.teiban));
  p.toban = e.toban(8, false);
  p.name = e.name(13, 16);
  if (p.name.isEmpty()) e.fail(Q("選手名がありません。"));
  p.motor = e.numberUpTo(29, 3, kLargestNumber, "モーター番号");
  p.boat = e.numberUpTo(32, 5, kLargestNumber, "ボート番号");
  if (e.at(37, 6) == " K .  ") {
    p.tenji.reset();
  } else {
    p.tenji = e.decimal(37, 6, 2, "展示タイム");
  }
  const char course = e.c(46);
  if (course == ' ') {
    p.course.reset();
  } else if (course >= '1' && course <= '6') {
    p.course = course - '0';
  } else {
    e.fail(Q("進入コースを読み取れません。"));
  }
  const char flag = e.c(50);
  // A timing may be left out only behind L or K. Where it is printed, F turns it negative, so F
  // with 0.02 is kept as -2, while L or a blank keeps it as it is; K with a timing raises.
  if (e.at(51, 4) == " .  ") {
    if (flag != 'L' && flag != 'K') e.fail(Q("スタートタイミングを読み取れません。"));
    p.st.reset();
  } else {
    const int st = e.decimal(51, 4, 2, "スタートタイミング");
    switch (flag) {
      case ' ':
      case 'L': p.st = st; break;
      case 'F': p.st = -st; break;
      default: e.fail(Q("スタートタイミングを読み取れません。"));
    }
  }
  if (e.at(59, 7) == "  .  . ") {
    p.raceTime.reset();
  } else {
    if (e.c(61) != '.' || e.c(64) != '.') e.notNumber("レースタイム");
    // Kept in tenths of a second: " 1.49.8" is (1 × 60 + 49) × 10 + 8 = 1098.
    const int minutes = e.number(59, 2, "レースタイム");
    const int seconds = e.digits(62, 2, "レースタイム");
    const int tenths = e.digits(65, 1, "レースタイム");
    if (seconds > 59) e.notNumber("レースタイム");
    p.raceTime = (minutes * 60 + seconds) * 10 + tenths;
  }
}

// Whether a line of a K race section starts the next race ("  10R", the
// rest checked by the race's parser).
bool IsRaceHeader(Bytes l) { return l.size() == 79 || (l.size() > 4 && IsDigit(l[3]) && l[4] == 'R'); }

// A combination of `boats` boats ("3", "3-1", "3-1-5") at `off` as its
// digits (315), as printed.
int Combination(const Row& r, int off, int boats) {
  // For "3-1-5" the value goes 3, 31, 315, with the hyphen before each later boat checked on the
  // way. Digits outside 1 to 6 raise.
  int v = 0;
  for (int k = 0; k < boats; ++k) {
    const char ch = r.c(off + 2 * k);
    if (ch < '1' || ch > '6' || (k > 0 && r.c(off + 2 * k - 1) != '-')) r.fail(Q("組番を読み取れません。"));
    v = v * 10 + (ch - '0');
  }
  return v;
}

// Follows the order of Words::labels: the first two kinds name one boat, the next three two, the
// last two three.
int BoatsOf(int kind) { return kind < 2 ? 1 : (kind < 5 ? 2 : 3); }

// The payout lines of a race, from `i` to the next race header or the
// block's end; the index of that line.
int ParsePayouts(const Text& t, int i, int end, ResultRace& r) {
  // Reads the lines as a small state machine: a label line must bring the kind right after the
  // last one, and a line with a blank label belongs to the kind still open. The caller passes a
  // race whose `established` is still true.
  const Words& w = W();
  int kind = -1;          // the bet kind of the last label line
  bool kindOpen = false;  // whether continuation lines may follow it
  for (i = t.next(i, end); i < end; i = t.next(i + 1, end)) {
    const Row p(t, i);
    if (IsRaceHeader(p.bytes())) break;
    if (p.bytes() == w.raceFuseiritsu) {
      // Stands in place of all the payout lines, so it is refused once a label has been read. It
      // marks all kinds at once, and only the next race or the block's end may follow.
      if (kind != -1 || !r.established) p.fail(Q("レース不成立の行が払戻金の間にあります。"));
      r.established = false;
      r.sale.fill(kSaleFuseiritsu);
      const int k = t.next(i + 1, end);
      if (k < end && !IsRaceHeader(t.line(k))) t.fail(k, Q("レース不成立の後に行があります。"));
      return k;
    }
    if (!r.established) p.fail(Q("レース不成立の後に行があります。"));
    if (p.size() < 17) p.fail(Q("払戻金の行を読み取れません。"));
    // Kinds 0 and 1 print their further entries on the label's own line, so a continuation under
    // them is refused, as is one after a kind without a normal payout.
    if (p.blank(0, 17)) {
      // A further combination of the kind above (拡連複, dead heats).
      if (!kindOpen || kind < 2) p.fail(Q("続きの組番の前に勝式がありません。"));
      p.length(44);
    } else {
      p.expectBlank(0, 8);
      int found = -1;
      for (int k = 0; k < kBetKindCount; ++k) {
        if (p.has(8, w.labels[static_cast<size_t>(k)])) found = k;
      }
      if (found < 0) p.fail(Q("勝式を読み取れません。"));
      // With the last kind 2, only 3 may follow: a 2 or less is out of order, and a 4 or more
      // means that the line of kind 3 is missing, which the second message names.
      if (found <= kind) p.fail(Q("勝式の順が違います。"));
      if (found != kind + 1)
        p.fail(Q("勝式「%1」の行がありません。").arg(Decoded(w.labels[static_cast<size_t>(kind + 1)])));
      kind = found;
      kindOpen = false;
      const int labelEnd = 8 + static_cast<int>(w.labels[static_cast<size_t>(kind)].size());
      p.expectBlank(labelEnd, 17 - labelEnd);
      int& sale = r.sale[static_cast<size_t>(kind)];
      // Label and padding end at byte 17; a line that stops there has no sale of this kind. This
      // is asked first, since the tests below look for a text behind the label.
      if (p.size() == 17) {
        sale = kSaleAbsent;
        continue;
      }
      if (p.has(17, w.fuseiritsu)) {
        p.length(23);
        sale = kSaleFuseiritsu;
        continue;
      }
      if (p.has(20, w.tokubarai)) {
        p.length(kind < 2 ? 41 : 31);
        p.expectBlank(17, 3);
        p.expectBlank(26, 3);
        if (p.at(29, 2) != "70") p.fail(Q("特払いの金額が 70 円ではありません。"));
        if (kind < 2) p.expectBlank(31, 10);
        sale = kSaleTokubarai;
        continue;
      }
      sale = kSaleNormal;
      // Set for normal payouts only; the branches above leave it false, so that nothing can be
      // continued from an absent, void or special one.
      kindOpen = true;
      if (kind < 2) {
        // 単勝, 複勝: one to three entries on the line, 16 bytes each.
        if ((p.size() - 17) % 16 != 0) p.length(33 + 16 * ((p.size() - 17) / 16));
        // An entry is a boat digit, 13 bytes of amount and two blanks. The check above leaves only
        // whole entries: a line of 40 bytes has 7 left over and is measured against 49, which it
        // cannot have, so it raises.
        for (int off = 17; off < p.size(); off += 16) {
          ResultPayout& pay = r.payouts.emplace_back();
          pay.shoshiki = kShoshikiCodes[static_cast<size_t>(kind)];
          pay.ticket = Combination(p, off, 1);
          pay.amount = p.number(off + 1, 13, "払戻金");
          p.expectBlank(off + 14, 2);
        }
        continue;
      }
      p.length(44);
    }
    const int boats = BoatsOf(kind);
    ResultPayout& pay = r.payouts.emplace_back();
    pay.shoshiki = kShoshikiCodes[static_cast<size_t>(kind)];
    pay.ticket = Combination(p, 17, boats);
    // The amount begins right behind the ticket and ends before byte 31: for two boats it is bytes
    // 20 to 30, for three 22 to 30.
    pay.amount = p.number(17 + 2 * boats - 1, 31 - (17 + 2 * boats - 1), "払戻金");
    p.expectBlank(31, 2);
    p.expect(33, w.ninki);
    pay.popularity = p.numberUpTo(37, 6, kLargestFigure, "人気");
    p.expectBlank(43, 1);
  }
  // An established race must have gone through all the kinds. With no payout line at all `kind` is
  // still -1, and the message names the first label.
  if (r.established && kind != kBetKindCount - 1) {
    t.fail(i, Q("勝式「%1」の行がありません。").arg(Decoded(w.labels[static_cast<size_t>(kind + 1)])));
  }
  return i;
}

// One race section from its header at `i`; the index of the next header or
// the block's end.
int ParseResultRace(const Text& t, int i, int end, ResultRace& r) {
  const Words& w = W();
  const Row h(t, i);
  h.length(79);
  r.number = h.number(0, 4, "レース番号");
  if (r.number < 1 || r.number > 12) h.fail(Q("レース番号 %1 は 1〜12 にありません。").arg(r.number));
  h.expect(4, "R");
  r.name = h.text(12, 12);
  r.fixedEntry = h.has(26, w.fixedEntry);
  if (!r.fixedEntry) h.expectBlank(26, 8);
  h.expect(41, "H");
  r.distance = h.number(42, 4, "距離");
  h.expect(46, "m");
  r.weather = h.word(49, 4, w.weathers, "天候");
  h.expect(55, w.kaze);
  r.windDirection = h.word(59, 4, w.winds, "風向");
  h.expect(63, w.fwSpace);
  r.windSpeed = h.number(65, 2, "風速");
  h.expect(67, "m");
  h.expect(70, w.nami);
  h.expect(72, w.fwSpace);
  r.wave = h.numberUpTo(74, 3, kLargestFigure, "波高");
  h.expect(77, "cm");

  if (i + 2 >= end) t.fail(i + 1, Q("出走表の見出しがありません。"));
  const Row c(t, i + 1);
  c.length(76);
  // The first 66 bytes are the fixed headings; the ten after them hold the race's winning
  // technique, which is why the line is not compared as a whole.
  if (c.at(0, 66) != w.columnsK) c.fail(Q("出走表の見出しの形が違います。"));
  r.kimarite = c.word(66, 10, w.techniques, "決まり手");
  Row(t, i + 2).equals(w.dashes);

  // Seven places, so that boats 1 to 6 index it directly. The rows may come in any order of boats
  // and are stored as printed: entrants[k] is the k-th row, and its teiban tells the boat.
  std::array<bool, 7> seen{};
  for (int k = 0; k < 6; ++k) {
    const int li = i + 3 + k;
    if (li >= end || t.line(li).empty() || IsRaceHeader(t.line(li))) {
      t.fail(li, Q("出走表の 6 行がそろっていません。"));
    }
    const Row e(t, li);
    ResultEntrant& p = r.entrants[static_cast<size_t>(k)];
    ParseResultEntrant(e, p);
    if (seen[static_cast<size_t>(p.teiban)]) e.fail(Q("艇番 %1 が二度あります。").arg(p.teiban));
    seen[static_cast<size_t>(p.teiban)] = true;
  }
  // Header, column line, rule and six rows make nine lines; the payouts start after them.
  return ParsePayouts(t, i + 9, end, r);
}

// The payout summary: a row per race ("中　止" rows give the cancelled
// races) and dead-heat continuation rows. Appends the numbers of the races
// that have results to `withResults`; the index after the last row.
int ParseSummary(const Text& t, int i, int end, ResultVenue& v,
                 std::vector<std::pair<int, int>>& withResults) {
  const Words& w = W();
  Row(t, i).equals(w.summaryHeader);
  // First byte, end (not included) and ticket width of each column. In the first the ticket is
  // bytes 15 to 19 and the amount 20 to 27.
  static constexpr int kColumns[4][3] = {{15, 28, 5}, {32, 45, 5}, {49, 60, 3}, {64, 75, 3}};
  int last = 0;
  bool open = false;  // whether a continuation row may follow
  // The first empty line ends the summary, unlike elsewhere, where empty lines are skipped; the
  // race sections start after it.
  for (++i; i < end && !t.line(i).empty(); ++i) {
    const Row s(t, i);
    const bool continuation = s.size() == 75 && s.blank(0, 15);
    if (!continuation) {
      // Neither length fits, so this call raises, naming the full one.
      if (s.size() != 21 && s.size() != 75) s.length(75);
      s.expectBlank(0, 10);
      const int number = s.number(10, 2, "レース番号");
      s.expect(12, "R");
      s.expectBlank(13, 2);
      if (number < 1 || number > 12) s.fail(Q("レース番号 %1 は 1〜12 にありません。").arg(number));
      if (number <= last) s.fail(Q("レース番号 %1 が前の行の後に続いていません。").arg(number));
      last = number;
      // The short row ends after the word for a cancelled race. Such a race gets no entry in
      // `withResults`, hence no race section is expected for it, and no continuation row may
      // follow.
      if (s.size() == 21) {
        s.expect(15, w.chushi);
        v.cancelled.push_back(number);
        open = false;
        continue;
      }
      // The line goes along with the number so that a race section found missing later can be
      // reported at its summary row.
      withResults.emplace_back(number, i);
      open = true;
    } else if (!open) {
      s.fail(Q("払戻金の続きの行の前にレースの行がありません。"));
    }
    s.expectBlank(28, 4);
    s.expectBlank(45, 4);
    s.expectBlank(60, 4);
    int filled = 0;
    for (int c = 0; c < 4; ++c) {
      const int from = kColumns[c][0];
      const int to = kColumns[c][1];
      const int width = kColumns[c][2];
      if (s.blank(from, to - from)) continue;
      if (s.has(from, w.fuseiritsu) || s.has(from, w.tokubarai)) {
        if (continuation) s.fail(Q("払戻金の続きの行に不成立・特払いがあります。"));
        s.expectBlank(from + 6, to - from - 6);
        continue;
      }
      // Ticket and amount are read only to check their form; the payouts that are kept come from
      // the race sections. A ticket of 5 bytes has (5 + 1) / 2 = 3 boats, one of 3 bytes has 2.
      Combination(s, from, (width + 1) / 2);
      s.number(from + width, to - from - width, "払戻金");
      ++filled;
    }
    if (continuation && filled == 0) s.fail(Q("払戻金の続きの行が空です。"));
  }
  if (last == 0) t.fail(i, Q("払戻金の行がありません。"));
  return i;
}

ResultVenue ParseResultVenue(const Text& t, const Block& b, int* dateLine) {
  const Words& w = W();
  ResultVenue v;
  v.jyo = b.jyo;
  int i = t.next(b.begin + 1, b.end);
  if (i == b.end) t.fail(i, Q("場のデータがありません。"));
  if (IsPlaceholder(t, b, i, w.placeholderK)) {
    v.placeholder = true;
    return v;
  }
  const Row h(t, i);
  h.length(58);
  h.expect(6, w.seiseki);
  h.number(19, 2, "月");
  h.expect(21, "/");
  h.number(22, 2, "日");
  h.expect(52, w.dai);
  h.number(54, 2, "日次");
  h.expect(56, w.nichi);

  i = t.next(BannerAndTitle(t, b, i, w.bannerK, &v.title) + 1, b.end);
  const Row d(t, i);
  DateLineEnd(d, 76, 72);
  d.expect(3, w.dai);
  v.day = d.number(5, 2, "日次");
  d.expect(7, w.nichi);
  const int y = d.digits(19, 4, "年");
  d.expect(23, "/");
  const int m = d.number(24, 2, "月");
  d.expect(26, "/");
  const int dd = d.number(27, 2, "日");
  v.date = DateOf(d, y, m, dd);
  *dateLine = i;

  i = t.next(i + 1, b.end);
  Row(t, i).equals(w.notice);

  std::vector<std::pair<int, int>> withResults;  // race number, its summary line
  i = ParseSummary(t, t.next(i + 1, b.end), b.end, v, withResults);

  // The k-th race section must be the k-th summary row with results. With rows 1R, 2R cancelled
  // and 3R, the sections have to be 1R and then 3R; a section too many, or out of turn, raises at
  // its header.
  size_t k = 0;
  for (i = t.next(i, b.end); i < b.end;) {
    ResultRace& r = v.races.emplace_back();
    const int headerLine = i;
    i = ParseResultRace(t, i, b.end, r);
    if (k >= withResults.size() || withResults[k].first != r.number) {
      t.fail(headerLine, Q("%1R の払戻金の行が一覧にありません。").arg(r.number));
    }
    ++k;
  }
  // Rows left over are races that the summary pays out but that have no section.
  if (k < withResults.size()) {
    t.fail(withResults[k].second, Q("%1R の競走成績がありません。").arg(withResults[k].first));
  }
  return v;
}

// ---------------------------------------------------------------- handbook

double BirthDate(const Row& r) {
  // The base is the year before the era's first, so that year 1 lands right: S50 is 1925 + 50 =
  // 1975, and H01 is 1989.
  const char era = r.c(41);
  int base = 0;
  switch (era) {
    case 'T': base = 1911; break;
    case 'S': base = 1925; break;
    case 'H': base = 1988; break;
    case 'R': base = 2018; break;
    default: r.fail(Q("生年月日の年号「%1」を読み取れません。").arg(QLatin1Char(era)));
  }
  return DateOf(r, base + r.digits(42, 2, "生年月日"), r.digits(44, 2, "生年月日"),
                r.digits(46, 2, "生年月日"));
}

double YmdDate(const Row& r, int off, const char* what) {
  return DateOf(r, r.digits(off, 4, what), r.digits(off + 4, 2, what), r.digits(off + 6, 2, what));
}

// The slots are zero-padded, so digits() is used throughout and a blank in a number raises. Rates
// and averages are printed without a point and kept as those whole numbers. The record's length
// must have been checked before, as the last field depends on it.
void ParseHandbookRecord(const Row& r, HandbookRecord& h) {
  h.toban = r.toban(0, true);
  h.name = r.name(4, 16);
  if (h.name.isEmpty()) r.fail(Q("選手名がありません。"));
  h.kana = r.text(20, 15);
  h.shibu = r.text(35, 4);
  h.kyu = r.kyu(39, false);
  h.birthDate = BirthDate(r);
  h.sex = r.digits(48, 1, "性別");
  if (h.sex != 1 && h.sex != 2) r.fail(Q("性別 %1 を読み取れません。").arg(h.sex));
  h.age = r.digits(49, 2, "年齢");
  h.height = r.digits(51, 3, "身長");
  h.weight = r.digits(54, 2, "体重");
  const Bytes blood = r.at(56, 2);
  if (blood == "A ") {
    h.blood = 1;
  } else if (blood == "B ") {
    h.blood = 2;
  } else if (blood == "AB") {
    h.blood = 3;
  } else if (blood == "O ") {
    h.blood = 4;
  } else if (blood == "  ") {
    h.blood = 0;
  } else {
    r.fail(Q("血液型「%1」を読み取れません。")
               .arg(QString::fromLatin1(blood.data(), static_cast<qsizetype>(blood.size()))));
  }
  h.winRate = r.digits(58, 4, "勝率");
  h.twoRate = r.digits(62, 4, "複勝率");
  h.firsts = r.digits(66, 3, "1着回数");
  h.seconds = r.digits(69, 3, "2着回数");
  h.starts = r.digits(72, 3, "出走回数");
  h.finals = r.digits(75, 2, "優出回数");
  h.wins = r.digits(77, 2, "優勝回数");
  h.avgST = r.digits(79, 3, "平均スタートタイミング");
  for (int c = 0; c < 6; ++c) {
    HandbookCourse& hc = h.courses[static_cast<size_t>(c)];
    // A course's figures lie in two places: blocks of 13 bytes from 82, which end at 159, and
    // blocks of 34 bytes from 198, which end at 401. Course 2 is thus read from 95 and from 232.
    const int a = 82 + 13 * c;
    hc.entries = r.digits(a, 3, "進入回数");
    hc.twoRate = r.digits(a + 3, 4, "コース別複勝率");
    hc.avgST = r.digits(a + 7, 3, "コース別平均スタートタイミング");
    hc.avgSRank = r.digits(a + 10, 3, "コース別平均スタート順位");
    const int b = 198 + 34 * c;
    for (int p = 0; p < 6; ++p) hc.places[static_cast<size_t>(p)] = r.digits(b + 3 * p, 3, "コース別着順");
    // In the order of the record, two bytes each after the 18 bytes of places; exchanging two of
    // these pointers would put counts into the wrong fields without an error.
    int* const counts[8] = {&hc.f, &hc.l0, &hc.l1, &hc.k0, &hc.k1, &hc.s0, &hc.s1, &hc.s2};
    for (int q = 0; q < 8; ++q) *counts[q] = r.digits(b + 18 + 2 * q, 2, "コース別事故回数");
  }
  // These three may be blank, kept as 0, whereas the present class above must be there.
  for (int q = 0; q < 3; ++q) h.previousKyu[static_cast<size_t>(q)] = r.kyu(160 + 2 * q, true);
  h.previousAbility = r.digits(166, 4, "前期能力指数");
  h.ability = r.digits(170, 4, "今期能力指数");
  h.labelYear = r.digits(174, 4, "年");
  h.labelTerm = r.digits(178, 1, "期");
  if (h.labelTerm != 1 && h.labelTerm != 2) r.fail(Q("期 %1 を読み取れません。").arg(h.labelTerm));
  h.periodFrom = YmdDate(r, 179, "算出期間");
  h.periodTo = YmdDate(r, 187, "算出期間");
  h.yoseiki = r.digits(195, 3, "養成期");
  h.noCourseL0 = r.digits(402, 2, "コースなし事故回数");
  h.noCourseL1 = r.digits(404, 2, "コースなし事故回数");
  h.noCourseK0 = r.digits(406, 2, "コースなし事故回数");
  h.noCourseK1 = r.digits(408, 2, "コースなし事故回数");
  // Only the longer record has the last six bytes; with the shorter one the field keeps its
  // initial value.
  if (r.size() == 416) h.birthplace = r.solid(410, 6);
}

// ---------------------------------------------------------------- day files

// A B or K file: its venue blocks, and the date every venue prints (they
// agree with each other and with the file name's; a file of placeholders
// only takes the name's date).
template <class File, class Venue>
File ParseDayFile(const Text& t, char kind, double datHint,
                  Venue (*parseVenue)(const Text&, const Block&, int*)) {
  const std::vector<Block> blocks = Frame(t, kind);
  File f;
  f.venues.reserve(blocks.size());
  for (const Block& b : blocks) {
    int dateLine = 0;
    const Venue& v = f.venues.emplace_back(parseVenue(t, b, &dateLine));
    if (v.placeholder) continue;
    // 0 stands for no date yet. The first venue with data sets it and is held against the file
    // name's date, unless that is 0 too; the later venues are held against the first, so all agree
    // in the end.
    if (f.date == 0) {
      f.date = v.date;
      if (datHint != 0 && f.date != datHint) {
        t.fail(dateLine, Q("日付がファイル名の日付（%1）と違います。")
                             .arg(vt::SerialToDate(datHint).toString(QStringLiteral("yyyy/MM/dd"))));
      }
    } else if (v.date != f.date) {
      t.fail(dateLine, Q("日付が他の場（%1）と違います。")
                           .arg(vt::SerialToDate(f.date).toString(QStringLiteral("yyyy/MM/dd"))));
    }
  }
  // Reached without a date when no venue has data; the answer may then still be 0, if the name
  // gave no date.
  if (f.date == 0) f.date = datHint;
  return f;
}

}  // namespace

// ---------------------------------------------------------------- public

QString RacerName(const QString& s) {
  auto isBlank = [](QChar ch) { return ch == QChar(0x3000) || ch == QLatin1Char(' '); };
  qsizetype first = 0;
  qsizetype last = s.size();
  while (first < last && isBlank(s.at(first))) ++first;
  while (last > first && isBlank(s.at(last - 1))) --last;
  qsizetype splitAt = -1;
  qsizetype widest = 0;
  for (qsizetype k = first; k < last;) {
    if (!isBlank(s.at(k))) {
      ++k;
      continue;
    }
    qsizetype run = k;
    while (run < last && isBlank(s.at(run))) ++run;
    if (run - k > widest) {
      widest = run - k;
      splitAt = k;
    }
    k = run;
  }
  QString out;
  out.reserve(last - first + 1);
  for (qsizetype k = first; k < last; ++k) {
    if (k == splitAt) out.append(QChar(0x3000));
    if (!isBlank(s.at(k))) out.append(s.at(k));
  }
  return out;
}

// The way back from a code to its place in kShoshikiCodes; -1 for a code that is not in the table,
// which a caller must test before using it as an index.
int BetKindIndex(int intShoshiki) {
  for (int k = 0; k < kBetKindCount; ++k) {
    if (kShoshikiCodes[static_cast<size_t>(k)] == intShoshiki) return k;
  }
  return -1;
}

ProgramFile ParseProgramFile(const QByteArray& bytes, const QString& strFileName, double datHint) {
  // The temporary Text lives until the whole parse has returned.
  return ParseDayFile<ProgramFile>(Text(bytes, strFileName), 'B', datHint, ParseProgramVenue);
}

ResultFile ParseResultFile(const QByteArray& bytes, const QString& strFileName, double datHint) {
  return ParseDayFile<ResultFile>(Text(bytes, strFileName), 'K', datHint, ParseResultVenue);
}

HandbookFile ParseHandbookFile(const QByteArray& bytes, const QString& strFileName) {
  const Text t(bytes, strFileName);
  HandbookFile f;
  if (t.count() == 0 || t.line(0).empty()) t.fail(0, Q("期別成績のレコードがありません。"));
  // The first record sets the length for the file, so the two layouts cannot be mixed within one.
  f.recordLength = static_cast<int>(t.line(0).size());
  // Counts with the shorter record, so the room suffices for either layout.
  f.records.reserve(static_cast<size_t>(bytes.size() / 410 + 1));
  int i = 0;
  for (; i < t.count() && !t.line(i).empty(); ++i) {
    const Row r(t, i);
    if (r.size() != 410 && r.size() != 416) {
      r.fail(Q("レコードの長さが 410 バイトでも 416 バイトでもありません（%1 バイトです）。").arg(r.size()));
    }
    if (r.size() != f.recordLength) {
      r.fail(Q("レコードの長さ（%1 バイト）が前のレコード（%2 バイト）と違います。")
                 .arg(r.size())
                 .arg(f.recordLength));
    }
    ParseHandbookRecord(r, f.records.emplace_back());
  }
  // Empty lines end the file (one follows the last record).
  if (t.next(i, t.count()) < t.count()) t.fail(i, Q("レコードの間に空の行があります。"));
  return f;
}

// Looks at the first line only: the start mark of a B or K file, or a line as long as a handbook
// record that begins with the four digits of a registration number. It promises nothing about the
// rest, which the parser checks. No value when none fits, empty input included.
std::optional<FileKind> SniffKind(const QByteArray& bytes) {
  const qsizetype nl = bytes.indexOf('\n');
  Bytes first(bytes.constData(), static_cast<size_t>(nl < 0 ? bytes.size() : nl));
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  if (first == "STARTB") return FileKind::Program;
  if (first == "STARTK") return FileKind::Results;
  if ((first.size() == 410 || first.size() == 416) &&
      std::all_of(first.begin(), first.begin() + 4, [](char ch) { return IsDigit(ch); })) {
    return FileKind::Handbook;
  }
  return std::nullopt;
}

QString ParseFailureMessage(const QString& strFileName, int intLine, const QString& strReason) {
  return QStringLiteral("%1 の %2 行目を読み取れません。\n%3").arg(strFileName).arg(intLine).arg(strReason);
}

// Gives 0 for an empty or unknown name, so the caller can tell it from the codes 1 to 47.
int KenCodeOf(const QString& strName) {
  // The code tables' names, looked up once: a race day asks for every
  // entrant's branch.
  static const QHash<QString, int> codes = [] {
    QHash<QString, int> h;
    for (int code = 1; code <= 47; ++code) h.insert(basData::GetShibuName(vt::Variant(code)), code);
    return h;
  }();
  QString name = strName;
  name.removeIf([](QChar ch) { return ch == QChar(0x3000) || ch == QLatin1Char(' '); });
  if (name.isEmpty()) return 0;
  // The name as it stands goes first: 京都 itself ends in 都 and would be cut to 京 below, while 京都府
  // is not found here and is cut to 京都.
  if (const auto found = codes.constFind(name); found != codes.cend()) return *found;
  // "東京都", "大阪府", "静岡県" as well as the short names.
  if (name.endsWith(QChar(u'都')) || name.endsWith(QChar(u'府')) || name.endsWith(QChar(u'県'))) {
    if (const auto found = codes.constFind(name.chopped(1)); found != codes.cend()) return *found;
  }
  return 0;
}

}  // namespace pubdata
