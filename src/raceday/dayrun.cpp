#include "raceday/dayrun.h"

#include <QDateTime>
#include <algorithm>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basHTML.h"
#include "data/finalodds.h"
#include "data/oddspage.h"
#include "data/racepage.h"
#include "odds/oddscalc.h"
#include "odds/oddssession.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoLearn.h"
#include "prediction/raceprediction.h"
#include "prerace/inputdata.h"
#include "prerace/racehtml.h"
#include "prerace/racepages.h"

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

// A field's value as a nullable number for a Byte or Integer column.
void Put(vt::Recordset& rs, const QString& name, const prerace::NullInt& value) {
  rs.SetField(rs.RequireFieldIndex(name), value);
}

// The payouts of a result page whose finish `chakujun` was read: none when
// the page shows none yet, or when they are refused (`why` says why).
std::optional<prerace::RacePayouts> ReadPayouts(const QString& text, const std::array<int, 6>& chakujun,
                                                QString* why) {
  prerace::RacePayouts payouts;
  try {
    if (!prerace::ReadRacePayouts(text, payouts)) return std::nullopt;
  } catch (const vt::VbError& e) {
    if (e.Number() != vt::ErrPage) throw;
    *why = e.Description();
    return std::nullopt;
  }
  // A boat refunded took no place.
  for (size_t b = 0; b < 6; ++b) {
    if (payouts.blnHenkan[b] && chakujun[b] >= 1 && chakujun[b] <= 6) {
      *why = u"返還の艇 ("_s + QString::number(b + 1) + u") に着順があります。"_s;
      return std::nullopt;
    }
  }
  return payouts;
}

// The payouts of the result page as the results file stores them: the
// race's rows of Ｔ払戻金 (点目 counting each kind's combinations) and each
// kind's sale flag (1 paid, 2 不成立, 3 特払い). Replaces what the race held.
void StorePayouts(vt::Database& db, qint32 id, const prerace::RacePayouts& payouts) {
  const QString race = QString::number(id);
  db.Execute(u"DELETE FROM Ｔ払戻金 WHERE レースＩＤ = "_s + race + u";"_s);
  vt::Recordset rs = db.OpenRecordset(u"SELECT * FROM Ｔ払戻金 WHERE レースＩＤ = "_s + race + u";"_s,
                                      vt::RecordsetType::Dynaset);
  int tenme = 0, last = -1;
  for (const prerace::PagePayout& p : payouts.payouts) {
    tenme = p.intShoshiki == last ? tenme + 1 : 1;
    last = p.intShoshiki;
    rs.AddNew();
    rs.Fields(u"レースＩＤ"_s) = id;
    rs.Fields(u"勝式コード"_s) = p.intShoshiki;
    rs.Fields(u"点目"_s) = tenme;
    rs.Fields(u"的中舟券"_s) = p.intKumiban;
    rs.Fields(u"払戻金"_s) = p.lngPayout;
    Put(rs, u"人気"_s, p.Ninki);
    rs.Update();
  }
  rs.Close();
  QString sets;
  for (const odds::BetKind& k : odds::BetKinds()) {
    sets += (sets.isEmpty() ? QString() : u", "_s) + QString::fromUtf16(k.saleColumn) + u" = "_s +
            QString::number(payouts.intHatubai[static_cast<size_t>(k.rensho - 1)]);
  }
  db.Execute(u"UPDATE Ｔレース SET "_s + sets + u" WHERE レースＩＤ = "_s + race + u";"_s);
}

}  // namespace

struct DayRun::RaceData {
  std::array<bool, 7> hatubai{};
  market::Chances chances;
  bool blnChances = false;  // the prediction gives chances
  QString model;
  // Whether the last live odds showed a ticket near the threshold; unknown
  // before the race's first odds.
  std::optional<bool> near;
  // The odds pages being read (live at a mark, or final).
  odds::OddsTables tables;
  odds::OddsPageFacts facts;
  std::array<bool, 7> read{};
  bool allFinal = true;
  // The final odds' pages are being asked (from the first not held).
  bool finalUnderWay = false;
  // The kinds held as final odds: a page asked again reads only the others.
  std::array<bool, 7> finalHeld{};
  // The last live odds' update time and the tickets they listed.
  vt::Nullable<double> oddsUpdate;
  std::vector<odds::ValueTicket> tickets;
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
    : db_(std::move(db)), datDay_(std::floor(datDay)), settings_(std::move(settings)) {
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
  inet_.setRequestTimeout(settings_.download.timeoutSeconds);
  inet_.setRequestDeadline(settings_.download.deadlineMs);
  if (!settings_.download.proxy.trimmed().isEmpty()) inet_.setProxy(settings_.download.proxy);
}

DayRun::~DayRun() = default;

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

const market::Chances* DayRun::Chances(qint32 lngRaceID) const {
  const auto it = data_.find(lngRaceID);
  return it == data_.end() || !it->second->blnChances ? nullptr : &it->second->chances;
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
  const auto it = data_.find(lngRaceID);
  return it == data_.end() ? QString() : it->second->model;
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
  const QString range = u" Between "_s + QString::number(from) + u" And "_s + QString::number(to);
  std::map<qint32, RaceState> before;
  for (const RaceState& r : day_.races) before[r.lngRaceID] = r;
  day_.races.clear();

  QString sql = u"SELECT レースＩＤ, 電話投票締切時刻, 競走成績, 競走成績WEB"_s;
  for (const odds::BetKind& kind : odds::BetKinds()) sql += u", "_s + QString::fromUtf16(kind.saleColumn);
  sql += u" FROM Ｔレース WHERE レースＩＤ"_s + range + u" ORDER BY レースＩＤ;"_s;
  vt::Recordset rs = db_.OpenRecordset(sql, vt::RecordsetType::ForwardOnly);
  while (!rs.Eof()) {
    RaceState race;
    race.lngRaceID = rs.Fields(0).Value().toNullableInt().valueOr(0);
    const vt::Variant close = rs.Fields(1).Value();
    if (!close.isNull() && !close.isEmpty()) {
      double serial = close.toDateSerial();
      if (serial < 1) serial += datDay_;  // a time of day alone
      race.close = vt::SerialToDateTime(serial).toMSecsSinceEpoch();
    }
    race.blnResult = rs.Fields(2).Value().toBool() || rs.Fields(3).Value().toBool();
    RaceData& data = Data(race.lngRaceID);
    data.finalUnderWay = false;
    data.finalHeld = {};
    for (int r = 1; r <= static_cast<int>(odds::kBetKinds.size()); ++r) {
      // A flag not known is taken as on sale: the page tells.
      const vt::Variant flag = rs.Fields(3 + r).Value();
      data.hatubai[static_cast<size_t>(r - 1)] = flag.isNull() || flag.toNullableInt().valueOr(0) != 0;
    }
    if (const auto it = before.find(race.lngRaceID); it != before.end()) {
      race.preraceAsked = it->second.preraceAsked;
      race.resultAsked = it->second.resultAsked;
      race.blnPayoutsDue = it->second.blnPayoutsDue;
    }
    day_.races.push_back(race);
    rs.MoveNext();
  }
  rs.Close();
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

  ReadTenji(range);
  ReadStoredOdds(from, to);
  for (RaceState& race : day_.races) {
    if (!race.blnCancelled) Predict(race.lngRaceID);
    RaceData& data = Data(race.lngRaceID);
    if (data.near.has_value() && data.blnChances) {
      data.tickets = odds::ValueTickets(data.chances, data.tables, settings_.threshold);
      data.near =
          !odds::ValueTickets(data.chances, data.tables, settings_.threshold - settings_.margin).empty();
    }
    UpdateWatch(race);
  }
}

void DayRun::ReadTenji(const QString& range) {
  // The exhibition is held when the pre-race input holds an exhibition
  // time for every boat that starts.
  const auto each = [&](const QString& where, const std::function<void(RaceState&)>& act) {
    vt::Recordset ids = db_.OpenRecordset(u"SELECT DISTINCT レースＩＤ FROM Ｔ入力参照 WHERE (レースＩＤ"_s +
                                              range + u") And (欠場 = False) And "_s + where + u";"_s,
                                          vt::RecordsetType::ForwardOnly);
    for (; !ids.Eof(); ids.MoveNext())
      if (RaceState* r = Find(ids.Fields(0).Value().toNullableInt().valueOr(0))) act(*r);
  };
  each(u"(展示タイム Is Not Null)"_s, [](RaceState& r) { r.blnTenji = true; });
  each(u"(展示タイム Is Null)"_s, [](RaceState& r) { r.blnTenji = false; });
}

void DayRun::ReadStoredOdds(qint32 from, qint32 to) {
  if (finalodds::HasTable(db_)) {
    for (const auto& [id, bits] : finalodds::HeldKinds(db_, from, to)) {
      RaceState* r = Find(id);
      if (!r) continue;
      if ((bits & finalodds::kHeldNoOddsBit) != 0) r->blnCancelled = !r->blnResult;
      RaceData& data = Data(id);
      for (int k = 1; k <= static_cast<int>(data.finalHeld.size()); ++k)
        data.finalHeld[static_cast<size_t>(k - 1)] = (bits & (1u << (k - 1))) != 0;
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
      data.tables = stored.tables;
      data.oddsUpdate = stored.datUpdate;
    });
  }
}

void DayRun::Predict(qint32 lngRaceID) {
  RaceData& data = Data(lngRaceID);
  RaceChange c;
  try {
    const prediction::RacePrediction p = prediction::PredictRace(lngRaceID);
    data.chances = p.chances;
    data.blnChances = p.GivesChances();
    data.model = prediction::MethodName(p);
    for (size_t b = 0; b < 6; ++b) {
      const int rank = p.juni[b].valueOr(0);
      if (rank >= 1 && rank <= 6) c.marks[b] = basData::GetYosoMark(rank);
      if (p.starters[b] && p.win[b].hasValue()) c.chances[b] = p.win[b].value();
    }
    c.blnTenji = p.method.blnTenji;
  } catch (const vt::VbError& e) {
    data.blnChances = false;
    Fail(lngRaceID, u"予想"_s, e.Description());
    return;
  }
  c.lngRaceID = lngRaceID;
  c.what = RaceChange::What::Predicted;
  c.strModel = data.model;
  c.text = RaceName(lngRaceID) + u" 予想 ("_s + data.model + u')';
  Emit(std::move(c));
}

void DayRun::UpdateWatch(RaceState& race) {
  const RaceData& data = Data(race.lngRaceID);
  race.blnWatch = settings_.picked.contains(race.lngRaceID) || (data.blnChances && data.near.value_or(true));
}

std::optional<Request> DayRun::Next() const { return NextRequest(day_, settings_.schedule, ClockMs()); }

bool DayRun::Done() const { return DayDone(day_, settings_.schedule); }

void DayRun::Stop() {
  stop_ = true;
  inet_.Cancel();
}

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

bool DayRun::Get(const QUrl& url, const QString& headers, bool blnOdds, QString* text, QString* why) {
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
  // The odds pages as the odds window reads them, the race pages as the
  // pre-race input does.
  *text = blnOdds ? odds::DecodeOddsPage(r.body, r.header(u"Content-Type"_s))
                  : basHTML::DecodePage(r.body, r.header(u"Content-Type"_s));
  return true;
}

bool DayRun::RunDue() {
  const Ms now = ClockMs();
  const std::optional<Request> r = NextRequest(day_, settings_.schedule, now);
  if (!r || r->at > now || stop_) return false;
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
    running_.reset();
    throw;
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
  ++requests_;
  try {
    QuietProgress progress(stop_);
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

bool DayRun::GetRacePage(RaceState& race, int intKind, const QString& strWhat, QString* text) {
  const qint32 id = race.lngRaceID;
  const double date = basFunction::RaceIDDate(id);
  const int jyo = basFunction::RaceIDJyo(id);
  QString why;
  const QUrl url = pubdata::OnOfficialSite(
      prerace::RaceHtmlUrl(intKind, date, jyo, basFunction::RaceIDRace(id)), settings_.download);
  if (!Get(url, basHTML::RequestHeaders(prerace::RaceHtmlReferer(date, jyo)), false, text, &why)) {
    Fail(id, strWhat, why);
    return false;
  }
  // A page of another race or day is read for nothing, not even its word
  // that the race is cancelled; the race's page is asked again at its next
  // step.
  if (const QString other = racepage::PageOtherRace(*text, id); !other.isEmpty()) {
    Fail(id, strWhat, other);
    return false;
  }
  if (racepage::RaceCancelled(*text)) {
    MarkCancelled(race);
    return false;
  }
  return true;
}

void DayRun::RunPrerace(RaceState& race) {
  const qint32 id = race.lngRaceID;
  race.preraceAsked = ClockMs();
  QString text;
  if (!GetRacePage(race, prerace::kPageBeforeInfo, u"直前情報"_s, &text)) return;
  try {
    prerace::InputData input(db_);
    input.OpenInputData(id);
    input.LoadInputData();
    if (input.ReadOnly()) {
      race.blnTenji = true;  // the race has its results: nothing to input
      return;
    }
    prerace::BeforeInfoTable table;
    if (!prerace::ReadBeforeInfo(text, input.Race().STenjiRule, table)) return;  // no exhibition yet
    std::array<prerace::InputCells, 6> cells;
    for (int b = 1; b <= 6; ++b) {
      const prerace::BeforeBoat& boat = table.boats[static_cast<size_t>(b - 1)];
      prerace::InputCells& c = cells[static_cast<size_t>(b - 1)];
      c = input.Row(b).cells;
      c.Ketsujo = boat.blnKetsujo;
      c.STenjiCourse = boat.intSTenjiCourse;
      c.TenjiTime = boat.strTenji.isEmpty() ? 0 : boat.strTenji.toDouble();
      prerace::CopyBeforeBoat(boat, input.Senshu(b));
    }
    input.Conditions() = table.conditions;
    input.Save(cells);
  } catch (const vt::VbError& e) {
    FailStore(id, u"直前情報"_s, e);
    return;
  }
  race.blnTenji = true;
  Predict(id);
  UpdateWatch(race);
}

void DayRun::RunOdds(RaceState& race, const Request& r, bool blnFinal) {
  const qint32 id = race.lngRaceID;
  RaceData& data = Data(id);
  const std::vector<int>& pages = settings_.schedule.oddsPages;
  // The final odds start at the first page whose kinds are not held yet,
  // which need not be the first page.
  if (blnFinal ? !data.finalUnderWay : r.intPage == pages.front()) {
    odds::InitOddsTable(data.tables);
    data.facts = odds::OddsPageFacts();
    data.facts.datOddsDate = basFunction::RaceIDDate(id);
    data.read = {};
    data.allFinal = true;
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
  const bool read = ReadOddsPage(race, data, r, blnFinal, what);
  if (!blnFinal) {
    if (read && r.intPage == pages.back()) KeepOdds(race, data, blnFinal, what);
    return;
  }
  // The final odds are kept once no page is left to ask, of the kinds that
  // were read: a page or kind that failed costs only itself (and the pages
  // given up after it), its page asked again a few minutes later (the
  // schedule bounds how long), or when the run starts again.
  const bool left = std::any_of(pages.begin(), pages.end(),
                                [&](int p) { return (race.finalPagesDone & (1u << (p - 1))) == 0; });
  if (left) return;
  data.finalUnderWay = false;
  const bool any = std::any_of(data.read.begin(), data.read.end(), [](bool b) { return b; });
  if (any && data.allFinal && !race.blnCancelled) KeepOdds(race, data, blnFinal, what);
  if (race.blnCancelled) return;
  bool again = false;
  for (int page : pages) {
    for (int k : pubdata::OddsKindsOfPage(page)) {
      if (settings_.kinds.has(k) && !data.finalHeld[static_cast<size_t>(k - 1)]) {
        race.finalPagesDone &= static_cast<quint8>(~(1u << (page - 1)));
        again = true;
      }
    }
  }
  if (again) race.finalAsked = ClockMs();
}

// A page that fails costs the race the other pages of this mark, nothing of
// which is kept, or the final odds' pages after it (those read before it
// are kept).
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
  const QUrl url = pubdata::FinalOddsUrl(r.intPage, id, settings_.download);
  const auto fail = [&](const QString& why) {
    GiveUpOdds(race, r.intMark, blnFinal);
    Fail(id, strWhat, why);
    return false;
  };
  QString text, why;
  if (!Get(url, odds::OddsRequestHeaders(url), true, &text, &why)) return fail(why);
  if (const QString other = racepage::PageOtherRace(text, id); !other.isEmpty()) return fail(other);
  if (odds::IsOddsPageEmpty(text)) {
    if (!blnFinal) return fail(u"オッズはまだありません。"_s);
    GiveUpOdds(race, r.intMark, blnFinal);
    MarkCancelled(race);
    return false;
  }
  try {
    if (r.intPage == 1) odds::ReadOddsHeader(text, data.facts);
    // Live odds are read whole or not at all (the mark given up).
    if (!blnFinal) odds::ReadOddsTable(r.intPage, text, data.hatubai, data.tables, data.facts);
  } catch (const vt::VbError& e) {
    return fail(e.Description());
  }
  // The final odds kind by kind: a block that does not read costs its kind.
  QStringList failed;
  QString failedWhy;
  for (int k : pubdata::OddsKindsOfPage(r.intPage)) {
    if (blnFinal) {
      if (data.finalHeld[static_cast<size_t>(k - 1)]) continue;  // kept already
      try {
        odds::ReadOddsKind(k, text, data.hatubai, data.tables, data.facts);
      } catch (const vt::VbError& e) {
        failed << pubdata::OddsKindName(k);
        failedWhy = e.Description();
        continue;
      }
    }
    data.read[static_cast<size_t>(k - 1)] = true;
  }
  data.allFinal = data.allFinal && odds::IsFinalOddsPage(text);
  if (blnFinal && !data.allFinal) return fail(u"レースの締切前のオッズです。"_s);
  if (!failed.isEmpty()) Fail(id, strWhat + u' ' + failed.join(u'・'), failedWhy);
  return true;
}

void DayRun::KeepOdds(RaceState& race, RaceData& data, bool blnFinal, const QString& strWhat) {
  const qint32 id = race.lngRaceID;
  odds::ClearKetsujoOdds(data.tables, data.facts.blnKetsujo);
  odds::SetNinkiAll(data.tables);
  try {
    // Kept as the odds window keeps what it fetched: live odds as the last
    // live odds, pages that all carry the final marker as final odds.
    odds::OddsSession keep;
    keep.lngOddsRaceID = id;
    keep.facts = data.facts;
    // Every page of the final odds was final, page 1 among them or not.
    if (blnFinal) keep.facts.blnKakuteiOdds = data.allFinal;
    keep.tables = data.tables;
    keep.blnKindsRead = data.read;
    keep.blnPagesFinal = data.allFinal;
    keep.KeepFetchedOdds(db_);
  } catch (const vt::VbError& e) {
    FailStore(id, strWhat, e);
    return;
  }
  if (blnFinal) {
    for (size_t k = 0; k < data.read.size(); ++k) data.finalHeld[k] = data.finalHeld[k] || data.read[k];
  }
  RaceChange c;
  c.lngRaceID = id;
  const QString time = data.facts.datOddsUpdate.hasValue() && data.facts.datOddsUpdate.value() != 0
                           ? u" "_s + vt::Format(data.facts.datOddsUpdate.value(), u"hh:nn"_s)
                           : QString();
  if (blnFinal) {
    c.what = RaceChange::What::FinalOdds;
    c.text = RaceName(id) + u" 最終オッズ"_s;
  } else {
    c.what = RaceChange::What::Odds;
    if (data.blnChances) {
      c.tickets = odds::ValueTickets(data.chances, data.tables, settings_.threshold);
      data.near =
          !odds::ValueTickets(data.chances, data.tables, settings_.threshold - settings_.margin).empty();
    } else {
      data.near = false;
    }
    data.tickets = c.tickets;
    data.oddsUpdate = data.facts.datOddsUpdate;
    UpdateWatch(race);
    c.text = RaceName(id) + u' ' + strWhat + time + u" 期待値 "_s +
             vt::Format(settings_.threshold, u"0.00"_s) + u" 以上: "_s + QString::number(c.tickets.size()) +
             u" 点"_s;
  }
  Emit(std::move(c));
}

void DayRun::RunResult(RaceState& race) {
  const qint32 id = race.lngRaceID;
  race.resultAsked = ClockMs();
  QString text;
  if (!GetRacePage(race, prerace::kPageRaceResult, u"結果"_s, &text)) return;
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
  try {
    if (!prerace::ReadRaceResults(text, boats, c.chakujun)) return;  // not yet
    payouts = ReadPayouts(text, c.chakujun, &payoutsRefused);
    db_.BeginTrans();
    try {
      vt::Recordset rs =
          db_.OpenRecordset(u"SELECT * FROM Ｔ出走選手 WHERE レースＩＤ = "_s + QString::number(id) + u";"_s,
                            vt::RecordsetType::Dynaset);
      const int teiban = rs.RequireFieldIndex(u"艇番"_s);
      for (; !rs.Eof(); rs.MoveNext()) {
        const int b = rs.Fields(teiban).Value().toNullableInt().valueOr(0);
        if (b < 1 || b > 6) continue;
        const prerace::InputZenhan& z = boats[static_cast<size_t>(b - 1)];
        rs.Edit();
        const int chakujun = c.chakujun[static_cast<size_t>(b - 1)];
        Put(rs, u"着順"_s, chakujun == 0 ? prerace::NullInt::Null() : prerace::NullInt(chakujun));
        Put(rs, u"着順詳細"_s, z.ChakujunShosai);
        Put(rs, u"進入コース"_s, z.ShinnyuCourse);
        Put(rs, u"Ｓタイミング"_s, z.STiming);
        Put(rs, u"Ｓ順位"_s, z.SJuni);
        Put(rs, u"レースタイム"_s, z.RaceTime);
        Put(rs, u"決まり手コード"_s, z.Kimarite);
        rs.Update();
      }
      rs.Close();
      db_.Execute(u"UPDATE Ｔレース SET 競走成績WEB = True WHERE レースＩＤ = "_s + QString::number(id) +
                  u";"_s);
      if (payouts) StorePayouts(db_, id, *payouts);
    } catch (...) {
      db_.Rollback();
      throw;
    }
    db_.CommitTrans();
  } catch (const vt::VbError& e) {
    FailStore(id, u"結果"_s, e);
    return;
  }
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

void DayRun::RunPayouts(RaceState& race, const QString& text) {
  const qint32 id = race.lngRaceID;
  RaceChange c;
  c.lngRaceID = id;
  c.what = RaceChange::What::Result;
  std::optional<prerace::RacePayouts> payouts;
  QString refused;
  try {
    std::array<prerace::InputZenhan, 6> boats;
    if (!prerace::ReadRaceResults(text, boats, c.chakujun)) return;  // asked again
    payouts = ReadPayouts(text, c.chakujun, &refused);
    if (payouts) {
      db_.BeginTrans();
      try {
        // The results file, imported since, holds the race's payouts.
        vt::Recordset rs = db_.OpenRecordset(
            u"SELECT 競走成績WEB FROM Ｔレース WHERE レースＩＤ = "_s + QString::number(id) + u";"_s,
            vt::RecordsetType::ForwardOnly);
        const bool web = !rs.Eof() && rs.Fields(0).Value().toBool();
        rs.Close();
        if (web) {
          StorePayouts(db_, id, *payouts);
        } else {
          payouts.reset();
          race.blnPayoutsDue = false;
        }
      } catch (...) {
        db_.Rollback();
        throw;
      }
      db_.CommitTrans();
    }
  } catch (const vt::VbError& e) {
    FailStore(id, u"払戻金"_s, e);
    return;
  }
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
  try {
    db_.BeginTrans();
    try {
      finalodds::StoreNoOdds(db_, race.lngRaceID);
    } catch (...) {
      db_.Rollback();
      throw;
    }
    db_.CommitTrans();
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
