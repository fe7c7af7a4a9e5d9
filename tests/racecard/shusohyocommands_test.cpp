// The race card's command rules: the neighbouring races, which buttons and
// web items the race allows, the pages the web items open, and the
// emptying of the grids before a load.

#include "racecard/shusohyocommands.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>

#include "common/basFunction.h"
#include "platform/flexgrid.h"
#include "racecard/racecard_window_fixture.h"

namespace testing_racecard {
namespace {

// The command state of race `id` once its header is shown, at `datNow`.
shusohyo::CommandState StateOf(RaceCardGrids& grids, qint32 id, double datNow) {
  // State and data live only for this call, so each call reads the database again and sees what
  // the test changed in between.
  shusohyo::ShusohyoState state;
  state.lngCurrentRaceID = id;
  shusohyo::ShusohyoData data;
  data.OpenRaceData(id);
  shusohyo::ShowKaisaiRace(grids.grdKaisai, grids.grdRace, data, state);
  return shusohyo::GetCommandState(data, state, datNow);
}

TEST_F(PredictedRaceTest, NeighboursAreTheAdjacentRaceNumbersInTheDatabase) {
  // Indexed by race number. Race 4 is left out, so id[4] stays 0.
  qint32 id[6] = {};
  for (int r : {1, 2, 3, 5}) id[r] = PredictedRace(kCardDay, kCardJyo, r);
  // Another venue's race 4 does not count.
  PredictedRace(kCardDay, kCardJyo + 1, 4);
  // Only the numbers directly before and after count, and a gap is not skipped: without race 4,
  // race 3 has no next race and race 5 no previous one.
  const struct {
    int race;
    bool prev, next;
  } cases[] = {{1, false, true}, {2, true, true}, {3, true, false}, {5, false, false}};
  for (const auto& c : cases) {
    const shusohyo::CommandState s = StateOf(grids_, id[c.race], kCardDay + 1);
    EXPECT_EQ(s.blnPrevios, c.prev) << c.race;
    EXPECT_EQ(s.blnNext, c.next) << c.race;
  }
}

TEST_F(PredictedRaceTest, ResultsAndInputFollowTheRaceAndTheDatabaseInUse) {
  const qint32 done = PredictedRace(kCardDay, kCardJyo, 1, {{u"競走成績"_s, true}});
  const qint32 open = PredictedRace(kCardDay, kCardJyo, 2);
  EXPECT_TRUE(StateOf(grids_, done, kCardDay + 1).blnSeiseki);
  EXPECT_FALSE(StateOf(grids_, open, kCardDay + 1).blnSeiseki);
  EXPECT_TRUE(StateOf(grids_, open, kCardDay + 1).blnInputData);
  // The same race loses its input button when the other database is in use. The fixture's
  // destructor puts the old setting back.
  basData::lngUseDatabase = 2;
  EXPECT_FALSE(StateOf(grids_, open, kCardDay + 1).blnInputData);
}

// One race and the web items it must have switched off, listed by key; items not listed must be
// on.
struct WebCase {
  const char* what;
  int y, m, d;
  int grade;  // the meeting's grade
  int dayOfMeeting;
  // 24 is the midnight that ends the race day, well after closing, and 10.25 is 10:15, a quarter
  // of an hour before it.
  double now;  // hours after the race day's midnight; the race closes at 10:30
  std::set<QString> off;
  bool odds;
};
void PrintTo(const WebCase& c, std::ostream* os) { *os << c.what; }

class WebItemState : public PredictedRaceTest, public testing::WithParamInterface<WebCase> {};

TEST_P(WebItemState, FollowsDateGradeDayAndClosingTime) {
  const WebCase& c = GetParam();
  const double day = vt::ToSerial(c.y, c.m, c.d);
  // Has to be set before PredictedRace, which reads it while it makes the meeting.
  meetingMore_ = {{u"グレードコード"_s, c.grade}};
  const qint32 id = PredictedRace(day, kCardJyo, 1, {}, {}, c.dayOfMeeting);
  const shusohyo::CommandState s = StateOf(grids_, id, day + c.now / 24);
  std::set<QString> off;
  // Going through the whole item table means that an item switched off without being listed in the
  // case fails the test as well.
  for (const basMenu::WebMenuItem& item : shusohyo::kWebItems) {
    if (!s.WebEnabled(item.key)) off.insert(QString::fromUtf16(item.key));
  }
  EXPECT_EQ(off, c.off);
  EXPECT_EQ(s.blnOdds, c.odds);
}

// The keys that go off together before 2003-07-22. WebHP, WebLive and WebCAST are left out, so a
// case that switches one of them off fails.
const std::set<QString> kSitePages = {u"WebShusohyo"_s, u"WebSeiseki"_s, u"WebOdds"_s,  u"WebChokuzen"_s,
                                      u"WebZenken"_s,   u"WebTokuten"_s, u"WebBorder"_s};

// The dates come in pairs on both sides of a change, 2003-07-21 and 22, then 2017-03-07 and 08.
// The later cases each vary the grade, the day of the meeting or the time; at 10:15 only the
// result page is off and the odds stay on.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebItemState,
    testing::Values(
        WebCase{"2003-07-21: only the venue and broadcast links", 2003, 7, 21, 2, 2, 24, kSitePages, false},
        WebCase{"2003-07-22: the site's pages but no odds", 2003, 7, 22, 2, 2, 24, {u"WebOdds"_s}, false},
        WebCase{"2017-03-07: no odds", 2017, 3, 7, 2, 2, 24, {u"WebOdds"_s}, false},
        WebCase{"2017-03-08: everything", 2017, 3, 8, 2, 2, 24, {}, true},
        WebCase{"ＧⅢ: no point rates", 2024, 5, 1, 4, 2, 24, {u"WebTokuten"_s, u"WebBorder"_s}, true},
        WebCase{"一般戦: no point rates", 2024, 5, 1, 5, 3, 24, {u"WebTokuten"_s, u"WebBorder"_s}, true},
        WebCase{"first day: no point chart", 2024, 5, 1, 2, 1, 24, {u"WebBorder"_s}, true},
        WebCase{"before the closing time: no result", 2024, 5, 1, 2, 2, 10.25, {u"WebSeiseki"_s}, true}));

// A target has either an address or the key of a link setting, never both; WebBar has neither.
struct TargetCase {
  const char* key;
  const char* url;
  const char* link;
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.key; }

class WebPage : public testing::TestWithParam<TargetCase> {
 protected:
  SettingsSandbox sandbox_;
};

TEST_P(WebPage, IsTheSitesPathWithTheQueryKeysInOrder) {
  // The ID is all the function gets, and no race row is written: 2024-05-01, venue 1 and race 7
  // come back as hd=20240501, jcd=01 and rno=7.
  const shusohyo::WebTarget t =
      shusohyo::GetWebTarget(QString::fromUtf8(GetParam().key), basFunction::MakeRaceID(kCardDay, 1, 7));
  EXPECT_EQ(t.strUrl, QString::fromUtf8(GetParam().url));
  EXPECT_EQ(t.strLinkKey, QString::fromUtf8(GetParam().link));
}

// WebZenken and WebTokuten open pages for a whole day at a venue, so their addresses carry no rno.
// The link keys end in the venue number with two digits.
INSTANTIATE_TEST_SUITE_P(
    Keys, WebPage,
    testing::Values(
        TargetCase{"WebShusohyo", "https://www.boatrace.jp/owpc/pc/race/racelist?rno=7&jcd=01&hd=20240501",
                   ""},
        TargetCase{"WebSeiseki", "https://www.boatrace.jp/owpc/pc/race/raceresult?rno=7&jcd=01&hd=20240501",
                   ""},
        TargetCase{"WebOdds", "https://www.boatrace.jp/owpc/pc/race/odds3t?rno=7&jcd=01&hd=20240501", ""},
        TargetCase{"WebChokuzen", "https://www.boatrace.jp/owpc/pc/race/beforeinfo?rno=7&jcd=01&hd=20240501",
                   ""},
        TargetCase{"WebZenken", "https://www.boatrace.jp/owpc/pc/race/rankingmotor?jcd=01&hd=20240501", ""},
        TargetCase{"WebTokuten", "https://www.boatrace.jp/owpc/pc/race/pointrank?jcd=01&hd=20240501", ""},
        TargetCase{"WebBorder", "https://www.boatrace.jp/owpc/pc/race/pointchart?rno=7&jcd=01&hd=20240501",
                   ""},
        TargetCase{"WebHP", "", "LinkHP01"}, TargetCase{"WebLive", "", "LinkLive01"},
        TargetCase{"WebCAST", "https://www.boatrace.jp/?jo=01", ""}, TargetCase{"WebBar", "", ""}));

TEST(ClearDataGrids, EmptiesTheBoatRowsAndRedrawsTheGroupBorders) {
  RaceCardGrids g;
  // SetText and SetCellBackColor act on the selected cell, so the selection has to come first;
  // SetTextMatrix names its cell itself.
  g.grdShusohyo.Select(3, 10);
  g.grdShusohyo.SetText(u"52"_s);
  g.grdShusohyo.SetCellBackColor(0x00FF00);
  g.grdCourse.SetTextMatrix(7, 13, u" 5.00"_s);
  shusohyo::ClearDataGrids(g.grdShusohyo, g.grdSeiseki, g.grdCourse, g.grdMotorBoat, g.grdInputData);
  EXPECT_EQ(g.grdShusohyo.TextMatrix(3, 10), QString());
  // Taken after the clearing, so it shows the format that ClearDataGrids left behind.
  const vt::FlexCellFormat& f = g.grdShusohyo.Model()->CellFormat(3, 10);
  EXPECT_EQ(f.backColor, 0u);
  EXPECT_EQ(f.borderWidth[2], 1);  // right border after column 10
  // Column 11 lies inside a group, so the border after column 10 must not be repeated here.
  EXPECT_EQ(g.grdShusohyo.Model()->CellFormat(3, 11).borderWidth[2], 0);
  EXPECT_EQ(g.grdCourse.TextMatrix(7, 13), QString());
  // Row 0 is a header row: the group borders are drawn there too, not only in the boat rows.
  EXPECT_EQ(g.grdCourse.Model()->CellFormat(0, 12).borderWidth[2], 1);
  // The boat numbers and the headers stay.
  EXPECT_EQ(g.grdShusohyo.TextMatrix(3, 0), u"2"_s);
  EXPECT_EQ(g.grdSeiseki.TextMatrix(1, 6), u"回収率"_s);
}

}  // namespace
}  // namespace testing_racecard
