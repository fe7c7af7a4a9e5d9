// Two final odds pages as the official site served them (beside the
// checkout in ../shared/official-pages/, not part of the project: the tests
// skip, saying why, when they are not there): every cell the reader takes
// is the one the page shows beside its boats, the scratched boat's
// combinations have no odds, both pages are final, and what is stored of
// them reads back the same.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <map>

#include "data/finalodds.h"
#include "data/oddspage.h"
#include "data/sitepage.h"
#include "platform/dayserial.h"
#include "support/dbtesting.h"
#include "support/testpaths.h"

using namespace Qt::StringLiterals;

namespace {

// An odds value, -1 for none.
double V(const vt::Nullable<double>& v) { return v.hasValue() ? v.value() : -1; }

// The page's text; empty (and why in `why`) when it is not there.
QString RealPage(const QString& name, QString* why) {
  const QString path = testsupport::SharedPath(u"official-pages/"_s + name);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *why = u"the real odds pages are not beside the checkout ("_s + path +
           u"): they are not part of the project"_s;
    return QString();
  }
  return odds::DecodeOddsPage(f.readAll(), QString()).Text();
}

// What the page shows, read apart from the reader: each odds cell of a
// block (from its title to the end of its table) with the boats the cells
// before it name. The first boat is the column (the boat heading above it),
// the second boat the cell spanning the rows of the column (３連単) or the
// boat cell before the odds, the third the boat cell before the odds.
// Combinations as numbers (1-2-3 as 123, 2連複 smaller boat first); odds as
// the page writes them.
std::map<int, QString> Shown(const QString& page, const QString& title, int boats, bool unordered) {
  std::map<int, QString> out;
  const qsizetype from = page.indexOf(u">"_s + title + u"<"_s);
  if (from < 0) return out;
  const qsizetype body = page.indexOf(u"<tbody"_s, from);
  const qsizetype end = page.indexOf(u"</table>"_s, body);
  static const QRegularExpression kRow(u"<tr>(.*?)</tr>"_s, QRegularExpression::DotMatchesEverythingOption);
  static const QRegularExpression kCell(u"<td class=\"([^\"]*)\"(\\s+rowspan=\"\\d+\")?>([^<]*)</td>"_s);
  std::array<int, 6> spanning{};
  for (const auto& row : kRow.globalMatch(page.mid(body, end - body))) {
    int column = 0, boat = 0;
    for (const auto& cell : kCell.globalMatch(row.captured(1))) {
      const QString cls = cell.captured(1), text = cell.captured(3).trimmed();
      if (cls.contains(u"is-disabled"_s)) continue;
      if (cls.contains(u"oddsPoint"_s)) {
        if (column >= 6) return {};  // more odds cells in a row than boats
        int first = column + 1, second = boats == 3 ? spanning[static_cast<size_t>(column)] : boat;
        int kumiban = 0;
        if (boats == 3) {
          kumiban = first * 100 + second * 10 + boat;
        } else {
          if (unordered && second < first) std::swap(first, second);
          kumiban = first * 10 + second;
        }
        out[kumiban] = text;
        ++column;
        boat = 0;
      } else if (!cell.captured(2).isEmpty()) {
        // A new second boat for the column's next rows.
        if (column >= 6) return {};
        spanning[static_cast<size_t>(column)] = text.toInt();
      } else {
        boat = text.toInt();
      }
    }
  }
  return out;
}

// The reader's table against what the page shows, cell by cell.
void ExpectTheShownOdds(std::span<const odds::OddsData> table, const std::map<int, QString>& shown) {
  ASSERT_EQ(shown.size(), table.size());
  for (const odds::OddsData& d : table) {
    const auto it = shown.find(d.Kumiban);
    ASSERT_NE(it, shown.end()) << d.Kumiban;
    double odds = 0;
    if (odds::SiteOdds(it->second, &odds)) {
      EXPECT_EQ(V(d.Odds), odds) << d.Kumiban;
    } else {
      EXPECT_TRUE(d.Odds.isNull()) << d.Kumiban << " " << it->second.toStdString();
    }
  }
}

void ExpectStoredTheSame(const odds::OddsTables& read, std::initializer_list<int> kinds, qint32 lngRaceID) {
  testing_db::TempDatabase tdb;
  odds::BetKindSet held{};
  for (int k : kinds) held.set(k);
  finalodds::StoreRace(tdb.Db(), lngRaceID, read, held, vt::null);
  finalodds::StoredOdds got;
  ASSERT_TRUE(finalodds::LoadRace(tdb.Db(), lngRaceID, got));
  EXPECT_EQ(got.blnHeld, held);
  for (int k : kinds) {
    const std::span<const odds::OddsData> a = read.Table(k), b = got.tables.Table(k);
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(b[i].Kumiban, a[i].Kumiban);
      EXPECT_TRUE(b[i].Odds.same(a[i].Odds)) << b[i].Kumiban;
    }
  }
}

qint32 RaceID(int y, int m, int d, int jcd, int rno) {
  return static_cast<qint32>(vt::ToSerial(y, m, d)) * 10000 + jcd * 100 + rno;
}

const odds::BetKindSet kAllOnSale = odds::BetKindSet::All();

TEST(RealOddsPages, TheTwoPairKindsOfAFinalPage) {
  QString why;
  const QString page = RealPage(u"odds2tf-final-20260405-04-01.html"_s, &why);
  if (page.isEmpty()) GTEST_SKIP() << why.toStdString();

  EXPECT_TRUE(odds::IsFinalOddsPage(sitepage::Page(page)));
  EXPECT_EQ(odds::OddsPageStateOf(sitepage::Page(page)), odds::OddsPageState::Odds);
  odds::OddsTables t;
  odds::InitOddsTable(t);
  odds::OddsPageFacts facts;
  facts.datOddsDate = vt::ToSerial(2026, 4, 5);
  odds::ReadOddsHeader(sitepage::Page(page), facts);
  EXPECT_TRUE(facts.blnKakuteiOdds);
  odds::ReadOddsTable(3, sitepage::Page(page), kAllOnSale, t, facts);

  ExpectTheShownOdds(t.Odds2Tan, Shown(page, u"2連単オッズ"_s, 2, false));
  ExpectTheShownOdds(t.Odds2Fuku, Shown(page, u"2連複オッズ"_s, 2, true));
  // A few cells as a reader of the page sees them.
  EXPECT_EQ(t.Odds2Tan[0].Kumiban, 12);
  EXPECT_EQ(V(t.Odds2Tan[0].Odds), 9.0);
  EXPECT_EQ(t.Odds2Tan[5].Kumiban, 21);
  EXPECT_EQ(V(t.Odds2Tan[5].Odds), 13.6);
  EXPECT_EQ(t.Odds2Tan[29].Kumiban, 65);
  // Every combination has odds, and the market's takeout shows in them.
  for (int k : {odds::kNirentan, odds::kNirenfuku}) {
    double sum = 0;
    for (const odds::OddsData& d : t.Table(k)) {
      ASSERT_TRUE(d.Odds.hasValue()) << d.Kumiban;
      sum += 1 / d.Odds.value();
    }
    EXPECT_NEAR(sum, 1.3375, 0.015) << k;
  }
  ExpectStoredTheSame(t, {odds::kNirentan, odds::kNirenfuku}, RaceID(2026, 4, 5, 4, 1));
}

TEST(RealOddsPages, TheTrifectaOfARaceWithAScratchedBoat) {
  QString why;
  const QString page = RealPage(u"odds3t-final-20170919-19-11-boat6-scratched.html"_s, &why);
  if (page.isEmpty()) GTEST_SKIP() << why.toStdString();

  EXPECT_TRUE(odds::IsFinalOddsPage(sitepage::Page(page)));
  odds::OddsTables t;
  odds::InitOddsTable(t);
  odds::OddsPageFacts facts;
  facts.datOddsDate = vt::ToSerial(2017, 9, 19);
  odds::ReadOddsHeader(sitepage::Page(page), facts);
  EXPECT_TRUE(facts.blnKakuteiOdds);
  odds::ReadOddsTable(1, sitepage::Page(page), kAllOnSale, t, facts);

  ExpectTheShownOdds(t.Odds3Tan, Shown(page, u"3連単オッズ"_s, 3, false));
  EXPECT_EQ(t.Odds3Tan[0].Kumiban, 123);
  EXPECT_EQ(V(t.Odds3Tan[0].Odds), 6.1);
  EXPECT_EQ(t.Odds3Tan[1].Kumiban, 124);
  EXPECT_EQ(V(t.Odds3Tan[1].Odds), 4.5);
  int scratched = 0;
  double sum = 0;
  for (const odds::OddsData& d : t.Odds3Tan) {
    if (odds::KumibanHas(d.Kumiban, 6)) {
      EXPECT_TRUE(d.Odds.isNull()) << d.Kumiban;
      ++scratched;
    } else {
      ASSERT_TRUE(d.Odds.hasValue()) << d.Kumiban;
      sum += 1 / d.Odds.value();
    }
  }
  EXPECT_EQ(scratched, 60);
  EXPECT_NEAR(sum, 1.3375, 0.01);
  ExpectStoredTheSame(t, {odds::kSanrentan}, RaceID(2017, 9, 19, 19, 11));
}

}  // namespace
