#pragma once
// The fixture of the final odds download's tests: a race database with
// finished races, the official site's odds pages of those races served by a
// local server (testsupport::OddsPages, one reply per page address), short
// intervals and back-offs, and the download run as the dialog and the
// command line run it.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <map>

#include "data/finalodds.h"
#include "data/oddspage.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "pubdata/oddsdownload.h"
#include "support/dbtesting.h"
#include "support/httptestserver.h"
#include "support/oddspages.h"
#include "support/racefixture.h"
#include "support/settings_sandbox.h"

namespace testing_odds_download {

using namespace Qt::StringLiterals;

// A download's progress that shows nothing; it asks to stop at its
// `cancelAt`-th step (0: never).
class QuietProgress : public pubdata::DownloadProgress {
 public:
  explicit QuietProgress(int cancelAt = 0) : cancelAt_(cancelAt) {}
  void ShowDownload(const QString& strText, int, int, int) override {
    ++steps;
    texts << strText;
  }
  bool CancelRequested() override { return cancelAt_ > 0 && steps >= cancelAt_; }
  int steps = 0;
  QStringList texts;

 private:
  int cancelAt_;
};

// The odds pages of races on the local server.
class OddsSite {
 public:
  explicit OddsSite(testsupport::HttpTestServer& server) : server_(server) {}

  // The address of page p of a race, as the server matches it.
  static QString Target(int intPage, qint32 lngRaceID) {
    const QUrl u = odds::OddsPageUrl(intPage, lngRaceID);
    return u.path() + u'?' + u.query(QUrl::FullyEncoded);
  }
  // The five pages of a race.
  // The five pages of a race; they name the race in their menu unless they
  // name another already.
  void Publish(qint32 lngRaceID, testsupport::OddsPages pages) {
    if (pages.lngRaceID == 0) pages.lngRaceID = lngRaceID;
    pages_[lngRaceID] = pages;
    for (int p = 1; p <= odds::kOddsPages; ++p) {
      server_.setReply(Target(p, lngRaceID),
                       testsupport::HttpReply::Ok(pages.Page(p).toUtf8(), "text/html; charset=UTF-8"));
    }
  }
  // One page's replies in turn (a fault, then the page).
  void Serve(int intPage, qint32 lngRaceID, const QList<testsupport::HttpReply>& replies) {
    server_.setReplies(Target(intPage, lngRaceID), replies);
  }
  testsupport::HttpReply Page(int intPage, qint32 lngRaceID) const {
    return testsupport::HttpReply::Ok(pages_.at(lngRaceID).Page(intPage).toUtf8(),
                                      "text/html; charset=UTF-8");
  }
  const testsupport::OddsPages& Pages(qint32 lngRaceID) const { return pages_.at(lngRaceID); }

  // Requests of a race's page; of a whole race.
  int Asked(int intPage, qint32 lngRaceID) const {
    const QByteArray target = Target(intPage, lngRaceID).toUtf8();
    int n = 0;
    for (const auto& r : server_.requests()) n += r.target == target ? 1 : 0;
    return n;
  }
  int Asked(qint32 lngRaceID) const {
    int n = 0;
    for (int p = 1; p <= odds::kOddsPages; ++p) n += Asked(p, lngRaceID);
    return n;
  }

 private:
  testsupport::HttpTestServer& server_;
  std::map<qint32, testsupport::OddsPages> pages_;
};

// Final pages of a race: every combination with odds, boat 6 scratched when
// asked, and some odds written whole beyond 1000.
inline testsupport::OddsPages FinalPages(int intRNumber, bool blnScratched6 = false) {
  testsupport::OddsPages p;
  p.intRNumber = intRNumber;
  p.blnKakutei = true;
  p.strUpdate.clear();
  // A race's own numbers, so that races are told apart.
  for (int k = 1; k <= 7; ++k) {
    QStringList& t = p.texts[static_cast<size_t>(k - 1)];
    for (qsizetype i = 0; i < t.size(); ++i) {
      if (k == 3 || k == 7) {
        t[i] = u"%1.%2-%3.%4"_s.arg(1 + i % 9).arg(intRNumber % 10).arg(10 + i % 7).arg(i % 10);
      } else {
        t[i] = u"%1.%2"_s.arg(1 + i * 3 + intRNumber).arg(i % 10);
      }
    }
  }
  p.texts[4 - 1][119] = u"1234"_s;   // ３連単 6-5-4: whole beyond 1000
  p.texts[4 - 1][118] = u"9,999"_s;  // ３連単 6-5-3: the most the site shows
  if (blnScratched6) {
    odds::OddsTables order;
    odds::InitOddsTable(order);
    for (int k = 1; k <= 7; ++k) {
      const std::span<const odds::OddsData> table = std::as_const(order).Table(k);
      for (size_t i = 0; i < table.size(); ++i) {
        if (odds::KumibanHas(table[i].Kumiban, 6))
          p.texts[static_cast<size_t>(k - 1)][static_cast<qsizetype>(i)] = u"欠場"_s;
      }
    }
  }
  return p;
}

class OddsDownloadTest : public testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.filePath(u"race.mdb"_s);
    raceschema::CreateRaceDatabase(path_, raceschema::kModeNormal);
    db_ = vt::DBEngine::Workspaces(0).OpenDatabase(path_, true);
    // The clock after the races' days.
    const QDateTime now(vt::SerialToDate(kDay2 + 1), QTime(12, 0));
    vt::SetClock([now] { return now; });
  }
  void TearDown() override {
    db_.Close();
    vt::SetClock({});
  }

  static constexpr double kDay1 = 45470;  // 2024-06-27
  static constexpr double kDay2 = 45471;

  // A race with its results held (or not), every kind on sale unless
  // `sales` says otherwise (index kind - 1).
  qint32 AddRace(double day, int jyo, int rno, bool finished = true,
                 std::array<int, 7> sales = {1, 1, 1, 1, 1, 1, 1}, vt::Database* target = nullptr) {
    static const char16_t* const kColumns[] = {u"二連単発売", u"二連複発売", u"拡連複発売", u"三連単発売",
                                               u"三連複発売", u"単勝発売",   u"複勝発売"};
    testing_race::Fields f = {{u"競走成績"_s, finished}};
    for (size_t k = 0; k < 7; ++k) f.emplace_back(QString::fromUtf16(kColumns[k]), sales[k]);
    return testing_race::RaceRows(target ? *target : db_).Race(day, jyo, rno, f);
  }

  // Races 1 and 2 of kDay1 at 平和島, their final pages published.
  std::pair<qint32, qint32> TwoFinalRaces() {
    const qint32 a = AddRace(kDay1, 4, 1);
    const qint32 b = AddRace(kDay1, 4, 2);
    site_.Publish(a, FinalPages(1));
    site_.Publish(b, FinalPages(2));
    return {a, b};
  }

  pubdata::DownloadSettings Settings() const {
    pubdata::DownloadSettings s;
    s.programSite = s.handbookSite = s.officialSite = server_.baseUrl();
    s.intervalMs = 1;
    // The program's own time-out: a machine busy with many instrumented
    // tests side by side may keep a page of the local server waiting for
    // seconds. The tests of the time-out set a short one.
    s.timeoutSeconds = 30;
    s.backoffMs = 5;
    s.maxBackoffMs = 200;
    return s;
  }
  QString Cache() const { return dir_.filePath(u"Public/"_s); }

  pubdata::OddsSummary Download(double from, double to, const pubdata::OddsKinds& kinds = {},
                                const pubdata::DownloadSettings* settings = nullptr, int cancelAt = 0,
                                vt::Database* target = nullptr) {
    QuietProgress progress(cancelAt);
    pubdata::OddsDownloader dl(target ? *target : db_, settings ? *settings : Settings(), Cache(), progress);
    dl.Run(from, to, kinds);
    return dl.Summary();
  }

  QString Stored() { return testing_db::TableContents(db_, finalodds::kTable); }

  SettingsSandbox sandbox_;
  QTemporaryDir dir_;
  QString path_;
  vt::Database db_;
  testsupport::HttpTestServer server_;
  OddsSite site_{server_};
};

}  // namespace testing_odds_download
