/*
 * Makes damaged variants of a valid input with one generator seeded by the caller, so the draws
 * and the variants they lead to depend on the arguments alone. Each variant starts again from the
 * valid input and takes one to three edits that pile up on each other. An edit may change nothing,
 * so a variant can equal the valid input. Adding or moving a draw changes the variants that follow
 * it.
 */
#include "mutations.h"

#include <bit>
#include <cstring>
#include <limits>
#include <random>

namespace testsupport {

namespace {

// Values that parsers meet at their edges.
constexpr char kSpecialBytes[] = {'\0', '\x01', '\x7f', '\x80', '\xff', '\r', '\n', ' ', '[',  ']',
                                  '=',  ';',    '"',    '\'',   '(',    ')',  '#',  ',', '\\', '\x17'};

}  // namespace

QList<QByteArray> Mutations(const QByteArray& valid, int count, quint32 seed,
                            const QList<QByteArray>& tokens) {
  std::mt19937 rng(seed);
  // An empty range gives 0 without a draw, which keeps the modulo from dividing by zero.
  auto below = [&rng](qsizetype n) { return n <= 0 ? qsizetype{0} : static_cast<qsizetype>(rng() % n); };
  const double specialDoubles[] = {std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   1e300,
                                   -1e300,
                                   std::numeric_limits<double>::denorm_min(),
                                   2958466.0,
                                   -657435.0};

  QList<QByteArray> out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) {
    QByteArray b = valid;
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits; ++e) {
      // The + 1 makes the end of the data a valid place, so insertions can also append; a removal
      // there takes nothing.
      const qsizetype at = below(b.size() + 1);
      switch (rng() % 9) {
        case 0:  // bits flipped
          for (int k = 1 + static_cast<int>(rng() % 8); k > 0 && !b.isEmpty(); --k) {
            b[below(b.size())] ^= static_cast<char>(1u << (rng() % 8));
          }
          break;
        case 1:  // a special byte
          if (!b.isEmpty()) b[below(b.size())] = kSpecialBytes[rng() % sizeof(kSpecialBytes)];
          break;
        case 2:  // a range deleted
          b.remove(at, 1 + below(64));
          break;
        case 3:  // a range repeated
          if (!b.isEmpty()) {
            const qsizetype from = below(b.size());
            // The piece is a copy, so inserting it into the same array can't disturb it.
            const QByteArray piece = b.mid(from, 1 + below(256));
            b.insert(at, piece.repeated(1 + static_cast<int>(rng() % 4)));
          }
          break;
        case 4: {  // random bytes
          QByteArray noise(1 + below(32), '\0');
          for (char& c : noise) c = static_cast<char>(rng());
          b.insert(at, noise);
          break;
        }
        case 5:  // a double that is no date
          if (b.size() >= 8) {
            const quint64 bits = std::bit_cast<quint64>(specialDoubles[rng() % std::size(specialDoubles)]);
            // The last start is size - 8, so the 8 bytes fit: a size of 8 leaves just place 0. The
            // place may be unaligned, hence memcpy.
            std::memcpy(b.data() + below(b.size() - 7), &bits, 8);
          }
          break;
        case 6:  // cut short
          // The new length is below the old one, so at least one byte goes unless the data is
          // empty.
          b.truncate(below(b.size()));
          break;
        case 7:  // extended
          b += b.mid(below(b.size()));
          break;
        default:  // a token of the format
          if (!tokens.isEmpty()) b.insert(at, tokens[below(tokens.size())].repeated(1 + below(3)));
          break;
      }
    }
    out.append(b);
  }
  return out;
}

}  // namespace testsupport
