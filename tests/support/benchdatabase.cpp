#include "support/benchdatabase.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

#include "data/basImport.h"
#include "data/clsDBObject.h"
#include "data/racertotals.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "support/vendordata.h"

namespace vtgen {

namespace {

using namespace Qt::StringLiterals;

// Raised when the kept files' making changes what they hold.
constexpr int kMadeVersion = 2;
// The days of 2014..2018 (and of 2019..2023): each copy moves by this.
constexpr int kCopyDays = 1826;
constexpr int kCopies = 3;

// The file kept under `name`, written whole or not at all: made beside it
// under a temporary name of this process by `make` and renamed once
// complete (another process that made it meanwhile keeps its own).
QString Kept(const QString& kept, const std::function<void(const QString&)>& make) {
  if (QFile::exists(kept)) return kept;
  const QString part = kept + u".part"_s + QString::number(QCoreApplication::applicationPid());
  QFile::remove(part);
  make(part);
  if (!QFile::rename(part, kept)) {
    QFile::remove(part);
    if (!QFile::exists(kept)) throw std::runtime_error("cannot keep " + kept.toStdString());
  }
  return kept;
}

// The saved queries of this build in a copy of a kept file.
void UpToDate(const QString& path) {
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  clsDBObject(db).UpdateDBVersion();
  db.Close();
}

void Exec(sqlite3* db, const QString& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string what = std::string(error ? error : "?") + " in " + sql.left(200).toStdString();
    sqlite3_free(error);
    throw std::runtime_error(what);
  }
}

QStringList Columns(sqlite3* db, const QString& table) {
  QStringList names;
  sqlite3_stmt* s = nullptr;
  const QByteArray sql = u"SELECT name FROM pragma_table_info(?1)"_s.toUtf8();
  sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
  const QByteArray t = table.toUtf8();
  sqlite3_bind_text(s, 1, t.constData(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(s) == SQLITE_ROW) {
    names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  }
  sqlite3_finalize(s);
  return names;
}

// The twenty years from the five years' file: three copies of every race,
// meeting, term and registration row moved back by 5, 10 and 15 years, in
// one transaction.
void MakeTwenty(const QString& path, const QString& five) {
  if (!QFile::copy(five, path)) throw std::runtime_error("cannot copy " + five.toStdString());
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    throw std::runtime_error("cannot open " + path.toStdString());
  }
  try {
    Exec(db,
         u"PRAGMA journal_mode=DELETE; PRAGMA synchronous=OFF; PRAGMA cache_size=-1000000; "
         u"PRAGMA temp_store=MEMORY"_s);
    Exec(db, u"ATTACH DATABASE '%1' AS five"_s.arg(QString(five).replace(u'\'', u"''"_s)));
    // Per table, what moves: a race id by days * 10000, a meeting id by
    // days * 100, a day by days, a year by the copy's years.
    enum Move { kRace, kMeeting, kDay, kYear };
    const std::map<QString, std::map<QString, Move>> tables = {
        {u"Tレース"_s, {{u"レースID"_s, kRace}, {u"日付"_s, kDay}, {u"電話投票締切時刻"_s, kDay}}},
        {u"T出走選手"_s, {{u"レースID"_s, kRace}}},
        {u"T払戻金"_s, {{u"レースID"_s, kRace}}},
        {u"T入力参照"_s, {{u"レースID"_s, kRace}}},
        {u"T開催情報"_s, {{u"開催ID"_s, kMeeting}, {u"初日"_s, kDay}}},
        {u"T開催日"_s, {{u"日付"_s, kDay}, {u"開催ID"_s, kMeeting}}},
        {u"T期別成績"_s, {{u"年"_s, kYear}}},
        {u"T登録レース情報"_s, {{u"日付"_s, kDay}}},
        {u"T登録開催情報"_s, {{u"年"_s, kYear}}},
        {u"T登録選手情報"_s, {{u"年"_s, kYear}}},
        {u"Tモーターボート変更日"_s, {{u"日付"_s, kDay}}},
    };
    Exec(db, u"BEGIN"_s);
    for (int copy = 1; copy <= kCopies; ++copy) {
      const qint64 days = -static_cast<qint64>(kCopyDays) * copy;
      for (const auto& [table, moves] : tables) {
        const QStringList columns = Columns(db, table);
        if (columns.isEmpty()) throw std::runtime_error("no table " + table.toStdString());
        QStringList names, values;
        for (const QString& c : columns) {
          const QString quoted = u'"' + c + u'"';
          names << quoted;
          const auto m = moves.find(c);
          if (m == moves.end()) {
            values << quoted;
            continue;
          }
          const qint64 by = m->second == kRace      ? days * 10000
                            : m->second == kMeeting ? days * 100
                            : m->second == kDay     ? days
                                                    : -5 * copy;
          values << u"%1 + (%2)"_s.arg(quoted).arg(by);
        }
        Exec(db, u"INSERT OR IGNORE INTO \"%1\" (%2) SELECT %3 FROM five.\"%1\" ORDER BY rowid"_s.arg(
                     table, names.join(u", "_s), values.join(u", "_s)));
      }
    }
    Exec(db, u"COMMIT"_s);
    Exec(db, u"DETACH DATABASE five"_s);
  } catch (...) {
    sqlite3_close(db);
    throw;
  }
  sqlite3_close(db);
  // The racers' totals of every year, as the import keeps them.
  vt::Database made = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  basImport::InTransaction(made, [&made] { racertotals::Rebuild(made); });
  made.Close();
}

struct Made {
  QTemporaryDir dir;
  BenchDatabase db;
  Made(int years) {
    db.firstDay = years == 1 ? vt::ToSerial(2023, 1, 1)
                             : vt::ToSerial(2019, 1, 1) - (years == 20 ? kCopyDays * kCopies : 0);
    db.lastDay = vt::ToSerial(2023, 12, 31);
    db.path = dir.filePath(u"DezaZavo.mdb"_s);
    QString kept;
    if (years == 1) {
      kept = Kept(BenchFolder() + u"one-year-%1.mdb"_s.arg(kMadeVersion),
                  [&](const QString& part) { ImportDataSet(part, 1, db.firstDay, db.lastDay); });
    } else {
      const QString five = FiveKept();
      kept = years == 20 ? Kept(BenchFolder() + u"twenty-years-%1.mdb"_s.arg(kMadeVersion),
                                [&five](const QString& part) { MakeTwenty(part, five); })
                         : five;
    }
    if (!QFile::copy(kept, db.path)) throw std::runtime_error("cannot copy " + kept.toStdString());
    UpToDate(db.path);
  }
  QString FiveKept() const {
    const double first = vt::ToSerial(2019, 1, 1), last = vt::ToSerial(2023, 12, 31);
    QString kept = qEnvironmentVariable("VANTOREL_BENCH_DATABASE");
    if (kept.isEmpty()) kept = BenchFolder() + u"five-years-%1.mdb"_s.arg(kMadeVersion);
    return Kept(kept, [&](const QString& part) { ImportDataSet(part, 1, first, last); });
  }
};

}  // namespace

QString BenchFolder() {
  QString folder = qEnvironmentVariable("VANTOREL_BENCH_DIR");
  if (folder.isEmpty()) {
    // The user's own home, not the HOME a settings sandbox has moved.
    const passwd* pw = getpwuid(getuid());
    const QString home = pw && pw->pw_dir ? QFile::decodeName(pw->pw_dir) : QDir::homePath();
    folder = home + u"/.cache/vantorel-bench"_s;
  }
  QDir().mkpath(folder);
  return QDir(folder).absolutePath() + u'/';
}

const BenchDatabase& FiveYearDatabase() {
  static const std::unique_ptr<Made> made = std::make_unique<Made>(5);
  return made->db;
}

const BenchDatabase& TwentyYearDatabase() {
  static const std::unique_ptr<Made> made = std::make_unique<Made>(20);
  return made->db;
}

const BenchDatabase& OneYearDatabase() {
  static const std::unique_ptr<Made> made = std::make_unique<Made>(1);
  return made->db;
}

const BenchDatabase& YearsDatabase(int years) {
  return years == 20 ? TwentyYearDatabase() : years == 1 ? OneYearDatabase() : FiveYearDatabase();
}

}  // namespace vtgen
