#include "platform/lzh.h"

#include <archive.h>
#include <archive_entry.h>

#include <QFile>
#include <QtEndian>
#include <memory>
#include <new>

#include "platform/inputlimits.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

// The bytes that a copy reaching back before the member's start takes.
//
// libarchive 3.6.2 (archive_read_support_format_lha.c) unpacks -lh5- data
// in a window of 128 KiB that it allocates without clearing, but before
// each member it fills the window's last 8 KiB (the -lh5- window, 1 << 13
// bytes) with spaces, 0x20, as LHa itself does (lzh_decode_init), and it
// starts writing at the window's first byte. A copy's distance is at most
// 8,192 bytes: the table of distance codes holds 14 codes at most (the
// library refuses a table that declares more), and the largest, 13, stands
// for 4,096 to 8,191 (twelve more bits), the distance less one. So a copy
// taken while fewer than 8,192 bytes were unpacked reads those spaces, and
// every later one reads bytes the member's data wrote. Stored members
// (-lh0-) are the archive's bytes. Nothing the library hands on is memory
// it did not write, and one archive always unpacks to the same bytes:
// LzhTest.ACopyReachingBackBeforeTheStartTakesSpaces (lzh_test.cpp) keeps
// this true, also under the sanitizers and valgrind. (Without the spaces,
// the member's CRC would not match either, short of a packer that computed
// it over the bytes that memory happens to hold.)

namespace vt {

namespace {

enum class Fault {
  None,
  Empty,
  NoMember,
  NotLzh,
  Unsupported,
  BadName,
  NoCrc,
  BadHeader,
  Truncated,
  TooLarge,
  Crc,
  BadData,
  SizeMismatch,
  NotAFile,
  Several,
  Trailing,
};

QString ReasonText(Fault f) {
  switch (f) {
    case Fault::None: break;
    case Fault::Empty: return u"ファイルが空です。"_s;
    case Fault::NoMember: return u"ファイルが入っていません。"_s;
    case Fault::NotLzh: return u"LZH 形式の圧縮ファイルではありません。"_s;
    case Fault::Unsupported: return u"対応していない形式です。"_s;
    case Fault::BadName: return u"ファイル名が不正です。"_s;
    case Fault::NoCrc: return u"CRC がありません。"_s;
    case Fault::BadHeader: return u"ヘッダーが壊れています。"_s;
    case Fault::Truncated: return u"ファイルが途中で切れています。"_s;
    case Fault::TooLarge: return u"サイズが大きすぎます。"_s;
    case Fault::Crc: return u"CRC エラーです。"_s;
    case Fault::BadData: return u"圧縮データが不正です。"_s;
    case Fault::SizeMismatch: return u"展開したサイズが合いません。"_s;
    case Fault::NotAFile: return u"通常のファイルではありません。"_s;
    case Fault::Several: return u"複数のファイルが入っています。"_s;
    case Fault::Trailing: return u"終端の後に余分なデータがあります。"_s;
  }
  return QString();
}

[[noreturn]] void Fail(Fault f) {
  Raise(ErrFailure, u"圧縮ファイルが壊れているため、読み取れません。\r\n"_s + ReasonText(f));
}

// A level-0 header: 0 the header's size less two, 1 its checksum, 2-6 the
// method ("-lh5-"), 7-10 the packed size, 11-14 the unpacked size, 15-18
// the MS-DOS time, 19 the attribute, 20 the level, 21 the name's length,
// then the name and the data's CRC-16 (the header may end before it), then
// extensions. Numbers little-endian.
constexpr qsizetype kFixedHeader = 22;

// Whether an LHa header ("-lh?-" or "-lz?-" at its third byte) starts at
// `at`.
bool StartsLikeLzh(const QByteArray& b, qsizetype at) {
  return b.size() >= at + 7 && b[at + 2] == '-' && b[at + 3] == 'l' &&
         (b[at + 4] == 'h' || b[at + 4] == 'z') && b[at + 6] == '-';
}

// What the header at the start tells before the library reads the archive:
// the kind the association publishes and nothing else, a name read the same
// in every locale, a CRC that the library will check, and every byte up to
// the end mark present (`end`: where the end mark is).
Fault CheckHeader(const QByteArray& b, qsizetype& end) {
  if (b.isEmpty()) return Fault::Empty;
  if (b.size() > limits::kPublicArchive) return Fault::TooLarge;
  if (b.size() == 1 && b[0] == '\0') return Fault::NoMember;
  if (!StartsLikeLzh(b, 0)) return Fault::NotLzh;
  if (b.size() < kFixedHeader) return Fault::Truncated;
  const QByteArray method = b.mid(2, 5);
  if ((method != "-lh5-" && method != "-lh0-") || b[20] != '\0') return Fault::Unsupported;
  const qsizetype headerSize = static_cast<uchar>(b[0]) + 2;
  const qsizetype nameLength = static_cast<uchar>(b[21]);
  if (headerSize == kFixedHeader + nameLength) return Fault::NoCrc;
  if (headerSize < kFixedHeader + nameLength + 2) return Fault::BadHeader;
  if (b.size() < headerSize) return Fault::Truncated;
  if (nameLength == 0) return Fault::BadName;
  for (qsizetype i = 0; i < nameLength; ++i) {
    const uchar c = static_cast<uchar>(b[kFixedHeader + i]);
    if (c < 0x20 || c > 0x7E) return Fault::BadName;
  }
  const qint64 packed = qFromLittleEndian<quint32>(b.constData() + 7);
  const qint64 unpacked = qFromLittleEndian<quint32>(b.constData() + 11);
  if (unpacked > limits::kPublicText) return Fault::TooLarge;
  end = headerSize + packed;
  if (b.size() <= end) return Fault::Truncated;
  return Fault::None;
}

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

// Reads `b` into `out`; Fault::None when it is sound (see lzh.h), and then
// only.
Fault Read(const QByteArray& b, LzhMember& out) {
  qsizetype end = 0;
  if (const Fault f = CheckHeader(b, end); f != Fault::None) return f;

  ArchivePtr a(archive_read_new(), archive_read_free);
  if (!a) throw std::bad_alloc();
  // LHa only: no other format, no filter.
  if (archive_read_support_format_lha(a.get()) != ARCHIVE_OK) return Fault::NotLzh;
  if (archive_read_open_memory(a.get(), b.constData(), static_cast<size_t>(b.size())) != ARCHIVE_OK) {
    return Fault::NotLzh;
  }
  archive_entry* entry = nullptr;
  const int first = archive_read_next_header(a.get(), &entry);
  if (first == ARCHIVE_EOF) return Fault::NoMember;
  // Any warning is a fault as well.
  if (first != ARCHIVE_OK) return Fault::BadHeader;
  if (archive_format(a.get()) != ARCHIVE_FORMAT_LHA) return Fault::NotLzh;
  if (archive_entry_filetype(entry) != AE_IFREG || !archive_entry_size_is_set(entry)) return Fault::NotAFile;
  const la_int64_t size = archive_entry_size(entry);
  if (size < 0 || size > limits::kPublicText) return Fault::TooLarge;
  const char* name = archive_entry_pathname(entry);
  if (!name || !*name) return Fault::BadName;
  const QString memberName = QString::fromLatin1(name);

  // The member's declared size, filled only by what the library reports
  // written; once it is full, one more byte asked for must be none. The
  // CRC is checked when the library reaches the member's end: a CRC error
  // comes after every byte was delivered.
  QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
  qint64 got = 0;
  char beyond = 0;
  for (;;) {
    const bool full = got == size;
    char* to = full ? &beyond : bytes.data() + got;
    const la_ssize_t n = archive_read_data(a.get(), to, full ? 1 : static_cast<size_t>(size - got));
    if (n == 0) break;
    if (n < 0) return n == ARCHIVE_WARN ? Fault::Crc : Fault::BadData;
    if (full) return Fault::SizeMismatch;
    got += n;
  }
  if (got != size) return Fault::SizeMismatch;

  const int next = archive_read_next_header(a.get(), &entry);
  if (next == ARCHIVE_OK || next == ARCHIVE_WARN) return Fault::Several;
  if (next != ARCHIVE_EOF) return Fault::Trailing;
  // The library stops at the end mark without taking it: it must be the
  // archive's last byte. Another archive after it holds another member.
  if (archive_filter_bytes(a.get(), 0) != end) return Fault::Trailing;
  if (b.size() > end + 1) return StartsLikeLzh(b, end + 1) ? Fault::Several : Fault::Trailing;

  out.name = memberName;
  out.bytes = std::move(bytes);
  return Fault::None;
}

}  // namespace

LzhMember LzhUnpack(const QByteArray& archive) {
  LzhMember m;
  if (const Fault f = Read(archive, m); f != Fault::None) Fail(f);
  return m;
}

LzhMember LzhUnpackFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) RaisePathFileAccess(path, f.errorString());
  if (f.size() > limits::kPublicArchive) Fail(Fault::TooLarge);
  // Read with the bound as well: a file that grows, or reports no size,
  // gives no more than one byte past it.
  const QByteArray bytes = f.read(limits::kPublicArchive + 1);
  if (f.error() != QFileDevice::NoError) RaisePathFileAccess(path, f.errorString());
  if (bytes.size() > limits::kPublicArchive) Fail(Fault::TooLarge);
  return LzhUnpack(bytes);
}

bool LzhIsSound(const QByteArray& archive, QString* reason) {
  LzhMember m;
  const Fault f = Read(archive, m);
  if (reason) *reason = ReasonText(f);
  return f == Fault::None;
}

}  // namespace vt
