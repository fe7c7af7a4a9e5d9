/*
 * Stores the final odds of races whose results are already in the database. PlanOddsDownload
 * compares those races with the kinds held and lists, race by race, the pages to ask for and the
 * kinds to store. A fetching thread (OddsFetcher) requests and reads the pages and posts each race
 * to a queue, which Impl::Run empties on the caller's thread. Only that side writes to the
 * database, through Record. The thread refers to the plan and the work list without copying them,
 * so Run joins it before they go. The counts and refusals gather in one OddsSummary, which the
 * text functions turn into lines.
 */
#include "pubdata/oddsdownload.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

#include "common/basFunction.h"
#include "common/basRegistry.h"
#include "data/finalodds.h"
#include "data/oddspage.h"
#include "data/oddstables.h"
#include "data/racepage.h"
#include "platform/atomicfile.h"
#include "platform/dayserial.h"
#include "platform/inputlimits.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "pubdata/pubfetch.h"

using namespace Qt::StringLiterals;

namespace pubdata {

namespace {

// The C locale gives the same digits whatever the system's language settings are.
QString Count(qint64 n) { return QLocale::c().toString(n); }
QString DateText(double day) { return vt::FormatDate(day, u"yyyy/mm/dd"_s); }

// Odds null over a whole table: a kind not on sale.
void NoOdds(std::span<odds::OddsData> table) {
  for (odds::OddsData& d : table) {
    d.Odds = vt::null;
    d.OddsMax = vt::null;
    d.Ninki = vt::null;
  }
}

// The registry value has to be exactly 1; missing, it reads as 0 and no page is kept.
bool KeepPages() {
  return basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey + u"\\Option"_s,
                                   kOddsKeepPagesValue, 0)
             .toInt64() == 1;
}

}  // namespace

// ------------------------------------------------------------ the kinds

OddsKinds OddsKindsOf(unsigned intKinds) {
  OddsKinds k;
  k.kinds = odds::BetKindSet::FromBits(intKinds);
  return k;
}

// The names come in page order, whatever order the kinds were chosen in.
QString OddsKindsText(const OddsKinds& kinds) {
  QStringList names;
  for (int r : odds::BetKindsInPageOrder()) {
    if (kinds.has(r)) names << OddsKindName(r);
  }
  return names.join(u',');
}

QString OddsKindName(int intRensho) { return odds::BetKindName(intRensho); }

// Pages count from 1, so the 0 of an unknown kind matches no page.
int OddsPageOfKind(int intRensho) {
  const odds::BetKind* kind = odds::FindBetKind(intRensho);
  return kind != nullptr ? kind->page : 0;
}

std::vector<int> OddsKindsOfPage(int intPage) { return odds::BetKindsOfPage(intPage); }

QUrl FinalOddsUrl(int intPage, qint32 lngRaceID, const DownloadSettings& settings) {
  return OnOfficialSite(odds::OddsPageUrl(intPage, lngRaceID), settings);
}

// Replaces scheme, host and port and leaves path and query as they are. A site that is empty,
// invalid or without a host changes nothing. A site without a port gives -1, which clears the port
// of the URL.
QUrl OnOfficialSite(QUrl url, const DownloadSettings& settings) {
  const QUrl site(settings.officialSite);
  if (!settings.officialSite.isEmpty() && site.isValid() && !site.host().isEmpty()) {
    url.setScheme(site.scheme());
    url.setHost(site.host());
    url.setPort(site.port());
  }
  return url;
}

// ------------------------------------------------------------ the plan

std::vector<PlannedOddsRace> PlanOddsDownload(vt::Database& db, double from, double to,
                                              const OddsKinds& kinds, double today) {
  std::vector<PlannedOddsRace> plan;
  // The days are whole numbers, so a time of day is cut off before the range is limited to the
  // first public day and today.
  from = std::max(std::floor(from), FirstPublicDay());
  to = std::min(std::floor(to), std::floor(today));
  // Nothing to ask for: the database is not read at all.
  if (from > to || !kinds.any()) return plan;
  const qint32 idFrom = basFunction::GetRaceIDFrom(from);
  const qint32 idTo = basFunction::GetRaceIDTo(to);

  // The kinds already stored for each race, a bit for each kind, read once for the whole range and
  // looked up race by race below.
  std::map<qint32, quint8> held;
  for (const auto& [id, bits] : finalodds::HeldKinds(db, idFrom, idTo)) held[id] = bits;

  // Field 0 is the race's ID and field r has to be the sale flag of kind r, as the loop below
  // reads it; this rests on BetKinds() listing the kinds in the order of their numbers from 1.
  QString sql = u"SELECT レースＩＤ"_s;
  for (const odds::BetKind& kind : odds::BetKinds()) sql += u", "_s + QString::fromUtf16(kind.saleColumn);
  // The order by race ID also matters later: Day() expects the races of a day one after another.
  sql += u" FROM Ｔレース WHERE (レースＩＤ Between "_s + QString::number(idFrom) + u" And "_s +
         QString::number(idTo) + u") And (競走成績 = True) ORDER BY レースＩＤ;"_s;
  vt::Recordset rs = db.OpenRecordset(sql, vt::RecordsetType::ForwardOnly);
  while (!rs.Eof()) {
    PlannedOddsRace race;
    race.lngRaceID = rs.Fields(0).Value().toNullableInt().valueOr(0);
    bool anySale = false;
    for (int r = 1; r <= odds::kBetKindCount; ++r) {
      // A flag not known is taken as on sale: the page tells.
      const vt::Variant flag = rs.Fields(r).Value();
      race.blnHatubai.set(r, flag.isNull() || flag.toNullableInt().valueOr(0) != 0);
      anySale = anySale || race.blnHatubai.has(r);
    }
    // Moves on as soon as the fields are read, because the `continue`s below would otherwise read
    // the same record for ever.
    rs.MoveNext();
    const auto found = held.find(race.lngRaceID);
    const quint8 bits = found == held.end() ? 0 : found->second;
    // Already recorded as a race without odds. It stays in the plan with no page and nothing to
    // store, which Run counts as held.
    if ((bits & finalodds::kHeldNoOddsBit) != 0) {
      race.pages.clear();
      plan.push_back(race);
      continue;
    }
    // With every flag known to be off, no request is needed: Settle reports the race as without
    // odds from this mark alone.
    if (!anySale) {
      race.blnNoSales = true;
      plan.push_back(race);
      continue;
    }
    for (int page = 1; page <= odds::kOddsPages; ++page) {
      bool wanted = false, onSale = false;
      for (int r : OddsKindsOfPage(page)) {
        // Kind r has bit r - 1, so kind 3 is held when bits & 4 is set. A page is wanted as soon
        // as one chosen kind of it is missing.
        if (kinds.has(r) && (bits & (1u << (r - 1))) == 0) wanted = true;
        onSale = onSale || race.blnHatubai.has(r);
      }
      if (!wanted) continue;
      // Every kind of a page that comes is stored; a page of kinds not on
      // sale stores them without odds and is not asked for.
      for (int r : OddsKindsOfPage(page)) race.blnStore.set(r);
      if (onSale) race.pages.push_back(page);
    }
    // A race with nothing wanted is added too, so that Run can count it as held.
    plan.push_back(race);
  }
  rs.Close();
  return plan;
}

int OddsRequests(const std::vector<PlannedOddsRace>& plan) {
  int n = 0;
  for (const PlannedOddsRace& r : plan) n += static_cast<int>(r.pages.size());
  return n;
}

// Counts the races Run puts on its work list, by the same condition. One that only stores kinds
// not on sale counts as well, though it needs no request.
int OddsPlanRaces(const std::vector<PlannedOddsRace>& plan) {
  return static_cast<int>(std::count_if(plan.begin(), plan.end(), [](const PlannedOddsRace& r) {
    return !r.pages.empty() || r.blnNoSales || r.blnStore.any();
  }));
}

QString OddsPlanText(const std::vector<PlannedOddsRace>& plan, int intIntervalMs) {
  const int races = OddsPlanRaces(plan);
  const int requests = OddsRequests(plan);
  if (races == 0) return u"最終オッズ: 取得するレースはありません。"_s;
  // The estimate the download's progress starts from (SecondsLeft).
  const qint64 seconds = SecondsLeft(requests, 0, 0, std::max(0, intIntervalMs));
  // Below two minutes the seconds are shown; from there the minutes are rounded up: 120 seconds
  // give 2, 121 give 3.
  const QString about = seconds < 120 ? Count(seconds) + u" 秒"_s : Count((seconds + 59) / 60) + u" 分"_s;
  // Whole seconds are shown as seconds, others as milliseconds: 2000 gives 2 秒, 1500 gives 1500
  // ミリ秒.
  const QString interval = intIntervalMs % 1000 == 0 ? Count(intIntervalMs / 1000) + u" 秒"_s
                                                     : Count(intIntervalMs) + u" ミリ秒"_s;
  return u"最終オッズ: "_s + Count(races) + u" レース、"_s + Count(requests) +
         u" ページを受信します (間隔 "_s + interval + u"で約 "_s + about + u")。"_s;
}

// Begins at the earlier of the first day of the files and the start of the last kOddsUpdateDays
// days. Today is one of those days, hence the minus 1: 30 days would start at today - 29. The end
// of `files` is not used; the range runs to today.
DateRange OddsUpdateRange(const DateRange& files, double today) {
  today = std::floor(today);
  return {std::min(std::floor(files.from), today - (kOddsUpdateDays - 1)), today};
}

// ------------------------------------------------------------ the outcome

QString OddsPageOutcome::Name() const {
  QStringList kinds;
  // An outcome without kinds of its own concerns the whole page and is named by all the kinds on
  // it.
  for (int r : intKinds.empty() ? OddsKindsOfPage(intPage) : intKinds) kinds << OddsKindName(r);
  return basFunction::FormatRaceID(lngRaceID) + u' ' + kinds.join(u'・');
}

QString OddsCounts(const OddsSummary& s) {
  // The partly stored races are contained in the stored ones: 12 stored with 3 partial means 9
  // complete.
  const QString partial = s.partial > 0 ? u" (一部のみ "_s + Count(s.partial) + u")"_s : QString();
  return u"最終オッズ: 保存 "_s + Count(s.stored) + u" レース"_s + partial + u", 発売なし "_s +
         Count(s.noOdds) + u" レース, 取得済み "_s + Count(s.held) + u" レース, 受信できず "_s +
         Count(s.refused) + u" ページ, 締切前 "_s + Count(s.notFinal) + u" ページ"_s;
}

std::vector<SummaryRow> OddsRows(const OddsSummary& s) {
  std::vector<SummaryRow> rows;
  for (const OddsPageOutcome& p : s.pages) {
    rows.push_back({p.Name(),
                    p.result == OddsPageOutcome::Result::NotFinal ? u"締切時オッズではありません"_s
                                                                  : u"取得できません"_s,
                    p.text});
  }
  return rows;
}

QStringList OddsSummaryLines(const OddsSummary& s) {
  QStringList lines;
  lines << OddsCounts(s);
  if (s.cancelled) lines << u"最終オッズのダウンロードは中止されました。"_s;
  if (!s.stopped.isEmpty()) lines << s.stopped;
  for (const QString& c : s.cut) lines << c;
  for (const OddsDaySummary& d : s.days) {
    lines << DateText(d.date) + u": 保存 "_s + Count(d.stored) +
                 (d.partial > 0 ? u" (一部のみ "_s + Count(d.partial) + u')' : QString()) + u", 発売なし "_s +
                 Count(d.noOdds) + u", 未取得 "_s + Count(d.failed);
  }
  for (const SummaryRow& r : OddsRows(s)) lines << r.file + u": "_s + r.result + u": "_s + r.reason;
  return lines;
}

// ------------------------------------------------------------ the engine

namespace {

// What became of a race on the fetching thread, or a step of it.
struct SettledRace {
  // Index into the work list. In the message that carries `stopped` it is only the default 0, so
  // Run tests `stopped` before it looks up the race.
  size_t item = 0;
  int startingPage = 0;  // only: the request of this page begins
  enum class Got { Odds, NoOdds, Failed } got = Got::Failed;
  odds::OddsTables tables;
  odds::BetKindSet read;  // the kinds whose blocks were read whole
  // Taken from the header of page 1; null when that page was not asked for or was refused before
  // its header was read.
  vt::Nullable<double> update;
  std::vector<OddsPageOutcome> pages;  // refused or not final
  // Can be less than the pages planned, since some refusals end the race early.
  int asked = 0;                       // pages asked for
  QString stopped;                     // the site failing: the fetching ends here
  std::exception_ptr failure;          // what keeps a kept page from being written
};

class OddsFetcher final : public QueuedFetcher<SettledRace> {
 public:
  OddsFetcher(const std::vector<const PlannedOddsRace*>& work, const DownloadSettings& settings,
              const QString& keepFolder)
      : QueuedFetcher(settings, 64), work_(work), keep_(keepFolder) {
    // The pages of a run come over one connection, as a browser asks them.
    keepAlive_ = true;
  }

 protected:
  void Work() override;

 private:
  SettledRace Settle(size_t item);
  void Keep(const PlannedOddsRace& race, int page, const QByteArray& bytes);

  // A reference to the caller's list, which must outlive the thread.
  const std::vector<const PlannedOddsRace*>& work_;
  const QString keep_;  // empty: the pages are not kept
};

// Runs on the fetching thread, a race at a time. A stop is looked at between races here.
void OddsFetcher::Work() {
  for (size_t i = 0; i < work_.size() && !stop_; ++i) {
    SettledRace s = Settle(i);
    // Posted before the site's state is tested, so what was read of the race in which the site
    // failed still reaches Record.
    Post(std::move(s));
    if (!SiteDown().isEmpty()) {
      // The reason goes in a message of its own, after the last race, and no further race is
      // begun.
      SettledRace end;
      end.stopped = SiteDown();
      Post(std::move(end));
      break;
    }
  }
}

// Asks for the pages of one race and reads them into tables, without touching the database. The
// result is Odds when at least one kind can be stored, NoOdds for a race without sales or
// cancelled, else Failed.
SettledRace OddsFetcher::Settle(size_t item) {
  const PlannedOddsRace& race = *work_[item];
  SettledRace s;
  s.item = item;
  odds::InitOddsTable(s.tables);
  for (int r = 1; r <= odds::kBetKindCount; ++r) {
    // Kinds not on sale are set to null first, since they may be stored without their page ever
    // being requested.
    if (!race.blnHatubai.has(r)) NoOdds(s.tables.Table(r));
  }
  if (race.blnNoSales) {
    s.got = SettledRace::Got::NoOdds;
    return s;
  }
  odds::OddsPageFacts facts;
  facts.datOddsDate = basFunction::RaceIDDate(race.lngRaceID);
  s.got = SettledRace::Got::Odds;
  // A page that cannot be had ends the race's requests (the site is
  // failing, or the race not closed yet); a page that came but is not the
  // race's, or a block of it that does not read, costs only that page or
  // kind. What was read is stored all the same (Record).
  for (int page : race.pages) {
    // Sent ahead of the request, so the progress names the page while its answer is awaited.
    SettledRace start;
    start.item = item;
    start.startingPage = page;
    Post(std::move(start));
    // Without kinds the outcome stands for the whole page.
    const auto refuse = [&](OddsPageOutcome::Result result, const QString& why, std::vector<int> kinds = {}) {
      s.pages.push_back({race.lngRaceID, page, result, why, std::move(kinds)});
    };
    const QUrl url = FinalOddsUrl(page, race.lngRaceID, settings_);
    vt::InetResponse r;
    QString reason;
    // Counted before the request, so one that fails counts too.
    ++s.asked;
    if (!Get(url, u"Referer: "_s + url.toString(QUrl::FullyEncoded), vt::limits::kTextReply, &r, &reason)) {
      refuse(OddsPageOutcome::Result::Refused, reason);
      break;
    }
    if (!r.ok()) {
      // The text leaves out the protocol: "HTTP/1.1 404 Not Found" is shown as "404 Not Found".
      refuse(OddsPageOutcome::Result::Refused,
             u"サーバーが受信を拒みました ("_s +
                 (r.statusLine.isEmpty() ? u"?"_s : r.statusLine.section(u' ', 1)) + u")。"_s);
      break;
    }
    // Kept as received, before the checks below, so a page that they refuse is on disk as well.
    if (!keep_.isEmpty()) Keep(race, page, r.body);
    if (r.body.isEmpty()) {
      refuse(OddsPageOutcome::Result::Refused, u"サイトが空のページを返しました。後でもう一度取得します。"_s);
      break;
    }
    const sitepage::Page text = odds::DecodeOddsPage(r.body, r.header(u"Content-Type"_s));
    // A page of another race or day (a cache or a proxy serving the wrong
    // one) is never taken for this race's, not even its word that the
    // race has no odds.
    if (const QString other = racepage::PageOtherRace(text, race.lngRaceID); !other.isEmpty()) {
      refuse(OddsPageOutcome::Result::Refused, other);
      continue;
    }
    const odds::OddsPageState state = odds::OddsPageStateOf(text);
    if (state == odds::OddsPageState::NoData) {
      // No odds shown, and no word of a cancellation: not recorded as a
      // race without odds, asked again by a later download.
      refuse(OddsPageOutcome::Result::Refused,
             u"サイトにこのレースのオッズがありません。後でもう一度取得します。"_s);
      break;
    }
    if (state == odds::OddsPageState::Cancelled) {
      // The race was cancelled or had no sales: nothing more of it.
      s.got = SettledRace::Got::NoOdds;
      // Refusals of earlier pages no longer matter, as nothing of this race will be asked for
      // again. Kinds already read are dropped too: Record stores the race as one without odds.
      s.pages.clear();
      return s;
    }
    if (!odds::IsFinalOddsPage(text)) {
      refuse(OddsPageOutcome::Result::NotFinal, u"レースの締切前のオッズです。後でもう一度取得します。"_s);
      break;
    }
    if (page == 1) {
      // Facts of its own for the header, so that reading it leaves `facts`, shared by the kinds of
      // all pages, unchanged.
      odds::OddsPageFacts header;
      header.datOddsDate = facts.datOddsDate;
      odds::ReadOddsHeader(text, header);
      s.update = header.datOddsUpdate;
    }
    // Each kind of the page on its own: ２連複 that does not read leaves
    // ２連単 read.
    std::vector<std::pair<int, QString>> failed;
    for (int k : OddsKindsOfPage(page)) {
      try {
        odds::ReadOddsKind(k, text, race.blnHatubai, s.tables, facts);
        // Reached only when the block was read to its end; a kind that throws stays out of `read`,
        // and its half-filled table is not stored.
        s.read.set(k);
      } catch (const vt::VbError& e) {
        // A cancellation says nothing about the page, so it is passed on and not listed as a
        // refused kind.
        if (e.Number() == vt::ErrCancel) throw;
        failed.push_back({k, OneLine(e.Description())});
      }
    }
    // A page none of whose kinds reads, for one reason, is named as the
    // page; else each kind that does not read.
    const bool whole = failed.size() == OddsKindsOfPage(page).size() &&
                       std::all_of(failed.begin(), failed.end(),
                                   [&](const auto& f) { return f.second == failed.front().second; });
    // `failed` has an entry here, because a page is planned only for a wanted kind and so has at
    // least one. Two kinds failing for the same reason give one line, for different reasons two.
    if (whole) {
      refuse(OddsPageOutcome::Result::Refused, failed.front().second);
    } else {
      for (const auto& [k, why] : failed) refuse(OddsPageOutcome::Result::Refused, why, {k});
    }
  }
  // The kinds stored: those read, and those of the pages not asked (not on
  // sale, stored without odds).
  bool any = false;
  for (int k = 1; k <= odds::kBetKindCount; ++k) {
    if (!race.blnStore.has(k)) continue;
    // True for planned pages, even those not reached after a `break`. Their kinds are then neither
    // read nor stored, so a later plan finds them missing and asks again.
    const bool asked = std::find(race.pages.begin(), race.pages.end(), OddsPageOfKind(k)) != race.pages.end();
    s.read.set(k, s.read.has(k) || !asked);
    any = any || s.read.has(k);
  }
  // A race whose only requested page was refused still counts as Odds if it has kinds not on sale
  // to store.
  s.got = any ? SettledRace::Got::Odds : SettledRace::Got::Failed;
  return s;
}

// Writes the page to a folder for the race's day. Place 5 and race 11 give a name that begins with
// 05_11_, followed by the last part of the page's path. `keep_` must end in a slash.
void OddsFetcher::Keep(const PlannedOddsRace& race, int page, const QByteArray& bytes) {
  const QString folder =
      keep_ + vt::FormatDate(basFunction::RaceIDDate(race.lngRaceID), u"yyyymmdd"_s) + u'/';
  if (!QDir().mkpath(folder)) vt::RaisePathFileAccess(folder);
  const QString name = folder + vt::Format(basFunction::RaceIDJyo(race.lngRaceID), u"00"_s) + u'_' +
                       vt::Format(basFunction::RaceIDRace(race.lngRaceID), u"00"_s) + u'_' +
                       odds::OddsPageUrl(page, race.lngRaceID).path().section(u'/', -1) + u".html"_s;
  vt::WriteFileAtomically(name, bytes);
}

}  // namespace

struct OddsDownloader::Impl {
  Impl(vt::Database d, DownloadSettings s, QString c, DownloadProgress& p)
      : db(std::move(d)), settings(std::move(s)), cache(std::move(c)), progress(p) {
    // Run appends its folder name directly, so the slash has to be there.
    if (!cache.isEmpty() && !cache.endsWith(u'/')) cache += u'/';
    settings.intervalMs = std::max(0, settings.intervalMs);
    if (!settings.proxy.trimmed().isEmpty()) vt::InetTransfer().setProxy(settings.proxy);
  }

  vt::Database db;
  DownloadSettings settings;
  QString cache;
  DownloadProgress& progress;
  OddsSummary summary;
  // Not cleared again once set: a later Run on the same object stores nothing.
  std::atomic<bool> cancel{false};
  // Set only while Run has its thread; null before and after.
  OddsFetcher* fetcher = nullptr;

  // `done` and `total` count races, the other two count pages and feed the estimate of the time
  // left.
  int done = 0, total = 0, requestsLeft = 0, requestsDone = 0;
  QElapsedTimer started;

  void Run(double from, double to, const OddsKinds& kinds);
  void Record(const PlannedOddsRace& race, SettledRace& s);
  OddsDaySummary& Day(qint32 raceID);
  void Show(const QString& text);
  bool Cancelled() {
    // The answer is remembered, so a request to cancel holds even if the progress object later
    // says otherwise.
    if (!cancel && progress.CancelRequested()) cancel = true;
    return cancel;
  }
};

OddsDownloader::OddsDownloader(vt::Database db, DownloadSettings settings, QString cacheFolder,
                               DownloadProgress& progress)
    : d_(std::make_unique<Impl>(std::move(db), std::move(settings), std::move(cacheFolder), progress)) {}
OddsDownloader::~OddsDownloader() = default;

void OddsDownloader::Run(double from, double to, const OddsKinds& kinds) { d_->Run(from, to, kinds); }

void OddsDownloader::Stop() {
  // The flag comes first: a Run that has not set `fetcher` yet will find it there.
  d_->cancel = true;
  if (d_->fetcher != nullptr) d_->fetcher->Stop();
}

const OddsSummary& OddsDownloader::Summary() const { return d_->summary; }

void OddsDownloader::Impl::Show(const QString& text) {
  progress.ShowDownload(text, done, total,
                        SecondsLeft(requestsLeft, requestsDone, started.elapsed(), settings.intervalMs));
}

OddsDaySummary& OddsDownloader::Impl::Day(qint32 raceID) {
  const double day = basFunction::RaceIDDate(raceID);
  // Compares with the last day only, which is enough because the races arrive in order of their
  // IDs. A day returning after another would get a second entry.
  if (summary.days.empty() || summary.days.back().date != day) summary.days.push_back({day});
  return summary.days.back();
}

void OddsDownloader::Impl::Run(double from, double to, const OddsKinds& kinds) {
  const double today = std::floor(vt::Today());
  summary.cut << RangeCutLines(from, to, today);
  const std::vector<PlannedOddsRace> plan = PlanOddsDownload(db, from, to, kinds, today);
  // Added rather than assigned: the summary adds up when Run is called more than once.
  summary.planned += static_cast<int>(plan.size());
  std::vector<const PlannedOddsRace*> work;
  for (const PlannedOddsRace& r : plan) {
    const bool store = r.blnStore.any();
    // No page, no mark of a race without sales and nothing to store: all that was chosen is
    // already in the database.
    if (r.pages.empty() && !r.blnNoSales && !store) {
      ++summary.held;
      continue;
    }
    work.push_back(&r);
    requestsLeft += static_cast<int>(r.pages.size());
  }
  total = static_cast<int>(work.size());
  done = 0;
  started.start();
  if (work.empty()) return;

  QString keep;
  if (KeepPages() && !cache.isEmpty()) keep = cache + u"Odds/"_s;

  OddsFetcher fetch(work, settings, keep);
  // Ends the thread on every way out of Run, exceptions from Record included. Being declared after
  // `fetch`, `work` and `plan`, it is destroyed before them, so the thread has finished while they
  // still exist. The requests are counted after the wait, when their number is final.
  struct Join {
    OddsFetcher& f;
    Impl& d;
    ~Join() {
      f.Stop();
      f.wait();
      d.summary.requests += f.Requests();
      d.fetcher = nullptr;
    }
  } join{fetch, *this};
  fetcher = &fetch;
  // Passes on a stop that came before `fetcher` was set and so found no thread to end.
  if (cancel) fetch.Stop();
  fetch.start();

  std::exception_ptr failure;
  while (!Cancelled() && !fetch.Ended()) {
    for (SettledRace& s : fetch.Next()) {
      if (s.failure) {
        // Only noted here; it is thrown again below, on the caller's thread, once the fetcher has
        // been told to stop.
        failure = s.failure;
        break;
      }
      if (!s.stopped.isEmpty()) {
        summary.stopped = s.stopped;
        continue;
      }
      const PlannedOddsRace& race = *work[s.item];
      if (s.startingPage > 0) {
        Show(OddsPageOutcome{race.lngRaceID, s.startingPage}.Name() + u" を受信中"_s);
        continue;
      }
      // A race settled after a stop is not stored: its last request may
      // have been given up.
      if (Cancelled()) break;
      Record(race, s);
      ++done;
    }
    if (failure || Cancelled()) break;
  }
  fetch.Stop();
  if (failure) std::rethrow_exception(failure);
  if (Cancelled()) {
    summary.cancelled = true;
  } else {
    Show(u"終了"_s);
  }
}

void OddsDownloader::Impl::Record(const PlannedOddsRace& race, SettledRace& s) {
  // All the planned pages leave the estimate, asked for or not, as none will be requested any
  // more. Of three pages with the first refused, three are taken off here and one is added to the
  // requests done.
  requestsLeft -= static_cast<int>(race.pages.size());
  requestsDone += s.asked;
  OddsDaySummary& day = Day(race.lngRaceID);
  // Listed before anything is stored, so the refusals of a failed race appear as well.
  for (const OddsPageOutcome& p : s.pages) {
    summary.pages.push_back(p);
    if (p.result == OddsPageOutcome::Result::NotFinal) {
      ++summary.notFinal;
    } else {
      ++summary.refused;
    }
  }
  if (s.got == SettledRace::Got::Failed) {
    ++day.failed;
    return;
  }
  // A kind has to be both planned for storing and read. A race without odds does not use this set;
  // it is recorded as a whole.
  const odds::BetKindSet kinds = odds::BetKindSet::FromBits(race.blnStore.bits() & s.read.bits());
  // Each call is one transaction: an error rolls it back and is passed on, so no kind is left half
  // stored.
  const auto store = [&](const odds::BetKindSet& which) {
    db.BeginTrans();
    try {
      if (s.got == SettledRace::Got::NoOdds) {
        finalodds::StoreNoOdds(db, race.lngRaceID);
      } else {
        finalodds::StoreRace(db, race.lngRaceID, s.tables, which, s.update);
      }
      db.CommitTrans();
    } catch (...) {
      db.Rollback();
      throw;
    }
  };
  bool partial = !s.pages.empty();
  try {
    store(kinds);
  } catch (const vt::VbError& e) {
    // Odds the store refuses are a kind refused like any other: listed,
    // asked again by a later run, the download going on; the race's other
    // kinds are stored.
    if (e.Number() != vt::ErrFailure) throw;
    // The failed attempt was rolled back, so each kind is tried again in its own transaction. With
    // kinds 1, 2 and 3 and only 2 refused, 1 and 3 are stored and 2 is listed.
    bool any = false;
    for (int k = 1; k <= odds::kBetKindCount; ++k) {
      if (s.got == SettledRace::Got::NoOdds || !kinds.has(k)) continue;
      const odds::BetKindSet one = odds::BetKindSet::Of({k});
      try {
        store(one);
        any = true;
      } catch (const vt::VbError& kind) {
        if (kind.Number() != vt::ErrFailure) throw;
        summary.pages.push_back({race.lngRaceID,
                                 OddsPageOfKind(k),
                                 OddsPageOutcome::Result::Refused,
                                 OneLine(kind.Description()),
                                 {k}});
        ++summary.refused;
      }
    }
    // A race without odds has no kinds to try singly, so it gets one refusal. Its page is 0 when
    // none was planned.
    if (s.got == SettledRace::Got::NoOdds) {
      summary.pages.push_back({race.lngRaceID, race.pages.empty() ? 0 : race.pages.front(),
                               OddsPageOutcome::Result::Refused, OneLine(e.Description())});
      ++summary.refused;
    }
    // Nothing was stored, so the race counts as failed for its day and not among the stored ones.
    if (!any) {
      ++day.failed;
      return;
    }
    partial = true;
  }
  // Counted only here, after the commit, so the totals contain no race that was rolled back.
  if (s.got == SettledRace::Got::NoOdds) {
    ++summary.noOdds;
    ++day.noOdds;
  } else {
    ++summary.stored;
    ++day.stored;
    if (partial) {
      ++summary.partial;
      ++day.partial;
    }
  }
}

}  // namespace pubdata
