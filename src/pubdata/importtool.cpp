/*
 * Runs the import of public files from the command line, without a window. ParseImportArguments
 * turns the arguments into settings through the table in Options and then checks which options go
 * together. RunImportTool checks the day range and the paths, opens the database, and either
 * imports the given paths or downloads files, final odds or both. Progress and errors go to the
 * error stream, the summary to the output stream, and the result is an exit status. A stop request
 * is one process-wide flag that the progress objects hand to the running job.
 */
#include "pubdata/importtool.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <atomic>
#include <cmath>
#include <optional>

#include "common/basModule.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "common/installpaths.h"
#include "common/toolcommandline.h"
#include "data/clsDBObject.h"
#include "data/dbupgrade.h"
#include "data/oddstables.h"
#include "data/opendatabase.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "pubdata/publicimport.h"

using namespace Qt::StringLiterals;

namespace pubdata {

namespace {

// An option of the command line: its name, how many values follow it, and
// what it sets (the usage error of a value not of its form, else empty). A
// new option is a new line here.
struct ToolOption {
  QString name;
  int values = 0;
  // A plain function pointer: the lambdas in Options capture nothing and keep what they read in
  // args alone.
  QString (*apply)(ImportToolArguments& args, const QStringList& values);
};

using Mode = ImportToolArguments::Mode;

// Set from a signal handler: a plain lock-free flag.
std::atomic<bool> g_stopRequested{false};
// A signal handler may only touch atomics that are lock-free, so the build must fail on a platform
// where this one is not.
static_assert(std::atomic<bool>::is_always_lock_free);

// The mode an option selects; another already selected is an error.
QString Select(ImportToolArguments& a, Mode mode) {
  // Called with the mode to set while a.mode still holds the earlier choice. The odds download is
  // tested first because it conflicts in either order, before or after --download or --update.
  if (a.mode == Mode::DownloadOdds ||
      (mode == Mode::DownloadOdds && (a.mode == Mode::Download || a.mode == Mode::Update)))
    return u"--download-odds excludes --download and --update"_s;
  if (a.mode == Mode::Download || a.mode == Mode::Update)
    return u"--download and --update exclude each other"_s;
  // Help, once asked for, stays: --help --update shows the help, and so does --update --help,
  // where the help option overwrites the mode directly.
  if (a.mode != Mode::Help) a.mode = mode;
  return {};
}

const std::vector<ToolOption>& Options() {
  // Built once and never changed, so the pointers FindOption returns into it stay valid.
  static const std::vector<ToolOption> options = {
      {u"--db"_s, 1,
       [](ImportToolArguments& a, const QStringList& v) {
         a.database = v[0];
         return QString();
       }},
      {u"--download"_s, 2,
       [](ImportToolArguments& a, const QStringList& v) {
         if (!vt::ParseIsoDay(v[0], &a.from) || !vt::ParseIsoDay(v[1], &a.to))
           return u"--download needs FROM and TO as YYYY-MM-DD"_s;
         // Equal days pass: FROM and TO both 2024-05-01 ask for that single day.
         if (a.from > a.to) return u"--download: FROM is after TO"_s;
         return Select(a, Mode::Download);
       }},
      {u"--update"_s, 0, [](ImportToolArguments& a, const QStringList&) { return Select(a, Mode::Update); }},
      {u"--download-odds"_s, 2,
       [](ImportToolArguments& a, const QStringList& v) {
         if (!vt::ParseIsoDay(v[0], &a.from) || !vt::ParseIsoDay(v[1], &a.to))
           return u"--download-odds needs FROM and TO as YYYY-MM-DD"_s;
         if (a.from > a.to) return u"--download-odds: FROM is after TO"_s;
         return Select(a, Mode::DownloadOdds);
       }},
      {u"--odds"_s, 0,
       [](ImportToolArguments& a, const QStringList&) {
         a.odds = true;
         return QString();
       }},
      {u"--odds-kinds"_s, 1,
       [](ImportToolArguments& a, const QStringList& v) {
         QString error;
         const std::optional<unsigned> kinds = odds::ParseBetKindList(v[0], &error);
         // The parser's own text says what is wrong with the list; the option's name is put before
         // it so that the user sees where it belongs.
         if (!kinds) return QString(u"--odds-kinds: "_s + error);
         a.oddsKinds = OddsKindsOf(*kinds);
         return QString();
       }},
      {u"--kinds"_s, 1,
       [](ImportToolArguments& a, const QStringList& v) {
         return ParseDownloadKinds(v[0], &a.kinds) ? QString()
                                                   : u"--kinds takes B, K and fan, comma-separated"_s;
       }},
      {u"--cache"_s, 1,
       [](ImportToolArguments& a, const QStringList& v) {
         a.cache = v[0];
         return QString();
       }},
      {u"--site"_s, 1,
       [](ImportToolArguments& a, const QStringList& v) {
         // A throwaway object, used only to learn whether the address can be applied.
         // RunImportTool repeats the replacement on the real settings, so a bad address ends as a
         // usage error before anything is opened.
         DownloadSettings check;
         if (!ReplaceSites(check, v[0])) return u"--site needs an http or https address"_s;
         a.site = v[0];
         return QString();
       }},
      {u"--interval"_s, 1,
       [](ImportToolArguments& a, const QStringList& v) {
         bool ok = false;
         const int ms = v[0].toInt(&ok);
         // 0 is a valid wait. Negative numbers are refused because RunImportTool takes over the
         // interval only from 0 up and otherwise keeps the one from the settings.
         if (!ok || ms < 0) return u"--interval needs milliseconds (0 or more)"_s;
         a.intervalMs = ms;
         return QString();
       }},
      {u"--help"_s, 0,
       [](ImportToolArguments& a, const QStringList&) {
         a.mode = Mode::Help;
         return QString();
       }},
      {u"-h"_s, 0,
       [](ImportToolArguments& a, const QStringList&) {
         a.mode = Mode::Help;
         return QString();
       }},
  };
  return options;
}

// The options that only a download takes.
const QStringList& DownloadOptions() {
  // ParseImportArguments goes through this list to refuse these options in a plain import. A new
  // option that only makes sense with a download has to be added here as well as in Options.
  static const QStringList names = {u"--kinds"_s,    u"--cache"_s, u"--site"_s,
                                    u"--interval"_s, u"--odds"_s,  u"--odds-kinds"_s};
  return names;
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
    // intDone counts the finished steps, and the line names the one now starting: 0 of 5 is
    // printed as [1/5].
    err_ << u"["_s << (intDone + 1) << u'/' << intTotal << u"] "_s << strText << Qt::endl;
  }
  // An interrupt (Ctrl+C) stops the import between two days, as the
  // dialog's 中止 does.
  bool CancelRequested() override { return g_stopRequested.load(); }

 private:
  QTextStream& err_;
};

// The download's progress on the error stream: a line per step.
class StreamDownloadProgress final : public DownloadProgress {
 public:
  explicit StreamDownloadProgress(QTextStream& err) : err_(err) {}
  void ShowDownload(const QString& strText, int intDone, int intTotal, int) override {
    // The cap matters when everything is done: 5 of 5 prints [5/5], not [6/5].
    err_ << u"["_s << std::min(intDone + 1, intTotal) << u'/' << intTotal << u"] "_s << strText << Qt::endl;
  }
  // An interrupt (Ctrl+C) stops the download as the dialog's 中止 does.
  bool CancelRequested() override { return g_stopRequested.load(); }

 private:
  QTextStream& err_;
};

// The database as the program opens it, without a window: made when
// missing, checked as the normal database, opened exclusively, its data and
// saved queries brought to this version.
vt::Database OpenImportDatabase(const QString& path) {
  // Creation comes before the check, so a new file passes through the same check and the same
  // upgrade steps as an old one.
  if (!QFileInfo::exists(path)) raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
  basModule::CheckDatabaseFile(path, raceschema::kModeNormal);
  vt::Database db = basData::RaceWorkspace.OpenDatabase(path, true, false);
  try {
    // Only the upgrade depends on the stored version; the missing indexes and the version update
    // are dealt with at each opening.
    if (dbupgrade::NeedsUpgrade(db)) dbupgrade::Upgrade(db, dbupgrade::StoredVersion(db));
    dbupgrade::AddMissingIndexes(db);
    clsDBObject(db).UpdateDBVersion();
  } catch (...) {
    // The caller gets no handle when this fails, so the database opened exclusively has to be
    // closed here before the error goes on.
    db.Close();
    throw;
  }
  return db;
}

// The paths the user gave, checked before anything is made: the database
// is a file or goes into a folder that exists; the cache is a folder or can
// be made as one. The failure's text names the path as given, else empty.
QString CheckPaths(const ImportToolArguments& args) {
  // Without --db there is nothing to check yet, since the path then comes from the settings that
  // RunImportTool loads later.
  if (!args.database.isEmpty()) {
    const QFileInfo db(args.database);
    if (db.isDir()) return args.database + u": フォルダーです。データベースのファイルを指定してください。"_s;
    // A missing file is fine as long as its folder exists, because OpenImportDatabase creates the
    // file but is not relied on for the folder.
    if (!db.exists() && !QFileInfo(db.absolutePath()).isDir()) {
      return args.database + u": フォルダー '"_s + QDir::toNativeSeparators(db.absolutePath()) +
             u"' がありません。"_s;
    }
  }
  if (!args.cache.isEmpty() &&
      (args.mode == Mode::Download || args.mode == Mode::Update || args.mode == Mode::DownloadOdds)) {
    // The nearest part of the path that exists must be a folder.
    QFileInfo at(args.cache);
    // Climbs from the given path to the first part that exists. With /a/b/c given and only /a
    // there, it goes to /a/b, then /a, and stops. The root and a path that is its own parent end
    // the loop too.
    while (!at.exists() && !at.isRoot() && at.absoluteFilePath() != at.absolutePath()) {
      at = QFileInfo(at.absolutePath());
    }
    if (at.exists() && !at.isDir()) {
      // Two different failures: the path given is itself a file, or a file stands where one of its
      // parent folders would have to be.
      if (at.absoluteFilePath() == QFileInfo(args.cache).absoluteFilePath()) {
        return args.cache + u": フォルダーではありません。"_s;
      }
      return args.cache + u": フォルダーを作成できません ('"_s +
             QDir::toNativeSeparators(at.absoluteFilePath()) + u"' はファイルです)。"_s;
    }
  }
  return {};
}

}  // namespace

// Only stores the flag, which a signal handler may do. The job ends when it next asks
// CancelRequested, not at once.
void RequestImportToolStop() { g_stopRequested.store(true); }

// The flag outlives a run and RunImportTool does not clear it, so a process that runs the tool
// again after a stop has to call this first.
void ResetImportToolStop() { g_stopRequested.store(false); }

// Reads the arguments from left to right and returns at the first error. Which options go together
// is checked after the loop, because they may come in any order and the mode is known only at the
// end. When an error is set, args may be half filled and must not be used.
ParsedImportArguments ParseImportArguments(const QStringList& arguments) {
  ParsedImportArguments parsed;
  QStringList seen;
  bool options = true;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    // Everything after a bare -- is a path, even when it begins with a dash. A single - is not a
    // path before that: it is looked up as an option and refused.
    if (!options || !arg.startsWith(u'-')) {
      parsed.args.paths << arg;
      continue;
    }
    if (arg == u"--") {
      options = false;
      continue;
    }
    // The value may be joined with = for long options only. The first = divides, so --db=a=b gives
    // the value a=b.
    const qsizetype eq = arg.startsWith(u"--") ? arg.indexOf(u'=') : -1;
    const QString name = eq < 0 ? arg : arg.left(eq);
    const ToolOption* option = FindOption(name);
    if (option == nullptr) {
      parsed.error = u"unknown option "_s + name;
      return parsed;
    }
    // Compared by the table's name, however the value was attached: --db=x and --db y together
    // count as given twice.
    if (seen.contains(option->name)) {
      parsed.error = option->name + u" given twice"_s;
      return parsed;
    }
    seen << option->name;
    QStringList values;
    if (eq >= 0) {
      if (option->values == 0) {
        parsed.error = option->name + u" takes no value"_s;
        return parsed;
      }
      // The joined value is the first one and further values come from the next arguments:
      // --download=2024-01-01 2024-01-31 fills both. The arguments are taken as they stand, so
      // --interval -5 reaches that option's own check of the range.
      values << arg.mid(eq + 1);
    }
    while (values.size() < option->values && i + 1 < arguments.size()) values << arguments[++i];
    // An empty value counts as missing, so --db= is refused like --db at the end of the line.
    if (values.size() < option->values || values.contains(QString())) {
      parsed.error =
          option->name + (option->values > 1 ? u" needs "_s + QString::number(option->values) + u" values"_s
                                             : u" needs a value"_s);
      return parsed;
    }
    const QString error = option->apply(parsed.args, values);
    if (!error.isEmpty()) {
      parsed.error = error;
      return parsed;
    }
  }
  const Mode mode = parsed.args.mode;
  // These modes take their files from the site, so a path is an error here. The chain reports the
  // first conflict only. --odds goes with --update alone, and --odds-kinds needs either the odds
  // download or --update with --odds.
  if (mode == Mode::Download || mode == Mode::Update || mode == Mode::DownloadOdds) {
    if (!parsed.args.paths.isEmpty()) {
      parsed.error = mode == Mode::DownloadOdds ? u"no PATH is taken with --download-odds"_s
                                                : u"no PATH is taken with --download or --update"_s;
    } else if (seen.contains(u"--odds"_s) && mode != Mode::Update) {
      parsed.error = u"--odds needs --update"_s;
    } else if (seen.contains(u"--odds-kinds"_s) && mode != Mode::DownloadOdds && !parsed.args.odds) {
      parsed.error = u"--odds-kinds needs --download-odds or --update --odds"_s;
    } else if (seen.contains(u"--kinds"_s) && mode == Mode::DownloadOdds) {
      parsed.error = u"--kinds is not taken with --download-odds (see --odds-kinds)"_s;
    }
    return parsed;
  }
  // Help mode passes this check and the next one, so --help works with a download option beside it
  // and without a path.
  if (mode == Mode::Import) {
    for (const QString& name : DownloadOptions()) {
      if (seen.contains(name)) {
        parsed.error = name == u"--odds"_s ? u"--odds needs --update"_s
                       : name == u"--odds-kinds"_s
                           ? u"--odds-kinds needs --download-odds or --update --odds"_s
                           : name + u" needs --download or --update"_s;
        return parsed;
      }
    }
  }
  if (mode == Mode::Import && parsed.args.paths.isEmpty()) {
    parsed.error = u"no PATH given"_s;
  }
  return parsed;
}

// Printed on the output stream for help and on the error stream after a usage error. The text is
// fixed: a change in Options, in the rules of ParseImportArguments or in the exit statuses has to
// be made here by hand too.
QString ImportToolUsage() {
  return u"usage: vantorel-import [--db FILE] PATH...\n"
         u"       vantorel-import [--db FILE] --download FROM TO [--kinds B,K,fan] [--cache DIR]\n"
         u"                       [--site URL] [--interval MS]\n"
         u"       vantorel-import [--db FILE] --update [--kinds B,K,fan] [--cache DIR] [--site URL]\n"
         u"                       [--interval MS] [--odds [--odds-kinds LIST]]\n"
         u"       vantorel-import [--db FILE] --download-odds FROM TO [--odds-kinds LIST]\n"
         u"                       [--cache DIR] [--site URL] [--interval MS]\n"
         u"Imports the racing association's public files (programs bYYMMDD.lzh, results\n"
         u"kYYMMDD.lzh, racer handbooks fanYYMM.lzh, or their unpacked .txt) into a race\n"
         u"database. A PATH that is a folder is searched with its subfolders.\n"
         u"  --db FILE        the race database (created empty when missing); by default\n"
         u"                   the one the program opens (its settings, else DezaZavo.mdb\n"
         u"                   in the data folder)\n"
         u"  --download FROM TO  downloads the files of the days FROM..TO (YYYY-MM-DD, from\n"
         u"                   2005-01-01 to today) from the association's sites and imports\n"
         u"                   them as they come\n"
         u"  --update         the same from the day after the newest complete day held\n"
         u"                   through today (the last 30 days when none is held)\n"
         u"  --kinds LIST     what to download: B programs, K results, fan handbooks\n"
         u"                   (default B,K,fan)\n"
         u"  --cache DIR      where the archives are kept (default: Public/ in the data\n"
         u"                   folder); a file kept whole is not fetched again\n"
         u"  --download-odds FROM TO  stores the final odds of the races of the days\n"
         u"                   FROM..TO whose results are held, from the official race site\n"
         u"  --odds           with --update: then the final odds of its days\n"
         u"  --odds-kinds LIST  the kinds of final odds: 3連単, 3連複, 2連単, 2連複, 拡連複,\n"
         u"                   単勝, 複勝, separated by , or 、 (default all seven; 3連単\n"
         u"                   alone is one page a race)\n"
         u"  --site URL       the scheme, host and port of the sites (a mirror)\n"
         u"  --interval MS    the wait between two requests (default: the settings', 2000)\n"
         u"  --version        prints the version\n"
         u"  -h, --help       prints this help\n"
         u"Exit status: 0 every file went in; 1 a file was refused (the others went in),\n"
         u"an import or a download was stopped, a download refused, or the database\n"
         u"could not be opened (in use, not a race database) or written; 2 a usage\n"
         u"error. A day the site has no file for, or odds not final yet, is listed and\n"
         u"is no failure. An interrupt (Ctrl+C) stops an import between two days, or a\n"
         u"download, as its dialog's stop button does: what was stored stays, the\n"
         u"summary is printed and the status is 1.\n"_s;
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
  if (args.mode == Mode::Download || args.mode == Mode::DownloadOdds) {
    // The days never asked for are told; a range with none left is a
    // usage error. The odds are those of the races of the public files'
    // days: the same days for both.
    const QString option = args.mode == Mode::Download ? u"--download"_s : u"--download-odds"_s;
    DateRange left;
    for (const QString& line : RangeCutLines(args.from, args.to, vt::Today(), &left))
      err << u"vantorel-import: "_s << line << Qt::endl;
    // FROM after TO is how an empty remainder shows. left serves this test only; the run below is
    // given the range as the user typed it.
    if (left.from > left.to) {
      err << u"vantorel-import: "_s << option << u": no day of the range has public files (from "_s
          << vt::FormatDate(FirstPublicDay(), u"yyyy-mm-dd"_s) << u" through today, "_s
          << vt::FormatDate(vt::Today(), u"yyyy-mm-dd"_s) << u")\n"_s << ImportToolUsage() << Qt::flush;
      return kToolUsage;
    }
  }
  // Checked before the engine starts and before any file is made. A bad path gives the failure
  // status, without the usage text that a usage error prints.
  if (const QString bad = CheckPaths(args); !bad.isEmpty()) {
    err << u"vantorel-import: "_s << bad << Qt::endl;
    return kToolFailed;
  }
  QString path = args.database;
  try {
    // The workspace is a global shared with the rest of the program, so one that already exists is
    // kept.
    if (basData::RaceWorkspace.IsNothing()) basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
    if (path.isEmpty()) {
      // Has to run first, as the next lines use the database path and the data folder from the
      // settings. The two empty databases are then provided before OpenImportDatabase, which would
      // otherwise create the missing file itself.
      basModule::LoadRegistrySettings();
      path = basData::strDatabase;
      // A data folder without a database yet receives the two empty ones,
      // as the program's first start gives them.
      basModule::ProvideNewDataFolder(installpaths::SharedFolder(), basData::strFolderData);
    }
    vt::Database db = OpenImportDatabase(path);
    if (args.mode == Mode::Download || args.mode == Mode::Update || args.mode == Mode::DownloadOdds) {
      // Collected while the database is open and printed only after it is closed. If something
      // fails in between, no summary is printed, only the error.
      QStringList lines;
      bool refused = false;
      try {
        DownloadSettings settings = ReadDownloadSettings();
        // What the command line gives goes over the stored settings, for this run only.
        if (!args.site.isEmpty()) ReplaceSites(settings, args.site);
        if (args.intervalMs >= 0) settings.intervalMs = args.intervalMs;
        // With --db the settings were not loaded above, so the data folder can still be unknown
        // when the default cache folder is wanted.
        if (args.cache.isEmpty() && basData::strFolderData.isEmpty()) basModule::LoadRegistrySettings();
        const QString cache = args.cache.isEmpty() ? DefaultCacheFolder() : args.cache;
        StreamDownloadProgress progress(err);
        DateRange range{args.from, args.to};
        if (args.mode != Mode::DownloadOdds) {
          // Worked out from what the database holds, so it has to be taken before the download
          // adds days to it.
          if (args.mode == Mode::Update) range = UpdateRange(db, vt::Today());
          PublicDownloader download(db, settings, cache, progress);
          download.Run(range.from, range.to, args.kinds);
          lines = DownloadSummaryLines(download.Summary(), download.Imported());
          refused = AnyRefused(download.Summary(), download.Imported());
        }
        // The odds come after the files because they are stored for races whose results are held,
        // and the files just imported may have brought those results. With --update, their range
        // is derived from the range of the files.
        if (args.mode == Mode::DownloadOdds || args.odds) {
          if (args.mode == Mode::Update) range = OddsUpdateRange(range, vt::Today());
          // How much is asked, before the first request.
          err << u"vantorel-import: "_s
              << OddsPlanText(PlanOddsDownload(db, range.from, range.to, args.oddsKinds, vt::Today()),
                              settings.intervalMs)
              << Qt::endl;
          OddsDownloader odds(db, settings, cache, progress);
          odds.Run(range.from, range.to, args.oddsKinds);
          lines << OddsSummaryLines(odds.Summary());
          // Joined with the earlier result, so odds that went well do not hide a file refused
          // before them.
          refused = refused || odds.Summary().AnyRefused();
        }
      } catch (...) {
        // Closed here, then passed on to the outer handler, which prints the text and gives the
        // failure status.
        db.Close();
        throw;
      }
      db.Close();
      for (const QString& line : lines) out << line << u'\n';
      out << Qt::flush;
      return refused ? kToolFailed : kToolOk;
    }
    StreamProgress progress(err);
    // Declared outside the try block because the importer ends with it, while the summary is
    // needed after the database is closed.
    ImportSummary summary;
    try {
      PublicImporter importer(db, progress);
      const QStringList files = FindPublicFiles(args.paths);
      // Finding nothing is told but does not end the run: the import gets the empty list, and its
      // summary decides the status.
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
    return summary.AnyRefused() || summary.cancelled ? kToolFailed : kToolOk;
  } catch (...) {
    // The database's path before a text that names no path given.
    const QString text = toolcommandline::OneLine(vt::CurrentError().Description());
    // The database's path is put in front only when the text names neither it nor the cache folder
    // given. If the settings fail to load, path is still empty; contains is then true and no lone
    // colon is printed.
    const bool named = text.contains(path) || (!args.cache.isEmpty() && text.contains(args.cache));
    err << u"vantorel-import: "_s << (named ? QString() : path + u": "_s) << text << Qt::endl;
    return kToolFailed;
  }
}

}  // namespace pubdata
