/*
 * Fetches a race's pages from the official site and turns them into plain values. DaySite sends
 * each request through its one transfer, decodes the body, checks whose race the page is and hands
 * back the text with Read, Failed or Cancelled; ReadPayouts and ReadOddsPage then take the values
 * out of that text. An odds fetch must start with OddsFetch::Begin, because each page read adds to
 * the same tables, set of kinds and final marker. A page that is refused leaves its reason in
 * `why`.
 */
#include "raceday/daysite.h"

#include "common/basFunction.h"
#include "common/basHTML.h"
#include "data/oddspage.h"
#include "data/payoutrule.h"
#include "data/racepage.h"
#include "platform/vberror.h"
#include "prerace/racehtml.h"
#include "pubdata/oddsdownload.h"

using namespace Qt::StringLiterals;

namespace raceday {

namespace {

PageHook& ThePageHook() {
  static PageHook hook;
  return hook;
}

}  // namespace

void SetPageHook(PageHook hook) { ThePageHook() = std::move(hook); }

DaySite::DaySite(const pubdata::DownloadSettings& settings) : settings_(settings) {
  inet_.setRequestTimeout(settings_.timeoutSeconds);
  inet_.setRequestDeadline(settings_.deadlineMs);
  if (!settings_.proxy.trimmed().isEmpty()) inet_.setProxy(settings_.proxy);
}

// The flag goes up before the transfer is cancelled, so it is already set when the request under
// way gives up. No method here lowers it again: a stopped DaySite stays stopped.
void DaySite::Stop() {
  stop_ = true;
  inet_.Cancel();
}

// Counted before it is sent, so a request that fails still counts. Only what the request itself
// raises becomes a false return; the decoding and the hook run outside the try, and what they
// raise goes on to the caller.
bool DaySite::Get(const QUrl& url, const QString& headers, bool blnOdds, sitepage::Page* page, QString* why) {
  ++requests_;
  vt::InetResponse r;
  try {
    r = vt::RunRequest(inet_, url, stop_, u"GET"_s, headers);
  } catch (const vt::VbError& e) {
    *why = e.Description();
    return false;
  }
  if (!r.ok()) {
    *why = u"サーバーが受信を拒みました ("_s +
           (r.statusLine.isEmpty() ? u"?"_s : r.statusLine.section(u' ', 1)) + u")。"_s;
    return false;
  }
  if (r.body.isEmpty()) {
    *why = u"サイトが空のページを返しました。"_s;
    return false;
  }
  *page = blnOdds ? odds::DecodeOddsPage(r.body, r.header(u"Content-Type"_s))
                  : sitepage::Page(basHTML::DecodePage(r.body, r.header(u"Content-Type"_s)));
  if (ThePageHook()) ThePageHook()(url, *page);
  return true;
}

// The race's number alone gives the day, the place and the race for the address and the referer.
// When the page proves to be another race's, `text` still holds it, so go by the return value and
// not by the text.
DaySite::Page DaySite::RacePage(qint32 lngRaceID, int intKind, sitepage::Page* text, QString* why) {
  const double date = basFunction::RaceIDDate(lngRaceID);
  const int jyo = basFunction::RaceIDJyo(lngRaceID);
  const QUrl url = pubdata::OnOfficialSite(
      prerace::RaceHtmlUrl(intKind, date, jyo, basFunction::RaceIDRace(lngRaceID)), settings_);
  if (!Get(url, basHTML::RequestHeaders(prerace::RaceHtmlReferer(date, jyo)), false, text, why))
    return Page::Failed;
  if (const QString other = racepage::PageOtherRace(*text, lngRaceID); !other.isEmpty()) {
    *why = other;
    return Page::Failed;
  }
  return racepage::RaceCancelled(*text) ? Page::Cancelled : Page::Read;
}

DaySite::Page DaySite::OddsPage(qint32 lngRaceID, int intPage, sitepage::Page* text, QString* why) {
  const QUrl url = pubdata::FinalOddsUrl(intPage, lngRaceID, settings_);
  if (!Get(url, odds::OddsRequestHeaders(url), true, text, why)) return Page::Failed;
  if (const QString other = racepage::PageOtherRace(*text, lngRaceID); !other.isEmpty()) {
    *why = other;
    return Page::Failed;
  }
  switch (odds::OddsPageStateOf(*text)) {
    case odds::OddsPageState::Odds: return Page::Read;
    case odds::OddsPageState::Cancelled: return Page::Cancelled;
    case odds::OddsPageState::NoData: break;
  }
  // No odds shown, and no word of a cancellation: not yet.
  *why = u"オッズはまだありません。"_s;
  return Page::Failed;
}

// An empty return has two meanings: with `why` untouched the page shows no payouts yet, with `why`
// set they were refused. A caller that tells them apart must pass an empty `why`.
std::optional<prerace::RacePayouts> ReadPayouts(const sitepage::Page& text,
                                                const std::array<int, 6>& chakujun, QString* why) {
  prerace::RacePayouts payouts;
  try {
    if (!prerace::ReadRacePayouts(text, payouts)) return std::nullopt;
  } catch (const vt::VbError& e) {
    // Only a page error is a refusal; any other error is raised again.
    if (e.Number() != vt::ErrPage) throw;
    *why = e.Description();
    return std::nullopt;
  }
  // The finish and the refunds make every kind's winning combinations: the
  // table must pay exactly those (payoutrule.h), and a boat that flew is
  // refunded.
  payoutrule::Finish finish;
  for (size_t b = 0; b < 6; ++b) {
    // Codes outside 1 to 6 become place 0. A boat with code 13 (flying) thus has no place, and
    // must be among the refunded ones.
    finish.place[b] = chakujun[b] >= 1 && chakujun[b] <= 6 ? chakujun[b] : 0;
    finish.refunded[b] = payouts.blnHenkan[b];
    if (chakujun[b] == 13 && !payouts.blnHenkan[b]) {
      *why = u"フライングの艇 ("_s + QString::number(b + 1) + u") が返還にありません。"_s;
      return std::nullopt;
    }
  }
  // Kinds without a row are checked too, with an empty list, and one refused kind refuses the
  // whole table. `rensho` counts from 1, hence the - 1.
  for (const odds::BetKind& kind : odds::BetKinds()) {
    std::vector<int> rows;
    for (const prerace::PagePayout& p : payouts.payouts)
      if (p.intShoshiki == kind.shoshiki) rows.push_back(p.intKumiban);
    const QString refused =
        payoutrule::CheckKind(finish, kind, payouts.intHatubai[static_cast<size_t>(kind.rensho - 1)], rows);
    if (!refused.isEmpty()) {
      *why = refused;
      return std::nullopt;
    }
  }
  return payouts;
}

void OddsFetch::Begin(qint32 lngRaceID) {
  odds::InitOddsTable(tables);
  facts = odds::OddsPageFacts();
  facts.datOddsDate = basFunction::RaceIDDate(lngRaceID);
  read = {};
  allFinal = true;
}

bool ReadOddsPage(int intPage, const sitepage::Page& text, bool blnFinal, const odds::BetKindSet& hatubai,
                  const odds::BetKindSet& held, OddsFetch& fetch, QStringList* failedKinds, QString* why) {
  // A page of the final odds that is not costs its own kinds, not the
  // pages read beside it.
  const bool final = odds::IsFinalOddsPage(text);
  if (blnFinal && !final) {
    *why = u"レースの締切前のオッズです。"_s;
    return false;
  }
  try {
    if (intPage == 1) odds::ReadOddsHeader(text, fetch.facts);
  } catch (const vt::VbError& e) {
    *why = e.Description();
    return false;
  }
  // Kind by kind: a block that does not read costs its kind.
  for (int k : pubdata::OddsKindsOfPage(intPage)) {
    // Live odds are read again whatever is held.
    if (blnFinal && held.has(k)) continue;  // kept already
    try {
      odds::ReadOddsKind(k, text, hatubai, fetch.tables, fetch.facts);
    } catch (const vt::VbError& e) {
      *failedKinds << pubdata::OddsKindName(k);
      *why = e.Description();
      continue;
    }
    // Set only once the block has read without raising.
    fetch.read.set(k);
  }
  // One page without the marker settles it: final, live, final gives false, until the next Begin.
  fetch.allFinal = fetch.allFinal && final;
  return true;
}

}  // namespace raceday
