#pragma once
// Writing LZH archives for tests, shaped as the racing association packs its
// public files: level-0 headers (with their checksum and the data's CRC-16),
// members packed with -lh5- (or stored, -lh0-), and one 0x00 byte after the
// last member. The -lh5- packer is a small one of our own: greedy matches
// found through a hash chain within the format's 8 KiB window, each block
// of up to 65,535 codes with Huffman tables built from that block's
// frequencies. Plus the damaged variants that a download or a disk can
// bring.
//
//   const QByteArray archive = vtgen::MakeLzh("B260806.TXT", text);
//   const QByteArray broken = vtgen::FlipBitInBody(archive, 0.9);

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <vector>

namespace vtgen {

// The LHa CRC-16 (polynomial 0xA001, reflected, starting from 0) of `bytes`.
quint16 LhaCrc16(const QByteArray& bytes);

// One code of an -lh5- stream: a literal byte (length 0), or a copy of
// `length` bytes (3-256) from `distance` bytes back (1-8192).
struct Lh5Token {
  int length = 0;
  int distance = 0;
  quint8 literal = 0;

  static Lh5Token Literal(quint8 byte) { return {0, 0, byte}; }
  static Lh5Token Copy(int length, int distance) { return {length, distance, 0}; }
};

// The codes the packer chooses for `data`.
std::vector<Lh5Token> Lh5Tokens(const QByteArray& data);
// The -lh5- bit stream of `tokens`, in blocks of at most `blockCodes` codes.
// Throws std::invalid_argument for a token outside the format's ranges.
QByteArray Lh5Encode(const std::vector<Lh5Token>& tokens, int blockCodes = 65535);
// What `tokens` unpack to. Before the first byte, the window holds spaces
// (0x20): a copy reaching back past the start takes them.
QByteArray Lh5Expand(const std::vector<Lh5Token>& tokens);

// One member, its header's fields as written. `packed` is the data as the
// method packs them; the sizes and the CRC are written as given, so that
// they may lie.
struct LzhRawMember {
  QByteArray name;              // stored as given (code page 932 bytes)
  QByteArray method = "-lh5-";  // five bytes
  QByteArray packed;
  qint64 originalSize = 0;
  quint16 crc = 0;
  bool withCrc = true;   // false: a header too short to hold the CRC
  QByteArray extension;  // bytes after the CRC, counted in the header's size
  quint8 attribute = 0x20;
  quint32 dosTime = 0x5D066A00;  // 2026-08-06 13:16:00
};
// The members one after the other, then the end mark (one 0x00 byte) when
// `endMark` is true.
QByteArray MakeRawLzh(const std::vector<LzhRawMember>& members, bool endMark = true);

enum class LzhMethod { Lh5, Lh0 };

// A member as packed by `method`, with its true sizes and CRC.
LzhRawMember PackLzhMember(const QByteArray& name, const QByteArray& content,
                           LzhMethod method = LzhMethod::Lh5);
// An archive of one member.
QByteArray MakeLzh(const QByteArray& name, const QByteArray& content, LzhMethod method = LzhMethod::Lh5);
// An archive of one member whose -lh5- data are `tokens` (the sizes and the
// CRC those of what they unpack to, see Lh5Expand).
QByteArray MakeLzhFromTokens(const QByteArray& name, const std::vector<Lh5Token>& tokens);

// Damaged variants (two archives one after the other, bytes after the
// end mark or an archive cut short are plain byte operations). The byte
// where the first member's packed data start (after its header).
qsizetype LzhBodyStart(const QByteArray& archive);
// One bit (the lowest) flipped in the first member's packed data, at the
// given fraction of their length.
QByteArray FlipBitInBody(const QByteArray& archive, double fraction);
// The same done to an archive file in place; false when it cannot be read
// or written.
bool FlipBitInBodyOfFile(const QString& path, double fraction);
// A page a server sends for a file it does not have (HTTP 404).
QByteArray Http404Page();

}  // namespace vtgen
