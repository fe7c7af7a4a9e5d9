// The grade the public import gives a meeting from its title, and a race of
// a combined meeting from its name: every title of the real months and the
// year-end combined meetings, as a racing follower grades them; and the
// grades stored for a day of the two combined meetings.
#include "meetinggrades.h"

#include <gtest/gtest.h>

#include <QString>
#include <map>
#include <ostream>
#include <vector>

#include "pubdata/pubbuild.h"
#include "publicimport_fixture.h"

namespace {

using namespace testing_public;

struct TitleCase {
  QString title;
  int grade;
};
void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.title.toStdString() << " → " << c.grade; }

std::vector<TitleCase> Cases(const std::vector<pubgrades::GradeTitles>& table) {
  std::vector<TitleCase> cases;
  for (const pubgrades::GradeTitles& g : table) {
    for (const char16_t* t : g.titles) cases.push_back({QString::fromUtf16(t), g.grade});
  }
  return cases;
}

class TitleGradeTest : public testing::TestWithParam<TitleCase> {};

TEST_P(TitleGradeTest, TheTitleGivesTheMeetingsGrade) {
  EXPECT_EQ(pubdata::GradeOfTitle(GetParam().title), GetParam().grade);
}

INSTANTIATE_TEST_SUITE_P(RealMonths, TitleGradeTest, testing::ValuesIn(Cases(pubgrades::RealTitles())));
INSTANTIATE_TEST_SUITE_P(Others, TitleGradeTest, testing::ValuesIn(Cases(pubgrades::OtherTitles())));

// A meeting whose grade changed over the years takes that of the year it is
// held in; a title without its year, the grade it has now.
struct YearCase {
  const char16_t* title;
  int year;
  int grade;
};
void PrintTo(const YearCase& c, std::ostream* os) {
  *os << QString::fromUtf16(c.title).toStdString() << " " << c.year << " → " << c.grade;
}

class YearGradeTest : public testing::TestWithParam<YearCase> {};

TEST_P(YearGradeTest, TheGradeIsThatOfTheYearTheMeetingIsHeldIn) {
  EXPECT_EQ(pubdata::GradeOfTitle(QString::fromUtf16(GetParam().title), GetParam().year), GetParam().grade);
}

INSTANTIATE_TEST_SUITE_P(Cases, YearGradeTest,
                         testing::Values(YearCase{u"第１回レディースオールスター", 2017, 3},
                                         YearCase{u"第６回レディースオールスター", 2022, 3},
                                         YearCase{u"第７回レディースオールスター", 2023, 2},
                                         YearCase{u"第８回レディースオールスター", 2024, 2},
                                         YearCase{u"第８回レディースオールスター", 0, 2},
                                         YearCase{u"第６回全国ボートレース甲子園", 2024, 3},
                                         YearCase{u"児島キングカップ開設７２周年記念競走", 2024, 2}));

// A race of a combined meeting: the race names as the programmes print
// them (six characters: "ＧＰトライアル" comes as "ＧＰトライア").
struct RaceCase {
  const char16_t* title;
  const char16_t* race;
  int grade;
};
void PrintTo(const RaceCase& c, std::ostream* os) {
  *os << QString::fromUtf16(c.title).toStdString() << " " << QString::fromUtf16(c.race).toStdString();
}

class RaceGradeTest : public testing::TestWithParam<RaceCase> {};

TEST_P(RaceGradeTest, ARaceTakesTheGradeOfThePartItIsRunIn) {
  EXPECT_EQ(pubdata::GradeOfRace(QString::fromUtf16(GetParam().title), QString::fromUtf16(GetParam().race)),
            GetParam().grade);
}

constexpr const char16_t* kGp = u"第３９回グランプリ／グランプリシリーズ";
constexpr const char16_t* kQc = u"第１３回クイーンズクライマックス／Ｇ３ＱＣシリーズ";
constexpr const char16_t* kCc = u"第２７回チャレンジカップ／第１１回レディースチャレンジカップ";
// The Queens Climax as the files title it at the year's end (a title line
// holds 25 characters), its races
// named トライアル and 賞金女王決定 without the meeting's abbreviation.
constexpr const char16_t* kQcLong = u"第１２回クイーンズクライマックス／ＧⅢＱＣシリーズ";
constexpr const char16_t* kQcSeries = u"ＧⅢクイーンズクライマックスシリーズ";

INSTANTIATE_TEST_SUITE_P(
    Cases, RaceGradeTest,
    testing::Values(
        // The Grand Prix's series is run as part of the premier meeting.
        RaceCase{kGp, u"ＧＰトライア", 1}, RaceCase{kGp, u"グランプリ", 1}, RaceCase{kGp, u"ＧＰ優勝戦", 1},
        RaceCase{kGp, u"予選", 1}, RaceCase{kGp, u"ＧＰシリーズ", 1},
        // The Queens Climax's races are ＧⅠ, its series' ＧⅢ.
        RaceCase{kQc, u"ＱＣトライア", 2}, RaceCase{kQc, u"クイーンズク", 2}, RaceCase{kQc, u"ＱＣ優勝戦", 2},
        RaceCase{kQc, u"予選", 4}, RaceCase{kQc, u"準優勝戦", 4}, RaceCase{kQc, u"優勝戦", 4},
        RaceCase{kQc, u"ＱＣシリーズ", 4}, RaceCase{kQc, u"トライアル", 2}, RaceCase{kQc, u"賞金女王決定", 2},
        RaceCase{kQcLong, u"トライアル", 2}, RaceCase{kQcLong, u"トライアル２", 2},
        RaceCase{kQcLong, u"賞金女王決定", 2}, RaceCase{kQcLong, u"予選", 4}, RaceCase{kQcLong, u"一般", 4},
        RaceCase{kQcLong, u"準優勝戦", 4}, RaceCase{kQcLong, u"シリーズ優勝", 4},
        // A series titled alone still runs its premier's races.
        RaceCase{kQcSeries, u"賞金女王決定", 2}, RaceCase{kQcSeries, u"予選", 4},
        RaceCase{kGp, u"トライアル", 1},
        // Two meetings side by side without a series: a race that does not
        // name the companion is the main meeting's.
        RaceCase{kCc, u"予選", 1}, RaceCase{kCc, u"ＬＣ予選", 3}, RaceCase{kCc, u"レディース", 3},
        // A meeting of one part: every race its grade, whatever its name.
        RaceCase{u"第５１回ボートレースオールスター", u"予選", 1},
        RaceCase{u"オールレディース　マクール杯", u"ＧＰ予選", 4},
        RaceCase{u"ＢＯＡＴＢｏｙカップ", u"ＱＣトライア", 5}));

// A generated day imported from its programme and results with the titles
// and race names of two meetings: each meeting its main grade, each race its
// own.
struct VenueCase {
  const char16_t* title;
  std::map<int, QString> names;  // race number → name
  int grade;                     // the meeting's
  const char16_t* races;         // 競走番号|Ｒグレードコード of races 9 to 12
};
struct DayCase {
  VenueCase venues[2];
};
void PrintTo(const DayCase& c, std::ostream* os) {
  *os << QString::fromUtf16(c.venues[0].title).toStdString() << " + "
      << QString::fromUtf16(c.venues[1].title).toStdString();
}

class GeneratedDayTest : public PublicImportTest, public testing::WithParamInterface<DayCase> {};

TEST_P(GeneratedDayTest, TheMeetingTakesItsMainGradeAndEachRaceItsOwn) {
  pubdata::ProgramFile b = Days().at(0).program;
  pubdata::ResultFile k = Days().at(0).results;
  ASSERT_GE(b.venues.size(), 2u);
  int jyo[2] = {};
  for (size_t v = 0; v < 2; ++v) {
    const VenueCase& c = GetParam().venues[v];
    pubdata::ProgramVenue& pv = b.venues[v];
    jyo[v] = pv.jyo;
    pv.title = QString::fromUtf16(c.title);
    for (pubdata::ProgramRace& r : pv.races) {
      if (c.names.contains(r.number)) r.name = c.names.at(r.number);
    }
    for (pubdata::ResultVenue& rv : k.venues) {
      if (rv.jyo != pv.jyo) continue;
      rv.title = pv.title;
      for (pubdata::ResultRace& r : rv.races) {
        if (c.names.contains(r.number)) r.name = c.names.at(r.number);
      }
    }
  }
  QStringList files = Handbooks();
  files << Write(b) << Write(k);
  ExpectAllImported(Import(files));

  for (size_t v = 0; v < 2; ++v) {
    const VenueCase& c = GetParam().venues[v];
    const qint64 first = static_cast<qint64>(Days().at(0).date) * 10000 + jyo[v] * 100;
    EXPECT_EQ(
        Query(u"SELECT 開催名, グレードコード FROM Ｔ開催情報 WHERE 場コード = "_s + QString::number(jyo[v])),
        QString::fromUtf16(c.title) + u"|"_s + QString::number(c.grade));
    EXPECT_EQ(Query(u"SELECT 競走番号, Ｒグレードコード FROM Ｔレース WHERE レースＩＤ Between "_s +
                    QString::number(first + 9) + u" And "_s + QString::number(first + 12) +
                    u" ORDER BY 競走番号"_s),
              QString::fromUtf16(c.races))
        << QString::fromUtf16(c.title).toStdString();
  }
}

// The Challenge Cup and the ladies' cup beside it race under one title and
// race names that do not say whose a race is: a race of six women known
// from the handbooks is the ladies' ＧⅡ; without the handbooks every race
// takes the main meeting's grade.
constexpr const char16_t* kCcLadies = u"第２７回チャレンジカップ／Ｇ２レディースＣＣ";

TEST(WomensGradeTest, OnlyAWomensMeetingBesideAMainOpenToAllHasOne) {
  EXPECT_EQ(pubdata::WomensGradeOfTitle(QString::fromUtf16(kCcLadies)), 3);
  EXPECT_EQ(pubdata::WomensGradeOfTitle(QString::fromUtf16(kCc)), 3);
  // The main meeting itself of women, one meeting, or no women's part.
  EXPECT_EQ(pubdata::WomensGradeOfTitle(QString::fromUtf16(kQc)), 0);
  EXPECT_EQ(pubdata::WomensGradeOfTitle(QString::fromUtf16(kQcLong)), 0);
  EXPECT_EQ(pubdata::WomensGradeOfTitle(QString::fromUtf16(kGp)), 0);
  EXPECT_EQ(pubdata::WomensGradeOfTitle(u"第８回レディースオールスター"_s), 0);
  EXPECT_EQ(pubdata::GradeOfTitle(QString::fromUtf16(kCcLadies)), 1);
  // A race that names the ladies' cup is its by its name.
  EXPECT_EQ(pubdata::GradeOfRace(QString::fromUtf16(kCcLadies), u"ＬＣ予選"_s), 3);
  EXPECT_EQ(pubdata::GradeOfRace(QString::fromUtf16(kCcLadies), u"予選"_s), 1);
}

class WomensRacesTest : public PublicImportTest, public testing::WithParamInterface<bool> {};

TEST_P(WomensRacesTest, ARaceOfWomenIsTheLadiesMeetingsWhenTheHandbookIsHeld) {
  const bool handbook = GetParam();
  // The handbooks' racers: six women, six men.
  ExpectAllImported(Import(Handbooks()));
  std::vector<int> women, men;
  for (const QString& row :
       Query(u"SELECT 登録番号, 性別コード FROM Ｔ選手情報 ORDER BY 登録番号"_s).split(u';')) {
    const QStringList f = row.split(u'|');
    if (f.size() != 2) continue;
    std::vector<int>& into = f[1] == u"2"_s ? women : men;
    if (into.size() < 6) into.push_back(f[0].toInt());
  }
  ASSERT_EQ(women.size(), 6u);
  ASSERT_EQ(men.size(), 6u);

  pubdata::ProgramFile b = Days().at(0).program;
  pubdata::ResultFile k = Days().at(0).results;
  pubdata::ProgramVenue& pv = b.venues.at(0);
  pv.title = QString::fromUtf16(kCcLadies);
  // Race 1 of women only, race 2 of men and women, race 3 of men only; all
  // named 予選.
  const auto rider = [&](int race, size_t boat) {
    return race == 1 ? women[boat] : race == 3 ? men[boat] : boat < 3 ? women[boat] : men[boat];
  };
  for (pubdata::ProgramRace& r : pv.races) {
    r.name = u"予選"_s;
    if (r.number > 3) continue;
    for (size_t i = 0; i < 6; ++i) r.entrants[i].toban = rider(r.number, i);
  }
  for (pubdata::ResultVenue& rv : k.venues) {
    if (rv.jyo != pv.jyo) continue;
    rv.title = pv.title;
    for (pubdata::ResultRace& r : rv.races) {
      r.name = u"予選"_s;
      if (r.number > 3) continue;
      for (pubdata::ResultEntrant& e : r.entrants)
        e.toban = rider(r.number, static_cast<size_t>(e.teiban - 1));
    }
  }
  // Without the handbooks: into a database that holds none.
  Other other;
  vt::Database& target = handbook ? db() : other.db;
  ExpectAllImported(Import({Write(b), Write(k)}, &target));
  const qint64 first = static_cast<qint64>(Days().at(0).date) * 10000 + pv.jyo * 100;
  EXPECT_EQ(testing_db::Query(target, u"SELECT グレードコード FROM Ｔ開催情報 WHERE 場コード = "_s +
                                          QString::number(pv.jyo)),
            u"1"_s);
  EXPECT_EQ(testing_db::Query(target,
                              u"SELECT 競走番号, Ｒグレードコード FROM Ｔレース WHERE レースＩＤ Between "_s +
                                  QString::number(first + 1) + u" And "_s + QString::number(first + 4) +
                                  u" ORDER BY 競走番号"_s),
            handbook ? u"1|3;2|1;3|1;4|1"_s : u"1|1;2|1;3|1;4|1"_s);
}

INSTANTIATE_TEST_SUITE_P(Handbook, WomensRacesTest, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) {
                           return i.param ? std::string("WithTheHandbook") : std::string("WithoutIt");
                         });

INSTANTIATE_TEST_SUITE_P(
    Titles, GeneratedDayTest,
    testing::Values(
        // The two combined meetings of the year's end.
        DayCase{
            {{kGp, {{10, u"予選"_s}, {11, u"ＧＰ"_s}, {12, u"ＧＰトライア"_s}}, 1, u"9|1;10|1;11|1;12|1"},
             {kQc, {{10, u"予選"_s}, {11, u"ＱＣ"_s}, {12, u"ＱＣトライア"_s}}, 2, u"9|4;10|4;11|2;12|2"}}},
        // The Queens Climax whose races do not name it, the final included;
        // an organiser's anniversary at a venue.
        DayCase{{{kQcLong,
                  {{10, u"予選"_s}, {11, u"トライアル"_s}, {12, u"賞金女王決定"_s}},
                  2,
                  u"9|4;10|4;11|2;12|2"},
                 {u"松茂町ほか２町競艇事業組合開設５６周年記念競走", {}, 5, u"9|5;10|5;11|5;12|5"}}},
        // ＧⅡ meetings whose name is not at the head of their title.
        DayCase{{{u"第６回全国ボートレース甲子園", {}, 3, u"9|3;10|3;11|3;12|3"},
                 {u"第６８回結核予防事業協賛　秩父宮妃記念杯", {}, 3, u"9|3;10|3;11|3;12|3"}}}));

}  // namespace
