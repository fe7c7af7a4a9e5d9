/*
 * Checks the fixed code tables of basData, which turn numeric codes into display texts and
 * colours. Macros build each table case from a function name, its argument and the expected value;
 * the parameterized tests then run the stored call and compare. Codes just outside a table are
 * listed beside the valid ones, since most lookups must answer them with an empty text or a
 * default colour and not with an error. Separate tests cover the bold flag, the prediction marks
 * that can be configured, and the byte order of the colours.
 */
#include "common/basData.h"

#include <QColor>
#include <gtest/gtest.h>

#include <functional>

#include "common/globals.h"
#include "platform/vberror.h"

namespace {

using vt::Variant;

// One lookup and its expected text. The call is stored and not its result, so the function runs
// inside the test and a failure or exception belongs to that case.
struct CodeTextCase {
  const char* function;
  std::function<QString()> call;
  const char16_t* expected;
};

// Without this, googletest would print the raw bytes of the case; the label shows the call as it
// was written.
void PrintTo(const CodeTextCase& c, std::ostream* os) { *os << c.function; }

class CodeTextTest : public testing::TestWithParam<CodeTextCase> {};

TEST_P(CodeTextTest, GivesTheTableText) {
  // QString compares a null string and an empty one as equal, so u"" accepts either.
  EXPECT_EQ(GetParam().call(), QString::fromUtf16(GetParam().expected)) << GetParam().function;
}

// The label is made from the source text of the arguments: T(GetJyoName, 1, u"桐生") is labelled
// "GetJyoName(1)". The lambda captures nothing, so arg must be a literal expression or something
// at namespace scope.
#define T(fn, arg, text)                                    \
  CodeTextCase {                                            \
#fn "(" #arg ")", [] { return basData::fn(arg); }, text \
  }
// The same for functions with two arguments; the label then reads like
// "GetKimariteName(Variant(3),true)".
#define T2(fn, a, b, text)                                        \
  CodeTextCase {                                                  \
#fn "(" #a "," #b ")", [] { return basData::fn(a, b); }, text \
  }
// Shared by the text, colour and flag tests. It stands at namespace scope so that the lambdas of
// the macros can use it without a capture.
const Variant kNull{vt::null};

// Where a function takes a Variant, null is tried as well and gives an empty text, and 13.0 must
// find the same entry as 13. Wind directions are spelled digit by digit: 2 is 北 and 3 is 東, so 23
// gives 北東 and 223 gives 北北東, while the sign of -2 is ignored. GetChakujunText and GetChakujunMark
// number their codes differently: 11 is "S1" in the first and "F" in the second. With true,
// GetKimariteName shortens some names, such as まくり差し to まく差.
INSTANTIATE_TEST_SUITE_P(
    Tables, CodeTextTest,
    testing::Values(
        T(GetJyoName, 0, u""), T(GetJyoName, 1, u"桐生"), T(GetJyoName, 2, u"戸田"),
        T(GetJyoName, 3, u"江戸川"), T(GetJyoName, 4, u"平和島"), T(GetJyoName, 5, u"多摩川"),
        T(GetJyoName, 6, u"浜名湖"), T(GetJyoName, 7, u"蒲郡"), T(GetJyoName, 8, u"常滑"),
        T(GetJyoName, 9, u"津"), T(GetJyoName, 10, u"三国"), T(GetJyoName, 11, u"びわこ"),
        T(GetJyoName, 12, u"住之江"), T(GetJyoName, 13, u"尼崎"), T(GetJyoName, 14, u"鳴門"),
        T(GetJyoName, 15, u"丸亀"), T(GetJyoName, 16, u"児島"), T(GetJyoName, 17, u"宮島"),
        T(GetJyoName, 18, u"徳山"), T(GetJyoName, 19, u"下関"), T(GetJyoName, 20, u"若松"),
        T(GetJyoName, 21, u"芦屋"), T(GetJyoName, 22, u"福岡"), T(GetJyoName, 23, u"唐津"),
        T(GetJyoName, 24, u"大村"), T(GetJyoName, 25, u""), T(GetShibuName, kNull, u""),
        T(GetShibuName, Variant(0), u""), T(GetShibuName, Variant(1), u"北海道"),
        T(GetShibuName, Variant(13), u"東京"), T(GetShibuName, Variant(14), u"神奈川"),
        T(GetShibuName, Variant(27), u"大阪"), T(GetShibuName, Variant(30), u"和歌山"),
        T(GetShibuName, Variant(40), u"福岡"), T(GetShibuName, Variant(46), u"鹿児島"),
        T(GetShibuName, Variant(47), u"沖縄"), T(GetShibuName, Variant(48), u""),
        T(GetShibuName, Variant(13.0), u"東京"), T(GetGradeName, 1, u"ＳＧ"), T(GetGradeName, 2, u"ＧⅠ"),
        T(GetGradeName, 3, u"ＧⅡ"), T(GetGradeName, 4, u"ＧⅢ"), T(GetGradeName, 5, u"一般戦"),
        T(GetGradeName, 0, u""), T(GetGradeName, 6, u""), T(GetBoatShubetuName, 1, u"ハイドロ"),
        T(GetBoatShubetuName, 2, u"ランナ"), T(GetBoatShubetuName, 3, u""),
        T(GetShinyuName, true, u"進入固定"), T(GetShinyuName, false, u"進入自由"),
        T(GetTenkoName, 1, u"晴れ"), T(GetTenkoName, 2, u"曇り"), T(GetTenkoName, 3, u"雨"),
        T(GetTenkoName, 4, u"雪"), T(GetTenkoName, 5, u"霧"), T(GetTenkoName, 6, u""),
        T(GetFukoName, 1, u"無風"), T(GetFukoName, 2, u"追い風"), T(GetFukoName, 3, u"右横風"),
        T(GetFukoName, 4, u"左横風"), T(GetFukoName, 5, u"向い風"), T(GetFukoName, 0, u""),
        T(GetFuiName, 1, u"無風"), T(GetFuiName, 2, u"北"), T(GetFuiName, 3, u"東"), T(GetFuiName, 4, u"南"),
        T(GetFuiName, 5, u"西"), T(GetFuiName, 23, u"北東"), T(GetFuiName, 223, u"北北東"),
        T(GetFuiName, 45, u"南西"), T(GetFuiName, 6, u""), T(GetFuiName, 0, u""), T(GetFuiName, -2, u"北"),
        T(GetSeibetuName, 1, u"男"), T(GetSeibetuName, 2, u"女"), T(GetSeibetuName, 3, u""),
        T(GetKyubetuName, 1, u"A1"), T(GetKyubetuName, 2, u"A2"), T(GetKyubetuName, 3, u"B1"),
        T(GetKyubetuName, 4, u"B2"), T(GetKyubetuName, 5, u""), T(GetKetuekiName, Variant(1), u"A型"),
        T(GetKetuekiName, Variant(2), u"B型"), T(GetKetuekiName, Variant(3), u"AB型"),
        T(GetKetuekiName, Variant(4), u"O型"), T(GetKetuekiName, kNull, u""),
        T(GetKetuekiName, Variant(5), u""), T(GetChakujunText, Variant(1), u"1"),
        T(GetChakujunText, Variant(6), u"6"), T(GetChakujunText, Variant(0), u""),
        T(GetChakujunText, Variant(7), u""), T(GetChakujunText, Variant(9), u""),
        T(GetChakujunText, Variant(10), u"S0"), T(GetChakujunText, Variant(11), u"S1"),
        T(GetChakujunText, Variant(12), u"S2"), T(GetChakujunText, Variant(13), u"F"),
        T(GetChakujunText, Variant(14), u"L0"), T(GetChakujunText, Variant(15), u"L1"),
        T(GetChakujunText, Variant(16), u"K0"), T(GetChakujunText, Variant(17), u"K1"),
        T(GetChakujunText, Variant(18), u""), T(GetChakujunText, kNull, u""),
        T(GetChakujunMark, Variant(1), u"1"), T(GetChakujunMark, Variant(6), u"6"),
        T(GetChakujunMark, Variant(0), u""), T(GetChakujunMark, Variant(10), u""),
        T(GetChakujunMark, Variant(11), u"F"), T(GetChakujunMark, Variant(12), u"L"),
        T(GetChakujunMark, Variant(13), u"妨"), T(GetChakujunMark, Variant(14), u"エ"),
        T(GetChakujunMark, Variant(15), u"転"), T(GetChakujunMark, Variant(16), u"落"),
        T(GetChakujunMark, Variant(17), u"沈"), T(GetChakujunMark, Variant(18), u"不"),
        T(GetChakujunMark, Variant(19), u"失"), T(GetChakujunMark, Variant(20), u"反"),
        T(GetChakujunMark, Variant(21), u"欠"), T(GetChakujunMark, Variant(22), u"返"),
        T(GetChakujunMark, Variant(23), u""), T(GetChakujunMark, kNull, u""),
        T2(GetKimariteName, Variant(0), false, u"不明"), T2(GetKimariteName, Variant(1), false, u"逃げ"),
        T2(GetKimariteName, Variant(2), false, u"まくり"),
        T2(GetKimariteName, Variant(3), false, u"まくり差し"),
        T2(GetKimariteName, Variant(3), true, u"まく差"), T2(GetKimariteName, Variant(4), true, u"差し"),
        T2(GetKimariteName, Variant(5), false, u"抜き"), T2(GetKimariteName, Variant(6), true, u"恵まれ"),
        T2(GetKimariteName, Variant(7), false, u"つけまい"), T2(GetKimariteName, Variant(7), true, u"つけま"),
        T2(GetKimariteName, Variant(8), false, u""), T2(GetKimariteName, Variant(8), true, u""),
        T2(GetKimariteName, kNull, false, u""), T2(GetKimariteName, kNull, true, u""),
        T(GetBuhinName, 1, u"ピストンリング"), T(GetBuhinName, 2, u"ピストン"),
        T(GetBuhinName, 3, u"シリンダ"), T(GetBuhinName, 4, u"クランクシャフト"),
        T(GetBuhinName, 5, u"ギヤケース"), T(GetBuhinName, 6, u"キャブレター"),
        T(GetBuhinName, 7, u"電気一式"), T(GetBuhinName, 8, u"キャリアボデー"), T(GetBuhinName, 9, u""),
        T(GetPropellerText, Variant(0), u""), T(GetPropellerText, Variant(1), u"〇"),
        T(GetPropellerText, Variant(2), u"新"), T(GetPropellerText, Variant(3), u""),
        T(GetPropellerText, Variant(4), u"Y"), T(GetPropellerText, Variant(5), u"Y"),
        T(GetPropellerText, Variant(6), u"Y"), T(GetPropellerText, Variant(7), u"Y"),
        T(GetPropellerText, Variant(8), u"N"), T(GetPropellerText, Variant(9), u"N"),
        T(GetPropellerText, Variant(10), u"N"), T(GetPropellerText, Variant(11), u"N"),
        T(GetPropellerText, Variant(12), u""), T(GetPropellerText, kNull, u""), T(GetMarkLetter, 0, u" "),
        T(GetMarkLetter, 1, u"A"), T(GetMarkLetter, 2, u"B"), T(GetMarkLetter, 3, u"C"),
        T(GetMarkLetter, 4, u"D"), T(GetMarkLetter, 5, u"E"), T(GetMarkLetter, 6, u"F"),
        T(GetMarkLetter, 7, u"G"), T(GetMarkLetter, 8, u"H"), T(GetMarkLetter, 9, u"I"),
        T(GetMarkLetter, 10, u"J"), T(GetMarkLetter, 11, u"K"), T(GetMarkLetter, 12, u"L"),
        T(GetMarkLetter, 13, u" ")));
#undef T
#undef T2

// One colour lookup. The values are OLE colours, with red in the lowest byte and blue in the
// highest of the three, so 0x0000CC is a dark red.
struct ColorCase {
  const char* function;
  std::function<vt::OleColor()> call;
  vt::OleColor expected;
};
void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.function; }
class CodeColorTest : public testing::TestWithParam<ColorCase> {};
TEST_P(CodeColorTest, GivesTheTableColour) {
  EXPECT_EQ(GetParam().call(), GetParam().expected) << GetParam().function;
}
// Works like T, with a colour as the expected value. It also relies on the lambda having nothing
// to capture.
#define C(fn, arg, colour)                                    \
  ColorCase {                                                 \
#fn "(" #arg ")", [] { return basData::fn(arg); }, colour \
  }
// The default for an unknown code differs from function to function: GetTeibanColor gives black
// for 0 and 7, GetTeibanForeColor gives white for 0, and GetTenjiColor gives 0x010101 for null and
// for 3. 0x010101 and 0x000000 look alike on the screen but are different values here, so one must
// not be replaced by the other.
INSTANTIATE_TEST_SUITE_P(
    Tables, CodeColorTest,
    testing::Values(
        C(GetTeibanColor, 1, 0xFFFFFF), C(GetTeibanColor, 2, 0x444444), C(GetTeibanColor, 3, 0x4444FF),
        C(GetTeibanColor, 4, 0xFF4444), C(GetTeibanColor, 5, 0x44FFFF), C(GetTeibanColor, 6, 0x44E044),
        C(GetTeibanColor, 0, 0x000000), C(GetTeibanColor, 7, 0x000000), C(GetTeibanBackColor, 1, 0xFFFFFF),
        C(GetTeibanBackColor, 2, 0x666666), C(GetTeibanBackColor, 3, 0x6666FF),
        C(GetTeibanBackColor, 4, 0xFF6666), C(GetTeibanBackColor, 5, 0x66FFFF),
        C(GetTeibanBackColor, 6, 0x66FF66), C(GetTeibanBackColor, 7, 0x000000),
        C(GetTeibanForeColor, 1, 0x010101), C(GetTeibanForeColor, 2, 0xFFFFFF),
        C(GetTeibanForeColor, 3, 0xFFFFFF), C(GetTeibanForeColor, 4, 0xFFFFFF),
        C(GetTeibanForeColor, 5, 0x010101), C(GetTeibanForeColor, 6, 0xFFFFFF),
        C(GetTeibanForeColor, 0, 0xFFFFFF), C(GetMarkColor, 0, 0x000000), C(GetMarkColor, 1, 0xFFFF66),
        C(GetMarkColor, 2, 0x66FFFF), C(GetMarkColor, 3, 0xFF66FF), C(GetMarkColor, 4, 0xFFCC99),
        C(GetMarkColor, 5, 0xCCFF99), C(GetMarkColor, 6, 0x99FFCC), C(GetMarkColor, 7, 0x99CCFF),
        C(GetMarkColor, 8, 0xCC99FF), C(GetMarkColor, 9, 0xFF99CC), C(GetMarkColor, 10, 0xFFFFCC),
        C(GetMarkColor, 11, 0xCCFFFF), C(GetMarkColor, 12, 0xFFCCFF), C(GetMarkColor, 13, 0x000000),
        C(GetSeibetuColor, 2, 0x0000CC), C(GetSeibetuColor, 1, 0x660000), C(GetSeibetuColor, 0, 0x660000),
        C(GetFlagColor, true, 0x0000CC), C(GetFlagColor, false, 0x000000), C(GetShubetuColor, 1, 0x9900AA),
        C(GetShubetuColor, 2, 0xDD3366), C(GetShubetuColor, 3, 0x010101), C(GetShubetuBackColor, 1, 0xFFCCFF),
        C(GetShubetuBackColor, 2, 0xFFCCCC), C(GetShubetuBackColor, 4, 0xFFFFFF),
        C(GetTenjiColor, Variant(1), 0xCC0033), C(GetTenjiColor, Variant(2), 0x3300CC),
        C(GetTenjiColor, kNull, 0x010101), C(GetTenjiColor, Variant(3), 0x010101),
        C(GetHatubaiColor, true, 0x010101), C(GetHatubaiColor, false, 0x009999),
        C(GetPropellerColor, Variant(4), 0x000000), C(GetPropellerColor, Variant(5), 0x000000),
        C(GetPropellerColor, Variant(6), 0x0000CC), C(GetPropellerColor, Variant(7), 0x0000CC),
        C(GetPropellerColor, Variant(10), 0x0000CC), C(GetPropellerColor, Variant(11), 0x0000CC),
        C(GetPropellerColor, Variant(3), 0x000000), C(GetPropellerColor, Variant(2), 0x000000),
        C(GetPropellerColor, kNull, 0x000000)));
#undef C

// Text, colour and bold flag of a propeller code are looked up separately and have to agree. Code
// 7 is a bold red "Y": the text table gives "Y" for 4 to 7, the colour table red for 6 and 7, and
// this flag is set for 7. Code 10 is a red "N" that is not bold.
TEST(CodeTableTest, PropellerBoldFlag) {
  const int bold[] = {5, 7, 9, 11};
  // The loop covers 0 to 12 and so includes the codes around the lettered range 4 to 11, for which
  // the flag must be false.
  for (int code = 0; code <= 12; ++code) {
    const bool expected = std::find(std::begin(bold), std::end(bold), code) != std::end(bold);
    EXPECT_EQ(basData::IsPropellerFlag(Variant(code)), expected) << code;
  }
  // A null code must count as not bold and must not raise an error.
  EXPECT_FALSE(basData::IsPropellerFlag(kNull));
}

TEST(CodeTableTest, YosoMarkUsesTheConfiguredMarkOrTheFixedOne) {
  // Mark n is read from entry n - 1. The fifth entry is left empty on purpose, so that mark 5 has
  // to fall back to its fixed text while its neighbours use the configured ones. This is a global
  // of the program, and what is assigned here stays in force after the test.
  basData::strMarking = {QStringLiteral("◎"), QStringLiteral("○"), QStringLiteral("△"),
                         QStringLiteral("×"), QString(),           QStringLiteral("注")};
  EXPECT_EQ(basData::GetYosoMark(1), QStringLiteral("◎"));
  EXPECT_EQ(basData::GetYosoMark(5), QStringLiteral("５"));
  EXPECT_EQ(basData::GetYosoMark(6), QStringLiteral("注"));
  // With every entry empty only the fixed marks are left: 4 still gives "×", while 6 changes from
  // the configured "注" to "６".
  basData::strMarking = {};
  EXPECT_EQ(basData::GetYosoMark(4), QStringLiteral("×"));
  EXPECT_EQ(basData::GetYosoMark(6), QStringLiteral("６"));
  // Unlike the code tables above, a mark number past the sixth entry raises an error instead of
  // giving an empty text.
  EXPECT_THROW(basData::GetYosoMark(7), vt::VbError);
}

// Pins the byte order. GetTeibanColor(3) is 0x4444FF, whose lowest byte FF becomes the red part,
// giving (FF, 44, 44). GetMarkColor(1) is 0xFFFF66 and gives red 66 with full green and blue.
// Reading the values as RRGGBB would swap red and blue in both.
TEST(CodeTableTest, ColoursConvertToQColor) {
  EXPECT_EQ(vt::ToQColor(basData::GetTeibanColor(3)), QColor(0xFF, 0x44, 0x44));
  EXPECT_EQ(vt::ToQColor(basData::GetMarkColor(1)), QColor(0x66, 0xFF, 0xFF));
}

}  // namespace
