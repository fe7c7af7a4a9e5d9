// Which vendor notices show, and the newest notice time.
#include <gtest/gtest.h>

#include "data/basInformation.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"

namespace {

using basInformation::InfoEntry;

// Feeds notice text to ShowInfoList and checks which lines show, what is read from them and where
// the last notice time ends up. A line holds date, version, icon, kind and text, and ends with a
// line feed. The time goes in as the mark to compare with and comes back as the newest date read,
// unless the text is empty or an error is raised. At builds such times as day serials with the
// minutes as a fraction: 12:00 adds 720 / 1440 = 0.5.
double At(int y, int m, int d, int h = 0, int n = 0) { return vt::ToSerial(y, m, d) + (h * 60 + n) / 1440.0; }

// One notice line against the stored LastInfo 2024/01/10 12:00, with the
// program's version text "3.0502".
struct ShowCase {
  const char* name;
  const char* line;
  qint32 runCount;
  bool shown;
};
void PrintTo(const ShowCase& c, std::ostream* os) {
  *os << c.name << " [" << c.line << "] run " << c.runCount;
}

class ShowRuleTest : public testing::TestWithParam<ShowCase> {};

TEST_P(ShowRuleTest, DecidesWhetherTheNoticeShows) {
  const ShowCase& c = GetParam();
  double last = At(2024, 1, 10, 12, 0);
  QList<InfoEntry> list;
  const bool any = basInformation::ShowInfoList(QString::fromUtf8(c.line) + u'\n', last, c.runCount,
                                                QStringLiteral("3.0502"), &list);
  // The line is listed even when it does not show; Show carries the decision, and with a single
  // line the return value must agree with it.
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].Show, c.shown);
  EXPECT_EQ(any, c.shown);
}

// Versions compare as text: "3.1" beats "3.0502" at the third character, while "10.0" loses at the
// first, though 10 is the greater number. A line without a version needs a date later than the
// stored time; an equal time is not enough. With a higher version an old notice can still show, as
// kind 1 does at start 7 and kind 2 at start 10 but not 11.
INSTANTIATE_TEST_SUITE_P(
    Rules, ShowRuleTest,
    testing::Values(ShowCase{"every version, newer", "2024/01/10 12:01,,1,3,a", 1, true},
                    ShowCase{"every version, same time", "2024/01/10 12:00,,1,1,a", 10, false},
                    ShowCase{"every version, older", "2024/01/09,,1,1,a", 10, false},
                    ShowCase{"version equal to the program's", "2024/02/01,3.0502,1,1,a", 10, false},
                    ShowCase{"version below the program's", "2024/02/01,3.0501,1,1,a", 10, false},
                    ShowCase{"3.1 is above 3.0502 as text", "2024/01/01,3.1,1,1,a", 7, true},
                    ShowCase{"3.0600 above", "2024/01/01,3.0600,1,1,a", 7, true},
                    ShowCase{"10.0 is below 3.0502 as text", "2024/02/01,10.0,1,1,a", 7, false},
                    ShowCase{"kind 2, old, tenth start", "2024/01/01,3.1,1,2,a", 10, true},
                    ShowCase{"kind 2, old, eleventh start", "2024/01/01,3.1,1,2,a", 11, false},
                    ShowCase{"kind 2, newer, eleventh start", "2024/01/11,3.1,1,2,a", 11, true},
                    ShowCase{"kind 3, old, fifth start", "2024/01/01,3.1,1,3,a", 5, false},
                    ShowCase{"kind 3, old, twentieth start", "2024/01/01,3.1,1,3,a", 20, true},
                    ShowCase{"kind 3, newer", "2024/01/11,3.1,1,3,a", 21, true},
                    ShowCase{"another kind never shows", "2024/02/01,3.1,1,4,a", 10, false}),
    [](const testing::TestParamInfo<ShowCase>& p) { return "case" + std::to_string(p.index); });

TEST(InfoListTest, ReadsFieldsTextAndLineBreaks) {
  // The doubled backslash puts a backslash and an n into the text, which come back as CR LF. The
  // comma after the text ends it and the rest is dropped. The third line has no line feed, so its
  // 13 January does not count and the time ends at the 12th.
  const QString text = QStringLiteral(
      "2024/01/11 09:30,,1,1,新しいデータ形式\\nご注意ください,この後は読まれない\r\n"
      "2024/01/12,3.1,2,3,<b>太字</b> & more\n"
      "2024/01/13,,1,1,after the last LF is not read");
  double last = At(2024, 1, 10);
  QList<InfoEntry> list;
  EXPECT_TRUE(basInformation::ShowInfoList(text, last, 1, QStringLiteral("3.0502"), &list));
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].Date, At(2024, 1, 11, 9, 30));
  EXPECT_EQ(list[0].Version, QString());
  EXPECT_EQ(list[0].Icon, 1);
  EXPECT_EQ(list[0].Kind, 1);
  EXPECT_EQ(list[0].Text, QStringLiteral("新しいデータ形式\r\nご注意ください"));
  EXPECT_EQ(list[1].Version, QStringLiteral("3.1"));
  EXPECT_EQ(list[1].Icon, 2);
  EXPECT_EQ(list[1].Text, QStringLiteral("<b>太字</b> & more"));
  EXPECT_TRUE(list[1].Show);  // newer than LastInfo
  // The newest date of the lines read.
  EXPECT_EQ(last, At(2024, 1, 12));
}

// The stored 1 June is replaced, not kept as a maximum. Neither line shows, one being too old and
// the other of a lower version, yet the newer of their dates is taken.
TEST(InfoListTest, NewestDateMovesLastInfoBackToo) {
  double last = At(2024, 6, 1);
  EXPECT_FALSE(
      basInformation::ShowInfoList(QStringLiteral("2024/03/01,,1,1,a\n2024/04/01 08:00,3.0000,1,1,b\n"), last,
                                   3, QStringLiteral("3.0502"), nullptr));
  EXPECT_EQ(last, At(2024, 4, 1, 8, 0));
}

TEST(InfoListTest, EmptyTextShowsNothingAndKeepsLastInfo) {
  double last = At(2024, 6, 1);
  QList<InfoEntry> list{InfoEntry{}};
  EXPECT_FALSE(basInformation::ShowInfoList(QString(), last, 10, QStringLiteral("3.0502"), &list));
  EXPECT_TRUE(list.isEmpty());
  EXPECT_EQ(last, At(2024, 6, 1));
}

struct BadInfoCase {
  const char* name;
  const char* text;
  qint32 error;
};
void PrintTo(const BadInfoCase& c, std::ostream* os) { *os << c.name; }
class BadInfoTest : public testing::TestWithParam<BadInfoCase> {};

// The readable dates lie after 1 June, so an early write-back would show. In the empty line case
// the first line is good, and its 1 July must still not reach last.
TEST_P(BadInfoTest, RaisesAndKeepsLastInfo) {
  double last = At(2024, 6, 1);
  try {
    basInformation::ShowInfoList(QString::fromUtf8(GetParam().text), last, 1, QStringLiteral("3.0502"),
                                 nullptr);
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), GetParam().error);
  }
  EXPECT_EQ(last, At(2024, 6, 1));
}

// An empty line splits into a single field, so it fails in the same way as a line of four. 40000
// is a number but above 32767, hence an overflow and not a type mismatch.
INSTANTIATE_TEST_SUITE_P(
    Lines, BadInfoTest,
    testing::Values(BadInfoCase{"empty line", "2024/07/01,,1,1,a\n\n", vt::ErrSubscript},
                    BadInfoCase{"four fields", "2024/07/01,,1,1\n", vt::ErrSubscript},
                    BadInfoCase{"date", "July 1st,,1,1,a\n", vt::ErrTypeMismatch},
                    BadInfoCase{"kind beyond 16 bits", "2024/07/01,,1,40000,a\n", vt::ErrOverflow},
                    BadInfoCase{"icon no number", "2024/07/01,,x,1,a\n", vt::ErrTypeMismatch}),
    [](const testing::TestParamInfo<BadInfoCase>& p) { return "case" + std::to_string(p.index); });

// Two digits keep text order in step with number order within a major version: 3.0502 is below
// 3.1000, while an unpadded 3.5 would sort above 3.10.
TEST(InfoListTest, VersionTextHasTwoDigitMinorAndRevision) {
  EXPECT_EQ(basInformation::GetVersionText(3, 5, 2), QStringLiteral("3.0502"));
  EXPECT_EQ(basInformation::GetVersionText(3, 10, 0), QStringLiteral("3.1000"));
  EXPECT_EQ(basInformation::GetVersionText(12, 0, 7), QStringLiteral("12.0007"));
}

}  // namespace
