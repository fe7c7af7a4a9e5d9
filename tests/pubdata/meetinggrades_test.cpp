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

INSTANTIATE_TEST_SUITE_P(
    Cases, RaceGradeTest,
    testing::Values(
        // The Grand Prix's series is run as part of the premier meeting.
        RaceCase{kGp, u"ＧＰトライア", 1}, RaceCase{kGp, u"グランプリ", 1}, RaceCase{kGp, u"ＧＰ優勝戦", 1},
        RaceCase{kGp, u"予選", 1}, RaceCase{kGp, u"ＧＰシリーズ", 1},
        // The Queens Climax's races are ＧⅠ, its series' ＧⅢ.
        RaceCase{kQc, u"ＱＣトライア", 2}, RaceCase{kQc, u"クイーンズク", 2}, RaceCase{kQc, u"ＱＣ優勝戦", 2},
        RaceCase{kQc, u"予選", 4}, RaceCase{kQc, u"準優勝戦", 4}, RaceCase{kQc, u"優勝戦", 4},
        RaceCase{kQc, u"ＱＣシリーズ", 4},
        // Two meetings side by side without a series: a race that does not
        // name the companion is the main meeting's.
        RaceCase{kCc, u"予選", 1}, RaceCase{kCc, u"ＬＣ予選", 3}, RaceCase{kCc, u"レディース", 3},
        // A meeting of one part: every race its grade, whatever its name.
        RaceCase{u"第５１回ボートレースオールスター", u"予選", 1},
        RaceCase{u"オールレディース　マクール杯", u"ＧＰ予選", 4},
        RaceCase{u"ＢＯＡＴＢｏｙカップ", u"ＱＣトライア", 5}));

// A day of the two combined meetings, imported from its programme and
// results: each meeting its main grade, each race its own.
class CombinedDayTest : public PublicImportTest {};

TEST_F(CombinedDayTest, TheMeetingTakesItsMainGradeAndEachRaceItsOwn) {
  pubdata::ProgramFile b = Days().at(0).program;
  pubdata::ResultFile k = Days().at(0).results;
  ASSERT_GE(b.venues.size(), 2u);
  struct Venue {
    QString title;
    std::map<int, QString> names;  // race number → name
  };
  const Venue venues[2] = {
      {QString::fromUtf16(kGp), {{10, u"予選"_s}, {11, u"ＧＰ"_s}, {12, u"ＧＰトライア"_s}}},
      {QString::fromUtf16(kQc), {{10, u"予選"_s}, {11, u"ＱＣ"_s}, {12, u"ＱＣトライア"_s}}}};
  int jyo[2] = {};
  for (size_t v = 0; v < 2; ++v) {
    pubdata::ProgramVenue& pv = b.venues[v];
    jyo[v] = pv.jyo;
    pv.title = venues[v].title;
    for (pubdata::ProgramRace& r : pv.races) {
      if (venues[v].names.contains(r.number)) r.name = venues[v].names.at(r.number);
    }
    for (pubdata::ResultVenue& rv : k.venues) {
      if (rv.jyo != pv.jyo) continue;
      rv.title = pv.title;
      for (pubdata::ResultRace& r : rv.races) {
        if (venues[v].names.contains(r.number)) r.name = venues[v].names.at(r.number);
      }
    }
  }
  QStringList files = Handbooks();
  files << Write(b) << Write(k);
  ExpectAllImported(Import(files));

  auto grades = [&](int venue) {
    const qint64 first = static_cast<qint64>(Days().at(0).date) * 10000 + venue * 100;
    return Query(u"SELECT 競走番号, Ｒグレードコード FROM Ｔレース WHERE レースＩＤ Between "_s +
                 QString::number(first + 9) + u" And "_s + QString::number(first + 12) +
                 u" ORDER BY 競走番号"_s);
  };
  auto meeting = [&](int venue) {
    return Query(u"SELECT 開催名, グレードコード FROM Ｔ開催情報 WHERE 場コード = "_s +
                 QString::number(venue));
  };
  EXPECT_EQ(meeting(jyo[0]), QString::fromUtf16(kGp) + u"|1"_s);
  EXPECT_EQ(grades(jyo[0]), u"9|1;10|1;11|1;12|1"_s);
  EXPECT_EQ(meeting(jyo[1]), QString::fromUtf16(kQc) + u"|2"_s);
  EXPECT_EQ(grades(jyo[1]), u"9|4;10|4;11|2;12|2"_s);
}

}  // namespace
