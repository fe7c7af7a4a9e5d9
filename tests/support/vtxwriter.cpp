// glib's headers use "signals" as a name: keep Qt's keyword macros out.
#define QT_NO_KEYWORDS

#include "vtxwriter.h"

#include <libgcab.h>

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "platform/dayserial.h"

using namespace Qt::StringLiterals;

namespace vtgen {

namespace {

// The record type is deduced from the file's list, so one body serves the rookie, racer and
// schedule files. The buffer is sized once for header plus records, and EncodeRecord fills exactly
// kSize bytes at each step, so `p` ends at the buffer's end. An empty list gives the header alone.
template <class Header, class File>
QByteArray EncodeFlatFile(const File& file) {
  using Record = typename decltype(file.records)::value_type;
  QByteArray bytes(Header::kSize + Record::kSize * qsizetype(file.records.size()), '\0');
  char* p = bytes.data();
  EncodeRecord(file.header, p);
  p += Header::kSize;
  for (const Record& r : file.records) {
    EncodeRecord(r, p);
    p += Record::kSize;
  }
  return bytes;
}

template <class R>
void Append(QByteArray& out, const R& r) {
  // The old size is kept as an offset and data() is called only after the resize, because growing
  // the array may move its memory.
  const qsizetype at = out.size();
  out.resize(at + R::kSize);
  EncodeRecord(r, out.data() + at);
}

// Owns a GObject reference.
template <class T>
struct GRef {
  T* p;
  // Takes over the caller's reference without adding one. Since the destructor gives it back,
  // objects held this way are also released when Fail throws.
  explicit GRef(T* ptr) : p(ptr) {}
  ~GRef() {
    if (p) g_object_unref(p);
  }
  // A copy would give the same reference back twice.
  GRef(const GRef&) = delete;
  GRef& operator=(const GRef&) = delete;
};

// Takes ownership of `err`, which may be null. The message is copied into `text` before the error
// is freed.
[[noreturn]] void Fail(const char* what, GError* err) {
  std::string text = std::string(what) + (err ? std::string(": ") + err->message : std::string());
  if (err) g_error_free(err);
  throw std::runtime_error(text);
}

// Any `ki` other than 1 gives the B suffix.
QString TermName(QChar kind, int year, int ki) {
  return kind + QString::number(year).rightJustified(4, u'0') + (ki == 1 ? u'A' : u'B');
}

}  // namespace

QByteArray EncodeFixedText(const QString& text, int length) {
  QByteArray out = vt::cp932::Encode(text);
  if (out.size() <= length) return out.leftJustified(length, ' ');
  out.clear();
  // Encoding character by character keeps a two-byte character from being split. With length 5 and
  // three two-byte characters, two fit (4 bytes), the third would make 6, and a blank fills the
  // fifth byte. The loop stops at the first character that doesn't fit, so a narrower one further
  // on is not pulled forward.
  for (QChar c : text) {
    const QByteArray b = vt::cp932::Encode(QString(c));
    if (out.size() + b.size() > length) break;
    out += b;
  }
  return out.leftJustified(length, ' ');
}

QByteArray EncodeShinjinFile(const vtx::ShinjinFile& file) {
  return EncodeFlatFile<vtx::ShinjinHeader>(file);
}
QByteArray EncodeSenshuFile(const vtx::SenshuFile& file) { return EncodeFlatFile<vtx::SenshuHeader>(file); }
QByteArray EncodeKaisaiFile(const vtx::KaisaiFile& file) { return EncodeFlatFile<vtx::KaisaiHeader>(file); }

QByteArray EncodeRaceFile(const vtx::RaceFile& file) {
  QByteArray out;
  Append(out, file.header);
  const bool withNyuryoku = file.HasNyuryokuSansho();
  for (const vtx::KaisaibiGroup& day : file.days) {
    // The count is set in a copy, so the caller's file stays as it is, whatever counts its records
    // hold. The same goes for the race record below.
    vtx::KaisaibiRecord d = day.day;
    d.RaceCount = static_cast<quint8>(day.races.size());
    Append(out, d);
    for (const vtx::RaceGroup& race : day.races) {
      vtx::RaceRecord r = race.race;
      r.HaraimodoshiCount = static_cast<quint8>(race.payouts.size());
      Append(out, r);
      for (const vtx::HaraimodoshiRecord& pay : race.payouts) Append(out, pay);
      for (int boat = 0; boat < 6; ++boat) {
        Append(out, race.entrants[boat]);
        // Each pre-race record directly follows the entrant of the same boat; the six are not
        // written as a block of their own.
        if (withNyuryoku) Append(out, race.nyuryoku[boat]);
      }
    }
  }
  return out;
}

void SyncCounts(vtx::RaceFile& file) {
  int races = 0;
  for (vtx::KaisaibiGroup& day : file.days) {
    day.day.RaceCount = static_cast<quint8>(day.races.size());
    races += static_cast<int>(day.races.size());
    for (vtx::RaceGroup& race : day.races) {
      race.race.HaraimodoshiCount = static_cast<quint8>(race.payouts.size());
    }
  }
  // The header counts races, not venue-days: two venues with 12 races each give 24.
  file.header.RecordCount = static_cast<qint16>(races);
  // EncodeRaceFile leaves these records out in this case, so values still held here would be
  // missing after reading back and the two files would differ.
  if (!file.HasNyuryokuSansho()) {
    for (vtx::KaisaibiGroup& day : file.days) {
      for (vtx::RaceGroup& race : day.races) race.nyuryoku = {};
    }
  }
}

QByteArray MakeCab(const std::vector<CabMember>& members) {
  GRef<GCabCabinet> cab(gcab_cabinet_new());
  GRef<GCabFolder> folder(gcab_folder_new(GCAB_COMPRESSION_MSZIP));
  // A fixed time stamp keeps the archive's bytes the same from run to run.
  GDateTime* stamp = g_date_time_new_utc(2024, 1, 1, 0, 0, 0);
  GError* err = nullptr;
  for (const CabMember& m : members) {
    GBytes* bytes = g_bytes_new(m.content.constData(), m.content.size());
    GRef<GCabFile> file(gcab_file_new_with_bytes(m.name.toUtf8().constData(), bytes));
    // The file object holds its own reference to the bytes, so this one can go at once.
    g_bytes_unref(bytes);
    gcab_file_set_date_time(file.p, stamp);
    if (!gcab_folder_add_file(folder.p, file.p, FALSE, nullptr, &err)) {
      // The time stamp is not a GObject and GRef can't hold it, so it has to be released by hand
      // before Fail throws.
      g_date_time_unref(stamp);
      Fail("gcab_folder_add_file", err);
    }
  }
  g_date_time_unref(stamp);
  if (!gcab_cabinet_add_folder(cab.p, folder.p, &err)) Fail("gcab_cabinet_add_folder", err);
  GRef<GOutputStream> stream(g_memory_output_stream_new_resizable());
  if (!gcab_cabinet_write_simple(cab.p, stream.p, nullptr, nullptr, nullptr, &err)) {
    Fail("gcab_cabinet_write_simple", err);
  }
  if (!g_output_stream_close(stream.p, nullptr, &err)) Fail("g_output_stream_close", err);
  auto* mem = G_MEMORY_OUTPUT_STREAM(stream.p);
  // This constructor copies the bytes, which is needed because the stream owns the memory and is
  // released on return.
  return QByteArray(static_cast<const char*>(g_memory_output_stream_get_data(mem)),
                    static_cast<qsizetype>(g_memory_output_stream_get_data_size(mem)));
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // Existing content is replaced. The folder must already exist, since QFile creates none; a
  // failed open throws just as a short write does.
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
}

namespace {

// The checksum of a cabinet's data block: the bytes XOR-ed as
// little-endian 32-bit words, a short tail taken big-end first.
quint32 CabChecksum(const QByteArray& bytes, quint32 sum) {
  // `sum` is the starting value, so that calls can be chained over several pieces. A tail of 01 02
  // 03 is XOR-ed in as 0x010203.
  const qsizetype words = bytes.size() / 4;
  for (qsizetype i = 0; i < words; ++i) sum ^= qFromLittleEndian<quint32>(bytes.constData() + 4 * i);
  quint32 tail = 0;
  for (qsizetype i = 4 * words; i < bytes.size(); ++i) tail = (tail << 8) | static_cast<uchar>(bytes[i]);
  return sum ^ tail;
}

void AppendU16(QByteArray& b, quint64 v) {
  const quint16 le = qToLittleEndian(static_cast<quint16>(v));
  b.append(reinterpret_cast<const char*>(&le), 2);
}

void AppendU32(QByteArray& b, quint64 v) {
  const quint32 le = qToLittleEndian(static_cast<quint32>(v));
  b.append(reinterpret_cast<const char*>(&le), 4);
}

}  // namespace

QByteArray MakeRawCab(const std::vector<CabFolder>& folders, const std::vector<CabEntry>& members,
                      int firstListed) {
  QByteArray files;
  for (const CabEntry& m : members) {
    AppendU32(files, static_cast<quint64>(m.size));
    AppendU32(files, static_cast<quint64>(m.offset));
    AppendU16(files, m.folder);
    AppendU16(files, 0x5821);  // 2024-01-01
    AppendU16(files, 0);
    AppendU16(files, 0x20);  // archive
    files.append(m.name);
    files.append('\0');
  }
  // One folder listed three times gives three entries. Members name a folder by its place in this
  // list, so repeats of the first folder shift the numbers of the later ones.
  const qsizetype listed = firstListed + static_cast<qsizetype>(folders.size()) - 1;
  // The fixed header takes 36 bytes and each folder entry 8. The member table is built beforehand
  // because its size decides where the data starts.
  const qint64 coffFiles = 36 + 8 * listed;
  const qint64 coffData = coffFiles + files.size();
  QByteArray entries;  // of the folders
  QByteArray data;
  for (size_t i = 0; i < folders.size(); ++i) {
    for (int copy = 0; copy < (i == 0 ? firstListed : 1); ++copy) {
      // `data` grows only after this inner loop, so every copy of the entry points at the same
      // first block.
      AppendU32(entries, static_cast<quint64>(coffData + data.size()));
      AppendU16(entries, folders[i].blocks.size());
      AppendU16(entries, folders[i].compression);
    }
    for (const CabBlock& b : folders[i].blocks) {
      QByteArray sizes;
      AppendU16(sizes, static_cast<quint64>(b.packed.size()));
      AppendU16(sizes, static_cast<quint64>(b.size));
      // The checksum runs over the packed bytes first and then the two sizes, although the sizes
      // are stored ahead of the packed bytes.
      AppendU32(data, CabChecksum(sizes, CabChecksum(b.packed, 0)));
      data.append(sizes);
      data.append(b.packed);
    }
  }
  QByteArray cab("MSCF");
  AppendU32(cab, 0);
  AppendU32(cab, static_cast<quint64>(coffData + data.size()));
  AppendU32(cab, 0);
  AppendU32(cab, static_cast<quint64>(coffFiles));
  AppendU32(cab, 0);
  cab += char(3);  // version 1.3
  cab += char(1);
  AppendU16(cab, static_cast<quint64>(listed));
  AppendU16(cab, members.size());
  AppendU16(cab, 0);  // flags
  AppendU16(cab, 0);  // set
  AppendU16(cab, 0);  // index in the set
  // The parts must be joined in this order, as the offsets above were computed for it.
  return cab + entries + files + data;
}

CabBlock MszipBlockReachingBeforeItsFolder() {
  // One deflate block of fixed codes. Bits fill each byte from its low end;
  // Huffman codes go in from their high bit, other fields from their low.
  QByteArray deflate;
  quint32 pending = 0;
  int count = 0;
  const auto bits = [&](quint32 value, int n) {
    // Fewer than 8 bits wait between calls, so even the 13-bit field fits in `pending`. `value`
    // must not exceed `n` bits, or it would spill into the next field.
    pending |= value << count;
    count += n;
    for (; count >= 8; count -= 8, pending >>= 8) deflate.append(static_cast<char>(pending & 0xFF));
  };
  const auto code = [&](quint32 c, int n) {
    for (int i = n - 1; i >= 0; --i) bits((c >> i) & 1, 1);
  };
  bits(1, 1);  // the last block
  bits(1, 2);  // of fixed codes
  for (int i = 0; i < 4; ++i) {
    // Fixed codes for symbols 280 to 287 are 8 bits long and start at 0xC0, so 285 is 0xC0 + 5.
    code(0xC5, 8);   // length 258 (symbol 285)
    code(29, 5);     // distance code 29: from 24,577 ...
    // This is the longest distance deflate allows. Even the fourth match, starting at byte 774,
    // therefore reaches back before the first byte.
    bits(8191, 13);  // ... plus 8,191: 32,768
  }
  code(0, 7);  // end of block
  // 3 + 4 * 26 + 7 = 114 bits fill 14 bytes and leave 2 bits, which go into a fifteenth byte
  // padded with zeros.
  if (count > 0) deflate.append(static_cast<char>(pending & 0xFF));
  return {"CK" + deflate, 4 * 258};
}

QByteArray CabReachingBeforeItsFolder() {
  // The member covers the block's whole unpacked size, so extracting it needs all four matches.
  return MakeRawCab({{1, {MszipBlockReachingBeforeItsFolder()}}}, {{"R20240501.vtx", 4 * 258, 0}});
}

QString RookieFileName(int intYear, int intKi) { return TermName(u'N', intYear, intKi); }
QString RacerFileName(int intYear, int intKi) { return TermName(u'S', intYear, intKi); }

QString ScheduleFileName(int intYear, int intMonth) {
  // Year and month are joined as one number: 2024 and 5 give 202405.
  return u'K' + QString::number(intYear * 100 + intMonth).rightJustified(6, u'0');
}

QString RaceFileName(double datDate, QChar kind) {
  return kind + vt::SerialToDate(datDate).toString(u"yyyyMMdd"_s);
}

QString WriteArchive(const QString& folder, const QString& baseName, const QByteArray& vtx) {
  const QString path = QDir(folder).filePath(baseName + u".vtd"_s);
  // The member carries the archive's base name, and a file already at this path is replaced.
  WriteFile(path, MakeCab({{baseName + u".vtx"_s, vtx}}));
  return path;
}

QString WriteRecordFile(const QString& folder, const QString& baseName, const QByteArray& vtx) {
  const QString path = QDir(folder).filePath(baseName + u".vtx"_s);
  WriteFile(path, vtx);
  return path;
}

}  // namespace vtgen
