#pragma once
// Gradient-boosted regression trees, through the XGBoost library's C API.
//
// A model scores rows of features: each row's score is the sum of its
// leaves over every tree. The trees are grown one round at a time from the
// gradient and the curvature of the caller's own loss at each row (a race's
// chances are a softmax of its boats' scores: the caller knows the races,
// the library only rows), so the library's own objectives are never used and
// a score is always the raw sum (no base score: 0).
//
//   vt::trees::Table rows{n, k, values};           // row by row, NaN unknown
//   vt::trees::Booster model(rows, settings);
//   for (int r = 0; r < rounds; ++r) model.Round(gradient, hessian);
//   std::vector<float> s = model.Scores(rows);      // one score a row
//   std::vector<float> c = model.Contributions(rows);  // k + 1 a row
//   QByteArray bytes = model.Save();
//   vt::trees::Booster again = vt::trees::Booster::Load(bytes, k);
//   std::vector<float> same = again.Trees()->Scores(rows);  // without the library
//
// Every failure of the library raises ErrFailure with the library's reason
// on a line of its own. A booster is used by one thread at a time; two
// boosters may be used on two threads at once. A model's Trees() never
// change and may be read by any number of threads at once.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace vt::trees {

// Rows of features, row by row: values[r * cols + c]; NaN is an unknown
// value, which every split sends the way the fit found best.
struct Table {
  int rows = 0;
  int cols = 0;
  std::vector<float> values;
};

// Rows handed over in batches, for a table too large to hold whole beside
// the library's own form of it: `reset()` starts over, `next()` gives the
// next batch (`cols` features a row; kept by the caller until the next
// call) or null after the last. The library reads the rows twice (their
// quantiles, then their bins).
struct RowBatches {
  int cols = 0;
  std::function<void()> reset;
  std::function<const Table*()> next;
};

struct Settings {
  int maxDepth = 4;           // levels of splits of a tree
  double learningRate = 0.1;  // each round's trees scaled by this
  double lambda = 1;          // L2 penalty on the leaves' values
  double minChildWeight = 1;  // the least curvature a leaf may hold
  double subsample = 1;       // the share of rows each round draws
  double colsample = 1;       // the share of features each tree draws
  int maxBins = 256;          // the histogram's bins per feature
  // The library's threads for this booster, at least 1. They spin while
  // they wait for one another: on a machine busy with other work two of
  // them burnt ten times the processor time of one for the same trees, so
  // a caller with several models to fit grows them side by side, one
  // thread each.
  int threads = 1;
  unsigned seed = 0;  // the draws of subsample and colsample
};

// The trees of a model read into arrays of this process. They score a row
// as the library does, to the bit: each tree's leaf by the library's own
// comparisons (a value below the split goes left, an unknown one the way the
// split keeps for it), the leaves added in the trees' order in single
// precision. Without a call into the library (whose every call costs some
// 30 µs before its first row), and tree by tree, so that a caller whose rows
// share most of their values can score a tree once for the rows that give
// it the same values.
class Forest {
 public:
  int Trees() const { return static_cast<int>(roots_.size()); }
  // The value of the leaf of tree `t` that `row` falls in.
  float Leaf(int t, const float* row) const {
    const Level& l = levels_[static_cast<size_t>(t)];
    if (l.depth >= 0) {
      // A full tree of `depth` levels: as many comparisons for every row,
      // each choosing a side without a jump the processor could guess wrong.
      const Split* s = splits_.data() + l.splits;
      unsigned k = 0;
      for (int d = 0; d < l.depth; ++d) k = Step(s[k], row, k);
      return leaves_[l.leaves + k - ((1u << l.depth) - 1)];
    }
    const Node* n = &nodes_[static_cast<size_t>(roots_[static_cast<size_t>(t)])];
    while (n->left >= 0) {
      const float v = row[n->feature];
      const bool left = v != v ? n->defaultLeft : v < n->value;
      n = &nodes_[static_cast<size_t>(left ? n->left : n->right)];
    }
    return n->value;
  }
  // The leaf of tree `t` of each of `count` rows into `out`: as Leaf's,
  // several rows stepped through the tree side by side.
  void Leaves(int t, const float* const* rows, size_t count, float* out) const;
  // The same of `count` rows of `cols` features held column by column:
  // feature c of row r at columns[c * stride + r]. Every split of a tree
  // kept full is compared for eight rows at once (in the processor's vector
  // registers), and each row then takes the leaf the sides its splits chose
  // lead to: much cheaper than stepping each row through the tree. Columns
  // of a stride of `count` rounded up to a multiple of eight are read
  // straight a group of eight rows at a time, shorter ones copied.
  void ColumnLeaves(int t, const float* columns, int cols, size_t stride, size_t count, float* out) const;
  // The highest feature tree `t` splits on, -1 when it splits on none.
  int LastFeature(int t) const { return last_[static_cast<size_t>(t)]; }
  // The features tree `t` splits on, each once, in increasing order.
  const std::vector<int>& Reads(int t) const { return reads_[static_cast<size_t>(t)]; }
  // The score of each row: its leaves added in the trees' order.
  std::vector<float> Scores(const Table& rows) const;

 private:
  friend class Booster;
  // The trees of the library's bytes of a model of `features` features,
  // each walked from its root: every node reached once from its own parent,
  // children after their parent and in range, features in range, depths
  // bounded, split conditions and leaves finite, the counts of the headers
  // those of the trees. Null, with `why` said, for bytes that are not such
  // a model, or one whose scores this process cannot make as the library
  // does (another kind of model, a base score, categories).
  static std::shared_ptr<const Forest> Read(const QByteArray& payload, int features, QString* why);
  // A split (left >= 0: the nodes of its two sides) or a leaf (value).
  struct Node {
    int feature = 0;
    float value = 0;
    int left = -1;
    int right = -1;
    bool defaultLeft = false;
  };
  // The trees of kFullDepth levels or fewer are also kept full: every leaf
  // above the last level stands at the end of splits whose two sides both
  // lead to it, so that every row takes as many steps (Leaf).
  static constexpr int kFullDepth = 6;
  struct Split {
    int feature = 0;
    float value = 0;
    bool defaultLeft = true;
  };
  // A tree's levels when kept full (-1 when walked from its nodes), and
  // where its splits (level by level, two children of split k at 2k + 1 and
  // 2k + 2) and its leaves (left to right) begin.
  struct Level {
    int depth = -1;
    unsigned splits = 0;
    unsigned leaves = 0;
  };
  void KeepFull(int root, int depth);
  // ColumnLeaves of a full tree of `Depth` levels: its splits `s`, its
  // leaves `leaf`.
  template <int Depth>
  static void FullColumnLeaves(const Split* s, const float* leaf, const float* columns, size_t stride,
                               size_t count, float* out);
  // The slot below slot `k` of a full tree that `row` goes to from split `at`.
  static unsigned Step(const Split& at, const float* row, unsigned k) {
    const float v = row[at.feature];
    const bool unknown = v != v;
    const bool right = (unknown & !at.defaultLeft) | (!unknown & !(v < at.value));
    return 2 * k + 1 + static_cast<unsigned>(right);
  }
  std::vector<Node> nodes_;
  std::vector<int> roots_;
  std::vector<int> last_;
  std::vector<std::vector<int>> reads_;
  std::vector<Level> levels_;
  std::vector<Split> splits_;
  std::vector<float> leaves_;
};

// The cut points of the histogram's bins of each column, found from rows
// of a table (a sample of its rows finds them as well as every row does)
// for the boosters of the same columns and bins: a booster given them bins
// its rows by them, without the pass over every row that finds its own.
// May be shared by boosters on several threads at once.
class Cuts {
 public:
  Cuts(const RowBatches& sample, const Settings& settings);
  int Features() const { return cols_; }

 private:
  friend class Booster;
  std::shared_ptr<void> matrix_;  // DMatrixHandle of the sample's bins
  int cols_ = 0;
  int maxBins_ = 0;
};

class Booster {
 public:
  // A model without trees, to be fitted on `train`. The library keeps the
  // rows only as the histogram's bins of their values (a byte a value), so
  // the table may go after this returns.
  Booster(const Table& train, const Settings& settings);
  // The same over rows handed over in batches, binned by `cuts` when given
  // (of as many features, for as many bins).
  Booster(const RowBatches& train, const Settings& settings, const Cuts* cuts = nullptr);
  ~Booster();
  Booster(Booster&& other) noexcept;
  Booster& operator=(Booster&& other) noexcept;
  Booster(const Booster&) = delete;
  Booster& operator=(const Booster&) = delete;

  // One round of trees grown from the loss's first and second derivative at
  // each row of the table fitted on (as many as it has rows).
  void Round(const std::vector<float>& gradient, const std::vector<float>& hessian);
  // The rounds fitted.
  int Rounds() const;
  // The number of features a row has.
  int Features() const { return features_; }

  // The score of each row (the sum of its leaves).
  std::vector<float> Scores(const Table& rows) const;
  // The score of each row of the table fitted on: the library keeps them
  // from round to round, adding each round's leaves as it grows them, so
  // that this costs only their copy.
  std::vector<float> TrainScores() const;
  // The same into `out`, round after round into the same storage.
  void TrainScores(std::vector<float>& out) const;
  // The trees as arrays of this process, for a model read by Load (null for
  // a model being grown).
  const Forest* Trees() const { return forest_.get(); }
  // Each feature's share of each row's score (SHAP values), then the bias:
  // (cols + 1) numbers a row that add up to its score.
  std::vector<float> Contributions(const Table& rows) const;

  // The model as bytes, without the table: a header of our own (a mark of
  // the format, the number of features, the length and the SHA-256 digest
  // of what follows), then the library's binary JSON.
  QByteArray Save() const;
  // A model saved by Save. Raises ErrFailure, saying why, when the bytes
  // are not of this format, are cut or damaged (their digest differs), the
  // library does not read them, or the model's rows have another number of
  // features than `features`. The library trusts the structure of what it
  // reads (a damaged tree can crash it), and the digest, kept in the same
  // bytes, proves nothing against a file made with it: the library is given
  // only bytes whose digest holds and whose every tree Forest::Read walked,
  // so that a loaded model always has its Trees().
  static Booster Load(const QByteArray& bytes, int features);
  // The models handed to the library to read so far in this process.
  static long long LibraryLoads();

 private:
  Booster() = default;
  void Init(const RowBatches& train, const Settings& settings, const Cuts* cuts = nullptr);
  void Free() noexcept;
  void* handle_ = nullptr;  // BoosterHandle
  void* train_ = nullptr;   // DMatrixHandle of the table fitted on
  int features_ = 0;
  int trainRows_ = 0;
  std::shared_ptr<const Forest> forest_;
};

}  // namespace vt::trees
