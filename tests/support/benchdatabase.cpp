#include "support/benchdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "data/importDriver.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "support/importhost.h"
#include "support/vendordata.h"

namespace vtgen {

namespace {

using namespace Qt::StringLiterals;

struct Made {
  QTemporaryDir dir;
  BenchDatabase db;
  Made() {
    db.firstDay = vt::ToSerial(2019, 1, 1);
    db.lastDay = vt::ToSerial(2023, 12, 31);
    db.path = dir.filePath(u"DezaZavo.mdb"_s);
    // A copy kept by an earlier run, when asked for (the file named by
    // VANTOREL_BENCH_DATABASE; made there when it does not exist yet). The
    // copy stands for this build's import: remove it when the import or the
    // generator changes.
    const QString kept = qEnvironmentVariable("VANTOREL_BENCH_DATABASE");
    if (!kept.isEmpty() && QFile::copy(kept, db.path)) return;
    Make(dir);
    if (!kept.isEmpty()) QFile::copy(db.path, kept);
  }
  void Make(const QTemporaryDir& dir) {
    const QString src = dir.filePath(u"src"_s), work = dir.filePath(u"work"_s);
    QDir().mkpath(work);
    QStringList files = VendorData(1).WriteDataSet(src, db.firstDay, db.lastDay).All();
    basImport::SortImportFiles(files);
    raceschema::CreateRaceDatabase(db.path, raceschema::kModeNormal);
    vt::Database target = vt::DBEngine::Workspaces(0).OpenDatabase(db.path, true);
    SilentImportView view;
    basImport::ImportDriver(target, work, 1, 1).ImportFiles(files, view);
    target.Close();
    QDir(src).removeRecursively();
  }
};

}  // namespace

const BenchDatabase& FiveYearDatabase() {
  static const std::unique_ptr<Made> made = std::make_unique<Made>();
  return made->db;
}

}  // namespace vtgen
