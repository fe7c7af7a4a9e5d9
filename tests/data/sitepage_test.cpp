// A page of the official site made plain once: what the site, a proxy or a
// browser that saved it may write in several ways reads one way, and what
// carries the markup stays markup.

#include "data/sitepage.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// The expected plain text serves twice, as the result for html and as input of its own, so it must
// hold nothing that Plain would still change.
struct PlainCase {
  const char* what;
  const char16_t* html;
  const char16_t* plain;
};
// GoogleTest finds this by argument-dependent lookup and names a failing case by it instead of
// dumping the struct's bytes.
void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.what; }

class SitePagePlain : public testing::TestWithParam<PlainCase> {};

TEST_P(SitePagePlain, ReadsOneWay) {
  const QString plain = QString::fromUtf16(GetParam().plain);
  EXPECT_EQ(sitepage::Plain(QString::fromUtf16(GetParam().html)), plain);
  // A second pass must change nothing, so text that was already made plain can go through again.
  // An expected value with two blanks in a row would fail here.
  EXPECT_EQ(sitepage::Plain(plain), plain) << "plain text stays as it is";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SitePagePlain,
    testing::Values(
        PlainCase{"a start cell as the site sends it", u".08&nbsp;&nbsp;&nbsp; 逃げ", u".08 逃げ"},
        PlainCase{"the same cell with the characters themselves", u".08\u00A0\u00A0\u00A0 逃げ", u".08 逃げ"},
        PlainCase{"numeric references", u".08&#160;&#xA0;&#xa0;逃げ", u".08 逃げ"},
        PlainCase{"the ideographic space of a racer's name", u"伊藤　　将吉", u"伊藤 将吉"},
        PlainCase{"line breaks and tabs", u"<td>\r\n\t\t.06&nbsp;\r\n   &nbsp;\r\n</td>", u"<td> .06 </td>"},
        PlainCase{"yen and times", u"&yen;1,230 ピストン&times;２", u"¥1,230 ピストン×２"},
        PlainCase{"what carries the markup stays written",
                  u"<a href=\"x?rno=1&amp;jcd=02\">&lt;b&gt; &quot;&#60;&#x3E;&#38;&#34;&#39;",
                  u"<a href=\"x?rno=1&amp;jcd=02\">&lt;b&gt; &quot;&#60;&#x3E;&#38;&#34;&#39;"},
        PlainCase{"not a reference", u"a & b &nbsp c &unknown; &#; &#x; &#-5; &#12a;",
                  u"a & b &nbsp c &unknown; &#; &#x; &#-5; &#12a;"},
        PlainCase{"a reference beyond Unicode", u"&#1114112; &#xD800;", u"&#1114112; &#xD800;"},
        PlainCase{"a character beyond the basic plane", u"&#x20BB7;", u"\U00020BB7"},
        PlainCase{"a blank at either end", u"&nbsp; a \u3000", u" a "}));

TEST(SitePage, VisibleTextJoinsInlineMarkupAndKeepsOneSeparator) {
  // Tags vanish without leaving a blank: the one between .21 and 差し comes from the text before the
  // span, and those at the ends are dropped.
  EXPECT_EQ(sitepage::VisibleText(u"<td> .21 <span>差し</span> </td>"), u".21 差し"_s);
  EXPECT_EQ(sitepage::VisibleText(u"<span>4</span><span>-</span><span>1</span><span>-</span><span>3</span>"),
            u"4-1-3"_s);
  // A no-break space counts as a blank, so a cell holding nothing else reads as empty.
  EXPECT_EQ(sitepage::VisibleText(u"<td>\u00A0</td>"), QString());
}

TEST(SitePage, DigitsReadHalfAndFullWidthAndNothingElse) {
  EXPECT_EQ(sitepage::Digits(u"２"), 2);
  EXPECT_EQ(sitepage::Digits(u" 1２ "), 12);
  EXPECT_EQ(sitepage::Digits(u"999999999"), 999999999);
  // Nine digits are the most that is read: 1000000000 is refused although it fits in 32 bits. A
  // sign, an inner blank or a digit of another script also gives no value.
  for (const char16_t* bad : {u"", u" ", u"-1", u"+1", u"1.0", u"1e3", u"٣", u"1 2", u"1000000000"})
    EXPECT_FALSE(sitepage::Digits(bad).has_value()) << QString::fromUtf16(bad).toStdString();
}

}  // namespace
