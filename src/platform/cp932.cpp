/*
 * Converts text between QString's UTF-16 and code page 932 bytes through iconv, and measures how
 * many bytes a text takes. Encode and Decode work the same way: iconv runs until the input is used
 * up or it meets something it cannot convert, then the loop writes a one-character substitute,
 * skips the offending input and carries on. Each thread keeps its own converters, reset before
 * every text, while the width functions look characters up in a table filled once for the whole
 * process.
 */
#include "platform/cp932.h"

#include <iconv.h>

#include <array>
#include <bitset>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace vt::cp932 {

namespace {

// One converter per direction and thread; iconv descriptors keep state.
struct Converter {
  iconv_t cd;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error("code page 932 is not available (iconv CP932)");
    }
  }
  ~Converter() { iconv_close(cd); }
  // A copy would close the same descriptor a second time.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  // Null buffers put the descriptor back to its initial state, so nothing left from an earlier
  // text or a failed sequence affects the next call.
  void reset() { iconv(cd, nullptr, nullptr, nullptr, nullptr); }
};

Converter& encoder() {
  thread_local Converter c("CP932", "UTF-16LE");
  return c;
}
Converter& decoder() {
  thread_local Converter c("UTF-16LE", "CP932");
  return c;
}

// Characters of the Basic Multilingual Plane that code page 932 holds as
// two bytes; built once.
const std::bitset<65536>& doubleByteSet() {
  static const std::unique_ptr<std::bitset<65536>> set = [] {
    auto s = std::make_unique<std::bitset<65536>>();
    Converter c("CP932", "UTF-16LE");
    for (unsigned u = 0x80; u < 0x10000; ++u) {
      // Surrogates are halves of a character and have no encoding of their own.
      if (u >= 0xD800 && u < 0xE000) continue;
      char16_t in = static_cast<char16_t>(u);
      char out[8];
      char* ip = reinterpret_cast<char*>(&in);
      size_t il = 2;
      char* op = out;
      size_t ol = sizeof out;
      c.reset();
      // Only a result of exactly two bytes counts; half-width katakana convert to one byte and
      // stay out of the set.
      if (iconv(c.cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1) && op - out == 2) {
        s->set(u);
      }
    }
    return s;
  }();
  return *set;
}

}  // namespace

QByteArray Encode(const QString& text) {
  QByteArray out;
  if (text.isEmpty()) return out;
  out.resize(text.size() * 2 + 4);
  Converter& c = encoder();
  c.reset();
  char* ip = reinterpret_cast<char*>(const_cast<QChar*>(text.constData()));
  size_t il = static_cast<size_t>(text.size()) * 2;
  char* op = out.data();
  size_t ol = static_cast<size_t>(out.size());
  while (il > 0) {
    // On failure iconv leaves ip and il at the first character it could not convert; everything
    // before it is already in the output.
    if (iconv(c.cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {  // cannot happen with 2 bytes per UTF-16 unit
      throw std::runtime_error("cp932 encode: output overflow");
    }
    // Unmappable or a lone surrogate: one "?" for the character.
    const char16_t unit = *reinterpret_cast<const char16_t*>(ip);
    size_t skip = 2;
    // A whole pair is skipped together: D83D DE00 gives one "?", not two, as ByteWidth counts it.
    if (unit >= 0xD800 && unit < 0xDC00 && il >= 4) {
      const char16_t next = *reinterpret_cast<const char16_t*>(ip + 2);
      if (next >= 0xDC00 && next < 0xE000) skip = 4;
    }
    ip += skip;
    il -= skip;
    *op++ = '?';
    --ol;
    c.reset();
  }
  out.resize(op - out.data());
  return out;
}

QString Decode(const char* data, qsizetype size) {
  QString out;
  if (size <= 0) return out;
  // One UTF-16 unit per byte is the upper bound, reached when all characters are single-byte; the
  // last resize trims the rest.
  out.resize(size);
  Converter& c = decoder();
  c.reset();
  char* ip = const_cast<char*>(data);
  size_t il = static_cast<size_t>(size);
  char* op = reinterpret_cast<char*>(out.data());
  size_t ol = static_cast<size_t>(size) * 2;
  while (il > 0) {
    if (iconv(c.cd, &ip, &il, &op, &ol) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) throw std::runtime_error("cp932 decode: output overflow");
    // An invalid or cut sequence: one "・" for its lead byte (and its trail
    // byte when the pair is simply undefined).
    const unsigned char b = static_cast<unsigned char>(*ip);
    size_t skip = 1;
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    // For 0x81 0x20 the second byte cannot be a trail byte, so only 0x81 is replaced and the space
    // is still decoded.
    if (lead && il >= 2) {
      const unsigned char t = static_cast<unsigned char>(ip[1]);
      if (t >= 0x40 && t <= 0xFC && t != 0x7F) skip = 2;
    }
    ip += skip;
    il -= skip;
    const char16_t dot = u'・';
    std::memcpy(op, &dot, 2);
    op += 2;
    ol -= 2;
    c.reset();
  }
  out.resize((op - reinterpret_cast<char*>(out.data())) / 2);
  return out;
}

QString Decode(const QByteArray& bytes) { return Decode(bytes.constData(), bytes.size()); }

int CharWidth(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80) return 1;
  if (u >= 0xFF61 && u <= 0xFF9F) return 1;  // half-width katakana
  return doubleByteSet().test(u) ? 2 : 1;
}

int ByteWidth(const QString& text) {
  int n = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    // Tested before CharWidth, which would count 1 for each half and so 2 for the pair.
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      ++i;  // one "?"
      n += 1;
      continue;
    }
    n += CharWidth(c);
  }
  return n;
}

}  // namespace vt::cp932
