// The race reader: the races of one day (R or B file) into the race tables,
// the day's import status into `Ｔ登録レース情報`.

#include <QSet>
#include <algorithm>
#include <array>
#include <optional>

#include "common/basFunction.h"
#include "data/basImport.h"
#include "data/racertotals.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace basImport {

namespace {

constexpr qint32 kMBMotor = 1;
constexpr qint32 kMBBoat = 2;

// The entrant's pre-race columns that the pre-race reference repeats.
bool IsReferenceColumn(QStringView name) {
  static constexpr QStringView names[] = {
      u"体重",           u"体重調整", u"展示タイム",       u"チルト",     u"プロペラ",     u"ピストンリング",
      u"ピストン",       u"シリンダ", u"クランクシャフト", u"ギアケース", u"キャブレター", u"電気一式",
      u"キャリアボデー", u"着順"};
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

auto WalkKaisaibi = [](auto& r, auto&& f) { vtx::KaisaibiRecord::ForEachField(r, f); };
auto WalkRace = [](auto& r, auto&& f) { vtx::RaceRecord::ForEachField(r, f); };
auto WalkShusso = [](auto& r, auto&& f) { vtx::ShussoRecord::ForEachField(r, f); };
auto WalkShussoReference = [](auto& r, auto&& f) {
  vtx::ShussoRecord::ForEachField(r, [&](const vtx::FieldInfo& info, auto& m) {
    if (IsReferenceColumn(info.name)) f(info, m);
  });
};
auto WalkNyuryoku = [](auto& r, auto&& f) { vtx::NyuryokuSanshoRecord::ForEachField(r, f); };

vt::Recordset OpenTable(vt::Database& db, const QString& name) {
  vt::Recordset rs = db.OpenRecordset(name);
  rs.SetIndex(u"主キー"_s);
  return rs;
}

// The columns of a table's primary key, in key order.
template <std::size_t N>
std::array<int, N> KeyColumns(const vt::Recordset& rs, const std::array<QString, N>& names) {
  std::array<int, N> columns{};
  for (std::size_t i = 0; i < N; ++i) columns[i] = rs.RequireFieldIndex(names[i]);
  return columns;
}

// Positions `rs` on the row of the key values `key...` (in the columns
// `keyColumns`) for writing: Edit when it is there, else AddNew with the key
// columns set. True when the row is new. Without `lookup` the caller knows
// that the row is not there.
template <class... Key>
bool BeginRow(vt::Recordset& rs, const std::array<int, sizeof...(Key)>& keyColumns, bool lookup,
              const Key&... key) {
  if (lookup) {
    rs.Seek(u"=", {vt::Variant(key)...});
    if (!rs.NoMatch()) {
      rs.Edit();
      return false;
    }
  }
  rs.AddNew();
  std::size_t i = 0;
  (rs.SetField(keyColumns[i++], key), ...);
  return true;
}

}  // namespace

// The open race tables, and the state of the file being written and of its
// venue-day.
class RaceFileWriter {
 public:
  explicit RaceFileWriter(vt::Database& db)
      : db_(db),
        kaisai_(OpenTable(db, u"Ｔ開催情報"_s)),
        kaisaibi_(OpenTable(db, u"Ｔ開催日"_s)),
        race_(OpenTable(db, u"Ｔレース"_s)),
        payout_(db.OpenRecordset(u"Ｔ払戻金"_s)),
        shusso_(OpenTable(db, u"Ｔ出走選手"_s)),
        nyuryoku_(OpenTable(db, u"Ｔ入力参照"_s)),
        henko_(OpenTable(db, u"Ｔモーターボート変更日"_s)),
        dayColumns_(kaisaibi_, WalkKaisaibi),
        raceColumns_(race_, WalkRace),
        shussoColumns_(shusso_, WalkShusso),
        referenceColumns_(nyuryoku_, WalkShussoReference),
        nyuryokuColumns_(nyuryoku_, WalkNyuryoku),
        raceAverages_(race_, basCalcData::IndicatorColumns::Kind::Average),
        shussoRanks_(shusso_, basCalcData::IndicatorColumns::Kind::Rank),
        deletePayouts_(db.QueryDefs(u"Ｑ払戻金削除"_s)) {}

  ~RaceFileWriter() {
    for (vt::Recordset* rs : {&kaisai_, &kaisaibi_, &race_, &payout_, &shusso_, &nyuryoku_, &henko_}) {
      rs->Close();
    }
  }
  RaceFileWriter(const RaceFileWriter&) = delete;
  RaceFileWriter& operator=(const RaceFileWriter&) = delete;

  void Write(const PreparedRaceFile& prepared, ImportHost& host, racertotals::WrittenTotals* totals) {
    totals_ = totals;
    file_ = &prepared.file;
    h_ = &prepared.file.header;
    written_.clear();
    races_.clear();
    meeting_ = {};
    // A day imported for the first time (the common case) has no rows to
    // replace: its races, entrants and references are added without
    // looking each one up.
    raceLookup_ = DayHasRows(race_);
    shussoLookup_ = DayHasRows(shusso_);
    nyuryokuLookup_ = DayHasRows(nyuryoku_);
    // The venue-days and the races first, then the payouts, the entrants and
    // the references of those races, one table after the other: a table's
    // rows written in a row keep its statement and pages at hand, where rows
    // of four tables taken in turn would push each other's out.
    int counter = 0;
    size_t race = 0;                      // in the file's order, for its derived data
    std::vector<qint64> changedMeetings;  // whose 日数 etc. reach their other days
    size_t group = 0;
    for (const vtx::KaisaibiGroup& g : file_->days) {
      const PreparedRaceFile::Renewal* told =
          prepared.renewals.empty() ? nullptr : &prepared.renewals.at(group);
      ++group;
      if (LoadKaisaiInfo(kaisai_, g.day, h_->日付.serial, meeting_))
        changedMeetings.push_back(g.day.開催ＩＤ);
      const bool dayIsNew = WriteKaisaibi(g.day);
      bool motorNew = true, boatNew = true;
      for (const vtx::RaceGroup& r : g.races) {
        ++counter;
        const PreparedRaceFile::RaceCalc& calc = prepared.calc.at(race++);
        host.ShowImportProgress(2, basFunction::FormatRaceID(r.race.レースＩＤ), counter, h_->RecordCount);
        PollCancel(host);
        // An early-edition results file leaves the races of a day already
        // stored alone unless it brings their start exhibition.
        if (h_->競走成績内容 == 1 && !r.race.Ｓ展示入力 && !dayIsNew) {
          motorNew = boatNew = false;
          continue;
        }
        WriteRace(g.day, r, calc);
        for (const vtx::ShussoRecord& e : r.entrants) {
          if (e.モーター二連率 >= 0) motorNew = false;
          if (e.ボート二連率 >= 0) boatNew = false;
        }
      }
      if (told) {
        motorNew = told->motor;
        boatNew = told->boat;
      }
      if (!g.races.empty()) {
        if (motorNew) AddMBChangeDate(kMBMotor);
        if (boatNew) AddMBChangeDate(kMBBoat);
      }
    }
    for (const WrittenRace& w : races_) WritePayouts(*w.race, w.deletePayouts);
    for (const WrittenRace& w : races_) WriteShusso(w);
    if (file_->HasNyuryokuSansho()) {
      for (const WrittenRace& w : races_) WriteNyuryoku(w);
    }
    if (h_->競走成績内容 == 2) {
      // The day's results are complete: its pre-race references have served.
      vt::QueryDef q = db_.QueryDefs(u"Ｑ入力参照削除"_s);
      q.Parameters(u"RaceIDFrom"_s) = basFunction::GetRaceIDFrom(h_->日付.serial);
      q.Parameters(u"RaceIDTo"_s) = basFunction::GetRaceIDTo(h_->日付.serial);
      q.Execute();
    }
    racertotals::ForgetMeetings(db_, changedMeetings);
  }

 private:
  // A race written from the file, for the rows of the other tables.
  struct WrittenRace {
    const vtx::RaceGroup* race;
    const PreparedRaceFile::RaceCalc* calc;
    bool again;          // the file held it before: its rows are looked up
    bool deletePayouts;  // its stored payouts go first
    racertotals::RaceFigureValues figures;  // what the racers' totals read of it
  };

  bool WriteKaisaibi(const vtx::KaisaibiRecord& day) {
    const bool isNew = BeginRow(kaisaibi_, dayKey_, true, h_->日付, day.場コード);
    dayColumns_.Assign(kaisaibi_, day);
    kaisaibi_.Update();
    return isNew;
  }

  void WriteRace(const vtx::KaisaibiRecord& day, const vtx::RaceGroup& r,
                 const PreparedRaceFile::RaceCalc& derived) {
    const qint32 id = r.race.レースＩＤ;
    // A race the file holds twice is looked up the second time.
    const bool again = written_.contains(id);
    written_.insert(id);
    if (totals_) MeetRun(id, raceLookup_ || shussoLookup_ || again);
    const bool raceIsNew = BeginRow(race_, raceKey_, raceLookup_ || again, id);
    const bool prevResult = !raceIsNew && race_.Fields(raceSeiseki_).Value().toBool();
    // A result taken from the official site (競走成績WEB) is replaced whole:
    // its payouts go as its mark does, whether the file brings payouts or not.
    const bool prevWeb = !raceIsNew && race_.Fields(raceWeb_).Value().toBool();
    race_.SetField(raceDate_, h_->日付);
    race_.SetField(raceJyo_, day.場コード);
    raceColumns_.Assign(race_, r.race);
    race_.SetField(raceWeb_, false);
    basCalcData::SaveRaceData(race_, raceAverages_, derived.race);
    racertotals::RaceFigureValues figures;
    if (totals_ && totals_->Counting(racertotals::RunOfRace(id))) {
      // As the row holds them.
      figures.競走成績 = race_.Fields(raceSeiseki_).Value().toBool();
      figures.競走種別コード = Whole(race_.Fields(raceKind_).Value());
      figures.有効艇数 = Whole(race_.Fields(raceBoats_).Value());
    }
    race_.Update();
    races_.push_back(
        {&r, &derived, again, prevResult || prevWeb || (!raceIsNew && !r.payouts.empty()), figures});
  }

  static std::optional<qint64> Whole(const vt::Variant& v) {
    return v.isNull() ? std::nullopt : std::optional<qint64>(v.toInt64());
  }

  // Before a row of race `id` is written: its run is met, and dropped from
  // the totals counted when the row or its entrants may be there already.
  void MeetRun(qint64 id, bool lookedUp) {
    const qint64 k = racertotals::RunOfRace(id);
    if (!totals_->Met(k)) totals_->Meet(k, !RunHasRows(race_, k) && !RunHasRows(shusso_, k));
    if (lookedUp) totals_->Drop(k);
  }

  // Whether `rs` (keyed by レースＩＤ) holds a row of run k.
  static bool RunHasRows(vt::Recordset& rs, qint64 k) {
    const qint64 first = k * racertotals::kRunDays * 10000;
    rs.Seek(u">=", {first});
    return !rs.NoMatch() &&
           rs.Fields(u"レースＩＤ"_s).Value().toInt64() < first + racertotals::kRunDays * 10000;
  }

  void WriteShusso(const WrittenRace& w) {
    const qint32 id = w.race->race.レースＩＤ;
    for (int b = 1; b <= 6; ++b) {
      const vtx::ShussoRecord& e = w.race->entrants[static_cast<size_t>(b - 1)];
      const basCalcData::CalcDataSenshu& calc = w.calc->boats[static_cast<size_t>(b - 1)];
      BeginRow(shusso_, shussoKey_, shussoLookup_ || w.again, id, b);
      shussoColumns_.Assign(shusso_, e);
      shusso_.SetField(shussoKetsujo_, calc.Ketsujo);
      basCalcData::SaveRankData(shusso_, shussoRanks_, calc);
      shusso_.SetField(shussoTenjiJuni_, calc.At(basCalcData::kTenjiTime).Juni);
      if (totals_ && w.figures.競走成績 && totals_->Counting(racertotals::RunOfRace(id)))
        CountEntrant(id, w.figures);
      shusso_.Update();
    }
  }

  // The entrant row being added, as it will be held, into the totals.
  void CountEntrant(qint64 id, const racertotals::RaceFigureValues& race) {
    // Straight from the edit buffer where the field holds a whole number
    // or Null, as most do; else as the field reads it.
    const vt::RowBuffer buffer = shusso_.EditBuffer();
    auto value = [&](int column) {
      qint64 v = 0;
      switch (buffer.Held(column, v)) {
        case vt::RowBuffer::kNumber: return std::optional<qint64>(v);
        case vt::RowBuffer::kNull: return std::optional<qint64>();
        default: return Whole(shusso_.Fields(column).Value());
      }
    };
    racertotals::EntrantFigureValues e;
    e.登録番号 = value(shussoFigures_[0]);
    e.着順 = value(shussoFigures_[1]);
    e.選手着順点 = value(shussoFigures_[2]);
    e.Ｓタイミング = value(shussoFigures_[3]);
    e.Ｓ順位 = value(shussoFigures_[4]);
    e.展示タイム順位 = value(shussoFigures_[5]);
    e.人気 = value(shussoFigures_[6]);
    e.能力指数点 = value(shussoFigures_[7]);
    e.的中払戻金 = value(shussoFigures_[8]);
    totals_->Add(racertotals::RunOfRace(id), race, e);
  }

  void WriteNyuryoku(const WrittenRace& w) {
    const qint32 id = w.race->race.レースＩＤ;
    for (int b = 1; b <= 6; ++b) {
      const size_t i = static_cast<size_t>(b - 1);
      const basCalcData::CalcDataSenshu& calc = w.calc->boats[i];
      BeginRow(nyuryoku_, nyuryokuKey_, nyuryokuLookup_ || w.again, id, b);
      nyuryokuColumns_.Assign(nyuryoku_, w.race->nyuryoku[i]);
      referenceColumns_.Assign(nyuryoku_, w.race->entrants[i]);
      nyuryoku_.SetField(nyuryokuKetsujo_, calc.Ketsujo);
      nyuryoku_.SetField(nyuryokuTenjiJuni_, calc.At(basCalcData::kTenjiTime).Juni);
      nyuryoku_.Update();
    }
  }

  // Whether `rs` (keyed by レースＩＤ) holds a row of the file's day.
  bool DayHasRows(vt::Recordset& rs) {
    const qint32 last = basFunction::GetRaceIDTo(h_->日付.serial);
    rs.Seek(u">=", {basFunction::GetRaceIDFrom(h_->日付.serial)});
    return !rs.NoMatch() && rs.Fields(u"レースＩＤ"_s).Value().toInt64() <= last;
  }

  // The race's payouts in file order; 点目 counts them within each bet
  // kind. The stored ones go first when there may be any: always when the
  // race had results (from a file or from the official site), and also when
  // a race stored without results is given payouts now (adding them over
  // old rows would collide with their keys).
  void WritePayouts(const vtx::RaceGroup& r, bool deleteStored) {
    if (deleteStored) {
      deletePayouts_.Parameters(u"RaceID"_s) = r.race.レースＩＤ;
      deletePayouts_.Execute();
    }
    int tenme = 0;
    int lastKind = -1;
    for (const vtx::HaraimodoshiRecord& p : r.payouts) {
      tenme = p.勝式コード == lastKind ? tenme + 1 : 1;
      lastKind = p.勝式コード;
      payout_.AddNew();
      vt::RowBuffer row = payout_.EditBuffer();
      payout_.SetField(row, payoutRaceID_, r.race.レースＩＤ);
      payout_.SetField(row, payoutKind_, p.勝式コード);
      payout_.SetField(row, payoutTicket_, p.的中舟券);
      payout_.SetField(row, payoutAmount_, p.払戻金);
      payout_.SetField(row, payoutNinki_, ToNullNumber(p.人気, kNullByte));
      payout_.SetField(row, payoutTenme_, tenme);
      payout_.Update();
    }
  }

  // A venue renewed its motors (boats) at the meeting when no entrant of the
  // venue-day's written races has a motor (boat) 二連率 yet.
  void AddMBChangeDate(qint32 lngMBCode) {
    henko_.Seek(u"=", {meeting_.場コード, lngMBCode, meeting_.初日});
    if (!henko_.NoMatch()) return;
    henko_.AddNew();
    henko_.Fields(u"場コード"_s) = meeting_.場コード;
    henko_.Fields(u"ＭＢコード"_s) = lngMBCode;
    henko_.Fields(u"日付"_s) = meeting_.初日;
    henko_.Update();
  }

  vt::Database& db_;
  racertotals::WrittenTotals* totals_ = nullptr;  // of the import, when it counts them
  // The file being written.
  const vtx::RaceFile* file_ = nullptr;
  const vtx::RaceFileHeader* h_ = nullptr;
  vt::Recordset kaisai_, kaisaibi_, race_, payout_, shusso_, nyuryoku_, henko_;
  const RecordColumns<vtx::KaisaibiRecord> dayColumns_;
  const RecordColumns<vtx::RaceRecord> raceColumns_;
  const RecordColumns<vtx::ShussoRecord> shussoColumns_;
  const RecordColumns<vtx::ShussoRecord> referenceColumns_;
  const RecordColumns<vtx::NyuryokuSanshoRecord> nyuryokuColumns_;
  const basCalcData::IndicatorColumns raceAverages_, shussoRanks_;
  // The columns written by name, found once.
  const std::array<int, 2> dayKey_ = KeyColumns<2>(kaisaibi_, {u"日付"_s, u"場コード"_s});
  const std::array<int, 1> raceKey_ = KeyColumns<1>(race_, {u"レースＩＤ"_s});
  const std::array<int, 2> shussoKey_ = KeyColumns<2>(shusso_, {u"レースＩＤ"_s, u"艇番"_s});
  const std::array<int, 2> nyuryokuKey_ = KeyColumns<2>(nyuryoku_, {u"レースＩＤ"_s, u"艇番"_s});
  const int raceSeiseki_ = race_.RequireFieldIndex(u"競走成績"_s);
  const int raceDate_ = race_.RequireFieldIndex(u"日付"_s);
  const int raceJyo_ = race_.RequireFieldIndex(u"場コード"_s);
  const int raceWeb_ = race_.RequireFieldIndex(u"競走成績WEB"_s);
  const int raceKind_ = race_.RequireFieldIndex(u"競走種別コード"_s);
  const int raceBoats_ = race_.RequireFieldIndex(u"有効艇数"_s);
  // The entrant's columns the racers' totals read, in the order of
  // EntrantFigureValues.
  const std::array<int, 9> shussoFigures_ = {
      shusso_.RequireFieldIndex(u"登録番号"_s),   shusso_.RequireFieldIndex(u"着順"_s),
      shusso_.RequireFieldIndex(u"選手着順点"_s), shusso_.RequireFieldIndex(u"Ｓタイミング"_s),
      shusso_.RequireFieldIndex(u"Ｓ順位"_s),     shusso_.RequireFieldIndex(u"展示タイム順位"_s),
      shusso_.RequireFieldIndex(u"人気"_s),       shusso_.RequireFieldIndex(u"能力指数点"_s),
      shusso_.RequireFieldIndex(u"的中払戻金"_s)};
  const int shussoKetsujo_ = shusso_.RequireFieldIndex(u"欠場"_s);
  const int shussoTenjiJuni_ = shusso_.RequireFieldIndex(u"展示タイム順位"_s);
  const int nyuryokuKetsujo_ = nyuryoku_.RequireFieldIndex(u"欠場"_s);
  const int nyuryokuTenjiJuni_ = nyuryoku_.RequireFieldIndex(u"展示タイム順位"_s);
  const int payoutRaceID_ = payout_.RequireFieldIndex(u"レースＩＤ"_s);
  const int payoutKind_ = payout_.RequireFieldIndex(u"勝式コード"_s);
  const int payoutTicket_ = payout_.RequireFieldIndex(u"的中舟券"_s);
  const int payoutAmount_ = payout_.RequireFieldIndex(u"払戻金"_s);
  const int payoutNinki_ = payout_.RequireFieldIndex(u"人気"_s);
  const int payoutTenme_ = payout_.RequireFieldIndex(u"点目"_s);
  vt::QueryDef deletePayouts_;

  vtx::KaisaiRecord meeting_;  // of the current venue-day
  bool raceLookup_ = true, shussoLookup_ = true, nyuryokuLookup_ = true;
  QSet<qint32> written_;            // races written from the file
  std::vector<WrittenRace> races_;  // the same, in the order written
};

OpenRaceTables::OpenRaceTables() = default;
OpenRaceTables::~OpenRaceTables() = default;
void OpenRaceTables::Close() { writer_.reset(); }

QString RaceFileCutShortMessage() {
  return u"レース情報ファイルが途中で切れているため、インポートできません。"_s + u"\r\n"_s +
         u"ファイルをダウンロードし直してから、もう一度インポートしてください。"_s;
}

void ImportRaceFile(vt::Database& db, const QString& strFileName, ImportHost& host) {
  ImportRaceRecords(db, vtx::LoadRecordFile(strFileName), host);
}

PreparedRaceFile PrepareRaceFile(const QByteArray& bytes) {
  PreparedRaceFile prepared;
  try {
    prepared.file = vtx::ReadRaceFile(bytes);
    for (const vtx::KaisaibiGroup& g : prepared.file.days) {
      for (const vtx::RaceGroup& r : g.races) {
        PreparedRaceFile::RaceCalc& c = prepared.calc.emplace_back();
        SetCalcDataSenshu(r.entrants, c.boats);
        basCalcData::CalcRaceData(c.race, c.boats);
        basCalcData::CalcRankData(c.boats);
      }
    }
  } catch (...) {
    prepared.failure = std::current_exception();
  }
  return prepared;
}

void ImportRaceRecords(vt::Database& db, const QByteArray& bytes, ImportHost& host) {
  ImportRaceRecords(db, PrepareRaceFile(bytes), host);
}

void ImportRaceRecords(vt::Database& db, const PreparedRaceFile& prepared, ImportHost& host) {
  OpenRaceTables tables;
  ImportRaceRecords(db, prepared, host, tables);
}

void ImportRaceRecords(vt::Database& db, const PreparedRaceFile& prepared, ImportHost& host,
                       OpenRaceTables& tables) {
  host.SetCurrentText(1, u"[ レース情報 ]  "_s + host.CurrentFileName());
  if (prepared.failure) std::rethrow_exception(prepared.failure);
  const vtx::RaceFile& file = prepared.file;
  const vtx::RaceFileHeader& h = file.header;
  ImportWithStatus(db, host, u"Ｔ登録レース情報"_s, {h.日付}, {u"日付"_s},
                   {{u"版"_s, h.版}, {u"番組表内容"_s, h.番組表内容}, {u"競走成績内容"_s, h.競走成績内容}},
                   [&] {
                     // A download cut short must not pass for a complete day.
                     if (file.incomplete) vt::Raise(vt::ErrFailure, RaceFileCutShortMessage());
                     CheckSenshuKi(db, h.日付.serial);
                     WriteRaceRows(db, prepared, host, tables);
                     racertotals::Forget(db, h.日付.serial, h.日付.serial);
                   });
}

void WriteRaceRows(vt::Database& db, const PreparedRaceFile& prepared, ImportHost& host,
                   OpenRaceTables& tables) {
  if (!tables.writer_) tables.writer_ = std::make_unique<RaceFileWriter>(db);
  tables.writer_->Write(prepared, host, tables.totals_);
}

}  // namespace basImport
