#pragma once
// Writing a file whole: the bytes go to a temporary file beside the target,
// which is flushed and then renamed over the old file, so a failed save never
// leaves half a file (the previous file stays as it was).

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace vt {

// Raises ErrFailure with `failureText` (or a text naming the file when it is
// empty) followed by a line break and the cause, when the write fails.
void WriteFileAtomically(const QString& path, const QByteArray& bytes,
                         const QString& failureText = QString());

// Raises as WriteFileAtomically would when a file cannot be written at
// `path` (its folder missing or closed to us, the path a folder), writing
// nothing and leaving a file there as it is: a long job that writes its
// file at the end checks before it starts.
void CheckWritableAtomically(const QString& path, const QString& failureText = QString());

// Reads a whole file into `bytes`: false when the file exists but cannot be
// read (a writer must then not replace it); a missing file gives true and no
// bytes.
bool ReadWholeFile(const QString& path, QByteArray* bytes);

// Why a write to `file` failed: its error, or, when it kept none (the
// system took part of the bytes before the disk ran out of room, and a write
// cut short leaves no error behind), the full disk.
QString WriteFailureCause(const QFileDevice& file);
// Copies a file to `to` as WriteFileAtomically writes it: the copy goes to a
// temporary file beside `to` and is renamed over it, so the source is never
// removed or truncated, even when `to` names the same file by another
// spelling. Raises as WriteFileAtomically, and ErrFailure when the source
// cannot be read.
void CopyFileAtomically(const QString& from, const QString& to);

// Whether both paths exist and name the same file or folder, whatever the
// spelling: doubled separators, "." and "..", symbolic links.
bool IsSameFile(const QString& a, const QString& b);

// Test seam: when set, the write fails after this many bytes were written to
// the temporary file (simulating a full disk midway). -1 turns it off.
void SetAtomicWriteFailAfterForTest(qint64 bytes);

}  // namespace vt
