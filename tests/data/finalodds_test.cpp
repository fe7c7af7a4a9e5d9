// The final odds store: every cell of every kind read back as the page gave
// it (ranges, scratched combinations, odds of 1000 and more), a second run
// and another order writing the same rows, refused values writing nothing,
// races without odds, and the reading of ranges of races.
#include "data/finalodds.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <cmath>
#include <limits>

#include "data/oddspage.h"
#include "data/sitepage.h"
#include "platform/dayserial.h"
#include "platform/jetsql.h"
#include "platform/vberror.h"
#include "support/dbtesting.h"
#include "support/oddspages.h"

using namespace Qt::StringLiterals;

namespace {

// An odds value, -1 for none.
double V(const vt::Nullable<double>& v) { return v.hasValue() ? v.value() : -1; }

using testsupport::OddsPages;

const double kDay = vt::ToSerial(2024, 5, 1);
qint32 Race(int jcd, int rno) { return static_cast<qint32>(kDay) * 10000 + jcd * 100 + rno; }
const qint32 kRace = Race(4, 7);
const odds::BetKindSet kAll = odds::BetKindSet::All();
const odds::BetKindSet kNone{};
const vt::Nullable<double> kUpdate = kDay + (14 * 60 + 35) / 1440.0;

odds::BetKindSet Only(int kind) {
  odds::BetKindSet k{};
  k.set(kind);
  return k;
}

// The tables as the odds window's reader makes them of the five pages.
odds::OddsTables ReadPages(const OddsPages& pages) {
  odds::OddsTables t;
  odds::InitOddsTable(t);
  odds::OddsPageFacts facts;
  facts.datOddsDate = kDay;
  for (int p = 1; p <= odds::kOddsPages; ++p)
    odds::ReadOddsTable(p, sitepage::Page(pages.Page(p)), kAll, t, facts);
  return t;
}

QString Contents(vt::Database& db) { return testing_db::TableContents(db, finalodds::kTable); }

// ---------------------------------------------------------------- every cell of a kind

struct KindCase {
  int kind;
  // Cell texts by position among the kind's combinations (ascending);
  // the others keep the fixture's texts.
  std::vector<std::pair<int, QString>> texts;
  // Position, lower and upper odds expected (NaN: no odds).
  std::vector<std::tuple<int, double, double>> expect;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << "kind " << c.kind; }

constexpr double kNo = std::numeric_limits<double>::quiet_NaN();

class FinalOddsKind : public testing::TestWithParam<KindCase> {};

TEST_P(FinalOddsKind, EveryCellReadsBackAsThePageGaveIt) {
  const KindCase& c = GetParam();
  OddsPages pages;
  for (const auto& [pos, text] : c.texts) pages.texts[static_cast<size_t>(c.kind - 1)][pos] = text;
  const odds::OddsTables read = ReadPages(pages);

  testing_db::TempDatabase tdb;
  // The table given in popularity order: stored by combination all the same.
  odds::OddsTables given = read;
  odds::SortOddsByNinki(given.Table(c.kind));
  finalodds::StoreRace(tdb.Db(), kRace, given, Only(c.kind), kUpdate);
  tdb.Reopen();

  finalodds::StoredOdds got;
  ASSERT_TRUE(finalodds::LoadRace(tdb.Db(), kRace, got));
  EXPECT_EQ(got.lngRaceID, kRace);
  EXPECT_FALSE(got.blnNoOdds);
  EXPECT_EQ(got.blnHeld, Only(c.kind));
  ASSERT_TRUE(got.datUpdate.hasValue());
  EXPECT_DOUBLE_EQ(got.datUpdate.value(), kUpdate.value());

  const bool range = c.kind == odds::kKakurenfuku || c.kind == odds::kFukusho;
  const auto want = read.Table(c.kind);
  const auto have = got.tables.Table(c.kind);
  ASSERT_EQ(have.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(have[i].Kumiban, want[i].Kumiban);
    EXPECT_TRUE(have[i].Odds.same(want[i].Odds)) << want[i].Kumiban << ": " << have[i].Odds.raw();
    if (range) {
      EXPECT_TRUE(have[i].OddsMax.same(want[i].OddsMax)) << want[i].Kumiban;
    }
  }
  // The popularity of the stored odds is that of the page's.
  odds::OddsTables ranked = read;
  odds::SetNinki(ranked.Table(c.kind));
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_TRUE(have[i].Ninki.same(ranked.Table(c.kind)[i].Ninki)) << want[i].Kumiban;
  }
  for (const auto& [pos, lo, hi] : c.expect) {
    const odds::OddsData& d = have[static_cast<size_t>(pos)];
    if (std::isnan(lo)) {
      EXPECT_TRUE(d.Odds.isNull()) << d.Kumiban;  // a scratched combination: null, not 0
    } else {
      EXPECT_EQ(V(d.Odds), lo) << d.Kumiban;
    }
    if (!range) continue;
    if (std::isnan(hi)) {
      EXPECT_TRUE(d.OddsMax.isNull()) << d.Kumiban;
    } else {
      EXPECT_EQ(V(d.OddsMax), hi) << d.Kumiban;
    }
  }
  // The other kinds are not held and stay as InitOddsTable leaves them.
  for (int k = 1; k <= 7; ++k) {
    if (k == c.kind) continue;
    for (const odds::OddsData& d : got.tables.Table(k)) EXPECT_TRUE(d.Odds.isEmpty()) << k;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FinalOddsKind,
    testing::Values(
        // ２連単: 12 scratched (boat 2 out: 12, 21, 23, ...), odds of 1.0, 1000 and more.
        KindCase{
            odds::kNirentan,
            {{0, u"欠場"_s}, {1, u"1.0"_s}, {2, u"1234"_s}, {3, u"9999.9"_s}, {4, u"9,999"_s}},
            {{0, kNo, kNo}, {1, 1.0, kNo}, {2, 1234, kNo}, {3, 9999.9, kNo}, {4, 9999, kNo}, {29, 6.5, kNo}}},
        KindCase{odds::kNirenfuku,
                 {{0, u"1.0"_s}, {5, u"欠場"_s}, {14, u"2580"_s}},
                 {{0, 1.0, kNo}, {5, kNo, kNo}, {14, 2580, kNo}, {13, 4.6, kNo}}},
        // 拡連複: ranges, 1000 and more on both sides, a scratched combination.
        KindCase{odds::kKakurenfuku,
                 {{0, u"1.0-1.4"_s}, {1, u"欠場"_s}, {2, u"999.9-1234"_s}, {3, u"1,050-2,480"_s}},
                 {{0, 1.0, 1.4}, {1, kNo, kNo}, {2, 999.9, 1234}, {3, 1050, 2480}, {14, 5.6, 11.2}}},
        // ３連単: the last and the first, 9999.9 and a whole 1000 and more.
        KindCase{odds::kSanrentan,
                 {{0, u"1.0"_s}, {60, u"欠場"_s}, {100, u"9999.9"_s}, {118, u"5620"_s}, {119, u"欠場"_s}},
                 {{0, 1.0, kNo},
                  {60, kNo, kNo},
                  {100, 9999.9, kNo},
                  {118, 5620, kNo},
                  {119, kNo, kNo},
                  {1, 12.4, kNo}}},
        KindCase{odds::kSanrenfuku,
                 {{0, u"1.0"_s}, {19, u"3210"_s}, {7, u"欠場"_s}},
                 {{0, 1.0, kNo}, {19, 3210, kNo}, {7, kNo, kNo}}},
        KindCase{odds::kTansho,
                 {{0, u"1.0"_s}, {3, u"欠場"_s}, {5, u"1024"_s}},
                 {{0, 1.0, kNo}, {3, kNo, kNo}, {5, 1024, kNo}, {1, 0.2, kNo}}},
        KindCase{odds::kFukusho,
                 {{0, u"1.0-1.0"_s}, {3, u"欠場"_s}, {5, u"100.0-1200"_s}},
                 {{0, 1.0, 1.0}, {3, kNo, kNo}, {5, 100.0, 1200}, {1, 0.2, 0.4}}}));

// ---------------------------------------------------------------- runs and orders

class FinalOddsStore : public testing::Test {
 protected:
  FinalOddsStore() : tables(ReadPages(pages)) {}
  vt::Database& Db() { return tdb.Db(); }
  testing_db::TempDatabase tdb;
  OddsPages pages;
  odds::OddsTables tables;
};

TEST_F(FinalOddsStore, ASecondRunChangesNothing) {
  finalodds::StoreRace(Db(), kRace, tables, kAll, kUpdate);
  const QString first = Contents(Db());
  ASSERT_EQ(testing_db::Query(Db(), u"SELECT COUNT(*) FROM Ｔ最終オッズ"_s), u"7"_s);
  // Each row holds its kind's combinations, four bytes per odds value.
  EXPECT_EQ(
      testing_db::Query(Db(), u"SELECT 勝式コード, LEN(オッズ) FROM Ｔ最終オッズ ORDER BY 勝式コード"_s),
      u"1|120;2|60;3|120;4|480;5|80;6|24;7|48"_s);
  const QString wal = tdb.Path() + u"-wal"_s;
  const qint64 walSize = QFileInfo(wal).size();

  finalodds::StoreRace(Db(), kRace, tables, kAll, kUpdate);
  EXPECT_EQ(Contents(Db()), first);
  // Nothing was written at all: the log did not grow.
  EXPECT_EQ(QFileInfo(wal).size(), walSize);
}

TEST_F(FinalOddsStore, KindsStoredInAnyOrderGiveTheSameRows) {
  finalodds::StoreRace(Db(), kRace, tables, kAll, kUpdate);
  const QString together = Contents(Db());

  testing_db::TempDatabase other;
  for (int k = 7; k >= 1; --k) finalodds::StoreRace(other.Db(), kRace, tables, Only(k), kUpdate);
  EXPECT_EQ(Contents(other.Db()), together);
}

TEST_F(FinalOddsStore, AKindWrittenAgainReplacesOnlyThatKind) {
  finalodds::StoreRace(Db(), kRace, tables, kAll, kUpdate);
  pages.texts[odds::kSanrentan - 1][0] = u"欠場"_s;
  const odds::OddsTables changed = ReadPages(pages);
  const vt::Nullable<double> later = kUpdate.value() + 5 / 1440.0;
  finalodds::StoreRace(Db(), kRace, changed, Only(odds::kSanrentan), later);

  finalodds::StoredOdds got;
  ASSERT_TRUE(finalodds::LoadRace(Db(), kRace, got));
  EXPECT_EQ(got.blnHeld, kAll);
  EXPECT_TRUE(got.tables.Odds3Tan[0].Odds.isNull());
  EXPECT_EQ(V(got.tables.Odds2Tan[0].Odds), 1.2);
  EXPECT_EQ(V(got.tables.Odds3Tan[1].Odds), 12.4);
  // The race's update time is the latest of its kinds'.
  EXPECT_DOUBLE_EQ(got.datUpdate.value(), later.value());
  EXPECT_EQ(testing_db::Query(Db(), u"SELECT COUNT(*) FROM Ｔ最終オッズ"_s), u"7"_s);
}

struct BadValue {
  const char* name;
  double odds;
};
void PrintTo(const BadValue& b, std::ostream* os) { *os << b.name; }

class FinalOddsRefused : public FinalOddsStore, public testing::WithParamInterface<BadValue> {};

TEST_P(FinalOddsRefused, ARefusedValueChangesNothing) {
  // In a database without the table: not even the table appears.
  odds::OddsTables bad = tables;
  bad.OddsFukusho[3].OddsMax = GetParam().odds;
  EXPECT_EQ(testing_db::ErrorOf([&] { finalodds::StoreRace(Db(), kRace, bad, kAll, kUpdate); }),
            vt::ErrFailure);
  EXPECT_FALSE(finalodds::HasTable(Db()));

  // Beside stored odds: every row stays as it was, the good kinds too.
  finalodds::StoreRace(Db(), kRace, tables, kAll, kUpdate);
  const QString before = Contents(Db());
  pages.texts[odds::kNirentan - 1][0] = u"99.9"_s;
  odds::OddsTables mixed = ReadPages(pages);
  mixed.Odds3Tan[57].Odds = GetParam().odds;
  Db().BeginTrans();
  EXPECT_EQ(testing_db::ErrorOf([&] { finalodds::StoreRace(Db(), kRace, mixed, kAll, kUpdate); }),
            vt::ErrFailure);
  Db().CommitTrans();
  EXPECT_EQ(Contents(Db()), before);
}

INSTANTIATE_TEST_SUITE_P(Values, FinalOddsRefused,
                         testing::Values(BadValue{"negative", -1.0}, BadValue{"tiny_negative", -0.01},
                                         BadValue{"nan", std::numeric_limits<double>::quiet_NaN()},
                                         BadValue{"infinite", std::numeric_limits<double>::infinity()},
                                         BadValue{"above_what_the_reader_takes", 10000.0},
                                         BadValue{"beyond_a_packed_value", 429496729.5}),
                         [](const testing::TestParamInfo<BadValue>& i) { return std::string(i.param.name); });

// The page reader and the store share one bound: an odds text the reader
// takes is kept as it reads it, and the number of a text it refuses for
// being too high is refused by the store as well, so that a page is either
// refused or stored whole, never read and then refused by the store.
struct BoundCase {
  const char16_t* text;
  bool taken;
};
void PrintTo(const BoundCase& c, std::ostream* os) { *os << QString::fromUtf16(c.text).toStdString(); }

class FinalOddsBound : public FinalOddsStore, public testing::WithParamInterface<BoundCase> {};

TEST_P(FinalOddsBound, TheReaderTakesWhatTheStoreKeepsAndNothingMore) {
  const QString text = QString::fromUtf16(GetParam().text);
  double read = 0;
  ASSERT_EQ(odds::SiteOdds(text, &read), GetParam().taken);
  bool ok = false;
  const double number = QString(text).remove(u',').toDouble(&ok);
  ASSERT_TRUE(ok);
  tables.Odds3Tan[0].Odds = number;
  if (!GetParam().taken) {
    EXPECT_EQ(testing_db::ErrorOf([&] { finalodds::StoreRace(Db(), kRace, tables, kAll, kUpdate); }),
              vt::ErrFailure);
    finalodds::StoredOdds none;
    EXPECT_FALSE(finalodds::LoadRace(Db(), kRace, none));
    return;
  }
  EXPECT_EQ(read, number);
  finalodds::StoreRace(Db(), kRace, tables, Only(odds::kSanrentan), vt::null);
  finalodds::StoredOdds got;
  ASSERT_TRUE(finalodds::LoadRace(Db(), kRace, got));
  EXPECT_EQ(V(got.tables.Odds3Tan[0].Odds), read);
}

INSTANTIATE_TEST_SUITE_P(Texts, FinalOddsBound,
                         testing::Values(BoundCase{u"0.0", true}, BoundCase{u"9999.9", true},
                                         BoundCase{u"9,999", true}, BoundCase{u"10000", false},
                                         BoundCase{u"10,000.0", false}, BoundCase{u"12345.6", false},
                                         BoundCase{u"429,496,729.4", false},
                                         BoundCase{u"999999999.9", false}));

// A stored row damaged outside the program: the read of the race, and of a
// scan that meets it, goes on without the row and names it with its race.
struct DamagedRow {
  const char* what;
  int kind;
  const char16_t* set;  // the SET clause of the damage
  bool held;            // the kind is still read
  const char16_t* note;
  bool replaced = true;  // the kind written again replaces the row
};
void PrintTo(const DamagedRow& d, std::ostream* os) { *os << d.what; }

class FinalOddsDamaged : public FinalOddsStore, public testing::WithParamInterface<DamagedRow> {};

TEST_P(FinalOddsDamaged, IsLeftOutAndNamedWithItsRace) {
  const DamagedRow& d = GetParam();
  finalodds::StoreRace(Db(), kRace, tables, kAll, kUpdate);
  finalodds::StoreRace(Db(), kRace + 1, tables, kAll, kUpdate);
  Db().Execute(u"UPDATE Ｔ最終オッズ SET "_s + QString::fromUtf16(d.set) + u" WHERE レースＩＤ = "_s +
               QString::number(kRace) + u" AND 勝式コード = "_s + QString::number(d.kind) + u';');

  const QString note = u"2024年05月01日 平和島 7R: "_s + QString::fromUtf16(d.note);
  finalodds::StoredOdds got;
  ASSERT_TRUE(finalodds::LoadRace(Db(), kRace, got));
  EXPECT_EQ(got.damaged, QStringList{note});
  for (int k = 1; k <= 7; ++k) {
    EXPECT_EQ(got.blnHeld.has(k), k != d.kind || d.held) << k;
  }
  EXPECT_DOUBLE_EQ(V(got.datUpdate), kUpdate.value());
  EXPECT_EQ(V(got.tables.Odds3Fuku[0].Odds), V(tables.Odds3Fuku[0].Odds));

  std::vector<qint32> seen;
  finalodds::ScanRaces(Db(), kRace, kRace + 1, [&](const finalodds::StoredOdds& race) {
    seen.push_back(race.lngRaceID);
    EXPECT_EQ(race.damaged, race.lngRaceID == kRace ? QStringList{note} : QStringList{});
  });
  EXPECT_EQ(seen, (std::vector<qint32>{kRace, kRace + 1}));
  // The race written again replaces a damaged row of its kind.
  finalodds::StoreRace(Db(), kRace, tables, kAll, kUpdate);
  ASSERT_TRUE(finalodds::LoadRace(Db(), kRace, got));
  EXPECT_EQ(got.blnHeld, kAll);
  if (d.replaced) {
    EXPECT_TRUE(got.damaged.isEmpty()) << got.damaged.join(u'\n').toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FinalOddsDamaged,
    testing::Values(DamagedRow{"odds null", 4, u"オッズ = NULL", false,
                               u"保存された最終オッズ（勝式 4）の値が正しくありません。"},
                    DamagedRow{"odds of another length", 6, u"オッズ = オッズ & オッズ", false,
                               u"保存された最終オッズ（勝式 6）の値が正しくありません。"},
                    DamagedRow{"odds a text", 2, u"オッズ = 'abc'", false,
                               u"保存された最終オッズ（勝式 2）の値が正しくありません。"},
                    DamagedRow{"kind a text", 3, u"勝式コード = 'x'", false,
                               u"保存された最終オッズの勝式コード (x) が正しくありません。", false},
                    DamagedRow{"update time beyond the dates", 1, u"更新時間 = 1e308", true,
                               u"保存された最終オッズ（勝式 1）の更新時間が正しくありません。"}),
    [](const testing::TestParamInfo<DamagedRow>& i) {
      return QString::fromLatin1(i.param.what).replace(u' ', u'_').toStdString();
    });

TEST_F(FinalOddsStore, NothingIsReadOfAnUnknownRaceOrADatabaseWithoutTheTable) {
  finalodds::StoredOdds got;
  got.blnNoOdds = true;
  EXPECT_FALSE(finalodds::LoadRace(Db(), kRace, got));
  EXPECT_FALSE(finalodds::HasTable(Db()));
  EXPECT_EQ(got.lngRaceID, kRace);
  EXPECT_FALSE(got.blnNoOdds);
  EXPECT_EQ(got.blnHeld, kNone);
  EXPECT_TRUE(got.tables.Odds3Tan[0].Odds.isEmpty());
  EXPECT_EQ(got.tables.Odds3Tan[119].Kumiban, 654);
  EXPECT_TRUE(finalodds::HeldKinds(Db(), 0, std::numeric_limits<qint32>::max()).empty());
  int calls = 0;
  finalodds::ScanRaces(Db(), 0, std::numeric_limits<qint32>::max(),
                       [&](const finalodds::StoredOdds&) { ++calls; });
  EXPECT_EQ(calls, 0);
  finalodds::DeleteRaces(Db(), 0, std::numeric_limits<qint32>::max());
  EXPECT_FALSE(finalodds::HasTable(Db()));

  finalodds::StoreRace(Db(), kRace, tables, kAll, kUpdate);
  EXPECT_FALSE(finalodds::LoadRace(Db(), kRace + 1, got));
  EXPECT_EQ(got.blnHeld, kNone);
  EXPECT_TRUE(got.tables.Odds2Tan[0].Odds.isEmpty());
}

TEST_F(FinalOddsStore, ARaceWithoutOddsIsRecordedOnceAndTheSitesLastWordWins) {
  finalodds::StoreNoOdds(Db(), kRace);
  finalodds::StoreNoOdds(Db(), kRace);
  finalodds::StoredOdds got;
  ASSERT_TRUE(finalodds::LoadRace(Db(), kRace, got));
  EXPECT_TRUE(got.blnNoOdds);
  EXPECT_EQ(got.blnHeld, kNone);
  EXPECT_EQ(testing_db::Query(Db(), u"SELECT レースＩＤ, 勝式コード, オッズ, 更新時間 FROM Ｔ最終オッズ"_s),
            u"%1|0|null|null"_s.arg(kRace));
  const auto held = finalodds::HeldKinds(Db(), kRace, kRace);
  ASSERT_EQ(held.size(), 1u);
  EXPECT_EQ(held[0].second, 0x80);

  // Odds given after all replace the record, and the record the odds.
  finalodds::StoreRace(Db(), kRace, tables, Only(odds::kTansho), kUpdate);
  ASSERT_TRUE(finalodds::LoadRace(Db(), kRace, got));
  EXPECT_FALSE(got.blnNoOdds);
  EXPECT_EQ(finalodds::HeldKinds(Db(), kRace, kRace)[0].second, 1 << (odds::kTansho - 1));
  finalodds::StoreNoOdds(Db(), kRace);
  ASSERT_TRUE(finalodds::LoadRace(Db(), kRace, got));
  EXPECT_TRUE(got.blnNoOdds);
  EXPECT_EQ(got.blnHeld, kNone);
}

TEST_F(FinalOddsStore, RangesOfRacesAreReadAndDeletedByRace) {
  const qint32 a = Race(1, 1), b = Race(1, 2), c = Race(2, 12), d = Race(3, 1);
  finalodds::StoreRace(Db(), b, tables, Only(odds::kSanrentan), kUpdate);
  finalodds::StoreRace(Db(), a, tables, odds::BetKindSet::Of({odds::kNirentan, odds::kNirenfuku}), kUpdate);
  finalodds::StoreNoOdds(Db(), c);
  finalodds::StoreRace(Db(), d, tables, kAll, kUpdate);

  const auto held = finalodds::HeldKinds(Db(), a, c);
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(held[0], std::make_pair(a, quint8{0x03}));
  EXPECT_EQ(held[1], std::make_pair(b, quint8{0x08}));
  EXPECT_EQ(held[2], std::make_pair(c, quint8{0x80}));

  std::vector<qint32> seen;
  finalodds::ScanRaces(Db(), b, d, [&](const finalodds::StoredOdds& r) {
    seen.push_back(r.lngRaceID);
    if (r.lngRaceID == b) {
      EXPECT_EQ(r.blnHeld, Only(odds::kSanrentan));
      EXPECT_EQ(V(r.tables.Odds3Tan[119].Odds), 65.4);
      EXPECT_TRUE(r.tables.Odds2Tan[0].Odds.isEmpty());
    }
    if (r.lngRaceID == c) {
      EXPECT_TRUE(r.blnNoOdds);
    }
    if (r.lngRaceID == d) {
      EXPECT_EQ(r.blnHeld, kAll);
      EXPECT_EQ(V(r.tables.OddsFukusho[5].OddsMax), 1.2);
    }
  });
  EXPECT_EQ(seen, (std::vector<qint32>{b, c, d}));

  finalodds::DeleteRaces(Db(), b, c);
  EXPECT_EQ(testing_db::Query(Db(), u"SELECT DISTINCT レースＩＤ FROM Ｔ最終オッズ ORDER BY レースＩＤ"_s),
            u"%1;%2"_s.arg(a).arg(d));
}

// ---------------------------------------------------------------- popularity by the 単勝 odds

struct WinRankCase {
  const char* label;
  std::array<double, 6> odds;  // boats 1..6; 0 no odds
  std::array<int, 6> ranks;    // 0 none
};
void PrintTo(const WinRankCase& c, std::ostream* os) { *os << c.label; }

class WinPopularityRanks : public FinalOddsStore, public testing::WithParamInterface<WinRankCase> {};

TEST_P(WinPopularityRanks, EachBoatIsRankedByItsFinalWinOdds) {
  odds::OddsTables t;
  odds::InitOddsTable(t);
  for (size_t i = 0; i < 6; ++i) {
    const double o = GetParam().odds[i];
    t.OddsTansho[i].Odds = o > 0 ? vt::Nullable<double>(o) : vt::Nullable<double>(vt::null);
  }
  finalodds::StoreRace(Db(), kRace, t, Only(odds::kTansho), kUpdate);
  const finalodds::WinPopularity ninki = finalodds::WinPopularity::Load(Db(), kRace, kRace);
  std::array<int, 6> ranks{};
  for (int b = 1; b <= 6; ++b) ranks[static_cast<size_t>(b - 1)] = ninki.Rank(kRace, b).valueOr(0);
  EXPECT_EQ(ranks, GetParam().ranks);
  // The tables as the odds window holds them rank alike.
  finalodds::WinPopularity added;
  added.Add(kRace, t.OddsTansho);
  for (int b = 1; b <= 6; ++b) EXPECT_EQ(added.Rank(kRace, b).valueOr(0), GetParam().ranks[b - 1]) << b;
}

INSTANTIATE_TEST_SUITE_P(
    Odds, WinPopularityRanks,
    testing::Values(WinRankCase{"all apart", {3.2, 1.5, 8.0, 12.4, 25.0, 140.1}, {2, 1, 3, 4, 5, 6}},
                    // The same odds the same rank, the next rank skipped.
                    WinRankCase{"ties", {2.0, 2.0, 5.0, 5.0, 1.5, 9.9}, {2, 2, 4, 4, 1, 6}},
                    WinRankCase{"a scratched boat", {1.8, 0, 3.0, 4.0, 6.0, 10.0}, {1, 0, 2, 3, 4, 5}},
                    WinRankCase{"not on sale", {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}));

// The races of a range are read at once; a race without stored 単勝 odds,
// a race outside the range and a database without the table have none. A
// row's own 人気 wins over the rank.
TEST_F(FinalOddsStore, PopularityIsReadForARangeOfRacesAndYieldsToTheRowsOwn) {
  const qint32 a = Race(1, 1), b = Race(1, 2), c = Race(2, 12), d = Race(3, 1);
  EXPECT_FALSE(finalodds::WinPopularity::Load(Db(), a, d).Rank(a, 1).hasValue());
  odds::OddsTables t;
  odds::InitOddsTable(t);
  const double win[6] = {5.0, 1.2, 3.3, 7.7, 20.0, 44.0};
  for (size_t i = 0; i < 6; ++i) t.OddsTansho[i].Odds = win[i];
  finalodds::StoreRace(Db(), a, t, Only(odds::kTansho), kUpdate);
  finalodds::StoreRace(Db(), b, t, Only(odds::kSanrentan), kUpdate);
  finalodds::StoreNoOdds(Db(), c);
  finalodds::StoreRace(Db(), d, t, kAll, kUpdate);

  const finalodds::WinPopularity ninki = finalodds::WinPopularity::Load(Db(), a, c);
  EXPECT_EQ(ninki.Rank(a, 2).valueOr(0), 1);
  EXPECT_EQ(ninki.Rank(a, 6).valueOr(0), 6);
  EXPECT_FALSE(ninki.Rank(b, 2).hasValue());
  EXPECT_FALSE(ninki.Rank(c, 2).hasValue());
  EXPECT_FALSE(ninki.Rank(d, 2).hasValue());  // beyond the range
  EXPECT_FALSE(ninki.Rank(a, 0).hasValue());
  EXPECT_FALSE(ninki.Rank(a, 7).hasValue());
  EXPECT_EQ(finalodds::WinPopularity::Load(Db(), a, d).Rank(d, 1).valueOr(0), 3);

  EXPECT_EQ(ninki.Ninki(vt::null, a, 1).toInt64(), 3);
  EXPECT_EQ(ninki.Ninki(4, a, 1).toInt64(), 4);
  EXPECT_TRUE(ninki.Ninki(vt::null, b, 1).isNull());
  EXPECT_TRUE(ninki.Ninki(vt::null, a, vt::null).isNull());
}

// ---------------------------------------------------------------- the last live odds

// The live odds of a race are replaced whole by the next ones, apart from
// the final odds, and the back-test reads the races that have both.
TEST_F(FinalOddsStore, TheLastLiveOddsReplaceTheEarlierOnesWhole) {
  finalodds::StoreRace(Db(), kRace, tables, kAll, kUpdate);
  finalodds::StoreLiveRace(Db(), kRace, tables, kAll, kUpdate);
  odds::OddsTables later = tables;
  later.Odds3Tan[0].Odds = 9.8;
  const vt::Nullable<double> at = kDay + (14 * 60 + 41) / 1440.0;
  finalodds::StoreLiveRace(Db(), kRace, later, Only(odds::kSanrentan), at);

  finalodds::StoredOdds live;
  ASSERT_TRUE(finalodds::LoadLiveRace(Db(), kRace, live));
  EXPECT_EQ(live.blnHeld, Only(odds::kSanrentan));  // the kinds not read again went
  EXPECT_EQ(V(live.tables.Odds3Tan[0].Odds), 9.8);
  EXPECT_EQ(V(live.tables.Odds3Tan[1].Odds), V(tables.Odds3Tan[1].Odds));
  EXPECT_EQ(live.datUpdate.value(), at.value());
  // The final odds are untouched.
  finalodds::StoredOdds final;
  ASSERT_TRUE(finalodds::LoadRace(Db(), kRace, final));
  EXPECT_EQ(final.blnHeld, kAll);
  EXPECT_EQ(V(final.tables.Odds3Tan[0].Odds), 12.3);

  // A refused value writes nothing, and no kind given changes nothing.
  later.Odds3Tan[0].Odds = -1.0;
  EXPECT_THROW(finalodds::StoreLiveRace(Db(), kRace, later, kAll, kUpdate), vt::VbError);
  finalodds::StoreLiveRace(Db(), kRace, tables, kNone, kUpdate);
  ASSERT_TRUE(finalodds::LoadLiveRace(Db(), kRace, live));
  EXPECT_EQ(live.blnHeld, Only(odds::kSanrentan));
  EXPECT_EQ(V(live.tables.Odds3Tan[0].Odds), 9.8);
}

TEST_F(FinalOddsStore, TheRacesWithLiveAndFinalOddsAreReadTogether) {
  const qint32 a = Race(1, 1), b = Race(1, 2), c = Race(2, 12), d = Race(3, 1), e = Race(3, 2),
               f = Race(4, 1);
  odds::OddsTables later = tables;
  for (odds::OddsData& x : later.OddsTansho) x.Odds = x.Odds.value() + 1.0;
  finalodds::StoreLiveRace(Db(), a, later, kAll, kUpdate);  // both
  finalodds::StoreRace(Db(), a, tables, kAll, kUpdate);
  finalodds::StoreLiveRace(Db(), b, later, kAll, kUpdate);  // live only
  finalodds::StoreRace(Db(), c, tables, kAll, kUpdate);     // final only
  finalodds::StoreLiveRace(Db(), d, later, kAll, kUpdate);  // the site had no final odds
  finalodds::StoreNoOdds(Db(), d);
  finalodds::StoreLiveRace(Db(), e, later, Only(odds::kTansho), kUpdate);  // both, one kind live
  finalodds::StoreRace(Db(), e, tables, kAll, kUpdate);
  finalodds::StoreLiveRace(Db(), f, later, kAll, kUpdate);  // both, outside the range
  finalodds::StoreRace(Db(), f, tables, kAll, kUpdate);

  std::vector<qint32> seen;
  finalodds::ScanLiveAndFinalRaces(
      Db(), a, e, [&](const finalodds::StoredOdds& live, const finalodds::StoredOdds& fin) {
        seen.push_back(live.lngRaceID);
        EXPECT_EQ(fin.lngRaceID, live.lngRaceID);
        EXPECT_EQ(fin.blnHeld, kAll);
        EXPECT_EQ(V(fin.tables.OddsTansho[0].Odds), 0.1);
        EXPECT_EQ(V(live.tables.OddsTansho[0].Odds), 1.1);
        EXPECT_EQ(live.blnHeld, live.lngRaceID == e ? Only(odds::kTansho) : kAll);
      });
  EXPECT_EQ(seen, (std::vector<qint32>{a, e}));

  // Deleting races takes both kinds of rows.
  finalodds::DeleteRaces(Db(), a, d);
  EXPECT_EQ(testing_db::Query(Db(), u"SELECT DISTINCT レースＩＤ FROM Ｔ直前オッズ ORDER BY レースＩＤ"_s),
            u"%1;%2"_s.arg(e).arg(f));
  EXPECT_EQ(testing_db::Query(Db(), u"SELECT DISTINCT レースＩＤ FROM Ｔ最終オッズ ORDER BY レースＩＤ"_s),
            u"%1;%2"_s.arg(e).arg(f));
}

TEST_F(FinalOddsStore, TheTableHasItsKeyAndOneRowPerRaceAndKind) {
  finalodds::EnsureTable(Db());
  finalodds::EnsureTable(Db());
  const vt::TableDef def = Db().TableDefs(finalodds::kTable);
  ASSERT_EQ(def.fields.size(), 4u);
  EXPECT_EQ(def.fields[2].type, vt::DbType::LongBinary);
  bool key = false;
  for (const vt::IndexDef& ix : def.indexes) {
    if (ix.primary) {
      key = ix.fields.size() == 2 && vt::jetsql::SameName(ix.fields[0], u"レースＩＤ"_s) &&
            vt::jetsql::SameName(ix.fields[1], u"勝式コード"_s);
    }
  }
  EXPECT_TRUE(key);
}

}  // namespace
