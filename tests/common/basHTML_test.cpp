#include "common/basHTML.h"

#include <gtest/gtest.h>

namespace {

TEST(BasHtmlTest, GetNextTagWalksTheElements) {
  const QString page = QStringLiteral("<tr><td class=\"a\">1.5</td><td>2</td></tr>");
  ASSERT_EQ(page.size(), 41);
  qint32 pos = 1;
  EXPECT_EQ(basHTML::GetNextTag(page, QStringLiteral("TD"), pos), QStringLiteral("<td class=\"a\">1.5"));
  EXPECT_EQ(pos, 22);
  EXPECT_EQ(basHTML::GetNextTag(page, QStringLiteral("TD"), pos), QStringLiteral("<td>2"));
  EXPECT_EQ(pos, 32);
  EXPECT_EQ(basHTML::GetNextTag(page, QStringLiteral("TD"), pos), QString());
  EXPECT_EQ(pos, 42);
  EXPECT_EQ(basHTML::GetNextTag(page, QStringLiteral("TD"), pos), QString());
  EXPECT_EQ(pos, 42);
}

TEST(BasHtmlTest, GetNextTagMatchingRules) {
  qint32 pos = 1;
  // Capitals in the page, small letters asked for.
  EXPECT_EQ(basHTML::GetNextTag(QStringLiteral("<TD>x</TD>"), QStringLiteral("td"), pos),
            QStringLiteral("<TD>x"));
  // A nested element of the same name ends the outer one; a longer name ends it too.
  pos = 1;
  EXPECT_EQ(basHTML::GetNextTag(QStringLiteral("<td>a<td>b"), QStringLiteral("td"), pos),
            QStringLiteral("<td>a"));
  pos = 1;
  EXPECT_EQ(basHTML::GetNextTag(QStringLiteral("<td>a<tdx>b"), QStringLiteral("td"), pos),
            QStringLiteral("<td>a"));
  // An opening tag followed by a line break is not found.
  pos = 1;
  EXPECT_EQ(basHTML::GetNextTag(QStringLiteral("<td\nclass=a>x</td>"), QStringLiteral("td"), pos), QString());
  EXPECT_EQ(pos, 19);
  // No end: the element runs to the end of the text.
  pos = 1;
  EXPECT_EQ(basHTML::GetNextTag(QStringLiteral("ab<p>tail"), QStringLiteral("p"), pos),
            QStringLiteral("<p>tail"));
  EXPECT_EQ(pos, 10);
}

TEST(BasHtmlTest, GetTagText) {
  EXPECT_EQ(basHTML::GetTagText(QStringLiteral("<td class=\"x\"> 1,234 円 </td>")),
            QStringLiteral("1,234円"));
  EXPECT_EQ(basHTML::GetTagText(QStringLiteral("<td><br></td>")), QString());
  EXPECT_EQ(basHTML::GetTagText(QStringLiteral("<td>a&nbsp;b\r\n\t　c</td>")), QStringLiteral("a&nbsp;bc"));
}

TEST(BasHtmlTest, GetTagAttribute) {
  const QString cls = QStringLiteral("class");
  EXPECT_EQ(basHTML::GetTagAttribute(QStringLiteral("<td class=\"oddsPoint\">1</td>"), cls),
            QStringLiteral("oddsPoint"));
  EXPECT_EQ(basHTML::GetTagAttribute(QStringLiteral("<td class='oddsPoint'>"), cls),
            QStringLiteral("oddsPoint"));
  EXPECT_EQ(basHTML::GetTagAttribute(QStringLiteral("<td class=oddsPoint width=10>"), cls),
            QStringLiteral("oddsPoint"));
  EXPECT_EQ(basHTML::GetTagAttribute(QStringLiteral("<td class=\"a b\">"), cls), QStringLiteral("ab"));
  EXPECT_EQ(basHTML::GetTagAttribute(QStringLiteral("<a href=\"x?a=1\">"), QStringLiteral("href")),
            QStringLiteral("x?a1"));
  EXPECT_EQ(basHTML::GetTagAttribute(QStringLiteral("<td width=10>"), cls), QString());
  EXPECT_EQ(basHTML::GetTagAttribute(QStringLiteral("<td class=\"\">"), cls), QString());
  EXPECT_EQ(basHTML::GetTagAttribute(QStringLiteral("<td class=\"a\""), cls), QString());  // no ">"
  EXPECT_EQ(basHTML::GetTagAttribute(QStringLiteral("<TD CLASS=\"A\">"), cls), QStringLiteral("A"));
}

// A page of nothing but opening cell tags (no closing tag, no "<td "
// anywhere): every cell is found, each once, and the walk ends at the end.
TEST(BasHtmlTest, GetNextTagWalksAPageOfBareCellsToItsEnd) {
  constexpr qsizetype kCells = 1024 * 1024;  // 4 MiB of text
  const QString page = QStringLiteral("<tD>").repeated(kCells);
  qint32 pos = 1;
  qsizetype cells = 0;
  for (QString td = basHTML::GetNextTag(page, QStringLiteral("td"), pos); !td.isEmpty();
       td = basHTML::GetNextTag(page, QStringLiteral("td"), pos)) {
    ASSERT_EQ(td, QStringLiteral("<tD>"));
    ++cells;
  }
  EXPECT_EQ(cells, kCells);
  EXPECT_EQ(pos, page.size() + 1);
}

// Tags that only look like the one asked for are passed over one by one.
TEST(BasHtmlTest, GetNextTagPassesOverTagsThatDoNotFit) {
  qint32 pos = 1;
  const QString page = QStringLiteral("<t><tdx><TD\t><td>a<t/><tD_>b</Td>c");
  EXPECT_EQ(basHTML::GetNextTag(page, QStringLiteral("td"), pos), QStringLiteral("<td>a<t/>"));
  EXPECT_EQ(pos, page.indexOf(u"<tD_") + 1);
  EXPECT_EQ(basHTML::GetNextTag(page, QStringLiteral("td"), pos), QString());
}

}  // namespace
