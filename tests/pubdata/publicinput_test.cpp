// The user's pre-race input, entered as the input dialog saves it, against
// the public files that come again during the day (the same program, a
// re-issued one, results in which the venue is still a placeholder) and
// against the day's results, which win over it where they say something.
#include <gtest/gtest.h>

#include <algorithm>

#include "prerace/inputdata.h"
#include "publicimport_fixture.h"

namespace {

using namespace testing_public;
using pubdata::ProgramFile;
using pubdata::ResultFile;
using pubdata::ResultVenue;

constexpr size_t kDay = 1;  // the second day: two venues, neither on its first day
constexpr int kRace = 2;
constexpr int kBoat = 3;
constexpr int kAbsent = 5;

QString Text(const prerace::NullInt& v) { return v.isNull() ? u"null"_s : QString::number(v.value()); }

// What comes again during the day.
enum class Again { SameProgram, ReissuedProgram, ResultsWithThePlaceholder };

struct AgainCase {
  const char* name;
  Again again;
};

class PreRaceInputTest : public PublicImportTest {
 protected:
  int Jyo() const { return Days().at(kDay).program.venues.at(0).jyo; }
  qint32 Id() const { return static_cast<qint32>(Days().at(kDay).date) * 10000 + Jyo() * 100 + kRace; }

  // The dialog's save: weights, tilt and parts as the web input fills
  // them, an exhibition time and an absence as the user types them.
  void EnterInput() {
    prerace::InputData data(db());
    data.OpenInputData(Id());
    data.LoadInputData();
    ASSERT_FALSE(data.ReadOnly());
    prerace::InputSenshu& s = data.Senshu(kBoat);
    s.Taiju = 521;
    s.TaijuChosei = 5;
    s.Tilt = -5;
    s.Propeller = 1;
    s.Parts[1] = 1;  // ピストン
    std::array<prerace::InputCells, 6> cells;
    for (int b = 1; b <= 6; ++b) cells[static_cast<size_t>(b - 1)] = data.Row(b).cells;
    cells[kBoat - 1].TenjiTime = 6.78;
    cells[kAbsent - 1].Ketsujo = true;
    // The race's conditions as the web input reads them from the page.
    prerace::RaceConditions& c = data.Conditions();
    c.Tenko = 3;
    c.Fui = 223;
    c.Fusoku = 5;
    c.Hako = 4;
    c.Kion = 125;
    c.Suion = 140;
    data.Save(cells);
  }

  // The race row's conditions: 天候コード|風位コード|風速|波高|気温|水温.
  QString Conditions(vt::Database* other = nullptr) {
    const QString sql =
        u"SELECT 天候コード, 風位コード, 風速, 波高, 気温, 水温 FROM Ｔレース WHERE レースＩＤ = "_s +
        QString::number(Id());
    return other ? testing_db::Query(*other, sql) : Query(sql);
  }

  // What the dialog shows of it: 体重|体重調整|チルト|プロペラ|ピストン|展示|欠場.
  QString Shown() {
    prerace::InputData data(db());
    data.OpenInputData(Id());
    data.LoadInputData();
    const prerace::InputSenshu& s = data.Senshu(kBoat);
    return QStringList{Text(s.Taiju),
                       Text(s.TaijuChosei),
                       Text(s.Tilt),
                       Text(s.Propeller),
                       Text(s.Parts[1]),
                       data.Row(kBoat).strTenjiTime,
                       data.Row(kAbsent).cells.Ketsujo ? u"欠"_s : u"-"_s}
        .join(u'|');
  }

  QString FileAgain(Again again) {
    switch (again) {
      case Again::SameProgram:
        return Program(kDay);
      case Again::ReissuedProgram: {
        ProgramFile reissued = Days().at(kDay).program;
        reissued.venues.at(0).races.at(kRace - 1).entrants[kBoat - 1].weight += 1;
        return Write(reissued);
      }
      case Again::ResultsWithThePlaceholder: {
        ResultFile k = Days().at(kDay).results;
        ResultVenue& v = *std::find_if(k.venues.begin(), k.venues.end(),
                                       [&](const ResultVenue& r) { return r.jyo == Jyo(); });
        v = ResultVenue{};
        v.jyo = Jyo();
        v.placeholder = true;
        return Write(k);
      }
    }
    return {};
  }
};

class PublicInputTest : public PreRaceInputTest, public testing::WithParamInterface<AgainCase> {};

const QString kEntered = u"521|5|-5|1|1|6.78|欠"_s;

TEST_P(PublicInputTest, TheInputSurvivesAFileOfTheDayThatComesAgain) {
  Import(Handbooks());
  ExpectAllImported(Import({Program(kDay)}));
  EnterInput();
  ASSERT_EQ(Shown(), kEntered);
  ASSERT_EQ(Conditions(), u"3|223|5|4|125|140"_s);
  const QString ranks = Query(u"SELECT 展示タイム順位 FROM Ｔ入力参照 WHERE レースＩＤ = "_s + QString::number(Id()) +
                              u" ORDER BY 艇番"_s);

  ExpectAllImported(Import({FileAgain(GetParam().again)}));
  EXPECT_EQ(Shown(), kEntered);
  // What the import works out of it is what the dialog worked out.
  EXPECT_EQ(Query(u"SELECT 展示タイム順位 FROM Ｔ入力参照 WHERE レースＩＤ = "_s + QString::number(Id()) +
                  u" ORDER BY 艇番"_s),
            ranks);
  // The race's conditions stay: the file says nothing of them.
  EXPECT_EQ(Conditions(), u"3|223|5|4|125|140"_s);
  // And once more, the input as the import left it.
  ExpectAllImported(Import({FileAgain(GetParam().again)}));
  EXPECT_EQ(Shown(), kEntered);
  EXPECT_EQ(Conditions(), u"3|223|5|4|125|140"_s);
}

INSTANTIATE_TEST_SUITE_P(Files, PublicInputTest,
                         testing::Values(AgainCase{"SameProgram", Again::SameProgram},
                                         AgainCase{"ReissuedProgram", Again::ReissuedProgram},
                                         AgainCase{"ResultsWithThePlaceholder", Again::ResultsWithThePlaceholder}),
                         [](const testing::TestParamInfo<AgainCase>& p) { return std::string(p.param.name); });

TEST_F(PreRaceInputTest, TheDaysResultsWinOverTheInputWhereTheyTellAndTheRestStays) {
  const QString entrant = u" WHERE レースＩＤ = "_s + QString::number(Id()) + u" And 艇番 = "_s;
  Import(Handbooks());
  ExpectAllImported(Import({Program(kDay)}));
  EnterInput();
  ExpectAllImported(Import({Results(kDay)}));

  // The day is complete: its references have served, the input the
  // results do not print stays on the entrant row, the exhibition time and
  // the absence are the results'.
  Other plain;
  Import(Handbooks(), &plain.db);
  Import({Program(kDay), Results(kDay)}, &plain.db);
  const QString input = u"SELECT 体重, 体重調整, チルト, プロペラ, ピストン FROM Ｔ出走選手"_s + entrant;
  const QString told = u"SELECT 展示タイム, 着順, 欠場 FROM Ｔ出走選手"_s + entrant;
  auto expectResultsWin = [&] {
    EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ入力参照"_s), u"0"_s);
    EXPECT_EQ(Query(input + QString::number(kBoat)), u"521|5|-5|1|1"_s);
    for (int b : {kBoat, kAbsent}) {
      EXPECT_EQ(Query(told + QString::number(b)), testing_db::Query(plain.db, told + QString::number(b))) << b;
    }
  };
  expectResultsWin();
  EXPECT_NE(Query(told + QString::number(kBoat)).section(u'|', 0, 0), u"678"_s);
  // The weather, the wind and the waves are the results'; the air's and the
  // water's temperatures, which the results do not print, stay.
  EXPECT_EQ(Conditions().section(u'|', 0, 3), Conditions(&plain.db).section(u'|', 0, 3));
  EXPECT_EQ(Conditions(&plain.db).section(u'|', 4), u"null|null"_s);
  EXPECT_EQ(Conditions().section(u'|', 4), u"125|140"_s);

  // The dialog shows the day as it stands, and a program again changes
  // nothing.
  {
    prerace::InputData data(db());
    data.OpenInputData(Id());
    data.LoadInputData();
    EXPECT_TRUE(data.ReadOnly());
    EXPECT_EQ(Text(data.Senshu(kBoat).Taiju), u"521"_s);
  }
  ExpectAllImported(Import({Program(kDay)}));
  expectResultsWin();
}

}  // namespace
