// The race import, on a real race database, from archives of the test-data
// generator: a day's tables and status, its prerequisites, the payouts'
// numbering, the re-import rules, the motor and boat renewals, files cut
// short and cancels.

#include <gtest/gtest.h>

#include <set>

#include "common/basFunction.h"
#include "data/basCalcData.h"
#include "data/basImport.h"
#include "data/finalodds.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "support/importfixture.h"
#include "support/importhost.h"
#include "support/vendordata.h"
#include "support/vtxwriter.h"

using namespace Qt::StringLiterals;

namespace {

// Prerequisites imports what a race day depends on, Day generates the day's file, and ImportRace
// delivers it and runs the import on the real database. The order matters: without the racer term
// and the schedules the import fails. Tests then compare rows with the generated records, or take
// a Dump before and after a second import to show that nothing else moved.
class RaceImportTest : public ImportTest {
 protected:
  // Imports the racer term in force on `day` and the schedules of the
  // meetings racing then.
  void Prerequisites(double day, bool racers = true, bool meetings = true) {
    // A local host, so that host_ records race imports and nothing of the setup.
    RecordingImportHost host;
    if (racers) {
      int year = 0, ki = 0;
      // Fills year and ki with the key of the term in force: 1 May 2024 gives 2023 and 2.
      basImport::GetKiFromDate(day, year, ki);
      basImport::ImportSenshuFile(
          db(), Deliver(vtgen::RacerFileName(year, ki), vtgen::EncodeSenshuFile(data_.RacerFile(year, ki))),
          host);
    }
    if (meetings) {
      // A meeting is listed in the schedule of the month it starts in, so one that began in late
      // April and still races on 1 May needs April's file too. The set keeps each month from being
      // imported twice.
      std::set<std::pair<int, int>> months;
      for (const vtgen::Meeting& m : data_.MeetingsRacing(day, day)) {
        months.insert({vt::Year(m.firstDay), vt::Month(m.firstDay)});
      }
      for (const auto& [y, m] : months) {
        basImport::ImportKaisaiFile(
            db(), Deliver(vtgen::ScheduleFileName(y, m), vtgen::EncodeKaisaiFile(data_.ScheduleFile(y, m))),
            host);
      }
    }
  }
  // seiseki is 0 for the day's card, 1 for the early edition of the results and 2 for complete
  // results.
  vtx::RaceFile Day(quint8 seiseki = 2, int exhibitionUpToRace = 0) const {
    vtgen::RaceDayOptions opt;
    opt.競走成績内容 = seiseki;
    opt.exhibitionUpToRace = exhibitionUpToRace;
    return data_.RaceDayFile(day_, opt);
  }
  void ImportRace(const vtx::RaceFile& f) { ImportRaceBytes(f.header.日付.serial, vtgen::EncodeRaceFile(f)); }
  // Takes raw bytes so that a test can deliver a damaged file under the day's proper name.
  void ImportRaceBytes(double day, const QByteArray& bytes) {
    const QString name = vtgen::RaceFileName(day);
    host_ = RecordingImportHost(name + u".vtd"_s);
    basImport::ImportRaceFile(db(), Deliver(name, bytes), host_);
  }
  // The failure of importing `f`.
  vt::VbError FailureOf(const vtx::RaceFile& f) {
    // A successful import comes back as error number 0, so a test that expects a failure fails on
    // its number check instead of carrying on unnoticed.
    try {
      ImportRace(f);
    } catch (const vt::VbError& e) {
      return e;
    }
    return vt::VbError(0, u"imported"_s);
  }
  QString Count(const QString& table) { return Query(u"SELECT COUNT(*) FROM "_s + table); }
  // Empty when no day has a status row. The second column is the check code: 1 for a complete day,
  // 2 for one still importing.
  QString Status() {
    return Query(u"SELECT 日付, チェックコード, 版, 番組表内容, 競走成績内容 FROM Ｔ登録レース情報"_s);
  }
  // Every row the race import writes, table by table in key order.
  QString Dump() {
    // Each table has a sort key, because rows without ORDER BY come in no fixed order and two
    // dumps of equal data could differ.
    const char16_t* const tables[][2] = {{u"Ｔ開催情報", u"開催ＩＤ"},
                                         {u"Ｔ開催日", u"日付, 場コード"},
                                         {u"Ｔレース", u"レースＩＤ"},
                                         {u"Ｔ払戻金", u"レースＩＤ, 勝式コード, 点目"},
                                         {u"Ｔ出走選手", u"レースＩＤ, 艇番"},
                                         {u"Ｔ入力参照", u"レースＩＤ, 艇番"},
                                         {u"Ｔモーターボート変更日", u"場コード, ＭＢコード, 日付"},
                                         {u"Ｔ登録レース情報", u"日付"}};
    QString all;
    for (const auto& t : tables) {
      // A table without rows gives its name followed by two line breaks; CancelRollsTheDayBack
      // relies on that form.
      all +=
          QString::fromUtf16(t[0]) + u'\n' +
          Query(u"SELECT * FROM "_s + QString::fromUtf16(t[0]) + u" ORDER BY "_s + QString::fromUtf16(t[1])) +
          u'\n';
    }
    return all;
  }
  // A value as Query shows it.
  template <class T>
  static QString Text(const vt::Nullable<T>& v) {
    return v.isNull() ? u"null"_s : QString::number(v.value());
  }
  static int RaceCount(const vtx::RaceFile& f) {
    int n = 0;
    for (const vtx::KaisaibiGroup& g : f.days) n += static_cast<int>(g.races.size());
    return n;
  }

  const vtgen::VendorData data_{42};
  const double day_ = vt::ToSerial(2024, 5, 1);
  RecordingImportHost host_;
};

TEST_F(RaceImportTest, ADayFillsItsTablesWithDerivedDataAndItsStatus) {
  Prerequisites(day_);
  vtx::RaceFile f = Day();
  // The rows compared below come from the second venue-day, so that a mistake limited to later
  // groups shows.
  ASSERT_GE(f.days.size(), 2u);
  vtx::RaceGroup& first = f.days[0].races[0];
  // Index 2 is boat 3. Its absence has to reach 欠場 and take the boat out of the ranks.
  first.entrants[2].着順 = 16;  // K0: absent
  first.entrants[2].着順詳細 = 255;
  ImportRace(f);

  int payouts = 0;
  for (const vtx::KaisaibiGroup& g : f.days)
    for (const vtx::RaceGroup& r : g.races) payouts += static_cast<int>(r.payouts.size());
  const int races = RaceCount(f);
  EXPECT_EQ(Count(u"Ｔ開催日"_s), QString::number(f.days.size()));
  EXPECT_EQ(Count(u"Ｔレース"_s), QString::number(races));
  EXPECT_EQ(Count(u"Ｔ出走選手"_s), QString::number(races * 6));
  EXPECT_EQ(Count(u"Ｔ払戻金"_s), QString::number(payouts));
  EXPECT_EQ(Count(u"Ｔ入力参照"_s), u"0"_s);  // complete results carry none
  EXPECT_EQ(Status(), QString::number(day_) + u"|1|1|2|2"_s);

  EXPECT_EQ(host_.current[1], u"[ レース情報 ]  R20240501.vtd"_s);
  // One poll for each race, where the schedule import polls once in six records.
  EXPECT_EQ(host_.polls, races);
  EXPECT_EQ(host_.progress.back().text,
            basFunction::FormatRaceID(f.days.back().races.back().race.レースＩＤ));
  EXPECT_EQ(host_.progress.back().count, races);
  EXPECT_EQ(host_.progress.back().max, f.header.RecordCount);
  EXPECT_EQ(host_.deletes, 1);

  const vtx::KaisaibiGroup& g = f.days[1];
  const vtx::RaceGroup& r = g.races[5];
  const QString id = QString::number(r.race.レースＩＤ);
  // Walks the record's own field list, so the comparison follows the record's definition and not a
  // column list kept here.
  ExpectRow(db(), u"Ｔ開催日"_s,
            u"日付 = "_s + QString::number(day_) + u" AND 場コード = "_s + QString::number(g.day.場コード),
            g.day, [](auto& x, auto&& v) { vtx::KaisaibiRecord::ForEachField(x, v); });
  ExpectRow(db(), u"Ｔレース"_s, u"レースＩＤ = "_s + id, r.race,
            [](auto& x, auto&& v) { vtx::RaceRecord::ForEachField(x, v); });
  // The race row repeats the date and venue of its venue-day, and 競走成績WEB is off because the
  // result came from the file.
  EXPECT_EQ(Query(u"SELECT 日付, 場コード, 競走成績WEB FROM Ｔレース WHERE レースＩＤ = "_s + id),
            QString::number(day_) + u'|' + QString::number(g.day.場コード) + u"|0"_s);
  for (int b = 1; b <= 6; ++b) {
    ExpectRow(db(), u"Ｔ出走選手"_s, u"レースＩＤ = "_s + id + u" AND 艇番 = "_s + QString::number(b),
              r.entrants[static_cast<size_t>(b - 1)],
              [](auto& x, auto&& v) { vtx::ShussoRecord::ForEachField(x, v); });
  }

  // The derived data of the first race, where boat 3 does not take part.
  std::array<basCalcData::CalcDataSenshu, 6> calc{};
  // The order counts: the entrants fill calc, then the race averages are taken, then the ranks.
  // The expected values come from the same functions, so this part shows that the import calls
  // them with the right data and stores the outcome in the right columns, not that the formulas
  // are correct.
  basImport::SetCalcDataSenshu(first.entrants, calc);
  basCalcData::CalcDataRace avg;
  basCalcData::CalcRaceData(avg, calc);
  basCalcData::CalcRankData(calc);
  const QString firstId = QString::number(first.race.レースＩＤ);
  EXPECT_EQ(Query(u"SELECT R勝率, R展示タイム FROM Ｔレース WHERE レースＩＤ = "_s + firstId),
            Text(avg.At(1)) + u'|' + Text(avg.At(23)));
  QStringList ranks;
  for (const auto& c : calc) {
    // Position 1 is compared with 勝率順位 and position 23 with 展示タイム順位, as with the race averages
    // above.
    ranks << (c.Ketsujo ? u"-1|"_s : u"0|"_s) + Text(c.At(1).Juni) + u'|' + Text(c.At(23).Juni);
  }
  EXPECT_EQ(Query(u"SELECT 欠場, 勝率順位, 展示タイム順位 FROM Ｔ出走選手 WHERE レースＩＤ = "_s + firstId +
                  u" ORDER BY 艇番"_s),
            ranks.join(u';'));
  // Fixed text, independent of the calculation above: an absent boat is flagged and has no rank.
  EXPECT_EQ(Query(u"SELECT 欠場, 勝率順位 FROM Ｔ出走選手 WHERE 艇番 = 3 AND レースＩＤ = "_s + firstId),
            u"-1|null"_s);
}

// One missing prerequisite per case, with the full message the user gets.
struct PrerequisiteCase {
  const char* label;
  bool racers, meetings;
  const char16_t* message;
};
void PrintTo(const PrerequisiteCase& c, std::ostream* os) { *os << c.label; }

class RacePrerequisiteTest : public RaceImportTest, public testing::WithParamInterface<PrerequisiteCase> {};

// Nothing of the day is written and the day stays at "importing".
TEST_P(RacePrerequisiteTest, MissingOnesStopTheImportNamingThem) {
  const PrerequisiteCase& c = GetParam();
  Prerequisites(day_, c.racers, c.meetings);
  // The race import can change a meeting's length and system, so the table is kept here to show
  // that a refused day left it alone. With the meetings missing it is simply empty.
  const QString meetings = Query(u"SELECT * FROM Ｔ開催情報 ORDER BY 開催ＩＤ"_s);
  const vt::VbError e = FailureOf(Day());
  EXPECT_EQ(e.Number(), vt::ErrFailure);
  EXPECT_EQ(e.Description(), QString::fromUtf16(c.message));
  EXPECT_EQ(Status(), QString::number(day_) + u"|2|1|2|2"_s);
  EXPECT_EQ(Count(u"Ｔ開催日"_s), u"0"_s);
  EXPECT_EQ(Count(u"Ｔレース"_s), u"0"_s);
  EXPECT_EQ(Query(u"SELECT * FROM Ｔ開催情報 ORDER BY 開催ＩＤ"_s), meetings);
  // The delete is counted once after a successful import; a refused file does not get that far.
  EXPECT_EQ(host_.deletes, 0);
}

// 1 May 2024 falls in term 2023/2, which the message calls "2024年前期用". The missing schedule is
// named by the month of the race day.
INSTANTIATE_TEST_SUITE_P(
    Cases, RacePrerequisiteTest,
    testing::Values(PrerequisiteCase{"racer term missing", false, true,
                                     u"'2024年前期用' の選手情報が見つかりません。選手情報ファイルを\r\n"
                                     u"先にインポートしてから、レース情報ファイルをインポートしてください。"},
                    PrerequisiteCase{"meetings missing", true, false,
                                     u"'2024年05月' の開催データが見つかりません。開催情報ファイルを先に\r\n"
                                     u"インポートしてから、レース情報ファイルをインポートしてください。"}));

// No status row at all, unlike a missing prerequisite, which leaves the day at 2: the version is
// checked before the day is marked.
TEST_F(RaceImportTest, AnotherFormatVersionIsRefusedBeforeTheStatusIsWritten) {
  Prerequisites(day_);
  vtx::RaceFile f = Day();
  f.header.FormatVersion = 24;
  const vt::VbError e = FailureOf(f);
  EXPECT_EQ(e.Number(), vt::ErrFailure);
  EXPECT_EQ(e.Description(), vtx::FormatVersionMessage());
  EXPECT_EQ(Status(), QString());
  EXPECT_EQ(Count(u"Ｔレース"_s), u"0"_s);
}

TEST_F(RaceImportTest, ATermInForceNotYetImportedNamesItsHalfYear) {
  // The racer term in force from 1 July 2024 is 2024 period 1, read
  // "2024年後期用"; the racer file of the term before does not stand in.
  const double july = vt::ToSerial(2024, 7, 1);
  RecordingImportHost host;
  basImport::ImportSenshuFile(
      db(), Deliver(vtgen::RacerFileName(2023, 2), vtgen::EncodeSenshuFile(data_.RacerFile(2023, 2))), host);
  // No schedule is imported here either, so getting the racer message also shows that the term is
  // checked before the meetings.
  const vt::VbError e = FailureOf(data_.RaceDayFile(july));
  EXPECT_TRUE(e.Description().startsWith(u"'2024年後期用' の選手情報が見つかりません。"_s))
      << e.Description().toStdString();
  EXPECT_EQ(Query(u"SELECT チェックコード FROM Ｔ登録レース情報"_s), u"2"_s);
}

TEST_F(RaceImportTest, PayoutsAreNumberedWithinEachBetKind) {
  Prerequisites(day_);
  vtx::RaceFile f = Day();
  vtx::RaceGroup& r = f.days[0].races[0];
  r.payouts.clear();
  // In file order: two of kind 1, one of kind 2 and three of kind 21. 点目 restarts with each kind,
  // giving 1, 2, then 1, then 1, 2, 3.
  const int kinds[] = {1, 1, 2, 21, 21, 21};
  for (int i = 0; i < 6; ++i) {
    vtx::HaraimodoshiRecord p;
    p.勝式コード = static_cast<quint8>(kinds[i]);
    p.的中舟券 = static_cast<qint16>(12 + i);
    p.払戻金 = 100 * (i + 1);
    // The third payout carries 255, which is stored as null.
    p.人気 = i == 2 ? 255 : static_cast<quint8>(i + 1);
    r.payouts.push_back(p);
  }
  // Brings the counts held in the file back in line with the edited lists; it follows each change
  // to the number of races or payouts.
  vtgen::SyncCounts(f);
  ImportRace(f);
  // The amounts rise from 100 to 600 in file order, so sorting by them returns the rows as the
  // file had them.
  EXPECT_EQ(Query(u"SELECT 勝式コード, 点目, 的中舟券, 払戻金, 人気 FROM Ｔ払戻金 WHERE レースＩＤ = "_s +
                  QString::number(r.race.レースＩＤ) + u" ORDER BY 払戻金"_s),
            u"1|1|12|100|1;1|2|13|200|2;2|1|14|300|null;21|1|15|400|4;21|2|16|500|5;21|3|17|600|6"_s);
}

// A race stored without the results flag but with payouts (as a file may
// deliver a refunded race) gets its payouts replaced, not added twice.
TEST_F(RaceImportTest, PayoutsOfARaceStoredWithoutResultsAreReplaced) {
  Prerequisites(day_);
  vtx::RaceFile f = Day();
  vtx::RaceGroup& r = f.days[0].races[0];
  ASSERT_FALSE(r.payouts.empty());
  // Clears the flag on the race alone; the header still announces complete results and the payouts
  // stay in the file.
  r.race.競走成績 = false;
  ImportRace(f);
  const QString where = u" FROM Ｔ払戻金 WHERE レースＩＤ = "_s + QString::number(r.race.レースＩＤ);
  // Taken after the first import, so the second has to reproduce the same rows and numbers, not
  // just the same count.
  const QString once = Query(u"SELECT *"_s + where + u" ORDER BY 勝式コード, 点目"_s);
  ImportRace(f);
  EXPECT_EQ(Query(u"SELECT *"_s + where + u" ORDER BY 勝式コード, 点目"_s), once);
  EXPECT_EQ(Query(u"SELECT COUNT(*)"_s + where), QString::number(r.payouts.size()));
}

// A race whose result and payouts the race day took from the official site
// (競走成績WEB) has them replaced by the file's: no payout of the site's is
// left beside them, not even when the file brings none (a race not
// established), and its sale flags are the file's.
TEST_F(RaceImportTest, PayoutsTakenFromTheSiteAreReplacedByTheResults) {
  Prerequisites(day_);
  // The card comes first, so that both races exist before the site's results are put on them.
  ImportRace(Day(0));
  vtx::RaceFile f = Day(2);
  const qint32 paid = f.days[0].races[0].race.レースＩＤ, none = f.days[0].races[1].race.レースＩＤ;
  for (const qint32 id : {paid, none}) {
    const QString race = QString::number(id);
    for (int tenme = 1; tenme <= 3; ++tenme) {
      // 99990 serves as a marker for the site's rows, which the check below looks for by amount.
      db().Execute(u"INSERT INTO Ｔ払戻金 (レースＩＤ, 勝式コード, 点目, 的中舟券, 払戻金) VALUES ("_s +
                   race + u", 23, "_s + QString::number(tenme) + u", 56, 99990);"_s);
    }
    // Sets a sale flag as well, so the test can tell whether the import restores the file's value
    // or keeps the site's.
    db().Execute(u"UPDATE Ｔレース SET 競走成績WEB = True, 三連単発売 = 3 WHERE レースＩＤ = "_s + race +
                 u";"_s);
  }
  // The second race becomes the one without payouts. Its old rows must go although the file has
  // nothing to put in their place.
  vtx::RaceGroup& unpaid = f.days[0].races[1];
  unpaid.payouts.clear();
  vtgen::SyncCounts(f);
  ImportRace(f);
  const QString where = u" FROM Ｔ払戻金 WHERE レースＩＤ = "_s;
  EXPECT_EQ(Query(u"SELECT COUNT(*)"_s + where + QString::number(paid)),
            QString::number(f.days[0].races[0].payouts.size()));
  EXPECT_EQ(Query(u"SELECT COUNT(*)"_s + where + QString::number(paid) + u" And 払戻金 = 99990"_s), u"0"_s);
  EXPECT_EQ(Query(u"SELECT COUNT(*)"_s + where + QString::number(none)), u"0"_s);
  for (const qint32 id : {paid, none}) {
    EXPECT_EQ(Query(u"SELECT 競走成績, 競走成績WEB, 三連単発売 FROM Ｔレース WHERE レースＩＤ = "_s +
                    QString::number(id)),
              u"-1|0|"_s + QString::number(f.days[0].races[id == paid ? 0 : 1].race.三連単発売));
  }
}

// The day's card first (with its pre-race references), then its complete
// results: every race and entrant rewritten, payouts once, and the day's
// references gone while the next day's stay.
TEST_F(RaceImportTest, CompleteResultsReplaceTheCardAndDropTheDaysReferences) {
  Prerequisites(day_);
  const double next = day_ + 1;
  // The racer term already imported covers 2 May as well, so only the schedules are added.
  Prerequisites(next, false, true);
  const vtx::RaceFile card = Day(0);
  ImportRace(card);
  ImportRace(data_.RaceDayFile(next, {.競走成績内容 = 0}));
  const int races = RaceCount(card);
  // Race IDs rise with the date, so the day's upper bound separates its references from those of
  // the next day. Six rows are expected for each race, one per boat.
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ入力参照 WHERE レースＩＤ < "_s +
                  QString::number(basFunction::GetRaceIDTo(day_))),
            QString::number(races * 6));
  EXPECT_EQ(Count(u"Ｔ払戻金"_s), u"0"_s);
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ出走選手 WHERE 着順 IS NOT NULL"_s), u"0"_s);
  const vtx::NyuryokuSanshoRecord& n = card.days[0].races[0].nyuryoku[3];
  const QString where =
      u"レースＩＤ = "_s + QString::number(card.days[0].races[0].race.レースＩＤ) + u" AND 艇番 = 4"_s;
  ExpectRow(db(), u"Ｔ入力参照"_s, where, n,
            [](auto& x, auto&& v) { vtx::NyuryokuSanshoRecord::ForEachField(x, v); });
  const vtx::ShussoRecord& e = card.days[0].races[0].entrants[3];
  // The references also hold some of the entrant's own columns. The filter passes those seven on
  // to the comparison and leaves out the entrant fields that are not looked for in this table.
  ExpectRow(db(), u"Ｔ入力参照"_s, where, e, [](auto& x, auto&& v) {
    vtx::ShussoRecord::ForEachField(x, [&](const vtx::FieldInfo& info, auto& m) {
      if (QStringList({u"体重"_s, u"体重調整"_s, u"展示タイム"_s, u"チルト"_s, u"プロペラ"_s,
                       u"キャリアボデー"_s, u"着順"_s})
              .contains(info.name.toString()))
        v(info, m);
    });
  });

  const vtx::RaceFile results = Day(2);
  ImportRace(results);
  int payouts = 0;
  for (const vtx::KaisaibiGroup& g : results.days)
    for (const vtx::RaceGroup& r : g.races) payouts += static_cast<int>(r.payouts.size());
  EXPECT_EQ(Count(u"Ｔ払戻金"_s), QString::number(payouts));
  // The complete results remove the references of this day's races; the count after it shows that
  // the deletion stopped at the day's end.
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ入力参照 WHERE レースＩＤ <= "_s +
                  QString::number(basFunction::GetRaceIDTo(day_))),
            u"0"_s);
  EXPECT_NE(Count(u"Ｔ入力参照"_s), u"0"_s);  // the next day's
  const vtx::RaceGroup& r = results.days[0].races[0];
  ExpectRow(db(), u"Ｔ出走選手"_s,
            u"レースＩＤ = "_s + QString::number(r.race.レースＩＤ) + u" AND 艇番 = 1"_s, r.entrants[0],
            [](auto& x, auto&& v) { vtx::ShussoRecord::ForEachField(x, v); });
  EXPECT_EQ(Query(u"SELECT 競走成績内容, チェックコード FROM Ｔ登録レース情報 WHERE 日付 = "_s +
                  QString::number(day_)),
            u"2|1"_s);
}

// The final odds of a day's races stay whole while the vendor's files
// replace the day's card with its results.
TEST_F(RaceImportTest, TheRacesFinalOddsStayThroughTheImport) {
  Prerequisites(day_);
  const vtx::RaceFile card = Day(0);
  ImportRace(card);
  odds::OddsTables tables;
  odds::InitOddsTable(tables);
  for (int k = 1; k <= 7; ++k) {
    for (odds::OddsData& d : tables.Table(k)) {
      // Gives the combinations distinct odds, so a mix-up between rows would show: combination 12
      // gets 1.2 and a maximum of 2.4.
      d.Odds = d.Kumiban / 10.0;
      d.OddsMax = d.Kumiban / 5.0;
    }
  }
  const odds::BetKindSet all = odds::BetKindSet::All();
  // The first race is stored as having no odds and the others with all seven bet kinds, so both
  // forms of stored race go through the import.
  bool first = true;
  for (const vtx::KaisaibiGroup& g : card.days) {
    for (const vtx::RaceGroup& r : g.races) {
      if (first) {
        finalodds::StoreNoOdds(db(), r.race.レースＩＤ);
      } else {
        finalodds::StoreRace(db(), r.race.レースＩＤ, tables, all, day_ + 0.5);
      }
      first = false;
    }
  }
  const QString before = testing_db::TableContents(db(), finalodds::kTable);
  // One row for the race without odds and seven for each other race: 24 races would give 1 + 7 *
  // 23 = 162. This guards against comparing two empty tables later.
  ASSERT_EQ(Count(finalodds::kTable), QString::number(1 + 7 * (RaceCount(card) - 1)));

  ImportRace(Day(2));
  // Shows that the results really were written, without which unchanged odds would prove nothing.
  EXPECT_NE(Count(u"Ｔ払戻金"_s), u"0"_s);
  EXPECT_EQ(testing_db::TableContents(db(), finalodds::kTable), before);
}

// An early-edition results file over a stored day rewrites only the races
// that bring their start exhibition; the others keep their rows.
TEST_F(RaceImportTest, EarlyResultsOverAStoredDayKeepRacesWithoutExhibition) {
  Prerequisites(day_);
  ImportRace(Day(0));
  vtx::RaceFile early = Day(1);  // races 1..8 with results and exhibition
  for (vtx::KaisaibiGroup& g : early.days) {
    // The new name goes on each race of the file, so the stored name tells which races were
    // rewritten.
    for (vtx::RaceGroup& r : g.races) r.race.競走名 = u"新"_s;
  }
  ImportRace(early);
  const vtx::KaisaibiGroup& g = early.days[0];
  auto name = [&](int raceNo) {
    return Query(u"SELECT 競走名, 競走成績 FROM Ｔレース WHERE レースＩＤ = "_s +
                 QString::number(g.races[static_cast<size_t>(raceNo - 1)].race.レースＩＤ));
  };
  // Race 8 is the last with an exhibition and takes the new name and the result; race 9 has none
  // and keeps the card's row.
  EXPECT_EQ(name(8), u"新|-1"_s);
  EXPECT_NE(name(9), u"新|0"_s);
  // Index 8 is race 9. Its six references stay, since no result has replaced its card.
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ入力参照 WHERE レースＩＤ = "_s +
                  QString::number(g.races[8].race.レースＩＤ)),
            u"6"_s);
}

struct RenewalCase {
  const char* label;
  qint16 motorRate, boatRate;  // every entrant's 二連率 (-1 missing)
  int oneMotorRate;            // one entrant's motor 二連率 instead (-1: none differs)
  bool storedBefore;           // the day was stored, and the file skips a race
  const char* expected;        // ＭＢコード of the renewals added
};
void PrintTo(const RenewalCase& c, std::ostream* os) { *os << c.label; }

class RenewalTest : public RaceImportTest, public testing::WithParamInterface<RenewalCase> {};

// A venue renewed its motors (boats) at the meeting when no entrant of the
// venue-day's written races has a motor (boat) 二連率 yet.
TEST_P(RenewalTest, RenewalDateIsTheMeetingsFirstDay) {
  const RenewalCase& c = GetParam();
  Prerequisites(day_);
  // The stored-before case uses the early edition, because over a stored day it skips the races
  // without an exhibition.
  vtx::RaceFile f = Day(c.storedBefore ? 1 : 2, 0);
  // One venue-day is enough, and it keeps the renewal rows to a single venue.
  f.days.resize(1);
  for (vtx::RaceGroup& r : f.days[0].races) {
    for (vtx::ShussoRecord& e : r.entrants) {
      e.モーター二連率 = c.motorRate;
      e.ボート二連率 = c.boatRate;
    }
  }
  // The last boat of race 12 gets the differing rate, so finding it takes a look through the whole
  // venue-day. A rate of 0 counts as present; -1 is what stands for missing.
  if (c.oneMotorRate >= 0)
    f.days[0].races[11].entrants[5].モーター二連率 = static_cast<qint16>(c.oneMotorRate);
  vtgen::SyncCounts(f);
  if (c.storedBefore) {
    // The card carries rates of 300 for motors and boats, so storing it adds no renewal of its own
    // and the expected rows depend on the second import.
    vtx::RaceFile card = f;
    card.header.競走成績内容 = 0;
    for (vtx::RaceGroup& r : card.days[0].races) {
      for (vtx::ShussoRecord& e : r.entrants) e.モーター二連率 = e.ボート二連率 = 300;
    }
    ImportRace(card);
  }
  ImportRace(f);

  // The renewal is dated to the meeting's first day, which can lie before the day being imported.
  const vtgen::Meeting* m = data_.MeetingOn(f.days[0].day.場コード, day_);
  ASSERT_NE(m, nullptr);
  QStringList rows;
  // Each character is one expected row, so "12" gives a motor row and a boat row, and the empty
  // text gives none, matching an empty query result.
  for (char mb : QByteArray(c.expected)) {
    rows << QString::number(f.days[0].day.場コード) + u'|' + QChar::fromLatin1(mb) + u'|' +
                QString::number(m->firstDay);
  }
  EXPECT_EQ(Query(u"SELECT 場コード, ＭＢコード, 日付 FROM Ｔモーターボート変更日 ORDER BY ＭＢコード"_s),
            rows.join(u';'));
}

// Code 1 is for motors and 2 for boats. In the last case the file shows no rates at all, yet some
// of its races are not written, so the import cannot conclude that the venue-day has none and adds
// nothing.
INSTANTIATE_TEST_SUITE_P(Cases, RenewalTest,
                         testing::Values(RenewalCase{"every motor rate missing", -1, 300, -1, false, "1"},
                                         RenewalCase{"every boat rate missing", 300, -1, -1, false, "2"},
                                         RenewalCase{"both missing", -1, -1, -1, false, "12"},
                                         RenewalCase{"one motor with a rate", -1, 300, 0, false, ""},
                                         RenewalCase{"a skipped race may hide a rate", -1, -1, -1, true,
                                                     ""}));

// A download cut short inside a venue-day group is refused whole.
TEST_F(RaceImportTest, AFileCutShortIsRefusedAndTheDayStaysImporting) {
  Prerequisites(day_);
  const vtx::RaceFile f = Day();
  const QByteArray bytes = vtgen::EncodeRaceFile(f);
  // Cuts near the start, in the middle and one byte before the end; even the smallest loss has to
  // be noticed.
  for (const qsizetype cut : {qsizetype{100}, bytes.size() / 2, bytes.size() - 1}) {
    SCOPED_TRACE(cut);
    try {
      ImportRaceBytes(day_, bytes.left(cut));
      // ADD_FAILURE lets the loop go on to the remaining cuts, where FAIL would leave the test.
      ADD_FAILURE() << "imported";
    } catch (const vt::VbError& e) {
      EXPECT_EQ(e.Number(), vt::ErrFailure);
      EXPECT_EQ(e.Description(), basImport::RaceFileCutShortMessage());
    }
    // The day is marked as importing but none of its rows remain, and the next cut is tried on the
    // state this one left.
    EXPECT_EQ(Status(), QString::number(day_) + u"|2|1|2|2"_s);
    EXPECT_EQ(Count(u"Ｔ開催日"_s), u"0"_s);
    EXPECT_EQ(Count(u"Ｔレース"_s), u"0"_s);
    EXPECT_EQ(Count(u"Ｔ出走選手"_s), u"0"_s);
  }
  ImportRaceBytes(day_, bytes);  // the whole file repairs the day
  EXPECT_EQ(Status(), QString::number(day_) + u"|1|1|2|2"_s);
}

class ReimportTest : public RaceImportTest, public testing::WithParamInterface<int> {};

TEST_P(ReimportTest, TheSameFileTwiceLeavesTheSameRows) {
  Prerequisites(day_);
  // The parameter is the kind of results. An exhibition limit of 4 is passed so that the races of
  // the day are not all alike.
  const vtx::RaceFile f = Day(static_cast<quint8>(GetParam()), 4);
  ImportRace(f);
  const QString once = Dump();
  ImportRace(f);
  EXPECT_EQ(Dump(), once);
}

// Gives the tests readable names such as Seiseki0, built from the characters GoogleTest allows.
INSTANTIATE_TEST_SUITE_P(Results, ReimportTest, testing::Values(0, 1, 2),
                         [](const testing::TestParamInfo<int>& i) {
                           return "Seiseki" + std::to_string(i.param);
                         });

// The rows a day still has are replaced, the missing ones added, whichever
// of the day's tables lost its rows.
class PartlyStoredDayTest : public RaceImportTest, public testing::WithParamInterface<const char16_t*> {};

TEST_P(PartlyStoredDayTest, ImportingAgainRestoresTheDay) {
  Prerequisites(day_);
  const vtx::RaceFile f = Day(0, 4);
  ImportRace(f);
  const QString once = Dump();
  const QString table = QString::fromUtf16(GetParam());
  // Removes the rows whose race ID ends in a number above 6, so the day is left with part of its
  // rows and the import has to replace some and add others.
  db().Execute(u"DELETE * FROM "_s + table + u" WHERE レースＩＤ Mod 100 > 6"_s);
  // Makes sure that the deletion hit something; otherwise the final comparison would pass without
  // testing a repair.
  ASSERT_NE(Dump(), once);
  ImportRace(f);
  EXPECT_EQ(Dump(), once);
}

// Named by index, because the table names are not ASCII and GoogleTest does not accept them in
// test names.
INSTANTIATE_TEST_SUITE_P(Tables, PartlyStoredDayTest,
                         testing::Values(u"Ｔレース", u"Ｔ出走選手", u"Ｔ入力参照"),
                         [](const testing::TestParamInfo<const char16_t*>& i) {
                           return std::to_string(i.index);
                         });

// A race the file holds twice is written once, as its second copy says.
TEST_F(RaceImportTest, ARaceHeldTwiceIsWrittenOnce) {
  Prerequisites(day_);
  vtx::RaceFile f = Day();
  // A full copy with the same race ID, changed in the race row and in one entrant so that both
  // tables show which version won.
  vtx::RaceGroup copy = f.days[0].races[0];
  copy.race.競走名 = u"二度目"_s;
  copy.entrants[0].体重 = 555;
  f.days[0].races.push_back(copy);
  vtgen::SyncCounts(f);
  ImportRace(f);
  const QString id = QString::number(copy.race.レースＩＤ);
  EXPECT_EQ(Query(u"SELECT 競走名 FROM Ｔレース WHERE レースＩＤ = "_s + id), u"二度目"_s);
  // The count shows that boat 1 was not added twice, and the weight 555 that the second copy
  // replaced the first.
  EXPECT_EQ(Query(u"SELECT COUNT(*), MAX(体重) FROM Ｔ出走選手 WHERE 艇番 = 1 AND レースＩＤ = "_s + id),
            u"1|555"_s);
  // Both copies bring the same payouts, so a race written twice without clearing would show double
  // the number.
  EXPECT_EQ(Query(u"SELECT COUNT(*) FROM Ｔ払戻金 WHERE レースＩＤ = "_s + id),
            QString::number(copy.payouts.size()));
}

TEST_F(RaceImportTest, CancelRollsTheDayBack) {
  Prerequisites(day_);
  // Taken after the prerequisites, so it contains the meetings, which the import may change before
  // the cancel.
  const QString before = Dump();
  const vtx::RaceFile f = Day();
  const QString name = vtgen::RaceFileName(day_);
  const QString vtx = Deliver(name, vtgen::EncodeRaceFile(f));
  RecordingImportHost host(name + u".vtd"_s);
  // With one poll for each race, the cancel falls at race 30, after earlier races have been
  // written.
  host.CancelAtPoll(30);
  try {
    basImport::ImportRaceFile(db(), vtx, host);
    FAIL() << "not cancelled";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrCancel);
    EXPECT_EQ(e.Description(),
              u"ファイルのインポート処理が中止されました。\r\n完了するには再実行してください。"_s);
  }
  EXPECT_EQ(host.progress.back().count, 30);
  // The delete is not reached, so the file is still there for the repeat that the message asks
  // for.
  EXPECT_EQ(host.deletes, 0);
  const QString status = QString::number(day_) + u"|2|1|2|2"_s;
  // The state before the import with one difference: the empty status table, the last in the dump,
  // now holds the day's row at 2. The status is therefore kept apart from what is rolled back,
  // while changes to the meetings are undone with the races.
  EXPECT_EQ(Dump(),
            QString(before).replace(u"Ｔ登録レース情報\n\n"_s, u"Ｔ登録レース情報\n"_s + status + u'\n'));
}

}  // namespace
