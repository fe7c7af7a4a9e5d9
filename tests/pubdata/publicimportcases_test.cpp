// What the public import stores for the shapes of the association's files
// that need a rule (special payouts, races not run, cancellations,
// placeholders, results without a program, old layouts) and for a file that
// comes again or late (a re-issued program, results after the program, a
// handbook of an older term), and the figures it works out from the races
// held before a day.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>

#include "data/basImport.h"
#include "data/finalodds.h"
#include "pubdata/pubstore.h"
#include "publicimport_fixture.h"
#include "support/importhost.h"
#include "support/vendordata.h"
#include "support/vtxwriter.h"

namespace {

using namespace testing_public;
using pubdata::ProgramFile;
using pubdata::ProgramRace;
using pubdata::ProgramVenue;
using pubdata::ResultFile;
using pubdata::ResultRace;
using pubdata::ResultVenue;

// The second day: two venues, neither on its first day.
constexpr size_t kDay = 1;

ResultVenue& VenueOf(ResultFile& f, int jyo) {
  return *std::find_if(f.venues.begin(), f.venues.end(), [&](const ResultVenue& v) { return v.jyo == jyo; });
}
ProgramVenue& VenueOf(ProgramFile& f, int jyo) {
  return *std::find_if(f.venues.begin(), f.venues.end(), [&](const ProgramVenue& v) { return v.jyo == jyo; });
}
ResultRace& RaceOf(ResultFile& f, int jyo, int number) {
  ResultVenue& v = VenueOf(f, jyo);
  return *std::find_if(v.races.begin(), v.races.end(), [&](const ResultRace& r) { return r.number == number; });
}

class PublicCaseTest : public PublicImportTest {
 protected:
  int JyoA() const { return Days().at(kDay).results.venues.at(0).jyo; }
  int JyoB() const { return Days().at(kDay).results.venues.at(1).jyo; }
  double Day(size_t i = kDay) const { return Days().at(i).date; }
  qint32 RaceID(int jyo, int number, size_t day = kDay) const {
    return static_cast<qint32>(Day(day)) * 10000 + jyo * 100 + number;
  }
  QString Ids(int jyo, int from, int to, size_t day = kDay) const {
    return QString::number(RaceID(jyo, from, day)) + u" And "_s + QString::number(RaceID(jyo, to, day));
  }
  // The handbooks and every day's files but the second day's results, which
  // the test gives.
  QStringList FilesWith(const ResultFile& second) {
    QStringList files = Handbooks();
    for (size_t i = 0; i < Days().size(); ++i) {
      files << Program(i);
      files << (i == kDay ? Write(second) : Results(i));
    }
    return files;
  }
};

TEST_F(PublicCaseTest, SpecialPaymentsAndKindsNotEstablishedAreSaleStatesWithoutPayouts) {
  ResultFile k = Days().at(kDay).results;
  ResultRace& r = RaceOf(k, JyoA(), 3);
  r.sale[0] = pubdata::kSaleTokubarai;  // 単勝 特払い
  r.sale[6] = pubdata::kSaleFuseiritsu;  // ３連複 不成立
  std::erase_if(r.payouts, [](const pubdata::ResultPayout& p) { return p.shoshiki == 1 || p.shoshiki == 32; });
  ExpectAllImported(Import(FilesWith(k)));
  const QString id = QString::number(RaceID(JyoA(), 3));
  EXPECT_EQ(Query(u"SELECT 単勝発売, 複勝発売, 二連単発売, 二連複発売, 拡連複発売, 三連単発売, 三連複発売 FROM Ｔレース "
                  u"WHERE レースＩＤ = "_s + id),
            u"3|1|1|1|1|1|2"_s);
  EXPECT_EQ(Query(u"SELECT DISTINCT 勝式コード FROM Ｔ払戻金 WHERE レースＩＤ = "_s + id + u" ORDER BY 勝式コード"_s),
            u"2;21;22;23;31"_s);
}

TEST_F(PublicCaseTest, ARaceNotEstablishedHasNoTechniqueNoPayoutsAndItsFlyersCount) {
  ResultFile k = Days().at(kDay).results;
  ResultRace& r = RaceOf(k, JyoA(), 4);
  r.established = false;
  r.kimarite = 0;
  r.payouts.clear();
  r.sale.fill(pubdata::kSaleFuseiritsu);
  for (pubdata::ResultEntrant& e : r.entrants) {
    e.finish = e.teiban == 3 ? 0 : 13;  // boat 3 was left on the course, the others flew
    e.st = e.teiban == 3 ? std::optional<int>(4) : std::optional<int>(-2);
    e.raceTime.reset();
  }
  ExpectAllImported(Import(FilesWith(k)));
  const QString id = QString::number(RaceID(JyoA(), 4));
  EXPECT_EQ(Query(u"SELECT 有効艇数, 完走艇数, 単勝発売, 三連単発売, 競走成績 FROM Ｔレース WHERE レースＩＤ = "_s + id),
            u"0|0|2|2|-1"_s);
  EXPECT_EQ(Query(u"SELECT 艇番, 着順, 決まり手コード, 選手着順点, 事故点, Ｓ順位 FROM Ｔ出走選手 WHERE レースＩＤ = "_s +
                  id + u" And 艇番 In (2, 3) ORDER BY 艇番"_s),
            u"2|13|null|0|20|null;3|null|null|null|null|null"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ払戻金 WHERE レースＩＤ = "_s + id), u"0"_s);
}

TEST_F(PublicCaseTest, ADeadHeatGivesTwoWinnersAndTwoWinPayouts) {
  ResultFile k = Days().at(kDay).results;
  ResultRace& r = RaceOf(k, JyoA(), 5);
  pubdata::ResultEntrant* second = nullptr;
  for (pubdata::ResultEntrant& e : r.entrants) {
    if (e.finish == 2) second = &e;
  }
  ASSERT_NE(second, nullptr);
  second->finish = 1;
  const auto win = std::find_if(r.payouts.begin(), r.payouts.end(),
                                [](const pubdata::ResultPayout& p) { return p.shoshiki == 1; });
  ASSERT_NE(win, r.payouts.end());
  r.payouts.insert(win + 1, pubdata::ResultPayout{1, second->teiban, 330, std::nullopt});
  ExpectAllImported(Import(FilesWith(k)));
  const QString id = QString::number(RaceID(JyoA(), 5));
  EXPECT_EQ(Query(u"SELECT Count(*), Min(選手着順点), Count(決まり手コード) FROM Ｔ出走選手 WHERE レースＩＤ = "_s + id +
                  u" And 着順 = 1"_s),
            u"2|10|2"_s);
  EXPECT_EQ(Query(u"SELECT 点目, 的中舟券, 払戻金 FROM Ｔ払戻金 WHERE 勝式コード = 1 And レースＩＤ = "_s + id +
                  u" ORDER BY 点目"_s)
                .section(u';', 1, 1),
            u"2|"_s + QString::number(second->teiban) + u"|330"_s);
}

TEST_F(PublicCaseTest, RacesCancelledStayAwayWhateverComesAfter) {
  ResultFile k = Days().at(kDay).results;
  ResultVenue& v = VenueOf(k, JyoA());
  v.cancelled = {7, 8, 9, 10, 11, 12};
  std::erase_if(v.races, [](const ResultRace& r) { return r.number >= 7; });
  // The results first, the program after them.
  const QString results = Write(k);
  Import(Handbooks());
  ExpectAllImported(Import({results}));
  ExpectAllImported(Import({Program(kDay)}));
  EXPECT_EQ(Query(u"SELECT Count(*), Max(競走番号) FROM Ｔレース WHERE レースＩＤ Between "_s + Ids(JyoA(), 1, 12)),
            u"6|6"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ出走選手 WHERE レースＩＤ Between "_s + Ids(JyoA(), 7, 12)), u"0"_s);
  EXPECT_EQ(Query(u"SELECT 番組表, 競走成績, 中止レース FROM "_s + pubdata::kBookTable + u" WHERE 場コード = "_s +
                  QString::number(JyoA())),
            u"-1|-1|8064"_s);
  EXPECT_EQ(Query(u"SELECT 競走成績内容 FROM Ｔ登録レース情報"_s), u"2"_s);
}

// A race that the results file cancels after its program was imported
// goes, and with it what the race day's run kept of it (its prediction
// and the tickets it listed, in tables of the race day's own that the
// import does not make): the other races keep theirs.
TEST_F(PublicCaseTest, ARaceCancelledAfterItsProgramTakesTheRaceDaysRowsWithIt) {
  Import(Handbooks());
  ExpectAllImported(Import({Program(kDay)}));
  vt::Database& database = db();
  for (const QString& table : {finalodds::kHeldPredictionsTable, finalodds::kListedTicketsTable}) {
    vt::TableDef def;
    def.name = table;
    def.fields = {{u"レースＩＤ"_s, vt::DbType::Long, 0, true, {}}};
    database.CreateTable(def);
    for (const qint32 id : {RaceID(JyoA(), 1), RaceID(JyoA(), 7), RaceID(JyoB(), 7)})
      database.Execute(u"INSERT INTO "_s + table + u" (レースＩＤ) VALUES ("_s + QString::number(id) +
                       u");"_s);
  }
  ResultFile k = Days().at(kDay).results;
  ResultVenue& v = VenueOf(k, JyoA());
  v.cancelled = {7, 8, 9, 10, 11, 12};
  std::erase_if(v.races, [](const ResultRace& r) { return r.number >= 7; });
  ExpectAllImported(Import({Write(k)}));
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔレース WHERE レースＩＤ Between "_s + Ids(JyoA(), 7, 12)), u"0"_s);
  const qint32 a = RaceID(JyoA(), 1), b = RaceID(JyoB(), 7);
  const QString kept = QString::number(std::min(a, b)) + u';' + QString::number(std::max(a, b));
  for (const QString& table : {finalodds::kHeldPredictionsTable, finalodds::kListedTicketsTable})
    EXPECT_EQ(Query(u"SELECT レースＩＤ FROM "_s + table + u" ORDER BY レースＩＤ"_s), kept)
        << table.toStdString();
}

TEST_F(PublicCaseTest, AVenueDayCancelledAfterItsProgramDisappearsAndItsMeetingGoesOn) {
  // The program of three days; then the middle day's results cancel one
  // venue's day whole, and the next day races under the same day number.
  const int jyo = JyoB();
  ProgramFile next = Days().at(kDay + 1).program;
  ResultFile nextK = Days().at(kDay + 1).results;
  const int cancelledDay = VenueOf(next, jyo).day - 1;
  VenueOf(next, jyo).day = cancelledDay;
  VenueOf(nextK, jyo).day = cancelledDay;
  ResultFile k = Days().at(kDay).results;
  ResultVenue& v = VenueOf(k, jyo);
  v.races.clear();
  v.cancelled = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  Import(Handbooks());
  ExpectAllImported(Import({Program(0), Program(kDay), Write(next), Results(0)}));
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ開催日 WHERE 場コード = "_s + QString::number(jyo)), u"3"_s);
  ExpectAllImported(Import({Write(k), Write(nextK)}));
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ開催日 WHERE 日付 = "_s + Date(Day()) + u" And 場コード = "_s +
                  QString::number(jyo)),
            u"0"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔレース WHERE レースＩＤ Between "_s + Ids(jyo, 1, 12)), u"0"_s);
  // One meeting over the days before and after, the postponed day numbered
  // as the one that was not run.
  const QStringList meetings =
      Query(u"SELECT 開催ＩＤ FROM Ｔ開催日 WHERE 場コード = "_s + QString::number(jyo)).split(u';');
  ASSERT_EQ(meetings.size(), 2);
  EXPECT_EQ(meetings[0], meetings[1]);
  EXPECT_EQ(Query(u"SELECT 日次 FROM Ｔ開催日 WHERE 日付 = "_s + Date(Day(kDay + 1)) + u" And 場コード = "_s +
                  QString::number(jyo)),
            QString::number(cancelledDay));
}

TEST_F(PublicCaseTest, AVenueDayCancelledWholeKeepsTheRecordOfItsProgramWhenItsDayIsBuiltAgain) {
  ResultFile k = Days().at(kDay).results;
  ResultVenue& v = VenueOf(k, JyoA());
  v.races.clear();
  v.cancelled = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const QString results = Write(k);
  // The day, then the day before it, whose races change the day's figures:
  // the day is built again from what it holds.
  ExpectAllImported(Import({Program(kDay), results}));
  ExpectAllImported(Import({Program(0), Results(0)}));
  EXPECT_EQ(Query(u"SELECT 番組表, 競走成績, 中止レース FROM "_s + pubdata::kBookTable + u" WHERE 日付 = "_s +
                  Date(Day()) + u" And 場コード = "_s + QString::number(JyoA())),
            u"-1|-1|8190"_s);
  // The record of the files as when the days come in date order.
  Other inOrder;
  ExpectAllImported(Import({Program(0), Results(0), Program(kDay), results}, &inOrder.db));
  EXPECT_EQ(testing_db::TableContents(db(), pubdata::kBookTable),
            testing_db::TableContents(inOrder.db, pubdata::kBookTable));
}

TEST_F(PublicCaseTest, ARacerWhoseOnlyRaceOfADayWasCancelledJoinsTheMeetingOnTheNextWhateverTheOrder) {
  // A racer with one race on the day and one on the next at the same
  // venue, its first of the meeting (the programs print no earlier result):
  // the day's race is cancelled.
  const int jyo = JyoA();
  ProgramFile current = Days().at(kDay).program;
  const ProgramVenue& today = VenueOf(current, jyo);
  ProgramFile next = Days().at(kDay + 1).program;
  ProgramVenue& tomorrow = VenueOf(next, jyo);
  ASSERT_EQ(tomorrow.day, today.day + 1);
  auto racesOf = [](const ProgramVenue& v, int toban) {
    std::vector<int> races;
    for (const ProgramRace& r : v.races) {
      for (const pubdata::ProgramEntrant& e : r.entrants) {
        if (e.toban == toban) races.push_back(r.number);
      }
    }
    return races;
  };
  int toban = 0, cancelled = 0;
  for (const ProgramRace& r : today.races) {
    for (const pubdata::ProgramEntrant& e : r.entrants) {
      if (!toban && racesOf(today, e.toban).size() == 1 && !racesOf(tomorrow, e.toban).empty()) {
        toban = e.toban;
        cancelled = r.number;
      }
    }
  }
  ASSERT_NE(toban, 0);
  for (ProgramRace& r : tomorrow.races) {
    for (pubdata::ProgramEntrant& e : r.entrants) {
      if (e.toban == toban) e.konsetu = QByteArray(12, ' ');
    }
  }
  ResultFile k = Days().at(kDay).results;
  ResultVenue& v = VenueOf(k, jyo);
  v.cancelled = {cancelled};
  std::erase_if(v.races, [&](const ResultRace& r) { return r.number == cancelled; });
  const QString program = Program(kDay), nextProgram = Write(next), results = Write(k), nextResults = Results(kDay + 1);
  // The programs first, the results in a second run.
  ExpectAllImported(Import({program, nextProgram}));
  ExpectAllImported(Import({results, nextResults}));
  const QString sanka = u"SELECT 開催参加日 FROM Ｔ出走選手 WHERE 登録番号 = "_s + QString::number(toban) +
                        u" And レースＩＤ Between "_s + Ids(jyo, 1, 12, kDay + 1);
  EXPECT_EQ(Query(sanka).split(u';').first(), QString::number(tomorrow.day));
  // Each day's files together, in date order.
  Other together;
  ExpectAllImported(Import({program, results, nextProgram, nextResults}, &together.db));
  EXPECT_EQ(Query(sanka), testing_db::Query(together.db, sanka));
}

TEST_F(PublicCaseTest, AMeetingWhoseLastDayHeldIsCancelledAfterItsProgramLastsAsTheDaysItHolds) {
  // Two days of a meeting; the second day's results cancel it whole.
  const int jyo = JyoB();
  ResultFile nextK = Days().at(kDay + 1).results;
  ResultVenue& v = VenueOf(nextK, jyo);
  v.races.clear();
  v.cancelled = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  const QString program = Program(kDay), nextProgram = Program(kDay + 1), results = Results(kDay),
                nextResults = Write(nextK);
  // The programs first, the results in a second run.
  ExpectAllImported(Import({program, nextProgram}));
  ExpectAllImported(Import({results, nextResults}));
  const QString meetings = u"SELECT 開催ＩＤ, 場コード, 初日, 日数, 期間, 準優制 FROM Ｔ開催情報 ORDER BY 開催ＩＤ"_s;
  const QString first = Query(u"SELECT 初日 FROM Ｔ開催情報 WHERE 場コード = "_s + QString::number(jyo));
  EXPECT_EQ(Query(u"SELECT 期間 FROM Ｔ開催情報 WHERE 場コード = "_s + QString::number(jyo)),
            QString::number(static_cast<int>(Day()) - first.toInt() + 1));
  // Each day's files together, in date order.
  Other together;
  ExpectAllImported(Import({program, results, nextProgram, nextResults}, &together.db));
  EXPECT_EQ(Query(meetings), testing_db::Query(together.db, meetings));
}

TEST_F(PublicCaseTest, ADayCancelledAtEveryVenueHoldsNoRaceAndIsComplete) {
  ResultFile k = Days().at(kDay).results;
  for (ResultVenue& v : k.venues) {
    v.races.clear();
    v.cancelled = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  }
  ExpectAllImported(Import({Program(kDay), Write(k)}));
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ開催日"_s), u"0"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔレース"_s), u"0"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ開催情報"_s), u"0"_s);
  // Its results are all there: nothing is to be asked for again.
  EXPECT_EQ(Query(u"SELECT 競走成績内容 FROM Ｔ登録レース情報"_s), u"2"_s);
}

TEST_F(PublicCaseTest, APlaceholderStoresNothingAndALaterFileCompletesTheDay) {
  ResultFile k = Days().at(kDay).results;
  ResultVenue& v = VenueOf(k, JyoA());
  v = ResultVenue{};
  v.jyo = JyoA();
  v.placeholder = true;
  const pubdata::ImportSummary first = Import(FilesWith(k));
  ExpectAllImported(first);
  // The report says what the file gave and that the venue is still to come.
  const QString given = vt::FormatDate(Day(), u"yyyy/mm/dd"_s) + u" 競走成績 1場 "_s +
                        QString::number(VenueOf(k, JyoB()).races.size()) + u"レース"_s;
  const auto outcome = std::find_if(first.files.begin(), first.files.end(), [&](const pubdata::FileOutcome& o) {
    return o.text.startsWith(given);
  });
  ASSERT_NE(outcome, first.files.end());
  EXPECT_EQ(outcome->text, given + u"（ほかに 1場は競走成績の掲載前のため、まだ取り込めません）"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔレース WHERE 競走成績 = True And レースＩＤ Between "_s + Ids(JyoA(), 1, 12)),
            u"0"_s);
  EXPECT_EQ(Query(u"SELECT 競走成績内容 FROM Ｔ登録レース情報 WHERE 日付 = "_s + Date(Day())), u"0"_s);
  // The day's results without the placeholder: the same database as if
  // they had come at once.
  ExpectAllImported(Import({Results(kDay)}));
  EXPECT_EQ(Query(u"SELECT 競走成績内容 FROM Ｔ登録レース情報 WHERE 日付 = "_s + Date(Day())), u"2"_s);
  Other direct;
  Import(AllFiles(), &direct.db);
  ExpectSameContents(Contents(), vtgen::RaceDatabaseContents(direct.db));
}

TEST_F(PublicCaseTest, ResultsWithoutAProgramTakeTheClassAndRatesOfTheHandbookInForce) {
  Import(Handbooks());
  ExpectAllImported(Import({Results(kDay)}));
  const pubdata::HandbookFile book = Calendar().Handbook(2023, 2);  // in force before 1 July 2024
  ASSERT_LT(Day(), vt::ToSerial(2024, 7, 1));
  int checked = 0;
  for (const pubdata::HandbookRecord& r : book.records) {
    const QString row = Query(u"SELECT 級コード, 勝率, 前検体重, 当地勝率 FROM Ｔ出走選手 WHERE 登録番号 = "_s +
                              QString::number(r.toban) + u" And レースＩＤ Between "_s + Ids(JyoA(), 1, 12));
    if (row.isEmpty()) continue;
    EXPECT_EQ(row.section(u';', 0, 0),
              QString::number(r.kyu) + u'|' + QString::number(r.winRate) + u"|null|null"_s);
    ++checked;
  }
  EXPECT_GT(checked, 10);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔレース WHERE 電話投票締切時刻 Is Not Null"_s), u"0"_s);
  EXPECT_EQ(Query(u"SELECT 番組表内容, 競走成績内容 FROM Ｔ登録レース情報"_s), u"0|2"_s);
}

TEST_F(PublicCaseTest, OldLayoutsAndTextsGiveTheSameDatabaseAsArchives) {
  Import(AllFiles());
  const QString archives = Contents();
  Other texts;
  QStringList files;
  for (const auto& [year, ki] : Calendar().Terms()) {
    files << vtgen::WritePublicHandbook(NewFolder(), year, ki, Calendar().Handbook(year, ki),
                                        vtgen::PublicForm::Text);
  }
  for (size_t i = 0; i < Days().size(); ++i) {
    // The 2005 layouts with LF line ends, as unpacked copies found in public.
    vtgen::PublicTextStyle style;
    style.layout2005 = i % 2 == 0;
    style.lf = true;
    files << Write(Days()[i].program, vtgen::PublicForm::Text, style);
    files << Write(Days()[i].results, vtgen::PublicForm::Text, style);
  }
  ExpectAllImported(Import(files, &texts.db));
  ExpectSameContents(vtgen::RaceDatabaseContents(texts.db), archives);
}

TEST_F(PublicCaseTest, AHandbookOf410BytesHasNoBirthplace) {
  pubdata::HandbookFile book = Calendar().Handbook(2024, 1);
  book.recordLength = 410;
  for (pubdata::HandbookRecord& r : book.records) r.birthplace.clear();
  ExpectAllImported(Import({vtgen::WritePublicHandbook(NewFolder(), 2024, 1, book)}));
  const pubdata::HandbookRecord& r = book.records.front();
  EXPECT_EQ(Query(u"SELECT 住所コード, 支部コード, 性別コード, 更新年, 更新期 FROM Ｔ選手情報 WHERE 登録番号 = "_s +
                  QString::number(r.toban)),
            u"null|"_s + QString::number(pubdata::KenCodeOf(r.shibu)) + u'|' + QString::number(r.sex) + u"|2024|1"_s);
}

TEST_F(PublicCaseTest, AHandbookUpdatesAProfileOnlyOverAnEqualOrOlderTerm) {
  pubdata::HandbookFile newer = Calendar().Handbook(2024, 1);
  pubdata::HandbookFile older = Calendar().Handbook(2023, 2);
  ASSERT_FALSE(newer.records.empty());
  const int toban = newer.records.front().toban;
  for (pubdata::HandbookRecord& r : older.records) {
    if (r.toban == toban) r.height = 150;
  }
  for (pubdata::HandbookRecord& r : newer.records) {
    if (r.toban == toban) r.height = 171;
  }
  Import({vtgen::WritePublicHandbook(NewFolder(), 2024, 1, newer)});
  Import({vtgen::WritePublicHandbook(NewFolder(), 2023, 2, older)});
  const QString racer = u" WHERE 登録番号 = "_s + QString::number(toban);
  EXPECT_EQ(Query(u"SELECT 身長, 更新年, 更新期 FROM Ｔ選手情報"_s + racer), u"171|2024|1"_s);
  EXPECT_EQ(Query(u"SELECT 年, 期 FROM Ｔ期別成績"_s + racer + u" ORDER BY 年, 期"_s), u"2023|2;2024|1"_s);
  // The same term again replaces it.
  for (pubdata::HandbookRecord& r : newer.records) {
    if (r.toban == toban) r.height = 172;
  }
  Import({vtgen::WritePublicHandbook(NewFolder(), 2024, 1, newer)});
  EXPECT_EQ(Query(u"SELECT 身長 FROM Ｔ選手情報"_s + racer), u"172"_s);
}

TEST_F(PublicCaseTest, AReissuedProgramKeepsTheResultsTheUsersInputAndMarks) {
  Import(Handbooks());
  ExpectAllImported(Import({Program(kDay)}));
  const qint32 id = RaceID(JyoA(), 2);
  const QString entrant = u" WHERE レースＩＤ = "_s + QString::number(id) + u" And 艇番 = 3"_s;
  db().Execute(u"UPDATE Ｔ出走選手 SET 体重 = 521, 体重調整 = 5, チルト = -5, プロペラ = 1, ピストン = 1, Ｓ展示コース = 2"_s +
               entrant);
  db().Execute(u"UPDATE Ｔレース SET Ｓ展示入力 = True WHERE レースＩＤ = "_s + QString::number(id));
  const QString toban = Query(u"SELECT 登録番号 FROM Ｔ出走選手"_s + entrant);
  db().Execute(u"UPDATE Ｔ選手情報 SET マーク = 3, メモ = 'よく伸びる' WHERE 登録番号 = "_s + toban);

  // The program re-issued at midday: another weight at the inspection.
  ProgramFile reissued = Days().at(kDay).program;
  for (pubdata::ProgramVenue& v : reissued.venues) {
    for (ProgramRace& r : v.races) {
      if (v.jyo == JyoA() && r.number == 2) r.entrants[2].weight += 1;
    }
  }
  ExpectAllImported(Import({Write(reissued)}));
  ExpectAllImported(Import({Results(kDay)}));
  // And the first program again, after the results.
  ExpectAllImported(Import({Program(kDay)}));
  const QString kept = u"SELECT 体重, 体重調整, チルト, プロペラ, ピストン, Ｓ展示コース FROM Ｔ出走選手"_s + entrant;
  EXPECT_EQ(Query(kept), u"521|5|-5|1|1|2"_s);
  EXPECT_EQ(Query(u"SELECT Ｓ展示入力, 競走成績 FROM Ｔレース WHERE レースＩＤ = "_s + QString::number(id)), u"-1|-1"_s);
  EXPECT_EQ(Query(u"SELECT マーク, メモ FROM Ｔ選手情報 WHERE 登録番号 = "_s + toban), u"3|よく伸びる"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ出走選手 WHERE 着順 Is Not Null And レースＩＤ = "_s + QString::number(id)),
            u"6"_s);
}

TEST_F(PublicCaseTest, ADayHeldFromTheVendorsFilesIsLeftAlone) {
  db().Execute(u"INSERT INTO Ｔ登録レース情報 (日付, チェックコード, 版, 番組表内容, 競走成績内容) VALUES ("_s + Date(Day()) +
               u", 1, 3, 2, 2)"_s);
  const pubdata::ImportSummary s = Import({Program(kDay), Results(kDay)});
  for (const FileOutcome& f : s.files) {
    EXPECT_EQ(f.result, FileOutcome::Result::Skipped);
    EXPECT_TRUE(f.text.contains(u"業者"_s)) << f.text.toStdString();
  }
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔレース"_s), u"0"_s);
  EXPECT_EQ(Query(u"SELECT 版 FROM Ｔ登録レース情報"_s), u"3"_s);
}

// A day held from the vendor's files between the days an import writes (a
// day the run skips, or one whose public files it is given and leaves alone)
// still holds races: the figures of the days after it count them as a run
// over every day counts them.
TEST_F(PublicCaseTest, ADayHeldFromTheVendorsFilesCountsForTheDaysAfterIt) {
  ASSERT_GE(Days().size(), 3u);
  const QStringList files = AllFiles();
  ExpectAllImported(Import(files));
  // The second day as the vendor's files leave it: its races without a
  // record of public files.
  db().Execute(u"DELETE FROM "_s + pubdata::kBookTable + u" WHERE 日付 = "_s + Date(Day()));
  ASSERT_NE(Query(u"SELECT Count(*) FROM Ｔ出走選手 WHERE レースＩＤ Between "_s + Ids(JyoA(), 1, 12)),
            u"0"_s);
  const QString held = Contents();
  // The later days depend on its races.
  ASSERT_NE(Query(u"SELECT Count(*) FROM Ｔ出走選手 WHERE レースＩＤ > "_s +
                  QString::number(RaceID(JyoB(), 12)) + u" And 今節出走回数 > 0"_s),
            u"0"_s);

  // The first day again: the days after it are written again, the
  // vendor's day between them read, not written.
  ExpectAllImported(Import({Program(0), Results(0)}));
  ExpectSameContents(Contents(), held);
  // Every day's files: the vendor's day is left alone, and read.
  const pubdata::ImportSummary s = Import(files);
  for (const FileOutcome& f : s.files) {
    const bool vendorDay = f.path == Program(kDay) || f.path == Results(kDay);
    EXPECT_EQ(f.result, vendorDay ? FileOutcome::Result::Skipped : FileOutcome::Result::Imported)
        << f.path.toStdString();
  }
  ExpectSameContents(Contents(), held);
}

TEST_F(PublicCaseTest, AHandbookLeavesATermHeldFromTheVendorsRacerFileAsItWas) {
  // The vendor's racer file of the term: its rows carry what a handbook
  // lacks (the winning techniques, 記念優勝回数) and the vendor's edition.
  vtx::SenshuFile vendor = vtgen::VendorData(42).RacerFile(2024, 1);
  vendor.records.resize(4);
  vendor.header.RecordCount = 4;
  const QString name = vtgen::RacerFileName(2024, 1);
  RecordingImportHost host(name + u".vtd"_s);
  basImport::ImportSenshuFile(db(), Deliver(name, vtgen::EncodeSenshuFile(vendor)), host);
  ASSERT_EQ(Query(u"SELECT 版 FROM Ｔ登録選手情報 WHERE 年 = 2024 And 期 = 1"_s), u"1"_s);
  // The public handbook of the same term, about the same racers.
  pubdata::HandbookFile book = Calendar().Handbook(2024, 1);
  ASSERT_GE(book.records.size(), vendor.records.size());
  book.records.resize(vendor.records.size());
  for (size_t i = 0; i < book.records.size(); ++i) book.records[i].toban = vendor.records[i].登録番号;
  const auto rows = [this]() -> QString {
    return Query(u"SELECT * FROM Ｔ期別成績 ORDER BY 登録番号"_s) + u"\n"_s +
           Query(u"SELECT * FROM Ｔ選手情報 ORDER BY 登録番号"_s) + u"\n"_s +
           Query(u"SELECT * FROM Ｔ登録選手情報"_s);
  };
  const QString before = rows();

  const pubdata::ImportSummary s = Import({vtgen::WritePublicHandbook(Folder(), 2024, 1, book)});
  ASSERT_EQ(s.files.size(), 1u);
  EXPECT_EQ(s.files[0].result, FileOutcome::Result::Skipped);
  EXPECT_TRUE(s.files[0].text.contains(u"業者"_s)) << s.files[0].text.toStdString();
  EXPECT_EQ(s.racers, 0);
  EXPECT_EQ(rows(), before);

  // The handbook of a term the vendor did not give still goes in.
  ExpectAllImported(Import({vtgen::WritePublicHandbook(Folder(), 2023, 2, Calendar().Handbook(2023, 2))}));
  EXPECT_EQ(Query(u"SELECT 版 FROM Ｔ登録選手情報 WHERE 年 = 2023 And 期 = 2"_s), u"0"_s);
}

TEST_F(PublicCaseTest, ACancelledImportLeavesEveryDayWholeOrAbsent) {
  const QStringList files = AllFiles();
  vtgen::SilentPublicProgress progress(5);  // the handbooks, then three days
  pubdata::PublicImporter importer(db(), progress);
  importer.Import(files);
  const pubdata::ImportSummary& s = importer.Summary();
  EXPECT_TRUE(s.cancelled);
  EXPECT_EQ(s.days, 2);
  for (size_t i = 0; i < Days().size(); ++i) {
    int races = 0;
    for (const ResultVenue& v : Days()[i].results.venues) races += static_cast<int>(v.races.size());
    const QString held = Query(u"SELECT Count(*) FROM Ｔレース WHERE 競走成績 = True And 日付 = "_s + Date(Day(i)));
    EXPECT_EQ(held, QString::number(i < 2 ? races : 0)) << "day " << i;
  }
  int skipped = 0;
  for (const FileOutcome& f : s.files) skipped += f.result == FileOutcome::Result::Skipped ? 1 : 0;
  EXPECT_EQ(skipped, 2 * (static_cast<int>(Days().size()) - 2));
  // Importing them again completes the rest.
  ExpectAllImported(Import(files));
  Other whole;
  Import(files, &whole.db);
  ExpectSameContents(Contents(), vtgen::RaceDatabaseContents(whole.db));
}

}  // namespace
