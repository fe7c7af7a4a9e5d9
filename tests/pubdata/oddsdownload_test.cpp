// The download of final odds against the official site's pages on a local
// server: what is stored equals the pages, what is asked for, the faults of
// the public download costing only what they touch (the kinds read are
// kept), pages not final, races cancelled, a stop and a second run.

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFileInfo>

#include "common/basRegistry.h"
#include "data/oddstables.h"
#include "oddsdownload_fixture.h"
#include "platform/inputlimits.h"
#include "platform/vberror.h"
#include "support/testpaths.h"

namespace {

using namespace Qt::StringLiterals;
using testing_odds_download::FinalPages;
using testing_odds_download::OddsDownloadTest;
using testing_odds_download::QuietProgress;
using testsupport::HttpReply;

// The kinds of a list that reads.
pubdata::OddsKinds Kinds(const QString& list) {
  return pubdata::OddsKindsOf(odds::ParseBetKindList(list).value());
}

// A cell's text as a number, or null when it holds none ("欠場").
vt::Nullable<double> Number(QString text) {
  bool ok = false;
  const double v = text.remove(u',').trimmed().toDouble(&ok);
  if (!ok) return vt::null;
  return v;
}

// Every cell stored of the kinds given equals its page's text.
void ExpectStoredAsPages(vt::Database& db, qint32 race, const testsupport::OddsPages& pages,
                         const pubdata::OddsKinds& kinds = {}) {
  finalodds::StoredOdds stored;
  ASSERT_TRUE(finalodds::LoadRace(db, race, stored)) << race;
  EXPECT_FALSE(stored.blnNoOdds);
  for (int k = 1; k <= 7; ++k) {
    if (!kinds.has(k)) continue;
    ASSERT_TRUE(stored.blnHeld.has(k)) << "kind " << k;
    const std::span<odds::OddsData> table = stored.tables.Table(k);
    odds::SortOddsByKumiban(table);
    const QStringList& texts = pages.texts[static_cast<size_t>(k - 1)];
    ASSERT_EQ(static_cast<qsizetype>(table.size()), texts.size());
    for (size_t i = 0; i < table.size(); ++i) {
      const QString& t = texts[static_cast<qsizetype>(i)];
      const bool range = k == odds::kKakurenfuku || k == odds::kFukusho;
      const vt::Nullable<double> low = Number(range ? t.section(u'-', 0, 0) : t);
      SCOPED_TRACE(u"kind %1 combination %2 text %3"_s.arg(k).arg(table[i].Kumiban).arg(t).toStdString());
      EXPECT_EQ(table[i].Odds.hasValue(), low.hasValue());
      if (low.hasValue() && table[i].Odds.hasValue()) {
        EXPECT_DOUBLE_EQ(table[i].Odds.value(), low.value());
      }
      if (range) {
        const vt::Nullable<double> high = Number(t.contains(u'-') ? t.section(u'-', 1) : QString());
        EXPECT_EQ(table[i].OddsMax.hasValue(), high.hasValue());
        if (high.hasValue() && table[i].OddsMax.hasValue()) {
          EXPECT_DOUBLE_EQ(table[i].OddsMax.value(), high.value());
        }
      }
    }
  }
}

TEST_F(OddsDownloadTest, ARangeIsStoredCellForCellAsThePagesSayAndOnlyFinishedRacesAreAsked) {
  const qint32 a = AddRace(kDay1, 4, 1);
  const qint32 b = AddRace(kDay1, 4, 2);
  const qint32 c = AddRace(kDay2, 12, 11);
  const qint32 open = AddRace(kDay2, 12, 12, /*finished=*/false);
  site_.Publish(a, FinalPages(1));
  site_.Publish(b, FinalPages(2, /*blnScratched6=*/true));
  site_.Publish(c, FinalPages(11));
  site_.Publish(open, FinalPages(12));

  const std::vector<pubdata::PlannedOddsRace> plan =
      pubdata::PlanOddsDownload(db_, kDay1, kDay2, {}, vt::Today());
  EXPECT_EQ(pubdata::OddsRequests(plan), 15);
  EXPECT_EQ(pubdata::OddsPlanText(plan, 2000),
            u"最終オッズ: 3 レース、15 ページを受信します (間隔 2 秒で約 36 秒)。"_s);

  const pubdata::OddsSummary s = Download(kDay1, kDay2);
  EXPECT_EQ(s.stored, 3);
  EXPECT_EQ(s.refused, 0);
  EXPECT_EQ(s.requests, 15);
  EXPECT_EQ(site_.Asked(open), 0);
  for (qint32 race : {a, b, c}) {
    EXPECT_EQ(site_.Asked(race), 5) << race;
    ExpectStoredAsPages(db_, race, site_.Pages(race));
  }
  finalodds::StoredOdds none;
  EXPECT_FALSE(finalodds::LoadRace(db_, open, none));
  EXPECT_EQ(
      pubdata::OddsSummaryLines(s).front(),
      u"最終オッズ: 保存 3 レース, 発売なし 0 レース, 取得済み 0 レース, 受信できず 0 ページ, 締切前 0 ページ"_s);
}

// Each request of a page carries the program's name, ends before the next
// begins, and the next waits the interval from the end of the one before.
TEST_F(OddsDownloadTest, RequestsAreOneAtATimeWithTheIntervalBetweenThem) {
  const qint32 a = AddRace(kDay1, 4, 1);
  site_.Publish(a, FinalPages(1));
  pubdata::DownloadSettings settings = Settings();
  settings.intervalMs = 120;
  Download(kDay1, kDay1, {}, &settings);
  const auto& req = server_.requests();
  ASSERT_EQ(req.size(), 5);
  for (qsizetype i = 0; i < req.size(); ++i) {
    EXPECT_TRUE(req[i].header("User-Agent").startsWith("Vantorel/"))
        << req[i].header("User-Agent").constData();
    if (i > 0) {
      EXPECT_GE(req[i].receivedMs - req[i - 1].repliedMs, 110) << i;
    }
  }
}

// The pages of a run go over one connection kept alive, one request at a
// time, with the same spacing as before.
TEST_F(OddsDownloadTest, ThePagesOfARunGoOverOneConnectionWithTheInterval) {
  TwoFinalRaces();
  pubdata::DownloadSettings settings = Settings();
  settings.intervalMs = 60;
  const pubdata::OddsSummary s = Download(kDay1, kDay1, {}, &settings);
  EXPECT_EQ(s.stored, 2);
  const auto& req = server_.requests();
  ASSERT_EQ(req.size(), 10);
  EXPECT_EQ(server_.connectionCount(), 1);
  for (qsizetype i = 0; i < req.size(); ++i) {
    EXPECT_EQ(req[i].connection, 0) << i;
    if (i > 0) {
      EXPECT_GE(req[i - 1].repliedMs, 0) << i;
      EXPECT_GE(req[i].receivedMs - req[i - 1].repliedMs, 55) << i;
    }
  }
}

// A site that closes kept connections after a while, sooner than the
// interval, at about the interval (as a request goes out), or at once: each
// page still comes, over a new connection where the kept one was closed,
// and a closed connection counts as no failure.
class OddsIdleCloseTest : public OddsDownloadTest, public testing::WithParamInterface<int> {};

TEST_P(OddsIdleCloseTest, EveryPageComesWhenTheServerClosesKeptConnections) {
  const auto [a, b] = TwoFinalRaces();
  server_.setIdleCloseMs(GetParam());
  pubdata::DownloadSettings settings = Settings();
  settings.intervalMs = 40;
  const pubdata::OddsSummary s = Download(kDay1, kDay1, {}, &settings);
  EXPECT_EQ(s.stored, 2);
  EXPECT_EQ(s.refused, 0);
  EXPECT_EQ(s.requests, 10);
  EXPECT_TRUE(s.stopped.isEmpty());
  EXPECT_GE(server_.connectionCount(), GetParam() < 40 ? 10 : 1);
  ExpectStoredAsPages(db_, a, site_.Pages(a));
  ExpectStoredAsPages(db_, b, site_.Pages(b));
}

INSTANTIATE_TEST_SUITE_P(IdleMs, OddsIdleCloseTest, testing::Values(1, 20, 40));

TEST_F(OddsDownloadTest, TheKindsChosenAskOnlyTheirPagesAndALaterRunOnlyWhatIsMissing) {
  const qint32 a = AddRace(kDay1, 4, 1);
  site_.Publish(a, FinalPages(1));
  const pubdata::OddsKinds sanrentan = Kinds(u"3連単"_s);
  EXPECT_EQ(Download(kDay1, kDay1, sanrentan).stored, 1);
  EXPECT_EQ(site_.Asked(1, a), 1);
  EXPECT_EQ(site_.Asked(a), 1);

  const pubdata::OddsKinds more = Kinds(u"３連単,単勝,2連複"_s);
  EXPECT_EQ(pubdata::OddsKindsText(more), u"3連単,2連複,単勝"_s);
  Download(kDay1, kDay1, more);
  EXPECT_EQ(site_.Asked(1, a), 1);
  EXPECT_EQ(site_.Asked(3, a), 1);
  EXPECT_EQ(site_.Asked(5, a), 1);
  EXPECT_EQ(site_.Asked(a), 3);
  // The pages' every kind came with them.
  const pubdata::OddsKinds stored = Kinds(u"3連単,2連単,2連複,単勝,複勝"_s);
  ExpectStoredAsPages(db_, a, site_.Pages(a), stored);
}

TEST_F(OddsDownloadTest, KindsNotOnSaleAreStoredWithoutOddsAndAskNothing) {
  // No ３連単 (kind 4) sold: page 1 is not asked; no kind sold: recorded.
  const qint32 a = AddRace(kDay1, 4, 1, true, {1, 1, 1, 0, 1, 1, 1});
  const qint32 none = AddRace(kDay1, 4, 2, true, {0, 0, 0, 0, 0, 0, 0});
  site_.Publish(a, FinalPages(1));
  site_.Publish(none, FinalPages(2));
  const pubdata::OddsSummary s = Download(kDay1, kDay1);
  EXPECT_EQ(s.stored, 1);
  EXPECT_EQ(s.noOdds, 1);
  EXPECT_EQ(site_.Asked(1, a), 0);
  EXPECT_EQ(site_.Asked(a), 4);
  EXPECT_EQ(site_.Asked(none), 0);
  finalodds::StoredOdds stored;
  ASSERT_TRUE(finalodds::LoadRace(db_, a, stored));
  EXPECT_TRUE(stored.blnHeld.has(odds::kSanrentan));
  for (const odds::OddsData& d : stored.tables.Odds3Tan) EXPECT_TRUE(d.Odds.isNull()) << d.Kumiban;
  ASSERT_TRUE(finalodds::LoadRace(db_, none, stored));
  EXPECT_TRUE(stored.blnNoOdds);
}

// A race whose sale flags are not known (null) is asked for: the page,
// not a missing flag, says whether the race had sales.
TEST_F(OddsDownloadTest, SaleFlagsNotKnownAreAskedNotRecordedAsNoSales) {
  const qint32 a = testing_race::RaceRows(db_).Race(kDay1, 4, 1, {{u"競走成績"_s, true}});
  site_.Publish(a, FinalPages(1));
  EXPECT_EQ(Download(kDay1, kDay1).stored, 1);
  EXPECT_EQ(site_.Asked(a), 5);
  ExpectStoredAsPages(db_, a, site_.Pages(a));
}

TEST_F(OddsDownloadTest, ALivePageIsNeverStoredAsFinalAndIsAskedAgainLater) {
  const qint32 a = AddRace(kDay1, 4, 1);
  testsupport::OddsPages live = FinalPages(1);
  live.blnKakutei = false;
  live.strUpdate = u"14:35"_s;
  site_.Publish(a, live);

  const pubdata::OddsSummary first = Download(kDay1, kDay1);
  EXPECT_EQ(first.stored, 0);
  EXPECT_EQ(first.notFinal, 1);
  EXPECT_FALSE(first.AnyRefused());
  // The race's other pages are not asked once one is not final.
  EXPECT_EQ(site_.Asked(a), 1);
  finalodds::StoredOdds none;
  EXPECT_FALSE(finalodds::LoadRace(db_, a, none));
  EXPECT_TRUE(pubdata::OddsSummaryLines(first).contains(
      u"2024年06月27日 平和島 1R 3連単: 締切時オッズではありません: レースの締切前のオッズです。後でもう一度取得します。"_s))
      << pubdata::OddsSummaryLines(first).join(u'\n').toStdString();

  site_.Publish(a, FinalPages(1));
  EXPECT_EQ(Download(kDay1, kDay1).stored, 1);
  ExpectStoredAsPages(db_, a, site_.Pages(a));
}

TEST_F(OddsDownloadTest, ACancelledRaceIsRecordedAndNeverAskedAgain) {
  const qint32 a = AddRace(kDay1, 4, 1);
  const qint32 b = AddRace(kDay1, 4, 2);
  testsupport::OddsPages cancelled = FinalPages(1);
  cancelled.blnCancelled = true;
  site_.Publish(a, cancelled);
  site_.Publish(b, FinalPages(2));

  const pubdata::OddsSummary s = Download(kDay1, kDay1);
  EXPECT_EQ(s.noOdds, 1);
  EXPECT_EQ(s.stored, 1);
  EXPECT_EQ(site_.Asked(a), 1);
  finalodds::StoredOdds stored;
  ASSERT_TRUE(finalodds::LoadRace(db_, a, stored));
  EXPECT_TRUE(stored.blnNoOdds);

  server_.clearRequests();
  const pubdata::OddsSummary again = Download(kDay1, kDay1);
  EXPECT_EQ(server_.requestCount(), 0);
  EXPECT_EQ(again.held, 2);
}

// A race whose pages say データはありません is no cancelled race: refused,
// listed with why, never recorded as a race without odds, and asked again
// by the next download, which stores its odds once they are out.
TEST_F(OddsDownloadTest, ANoDataPageIsRefusedAndAskedAgain) {
  const qint32 a = AddRace(kDay1, 4, 1);
  testsupport::OddsPages none = FinalPages(1);
  none.blnNoData = true;
  site_.Publish(a, none);

  const pubdata::OddsSummary s = Download(kDay1, kDay1);
  EXPECT_EQ(s.noOdds, 0);
  EXPECT_EQ(s.stored, 0);
  EXPECT_EQ(s.refused, 1);
  ASSERT_EQ(s.pages.size(), 1u);
  EXPECT_TRUE(s.pages[0].text.contains(u"サイトにこのレースのオッズがありません。"_s))
      << s.pages[0].text.toStdString();
  finalodds::StoredOdds stored;
  EXPECT_FALSE(finalodds::LoadRace(db_, a, stored));

  site_.Publish(a, FinalPages(1));
  const pubdata::OddsSummary again = Download(kDay1, kDay1);
  EXPECT_EQ(again.stored, 1);
  ASSERT_TRUE(finalodds::LoadRace(db_, a, stored));
  EXPECT_FALSE(stored.blnNoOdds);
}

TEST_F(OddsDownloadTest, ASecondRunSendsNoRequestAndChangesNothing) {
  const qint32 a = AddRace(kDay1, 4, 1);
  const qint32 b = AddRace(kDay2, 5, 3);
  site_.Publish(a, FinalPages(1, true));
  site_.Publish(b, FinalPages(3));
  Download(kDay1, kDay2);
  const QString once = Stored();
  server_.clearRequests();
  const pubdata::OddsSummary again = Download(kDay1, kDay2);
  EXPECT_EQ(server_.requestCount(), 0);
  EXPECT_EQ(again.held, 2);
  EXPECT_EQ(again.stored, 0);
  EXPECT_EQ(Stored(), once);
  EXPECT_EQ(pubdata::OddsPlanText(pubdata::PlanOddsDownload(db_, kDay1, kDay2, {}, vt::Today()), 2000),
            u"最終オッズ: 取得するレースはありません。"_s);
}

// A kind whose block does not read: the race's other kinds are stored (the
// other kind of its page too), the kind is listed with why, and the next
// run asks only its page.
struct KindCase {
  const char* label;
  int kind;
  int repeatRow = 0;     // the row written twice
  bool missing = false;  // the block's last cell left out
  int extraRow = 0;      // a row with a cell too many
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.label; }

class OddsKindRefusedTest : public OddsDownloadTest, public testing::WithParamInterface<KindCase> {};

TEST_P(OddsKindRefusedTest, CostsTheRaceThatKindOnlyAndALaterRunAsksOnlyItsPage) {
  const KindCase& c = GetParam();
  const qint32 a = AddRace(kDay1, 4, 1);
  const qint32 b = AddRace(kDay1, 4, 2);
  testsupport::OddsPages bad = FinalPages(1);
  bad.intRepeatKind = c.repeatRow > 0 ? c.kind : 0;
  bad.intRepeatRow = c.repeatRow;
  bad.intMissingKind = c.missing ? c.kind : 0;
  bad.intExtraKind = c.extraRow > 0 ? c.kind : 0;
  bad.intExtraRow = c.extraRow;
  site_.Publish(a, bad);
  site_.Publish(b, FinalPages(2));

  const pubdata::OddsSummary s = Download(kDay1, kDay1);
  EXPECT_EQ(s.stored, 2);
  EXPECT_EQ(s.partial, 1);
  EXPECT_EQ(s.refused, 1);
  EXPECT_TRUE(s.AnyRefused());
  EXPECT_EQ(site_.Asked(a), 5) << "the race's pages after the refused one are asked";
  const int page = pubdata::OddsPageOfKind(c.kind);
  ASSERT_EQ(s.pages.size(), 1u);
  EXPECT_EQ(s.pages[0].intPage, page);
  const QString line = u"2024年06月27日 平和島 1R "_s + pubdata::OddsKindName(c.kind) +
                       u": 取得できません: オッズ データの読み込み中にエラーが発生しました。"_s;
  const QStringList lines = pubdata::OddsSummaryLines(s);
  EXPECT_TRUE(lines.contains(line)) << lines.join(u'\n').toStdString();
  EXPECT_EQ(
      lines.front(),
      u"最終オッズ: 保存 2 レース (一部のみ 1), 発売なし 0 レース, 取得済み 0 レース, 受信できず 1 ページ, "
      u"締切前 0 ページ"_s);
  EXPECT_TRUE(lines.contains(u"2024/06/27: 保存 2 (一部のみ 1), 発売なし 0, 未取得 0"_s))
      << lines.join(u'\n').toStdString();
  finalodds::StoredOdds stored;
  ASSERT_TRUE(finalodds::LoadRace(db_, a, stored));
  pubdata::OddsKinds others;
  for (int k = 1; k <= odds::kBetKindCount; ++k) {
    others.kinds.set(k, k != c.kind);
    EXPECT_EQ(stored.blnHeld.has(k), k != c.kind) << "kind " << k;
  }
  ExpectStoredAsPages(db_, a, bad, others);
  ExpectStoredAsPages(db_, b, site_.Pages(b));

  // The page mended: the next run asks that page of that race only.
  server_.clearRequests();
  site_.Publish(a, FinalPages(1));
  const pubdata::OddsSummary again = Download(kDay1, kDay1);
  EXPECT_EQ(server_.requestCount(), 1);
  EXPECT_EQ(site_.Asked(page, a), 1);
  EXPECT_EQ(again.stored, 1);
  EXPECT_EQ(again.partial, 0);
  EXPECT_EQ(again.held, 1);
  ExpectStoredAsPages(db_, a, site_.Pages(a));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OddsKindRefusedTest,
    testing::Values(KindCase{.label = "TrioRowRepeated", .kind = odds::kSanrenfuku, .repeatRow = 2},
                    KindCase{.label = "TrioCellMissing", .kind = odds::kSanrenfuku, .missing = true},
                    KindCase{.label = "TrifectaRowRepeated", .kind = odds::kSanrentan, .repeatRow = 5},
                    KindCase{
                        .label = "QuinellaBesideAnExactaRead", .kind = odds::kNirenfuku, .missing = true},
                    KindCase{.label = "WideWithACellTooMany", .kind = odds::kKakurenfuku, .extraRow = 2},
                    KindCase{.label = "PlaceBesideAWinRead", .kind = odds::kFukusho, .repeatRow = 4}),
    [](const testing::TestParamInfo<KindCase>& p) { return p.param.label; });

// --- Pages damaged on the way ------------------------------------------------

// What reaches the program instead of race A's pages; race B of the same
// day comes whole.
struct DamageCase {
  const char* label;
  const char* why;                    // in the page's line
  qint32 shown = 0;                   // the race the pages name, from A's (-1: none named)
  bool noData = false;                // the pages say the race has no odds
  bool emptyReply = false;            // page 1 comes as an empty 200 reply
  int repeatKind = 0, repeatRow = 0;  // a row written twice
  int cellKind = 0, cellIndex = 0;    // a cell's text replaced by `cell`
  const char16_t* cell = nullptr;
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.label; }

class OddsDamageTest : public OddsDownloadTest, public testing::WithParamInterface<DamageCase> {};

// A damaged page is listed with why, never records its race as without
// odds, and the download goes on; a page that is not the race's costs that
// page (each page of the race is checked on its own), a block that does not
// read its kind: the race's other kinds are stored. A later run asks again
// only what is not stored.
TEST_P(OddsDamageTest, IsRefusedListedAndAskedAgain) {
  const DamageCase& c = GetParam();
  const qint32 a = AddRace(kDay1, 4, 1);
  const qint32 b = AddRace(kDay1, 4, 2);
  testsupport::OddsPages damaged = FinalPages(1);
  damaged.lngRaceID = c.shown < 0 ? -1 : a + c.shown;
  damaged.blnNoData = c.noData;
  damaged.intRepeatKind = c.repeatKind;
  damaged.intRepeatRow = c.repeatRow;
  if (c.cell != nullptr)
    damaged.texts[static_cast<size_t>(c.cellKind - 1)][c.cellIndex] = QString::fromUtf16(c.cell);
  site_.Publish(a, damaged);
  site_.Publish(b, FinalPages(2));
  if (c.emptyReply) site_.Serve(1, a, {HttpReply::Ok(QByteArray(), "text/html; charset=UTF-8")});

  const pubdata::OddsSummary s = Download(kDay1, kDay1);
  const int kind = c.repeatKind != 0 ? c.repeatKind : c.cellKind;
  // The five pages name another race; an empty reply ends the race's
  // requests at page 1.
  const int refused = c.shown != 0 ? 5 : 1;
  EXPECT_EQ(s.stored, kind != 0 ? 2 : 1);
  EXPECT_EQ(s.noOdds, 0);
  EXPECT_EQ(s.refused, refused);
  EXPECT_EQ(s.notFinal, 0);
  ASSERT_EQ(s.pages.size(), static_cast<size_t>(refused));
  for (const pubdata::OddsPageOutcome& p : s.pages) {
    EXPECT_EQ(p.lngRaceID, a);
    EXPECT_TRUE(p.text.contains(QString::fromUtf8(c.why))) << p.text.toStdString();
  }
  finalodds::StoredOdds stored;
  if (kind == 0) {
    EXPECT_FALSE(finalodds::LoadRace(db_, a, stored));
  } else {
    ASSERT_TRUE(finalodds::LoadRace(db_, a, stored));
    EXPECT_FALSE(stored.blnNoOdds);
    for (int k = 1; k <= 7; ++k) EXPECT_EQ(stored.blnHeld.has(k), k != kind) << k;
  }
  ExpectStoredAsPages(db_, b, site_.Pages(b));

  site_.Publish(a, FinalPages(1));
  server_.clearRequests();
  const pubdata::OddsSummary again = Download(kDay1, kDay1);
  EXPECT_EQ(again.stored, 1);
  EXPECT_EQ(again.held, 1);
  EXPECT_EQ(server_.requestCount(), kind != 0 ? 1 : 5);
  ExpectStoredAsPages(db_, a, site_.Pages(a));
}

const char kUnreadable[] = "オッズ データの読み込み中にエラーが発生しました。";

DamageCase Repeated(const char* label, int kind, int row) {
  return {.label = label, .why = kUnreadable, .repeatKind = kind, .repeatRow = row};
}
DamageCase BadCell(const char* label, int kind, int index, const char16_t* text) {
  return {.label = label, .why = kUnreadable, .cellKind = kind, .cellIndex = index, .cell = text};
}

INSTANTIATE_TEST_SUITE_P(
    Pages, OddsDamageTest,
    testing::Values(
        DamageCase{.label = "AnotherRace",
                   .why = "別のレース (2024年06月27日 平和島 2R) のページです。",
                   .shown = 1},
        DamageCase{
            .label = "AnotherDay", .why = "別の日 (2024年06月28日 平和島 1R) のページです。", .shown = 10000},
        DamageCase{.label = "AnotherRaceCancelled", .why = "別のレース", .shown = 1, .noData = true},
        DamageCase{.label = "NoRaceNamed", .why = "ページにレースが記されていません。", .shown = -1},
        DamageCase{.label = "EmptyReply", .why = "空のページ", .emptyReply = true},
        Repeated("RepeatedRow3Tan", odds::kSanrentan, 7), Repeated("RepeatedRow3Fuku", odds::kSanrenfuku, 3),
        Repeated("RepeatedRow2Tan", odds::kNirentan, 5), Repeated("RepeatedRow2Fuku", odds::kNirenfuku, 2),
        Repeated("RepeatedRowWide", odds::kKakurenfuku, 1), Repeated("RepeatedRowTansho", odds::kTansho, 2),
        Repeated("RepeatedRowFukusho", odds::kFukusho, 4),
        BadCell("NegativeOdds", odds::kSanrentan, 3, u"-1.0"),
        BadCell("NotANumber", odds::kSanrenfuku, 0, u"abc"),
        BadCell("TwoPoints", odds::kNirentan, 2, u"12.3.4"), BadCell("Exponent", odds::kNirenfuku, 1, u"1e5"),
        BadCell("FullWidthDigits", odds::kTansho, 0, u"１２.３"),
        BadCell("WideNegative", odds::kKakurenfuku, 0, u"-1.0"),
        BadCell("InvertedRange", odds::kFukusho, 0, u"3.0-1.2"),
        BadCell("BeyondWhatTheSiteShows", odds::kSanrentan, 0, u"99999"),
        // Above the bound the reader and the store share, well within what
        // a stored value could hold.
        BadCell("AboveTheSharedBound", odds::kSanrentan, 5, u"12,345.6"),
        BadCell("JustAboveTheSharedBound", odds::kTansho, 2, u"10,000.0"),
        // Above what the store keeps, below what the reader once took.
        BadCell("BetweenTheReadersAndTheStoresBounds", odds::kSanrentan, 0, u"1000000000")),
    [](const testing::TestParamInfo<DamageCase>& p) { return p.param.label; });

// One page of race A served as race B's page of the same day (its own
// odds), the race's other pages its own: that page is refused and listed,
// nothing of it stored (its kinds not held, race B's odds nowhere in race
// A's), the kinds of A's own pages before and after it stored; a later run
// asks that page alone and stores it.
class OddsOtherRacePageTest : public OddsDownloadTest, public testing::WithParamInterface<int> {};

TEST_P(OddsOtherRacePageTest, IsRefusedWithNothingOfItStored) {
  const int page = GetParam();
  const qint32 a = AddRace(kDay1, 4, 1);
  const qint32 b = AddRace(kDay1, 4, 2);
  site_.Publish(a, FinalPages(1));
  site_.Publish(b, FinalPages(2));
  site_.Serve(page, a, {site_.Page(page, b)});

  const pubdata::OddsSummary s = Download(kDay1, kDay1);
  EXPECT_EQ(s.noOdds, 0);
  EXPECT_EQ(s.refused, 1);
  ASSERT_EQ(s.pages.size(), 1u);
  EXPECT_EQ(s.pages[0].lngRaceID, a);
  EXPECT_TRUE(s.pages[0].text.contains(u"別のレース (2024年06月27日 平和島 2R) のページです。"_s))
      << s.pages[0].text.toStdString();
  const std::vector<int> refused = pubdata::OddsKindsOfPage(page);
  pubdata::OddsKinds held;
  for (int k = 1; k <= odds::kBetKindCount; ++k) held.kinds.set(k, pubdata::OddsPageOfKind(k) != page);
  finalodds::StoredOdds stored;
  ASSERT_TRUE(finalodds::LoadRace(db_, a, stored));
  EXPECT_FALSE(stored.blnNoOdds);
  for (int k : refused) EXPECT_FALSE(stored.blnHeld.has(k)) << k;
  ExpectStoredAsPages(db_, a, site_.Pages(a), held);
  ExpectStoredAsPages(db_, b, site_.Pages(b));

  site_.Serve(page, a, {site_.Page(page, a)});
  server_.clearRequests();
  const pubdata::OddsSummary again = Download(kDay1, kDay1);
  EXPECT_EQ(again.stored, 1);
  EXPECT_EQ(site_.Asked(page, a), 1);
  EXPECT_EQ(server_.requestCount(), 1) << "not the pages of the kinds held";
  ExpectStoredAsPages(db_, a, site_.Pages(a));
}

INSTANTIATE_TEST_SUITE_P(Pages, OddsOtherRacePageTest, testing::Range(1, odds::kOddsPages + 1),
                         [](const testing::TestParamInfo<int>& p) {
                           return "Page" + std::to_string(p.param);
                         });

TEST_F(OddsDownloadTest, APageFullOfUpdateLabelsIsReadForItsOwnTime) {
  const qint32 a = AddRace(kDay1, 4, 1);
  testsupport::OddsPages pages = FinalPages(1);
  pages.strUpdate = u"14:35"_s;
  pages.lngRaceID = a;
  site_.Publish(a, pages);
  // Page 1 grown near the bound of a reply with labels that no time follows.
  QString page = pages.Page(1);
  const QString filler = u"更新時間 "_s.repeated(3'900'000 / 13);
  page.insert(page.indexOf(u"<p class=\"tab4_refreshText\">"_s), filler);
  ASSERT_LT(page.toUtf8().size(), vt::limits::kTextReply);
  site_.Serve(1, a, {HttpReply::Ok(page.toUtf8(), "text/html; charset=UTF-8")});

  const pubdata::OddsSummary s = Download(kDay1, kDay1);
  EXPECT_EQ(s.stored, 1) << pubdata::OddsSummaryLines(s).join(u'\n').toStdString();
  finalodds::StoredOdds stored;
  ASSERT_TRUE(finalodds::LoadRace(db_, a, stored));
  ASSERT_TRUE(stored.datUpdate.hasValue());
  EXPECT_DOUBLE_EQ(stored.datUpdate.value(), kDay1 + (14 * 60 + 35) / 1440.0);
}

// --- The public download's faults --------------------------------------------

struct FaultCase {
  const char* label;
  HttpReply fault;
  bool storedAtOnce;  // the page is asked again within the run and comes
  int times = 1;      // the fault comes this many times in a row
  // The run's bounds of a request where the fault needs them to end (0: the
  // fixture's, which no page of the local server comes near however busy
  // the machine). Each is a few times what a page of the local server takes
  // on a busy machine, so that only the fault's page reaches it.
  qint64 deadlineMs = 0;
  int timeoutSeconds = 0;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.label; }

class OddsFaultTest : public OddsDownloadTest, public testing::WithParamInterface<FaultCase> {};

// A fault on page 3 of the first race: the pages before it are stored, the
// race's requests end there (pages 4 and 5 wait), the other races are
// stored, and a later run asks the race's pages from the fault on.
TEST_P(OddsFaultTest, ARaceKeepsThePagesBeforeAFaultAndALaterRunAsksTheRest) {
  const auto [a, b] = TwoFinalRaces();
  pubdata::DownloadSettings settings = Settings();
  if (GetParam().deadlineMs > 0) settings.deadlineMs = GetParam().deadlineMs;
  if (GetParam().timeoutSeconds > 0) settings.timeoutSeconds = GetParam().timeoutSeconds;
  settings.maxBackoffMs = 1500;
  QList<HttpReply> replies(GetParam().times, GetParam().fault);
  site_.Serve(3, a, replies << site_.Page(3, a));

  const pubdata::OddsSummary first = Download(kDay1, kDay1, {}, &settings);
  finalodds::StoredOdds stored;
  EXPECT_EQ(first.stored, 2);
  if (GetParam().storedAtOnce) {
    EXPECT_EQ(first.refused, 0);
    EXPECT_EQ(first.partial, 0);
    EXPECT_EQ(site_.Asked(3, a), 2);
  } else {
    EXPECT_EQ(first.refused, 1);
    EXPECT_EQ(first.partial, 1);
    ASSERT_TRUE(finalodds::LoadRace(db_, a, stored));
    EXPECT_EQ(stored.blnHeld, (odds::BetKindSet::Of({odds::kSanrentan, odds::kSanrenfuku})));
    EXPECT_EQ(site_.Asked(a), 2 + GetParam().times);
    server_.clearRequests();
    const pubdata::OddsSummary second = Download(kDay1, kDay1, {}, &settings);
    EXPECT_EQ(second.stored, 1);
    EXPECT_EQ(second.held, 1);
    EXPECT_EQ(site_.Asked(a), 3) << "pages 3, 4 and 5";
    EXPECT_EQ(site_.Asked(1, a) + site_.Asked(2, a), 0);
  }
  ExpectStoredAsPages(db_, a, site_.Pages(a));
  ExpectStoredAsPages(db_, b, site_.Pages(b));
}

HttpReply RetryAfter(int status, const QByteArray& value) {
  HttpReply r;
  r.status = status;
  r.reason = "Service Unavailable";
  r.body = "busy";
  r.addHeader("Retry-After", value);
  return r;
}
// Pieces well within the time-out without progress: only the bound of the
// whole request ends it.
constexpr qint64 kTrickleDeadlineMs = 3000;
HttpReply Trickle() {
  HttpReply r = HttpReply::Ok(QByteArray(4000, 'x'), "text/html");
  r.chunkSize = 100;
  r.chunkDelayMs = 250;  // 10 s in all, past the deadline
  return r;
}

// DroppedKeptConnection: the kept connection is closed as the page is
// asked; the page is asked again at once over a new one, where it comes.
// DroppedConnection: closed again on the new connection; the page cannot be
// had.
INSTANTIATE_TEST_SUITE_P(
    Faults, OddsFaultTest,
    testing::Values(FaultCase{"DroppedKeptConnection", HttpReply::WithMode(HttpReply::Mode::Drop), true},
                    FaultCase{"DroppedConnection", HttpReply::WithMode(HttpReply::Mode::Drop), false, 2},
                    FaultCase{"DroppedMidBody", HttpReply::WithMode(HttpReply::Mode::DropMidBody), false},
                    FaultCase{"ServerErrorWithRetryAfter", RetryAfter(503, "1"), true},
                    FaultCase{.label = "TrickleBeyondTheDeadline",
                              .fault = Trickle(),
                              .storedAtOnce = false,
                              .deadlineMs = kTrickleDeadlineMs},
                    FaultCase{.label = "NeverAnswers",
                              .fault = HttpReply::WithMode(HttpReply::Mode::NeverAnswer),
                              .storedAtOnce = false,
                              .timeoutSeconds = 3},
                    FaultCase{"NotFound", HttpReply{404, "Not Found", {}, "no"}, false}),
    [](const testing::TestParamInfo<FaultCase>& p) { return p.param.label; });

TEST_F(OddsDownloadTest, RetryAfterIsWaitedBeforeThePageIsAskedAgain) {
  const qint32 a = AddRace(kDay1, 4, 1);
  site_.Publish(a, FinalPages(1));
  site_.Serve(1, a, {RetryAfter(503, "1"), site_.Page(1, a)});
  pubdata::DownloadSettings settings = Settings();
  settings.maxBackoffMs = 5000;
  Download(kDay1, kDay1, {}, &settings);
  const auto& req = server_.requests();
  ASSERT_GE(req.size(), 2);
  EXPECT_GE(req[1].receivedMs - req[0].repliedMs, 950);
}

// Stopped at a page's request, then run again: the same table as one run
// that was not stopped, no race stored from part of its pages, and only the
// races not stored asked again.
TEST_F(OddsDownloadTest, AStoppedRunStartedAgainEndsAsOneUninterruptedRun) {
  std::vector<qint32> races;
  for (int r = 1; r <= 4; ++r) {
    races.push_back(AddRace(kDay1, 4, r));
    site_.Publish(races.back(), FinalPages(r, r == 2));
  }
  const QString otherPath = dir_.filePath(u"other.mdb"_s);
  raceschema::CreateRaceDatabase(otherPath, raceschema::kModeNormal);
  vt::Database other = vt::DBEngine::Workspaces(0).OpenDatabase(otherPath, true);
  for (int r = 1; r <= 4; ++r) AddRace(kDay1, 4, r, true, {1, 1, 1, 1, 1, 1, 1}, &other);
  Download(kDay1, kDay1, {}, nullptr, 0, &other);
  const QString whole = testing_db::TableContents(other, finalodds::kTable);
  other.Close();

  // Stopped at the 8th page's request: race 1 whole, race 2 in part.
  const pubdata::OddsSummary stopped = Download(kDay1, kDay1, {}, nullptr, 8);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_TRUE(stopped.AnyRefused());
  EXPECT_LE(stopped.stored, 1);
  finalodds::StoredOdds part;
  EXPECT_FALSE(finalodds::LoadRace(db_, races[1], part));
  // The request the stop gave up may have been sent all the same: count
  // it with the stopped run's.
  server_.takeWhatHasCome();
  const int asked = server_.requestCount();

  const pubdata::OddsSummary again = Download(kDay1, kDay1);
  EXPECT_FALSE(again.AnyRefused());
  EXPECT_EQ(Stored(), whole);
  // Only the pages of races not stored were asked again.
  EXPECT_EQ(server_.requestCount() - asked, 5 * (4 - stopped.stored));
}

TEST_F(OddsDownloadTest, PagesAreKeptOnlyWhenTheSettingAsks) {
  const qint32 a = AddRace(kDay1, 4, 1);
  site_.Publish(a, FinalPages(1));
  Download(kDay1, kDay1);
  EXPECT_FALSE(QFileInfo::exists(Cache() + u"Odds"_s));

  finalodds::DeleteRaces(db_, a, a);
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey + u"\\Option"_s,
                             pubdata::kOddsKeepPagesValue, basRegistry::REG_DWORD, 1);
  Download(kDay1, kDay1);
  QStringList files;
  QDirIterator it(Cache() + u"Odds"_s, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(Cache()).relativeFilePath(it.next());
  files.sort();
  EXPECT_EQ(files, (QStringList{u"Odds/20240627/04_01_odds2tf.html"_s, u"Odds/20240627/04_01_odds3f.html"_s,
                                u"Odds/20240627/04_01_odds3t.html"_s, u"Odds/20240627/04_01_oddsk.html"_s,
                                u"Odds/20240627/04_01_oddstf.html"_s}));
  QFile page(Cache() + u"Odds/20240627/04_01_odds3t.html"_s);
  ASSERT_TRUE(page.open(QIODevice::ReadOnly));
  EXPECT_EQ(page.readAll(), site_.Pages(a).Page(1).toUtf8());
}

TEST(OddsKindsTest, TheKindsOfAListAreTheKindsItNames) {
  // The list itself is read by odds::ParseBetKindList (its cases:
  // tests/data/oddstables_test.cpp).
  EXPECT_EQ(pubdata::OddsKindsText(Kinds(u" 複勝 ,２連単"_s)), u"2連単,複勝"_s);
  EXPECT_EQ(pubdata::OddsKindsText(Kinds(u"単勝、拡連複"_s)), u"拡連複,単勝"_s);
  EXPECT_EQ(pubdata::OddsKindsText(pubdata::OddsKinds{}), u"3連単,3連複,2連単,2連複,拡連複,単勝,複勝"_s);
  EXPECT_FALSE(pubdata::OddsKindsOf(0).any());
}

TEST(OddsKindsTest, SiteReplacesSchemeHostAndPortKeepingPathAndQuery) {
  SettingsSandbox sandbox;
  pubdata::DownloadSettings s;
  ASSERT_TRUE(pubdata::ReplaceSites(s, u"http://127.0.0.1:8123/ignored"_s));
  const qint32 race = 45470 * 10000 + 4 * 100 + 12;
  EXPECT_EQ(pubdata::FinalOddsUrl(3, race, s).toString(),
            u"http://127.0.0.1:8123/owpc/pc/race/odds2tf?rno=12&jcd=04&hd=20240627"_s);
}

}  // namespace

// --- Real pages ---------------------------------------------------------------

// Two final pages as the official site served them (not part of the
// project: the test is skipped without them).
struct RealPageCase {
  const char* file;
  int page;
  int year, month, day, jyo, race;
  int scratched;  // the boat whose combinations have no odds, 0 none
};
void PrintTo(const RealPageCase& c, std::ostream* os) { *os << c.file; }

class RealOddsPageTest : public OddsDownloadTest, public testing::WithParamInterface<RealPageCase> {};

TEST_P(RealOddsPageTest, IsStoredWholeWithTheScratchedBoatsCombinationsWithoutOdds) {
  const RealPageCase& c = GetParam();
  QFile file(testsupport::TestSourcePath(u"../../shared/official-pages/"_s + QString::fromLatin1(c.file)));
  if (!file.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no real pages at " << file.fileName().toStdString();
  const QByteArray bytes = file.readAll();
  const double day = vt::ToSerial(c.year, c.month, c.day);
  const QDateTime now(vt::SerialToDate(day + 1), QTime(12, 0));
  vt::SetClock([now] { return now; });
  const qint32 race = AddRace(day, c.jyo, c.race);
  server_.setReply(testing_odds_download::OddsSite::Target(c.page, race),
                   HttpReply::Ok(bytes, "text/html; charset=UTF-8"));
  pubdata::OddsKinds kinds;
  kinds.kinds = {};
  for (int k : pubdata::OddsKindsOfPage(c.page)) kinds.kinds.set(k);

  const pubdata::OddsSummary s = Download(day, day, kinds);
  EXPECT_EQ(s.stored, 1) << pubdata::OddsSummaryLines(s).join(u'\n').toStdString();
  finalodds::StoredOdds stored;
  ASSERT_TRUE(finalodds::LoadRace(db_, race, stored));
  for (int k : pubdata::OddsKindsOfPage(c.page)) {
    ASSERT_TRUE(stored.blnHeld.has(k)) << k;
    double market = 0;
    for (const odds::OddsData& d : stored.tables.Table(k)) {
      const bool scratched = c.scratched > 0 && odds::KumibanHas(d.Kumiban, c.scratched);
      EXPECT_EQ(d.Odds.isNull(), scratched) << k << " " << d.Kumiban;
      if (!d.Odds.isNull() && d.Odds.value() > 0) market += 1 / d.Odds.value();
    }
    // The takeout and the odds cut to a tenth: a whole kind's 1/odds sum to
    // about 1.3 (a single-winner kind), never below 1.
    if (k == odds::kNirentan || k == odds::kSanrentan) {
      EXPECT_GT(market, 1.2) << k;
      EXPECT_LT(market, 1.45) << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Site, RealOddsPageTest,
                         testing::Values(RealPageCase{"odds2tf-final-20260405-04-01.html", 3, 2026, 4, 5, 4,
                                                      1, 0},
                                         RealPageCase{"odds3t-final-20170919-19-11-boat6-scratched.html", 1,
                                                      2017, 9, 19, 19, 11, 6}),
                         [](const testing::TestParamInfo<RealPageCase>& p) {
                           return p.param.page == 1 ? "Sanrentan" : "Nirentan";
                         });
