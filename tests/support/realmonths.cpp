/*
 * Reads tar.xz archives of race texts with libarchive and writes the wanted members into a folder.
 * UnpackArchive does the work for both the five and the nine months; it gives an empty string for
 * success and a reason otherwise, which the callers pass on unchanged. Files written before a
 * failure stay in the folder.
 */
#include "support/realmonths.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <memory>

#include "support/testpaths.h"

using namespace Qt::StringLiterals;

namespace testsupport {

QString RealMonthsArchive() {
  return QDir::cleanPath(TestSourcePath(u"../../shared/public-data/real/real-2024-02-06.tar.xz"_s));
}

namespace {

QString UnpackArchive(const QString& path, const QString& folder, const QStringList& names) {
  if (!QFile::exists(path)) {
    return u"the real months are not beside the checkout ("_s + path +
           u"): they are not part of the project"_s;
  }
  // The deleter frees the archive on every early return below.
  std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), archive_read_free);
  archive_read_support_filter_xz(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 1 << 16) != ARCHIVE_OK) {
    return u"cannot open "_s + path + u": "_s + QString::fromLocal8Bit(archive_error_string(a.get()));
  }
  // The whole member name must match, so B240201.TXT is taken while the same file under a folder
  // in the archive is passed over.
  static const QRegularExpression kName(u"^[BK]\\d{6}\\.TXT$"_s);
  qsizetype found = 0;
  archive_entry* entry = nullptr;
  int status = ARCHIVE_OK;
  // The count is tested before the next header is read: once every requested name is found, the
  // rest of the archive is not decompressed.
  while ((names.isEmpty() || found < names.size()) &&
         (status = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
    const QString name = QString::fromUtf8(archive_entry_pathname(entry));
    if (archive_entry_filetype(entry) != AE_IFREG || !kName.match(name).hasMatch()) continue;
    if (!names.isEmpty() && !names.contains(name)) continue;
    QByteArray bytes;
    char buffer[1 << 16];
    la_ssize_t n = 0;
    while ((n = archive_read_data(a.get(), buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    // A negative count is a read error and zero is the end of the member, so a broken member is
    // reported before its file is created.
    if (n < 0) return name + u": "_s + QString::fromLocal8Bit(archive_error_string(a.get()));
    QFile out(folder + u'/' + name);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return u"cannot write "_s + name;
    ++found;
  }
  if (!names.isEmpty())
    return found == names.size() ? QString() : u"the archive lacks "_s + names.join(u", "_s);
  // Without a list of names, success means having reached the end of the archive; any other status
  // that stopped the loop, a warning included, is returned as the error.
  if (status != ARCHIVE_EOF) return QString::fromLocal8Bit(archive_error_string(a.get()));
  return {};
}

}  // namespace

QString UnpackRealMonths(const QString& folder, const QStringList& names) {
  return UnpackArchive(RealMonthsArchive(), folder, names);
}

QStringList NineRealMonthsArchives() {
  QStringList paths;
  for (const QString& name :
       {u"real-2024-01.tar.xz"_s, u"real-2024-02-06.tar.xz"_s, u"real-2024-07-09.tar.xz"_s})
    paths << QDir::cleanPath(TestSourcePath(u"../../shared/public-data/real/"_s + name));
  return paths;
}

QString UnpackNineRealMonths(const QString& folder) {
  // Stops at the first archive that fails, leaving the texts of the earlier ones in the folder.
  for (const QString& path : NineRealMonthsArchives()) {
    if (const QString why = UnpackArchive(path, folder, {}); !why.isEmpty()) return why;
  }
  return {};
}

}  // namespace testsupport
