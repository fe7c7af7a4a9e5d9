#include "support/lzhwriter.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <queue>
#include <stdexcept>
#include <utility>

namespace vtgen {

quint16 LhaCrc16(const QByteArray& bytes) {
  static const std::array<quint16, 256> table = [] {
    std::array<quint16, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
      unsigned c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
      t[i] = static_cast<quint16>(c);
    }
    return t;
  }();
  quint16 crc = 0;
  for (const char b : bytes)
    crc = static_cast<quint16>(table[(crc ^ static_cast<uchar>(b)) & 0xFF] ^ (crc >> 8));
  return crc;
}

namespace {

// The format's figures for -lh5-.
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 256;
constexpr int kWindow = 8192;         // the farthest a copy reaches back
constexpr int kLiteralSymbols = 510;  // 256 bytes and 254 copy lengths
constexpr int kLengthSymbols = 19;    // of the table that codes the literal table's code lengths
constexpr int kPositionSymbols = 14;  // bit counts of a copy's distance
constexpr int kMaxCodeLength = 16;

// Bits written most significant first, as the format reads them.
class BitWriter {
 public:
  void Put(quint32 value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      acc_ = static_cast<quint8>(acc_ << 1 | ((value >> i) & 1));
      if (++count_ == 8) {
        out_.append(static_cast<char>(acc_));
        acc_ = 0;
        count_ = 0;
      }
    }
  }
  // The stream padded with zero bits to a whole byte.
  QByteArray Finish() {
    if (count_ > 0) out_.append(static_cast<char>(acc_ << (8 - count_)));
    acc_ = 0;
    count_ = 0;
    return out_;
  }

 private:
  QByteArray out_;
  quint8 acc_ = 0;
  int count_ = 0;
};

// The code lengths of a Huffman code for `freq` (0 for a symbol not used),
// none longer than `limit`: the frequencies are halved until the tree is
// shallow enough. At least two symbols must be used.
std::vector<int> CodeLengths(std::vector<quint64> freq, int limit) {
  const int n = static_cast<int>(freq.size());
  for (;;) {
    using Node = std::pair<quint64, int>;  // weight, node
    std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
    std::vector<int> parent(static_cast<size_t>(2 * n), -1);
    for (int i = 0; i < n; ++i) {
      if (freq[i] > 0) queue.push({freq[i], i});
    }
    int next = n;
    while (queue.size() > 1) {
      const Node a = queue.top();
      queue.pop();
      const Node b = queue.top();
      queue.pop();
      parent[a.second] = parent[b.second] = next;
      queue.push({a.first + b.first, next++});
    }
    std::vector<int> lengths(static_cast<size_t>(n), 0);
    int longest = 0;
    for (int i = 0; i < n; ++i) {
      if (freq[i] == 0) continue;
      for (int p = parent[i]; p >= 0; p = parent[p]) ++lengths[i];
      longest = std::max(longest, lengths[i]);
    }
    if (longest <= limit) return lengths;
    for (quint64& f : freq) {
      if (f > 0) f = (f + 1) / 2;
    }
  }
}

// The canonical codes of `lengths`: shorter codes first, within a length
// in the symbols' order (how the reader builds its tables).
std::vector<quint32> CanonicalCodes(const std::vector<int>& lengths) {
  std::array<quint32, kMaxCodeLength + 2> count{}, next{};
  for (const int len : lengths) ++count[static_cast<size_t>(len)];
  count[0] = 0;
  quint32 code = 0;
  for (int len = 1; len <= kMaxCodeLength; ++len) {
    code = (code + count[static_cast<size_t>(len - 1)]) << 1;
    next[static_cast<size_t>(len)] = code;
  }
  std::vector<quint32> codes(lengths.size(), 0);
  for (size_t i = 0; i < lengths.size(); ++i) {
    if (lengths[i] > 0) codes[i] = next[static_cast<size_t>(lengths[i])]++;
  }
  return codes;
}

// A Huffman table as the stream uses it. A small table (of the lengths or
// the positions) of one symbol is written as that symbol alone, and its
// codes take no bits.
struct Table {
  std::vector<int> lengths;
  std::vector<quint32> codes;
  int single = -1;  // the one symbol used, or -1

  explicit Table(const std::vector<quint64>& freq) {
    const auto used = std::count_if(freq.begin(), freq.end(), [](quint64 f) { return f > 0; });
    if (used <= 1) {
      const auto it = std::find_if(freq.begin(), freq.end(), [](quint64 f) { return f > 0; });
      single = it == freq.end() ? 0 : static_cast<int>(it - freq.begin());
      lengths.assign(freq.size(), 0);
      codes.assign(freq.size(), 0);
      return;
    }
    lengths = CodeLengths(freq, kMaxCodeLength);
    codes = CanonicalCodes(lengths);
  }
  void Put(BitWriter& w, int symbol) const {
    if (single < 0) w.Put(codes[static_cast<size_t>(symbol)], lengths[static_cast<size_t>(symbol)]);
  }
  // The number of lengths written: up to the last symbol used.
  int Count() const {
    int n = static_cast<int>(lengths.size());
    while (n > 0 && lengths[static_cast<size_t>(n - 1)] == 0) --n;
    return n;
  }
};

// A code length of the small tables: 0-6 in three bits, 7 and more as
// three one bits, (length - 7) more one bits and a zero bit.
void PutSmallLength(BitWriter& w, int len) {
  if (len < 7) {
    w.Put(static_cast<quint32>(len), 3);
  } else {
    w.Put(7, 3);
    for (int k = 7; k < len; ++k) w.Put(1, 1);
    w.Put(0, 1);
  }
}

// A small table (the lengths' table or the positions' table): its count in
// `countBits`, then the lengths; the lengths' table tells after its third
// length how many zero lengths follow (0-3, in two bits).
void PutSmallTable(BitWriter& w, const Table& t, int countBits, bool zerosAfterThird) {
  if (t.single >= 0) {
    w.Put(0, countBits);
    w.Put(static_cast<quint32>(t.single), countBits);
    return;
  }
  const int n = t.Count();
  w.Put(static_cast<quint32>(n), countBits);
  for (int i = 0; i < n;) {
    PutSmallLength(w, t.lengths[static_cast<size_t>(i++)]);
    if (zerosAfterThird && i == 3) {
      int zeros = 0;
      while (zeros < 3 && i < n && t.lengths[static_cast<size_t>(i)] == 0) ++zeros, ++i;
      w.Put(static_cast<quint32>(zeros), 2);
    }
  }
}

int LiteralSymbol(const Lh5Token& t) { return t.length == 0 ? t.literal : 256 + t.length - kMinMatch; }
// The distance is stored less one: its bit count as a symbol, then the bits
// below its top bit.
int PositionSymbol(const Lh5Token& t) {
  return static_cast<int>(std::bit_width(static_cast<unsigned>(t.distance - 1)));
}

void EncodeBlock(BitWriter& w, const Lh5Token* tokens, size_t count) {
  std::vector<quint64> literalFreq(kLiteralSymbols, 0), positionFreq(kPositionSymbols, 0);
  for (size_t i = 0; i < count; ++i) {
    ++literalFreq[static_cast<size_t>(LiteralSymbol(tokens[i]))];
    if (tokens[i].length > 0) ++positionFreq[static_cast<size_t>(PositionSymbol(tokens[i]))];
  }
  w.Put(static_cast<quint32>(count), 16);

  // The literal table, its code lengths coded with the lengths' table: a
  // length L as L + 2, one zero as 0, 3-18 zeros as 1 and four bits, 20-531
  // zeros as 2 and nine bits (19 zeros as a single one and 18). A block of
  // one literal repeated (a member of one or two equal bytes) gets a second
  // symbol that it does not use: as a table of one symbol its stream would
  // be shorter than eight bytes, which the reader refuses.
  if (std::count_if(literalFreq.begin(), literalFreq.end(), [](quint64 f) { return f > 0; }) == 1) {
    const auto used = std::find_if(literalFreq.begin(), literalFreq.end(), [](quint64 f) { return f > 0; });
    literalFreq[static_cast<size_t>((used - literalFreq.begin() + 1) % kLiteralSymbols)] = 1;
  }
  const Table literals(literalFreq);
  struct Coded {
    int symbol;
    quint32 extra;
    int extraBits;
  };
  std::vector<Coded> coded;
  const int n = literals.Count();
  for (int i = 0; i < n;) {
    const int len = literals.lengths[static_cast<size_t>(i)];
    if (len > 0) {
      coded.push_back({len + 2, 0, 0});
      ++i;
      continue;
    }
    int zeros = 0;
    while (i + zeros < n && literals.lengths[static_cast<size_t>(i + zeros)] == 0) ++zeros;
    i += zeros;
    if (zeros == 19) {
      coded.push_back({0, 0, 0});
      zeros = 18;
    }
    if (zeros <= 2) {
      for (int k = 0; k < zeros; ++k) coded.push_back({0, 0, 0});
    } else if (zeros <= 18) {
      coded.push_back({1, static_cast<quint32>(zeros - 3), 4});
    } else {
      coded.push_back({2, static_cast<quint32>(zeros - 20), 9});
    }
  }
  std::vector<quint64> lengthFreq(kLengthSymbols, 0);
  for (const Coded& c : coded) ++lengthFreq[static_cast<size_t>(c.symbol)];
  const Table lengthTable(lengthFreq);
  PutSmallTable(w, lengthTable, 5, true);
  w.Put(static_cast<quint32>(n), 9);
  for (const Coded& c : coded) {
    lengthTable.Put(w, c.symbol);
    w.Put(c.extra, c.extraBits);
  }

  const Table positions(positionFreq);
  PutSmallTable(w, positions, 4, false);

  for (size_t i = 0; i < count; ++i) {
    const Lh5Token& t = tokens[i];
    literals.Put(w, LiteralSymbol(t));
    if (t.length == 0) continue;
    const int p = PositionSymbol(t);
    positions.Put(w, p);
    if (p > 1) w.Put(static_cast<quint32>(t.distance - 1 - (1 << (p - 1))), p - 1);
  }
}

void PutLe16(QByteArray& b, quint16 v) {
  char le[2];
  qToLittleEndian(v, le);
  b.append(le, 2);
}
void PutLe32(QByteArray& b, quint32 v) {
  char le[4];
  qToLittleEndian(v, le);
  b.append(le, 4);
}

}  // namespace

std::vector<Lh5Token> Lh5Tokens(const QByteArray& data) {
  constexpr int kHashBits = 15;
  constexpr int kChain = 64;  // candidates tried at each byte
  const auto* s = reinterpret_cast<const uchar*>(data.constData());
  const int n = static_cast<int>(data.size());
  std::vector<int> head(size_t{1} << kHashBits, -1), prev(static_cast<size_t>(n), -1);
  const auto hash = [s](int i) {
    return ((s[i] << 10) ^ (s[i + 1] << 5) ^ s[i + 2]) & ((1 << kHashBits) - 1);
  };
  const auto insert = [&](int i) {
    if (i + kMinMatch > n) return;
    const int h = hash(i);
    prev[static_cast<size_t>(i)] = head[static_cast<size_t>(h)];
    head[static_cast<size_t>(h)] = i;
  };
  std::vector<Lh5Token> tokens;
  for (int i = 0; i < n;) {
    int bestLength = 0, bestDistance = 0;
    if (i + kMinMatch <= n) {
      const int limit = std::min(kMaxMatch, n - i);
      int chain = kChain;
      for (int j = head[static_cast<size_t>(hash(i))]; j >= 0 && i - j <= kWindow && chain-- > 0;
           j = prev[static_cast<size_t>(j)]) {
        int len = 0;
        while (len < limit && s[j + len] == s[i + len]) ++len;
        if (len > bestLength) {
          bestLength = len;
          bestDistance = i - j;
          if (len == limit) break;
        }
      }
    }
    if (bestLength >= kMinMatch) {
      tokens.push_back(Lh5Token::Copy(bestLength, bestDistance));
      for (int k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      tokens.push_back(Lh5Token::Literal(s[i]));
      insert(i);
      ++i;
    }
  }
  return tokens;
}

QByteArray Lh5Encode(const std::vector<Lh5Token>& tokens, int blockCodes) {
  if (blockCodes < 1 || blockCodes > 65535) throw std::invalid_argument("codes of a block: 1-65535");
  for (const Lh5Token& t : tokens) {
    if (t.length != 0 &&
        (t.length < kMinMatch || t.length > kMaxMatch || t.distance < 1 || t.distance > kWindow)) {
      throw std::invalid_argument("a copy outside the format's ranges");
    }
  }
  BitWriter w;
  for (size_t at = 0; at < tokens.size(); at += static_cast<size_t>(blockCodes)) {
    EncodeBlock(w, tokens.data() + at, std::min(tokens.size() - at, static_cast<size_t>(blockCodes)));
  }
  return w.Finish();
}

QByteArray Lh5Expand(const std::vector<Lh5Token>& tokens) {
  QByteArray out;
  for (const Lh5Token& t : tokens) {
    if (t.length == 0) {
      out.append(static_cast<char>(t.literal));
      continue;
    }
    for (int k = 0; k < t.length; ++k) {
      const qsizetype from = out.size() - t.distance;
      out.append(from >= 0 ? out[from] : ' ');
    }
  }
  return out;
}

QByteArray MakeRawLzh(const std::vector<LzhRawMember>& members, bool endMark) {
  QByteArray archive;
  for (const LzhRawMember& m : members) {
    if (m.method.size() != 5) throw std::invalid_argument("a method is five bytes");
    QByteArray h(2, '\0');  // the header's size and checksum, set below
    h.append(m.method);
    PutLe32(h, static_cast<quint32>(m.packed.size()));
    PutLe32(h, static_cast<quint32>(m.originalSize));
    PutLe32(h, m.dosTime);
    h.append(static_cast<char>(m.attribute));
    h.append('\0');  // header level 0
    h.append(static_cast<char>(m.name.size()));
    h.append(m.name);
    if (m.withCrc) PutLe16(h, m.crc);
    h.append(m.extension);
    // The size counts the bytes after the first two; the checksum is their
    // sum.
    if (h.size() - 2 > 255) throw std::invalid_argument("name too long");
    h[0] = static_cast<char>(h.size() - 2);
    quint8 sum = 0;
    for (qsizetype i = 2; i < h.size(); ++i) sum = static_cast<quint8>(sum + static_cast<uchar>(h[i]));
    h[1] = static_cast<char>(sum);
    archive += h;
    archive += m.packed;
  }
  if (endMark) archive.append('\0');
  return archive;
}

LzhRawMember PackLzhMember(const QByteArray& name, const QByteArray& content, LzhMethod method) {
  LzhRawMember m;
  m.name = name;
  m.originalSize = content.size();
  m.crc = LhaCrc16(content);
  if (method == LzhMethod::Lh0) {
    m.method = "-lh0-";
    m.packed = content;
  } else {
    m.packed = Lh5Encode(Lh5Tokens(content));
  }
  return m;
}

QByteArray MakeLzh(const QByteArray& name, const QByteArray& content, LzhMethod method) {
  return MakeRawLzh({PackLzhMember(name, content, method)});
}

QByteArray MakeLzhFromTokens(const QByteArray& name, const std::vector<Lh5Token>& tokens) {
  const QByteArray content = Lh5Expand(tokens);
  LzhRawMember m;
  m.name = name;
  m.packed = Lh5Encode(tokens);
  m.originalSize = content.size();
  m.crc = LhaCrc16(content);
  return MakeRawLzh({m});
}

qsizetype LzhBodyStart(const QByteArray& archive) {
  if (archive.size() < 22) throw std::invalid_argument("not an archive");
  return static_cast<uchar>(archive[0]) + 2;
}

QByteArray FlipBitInBody(const QByteArray& archive, double fraction) {
  const qsizetype start = LzhBodyStart(archive);
  const qsizetype packed = qFromLittleEndian<quint32>(archive.constData() + 7);
  if (packed == 0) throw std::invalid_argument("no packed data");
  const qsizetype at =
      start + std::clamp<qsizetype>(static_cast<qsizetype>(std::floor(fraction * packed)), 0, packed - 1);
  QByteArray b = archive;
  b[at] = static_cast<char>(b[at] ^ 0x01);
  return b;
}

bool FlipBitInBodyOfFile(const QString& path, double fraction) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray damaged = FlipBitInBody(f.readAll(), fraction);
  f.close();
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(damaged) == damaged.size();
}

QByteArray Http404Page() {
  return "<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML 2.0//EN\">\n"
         "<html><head>\n"
         "<title>404 Not Found</title>\n"
         "</head><body>\n"
         "<h1>Not Found</h1>\n"
         "<p>The requested URL was not found on this server.</p>\n"
         "</body></html>\n";
}

}  // namespace vtgen
