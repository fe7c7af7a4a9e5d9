#include "analysis/yosorun.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "common/globals_db.h"
#include "data/clsDBObject.h"
#include "platform/dbengine.h"
#include "platform/jetsql.h"
#include "platform/processors.h"
#include "platform/ui.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/jokenyoso.h"
#include "prediction/learn/meeting.h"
#include "prediction/session.h"

using namespace Qt::StringLiterals;

namespace yosorun {

namespace {

using basYosoCommon::RowTable;
using basYosoCommon::TableRows;

// Races read and predicted at a time.
constexpr size_t kBlockRaces = 512;
// Pending window events run at most this often.
constexpr int kEventsMs = 50;

// The rows of a block of races, each race's rows side by side.
struct Block {
  struct Span {
    int first = 0, count = 0;
  };
  std::vector<qint32> ids;
  RowTable races, entrants;
  std::vector<Span> raceRows, entrantRows, payoutRows;
  std::vector<PayoutRow> payouts;
  std::vector<YosoRace> yoso;

  void ClearRows() {
    ids.clear();
    races.ClearRows();
    entrants.ClearRows();
    raceRows.clear();
    entrantRows.clear();
    payoutRows.clear();
    payouts.clear();
    yoso.clear();
  }

  // The predicted races of the rows read, ready for the threads.
  void MakeRaces() {
    yoso.reserve(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
      yoso.push_back(YosoRace{.lngRaceID = ids[i],
                              .Race = TableRows(races, raceRows[i].first, raceRows[i].count),
                              .Shusso = TableRows(entrants, entrantRows[i].first, entrantRows[i].count)});
      if (!payoutRows.empty()) {
        yoso.back().payoutBegin = payouts.data() + payoutRows[i].first;
        yoso.back().payoutEnd = yoso.back().payoutBegin + payoutRows[i].count;
      }
    }
  }
};

PayoutRow ReadPayout(const vt::Recordset& rs) {
  PayoutRow p;
  p.intShoshiki = static_cast<qint16>(rs.IntValue(1));
  p.lngKumiban = rs.IntValue(2);
  p.lngPayout = rs.Fields(3).Value().toInt64();  // a missing amount pays nothing
  return p;
}

// Where the rows of a block come from.
class Reader {
 public:
  virtual ~Reader() = default;
  // Reads the rows of `ids` into `b` (emptied before).
  virtual void Read(Block& b, const qint32* ids, size_t n) = 0;
};

// One query per kind of row over every race of the list, read block by
// block in RaceID order.
class SetQueryReader final : public Reader {
 public:
  SetQueryReader(const RunSpec& spec, const QString& strList) {
    vt::Database& db = basData::RaceDatabase;
    races_ = db.OpenRecordset(SetQuerySQL(u"Ｑ開催＆レース"_s, strList), vt::RecordsetType::ForwardOnly);
    entrants_ = db.OpenRecordset(SetQuerySQL(spec.strEntrantQuery, strList), vt::RecordsetType::ForwardOnly);
    if (spec.blnPayouts) {
      payouts_ = db.OpenRecordset(
          u"SELECT レースＩＤ, 勝式コード, 的中舟券, 払戻金 FROM Ｔ払戻金 WHERE レースＩＤ In ("_s + strList +
              u") ORDER BY レースＩＤ, 勝式コード, 点目"_s,
          vt::RecordsetType::ForwardOnly);
    }
  }

  void Read(Block& b, const qint32* ids, size_t n) override {
    if (b.races.ColumnCount() == 0) {
      b.races = RowTable::Columns(races_);
      b.entrants = RowTable::Columns(entrants_);
    }
    for (size_t i = 0; i < n; ++i) {
      const qint32 id = ids[i];
      b.ids.push_back(id);
      b.raceRows.push_back(Take(races_, b.races, id));
      b.entrantRows.push_back(Take(entrants_, b.entrants, id));
      if (!payouts_.IsNothing()) {
        Block::Span s{static_cast<int>(b.payouts.size()), 0};
        for (Skip(payouts_, id); !payouts_.Eof() && Id(payouts_) == id; payouts_.MoveNext()) {
          b.payouts.push_back(ReadPayout(payouts_));
          ++s.count;
        }
        b.payoutRows.push_back(s);
      }
    }
  }

 private:
  // The race's id is the first column of every set query.
  static qint32 Id(const vt::Recordset& rs) { return rs.IntValue(0); }
  static void Skip(vt::Recordset& rs, qint32 id) {
    while (!rs.Eof() && Id(rs) < id) rs.MoveNext();
  }
  static Block::Span Take(vt::Recordset& rs, RowTable& table, qint32 id) {
    Block::Span s{table.RowCount(), 0};
    for (Skip(rs, id); !rs.Eof() && Id(rs) == id; rs.MoveNext()) {
      table.AppendRow(rs);
      ++s.count;
    }
    return s;
  }

  vt::Recordset races_, entrants_, payouts_;
};

// The saved queries race by race, and the race's payout rows.
class SavedQueryReader final : public Reader {
 public:
  explicit SavedQueryReader(const RunSpec& spec)
      : race_(basData::RaceDatabase.QueryDefs(u"Ｑ開催＆レース"_s)),
        entrant_(basData::RaceDatabase.QueryDefs(spec.strEntrantQuery)),
        payouts_(spec.blnPayouts) {}

  void Read(Block& b, const qint32* ids, size_t n) override {
    for (size_t i = 0; i < n; ++i) {
      const qint32 id = ids[i];
      b.ids.push_back(id);
      b.raceRows.push_back(Take(race_, b.races, id));
      b.entrantRows.push_back(Take(entrant_, b.entrants, id));
      if (payouts_) {
        Block::Span s{static_cast<int>(b.payouts.size()), 0};
        vt::Recordset rs = basData::RaceDatabase.OpenRecordset(
            u"SELECT レースＩＤ, 勝式コード, 的中舟券, 払戻金 FROM Ｔ払戻金 WHERE レースＩＤ = %1 ORDER BY 勝式コード, 点目"_s
                .arg(id));
        for (; !rs.Eof(); rs.MoveNext()) {
          b.payouts.push_back(ReadPayout(rs));
          ++s.count;
        }
        rs.Close();
        b.payoutRows.push_back(s);
      }
    }
  }

 private:
  static Block::Span Take(vt::QueryDef& q, RowTable& table, qint32 id) {
    q.Parameters(u"RaceID"_s) = id;
    vt::Recordset rs = q.OpenRecordset();
    if (table.ColumnCount() == 0) table = RowTable::Columns(rs);
    Block::Span s{table.RowCount(), 0};
    for (; !rs.Eof(); rs.MoveNext()) {
      table.AppendRow(rs);
      ++s.count;
    }
    rs.Close();
    return s;
  }

  vt::QueryDef race_, entrant_;
  bool payouts_;
};

// One race's prediction, as every window predicts a race.
void Predict(YosoRace& r, const RunSpec& spec, const prediction::Predictor& runPredictor,
             basYosoCommon::EntrantLookup& lookup) {
  try {
    // A walk forward predicts by the race's model with the run predictor's
    // settings.
    const std::shared_ptr<const prediction::Predictor> own =
        spec.modelOf ? prediction::MakePredictor(prediction::SettingsWithModel(
                           runPredictor.PredictsIn(), spec.modelOf(r.lngRaceID), runPredictor.Settings()))
                     : nullptr;
    const prediction::Predictor& predictor = own ? *own : runPredictor;
    const bool blnSTenjiInput = r.Race.Value(u"S展示入力"_s).toBool();
    r.intStarters =
        basYosoCommon::LoadYosoSenshu(r.Senshu, r.Shusso, blnSTenjiInput, predictor.ScoresSoft(), lookup);
    if (predictor.Model()) {
      basYosoLearn::SetMeetingFigures(r.Senshu, r.Konsetu);
      basYosoLearn::SetCourseFigures(r.Senshu, r.Course);
    }
    r.Prediction = predictor.Predict(r.Senshu, r.Race);
    if (spec.blnExplain) r.Explanation = predictor.Explain(r.Senshu, r.Race);
    if (spec.afterYoso) spec.afterYoso(r);
    basYosoCommon::CalcRaceFunaken(r.Funaken, r.Senshu, r.Prediction, r.Race, r.intStarters, spec.caller,
                                   spec.intKinds);
  } catch (...) {
    r.error = std::current_exception();
  }
}

// The races of a block predicted on `threads` threads; joined when the
// object goes.
class Predictors {
 public:
  Predictors(Block& b, const RunSpec& spec, const prediction::Predictor& predictor, int threads)
      : b_(b), spec_(spec), predictor_(predictor) {
    timer_.start();
    if (threads <= 1) {
      Work();
      return;
    }
    // The calling thread reads the next block meanwhile and then helps
    // (Help), so that no more threads run than processors.
    for (int t = 1; t < threads; ++t) threads_.emplace_back([this] { Work(); });
  }
  // Predicts the block's races no other thread has taken yet (alone, the
  // calling thread has predicted them all before it read).
  void Help() {
    if (!threads_.empty()) Work();
  }
  ~Predictors() {
    for (std::jthread& t : threads_) t.join();
    if (spec_.times != nullptr) spec_.times->predictNs += lastEnd_.load();
  }

 private:
  void Work() {
    const size_t n = b_.yoso.size();
    basYosoCommon::EntrantLookup lookup;
    for (size_t i; (i = next_.fetch_add(1)) < n;) Predict(b_.yoso[i], spec_, predictor_, lookup);
    const qint64 end = timer_.nsecsElapsed();
    for (qint64 last = lastEnd_.load(); last < end && !lastEnd_.compare_exchange_weak(last, end);) {
    }
  }

  Block& b_;
  const RunSpec& spec_;
  const prediction::Predictor& predictor_;
  QElapsedTimer timer_;
  std::atomic<size_t> next_{0};
  std::atomic<qint64> lastEnd_{0};
  std::vector<std::jthread> threads_;
};

std::vector<qint32> ReadList(const QString& strSQL) {
  std::vector<qint32> ids;
  vt::Recordset rs = basData::RaceDatabase.OpenRecordset(strSQL, vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) ids.push_back(rs.IntValue(0));
  rs.Close();
  return ids;
}

}  // namespace

bool YosoRace::FindPayout(int intShoshiki, int intKumiban, qint64& lngPayout) const {
  for (const PayoutRow* p = payoutBegin; p != payoutEnd; ++p) {
    if (p->intShoshiki == intShoshiki && p->lngKumiban == intKumiban) {
      lngPayout = p->lngPayout;
      return true;
    }
  }
  return false;
}

QString RaceListSQL(clsJokenRace& JokenRace, const QString& strWhere) {
  QString strSQL = u"SELECT レースＩＤ FROM Ｔレース"_s;
  strSQL = JokenRace.AddSQLTable(strSQL) + u"WHERE "_s + strWhere;
  if (!JokenRace.SQL.isEmpty()) {
    JokenRace.MakeSQL();
    strSQL += u" And "_s + JokenRace.SQL;
  }
  return strSQL + u" ORDER BY レースＩＤ;"_s;
}

bool PassesJokenYoso(const clsJokenYoso& JokenYoso, const YosoRace& race) {
  return JokenYoso.CheckJokenYoso(basYosoCommon::GetJokenYosoValues(race.Senshu, race.Funaken.Kakuritsu));
}

QString ListWithoutOrder(const QString& strListSQL) {
  const qsizetype order = strListSQL.lastIndexOf(u" ORDER BY "_s);
  QString list = order < 0 ? strListSQL : strListSQL.left(order);
  if (list.endsWith(u';')) list.chop(1);
  return list;
}

QString SetQuerySQL(const QString& strName, const QString& strList) {
  return clsDBObject::SetQuerySQL(strName, strList);
}

bool RunRaces(const RunSpec& spec, RunProgress& progress, const std::function<void(YosoRace&)>& each) {
  progress.ShowStep(spec.strStep);
  const std::vector<qint32> ids = ReadList(spec.strListSQL);
  const auto total = static_cast<qint32>(ids.size());
  progress.ShowCounter();
  if (ids.empty()) return true;

  std::unique_ptr<Reader> reader;
  if (spec.source == Source::SetQueries) {
    reader = std::make_unique<SetQueryReader>(spec, ListWithoutOrder(spec.strListSQL));
  } else {
    reader = std::make_unique<SavedQueryReader>(spec);
  }
  // The learned mode's meeting figures, read on this thread with the blocks.
  std::optional<basYosoLearn::MeetingScan> meetings;
  std::optional<basYosoLearn::CourseScan> courses;
  // The run's predictor, the caller's session's.
  const std::shared_ptr<const prediction::Predictor> predictor = spec.predictor;
  if (!predictor) vt::Raise(vt::ErrFailure, u"予想方法が指定されていません。"_s);
  if (spec.modelOf || predictor->Model()) {
    // The course scan reads the meeting scan's rows too.
    courses.emplace(basData::RaceDatabase, ListWithoutOrder(spec.strListSQL));
    meetings.emplace(basData::RaceDatabase, ListWithoutOrder(spec.strListSQL), &*courses);
  }
  const int threads = spec.intThreads > 0 ? spec.intThreads : vt::ProcessorCount();
  Block blocks[2];
  size_t read = 0;
  QElapsedTimer timer;
  const auto addTime = [&timer, &spec](qint64 RunTimes::*part) {
    if (spec.times != nullptr) spec.times->*part += timer.nsecsElapsed();
  };
  auto readBlock = [&](Block& b) {
    timer.start();
    b.ClearRows();
    // The races handed over before (their lookups by name) may have left
    // the vector registers slowing the conversions of the rows.
    vt::ClearUpperVectorState();
    const size_t n = std::min(kBlockRaces, ids.size() - read);
    reader->Read(b, ids.data() + read, n);
    read += n;
    b.MakeRaces();
    if (meetings) {
      for (YosoRace& r : b.yoso) {
        courses->Read(r.lngRaceID, r.Course);
        meetings->Read(r.lngRaceID, vt::CDate(r.Race.Value(u"初日"_s)), r.Konsetu);
      }
    }
    addTime(&RunTimes::readNs);
  };
  readBlock(blocks[0]);

  qint32 count = 0;
  QElapsedTimer events;
  events.start();
  for (int cur = 0; !blocks[cur].ids.empty(); cur = 1 - cur) {
    Block& b = blocks[cur];
    {
      // The next block is read while this one is predicted.
      Predictors predict(b, spec, *predictor, threads);
      Block& next = blocks[1 - cur];
      next.ClearRows();
      if (read < ids.size()) readBlock(next);
      predict.Help();
    }
    for (YosoRace& r : b.yoso) {
      progress.PrintProgress(r.lngRaceID, ++count, total);
      if (r.error) std::rethrow_exception(r.error);
      timer.start();
      each(r);
      addTime(&RunTimes::eachNs);
      if (events.elapsed() >= kEventsMs) {
        progress.DoEvents();
        events.restart();
      }
      if (progress.Cancel()) return false;
    }
  }
  return true;
}

}  // namespace yosorun
