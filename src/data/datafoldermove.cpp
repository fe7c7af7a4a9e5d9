#include "data/datafoldermove.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "common/basAPI.h"
#include "common/basModule.h"
#include "common/globals.h"
#include "platform/atomicfile.h"
#include "platform/vberror.h"

namespace datafoldermove {

namespace {

// Whether two files hold the same bytes.
bool SameContents(const QString& a, const QString& b) {
  QFile fa(a), fb(b);
  if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly)) return false;
  if (fa.size() != fb.size()) return false;
  constexpr qint64 kChunk = 1 << 20;
  while (!fa.atEnd()) {
    const QByteArray ca = fa.read(kChunk);
    const QByteArray cb = fb.read(kChunk);
    if (ca.isEmpty() && fa.error() != QFileDevice::NoError) return false;
    if (ca != cb) return false;
  }
  return fb.atEnd();
}

bool SyncToDisk(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  return ::fsync(f.handle()) == 0;
}

// Moves one file into `strNewFolder` (see the header).
void MoveFile(const QFileInfo& src, const QString& strNewFolder, QStringList* kept) {
  const QString source = src.absoluteFilePath();
  const QString target = strNewFolder + src.fileName();
  // The new folder is the old one under another name (a link): the file is
  // where it belongs already, and removing the "original" would lose it.
  if (vt::IsSameFile(source, target)) return;
  const QFileInfo dst(target);
  if (dst.exists() && dst.lastModified() > src.lastModified()) {
    if (kept != nullptr) kept->append(source);
    return;
  }
  const QString work = strNewFolder + u'.' + src.fileName() + QStringLiteral(".moving");
  QFile::remove(work);
  QFile in(source);
  if (!in.copy(work)) {
    QFile::remove(work);
    vt::RaisePathFileAccess(source, in.errorString());
  }
  {
    QFile out(work);
    // The copy keeps the original's time, as a file copy of the system does.
    if (out.open(QIODevice::ReadWrite))
      out.setFileTime(src.lastModified(), QFileDevice::FileModificationTime);
  }
  if (!SyncToDisk(work) || !SameContents(source, work)) {
    QFile::remove(work);
    vt::RaisePathFileAccess(target, QStringLiteral("コピーしたファイルの内容が元のファイルと一致しません。"));
  }
  if (std::rename(QFile::encodeName(work).constData(), QFile::encodeName(target).constData()) != 0) {
    QFile::remove(work);
    vt::RaisePathFileAccess(target, QStringLiteral("ファイルを置き換えることができません。"));
  }
  // A read-only original loses its mark so that it can go.
  if (!(src.permissions() & QFileDevice::WriteOwner)) {
    QFile::setPermissions(source, src.permissions() | QFileDevice::WriteOwner);
  }
  QFile old(source);
  if (!old.remove()) vt::RaisePathFileAccess(source, old.errorString());
}

void MoveSubFolder(const QString& strOld, const QString& strNew, const QString& strSub,
                   const ShowFileFn& showFile, QStringList* kept) {
  const QString oldFolder = strOld + strSub;
  const QString newFolder = strNew + strSub;
  if (strSub.isEmpty()) {
    // The workgroup file may be missing; whatever happens to it is no failure.
    const QFileInfo mdw(oldFolder + QStringLiteral("Security.mdw"));
    if (mdw.isFile()) {
      try {
        MoveFile(mdw, newFolder, kept);
      } catch (const vt::VbError&) {
      }
    }
  }
  if (!QFileInfo(newFolder).isDir() && !QDir().mkpath(newFolder)) {
    vt::RaisePathFileAccess(newFolder);
  }
  const QFileInfoList files = QDir(oldFolder).entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::NoSort);
  for (const QFileInfo& f : files) {
    if (showFile) showFile(QStringLiteral(":  ") + f.fileName());
    MoveFile(f, newFolder, kept);
  }
  if (showFile) showFile(QStringLiteral(":  "));
}

}  // namespace

QString OldDataFolder() { return basAPI::GetCommonAppDataFolder() + QStringLiteral("Vantorel/"); }

void MoveDataFolder(const QString& strOld, const QString& strNew, const ShowFileFn& showFile,
                    QStringList* kept) {
  const QString subs[] = {QStringLiteral("Download/"), QStringLiteral("Image/"), QString()};
  for (const QString& sub : subs) MoveSubFolder(strOld, strNew, sub, showFile, kept);
  // Only empty folders go; a folder that still holds anything stays.
  for (const QString& sub : subs) {
    const QString folder = strOld + sub;
    if (QFileInfo(folder).isDir()) QDir().rmdir(folder);
  }
}

void UpdateSettings(const QString& strOld, const QString& strNew) {
  using namespace basData;
  basModule::LoadRegistrySettings();
  if (strFolderData == strOld) strFolderData = strNew;
  const auto follow = [&](QString& setting, const QString& name) {
    if (setting == strOld + name) setting = strNew + name;
  };
  follow(strDatabase, QStringLiteral("DezaZavo.mdb"));
  follow(strDatabaseSub, QStringLiteral("DezaZavoSub.mdb"));
  follow(strPhotoFolder, QStringLiteral("Image/"));
  strFolderDownload = strFolderData + QStringLiteral("Download/");
  intCheckServer = 1;
  intBetLogin = 0;
  basModule::SaveRegistrySettings();
}

}  // namespace datafoldermove
