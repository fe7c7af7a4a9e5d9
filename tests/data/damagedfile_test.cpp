// Record files whose values cannot be the vendor's: dates the program
// cannot hold and codes outside their tables. Each is refused by its reader
// before anything is written: no rows, and no import status with a junk key.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "data/basImport.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "support/importfixture.h"
#include "support/importhost.h"
#include "support/vendordata.h"
#include "support/vtxwriter.h"

using namespace Qt::StringLiterals;

namespace {

// NaN compares false with everything, so a check that only rejects values below or above a limit
// would let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Built on the first call and shared by all tests. Callers take copies of its files and change
// those, so one case's damage can't leak into the next.
const vtgen::VendorData& Data() {
  static const vtgen::VendorData data(42);
  return data;
}
const double kDay = vt::ToSerial(2024, 5, 1);

// A sound file of one kind with one value spoiled, as its reader meets it.
struct DamagedCase {
  const char* name;
  char kind;  // N, S, K or R
  // Builds the file's bytes. It runs only when the test calls it, not while the table is set up.
  std::function<QByteArray()> file;
};
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

// Spoils a typed copy first and encodes it afterwards, so the bad value sits in an otherwise
// well-formed file and the refusal comes from that value. The three helpers below work the same
// way for the other kinds.
QByteArray Race(const std::function<void(vtx::RaceFile&)>& spoil) {
  vtx::RaceFile f = Data().RaceDayFile(kDay);
  spoil(f);
  return vtgen::EncodeRaceFile(f);
}
QByteArray Schedule(const std::function<void(vtx::KaisaiFile&)>& spoil) {
  vtx::KaisaiFile f = Data().ScheduleFile(2024, 5);
  spoil(f);
  return vtgen::EncodeKaisaiFile(f);
}
QByteArray Racers(const std::function<void(vtx::SenshuFile&)>& spoil) {
  vtx::SenshuFile f = Data().RacerFile(2023, 2);
  spoil(f);
  return vtgen::EncodeSenshuFile(f);
}
QByteArray Rookies(const std::function<void(vtx::ShinjinFile&)>& spoil) {
  vtx::ShinjinFile f = Data().RookieFile(2024, 1);
  spoil(f);
  return vtgen::EncodeShinjinFile(f);
}

// Each row spoils a single value. Codes are tried just outside their table: venues 0 and 25
// surround the 1 to 24 that the last test imports, and meeting grade 0 lies just under its lowest
// accepted 1. A race day must also be a whole number: kDay + 0.5 is noon of a valid day and is
// still refused.
const DamagedCase kDamaged[] = {
    {"race day 1e300", 'R', [] { return Race([](auto& f) { f.header.日付.serial = 1e300; }); }},
    {"race day NaN", 'R', [] { return Race([](auto& f) { f.header.日付.serial = kNaN; }); }},
    {"race day with a time", 'R', [] { return Race([](auto& f) { f.header.日付.serial = kDay + 0.5; }); }},
    {"race day whose race IDs overflow", 'R',
     [] { return Race([](auto& f) { f.header.日付.serial = 214748; }); }},
    {"closing time NaN", 'R',
     [] { return Race([](auto& f) { f.days[1].races[3].race.電話投票締切時刻.serial = kNaN; }); }},
    {"closing time infinite", 'R',
     [] { return Race([](auto& f) { f.days[0].races[0].race.電話投票締切時刻.serial = -kInf; }); }},
    {"venue 0", 'R', [] { return Race([](auto& f) { f.days[0].day.場コード = 0; }); }},
    {"venue 25", 'R', [] { return Race([](auto& f) { f.days.back().day.場コード = 25; }); }},
    {"race grade 6", 'R', [] { return Race([](auto& f) { f.days[0].races[5].race.Ｒグレードコード = 6; }); }},
    {"bet kind 3", 'R',
     [] { return Race([](auto& f) { f.days[0].races[0].payouts.back().勝式コード = 3; }); }},
    {"meeting month 13", 'K', [] { return Schedule([](auto& f) { f.header.月 = 13; }); }},
    {"meeting year 0", 'K', [] { return Schedule([](auto& f) { f.header.年 = 0; }); }},
    {"meeting first day garbage", 'K',
     [] { return Schedule([](auto& f) { f.records[2].初日.serial = -1e300; }); }},
    {"meeting days NaN", 'K', [] { return Schedule([](auto& f) { f.records.back().日数 = kNaN; }); }},
    {"meeting venue 99", 'K', [] { return Schedule([](auto& f) { f.records[0].場コード = 99; }); }},
    {"meeting grade 0", 'K', [] { return Schedule([](auto& f) { f.records[1].グレードコード = 0; }); }},
    {"racer term 3", 'S', [] { return Racers([](auto& f) { f.header.期 = 3; }); }},
    {"racer birthday infinite", 'S',
     [] { return Racers([](auto& f) { f.records[7].生年月日.serial = kInf; }); }},
    {"rookie birthday beyond 9999", 'N',
     [] { return Rookies([](auto& f) { f.records.back().生年月日.serial = vt::kSerialMax + 1; }); }},
};

class DamagedFileTest : public ImportTest, public testing::WithParamInterface<DamagedCase> {
 protected:
  // The count comes back as text, so it is compared with "0" and not with a number.
  QString Count(const QString& table) { return Query(u"SELECT COUNT(*) FROM "_s + table); }
};

TEST_P(DamagedFileTest, IsRefusedBeforeAnythingIsStored) {
  const DamagedCase& c = GetParam();
  using Reader = void (*)(vt::Database&, const QString&, basImport::ImportHost&);
  // The four readers share one signature, so a single call below serves every kind. 'R' has no
  // label of its own and takes the default.
  Reader reader = nullptr;
  switch (c.kind) {
    case 'N': reader = basImport::ImportRookieFile; break;
    case 'S': reader = basImport::ImportSenshuFile; break;
    case 'K': reader = basImport::ImportKaisaiFile; break;
    default: reader = basImport::ImportRaceFile; break;
  }
  // The kind letter leads the name: 'K' gives "Kdamaged", and the host is told "Kdamaged.vtd".
  const QString name = QChar(QLatin1Char(c.kind)) + u"damaged"_s;
  RecordingImportHost host(name + u".vtd"_s);
  try {
    reader(db(), Deliver(name, c.file()), host);
    // FAIL leaves the test at once, so after an unwanted import the table counts below are not
    // reached.
    FAIL() << "imported";
  } catch (const vt::VbError& e) {
    // Number and text are both compared, so a VbError raised for another reason, such as a failing
    // query, doesn't pass as a refusal.
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_EQ(e.Description(), vtx::DamagedFileMessage());
  }
  // The first three tables hold the import statuses, the others the imported data. All nine are
  // counted for every kind, so a row that strays into another kind's table is found too.
  for (const QString& table :
       {u"Ｔ登録レース情報"_s, u"Ｔ登録開催情報"_s, u"Ｔ登録選手情報"_s, u"Ｔ開催情報"_s, u"Ｔ開催日"_s,
        u"Ｔレース"_s, u"Ｔ払戻金"_s, u"Ｔ選手情報"_s, u"Ｔ期別成績"_s}) {
    EXPECT_EQ(Count(table), u"0"_s) << table.toStdString();
  }
  EXPECT_EQ(host.deletes, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest, testing::ValuesIn(kDamaged),
                         [](const testing::TestParamInfo<DamagedCase>& p) {
                           // Test names may hold only letters, digits and underscores: "race day
                           // 1e300" becomes "race_day_1e300". Names must still differ after this,
                           // or the suite won't register.
                           std::string s = p.param.name;
                           for (char& ch : s) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return s;
                         });

// The sound files of the same generator, with the values at the edges of
// what the program holds, import.
TEST_F(ImportTest, ValuesAtTheEdgesOfTheirRangesAreTaken) {
  RecordingImportHost host;
  vtx::ShinjinFile rookies = Data().RookieFile(2024, 1);
  rookies.records[0].生年月日.serial = vt::kSerialMin;
  // The last day counts up to its end: 0.999 past kSerialMax is still that day, while the table
  // above has kSerialMax + 1 refused.
  rookies.records[1].生年月日.serial = vt::kSerialMax + 0.999;
  rookies.records[2].生年月日.serial = -1;  // missing
  basImport::ImportRookieFile(db(), Deliver(u"N2024A"_s, vtgen::EncodeShinjinFile(rookies)), host);
  // Exactly one NULL: the -1 was stored as missing, and neither edge date was lost.
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ選手情報 WHERE 生年月日 IS NULL"_s), u"1"_s);

  vtx::KaisaiFile schedule = Data().ScheduleFile(2024, 5);
  // Highest venue and grade in one record, lowest in the next, so both ends of both ranges pass in
  // a single import.
  schedule.records[0].場コード = 24;
  schedule.records[0].グレードコード = 5;
  schedule.records[1].場コード = 1;
  schedule.records[1].グレードコード = 1;
  basImport::ImportKaisaiFile(db(), Deliver(u"K202405"_s, vtgen::EncodeKaisaiFile(schedule)), host);
  EXPECT_EQ(Query(u"SELECT チェックコード FROM Ｔ登録開催情報"_s), u"1"_s);
}

}  // namespace
