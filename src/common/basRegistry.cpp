/*
 * Keeps typed settings in a text file per root key and serves single INI values and a reversible
 * byte scrambler beside them. A write converts its value first, then loads the store, finds or
 * adds the key and value, and saves the whole file. While a WriteBatch lives, those changes
 * collect in one shared in-memory store instead, guarded by a mutex, and reads look there before
 * going to disk. Parsing and formatting mirror one another, so what formatStore writes, parseStore
 * reads back. Store locations come from two globals, with default places when these are empty.
 */
#include "common/basRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <limits>
#include <mutex>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/cp932.h"
#include "platform/inifile.h"
#include "platform/vberror.h"

namespace basRegistry {

namespace {

// ---------------------------------------------------------------------------
// The store file: UTF-8 text, one key per bracketed line and one value per
// line below it (see basRegistry.h). Every value is held as its type number
// and its bytes: a text as UTF-8, a number as four bytes little-endian.

struct RegValue {
  QString name;
  int type = REG_SZ;
  // What the bytes mean depends on `type`: UTF-8 without a closing NUL for REG_SZ, four
  // little-endian bytes for a REG_DWORD written here. A value read from a hex(n) line may carry
  // any number of bytes, so readers check the size first.
  QByteArray data;
};

struct RegKey {
  QString path;
  std::vector<RegValue> values;
};

struct Store {
  std::vector<RegKey> keys;

  // Compares without case and returns a pointer into the vector. The pointer holds only until a
  // key is added, since push_back may move the elements; callers take it again from back() after
  // adding.
  RegKey* find(const QString& path) {
    for (auto& k : keys) {
      if (k.path.compare(path, Qt::CaseInsensitive) == 0) return &k;
    }
    return nullptr;
  }
};

QString g_userStore;
QString g_machineStore;

QString defaultUserStore() {
  const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  // Without a config folder the result is empty, which a read answers with its default and a write
  // with a failure.
  return config.isEmpty() ? QString() : config + QStringLiteral("/Vantorel/registry");
}

QString defaultMachineStore() {
  // The system configuration folders ($XDG_CONFIG_DIRS, /etc/xdg): the first
  // that holds the file; the user's own folder comes first in the list.
  const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
  // Starts at 1 to pass over the user's own folder, which must not serve as the system-wide store.
  for (qsizetype i = 1; i < dirs.size(); ++i) {
    const QString f = dirs[i] + QStringLiteral("/Vantorel/registry");
    if (QFileInfo::exists(f)) return f;
  }
  return QStringLiteral("/etc/xdg/Vantorel/registry");
}

// A location set through SetStoreLocations wins over the default one. The empty text for an
// unknown root is the signal that reads and writes test for.
QString storeFile(quint32 hKey) {
  if (hKey == HKEY_CURRENT_USER) return g_userStore.isEmpty() ? defaultUserStore() : g_userStore;
  if (hKey == HKEY_LOCAL_MACHINE) return g_machineStore.isEmpty() ? defaultMachineStore() : g_machineStore;
  return QString();
}

// Key paths: the parts between backslashes, empty parts dropped.
QString normalPath(const QString& strSubKey) {
  return strSubKey.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

// Line breaks must be escaped because parseStore splits the file at them before it looks at
// quotes; a raw one would tear the value in two. The quote and backslash are escaped so that
// unescapeText finds the true end of the text.
QString escapeText(const QString& s) {
  QString r;
  r.reserve(s.size() + 2);
  r += u'"';
  for (QChar c : s) {
    switch (c.unicode()) {
      case u'\\': r += QStringLiteral("\\\\"); break;
      case u'"': r += QStringLiteral("\\\""); break;
      case u'\r': r += QStringLiteral("\\r"); break;
      case u'\n': r += QStringLiteral("\\n"); break;
      case u'\t': r += QStringLiteral("\\t"); break;
      case 0: r += QStringLiteral("\\0"); break;
      default: r += c;
    }
  }
  r += u'"';
  return r;
}

// Reads a quoted text at `pos` and moves past it; false when it is not one.
bool unescapeText(QStringView line, qsizetype& pos, QString* out) {
  if (pos >= line.size() || line[pos] != u'"') return false;
  QString r;
  // On success `pos` stands just after the closing quote, where parseValue expects the equals
  // sign. An unknown escape, a backslash at the end or a missing closing quote gives false and
  // leaves `out` untouched.
  for (++pos; pos < line.size(); ++pos) {
    const QChar c = line[pos];
    if (c == u'"') {
      ++pos;
      *out = r;
      return true;
    }
    if (c != u'\\') {
      r += c;
      continue;
    }
    if (++pos >= line.size()) return false;
    switch (line[pos].unicode()) {
      case u'\\': r += u'\\'; break;
      case u'"': r += u'"'; break;
      case u'r': r += u'\r'; break;
      case u'n': r += u'\n'; break;
      case u't': r += u'\t'; break;
      case u'0': r += QChar(0); break;
      default: return false;
    }
  }
  return false;
}

// Shifting fixes the byte order whatever the machine's own: 300 (0x12c) gives 2c 01 00 00.
QByteArray dwordBytes(quint32 v) {
  QByteArray b(4, '\0');
  for (int i = 0; i < 4; ++i) b[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return b;
}

// Needs at least four bytes; both callers test for a size of exactly four before calling.
quint32 bytesDword(const QByteArray& b) {
  quint32 v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<quint32>(static_cast<uchar>(b[i])) << (8 * i);
  return v;
}

// One value line: "name"=sz:"text" | dword:hhhhhhhh | hex:bb,bb | hex(n):bb,bb
bool parseValue(QStringView line, RegValue* v) {
  qsizetype pos = 0;
  if (!unescapeText(line, pos, &v->name)) return false;
  if (pos >= line.size() || line[pos] != u'=') return false;
  const QStringView rest = line.sliced(pos + 1);
  const qsizetype colon = rest.indexOf(u':');
  if (colon < 0) return false;
  const QStringView tag = rest.first(colon);
  const QStringView data = rest.sliced(colon + 1);
  if (tag == u"sz") {
    qsizetype p = 0;
    QString text;
    // The closing quote must be the last character: anything after it makes the line damaged, not
    // a shorter text.
    if (!unescapeText(data, p, &text) || p != data.size()) return false;
    v->type = REG_SZ;
    v->data = text.toUtf8();
    return true;
  }
  if (tag == u"dword") {
    bool ok = false;
    const uint n = data.toString().toUInt(&ok, 16);
    // Exactly eight digits are required, as formatValue writes them, so a line cut short is not
    // taken for a smaller number.
    if (!ok || data.size() != 8) return false;
    v->type = REG_DWORD;
    v->data = dwordBytes(n);
    return true;
  }
  int type = REG_BINARY;
  if (tag != u"hex") {
    if (!tag.startsWith(u"hex(") || !tag.endsWith(u')')) return false;
    bool ok = false;
    // The length less 5 leaves out "hex(" and ")": for hex(2) that is one character from index 4,
    // the 2. Empty brackets fail in toInt.
    type = tag.sliced(4, tag.size() - 5).toString().toInt(&ok);
    if (!ok || type < 0) return false;
  }
  QByteArray bytes;
  // Splitting an empty text would give one empty part and fail the two-digit test, so "hex:" alone
  // is handled here as a value of no bytes.
  if (!data.isEmpty()) {
    for (QStringView part : data.split(u',')) {
      bool ok = false;
      const uint b = part.toString().toUInt(&ok, 16);
      if (!ok || part.size() != 2) return false;
      bytes.append(static_cast<char>(b));
    }
  }
  v->type = type;
  v->data = bytes;
  return true;
}

QString formatValue(const RegValue& v) {
  QString line = escapeText(v.name) + u'=';
  if (v.type == REG_SZ) return line + QStringLiteral("sz:") + escapeText(QString::fromUtf8(v.data));
  // A number whose data is not four bytes long falls through to the hex(4) form, which keeps its
  // bytes as they are. With four bytes, 300 becomes dword:0000012c.
  if (v.type == REG_DWORD && v.data.size() == 4) {
    return line + QStringLiteral("dword:%1").arg(bytesDword(v.data), 8, 16, QChar(u'0'));
  }
  line += v.type == REG_BINARY ? QStringLiteral("hex:") : QStringLiteral("hex(%1):").arg(v.type);
  line += QString::fromLatin1(v.data.toHex(','));
  return line;
}

const char kHeader[] =
    "; Vantorel settings (UTF-8). Keys in brackets, then their values:\n"
    ";   \"name\"=sz:\"text\"        text; \\\\ \\\" \\r \\n \\t \\0 escaped\n"
    ";   \"name\"=dword:0000012c   32-bit number, hexadecimal\n"
    ";   \"name\"=hex:01,ff        bytes (\"hex:\" alone: no bytes)\n"
    ";   \"name\"=hex(n):01,ff     a value of another type n, as bytes\n";

Store parseStore(const QString& text) {
  Store store;
  RegKey* current = nullptr;
  for (QStringView line : QStringView(text).split(u'\n')) {
    if (line.endsWith(u'\r')) line.chop(1);
    line = line.trimmed();
    if (line.isEmpty() || line.startsWith(u';')) continue;
    // A key that appears twice in the file is merged: its later values go to the entry already
    // found.
    if (line.startsWith(u'[') && line.endsWith(u']')) {
      const QString path = normalPath(line.sliced(1, line.size() - 2).toString());
      current = store.find(path);
      if (current == nullptr) {
        store.keys.push_back(RegKey{path, {}});
        current = &store.keys.back();
      }
      continue;
    }
    RegValue v;
    if (current == nullptr || !parseValue(line, &v)) continue;  // a damaged line is skipped
    // Of two values with the same name, compared without case, the first in the file stays and the
    // later one is dropped.
    bool known = false;
    for (const auto& have : current->values) {
      known = known || have.name.compare(v.name, Qt::CaseInsensitive) == 0;
    }
    if (!known) current->values.push_back(v);
  }
  return store;
}

QByteArray formatStore(const Store& store) {
  // Only parsed keys and values reach the new text, under the fixed header. Comments added by hand
  // and damaged lines are therefore gone after the next save.
  QString text = QString::fromUtf8(kHeader);
  for (const auto& k : store.keys) {
    text += QStringLiteral("\n[") + k.path + QStringLiteral("]\n");
    for (const auto& v : k.values) text += formatValue(v) + u'\n';
  }
  return text.toUtf8();
}

// The store of a file; `readable` false when the file exists but cannot be
// read.
Store loadStore(const QString& path, bool* readable) {
  QByteArray bytes;
  *readable = vt::ReadWholeFile(path, &bytes);
  return parseStore(QString::fromUtf8(bytes));
}

[[noreturn]] void writeFailed(const QString& cause = QString()) {
  QString text = QStringLiteral("レジストリへの書き込みに失敗しました。");
  if (!cause.isEmpty()) text += QStringLiteral("\r\n") + cause;
  vt::Raise(vt::ErrFailure, text);
}

qint32 toLong(const vt::Variant& value) {
  // Converts through 64 bits so that the range can be tested before narrowing: 2147483648 raises
  // the overflow error instead of turning negative.
  const qint64 n = value.toInt64();
  if (n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max()) {
    vt::Raise(vt::ErrOverflow, QStringLiteral("オーバーフローしました。"));
  }
  return static_cast<qint32>(n);
}

// ---------------------------------------------------------------------------
// The scrambler: key buffer and position, reset by every call.

struct Scrambler {
  // Changed by step as it goes, so one Scrambler serves one run; a second run on the same object
  // would start from an altered key.
  QByteArray k;
  int p = 0;

  explicit Scrambler(const QString& strKey) : k(utf16le(strKey)) {}

  static QByteArray utf16le(const QString& s) {
    QByteArray b;
    b.reserve(s.size() * 2);
    for (QChar c : s) {
      b.append(static_cast<char>(c.unicode() & 0xFF));
      b.append(static_cast<char>(c.unicode() >> 8));
    }
    return b;
  }

  // The key's changes depend on the key and position alone, not on `b`, so the same run both
  // scrambles and restores. Key "AB" is 41 00 42 00 and text "BC" is 42 00 43 00. The first byte
  // gives 42^41=03; the third, at p=2 with key byte 42, has product 84 (hexadecimal) and gives
  // 43^42^84=85. The result is 03 00 85 00, and running that with a new "AB" returns the text.
  uchar step(uchar b) {
    const int n = static_cast<int>(k.size());
    if (n == 0) vt::Raise(vt::ErrSubscript, QStringLiteral("インデックスが有効範囲にありません。"));
    const int kp = static_cast<uchar>(k[p]);
    const int product = kp * p;  // a 16-bit product in the stored format
    // Up to index 128 no key byte can pass the limit (255*128=32640); from index 129 a large one
    // can (255*129=32895). A key of 64 characters ends at index 127.
    if (product > std::numeric_limits<qint16>::max()) {
      vt::Raise(vt::ErrOverflow, QStringLiteral("オーバーフローしました。"));
    }
    const uchar out = static_cast<uchar>(b ^ kp ^ (product % 256));
    if (p < n - 1) {
      k[p] = static_cast<char>((static_cast<uchar>(k[p + 1]) + kp) % 256);
      ++p;
    } else {
      // The last byte wraps to index 1, not 0.
      k[p] = static_cast<char>((static_cast<uchar>(k[n > 1 ? 1 : 0]) + kp) % 256);
      p = n > 1 ? 1 : 0;
    }
    return out;
  }

  QByteArray run(const QByteArray& in) {
    QByteArray out(in.size(), '\0');
    for (qsizetype i = 0; i < in.size(); ++i) out[i] = static_cast<char>(step(static_cast<uchar>(in[i])));
    return out;
  }
};

// The user's store held while a WriteBatch lives: the writes change it here
// and the reads read it here, until it is written whole.
struct Batch {
  std::mutex mu;
  // Counts the living WriteBatch objects; the store is written and dropped when it returns to
  // zero.
  int depth = 0;
  QString file;  // the store loaded, empty until the first write
  Store store;
  bool dirty = false;
};
Batch& batch() {
  // Built on first use, so it is ready even for a call made while other globals are still being
  // set up.
  static Batch b;
  return b;
}

void saveStore(const QString& file, const Store& store) {
  const QFileInfo fi(file);
  // The folder may be missing on the first save; mkpath also succeeds when it is already there.
  if (!QDir().mkpath(fi.absolutePath())) writeFailed();
  vt::WriteFileAtomically(file, formatStore(store), QStringLiteral("レジストリへの書き込みに失敗しました。"));
}

// Writes what the batch holds unwritten (the caller holds its lock).
void flushBatch(Batch& b) {
  if (!b.dirty) return;
  // Cleared before saving, so a save that raises in Commit is not tried again by the destructor
  // unless another write follows.
  b.dirty = false;
  saveStore(b.file, b.store);
}

}  // namespace

WriteBatch::WriteBatch() {
  Batch& b = batch();
  std::lock_guard<std::mutex> lock(b.mu);
  // Only counts: the store is loaded by the first write, so a batch without writes costs no file
  // access.
  ++b.depth;
}

WriteBatch::~WriteBatch() {
  Batch& b = batch();
  std::lock_guard<std::mutex> lock(b.mu);
  // An inner batch leaves its changes in memory for the outermost one to write.
  if (--b.depth > 0) return;
  try {
    flushBatch(b);
  } catch (...) {
    // Left by a failure: the one raised first is the one reported.
  }
  // Forgetting the file makes the next batch load it afresh and see what was written in between.
  b.file.clear();
  b.store = Store();
  b.dirty = false;
}

void WriteBatch::Commit() {
  Batch& b = batch();
  std::lock_guard<std::mutex> lock(b.mu);
  // Does nothing in a nested batch. The loaded store is kept after the write, so later writes in
  // the same batch go on from memory.
  if (b.depth == 1) flushBatch(b);
}

void SetStoreLocations(const QString& userStoreFile, const QString& machineStoreFile) {
  g_userStore = userStoreFile;
  g_machineStore = machineStoreFile;
}

QString StoreLocation(quint32 hKey) { return storeFile(hKey); }

bool RegWriteValue(quint32 hKey, const QString& strSubKey, const QString& strValueName, int intType,
                   const vt::Variant& value) {
  // The value first: a value that does not convert fails as it is.
  RegValue v;
  v.name = strValueName;
  if (intType == REG_BINARY) {
    v.type = REG_BINARY;
    v.data = value.type() == vt::Variant::Type::Bytes ? value.toBytes() : value.toString().toUtf8();
  } else if (intType == REG_DWORD) {
    v.type = REG_DWORD;
    // A negative number keeps its bit pattern: -1 is stored as ffffffff and RegReadValue turns it
    // back into -1.
    v.data = dwordBytes(static_cast<quint32>(toLong(value)));
  } else {
    // Every type number other than REG_BINARY and REG_DWORD ends here and is stored as text.
    v.type = REG_SZ;
    v.data = value.toString().toUtf8();
  }

  // The system-wide store is read-only to the program.
  if (hKey != HKEY_CURRENT_USER) writeFailed();
  const QString path = normalPath(strSubKey);
  // A line break in the path would split the bracketed key line. Value names need no such test,
  // since escapeText covers them.
  if (path.contains(u'\r') || path.contains(u'\n')) writeFailed();

  const QString file = storeFile(hKey);
  if (file.isEmpty()) writeFailed();
  Batch& b = batch();
  std::unique_lock<std::mutex> lock(b.mu);
  // The batch holds one file only. If the location changes after its first write, a write to the
  // new file goes straight to disk and the batch keeps the old one.
  const bool batched = b.depth > 0 && (b.file.isEmpty() || b.file == file);
  if (!batched) lock.unlock();
  Store loaded;
  if (!batched || b.file.isEmpty()) {
    bool readable = true;
    loaded = loadStore(file, &readable);
    // A store that exists but cannot be read must not be replaced by one value.
    if (!readable) writeFailed(QStringLiteral("'") + file + QStringLiteral("' を読み込めません。"));
    if (batched) {
      // Set only after a successful load: after a failed one the file name stays empty and the
      // next write loads again.
      b.file = file;
      b.store = std::move(loaded);
    }
  }
  Store& store = batched ? b.store : loaded;
  RegKey* key = store.find(path);
  if (key == nullptr) {
    store.keys.push_back(RegKey{path, {}});
    key = &store.keys.back();
  }
  bool replaced = false;
  for (auto& have : key->values) {
    if (have.name.compare(strValueName, Qt::CaseInsensitive) == 0) {
      // Only type and data change, so the name keeps the spelling it already has in the file.
      have.type = v.type;
      have.data = v.data;
      replaced = true;
      break;
    }
  }
  if (!replaced) key->values.push_back(v);

  if (batched) {
    // From here the change counts as written for reads, but it reaches the disk only through
    // Commit or the end of the outermost batch.
    b.dirty = true;
    return true;
  }
  saveStore(file, store);
  return true;
}

vt::Variant RegReadValue(quint32 hKey, const QString& strSubKey, const QString& strValueName,
                         const vt::Variant& varDefault) {
  const QString file = storeFile(hKey);
  if (file.isEmpty()) return varDefault;
  Store store;
  {
    // What a batch holds unwritten is what the store holds.
    Batch& b = batch();
    std::lock_guard<std::mutex> lock(b.mu);
    // Copied under the lock, so the search below works on a store that other writes cannot change.
    if (b.depth > 0 && b.file == file) store = b.store;
  }
  // Reached without a batch, and also with one that has not written yet, as its file name is still
  // empty. `readable` is not consulted here, because a read answers with the default where a write
  // would raise.
  if (store.keys.empty()) {
    bool readable = true;
    store = loadStore(file, &readable);
  }
  const RegKey* key = store.find(normalPath(strSubKey));
  if (key == nullptr) return varDefault;
  for (const auto& v : key->values) {
    if (v.name.compare(strValueName, Qt::CaseInsensitive) != 0) continue;
    switch (v.type) {
      case REG_SZ: {
        const QString text = QString::fromUtf8(v.data);
        const qsizetype nul = text.indexOf(QChar(0));
        // The stored text may hold a NUL, written as \0, but the reader gets only what stands
        // before the first one.
        return nul < 0 ? text : text.first(nul);
      }
      case REG_BINARY:
        if (v.data.isEmpty()) return QStringLiteral("");
        return v.data;
      case REG_DWORD:
        // A hex(4) line can carry another number of bytes, which bytesDword must not be given.
        if (v.data.size() != 4) return varDefault;
        return static_cast<qint32>(bytesDword(v.data));
      default: return varDefault;  // an expandable or multi-line text, a 64-bit number, ...
    }
  }
  return varDefault;
}

qint32 IniWrite(const QString& strSection, const QString& strKey, const QString& strValue,
                const QString& strFile) {
  vt::IniDocument doc = vt::IniDocument::LoadForRewrite(strFile);
  // Tests for null, not for empty: an empty but non-null value is stored as such. The key is
  // tested first, so a null key removes the section whatever the value is.
  if (strKey.isNull()) {
    doc.RemoveSection(strSection);
  } else if (strValue.isNull()) {
    doc.RemoveKey(strSection, strKey);
  } else {
    doc.SetValue(strSection, strKey, strValue);
  }
  doc.Save(strFile);
  return 1;
}

QString IniRead(const QString& strSection, const QString& strKey, const QString& strDefault,
                const QString& strFile) {
  const vt::IniDocument doc = vt::IniDocument::Load(strFile);
  if (!doc.Contains(strSection, strKey)) return strDefault;
  const QString value = doc.Value(strSection, strKey);
  // The read buffer holds 511 bytes of Shift-JIS and the closing NUL; a
  // double-byte character that would not fit whole is left out.
  int bytes = 0;
  for (qsizetype i = 0; i < value.size(); ++i) {
    bytes += vt::cp932::CharWidth(value[i]);
    // After 510 single-byte characters a double-byte one would make 512, so the text ends before
    // it at 510 bytes.
    if (bytes > kIniReadLimit) return value.first(i);
  }
  return value;
}

QByteArray EncryptText(const QString& strText, const QString& strKey) {
  // Comes before any use of the key, so an empty text gives no bytes and no error even with an
  // empty key.
  if (strText.isEmpty()) return QByteArray();
  try {
    return Scrambler(strKey).run(Scrambler::utf16le(strText));
  } catch (...) {
    // Keeps the number of the error that step raised, so callers can still tell an empty key from
    // an overflow, and replaces only its text.
    vt::Raise(vt::CurrentError().Number(), QStringLiteral("暗号化に失敗しました。"));
  }
}

QString DecryptBytes(const QByteArray& bytes, const QString& strKey) {
  if (bytes.isEmpty()) return QString();
  QByteArray plain;
  try {
    plain = Scrambler(strKey).run(bytes);
  } catch (...) {
    vt::Raise(vt::CurrentError().Number(), QStringLiteral("復号化に失敗しました。"));
  }
  QString text;
  text.reserve(plain.size() / 2);
  // Joins low byte and high byte into one UTF-16 unit: 42 00 gives "B". With an odd count the last
  // byte has no partner and is left out.
  for (qsizetype i = 0; i + 1 < plain.size(); i += 2) {
    text +=
        QChar(static_cast<char16_t>(static_cast<uchar>(plain[i]) | (static_cast<uchar>(plain[i + 1]) << 8)));
  }
  return text;
}

QString GetFixedKey() {
  const QString key = RegReadValue(HKEY_CURRENT_USER, kAppKey + QStringLiteral("\\Option"),
                                   QStringLiteral("EncryptKey"), kFixedKeyDefault)
                          .toString();
  // A stored key of unusable length gives way to the default, so step meets neither an empty key
  // nor an index that can overflow.
  return key.isEmpty() || key.size() > 64 ? kFixedKeyDefault : key;
}

}  // namespace basRegistry
