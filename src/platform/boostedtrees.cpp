#include "platform/boostedtrees.h"

#include <malloc.h>
#include <xgboost/c_api.h>

#include <QCryptographicHash>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

#include "platform/vberror.h"

namespace vt::trees {

namespace {

// The library writes its warnings to the error stream unless told
// otherwise; the program reports failures itself, through the error each
// call returns.
void Quiet(const char*) {}

// The library keeps per-thread state (the results of predictions) that it
// touches when a model is freed; at a thread's end it is let go before
// whatever the thread's own thread-local objects made before it (a model a
// thread kept for its last race). A watch made on the thread before the
// library's first call there is let go after the library's state, and marks
// it gone: a model freed after that is left to the end of the process
// rather than freed into state that no longer exists.
thread_local bool tLibraryGone = false;
struct LibraryWatch {
  ~LibraryWatch() { tLibraryGone = true; }
};
thread_local LibraryWatch tLibraryWatch;

// The handles of models let go after the library's state of their thread,
// never freed; never destroyed itself, so that they stay reachable.
std::vector<void*>& Left() {
  static auto* left = new std::vector<void*>;
  return *left;
}
std::mutex& LeftMutex() {
  static std::mutex mutex;
  return mutex;
}

// The models handed to the library to read (Booster::LibraryLoads).
std::atomic<long long> gLibraryLoads{0};

// Called before each call into the library on the thread.
void Watch() {
  if (!tLibraryGone) static_cast<void>(&tLibraryWatch);
}

void Setup() {
  Watch();
  static std::once_flag once;
  std::call_once(once, [] {
    XGBRegisterLogCallback(&Quiet);
    XGBSetGlobalConfig("{\"verbosity\": 0}");
  });
}

[[noreturn]] void Fail(const QString& what) {
  vt::Raise(ErrFailure, what + QStringLiteral("\r\n") + QString::fromUtf8(XGBGetLastError()));
}

void Check(int rc) {
  if (rc != 0) Fail(QStringLiteral("決定木モデルの計算ができません。"));
}

// A matrix of the library over the table's values (copied by the library).
DMatrixHandle MatrixOf(const Table& t, int threads) {
  if (t.rows < 0 || t.cols <= 0 || t.values.size() != size_t(t.rows) * size_t(t.cols))
    vt::Raise(ErrInternal, QStringLiteral("決定木モデルの特徴量の表の大きさが合いません。"));
  DMatrixHandle m = nullptr;
  Check(XGDMatrixCreateFromMat_omp(t.values.data(), bst_ulong(t.rows), bst_ulong(t.cols),
                                   std::numeric_limits<float>::quiet_NaN(), &m, threads < 1 ? 1 : threads));
  return m;
}

// The table's values as the library reads them in place: the description
// of a dense array of single-precision numbers, row by row (the array
// interface), read-only.
std::string ArrayInterface(const Table& t) {
  return "{\"data\": [" + std::to_string(reinterpret_cast<std::uintptr_t>(t.values.data())) +
         ", true], \"shape\": [" + std::to_string(t.rows) + ", " + std::to_string(t.cols) +
         "], \"typestr\": \"<f4\", \"version\": 3}";
}

// The rows of `train` as the library's histogram bins, read batch by batch
// (the library keeps no copy of the values themselves).
class BinnedReader {
 public:
  explicit BinnedReader(const RowBatches& rows) : rows_(rows) {}

  // Binned by the cut points of `ref` (a matrix of the same columns) when
  // given, else by those the library finds from the rows themselves.
  DMatrixHandle Make(const Settings& s, DMatrixHandle ref = nullptr) {
    DMatrixHandle proxy = nullptr;
    Check(XGProxyDMatrixCreate(&proxy));
    proxy_ = proxy;
    const std::string config = "{\"missing\": NaN, \"nthread\": " + std::to_string(std::max(1, s.threads)) +
                               ", \"max_bin\": " + std::to_string(s.maxBins) + "}";
    DMatrixHandle out = nullptr;
    const int rc = XGQuantileDMatrixCreateFromCallback(this, proxy, ref, &BinnedReader::Reset,
                                                       &BinnedReader::Next, config.c_str(), &out);
    XGDMatrixFree(proxy);
    if (error_) {
      if (out) XGDMatrixFree(out);
      std::rethrow_exception(error_);
    }
    Check(rc);
    return out;
  }

 private:
  static void Reset(DataIterHandle self) {
    auto* r = static_cast<BinnedReader*>(self);
    try {
      r->rows_.reset();
    } catch (...) {
      r->error_ = std::current_exception();
    }
  }

  // 1 with a batch given to the library, 0 after the last (or a failure,
  // raised once the library returns).
  static int Next(DataIterHandle self) {
    auto* r = static_cast<BinnedReader*>(self);
    if (r->error_) return 0;
    try {
      const Table* batch = r->rows_.next();
      if (!batch) return 0;
      const Table& t = *batch;
      if (t.rows < 0 || t.cols != r->rows_.cols || t.values.size() != size_t(t.rows) * size_t(t.cols))
        vt::Raise(ErrInternal, QStringLiteral("決定木モデルの特徴量の表の大きさが合いません。"));
      if (t.rows == 0) return Next(self);
      Check(XGProxyDMatrixSetDataDense(r->proxy_, ArrayInterface(t).c_str()));
      return 1;
    } catch (...) {
      r->error_ = std::current_exception();
      return 0;
    }
  }

  const RowBatches& rows_;
  DMatrixHandle proxy_ = nullptr;
  std::exception_ptr error_;
};

DMatrixHandle BinnedMatrixOf(const RowBatches& rows, const Settings& s, DMatrixHandle ref = nullptr) {
  if (rows.cols <= 0 || !rows.reset || !rows.next)
    vt::Raise(ErrInternal, QStringLiteral("決定木モデルの特徴量の表の大きさが合いません。"));
  return BinnedReader(rows).Make(s, ref);
}

struct Matrix {
  explicit Matrix(const Table& t) : handle(MatrixOf(t, 1)) {}
  ~Matrix() { XGDMatrixFree(handle); }
  Matrix(const Matrix&) = delete;
  Matrix& operator=(const Matrix&) = delete;
  DMatrixHandle handle;
};

std::string Number(double v) { return QString::number(v, 'g', 17).toStdString(); }

void SetParameters(BoosterHandle b, const Settings& s) {
  const std::pair<const char*, std::string> params[] = {
      {"booster", "gbtree"},
      {"tree_method", "hist"},
      {"objective", "reg:squarederror"},  // not used: the rounds bring their own derivatives
      {"base_score", "0"},
      {"max_depth", std::to_string(s.maxDepth)},
      {"eta", Number(s.learningRate)},
      {"lambda", Number(s.lambda)},
      {"min_child_weight", Number(s.minChildWeight)},
      {"subsample", Number(s.subsample)},
      {"colsample_bytree", Number(s.colsample)},
      {"max_bin", std::to_string(s.maxBins)},
      {"nthread", std::to_string(s.threads < 1 ? 1 : s.threads)},
      {"seed", std::to_string(s.seed)},
      {"validate_parameters", "1"},
  };
  for (const auto& [key, value] : params) Check(XGBoosterSetParam(b, key, value.c_str()));
}

// type: 1 the scores (margins), 2 the contributions; into `out`, whose
// storage is kept when it is large enough.
void PredictMatrix(BoosterHandle b, int features, DMatrixHandle m, int rows, int type,
                   std::vector<float>& out) {
  const std::string config = "{\"type\": " + std::to_string(type) +
                             ", \"training\": false, \"iteration_begin\": 0, \"iteration_end\": 0, "
                             "\"strict_shape\": false}";
  Watch();
  const bst_ulong* shape = nullptr;
  bst_ulong dims = 0;
  const float* result = nullptr;
  Check(XGBoosterPredictFromDMatrix(b, m, config.c_str(), &shape, &dims, &result));
  size_t n = 1;
  for (bst_ulong i = 0; i < dims; ++i) n *= size_t(shape[i]);
  const size_t expected = size_t(rows) * (type == 2 ? size_t(features) + 1 : 1);
  if (n != expected) vt::Raise(ErrFailure, QStringLiteral("決定木モデルの予測の大きさが合いません。"));
  out.assign(result, result + n);
}

std::vector<float> PredictMatrix(BoosterHandle b, int features, DMatrixHandle m, int rows, int type) {
  std::vector<float> out;
  PredictMatrix(b, features, m, rows, type, out);
  return out;
}

std::vector<float> Predict(BoosterHandle b, int features, const Table& rows, int type) {
  if (rows.cols != features) vt::Raise(ErrInternal, QStringLiteral("決定木モデルの特徴量の数が合いません。"));
  if (rows.rows == 0) return {};
  Matrix m(rows);
  return PredictMatrix(b, features, m.handle, rows.rows, type);
}

// The header of a saved model: the mark, the features (4 bytes), the
// length of the library's bytes (8 bytes), both little-endian, and their
// SHA-256 digest (32 bytes).
constexpr char kMark[] = "VTTREES1";
constexpr qsizetype kMarkSize = 8;
constexpr qsizetype kDigestSize = 32;
constexpr qsizetype kHeaderSize = kMarkSize + 4 + 8 + kDigestSize;

[[noreturn]] void Refuse(const QString& why) {
  vt::Raise(ErrFailure, QStringLiteral("決定木モデルを読み取れません。\r\n") + why);
}

// The library's bytes of a saved model, checked.
QByteArray Payload(const QByteArray& bytes, int features) {
  if (bytes.size() < kHeaderSize || bytes.left(kMarkSize) != QByteArray(kMark, kMarkSize))
    Refuse(QStringLiteral("この版の決定木モデルの形式ではありません。"));
  const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + kMarkSize;
  const quint32 stored = qFromLittleEndian<quint32>(p);
  const quint64 length = qFromLittleEndian<quint64>(p + 4);
  if (length != quint64(bytes.size() - kHeaderSize)) Refuse(QStringLiteral("ファイルの長さが合いません。"));
  const QByteArray payload = bytes.mid(kHeaderSize);
  if (QCryptographicHash::hash(payload, QCryptographicHash::Sha256) != bytes.mid(kMarkSize + 12, kDigestSize))
    Refuse(QStringLiteral("内容が壊れています。"));
  if (stored != quint32(features))
    vt::Raise(ErrFailure, QStringLiteral("決定木モデルの特徴量の数が合いません（%1 個、%2 個のはず）。")
                              .arg(stored)
                              .arg(features));
  return payload;
}

// A reader of the library's binary JSON (UBJSON), as far as a model's trees
// need: objects, arrays (typed or not, counted or not), numbers, strings,
// booleans and null. Anything else, or bytes that end early, make it fail.
class UbjReader {
 public:
  struct Value {
    char kind = 'z';  // '{' object, '[' array, 'n' number, 's' string, 'b' boolean, 'z' null
    double number = 0;
    std::string text;
    std::vector<std::pair<std::string, Value>> fields;
    std::vector<Value> items;
    std::vector<double> numbers;  // a typed array of numbers

    const Value* Field(const char* name) const {
      for (const auto& [key, value] : fields) {
        if (key == name) return &value;
      }
      return nullptr;
    }
  };

  explicit UbjReader(const QByteArray& bytes)
      : p_(reinterpret_cast<const uchar*>(bytes.constData())), end_(p_ + bytes.size()) {}

  // The whole of the bytes as one value; false when they are not.
  bool Read(Value& out) {
    ok_ = true;
    ReadValue(Take(), out, 0);
    return ok_ && p_ == end_;
  }

 private:
  uchar Take() {
    if (p_ >= end_) {
      ok_ = false;
      return 0;
    }
    return *p_++;
  }

  template <typename T>
  T Big() {
    if (end_ - p_ < static_cast<std::ptrdiff_t>(sizeof(T))) {
      ok_ = false;
      p_ = end_;
      return T{};
    }
    const T v = qFromBigEndian<T>(p_);
    p_ += sizeof(T);
    return v;
  }

  // A number after its marker; false (and not ok) for a marker of no number.
  bool Number(uchar marker, double& out) {
    switch (marker) {
      case 'i': out = static_cast<qint8>(Take()); return true;
      case 'U': out = Take(); return true;
      case 'I': out = Big<qint16>(); return true;
      case 'l': out = Big<qint32>(); return true;
      case 'L': out = static_cast<double>(Big<qint64>()); return true;
      case 'd': {
        const quint32 bits = Big<quint32>();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        out = f;
        return true;
      }
      case 'D': {
        const quint64 bits = Big<quint64>();
        std::memcpy(&out, &bits, sizeof out);
        return true;
      }
      default: ok_ = false; return false;
    }
  }

  // A count or a length: a number that is a whole one and not too large.
  qint64 Count(uchar marker) {
    double n = 0;
    if (!Number(marker, n) || n < 0 || n != std::floor(n) || n > static_cast<double>(end_ - p_) + 1) {
      ok_ = false;
      p_ = end_;
      return 0;
    }
    return static_cast<qint64>(n);
  }

  std::string Text() {
    const qint64 n = Count(Take());
    if (!ok_ || end_ - p_ < n) {
      ok_ = false;
      p_ = end_;
      return {};
    }
    std::string out(reinterpret_cast<const char*>(p_), static_cast<size_t>(n));
    p_ += n;
    return out;
  }

  void ReadValue(uchar marker, Value& out, int depth) {
    if (!ok_ || depth > 32) {
      ok_ = false;
      return;
    }
    switch (marker) {
      case '{':
      case '[': ReadContainer(marker, out, depth); return;
      case 'S': out.kind = 's', out.text = Text(); return;
      case 'T':
      case 'F': out.kind = 'b', out.number = marker == 'T'; return;
      case 'Z': out.kind = 'z'; return;
      default: out.kind = 'n', Number(marker, out.number); return;
    }
  }

  void ReadContainer(uchar open, Value& out, int depth) {
    const bool object = open == '{';
    out.kind = object ? '{' : '[';
    uchar type = 0;
    qint64 count = -1;
    if (p_ < end_ && *p_ == '$') {
      ++p_;
      type = Take();
      if (Take() != '#') ok_ = false;
      count = Count(Take());
    } else if (p_ < end_ && *p_ == '#') {
      ++p_;
      count = Count(Take());
    }
    for (qint64 k = 0; ok_ && (count < 0 || k < count); ++k) {
      if (count < 0 && p_ < end_ && *p_ == (object ? '}' : ']')) {
        ++p_;
        return;
      }
      std::string key;
      if (object) key = Text();
      if (!object && type != 0 && type != '{' && type != '[') {
        double v = 0;
        Number(type, v);
        out.numbers.push_back(v);
        continue;
      }
      Value v;
      ReadValue(type != 0 ? type : Take(), v, depth + 1);
      if (object) {
        out.fields.emplace_back(std::move(key), std::move(v));
      } else {
        out.items.push_back(std::move(v));
      }
    }
    if (count < 0) ok_ = false;  // the end's marker never came
  }

  const uchar* p_;
  const uchar* end_;
  bool ok_ = true;
};

// The numbers of an array, typed or not; false when it holds anything else.
bool Numbers(const UbjReader::Value* v, std::vector<double>& out) {
  if (!v || v->kind != '[') return false;
  out = v->numbers;
  for (const UbjReader::Value& item : v->items) {
    if (item.kind != 'n') return false;
    out.push_back(item.number);
  }
  return true;
}

}  // namespace

namespace {

// The deepest tree a model may hold: the fits grow a few levels (the
// library's own limit for the histogram method is far below this).
constexpr int kMaxTreeDepth = 32;

// A setting the library writes as the text of a whole number.
bool WholeText(const UbjReader::Value* v, qint64& out) {
  if (!v || v->kind != 's') return false;
  bool ok = false;
  out = QString::fromStdString(v->text).toLongLong(&ok);
  return ok;
}

bool Finite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The node the library writes as the root's parent.
constexpr double kNoParent = 2147483647;

}  // namespace

std::shared_ptr<const Forest> Forest::Read(const QByteArray& payload, int features, QString* why) {
  QString ignored;
  QString& reason = why ? *why : ignored;
  const auto fail = [&reason](const QString& text) {
    reason = text;
    return std::shared_ptr<const Forest>();
  };
  UbjReader::Value whole;
  if (!UbjReader(payload).Read(whole))
    return fail(QStringLiteral("決定木の符号が途中で切れているか、読めない形です。"));
  const UbjReader::Value* learner = whole.Field("learner");
  const UbjReader::Value* param = learner ? learner->Field("learner_model_param") : nullptr;
  const UbjReader::Value* base = param ? param->Field("base_score") : nullptr;
  const UbjReader::Value* booster = learner ? learner->Field("gradient_booster") : nullptr;
  const UbjReader::Value* name = booster ? booster->Field("name") : nullptr;
  const UbjReader::Value* model = booster ? booster->Field("model") : nullptr;
  const UbjReader::Value* counts = model ? model->Field("gbtree_model_param") : nullptr;
  const UbjReader::Value* trees = model ? model->Field("trees") : nullptr;
  std::vector<double> info;
  qint64 numFeature = -1, numClass = -1, numTarget = 1, numTrees = -1, parallel = -1, leafVector = -1;
  if (!base || base->kind != 's' || QString::fromStdString(base->text).toDouble() != 0 || !name ||
      name->text != "gbtree" || !trees || trees->kind != '[' || !Numbers(model->Field("tree_info"), info) ||
      !WholeText(param->Field("num_feature"), numFeature) ||
      !WholeText(param->Field("num_class"), numClass) ||
      (param->Field("num_target") && !WholeText(param->Field("num_target"), numTarget)) || !counts ||
      !WholeText(counts->Field("num_trees"), numTrees) ||
      !WholeText(counts->Field("num_parallel_tree"), parallel) ||
      !WholeText(counts->Field("size_leaf_vector"), leafVector))
    return fail(QStringLiteral("決定木のモデルの形ではありません。"));
  if (numFeature != features || numClass != 0 || numTarget != 1 || parallel != 1 || leafVector != 0 ||
      numTrees != qint64(trees->items.size()) || info.size() != trees->items.size() ||
      std::any_of(info.begin(), info.end(), [](double v) { return v != 0; }))
    return fail(QStringLiteral("決定木の数や特徴量の数がモデルの見出しと合いません。"));
  auto forest = std::make_shared<Forest>();
  for (size_t t = 0; t < trees->items.size(); ++t) {
    const UbjReader::Value& tree = trees->items[t];
    const QString at = QStringLiteral("%1 本目の決定木").arg(t + 1);
    const UbjReader::Value* treeParam = tree.Field("tree_param");
    const UbjReader::Value* id = tree.Field("id");
    std::vector<double> left, right, parent, feature, condition, defaultLeft, type, weight, loss, hessian;
    std::vector<double> categories;
    qint64 nodes = -1, deleted = -1, treeFeatures = -1, treeLeafVector = -1;
    if (!treeParam || !WholeText(treeParam->Field("num_nodes"), nodes) ||
        !WholeText(treeParam->Field("num_deleted"), deleted) ||
        !WholeText(treeParam->Field("num_feature"), treeFeatures) ||
        !WholeText(treeParam->Field("size_leaf_vector"), treeLeafVector) || !id || id->kind != 'n' ||
        !Numbers(tree.Field("left_children"), left) || !Numbers(tree.Field("right_children"), right) ||
        !Numbers(tree.Field("parents"), parent) || !Numbers(tree.Field("split_indices"), feature) ||
        !Numbers(tree.Field("split_conditions"), condition) ||
        !Numbers(tree.Field("default_left"), defaultLeft) || !Numbers(tree.Field("split_type"), type) ||
        !Numbers(tree.Field("base_weights"), weight) || !Numbers(tree.Field("loss_changes"), loss) ||
        !Numbers(tree.Field("sum_hessian"), hessian))
      return fail(at + QStringLiteral("の形が違います。"));
    // Numerical splits only: no categories.
    for (const char* field : {"categories", "categories_nodes", "categories_segments", "categories_sizes"}) {
      if (const UbjReader::Value* c = tree.Field(field);
          c && (!Numbers(c, categories) || !categories.empty()))
        return fail(at + QStringLiteral("に分類の分岐があります。"));
    }
    const size_t n = left.size();
    if (n == 0 || nodes != qint64(n) || right.size() != n || parent.size() != n || feature.size() != n ||
        condition.size() != n || defaultLeft.size() != n || type.size() != n || weight.size() != n ||
        loss.size() != n || hessian.size() != n || deleted != 0 || treeFeatures != features ||
        treeLeafVector != 0 || id->number != double(t))
      return fail(at + QStringLiteral("の節の数が見出しと合いません。"));
    if (!Finite(condition) || !Finite(weight) || !Finite(loss) || !Finite(hessian))
      return fail(at + QStringLiteral("に有限でない値があります。"));
    // A walk from the root: each node reached once, from its own parent, the
    // children after their parent (so that every walk ends), the depth bounded.
    std::vector<int> depth(n, -1);
    depth[0] = 0;
    if (parent[0] != kNoParent && parent[0] != -1) return fail(at + QStringLiteral("の根に親があります。"));
    const int first = static_cast<int>(forest->nodes_.size());
    int last = -1;
    for (size_t k = 0; k < n; ++k) {
      if (depth[k] < 0) return fail(at + QStringLiteral("の %1 番の節はどこからも辿れません。").arg(k));
      Node node;
      node.value = static_cast<float>(condition[k]);
      if (left[k] == -1 && right[k] == -1) {
        if (feature[k] < 0 || feature[k] >= features || type[k] != 0)
          return fail(at + QStringLiteral("の %1 番の節の特徴量が範囲の外です。").arg(k));
        forest->nodes_.push_back(node);
        continue;
      }
      if (left[k] <= double(k) || right[k] <= double(k) || left[k] >= double(n) || right[k] >= double(n) ||
          left[k] != std::floor(left[k]) || right[k] != std::floor(right[k]))
        return fail(at + QStringLiteral("の %1 番の節の子が範囲の外か、前の節を指しています。").arg(k));
      if (feature[k] < 0 || feature[k] >= features || feature[k] != std::floor(feature[k]))
        return fail(at + QStringLiteral("の %1 番の節の特徴量が範囲の外です。").arg(k));
      if (type[k] != 0) return fail(at + QStringLiteral("に分類の分岐があります。"));
      for (const double child : {left[k], right[k]}) {
        const auto c = static_cast<size_t>(child);
        if (depth[c] >= 0 || left[k] == right[k])
          return fail(at + QStringLiteral("の %1 番の節が二度辿られます。").arg(c));
        if (parent[c] != double(k)) return fail(at + QStringLiteral("の %1 番の節の親が違います。").arg(c));
        depth[c] = depth[k] + 1;
        if (depth[c] > kMaxTreeDepth) return fail(at + QStringLiteral("が深すぎます。"));
      }
      node.feature = static_cast<int>(feature[k]);
      node.left = first + static_cast<int>(left[k]);
      node.right = first + static_cast<int>(right[k]);
      node.defaultLeft = defaultLeft[k] != 0;
      last = std::max(last, node.feature);
      forest->nodes_.push_back(node);
    }
    forest->roots_.push_back(first);
    forest->last_.push_back(last);
    std::vector<int> reads;
    for (size_t k = static_cast<size_t>(first); k < forest->nodes_.size(); ++k) {
      if (forest->nodes_[k].left >= 0) reads.push_back(forest->nodes_[k].feature);
    }
    std::sort(reads.begin(), reads.end());
    reads.erase(std::unique(reads.begin(), reads.end()), reads.end());
    forest->reads_.push_back(std::move(reads));
    forest->KeepFull(first, *std::max_element(depth.begin(), depth.end()));
  }
  return forest;
}

void Forest::KeepFull(int root, int depth) {
  Level level;
  if (depth <= kFullDepth) {
    level.depth = depth;
    level.splits = static_cast<unsigned>(splits_.size());
    level.leaves = static_cast<unsigned>(leaves_.size());
    splits_.resize(splits_.size() + (size_t(1) << depth) - 1);
    leaves_.resize(leaves_.size() + (size_t(1) << depth));
    // Node `n` at slot `k` of level `d` (slots counted from the root).
    const auto fill = [&](const auto& self, int n, unsigned k, int d) -> void {
      const Node& node = nodes_[static_cast<size_t>(n)];
      if (d == depth) {
        leaves_[level.leaves + k - ((1u << depth) - 1)] = node.value;
        return;
      }
      Split& s = splits_[level.splits + k];
      if (node.left >= 0) {
        s = {node.feature, node.value, node.defaultLeft};
        self(self, node.left, 2 * k + 1, d + 1);
        self(self, node.right, 2 * k + 2, d + 1);
      } else {
        self(self, n, 2 * k + 1, d + 1);
        self(self, n, 2 * k + 2, d + 1);
      }
    };
    fill(fill, root, 0, 0);
  }
  levels_.push_back(level);
}

void Forest::Leaves(int t, const float* const* rows, size_t count, float* out) const {
  const Level& l = levels_[static_cast<size_t>(t)];
  if (l.depth < 0) {
    for (size_t r = 0; r < count; ++r) out[r] = Leaf(t, rows[r]);
    return;
  }
  // Eight rows at a time, each a step further at every level: their steps
  // do not wait for one another. The last rows (fewer than eight) are
  // stepped beside copies of the last of them, whose leaves are dropped.
  constexpr size_t kSide = 8;
  const Split* s = splits_.data() + l.splits;
  const float* leaf = leaves_.data() + l.leaves;
  const unsigned first = (1u << l.depth) - 1;
  for (size_t r = 0; r < count; r += kSide) {
    const size_t m = std::min(kSide, count - r);
    const float* row[kSide];
    for (size_t j = 0; j < kSide; ++j) row[j] = rows[r + std::min(j, m - 1)];
    unsigned k[kSide] = {};
    for (int d = 0; d < l.depth; ++d) {
      for (size_t j = 0; j < kSide; ++j) k[j] = Step(s[k[j]], row[j], k[j]);
    }
    for (size_t j = 0; j < m; ++j) out[r + j] = leaf[k[j] - first];
  }
}

void Forest::ColumnLeaves(int t, const float* columns, int cols, size_t stride, size_t count,
                          float* out) const {
  const Level& l = levels_[static_cast<size_t>(t)];
  const Split* s = l.depth >= 0 ? splits_.data() + l.splits : nullptr;
  const float* leaf = l.depth >= 0 ? leaves_.data() + l.leaves : nullptr;
  switch (l.depth) {
    case 0: std::fill(out, out + count, leaf[0]); return;
    case 1: FullColumnLeaves<1>(s, leaf, columns, stride, count, out); return;
    case 2: FullColumnLeaves<2>(s, leaf, columns, stride, count, out); return;
    case 3: FullColumnLeaves<3>(s, leaf, columns, stride, count, out); return;
    case 4: FullColumnLeaves<4>(s, leaf, columns, stride, count, out); return;
    case 5: FullColumnLeaves<5>(s, leaf, columns, stride, count, out); return;
    default: break;
  }
  // Deeper than a word holds a bit a split, or not kept full: each row
  // walked on its own.
  std::vector<float> row(static_cast<size_t>(cols));
  for (size_t r = 0; r < count; ++r) {
    for (size_t c = 0; c < row.size(); ++c) row[c] = columns[c * stride + r];
    out[r] = Leaf(t, row.data());
  }
}

namespace {

// Four values of single precision, and four words (GCC's and Clang's
// vectors: an instruction of the processor's vector registers where it has
// them, the same results either way).
using Floats4 = float __attribute__((vector_size(16)));
using Words4 = int32_t __attribute__((vector_size(16)));

// The slot of the last level (from its first) that the sides `right` of a
// full tree of `Depth` levels lead to from its root (bit k: the right side
// at slot k).
template <int Depth>
constexpr unsigned LeafOf(uint32_t right) {
  unsigned k = 0;
  for (int d = 0; d < Depth; ++d) k = 2 * k + 1 + ((right >> k) & 1u);
  return k - ((1u << Depth) - 1);
}

// LeafOf of every pattern of the sides of a tree of `Depth` levels, for
// the trees whose patterns are few.
template <int Depth>
struct LeafTable {
  static constexpr size_t kPatterns = size_t(1) << ((1u << Depth) - 1);
  unsigned char slot[kPatterns] = {};
  constexpr LeafTable() {
    for (size_t p = 0; p < kPatterns; ++p) slot[p] = static_cast<unsigned char>(LeafOf<Depth>(uint32_t(p)));
  }
};

}  // namespace

template <int Depth>
void Forest::FullColumnLeaves(const Split* s, const float* leaf, const float* columns, size_t stride,
                              size_t count, float* out) {
  constexpr unsigned kSplits = (1u << Depth) - 1;
  // Rows a group of eight at a time: each split compared for the eight
  // rows at once, a bit a split (the right side 1); the rows past `count`
  // in a group the columns do not hold are compared as zeros, and their
  // sides not read. Step's sides: an unknown value goes the split's own
  // way (the right when it does not keep the left), as no comparison
  // holds for it.
  constexpr size_t kGroup = 8;
  for (size_t r = 0; r < count; r += kGroup) {
    const size_t m = std::min(kGroup, count - r);
    const bool whole = r + kGroup <= stride;
    Words4 low = {}, high = {};
    for (unsigned n = 0; n < kSplits; ++n) {
      const float* v = columns + static_cast<size_t>(s[n].feature) * stride + r;
      float x[kGroup] = {};
      if (whole) {
        std::memcpy(x, v, sizeof x);
      } else {
        std::memcpy(x, v, m * sizeof(float));
      }
      Floats4 a, b;
      std::memcpy(&a, x, sizeof a);
      std::memcpy(&b, x + 4, sizeof b);
      const int32_t bit = int32_t(1u << n), unknownRight = s[n].defaultLeft ? 0 : bit;
      const Floats4 at = Floats4{} + s[n].value;
      low |= ((a >= at) & bit) | ((a != a) & unknownRight);
      high |= ((b >= at) & bit) | ((b != b) & unknownRight);
    }
    uint32_t sides[kGroup];
    std::memcpy(sides, &low, sizeof low);
    std::memcpy(sides + 4, &high, sizeof high);
    if constexpr (Depth <= 3) {
      static constexpr LeafTable<Depth> kTable;
      for (size_t j = 0; j < m; ++j) out[r + j] = leaf[kTable.slot[sides[j]]];
    } else {
      for (size_t j = 0; j < m; ++j) out[r + j] = leaf[LeafOf<Depth>(sides[j])];
    }
  }
}

std::vector<float> Forest::Scores(const Table& rows) const {
  if (rows.rows < 0 || rows.values.size() != size_t(rows.rows) * size_t(rows.cols))
    vt::Raise(ErrInternal, QStringLiteral("決定木モデルの特徴量の表の大きさが合いません。"));
  const size_t n = size_t(rows.rows);
  std::vector<float> out(n, 0.f);
  std::vector<const float*> row(n);
  for (size_t r = 0; r < n; ++r) row[r] = rows.values.data() + r * size_t(rows.cols);
  // A block of rows at a time through every tree, so that its values stay
  // in the cache from tree to tree; each row's leaves still added in the
  // trees' order.
  constexpr size_t kBlock = 256;
  float leaf[kBlock];
  for (size_t begin = 0; begin < n; begin += kBlock) {
    const size_t count = std::min(kBlock, n - begin);
    for (int t = 0; t < Trees(); ++t) {
      Leaves(t, row.data() + begin, count, leaf);
      for (size_t r = 0; r < count; ++r) out[begin + r] += leaf[r];
    }
  }
  return out;
}

Cuts::Cuts(const RowBatches& sample, const Settings& settings)
    : cols_(sample.cols), maxBins_(settings.maxBins) {
  Setup();
  matrix_ = std::shared_ptr<void>(BinnedMatrixOf(sample, settings), [](void* m) {
    if (!tLibraryGone) XGDMatrixFree(m);
  });
}

Booster::Booster(const Table& train, const Settings& settings) {
  bool given = false;
  Init(RowBatches{train.cols, [&given] { given = false; },
                  [&train, &given]() -> const Table* {
                    if (given) return nullptr;
                    given = true;
                    return &train;
                  }},
       settings);
}

Booster::Booster(const RowBatches& train, const Settings& settings, const Cuts* cuts) {
  Init(train, settings, cuts);
}

void Booster::Init(const RowBatches& train, const Settings& settings, const Cuts* cuts) {
  Setup();
  if (cuts && (cuts->cols_ != train.cols || cuts->maxBins_ != settings.maxBins))
    vt::Raise(ErrInternal, QStringLiteral("決定木モデルの特徴量の数が合いません。"));
  DMatrixHandle m = BinnedMatrixOf(train, settings, cuts ? cuts->matrix_.get() : nullptr);
  train_ = m;
  features_ = train.cols;
  bst_ulong rows = 0;
  BoosterHandle b = nullptr;
  if (XGDMatrixNumRow(m, &rows) != 0 || XGBoosterCreate(&m, 1, &b) != 0) {
    Free();
    Fail(QStringLiteral("決定木モデルを作れません。"));
  }
  trainRows_ = static_cast<int>(rows);
  handle_ = b;
  try {
    SetParameters(b, settings);
    // The library adds each round's leaves to the scores it keeps of the
    // rows only once it holds them: asked for before the first round (no
    // trees yet, every score 0), it keeps them from that round on, and
    // TrainScores never has it walk the first round's trees over every row
    // (a value at a time from their bins, the costliest of its scorings).
    // The scores are the same to the bit either way.
    if (trainRows_ > 0) PredictMatrix(b, features_, m, trainRows_, 1);
  } catch (...) {
    Free();
    throw;
  }
}

Booster::~Booster() { Free(); }

Booster::Booster(Booster&& other) noexcept
    : handle_(other.handle_),
      train_(other.train_),
      features_(other.features_),
      trainRows_(other.trainRows_),
      forest_(std::move(other.forest_)) {
  other.handle_ = nullptr;
  other.train_ = nullptr;
}

Booster& Booster::operator=(Booster&& other) noexcept {
  if (this != &other) {
    Free();
    handle_ = other.handle_;
    train_ = other.train_;
    features_ = other.features_;
    trainRows_ = other.trainRows_;
    forest_ = std::move(other.forest_);
    other.handle_ = nullptr;
    other.train_ = nullptr;
  }
  return *this;
}

void Booster::Free() noexcept {
  if (tLibraryGone) {
    // At the thread's end, after the library's state of the thread: the
    // handles are kept, reachable, to the end of the process.
    const std::lock_guard lock(LeftMutex());
    for (void* h : {static_cast<void*>(handle_), static_cast<void*>(train_)}) {
      if (h) Left().push_back(h);
    }
    handle_ = nullptr;
    train_ = nullptr;
    return;
  }
  Watch();
  if (handle_) XGBoosterFree(handle_);
  const bool grown = train_ != nullptr;
  if (train_) XGDMatrixFree(train_);
  handle_ = nullptr;
  train_ = nullptr;
  // A model grown held the bins of its rows and the buffers of its rounds
  // (tens of megabytes for a year of races), freed in pieces the allocator
  // would keep for itself: they go back to the system, so that the next
  // model grown does not add its own to them.
  if (grown) malloc_trim(0);
}

void Booster::Round(const std::vector<float>& gradient, const std::vector<float>& hessian) {
  Watch();
  if (!train_ || gradient.size() != size_t(trainRows_) || hessian.size() != size_t(trainRows_))
    vt::Raise(ErrInternal, QStringLiteral("決定木モデルの勾配の数が合いません。"));
  // The library takes the derivatives as non-const pointers but only reads them.
  Check(XGBoosterBoostOneIter(handle_, train_, const_cast<float*>(gradient.data()),
                              const_cast<float*>(hessian.data()), bst_ulong(trainRows_)));
}

int Booster::Rounds() const {
  int n = 0;
  Check(XGBoosterBoostedRounds(handle_, &n));
  return n;
}

std::vector<float> Booster::Scores(const Table& rows) const {
  // In place, from the table's own values: no matrix of the library is made
  // for a few rows (a race's).
  if (rows.cols != features_)
    vt::Raise(ErrInternal, QStringLiteral("決定木モデルの特徴量の数が合いません。"));
  if (rows.rows == 0) return {};
  if (rows.values.size() != size_t(rows.rows) * size_t(rows.cols))
    vt::Raise(ErrInternal, QStringLiteral("決定木モデルの特徴量の表の大きさが合いません。"));
  Watch();
  const std::string values = ArrayInterface(rows);
  static const std::string config =
      "{\"type\": 1, \"training\": false, \"iteration_begin\": 0, \"iteration_end\": 0, "
      "\"strict_shape\": false, \"missing\": NaN, \"cache_id\": 0}";
  const bst_ulong* shape = nullptr;
  bst_ulong dims = 0;
  const float* result = nullptr;
  Check(XGBoosterPredictFromDense(handle_, values.c_str(), config.c_str(), nullptr, &shape, &dims, &result));
  size_t n = 1;
  for (bst_ulong i = 0; i < dims; ++i) n *= size_t(shape[i]);
  if (n != size_t(rows.rows))
    vt::Raise(ErrFailure, QStringLiteral("決定木モデルの予測の大きさが合いません。"));
  return std::vector<float>(result, result + n);
}

long long Booster::LibraryLoads() { return gLibraryLoads.load(std::memory_order_relaxed); }

std::vector<float> Booster::TrainScores() const {
  std::vector<float> out;
  TrainScores(out);
  return out;
}

void Booster::TrainScores(std::vector<float>& out) const {
  if (!train_) vt::Raise(ErrInternal, QStringLiteral("決定木モデルの学習データがありません。"));
  if (trainRows_ == 0) {
    out.clear();
    return;
  }
  PredictMatrix(handle_, features_, train_, trainRows_, 1, out);
}

std::vector<float> Booster::Contributions(const Table& rows) const {
  return Predict(handle_, features_, rows, 2);
}

QByteArray Booster::Save() const {
  bst_ulong len = 0;
  const char* bytes = nullptr;
  Check(XGBoosterSaveModelToBuffer(handle_, "{\"format\": \"ubj\"}", &len, &bytes));
  const QByteArray payload(bytes, qsizetype(len));
  QByteArray out(kMark, kMarkSize);
  uchar numbers[12];
  qToLittleEndian<quint32>(quint32(features_), numbers);
  qToLittleEndian<quint64>(quint64(payload.size()), numbers + 4);
  out.append(reinterpret_cast<const char*>(numbers), 12);
  out.append(QCryptographicHash::hash(payload, QCryptographicHash::Sha256));
  out.append(payload);
  return out;
}

Booster Booster::Load(const QByteArray& bytes, int features) {
  const QByteArray payload = Payload(bytes, features);
  // The library trusts what it reads (a tree whose child points back or out
  // of range crashes it or never returns), and the digest proves nothing
  // against bytes made with it: it is given only a model whose every tree
  // this process has walked itself.
  QString why;
  std::shared_ptr<const Forest> forest = Forest::Read(payload, features, &why);
  if (!forest) Refuse(why);
  Setup();
  gLibraryLoads.fetch_add(1, std::memory_order_relaxed);
  Booster out;
  BoosterHandle b = nullptr;
  Check(XGBoosterCreate(nullptr, 0, &b));
  out.handle_ = b;
  if (XGBoosterLoadModelFromBuffer(b, payload.constData(), bst_ulong(payload.size())) != 0)
    Fail(QStringLiteral("決定木モデルを読み取れません。"));
  // A model read predicts on the caller's thread alone (the library's
  // threads spin while they wait: see Settings::threads).
  Check(XGBoosterSetParam(b, "nthread", "1"));
  bst_ulong n = 0;
  Check(XGBoosterGetNumFeature(b, &n));
  if (n != bst_ulong(features))
    vt::Raise(ErrFailure, QStringLiteral("決定木モデルの特徴量の数が合いません（%1 個、%2 個のはず）。")
                              .arg(qulonglong(n))
                              .arg(features));
  out.features_ = features;
  if (forest->Trees() != out.Rounds())
    Refuse(QStringLiteral("決定木の数が合いません（%1 本、%2 本のはず）。")
               .arg(out.Rounds())
               .arg(forest->Trees()));
  out.forest_ = std::move(forest);
  return out;
}

}  // namespace vt::trees
