// Racers whom no handbook names yet: each one who raced has a row in
// Ｔ選手情報 with the name the day's files print, however the files come (in
// one run or several, the program or the results first, the days in any
// order), and the rows are the same whichever way they came.
#include <gtest/gtest.h>

#include "publicimport_fixture.h"
#include "publicshapes.h"

namespace {

using namespace testing_public;

// The racers who raced and have no row with a name.
QString Unnamed(vt::Database& db) {
  return testing_db::Query(db, u"SELECT DISTINCT Ｔ出走選手.登録番号 FROM Ｔ出走選手 LEFT JOIN Ｔ選手情報 ON "
                               u"Ｔ出走選手.登録番号 = Ｔ選手情報.登録番号 WHERE Ｔ選手情報.名前 Is Null Or "
                               u"Ｔ選手情報.名前 = '' ORDER BY Ｔ出走選手.登録番号"_s);
}

QString RacerRows(vt::Database& db) { return testing_db::TableContents(db, u"Ｔ選手情報"_s); }

// One day at one venue: the same six racers in its two races.
struct OneDayCase {
  const char* name;
  std::vector<const char*> runs;  // the files of each run: "B", "K" or "BK"
  const char* firstName;          // boat 1's racer's name in the end
};

void PrintTo(const OneDayCase& c, std::ostream* os) { *os << c.name; }

const OneDayCase kOneDay[] = {
    {"AtOnce", {"BK"}, "甲山　一郎"},
    {"ProgramThenResults", {"B", "K"}, "甲山　一郎"},
    {"ResultsThenProgram", {"K", "B"}, "甲山　一郎"},
    {"ProgramAlone", {"B"}, "甲山一郎"},
    {"ResultsAlone", {"K"}, "甲山　一郎"},
};

class RacerOneDayTest : public PublicImportTest, public testing::WithParamInterface<OneDayCase> {};

TEST_P(RacerOneDayTest, EveryRacerWithTwoRacesHasANamedRow) {
  using namespace pubshapes;
  const OneDayCase& c = GetParam();
  const QString b = Write(BFile({BVenue(24, 2)}));
  const QString k = Write(KFile({KVenue(24, {PlainRace(1), PlainRace(2)})}));
  for (size_t run = 0; run < c.runs.size(); ++run) {
    QStringList files;
    for (const char* f = c.runs[run]; *f; ++f) files << (*f == 'B' ? b : k);
    const pubdata::ImportSummary s = Import(files);
    ExpectAllImported(s);
    // The first run makes the six rows, and says so.
    if (run == 0) {
      EXPECT_EQ(s.racers, 6);
    }
  }
  EXPECT_EQ(Unnamed(db()), QString());
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ選手情報"_s), u"6"_s);
  EXPECT_EQ(Query(u"SELECT 名前 FROM Ｔ選手情報 WHERE 登録番号 = 4101"_s), QString::fromUtf8(c.firstName));

  // With both files, the rows are those of both at once.
  if (c.runs.size() > 1) {
    Other once;
    Import({b, k}, &once.db);
    EXPECT_EQ(RacerRows(db()), RacerRows(once.db));
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, RacerOneDayTest, testing::ValuesIn(kOneDay),
                         [](const testing::TestParamInfo<OneDayCase>& i) { return std::string(i.param.name); });

// The generated days without a handbook, in several runs and orders.
class RacerDaysTest : public PublicImportTest {
 protected:
  QString AtOnce() {
    Other once;
    QStringList files;
    for (size_t i = 0; i < Days().size(); ++i) files << Program(i) << Results(i);
    ExpectAllImported(Import(files, &once.db));
    EXPECT_EQ(Unnamed(once.db), QString());
    return RacerRows(once.db);
  }
};

TEST_F(RacerDaysTest, EachDayInARunOfItsOwnGivesTheRowsOfOneRun) {
  const QString once = AtOnce();
  ASSERT_NE(once, QString());

  // Day by day, the program and the results in runs of their own.
  for (size_t i = 0; i < Days().size(); ++i) {
    ExpectAllImported(Import({Program(i)}));
    ExpectAllImported(Import({Results(i)}));
  }
  EXPECT_EQ(Unnamed(db()), QString());
  ExpectSameContents(RacerRows(db()), once);

  // The latest day first, its results before its program.
  Other backwards;
  for (size_t i = Days().size(); i-- > 0;) {
    ExpectAllImported(Import({Results(i)}, &backwards.db));
    ExpectAllImported(Import({Program(i)}, &backwards.db));
  }
  EXPECT_EQ(Unnamed(backwards.db), QString());
  ExpectSameContents(RacerRows(backwards.db), once);
}

// A day built again from what it holds cannot name a racer who has no row
// (a database an earlier version left so): it makes no row without a name,
// and the day's files give the row again.
TEST_F(PublicImportTest, ADayBuiltAgainMakesNoRowWithoutAName) {
  using namespace pubshapes;
  // Two days, other racers on the second.
  const pubdata::ResultFile first = KFile({KVenue(24, {PlainRace(1)})});
  pubdata::ResultVenue v = KVenue(24, {PlainRace(1)});
  v.date = Day() + 1;
  for (pubdata::ResultEntrant& e : v.races.front().entrants) e.toban += 10;
  const pubdata::ResultFile second = KFile({v}, Day() + 1);
  const QString k1 = Write(first), k2 = Write(second);
  ExpectAllImported(Import({k1, k2}));
  const QString name = Query(u"SELECT 名前 FROM Ｔ選手情報 WHERE 登録番号 = 4111"_s);
  ASSERT_EQ(name, u"甲山　一郎"_s);
  db().Execute(u"DELETE FROM Ｔ選手情報 WHERE 登録番号 = 4111"_s);

  // The first day again: the second is built again from its rows.
  ExpectAllImported(Import({k1}));
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ選手情報 WHERE 名前 Is Null Or 名前 = ''"_s), u"0"_s);

  ExpectAllImported(Import({k2}));
  EXPECT_EQ(Query(u"SELECT 名前 FROM Ｔ選手情報 WHERE 登録番号 = 4111"_s), name);
  EXPECT_EQ(Unnamed(db()), QString());
}

// A racer renamed between two days (a marriage): the later day's name
// stands, whichever day came first and in however many runs.
struct RenameCase {
  const char* name;
  std::vector<std::vector<int>> runs;  // the days (0, 1) of each run
};
void PrintTo(const RenameCase& c, std::ostream* os) { *os << c.name; }

const RenameCase kRenames[] = {
    {"OneRun", {{0, 1}}},
    {"InDateOrder", {{0}, {1}}},
    {"LaterDayFirst", {{1}, {0}}},
    {"LaterDayFirstInOneRun", {{1, 0}}},
};

class RacerRenameTest : public PublicImportTest, public testing::WithParamInterface<RenameCase> {};

TEST_P(RacerRenameTest, TheLaterDaysNameStands) {
  using namespace pubshapes;
  const pubdata::ResultFile first = KFile({KVenue(24, {PlainRace(1)})});
  pubdata::ResultVenue v = KVenue(24, {PlainRace(1)});
  v.date = Day() + 1;
  v.races.front().entrants.front().name = u"乙川　一郎"_s;
  const pubdata::ResultFile second = KFile({v}, Day() + 1);
  const QString files[2] = {Write(first), Write(second)};
  ASSERT_EQ(first.venues.front().races.front().entrants.front().toban,
            second.venues.front().races.front().entrants.front().toban);
  const int toban = first.venues.front().races.front().entrants.front().toban;
  ASSERT_NE(first.venues.front().races.front().entrants.front().name, u"乙川　一郎"_s);

  for (const std::vector<int>& run : GetParam().runs) {
    QStringList names;
    for (int d : run) names << files[d];
    ExpectAllImported(Import(names));
  }
  EXPECT_EQ(Query(u"SELECT 名前 FROM Ｔ選手情報 WHERE 登録番号 = "_s + QString::number(toban)), u"乙川　一郎"_s);
}

INSTANTIATE_TEST_SUITE_P(Orders, RacerRenameTest, testing::ValuesIn(kRenames),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
