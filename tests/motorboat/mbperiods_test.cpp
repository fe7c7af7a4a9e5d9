// A database whose data begin within a use period: the period before the
// first renewal recorded is listed with the venue's others and its figures
// are the races it holds, whether the days came from the association's
// public files (which show a renewal on a meeting's first day) or from rows
// like the vendor's.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTemporaryDir>
#include <functional>
#include <ostream>

#include "data/usekikan.h"
#include "mbfixture.h"
#include "motorboat/mbstatistics.h"
#include "pubdata/publicimport.h"
#include "pubdata/publicshapes.h"
#include "support/publicimportfixture.h"

namespace {

using namespace Qt::StringLiterals;
using namespace testing_mb;

// Two days at the fixture's venue: the last day but one of a meeting, then
// the first day of the next, with new motors and boats. Six races a day,
// motor 11 and boat 21 in every one of them.
const double kDay1 = vt::ToSerial(2024, 5, 1);
const double kDay2 = vt::ToSerial(2024, 5, 2);
constexpr int kRaces = 6;
constexpr int kMotor = 11, kBoat = 21;

void PublicDays(vt::Database&) {
  using namespace pubshapes;
  QTemporaryDir folder;
  QStringList files;
  for (const double day : {kDay1, kDay2}) {
    const bool renewal = day == kDay2;
    const QString title = renewal ? u"江戸川新鋭戦"_s : u"江戸川一般戦"_s;
    ProgramVenue b = BVenue(kJyo, kRaces);
    b.day = renewal ? 1 : 4;
    b.date = day;
    b.title = title;
    // A renewal prints every motor's and boat's 2-rate as 0.00.
    for (ProgramRace& r : b.races) {
      for (ProgramEntrant& e : r.entrants) {
        if (renewal) e.motorTwoRate = e.boatTwoRate = 0;
      }
    }
    std::vector<ResultRace> races;
    for (int k = 1; k <= kRaces; ++k) races.push_back(PlainRace(k));
    ResultVenue k = KVenue(kJyo, races);
    k.day = b.day;
    k.date = day;
    k.title = title;
    files << vtgen::WritePublicProgram(folder.path(), BFile({b}, day))
          << vtgen::WritePublicResults(folder.path(), KFile({k}, day));
  }
  vtgen::SilentPublicProgress progress;
  pubdata::PublicImporter importer(basData::RaceDatabase, progress);
  importer.Import(files);
  for (const pubdata::FileOutcome& o : importer.Summary().files) {
    ASSERT_EQ(o.result, pubdata::FileOutcome::Result::Imported) << o.text.toStdString();
  }
}

void VendorRows(vt::Database& db) {
  testing_race::RaceRows rows(db);
  rows.Meeting(1001, kJyo, kDay1 - 3, 4);
  rows.Meeting(1002, kJyo, kDay2, 3);
  for (const double day : {kDay1, kDay2}) {
    for (int n = 1; n <= kRaces; ++n) {
      const qint32 race =
          rows.Race(day, kJyo, n, {{u"競走成績"_s, true}, {u"有効艇数"_s, 6}, {u"距離"_s, 1800}});
      rows.Entrant(
          race, 1, 4101,
          {{u"モーター番号"_s, kMotor}, {u"ボート番号"_s, kBoat}, {u"着順"_s, 1}, {u"ＭＢ着順点"_s, 10}});
    }
  }
  for (int mb : {1, 2}) {
    testing_race::AddRow(
        db, u"Ｔモーターボート変更日"_s,
        {{u"場コード"_s, kJyo}, {u"ＭＢコード"_s, mb}, {u"日付"_s, vt::Variant::Date(kDay2)}});
  }
}

struct Source {
  const char* what;
  void (*fill)(vt::Database&);
};
void PrintTo(const Source& s, std::ostream* os) { *os << s.what; }

class FirstPeriodTest : public MotorBoatTest, public testing::WithParamInterface<Source> {};

TEST_P(FirstPeriodTest, EveryPeriodWithRacesIsListedAndTheFirstHoldsItsStarts) {
  GetParam().fill(db());
  for (const qint16 mb : {1, 2}) {
    SCOPED_TRACE(mb == 1 ? "motors" : "boats");
    const qint16 number = mb == 1 ? kMotor : kBoat;
    QListWidget lstUseKikan;
    lstUseKikan.resize(200, 100);  // wide enough for the periods' ends
    basFunction::FillUseKikanList(lstUseKikan, kJyo, mb);
    QStringList lines;
    for (int i = 0; i < lstUseKikan.count(); ++i) lines << lstUseKikan.item(i)->text();
    ASSERT_EQ(lines, (QStringList{u"2024/05/02 ～ "_s, u"不明       ～ 2024/05/01"_s}));

    // Each period's starts, from its start to its end.
    QList<qint64> starts;
    for (int i = lstUseKikan.count() - 1; i >= 0; --i) {
      const double start = lstUseKikan.item(i)->data(Qt::UserRole).toDouble();
      const double end = mbdata::UseKikanEnd(kJyo, mb, start);
      const auto records = mbdata::ReadMBSeiseki(mb, kJyo, number, start, end);
      starts << mbdata::CalcMBSeiseki(records).Total.Shusso;
    }
    EXPECT_EQ(starts, (QList<qint64>{kRaces, kRaces}));
    // The first day's races are of the period whose start is unknown.
    EXPECT_EQ(basFunction::GetMBChangeDate(kJyo, mb, kDay1), vt::kSerialUnknownUseStart);
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, FirstPeriodTest,
                         testing::Values(Source{"public files", PublicDays},
                                         Source{"vendor-like rows", VendorRows}));

}  // namespace
