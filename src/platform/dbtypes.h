#pragma once
// Types and error numbers of the database layer (dbengine.h, dbrecordset.h,
// dbquerydef.h): the field types, the kinds of record sets and the numbered
// errors that the layer raises as vt::VbError.
//
// The numbers are those that the program's callers know from the engine the
// program was first written for, so that a caller that tests for "no current
// record" or "duplicate key" keeps testing the same number.

#include <QString>
#include <QtGlobal>
#include <limits>

namespace vt {

// Field, property and parameter types, numbered as the engine numbers them.
enum class DbType : int {
  Boolean = 1,  // -1 / 0
  Byte = 2,     // 0..255
  Integer = 3,  // 16-bit signed
  Long = 4,     // 32-bit signed
  Currency = 5,
  Single = 6,
  Double = 7,
  Date = 8,  // day serial (vt::DateValue)
  Binary = 9,
  Text = 10,
  LongBinary = 11,
  Memo = 12,
  Variant = 0,  // a result column of an expression: typed by its value
};

enum class RecordsetType : int {
  Table = 1,        // a table opened by name: Index / Seek, keyed navigation
  Dynaset = 2,      // rows of a query; updatable where the rows come from tables
  Snapshot = 4,     // rows of a query, read only
  ForwardOnly = 8,  // rows of a query, read once from first to last (nothing kept)
};

enum class EditMode : int { None = 0, Edit = 1, Add = 2 };

// Options of Database::Execute and QueryDef::Execute. A statement always
// runs whole or not at all; the flag is accepted for callers that pass it.
inline constexpr int dbFailOnError = 128;

// Errors of the layer.
inline constexpr qint32 ErrDbEngine = 3000;               // other engine failures (cause appended)
inline constexpr qint32 ErrDbInvalidArgument = 3001;      // invalid argument
inline constexpr qint32 ErrDbTableExists = 3010;          // table already exists
inline constexpr qint32 ErrDbObjectExists = 3012;         // object already exists
inline constexpr qint32 ErrDbNoIndex = 3015;              // not an index of this table
inline constexpr qint32 ErrDbUpdateWithoutEdit = 3020;    // Update without AddNew or Edit
inline constexpr qint32 ErrDbNoCurrentRecord = 3021;      // no current record
inline constexpr qint32 ErrDbDuplicateKey = 3022;         // duplicate value in a unique index
inline constexpr qint32 ErrDbFileNotFound = 3024;         // database file not found
inline constexpr qint32 ErrDbDiskFull = 3026;             // not enough disk space
inline constexpr qint32 ErrDbReadOnly = 3027;             // database or object is read-only
inline constexpr qint32 ErrDbNoTransaction = 3034;        // commit or rollback without a transaction
inline constexpr qint32 ErrDbIo = 3043;                   // disk or network error
inline constexpr qint32 ErrDbInUse = 3045;                // file in use by another process
inline constexpr qint32 ErrDbCannotOpen = 3051;           // file cannot be opened
inline constexpr qint32 ErrDbKeyNull = 3058;              // a key column without a value
inline constexpr qint32 ErrDbTooFewParameters = 3061;     // a parameter without a value
inline constexpr qint32 ErrDbCannotExecuteSelect = 3065;  // Execute of a select query
inline constexpr qint32 ErrDbUnknownName = 3070;          // name not known as a field or expression
inline constexpr qint32 ErrDbSyntax = 3075;               // syntax error in the SQL text
inline constexpr qint32 ErrDbTableNotFound = 3078;        // table or query not found
inline constexpr qint32 ErrDbUnknownFunction = 3085;      // function not defined
inline constexpr qint32 ErrDbFieldTooSmall = 3163;        // text longer than the field
inline constexpr qint32 ErrDbFieldNotUpdatable = 3164;    // field cannot be updated
inline constexpr qint32 ErrDbRecordDeleted = 3167;        // the current record was deleted
inline constexpr qint32 ErrDbDatabaseExists = 3204;       // database already exists
inline constexpr qint32 ErrDbInvalidOperation = 3219;     // operation invalid here
inline constexpr qint32 ErrDbNotSupported = 3251;         // not supported by this kind of object
inline constexpr qint32 ErrDbLocked = 3260;               // locked
inline constexpr qint32 ErrDbNotInCollection = 3265;      // name not in the collection
inline constexpr qint32 ErrDbPropertyNotFound = 3270;     // property not found
inline constexpr qint32 ErrDbNullNotAllowed = 3314;       // field cannot hold Null
inline constexpr qint32 ErrDbUnrecognizedFormat = 3343;   // not a database file
inline constexpr qint32 ErrDbNumericOverflow = 3349;      // number out of the field's range
inline constexpr qint32 ErrDbObjectInvalid = 3420;        // object closed or not set
inline constexpr qint32 ErrDbConversion = 3421;           // value cannot be converted

namespace db {

// The whole numbers a column of `type` holds as they are: Byte, Integer and
// Long; an empty range (lo > hi) for every other type.
struct WholeRange {
  qint64 lo = 1, hi = 0;
  bool Holds(qint64 i) const { return i >= lo && i <= hi; }
  bool IsWhole() const { return lo <= hi; }
  // Whether it holds every value of the whole-number type T.
  template <class T>
  bool HoldsEvery() const {
    return IsWhole() && Holds(std::numeric_limits<T>::min()) && Holds(std::numeric_limits<T>::max());
  }
};
inline WholeRange WholeRangeOf(DbType type) {
  switch (type) {
    case DbType::Byte: return {0, 255};
    case DbType::Integer: return {-32768, 32767};
    case DbType::Long: return {-2147483648LL, 2147483647LL};
    default: return {};
  }
}

}  // namespace db

}  // namespace vt
