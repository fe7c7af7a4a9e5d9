/*
 * Builds the benchmarks' database in a temporary folder, from a kept copy or else by unpacking the
 * texts and importing them. Made does all of it in its constructor and RealMonthsDatabase holds
 * the one instance in a static, so a failure is remembered too and not tried again. The path is
 * set once the file is complete, which is why callers can test it alone.
 */
#include "support/realbenchdatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "pubdata/publicimport.h"
#include "support/publicimportfixture.h"
#include "support/realmonths.h"

namespace vtgen {

namespace {

using namespace Qt::StringLiterals;

struct Made {
  QTemporaryDir dir;
  RealBenchDatabase db;
  Made() {
    db.firstDay = vt::ToSerial(2024, 2, 1);
    db.lastDay = vt::ToSerial(2024, 6, 30);
    const QString path = dir.filePath(u"DezaZavo.mdb"_s);
    // A copy kept by an earlier run, when asked for (made there when it
    // does not exist yet).
    const QString kept = qEnvironmentVariable("VANTOREL_REAL_BENCH_DATABASE");
    // QFile::copy fails when the kept file does not exist, and the database is then made below.
    if (!kept.isEmpty() && QFile::copy(kept, path)) {
      db.path = path;
      return;
    }
    db.missing = Make(path);
    if (!db.missing.isEmpty()) return;
    db.path = path;
    if (!kept.isEmpty()) QFile::copy(path, kept);
  }
  QString Make(const QString& path) {
    const QString texts = dir.filePath(u"texts"_s);
    QDir().mkpath(texts);
    if (QString why = testsupport::UnpackRealMonths(texts); !why.isEmpty()) return why;
    raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    vt::Database target = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
    SilentPublicProgress progress;
    {
      pubdata::PublicImporter importer(target, progress);
      importer.Import(pubdata::FindPublicFiles({texts}));
      if (importer.Summary().AnyRefused()) {
        target.Close();
        return u"the real months did not all go in: "_s + pubdata::SummaryLines(importer.Summary()).join(u"; "_s);
      }
    }
    // Closed here because the constructor may next copy the file to the kept path.
    target.Close();
    QDir(texts).removeRecursively();
    return {};
  }
};

}  // namespace

const RealBenchDatabase& RealMonthsDatabase() {
  static const std::unique_ptr<Made> made = std::make_unique<Made>();
  return made->db;
}

}  // namespace vtgen
