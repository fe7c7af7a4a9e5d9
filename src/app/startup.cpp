#include "app/startup.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPointer>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "analysis/analyzekeep.h"
#include "app/dailyupdate.h"
#include "app/datafolders.h"
#include "app/frmSplash.h"
#include "app/helpguide.h"
#include "app/mdiMain.h"
#include "app/menucommands.h"
#include "app/singleinstance.h"
#include "common/basAPI.h"
#include "common/basData.h"
#include "common/basModule.h"
#include "common/basRegistry.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "common/imagelists.h"
#include "common/installpaths.h"
#include "common/toolcommandline.h"
#include "data/frmContact.h"
#include "data/frmUpgrade.h"
#include "data/opendatabase.h"
#include "data/racertotals.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/dbversion.h"
#include "platform/ui.h"
#include "platform/vberror.h"
#include "prediction/TheoryIni.h"
#include "prediction/YosoSettings.h"
#include "prediction/learn/inforce.h"
#include "prediction/yosomode.h"
#include "pubdata/frmPublicDownload.h"
#include "raceday/dayrun.h"
#include "raceday/frmToday.h"
#include "raceday/schedulerunner.h"

namespace basModule {

namespace {

// The engine's user of the original workgroup file; the layer keeps it for
// those who read it.
const QString kDefaultUser = QStringLiteral("NrjiwmiiKzrnjbvm");

// The check of an installed copy (its tests start it with this variable
// set): once the main window is up, before the contact with the server, the
// program says what it opened on the standard output and ends at once.
constexpr char kReportStartedVariable[] = "VANTOREL_REPORT_STARTED";

[[noreturn]] void ReportStartedAndEnd(const QWidget* main) {
  vt::DoEvents();
  QTextStream out(stdout);
  out << "main-window: " << (main->isVisible() ? "shown" : "hidden") << " " << main->windowTitle() << '\n'
      << "help: " << (QFileInfo(HelpFile()).isFile() ? "found" : "missing") << " " << HelpFile() << '\n'
      << "database: " << basData::strDatabase << '\n'
      << "desktop-file: " << QGuiApplication::desktopFileName() << '\n'
      << Qt::flush;
  std::fflush(nullptr);
  std::_Exit(0);
}

const char kHelp[] =
    "usage: vantorel [THEORY]\n"
    "Starts Vantorel, the race database of kyotei, on the database of its settings\n"
    "(at first DezaZavo.mdb in ${XDG_DATA_HOME:-~/.local/share}/Vantorel/).\n"
    "  THEORY      the prediction-settings file to use (a name without \"/\" lies in\n"
    "              the data folder; \".ini\" is added when missing); default\n"
    "              Theory.ini in the data folder; a name that starts with \"-\"\n"
    "              is given as a path (\"./-name.ini\") or after \"--\", which ends\n"
    "              the options\n"
    "  --version   prints the version\n"
    "  -h, --help  prints this help\n"
    "Exit status: 0 the program ended normally, or another copy is already running\n"
    "(it is left as it is); 1 start-up failed (after its message); 2 an unknown\n"
    "option.\n";

[[noreturn]] void CommandLineError() {
  vt::Raise(vt::ErrFailure,
            QStringLiteral(
                "コマンド ラインで指定されている [予想のカスタマイズ] 設定ファイルを使用できません。\r\n"));
}

}  // namespace

void CheckJetVersion() {
  CheckJetVersion(vt::DBEngine::EngineVersionNumber(), vt::DBEngine::EngineVersionText());
}

void CheckJetVersion(int intVersion, const QString& strVersion) {
  if (intVersion >= vt::DBEngine::kMinimumEngineVersion) return;
  const QString strMinimum = vt::DBEngine::EngineVersionText(vt::DBEngine::kMinimumEngineVersion);
  vt::Raise(
      vt::ErrEngine,
      QStringLiteral("コンピューターにインストールされている 'SQLite' データベース エンジン (バージョン ") +
          strVersion + QStringLiteral(") は、\r\nVantorel が必要とするバージョン ") + strMinimum +
          QStringLiteral(" よりも古いバージョンです。\r\n'SQLite' をバージョン ") + strMinimum +
          QStringLiteral(" 以降に更新してください。"));
}

QString UnknownOption(const QStringList& args) {
  // The options QApplication takes for itself (Qt's documented ones), with
  // one or two leading dashes; those in the first list take the next word
  // as their value unless it is given after "=".
  static const QStringList withValue = {
      QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
      QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
      QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
      QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
      QStringLiteral("display"),         QStringLiteral("geometry"),
      QStringLiteral("style"),           QStringLiteral("stylesheet"),
      QStringLiteral("qmljsdebugger")};
  static const QStringList alone = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                    QStringLiteral("nograb"), QStringLiteral("dograb")};
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    if (a == u"--") break;  // the end of the options
    if (a.size() < 2 || !a.startsWith(u'-')) continue;
    const QString name = a.mid(a.startsWith(u"--") ? 2 : 1).section(u'=', 0, 0);
    if (alone.contains(name)) continue;
    if (withValue.contains(name)) {
      if (!a.contains(u'=')) ++i;
      continue;
    }
    return a;
  }
  return QString();
}

QString CommandLineText(const QStringList& args) {
  QStringList parts;
  for (const QString& a : args) {
    parts << (a.isEmpty() || a.contains(u' ') ? u'"' + a + u'"' : a);
  }
  return parts.join(u' ');
}

namespace {

// The settings file of `name` (empty: the default one); a file named on the
// command line (`given`) must exist.
void SetTheoryFile(const QString& name, bool given) {
  using basData::strFolderData;
  using basData::strTheoryFile;
  try {
    if (!name.isEmpty()) {
      strTheoryFile = name.contains(u'/') ? name : strFolderData + name;
      if (strTheoryFile.right(4).toLower() != u".ini") strTheoryFile += QStringLiteral(".ini");
    } else {
      strTheoryFile = strFolderData + QStringLiteral("Theory.ini");
    }
    if (!given) return;
    if (!QFileInfo(strTheoryFile).isFile()) CommandLineError();
  } catch (const vt::VbError&) {
    throw;
  } catch (...) {
    CommandLineError();
  }
}

}  // namespace

// The arguments come split already: the first one is the name as it stands,
// quotes and all.
QStringList OperandWords(QStringList args) {
  args.removeOne(QStringLiteral("--"));
  return args;
}

void ReadCommandLine(const QStringList& args) {
  SetTheoryFile(args.isEmpty() ? QString() : args.first(), !args.isEmpty());
}

void ReadCommandLine(const QString& strCommand) {
  const QString command = strCommand.trimmed();
  QString name;
  bool quoted = false;
  for (const QChar c : command) {
    if (c == u'"' || c == u'\'') {
      if (!name.isEmpty()) break;
      quoted = true;
    } else if (c == u' ' && !quoted) {
      break;
    } else {
      name += c;
    }
  }
  SetTheoryFile(name, !command.isEmpty());
}

void CleanTempHtml() {
  const QString folder = basAPI::GetTempFolder();
  const QString today = vt::CurrentDateTime().date().toString(QStringLiteral("yyyyMMdd"));
  const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
  for (const QFileInfo& f : files) {
    const QString name = f.fileName();
    if (name.size() != 17 || !name.endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive)) continue;
    if (name.mid(1, 8) == today) continue;
    QFile page(f.absoluteFilePath());
    if (!page.remove()) {
      vt::RaisePathFileAccess(f.absoluteFilePath(), page.errorString());
    }
  }
}

bool NeedUpgradeFromV2() {
  const qint64 machine = basRegistry::RegReadValue(basRegistry::HKEY_LOCAL_MACHINE, basRegistry::kAppKey,
                                                   QStringLiteral("Version"), 0)
                             .toInt64();
  const qint64 user = basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey,
                                                QStringLiteral("Version"), 0)
                          .toInt64();
  return machine >= 200 && machine <= 299 && user == 0;
}

void FollowDailyUpdate() {
  try {
    const QString program = dailyupdate::ImportProgram();
    if (!dailyupdate::IsEnabled() || dailyupdate::IsWrittenFor(program, basData::strDatabase)) return;
    const QString problems = dailyupdate::Enable(program, basData::strDatabase);
    if (!problems.isEmpty()) {
      frmMsgBox::ShowForm(dailyupdate::ProblemsText(true, problems), vbExclamation,
                          QStringLiteral("毎日自動で更新する"));
    }
  } catch (...) {
    ShowErrorMessage();
  }
}

QString HelpFile() { return helpguide::PagePath(QString::fromUtf16(helpguide::kIndexPage)); }

bool Startup(const QStringList& args) {
  std::unique_ptr<frmSplash> splash;
  QPointer<mdiMain> main;
  try {
    vt::SetBusyCursor();
    CheckJetVersion();

    splash = std::make_unique<frmSplash>();
    splash->show();
    vt::DoEvents();

    if (NeedUpgradeFromV2() && !frmUpgrade::Upgrade()) {
      // Reported in its window.
      vt::RestoreCursor();
      return false;
    }
    LoadRegistrySettings();
    ReadCommandLine(args);

    vt::DBEngine::SetSystemDB(basData::strFolderData + QStringLiteral("Security.mdw"));
    vt::DBEngine::SetDefaultUser(kDefaultUser);
    basAPI::EnableVisualStyles();
    MakeDataFolders(basData::strFolderData);
    // A new user starts on the two empty databases (those an installed copy
    // ships, else made here).
    ProvideNewDataFolder(installpaths::SharedFolder(), basData::strFolderData);
    CleanTempHtml();
    LoadTheoryIni();
    basData::RaceWorkspace = vt::DBEngine::Workspaces(0);

    OpenMainDatabaseOrAsk(splash.get());
    CheckSubDatabase();
    if (!OpenDatabase(basData::lngUseDatabase == 2 ? basData::strDatabaseSub : basData::strDatabase)) {
      // The upgrade reported its failure.
      vt::RestoreCursor();
      return false;
    }
    // The database's learned model. One that cannot be read is reported
    // once; the learned mode then predicts as the soft one until it is
    // fitted again.
    basYosoLearn::LoadModelReported();
    // The splash stays a moment on screen.
    QThread::msleep(1000);

    main = new mdiMain;
    main->show();
    splash.reset();
    vt::RestoreCursor();
    // After the splash: the learned method without a model says so.
    main->SelectYosoMode(std::nullopt);
    main->SelectYosoMode(prediction::DefaultMode());
    if (qEnvironmentVariableIsSet(kReportStartedVariable)) ReportStartedAndEnd(main.data());
    FollowDailyUpdate();

    StartupContact();
    // The data the server announces and the database lacks is offered.
    const bool offered = basData::intCheckServer == 1 && basMenu::DownloadDataCommand(false, false);
    // Else a database without races is offered the association's public
    // files, once start-up is over.
    if (!offered) {
      QTimer::singleShot(0, main.data(), [w = main.data()] { frmPublicDownload::OfferAtStart(w); });
    }
    // A database that holds today's races (by the program's clock) opens
    // the day's board.
    QTimer::singleShot(0, main.data(), [] { frmToday::OpenAtStart(); });
    return true;
  } catch (...) {
    ShowErrorMessage();
    splash.reset();
    // An open main window closes through its closing sequence.
    if (main) {
      main->close();
      delete main.data();
    }
    vt::RestoreCursor();
    return false;
  }
}

bool LoadQtTranslation(QTranslator& translator) {
  return translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool ReleaseSelectionForQuit() {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return true;
  if (clipboard->ownsSelection()) clipboard->clear(QClipboard::Selection);
  return !clipboard->ownsClipboard();
}

namespace {

// The main window's closing sequence has written and synced everything the
// program keeps (the prediction settings, the settings store, the database
// closed with its log folded in) and the window and its views are gone.
// What a normal return still does is the teardown of the libraries and of
// the window system's connection: Qt waits there for the desktop's services
// (input method, accessibility bus, name lookups still under way, its
// thread pools), which on a desktop has cost seconds with the window already
// gone.
// The process ends at once instead, its output flushed, unless it owns the
// clipboard: the desktop's clipboard manager takes a copy over only through
// that teardown. Text merely selected in a window (the X selection) goes
// with the program, as a selection does when its window closes: it is given
// up first, so that it costs the quit nothing.
void EndAtOnce(int code) {
  if (!basData::RaceDatabase.IsNothing()) return;  // not closed by the sequence
  if (!ReleaseSelectionForQuit()) return;
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace

int Main(int argc, char** argv) {
  {
    QStringList words;
    for (int i = 1; i < argc; ++i) words << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    if (toolcommandline::AnswerVersionOrHelp(words, QStringLiteral("vantorel"), QString::fromUtf8(kHelp),
                                             out)) {
      return 0;
    }
  }
  // Any word that starts with "-" and is not one of Qt's own options is not
  // a theory file but an option the program does not know (a theory file
  // whose name starts so is given as a path, "./-name.ini"). Said before
  // the single-copy test, so that it is said whether or not a copy runs.
  {
    QStringList words;
    for (int i = 1; i < argc; ++i) words << QString::fromLocal8Bit(argv[i]);
    if (const QString option = UnknownOption(words); !option.isEmpty()) {
      QTextStream err(stderr);
      err << "vantorel: unknown option " << option << '\n'
          << QString::fromUtf8(kHelp).section(u'\n', 0, 0) << '\n'
          << Qt::flush;
      return toolcommandline::kExitUsage;
    }
  }
  if (!AcquireInstanceLock()) return 0;

  QApplication app(argc, argv);
  // On X11 the windows' class ("vantorel", "Vantorel") takes this name,
  // and the desktop entry names it as its StartupWMClass.
  QApplication::setApplicationName(QStringLiteral("Vantorel"));
  // On Wayland the desktop shell matches the windows to the menu entry by
  // its file's name, their app id.
  QGuiApplication::setDesktopFileName(QStringLiteral("jp.vantorel.Vantorel"));
  // The splash, the dialogs and the message boxes carry the program's icon.
  QApplication::setWindowIcon(appimages::ProgramIcon());
  // The main window's closing ends the program; start-up may close its own
  // windows before there is one.
  QApplication::setQuitOnLastWindowClosed(false);
  // The dialogs that Qt draws itself (files, folders) speak Japanese too.
  QTranslator qtText;
  if (LoadQtTranslation(qtText)) QCoreApplication::installTranslator(&qtText);

  QStringList args = QCoreApplication::arguments();
  if (!args.isEmpty()) args.removeFirst();
  args = OperandWords(args);
  // The imports keep the analyses' rows of the runs they totalled.
  racertotals::SetAfterTotals(analyze::KeepAnalysesAfterTotals);
  // The board of today's races keeps itself up to date from the official
  // site, as the settings name it.
  // It predicts by the session the shell handed the board, and the shell
  // makes its session anew when the run puts another model file in force.
  frmToday::SetScheduleMaker([](double datDay, QObject* parent) {
    raceday::DayRunSettings settings = raceday::ProgramDayRunSettings();
    const QPointer<ChildForm> board(qobject_cast<ChildForm*>(parent));
    settings.session = [board] { return board ? board->PredictionSession() : nullptr; };
    settings.renewSession = [] {
      if (mdiMain* shell = mdiMain::Instance()) shell->RenewSession();
    };
    return new raceday::ScheduleRunner(basData::RaceDatabase, datDay, std::move(settings), parent);
  });
  if (!Startup(args)) return 1;
  QObject::connect(mdiMain::Instance(), &QObject::destroyed, &app, &QCoreApplication::quit);
  const int code = QApplication::exec();
  EndAtOnce(code);
  return code;
}

}  // namespace basModule
