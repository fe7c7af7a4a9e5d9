#include "odds/oddssession.h"

#include <QThread>
#include <algorithm>
#include <cmath>
#include <vector>

#include "data/finalodds.h"
#include "data/racepage.h"
#include "odds/oddsracecard.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"
#include "prediction/yosomode.h"

using namespace Qt::StringLiterals;

namespace odds {

namespace {

int g_retryPauseMs = 2000;

// The kinds a page carries.
std::vector<int> KindsOfPage(int intPage) { return BetKindsOfPage(intPage); }

// Clears the run's flags however the run ends.
struct RunFlags {
  OddsSession& s;
  explicit RunFlags(OddsSession& session) : s(session) { s.StillExecuting = true; }
  ~RunFlags() {
    s.StillExecuting = false;
    s.blnCancelDownload = false;
  }
};

}  // namespace

OddsSession::OddsSession() {
  // A run's five pages, and the next refresh while the site keeps it, go
  // over one connection, as a browser asks them.
  itcInet.setKeepAlive(true);
  InitOddsTable();
  ResetRaceFacts();
}

void OddsSession::SetRetryPause(int intMilliseconds) { g_retryPauseMs = intMilliseconds; }

void OddsSession::InitOddsTable() {
  odds::InitOddsTable(tables);
  blnStoredOdds = false;
  chances = market::Chances{};
  blnCombinedInForce = false;
  live_.reset();
  ResetTohyoSums(ritsu);
  facts.blnKetsujo = {};
}

void OddsSession::ResetRaceFacts() {
  facts.datShimekiri = vt::null;
  facts.datOddsUpdate = 0.0;
  facts.blnKakuteiOdds = false;
  blnKindsRead = {};
  blnPagesFinal = false;
  ResetTohyoSnapshot(ritsu);
}

void OddsSession::CancelDownload() {
  blnCancelDownload = true;
  itcInet.Cancel();
}

sitepage::Page OddsSession::GetOddsHtml(const QUrl& url) {
  vt::InetResponse r;
  try {
    r = vt::RunRequest(itcInet, url, blnCancelDownload, u"GET"_s, OddsRequestHeaders(url));
  } catch (const vt::VbError& e) {
    if (e.Number() == vt::ErrCancel && blnCancelDownload) return {};
    if (e.Number() == vt::ErrNetwork) {
      // The transfer itself failed: no answer of the site to ask again.
      blnDownloadError = true;
      vt::Raise(vt::ErrFailure, e.Description());
    }
    throw;
  }
  if (blnCancelDownload) return {};
  if (!r.ok()) vt::Raise(vt::ErrNetwork, u"'公式レース情報サイト' からのデータ取得に失敗しました。"_s);
  return DecodeOddsPage(r.body, r.header(u"Content-Type"_s));
}

void OddsSession::DownloadOdds(const OddsRaceCard& card) {
  RunFlags running(*this);
  blnStoredOdds = false;
  const vt::Nullable<double> kept = facts.datOddsUpdate;
  const auto status = [this](int col, const QString& text) {
    if (SetStatusCell) SetStatusCell(col, text);
  };

  status(0, u"取得中"_s);
  pageState = OddsPageState::Odds;
  facts.datOddsDate = lngOddsRaceID / 10000;
  odds::BetKindSet hatubai;
  for (qint16 k = 1; k <= odds::kBetKindCount; ++k) hatubai.set(k, card.FunakenHatubai(k));

  odds::BetKindSet read;
  bool final = true;
  int retry = 0;
  int page = 1;
  while (page <= kOddsPages) {
    try {
      status(1, vt::Format(page / 5.0 * 100, u"0\\%"_s));
      const QUrl url = OddsPageUrl(page, lngOddsRaceID);
      blnDownloadError = false;
      const sitepage::Page html = GetOddsHtml(url);
      if (blnCancelDownload) {
        // The cancel exit: what was read stays, nothing is computed.
        status(0, u"算出時刻"_s);
        status(1, FormatOddsUpdate(kept));
        return;
      }
      // A page of another race or day (the site, a cache or a proxy serving
      // the wrong one) is read for nothing and stops the run.
      if (const QString other = racepage::PageOtherRace(html, lngOddsRaceID); !other.isEmpty()) {
        status(0, u"算出時刻"_s);
        status(1, FormatOddsUpdate(kept));
        vt::Raise(vt::ErrFailure,
                  u"'公式レース情報サイト' から別のレースのページが返されました。\r\n"_s + other);
      }
      if (page == 1) {
        ReadOddsHeader(html, facts);
        pageState = OddsPageStateOf(html);
        if (pageState != OddsPageState::Odds) break;
      }
      ReadOddsTable(page, html, hatubai, tables, facts);
      for (int k : KindsOfPage(page)) read.set(k);
      final = final && IsFinalOddsPage(html);
      ++page;
    } catch (const vt::VbError& e) {
      if (e.Number() != vt::ErrNetwork) throw;
      if (retry == 0) {
        retry = 1;
        QThread::msleep(static_cast<unsigned long>(g_retryPauseMs));
        continue;
      }
      status(0, u"算出時刻"_s);
      status(1, QString());
      throw;
    }
  }

  ClearKetsujoOdds(tables, facts.blnKetsujo);
  SetNinkiAll(tables);
  CalcTohyoRitsu(tables, facts.blnKetsujo, facts.datOddsUpdate, ritsu);
  status(0, u"算出時刻"_s);
  status(1, FormatOddsUpdate(facts.datOddsUpdate));
  blnKindsRead = read;
  blnPagesFinal = final && read.any();
  if (Completed) Completed();
  if (Fetched) Fetched();
}

void OddsSession::KeepFetchedOdds(vt::Database& db) const {
  if (db.IsNothing() || blnStoredOdds || lngOddsRaceID == 0) return;
  finalodds::KeepFetched(db, lngOddsRaceID, tables, blnKindsRead, facts.blnKakuteiOdds, blnPagesFinal,
                         facts.datOddsUpdate);
}

bool OddsSession::LoadStoredOdds(vt::Database& db) {
  if (db.IsNothing() || !finalodds::HasTable(db)) return false;
  finalodds::StoredOdds stored;
  if (!finalodds::LoadRace(db, lngOddsRaceID, stored)) return false;
  RunFlags running(*this);
  blnStoredOdds = true;
  facts.datOddsDate = lngOddsRaceID / 10000;
  facts.datShimekiri = vt::null;
  facts.datOddsUpdate = stored.datUpdate;
  facts.blnKakuteiOdds = true;
  facts.blnKetsujo = {};
  odds::InitOddsTable(tables);
  if (!stored.blnNoOdds) {
    for (int k = kNirentan; k <= kFukusho; ++k) {
      if (!stored.blnHeld.has(k)) continue;
      const std::span<const OddsData> from = static_cast<const OddsTables&>(stored.tables).Table(k);
      const std::span<OddsData> to = tables.Table(k);
      std::copy(from.begin(), from.end(), to.begin());
    }
    // As page 5 tells them: a boat whose 単勝 cell holds no number, when
    // 単勝 was sold at all (a kind not on sale has no odds for any boat).
    const std::span<const OddsData> tansho = stored.tables.OddsTansho;
    const bool sold =
        stored.blnHeld.has(kTansho) &&
        std::any_of(tansho.begin(), tansho.end(), [](const OddsData& d) { return d.Odds.hasValue(); });
    for (const OddsData& d : tansho) {
      if (sold && d.Kumiban >= 1 && d.Kumiban <= 6 && !d.Odds.hasValue())
        facts.blnKetsujo[static_cast<size_t>(d.Kumiban - 1)] = true;
    }
  }
  ClearKetsujoOdds(tables, facts.blnKetsujo);
  SetNinkiAll(tables);
  CalcTohyoRitsu(tables, facts.blnKetsujo, facts.datOddsUpdate, ritsu);
  if (SetStatusCell) {
    SetStatusCell(0, u"算出時刻"_s);
    SetStatusCell(1, FormatOddsUpdate(facts.datOddsUpdate));
  }
  if (Completed) Completed();
  return true;
}

bool OddsSession::AsksLiveWeights() const {
  // The race's weights, asked for again when the prediction shown is
  // combined by others (LiveModelFor keeps them for the session).
  return blnCombined && shown_.GivesChances() &&
         (!live_ || !combined::SameLiveWeights(liveFor_, shown_.method));
}

void OddsSession::LoadChances(const OddsRaceCard& card, const prediction::Session& session) {
  const bool known = card.YosoPrediction(lngOddsRaceID, session, shown_);
  chances = shown_.TicketChances();
  blnCombinedInForce = false;
  if (!blnCombined) {
    strChancesStatus = u"予想の確率"_s;
    return;
  }
  if (!known) {
    strChancesStatus = u"予想の確率なし"_s;
    return;
  }
  if (AsksLiveWeights()) {
    liveFor_ = shown_.method;
    try {
      const double day = lngOddsRaceID / 10000;
      std::optional<combined::LiveModel> kept = combined::KeptLiveModel(day, shown_.method);
      if (!kept && StartLiveFit) {
        // Fitted off the window's thread; the race asks again when it ends.
        live_.reset();
        StartLiveFit(day, shown_.method);
        strChancesStatus = u"予想で表示：予想＋市場を学習中"_s;
        return;
      }
      live_ = kept ? std::move(*kept) : combined::LiveModelFor(day, shown_.method);
    } catch (...) {
      // The values stay the prediction's; the next race tries again.
      live_ = combined::LiveModel{};
      live_->strReason = vt::CurrentError().Description();
    }
  }
  if (!live_->weights) {
    strChancesStatus = u"予想で表示：%1"_s.arg(live_->strReason);
    return;
  }
  prediction::RacePrediction both = shown_;
  if (!prediction::CombineWithMarket(both, {*live_->weights, tables, facts.datOddsUpdate.valueOr(0.0)})) {
    strChancesStatus = u"予想で表示：着順の確率なし"_s;
    return;
  }
  chances = both.orders->chances;
  blnCombinedInForce = true;
  strChancesStatus = u"予想＋市場（%1 レースで学習）"_s.arg(live_->races);
}

void OddsSession::DeclineLiveWeights(const QString& strReason) {
  live_ = combined::LiveModel{};
  liveFor_ = shown_.method;
  live_->strReason = strReason;
}

void OddsSession::ForgetLiveWeights() { live_.reset(); }

QString FormatOddsUpdate(const vt::Nullable<double>& datOddsUpdate) {
  if (datOddsUpdate.isNull() || datOddsUpdate.value() == 0) return QString();
  // A time beyond the dates there are (a damaged stored row) shows as none.
  const double t = datOddsUpdate.value();
  if (!std::isfinite(t) || t < vt::kSerialMin || t > vt::kSerialMax) return QString();
  return vt::FormatDate(t, u"hh時nn分"_s);
}

}  // namespace odds
