#pragma once
// basImport: the readers of the vendor's record files and the routines they
// share: the racer term in force on a day, the checks that a race file's
// meetings and racer term were imported first, the preparation of a race's
// six entrants for the derived race data, and the conversions of the record
// format (ToNullVariant and FixStrTrim, declared with the format in
// vtxFormat.h).

#include <QString>
#include <array>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <tuple>
#include <type_traits>
#include <vector>

#include "data/basCalcData.h"
#include "data/vtxFormat.h"
#include "platform/dbengine.h"

namespace racertotals {
class WrittenTotals;
}

namespace basImport {

// What the import shows the user and asks of them: the two progress rows
// and the cancel flag (the import dialog's window).
class ImportView {
 public:
  virtual ~ImportView() = default;
  // Row 1 (files) or 2 (records of the current file): label, count, total.
  virtual void ShowImportProgress(int intIndex, const QString& strText, int intCount, int intMax) = 0;
  // Only the label of row 1 or 2.
  virtual void SetCurrentText(int intIndex, const QString& strText) = 0;
  // Lets pending window messages run; true when the user asked to cancel.
  virtual bool ProcessEventsAndCheckCancel() = 0;
};

// What a reader needs of the import dialog: the progress rows, the cancel
// flag and the source file.
class ImportHost : public ImportView {
 public:
  // The name of the source file being imported (for the labels).
  virtual QString CurrentFileName() const = 0;
  // Deletes the source file when the import options say so.
  virtual void DeleteAfterImport() = 0;
};

// Lets pending window messages run and raises ErrCancel when the user asked
// to cancel.
void PollCancel(ImportHost& host);

// ------------------------------------------------------------ readers
//
// Each reader takes the record file and the import dialog, checks the
// file's format version before it writes anything, marks the file's import
// status 2 (importing) and then writes all of the file's rows and the status
// 1 (done) in one transaction: a failure or a cancel rolls the rows back and
// leaves the status at 2, so that the file is imported again, whole. The
// user's marks and memos on racers are never written.

// A rookie file (N): new racers, and racer rows of an earlier data period.
// No import status; the file is never deleted after the import.
void ImportRookieFile(vt::Database& db, const QString& strFileName, ImportHost& host);
// A racer file (S): profiles by data period, and the term statistics.
void ImportSenshuFile(vt::Database& db, const QString& strFileName, ImportHost& host);
// A meeting file (K) of a month.
void ImportKaisaiFile(vt::Database& db, const QString& strFileName, ImportHost& host);
// A race-day file (R for the normal, B for the eve-edition database): the
// venue-days, races, payouts, entrants and pre-race references of the day
// with their derived data, the meetings' length, the motor and boat
// renewals it reveals, and the day's status in `Ｔ登録レース情報`. The
// racer term in force and the meetings of the day must be imported first
// (else ErrFailure naming the missing term or month); a file cut short
// inside a venue-day group is refused whole (ErrFailure). In each case the
// day's status stays 2.
void ImportRaceFile(vt::Database& db, const QString& strFileName, ImportHost& host);

// The same readers over a record file's bytes (as read or unpacked).
void ImportRookieRecords(vt::Database& db, const QByteArray& bytes, ImportHost& host);
void ImportSenshuRecords(vt::Database& db, const QByteArray& bytes, ImportHost& host);
void ImportKaisaiRecords(vt::Database& db, const QByteArray& bytes, ImportHost& host);
void ImportRaceRecords(vt::Database& db, const QByteArray& bytes, ImportHost& host);

// A race file read and its derived data worked out ahead of its import, on
// any thread: the records, each race's derived data (in the file's order:
// venue-days, then races), or the failure of reading it, raised when it is
// imported as if it were read then.
struct PreparedRaceFile {
  struct RaceCalc {
    std::array<basCalcData::CalcDataSenshu, 6> boats{};
    basCalcData::CalcDataRace race;
  };
  vtx::RaceFile file;
  std::vector<RaceCalc> calc;
  std::exception_ptr failure;
  // Whether each venue-day (in the file's order) renews the venue's motors
  // and boats, for a caller that tells it; empty: the writer's own rule (a
  // venue-day none of whose entrants has a motor or boat 二連率).
  struct Renewal {
    bool motor = false;
    bool boat = false;
  };
  std::vector<Renewal> renewals;
};
PreparedRaceFile PrepareRaceFile(const QByteArray& bytes);
void ImportRaceRecords(vt::Database& db, const PreparedRaceFile& prepared, ImportHost& host);

// The race tables of an import of many race files in a row, opened with the
// first file and kept open for the next ones (opening them costs about as
// much as writing a small file's rows, and leaves the memory in pieces);
// closed by Close or when they go. For one database.
class RaceFileWriter;
class OpenRaceTables {
 public:
  OpenRaceTables();
  ~OpenRaceTables();
  OpenRaceTables(const OpenRaceTables&) = delete;
  OpenRaceTables& operator=(const OpenRaceTables&) = delete;
  void Close();
  // The racers' totals of the runs the rows fill from nothing are added up
  // into `totals` as the rows are written (null: not at all); it must
  // outlive the writing.
  void CountTotals(racertotals::WrittenTotals* totals) { totals_ = totals; }

 private:
  friend void WriteRaceRows(vt::Database& db, const PreparedRaceFile& prepared, ImportHost& host,
                            OpenRaceTables& tables);
  std::unique_ptr<RaceFileWriter> writer_;
  racertotals::WrittenTotals* totals_ = nullptr;
};
void ImportRaceRecords(vt::Database& db, const PreparedRaceFile& prepared, ImportHost& host,
                       OpenRaceTables& tables);

// The rows of a prepared race file, written as ImportRaceRecords writes
// them (venue-days, races with their averages, payouts, entrants with their
// ranks, pre-race references, renewal dates, the meetings' length), but
// without the day's import status and without the check of the racer term:
// for a caller that keeps its own status in the transaction it holds. The
// meetings of the day must be in `Ｔ開催情報`.
void WriteRaceRows(vt::Database& db, const PreparedRaceFile& prepared, ImportHost& host,
                   OpenRaceTables& tables);

// ------------------------------------------------------------ shared routines

// Runs `body` in one transaction of `db`: committed when it returns, rolled
// back when it raises (the error goes on).
template <class Fn>
void InTransaction(vt::Database& db, Fn&& body) {
  db.BeginTrans();
  try {
    body();
  } catch (...) {
    db.Rollback();
    throw;
  }
  db.CommitTrans();
}

// The frame of a reader of a file with an import status: the status row
// (key, 版 and the like in `values`) is written with チェックコード 2 and
// committed; then `body` and the status 1 run in one transaction; then the
// source file is deleted when the options say so. A failure in `body` rolls
// its rows back and leaves the status at 2.
template <class Fn>
void ImportWithStatus(vt::Database& db, ImportHost& host, const QString& strTable,
                      const std::vector<vt::Variant>& key, const QStringList& keyColumns,
                      const std::vector<std::pair<QString, vt::Variant>>& values, Fn&& body);

// Walks the records of a file: row 2 of the progress shows `text(record)`
// with the record's number and the file's record count, and the cancel flag
// is polled at records 1, 1 + `pollEvery`, 1 + 2 × `pollEvery`, ….
template <class R, class Text, class Fn>
void ForEachRecord(const std::vector<R>& records, int total, ImportHost& host, int pollEvery, Text text,
                   Fn fn) {
  int n = 0;
  for (const R& r : records) {
    ++n;
    host.ShowImportProgress(2, text(r), n, total);
    if (n % pollEvery == 1 % pollEvery) PollCancel(host);
    fn(r);
  }
}

// Writes the import status row of a file into `strTable` (Ｔ登録レース情報,
// Ｔ登録開催情報 or Ｔ登録選手情報): the row of the key values is added or
// edited, and `チェックコード` and the other values are set.
void SetImportStatus(vt::Database& db, const QString& strTable, const std::vector<vt::Variant>& key,
                     const QStringList& keyColumns, qint32 lngCheckCode,
                     const std::vector<std::pair<QString, vt::Variant>>& values);

// The columns of a record set that the fields of a record fill, resolved
// once: `walk(record, visitor)` lists the fields (e.g. R::ForEachField);
// keys and fields not stored are left out. A column the table lacks raises
// ErrDbNotInCollection here, not at the first record.
//
// The fields are kept as lists (where in the record, of which type, how
// stored), so that a row is assigned by short loops: the walk itself,
// expanded for a record of a hundred fields, is more code than the
// processor keeps at hand beside the database's own, and each row would
// push the one out with the other. The whole numbers that their columns
// always take, most of a record, have a list of their own by type.
template <class R>
class RecordColumns {
 public:
  template <class Walk>
  RecordColumns(const vt::Recordset& rs, Walk walk) {
    static_assert(sizeof(R) <= std::numeric_limits<quint16>::max());
    R probe{};
    const char* base = reinterpret_cast<const char*>(&probe);
    walk(probe, [&](const vtx::FieldInfo& info, auto& m) {
      if (info.stored == vtx::StoredAs::Key || info.stored == vtx::StoredAs::NotStored) return;
      using T = std::remove_cvref_t<decltype(m)>;
      const char* at = reinterpret_cast<const char*>(&m);
      // A walk hands over the record's own members.
      Q_ASSERT(at >= base && at + sizeof(T) <= base + sizeof(R));
      const Field f{rs.RequireFieldIndex(info.name.toString()), static_cast<quint16>(at - base), KindOf<T>(),
                    info.stored};
      fields_.push_back(f);
      if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // A column whose type takes every value of the member, stored as
        // read or with the missing code as Null (as StoredNumber does).
        const bool fits = vt::db::WholeRangeOf(rs.Fields(f.column).Type()).template HoldsEvery<T>();
        if (fits && (info.stored == vtx::StoredAs::AsRead || info.stored == vtx::StoredAs::Null)) {
          const bool hasNull = info.stored == vtx::StoredAs::Null;
          std::get<std::vector<Number<T>>>(numbers_).push_back(
              {f.column, f.offset, hasNull, vtx::MissingCode<T>()});
          return;
        }
      }
      rest_.push_back(f);
    });
  }
  // Assigns the record's fields, converted as the field says, to the row in
  // the edit buffer.
  void Assign(vt::Recordset& rs, const R& r) const {
    const char* base = reinterpret_cast<const char*>(&r);
    vt::RowBuffer buffer = rs.EditBuffer();
    if (!buffer.Lent()) {
      // No edit: SetField says so, as it would of any field.
      for (const Field& f : fields_) AssignOne(rs, buffer, f, base + f.offset);
      return;
    }
    PutNumbers<quint8>(buffer, base);
    PutNumbers<qint16>(buffer, base);
    PutNumbers<qint32>(buffer, base);
    for (const Field& f : rest_) AssignOne(rs, buffer, f, base + f.offset);
  }

 private:
  enum class Kind : quint8 { Byte, Integer, Long, Boolean, Double, Date, Text };
  template <class T>
  static constexpr Kind KindOf() {
    if constexpr (std::is_same_v<T, quint8>)
      return Kind::Byte;
    else if constexpr (std::is_same_v<T, qint16>)
      return Kind::Integer;
    else if constexpr (std::is_same_v<T, qint32>)
      return Kind::Long;
    else if constexpr (std::is_same_v<T, bool>)
      return Kind::Boolean;
    else if constexpr (std::is_same_v<T, double>)
      return Kind::Double;
    else if constexpr (std::is_same_v<T, vtx::Date>)
      return Kind::Date;
    else {
      static_assert(std::is_same_v<T, QString>, "a field type of the record files");
      return Kind::Text;
    }
  }
  struct Field {
    int column;
    quint16 offset;  // of the member in the record
    Kind kind;
    vtx::StoredAs stored;
  };
  // A whole number of type T that its column always takes: Null when
  // hasNull and it is the missing code.
  template <class T>
  struct Number {
    int column;
    quint16 offset;
    bool hasNull;
    T code;
  };

  template <class T>
  void PutNumbers(vt::RowBuffer& buffer, const char* base) const {
    for (const Number<T>& n : std::get<std::vector<Number<T>>>(numbers_)) {
      T v;
      std::memcpy(&v, base + n.offset, sizeof v);
      if (n.hasNull && v == n.code) {
        buffer.PutNull(n.column);
      } else {
        buffer.PutHeld(n.column, v);
      }
    }
  }
  // Any field, with its conversion, through the buffer where it can.
  static void AssignOne(vt::Recordset& rs, vt::RowBuffer& buffer, const Field& f, const char* at) {
    const vtx::FieldInfo info{{}, f.offset, f.stored};
    switch (f.kind) {
      case Kind::Byte: return rs.SetField(buffer, f.column, vtx::StoredNumber(info, Load<quint8>(at)));
      case Kind::Integer: return rs.SetField(buffer, f.column, vtx::StoredNumber(info, Load<qint16>(at)));
      case Kind::Long: return rs.SetField(buffer, f.column, vtx::StoredNumber(info, Load<qint32>(at)));
      case Kind::Boolean: return rs.SetField(f.column, vtx::StoredValue(info, Load<bool>(at)));
      case Kind::Double: return rs.SetField(f.column, vtx::StoredValue(info, Load<double>(at)));
      case Kind::Date:
        return rs.SetField(f.column, vtx::StoredValue(info, *reinterpret_cast<const vtx::Date*>(at)));
      case Kind::Text:
        return rs.SetField(f.column, vtx::StoredValue(info, *reinterpret_cast<const QString*>(at)));
    }
  }
  template <class T>
  static T Load(const char* at) {
    T v;
    std::memcpy(&v, at, sizeof v);
    return v;
  }

  std::vector<Field> fields_;  // all, in the walk's order
  std::tuple<std::vector<Number<quint8>>, std::vector<Number<qint16>>, std::vector<Number<qint32>>> numbers_;
  std::vector<Field> rest_;  // the others
};

template <class Fn>
void ImportWithStatus(vt::Database& db, ImportHost& host, const QString& strTable,
                      const std::vector<vt::Variant>& key, const QStringList& keyColumns,
                      const std::vector<std::pair<QString, vt::Variant>>& values, Fn&& body) {
  SetImportStatus(db, strTable, key, keyColumns, 2, values);
  InTransaction(db, [&] {
    body();
    SetImportStatus(db, strTable, key, keyColumns, 1, values);
  });
  host.DeleteAfterImport();
}

// The racer term's import must be complete (`Ｔ登録選手情報`.`チェックコード`
// 1) for a race file of `datDate`; else ErrFailure with the missing-term
// message.
void CheckSenshuKi(vt::Database& db, double datDate);

// Loads the meeting of a venue-day from `rsKaisai` (`Ｔ開催情報` on `主キー`)
// into `info` (its columns as the meeting record has them; a Null 日数 is
// 0) and brings the meeting row up to date with the race day: the
// last day (日次種別コード 1) sets 日数 to its 日次, a semi-final day (2)
// sets 準優制, and a race day after the meeting's last day widens 期間 to
// reach it. A missing meeting raises ErrFailure naming the race day's month.
// True when the meeting row changed: a column took another value (a day
// imported again leaves the row as it is and gives false).
bool LoadKaisaiInfo(vt::Recordset& rsKaisai, const vtx::KaisaibiRecord& day, double datDate,
                    vtx::KaisaiRecord& info);

// The racer term whose data is in force on a day: before 1 July the previous
// year's period 2, from 1 July the same year's period 1.
void GetKiFromDate(double datDate, int& intYear, int& intKi);

// The text of a missing racer term: "'2024年後期用' の選手情報が…".
QString SenshuKiMissingMessage(int intYear, int intKi);

// The text of a race file that ends inside a venue-day group.
QString RaceFileCutShortMessage();

// The entrant does not take part: 着順詳細 21 (欠), or 着順 16 (K0) or 17 (K1).
bool IsKetsujo(const vtx::ShussoRecord& rec);

// The six boats' indicator values (missing codes as null, the motor rating
// without its 16384 offset) and absent flags; ranks untouched.
void SetCalcDataSenshu(const std::array<vtx::ShussoRecord, 6>& entrants,
                       std::array<basCalcData::CalcDataSenshu, 6>& calc);

}  // namespace basImport
