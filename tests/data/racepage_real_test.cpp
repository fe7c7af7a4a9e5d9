// Every real page of the official site beside the checkout (../shared/
// official-pages/ and its real/, not part of the project: the tests skip,
// saying why, when they are not there) is the race its file name gives, by
// its own race menu, and no other; the real odds pages without odds tell
// why. Then the race menus the real pages do not show but the site writes:
// one carrying the meeting's 得点率一覧 link, and menus the check cannot
// place, which are refused with a text, never raised.

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <ostream>

#include "common/basFunction.h"
#include "data/oddspage.h"
#include "data/racepage.h"
#include "data/sitepage.h"
#include "platform/dayserial.h"
#include "support/preracepages.h"
#include "support/realpages.h"
#include "support/testpaths.h"

using namespace Qt::StringLiterals;

namespace {

// The pages of a folder of the real pages ("", "real/"), by file name.
QStringList RealPages(const QString& folder, QString* why) {
  const QString path = testsupport::SharedPath(u"official-pages/"_s + folder);
  const QStringList names = QDir(path).entryList({u"*.html"_s}, QDir::Files, QDir::Name);
  if (names.isEmpty())
    *why =
        u"the real pages are not beside the checkout ("_s + path + u"): they are not part of the project"_s;
  return names;
}

// The race a file name gives: "<page>[-final]-yyyymmdd-jcd-rno[-what].html".
qint32 RaceOfName(const QString& name) {
  static const QRegularExpression kName(u"^[a-z0-9]+(?:-final)?-(\\d{8})-(\\d{2})-(\\d{2})[-.]"_s);
  const QRegularExpressionMatch m = kName.match(name);
  if (!m.hasMatch()) return 0;
  const QDate day = QDate::fromString(m.captured(1), u"yyyyMMdd"_s);
  return basFunction::MakeRaceID(vt::ToSerial(day), m.captured(2).toInt(), m.captured(3).toInt());
}

TEST(RealRacePages, EachIsTheRaceOfItsFileNameAndNoOther) {
  int pages = 0;
  for (const QString& folder : {QString(), u"real/"_s}) {
    QString why;
    const QStringList names = RealPages(folder, &why);
    if (names.isEmpty()) GTEST_SKIP() << why.toStdString();
    for (const QString& name : names) {
      SCOPED_TRACE(name.toStdString());
      const qint32 race = RaceOfName(name);
      ASSERT_NE(race, 0) << "a file name without its race";
      const sitepage::Page page = testsupport::RealSitePage(folder + name, &why);
      ASSERT_FALSE(page.IsEmpty()) << why.toStdString();
      EXPECT_EQ(racepage::PageOtherRace(page, race), QString());
      EXPECT_TRUE(racepage::PageOtherRace(page, race + (basFunction::RaceIDRace(race) == 12 ? -1 : 1))
                      .startsWith(u"別のレース ("_s));
      EXPECT_TRUE(racepage::PageOtherRace(page, race + 10000).startsWith(u"別の日 ("_s));
      ++pages;
    }
  }
  EXPECT_GE(pages, 14);
}

// What the real odds pages say of their odds, and that a cancelled race's
// pre-race and odds pages are told apart from one that merely has none.
struct OddsStateCase {
  const char* file;
  odds::OddsPageState state;
};
void PrintTo(const OddsStateCase& c, std::ostream* os) { *os << c.file; }
class RealOddsPageState : public testing::TestWithParam<OddsStateCase> {};

TEST_P(RealOddsPageState, IsWhatThePageSays) {
  const QString file = QString::fromLatin1(GetParam().file);
  QString why;
  const sitepage::Page page = testsupport::RealSitePage(file, &why);
  if (page.IsEmpty()) GTEST_SKIP() << why.toStdString();
  EXPECT_EQ(odds::OddsPageStateOf(page), GetParam().state);
  EXPECT_EQ(racepage::PageOtherRace(page, RaceOfName(QFileInfo(file).fileName())), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RealOddsPageState,
    testing::Values(
        OddsStateCase{"real/odds3t-20170102-01-01-no-data.html", odds::OddsPageState::NoData},
        OddsStateCase{"real/odds3t-20180103-03-11-cancelled.html", odds::OddsPageState::Cancelled},
        OddsStateCase{"odds3t-final-20170919-19-11-boat6-scratched.html", odds::OddsPageState::Odds},
        OddsStateCase{"odds2tf-final-20260405-04-01.html", odds::OddsPageState::Odds}));

// A menu in the real pages' markup whose links name what the check cannot
// place is refused for the race with a text; nothing is raised, whatever
// the menu holds.
struct MenuCase {
  const char* label;
  const char16_t* from;  // replaced in the page's menu links
  const char16_t* to;
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.label; }
class UnplacedMenu : public testing::TestWithParam<MenuCase> {};

const qint32 kMenuRace = basFunction::MakeRaceID(vt::ToSerial(2024, 5, 1), 4, 7);

TEST_P(UnplacedMenu, IsRefusedWithAText) {
  testsupport::BeforeInfoPage before;
  before.lngRaceID = kMenuRace;
  const QString html =
      before.Page().replace(QString::fromUtf16(GetParam().from), QString::fromUtf16(GetParam().to));
  ASSERT_NE(html, before.Page());
  QString why;
  ASSERT_NO_THROW(why = racepage::PageOtherRace(sitepage::Page(html), kMenuRace));
  EXPECT_EQ(why, u"ページにレースが記されていません。"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, UnplacedMenu,
    testing::Values(MenuCase{"a day a race's number cannot hold", u"hd=20240501", u"hd=99991231"},
                    MenuCase{"a day before any race's", u"hd=20240501", u"hd=18991230"},
                    MenuCase{"no date", u"hd=20240501", u"hd=20240231"},
                    MenuCase{"a day of other digits", u"hd=20240501", u"hd=２０２４0501"},
                    MenuCase{"a venue out of range", u"jcd=04", u"jcd=25"},
                    MenuCase{"venue 0", u"jcd=04", u"jcd=00"},
                    MenuCase{"a race out of range", u"rno=7&amp;", u"rno=13&amp;"},
                    MenuCase{"a signed race", u"rno=7&amp;", u"rno=+7&amp;"},
                    MenuCase{"a race number without venue", u"&amp;jcd=04", u""},
                    MenuCase{"no link names a race", u"rno=7&amp;", u""}));

// The meeting's 得点率一覧 link in the menu names no race: the page is the
// race its other links name.
TEST(RaceMenu, ThePointRankLinkIsPassedOver) {
  testsupport::BeforeInfoPage before;
  before.lngRaceID = kMenuRace;
  before.blnPointRank = true;
  const sitepage::Page page(before.Page());
  ASSERT_TRUE(page.Text().contains(u"/owpc/pc/race/pointrank?jcd=04&amp;hd=20240501"_s));
  EXPECT_EQ(racepage::PageOtherRace(page, kMenuRace), QString());
  EXPECT_EQ(racepage::PageOtherRace(page, kMenuRace - 1),
            u"別のレース (2024年05月01日 平和島 7R) のページです。"_s);
}

}  // namespace
