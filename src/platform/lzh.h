#pragma once
// LZH (LHa) archives as the racing association publishes its race files:
// one member, packed with -lh5- (or stored, -lh0-), under a level-0 header,
// and one 0x00 byte that ends the archive. The archive is read through
// libarchive's API directly, from memory (never through a command line),
// and nothing is written to disk.
//
//   const vt::LzhMember m = vt::LzhUnpackFile(path);   // "B260806.TXT", the text's bytes
//
// An archive is taken only whole and sound, else it raises ErrFailure with
// the text "圧縮ファイルが壊れているため、読み取れません。", a line break
// (CR LF) and the reason on its own line (the caller puts the file's name in
// front). Refused, with the reason given:
// - a file of 0 bytes ("ファイルが空です。"), or an archive holding no member
//   ("ファイルが入っていません。");
// - bytes that are no LZH archive, an HTML page for one ("LZH 形式の圧縮ファイル
//   ではありません。");
// - an LZH archive of another kind: a method other than -lh5- and -lh0-, a
//   header other than level 0 ("対応していない形式です。");
// - a member whose name is not printable ASCII, as every public file's is
//   (the library reads other names only in some locales)
//   ("ファイル名が不正です。");
// - a header that does not hold the data's CRC (the library then does not
//   check them) ("CRC がありません。"), or a header the library refuses (a
//   wrong checksum and the like) ("ヘッダーが壊れています。");
// - an archive shorter than its header says, its end mark included
//   ("ファイルが途中で切れています。");
// - an archive over vt::limits::kPublicArchive, or a member that declares
//   more than vt::limits::kPublicText ("サイズが大きすぎます。"; refused
//   before anything is unpacked);
// - data whose CRC differs, which the library finds only after it has
//   delivered the member's bytes ("CRC エラーです。"), or data it cannot
//   unpack ("圧縮データが不正です。"); nothing of such a member is handed on;
// - a member that unpacks to more or fewer bytes than its header declares,
//   or whose size the library does not know, or that is no plain file
//   ("展開したサイズが合いません。", "通常のファイルではありません。");
// - a second member, or a second archive after the end mark ("複数のファイル
//   が入っています。"), or any other byte after the end mark or after the
//   member ("終端の後に余分なデータがあります。").
//
// No byte is handed on that the library did not write: only what
// archive_read_data reported, and only when all of the member came. A copy
// that reaches back before the member's first byte takes the spaces that
// the library puts into its window first (see lzh.cpp), so an archive
// always unpacks to the same bytes.

#include <QByteArray>
#include <QString>

namespace vt {

// The one member of an archive.
struct LzhMember {
  QString name;  // as the header stores it, "\" read as "/"
  QByteArray bytes;
};

// Unpacks an archive held in memory. Raises ErrFailure as above.
LzhMember LzhUnpack(const QByteArray& archive);

// Reads the file at `path` and unpacks it: a file larger than
// vt::limits::kPublicArchive is refused before it is read. Raises
// ErrPathFileAccess (vt::RaisePathFileAccess) when the file cannot be opened
// or read, else as LzhUnpack.
LzhMember LzhUnpackFile(const QString& path);

// Whether `archive` reads as a sound archive, for a downloader that checks
// what it fetched before it keeps it: the archive is unpacked as LzhUnpack
// does and the member discarded. Raises nothing for a damaged archive; when
// it is one and `reason` is given, that gets the reason's line.
bool LzhIsSound(const QByteArray& archive, QString* reason = nullptr);

}  // namespace vt
