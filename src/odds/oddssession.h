#pragma once
// OddsSession: the odds of the race the odds window shows, the run that
// fetches them (DownloadOdds): the five pages of the official site in
// order, each read into the tables, then the scratches cleared, popularity
// ranked and vote shares computed; or the final odds of a past race read
// from the race database (LoadStoredOdds) and computed alike, without a
// request; and the prediction's chances of the race's tickets, from which
// their values come (odds/oddsvalue.h). No widgets: the window gives the
// status cells and the redraw as functions.
//
// The session's transfer keeps its connection to the site alive between
// requests (vt::InetTransfer::setKeepAlive): a run's pages go over one.
//
// One run at a time. While it waits for the site the window's events run
// (timers, buttons, the race card); StillExecuting is set meanwhile. The
// window stops a run by CancelDownload: it ends at its next check without
// an error, having stored what the pages read so far gave.
//
// Failures of a run, raised to its caller after StillExecuting was
// cleared:
//  - the site answered without "200 OK": ErrNetwork "'公式レース情報サイト'
//    からのデータ取得に失敗しました。"; the first such answer of a run is
//    asked again once, after a pause in which no event runs;
//  - the transfer failed (no connection, time-out, a certificate that is
//    not trusted): ErrFailure with the transfer's text;
//  - an unreadable page: ErrFailure "オッズ データの読み込み中にエラーが発生
//    しました。".

#include <QString>
#include <array>
#include <functional>
#include <optional>

#include "data/oddspage.h"
#include "data/oddstables.h"
#include "odds/oddscalc.h"
#include "platform/inettransfer.h"
#include "prediction/combinedlive.h"
#include "prediction/market.h"
#include "prediction/raceprediction.h"

namespace vt {
class Database;
}

namespace prediction {
class Session;
}

namespace odds {

class OddsRaceCard;

class OddsSession {
 public:
  OddsSession();

  // --- The race shown
  qint32 lngOddsRaceID = 0;
  OddsPageFacts facts;
  OddsTables tables;
  TohyoRitsu ritsu;
  // The chance of every ticket of the race that the values are of: the
  // prediction's (OddsRaceCard::YosoPrediction) or, while blnCombined is
  // chosen and the combination can be had, the prediction and the market
  // combined with the odds shown (prediction::CombineWithMarket, by the
  // weights of prediction/combinedlive.h).
  market::Chances chances;
  // The user chose the combined chances ("予想＋市場").
  bool blnCombined = false;
  // The chances are the combined ones (chosen, and they could be had).
  bool blnCombinedInForce = false;
  // What chances the values are of, or why not the combined ones.
  QString strChancesStatus;
  // The odds shown are the race's stored final odds.
  bool blnStoredOdds = false;
  // What page 1 of the last run said of the race's odds: shown, none yet
  // (データはありません), or none for a cancelled race.
  OddsPageState pageState = OddsPageState::Odds;

  // --- The run
  bool StillExecuting = false;
  bool blnCancelDownload = false;
  // The transfer failed on the current request; the window also sets it
  // when a timed refresh fails.
  bool blnDownloadError = false;
  vt::InetTransfer itcInet;

  // Writes cell 0 (caption) or 1 (progress, update time) of the status grid.
  std::function<void(int intCol, const QString& strText)> SetStatusCell;
  // Lays the view out again and redraws it, at the end of a completed run.
  std::function<void()> Completed;
  // Called after Completed at the end of a completed run (the window keeps
  // the odds it shows: KeepFetchedOdds).
  std::function<void()> Fetched;
  // Starts the fit of the live weights of a race of `datDay` predicted as
  // `method` off the window's thread (combined::LiveFit): LoadChances asks
  // for it when the session keeps no weights for the race, and shows the
  // prediction's chances meanwhile. Without it LoadChances fits on the
  // calling thread.
  std::function<void(double datDay, const prediction::PredictionMethod& method)> StartLiveFit;

  // What the last completed run read: the kinds of the pages it read (on
  // sale or not), and whether every one of those pages carried the final
  // marker (締切時オッズ).
  odds::BetKindSet blnKindsRead;
  bool blnPagesFinal = false;

  // Empties the tables and the vote shares, and forgets the scratches of the
  // race shown before.
  void InitOddsTable();
  // A race is loaded: no deadline, update time 0, no final odds, no
  // previous vote-share snapshot.
  void ResetRaceFacts();

  // One run for lngOddsRaceID; the race card tells the kinds on sale.
  void DownloadOdds(const OddsRaceCard& card);
  // The final odds of lngOddsRaceID stored in `db` (data/finalodds.h), as a
  // completed run leaves them: the kinds held (the others blank), the
  // update time, the final marker, the scratches (a boat whose stored 単勝
  // has no odds, while others have), popularity and vote shares; then the
  // status cells and Completed. A race the site had no odds of is shown
  // empty, as its page would be. False, changing nothing, when nothing of
  // the race is stored (or the database has no such table).
  bool LoadStoredOdds(vt::Database& db);
  // Keeps the odds of the last completed run in `db` by the final-odds
  // store's rule (finalodds::KeepFetched): live odds as the race's last
  // live odds, final odds only when every page read carried the final
  // marker. Nothing without a database; the stored odds shown
  // (LoadStoredOdds) are never written back. Raises when the write fails
  // (a read-only database, a full disk), writing nothing.
  void KeepFetchedOdds(vt::Database& db) const;
  // Takes the prediction of lngOddsRaceID to show (through `card`,
  // OddsRaceCard::YosoPrediction, by the window's `session`) and its chances, and, while blnCombined,
  // combines it with the odds of the tables by the live weights of the
  // prediction's method (fitted on the first race of a month that asks,
  // then kept); when the combination cannot be had the prediction's stay,
  // strChancesStatus saying why.
  void LoadChances(const OddsRaceCard& card, const prediction::Session& session);
  // Whether LoadChances would ask for the live weights of the prediction
  // shown (a fit, when the session has not kept them): never for one
  // without chances (the user's theories), again when the one shown is
  // combined by other weights than those asked for (another mode or
  // engine).
  bool AsksLiveWeights() const;
  // No live weights for the prediction shown, for `strReason` (a fit
  // stopped or failed): LoadChances shows the prediction's chances and says
  // why, and asks again only after ForgetLiveWeights, another race or a
  // prediction combined by other weights.
  void DeclineLiveWeights(const QString& strReason);
  void ForgetLiveWeights();
  // Asks a run to stop and cancels its transfer.
  void CancelDownload();

  // The pause before the one repeat of a run (2000 ms; tests shorten it).
  static void SetRetryPause(int intMilliseconds);

  // The prediction shown, as LoadChances last took it (the board's held one
  // when the window was opened from the board).
  const prediction::RacePrediction& Shown() const { return shown_; }

 private:
  sitepage::Page GetOddsHtml(const QUrl& url);

  // The prediction shown (LoadChances).
  prediction::RacePrediction shown_;
  // The race's live weights, once asked for, and the method of the
  // prediction they were asked for.
  std::optional<combined::LiveModel> live_;
  prediction::PredictionMethod liveFor_;
};

// An update time as the status cell shows it, "hh時nn分"; "" for null and
// for 0 (no time read yet).
QString FormatOddsUpdate(const vt::Nullable<double>& datOddsUpdate);

}  // namespace odds
