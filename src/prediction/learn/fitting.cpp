// The learned prediction's fit: the races with results of a period read
// from the race database (each engine fits them in its own file).
// The learned prediction's fit: the races with results of a period read
// from the race database, what every engine's fit shares (the month kept
// out and its figures), and the fit of an engine or of every engine offered
// (each engine fits in its own file).
#include "prediction/learn/fitting.h"

#include <malloc.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/clsDBObject.h"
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

// At most two of the allocator's arenas: the main one and one that every
// other thread shares. Each thread of a fit (the trees' places, the linear
// passes, the reader's maker) would otherwise take an arena of its own, and
// the memory a growth of trees frees in its threads' arenas stays there,
// apart from the arenas the next growth's threads take: a blend's plain
// trees grown after its earlier months' peaked some 70 MB higher so. Once
// per process, before the first of the fit's threads starts; arenas made
// before stay.
void ShareAllocatorArenas() {
  static const bool once = [] {
    mallopt(M_ARENA_MAX, 2);
    return true;
  }();
  (void)once;
}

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

// The maker on a thread of its own: given a batch, it makes its features
// while the caller reads the next, which it gives once the one before is
// made (the caller reuses the batch before that). A failure of the maker
// is raised on the caller's thread at the next batch given or at the end;
// a failure of the caller's (a cancel) ends the thread before it unwinds.
class MakerThread {
 public:
  explicit MakerThread(FeatureMaker& maker) : maker_(maker), thread_([this] { Run(); }) {}
  ~MakerThread() {
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
  }
  MakerThread(const MakerThread&) = delete;
  MakerThread& operator=(const MakerThread&) = delete;

  void Give(const ReadBatch& b) {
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
      const ReadBatch* b = given_;
      busy_ = true;
      lock.unlock();
      try {
        if (!error_) maker_.Make(*b);
      } catch (...) {
        error_ = std::current_exception();
      }
      lock.lock();
      busy_ = false;
      given_ = nullptr;
      changed_.notify_all();
    }
  }

  FeatureMaker& maker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const ReadBatch* given_ = nullptr;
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
  // The meeting figures as the pre-race input makes them, from the rows of
  // the period's meetings (back to the first day of the earliest) read in
  // race order; the races before the period are read for them, not fitted.
  MeetingScan meetings(db, list);
  // The racers' figures in their courses, from the days before each race's.
  CourseScan courses(db, list);
  FeatureMaker maker(datHoldout, static_cast<size_t>(total));
  // The rows of a batch of races and their figures read; a second batch is
  // read while the maker makes the first's features.
  const RowTable raceColumns = RowTable::Columns(races), entrantColumns = RowTable::Columns(entrants);
  ReadBatch batches[2] = {ReadBatch(raceColumns, entrantColumns), ReadBatch(raceColumns, entrantColumns)};
  ReadBatch* filling = &batches[0];
  std::optional<MakerThread> side;
  if (FitThreads(spec.threads) > 1) side.emplace(maker);
  const auto hand = [&] {
    if (side) {
      side->Give(*filling);
      filling = filling == &batches[0] ? &batches[1] : &batches[0];
    } else {
      maker.Make(*filling);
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
    const TableRows raceRow(filling->races, static_cast<int>(filling->ids.size()) - 1, 1);
    meetings.Read(id, vt::CDate(raceRow.Value(u"初日"_s)), filling->meetings.emplace_back());
    courses.Read(id, filling->courses.emplace_back());
    if (filling->ids.size() >= kBatchRaces) hand();
    if (++done % 500 == 0) {
      if (progress.Cancelled()) Cancelled();
      progress.Step(static_cast<int>(20.0 * done / std::max(1, total)), stepTotal);
      // The step may have let the window's events run (中止, the window closed).
      if (progress.Cancelled()) Cancelled();
    }
  }
  if (!filling->ids.empty()) hand();
  if (side) side->Finish();
  return maker.Take();
}

}  // namespace

Loaded ReadRaces(const FitSpec& spec, double datHoldout, FitProgress& progress, int stepTotal,
                 const QString& strRaceWhere) {
  ShareAllocatorArenas();
  // The reading meets each page about once: a cache of a few megabytes
  // reads it as fast as the usual one (64 MB), which would keep its pages
  // through the fit that follows, or once given back leave them as holes
  // between the races' features made meanwhile.
  const vt::CacheLimit cache(basData::RaceDatabase, kReadingCacheKiB);
  return ReadRaceRows(spec, datHoldout, progress, stepTotal, strRaceWhere);
}

}  // namespace fitting

std::shared_ptr<const FitData> ReadFitData(const FitSpec& spec, FitProgress& progress) {
  auto out = std::make_shared<FitData>();
  out->spec = spec;
  out->datHoldout = vt::AddMonths(spec.datTo, -1) + 1;
  out->database = QFileInfo(basData::RaceDatabase.Name()).fileName();
  out->loaded = ReadRaces(spec, out->datHoldout, progress, kFitSteps);
  return out;
}

const std::vector<FitRace>& FitRaces(const FitData& data) { return data.loaded.races; }

std::vector<FitRace> ReadFitRaces(const FitSpec& spec, const QString& strRaceWhere, FitProgress& progress) {
  return ReadRaces(spec, spec.datTo + 1, progress, kFitSteps, strRaceWhere).races;
}

std::shared_ptr<const FitData> MakeFitData(const FitSpec& spec, std::vector<FitRace> races) {
  ShareAllocatorArenas();
  auto out = std::make_shared<FitData>();
  out->spec = spec;
  out->datHoldout = vt::AddMonths(spec.datTo, -1) + 1;
  out->loaded.soft.resize(races.size());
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
