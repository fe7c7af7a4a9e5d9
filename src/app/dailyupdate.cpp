#include "app/dailyupdate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>

#include "platform/atomicfile.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace dailyupdate {

namespace {

QString g_unitFolder;
CommandRunner g_runner;

CommandResult RunProcess(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(program, args);
  CommandResult r;
  if (!p.waitForStarted(10000)) {
    r.output = p.errorString();
    return r;
  }
  r.started = true;
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished();
  }
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.output = QString::fromLocal8Bit(p.readAll()).trimmed();
  return r;
}

// One word of a unit's command line: quoted, with systemd's specifiers (%)
// and variables ($) taken as they stand.
QString UnitWord(const QString& strWord) {
  QString w = strWord;
  w.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s).replace(u'%', u"%%"_s).replace(u'$', u"$$"_s);
  return u'"' + w + u'"';
}

QString UnitPath(const char16_t* name) { return UnitFolder() + QString::fromUtf16(name); }

// The service's command up to its options: the import on the database.
QString ExecStart(const QString& strProgram, const QString& strDatabase) {
  return u"ExecStart="_s + UnitWord(strProgram) + u" --db "_s + UnitWord(strDatabase);
}

// What the systemctl steps gave: what went wrong (empty when nothing), and
// whether systemctl could not be run at all.
struct Steps {
  QStringList problems;
  bool missing = false;
};

// Runs the systemctl steps in order, all of them unless systemctl cannot be
// run.
void Systemctl(const QList<QStringList>& steps, Steps& done) {
  const CommandRunner run = g_runner ? g_runner : CommandRunner(RunProcess);
  QStringList& problems = done.problems;
  for (const QStringList& step : steps) {
    const QStringList args = QStringList{u"--user"_s} + step;
    const CommandResult r = run(u"systemctl"_s, args);
    const QString command = u"systemctl "_s + args.join(u' ');
    if (!r.started) {
      problems << command + u"\r\nsystemctl を実行できません。"_s +
                      (r.output.isEmpty() ? QString() : u" ("_s + r.output + u')');
      done.missing = true;
      return;
    }
    if (r.exitCode != 0) {
      problems << command + u"\r\n終了コード %1"_s.arg(r.exitCode) +
                      (r.output.isEmpty() ? QString() : u": "_s + r.output);
    }
  }
}

}  // namespace

QString UnitFolder() {
  if (!g_unitFolder.isEmpty()) return g_unitFolder.endsWith(u'/') ? g_unitFolder : g_unitFolder + u'/';
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/systemd/user/"_s;
}

void SetUnitFolder(const QString& strFolder) { g_unitFolder = strFolder; }

void SetCommandRunner(CommandRunner runner) { g_runner = std::move(runner); }

QString ImportProgram() { return QCoreApplication::applicationDirPath() + u"/vantorel-import"_s; }

bool IsEnabled() { return QFileInfo(UnitPath(kTimerName)).isFile(); }

bool IsWrittenFor(const QString& strProgram, const QString& strDatabase) {
  QFile f(UnitPath(kServiceName));
  if (!f.open(QIODevice::ReadOnly)) return false;
  // The program and the database are what matter: the rest of the line
  // (options added by hand) and the other lines stay as they are.
  const QString start = ExecStart(strProgram, strDatabase) + u' ';
  const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
  return std::any_of(lines.begin(), lines.end(),
                     [&](const QString& l) { return QString(l + u' ').startsWith(start); });
}

QString ServiceText(const QString& strProgram, const QString& strDatabase) {
  return u"[Unit]\n"
         u"Description=Vantorel: the day's public race files into the race database\n"
         u"Documentation=man:vantorel-import(1)\n"
         u"\n"
         u"[Service]\n"
         u"Type=oneshot\n"_s +
         ExecStart(strProgram, strDatabase) + u" --update\n"_s;
}

QString TimerText() {
  return u"[Unit]\n"
         u"Description=Vantorel: the daily update after the day's last races\n"
         u"\n"
         u"[Timer]\n"
         u"OnCalendar=*-*-* 22:30:00\n"
         u"Persistent=true\n"
         u"Unit=vantorel-update.service\n"
         u"\n"
         u"[Install]\n"
         u"WantedBy=timers.target\n"_s;
}

QString Enable(const QString& strProgram, const QString& strDatabase) {
  if (!QDir().mkpath(UnitFolder())) vt::RaisePathFileAccess(UnitFolder());
  vt::WriteFileAtomically(UnitPath(kServiceName), ServiceText(strProgram, strDatabase).toUtf8());
  vt::WriteFileAtomically(UnitPath(kTimerName), TimerText().toUtf8());
  Steps done;
  Systemctl({{u"daemon-reload"_s}, {u"enable"_s, u"--now"_s, QString::fromUtf16(kTimerName)}}, done);
  return done.problems.join(u"\r\n"_s);
}

QString ProblemsText(bool blnEnabling, const QString& strProblems) {
  return (blnEnabling ? u"毎日の自動更新のファイルを書き込みましたが、タイマーを有効にできませんでした。"_s
                      : u"毎日の自動更新のファイルを削除しましたが、タイマーを止められませんでした。"_s) +
         u"\r\n"_s + UnitFolder() + u"\r\n\r\n"_s + strProblems;
}

QString Disable() {
  // Stopped while systemd still knows it; the files go whatever it answers.
  Steps done;
  Systemctl({{u"disable"_s, u"--now"_s, QString::fromUtf16(kTimerName)}}, done);
  for (const char16_t* name : {kTimerName, kServiceName}) {
    QFile f(UnitPath(name));
    if (f.exists() && !f.remove()) vt::RaisePathFileAccess(f.fileName(), f.errorString());
  }
  // Nothing more to ask when systemctl is not there at all.
  if (!done.missing) Systemctl({{u"daemon-reload"_s}}, done);
  return done.problems.join(u"\r\n"_s);
}

}  // namespace dailyupdate
