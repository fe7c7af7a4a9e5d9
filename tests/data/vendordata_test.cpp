// The test-data generator: its files read back into the records it made,
// its archives unpack with the program's cabinet layer, and its data look
// like the vendor's.

#include "support/vendordata.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <set>

#include "common/basFunction.h"
#include "data/basImport.h"
#include "platform/cab.h"
#include "platform/dayserial.h"
#include "support/vtxwriter.h"

using namespace Qt::StringLiterals;

namespace {

// A day serial, so adding 1 gives 2 May and adding 31 gives 1 June.
const double k20240501 = vt::ToSerial(2024, 5, 1);

TEST(VendorData, EveryKindOfFileReadsBackIntoTheSameRecords) {
  const vtgen::VendorData data(11);
  const vtx::ShinjinFile rookies = data.RookieFile(2024, 1);
  EXPECT_EQ(vtx::ReadShinjinFile(vtgen::EncodeShinjinFile(rookies)), rookies);
  const vtx::SenshuFile racers = data.RacerFile(2024, 1);
  EXPECT_EQ(vtx::ReadSenshuFile(vtgen::EncodeSenshuFile(racers)), racers);
  const vtx::KaisaiFile schedule = data.ScheduleFile(2024, 5);
  EXPECT_EQ(vtx::ReadKaisaiFile(vtgen::EncodeKaisaiFile(schedule)), schedule);
  for (quint8 seiseki : {0, 1, 2}) {
    const vtx::RaceFile day = data.RaceDayFile(k20240501, {.番組表内容 = 1, .競走成績内容 = seiseki});
    // An empty day would read back as equal without testing anything, so the check stops here
    // first.
    ASSERT_FALSE(day.days.empty());
    EXPECT_EQ(vtx::ReadRaceFile(vtgen::EncodeRaceFile(day)), day) << int(seiseki);
  }
}

TEST(VendorData, ArchivesUnpackWithTheCabinetLayerIntoTheGeneratedFiles) {
  const vtgen::VendorData data(11);
  QTemporaryDir src, work;
  // Two days in May give six archives: the two files of term 2 of 2023, written as 2023B, the
  // schedules of April and May, and one race file for each day.
  const vtgen::DataSetFiles files = data.WriteDataSet(src.path(), k20240501, k20240501 + 1);

  QStringList names;
  for (const QString& f : files.All()) names << QFileInfo(f).fileName();
  EXPECT_EQ(names, (QStringList{u"N2023B.vtd"_s, u"S2023B.vtd"_s, u"K202404.vtd"_s, u"K202405.vtd"_s,
                                u"R20240501.vtd"_s, u"R20240502.vtd"_s}));

  // The expected bytes are generated anew and not read from disk, so this also relies on the
  // generator giving the same records when asked twice.
  const std::map<QString, QByteArray> expected = {
      {u"N2023B"_s, vtgen::EncodeShinjinFile(data.RookieFile(2023, 2))},
      {u"S2023B"_s, vtgen::EncodeSenshuFile(data.RacerFile(2023, 2))},
      {u"K202404"_s, vtgen::EncodeKaisaiFile(data.ScheduleFile(2024, 4))},
      {u"K202405"_s, vtgen::EncodeKaisaiFile(data.ScheduleFile(2024, 5))},
      {u"R20240501"_s, vtgen::EncodeRaceFile(data.RaceDayFile(k20240501))},
      {u"R20240502"_s, vtgen::EncodeRaceFile(data.RaceDayFile(k20240501 + 1))}};
  for (const QString& archive : files.All()) {
    SCOPED_TRACE(archive.toStdString());
    EXPECT_NE(vt::CabCheckArchive(archive, 2), 0);
    // value(0) gives an empty path when nothing was unpacked, where an index would run out of
    // range.
    const QByteArray bytes = vtx::LoadRecordFile(vt::CabExtractRecordFiles(archive, work.path()).value(0));
    EXPECT_EQ(bytes, expected.at(QFileInfo(archive).completeBaseName()));
  }
}

TEST(VendorData, TheSameSeedGivesTheSameDataWhateverWasAskedBefore) {
  const vtgen::VendorData a(5), b(5), c(6);
  // Only a is asked for another day first. If the generator kept a running random state between
  // calls, a and b would then differ for 1 May.
  a.RaceDayFile(k20240501 - 40);
  const QByteArray day = vtgen::EncodeRaceFile(a.RaceDayFile(k20240501));
  EXPECT_EQ(vtgen::EncodeRaceFile(b.RaceDayFile(k20240501)), day);
  EXPECT_NE(vtgen::EncodeRaceFile(c.RaceDayFile(k20240501)), day);
  // The archive must not vary either, for instance by a time of creation written into it.
  EXPECT_EQ(vtgen::MakeCab({{u"R20240501.vtx"_s, day}}), vtgen::MakeCab({{u"R20240501.vtx"_s, day}}));
}

// A month of data read back as the import would see it.
class VendorDataMonthTest : public testing::Test {
 protected:
  // The month is generated once and shared by the tests of the suite. They only read it, so their
  // order does not matter.
  static void SetUpTestSuite() {
    const vtgen::VendorData data(2024);
    racers_ = new vtx::SenshuFile(data.RacerFile(2023, 2));
    meetings_ = new std::map<qint32, vtx::KaisaiRecord>;
    for (int month : {4, 5}) {
      // Keyed by 開催ＩＤ, a meeting found in both months is kept once, with the later file's record.
      // April is read as well so that a race day early in May finds its meeting if that is listed
      // under the month before.
      for (const vtx::KaisaiRecord& m : data.ScheduleFile(2024, month).records) (*meetings_)[m.開催ＩＤ] = m;
    }
    days_ = new std::vector<vtx::RaceFile>;
    for (double d = k20240501; d < k20240501 + 31; ++d) days_->push_back(data.RaceDayFile(d));
  }
  static void TearDownTestSuite() {
    delete racers_;
    delete meetings_;
    delete days_;
  }
  static vtx::SenshuFile* racers_;
  static std::map<qint32, vtx::KaisaiRecord>* meetings_;
  static std::vector<vtx::RaceFile>* days_;
};
vtx::SenshuFile* VendorDataMonthTest::racers_;
std::map<qint32, vtx::KaisaiRecord>* VendorDataMonthTest::meetings_;
std::vector<vtx::RaceFile>* VendorDataMonthTest::days_;

TEST_F(VendorDataMonthTest, RacersOfTheTermWithProfilesAndStatistics) {
  EXPECT_EQ(racers_->header.年, 2023);
  EXPECT_EQ(racers_->header.期, 2);
  EXPECT_NEAR(static_cast<int>(racers_->records.size()), 1600, 150);
  std::map<int, int> classes;
  for (const vtx::SenshuRecord& r : racers_->records) {
    ++classes[r.級コード];
    EXPECT_EQ(r.更新年, 2023);
    EXPECT_EQ(r.更新期, 2);
    // Widths count in cp932 bytes, where a full-width character takes two and half-width kana one,
    // so 18 bytes hold nine full-width characters.
    EXPECT_LE(vt::cp932::ByteWidth(r.名前), 18);
    EXPECT_LE(vt::cp932::ByteWidth(r.フリガナ), 15);
    // The sum may fall short of the starts, since a start need not end in one of the six places,
    // but it can never exceed them.
    EXPECT_LE(r.一着回数 + r.二着回数 + r.三着回数 + r.四着回数 + r.五着回数 + r.六着回数, r.出走回数);
  }
  // Indexing the map gives 0 for a class that never occurred, so a missing class fails the check
  // instead of throwing.
  for (int k = 1; k <= 4; ++k) EXPECT_GT(classes[k], 100) << "class " << k;
}

TEST_F(VendorDataMonthTest, VenueDaysRacesAndEntrantsHangTogether) {
  std::set<int> ids;
  for (const vtx::SenshuRecord& r : racers_->records) ids.insert(r.登録番号);
  int venueDays = 0;
  for (const vtx::RaceFile& f : *days_) {
    EXPECT_FALSE(f.incomplete);
    EXPECT_GE(f.days.size(), 6u);
    EXPECT_LE(f.days.size(), 20u);
    for (const vtx::KaisaibiGroup& g : f.days) {
      ++venueDays;
      // This has to stop the test, because at() on the next line throws for an unknown meeting.
      ASSERT_TRUE(meetings_->count(g.day.開催ＩＤ)) << g.day.開催ＩＤ;
      const vtx::KaisaiRecord& m = meetings_->at(g.day.開催ＩＤ);
      EXPECT_EQ(m.場コード, g.day.場コード);
      EXPECT_GE(f.header.日付.serial, m.初日.serial);
      EXPECT_EQ(g.races.size(), 12u);
      for (const vtx::RaceGroup& race : g.races) {
        // A race's ID holds its date and venue, and both must match the file and the venue day
        // that the race is stored under.
        EXPECT_EQ(basFunction::RaceIDDate(race.race.レースＩＤ), f.header.日付.serial);
        EXPECT_EQ(basFunction::RaceIDJyo(race.race.レースＩＤ), g.day.場コード);
        std::set<int> inRace;
        for (const vtx::ShussoRecord& e : race.entrants) {
          EXPECT_TRUE(ids.count(e.登録番号)) << e.登録番号;
          inRace.insert(e.登録番号);
        }
        // The set drops repeats, so a racer entered twice in one race would leave five.
        EXPECT_EQ(inRace.size(), 6u);
      }
    }
  }
  // This allows 9 to 15 venues a day on average, or 279 to 465 venue days over the 31 days.
  EXPECT_NEAR(venueDays / 31.0, 12.0, 3.0);
}

TEST_F(VendorDataMonthTest, ResultsCarryEveryFinishClassAndEveryBetKind) {
  std::set<int> finishes, details, kinds;
  bool deadHeat = false, newMotors = false;
  for (const vtx::RaceFile& f : *days_) {
    for (const vtx::KaisaibiGroup& g : f.days) {
      // Stays true only if no entrant of the whole venue day has a motor with a rate; -1 stands
      // for no rate yet. One such venue day in the month is enough.
      bool allMotorsNew = true;
      for (const vtx::RaceGroup& race : g.races) {
        EXPECT_TRUE(race.race.競走成績);
        int wins = 0;
        for (const vtx::HaraimodoshiRecord& p : race.payouts) {
          kinds.insert(p.勝式コード);
          wins += p.勝式コード == 1;
        }
        // Two payouts of bet kind 1 in one race mean that two boats shared the win.
        deadHeat = deadHeat || wins == 2;
        for (const vtx::ShussoRecord& e : race.entrants) {
          finishes.insert(e.着順);
          details.insert(e.着順詳細);
          allMotorsNew = allMotorsNew && e.モーター二連率 == -1;
          // Entrants for whom IsKetsujo holds are left out, as the two bounds below are not asked
          // of them.
          if (!basImport::IsKetsujo(e)) {
            EXPECT_GE(e.展示タイム, 580);
            EXPECT_NE(e.Ｓタイミング, 0);
          }
        }
      }
      newMotors = newMotors || allMotorsNew;
    }
  }
  // The bet kinds must match exactly, so an extra one fails too. The finish codes below need only
  // occur, and others may appear beside them. The fixed seed keeps the rare ones from coming and
  // going between runs.
  EXPECT_EQ(kinds, (std::set<int>{1, 2, 21, 22, 23, 31, 32}));
  for (int code : {1, 2, 3, 4, 5, 6, 11, 13, 16}) EXPECT_TRUE(finishes.count(code)) << "着順 " << code;
  for (int code : {11, 15, 21}) EXPECT_TRUE(details.count(code)) << "着順詳細 " << code;
  EXPECT_TRUE(deadHeat);
  EXPECT_TRUE(newMotors);
}

}  // namespace
