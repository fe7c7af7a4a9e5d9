#include "raceday/dayrun.h"

#include <QDateTime>
#include <algorithm>

#include "common/basData.h"
#include "common/basFunction.h"
#include "data/basImport.h"
#include "data/finalodds.h"
#include "odds/oddscalc.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prerace/racehtml.h"
#include "prerace/racepages.h"
#include "raceday/dayprediction.h"
#include "raceday/daysite.h"
#include "raceday/daystore.h"
#include "raceday/daytickets.h"

using namespace Qt::StringLiterals;

namespace raceday {

namespace {

Ms ClockMs() { return vt::CurrentDateTime().toMSecsSinceEpoch(); }

QString RaceName(qint32 id) {
  return basData::GetJyoName(basFunction::RaceIDJyo(id)) + u' ' +
         QString::number(basFunction::RaceIDRace(id)) + u'R';
}

// The database itself cannot be used: locked by another program, read-only,
// damaged or gone, the disk full or failing. Asking the next page would fail
// the same way.
bool DatabaseUnusable(qint32 number) {
  switch (number) {
    case vt::ErrDbLocked:
    case vt::ErrDbInUse:
    case vt::ErrDbReadOnly:
    case vt::ErrDbCannotOpen:
    case vt::ErrDbDiskFull:
    case vt::ErrDbIo:
    case vt::ErrDbUnrecognizedFormat:
    case vt::ErrDbObjectInvalid: return true;
    default: return false;
  }
}

// An error the database raised (its engine's numbers): no page's fault.
bool DatabaseError(qint32 number) {
  return number == vt::ErrEngine || (number >= vt::ErrDbEngine && number < vt::ErrDbEngine + 1000);
}

// Runs `read`, the reading of a page: false, `why` saying why, when it
// raises anything (a refusal or any other error of a reader) but an error
// of the database, which goes on.
template <class Fn>
bool ReadsPage(Fn&& read, QString* why) {
  try {
    read();
    return true;
  } catch (...) {
    const vt::VbError e = vt::CurrentError();
    if (DatabaseError(e.Number())) throw;
    *why = e.Description();
    return false;
  }
}

// What a request asks of its race, as a failure names it: "直前情報",
// "オッズ(10分前)", "結果", "最終オッズ" ("番組表" of the day).
QString RequestWhat(const Request& r, const ScheduleSettings& settings) {
  switch (r.kind) {
    case RequestKind::Programme: return u"番組表"_s;
    case RequestKind::Prerace: return u"直前情報"_s;
    case RequestKind::LiveOdds:
      return u"オッズ("_s + QString::number(settings.oddsMinutes[static_cast<size_t>(r.intMark)]) +
             u"分前)"_s;
    case RequestKind::Result: return u"結果"_s;
    case RequestKind::FinalOdds: return u"最終オッズ"_s;
  }
  return {};
}

}  // namespace

struct DayRun::RaceData {
  odds::BetKindSet hatubai;
  // Whether the last live odds showed a ticket near the threshold; unknown
  // before the race's first odds.
  std::optional<bool> near;
  // The odds pages being read (live at a mark, or final); after the last
  // live page, the race's last live odds.
  OddsFetch fetch;
  // The final odds' pages are being asked (from the first not held).
  bool finalUnderWay = false;
  // The kinds held as final odds: a page asked again reads only the others.
  odds::BetKindSet finalHeld;
  // The last live odds' update time and the tickets listed (the list kept
  // once the race closed: raceday/daytickets.h).
  vt::Nullable<double> oddsUpdate;
  std::vector<odds::ValueTicket> tickets;
  // The list the database keeps of the race at the run's threshold.
  std::optional<ListedTickets> kept;
};

QString WhatName(RaceChange::What what) {
  switch (what) {
    case RaceChange::What::Programme: return u"programme"_s;
    case RaceChange::What::Predicted: return u"predicted"_s;
    case RaceChange::What::Odds: return u"odds"_s;
    case RaceChange::What::Result: return u"result"_s;
    case RaceChange::What::FinalOdds: return u"final-odds"_s;
    case RaceChange::What::Cancelled: return u"cancelled"_s;
    case RaceChange::What::Failed: return u"failed"_s;
  }
  return QString();
}

DayRunSettings ProgramDayRunSettings() {
  DayRunSettings settings;
  settings.download = pubdata::ReadDownloadSettings();
  settings.schedule.intervalMs = settings.download.intervalMs;
  settings.threshold = odds::ValueThreshold();
  return settings;
}

DayRun::DayRun(vt::Database db, double datDay, DayRunSettings settings)
    : db_(std::move(db)),
      datDay_(std::floor(datDay)),
      settings_(std::move(settings)),
      site_(std::make_unique<DaySite>(settings_.download)),
      predictions_(std::make_shared<DayPredictions>(datDay_, settings_.session)),
      values_(settings_.weights ? settings_.weights : WeightsSource(KeptWeights)) {
  settings_.schedule.oddsPages.clear();
  for (int page = 1; page <= odds::kOddsPages; ++page) {
    for (int k : pubdata::OddsKindsOfPage(page)) {
      if (settings_.kinds.has(k)) {
        settings_.schedule.oddsPages.push_back(page);
        break;
      }
    }
  }
  std::sort(settings_.schedule.oddsMinutes.begin(), settings_.schedule.oddsMinutes.end(), std::greater<>());
}

DayRun::~DayRun() = default;

int DayRun::Requests() const { return site_->Requests(); }

RaceState* DayRun::Find(qint32 lngRaceID) {
  for (RaceState& r : day_.races)
    if (r.lngRaceID == lngRaceID) return &r;
  return nullptr;
}

DayRun::RaceData& DayRun::Data(qint32 lngRaceID) {
  std::unique_ptr<RaceData>& d = data_[lngRaceID];
  if (!d) d = std::make_unique<RaceData>();
  return *d;
}

std::shared_ptr<const market::Chances> DayRun::Chances(qint32 lngRaceID) const {
  const std::shared_ptr<const HeldPrediction> held = predictions_->Find(lngRaceID);
  if (held == nullptr || !held->prediction.orders) return nullptr;
  // Shares the held prediction: the chances outlive the next reading.
  return std::shared_ptr<const market::Chances>(held, &held->prediction.orders->chances);
}

const std::vector<odds::ValueTicket>& DayRun::Tickets(qint32 lngRaceID) const {
  static const std::vector<odds::ValueTicket> kNone;
  const auto it = data_.find(lngRaceID);
  return it == data_.end() ? kNone : it->second->tickets;
}

vt::Nullable<double> DayRun::OddsUpdate(qint32 lngRaceID) const {
  const auto it = data_.find(lngRaceID);
  return it == data_.end() ? vt::Nullable<double>() : it->second->oddsUpdate;
}

void DayRun::SetPicked(qint32 lngRaceID, bool blnPicked) {
  if (blnPicked) {
    settings_.picked.insert(lngRaceID);
  } else {
    settings_.picked.erase(lngRaceID);
  }
  if (RaceState* race = Find(lngRaceID)) UpdateWatch(*race);
}

QString DayRun::Model(qint32 lngRaceID) const {
  const std::shared_ptr<const HeldPrediction> held = predictions_->Find(lngRaceID);
  return held == nullptr ? QString() : MethodShown(held->prediction);
}

void DayRun::UsePredictions(std::shared_ptr<DayPredictions> predictions) {
  predictions_ = std::move(predictions);
}

void DayRun::Emit(RaceChange change) {
  if (onChange) onChange(change);
}

void DayRun::Fail(qint32 lngRaceID, const QString& strWhat, const QString& strWhy) {
  RaceChange c;
  c.lngRaceID = lngRaceID;
  c.what = RaceChange::What::Failed;
  c.text = (lngRaceID == 0 ? QString() : RaceName(lngRaceID) + u' ') + strWhat + u": "_s +
           QString(strWhy).replace(u"\r\n"_s, u" "_s);
  if (running_) {
    requestFailed_ = true;
    lastFailure_ = c.text;
  }
  Emit(std::move(c));
}

void DayRun::FailStore(qint32 lngRaceID, const QString& strWhat, const vt::VbError& e) {
  if (DatabaseUnusable(e.Number())) throw e;
  Fail(lngRaceID, strWhat, e.Description());
}

void DayRun::LoadDay() {
  const qint32 from = basFunction::GetRaceIDFrom(datDay_), to = basFunction::GetRaceIDTo(datDay_);
  std::map<qint32, RaceState> before;
  for (const RaceState& r : day_.races) before[r.lngRaceID] = r;
  day_.races.clear();
  for (const StoredRace& stored : ReadDayRaces(db_, datDay_)) {
    RaceState race;
    race.lngRaceID = stored.lngRaceID;
    race.close = stored.close;
    race.blnResult = stored.blnResult;
    // A result page's finish held without its payouts (this run or an
    // earlier one took it): asked again for them while the schedule asks.
    race.blnPayoutsDue = stored.blnPayoutsDue;
    RaceData& data = Data(race.lngRaceID);
    data.finalUnderWay = false;
    data.finalHeld = {};
    data.hatubai = stored.hatubai;
    data.kept.reset();
    if (const auto it = before.find(race.lngRaceID); it != before.end()) {
      race.preraceAsked = it->second.preraceAsked;
      race.resultAsked = it->second.resultAsked;
      race.blnResultFailed = it->second.blnResultFailed;
      // Payouts refused in this run wait for the results file.
      race.blnPayoutsDue = race.blnPayoutsDue && it->second.blnPayoutsDue;
    }
    day_.races.push_back(race);
  }
  std::sort(day_.races.begin(), day_.races.end(), [](const RaceState& a, const RaceState& b) {
    return std::make_pair(a.close, a.lngRaceID) < std::make_pair(b.close, b.lngRaceID);
  });
  const bool had = day_.blnProgramme;
  day_.blnProgramme = !day_.races.empty();
  if (!day_.blnProgramme) return;
  if (!had) {
    RaceChange c;
    c.what = RaceChange::What::Programme;
    c.text = u"番組表: "_s + QString::number(day_.races.size()) + u" レース"_s;
    Emit(std::move(c));
  }

  ReadTenji(db_, datDay_, [this](qint32 id, bool blnTenji) {
    if (RaceState* r = Find(id)) r->blnTenji = blnTenji;
  });
  ReadStoredOdds(from, to);
  for (auto& [id, listed] : ReadListed(db_, datDay_, settings_.threshold))
    if (Find(id) != nullptr) Data(id).kept = std::move(listed);
  if (!modelFile_.blnSeen) {
    QString unused;
    FollowModelFile(modelFile_, &unused);  // noted: the model in force is the file's
  }
  const std::vector<qint32> told = PredictDay();
  for (RaceState& race : day_.races) {
    // A race told as predicted is valued and watched by its prediction.
    if (std::binary_search(told.begin(), told.end(), race.lngRaceID)) continue;
    ValueStoredOdds(race);
    UpdateWatch(race);
  }
}

std::optional<RaceValues> DayRun::ValuesOf(qint32 lngRaceID, const odds::OddsTables& tables, double datOdds) {
  const std::shared_ptr<const HeldPrediction> held = predictions_->Find(lngRaceID);
  if (held == nullptr || !held->prediction.orders) return std::nullopt;
  return values_.At(datDay_, held->prediction, tables, datOdds);
}

ValuesBasis DayRun::Values() {
  for (const RaceState& race : day_.races) {
    const std::shared_ptr<const HeldPrediction> held = predictions_->Find(race.lngRaceID);
    if (held != nullptr && !MethodShown(held->prediction).isEmpty())
      return values_.Basis(datDay_, held->prediction.method);
  }
  return {};
}

void DayRun::ValueStoredOdds(RaceState& race) {
  RaceData& data = Data(race.lngRaceID);
  if (!data.near.has_value()) return;
  const std::optional<RaceValues> v =
      ValuesOf(race.lngRaceID, data.fetch.tables, data.oddsUpdate.hasValue() ? data.oddsUpdate.value() : 0.0);
  if (!v) {
    if (data.kept) data.tickets = data.kept->tickets;
    return;
  }
  // The tickets near the threshold, and of them those that reach it (in
  // the same order): one valuation.
  const std::vector<odds::ValueTicket> near =
      odds::ValueTickets(v->chances, data.fetch.tables, settings_.threshold - settings_.margin);
  data.near = !near.empty();
  // Listed anew before the close; the list kept after it.
  ListedTickets valued;
  valued.datOdds = data.oddsUpdate;
  for (const odds::ValueTicket& t : near)
    if (market::ReachesThreshold(t.dblValue, settings_.threshold)) valued.tickets.push_back(t);
  try {
    data.kept = ListTickets(db_, race.lngRaceID, settings_.threshold, ClockMs() < race.close,
                            data.kept ? &*data.kept : nullptr, std::move(valued));
  } catch (const vt::VbError& e) {
    FailStore(race.lngRaceID, u"買い目"_s, e);
    return;
  }
  data.tickets = data.kept->tickets;
}

void DayRun::ReadStoredOdds(qint32 from, qint32 to) {
  if (finalodds::HasTable(db_)) {
    for (const auto& [id, bits] : finalodds::HeldKinds(db_, from, to)) {
      RaceState* r = Find(id);
      if (!r) continue;
      if ((bits & finalodds::kHeldNoOddsBit) != 0) r->blnCancelled = !r->blnResult;
      RaceData& data = Data(id);
      data.finalHeld = odds::BetKindSet::FromBits(bits);
      for (int page : settings_.schedule.oddsPages) {
        bool held = (bits & finalodds::kHeldNoOddsBit) != 0;
        if (!held) {
          held = true;
          for (int k : pubdata::OddsKindsOfPage(page))
            if (settings_.kinds.has(k) && (bits & (1u << (k - 1))) == 0) held = false;
        }
        if (held) r->finalPagesDone |= static_cast<quint8>(1u << (page - 1));
      }
    }
  }
  if (finalodds::HasLiveTable(db_)) {
    finalodds::ScanLiveRaces(db_, from, to, [&](const finalodds::StoredOdds& stored) {
      RaceState* r = Find(stored.lngRaceID);
      if (!r || !stored.datUpdate.hasValue()) return;
      // The marks the kept odds were taken at or after.
      const Ms update = vt::SerialToDateTime(stored.datUpdate.value()).toMSecsSinceEpoch();
      const auto& minutes = settings_.schedule.oddsMinutes;
      for (size_t m = 0; m < minutes.size() && m < kMaxMarks; ++m)
        if (update >= r->close - minutes[m] * kMinute) r->oddsMarkDone[m] = true;
      RaceData& data = Data(r->lngRaceID);
      data.near = false;
      data.fetch.tables = stored.tables;
      data.oddsUpdate = stored.datUpdate;
    });
  }
}

std::vector<qint32> DayRun::PredictDay() {
  // The weights asked for anew: another method may be in force, or a fit
  // ended meanwhile.
  values_.Forget();
  return TellPredicted(predictions_->Update(db_));
}

void DayRun::Rewritten(qint32 lngRaceID, const vt::WriteMark& before, Written what) {
  if (what == Written::Input) values_.Forget();
  TellPredicted(predictions_->Wrote(db_, lngRaceID, before, what == Written::Odds));
}

std::vector<qint32> DayRun::TellPredicted(const std::vector<qint32>& predicted) {
  std::vector<qint32> told;
  if (predicted.empty()) return told;
  // Told in the day's order, of the races still run.
  for (RaceState& race : day_.races) {
    const qint32 id = race.lngRaceID;
    if (race.blnCancelled || !std::binary_search(predicted.begin(), predicted.end(), id)) continue;
    const std::shared_ptr<const HeldPrediction> held = predictions_->Find(id);
    if (held == nullptr) continue;
    if (!held->strError.isEmpty()) {
      Fail(id, u"予想"_s, held->strError);
      continue;
    }
    const prediction::RacePrediction& p = held->prediction;
    RaceChange c;
    c.lngRaceID = id;
    c.what = RaceChange::What::Predicted;
    for (size_t b = 0; b < 6; ++b) {
      const int rank = p.juni[b].valueOr(0);
      if (rank >= 1 && rank <= 6) c.marks[b] = basData::GetYosoMark(rank);
      if (p.orders && p.starters[b] && p.orders->win[b].hasValue()) c.chances[b] = p.orders->win[b].value();
    }
    c.blnTenji = p.method.blnTenji;
    c.strModel = MethodShown(p);
    c.text = RaceName(id) + u" 予想 ("_s + c.strModel + u')';
    ValueStoredOdds(race);
    UpdateWatch(race);
    told.push_back(id);
    Emit(std::move(c));
  }
  std::sort(told.begin(), told.end());
  return told;
}

void DayRun::FollowPrediction() {
  QString error;
  bool read = false;
  if (!FollowModelFile(modelFile_, &error, &read)) Fail(0, u"学習予想のモデル"_s, error);
  if (read && settings_.renewSession) settings_.renewSession();
  // Another method or model: the day predicted again, once.
  if (predictions_->BasisChanged()) PredictDay();
}

void DayRun::UpdateWatch(RaceState& race) {
  const RaceData& data = Data(race.lngRaceID);
  race.blnWatch = settings_.picked.contains(race.lngRaceID) ||
                  (Chances(race.lngRaceID) != nullptr && data.near.value_or(true));
}

std::optional<Request> DayRun::Next() const { return NextRequest(day_, settings_.schedule, ClockMs()); }

bool DayRun::Done() const { return DayDone(day_, settings_.schedule, ClockMs()); }

void DayRun::Stop() { site_->Stop(); }

QString DayRun::StatusText() const {
  QString text;
  if (failures_ > 0) {
    text = u"取得できません（"_s + QString::number(failures_) + u" 回、"_s +
           QDateTime::fromMSecsSinceEpoch(failingSince_).toString(u"HH:mm"_s) + u" から）: "_s + lastFailure_;
  }
  if (running_) {
    if (!text.isEmpty()) text += u"　"_s;
    text += u"取得中: "_s + RequestText(*running_, settings_.schedule);
  }
  if (Done()) return text.isEmpty() ? u"本日の予定はすべて終了しました。"_s : text;
  if (const std::optional<Request> next = Next()) {
    if (!text.isEmpty()) text += running_ ? u"、"_s : u"　"_s;
    text += u"次: "_s + RequestText(*next, settings_.schedule) + u' ' +
            QDateTime::fromMSecsSinceEpoch(std::max(next->at, ClockMs())).toString(u"HH:mm"_s);
  }
  return text;
}

bool DayRun::RunDue() {
  if (site_->Stopped()) return false;
  FollowPrediction();
  const Ms now = ClockMs();
  const std::optional<Request> r = NextRequest(day_, settings_.schedule, now);
  if (!r || r->at > now || site_->Stopped()) return false;
  running_ = r;
  requestFailed_ = false;
  if (onRequest) onRequest(*r);
  day_.lastStart = now;
  RaceState* race = Find(r->lngRaceID);
  try {
    switch (r->kind) {
      case RequestKind::Programme: RunProgramme(); break;
      case RequestKind::Prerace: RunPrerace(*race); break;
      case RequestKind::LiveOdds: RunOdds(*race, *r, false); break;
      case RequestKind::Result: RunResult(*race); break;
      case RequestKind::FinalOdds: RunOdds(*race, *r, true); break;
    }
  } catch (...) {
    // Only the database's own errors end the run: whatever else reading a
    // page raised costs its race this update, as a page that does not read.
    const vt::VbError e = vt::CurrentError();
    if (DatabaseError(e.Number())) {
      running_.reset();
      throw;
    }
    if (r->kind == RequestKind::Result && race != nullptr) race->blnResultFailed = true;
    Fail(r->lngRaceID, RequestWhat(*r, settings_.schedule), e.Description());
  }
  running_.reset();
  day_.lastEnd = std::max(ClockMs(), day_.lastStart + 1);
  if (!requestFailed_) {
    failures_ = 0;
  } else if (failures_++ == 0) {
    failingSince_ = now;
  }
  return true;
}

namespace {

// The public download's progress, without a window: a stop of the run
// stops it.
class QuietProgress : public pubdata::DownloadProgress {
 public:
  explicit QuietProgress(const bool& stop) : stop_(stop) {}
  void ShowDownload(const QString&, int, int, int) override {}
  bool CancelRequested() override { return stop_; }

 private:
  const bool& stop_;
};

}  // namespace

void DayRun::RunProgramme() {
  day_.programmeAsked = ClockMs();
  site_->CountRequest();
  try {
    QuietProgress progress(site_->StopFlag());
    pubdata::PublicDownloader dl(
        db_, settings_.download,
        settings_.cacheFolder.isEmpty() ? pubdata::DefaultCacheFolder() : settings_.cacheFolder, progress);
    pubdata::DownloadKinds kinds;
    kinds.results = kinds.handbook = false;
    dl.Run(datDay_, datDay_, kinds);
  } catch (const vt::VbError& e) {
    FailStore(0, u"番組表"_s, e);
    return;
  }
  LoadDay();
  if (!day_.blnProgramme) Fail(0, u"番組表"_s, u"本日の番組表はまだありません。"_s);
}

bool DayRun::GetRacePage(RaceState& race, int intKind, const QString& strWhat, sitepage::Page* text) {
  QString why;
  DaySite::Page got = DaySite::Page::Failed;
  if (!ReadsPage([&] { got = site_->RacePage(race.lngRaceID, intKind, text, &why); }, &why))
    got = DaySite::Page::Failed;
  switch (got) {
    case DaySite::Page::Read: return true;
    case DaySite::Page::Failed: Fail(race.lngRaceID, strWhat, why); return false;
    case DaySite::Page::Cancelled: MarkCancelled(race); return false;
  }
  return false;
}

void DayRun::RunPrerace(RaceState& race) {
  const qint32 id = race.lngRaceID;
  race.preraceAsked = ClockMs();
  sitepage::Page text;
  if (!GetRacePage(race, prerace::kPageBeforeInfo, u"直前情報"_s, &text)) return;
  const vt::WriteMark before = db_.Writes();
  try {
    switch (SaveExhibition(db_, id, text)) {
      case Exhibition::Results: race.blnTenji = true; return;  // nothing to input
      case Exhibition::NotYet: return;
      case Exhibition::Saved: break;
    }
  } catch (const vt::VbError& e) {
    FailStore(id, u"直前情報"_s, e);
    return;
  }
  race.blnTenji = true;
  Rewritten(id, before, Written::Input);
  UpdateWatch(race);
}

void DayRun::RunOdds(RaceState& race, const Request& r, bool blnFinal) {
  const qint32 id = race.lngRaceID;
  RaceData& data = Data(id);
  const std::vector<int>& pages = settings_.schedule.oddsPages;
  // The final odds start at the first page whose kinds are not held yet,
  // which need not be the first page.
  if (blnFinal ? !data.finalUnderWay : r.intPage == pages.front()) {
    data.fetch.Begin(id);
    data.finalUnderWay = blnFinal;
  }
  if (blnFinal) {
    race.finalPagesDone |= static_cast<quint8>(1u << (r.intPage - 1));
  } else {
    MarkOddsPage(race, settings_.schedule, r.intMark, r.intPage);
  }
  const QString what =
      blnFinal
          ? u"最終オッズ"_s
          : u"オッズ("_s + QString::number(settings_.schedule.oddsMinutes[static_cast<size_t>(r.intMark)]) +
                u"分前)"_s;
  // A page or kind that fails costs only itself: the mark's (or the final
  // odds') other pages are asked all the same.
  ReadOddsPage(race, data, r, blnFinal, what);
  if (race.blnCancelled) return;
  const bool any = data.fetch.read.any();
  if (!blnFinal) {
    // The mark's last page asked: the kinds read kept, valued and listed.
    if (r.intPage == pages.back() && any) KeepOdds(race, data, blnFinal, what);
    return;
  }
  // The final odds are kept once no page is left to ask, of the kinds that
  // were read; the pages of the kinds that failed are asked again a few
  // minutes later (the schedule bounds how long), or when the run starts
  // again.
  const bool left = std::any_of(pages.begin(), pages.end(),
                                [&](int p) { return (race.finalPagesDone & (1u << (p - 1))) == 0; });
  if (left) return;
  data.finalUnderWay = false;
  if (any && data.fetch.allFinal) KeepOdds(race, data, blnFinal, what);
  if (race.blnCancelled) return;
  bool again = false;
  for (int page : pages) {
    for (int k : pubdata::OddsKindsOfPage(page)) {
      if (settings_.kinds.has(k) && !data.finalHeld.has(k)) {
        race.finalPagesDone &= static_cast<quint8>(~(1u << (page - 1)));
        again = true;
      }
    }
  }
  if (again) race.finalAsked = ClockMs();
}

// A race cancelled: nothing more of this mark, or of the final odds, is
// asked.
void DayRun::GiveUpOdds(RaceState& race, int intMark, bool blnFinal) {
  for (int page : settings_.schedule.oddsPages) {
    if (blnFinal) {
      race.finalPagesDone |= static_cast<quint8>(1u << (page - 1));
    } else {
      MarkOddsPage(race, settings_.schedule, intMark, page);
    }
  }
}

bool DayRun::ReadOddsPage(RaceState& race, RaceData& data, const Request& r, bool blnFinal,
                          const QString& strWhat) {
  const qint32 id = race.lngRaceID;
  // A page that fails is reported with its kinds chosen.
  QStringList kinds;
  for (int k : pubdata::OddsKindsOfPage(r.intPage))
    if (settings_.kinds.has(k)) kinds << pubdata::OddsKindName(k);
  const QString pageWhat = kinds.isEmpty() ? strWhat : strWhat + u' ' + kinds.join(u'・');
  sitepage::Page text;
  QString why;
  DaySite::Page got = DaySite::Page::Failed;
  if (!ReadsPage([&] { got = site_->OddsPage(id, r.intPage, &text, &why); }, &why))
    got = DaySite::Page::Failed;
  switch (got) {
    case DaySite::Page::Read: break;
    case DaySite::Page::Failed: Fail(id, pageWhat, why); return false;
    case DaySite::Page::Cancelled:
      GiveUpOdds(race, r.intMark, blnFinal);
      MarkCancelled(race);
      return false;
  }
  QStringList failed;
  bool read = false;
  if (!ReadsPage(
          [&] {
            read = raceday::ReadOddsPage(r.intPage, text, blnFinal, data.hatubai, data.finalHeld, data.fetch,
                                         &failed, &why);
          },
          &why) ||
      !read) {
    Fail(id, pageWhat, why);
    return false;
  }
  if (!failed.isEmpty()) Fail(id, strWhat + u' ' + failed.join(u'・'), why);
  return true;
}

void DayRun::KeepOdds(RaceState& race, RaceData& data, bool blnFinal, const QString& strWhat) {
  const qint32 id = race.lngRaceID;
  odds::ClearKetsujoOdds(data.fetch.tables, data.fetch.facts.blnKetsujo);
  odds::SetNinkiAll(data.fetch.tables);
  RaceChange c;
  c.lngRaceID = id;
  const QString time =
      data.fetch.facts.datOddsUpdate.hasValue() && data.fetch.facts.datOddsUpdate.value() != 0
          ? u" "_s + vt::Format(data.fetch.facts.datOddsUpdate.value(), u"hh:nn"_s)
          : QString();
  const vt::WriteMark before = db_.Writes();
  if (blnFinal) {
    try {
      raceday::KeepOdds(db_, id, data.fetch, blnFinal);
    } catch (const vt::VbError& e) {
      FailStore(id, strWhat, e);
      return;
    }
    Rewritten(id, before, Written::Odds);
    data.finalHeld = odds::BetKindSet::FromBits(data.finalHeld.bits() | data.fetch.read.bits());
    c.what = RaceChange::What::FinalOdds;
    c.text = RaceName(id) + u" 最終オッズ"_s;
    Emit(std::move(c));
    return;
  }
  c.what = RaceChange::What::Odds;
  // Weights still to be fitted when last asked may be kept by now.
  const std::shared_ptr<const HeldPrediction> held = predictions_->Find(id);
  if (held != nullptr && !values_.Weights(datDay_, held->prediction.method)) values_.Forget();
  const double datOdds =
      data.fetch.facts.datOddsUpdate.hasValue() ? data.fetch.facts.datOddsUpdate.value() : 0.0;
  const std::optional<RaceValues> v = ValuesOf(id, data.fetch.tables, datOdds);
  std::vector<odds::ValueTicket> valued;
  if (v) {
    valued = odds::ValueTickets(v->chances, data.fetch.tables, settings_.threshold);
    c.blnMarket = v->blnMarket;
    c.strValues = ValuesText(*v, values_.Basis(datDay_, held->prediction.method));
  } else {
    c.strValues =
        BasisText(held != nullptr ? values_.Basis(datDay_, held->prediction.method) : ValuesBasis{});
  }
  // The odds and the tickets they list kept together: before the close the
  // list is the one these odds give (raceday/daytickets.h). Odds the page
  // showed as final are no live odds and list nothing.
  std::optional<ListedTickets> listed;
  try {
    basImport::InTransaction(db_, [&] {
      raceday::KeepOdds(db_, id, data.fetch, blnFinal);
      if (!v || data.fetch.facts.blnKakuteiOdds) return;
      ListedTickets now;
      now.datOdds = data.fetch.facts.datOddsUpdate;
      now.tickets = valued;
      listed = ListTickets(db_, id, settings_.threshold, ClockMs() < race.close,
                           data.kept ? &*data.kept : nullptr, std::move(now));
    });
  } catch (const vt::VbError& e) {
    FailStore(id, strWhat, e);
    return;
  }
  // The odds and the list are no input of the prediction.
  Rewritten(id, before, Written::Odds);
  if (listed) data.kept = listed;
  c.tickets = listed ? listed->tickets : valued;
  data.near =
      v && !odds::ValueTickets(v->chances, data.fetch.tables, settings_.threshold - settings_.margin).empty();
  data.tickets = c.tickets;
  data.oddsUpdate = data.fetch.facts.datOddsUpdate;
  UpdateWatch(race);
  c.text = RaceName(id) + u' ' + strWhat + time + u" 期待値 "_s + vt::Format(settings_.threshold, u"0.00"_s) +
           u" 以上: "_s + QString::number(c.tickets.size()) + u" 点　"_s + c.strValues;
  Emit(std::move(c));
}

void DayRun::RunResult(RaceState& race) {
  const qint32 id = race.lngRaceID;
  race.resultAsked = ClockMs();
  sitepage::Page text;
  if (!GetRacePage(race, prerace::kPageRaceResult, u"結果"_s, &text)) {
    // The final odds are asked without it: their pages tell whether they
    // are final.
    race.blnResultFailed = !race.blnCancelled;
    return;
  }
  if (race.blnResult) {
    RunPayouts(race, text);
    return;
  }
  RaceChange c;
  c.lngRaceID = id;
  c.what = RaceChange::What::Result;
  std::array<prerace::InputZenhan, 6> boats;
  std::optional<prerace::RacePayouts> payouts;
  QString payoutsRefused;
  const vt::WriteMark before = db_.Writes();
  try {
    race.blnResultFailed = true;
    if (!prerace::ReadRaceResults(text, boats, c.chakujun)) {
      race.blnResultFailed = false;  // not yet
      return;
    }
    payouts = ReadPayouts(text, c.chakujun, &payoutsRefused);
    StoreResult(db_, id, boats, c.chakujun, payouts ? &*payouts : nullptr);
    race.blnResultFailed = false;
  } catch (const vt::VbError& e) {
    FailStore(id, u"結果"_s, e);
    return;
  }
  Rewritten(id, before, Written::Result);
  race.blnResult = true;
  // A page showing the finish before its payouts is asked again for them.
  race.blnPayoutsDue = !payouts && payoutsRefused.isEmpty();
  QString order;
  for (int place = 1; place <= 3; ++place)
    for (int b = 1; b <= 6; ++b)
      if (c.chakujun[static_cast<size_t>(b - 1)] == place)
        order += (order.isEmpty() ? u""_s : u"-"_s) + QString::number(b);
  c.text = RaceName(id) + u" 結果 "_s + order;
  Emit(std::move(c));
  // The finish stands without them: they wait for the results file.
  if (!payoutsRefused.isEmpty()) Fail(id, u"払戻金"_s, payoutsRefused);
}

void DayRun::RunPayouts(RaceState& race, const sitepage::Page& text) {
  const qint32 id = race.lngRaceID;
  RaceChange c;
  c.lngRaceID = id;
  c.what = RaceChange::What::Result;
  std::optional<prerace::RacePayouts> payouts;
  QString refused;
  const vt::WriteMark before = db_.Writes();
  try {
    std::array<prerace::InputZenhan, 6> boats;
    if (!prerace::ReadRaceResults(text, boats, c.chakujun)) return;  // asked again
    payouts = ReadPayouts(text, c.chakujun, &refused);
    if (payouts && !StoreLatePayouts(db_, id, *payouts)) {
      payouts.reset();
      race.blnPayoutsDue = false;
    }
  } catch (const vt::VbError& e) {
    FailStore(id, u"払戻金"_s, e);
    return;
  }
  Rewritten(id, before, Written::Result);
  if (!refused.isEmpty()) {
    race.blnPayoutsDue = false;
    Fail(id, u"払戻金"_s, refused);
    return;
  }
  if (!payouts) return;
  race.blnPayoutsDue = false;
  c.text = RaceName(id) + u" 払戻金"_s;
  Emit(std::move(c));
}

void DayRun::MarkCancelled(RaceState& race) {
  race.blnCancelled = true;
  const vt::WriteMark before = db_.Writes();
  try {
    StoreCancelled(db_, race.lngRaceID);
    Rewritten(race.lngRaceID, before, Written::Odds);
  } catch (const vt::VbError& e) {
    FailStore(race.lngRaceID, u"中止"_s, e);
  }
  RaceChange c;
  c.lngRaceID = race.lngRaceID;
  c.what = RaceChange::What::Cancelled;
  c.text = RaceName(race.lngRaceID) + u" レース中止"_s;
  Emit(std::move(c));
}

}  // namespace raceday
