#include "pubdata/importtool.h"

#include <QFileInfo>
#include <QTextStream>

#include "common/basModule.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/clsDBObject.h"
#include "data/dbupgrade.h"
#include "data/opendatabase.h"
#include "data/raceschema.h"
#include "platform/dbengine.h"
#include "platform/vberror.h"
#include "pubdata/publicimport.h"

using namespace Qt::StringLiterals;

namespace pubdata {

namespace {

// An option of the command line: its name, whether a value follows it, and
// what it sets. A new option is a new line here.
struct ToolOption {
  QString name;
  bool takesValue = false;
  void (*apply)(ImportToolArguments& args, const QString& value);
};

const std::vector<ToolOption>& Options() {
  static const std::vector<ToolOption> options = {
      {u"--db"_s, true, [](ImportToolArguments& a, const QString& v) { a.database = v; }},
      {u"--help"_s, false,
       [](ImportToolArguments& a, const QString&) { a.mode = ImportToolArguments::Mode::Help; }},
      {u"-h"_s, false,
       [](ImportToolArguments& a, const QString&) { a.mode = ImportToolArguments::Mode::Help; }},
  };
  return options;
}

const ToolOption* FindOption(const QString& name) {
  for (const ToolOption& o : Options()) {
    if (o.name == name) return &o;
  }
  return nullptr;
}

// The progress on the error stream: a line per step.
class StreamProgress final : public ImportProgress {
 public:
  explicit StreamProgress(QTextStream& err) : err_(err) {}
  void ShowProgress(const QString& strText, int intDone, int intTotal) override {
    err_ << u"["_s << (intDone + 1) << u'/' << intTotal << u"] "_s << strText << Qt::endl;
  }
  bool CancelRequested() override { return false; }

 private:
  QTextStream& err_;
};

// The database as the program opens it, without a window: made when
// missing, checked as the normal database, opened exclusively, its data and
// saved queries brought to this version.
vt::Database OpenImportDatabase(const QString& path) {
  if (!QFileInfo::exists(path)) raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
  basModule::CheckDatabaseFile(path, raceschema::kModeNormal);
  vt::Database db = basData::RaceWorkspace.OpenDatabase(path, true, false);
  try {
    if (dbupgrade::NeedsUpgrade(db)) dbupgrade::Upgrade(db, dbupgrade::StoredVersion(db));
    dbupgrade::AddMissingIndexes(db);
    clsDBObject(db).UpdateDBVersion();
  } catch (...) {
    db.Close();
    throw;
  }
  return db;
}

// A failure's text on one line.
QString OneLine(const QString& text) { return QString(text).replace(u"\r\n"_s, u" "_s).replace(u'\n', u' '); }

}  // namespace

ParsedImportArguments ParseImportArguments(const QStringList& arguments) {
  ParsedImportArguments parsed;
  QStringList seen;
  bool options = true;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    if (!options || !arg.startsWith(u'-')) {
      parsed.args.paths << arg;
      continue;
    }
    if (arg == u"--") {
      options = false;
      continue;
    }
    const qsizetype eq = arg.startsWith(u"--") ? arg.indexOf(u'=') : -1;
    const QString name = eq < 0 ? arg : arg.left(eq);
    const ToolOption* option = FindOption(name);
    if (option == nullptr) {
      parsed.error = u"unknown option "_s + name;
      return parsed;
    }
    if (seen.contains(option->name)) {
      parsed.error = option->name + u" given twice"_s;
      return parsed;
    }
    seen << option->name;
    QString value;
    if (option->takesValue) {
      if (eq >= 0) {
        value = arg.mid(eq + 1);
      } else if (i + 1 < arguments.size()) {
        value = arguments[++i];
      }
      if (value.isEmpty()) {
        parsed.error = option->name + u" needs a value"_s;
        return parsed;
      }
    } else if (eq >= 0) {
      parsed.error = option->name + u" takes no value"_s;
      return parsed;
    }
    option->apply(parsed.args, value);
  }
  if (parsed.args.mode == ImportToolArguments::Mode::Import && parsed.args.paths.isEmpty()) {
    parsed.error = u"no PATH given"_s;
  }
  return parsed;
}

QString ImportToolUsage() {
  return u"usage: vantorel-import [--db FILE] PATH...\n"
         u"Imports the racing association's public files (programs bYYMMDD.lzh, results\n"
         u"kYYMMDD.lzh, racer handbooks fanYYMM.lzh, or their unpacked .txt) into a race\n"
         u"database. A PATH that is a folder is searched with its subfolders.\n"
         u"  --db FILE   the race database (created empty when missing); by default the\n"
         u"              one the program opens (its settings, else DezaZavo.mdb in the\n"
         u"              data folder)\n"
         u"Exit status: 0 every file went in; 1 a file was refused (the others went in),\n"
         u"or the database could not be opened (in use, not a race database) or written;\n"
         u"2 a usage error.\n"_s;
}

int RunImportTool(const QStringList& arguments, QTextStream& out, QTextStream& err) {
  const ParsedImportArguments parsed = ParseImportArguments(arguments);
  if (!parsed.error.isEmpty()) {
    err << u"vantorel-import: "_s << parsed.error << u'\n' << ImportToolUsage() << Qt::flush;
    return kToolUsage;
  }
  const ImportToolArguments& args = parsed.args;
  if (args.mode == ImportToolArguments::Mode::Help) {
    out << ImportToolUsage() << Qt::flush;
    return kToolOk;
  }
  QString path = args.database;
  try {
    if (basData::RaceWorkspace.IsNothing()) basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
    if (path.isEmpty()) {
      basModule::LoadRegistrySettings();
      path = basData::strDatabase;
    }
    vt::Database db = OpenImportDatabase(path);
    StreamProgress progress(err);
    ImportSummary summary;
    try {
      PublicImporter importer(db, progress);
      const QStringList files = FindPublicFiles(args.paths);
      if (files.isEmpty())
        err << u"vantorel-import: no public files in "_s << args.paths.join(u", "_s) << Qt::endl;
      importer.Import(files);
      summary = importer.Summary();
    } catch (...) {
      db.Close();
      throw;
    }
    db.Close();
    for (const QString& line : SummaryLines(summary)) out << line << u'\n';
    out << Qt::flush;
    return summary.AnyRefused() ? kToolFailed : kToolOk;
  } catch (...) {
    // The database's path before a text that does not name it already.
    const QString text = OneLine(vt::CurrentError().Description());
    err << u"vantorel-import: "_s << (text.contains(path) ? QString() : path + u": "_s) << text << Qt::endl;
    return kToolFailed;
  }
}

}  // namespace pubdata
