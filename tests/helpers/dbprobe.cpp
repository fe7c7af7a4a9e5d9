// A second process for the tests of the database layer.
//
//   vt_dbprobe PATH          tries to open the database exclusively; exit
//                            code 0 opened, 3 refused because the file is in
//                            use, 1 any other failure.
//   vt_dbprobe --read PATH   reads the file with SQLite alone, past the
//                            program's own lock: exit code 0 read, 3 refused
//                            because SQLite's lock is held, 1 any other
//                            failure.
//   vt_dbprobe --crash PATH  adds 100 rows to the table Ｔ数 one by one, then
//                            starts a transaction of many more and kills
//                            itself in the middle of it, as a crash would.

#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QString>
#include <cstdio>
#include <cstring>

#include "platform/dbengine.h"
#include "platform/vberror.h"

namespace {

void AddRows(vt::Recordset& rs, int from, int to) {
  for (int i = from; i <= to; ++i) {
    rs.AddNew();
    rs.Fields(QStringLiteral("ＩＤ")) = i;
    rs.Fields(QStringLiteral("文")) = QString(300, QChar(u'x'));
    rs.Update();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--read") == 0) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(argv[2], &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : rc == SQLITE_BUSY ? 3 : 1;
  }
  try {
    if (argc == 3 && std::strcmp(argv[1], "--crash") == 0) {
      vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(QString::fromLocal8Bit(argv[2]), true);
      vt::Recordset rs = db.OpenRecordset(QStringLiteral("Ｔ数"));
      AddRows(rs, 100001, 100100);
      db.BeginTrans();
      AddRows(rs, 200001, 220000);
      ::kill(::getpid(), SIGKILL);
      return 1;
    }
    if (argc != 2) return 2;
    vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(QString::fromLocal8Bit(argv[1]), true);
    db.Close();
    return 0;
  } catch (const vt::VbError& e) {
    std::fprintf(stderr, "%d %s\n", e.Number(), e.what());
    return e.Number() == vt::ErrDbInUse ? 3 : 1;
  }
}
