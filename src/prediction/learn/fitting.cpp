// The learned prediction's fit: the races with results of a period read
// from the race database (each engine fits them in its own file).
// The learned prediction's fit: the races with results of a period read
// from the race database, what every engine's fit shares (the month kept
// out and its figures), and the fit of an engine or of every engine offered
// (each engine fits in its own file).
#include "prediction/learn/fitting.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/clsDBObject.h"
#include "data/finalodds.h"
#include "data/oddstables.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/processors.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoDefault.h"
#include "prediction/basYosoEntrants.h"
#include "prediction/learn/course.h"
#include "prediction/learn/engine.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/meeting.h"
#include "prediction/learn/predict.h"
#include "prediction/scoringsettings.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

using namespace fitting;

namespace fitting {

using basYosoCommon::RowTable;
using basYosoCommon::TableRows;
using basYosoCommon::YosoSenshu;

// The threads a fit runs on: those asked for, else one a processor, at
// most four.
int FitThreads(int asked) { return asked > 0 ? asked : std::clamp(vt::ProcessorCount(), 1, 4); }

// The races of `races` whose features are the second model's.
std::vector<const FitRace*> TenjiRaces(const std::vector<const FitRace*>& races) {
  std::vector<const FitRace*> out;
  for (const FitRace* r : races) {
    if (r->features.tenji) out.push_back(r);
  }
  return out;
}

// ---- Reading the races ----

void Place(const basYosoCommon::YosoSenshuArray& senshu, FitRace& r) {
  for (int k = 0; k < r.features.starters; ++k) {
    const int chakujun =
        senshu[static_cast<size_t>(r.features.boat[static_cast<size_t>(k)])].Chakujun.valueOr(0);
    if (chakujun >= 1 && chakujun <= 3 && r.place[static_cast<size_t>(chakujun - 1)] < 0) {
      r.place[static_cast<size_t>(chakujun - 1)] = k;
    }
  }
  // A place after one missing (a dead heat, a disqualification) is not used.
  for (int s = 1; s < 3; ++s) {
    if (r.place[static_cast<size_t>(s - 1)] < 0) r.place[static_cast<size_t>(s)] = -1;
  }
}

[[noreturn]] void Cancelled() { vt::Raise(vt::ErrFailure, u"学習を中止しました。"_s); }

qint32 Id(const vt::Recordset& rs) { return rs.Fields(0).Value().toInt(); }

void SoftScore(basYosoCommon::YosoSenshuArray& senshu, const TableRows& race,
               const prediction::ScoringSettings& scoring, basYosoDefault::SanrentanTable& sanrentan) {
  const basYosoCommon::RaceFacts facts = basYosoCommon::GetRaceFacts(race);
  basYosoDefault::CalcYosoDefault(senshu, facts, basYosoDefault::GetRaceLevel(senshu), scoring);
  basYosoDefault::NirentanTable nirentan;
  basYosoDefault::CalcFunakenRate(senshu, nirentan, sanrentan);
}

// The soft method's figures of a race it has just scored, with its trifecta
// table.
SoftResult SoftOutcome(const basYosoCommon::YosoSenshuArray& s,
                       const basYosoDefault::SanrentanTable& sanrentan, const FitRace& r) {
  SoftResult out;
  out.scored = true;
  const auto boat = [&r](int k) { return k < 0 ? -1 : r.features.boat[static_cast<size_t>(k)]; };
  const int winner = boat(r.place[0]);
  out.winHit = s[static_cast<size_t>(winner)].YosoJuni == 1;
  const basYosoCommon::NullDouble& k1 = s[static_cast<size_t>(winner)].Kakuritsu1;
  out.winnerProbability = k1.hasValue() ? k1.value() : 0.0;
  double top = -1;
  int ta = -1, tb = -1, tc = -1;
  for (int a = 0; a < 6; ++a) {
    for (int b = 0; b < 6; ++b) {
      for (int c = 0; c < 6; ++c) {
        if (a == b || a == c || b == c) continue;
        const basYosoCommon::NullDouble& v =
            sanrentan[static_cast<size_t>(a)][static_cast<size_t>(b)][static_cast<size_t>(c)];
        if (v.hasValue() && v.value() > top) {
          top = v.value();
          ta = a, tb = b, tc = c;
        }
      }
    }
  }
  out.trifectaHit = ta >= 0 && ta == winner && tb == boat(r.place[1]) && tc == boat(r.place[2]);
  for (size_t b = 0; b < 6; ++b) out.win[b] = s[b].Kakuritsu1.hasValue() ? s[b].Kakuritsu1.value() : 0.0;
  out.winnerKnown = k1.hasValue();
  if (ta >= 0) out.firstTrifecta = static_cast<qint16>((ta + 1) * 100 + (tb + 1) * 10 + tc + 1);
  return out;
}

namespace {

// The pages of the database a fit's reading keeps at most.
constexpr int kReadingCacheKiB = 2048;

// The races read from the database before their features are made, at
// most kBatchRaces: their rows and their meeting and course figures, which
// need the database, in the order read.
constexpr size_t kBatchRaces = 256;
struct ReadBatch {
  // Empty tables of the columns of the race and entrant rows (copies share
  // the lookups of their columns).
  ReadBatch(const RowTable& raceColumns, const RowTable& entrantColumns)
      : races(raceColumns), entrants(entrantColumns) {}
  void Clear() {
    ids.clear();
    races.ClearRows();
    entrants.ClearRows();
    entrantEnd.clear();
    meetings.clear();
    courses.clear();
  }
  std::vector<qint32> ids;
  RowTable races;               // a row a race
  RowTable entrants;            // the races' entrant rows one after the other
  std::vector<int> entrantEnd;  // the end of each race's in `entrants`
  std::vector<RaceKonsetu> meetings;
  std::vector<RaceCourse> courses;
};

// Makes the features of the races read, batch after batch in the order
// read, with the soft prediction's figures of those from the day the month
// kept out begins; reads nothing from the database.
class FeatureMaker {
 public:
  FeatureMaker(double datHoldout, size_t races) : datHoldout_(datHoldout) { out_.races.reserve(races); }

  void Make(const ReadBatch& b) {
    // The thread may come from string work that leaves the vector registers
    // slowing what follows (vt::ClearUpperVectorState).
    vt::ClearUpperVectorState();
    for (size_t k = 0; k < b.ids.size(); ++k) {
      const int from = k == 0 ? 0 : b.entrantEnd[k - 1];
      const TableRows raceRow(b.races, static_cast<int>(k), 1);
      TableRows entrantRows(b.entrants, from, b.entrantEnd[k] - from);
      const bool stenji = raceRow.Value(u"S展示入力"_s).toBool();
      basYosoCommon::YosoSenshuArray senshu;
      basYosoCommon::LoadYosoSenshu(senshu, entrantRows, stenji, false, lookup_);
      SetMeetingFigures(senshu, b.meetings[k]);
      SetCourseFigures(senshu, b.courses[k]);
      FitRace r;
      r.date = basFunction::RaceIDDate(b.ids[k]);
      r.lngRaceID = b.ids[k];
      MakeFeatures(senshu, ShinnyuKotei(raceRow), TenjiKnown(senshu), r.features, Venue(raceRow),
                   RaceDetailsOf(raceRow));
      Place(senshu, r);
      if (r.place[0] < 0) continue;
      const bool holdout = r.date >= datHoldout_;
      out_.races.push_back(std::move(r));
      out_.soft.emplace_back();
      out_.refunded.push_back(holdout ? market::RefundedBoats(senshu) : std::array<bool, 6>{});
      if (holdout && softReady_) {
        basYosoCommon::YosoSenshuArray soft;
        basYosoCommon::LoadYosoSenshu(soft, entrantRows, stenji, true, lookup_);
        basYosoDefault::SanrentanTable sanrentan;
        SoftScore(soft, raceRow, scoring_, sanrentan);
        out_.soft.back() = SoftOutcome(soft, sanrentan, out_.races.back());
      }
    }
  }
  Loaded Take() { return std::move(out_); }

 private:
  double datHoldout_;
  bool softReady_ = !basData::SoftTheoryList.empty();
  // The soft method's settings, copied where the maker is made: the thread
  // that scores reads none of the settings in force, which the user may
  // change while a fit runs.
  const prediction::ScoringSettings scoring_ = prediction::ScoringInForce();
  basYosoCommon::EntrantLookup lookup_;  // the columns of every race's rows
  Loaded out_;
};

// A stage of the reading on a thread of its own (the maker's features, the
// course figures): given a batch, it does its work on it while the caller
// reads the next, which it gives once the one before is done (the caller
// reuses the batch before that). A failure of the stage is raised on the
// caller's thread at the next batch given or at the end; a failure of the
// caller's (a cancel) ends the thread before it unwinds.
class BatchThread {
 public:
  explicit BatchThread(std::function<void(ReadBatch&)> work)
      : work_(std::move(work)), thread_([this] { Run(); }) {}
  ~BatchThread() {
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
  }
  BatchThread(const BatchThread&) = delete;
  BatchThread& operator=(const BatchThread&) = delete;

  void Give(ReadBatch& b) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return given_ == nullptr && !busy_; });
    if (error_) std::rethrow_exception(error_);
    given_ = &b;
    lock.unlock();
    changed_.notify_all();
  }
  // Waits for the batches given to be made.
  void Finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return given_ == nullptr && !busy_; });
    if (error_) std::rethrow_exception(error_);
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return given_ != nullptr || ending_; });
      if (given_ == nullptr || ending_) return;
      ReadBatch* b = given_;
      busy_ = true;
      lock.unlock();
      try {
        if (!error_) work_(*b);
      } catch (...) {
        error_ = std::current_exception();
      }
      lock.lock();
      busy_ = false;
      given_ = nullptr;
      changed_.notify_all();
    }
  }

  std::function<void(ReadBatch&)> work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  ReadBatch* given_ = nullptr;
  bool busy_ = false, ending_ = false;
  std::exception_ptr error_;
  std::jthread thread_;  // last: it ends before the rest goes
};

Loaded ReadRaceRows(const FitSpec& spec, double datHoldout, FitProgress& progress, int stepTotal,
                    const QString& strRaceWhere) {
  const QString where = u" FROM Ｔレース WHERE (競走成績 = True) And "_s +
                        basFunction::MakeRaceIDWhere(spec.datFrom, spec.datTo) +
                        (strRaceWhere.isEmpty() ? QString() : u" And ("_s + strRaceWhere + u")"_s);
  const QString list = u"SELECT レースＩＤ"_s + where;
  vt::Database& db = basData::RaceDatabase;
  qint32 total = 0;
  {
    vt::Recordset rs = db.OpenRecordset(u"SELECT Count(*)"_s + where, vt::RecordsetType::ForwardOnly);
    if (!rs.Eof()) total = rs.Fields(0).Value().toInt();
  }
  if (total > kMaxFitRaces) {
    vt::Raise(
        vt::ErrFailure,
        u"結果のあるレースが期間に %1 レースあります。一度に学習できるのは %2 レース（およそ10年分）までです。期間を短くしてください。"_s
            .arg(total)
            .arg(kMaxFitRaces));
  }
  vt::Recordset races =
      db.OpenRecordset(clsDBObject::SetQuerySQL(u"Ｑ開催＆レース"_s, list), vt::RecordsetType::ForwardOnly);
  vt::Recordset entrants = db.OpenRecordset(clsDBObject::SetQuerySQL(u"Ｑ予想集計用出走表"_s, list),
                                            vt::RecordsetType::ForwardOnly);
  // With a second processor the meeting and course figures are read on a
  // second handle of the file, on a thread of their own, while this one
  // reads the races and their rows (a file held alone has no second
  // handle: all of it is read here then).
  const bool threaded = FitThreads(spec.threads) > 1;
  vt::Database reader;
  if (threaded) reader = db.OpenReader();
  std::optional<vt::CacheLimit> readerCache;
  if (!reader.IsNothing()) readerCache.emplace(reader, kReadingCacheKiB);
  vt::Database& figuresDb = reader.IsNothing() ? db : reader;
  // The racers' figures in their courses, from the days before each race's.
  CourseScan courses(figuresDb, list);
  // The meeting figures as the pre-race input makes them, from the rows of
  // the period's meetings (back to the first day of the earliest) read in
  // race order; the races before the period are read for them, not fitted.
  // They are among the rows the course scan reads.
  MeetingScan meetings(figuresDb, list, &courses);
  // A batch's meeting and course figures, race after race (the course
  // scan's first: it reads the rows of both).
  const auto readFigures = [&meetings, &courses](ReadBatch& b, size_t k) {
    const TableRows raceRow(b.races, static_cast<int>(k), 1);
    courses.Read(b.ids[k], b.courses.emplace_back());
    meetings.Read(b.ids[k], vt::CDate(raceRow.Value(u"初日"_s)), b.meetings.emplace_back());
  };
  FeatureMaker maker(datHoldout, static_cast<size_t>(total));
  // The rows of a batch of races and their figures read; the next batch is
  // read while the maker makes the features of the one before (and the
  // figures' thread reads the meeting and course figures of the one
  // between).
  const RowTable raceColumns = RowTable::Columns(races), entrantColumns = RowTable::Columns(entrants);
  ReadBatch batches[3] = {ReadBatch(raceColumns, entrantColumns), ReadBatch(raceColumns, entrantColumns),
                          ReadBatch(raceColumns, entrantColumns)};
  size_t fillingAt = 0;
  ReadBatch* filling = &batches[0];
  ReadBatch* figuring = nullptr;  // given to the figures' thread, not yet to the maker
  std::optional<BatchThread> side, figuresSide;
  if (threaded) side.emplace([&maker](ReadBatch& b) { maker.Make(b); });
  if (!reader.IsNothing()) {
    figuresSide.emplace([&readFigures](ReadBatch& b) {
      for (size_t k = 0; k < b.ids.size(); ++k) readFigures(b, k);
    });
  }
  const auto make = [&](ReadBatch& b) {
    if (side) {
      side->Give(b);
    } else {
      maker.Make(b);
    }
  };
  // Batch i is given to the figures' thread once batch i - 1's figures
  // are read, and batch i - 1 to the maker once it has made batch i - 2's
  // features: batch i + 1 is filled in batch i - 2's place.
  const auto hand = [&] {
    if (figuresSide) {
      figuresSide->Give(*filling);
      if (figuring != nullptr) make(*figuring);
      figuring = filling;
    } else {
      make(*filling);
    }
    if (side) {
      fillingAt = (fillingAt + 1) % (figuresSide ? 3 : 2);
      filling = &batches[fillingAt];
    }
    filling->Clear();
  };
  int done = 0;
  for (; !races.Eof(); races.MoveNext()) {
    const qint32 id = Id(races);
    filling->ids.push_back(id);
    filling->races.AppendRow(races);
    while (!entrants.Eof() && Id(entrants) < id) entrants.MoveNext();
    for (; !entrants.Eof() && Id(entrants) == id; entrants.MoveNext()) filling->entrants.AppendRow(entrants);
    filling->entrantEnd.push_back(filling->entrants.RowCount());
    if (!figuresSide) readFigures(*filling, filling->ids.size() - 1);
    if (filling->ids.size() >= kBatchRaces) hand();
    if (++done % 500 == 0) {
      if (progress.Cancelled()) Cancelled();
      progress.Step(static_cast<int>(20.0 * done / std::max(1, total)), stepTotal);
      // The step may have let the window's events run (中止, the window closed).
      if (progress.Cancelled()) Cancelled();
    }
  }
  if (!filling->ids.empty()) hand();
  if (figuresSide) {
    figuresSide->Finish();
    if (figuring != nullptr) make(*figuring);
  }
  if (side) side->Finish();
  return maker.Take();
}

}  // namespace

Loaded ReadRaces(const FitSpec& spec, double datHoldout, FitProgress& progress, int stepTotal,
                 const QString& strRaceWhere) {
  // Each thread of a fit (the trees' places, the linear passes, the
  // reader's maker) would otherwise take an arena of its own: a blend's plain
  // trees grown after its earlier months' peaked some 70 MB higher so.
  vt::ShareAllocatorArenas();
  // The reading meets each page about once: a cache of a few megabytes
  // reads it as fast as the usual one (64 MB), which would keep its pages
  // through the fit that follows, or once given back leave them as holes
  // between the races' features made meanwhile.
  const vt::CacheLimit cache(basData::RaceDatabase, kReadingCacheKiB);
  return ReadRaceRows(spec, datHoldout, progress, stepTotal, strRaceWhere);
}

std::vector<MarketRace> ReadMarketRaces(vt::Database& db, double datFrom, double datTo) {
  std::vector<MarketRace> out;
  const qint32 from = basFunction::GetRaceIDFrom(datFrom), to = basFunction::GetRaceIDTo(datTo);
  const auto race = [&out](qint32 id) -> MarketRace& {
    if (out.empty() || out.back().lngRaceID != id) out.push_back(MarketRace{id, {}, 0, 0, std::nullopt});
    return out.back();
  };
  {
    vt::QueryDef q = db.CreateQueryDef(
        QString(),
        u"PARAMETERS RaceFrom Long, RaceTo Long; SELECT レースＩＤ, 勝式コード, 的中舟券, 払戻金, 人気 "
        u"FROM Ｔ払戻金 WHERE レースＩＤ Between [RaceFrom] And [RaceTo] And 勝式コード In (%1, %2, %3) "
        u"ORDER BY レースＩＤ;"_s.arg(market::ShoshikiOfRensho(odds::kTansho))
            .arg(market::ShoshikiOfRensho(odds::kNirentan))
            .arg(market::ShoshikiOfRensho(odds::kSanrentan)));
    q.Parameters(u"RaceFrom"_s) = from;
    q.Parameters(u"RaceTo"_s) = to;
    vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::ForwardOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
      MarketRace& r = race(rs.Fields(0).Value().toInt());
      market::PayoutRow p;
      p.intShoshiki = static_cast<qint16>(rs.Fields(1).Value().toInt());
      p.lngKumiban = rs.Fields(2).Value().toInt();
      p.lngPayout = rs.Fields(3).Value().toInt64();  // a missing amount pays nothing
      r.payouts.push_back(p);
      // The popularity says whether a winning combination was the
      // favourite (as the back-test's tally reads it).
      const vt::Nullable<int> ninki = rs.Fields(4).Value().toNullableInt();
      const odds::BetKind* kind = odds::FindBetKindOfShoshiki(p.intShoshiki);
      if (kind == nullptr || !ninki.hasValue() || p.lngKumiban <= 0) continue;
      const auto bit = static_cast<quint8>(1u << (kind->rensho - 1));
      r.ranked |= bit;
      if (ninki.value() == 1) r.favourite |= bit;
    }
  }
  if (finalodds::HasTable(db)) {
    std::vector<MarketRace> payouts = std::move(out);
    out.clear();
    // The races with stored odds joined to those with payouts, in race order.
    size_t k = 0;
    finalodds::ScanRaces(db, from, to, [&](const finalodds::StoredOdds& stored) {
      for (; k < payouts.size() && payouts[k].lngRaceID < stored.lngRaceID; ++k)
        out.push_back(std::move(payouts[k]));
      if (k < payouts.size() && payouts[k].lngRaceID == stored.lngRaceID) {
        out.push_back(std::move(payouts[k++]));
      } else {
        out.push_back(MarketRace{stored.lngRaceID, {}, 0, 0, std::nullopt});
      }
      out.back().stored = stored;
    });
    for (; k < payouts.size(); ++k) out.push_back(std::move(payouts[k]));
  }
  return out;
}

}  // namespace fitting

std::shared_ptr<const FitData> ReadFitData(const FitSpec& spec, FitProgress& progress) {
  auto out = std::make_shared<FitData>();
  out->spec = spec;
  out->datHoldout = vt::AddMonths(spec.datTo, -1) + 1;
  out->database = QFileInfo(basData::RaceDatabase.Name()).fileName();
  out->loaded = ReadRaces(spec, out->datHoldout, progress, kFitSteps);
  out->loaded.market = ReadMarketRaces(basData::RaceDatabase, out->datHoldout, spec.datTo);
  return out;
}

const std::vector<FitRace>& FitRaces(const FitData& data) { return data.loaded.races; }

std::vector<FitRace> ReadFitRaces(const FitSpec& spec, const QString& strRaceWhere, FitProgress& progress) {
  return ReadRaces(spec, spec.datTo + 1, progress, kFitSteps, strRaceWhere).races;
}

std::shared_ptr<const FitData> MakeFitData(const FitSpec& spec, std::vector<FitRace> races) {
  vt::ShareAllocatorArenas();  // as ReadRaces
  auto out = std::make_shared<FitData>();
  out->spec = spec;
  out->datHoldout = vt::AddMonths(spec.datTo, -1) + 1;
  out->loaded.soft.resize(races.size());
  out->loaded.refunded.resize(races.size());
  out->loaded.races = std::move(races);
  return out;
}

LearnModel FitModel(const FitSpec& spec, FitProgress& progress, FitReport& report) {
  const std::shared_ptr<const FitData> data = ReadFitData(spec, progress);
  return FitModel(*data, progress, report);
}

LearnModel FitModel(const FitData& fitData, FitProgress& progress, FitReport& report) {
  return FitModel(fitData, fitData.spec.engine, progress, report);
}

namespace {

// A race of the month kept out, by the learned chances `p`: ◎ as the race
// card marks it, the winner's log-likelihood, the first 3連単 ticket, and
// each starter's chance to win with whether it won (`calib`).
void AddLearnedRace(const RaceProbabilities& p, const FitRace& r, HoldoutFigures& L,
                    std::vector<std::pair<double, bool>>& calib) {
  const int n = r.features.starters;
  ++L.races;
  if (MarkedStarter(p) == r.place[0]) ++L.winHit;
  L.logLikelihood += std::log(std::max(1e-12, p.first[static_cast<size_t>(r.place[0])]));
  int bi = -1, bj = -1, bk = -1;
  double best = -1;
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < n; ++b) {
      for (int c = 0; c < n; ++c) {
        if (a == b || a == c || b == c) continue;
        const double v = p.third[static_cast<size_t>(a)][static_cast<size_t>(b)][static_cast<size_t>(c)];
        if (v > best) {
          best = v;
          bi = a, bj = b, bk = c;
        }
      }
    }
  }
  if (bi == r.place[0] && bj == r.place[1] && bk == r.place[2] && bk >= 0) ++L.firstTrifectaHit;
  if (r.place[0] >= 0 && r.place[1] >= 0 && r.place[2] >= 0) {
    const auto at = [](int k) { return static_cast<size_t>(k); };
    const double first = p.first[at(r.place[0])];
    const double order = p.third[at(r.place[0])][at(r.place[1])][at(r.place[2])];
    ++L.laterRaces;
    L.laterLogLikelihood += std::log(std::max(1e-12, order)) - std::log(std::max(1e-12, first));
  }
  for (int k = 0; k < n; ++k) calib.emplace_back(p.first[static_cast<size_t>(k)], k == r.place[0]);
}

// The same race by the soft prediction, when it scored it.
void AddSoftRace(const SoftResult& soft, HoldoutFigures& S) {
  if (!soft.scored) return;
  ++S.races;
  if (soft.winHit) ++S.winHit;
  if (soft.trifectaHit) ++S.firstTrifectaHit;
  S.logLikelihood += std::log(std::max(1e-12, soft.winnerProbability));
}

// A race of the month kept out as the market read it: the chance of the
// combination that came in of 単勝, ２連単 and ３連単, and its ３連単
// favourite.
struct MarketReading {
  std::span<const market::PayoutRow> rows;
  std::array<std::optional<market::MarketCame>, odds::kBetKindCount> came;
  std::array<bool, 6> refunded{};
  bool anyRefunded = false;
  // The favourite of ３連単: known by the stored odds (and then whether it
  // was a bet: none of its boats paid back) or by the payouts' popularity;
  // whether it came in.
  bool favourite = false, favouriteFromOdds = false, favouriteCame = false;
};

constexpr std::array<int, 3> kPairedKinds = {odds::kTansho, odds::kNirentan, odds::kSanrentan};

// Reads a race of the month kept out (`r` null: the market has nothing of
// it), `starters` its boats that started (those refunded count among them
// only).
MarketReading ReadMarket(const MarketRace* r, const std::array<bool, 6>& refunded,
                         const std::array<bool, 6>& starters) {
  MarketReading m;
  for (size_t b = 0; b < 6; ++b) {
    m.refunded[b] = refunded[b] && starters[b];
    m.anyRefunded = m.anyRefunded || m.refunded[b];
  }
  if (r == nullptr) return m;
  m.rows = r->payouts;
  std::optional<market::StoredMarket> stored;
  if (r->stored) {
    market::KindCombinations came{};
    for (const market::PayoutRow& p : r->payouts)
      market::AddWinningRow(came, p.intShoshiki, p.lngKumiban,
                            vt::Nullable<int>(static_cast<int>(std::min<qint64>(p.lngPayout, 1 << 30))));
    market::Chances chances;
    stored.emplace();
    if (!market::ReadStoredOdds(*r->stored, &came, chances, *stored)) stored.reset();
  }
  for (const int k : kPairedKinds)
    m.came[static_cast<size_t>(k - 1)] =
        market::MarketChanceOfWinning(m.rows, k, stored ? &*stored : nullptr);
  const size_t t = odds::kSanrentan - 1;
  const unsigned bit = 1u << t;
  if (stored && stored->held.has(odds::kSanrentan)) {
    const market::FavouriteBet f = market::StoredFavourite(*stored, odds::kSanrentan, m.rows, refunded);
    m.favouriteFromOdds = true;
    m.favourite = f.bet;
    m.favouriteCame = f.came;
  } else if ((r->ranked & bit) != 0) {
    m.favourite = true;
    m.favouriteCame = (r->favourite & bit) != 0;
  }
  return m;
}

// Counts a first ３連単 ticket (0 for none) beside the market's favourite.
void AddFirstTicket(const MarketReading& m, int ticket, market::HitPair& h) {
  const int mine = ticket != 0 && !market::PaidBack(odds::kSanrentan, ticket, m.refunded) ? ticket : 0;
  if (!market::HitStands(m.favourite, mine)) {
    ++h.leftOut;
    return;
  }
  ++h.races;
  ++(m.favouriteFromOdds ? h.fromOdds : h.fromPopularity);
  if (m.favouriteCame) ++h.marketHits;
  if (market::Pays(m.rows, market::ShoshikiOfRensho(odds::kSanrentan), mine)) ++h.modelHits;
}

// The race by the learned chances beside the market: the winner, ２連単 and
// ３連単 orders as measured and with the refunded boats read out, and the
// first ３連単 ticket (the most probable order).
void AddLearnedMarket(const RaceProbabilities& p, const FitRace& r, const MarketReading& m,
                      HoldoutFigures& L) {
  market::OrderTable o;
  const int n = r.features.starters;
  const auto boat = [&r](int k) { return static_cast<size_t>(r.features.boat[static_cast<size_t>(k)]); };
  int best = 0;
  double top = -1;
  for (int a = 0; a < n; ++a) {
    o.win[boat(a)] = p.first[static_cast<size_t>(a)];
    for (int b = 0; b < n; ++b) {
      if (b == a) continue;
      o.exacta[boat(a)][boat(b)] = p.second[static_cast<size_t>(a)][static_cast<size_t>(b)];
      for (int c = 0; c < n; ++c) {
        if (c == a || c == b) continue;
        const double v = p.third[static_cast<size_t>(a)][static_cast<size_t>(b)][static_cast<size_t>(c)];
        o.trifecta[boat(a)][boat(b)][boat(c)] = v;
        if (v > top) {
          top = v;
          best = static_cast<int>((boat(a) + 1) * 100 + (boat(b) + 1) * 10 + boat(c) + 1);
        }
      }
    }
  }
  const std::array<market::LikelihoodPair*, 3> pairs = {&L.marketWin, &L.marketNirentan, &L.marketSanrentan};
  for (size_t k = 0; k < kPairedKinds.size(); ++k) {
    const std::optional<market::MarketCame>& read = m.came[static_cast<size_t>(kPairedKinds[k] - 1)];
    if (!read) continue;
    pairs[k]->Add(*read, market::OrderChance(o, kPairedKinds[k], read->came.boats),
                  market::ChanceWithout(o, kPairedKinds[k], m.refunded), m.anyRefunded);
  }
  AddFirstTicket(m, best, L.marketFirstTrifecta);
}

// The same race by the soft prediction, when it scored it: its winner's
// chance where it gives one, and its first ３連単 ticket.
void AddSoftMarket(const SoftResult& soft, const MarketReading& m, HoldoutFigures& S) {
  if (!soft.scored) return;
  const std::optional<market::MarketCame>& win = m.came[odds::kTansho - 1];
  if (win && soft.winnerKnown)
    S.marketWin.Add(*win, soft.win[static_cast<size_t>(win->came.boats[0])], 1, false);
  AddFirstTicket(m, soft.firstTrifecta, S.marketFirstTrifecta);
}

// The sums of the races made means.
void MeanFigures(HoldoutFigures& h) {
  if (h.races == 0) return;
  h.winHit /= h.races;
  h.firstTrifectaHit /= h.races;
  h.logLikelihood /= h.races;
  if (h.laterRaces > 0) h.laterLogLikelihood /= h.laterRaces;
}

// The chances to win in tenths by their order, each with the share that won.
std::vector<CalibrationRow> CalibrationTenths(std::vector<std::pair<double, bool>>& calib) {
  std::vector<CalibrationRow> out;
  std::sort(calib.begin(), calib.end());
  for (int t = 0; t < 10 && !calib.empty(); ++t) {
    const size_t from = calib.size() * static_cast<size_t>(t) / 10,
                 to = calib.size() * static_cast<size_t>(t + 1) / 10;
    CalibrationRow row;
    for (size_t k = from; k < to; ++k) {
      row.predicted += calib[k].first;
      row.observed += calib[k].second ? 1 : 0;
    }
    row.races = static_cast<int>(to - from);
    if (row.races > 0) {
      row.predicted /= row.races;
      row.observed /= row.races;
    }
    out.push_back(row);
  }
  return out;
}

}  // namespace

CalibrationFigures CalibrationFiguresOf(const std::vector<CalibrationRace>& races) {
  CalibrationFigures out;
  const std::vector<CalibratedRace> after = CrossCalibrated(races);
  std::vector<std::pair<double, bool>> calib;
  for (size_t k = 0; k < races.size(); ++k) {
    const CalibrationRace& r = races[k];
    if (r.place[0] < 0) continue;
    const CalibratedRace before = Calibrated(r, nullptr);
    ++out.races;
    out.winnerBefore += before.winnerLog;
    out.winnerAfter += after[k].winnerLog;
    if (before.order) {
      ++out.orderRaces;
      out.orderBefore += before.orderLog;
      out.orderAfter += after[k].orderLog;
    }
    for (int i = 0; i < r.starters; ++i)
      calib.emplace_back(after[k].first[static_cast<size_t>(i)], i == r.place[0]);
  }
  if (out.races > 0) {
    out.winnerBefore /= out.races;
    out.winnerAfter /= out.races;
  }
  if (out.orderRaces > 0) {
    out.orderBefore /= out.orderRaces;
    out.orderAfter /= out.orderRaces;
  }
  out.after = CalibrationTenths(calib);
  return out;
}

namespace fitting {

void SplitHoldout(const FitData& fitData, std::vector<const FitRace*>& fit, std::vector<size_t>& holdout) {
  const std::vector<FitRace>& races = fitData.loaded.races;
  for (size_t i = 0; i < races.size(); ++i) {
    if (races[i].date >= fitData.datHoldout) {
      holdout.push_back(i);
    } else {
      fit.push_back(&races[i]);
    }
  }
}

void NeedFitRaces(const FitData& fitData, size_t fit) {
  if (static_cast<int>(fit) >= kMinFitRaces) return;
  vt::Raise(
      vt::ErrFailure,
      u"結果のあるレースが期間に %1 レース、最後の１か月を除くと %2 レースしかありません。学習には最後の１か月を除いて %3 レース以上が必要です。期間を広げてください。"_s
          .arg(fitData.loaded.races.size())
          .arg(fit)
          .arg(kMinFitRaces));
}

LearnModel PeriodModel(const FitData& fitData) {
  LearnModel m;
  m.datFrom = fitData.spec.datFrom;
  m.datTo = fitData.spec.datTo;
  m.penalty = kPenalty;
  m.database = fitData.database;
  return m;
}

void AddMarketRace(const RaceProbabilities& p, const SoftResult& softResult, const FitRace& r,
                   const MarketRace* m, const std::array<bool, 6>& refunded, HoldoutFigures& learned,
                   HoldoutFigures& soft) {
  std::array<bool, 6> starters{};
  for (int k = 0; k < r.features.starters; ++k)
    starters[static_cast<size_t>(r.features.boat[static_cast<size_t>(k)])] = true;
  const MarketReading reading = ReadMarket(m, refunded, starters);
  AddLearnedMarket(p, r, reading, learned);
  AddSoftMarket(softResult, reading, soft);
}

void MeasureHoldout(const FitData& fitData, const std::vector<size_t>& holdout,
                    const std::function<const LearnModel&(size_t)>& predictor, FitReport& report) {
  const Loaded& data = fitData.loaded;
  std::vector<std::pair<double, bool>> calib;
  std::vector<CalibrationRace> held;
  for (size_t h = 0; h < holdout.size(); ++h) {
    const size_t i = holdout[h];
    const FitRace& r = data.races[i];
    RaceProbabilities p;
    const LearnModel& model = predictor(h);
    ModelProbabilities(model, r.features, p);
    AddLearnedRace(p, r, report.learned, calib);
    AddSoftRace(data.soft[i], report.soft);
    // Beside the market: its reading of the race, none where nothing of it
    // was read.
    const auto at = std::lower_bound(data.market.begin(), data.market.end(), r.lngRaceID,
                                     [](const MarketRace& m, qint32 id) { return m.lngRaceID < id; });
    AddMarketRace(
        p, data.soft[i], r, at != data.market.end() && at->lngRaceID == r.lngRaceID ? &*at : nullptr,
        i < data.refunded.size() ? data.refunded[i] : std::array<bool, 6>{}, report.learned, report.soft);
    held.push_back(CalibrationRaceOf(p, r.place, r.features.tenji && TenjiFitted(model)));
  }
  MeanFigures(report.learned);
  MeanFigures(report.soft);
  report.calibration = CalibrationTenths(calib);
  report.chances = FitCalibration(held);
  report.calibrated = CalibrationFiguresOf(held);
}

void KeepFigures(const FitReport& report, LearnModel& m) {
  m.calibration = report.chances;
  m.holdoutRaces = report.learned.races;
  m.holdoutWinHit = report.learned.winHit;
  m.holdoutFirstTrifectaHit = report.learned.firstTrifectaHit;
  m.holdoutLogLikelihood = report.learned.logLikelihood;
  m.softWinHit = report.soft.winHit;
  m.softFirstTrifectaHit = report.soft.firstTrifectaHit;
  m.softLogLikelihood = report.soft.logLikelihood;
}

void FinishFit(const FitData& fitData, FitReport& report, FitProgress& progress, LearnModel& m) {
  m.races = static_cast<int>(fitData.loaded.races.size());
  report.races = m.races;
  KeepFigures(report, m);
  progress.Step(kFitSteps, kFitSteps);
}

}  // namespace fitting

LearnModel FitModel(const FitData& fitData, Engine engine, FitProgress& progress, FitReport& report) {
  SharedFits shared;
  return EngineOf(engine).Fit(fitData, progress, report, shared);
}

void FitEngines(const FitData& fitData, FitProgress& progress, EngineFits& out) {
  out.engines = OfferedEngines();
  out.models.assign(out.engines.size(), LearnModel{});
  out.reports.assign(out.engines.size(), FitReport{});
  // Each engine's share of the bar its cost; what one shares with those
  // after it is fitted once, by the first that needs it.
  int total = 0;
  for (const Engine e : out.engines) total += EngineOf(e).FitCost();
  SharedFits shared;
  int from = 0;
  for (size_t k = 0; k < out.engines.size(); ++k) {
    const LearnEngine& engine = EngineOf(out.engines[k]);
    PartProgress part(progress, from, engine.FitCost(), total);
    // Each engine's fit ends its part of the bar: the last one's, the bar.
    out.models[k] = engine.Fit(fitData, part, out.reports[k], shared);
    from += engine.FitCost();
  }
}

double TemperatureFrom(double datFrom, double datTo) {
  const double month = vt::AddMonths(datTo, -1) + 1;
  return month > datFrom ? month : std::max(datFrom, datTo - 6);
}

size_t ProposedEngine(const std::vector<FitReport>& reports, size_t current) {
  size_t best = current;
  for (size_t e = 0; e < reports.size(); ++e) {
    if (reports[e].learned.races > 0 &&
        (reports[best].learned.races == 0 ||
         reports[e].learned.logLikelihood > reports[best].learned.logLikelihood))
      best = e;
  }
  if (reports[current].learned.races == 0) return best;
  return reports[best].learned.logLikelihood > reports[current].learned.logLikelihood + kProposeMargin
             ? best
             : current;
}

}  // namespace basYosoLearn
