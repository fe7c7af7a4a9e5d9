#include "platform/boostedtrees.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <thread>

#include "platform/vberror.h"
#include "support/craftedtrees.h"

namespace {

using vt::trees::Booster;
using vt::trees::Settings;
using vt::trees::Table;

// Rows of three features whose target is a step in the first, a slope in
// the second and an interaction of the two; the third is noise and a tenth
// of the first feature's values are unknown.
struct Data {
  Table table;
  std::vector<float> target;
};

Data MakeData(int rows, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> u(-1, 1);
  Data d;
  d.table = {rows, 3, {}};
  for (int r = 0; r < rows; ++r) {
    float a = u(rng), b = u(rng), c = u(rng);
    const bool unknown = r % 10 == 3;
    d.table.values.insert(d.table.values.end(),
                          {unknown ? std::numeric_limits<float>::quiet_NaN() : a, b, c});
    const float step = unknown ? 0.5f : (a > 0.2f ? 1.f : -1.f);
    d.target.push_back(step + 0.5f * b + (a > 0 && b > 0 ? 0.7f : 0.f));
  }
  return d;
}

// The table as one batch.
vt::trees::RowBatches OneBatch(const Table& t) {
  auto given = std::make_shared<bool>(false);
  return {t.cols, [given] { *given = false; },
          [given, &t]() -> const Table* {
            if (*given) return nullptr;
            *given = true;
            return &t;
          }};
}

// Fits squared error: the gradient is score - target, the curvature 1; the
// rows binned by `cuts` when given.
Booster Fit(const Data& d, const Settings& s, int rounds, const vt::trees::Cuts* cuts = nullptr) {
  Booster model(OneBatch(d.table), s, cuts);
  const std::vector<float> ones(d.target.size(), 1.f);
  std::vector<float> score(d.target.size(), 0.f), gradient(d.target.size());
  for (int i = 0; i < rounds; ++i) {
    for (size_t r = 0; r < score.size(); ++r) gradient[r] = score[r] - d.target[r];
    model.Round(gradient, ones);
    score = model.TrainScores();
  }
  EXPECT_EQ(score, model.Scores(d.table));
  return model;
}

double MeanSquare(const std::vector<float>& score, const std::vector<float>& target) {
  double sum = 0;
  for (size_t i = 0; i < score.size(); ++i) sum += std::pow(double(score[i]) - target[i], 2);
  return sum / double(score.size());
}

TEST(BoostedTreesTest, RoundsFitTheTargetAndScoreRowsNeverSeen) {
  const Data train = MakeData(2000, 1), test = MakeData(500, 2);
  Settings s;
  const Booster model = Fit(train, s, 60);
  EXPECT_EQ(model.Rounds(), 60);
  EXPECT_EQ(model.Features(), 3);
  // Without trees every score is 0: the mean square of the target.
  const std::vector<float> zero(test.target.size(), 0.f);
  const double before = MeanSquare(zero, test.target);
  const double after = MeanSquare(model.Scores(test.table), test.target);
  EXPECT_GT(before, 0.8);
  EXPECT_LT(after, 0.05) << "before " << before;
}

TEST(BoostedTreesTest, ContributionsAddUpToTheScoreOfEveryRow) {
  const Data d = MakeData(800, 3);
  const Booster model = Fit(d, Settings{}, 25);
  const std::vector<float> score = model.Scores(d.table);
  const std::vector<float> parts = model.Contributions(d.table);
  ASSERT_EQ(parts.size(), size_t(d.table.rows) * 4);
  double noise = 0;
  for (int r = 0; r < d.table.rows; ++r) {
    double sum = 0;
    for (int c = 0; c < 4; ++c) sum += parts[size_t(r) * 4 + c];
    EXPECT_NEAR(sum, score[size_t(r)], 1e-4) << "row " << r;
    noise += std::abs(parts[size_t(r) * 4 + 2]);
  }
  // The noise feature moves the scores far less than the step does.
  double step = 0;
  for (int r = 0; r < d.table.rows; ++r) step += std::abs(parts[size_t(r) * 4 + 0]);
  EXPECT_LT(noise, step / 5);
}

TEST(BoostedTreesTest, ASavedModelScoresAsTheModelDid) {
  const Data d = MakeData(600, 4);
  const Booster model = Fit(d, Settings{}, 20);
  const QByteArray bytes = model.Save();
  const Booster again = Booster::Load(bytes, 3);
  EXPECT_EQ(again.Rounds(), 20);
  EXPECT_EQ(again.Scores(d.table), model.Scores(d.table));
  EXPECT_EQ(again.Contributions(d.table), model.Contributions(d.table));
  EXPECT_EQ(again.Save(), bytes);
}

TEST(BoostedTreesTest, TheSameFitOnOneOrTwoThreadsMakesTheSameModel) {
  const Data d = MakeData(1000, 5);
  Settings one, two;
  one.threads = 1;
  two.threads = 2;
  one.subsample = two.subsample = 0.8;
  one.seed = two.seed = 7;
  EXPECT_EQ(Fit(d, one, 15).Save(), Fit(d, two, 15).Save());
}

TEST(BoostedTreesTest, CutsFoundFromTheRowsThemselvesGrowTheModelTheRowsGrowAlone) {
  const Data d = MakeData(1500, 9);
  Settings s;
  s.maxBins = 32;
  const vt::trees::Cuts cuts(OneBatch(d.table), s);
  EXPECT_EQ(cuts.Features(), 3);
  EXPECT_EQ(Fit(d, s, 15, &cuts).Save(), Fit(d, s, 15).Save());
}

TEST(BoostedTreesTest, CutsFoundFromAFifthOfTheRowsFitAsWell) {
  const Data train = MakeData(3000, 10), test = MakeData(500, 11);
  Data sample{{0, 3, {}}, {}};
  for (int r = 0; r < train.table.rows; r += 5) {
    sample.table.values.insert(sample.table.values.end(), train.table.values.begin() + r * 3,
                               train.table.values.begin() + r * 3 + 3);
    ++sample.table.rows;
  }
  Settings s;
  s.maxBins = 32;
  const vt::trees::Cuts cuts(OneBatch(sample.table), s);
  const double alone = MeanSquare(Fit(train, s, 60).Scores(test.table), test.target);
  const double sampled = MeanSquare(Fit(train, s, 60, &cuts).Scores(test.table), test.target);
  EXPECT_LT(sampled, 0.05);
  EXPECT_LT(sampled, alone * 1.1 + 1e-3) << "alone " << alone;
}

TEST(BoostedTreesTest, CutsOfOtherColumnsOrBinsAreRefused) {
  const Data d = MakeData(200, 12);
  Settings s;
  const vt::trees::Cuts cuts(OneBatch(d.table), s);
  Settings fewer = s;
  fewer.maxBins = 16;
  EXPECT_THROW(Booster(OneBatch(d.table), fewer, &cuts), vt::VbError);
  const Table wider{1, 4, std::vector<float>(4, 0.f)};
  EXPECT_THROW(Booster(OneBatch(wider), s, &cuts), vt::VbError);
}

// Models of several shapes, read back, scored by their trees as arrays of
// this process and by the library.
struct ForestCase {
  const char* name;
  int depth;
  int rounds;
  double learningRate;
};
void PrintTo(const ForestCase& c, std::ostream* os) { *os << c.name; }

class BoostedTreesForestTest : public testing::TestWithParam<ForestCase> {};

TEST_P(BoostedTreesForestTest, ScoresEveryRowToTheBitAsTheLibraryDoes) {
  const ForestCase& c = GetParam();
  Settings s;
  s.maxDepth = c.depth;
  s.learningRate = c.learningRate;
  s.subsample = s.colsample = 0.7;
  s.seed = 3;
  const Data train = MakeData(1500, 11);
  const Booster model = Booster::Load(Fit(train, s, c.rounds).Save(), 3);
  ASSERT_NE(model.Trees(), nullptr);
  EXPECT_EQ(model.Trees()->Trees(), c.rounds);
  // Rows never seen, a tenth with the first feature unknown, some with
  // every feature unknown and some exactly on values the fit split at;
  // then the rows fitted on, among whose values the library chose those it
  // splits at.
  Data rows = MakeData(3000, 12);
  for (int r = 0; r < rows.table.rows; r += 97) {
    for (int k = 0; k < 3; ++k) rows.table.values[size_t(r) * 3 + size_t(k)] = std::nanf("");
  }
  for (int r = 1; r < rows.table.rows; r += 89) rows.table.values[size_t(r) * 3] = 0.2f;
  rows.table.values.insert(rows.table.values.end(), train.table.values.begin(), train.table.values.end());
  rows.table.rows += train.table.rows;
  const std::vector<float> library = model.Scores(rows.table);
  const std::vector<float> own = model.Trees()->Scores(rows.table);
  ASSERT_EQ(own.size(), library.size());
  for (size_t r = 0; r < own.size(); ++r) {
    uint32_t a, b;
    std::memcpy(&a, &own[r], 4);
    std::memcpy(&b, &library[r], 4);
    ASSERT_EQ(a, b) << "row " << r << ": " << own[r] << " against " << library[r];
  }
  // The same leaves taken a few rows at a time (those past the last whole
  // group of eight stepped beside copies), and from the rows held column
  // by column, in columns of the rows' own length or longer, whose rows
  // past the count are values that would change the leaves of some.
  const auto same = [&](const std::vector<float>& got, size_t count, const std::string& how) {
    for (size_t r = 0; r < count; ++r) {
      uint32_t a, b;
      std::memcpy(&a, &got[r], 4);
      std::memcpy(&b, &library[r], 4);
      ASSERT_EQ(a, b) << how << " row " << r << ": " << got[r] << " against " << library[r];
    }
  };
  const vt::trees::Forest& forest = *model.Trees();
  const struct {
    size_t count, stride;
  } blocks[] = {{1, 1},
                {1, 8},
                {5, 5},
                {13, 16},
                {64, 64},
                {71, 77},
                {size_t(rows.table.rows), size_t(rows.table.rows) + 3}};
  for (const auto& b : blocks) {
    const std::string how = "count " + std::to_string(b.count) + " stride " + std::to_string(b.stride);
    std::vector<const float*> pointers(b.count);
    for (size_t r = 0; r < b.count; ++r) pointers[r] = rows.table.values.data() + r * 3;
    std::vector<float> columns(b.stride * 3);
    for (size_t r = 0; r < b.stride; ++r) {
      for (size_t k = 0; k < 3; ++k)
        columns[k * b.stride + r] = r < b.count ? rows.table.values[r * 3 + k] : (r % 2 ? 1e30f : -1e30f);
    }
    std::vector<float> stepped(b.count, 0.f), compared(b.count, 0.f), leaf(b.count);
    for (int t = 0; t < forest.Trees(); ++t) {
      forest.Leaves(t, pointers.data(), b.count, leaf.data());
      for (size_t r = 0; r < b.count; ++r) stepped[r] += leaf[r];
      forest.ColumnLeaves(t, columns.data(), 3, b.stride, b.count, leaf.data());
      for (size_t r = 0; r < b.count; ++r) compared[r] += leaf[r];
    }
    same(stepped, b.count, "stepped, " + how);
    same(compared, b.count, "by columns, " + how);
  }
  // A tree's leaf reads no feature after the last it splits on.
  for (int t = 0; t < model.Trees()->Trees(); ++t) {
    const int last = model.Trees()->LastFeature(t);
    ASSERT_LT(last, 3);
    float row[3] = {0.5f, -0.3f, 0.1f}, other[3] = {0.5f, -0.3f, 0.1f};
    for (int k = last + 1; k < 3; ++k) other[k] = -row[k] * 7;
    EXPECT_EQ(model.Trees()->Leaf(t, row), model.Trees()->Leaf(t, other)) << "tree " << t;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, BoostedTreesForestTest,
                         testing::Values(ForestCase{"stumps", 1, 40, 0.3}, ForestCase{"depth3", 3, 300, 0.05},
                                         ForestCase{"depth5", 5, 40, 0.3}, ForestCase{"depth6", 6, 40, 0.3},
                                         ForestCase{"deep", 8, 30, 0.5}),
                         [](const testing::TestParamInfo<ForestCase>& i) {
                           return std::string(i.param.name);
                         });

TEST(BoostedTreesTest, AModelBeingGrownHasNoForestYet) {
  const Data d = MakeData(300, 13);
  const Booster model = Fit(d, Settings{}, 3);
  EXPECT_EQ(model.Trees(), nullptr);
}

struct BadModel {
  const char* name;
  QByteArray bytes;
  int features;
  const char* reason;  // a part of the error's text
};
void PrintTo(const BadModel& b, std::ostream* os) { *os << b.name; }

class BoostedTreesLoadTest : public testing::TestWithParam<BadModel> {};

TEST_P(BoostedTreesLoadTest, RefusesWhatIsNoModelOfItsShape) {
  try {
    Booster::Load(GetParam().bytes, GetParam().features);
    FAIL() << "loaded";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_TRUE(e.Description().contains(QString::fromUtf8(GetParam().reason)))
        << e.Description().toStdString();
  }
}

QByteArray GoodModel() {
  static const QByteArray bytes = Fit(MakeData(300, 6), Settings{}, 5).Save();
  return bytes;
}

// A model file with the digest made right over other bytes: what the
// library itself is left to refuse.
QByteArray Resealed(const QByteArray& payload, quint32 features = 3) {
  QByteArray out("VTTREES1");
  uchar numbers[12];
  qToLittleEndian<quint32>(features, numbers);
  qToLittleEndian<quint64>(quint64(payload.size()), numbers + 4);
  out.append(reinterpret_cast<const char*>(numbers), 12);
  out.append(QCryptographicHash::hash(payload, QCryptographicHash::Sha256));
  return out + payload;
}

QByteArray Flipped(QByteArray bytes, qsizetype at) {
  bytes[at] = char(bytes[at] ^ 0x5a);
  return bytes;
}

QByteArray OtherVersion() {
  QByteArray b = GoodModel();
  b[7] = '2';
  return b;
}

INSTANTIATE_TEST_SUITE_P(
    Damaged, BoostedTreesLoadTest,
    testing::Values(
        BadModel{"empty", QByteArray(), 3, "形式ではありません"},
        BadModel{"text", QByteArray("not a model at all"), 3, "形式ではありません"},
        BadModel{"another version", OtherVersion(), 3, "形式ではありません"},
        BadModel{"cut in half", GoodModel().left(GoodModel().size() / 2), 3, "長さが合いません"},
        BadModel{"a byte more", GoodModel() + 'x', 3, "長さが合いません"},
        BadModel{"a byte changed", Flipped(GoodModel(), GoodModel().size() - 9), 3, "壊れています"},
        BadModel{"digest changed", Flipped(GoodModel(), 25), 3, "壊れています"},
        BadModel{"sealed json of something else", Resealed("{\"learner\": 5}"), 3, "読み取れません"},
        BadModel{"other features", GoodModel(), 4, "特徴量の数が合いません"}),
    [](const testing::TestParamInfo<BadModel>& i) {
      std::string n = i.param.name;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// The library trusts the structure of a model (a damaged tree can crash
// it): no damaged file may reach it.
TEST(BoostedTreesTest, EveryDamagedModelIsRefusedBeforeTheLibraryReadsIt) {
  const QByteArray good = GoodModel();
  std::mt19937 rng(11);
  for (int k = 0; k < 3000; ++k) {
    QByteArray m = good;
    const int changes = 1 + int(rng() % 4);
    for (int j = 0; j < changes; ++j) {
      const qsizetype at = qsizetype(rng() % quint32(m.size()));
      m[at] = char(m[at] ^ char(1 + rng() % 255));
    }
    EXPECT_THROW(Booster::Load(m, 3), vt::VbError) << "mutation " << k;
  }
}

TEST(BoostedTreesTest, TablesOfAnotherShapeAreRefused) {
  const Data d = MakeData(100, 8);
  Booster model = Fit(d, Settings{}, 2);
  EXPECT_THROW(model.Round(std::vector<float>(99, 0.f), std::vector<float>(99, 1.f)), vt::VbError);
  EXPECT_THROW(model.Scores(Table{2, 4, std::vector<float>(8, 0.f)}), vt::VbError);
  EXPECT_THROW(model.Scores(Table{2, 3, std::vector<float>(5, 0.f)}), vt::VbError);
  EXPECT_TRUE(model.Scores(Table{0, 3, {}}).empty());
}

// A thread that keeps a model in a thread-local object made before its
// first call into the library (the model it took for its last race) lets it
// go at its end after the library's own state of the thread: the thread
// ends without a crash, and models elsewhere go on predicting.
TEST(BoostedTreesThreadTest, AModelAThreadKeepsToItsEndDoesNotBringTheProcessDown) {
  const Data d = MakeData(300, 21);
  const Booster here = Fit(d, Settings{}, 5);
  const QByteArray saved = here.Save();
  std::thread([&saved, &d] {
    thread_local std::unique_ptr<Booster> kept;
    std::unique_ptr<Booster>& slot = kept;  // made before the library's first call here
    slot = std::make_unique<Booster>(Booster::Load(saved, 3));
    EXPECT_EQ(slot->Scores(d.table).size(), size_t(300));
  }).join();
  EXPECT_EQ(here.Scores(d.table), Booster::Load(saved, 3).Scores(d.table));
}

}  // namespace

namespace {

// A fitted model with one tree made wrong on purpose and its digest made
// right again: refused, saying why, before the library is given it (the
// library trusts the trees it reads: such a model crashed it or never
// returned).
class BoostedTreesCraftedTest : public testing::TestWithParam<testsupport::TreeFaultCase> {};

TEST_P(BoostedTreesCraftedTest, IsRefusedBeforeTheLibraryReadsIt) {
  static const QByteArray saved = testsupport::FittedTrees(3);
  const QByteArray crafted = testsupport::Crafted(saved, GetParam().fault);
  ASSERT_NE(crafted, saved);
  const long long before = Booster::LibraryLoads();
  try {
    Booster::Load(crafted, 3);
    FAIL() << "loaded";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_TRUE(e.Description().contains(QString::fromUtf8(GetParam().reason)))
        << e.Description().toStdString();
  }
  EXPECT_EQ(Booster::LibraryLoads(), before);
  // The model before the change is the library's to read, and walked whole.
  const Booster good = Booster::Load(saved, 3);
  EXPECT_EQ(Booster::LibraryLoads(), before + 1);
  ASSERT_NE(good.Trees(), nullptr);
  EXPECT_EQ(good.Trees()->Trees(), 3);
}

INSTANTIATE_TEST_SUITE_P(Faults, BoostedTreesCraftedTest, testing::ValuesIn(testsupport::TreeFaultCases()),
                         [](const testing::TestParamInfo<testsupport::TreeFaultCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
