/*
 * Tests number and date formatting by pattern, and the decimal rounding modes. Tables pair a value
 * and a pattern with the exact text expected. Numbers are first taken to the decimal digits their
 * type can carry, 15 for a double and 7 for a Single, and rounded from there, so binary tails do
 * not decide a half. A pattern made of date letters turns even a plain number into a date.
 */
#include "platform/vbformat.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
  double value;
  const char16_t* pattern;
  const char16_t* expected;
};
// GoogleTest calls this to name a failing case; the UTF-16 pattern has to become a byte string for
// the stream.
void PrintTo(const FormatCase& c, std::ostream* os) {
  *os << c.value << " '" << QString::fromUtf16(c.pattern).toStdString() << "'";
}

class FormatDoubleTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatDoubleTest, FormatsAsTheLanguage) {
  const auto& c = GetParam();
  EXPECT_EQ(vt::Format(c.value, QString::fromUtf16(c.pattern)), QString::fromUtf16(c.expected))
      << "value " << c.value << " pattern " << QString::fromUtf16(c.pattern).toStdString();
}

// 1.005 is stored slightly below its written value, so rounding the binary number would give 1.00;
// its 15 digits read 1.005 and give 1.01. A bare "%" multiplies by 100 before rounding: 0.125 is
// 12.5 and shows as 13%, while "\\%" leaves 0.5 to round to 1%. With sections, -1.235 uses the
// second one on 1.235 and shows -1.24. An empty second section, as in "0;;z", falls back on the
// first with a minus sign. "#" shows nothing for 0.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatDoubleTest,
    testing::Values(
        // Halves go away from zero on the 15-digit decimal value.
        FormatCase{1.005, u"0.00", u"1.01"}, FormatCase{2.675, u"0.00", u"2.68"},
        FormatCase{-1.005, u"0.00", u"-1.01"}, FormatCase{0, u"0.00", u"0.00"},
        FormatCase{1.004999, u"0.00", u"1.00"}, FormatCase{2.5, u"0", u"3"},
        FormatCase{-2.5, u"0", u"-3"}, FormatCase{3.5, u"0", u"4"},
        FormatCase{2.25, u"0.0", u"2.3"}, FormatCase{-2.25, u"0.0", u"-2.3"},
        FormatCase{9.999, u" 0.00", u" 10.00"},
        // A literal percent sign does not scale; "%" does.
        FormatCase{37.5, u"0.0\\%", u"37.5%"}, FormatCase{12.25, u"0.0\\%", u"12.3%"},
        FormatCase{0.25, u"(0%)", u"(25%)"}, FormatCase{0.125, u"(0%)", u"(13%)"},
        FormatCase{1, u"(0%)", u"(100%)"}, FormatCase{0.5, u"0\\%", u"1%"},
        FormatCase{25.25, u"0.0\\℃", u"25.3℃"}, FormatCase{52, u"0k\\g", u"52kg"},
        FormatCase{30.0, u"  0.0\\%", u"  30.0%"},
        // Thousands.
        FormatCase{1234567, u"#,##0", u"1,234,567"}, FormatCase{0, u"#,##0", u"0"},
        FormatCase{999.5, u"#,##0", u"1,000"}, FormatCase{1234, u"#,##0円", u"1,234円"},
        FormatCase{-1234, u"#,##0", u"-1,234"}, FormatCase{12, u"     #,##0", u"     12"},
        // Leading zeros and overflowing digits.
        FormatCase{7, u"0000", u"0007"}, FormatCase{12345, u"0000", u"12345"},
        FormatCase{5, u"00", u"05"}, FormatCase{11, u"0R", u"11R"}, FormatCase{3, u" 0R", u" 3R"},
        FormatCase{1, u"0:", u"1:"}, FormatCase{48.5, u"00.0", u"48.5"},
        FormatCase{5.95, u"00.0", u"06.0"}, FormatCase{3, u"第0日", u"第3日"},
        FormatCase{4, u"0ｺｰｽ", u"4ｺｰｽ"}, FormatCase{2024, u"0000年", u"2024年"},
        FormatCase{5, u"  0", u"  5"}, FormatCase{123, u"  0", u"  123"},
        // No integer placeholder: no zero before the point.
        FormatCase{0.16, u".00", u".16"}, FormatCase{1.5, u".00", u"1.50"},
        FormatCase{0.005, u".00", u".01"}, FormatCase{0.155, u" .00", u" .16"},
        // Optional digits.
        FormatCase{1.5, u"0.0#", u"1.5"}, FormatCase{1.25, u"0.0#", u"1.25"},
        FormatCase{0, u"#", u""},
        // Sections: positive; negative (own sign, absolute value); zero.
        FormatCase{1.234, u"+0.00;-0.00; 0.00", u"+1.23"},
        FormatCase{-1.235, u"+0.00;-0.00; 0.00", u"-1.24"},
        FormatCase{0, u"+0.00;-0.00; 0.00", u" 0.00"},
        FormatCase{0, u"+0.00;-0.00;0.00", u"0.00"},
        FormatCase{-0.05, u"+0.0;-0.0; 0.0", u"-0.1"},
        FormatCase{0.05, u"+0.0;-0.0; 0.0", u"+0.1"},
        FormatCase{-3, u"0;(0)", u"(3)"}, FormatCase{-3, u"0;;z", u"-3"},
        // Quoted literal text.
        FormatCase{7, u"\"No.\"0", u"No.7"}));

TEST(FormatTest, SingleTakesSevenDigits) {
  // 99.995f is 99.99500274658203 in binary: as a Single it is 99.995 and
  // the half rounds up.
  EXPECT_EQ(vt::Format(99.995f, QStringLiteral("0.0\\%")), QStringLiteral("100.0%"));
  EXPECT_EQ(vt::Format(12.5f, QStringLiteral("0.0\\%")), QStringLiteral("12.5%"));
  // Widened to a double, 0.1f is about 0.10000000149 and would show 0.100000001 here.
  EXPECT_EQ(vt::Format(0.1f, QStringLiteral("0.000000000")), QStringLiteral("0.100000000"));
}

TEST(FormatTest, NullAndVariants) {
  // Null formats to an empty text, whereas an empty Variant counts as 0.
  EXPECT_EQ(vt::Format(vt::Variant(vt::null), QStringLiteral("0.00")), QString());
  EXPECT_EQ(vt::Format(vt::Variant(), QStringLiteral("0.00")), QStringLiteral("0.00"));
  EXPECT_EQ(vt::Format(vt::Nullable<double>(vt::null), QStringLiteral("0")), QString());
  EXPECT_EQ(vt::Format(vt::Nullable<int>(12), QStringLiteral("000")), QStringLiteral("012"));
  EXPECT_EQ(vt::Format(vt::Variant(QStringLiteral("1.5")), QStringLiteral("0.00")), QStringLiteral("1.50"));
  EXPECT_EQ(vt::Format(vt::Variant::Date(45293), QStringLiteral("yyyy/mm/dd")), QStringLiteral("2024/01/02"));
  // The sign takes up none of the four placeholders.
  EXPECT_EQ(vt::Format(qint64{-42}, QStringLiteral("0000")), QStringLiteral("-0042"));
}

struct DateCase {
  // Whole days with the time as the fraction: 5.0 / 1440 adds five minutes, as a day has 1440.
  double serial;
  const char16_t* pattern;
  const char16_t* expected;
};
void PrintTo(const DateCase& c, std::ostream* os) {
  *os << c.serial << " '" << QString::fromUtf16(c.pattern).toStdString() << "'";
}

class FormatDateTest : public testing::TestWithParam<DateCase> {};

// "mm" after an hour means minutes and otherwise the month, so "h:mm" gives 12:05 and "yyyy/mm/dd"
// gives 01; "nn" is minutes in both rows using it. "aaa" is the short Japanese weekday.
TEST_P(FormatDateTest, Formats) {
  const auto& c = GetParam();
  EXPECT_EQ(vt::FormatDate(c.serial, QString::fromUtf16(c.pattern)), QString::fromUtf16(c.expected));
}

// 45293 is 2024-01-02 (a Tuesday); .75 is 18:00.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatDateTest,
    testing::Values(DateCase{45293, u"yyyy/mm/dd", u"2024/01/02"},
                    DateCase{45293, u"yyyy年mm月dd日 ", u"2024年01月02日 "},
                    DateCase{45293, u"yyyymmdd", u"20240102"}, DateCase{45293, u"yy/mm/dd", u"24/01/02"},
                    DateCase{45293, u"mm月dd日", u"01月02日"}, DateCase{45293, u"yyyy年mm月", u"2024年01月"},
                    DateCase{45293.75, u"yyyy/mm/dd hh:nn", u"2024/01/02 18:00"},
                    DateCase{45293.5 + 5.0 / 1440, u"hh時nn分", u"12時05分"},
                    DateCase{45293.5 + 5.0 / 1440, u"h:mm", u"12:05"},
                    DateCase{45293, u"m/d(aaa)", u"1/2(火)"}));

TEST(FormatTest, PatternWithDateLettersFormatsNumberAsDate) {
  EXPECT_EQ(vt::Format(45293.0, QStringLiteral("yyyy/mm/dd")), QStringLiteral("2024/01/02"));
}

// The modes differ only on exact halves. HalfUp goes towards the greater number, so -2.5 gives -2,
// while HalfAwayFromZero gives -3; HalfEven sends 2.5 to 2 and 3.5 to 4.
TEST(DecimalTest, RoundingModes) {
  using R = vt::Decimal::Rounding;
  auto r = [](double v, int n, R m) { return vt::Decimal::FromDouble(v).rounded(n, m).toDouble(); };
  EXPECT_EQ(r(-2.5, 0, R::HalfUp), -2);
  EXPECT_EQ(r(-2.5, 0, R::HalfAwayFromZero), -3);
  EXPECT_EQ(r(2.5, 0, R::HalfEven), 2);
  EXPECT_EQ(r(3.5, 0, R::HalfEven), 4);
  // The product is 100.49999999999999 in binary; at 15 digits it is 100.5 and gives 101.
  EXPECT_EQ(r(1.005 * 100, 0, R::HalfUp), 101);
  EXPECT_EQ(r(0.049, 1, R::HalfUp), 0);
  EXPECT_EQ(r(9.96, 1, R::HalfUp), 10);
  // A negative count rounds left of the point: 1250 is 12.5 hundreds, and the even neighbour is
  // 12.
  EXPECT_EQ(r(1250, -2, R::HalfEven), 1200);
}

}  // namespace
