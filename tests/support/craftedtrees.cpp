/*
 * Builds saved tree models that are damaged in one chosen way while their length and digest still
 * match, so that neither gives the damage away. FittedTrees fits a model on generated rows and
 * returns its saved bytes. Crafted takes the header off such bytes, locates the arrays of the
 * largest tree with Find, changes them in place through Nodes, and lets Sealed write a new header.
 * TreeModelFile does the same inside the text of a model file, where the saved bytes stand as
 * Base64.
 */
#include "support/craftedtrees.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>

#include "platform/boostedtrees.h"
#include "platform/dayserial.h"
#include "prediction/learn/model.h"
#include "prediction/learn/modelfile.h"
#include "prediction/learn/trees.h"
#include "prediction/learn/treestages.h"

namespace testsupport {

namespace {

// The payload begins at byte 52: 12 leading bytes that Sealed copies unchanged, 8 of payload
// length and 32 of SHA-256. Sealed must write the same layout.
constexpr qsizetype kHeader = 8 + 4 + 8 + 32;

// A typed array of the library's binary JSON: where its values begin, their
// type and count.
struct Typed {
  qsizetype at = 0;
  char type = 0;
  qint64 count = 0;
};

// Bytes per value. An unknown type throws here, before Nodes reads or writes anything, because the
// offset is worked out first.
int Size(char type) {
  switch (type) {
    case 'i':
    case 'U': return 1;
    case 'I': return 2;
    case 'l':
    case 'd': return 4;
    case 'L':
    case 'D': return 8;
    default: throw std::runtime_error("not a number's type");
  }
}

// Values are stored big-endian. A float is read as an integer of its width first, so that the byte
// order is put right before the bits are taken as a number.
double Get(const QByteArray& b, qsizetype at, char type) {
  const auto* p = reinterpret_cast<const uchar*>(b.constData()) + at;
  switch (type) {
    case 'i': return static_cast<qint8>(*p);
    case 'U': return *p;
    case 'I': return qFromBigEndian<qint16>(p);
    case 'l': return qFromBigEndian<qint32>(p);
    case 'L': return static_cast<double>(qFromBigEndian<qint64>(p));
    case 'd': {
      const quint32 bits = qFromBigEndian<quint32>(p);
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
    default: {
      const quint64 bits = qFromBigEndian<quint64>(p);
      double d;
      std::memcpy(&d, &bits, sizeof d);
      return d;
    }
  }
}

// The inverse of Get. The value is narrowed to the stored type, so it must fit there; NaN and
// infinity can only go into 'd' and 'D'.
void Put(QByteArray& b, qsizetype at, char type, double v) {
  auto* p = reinterpret_cast<uchar*>(b.data()) + at;
  switch (type) {
    case 'i': *p = static_cast<uchar>(static_cast<qint8>(v)); break;
    case 'U': *p = static_cast<uchar>(v); break;
    case 'I': qToBigEndian<qint16>(static_cast<qint16>(v), p); break;
    case 'l': qToBigEndian<qint32>(static_cast<qint32>(v), p); break;
    case 'L': qToBigEndian<qint64>(static_cast<qint64>(v), p); break;
    case 'd': {
      const float f = static_cast<float>(v);
      quint32 bits;
      std::memcpy(&bits, &f, sizeof bits);
      qToBigEndian<quint32>(bits, p);
      break;
    }
    default: {
      quint64 bits;
      std::memcpy(&bits, &v, sizeof bits);
      qToBigEndian<quint64>(bits, p);
    }
  }
}

// The array of key `name` of tree `tree` (the trees write their keys in the
// same order, one of each a tree).
Typed Find(const QByteArray& b, const char* name, int tree) {
  qsizetype from = 0;
  for (int k = 0;; ++k) {
    const qsizetype at = b.indexOf(name, from);
    if (at < 0) throw std::runtime_error(std::string("no array ") + name);
    from = at + qsizetype(std::strlen(name));
    // Earlier trees' arrays are skipped: tree 2 is the third occurrence of the name.
    if (k < tree) continue;
    // After the name come '[', '$', the value type, '#', the count's type, then the count and the
    // values. With an 'L' count the count is at from + 5 and the values begin at from + 13.
    if (b[from] != '[' || b[from + 1] != '$' || b[from + 3] != '#')
      throw std::runtime_error(std::string("not a typed array: ") + name);
    Typed t;
    t.type = b[from + 2];
    const char countType = b[from + 4];
    t.count = static_cast<qint64>(Get(b, from + 5, countType));
    t.at = from + 5 + Size(countType);
    return t;
  }
}

// Puts a header in front of the changed payload. Length and digest are computed from the new
// bytes; the length is little-endian, unlike the numbers inside the payload.
QByteArray Sealed(const QByteArray& saved, const QByteArray& payload) {
  QByteArray out = saved.left(12);
  uchar length[8];
  qToLittleEndian<quint64>(quint64(payload.size()), length);
  out.append(reinterpret_cast<const char*>(length), 8);
  out.append(QCryptographicHash::hash(payload, QCryptographicHash::Sha256));
  return out + payload;
}

// A tree's array, read and written by node.
struct Nodes {
  // A reference to the caller's payload, so several Nodes write into the same bytes.
  QByteArray& b;
  Typed t;
  double operator[](qint64 k) const { return Get(b, t.at + k * Size(t.type), t.type); }
  void Set(qint64 k, double v) { Put(b, t.at + k * Size(t.type), t.type, v); }
};

}  // namespace

// The reason is matched against the refusal's text. Both non-finite cases share one text, so it
// does not tell them apart.
const std::vector<TreeFaultCase>& TreeFaultCases() {
  static const std::vector<TreeFaultCase> cases = {
      {"child_out_of_range", TreeFault::ChildOutOfRange, "子が範囲の外"},
      {"child_points_back", TreeFault::ChildPointsBack, "前の節を指しています"},
      {"node_reached_twice", TreeFault::NodeReachedTwice, "二度辿られます"},
      {"parent_out_of_range", TreeFault::ParentOutOfRange, "親が違います"},
      {"feature_out_of_range", TreeFault::FeatureOutOfRange, "特徴量が範囲の外"},
      {"cut_payload", TreeFault::CutPayload, "途中で切れている"},
      {"non_finite_split", TreeFault::NonFiniteSplit, "有限でない値"},
      {"non_finite_leaf", TreeFault::NonFiniteLeaf, "有限でない値"},
      {"too_deep", TreeFault::TooDeep, "深すぎます"},
  };
  return cases;
}

QByteArray FittedTrees(int features, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1, 1);
  vt::trees::Table rows{1500, features, {}};
  std::vector<float> target;
  for (int r = 0; r < rows.rows; ++r) {
    for (int c = 0; c < features; ++c) rows.values.push_back(u(rng));
    // The target steps up by 1 where the first column is positive; the noise on top gives the
    // deeper levels something to split on.
    target.push_back(rows.values[size_t(r) * size_t(features)] > 0 ? 1.f + u(rng) : u(rng));
  }
  vt::trees::Settings s;
  s.maxDepth = 8;
  s.minChildWeight = 1;
  s.seed = seed;
  vt::trees::Booster model(rows, s);
  std::vector<float> score(target.size(), 0.f), gradient(target.size()), ones(target.size(), 1.f);
  for (int round = 0; round < 3; ++round) {
    // The gradient of half the squared error, whose second derivative is the constant 1 passed as
    // ones. Scores start at 0, so the first gradient is minus the target.
    for (size_t r = 0; r < score.size(); ++r) gradient[r] = score[r] - target[r];
    model.Round(gradient, ones);
    score = model.TrainScores();
  }
  return model.Save();
}

QByteArray Crafted(const QByteArray& saved, TreeFault fault) {
  QByteArray b = saved.mid(kHeader);
  // Cut before any array is looked up; the header then describes the shortened payload.
  if (fault == TreeFault::CutPayload) return Sealed(saved, b.left(b.size() * 3 / 5));
  // The largest tree.
  int tree = 0;
  qint64 most = 0;
  // The payload has one "left_children" per tree, so their number ends the loop. Of equally large
  // trees the first is kept.
  for (int t = 0;; ++t) {
    if (b.count("left_children") <= t) break;
    const qint64 n = Find(b, "left_children", t).count;
    if (n > most) most = n, tree = t;
  }
  // A write keeps each value's width, so the payload never changes size and the offsets found here
  // stay valid.
  Nodes left{b, Find(b, "left_children", tree)}, right{b, Find(b, "right_children", tree)};
  Nodes parent{b, Find(b, "parents", tree)}, feature{b, Find(b, "split_indices", tree)};
  Nodes condition{b, Find(b, "split_conditions", tree)};
  const qint64 n = left.t.count;
  // The root's left child must itself be a split, because two faults overwrite its left child. At
  // least 67 nodes let the chain below reach a depth of 33.
  if (n < 67 || left[0] < 0 || left[left[0]] < 0) throw std::runtime_error("the largest tree is too small");
  // A negative left child marks a leaf; this finds the first one, whose value is kept in
  // split_conditions.
  qint64 leaf = 0;
  while (left[leaf] >= 0) ++leaf;
  switch (fault) {
    case TreeFault::ChildOutOfRange: left.Set(0, double(n + 1000)); break;
    case TreeFault::ChildPointsBack: left.Set(left[0], 0); break;
    // The root's right child becomes a child of the root's left child too.
    case TreeFault::NodeReachedTwice: left.Set(left[0], right[0]); break;
    case TreeFault::ParentOutOfRange: parent.Set(n - 1, 1000000); break;
    case TreeFault::FeatureOutOfRange: feature.Set(0, 1000000); break;
    case TreeFault::NonFiniteSplit: condition.Set(0, std::numeric_limits<double>::quiet_NaN()); break;
    case TreeFault::NonFiniteLeaf: condition.Set(leaf, std::numeric_limits<double>::infinity()); break;
    case TreeFault::TooDeep: {
      // Node k (even) splits into the leaf k + 1 and the split k + 2; the
      // last node is a leaf: a chain as deep as half the nodes.
      if (n % 2 == 0) throw std::runtime_error("a tree of an even number of nodes");
      // With 67 nodes the even nodes 0 to 64 split and node 66 is the last leaf. An even number
      // would leave the last node without a split that leads to it. Parents are rewritten to
      // agree, so depth is the fault that remains.
      for (qint64 k = 0; k < n; ++k) {
        const bool split = k % 2 == 0 && k + 2 < n;
        left.Set(k, split ? double(k + 1) : -1);
        right.Set(k, split ? double(k + 2) : -1);
        feature.Set(k, 0);
        if (k > 0) parent.Set(k, k % 2 == 1 ? double(k - 1) : double(k - 2));
      }
      break;
    }
    case TreeFault::CutPayload: break;
  }
  return Sealed(saved, b);
}

QByteArray TreeModelFile(std::optional<TreeFault> fault) {
  static const basYosoLearn::LearnModel model = [] {
    basYosoLearn::LearnModel m;
    basYosoLearn::TreeStages& trees = m.stages.emplace<basYosoLearn::TreeStages>();
    m.datFrom = vt::ToSerial(2024, 1, 1);
    m.datTo = vt::ToSerial(2024, 1, 31);
    m.races = 3000;
    const learntrees::Layout layout = learntrees::OwnLayout(false);
    for (int st = 0; st < 3; ++st) {
      basYosoLearn::TreeStage& s = trees.pre[st];
      const int columns = learntrees::Columns(layout.features, st);
      // Each place has its own column count and seed, and its trees are saved and loaded again
      // with that count.
      s.booster = std::make_shared<const vt::trees::Booster>(
          vt::trees::Booster::Load(FittedTrees(columns, unsigned(st + 1)), columns));
      s.features = layout.features;
      s.own = true;
    }
    return m;
  }();
  // Formatted anew on each call, so a fault put into the text never reaches the shared model.
  QByteArray text = basYosoLearn::FormatModel(model);
  if (!fault) return text;
  // The first place's trees before the exhibition: the line's last field.
  const qsizetype line = text.indexOf("trees.pre.1\t");
  // The field runs from behind the line's last tab up to the line break, which stays in the text
  // with all that follows.
  const qsizetype begin = text.lastIndexOf('\t', text.indexOf('\n', line)) + 1;
  const qsizetype end = text.indexOf('\n', line);
  const QByteArray saved = QByteArray::fromBase64(text.mid(begin, end - begin));
  return text.left(begin) + Crafted(saved, *fault).toBase64() + text.mid(end);
}

}  // namespace testsupport
