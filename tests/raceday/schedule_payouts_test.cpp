// A whole race day run by vantorel-today against the official site on
// 127.0.0.1 (its programme from the public site, each race's pages from the
// stand-in race site) whose results file is never imported: the payouts of
// each result page are stored as it comes, so the day ends with its hits
// and tally on the board and in the command's output; the results file,
// imported afterwards, replaces them without doubling a row, and each race
// pays its listed tickets what it paid them before. The tickets settled are
// those each race's last live odds listed before its close (the command's
// last "odds" line of the race), whatever the final odds say.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <algorithm>
#include <map>

#include "common/basFunction.h"
#include "data/finalodds.h"
#include "odds/oddsvalue.h"
#include "platform/vbformat.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "pubdata/publicimport.h"
#include "raceday/board.h"
#include "raceday/dayruncommand.h"
#include "raceday/freshboard.h"
#include "raceday/programmeday.h"
#include "support/dbtesting.h"
#include "support/preracepages.h"
#include "support/racedaysite.h"
#include "support/testsession.h"

namespace testing_raceday {
namespace {

using namespace Qt::StringLiterals;

// The value a ticket listed reaches: low enough that the 3連単 1-2-3 the
// site pays is listed in some races.
constexpr double kThreshold = 0.2;

class DayPayoutsTest : public ProgrammeDay {
 protected:
  DayPayoutsTest() : ProgrammeDay(false), races(server, now) {
    site.PublishProgram(day.program);
    for (const pubdata::ProgramVenue& v : day.program.venues) {
      for (const pubdata::ProgramRace& r : v.races) {
        const qint32 id = basFunction::MakeRaceID(day.date, v.jyo, r.number);
        ids.push_back(id);
        races.AddRace(
            {.lngRaceID = id,
             .close = QDateTime(vt::SerialToDate(day.date), QTime(r.deadlineHour, r.deadlineMinute))});
      }
    }
  }

  // Runs vantorel-today for the day with the clock jumping to each request.
  int Today() {
    QTextStream out(&output), err(&errors);
    db.Close();
    basData::RaceDatabase = vt::Database();
    const int status =
        raceday::RunTodayCommand({u"--db"_s, path, u"--site"_s, server.baseUrl(), u"--interval"_s, u"0"_s,
                                  u"--min-ev"_s, QString::number(kThreshold), u"--json"_s},
                                 out, err, [this](raceday::Ms until) {
                                   if (QDateTime::fromMSecsSinceEpoch(until) > races.Now())
                                     races.SetNow(QDateTime::fromMSecsSinceEpoch(until));
                                   return true;
                                 });
    Open();
    return status;
  }
  // The command's JSON objects of an event.
  std::vector<QJsonObject> Events(const QString& event) const {
    std::vector<QJsonObject> v;
    for (const QString& line : output.split(u'\n', Qt::SkipEmptyParts)) {
      const QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
      if (o.value(u"event"_s).toString() == event) v.push_back(o);
    }
    return v;
  }
  QString Query(const QString& sql) { return testing_db::Query(db, sql); }
  QString DayRaces(const QString& table) const {
    return u" FROM "_s + table + u" WHERE レースＩＤ Between "_s +
           QString::number(basFunction::GetRaceIDFrom(day.date)) + u" And "_s +
           QString::number(basFunction::GetRaceIDTo(day.date));
  }

  // The day's results file as the site's pages showed the day: boat b
  // b-th in every race (its exhibition, course and start as the pages
  // showed them), paying what the result page paid.
  pubdata::ResultFile Results() const {
    pubdata::ResultFile file = day.results;
    for (pubdata::ResultVenue& v : file.venues) {
      for (pubdata::ResultRace& r : v.races) {
        std::sort(r.entrants.begin(), r.entrants.end(),
                  [](const pubdata::ResultEntrant& a, const pubdata::ResultEntrant& b) {
                    return a.teiban < b.teiban;
                  });
        for (pubdata::ResultEntrant& e : r.entrants) {
          e.finish = e.teiban;
          e.tenji = 680 + e.teiban;
          e.course = e.teiban;
          e.st = 10 + e.teiban;
          e.raceTime = 1090 + e.teiban * 10;
        }
        // The weather of the pre-race page: 曇り, wind 4 m from 北西, waves 3 cm.
        r.weather = 2;
        r.windDirection = 25;
        r.windSpeed = 4;
        r.wave = 3;
        r.established = true;
        r.kimarite = 1;
        r.sale.fill(pubdata::kSaleNormal);
        r.payouts.clear();
        std::vector<testsupport::PlainPayout> plain(testsupport::kPlainPayouts.begin(),
                                                    testsupport::kPlainPayouts.end());
        std::stable_sort(plain.begin(), plain.end(),
                         [](const auto& a, const auto& b) { return a.intShoshiki < b.intShoshiki; });
        for (const testsupport::PlainPayout& p : plain) {
          pubdata::ResultPayout& x = r.payouts.emplace_back();
          x.shoshiki = p.intShoshiki;
          x.ticket = p.intKumiban;
          x.amount = p.lngPayout;
          if (p.intNinki != 0) x.popularity = p.intNinki;
        }
      }
    }
    return file;
  }

  testsupport::RaceDaySite races;
  std::vector<qint32> ids;
  QString output, errors;
};

TEST_F(DayPayoutsTest, TheDayEndsWithItsTallyAndTheResultsFileReplacesItsPayouts) {
  ASSERT_EQ(Today(), raceday::kTodayDone) << errors.toStdString();
  ASSERT_FALSE(ids.empty());
  const QString count = QString::number(ids.size());
  ASSERT_EQ(Query(u"SELECT COUNT(*)"_s + DayRaces(u"Ｔレース"_s) + u" And 競走成績WEB = True"_s), count)
      << "every result taken from the site";
  EXPECT_EQ(Query(u"SELECT COUNT(*)"_s + DayRaces(u"Ｔレース"_s) + u" And 競走成績 = True"_s), u"0"_s);
  EXPECT_EQ(Query(u"SELECT COUNT(*)"_s + DayRaces(u"Ｔ払戻金"_s)), QString::number(ids.size() * 10));
  EXPECT_EQ(Query(u"SELECT 勝式コード, 点目, 的中舟券, 払戻金, 人気"_s + DayRaces(u"Ｔ払戻金"_s) +
                  u" And レースＩＤ = "_s + QString::number(ids.front()) + u" ORDER BY 勝式コード, 点目"_s),
            u"1|1|1|150|null;2|1|1|110|null;2|2|2|180|null;21|1|12|560|3;22|1|12|340|2;"
            u"23|1|12|200|2;23|2|13|310|5;23|3|23|480|8;31|1|123|1230|4;32|1|123|450|2"_s);

  // By hand: the tickets settled are those each race's last odds line
  // listed (3連単 only, the kinds taken); the site paid 3連単 1-2-3 1,230
  // yen. The site's odds fall until the close: the final odds list other
  // tickets, which are not settled.
  std::map<qint64, QJsonArray> listed;
  for (const QJsonObject& o : Events(u"odds"_s))
    listed[o.value(u"race"_s).toInteger()] = o.value(u"tickets"_s).toArray();
  int tickets = 0, hits = 0, differ = 0;
  for (const auto& [id, list] : listed) {
    std::vector<std::pair<int, int>> kept;
    for (const QJsonValue& t : list) {
      ++tickets;
      const QString combination = t.toObject().value(u"combination"_s).toString();
      if (t.toObject().value(u"kind"_s).toString() == u"3連単"_s && combination == u"1-2-3"_s) ++hits;
      kept.emplace_back(odds::kSanrentan, QString(combination).remove(u'-').toInt());
    }
    finalodds::StoredOdds stored;
    ASSERT_TRUE(finalodds::LoadRace(db, static_cast<qint32>(id), stored));
    std::vector<std::pair<int, int>> atFinal;
    for (const odds::ValueTicket& t :
         odds::ValueTickets(testsupport::StoredSession()->Predict(static_cast<qint32>(id)).TicketChances(),
                            stored.tables, kThreshold))
      atFinal.emplace_back(t.intRensho, t.intKumiban);
    if (atFinal != kept) ++differ;
  }
  ASSERT_GT(hits, 0);
  ASSERT_GT(tickets, hits);
  EXPECT_GT(differ, 0) << "the final odds would list other tickets";
  const QString tally = u"的中 "_s + QString::number(hits) + u'/' + QString::number(tickets) + u"　投資 "_s +
                        vt::Format(tickets * 100, u"#,##0"_s) + u"円　払戻 "_s +
                        vt::Format(hits * 1230, u"#,##0"_s) + u"円"_s;

  const board::Board web = boardtest::LoadBoard(day.date, vt::Now(), kThreshold);
  EXPECT_EQ(board::TallyText(web.tally), tally);
  const std::vector<QJsonObject> told = Events(u"tally"_s);
  ASSERT_FALSE(told.empty());
  const QJsonObject last = told.back();
  EXPECT_FALSE(last.contains(u"race"_s)) << "the day's own tally at its end";
  EXPECT_TRUE(last.value(u"text"_s).toString().endsWith(tally))
      << last.value(u"text"_s).toString().toStdString();
  const QJsonObject total = last.value(u"day"_s).toObject();
  EXPECT_EQ(total.value(u"tickets"_s).toInt(), tickets);
  EXPECT_EQ(total.value(u"hits"_s).toInt(), hits);
  EXPECT_EQ(total.value(u"stake"_s).toDouble(), tickets * 100.0);
  EXPECT_EQ(total.value(u"return"_s).toDouble(), hits * 1230.0);
  // Each race's hits as soon as its payouts were in.
  int racesTold = 0;
  for (const QJsonObject& o : told) {
    if (!o.contains(u"race"_s)) continue;
    ++racesTold;
    EXPECT_TRUE(o.value(u"hit"_s).toObject().value(u"tickets"_s).toInt() > 0);
  }
  EXPECT_GT(racesTold, 0);

  // The results file, imported the next morning, replaces the site's
  // payouts: the same rows once each, the same tally.
  const QString payouts = Query(u"SELECT レースＩＤ, 勝式コード, 点目, 的中舟券, 払戻金, 人気"_s +
                                DayRaces(u"Ｔ払戻金"_s) + u" ORDER BY レースＩＤ, 勝式コード, 点目"_s);
  vtgen::SilentPublicProgress progress;
  pubdata::PublicImporter importer(db, progress);
  importer.Import({vtgen::WritePublicResults(dir.filePath(u"K"_s), Results())});
  ASSERT_FALSE(importer.Summary().AnyRefused())
      << pubdata::SummaryLines(importer.Summary()).join(u'\n').toStdString();
  EXPECT_EQ(Query(u"SELECT COUNT(*)"_s + DayRaces(u"Ｔレース"_s) +
                  u" And 競走成績 = True And 競走成績WEB = False"_s),
            count);
  EXPECT_EQ(Query(u"SELECT レースＩＤ, 勝式コード, 点目, 的中舟券, 払戻金, 人気"_s + DayRaces(u"Ｔ払戻金"_s) +
                  u" ORDER BY レースＩＤ, 勝式コード, 点目"_s),
            payouts);
  // Each race pays its listed tickets what it paid them before: the lists
  // kept stand, though the prediction of a race later in the day may move
  // with the day's results now in (the racers' earlier races of the day
  // among them).
  const board::Board file = boardtest::LoadBoard(day.date, vt::Now(), kThreshold);
  EXPECT_EQ(board::TallyText(file.tally), tally);
  int same = 0, sameHits = 0;
  for (const board::BoardRow& after : file.rows) {
    const auto before = std::find_if(web.rows.begin(), web.rows.end(), [&](const board::BoardRow& r) {
      return r.lngRaceID == after.lngRaceID;
    });
    ASSERT_NE(before, web.rows.end());
    const auto key = [](const board::BoardRow& r) {
      std::vector<std::pair<int, int>> k;
      for (const odds::ValueTicket& t : r.tickets) k.emplace_back(t.intRensho, t.intKumiban);
      return k;
    };
    if (key(after) != key(*before)) continue;
    ++same;
    sameHits += after.intHits;
    EXPECT_EQ(after.intHits, before->intHits) << after.lngRaceID;
    EXPECT_EQ(after.curStake, before->curStake) << after.lngRaceID;
    EXPECT_EQ(after.curReturn, before->curReturn) << after.lngRaceID;
    EXPECT_EQ(board::RowTexts(after)[board::kColHit], board::RowTexts(*before)[board::kColHit]);
  }
  EXPECT_EQ(same, static_cast<int>(ids.size()));
  EXPECT_GT(sameHits, 0);
}

}  // namespace
}  // namespace testing_raceday
