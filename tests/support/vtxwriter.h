#pragma once
// Writing the vendor's data files for tests and benchmarks: record files
// (.vtx) byte for byte as the program reads them, and the packed archives
// (.vtd: a cabinet holding the record file, MSZIP-compressed as the vendor
// packs them). The records come from vtxFormat.h; their field lists give the
// offsets, so a record written here reads back into the same record.

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <bit>
#include <cstring>
#include <vector>

#include "data/vtxFormat.h"
#include "platform/cp932.h"

namespace vtgen {

// A text cut to whole characters of at most `length` Shift-JIS bytes and
// padded with blanks to exactly `length` bytes.
QByteArray EncodeFixedText(const QString& text, int length);

// One record into R::kSize bytes at `out`.
template <class R>
void EncodeRecord(const R& r, char* out) {
  std::memset(out, 0, R::kSize);
  R::ForEachField(r, [out](const vtx::FieldInfo& info, const auto& m) {
    using T = std::remove_cvref_t<decltype(m)>;
    char* p = out + info.offset;
    if constexpr (std::is_same_v<T, quint8>) {
      *p = static_cast<char>(m);
    } else if constexpr (std::is_same_v<T, qint16> || std::is_same_v<T, qint32>) {
      qToLittleEndian<T>(m, p);
    } else if constexpr (std::is_same_v<T, bool>) {
      qToLittleEndian<qint16>(m ? -1 : 0, p);
    } else if constexpr (std::is_same_v<T, double>) {
      qToLittleEndian<quint64>(std::bit_cast<quint64>(m), p);
    } else if constexpr (std::is_same_v<T, vtx::Date>) {
      qToLittleEndian<quint64>(std::bit_cast<quint64>(m.serial), p);
    } else {
      const QByteArray text = EncodeFixedText(m, info.length);
      std::memcpy(p, text.constData(), info.length);
    }
  });
}

template <class R>
QByteArray EncodeRecord(const R& r) {
  QByteArray bytes(R::kSize, '\0');
  EncodeRecord(r, bytes.data());
  return bytes;
}

// Whole record files. The header's record count is written as the header
// holds it; a race file's inner counts (races of a venue-day, payouts of a
// race) are written from the lists, and its pre-race records go with the
// entrants unless the header says the results are complete.
QByteArray EncodeShinjinFile(const vtx::ShinjinFile& file);
QByteArray EncodeSenshuFile(const vtx::SenshuFile& file);
QByteArray EncodeKaisaiFile(const vtx::KaisaiFile& file);
QByteArray EncodeRaceFile(const vtx::RaceFile& file);

// Sets the counts of a race file from its lists (header record count, races
// per venue-day, payouts per race), so that it reads back equal.
void SyncCounts(vtx::RaceFile& file);

// A member of a cabinet: its stored name and content.
struct CabMember {
  QString name;
  QByteArray content;
};

// A cabinet with one MSZIP folder holding the members (stored names are kept
// as given). Throws std::runtime_error when the archive cannot be written.
QByteArray MakeCab(const std::vector<CabMember>& members);
void WriteFile(const QString& path, const QByteArray& bytes);

// Cabinets written by hand, for archives that no packer makes. A data
// block: its bytes as the folder's compression packs them and the size they
// unpack to (its checksum is computed).
struct CabBlock {
  QByteArray packed;
  qint64 size = 0;
};
// A folder: its compression type (0 stored, 1 MSZIP, 2 Quantum and 3 LZX
// with the window size in bits 8-12) and its data blocks.
struct CabFolder {
  quint16 compression = 1;
  std::vector<CabBlock> blocks;
};
// A member: its stored name, size, offset in its folder and folder.
struct CabEntry {
  QByteArray name;
  qint64 size = 0;
  qint64 offset = 0;
  quint16 folder = 0;
};
// The folders' data one after another, the header listing the first folder
// `firstListed` times (each over the same blocks) and every other once.
QByteArray MakeRawCab(const std::vector<CabFolder>& folders, const std::vector<CabEntry>& members,
                      int firstListed = 1);
// One MSZIP data block (a raw deflate stream after "CK") whose four matches
// copy 258 bytes each from 32,768 bytes back, where nothing was unpacked
// before it: 1,032 bytes that its folder's data never gave.
CabBlock MszipBlockReachingBeforeItsFolder();
// A cabinet of 99 bytes holding R20240501.vtx in one MSZIP folder made of
// that block alone; its headers and checksums are sound.
QByteArray CabReachingBeforeItsFolder();

// The vendor's names, without extension: "N2024A" / "S2024B" (period 1 A,
// period 2 B), "K202405", "R20240501" / "B20240501".
QString RookieFileName(int intYear, int intKi);
QString RacerFileName(int intYear, int intKi);
QString ScheduleFileName(int intYear, int intMonth);
QString RaceFileName(double datDate, QChar kind = u'R');

// Writes `folder`/`baseName`.vtd, a cabinet holding `baseName`.vtx, and
// returns its path.
QString WriteArchive(const QString& folder, const QString& baseName, const QByteArray& vtx);
// Writes `folder`/`baseName`.vtx and returns its path.
QString WriteRecordFile(const QString& folder, const QString& baseName, const QByteArray& vtx);

}  // namespace vtgen
