#include "platform/cab.h"

#include <mspack.h>
#include <zlib.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/cp932.h"
#include "platform/inputlimits.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace vt {

namespace {

// The library opens files by name through an I/O table of ours: the only
// names it ever gets are these two tokens, so nothing in an archive can
// steer it to another file.
constexpr const char* kArchiveToken = "archive";
constexpr const char* kOutputToken = "output";

// Where the bytes that the library unpacks go.
struct IoContext {
  QString archive;
  QFileDevice* out = nullptr;      // written to a file
  QByteArray* memory = nullptr;    // appended here
  const char* expected = nullptr;  // must equal these (what the other unpack gave)
  qint64 limit = 0;                // bytes this unpack may give
  qint64 written = 0;              // bytes it gave so far
};

// What the memory the library asks for holds before the library writes it.
// A damaged archive can make a decoder copy bytes of its window that it
// never wrote (MSZIP or Quantum data that refer back past the start of
// their folder: the library does not check how far back they reach), and
// the block checksums cover only the packed bytes. So every archive is
// unpacked twice side by side, the library's memory starting as all zero
// bits in one and as all one bits in the other: a member whose bytes
// differ took bytes nobody wrote, and the archive is corrupt; one that does
// not is what the archive's data make, the same from one run to the next.
// The library hands its decoders a copy of our I/O table, so the fill
// cannot travel with it: it is the calling thread's, set for the time of
// each call into the library.
constexpr unsigned char kZeroBits = 0x00;
constexpr unsigned char kOneBits = 0xFF;
thread_local unsigned char tLibraryFill = kZeroBits;

class FillScope {
 public:
  explicit FillScope(unsigned char fill) : before_(tLibraryFill) { tLibraryFill = fill; }
  ~FillScope() { tLibraryFill = before_; }
  FillScope(const FillScope&) = delete;
  FillScope& operator=(const FillScope&) = delete;

 private:
  unsigned char before_;
};

// The I/O table with our context behind it (standard layout: the library
// hands back the address of `sys`).
struct IoSystem {
  mspack_system sys;
  IoContext* ctx;
};

struct Handle {
  IoContext* ctx = nullptr;
  std::unique_ptr<QFile> in;  // reading the archive; null for the output
  qint64 size = 0;            // of the archive, taken once at the opening
};

Handle* AsHandle(mspack_file* f) { return reinterpret_cast<Handle*>(f); }

mspack_file* IoOpen(mspack_system* self, const char* filename, int mode) {
  IoContext* ctx = reinterpret_cast<IoSystem*>(self)->ctx;
  auto h = std::make_unique<Handle>();
  h->ctx = ctx;
  if (mode == MSPACK_SYS_OPEN_READ && std::strcmp(filename, kArchiveToken) == 0) {
    h->in = std::make_unique<QFile>(ctx->archive);
    if (!h->in->open(QIODevice::ReadOnly)) return nullptr;
    // The library seeks at every entry it reads: the size is not asked of
    // the file system each time.
    h->size = h->in->size();
  } else if (!(mode == MSPACK_SYS_OPEN_WRITE && std::strcmp(filename, kOutputToken) == 0)) {
    return nullptr;
  }
  return reinterpret_cast<mspack_file*>(h.release());
}

void IoClose(mspack_file* f) { delete AsHandle(f); }

int IoRead(mspack_file* f, void* buffer, int bytes) {
  Handle* h = AsHandle(f);
  if (!h->in || bytes < 0) return -1;
  return static_cast<int>(h->in->read(static_cast<char*>(buffer), bytes));
}

int IoWrite(mspack_file* f, void* buffer, int bytes) {
  Handle* h = AsHandle(f);
  if (h->in || bytes < 0) return -1;
  IoContext* ctx = h->ctx;
  // The library unpacks what a member declares, which was checked; a member
  // that would unpack to more is a damaged archive all the same.
  if (ctx->written + bytes > ctx->limit) return -1;
  const char* data = static_cast<const char*>(buffer);
  // Bytes other than the other unpack's: taken from memory nobody wrote.
  if (ctx->expected && std::memcmp(ctx->expected + ctx->written, data, static_cast<size_t>(bytes)) != 0) return -1;
  ctx->written += bytes;
  if (ctx->out && ctx->out->write(data, bytes) != bytes) return -1;
  if (ctx->memory) ctx->memory->append(data, bytes);
  return bytes;
}

int IoSeek(mspack_file* f, off_t offset, int mode) {
  Handle* h = AsHandle(f);
  if (!h->in) return -1;
  qint64 base = 0;
  switch (mode) {
    case MSPACK_SYS_SEEK_START: break;
    case MSPACK_SYS_SEEK_CUR: base = h->in->pos(); break;
    case MSPACK_SYS_SEEK_END: base = h->size; break;
    default: return -1;
  }
  const qint64 pos = base + offset;
  if (pos < 0 || pos > h->size) return -1;
  return h->in->seek(pos) ? 0 : -1;
}

off_t IoTell(mspack_file* f) {
  Handle* h = AsHandle(f);
  return h->in ? static_cast<off_t>(h->in->pos()) : -1;
}

// The library's warnings ("cabinet is truncated" and the like) are not shown:
// the checks below decide, and the caller reports.
void IoMessage(mspack_file*, const char*, ...) {}

void* IoAlloc(mspack_system*, size_t bytes) {
  void* p = std::malloc(bytes);
  if (p) std::memset(p, tLibraryFill, bytes);
  return p;
}
void IoFree(void* p) { std::free(p); }
void IoCopy(void* src, void* dest, size_t bytes) { std::memmove(dest, src, bytes); }

// Whether the cabinet header at the start of the file declares more folders
// or members than an archive holds. The library reads every entry a header
// declares (up to 65,535 of each, with reads and seeks of the file for
// every one) before anything can be checked: such a file is refused from
// its first bytes. A file too short for a header, or of another kind, is
// left to the library, which refuses it at once.
bool DeclaresTooManyEntries(const QString& path) {
  // CFHEADER: "MSCF" at 0, the 16-bit counts of folders at 26 and of
  // members at 28, little-endian.
  constexpr qint64 kHeaderSize = 36;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
  const QByteArray h = f.read(kHeaderSize);
  if (h.size() < kHeaderSize || !h.startsWith("MSCF")) return false;
  const auto u16 = [&h](int at) { return static_cast<uchar>(h[at]) | static_cast<uchar>(h[at + 1]) << 8; };
  return u16(26) > limits::kArchiveMembers || u16(28) > limits::kArchiveMembers;
}

// One opened cabinet with the library's decompressor; closes both. The
// library's memory starts as `fill` (see FillScope). Members are named by
// their place in the archive's order.
class Cabinet {
 public:
  Cabinet(const QString& path, unsigned char fill) : fill_(fill) {
    // Not opened: not sound.
    if (DeclaresTooManyEntries(path)) return;
    const FillScope scope(fill_);
    ctx_.archive = path;
    io_.sys = {IoOpen, IoClose, IoRead, IoWrite, IoSeek, IoTell, IoMessage, IoAlloc, IoFree, IoCopy, nullptr};
    io_.ctx = &ctx_;
    cabd_ = mspack_create_cab_decompressor(&io_.sys);
    if (!cabd_) return;
    cabd_->set_param(cabd_, MSCABD_PARAM_FIXMSZIP, 0);
    cabd_->set_param(cabd_, MSCABD_PARAM_SALVAGE, 0);
    cab_ = cabd_->open(cabd_, kArchiveToken);
    if (!cab_) return;
    // A count beyond what an archive holds stops here; IsSound refuses it.
    for (const mscabd_file* f = cab_->files; f && files_.size() <= size_t{limits::kArchiveMembers}; f = f->next) {
      files_.push_back(f);
    }
  }
  ~Cabinet() {
    const FillScope scope(fill_);
    if (cab_) cabd_->close(cabd_, cab_);
    if (cabd_) mspack_destroy_cab_decompressor(cabd_);
  }
  Cabinet(const Cabinet&) = delete;
  Cabinet& operator=(const Cabinet&) = delete;

  // The headers were read, the archive stands alone (not part of a set),
  // the file holds every byte the headers announce, it has no more members
  // than a real archive, no member declares more than a record file can
  // hold, nor all of them together more than one archive brings, and no two
  // members share bytes of their folder, so that unpacking them in their
  // folders' order reads each folder once (the sizes are read from the
  // headers: nothing is unpacked to learn them).
  bool IsSound() const {
    if (!cab_ || cab_->base_offset != 0) return false;
    if (cab_->flags & (MSCAB_HDR_PREVCAB | MSCAB_HDR_NEXTCAB)) return false;
    if (static_cast<qint64>(cab_->length) > QFileInfo(ctx_.archive).size()) return false;
    if (files_.size() > size_t{limits::kArchiveMembers}) return false;
    qint64 total = 0;
    for (const mscabd_file* f : files_) {
      if (!IsPlainName(NameOf(f)) || static_cast<qint64>(f->length) > limits::kRecordFile) return false;
      total += f->length;
    }
    if (total > limits::kArchiveRecordFiles) return false;
    // Bytes of the folders unpacked to reach every member (gaps included).
    const auto end = [](const mscabd_file* f) { return static_cast<qint64>(f->offset) + f->length; };
    qint64 reach = 0;
    const std::vector<int> order = InFolderOrder();
    for (size_t i = 0; i < order.size(); ++i) {
      const mscabd_file* f = files_[order[i]];
      const mscabd_file* before = i == 0 ? nullptr : files_[order[i - 1]];
      const bool first = !before || before->folder != f->folder;
      if (!first && static_cast<qint64>(f->offset) < end(before)) return false;
      const bool last = i + 1 == order.size() || files_[order[i + 1]]->folder != f->folder;
      if (last) reach += end(f);
    }
    return reach <= limits::kArchiveRecordFiles;
  }

  // The members by folder, in each by their place in it: the order in which
  // the library unpacks every member without going back to a folder's start.
  std::vector<int> InFolderOrder() const {
    const std::vector<const mscabd_folder*> folders = Folders();
    const auto folderIndex = [&](const mscabd_file* f) {
      return std::find(folders.begin(), folders.end(), f->folder) - folders.begin();
    };
    std::vector<int> order(files_.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      const auto fa = folderIndex(files_[a]), fb = folderIndex(files_[b]);
      return fa != fb ? fa < fb : files_[a]->offset < files_[b]->offset;
    });
    return order;
  }

  // The members in the archive's order.
  const std::vector<const mscabd_file*>& Files() const { return files_; }
  // The folders in the archive's order.
  std::vector<const mscabd_folder*> Folders() const {
    std::vector<const mscabd_folder*> folders;
    if (cab_) {
      for (const mscabd_folder* d = cab_->folders; d; d = d->next) folders.push_back(d);
    }
    return folders;
  }

  // Unpacks `length` bytes of the member at `place` from its byte `from`
  // on (the library goes on where the last unpack of its folder ended when
  // that lies before them), to where `to` says. True when they all came.
  bool Extract(int place, qint64 from, qint64 length, const IoContext& to) {
    mscabd_file part = *files_[place];
    part.next = nullptr;
    part.offset = static_cast<unsigned int>(part.offset + from);
    part.length = static_cast<unsigned int>(length);
    ctx_.out = to.out;
    ctx_.memory = to.memory;
    ctx_.expected = to.expected;
    ctx_.limit = length;
    ctx_.written = 0;
    int err = MSPACK_ERR_OK;
    {
      const FillScope scope(fill_);
      err = cabd_->extract(cabd_, &part, kOutputToken);
    }
    const bool whole = err == MSPACK_ERR_OK && ctx_.written == length;
    ctx_ = IoContext{ctx_.archive};
    return whole;
  }

  static QString NameOf(const mscabd_file* f) {
    const char* name = f->filename ? f->filename : "";
    return (f->attribs & MSCAB_ATTRIB_UTF_NAME) ? QString::fromUtf8(name) : cp932::Decode(QByteArray(name));
  }

  // A bare file name: no folder part, no drive, not a reference to a folder.
  static bool IsPlainName(const QString& name) {
    if (name.isEmpty() || name == u"."_s || name == u".."_s) return false;
    for (QChar c : name) {
      if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20) return false;
    }
    return true;
  }

 private:
  unsigned char fill_;
  IoContext ctx_;
  IoSystem io_{};
  mscab_decompressor* cabd_ = nullptr;
  mscabd_cabinet* cab_ = nullptr;
  std::vector<const mscabd_file*> files_;
};

// An archive opened twice, the library's memory starting as all zero bits
// in one and as all one bits in the other (see FillScope), both unpacking
// the same parts in turn: each part comes from the first and must come the
// same from the second. Memory holds one part of a member (or the member
// where the caller keeps it) beside the library's buffers.
class CheckedCabinet {
 public:
  explicit CheckedCabinet(const QString& path) : zero_(path, kZeroBits), ones_(path, kOneBits) {}

  bool IsSound() const { return zero_.IsSound() && ones_.IsSound() && ones_.Files().size() == Files().size(); }
  const std::vector<const mscabd_file*>& Files() const { return zero_.Files(); }
  std::vector<const mscabd_folder*> Folders() const { return zero_.Folders(); }
  std::vector<int> InFolderOrder() const { return zero_.InFolderOrder(); }

  // Unpacks the member at `place` into `out` as it comes, or into `memory`
  // (its declared length, checked against the bound before, is reserved at
  // once), or nowhere when both are null. True when it came whole and the
  // same both times.
  bool Extract(int place, QFileDevice* out, QByteArray* memory) {
    const qint64 length = Files()[place]->length;
    if (memory) {
      memory->clear();
      memory->reserve(static_cast<qsizetype>(length));
    }
    QByteArray& kept = memory ? *memory : part_;
    qint64 from = 0;
    do {
      const qint64 n = std::min(kPart, length - from);
      if (!memory) part_.clear();
      const qsizetype at = kept.size();
      if (!zero_.Extract(place, from, n, {{}, out, &kept})) return false;
      if (!ones_.Extract(place, from, n, {{}, nullptr, nullptr, kept.constData() + at})) return false;
      from += n;
    } while (from < length);
    return true;
  }

 private:
  static constexpr qint64 kPart = 256 * 1024;

  Cabinet zero_;
  Cabinet ones_;
  QByteArray part_;
};

[[noreturn]] void FailUnpack() { Raise(ErrFailure, u"データ ファイルの解凍に失敗しました。"_s); }

}  // namespace

int CabCheckArchive(const QString& strFileName, int intMode) {
  if (intMode < 2) return Cabinet(strFileName, kZeroBits).IsSound() ? 1 : 0;
  CheckedCabinet cab(strFileName);
  if (!cab.IsSound()) return 0;
  for (const int place : cab.InFolderOrder()) {
    if (!cab.Extract(place, nullptr, nullptr)) return 0;
  }
  return 1;
}

namespace {

// The record files of a sound archive: their places in the archive's order
// and their names; raises when the archive is not sound, holds none, holds
// one name twice or declares more than the bound of an archive's record
// files.
void SelectRecordMembers(const CheckedCabinet& cab, std::vector<int>& places, QStringList& names) {
  if (!cab.IsSound()) FailUnpack();
  QSet<QString> folded;  // the names, letters compared without case
  qint64 total = 0;
  for (size_t place = 0; place < cab.Files().size(); ++place) {
    const mscabd_file* f = cab.Files()[place];
    const QString name = Cabinet::NameOf(f);
    if (!name.endsWith(u".vtx"_s, Qt::CaseInsensitive)) continue;
    // Stored twice: which one is meant is unknown.
    const qsizetype before = folded.size();
    folded.insert(name.toCaseFolded());
    if (folded.size() == before) FailUnpack();
    places.push_back(static_cast<int>(place));
    names.append(name);
    total += f->length;
  }
  if (places.empty() || total > limits::kArchiveRecordFiles) FailUnpack();
}

// The index of `place` in `places`; -1 when it is not there.
qsizetype IndexOf(const std::vector<int>& places, int place) {
  const auto it = std::find(places.begin(), places.end(), place);
  return it == places.end() ? -1 : it - places.begin();
}

// ------------------------------------------------------------ MSZIP at once

// The archives the vendor sends hold their record files in MSZIP folders
// (each data block "CK" and a deflate stream, the blocks of a folder
// sharing one 32 KB history). zlib unpacks those in one run, and where the
// library's decoder would copy bytes of its window that nothing wrote, it
// refuses the data ("invalid distance too far back"): so one run gives
// what the data make, without the library's second run on other memory.
// Anything but the plainest cabinet of MSZIP folders (reserved fields, a
// folder of another kind, a block that is not what the library takes
// without a doubt) is left to the library's checked unpack, which decides.
class MszipArchive {
 public:
  // The archive's bytes and its folder entries, which must agree with the
  // library's reading of the headers (`folders`).
  bool Open(const QString& path, const std::vector<const mscabd_folder*>& folders) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limits::kArchiveRecordFiles) return false;
    bytes_ = file.readAll();
    // CFHEADER: the counts of folders at 26, the flags at 30 (none: no
    // reserved fields, no other cabinet of a set); the folder entries
    // follow at 36, each the offset of its first data block, its count of
    // blocks and its kind of compression.
    if (!bytes_.startsWith("MSCF") || U16(30) != 0 || static_cast<size_t>(U16(26)) != folders.size()) return false;
    for (qsizetype i = 0; i < U16(26); ++i) {
      const qint64 at = 36 + 8 * i;
      const Folder f{U32(at), U16(at + 4)};
      if (U16(at + 6) != kMszip || folders[static_cast<size_t>(i)]->comp_type != static_cast<unsigned>(kMszip) ||
          folders[static_cast<size_t>(i)]->num_blocks != static_cast<unsigned>(f.blocks)) {
        return false;
      }
      folders_.push_back(f);
    }
    return !bad_;
  }

  // The first `reach` bytes of folder `index` (at least: whole blocks), in
  // `out`. False where the library is to decide.
  bool Unpack(size_t index, qint64 reach, QByteArray& out) {
    const Folder& f = folders_.at(index);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    const std::unique_ptr<z_stream, int (*)(z_streamp)> end(&z, inflateEnd);
    out.clear();
    out.reserve(static_cast<qsizetype>(reach));
    qint64 at = f.start;
    for (int block = 0; block < f.blocks && out.size() < reach; ++block) {
      // CFDATA: checksum, packed and unpacked sizes, the packed bytes.
      const quint32 sum = U32(at);
      const qint64 packed = U16(at + 4), size = U16(at + 6), data = at + 8;
      if (bad_ || packed < 2 || packed > kMaxPacked || size == 0 || size > kBlock ||
          data + packed > bytes_.size()) {
        return false;
      }
      const char* p = bytes_.constData() + data;
      if (sum != 0 && Checksum(bytes_.constData() + at + 4, 4, Checksum(p, packed, 0)) != sum) return false;
      // Each block but a folder's last fills the history, so that both
      // decoders read the same bytes through it.
      if (p[0] != 'C' || p[1] != 'K' || (block + 1 < f.blocks && size != kBlock)) return false;
      if (inflateReset(&z) != Z_OK) return false;
      if (!out.isEmpty()) {
        const qsizetype history = std::min<qsizetype>(out.size(), kBlock);
        if (inflateSetDictionary(&z, reinterpret_cast<const Bytef*>(out.constData() + out.size() - history),
                                 static_cast<uInt>(history)) != Z_OK) {
          return false;
        }
      }
      const qsizetype from = out.size();
      out.resize(from + size);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(p + 2));  // read only
      z.avail_in = static_cast<uInt>(packed - 2);
      z.next_out = reinterpret_cast<Bytef*>(out.data() + from);
      z.avail_out = static_cast<uInt>(size);
      // The block's bytes make exactly its size, and end its stream.
      if (inflate(&z, Z_FINISH) != Z_STREAM_END || z.avail_in != 0 || z.avail_out != 0) return false;
      at = data + packed;
    }
    return out.size() >= reach;
  }

  // The checksum of a data block: the bytes XOR-ed as little-endian 32-bit
  // words, a short tail taken first byte highest.
  static quint32 Checksum(const char* p, qint64 n, quint32 sum) {
    const auto* b = reinterpret_cast<const uchar*>(p);
    qint64 i = 0;
    for (; i + 4 <= n; i += 4) {
      sum ^= static_cast<quint32>(b[i]) | static_cast<quint32>(b[i + 1]) << 8 |
             static_cast<quint32>(b[i + 2]) << 16 | static_cast<quint32>(b[i + 3]) << 24;
    }
    quint32 tail = 0;
    for (; i < n; ++i) tail = (tail << 8) | b[i];
    return sum ^ tail;
  }

 private:
  static constexpr int kMszip = 1;
  static constexpr qint64 kBlock = 32768;               // unpacked bytes of a block, at most
  static constexpr qint64 kMaxPacked = kBlock + 6144;  // packed bytes, as the library bounds them
  struct Folder {
    qint64 start;
    int blocks;
  };
  // Little-endian fields of the archive; one out of its bytes marks it bad.
  quint32 U32(qint64 at) {
    if (at < 0 || at + 4 > bytes_.size()) {
      bad_ = true;
      return 0;
    }
    return U16(at) | static_cast<quint32>(U16(at + 2)) << 16;
  }
  int U16(qint64 at) {
    if (at < 0 || at + 2 > bytes_.size()) {
      bad_ = true;
      return 0;
    }
    return static_cast<uchar>(bytes_[at]) | static_cast<uchar>(bytes_[at + 1]) << 8;
  }

  QByteArray bytes_;
  std::vector<Folder> folders_;
  bool bad_ = false;
};

// The record files of a sound archive (`places`, named `names`) unpacked by
// zlib into `unpacked`, when all of them lie in MSZIP folders it takes (see
// MszipArchive). False when the library is to unpack them.
bool UnpackMszipAtOnce(const QString& path, const CheckedCabinet& cab, const std::vector<int>& places,
                       const QStringList& names, std::vector<RecordFileBytes>& unpacked) {
  const std::vector<const mscabd_folder*> folders = cab.Folders();
  MszipArchive archive;
  if (!archive.Open(path, folders)) return false;
  // Each folder is unpacked once, as far as its last record file reaches.
  std::vector<qint64> reach(folders.size(), 0);
  std::vector<size_t> folderOf(places.size());
  for (size_t i = 0; i < places.size(); ++i) {
    const mscabd_file* f = cab.Files()[static_cast<size_t>(places[i])];
    const auto found = std::find(folders.begin(), folders.end(), f->folder);
    if (found == folders.end()) return false;
    folderOf[i] = static_cast<size_t>(found - folders.begin());
    unpacked[i].name = names[static_cast<qsizetype>(i)];
    reach[folderOf[i]] = std::max(reach[folderOf[i]], static_cast<qint64>(f->offset) + f->length);
  }
  QByteArray folder;
  for (size_t d = 0; d < folders.size(); ++d) {
    if (reach[d] == 0) continue;
    if (!archive.Unpack(d, reach[d], folder)) return false;
    for (size_t i = 0; i < places.size(); ++i) {
      if (folderOf[i] != d) continue;
      const mscabd_file* f = cab.Files()[static_cast<size_t>(places[i])];
      unpacked[i].bytes = folder.mid(f->offset, f->length);
    }
  }
  return true;
}

}  // namespace

std::vector<RecordFileBytes> CabUnpackRecordFiles(const QString& strArchive) {
  CheckedCabinet cab(strArchive);
  std::vector<int> places;
  QStringList names;
  SelectRecordMembers(cab, places, names);
  std::vector<RecordFileBytes> unpacked(places.size());
  if (UnpackMszipAtOnce(strArchive, cab, places, names, unpacked)) return unpacked;
  // Through the library, twice: in the order the folders hold the members
  // (each folder read once); given in the archive's order.
  for (const int place : cab.InFolderOrder()) {
    const qsizetype i = IndexOf(places, place);
    if (i < 0) continue;
    RecordFileBytes& file = unpacked[static_cast<size_t>(i)];
    file.name = names[i];
    if (!cab.Extract(place, nullptr, &file.bytes)) FailUnpack();
  }
  return unpacked;
}

QStringList CabExtractRecordFiles(const QString& strArchive, const QString& strFolder) {
  CheckedCabinet cab(strArchive);
  std::vector<int> places;
  QStringList names;
  SelectRecordMembers(cab, places, names);

  // Every member is unpacked as it comes into a temporary file of the folder
  // (the library's buffers and a part of the member are all it holds in
  // memory), in the order the folders hold them, and its checksums checked;
  // only when all are sound do they take their names, so that a corrupt
  // archive leaves nothing. Each file is closed once written (it stays until
  // renamed or removed). The files are working copies in the program's own
  // folder, read at once and deleted after the import: written plainly, not
  // synced to disk.
  const QDir folder(strFolder);
  std::vector<std::unique_ptr<QTemporaryFile>> temps(places.size());
  auto writeFailed = [&](const QString& path, const QString& cause) {
    temps.clear();  // removes the temporary files
    Raise(ErrPathFileAccess, u'\'' + path + u"' に書き込めません。"_s + u"\r\n"_s + cause);
  };
  for (const int place : cab.InFolderOrder()) {
    const qsizetype i = IndexOf(places, place);
    if (i < 0) continue;
    auto out = std::make_unique<QTemporaryFile>(folder.filePath(u"unpack-XXXXXX.tmp"_s));
    if (!out->open()) writeFailed(folder.filePath(names[i]), out->errorString());
    const bool unpacked = cab.Extract(place, out.get(), nullptr);
    const bool flushed = out->flush();
    const QString cause = out->errorString();
    const bool writeError = out->error() != QFileDevice::NoError || !flushed;
    out->close();
    temps[static_cast<size_t>(i)] = std::move(out);
    if (!unpacked) {
      if (writeError) writeFailed(folder.filePath(names[i]), cause);
      temps.clear();
      FailUnpack();
    }
  }

  QStringList written;
  for (size_t i = 0; i < places.size(); ++i) {
    const QString path = folder.filePath(names[static_cast<qsizetype>(i)]);
    QTemporaryFile& temp = *temps[i];
    // An existing file of the name is replaced whole.
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(temp.fileName()).toStdString(),
                            QFile::encodeName(path).toStdString(), ec);
    if (ec) {
      for (const QString& done : written) QFile::remove(done);
      writeFailed(path, QString::fromStdString(ec.message()));
    }
    temp.setAutoRemove(false);
    written.append(path);
  }
  return written;
}

}  // namespace vt
