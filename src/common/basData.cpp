/*
 * Turns the numeric codes of the race data into display texts and colours. Raw field values first
 * pass through codeOf, which yields a whole number or nothing; the text functions then look the
 * code up by position in a constant table, and the colour functions index a table or branch on the
 * code. Codes without an entry end in an empty text or a fixed fallback. Apart from the prediction
 * marks, which read the configured strMarking first, the answers depend on the arguments alone.
 */
#include "common/basData.h"

#include <cmath>
#include <optional>

#include "common/globals.h"
#include "platform/vberror.h"

namespace basData {

namespace {

// The code of a raw field value: a whole number, else nothing (null, Empty,
// text, a fraction).
std::optional<int> codeOf(const vt::Variant& v) {
  switch (v.type()) {
    case vt::Variant::Type::Integer:
      return static_cast<int>(v.toInt64());
    case vt::Variant::Type::Double: {
      const double d = v.toDouble();
      // 3.0 counts as code 3 and 2.5 as no code. The size limit keeps the cast within the range of
      // int.
      if (std::trunc(d) == d && std::fabs(d) < 1e9) return static_cast<int>(d);
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// `first` is the code of the table's entry 0: code 12 with first 10 reads entry 2. N comes from
// the array itself, so the bound follows the table when entries are added; a code outside it gives
// a null string.
template <size_t N>
QString pick(const char16_t* const (&table)[N], int code, int first = 1) {
  const int i = code - first;
  if (i < 0 || i >= static_cast<int>(N)) return QString();
  return QString::fromUtf16(table[i]);
}

// The position is the code, counted from 1. An entry inserted in the middle would shift the names
// of all codes after it.
const char16_t* const kJyo[] = {u"桐生", u"戸田", u"江戸川", u"平和島", u"多摩川", u"浜名湖",
                                u"蒲郡", u"常滑", u"津",     u"三国",   u"びわこ", u"住之江",
                                u"尼崎", u"鳴門", u"丸亀",   u"児島",   u"宮島",   u"徳山",
                                u"下関", u"若松", u"芦屋",   u"福岡",   u"唐津",   u"大村"};

const char16_t* const kKen[] = {
    u"北海道", u"青森", u"岩手", u"宮城", u"秋田", u"山形", u"福島", u"茨城",   u"栃木", u"群馬",
    u"埼玉",   u"千葉", u"東京", u"神奈川", u"新潟", u"富山", u"石川", u"福井", u"山梨", u"長野",
    u"岐阜",   u"静岡", u"愛知", u"三重", u"滋賀", u"京都", u"大阪", u"兵庫",   u"奈良", u"和歌山",
    u"鳥取",   u"島根", u"岡山", u"広島", u"山口", u"徳島", u"香川", u"愛媛",   u"高知", u"福岡",
    u"佐賀",   u"長崎", u"熊本", u"大分", u"宮崎", u"鹿児島", u"沖縄"};

const char16_t* const kGrade[] = {u"ＳＧ", u"ＧⅠ", u"ＧⅡ", u"ＧⅢ", u"一般戦"};
const char16_t* const kBoatShubetu[] = {u"ハイドロ", u"ランナ"};
const char16_t* const kTenko[] = {u"晴れ", u"曇り", u"雨", u"雪", u"霧"};
const char16_t* const kFuko[] = {u"無風", u"追い風", u"右横風", u"左横風", u"向い風"};
const char16_t* const kSeibetu[] = {u"男", u"女"};
const char16_t* const kKyu[] = {u"A1", u"A2", u"B1", u"B2"};
const char16_t* const kKetueki[] = {u"A型", u"B型", u"AB型", u"O型"};
const char16_t* const kChakujunLetter[] = {u"S0", u"S1", u"S2", u"F", u"L0", u"L1", u"K0", u"K1"};  // 10..17
const char16_t* const kChakujunMark[] = {u"F", u"L", u"妨", u"エ", u"転", u"落",
                                         u"沈", u"不", u"失", u"反", u"欠", u"返"};  // 11..22
// Counted from 0, unlike the tables above. The short table below must keep the same order, since
// GetKimariteName reads either one with the same code.
const char16_t* const kKimarite[] = {u"不明", u"逃げ", u"まくり", u"まくり差し",
                                     u"差し", u"抜き", u"恵まれ", u"つけまい"};
const char16_t* const kKimariteShort[] = {u"不明", u"逃げ", u"まくり", u"まく差",
                                          u"差し", u"抜き", u"恵まれ", u"つけま"};
const char16_t* const kBuhin[] = {u"ピストンリング", u"ピストン", u"シリンダ", u"クランクシャフト",
                                  u"ギヤケース",     u"キャブレター", u"電気一式", u"キャリアボデー"};
const char16_t* const kYosoMarkDefault[] = {u"◎", u"○", u"△", u"×", u"５", u"６"};

// Blue is the high byte, so the third entry, 0x4444FF, is a red and the fourth, 0xFF4444, a blue.
constexpr vt::OleColor kTeiban[] = {0xFFFFFF, 0x444444, 0x4444FF, 0xFF4444, 0x44FFFF, 0x44E044};
constexpr vt::OleColor kTeibanBack[] = {0xFFFFFF, 0x666666, 0x6666FF, 0xFF6666, 0x66FFFF, 0x66FF66};
constexpr vt::OleColor kMark[] = {0xFFFF66, 0x66FFFF, 0xFF66FF, 0xFFCC99, 0xCCFF99, 0x99FFCC,
                                  0x99CCFF, 0xCC99FF, 0xFF99CC, 0xFFFFCC, 0xCCFFFF, 0xFFCCFF};
constexpr vt::OleColor kRed = 0x0000CC;

// Propeller codes 4..7 and 8..11: a base of 4 ("Y") or 8 ("N") plus the
// flags 1 bold and 2 red.
std::optional<int> propellerCode(const vt::Variant& v) {
  auto c = codeOf(v);
  // Codes 1 and 2 pass as well; they have texts of their own and carry no flags, so callers test
  // for 4 or more before looking at the bits.
  if (!c || *c < 1 || *c > 11 || *c == 3) return std::nullopt;
  return c;
}

}  // namespace

QString GetJyoName(int intJyo) { return pick(kJyo, intJyo); }

QString GetShibuName(const vt::Variant& code) {
  auto c = codeOf(code);
  return c ? pick(kKen, *c) : QString();
}

QString GetGradeName(int code) { return pick(kGrade, code); }
QString GetBoatShubetuName(int code) { return pick(kBoatShubetu, code); }

QString GetShinyuName(bool blnFixed) {
  return blnFixed ? QStringLiteral("進入固定") : QStringLiteral("進入自由");
}

QString GetTenkoName(int code) { return pick(kTenko, code); }
QString GetFukoName(int code) { return pick(kFuko, code); }

QString GetFuiName(int code) {
  QString out;
  const QString digits = QString::number(code);
  // Spells the code digit by digit in decimal order: 23 gives 北 and then 東. Digits without a name,
  // and a minus sign, add nothing, so 0 gives an empty text.
  for (QChar c : digits) {
    switch (c.unicode()) {
      case u'1': out += QStringLiteral("無風"); break;
      case u'2': out += QStringLiteral("北"); break;
      case u'3': out += QStringLiteral("東"); break;
      case u'4': out += QStringLiteral("南"); break;
      case u'5': out += QStringLiteral("西"); break;
      default: break;
    }
  }
  return out;
}

namespace {
// The compass wind codes of the sixteen points, clockwise from north.
constexpr int kFuiPoints[] = {2, 223, 23, 323, 3, 343, 43, 443, 4, 445, 45, 545, 5, 525, 25, 225};
}  // namespace

// Point 2 reads entry 1, which is 223; GetFuiName spells that 北北東.
int GetFuiCode(int intPoint) { return intPoint >= 1 && intPoint <= 16 ? kFuiPoints[intPoint - 1] : 0; }

QString GetSeibetuName(int code) { return pick(kSeibetu, code); }
QString GetKyubetuName(int code) { return pick(kKyu, code); }

QString GetKetuekiName(const vt::Variant& code) {
  auto c = codeOf(code);
  return c ? pick(kKetueki, *c) : QString();
}

// Places 1 to 6 are shown as numbers and 10 to 17 by letters; 7 to 9 and the rest give an empty
// text.
QString GetChakujunText(const vt::Variant& code) {
  auto c = codeOf(code);
  if (!c) return QString();
  if (*c >= 1 && *c <= 6) return QString::number(*c);
  return pick(kChakujunLetter, *c, 10);
}

// Reads the codes above 6 by a different table than GetChakujunText: 12 is "L" here but "S2"
// there. The two functions cannot stand in for each other.
QString GetChakujunMark(const vt::Variant& code) {
  auto c = codeOf(code);
  if (!c) return QString();
  if (*c >= 1 && *c <= 6) return QString::number(*c);
  return pick(kChakujunMark, *c, 11);
}

QString GetKimariteName(const vt::Variant& code, bool blnShort) {
  auto c = codeOf(code);
  if (!c) return QString();
  // Code 3 gives まくり差し, or まく差 when the short form is asked for.
  return blnShort ? pick(kKimariteShort, *c, 0) : pick(kKimarite, *c, 0);
}

QString GetBuhinName(int code) { return pick(kBuhin, code); }

QString GetPropellerText(const vt::Variant& code) {
  auto c = propellerCode(code);
  if (!c) return QString();
  if (*c == 1) return QStringLiteral("〇");
  if (*c == 2) return QStringLiteral("新");
  // Only 4 to 11 arrive here, so one comparison separates the two groups: 5 is "Y" and 9 is "N".
  return *c < 8 ? QStringLiteral("Y") : QStringLiteral("N");
}

bool IsPropellerFlag(const vt::Variant& code) {
  auto c = propellerCode(code);
  // Both bases, 4 and 8, have the two low bits clear, so bit 0 is the bold flag in either group:
  // 5, 7, 9 and 11. Without the lower limit, code 1 would count as bold.
  return c && *c >= 4 && (*c & 1) != 0;
}

vt::OleColor GetPropellerColor(const vt::Variant& code) {
  auto c = propellerCode(code);
  // Bit 1 is the red flag, set in 6, 7, 10 and 11. The lower limit keeps code 2, which has the
  // same bit, black.
  return (c && *c >= 4 && (*c & 2) != 0) ? kRed : kBlack;
}

QString GetMarkLetter(int intMark) {
  // 1 gives "A" and 12 gives "L"; any other mark gives one blank rather than an empty text.
  if (intMark >= 1 && intMark <= 12) return QString(QChar(u'A' + (intMark - 1)));
  return QStringLiteral(" ");
}

// Mark 3 gives 10 for a man and 11 for a woman. The mark is not checked against a range here.
int GetMarkIconIndex(int intMark, int intSeibetu) { return intMark * 2 + 4 + (intSeibetu == 2 ? 1 : 0); }

QString GetYosoMark(int intRank) {
  // Must come before the lookups, as both arrays are indexed by rank minus 1.
  if (intRank < 1 || intRank > 6) {
    vt::Raise(vt::ErrSubscript, QStringLiteral("インデックスが有効範囲にありません。"));
  }
  // Read anew on each call, so a changed setting shows at the next one. An empty entry falls back
  // to the built-in mark of the same rank.
  const QString& configured = strMarking[static_cast<size_t>(intRank - 1)];
  if (!configured.isEmpty()) return configured;
  return QString::fromUtf16(kYosoMarkDefault[intRank - 1]);
}

vt::OleColor GetTeibanColor(int intTeiban) {
  return (intTeiban >= 1 && intTeiban <= 6) ? kTeiban[intTeiban - 1] : kBlack;
}

vt::OleColor GetTeibanBackColor(int intTeiban) {
  return (intTeiban >= 1 && intTeiban <= 6) ? kTeibanBack[intTeiban - 1] : kBlack;
}

vt::OleColor GetTeibanForeColor(int intTeiban) {
  // Numbers 1 and 5 have the light backgrounds, white and yellow, and need dark text. Numbers
  // outside 1 to 6 get white, which stays readable on the black that GetTeibanBackColor gives
  // them.
  return (intTeiban == 1 || intTeiban == 5) ? kNearBlack : kWhite;
}

vt::OleColor GetMarkColor(int intMark) {
  return (intMark >= 1 && intMark <= 12) ? kMark[intMark - 1] : kBlack;
}

// Code 2 is red; every other code, unknown ones included, is dark blue.
vt::OleColor GetSeibetuColor(int code) { return code == 2 ? 0x0000CC : 0x660000; }
vt::OleColor GetFlagColor(bool flag) { return flag ? kRed : kBlack; }

vt::OleColor GetShubetuColor(int code) {
  switch (code) {
    case 1: return 0x9900AA;
    case 2: return 0xDD3366;
    default: return kNearBlack;
  }
}

// Uses the same codes as GetShubetuColor, so a new case belongs in both for text and background to
// match.
vt::OleColor GetShubetuBackColor(int code) {
  switch (code) {
    case 1: return 0xFFCCFF;
    case 2: return 0xFFCCCC;
    default: return kWhite;
  }
}

// Code 1 is a blue and code 2 a red, blue being the high byte. A null or non-numeric value takes
// the near-black of the other codes.
vt::OleColor GetTenjiColor(const vt::Variant& code) {
  auto c = codeOf(code);
  if (c && *c == 1) return 0xCC0033;
  if (c && *c == 2) return 0x3300CC;
  return kNearBlack;
}

vt::OleColor GetHatubaiColor(bool blnSold) { return blnSold ? kNearBlack : 0x009999; }

}  // namespace basData
