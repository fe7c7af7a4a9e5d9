/*
 * Reads, copies and replaces whole files so that the target changes only when the new content is
 * complete. The writes go through QSaveFile, whose commit renames the temporary file over the
 * target; before that, a failure leaves the old content. Failures end in FailWrite, which raises
 * and does not return, while ReadWholeFile reports by its result.
 */
#include "platform/atomicfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/vberror.h"

namespace vt {

namespace {
qint64 g_failAfter = -1;
}

void SetAtomicWriteFailAfterForTest(qint64 bytes) { g_failAfter = bytes; }

bool ReadWholeFile(const QString& path, QByteArray* bytes) {
  bytes->clear();
  QFile f(path);
  if (!f.exists()) return true;
  if (!f.open(QIODevice::ReadOnly)) return false;
  *bytes = f.readAll();
  // readAll returns what it got even when it fails partway, so the error is checked and a partial
  // result dropped.
  if (f.error() != QFileDevice::NoError) {
    bytes->clear();
    return false;
  }
  return true;
}

void CopyFileAtomically(const QString& from, const QString& to) {
  QByteArray bytes;
  // ReadWholeFile takes a missing file as success, so without the isFile test a missing source
  // would be copied as an empty file.
  if (!QFileInfo(from).isFile() || !ReadWholeFile(from, &bytes)) {
    Raise(ErrFailure, u'\'' + from + QStringLiteral("' を読み込めません。"));
  }
  WriteFileAtomically(to, bytes);
}

bool IsSameFile(const QString& a, const QString& b) {
  const QFileInfo fa(a), fb(b);
  // Canonical paths of missing files are empty and would compare as equal, hence both exists()
  // tests.
  return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

namespace {

[[noreturn]] void FailWrite(const QString& path, const QString& failureText, const QString& cause) {
  const QString head =
      failureText.isEmpty() ? u'\'' + path + QStringLiteral("' の書き込みに失敗しました。") : failureText;
  Raise(ErrFailure, head + QStringLiteral("\r\n") + cause);
}

}  // namespace

QString WriteFailureCause(const QFileDevice& file) {
  const QString cause = file.errorString();
  // This is the text Qt gives when no error was recorded, compared in its translated form.
  if (cause == QCoreApplication::translate("QIODevice", "Unknown error")) {
    return QStringLiteral("ディスクに空き領域がありません。");
  }
  return cause;
}

void CheckWritableAtomically(const QString& path, const QString& failureText) {
  QSaveFile f(path);
  f.setDirectWriteFallback(false);
  if (!f.open(QIODevice::WriteOnly)) FailWrite(path, failureText, f.errorString());
  f.cancelWriting();
}

void WriteFileAtomically(const QString& path, const QByteArray& bytes, const QString& failureText) {
  auto fail = [&](const QString& cause) { FailWrite(path, failureText, cause); };
  // A settings file that the program rewrites loses its read-only mark first.
  QFileInfo fi(path);
  if (fi.exists() && !(fi.permissions() & QFileDevice::WriteOwner)) {
    QFile::setPermissions(path, fi.permissions() | QFileDevice::WriteOwner);
  }
  QSaveFile f(path);
  // Without the fallback, open fails where no temporary file can be made, instead of writing
  // straight into the target.
  f.setDirectWriteFallback(false);
  if (!f.open(QIODevice::WriteOnly)) fail(f.errorString());
  if (g_failAfter >= 0 && g_failAfter < bytes.size()) {
    f.write(bytes.constData(), g_failAfter);
    f.cancelWriting();
    fail(QStringLiteral("ディスクに空き領域がありません。"));
  }
  if (f.write(bytes) != bytes.size()) {
    const QString err = WriteFailureCause(f);
    f.cancelWriting();
    fail(err);
  }
  if (!f.commit()) fail(WriteFailureCause(f));
}

}  // namespace vt
