#pragma once
// SettingsSandbox: a test's own home for everything the program keeps per
// user. While it lives, HOME, TMPDIR and the XDG folders (the system-wide
// ones too: "etc-xdg", "usr-share") point into a fresh
// temporary folder and both settings stores live there, so that no test
// reads or writes the real user's files. The destructor puts everything back.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <utility>
#include <vector>

class SettingsSandbox {
 public:
  SettingsSandbox();
  ~SettingsSandbox();
  SettingsSandbox(const SettingsSandbox&) = delete;
  SettingsSandbox& operator=(const SettingsSandbox&) = delete;

  // A path inside the sandbox.
  QString Path(const QString& relative) const;
  // The store files of HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
  QString UserStore() const { return Path(QStringLiteral("config/Vantorel/registry")); }
  QString MachineStore() const { return Path(QStringLiteral("etc-xdg/Vantorel/registry")); }
  // Writes a file (folders created), e.g. a store written by hand.
  void WriteFile(const QString& relative, const QByteArray& bytes) const;

 private:
  QTemporaryDir dir_;
  std::vector<std::pair<const char*, std::pair<bool, QByteArray>>> saved_;
  void set(const char* name, const QString& value);
};
