// The meeting list's data: the venues of a day and the races of a venue,
// the texts of their rows, the keys, and the pages of its web menu.

#include "racecard/kaisailist.h"

#include <gtest/gtest.h>

#include <ostream>

#include "racecard/racecard_fixture.h"
#include "support/settings_sandbox.h"

namespace testing_racecard {
namespace {

using vt::Variant;

TEST_F(RaceCardTest, TheVenuesOfADayInVenueOrderWithTheirDay) {
  // Venue 12 on the last day of a three-day meeting, venue 4 on day 3 of
  // five; venue 7 races the day before only.
  rows_.Meeting(1001, 12, kDay - 2, 3, {{u"グレードコード"_s, 2}, {u"開催名"_s, u"住之江周年"_s}});
  rows_.Meeting(1002, 4, kDay - 2, 5, {{u"グレードコード"_s, 5}, {u"開催名"_s, u"平和島カップ"_s}});
  rows_.Meeting(1003, 7, kDay - 3, 1);
  const std::vector<kaisailist::KaisaiJyo> list = kaisailist::LoadJyoList(kDay);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(kaisailist::JyoRowTexts(list[0]),
            (QStringList{u"平和島"_s, u"一般戦"_s, u"平和島カップ"_s, u"第3日"_s}));
  EXPECT_EQ(kaisailist::JyoRowTexts(list[1]),
            (QStringList{u"住之江"_s, u"ＧⅠ"_s, u"住之江周年"_s, u"最終日"_s}));
  EXPECT_TRUE(kaisailist::LoadJyoList(kDay + 5).empty());
}

// A combined meeting whose races that day all carry its main meeting's
// grade (the public files without the handbook) says so after its name; one
// whose races were told apart, and a meeting of one title, say nothing.
TEST_F(RaceCardTest, ACombinedMeetingWhoseRacesAllTookTheMainGradeSaysSo) {
  const QString cc = u"第２７回チャレンジカップ／Ｇ２レディースＣＣ"_s;
  rows_.Meeting(1001, 2, kDay, 6, {{u"グレードコード"_s, 1}, {u"開催名"_s, cc}});
  rows_.Meeting(1002, 4, kDay, 6, {{u"グレードコード"_s, 1}, {u"開催名"_s, cc}});
  rows_.Meeting(1003, 6, kDay, 6, {{u"グレードコード"_s, 5}, {u"開催名"_s, u"浜名湖カップ"_s}});
  for (int r = 1; r <= 3; ++r) {
    rows_.Race(kDay, 2, r, {{u"Ｒグレードコード"_s, 1}});
    rows_.Race(kDay, 4, r, {{u"Ｒグレードコード"_s, r == 2 ? 3 : 1}});
    rows_.Race(kDay, 6, r, {{u"Ｒグレードコード"_s, 5}});
  }
  const std::vector<kaisailist::KaisaiJyo> list = kaisailist::LoadJyoList(kDay);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[0].blnMainGrade);
  EXPECT_EQ(kaisailist::JyoRowTexts(list[0]).at(2), cc + u"　※グレードは主開催のもの"_s);
  EXPECT_EQ(kaisailist::JyoRowTexts(list[0]).at(1), u"ＳＧ"_s);
  EXPECT_FALSE(list[1].blnMainGrade);
  EXPECT_EQ(kaisailist::JyoRowTexts(list[1]).at(2), cc);
  EXPECT_FALSE(list[2].blnMainGrade);
  EXPECT_EQ(kaisailist::JyoRowTexts(list[2]).at(2), u"浜名湖カップ"_s);
}

TEST_F(RaceCardTest, TheRacesOfAVenueDayInRaceOrder) {
  rows_.Meeting(1001, kJyo, kDay, 3);
  rows_.Race(kDay, kJyo, 2, {{u"競走名"_s, u"一般"_s}, {u"進入固定"_s, false}, {u"競走成績"_s, false}});
  rows_.Race(kDay, kJyo, 1,
             {{u"競走名"_s, u"予選"_s},
              {u"電話投票締切時刻"_s, Variant::Date(kDay + (15 + 5.0 / 60) / 24)},
              {u"進入固定"_s, true},
              {u"競走成績"_s, true}});
  rows_.Race(kDay, kJyo + 1, 3);
  const std::vector<kaisailist::KaisaiRace> list = kaisailist::LoadRaceList(kDay, kJyo);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(kaisailist::RaceRowTexts(list[0]),
            (QStringList{u"01R"_s, u"予選"_s, u"15時05分"_s, u"進入固定"_s, u"○"_s}));
  EXPECT_EQ(kaisailist::RaceRowTexts(list[1]),
            (QStringList{u"02R"_s, u"一般"_s, QString(), u"進入自由"_s, QString()}));
  EXPECT_TRUE(list[0].blnSeiseki);
  EXPECT_FALSE(list[1].blnSeiseki);
}

TEST(KaisaiListKeys, CarryTheCodeBeforeTheHash) {
  EXPECT_EQ(kaisailist::ItemKey(12), u"12#"_s);
  EXPECT_EQ(kaisailist::KeyCode(u"12#"_s), 12);
  EXPECT_EQ(kaisailist::KeyCode(u"5#"_s), 5);
  EXPECT_EQ(kaisailist::KeyCode(u"ROOT"_s), 0);
}

struct UrlCase {
  const char* key;
  const char* url;
};
void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.key; }

class KaisaiWebPage : public testing::TestWithParam<UrlCase> {
 protected:
  SettingsSandbox sandbox_;
};

TEST_P(KaisaiWebPage, IsAPageOfTheOfficialSite) {
  EXPECT_EQ(kaisailist::GetWebUrl(QString::fromUtf8(GetParam().key)), QString::fromUtf8(GetParam().url));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KaisaiWebPage,
    testing::Values(UrlCase{"WebToday", "https://www.boatrace.jp/owpc/pc/race/index"},
                    UrlCase{"WebKaisai", "https://www.boatrace.jp/owpc/pc/race/monthlyschedule"},
                    UrlCase{"WebGrade1", "https://www.boatrace.jp/owpc/pc/race/gradesch?hcd=01"},
                    UrlCase{"WebLadys", "https://www.boatrace.jp/owpc/pc/race/gradesch?hcd=04"},
                    UrlCase{"WebMasters", "https://www.boatrace.jp/owpc/pc/race/gradesch?hcd=06"},
                    UrlCase{"LinkOfficial", "https://www.boatrace.jp/"}, UrlCase{"WebBar1", ""}));

}  // namespace
}  // namespace testing_racecard
