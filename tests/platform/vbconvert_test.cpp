/*
 * Tests the conversions of texts, field values and doubles to 16-bit integers, bytes, longs,
 * dates, flags and wide text. Most run from tables in which a row holds either the expected value
 * or the expected error number, with a flag telling which. Try turns a call into a pair of value
 * and error number, so that both outcomes can be compared without a try block in each test.
 * Rounding comes before the range check, and halves go to the even neighbour.
 */
#include "platform/vbconvert.h"

#include <gtest/gtest.h>

#include "platform/dayserial.h"
#include "platform/variant.h"
#include "platform/vberror.h"

namespace {

// A text, what CInt / CByte make of it (or the error number they raise).
struct ConvertCase {
  const char* text;
  qint32 cint;  // value, or the error number when `cintError`
  bool cintError;
  qint32 cbyte;
  bool cbyteError;
};
void PrintTo(const ConvertCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ConvertTest : public testing::TestWithParam<ConvertCase> {};

// Gives the result with error 0, or 0 with the number of the VbError raised. Comparing the whole
// pair therefore proves both the value and that nothing was raised. Another kind of exception
// passes through and fails the test.
template <class Fn>
std::pair<qint64, qint32> Try(Fn fn) {
  try {
    return {fn(), 0};
  } catch (const vt::VbError& e) {
    return {0, e.Number()};
  }
}

TEST_P(ConvertTest, ConvertsAsTheLanguageDoes) {
  const ConvertCase& c = GetParam();
  const QString text = QString::fromLatin1(c.text);
  const auto i = Try([&] { return vt::CInt(text); });
  if (c.cintError) {
    EXPECT_EQ(i.second, c.cint);
  } else {
    EXPECT_EQ(i, (std::pair<qint64, qint32>{c.cint, 0}));
  }
  const auto b = Try([&] { return vt::CByte(text); });
  if (c.cbyteError) {
    EXPECT_EQ(b.second, c.cbyte);
  } else {
    EXPECT_EQ(b, (std::pair<qint64, qint32>{c.cbyte, 0}));
  }
}

// 2.5 gives 2 and 3.5 gives 4, the even neighbours. 256 and -1 fit CInt but not a byte, which ends
// at 255 and has no sign; 32768 is one beyond 16 bits. Blanks and a trailing CR are ignored, but
// an empty text is a type mismatch and not 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ConvertTest,
    testing::Values(ConvertCase{"12", 12, false, 12, false}, ConvertCase{" 7\r", 7, false, 7, false},
                    ConvertCase{"2.5", 2, false, 2, false}, ConvertCase{"3.5", 4, false, 4, false},
                    ConvertCase{"255", 255, false, 255, false},
                    ConvertCase{"256", 256, false, vt::ErrOverflow, true},
                    ConvertCase{"-1", -1, false, vt::ErrOverflow, true},
                    ConvertCase{"32768", vt::ErrOverflow, true, vt::ErrOverflow, true},
                    ConvertCase{"", vt::ErrTypeMismatch, true, vt::ErrTypeMismatch, true},
                    ConvertCase{"x1", vt::ErrTypeMismatch, true, vt::ErrTypeMismatch, true}));

TEST(VbConvertTest, LongAndDate) {
  EXPECT_EQ(vt::CLng(QStringLiteral(" 202404 ")), 202404);
  // 2147483648 is 2^31, one more than a Long can hold.
  EXPECT_THROW(vt::CLng(QStringLiteral("2147483648")), vt::VbError);
  EXPECT_EQ(vt::CDate(QStringLiteral("2024/02/10")), vt::ToSerial(2024, 2, 10));
  // Six hours are a quarter of a day, hence 0.25; the CR left at the end of a line does no harm.
  EXPECT_EQ(vt::CDate(QStringLiteral("2024/02/10 06:00\r")), vt::ToSerial(2024, 2, 10) + 0.25);
  try {
    // A day the month does not have is refused, not carried over into March.
    vt::CDate(QStringLiteral("2024/02/30"));
    FAIL();
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrTypeMismatch);
  }
}

// A field value, what CInt / CByte make of it (or the error number).
struct FieldConvertCase {
  const char* name;
  vt::Variant value;
  // As in ConvertCase, this is the error number when the flag after it is set.
  qint32 cint;
  bool cintError;
  qint32 cbyte;
  bool cbyteError;
};
void PrintTo(const FieldConvertCase& c, std::ostream* os) { *os << c.name; }

class FieldConvertTest : public testing::TestWithParam<FieldConvertCase> {};

TEST_P(FieldConvertTest, ConvertsAsTheLanguageDoes) {
  const FieldConvertCase& c = GetParam();
  using Result = std::pair<qint64, qint32>;
  EXPECT_EQ(Try([&] { return vt::CInt(c.value); }), c.cintError ? Result(0, c.cint) : Result(c.cint, 0));
  EXPECT_EQ(Try([&] { return vt::CByte(c.value); }), c.cbyteError ? Result(0, c.cbyte) : Result(c.cbyte, 0));
}

// 255.5 rounds to the even 256 first, so CInt takes it and CByte overflows. An empty Variant
// counts as 0, unlike an empty text, while Null has an error of its own.
INSTANTIATE_TEST_SUITE_P(
    Values, FieldConvertTest,
    testing::Values(FieldConvertCase{"integer", vt::Variant(12), 12, false, 12, false},
                    FieldConvertCase{"2.5 to even", vt::Variant(2.5), 2, false, 2, false},
                    FieldConvertCase{"3.5 to even", vt::Variant(3.5), 4, false, 4, false},
                    FieldConvertCase{"255.5", vt::Variant(255.5), 256, false, vt::ErrOverflow, true},
                    FieldConvertCase{"negative", vt::Variant(-1), -1, false, vt::ErrOverflow, true},
                    FieldConvertCase{"beyond 16 bits", vt::Variant(70000), vt::ErrOverflow, true,
                                     vt::ErrOverflow, true},
                    FieldConvertCase{"null", vt::Variant(vt::null), vt::ErrInvalidUseOfNull, true,
                                     vt::ErrInvalidUseOfNull, true},
                    FieldConvertCase{"empty", vt::Variant(), 0, false, 0, false},
                    FieldConvertCase{"numeric text", vt::Variant(QStringLiteral(" 7 ")), 7, false, 7, false},
                    FieldConvertCase{"other text", vt::Variant(QStringLiteral("x")), vt::ErrTypeMismatch,
                                     true, vt::ErrTypeMismatch, true}));

TEST(VbConvertTest, FlagsDatesAndNumbersOfAField) {
  EXPECT_TRUE(vt::CBool(vt::Variant(true)));
  EXPECT_TRUE(vt::CBool(vt::Variant(2)));
  EXPECT_FALSE(vt::CBool(vt::Variant(0)));
  EXPECT_EQ(Try([] { return vt::CBool(vt::Variant(vt::null)); }).second, vt::ErrInvalidUseOfNull);
  const double day = vt::ToSerial(2010, 6, 1);
  EXPECT_EQ(vt::CDate(vt::Variant::Date(day)), day);
  EXPECT_EQ(vt::CDate(vt::Variant(QStringLiteral("2010/06/01"))), day);
  EXPECT_EQ(Try([] { return vt::CDate(vt::Variant(vt::null)); }).second, vt::ErrInvalidUseOfNull);
  EXPECT_EQ(vt::CLng(vt::Variant(454220401)), 454220401);
  // -32768.5 lies between -32769 and -32768 and goes to the even -32768, which just fits. Below,
  // 32767.5 goes to the even 32768 and overflows.
  EXPECT_EQ(vt::CInt(-32768.5), -32768);
  EXPECT_EQ(vt::CInt(29.247), 29);
  EXPECT_EQ(Try([] { return vt::CInt(32767.5); }).second, vt::ErrOverflow);
}

}  // namespace

// The wide forms lie 0xFEE0 above ASCII, so "1" (U+0031) becomes U+FF11; the space is the
// exception and becomes U+3000. Half-width kana and signs outside ASCII stay as they are.
TEST(VbConvertTest, WideTurnsOnlyAsciiIntoFullWidth) {
  EXPECT_EQ(vt::StrConvWide(QStringLiteral("第12日 A-z~")), QStringLiteral("第１２日　Ａ－ｚ～"));
  EXPECT_EQ(vt::StrConvWide(QStringLiteral("①ｶ")), QStringLiteral("①ｶ"));
}
