// The frame every race page of the official site stands in: a pre-race or
// result page names its race in its race menu as the odds pages do, and a
// race is cancelled only when its own part of the page says so.

#include "data/racepage.h"
#include "data/sitepage.h"

#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <ostream>

#include "common/basFunction.h"
#include "data/oddspage.h"
#include "platform/dayserial.h"
#include "support/preracepages.h"
#include "support/testpaths.h"

using namespace Qt::StringLiterals;

namespace {

const qint32 kRace = basFunction::MakeRaceID(vt::ToSerial(2024, 5, 1), 4, 7);

struct OtherRaceCase {
  const char* what;
  qint32 shown;  // the race the page's menu names; 0: none
  const char16_t* why;
};
void PrintTo(const OtherRaceCase& c, std::ostream* os) { *os << c.what; }

class RacePageOtherRace : public testing::TestWithParam<OtherRaceCase> {};

TEST_P(RacePageOtherRace, APreRaceOrResultPageIsTheRaceItsMenuNames) {
  testsupport::BeforeInfoPage before;
  testsupport::RaceResultPage result;
  before.lngRaceID = result.lngRaceID = GetParam().shown;
  EXPECT_EQ(racepage::PageOtherRace(sitepage::Page(before.Page()), kRace), QString::fromUtf16(GetParam().why));
  EXPECT_EQ(racepage::PageOtherRace(sitepage::Page(result.Page()), kRace), QString::fromUtf16(GetParam().why));
}

INSTANTIATE_TEST_SUITE_P(Races, RacePageOtherRace,
                         testing::Values(OtherRaceCase{"the race", kRace, u""},
                                         OtherRaceCase{"the race before", kRace - 1,
                                                       u"別のレース (2024年05月01日 平和島 6R) のページです。"},
                                         OtherRaceCase{"the day before", kRace - 10000,
                                                       u"別の日 (2024年04月30日 平和島 7R) のページです。"},
                                         OtherRaceCase{"no race named", 0,
                                                       u"ページにレースが記されていません。"}));

// Where the words stand on a pre-race or result page of the race.
struct CancelCase {
  const char* where;
  std::function<void(testsupport::RacePageFrame&, QString& notice)> put;
  bool blnCancelled;
};
void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.where; }

class RacePageCancelled : public testing::TestWithParam<CancelCase> {};

TEST_P(RacePageCancelled, OnlyTheRacesOwnStatusCancelsIt) {
  testsupport::BeforeInfoPage before;
  testsupport::RaceResultPage result;
  before.lngRaceID = result.lngRaceID = kRace;
  GetParam().put(before, before.strNotice);
  GetParam().put(result, result.strNotice);
  EXPECT_EQ(racepage::RaceCancelled(sitepage::Page(before.Page())), GetParam().blnCancelled);
  EXPECT_EQ(racepage::RaceCancelled(sitepage::Page(result.Page())), GetParam().blnCancelled);
}

INSTANTIATE_TEST_SUITE_P(
    Places, RacePageCancelled,
    testing::Values(
        CancelCase{"nowhere", [](testsupport::RacePageFrame&, QString&) {}, false},
        CancelCase{"a label of the race's title",
                   [](testsupport::RacePageFrame& f, QString&) { f.strLabel = u"レース中止"_s; }, true},
        CancelCase{"a notice in the race's content",
                   [](testsupport::RacePageFrame&, QString& notice) {
                     notice = u"<p class=\"is-fs18\">レース中止</p>"_s;
                   },
                   true},
        CancelCase{"a news line of the page head",
                   [](testsupport::RacePageFrame& f, QString&) {
                     f.strNews = u"荒天のため桐生 3R はレース中止となりました"_s;
                   },
                   false},
        CancelCase{"another race's column of the day's races",
                   [](testsupport::RacePageFrame& f, QString&) { f.strDayRaces = u"レース中止"_s; }, false}));

TEST(RacePage, APageWithoutARaceMenuHasNoRacePart) {
  const sitepage::Page page(u"<html><body><p>レース中止</p></body></html>"_s);
  EXPECT_TRUE(racepage::RacePart(page).isEmpty());
  EXPECT_FALSE(racepage::RaceCancelled(page));
}

// The real page shows the frame as read: the race's part starts at its
// title block, holds its menu and its tables, and ends before the foot.
TEST(RacePage, TheRacePartOfARealPage) {
  const QString path = testsupport::SharedPath(u"official-pages/odds2tf-final-20260405-04-01.html"_s);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) GTEST_SKIP() << "the real odds pages are not beside the checkout";
  const sitepage::Page page = odds::DecodeOddsPage(f.readAll(), QString());
  EXPECT_EQ(racepage::PageOtherRace(page, basFunction::MakeRaceID(vt::ToSerial(2026, 4, 5), 4, 1)), QString());
  const QStringView part = racepage::RacePart(page);
  EXPECT_TRUE(part.startsWith(u"class=\"title16__add2020\""_s));
  EXPECT_TRUE(part.contains(u"tab3_tabs"_s));
  EXPECT_TRUE(part.contains(u">2連複オッズ<"_s));
  EXPECT_FALSE(part.contains(u"締切予定時刻"_s)) << "the day's races are not the race's";
  EXPECT_FALSE(part.contains(u"footerNav1"_s));
  EXPECT_FALSE(racepage::RaceCancelled(page));
}

}  // namespace
