/*
 * Redirects the environment and the settings stores into a temporary folder for the object's
 * lifetime. Each variable goes through set, which saves its old state in saved_ before overwriting
 * it, and the destructor replays that list. The stores are pointed away from the folder first.
 */
#include "support/settings_sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "common/basRegistry.h"

SettingsSandbox::SettingsSandbox() {
  if (!dir_.isValid()) throw std::runtime_error("no temporary folder for the settings sandbox");
  for (const char* sub : {"home", "config", "data", "cache", "tmp", "etc-xdg", "usr-share"}) {
    QDir(dir_.path()).mkpath(QString::fromLatin1(sub));
  }
  set("HOME", Path(QStringLiteral("home")));
  set("XDG_CONFIG_HOME", Path(QStringLiteral("config")));
  set("XDG_CONFIG_DIRS", Path(QStringLiteral("etc-xdg")));
  set("XDG_DATA_HOME", Path(QStringLiteral("data")));
  set("XDG_DATA_DIRS", Path(QStringLiteral("usr-share")));
  set("XDG_CACHE_HOME", Path(QStringLiteral("cache")));
  set("TMPDIR", Path(QStringLiteral("tmp")));
  basRegistry::SetStoreLocations(UserStore(), MachineStore());
}

SettingsSandbox::~SettingsSandbox() {
  basRegistry::SetStoreLocations(QString(), QString());
  // The order of restoring does not matter because the constructor sets each name once.
  for (const auto& [name, value] : saved_) {
    if (value.first) {
      qputenv(name, value.second);
    } else {
      qunsetenv(name);
    }
  }
}

// The name's pointer is kept, not its text, so it must outlive the sandbox, as the string literals
// passed here do.
void SettingsSandbox::set(const char* name, const QString& value) {
  // Whether the variable existed is saved beside its value, so that one that was unset is removed
  // again and not left empty.
  saved_.push_back({name, {qEnvironmentVariableIsSet(name), qgetenv(name)}});
  qputenv(name, QFile::encodeName(value));
}

QString SettingsSandbox::Path(const QString& relative) const { return dir_.filePath(relative); }

void SettingsSandbox::WriteFile(const QString& relative, const QByteArray& bytes) const {
  const QString path = Path(relative);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    throw std::runtime_error("cannot write a sandbox file");
  }
}
