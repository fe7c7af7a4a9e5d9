// A second process for the tests of exclusive opening: tries to open the
// database named on the command line exclusively and answers by its exit
// code: 0 opened, 3 refused because the file is in use, 1 any other failure.

#include <QString>
#include <cstdio>

#include "platform/dbengine.h"
#include "platform/vberror.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  try {
    vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(QString::fromLocal8Bit(argv[1]), true);
    db.Close();
    return 0;
  } catch (const vt::VbError& e) {
    std::fprintf(stderr, "%d %s\n", e.Number(), e.what());
    return e.Number() == vt::ErrDbInUse ? 3 : 1;
  }
}
