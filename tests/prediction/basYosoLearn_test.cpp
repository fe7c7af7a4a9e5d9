// The learned prediction: the fit of the three stages, the probabilities of
// a race by the chain of its stages, the model file and the model in force.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <random>

#include "common/globals.h"
#include "common/globals_db.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "prediction/basYosoDefault.h"
#include "prediction/learn/course.h"
#include "prediction/learn/features.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/linear.h"
#include "prediction/learn/model.h"
#include "prediction/learn/modelfile.h"
#include "prediction/learn/predict.h"
#include "prediction/learn/stages.h"
#include "prediction/scoringsettings.h"
#include "support/craftedtrees.h"
#include "support/learnmodels.h"
#include "support/racefixture.h"
#include "support/raised.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;
using yosotest::LinearOf;

namespace {

using basYosoCommon::YosoSenshuArray;
using basYosoLearn::FitRace;
using basYosoLearn::LearnModel;
using basYosoLearn::LearnStage;

// Draws a finishing order from the chain of softmaxes with the given
// coefficients.
void DrawPlaces(FitRace& r, const std::vector<std::vector<double>>& beta, int p, std::mt19937& rng) {
  unsigned taken = 0;
  for (int st = 0; st < 3; ++st) {
    std::vector<double> w(static_cast<size_t>(r.features.starters), 0.0);
    for (int k = 0; k < r.features.starters; ++k) {
      if (taken & (1u << k)) continue;
      double u = 0;
      for (int j = 0; j < p; ++j)
        u += r.features.x[static_cast<size_t>(k * p + j)] *
             beta[static_cast<size_t>(st)][static_cast<size_t>(j)];
      w[static_cast<size_t>(k)] = std::exp(u);
    }
    std::discrete_distribution<int> pick(w.begin(), w.end());
    const int k = pick(rng);
    r.place[static_cast<size_t>(st)] = k;
    taken |= 1u << k;
  }
}

TEST(LearnFitTest, RecoversTheCoefficientsOfGeneratedRaces) {
  constexpr int p = 4;
  const std::vector<std::vector<double>> beta = {
      {1.2, -0.8, 0.5, 0.0}, {0.6, 0.4, -1.0, 0.3}, {0.2, -0.5, 0.0, 0.9}};
  std::mt19937 rng(66);
  std::normal_distribution<double> normal;
  std::vector<FitRace> races(20000);
  for (FitRace& r : races) {
    r.features.starters = std::uniform_int_distribution<int>(0, 9)(rng) == 0 ? 5 : 6;
    r.features.x.resize(static_cast<size_t>(r.features.starters * p));
    for (float& v : r.features.x) v = static_cast<float>(normal(rng));
    DrawPlaces(r, beta, p, rng);
  }
  std::vector<const FitRace*> set;
  for (const FitRace& r : races) set.push_back(&r);
  for (int st = 0; st < 3; ++st) {
    SCOPED_TRACE(st + 1);
    LearnStage out;
    int iterations = 0;
    ASSERT_TRUE(basYosoLearn::FitStage(
        set, st, p, 1.0, 2, [&](int) { return ++iterations, true; }, out));
    ASSERT_EQ(out.coef.size(), static_cast<size_t>(p));
    for (int j = 0; j < p; ++j)
      EXPECT_NEAR(out.coef[static_cast<size_t>(j)], beta[static_cast<size_t>(st)][static_cast<size_t>(j)],
                  0.06)
          << j;
    EXPECT_LT(iterations, 15);
  }
  // A cancelled fit says so.
  LearnStage out;
  EXPECT_FALSE(basYosoLearn::FitStage(
      set, 0, p, 1.0, 2, [](int it) { return it < 1; }, out));
}

using yosotest::RandomModel;

struct ChainCase {
  const char* name;
  unsigned seed;
  std::vector<int> absent;  // boat numbers
  bool tenji;
};
void PrintTo(const ChainCase& c, std::ostream* os) { *os << c.name; }

class LearnChainTest : public testing::TestWithParam<ChainCase> {
 protected:
  void SetUp() override { yosotest::UseDefaultSoftSettings(); }
};

// The probabilities of every finishing order sum to 1, each place's
// probabilities too, and every step of the chain is the stage's softmax over
// the boats left, computed here from the features and the coefficients.
TEST_P(LearnChainTest, ProbabilitiesFollowTheChainOfStages) {
  const ChainCase& c = GetParam();
  std::mt19937 rng(c.seed);
  yosotest::GeneratedRace g = yosotest::GenerateRace(rng);
  YosoSenshuArray senshu = g.senshu;
  for (size_t i = 0; i < 6; ++i) {
    senshu[i].Teiban = static_cast<quint8>(i + 1);
    senshu[i].Ketsujo =
        std::find(c.absent.begin(), c.absent.end(), static_cast<int>(i + 1)) != c.absent.end();
    senshu[i].TenjiTime =
        c.tenji ? basYosoCommon::NullInt(665 + static_cast<int>(i) * 3) : basYosoCommon::NullInt(vt::null);
  }
  const LearnModel model = RandomModel(c.seed);
  basData::intYosoIndicator = 1;
  basYosoDefault::NirentanTable nirentan;
  basYosoDefault::SanrentanTable sanrentan;
  basYosoLearn::CalcYosoLearn(model, senshu, false, nirentan, sanrentan, 0, prediction::IndicatorInForce());

  basYosoLearn::RaceFeatures f;
  basYosoLearn::MakeFeatures(senshu, false, c.tenji, f, 0);
  ASSERT_EQ(basYosoLearn::TenjiKnown(senshu), c.tenji);
  const LearnStage* stages = c.tenji ? LinearOf(model).tenji : LinearOf(model).pre;
  const size_t p = stages[0].coef.size();
  const auto utility = [&](int st, int r) {
    double u = 0;
    for (size_t k = 0; k < p; ++k) u += f.x[static_cast<size_t>(r) * p + k] * stages[st].coef[k];
    return std::exp(u);
  };
  const auto share = [&](int st, int r, unsigned taken) {
    double sum = 0;
    for (int k = 0; k < f.starters; ++k) {
      if (!(taken & (1u << k))) sum += utility(st, k);
    }
    return utility(st, r) / sum;
  };
  const int n = f.starters;
  ASSERT_EQ(n, 6 - static_cast<int>(c.absent.size()));
  double k1 = 0, k2 = 0, k3 = 0, all = 0;
  for (int a = 0; a < n; ++a) {
    const auto& sa = senshu[static_cast<size_t>(f.boat[static_cast<size_t>(a)])];
    EXPECT_NEAR(sa.Kakuritsu1.value(), share(0, a, 0), 1e-12);
    k1 += sa.Kakuritsu1.value();
    k2 += sa.Kakuritsu2.value();
    k3 += sa.Kakuritsu3.value();
    EXPECT_NEAR(sa.Rentai3.value(), sa.Kakuritsu1.value() + sa.Kakuritsu2.value() + sa.Kakuritsu3.value(),
                1e-12);
    for (int b = 0; b < n; ++b) {
      if (b == a) continue;
      const size_t ba = static_cast<size_t>(f.boat[static_cast<size_t>(a)]),
                   bb = static_cast<size_t>(f.boat[static_cast<size_t>(b)]);
      const double pab = nirentan[ba][bb].value();
      EXPECT_NEAR(pab, share(0, a, 0) * share(1, b, 1u << a), 1e-12);
      double sumC = 0;
      for (int cc = 0; cc < n; ++cc) {
        if (cc == a || cc == b) continue;
        const double pabc = sanrentan[ba][bb][static_cast<size_t>(f.boat[static_cast<size_t>(cc)])].value();
        EXPECT_NEAR(pabc, pab * share(2, cc, (1u << a) | (1u << b)), 1e-12);
        sumC += pabc;
        all += pabc;
      }
      EXPECT_NEAR(sumC, pab, 1e-12);
    }
  }
  EXPECT_NEAR(k1, 1, 1e-12);
  EXPECT_NEAR(k2, 1, 1e-12);
  EXPECT_NEAR(k3, 1, 1e-12);
  EXPECT_NEAR(all, 1, 1e-12);
  for (int b : c.absent) {
    const auto& s = senshu[static_cast<size_t>(b - 1)];
    EXPECT_TRUE(s.Kakuritsu1.isNull());
    EXPECT_TRUE(s.YosoJuni.isNull());
    EXPECT_TRUE(nirentan[0][static_cast<size_t>(b - 1)].isNull() || b == 1);
  }
  // ◎ is the likeliest winner, and the soft method's builders take the tables.
  for (const auto& s : senshu) {
    if (s.Ketsujo) continue;
    for (const auto& o : senshu) {
      if (!o.Ketsujo && o.Kakuritsu1.value() > s.Kakuritsu1.value()) {
        EXPECT_GT(s.YosoJuni.value(), o.YosoJuni.value());
      }
    }
  }
  basYosoCommon::YosoFunakenArray tickets;
  basYosoDefault::YosoSanrentan(tickets, senshu, {nirentan, sanrentan}, 1, prediction::TicketRulesInForce());
  EXPECT_NE(tickets[0].Kumiban, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, LearnChainTest,
                         testing::Values(ChainCase{"six boats before the exhibition", 1, {}, false},
                                         ChainCase{"six boats with the exhibition", 2, {}, true},
                                         ChainCase{"boat 3 absent", 3, {3}, true},
                                         ChainCase{"three boats left", 4, {2, 4, 6}, false}),
                         [](const testing::TestParamInfo<ChainCase>& i) { return std::to_string(i.index); });

// ---- The model file ----

class LearnFileTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    saved_ = basData::strFolderData;
    basData::strFolderData = dir_.path() + u'/';
    basYosoLearn::InstallModel(nullptr);
    Open(u"Race.mdb"_s);
  }
  void TearDown() override {
    basYosoLearn::InstallModel(nullptr);
    basData::strFolderData = saved_;
    yosotest::CloseRaceDatabase();
  }
  // Makes (when new) and opens the race database `name` of the folder as
  // the database in use.
  QString Open(const QString& name) {
    const QString path = dir_.filePath(name);
    if (!basData::RaceDatabase.IsNothing()) yosotest::CloseRaceDatabase();
    if (!QFileInfo::exists(path)) raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
    yosotest::UseRaceDatabase(path);
    return path;
  }
  void Write(const QByteArray& bytes) {
    QFile f(basYosoLearn::ModelFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QTemporaryDir dir_;
  QString saved_;
};

TEST_F(LearnFileTest, ASavedModelIsReadBackAsItWas) {
  const LearnModel m = RandomModel(7);
  basYosoLearn::SaveModel(m);
  EXPECT_TRUE(basYosoLearn::HasModel());
  basYosoLearn::InstallModel(nullptr);
  ASSERT_FALSE(basYosoLearn::HasModel());
  basYosoLearn::LoadModel();
  ASSERT_TRUE(basYosoLearn::HasModel());
  const LearnModel& r = *basYosoLearn::CurrentModel();
  for (int st = 0; st < 3; ++st) {
    EXPECT_EQ(LinearOf(r).pre[st].coef, LinearOf(m).pre[st].coef);
    EXPECT_EQ(LinearOf(r).tenji[st].coef, LinearOf(m).tenji[st].coef);
  }
  EXPECT_EQ(r.datFrom, m.datFrom);
  EXPECT_EQ(r.datTo, m.datTo);
  EXPECT_EQ(r.races, m.races);
  EXPECT_EQ(r.holdoutRaces, m.holdoutRaces);
  EXPECT_EQ(r.holdoutWinHit, m.holdoutWinHit);
  EXPECT_EQ(r.softLogLikelihood, m.softLogLikelihood);
}

TEST_F(LearnFileTest, NoFileIsNoModelAndNoError) {
  basYosoLearn::InstallModel(std::make_shared<const LearnModel>(RandomModel(1)));
  EXPECT_EQ(testsupport::Raised([] { basYosoLearn::LoadModel(); }).first, 0);
  EXPECT_FALSE(basYosoLearn::HasModel());
}

struct BrokenCase {
  const char* name;
  QByteArray (*edit)(QByteArray);
  const char16_t* says;
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class LearnBrokenFileTest : public LearnFileTest, public testing::WithParamInterface<BrokenCase> {};

// A file that does not parse or belongs to another version is refused with
// its reason, and no model is in force (the mode predicts as the soft one).
TEST_P(LearnBrokenFileTest, IsRefusedWithItsReason) {
  const BrokenCase& c = GetParam();
  Write(c.edit(basYosoLearn::FormatModel(RandomModel(3))));
  basYosoLearn::InstallModel(std::make_shared<const LearnModel>(RandomModel(1)));
  const auto [number, text] = testsupport::Raised([] { basYosoLearn::LoadModel(); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_TRUE(text.contains(QString::fromUtf16(c.says))) << text.toStdString();
  EXPECT_TRUE(text.contains(u"ソフト予想"_s)) << text.toStdString();
  EXPECT_FALSE(basYosoLearn::HasModel());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LearnBrokenFileTest,
    testing::Values(
        BrokenCase{"another version",
                   [](QByteArray b) { return b.replace("YosoLearn\t2\n", "YosoLearn\t10\n"); }, u"版 10"},
        BrokenCase{"cut short", [](QByteArray b) { return b.left(b.size() / 2); }, u""},
        BrokenCase{"no end", [](QByteArray b) { return b.replace("end\n", ""); }, u"途中で切れて"},
        BrokenCase{
            "a coefficient that is no number",
            [](QByteArray b) { return b.replace(b.indexOf("pre.1\t"), 0, QByteArray("pre.1\t勝率\tabc\n")); },
            u"数値でない"},
        BrokenCase{"a coefficient missing",
                   [](QByteArray b) {
                     const qsizetype at = b.indexOf("tenji.3\t");
                     return b.remove(at, b.indexOf('\n', at) - at + 1);
                   },
                   u"欠けて"},
        BrokenCase{"an unknown feature",
                   [](QByteArray b) { return b.replace("pre.2\t勝率\t", "pre.2\t身長\t"); },
                   u"知らない特徴量"},
        BrokenCase{"a coefficient twice",
                   [](QByteArray b) {
                     const qsizetype at = b.indexOf("pre.2\t");
                     const QByteArray line = b.mid(at, b.indexOf('\n', at) - at + 1);
                     return b.insert(at, line);
                   },
                   u"二度"},
        BrokenCase{"not a model", [](QByteArray) { return QByteArray("[Theory]\nName=x\n"); },
                   u"学習予想のモデルではありません"},
        BrokenCase{"empty", [](QByteArray) { return QByteArray(); }, u"空"},
        // Refused by its size, before it is read.
        BrokenCase{"far larger than a model",
                   [](QByteArray b) { return b.append(QByteArray(65 * 1024 * 1024, '#')); },
                   u"大きすぎます"}),
    [](const testing::TestParamInfo<BrokenCase>& i) { return std::to_string(i.index); });

// A model with its chances calibrated: its file says so on its first lines
// (version 8, and the version of its engine's lines), reads back with the
// same maps and predicts as it did; the same model without the calibration
// is written as before, in the version earlier programs read.
TEST_F(LearnFileTest, ACalibratedModelKeepsItsCalibrationInItsFile) {
  LearnModel m = RandomModel(7);
  const QByteArray plain = basYosoLearn::FormatModel(m);
  EXPECT_TRUE(plain.startsWith("YosoLearn\t2\n")) << plain.left(40).toStdString();
  EXPECT_FALSE(plain.contains("calibrat"));
  m.calibration.races = 4321;
  m.calibration.pre[0].slopes = {1.2, 1.3, 1.1, 1.0, 0.9, 0.8, 0.85, 0.9, 1.0};
  m.calibration.pre[2].slopes = {0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 3.5};
  m.calibration.tenji[1].slopes = {1, 1, 1, 1, 1, 1, 1, 1, 0.25};
  const QByteArray file = basYosoLearn::FormatModel(m);
  EXPECT_TRUE(file.startsWith("YosoLearn\t8\nstages\t2\n")) << file.left(40).toStdString();
  EXPECT_TRUE(file.contains("calibrated\t4321\n"));
  const LearnModel back = basYosoLearn::ParseModel(file);
  EXPECT_EQ(back.calibration, m.calibration);
  EXPECT_EQ(basYosoLearn::FormatModel(back), file);
  std::mt19937 rng(9);
  basYosoCommon::YosoSenshuArray a = yosotest::GenerateRace(rng).senshu, b = a, c = a;
  basYosoLearn::CalcYosoLearn(m, a, false, 0, prediction::IndicatorInForce());
  basYosoLearn::CalcYosoLearn(back, b, false, 0, prediction::IndicatorInForce());
  LearnModel uncalibrated = m;
  uncalibrated.calibration = {};
  basYosoLearn::CalcYosoLearn(uncalibrated, c, false, 0, prediction::IndicatorInForce());
  bool moved = false;
  for (size_t k = 0; k < 6; ++k) {
    EXPECT_EQ(a[k].Kakuritsu1, b[k].Kakuritsu1) << k;
    EXPECT_EQ(a[k].Kakuritsu3, b[k].Kakuritsu3) << k;
    moved = moved || a[k].Kakuritsu1 != c[k].Kakuritsu1;
  }
  EXPECT_TRUE(moved);

  // A map outside the slopes' bounds, of the wrong length, or without the
  // races it was fitted on is refused with its line.
  const auto refused = [&file](const QByteArray& from, const QByteArray& to) {
    QByteArray broken = file;
    broken.replace(from, to);
    return testsupport::Raised([&] { basYosoLearn::ParseModel(broken); }).second;
  };
  EXPECT_TRUE(refused("\t3.5\n", "\t4.5\n").contains(u"範囲"_s));
  EXPECT_TRUE(refused("\t3.5\n", "\n").contains(u"形が違います"_s));
  EXPECT_TRUE(refused("calibrated\t4321\n", "").contains(u"較正のレース数がありません"_s));
}

// The file with CR LF line ends (as an editor may leave it) reads as with LF.
TEST_F(LearnFileTest, ReadsCrLfLineEnds) {
  const LearnModel m = RandomModel(11);
  const LearnModel r = basYosoLearn::ParseModel(basYosoLearn::FormatModel(m).replace("\n", "\r\n"));
  for (int st = 0; st < 3; ++st) {
    EXPECT_EQ(LinearOf(r).pre[st].coef, LinearOf(m).pre[st].coef);
    EXPECT_EQ(LinearOf(r).tenji[st].coef, LinearOf(m).tenji[st].coef);
  }
  EXPECT_EQ(r.races, m.races);
}

// A file of the version before: no count of the with-exhibition races nor
// database; its with-exhibition model counts as fitted when it learned
// anything, and not when it was fitted on no race (all zeros).
TEST_F(LearnFileTest, ReadsTheFilesOfTheVersionBefore) {
  const auto previous = [](LearnModel m) {
    QByteArray b = basYosoLearn::FormatModel(m).replace("YosoLearn\t2\n", "YosoLearn\t1\n");
    for (const char* key : {"tenji\t", "database\t"}) {
      const qsizetype at = b.indexOf(QByteArray(QByteArray("\n") + QByteArray(key))) + 1;
      b.remove(at, b.indexOf('\n', at) - at + 1);
    }
    return b;
  };
  LearnModel m = RandomModel(5);
  m.tenjiRaces = 0;
  const QByteArray fitted = previous(m);
  ASSERT_FALSE(fitted.contains("\ntenji\t"));
  const LearnModel a = basYosoLearn::ParseModel(fitted);
  EXPECT_TRUE(basYosoLearn::TenjiFitted(a));
  EXPECT_EQ(LinearOf(a).pre[0].coef, LinearOf(m).pre[0].coef);
  for (LearnStage& st : LinearOf(m).tenji) std::fill(st.coef.begin(), st.coef.end(), 0.0);
  EXPECT_FALSE(basYosoLearn::TenjiFitted(basYosoLearn::ParseModel(previous(m))));
}

// A model fitted before the class, the start exhibition's timing, the
// racer's figures in his course, the race's lineup, his recent form, the
// race's wind and waves, his weight and his motor's showing were
// features names only its own: it is read, those features weigh 0, and it
// predicts a race as it did, whatever the race's classes, timings, course,
// form and motor figures, wind and weights (and never asks for them).
TEST_F(LearnFileTest, AModelWithoutTheNewerFeaturesPredictsWithItsOwn) {
  yosotest::UseDefaultSoftSettings();
  const QStringList older = {u"級A1"_s,
                             u"級A2"_s,
                             u"級B1"_s,
                             u"級不明"_s,
                             u"展示Sタイミング"_s,
                             u"展示Sタイミング不明"_s,
                             u"コース進入率"_s,
                             u"コース進入率不明"_s,
                             u"コース二連率"_s,
                             u"コース二連率不明"_s,
                             u"コース平均Sタイミング"_s,
                             u"コース平均Sタイミング不明"_s,
                             u"1コース×コース二連率"_s,
                             u"期別コース進入率"_s,
                             u"期別コース一着率"_s,
                             u"期別コース二連率"_s,
                             u"期別コース平均Sタイミング"_s,
                             u"期別コース平均S順位"_s,
                             u"期別コース不明"_s};
  // And the race's lineup and the recent form, added after them.
  QStringList newer = older;
  for (const QString& name : basYosoLearn::FeatureNames(false)) {
    if (name.startsWith(u"1コース×場"_s) || name.startsWith(u"内隣の"_s) || name.startsWith(u"外隣の"_s) ||
        name == u"1コース×勝率差の二乗"_s || name == u"1コース×他艇のA級の数"_s ||
        name.startsWith(u"近況"_s) || name == u"枠番より外のコース"_s || name.startsWith(u"体重"_s) ||
        name.startsWith(u"モーター展示順位"_s) || name.startsWith(u"モーター近況着順点"_s) ||
        name.startsWith(u"コース一着率"_s) || name.startsWith(u"コース三連率"_s) ||
        name == u"1コース×予選"_s || name == u"1コース×準優勝戦以上"_s ||
        name.startsWith(u"選手レーティング"_s) || name.startsWith(u"モーターレーティング"_s) ||
        name.startsWith(u"選手連下レーティング"_s))
      newer << name;
  }
  const int weather = basYosoLearn::WeatherFeatureCount(true);
  for (const QString& name : basYosoLearn::FeatureNames(true)) {
    if (name.contains(u"風"_s) || name.contains(u"波高"_s)) newer << name;
  }
  constexpr int kAdded = basYosoLearn::kLineupFeatures + basYosoLearn::kFormFeatures +
                         basYosoLearn::kEntryFeatures + basYosoLearn::kWeightFeatures +
                         basYosoLearn::kMotorFeatures + basYosoLearn::kCourseRateFeatures +
                         basYosoLearn::kRaceKindFeatures + basYosoLearn::kRatingFeatures +
                         basYosoLearn::kMotorRatingFeatures + basYosoLearn::kPlacingFeatures;
  ASSERT_EQ(newer.size(), 19 + kAdded + weather);
  LearnModel m = RandomModel(41);
  // The file as the version before wrote it: without the newer features'
  // lines, and its counts of features without them.
  QByteArray b = basYosoLearn::FormatModel(m);
  QList<QByteArray> lines = b.split('\n');
  QList<QByteArray> kept;
  int removed = 0;
  for (const QByteArray& line : lines) {
    const QList<QByteArray> f = line.split('\t');
    if (f.size() == 3 && (f[0].startsWith("pre.") || f[0].startsWith("tenji.")) &&
        newer.contains(QString::fromUtf8(f[1]))) {
      ++removed;
      continue;
    }
    if (f.size() == 3 && f[0] == "features") {
      const bool tenji = f[1] == "tenji";
      int own = 0;
      for (const QString& name : basYosoLearn::FeatureNames(tenji)) own += newer.contains(name) ? 0 : 1;
      kept << "features\t" + f[1] + "\t" + QByteArray::number(own);
      continue;
    }
    kept << line;
  }
  ASSERT_EQ(removed, 3 * (4 + 13 + kAdded) + 3 * (6 + 13 + kAdded + weather));
  const LearnModel old = basYosoLearn::ParseModel(kept.join('\n'));
  for (int tenji = 0; tenji < 2; ++tenji) {
    const std::vector<QString>& names = basYosoLearn::FeatureNames(tenji != 0);
    for (int st = 0; st < 3; ++st) {
      const LearnStage& got = tenji ? LinearOf(old).tenji[st] : LinearOf(old).pre[st];
      LearnStage& want = tenji ? LinearOf(m).tenji[st] : LinearOf(m).pre[st];
      ASSERT_EQ(got.coef.size(), names.size());
      for (size_t k = 0; k < names.size(); ++k) {
        if (newer.contains(names[k])) want.coef[k] = 0;
        EXPECT_EQ(got.coef[k], want.coef[k]) << names[k].toStdString();
      }
    }
  }
  EXPECT_TRUE(basYosoLearn::TenjiFitted(old));
  EXPECT_FALSE(basYosoLearn::WeighsCourseFigures(old));
  EXPECT_TRUE(basYosoLearn::WeighsCourseFigures(RandomModel(41)));
  // The race's classes, exhibition timings, course figures and venue change
  // nothing it predicts.
  std::mt19937 rng(42);
  const yosotest::GeneratedRace g = yosotest::GenerateRace(rng);
  for (const bool tenji : {false, true}) {
    SCOPED_TRACE(tenji);
    YosoSenshuArray bare = g.senshu, dressed = g.senshu;
    for (size_t i = 0; i < 6; ++i) {
      for (YosoSenshuArray* a : {&bare, &dressed}) {
        (*a)[i].Teiban = static_cast<quint8>(i + 1);
        (*a)[i].Ketsujo = false;
        (*a)[i].TenjiTime =
            tenji ? basYosoCommon::NullInt(665 + static_cast<int>(i) * 3) : basYosoCommon::NullInt(vt::null);
      }
      bare[i].Kyu = basYosoCommon::NullInt(vt::null);
      dressed[i].Kyu = basYosoCommon::NullInt(static_cast<int>(i % 4) + 1);
      dressed[i].STenjiST = basYosoCommon::NullInt(static_cast<int>(i) * 7 - 3);
      dressed[i].CourseRead = true;
      dressed[i].CourseTotal = 20 + static_cast<int>(i);
      dressed[i].CourseKaisu = 3 + 2 * static_cast<int>(i);
      dressed[i].CourseNiren = static_cast<int>(i);
      dressed[i].CourseSTKaisu = 3 + static_cast<int>(i);
      dressed[i].CourseSTSum = (3 + static_cast<int>(i)) * (12 + static_cast<int>(i));
      dressed[i].TermCourse.Known = true;
      dressed[i].TermCourse.TotalEntries = 40;
      dressed[i].TermCourse.Entries = 5 + static_cast<int>(i);
      dressed[i].TermCourse.Starts = 5 + static_cast<int>(i);
      dressed[i].TermCourse.Firsts = static_cast<int>(i);
      dressed[i].TermCourse.ST = 12 + static_cast<int>(i);
      dressed[i].TermCourse.SJuni = 300 - 10 * static_cast<int>(i);
      dressed[i].FormRaces = 10 + static_cast<int>(i);
      dressed[i].FormTenSum = 30 + 9 * static_cast<int>(i);
      dressed[i].FormSTKaisu = 9;
      dressed[i].FormSTSum = 9 * (20 - static_cast<int>(i));
      dressed[i].ZenkenTaiju = basYosoCommon::NullInt(49 + 2 * static_cast<int>(i));
      dressed[i].MotorTenjiRaces = 8 + static_cast<int>(i);
      dressed[i].MotorTenjiSum = (8 + static_cast<int>(i)) * (1 + static_cast<int>(i) % 5);
      dressed[i].MotorTenRaces = 9;
      dressed[i].MotorTenSum = 9 * (3 + static_cast<int>(i));
    }
    // Every boat in its own course (the first course reads the wind and
    // the kind of race), on a windy day, in a 予選.
    for (size_t i = 0; i < 6; ++i)
      bare[i].Course = dressed[i].Course = basYosoCommon::NullInt(static_cast<int>(i) + 1);
    const basYosoLearn::RaceDetails windy{9, 12, 3};
    const auto withWeather = [&windy](const LearnModel& model, YosoSenshuArray& senshu) {
      basYosoCommon::NirentanTable nirentan;
      basYosoCommon::SanrentanTable sanrentan;
      basYosoLearn::CalcYosoLearn(model, senshu, false, nirentan, sanrentan, 12, windy,
                                  prediction::IndicatorInForce());
    };
    basYosoLearn::CalcYosoLearn(old, bare, false, 0, prediction::IndicatorInForce());
    withWeather(old, dressed);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(bare[i].Kakuritsu1.value(), dressed[i].Kakuritsu1.value()) << i;
    // A model that knows them does not.
    YosoSenshuArray withNew = dressed;
    withWeather(RandomModel(41), withNew);
    YosoSenshuArray withNewBare = bare;
    basYosoLearn::CalcYosoLearn(RandomModel(41), withNewBare, false, 0, prediction::IndicatorInForce());
    EXPECT_NE(withNew[0].Kakuritsu1.value(), withNewBare[0].Kakuritsu1.value());
  }
}

struct OutOfRangeCase {
  const char* name;
  const char* line;   // the start of the line edited
  const char* value;  // its last field becomes this
  const char16_t* says;
};
void PrintTo(const OutOfRangeCase& c, std::ostream* os) { *os << c.name; }

class LearnOutOfRangeTest : public LearnFileTest, public testing::WithParamInterface<OutOfRangeCase> {};

// A value that is no finite number or out of its range is refused with the
// reason and the line named.
TEST_P(LearnOutOfRangeTest, IsRefusedWithTheLineNamed) {
  const OutOfRangeCase& c = GetParam();
  QByteArray b = basYosoLearn::FormatModel(RandomModel(3));
  const qsizetype at = b.indexOf(QByteArray(QByteArray("\n") + QByteArray(c.line))) + 1;
  ASSERT_GT(at, 0);
  const qsizetype end = b.indexOf('\n', at);
  const qsizetype last = b.lastIndexOf('\t', end) + 1;
  b.replace(last, end - last, c.value);
  const int line = static_cast<int>(b.left(at).count('\n')) + 1;
  Write(b);
  const auto [number, text] = testsupport::Raised([] { basYosoLearn::LoadModel(); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_TRUE(text.contains(u"%1 行目"_s.arg(line))) << line << " " << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf16(c.says))) << text.toStdString();
  EXPECT_FALSE(basYosoLearn::HasModel());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LearnOutOfRangeTest,
    testing::Values(OutOfRangeCase{"a coefficient nan", "pre.1\t勝率\t", "nan", u"数値でない"},
                    OutOfRangeCase{"a coefficient inf", "tenji.2\t勝率\t", "inf", u"数値でない"},
                    OutOfRangeCase{"a coefficient -inf", "pre.3\t女子\t", "-inf", u"数値でない"},
                    OutOfRangeCase{"a coefficient huge", "pre.2\t勝率\t", "1e300", u"範囲"},
                    OutOfRangeCase{"a count huge", "races\t", "99999999999", u"範囲"},
                    OutOfRangeCase{"a count negative", "tenji\t", "-4", u"範囲"},
                    OutOfRangeCase{"a count not whole", "races\t", "12.5", u"範囲"},
                    OutOfRangeCase{"a share above one", "soft\t", "1.5", u"範囲"},
                    OutOfRangeCase{"a period that ends before it begins", "period\t", "1", u"範囲"}),
    [](const testing::TestParamInfo<OutOfRangeCase>& i) { return std::to_string(i.index); });

// A save that fails (the disk full: the size of a file capped) raises and
// leaves the model saved before whole, on disk and in force.
TEST_F(LearnFileTest, ASaveThatFailsLeavesThePreviousModelWhole) {
  const LearnModel before = RandomModel(21);
  basYosoLearn::SaveModel(before);
  const QByteArray saved = [] {
    QFile f(basYosoLearn::ModelFilePath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  ASSERT_GT(saved.size(), 4096);
  std::pair<int, QString> raised;
  {
    // Writes beyond 4 kB fail (EFBIG) while the limit holds.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit low = old;
    low.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    raised = testsupport::Raised([] { basYosoLearn::SaveModel(RandomModel(22)); });
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
  }
  EXPECT_EQ(raised.first, vt::ErrFailure) << raised.second.toStdString();
  QFile f(basYosoLearn::ModelFilePath());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), saved);
  EXPECT_EQ(LinearOf(*basYosoLearn::CurrentModel()).pre[0].coef, LinearOf(before).pre[0].coef);
  basYosoLearn::InstallModel(nullptr);
  basYosoLearn::LoadModel();
  ASSERT_TRUE(basYosoLearn::HasModel());
  EXPECT_EQ(LinearOf(*basYosoLearn::CurrentModel()).pre[0].coef, LinearOf(before).pre[0].coef);
}

// Each database has its model, kept beside its file; opening one puts its
// own in force. The file the data folder held for every database before is
// taken over by the normal database alone, once.
TEST_F(LearnFileTest, EachDatabaseHasItsOwnModel) {
  const QString normal = dir_.filePath(u"Race.mdb"_s);
  EXPECT_EQ(basYosoLearn::ModelFilePath(), normal + u".YosoLearn.txt"_s);
  LearnModel a = RandomModel(31);
  a.database = u"Race.mdb"_s;
  basYosoLearn::SaveModel(a);

  const QString eve = Open(u"Zenya.mdb"_s);
  basData::lngUseDatabase = 2;
  basYosoLearn::LoadModel();
  EXPECT_FALSE(basYosoLearn::HasModel());
  const LearnModel b = RandomModel(32);
  basYosoLearn::SaveModel(b);
  EXPECT_TRUE(QFileInfo::exists(eve + u".YosoLearn.txt"_s));

  Open(u"Race.mdb"_s);
  basYosoLearn::LoadModel();
  ASSERT_TRUE(basYosoLearn::HasModel());
  EXPECT_EQ(LinearOf(*basYosoLearn::CurrentModel()).pre[0].coef, LinearOf(a).pre[0].coef);
  EXPECT_EQ(basYosoLearn::CurrentModel()->database, u"Race.mdb"_s);

  // The shared file of before: not for the eve edition ...
  const LearnModel c = RandomModel(33);
  QFile::remove(basYosoLearn::ModelFilePath());
  {
    QFile f(basYosoLearn::SharedModelFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(basYosoLearn::FormatModel(c));
  }
  Open(u"Other.mdb"_s);
  basData::lngUseDatabase = 2;
  basYosoLearn::LoadModel();
  EXPECT_FALSE(basYosoLearn::HasModel());
  // ... but for the normal database without a model of its own, once.
  Open(u"Race.mdb"_s);
  basYosoLearn::LoadModel();
  ASSERT_TRUE(basYosoLearn::HasModel());
  EXPECT_EQ(LinearOf(*basYosoLearn::CurrentModel()).pre[0].coef, LinearOf(c).pre[0].coef);
  EXPECT_TRUE(QFileInfo::exists(normal + u".YosoLearn.txt"_s));
  EXPECT_FALSE(QFileInfo::exists(basYosoLearn::SharedModelFilePath()));
  Open(u"Other.mdb"_s);
  basYosoLearn::LoadModel();
  EXPECT_FALSE(basYosoLearn::HasModel());
}

// A model file copied from beside another database (its database line
// names that one) is refused, naming both databases, unless taken on
// purpose: then it is this database's model from then on.
TEST_F(LearnFileTest, AModelOfAnotherDatabaseIsRefusedUnlessTakenOnPurpose) {
  LearnModel other = RandomModel(41);
  other.database = u"Other.mdb"_s;
  Write(basYosoLearn::FormatModel(other));
  try {
    basYosoLearn::LoadModel();
    FAIL() << "taken";
  } catch (const vt::VbError& e) {
    EXPECT_TRUE(e.Description().contains(QDir::toNativeSeparators(basYosoLearn::ModelFilePath())))
        << e.Description().toStdString();
    EXPECT_TRUE(e.Description().contains(u"データベース Other.mdb で学習したモデル"_s))
        << e.Description().toStdString();
    EXPECT_TRUE(e.Description().contains(u"使用中のデータベース Race.mdb では使いません"_s))
        << e.Description().toStdString();
  }
  EXPECT_FALSE(basYosoLearn::HasModel());
  EXPECT_EQ(basYosoLearn::ModelFileOtherDatabase(), u"Other.mdb"_s);

  basYosoLearn::TakeModelOfOtherDatabase();
  ASSERT_TRUE(basYosoLearn::HasModel());
  EXPECT_EQ(basYosoLearn::CurrentModel()->database, u"Race.mdb"_s);
  EXPECT_EQ(LinearOf(*basYosoLearn::CurrentModel()).pre[0].coef, LinearOf(other).pre[0].coef);
  EXPECT_EQ(basYosoLearn::ModelFileOtherDatabase(), QString());
  basYosoLearn::InstallModel(nullptr);
  basYosoLearn::LoadModel();
  EXPECT_TRUE(basYosoLearn::HasModel());

  // A model that names no database (written before it was named) is taken.
  other.database.clear();
  Write(basYosoLearn::FormatModel(other));
  basYosoLearn::LoadModel();
  EXPECT_TRUE(basYosoLearn::HasModel());
  EXPECT_EQ(basYosoLearn::ModelFileOtherDatabase(), QString());
}

// A trees model whose trees were made wrong on purpose, its digest made
// right again, as the program loads it with its database: refused with the
// file and the reason, and the tree library never given it.
class LearnCraftedTreesTest : public LearnFileTest,
                              public testing::WithParamInterface<testsupport::TreeFaultCase> {};

TEST_P(LearnCraftedTreesTest, IsRefusedNamingTheFileBeforeTheLibraryReadsIt) {
  Write(testsupport::TreeModelFile());
  basYosoLearn::LoadModel();
  ASSERT_TRUE(basYosoLearn::HasModel());

  Write(testsupport::TreeModelFile(GetParam().fault));
  const long long before = vt::trees::Booster::LibraryLoads();
  try {
    basYosoLearn::LoadModel();
    FAIL() << "loaded";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_TRUE(e.Description().contains(QDir::toNativeSeparators(basYosoLearn::ModelFilePath())))
        << e.Description().toStdString();
    EXPECT_TRUE(e.Description().contains(u"行目"_s)) << e.Description().toStdString();
    EXPECT_TRUE(e.Description().contains(QString::fromUtf8(GetParam().reason)))
        << e.Description().toStdString();
  }
  EXPECT_EQ(vt::trees::Booster::LibraryLoads(), before);
  EXPECT_FALSE(basYosoLearn::HasModel());
}

INSTANTIATE_TEST_SUITE_P(Faults, LearnCraftedTreesTest, testing::ValuesIn(testsupport::TreeFaultCases()),
                         [](const testing::TestParamInfo<testsupport::TreeFaultCase>& i) {
                           return std::string(i.param.name);
                         });

// The with-exhibition model predicts a race whose exhibition is known only
// when it was fitted; else the first model does, and the card says which.
TEST(LearnTenjiModelTest, AnUnfittedExhibitionModelLeavesTheRaceToTheFirst) {
  yosotest::UseDefaultSoftSettings();
  std::mt19937 rng(8);
  yosotest::GeneratedRace g = yosotest::GenerateRace(rng);
  YosoSenshuArray senshu = g.senshu;
  for (size_t i = 0; i < 6; ++i) {
    senshu[i].Teiban = static_cast<quint8>(i + 1);
    senshu[i].Ketsujo = false;
    senshu[i].TenjiTime = basYosoCommon::NullInt(665 + static_cast<int>(i) * 3);
  }
  ASSERT_TRUE(basYosoLearn::TenjiKnown(senshu));
  LearnModel m = RandomModel(9);
  // Fitted on no race with the exhibition: its zeros gave every boat the same chance.
  for (LearnStage& st : LinearOf(m).tenji) std::fill(st.coef.begin(), st.coef.end(), 0.0);
  m.tenjiRaces = 0;
  YosoSenshuArray got = senshu;
  basYosoLearn::CalcYosoLearn(m, got, false, 0, prediction::IndicatorInForce());
  EXPECT_FALSE(basYosoLearn::UsesTenjiModel(m, got));
  LearnModel pre = m;
  YosoSenshuArray expected = senshu;
  for (size_t i = 0; i < 6; ++i) expected[i].TenjiTime = basYosoCommon::NullInt(vt::null);
  basYosoLearn::CalcYosoLearn(pre, expected, false, 0, prediction::IndicatorInForce());
  double spread = 0;
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(got[i].Kakuritsu1.value(), expected[i].Kakuritsu1.value(), 1e-6) << i;
    spread = std::max(spread, std::abs(got[i].Kakuritsu1.value() - 1.0 / 6));
  }
  EXPECT_GT(spread, 0.01);
  // Fitted: it predicts, and the card says so.
  m = RandomModel(9);
  m.tenjiRaces = basYosoLearn::kMinFitRaces;
  got = senshu;
  basYosoLearn::CalcYosoLearn(m, got, false, 0, prediction::IndicatorInForce());
  EXPECT_TRUE(basYosoLearn::UsesTenjiModel(m, got));
  EXPECT_GT(std::abs(got[0].Kakuritsu1.value() - expected[0].Kakuritsu1.value()), 1e-6);
}

// ---- The fit on a race database ----

// A boat whose predicted course lies outside its number (pushed out by a
// boat that moved inside it) is marked; the mover, the boats it left in
// place, a boat of unknown course and every boat of a race whose courses
// are fixed are not. An absent boat takes no row, so the marks follow the
// starters, not the six numbers.
// A generated race whose boats of `absent` (their numbers) do not start.
YosoSenshuArray StartersOf(unsigned seed, const std::vector<int>& absent) {
  std::mt19937 rng(seed);
  YosoSenshuArray senshu = yosotest::GenerateRace(rng).senshu;
  for (size_t i = 0; i < 6; ++i) {
    senshu[i].Teiban = static_cast<quint8>(i + 1);
    senshu[i].Ketsujo = std::find(absent.begin(), absent.end(), static_cast<int>(i + 1)) != absent.end();
  }
  return senshu;
}

// The features of `senshu`'s race with its courses fixed or not, before
// the exhibition or with it (each boat's exhibition time then known).
basYosoLearn::RaceFeatures FeaturesOf(YosoSenshuArray senshu, bool kotei, bool tenji) {
  for (size_t i = 0; i < 6; ++i) {
    senshu[i].TenjiTime =
        tenji ? basYosoCommon::NullInt(670 + static_cast<int>(i)) : basYosoCommon::NullInt(vt::null);
  }
  basYosoLearn::RaceFeatures f;
  basYosoLearn::MakeFeatures(senshu, kotei, tenji, f, 4);
  return f;
}

struct EntryCase {
  const char* name;
  std::array<int, 6> course;  // predicted course per boat number, 0 unknown
  std::vector<int> absent;    // boat numbers
  bool kotei;
  std::vector<int> pushed;  // boat numbers marked
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class LearnEntryFeatureTest : public testing::TestWithParam<EntryCase> {};

TEST_P(LearnEntryFeatureTest, MarksTheBoatsPushedOutsideTheirNumber) {
  const EntryCase& c = GetParam();
  YosoSenshuArray senshu = StartersOf(7, c.absent);
  for (size_t i = 0; i < 6; ++i) {
    senshu[i].Course =
        c.course[i] > 0 ? basYosoCommon::NullInt(c.course[i]) : basYosoCommon::NullInt(vt::null);
  }
  for (const bool tenji : {false, true}) {
    const basYosoLearn::RaceFeatures f = FeaturesOf(senshu, c.kotei, tenji);
    const std::vector<QString>& names = basYosoLearn::FeatureNames(tenji);
    const auto at = std::find(names.begin(), names.end(), u"枠番より外のコース"_s);
    ASSERT_NE(at, names.end());
    const size_t p = names.size(), k = static_cast<size_t>(at - names.begin());
    std::vector<int> marked;
    for (int r = 0; r < f.starters; ++r) {
      if (f.x[static_cast<size_t>(r) * p + k] != 0) marked.push_back(f.boat[static_cast<size_t>(r)] + 1);
    }
    EXPECT_EQ(marked, c.pushed) << (tenji ? "with the exhibition" : "before it");
  }
}
INSTANTIATE_TEST_SUITE_P(
    Cases, LearnEntryFeatureTest,
    testing::Values(EntryCase{"InTheirNumbers", {1, 2, 3, 4, 5, 6}, {}, false, {}},
                    EntryCase{"SixMovesToFour", {1, 2, 3, 5, 6, 4}, {}, false, {4, 5}},
                    EntryCase{"FiveMovesToTwo", {1, 3, 4, 5, 2, 6}, {}, false, {2, 3, 4}},
                    EntryCase{"OneAbsentAndSixMovesToThree", {1, 2, 4, 5, 0, 3}, {5}, false, {3, 4}},
                    EntryCase{"AnUnknownCourseIsNotMarked", {1, 2, 0, 5, 6, 4}, {}, false, {4, 5}},
                    EntryCase{"FixedCourses", {1, 2, 3, 5, 6, 4}, {}, true, {}}),
    [](const testing::TestParamInfo<EntryCase>& i) { return std::string(i.param.name); });

// The racer's weight at the inspection: against the mean of the starters
// whose weight is known (a racer without one reads as that mean), and what
// it lies above 52 kg, in fifths of ten kilograms; an absent boat takes no
// row and no part of the mean.
struct WeightCase {
  const char* name;
  std::array<int, 6> kg;     // per boat number, 0 not known
  std::vector<int> absent;   // boat numbers
  std::vector<double> rel;   // per starter: 体重
  std::vector<double> over;  // per starter: 体重超過
};
void PrintTo(const WeightCase& c, std::ostream* os) { *os << c.name; }

class LearnWeightFeatureTest : public testing::TestWithParam<WeightCase> {};

TEST_P(LearnWeightFeatureTest, ReadsTheWeightAgainstTheRaceAndAboveTheKnot) {
  const WeightCase& c = GetParam();
  YosoSenshuArray senshu = StartersOf(11, c.absent);
  for (size_t i = 0; i < 6; ++i) {
    senshu[i].ZenkenTaiju = c.kg[i] > 0 ? basYosoCommon::NullInt(c.kg[i]) : basYosoCommon::NullInt(vt::null);
  }
  for (const bool tenji : {false, true}) {
    SCOPED_TRACE(tenji ? "with the exhibition" : "before it");
    const basYosoLearn::RaceFeatures f = FeaturesOf(senshu, false, tenji);
    const std::vector<QString>& names = basYosoLearn::FeatureNames(tenji);
    const size_t p = names.size();
    const auto at = std::find(names.begin(), names.end(), u"体重"_s);
    ASSERT_LT(at + 1, names.end());
    ASSERT_EQ(*(at + 1), u"体重超過"_s);
    const size_t k = static_cast<size_t>(at - names.begin());
    ASSERT_EQ(f.starters, static_cast<int>(c.rel.size()));
    for (int r = 0; r < f.starters; ++r) {
      const size_t row = static_cast<size_t>(r) * p;
      EXPECT_NEAR(f.x[row + k], c.rel[static_cast<size_t>(r)], 1e-6) << "starter " << r;
      EXPECT_NEAR(f.x[row + k + 1], c.over[static_cast<size_t>(r)], 1e-6) << "starter " << r;
    }
  }
}
INSTANTIATE_TEST_SUITE_P(
    Cases, LearnWeightFeatureTest,
    testing::Values(WeightCase{"AllKnown",
                               {50, 52, 54, 57, 60, 45},
                               {},
                               {-0.6, -0.2, 0.2, 0.8, 1.4, -1.6},
                               {0, 0, 0.4, 1.0, 1.6, 0}},
                    WeightCase{"OneNotKnownReadsAsTheMeanOfTheOthers",
                               {50, 0, 54, 56, 52, 58},
                               {},
                               {-0.8, 0, 0, 0.4, -0.4, 0.8},
                               {0, 0, 0.4, 0.8, 0, 1.2}},
                    WeightCase{"AnAbsentBoatTakesNoRow",
                               {50, 52, 54, 56, 58, 40},
                               {6},
                               {-0.8, -0.4, 0, 0.4, 0.8},
                               {0, 0, 0.4, 0.8, 1.2}},
                    WeightCase{"NoneKnown", {0, 0, 0, 0, 0, 0}, {}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}}),
    [](const testing::TestParamInfo<WeightCase>& i) { return std::string(i.param.name); });

// The motor's showing: its mean exhibition-time rank and its mean
// 選手着順点, each against the mean of the starters' motors that have it; a
// motor of fewer than six such races, or a race whose course figures were
// not read, reads as unknown (the mean, and its marker).
TEST(LearnMotorFeatureTest, ReadsTheMotorsMeansAgainstTheRace) {
  YosoSenshuArray senshu = StartersOf(13, {});
  struct Motor {
    int races, rankSum, finishes, tenSum;
  };
  const std::array<Motor, 6> motor = {Motor{6, 12, 7, 42}, Motor{5, 5, 6, 30}, Motor{10, 40, 3, 27},
                                      Motor{8, 24, 9, 36}, Motor{0, 0, 6, 60}, Motor{12, 36, 0, 0}};
  for (size_t i = 0; i < 6; ++i) {
    senshu[i].CourseRead = true;
    senshu[i].MotorTenjiRaces = motor[i].races;
    senshu[i].MotorTenjiSum = motor[i].rankSum;
    senshu[i].MotorTenRaces = motor[i].finishes;
    senshu[i].MotorTenSum = motor[i].tenSum;
  }
  const std::vector<QString>& names = basYosoLearn::FeatureNames(false);
  const auto at = std::find(names.begin(), names.end(), u"モーター展示順位"_s);
  ASSERT_LE(at + 4, names.end());
  ASSERT_EQ(std::vector<QString>(at, at + 4),
            (std::vector<QString>{u"モーター展示順位"_s, u"モーター展示順位不明"_s, u"モーター近況着順点"_s,
                                  u"モーター近況着順点不明"_s}));
  const size_t p = names.size(), k = static_cast<size_t>(at - names.begin());
  using Columns = std::array<float, 4>;
  const auto read = [&](const YosoSenshuArray& s) {
    const basYosoLearn::RaceFeatures f = FeaturesOf(s, false, false);
    std::vector<Columns> out;
    for (size_t r = 0; r < 6; ++r)
      out.push_back({f.x[r * p + k], f.x[r * p + k + 1], f.x[r * p + k + 2], f.x[r * p + k + 3]});
    return out;
  };
  // Ranks 2, -, 4, 3, -, 3 (their mean 3); 選手着順点 6, 5, -, 4, 10, -
  // (their mean 6.25).
  EXPECT_EQ(read(senshu), (std::vector<Columns>{{-1.f, 0.f, -0.25f, 0.f},
                                                {0.f, 1.f, -1.25f, 0.f},
                                                {1.f, 0.f, 0.f, 1.f},
                                                {0.f, 0.f, -2.25f, 0.f},
                                                {0.f, 1.f, 3.75f, 0.f},
                                                {0.f, 0.f, 0.f, 1.f}}));
  for (basYosoCommon::YosoSenshu& s : senshu) s.CourseRead = false;
  EXPECT_EQ(read(senshu), (std::vector<Columns>(6, Columns{0.f, 1.f, 0.f, 1.f})));
}

// The racer's win and top-three rates from his predicted course, against
// the race's mean of those known: unknown for a racer without races from
// it, one whose course is not known, and every racer when the course
// figures were not read.
TEST(LearnCourseRateFeatureTest, ReadsTheRatesFromThePredictedCourseAgainstTheRace) {
  YosoSenshuArray senshu = StartersOf(17, {});
  struct Rates {
    int races, firsts, topThree;
  };
  const std::array<Rates, 6> rates = {Rates{10, 5, 8}, Rates{4, 1, 2}, Rates{0, 0, 0},
                                      Rates{8, 0, 2},  Rates{6, 3, 5}, Rates{5, 1, 4}};
  for (size_t i = 0; i < 6; ++i) {
    senshu[i].CourseRead = true;
    senshu[i].Course = static_cast<int>(i + 1);
    senshu[i].CourseKaisu = rates[i].races;
    senshu[i].CourseFirsts = rates[i].firsts;
    senshu[i].CourseSanren = rates[i].topThree;
  }
  senshu[4].Course = vt::null;
  const std::vector<QString>& names = basYosoLearn::FeatureNames(false);
  const auto at = std::find(names.begin(), names.end(), u"コース一着率"_s);
  ASSERT_EQ(std::vector<QString>(at, names.end()),
            (std::vector<QString>{u"コース一着率"_s, u"コース一着率不明"_s, u"コース三連率"_s,
                                  u"コース三連率不明"_s, u"1コース×予選"_s, u"1コース×準優勝戦以上"_s,
                                  u"選手レーティング"_s, u"選手レーティング不明"_s, u"モーターレーティング"_s,
                                  u"モーターレーティング不明"_s, u"選手連下レーティング"_s,
                                  u"選手連下レーティング不明"_s}));
  const size_t p = names.size(), k = static_cast<size_t>(at - names.begin());
  const auto read = [&](const YosoSenshuArray& s) {
    const basYosoLearn::RaceFeatures f = FeaturesOf(s, false, false);
    std::vector<std::array<float, 4>> out;
    for (size_t r = 0; r < 6; ++r)
      out.push_back({f.x[r * p + k], f.x[r * p + k + 1], f.x[r * p + k + 2], f.x[r * p + k + 3]});
    return out;
  };
  // Wins 0.5, 0.25, -, 0, -, 0.2 (their mean 0.2375); top three 0.8, 0.5,
  // -, 0.25, -, 0.8 (their mean 0.5875).
  const std::array<std::array<float, 4>, 6> want = {{{0.2625f, 0, 0.2125f, 0},
                                                     {0.0125f, 0, -0.0875f, 0},
                                                     {0, 1, 0, 1},
                                                     {-0.2375f, 0, -0.3375f, 0},
                                                     {0, 1, 0, 1},
                                                     {-0.0375f, 0, 0.2125f, 0}}};
  const std::vector<std::array<float, 4>> got = read(senshu);
  for (size_t r = 0; r < 6; ++r) {
    for (size_t c = 0; c < 4; ++c) EXPECT_NEAR(got[r][c], want[r][c], 1e-6) << r << " " << c;
  }
  for (basYosoCommon::YosoSenshu& s : senshu) s.CourseRead = false;
  EXPECT_EQ(read(senshu), (std::vector<std::array<float, 4>>(6, {0.f, 1.f, 0.f, 1.f})));
}

// The racer's rating, his motor's and his strength for the places, each
// against the race's mean of those known: unknown for a racer rated on
// fewer than ten races, or a motor on fewer than six, and for every boat
// when the races were not read.
TEST(LearnRatingFeatureTest, ReadsTheRatingsAgainstTheRaceFromTheirLeastRaces) {
  using basYosoCommon::YosoSenshu;
  struct Case {
    const char16_t* name;
    float YosoSenshu::*value;
    int YosoSenshu::*races;
    std::array<int, 6> count;  // of each boat's figure 0.5, -0.25, 2, 0, -1, 0.25
    std::vector<std::array<float, 2>> want;
  };
  // Known 0.5, -0.25, -1 and 0.25 (their mean -0.125); the motors' 0.5,
  // -0.25, 0 and -1 (their mean -0.1875).
  const Case cases[] = {
      {u"選手レーティング",
       &YosoSenshu::Rating,
       &YosoSenshu::RatingRaces,
       {40, 10, 9, 0, 25, 12},
       {{0.625f, 0}, {-0.125f, 0}, {0, 1}, {0, 1}, {-0.875f, 0}, {0.375f, 0}}},
      {u"モーターレーティング",
       &YosoSenshu::MotorRating,
       &YosoSenshu::MotorRatingRaces,
       {30, 6, 5, 7, 6, 0},
       {{0.6875f, 0}, {-0.0625f, 0}, {0, 1}, {0.1875f, 0}, {-0.8125f, 0}, {0, 1}}},
      {u"選手連下レーティング",
       &YosoSenshu::Placing,
       &YosoSenshu::PlacingRaces,
       {40, 10, 9, 0, 25, 12},
       {{0.625f, 0}, {-0.125f, 0}, {0, 1}, {0, 1}, {-0.875f, 0}, {0.375f, 0}}},
  };
  const std::array<float, 6> value = {0.5f, -0.25f, 2.f, 0.f, -1.f, 0.25f};
  const std::vector<QString>& names = basYosoLearn::FeatureNames(true);
  for (const Case& c : cases) {
    const QString name = QString::fromUtf16(c.name);
    SCOPED_TRACE(name.toStdString());
    YosoSenshuArray senshu = StartersOf(17, {});
    for (size_t i = 0; i < 6; ++i) {
      senshu[i].CourseRead = true;
      // The other figures known for every boat and apart: they move nothing.
      senshu[i].Rating = senshu[i].MotorRating = senshu[i].Placing = static_cast<float>(i);
      senshu[i].RatingRaces = senshu[i].MotorRatingRaces = senshu[i].PlacingRaces = 50;
      senshu[i].*c.value = value[i];
      senshu[i].*c.races = c.count[i];
    }
    const auto at = std::find(names.begin(), names.end(), name);
    ASSERT_NE(at, names.end());
    ASSERT_EQ(at[1], name + u"不明"_s);
    const size_t p = names.size(), k = static_cast<size_t>(at - names.begin());
    const auto read = [&] {
      const basYosoLearn::RaceFeatures f = FeaturesOf(senshu, false, true);
      std::vector<std::array<float, 2>> out;
      for (size_t r = 0; r < 6; ++r) out.push_back({f.x[r * p + k], f.x[r * p + k + 1]});
      return out;
    };
    EXPECT_EQ(read(), c.want);
    for (basYosoCommon::YosoSenshu& s : senshu) s.CourseRead = false;
    EXPECT_EQ(read(), (std::vector<std::array<float, 2>>(6, {0.f, 1.f})));
  }
}

TEST(LearnFitModelTest, RefusesWithTooFewRacesAndSaysWhy) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"Race.mdb"_s);
  raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
  yosotest::UseRaceDatabase(path);
  {
    testing_race::RaceRows rows(basData::RaceDatabase);
    const double day = vt::ToSerial(2024, 3, 1);
    rows.Meeting(1, 4, day, 1, {{u"グレードコード"_s, 5}});
    for (int race = 1; race <= 12; ++race) {
      const qint32 id = rows.Race(day, 4, race, {{u"競走成績"_s, true}, {u"Ｒグレードコード"_s, 5}});
      std::mt19937 rng(static_cast<unsigned>(race));
      yosotest::GeneratedRace g = yosotest::GenerateRace(rng);
      for (int b = 1; b <= 6; ++b) {
        basYosoCommon::YosoSenshu& s = g.senshu[static_cast<size_t>(b - 1)];
        s.Teiban = static_cast<quint8>(b);
        s.Ketsujo = false;
        s.Chakujun = b;
        rows.Entrant(id, b, 4000 + b, yosotest::EntrantFields(s));
      }
    }
  }
  struct Quiet : basYosoLearn::FitProgress {
    void Step(int, int) override {}
    bool Cancelled() override { return false; }
  } progress;
  basYosoLearn::FitReport report;
  const auto [number, text] = testsupport::Raised([&] {
    basYosoLearn::FitModel({vt::ToSerial(2024, 1, 1), vt::ToSerial(2024, 6, 30)}, progress, report);
  });
  yosotest::CloseRaceDatabase();
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_TRUE(text.contains(u"期間に 12 レース、最後の１か月を除くと 12 レースしか"_s)) << text.toStdString();
  EXPECT_TRUE(text.contains(u"3000"_s)) << text.toStdString();
}

}  // namespace
