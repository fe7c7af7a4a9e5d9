#include "platform/cab.h"

#include <mspack.h>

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

struct IoContext {
  QString archive;
  QFileDevice* out = nullptr;    // null: the unpacked bytes are only checked
  QByteArray* memory = nullptr;  // or kept here
  qint64 written = 0;            // bytes of the member unpacked so far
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
  if (ctx->written + bytes > limits::kRecordFile) return -1;
  ctx->written += bytes;
  if (ctx->out && ctx->out->write(static_cast<const char*>(buffer), bytes) != bytes) return -1;
  if (ctx->memory) ctx->memory->append(static_cast<const char*>(buffer), bytes);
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

void* IoAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }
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

// One opened cabinet with the library's decompressor; closes both.
class Cabinet {
 public:
  explicit Cabinet(const QString& path) {
    // Not opened: not sound.
    if (DeclaresTooManyEntries(path)) return;
    ctx_.archive = path;
    io_.sys = {IoOpen, IoClose, IoRead, IoWrite, IoSeek, IoTell, IoMessage, IoAlloc, IoFree, IoCopy, nullptr};
    io_.ctx = &ctx_;
    cabd_ = mspack_create_cab_decompressor(&io_.sys);
    if (!cabd_) return;
    cabd_->set_param(cabd_, MSCABD_PARAM_FIXMSZIP, 0);
    cabd_->set_param(cabd_, MSCABD_PARAM_SALVAGE, 0);
    cab_ = cabd_->open(cabd_, kArchiveToken);
  }
  ~Cabinet() {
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
    qint64 total = 0;
    int count = 0;
    for (const mscabd_file* f = cab_->files; f; f = f->next) {
      if (++count > limits::kArchiveMembers) return false;
      if (!IsPlainName(NameOf(f)) || static_cast<qint64>(f->length) > limits::kRecordFile) return false;
      total += f->length;
    }
    if (total > limits::kArchiveRecordFiles) return false;
    // Bytes of the folders unpacked to reach every member (gaps included).
    const auto end = [](const mscabd_file* f) { return static_cast<qint64>(f->offset) + f->length; };
    qint64 reach = 0;
    const std::vector<const mscabd_file*> order = InFolderOrder();
    for (size_t i = 0; i < order.size(); ++i) {
      const mscabd_file* f = order[i];
      const bool first = i == 0 || order[i - 1]->folder != f->folder;
      if (!first && static_cast<qint64>(f->offset) < end(order[i - 1])) return false;
      const bool last = i + 1 == order.size() || order[i + 1]->folder != f->folder;
      if (last) reach += end(f);
    }
    return reach <= limits::kArchiveRecordFiles;
  }

  // The members by folder, in each by their place in it: the order in which
  // the library unpacks every member without going back to a folder's start.
  std::vector<const mscabd_file*> InFolderOrder() const {
    std::vector<const mscabd_file*> order;
    if (!cab_) return order;
    std::vector<const mscabd_folder*> folders;
    for (const mscabd_folder* d = cab_->folders; d; d = d->next) folders.push_back(d);
    const auto folderIndex = [&](const mscabd_file* f) {
      return std::find(folders.begin(), folders.end(), f->folder) - folders.begin();
    };
    for (const mscabd_file* f = cab_->files; f; f = f->next) order.push_back(f);
    std::stable_sort(order.begin(), order.end(), [&](const mscabd_file* a, const mscabd_file* b) {
      const auto fa = folderIndex(a), fb = folderIndex(b);
      return fa != fb ? fa < fb : a->offset < b->offset;
    });
    return order;
  }

  const mscabd_file* Files() const { return cab_ ? cab_->files : nullptr; }

  // Unpacks one member into `out` as it comes (null: only checks it). True
  // on success.
  bool Extract(const mscabd_file* f, QFileDevice* out) {
    ctx_.out = out;
    ctx_.written = 0;
    const int err = cabd_->extract(cabd_, const_cast<mscabd_file*>(f), kOutputToken);
    ctx_.out = nullptr;
    return err == MSPACK_ERR_OK && ctx_.written == static_cast<qint64>(f->length);
  }
  // Unpacks one member into `out` (its declared length, checked against the
  // bound before, is reserved at once). True on success.
  bool ExtractToMemory(const mscabd_file* f, QByteArray* out) {
    out->clear();
    out->reserve(static_cast<qsizetype>(f->length));
    ctx_.memory = out;
    const bool unpacked = Extract(f, nullptr);
    ctx_.memory = nullptr;
    return unpacked;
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
  IoContext ctx_;
  IoSystem io_{};
  mscab_decompressor* cabd_ = nullptr;
  mscabd_cabinet* cab_ = nullptr;
};

[[noreturn]] void FailUnpack() { Raise(ErrFailure, u"データ ファイルの解凍に失敗しました。"_s); }

}  // namespace

int CabCheckArchive(const QString& strFileName, int intMode) {
  Cabinet cab(strFileName);
  if (!cab.IsSound()) return 0;
  if (intMode >= 2) {
    for (const mscabd_file* f : cab.InFolderOrder()) {
      if (!cab.Extract(f, nullptr)) return 0;
    }
  }
  return 1;
}

namespace {

// The record files of a sound archive, in the archive's order, and their
// names; raises when the archive is not sound, holds none, holds one name
// twice or declares more than the bound of an archive's record files.
void SelectRecordMembers(const Cabinet& cab, QList<const mscabd_file*>& members, QStringList& names) {
  if (!cab.IsSound()) FailUnpack();
  QSet<QString> folded;  // the names, letters compared without case
  qint64 total = 0;
  for (const mscabd_file* f = cab.Files(); f; f = f->next) {
    const QString name = Cabinet::NameOf(f);
    if (!name.endsWith(u".vtx"_s, Qt::CaseInsensitive)) continue;
    // Stored twice: which one is meant is unknown.
    const qsizetype before = folded.size();
    folded.insert(name.toCaseFolded());
    if (folded.size() == before) FailUnpack();
    members.append(f);
    names.append(name);
    total += f->length;
  }
  if (members.isEmpty() || total > limits::kArchiveRecordFiles) FailUnpack();
}

}  // namespace

std::vector<RecordFileBytes> CabUnpackRecordFiles(const QString& strArchive) {
  Cabinet cab(strArchive);
  QList<const mscabd_file*> members;
  QStringList names;
  SelectRecordMembers(cab, members, names);
  // In the order the folders hold the members (each folder read once); given
  // in the archive's order.
  std::vector<RecordFileBytes> unpacked(static_cast<size_t>(members.size()));
  for (const mscabd_file* f : cab.InFolderOrder()) {
    const qsizetype i = members.indexOf(f);
    if (i < 0) continue;
    RecordFileBytes& file = unpacked[static_cast<size_t>(i)];
    file.name = names[i];
    if (!cab.ExtractToMemory(f, &file.bytes)) FailUnpack();
  }
  return unpacked;
}

QStringList CabExtractRecordFiles(const QString& strArchive, const QString& strFolder) {
  Cabinet cab(strArchive);
  QList<const mscabd_file*> members;
  QStringList names;
  SelectRecordMembers(cab, members, names);

  // Every member is unpacked as it comes into a temporary file of the folder
  // (the library's buffers are all it holds in memory), in the order the
  // folders hold them, and its checksums checked; only when all are sound
  // do they take their names, so that a corrupt archive leaves nothing. Each
  // file is closed once written (it stays until renamed or removed). The
  // files are working copies in the program's own folder, read at once and
  // deleted after the import: written plainly, not synced to disk.
  const QDir folder(strFolder);
  std::vector<std::unique_ptr<QTemporaryFile>> temps(static_cast<size_t>(members.size()));
  auto writeFailed = [&](const QString& path, const QString& cause) {
    temps.clear();  // removes the temporary files
    Raise(ErrPathFileAccess, u'\'' + path + u"' に書き込めません。"_s + u"\r\n"_s + cause);
  };
  for (const mscabd_file* f : cab.InFolderOrder()) {
    const qsizetype i = members.indexOf(f);
    if (i < 0) continue;
    auto out = std::make_unique<QTemporaryFile>(folder.filePath(u"unpack-XXXXXX.tmp"_s));
    if (!out->open()) writeFailed(folder.filePath(names[i]), out->errorString());
    const bool unpacked = cab.Extract(f, out.get());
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
  for (qsizetype i = 0; i < members.size(); ++i) {
    const QString path = folder.filePath(names[i]);
    QTemporaryFile& temp = *temps[static_cast<size_t>(i)];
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
