#include "prediction/basYosoFactors.h"

#include <algorithm>

#include "common/basFunction.h"
#include "prediction/YosoSettings.h"

namespace basYosoCommon {

namespace {

// Day serials of the dates the course and venue data were renewed.
constexpr double kDate20060301 = 38777;
constexpr double kDate20090401 = 39904;

constexpr const char16_t* kFactorNames[kFactorCount] = {
    u"勝率",
    u"能力指数",
    u"１着率",
    u"２連対率",
    u"３連対率",
    u"回収率",
    u"平均ＳＴ",
    u"平均Ｓ順位",
    u"予想コース勝率",
    u"当地勝率",
    u"当地２連対率",
    u"モーター勝率",
    u"モーター２連対率",
    u"モーター評価ポイント",
    u"ボート勝率",
    u"ボート２連対率",
    u"今節勝率",
    u"今節２連対率",
    u"今節平均ＳＴ",
    u"今節平均Ｓ順位",
    u"今節平均展示順位",
    u"今節展示ポイント",
    u"展示タイム",
    u"事故率",
    u"Ｆ回数",
    u"艇番",
    u"予想進入コース",
    u"進入指数",
    u"進入補正（コース）",
    u"進入補正（指数）",
    u"レース場特性（コース）",
    u"レース場特性（指数）",
};

// Grade means, grades 1 ＳＧ .. 5 一般戦.
struct GradeColumn {
  qint16 Shoritsu;
  quint8 NoryokuShisu;
  qint16 Ichakuritsu, Nirenritsu, Sanrenritsu;
  qint32 Kaishuritsu;
  quint8 HeikinST;
  qint16 HeikinSJuni, CourseShoritsu, TochiShoritsu, TochiNirenritsu, KonsetuShoritsu;
  quint8 KonsetuST;
  qint16 TenjiTime;
};
constexpr GradeColumn kGradeAverages[5] = {
    {735, 68, 307, 512, 668, 742, 17, 308, 709, 723, 484, 717, 17, 660},
    {686, 62, 284, 492, 656, 749, 18, 308, 667, 681, 490, 621, 18, 662},
    {636, 56, 255, 464, 637, 783, 19, 311, 623, 618, 437, 623, 19, 665},
    {529, 50, 172, 342, 512, 720, 21, 330, 542, 514, 326, 527, 22, 664},
    {511, 49, 156, 320, 487, 665, 21, 341, 511, 516, 326, 528, 22, 665},
};

// Weight rates of factors 17..20 by meeting count 0..9 and 10 or more.
constexpr float kWeightRates[4][11] = {
    {0, 0.01571797f, 0.4822481f, 0.6720102f, 1, 1.183891f, 1.307049f, 1.432243f, 1.602104f, 1.71072f,
     1.770997f},
    {0, 0, 0.4759822f, 0.6044018f, 1, 1.182045f, 1.270529f, 1.405154f, 1.553561f, 1.653949f, 1.729831f},
    {0, 0.2324645f, 0.6644512f, 0.6998906f, 1, 1.093628f, 1.072106f, 1.16057f, 1.231331f, 1.294223f,
     1.302195f},
    {0, 0.1311547f, 0.5847225f, 0.6744977f, 1, 1.123444f, 1.071084f, 1.16259f, 1.26138f, 1.360357f,
     1.384601f},
};
// Factors 21 and 22 by exhibition count 0..3 and 4 or more.
constexpr float kTenjiWeightRates[5] = {0, 0.194f, 0.471f, 0.665f, 1};

constexpr SingleTable kTeibanTable = {0.8101178f,  0.3323736f,  0.06135036f,
                                      -0.1525342f, -0.3748051f, -0.5709917f};

constexpr SingleTable kCourseTable[3] = {
    {1.122229f, 0.5279195f, 0.1292655f, 0.02241193f, -0.5678927f, -1.320366f},
    {1.157944f, 0.495698f, 0.1396564f, 0.0238528f, -0.5798044f, -1.38454f},
    {1.365955f, 0.5140671f, 0.1062706f, -0.005781415f, -0.6255993f, -1.397115f},
};

// Entry correction by the boat's average entry course x 100: up to 124,
// then bands of 25 (125..149, ..., 550..574), the last 575..600.
constexpr SingleTable kShinnyuTable[20] = {
    {0.2781159f, -0.6766065f, -1.504438f, -1.557806f, -1.667302f, -2.1613f},
    {0.3209074f, -0.4569466f, -1.22517f, -1.322111f, -1.558988f, -2.080469f},
    {0.407486f, -0.2644953f, -0.9851351f, -1.124322f, -1.450675f, -1.999638f},
    {0.4904184f, -0.1310761f, -0.795991f, -0.95f, -1.342362f, -1.901633f},
    {0.6282653f, 0.01285033f, -0.6290252f, -0.8255935f, -1.124323f, -1.81363f},
    {0.7253001f, 0.1570327f, -0.4517951f, -0.6516249f, -1.172704f, -1.777112f},
    {0.8156557f, 0.2367101f, -0.3668354f, -0.5423302f, -1.05215f, -1.682358f},
    {0.9856514f, 0.3156786f, -0.1760281f, -0.3942178f, -0.9107988f, -1.639844f},
    {1.002901f, 0.3861111f, -0.0762189f, -0.2464154f, -0.7710939f, -1.552724f},
    {1.132985f, 0.4868768f, 0.09349387f, -0.06068585f, -0.6633275f, -1.366906f},
    {1.107189f, 0.5872389f, 0.1777737f, 0.1217556f, -0.4659255f, -1.274607f},
    {1.155394f, 0.6212816f, 0.3227931f, 0.2785109f, -0.3434912f, -1.169844f},
    {1.245918f, 0.7072237f, 0.4382837f, 0.4290588f, -0.1719475f, -1.054526f},
    {1.263597f, 0.8577528f, 0.5079643f, 0.4836849f, -0.1018874f, -0.9378394f},
    {1.289655f, 0.8481441f, 0.5215765f, 0.6795449f, 0.04596525f, -0.8115175f},
    {1.42908f, 0.897535f, 0.7011086f, 0.819504f, 0.1961999f, -0.6861151f},
    {1.466986f, 0.7567133f, 0.8046997f, 0.9018304f, 0.283788f, -0.4533166f},
    {1.65386f, 1.216148f, 1.001669f, 0.9851688f, 0.5182061f, -0.3123886f},
    {1.906226f, 1.16f, 0.780076f, 1.295023f, 0.6590393f, -0.1095633f},
    {1.66686f, 0.6051701f, 0.7757143f, 1.26048f, 0.835822f, 0.08684679f},
};

// Venue characteristics by data period and venue 1..24, courses 1..6. The
// venues for which no figures were measured take, per data period and
// course, the mean of the measured venues, so that they favour no course
// more than an average venue does.
constexpr float kJyoTable[3][24][6] = {
    {
        // data period 1
        {-0.4593154f, -0.2285821f, 0.01854163f, 0.2525659f, 0.2834776f, 0.2354924f},  // 1
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 2 (mean of the known rows)
        {0.7679752f, 0.2796712f, -0.01636863f, -0.1758296f, -0.1272022f, 0.007894616f},  // 3
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 4 (mean of the known rows)
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 5 (mean of the known rows)
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 6 (mean of the known rows)
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 7 (mean of the known rows)
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 8 (mean of the known rows)
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 9 (mean of the known rows)
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 10 (mean of the known rows)
        {-0.4943803f, -0.05565186f, 0.08926076f, -0.01194506f, 0.3424031f, 0.2021386f},   // 11
        {0.3387574f, -0.0494499f, -0.1157243f, -0.08716697f, -0.1549793f, -0.02597085f},  // 12
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 13 (mean of the known rows)
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 14 (mean of the known rows)
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 15 (mean of the known rows)
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 16 (mean of the known rows)
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 17 (mean of the known rows)
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 18 (mean of the known rows)
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 19 (mean of the known rows)
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 20 (mean of the known rows)
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 21 (mean of the known rows)
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 22 (mean of the known rows)
        {0.07654474f, 0.003418912f, 0.01677693f, -0.01762804f, 0.05449554f,
         0.06462744f},  // 23 (mean of the known rows)
        {0.2296868f, 0.07110722f, 0.1081752f, -0.06576449f, -0.07122151f, -0.09641755f},  // 24
    },
    {
        // data period 2
        {-0.2800818f, -0.3241458f, -0.123521f, 0.07011887f, 0.08935363f, 0.1228971f},  // 1
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 2 (mean of the known rows)
        {0.5923806f, 0.2906924f, -0.1407864f, 0.04374791f, -0.02552659f, 0.3273145f},  // 3
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 4 (mean of the known rows)
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 5 (mean of the known rows)
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 6 (mean of the known rows)
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 7 (mean of the known rows)
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 8 (mean of the known rows)
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 9 (mean of the known rows)
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 10 (mean of the known rows)
        {-0.2754548f, 0.04570304f, -0.09124181f, -0.08027993f, 0.2087717f, 0.1119525f},  // 11
        {0.4458727f, -0.01885781f, -0.1346679f, -0.1296304f, -0.1587211f, -0.2498928f},  // 12
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 13 (mean of the known rows)
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 14 (mean of the known rows)
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 15 (mean of the known rows)
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 16 (mean of the known rows)
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 17 (mean of the known rows)
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 18 (mean of the known rows)
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 19 (mean of the known rows)
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 20 (mean of the known rows)
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 21 (mean of the known rows)
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 22 (mean of the known rows)
        {0.1492939f, 0.001330024f, -0.09651169f, -0.03893223f, 0.02038535f,
         0.07872396f},  // 23 (mean of the known rows)
        {0.2637528f, 0.01325829f, 0.007658646f, -0.0986176f, -0.01195091f, 0.08134849f},  // 24
    },
    {
        // data period 3
        {0.0602454f, -0.06185286f, -0.0811143f, 0.1884473f, 0.1585436f, -0.02578137f},  // 1
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 2 (mean of the known rows)
        {0.5826761f, 0.2429674f, -0.07285766f, -0.05208075f, -0.05201657f, 0.3264224f},  // 3
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 4 (mean of the known rows)
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 5 (mean of the known rows)
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 6 (mean of the known rows)
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 7 (mean of the known rows)
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 8 (mean of the known rows)
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 9 (mean of the known rows)
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 10 (mean of the known rows)
        {-0.543084f, -0.2247704f, -0.04229758f, 0.1113651f, 0.3243791f, 0.3141791f},  // 11
        {0.3792f, -0.188692f, -0.1386906f, -0.04300305f, -0.08540693f, -0.2058036f},  // 12
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 13 (mean of the known rows)
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 14 (mean of the known rows)
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 15 (mean of the known rows)
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 16 (mean of the known rows)
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 17 (mean of the known rows)
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 18 (mean of the known rows)
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 19 (mean of the known rows)
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 20 (mean of the known rows)
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 21 (mean of the known rows)
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 22 (mean of the known rows)
        {0.1654016f, -0.05351418f, -0.06795118f, 0.02010132f, 0.05920255f,
         0.07634049f},  // 23 (mean of the known rows)
        {0.3479706f, -0.03522303f, -0.00479578f, -0.104222f, -0.04948645f, -0.02731407f},  // 24
    },
};

// Z-score of a figure against its grade mean; a missing figure counts as
// the mean (0).
inline NullDouble Standard(const NullInt& source, int mean, double sigma) {
  if (source.isNull()) return 0.0;
  return static_cast<double>(source.value() - mean) / sigma;
}
inline NullDouble StandardLow(const NullInt& source, int mean, double sigma) {
  if (source.isNull()) return 0.0;
  return -(static_cast<double>(source.value() - mean) / sigma);
}
// The same for the factors that are always valid: null stays null.
inline NullDouble StandardOrNull(const NullInt& source, int mean, double sigma, bool lowerBetter) {
  if (source.isNull()) return vt::null;
  const double z = static_cast<double>(source.value() - mean) / sigma;
  return lowerBetter ? -z : z;
}

// A table entry at a 1-based course.
inline float At(const SingleTable& table, int course) {
  if (course < 1 || course > 6) vt::RaiseSubscript();
  return table[static_cast<size_t>(course - 1)];
}

inline float Single(double value) { return static_cast<float>(value); }

// p = entry index / 10 as a Single.
inline float ShinnyuPosition(const NullInt& shinnyuShisu) {
  return static_cast<float>(static_cast<double>(shinnyuShisu.value()) / 10);
}

}  // namespace

QString GetFactorName(int intCode) {
  if (intCode < 1 || intCode > kFactorCount) return QString();
  return QString::fromUtf16(kFactorNames[intCode - 1]);
}

YosoTheory MakeBuiltinTheory(const char16_t* name, const std::array<int, 12>& weights, int constant) {
  YosoTheory t;
  t.Name = QString::fromUtf16(name);
  size_t slot = 0;
  for (size_t j = 0; j < kBuiltinCodes.size(); ++j) {
    if (weights[j] == kNotInTheory) continue;
    t.Factor[slot].Code = static_cast<qint16>(kBuiltinCodes[j]);
    t.Factor[slot].Weight = static_cast<qint16>(weights[j]);
    ++slot;
  }
  t.Const = static_cast<qint16>(constant);
  return t;
}

void NormalizeTheory(TheoryList& list) {
  for (YosoTheory& theory : list) {
    qint32 w = 0;
    for (const TheoryFactor& f : theory.Factor) w += f.Weight;
    if (w == 0) vt::Raise(vt::ErrDivisionByZero, QStringLiteral("0 で除算しました。"));
    theory.DataRatio = 0;
    for (TheoryFactor& f : theory.Factor) {
      f.Ratio = static_cast<float>(static_cast<double>(f.Weight) / w);
      if (IsDataFactor(f.Code)) theory.DataRatio += f.Ratio;
    }
    theory.ConstRatio = static_cast<float>(static_cast<double>(theory.Const) / w);
  }
}

namespace {

void SetGradeAverage(GradeAverage& avg, const RaceFacts& facts, int intUseData,
                     const std::array<qint16, 5>& invalidFactor, qint16 intAdjustWeight) {
  avg.CourseTable = GetCourseTable(facts.datDate, intUseData);
  avg.JyoTable = GetJyoTable(facts.datDate, facts.intJyo, intUseData);
  avg.InvalidFactor = invalidFactor;
  avg.AdjustWeight = intAdjustWeight;
  if (facts.intGrade >= 1 && facts.intGrade <= 5) {
    const GradeColumn& g = kGradeAverages[facts.intGrade - 1];
    avg.Shoritsu = g.Shoritsu;
    avg.NoryokuShisu = g.NoryokuShisu;
    avg.Ichakuritsu = g.Ichakuritsu;
    avg.Nirenritsu = g.Nirenritsu;
    avg.Sanrenritsu = g.Sanrenritsu;
    avg.Kaishuritsu = g.Kaishuritsu;
    avg.HeikinST = g.HeikinST;
    avg.HeikinSJuni = g.HeikinSJuni;
    avg.CourseShoritsu = g.CourseShoritsu;
    avg.TochiShoritsu = g.TochiShoritsu;
    avg.TochiNirenritsu = g.TochiNirenritsu;
    avg.KonsetuShoritsu = g.KonsetuShoritsu;
    avg.KonsetuST = g.KonsetuST;
    avg.TenjiTime = g.TenjiTime;
  }
  avg.MotorShoritsu = 517;
  avg.MotorNirenritsu = 338;
  avg.MotorPoint = 3;
  avg.BoatShoritsu = 517;
  avg.BoatNirenritsu = 336;
  avg.KonsetuNirenritsu = 346;
  avg.KonsetuSJuni = 335;
  avg.KonsetuTenjiJuni = 333;
}

}  // namespace

void SetGradeAverage(GradeAverage& avg, const RaceFacts& facts, const prediction::ScoringSettings& settings) {
  SetGradeAverage(avg, facts, settings.intUseData, settings.intInvalidFactor, settings.intAdjustWeight);
}

void SetGradeAverage(GradeAverage& avg, const RaceFacts& facts) {
  SetGradeAverage(avg, facts, basData::intUseData, basData::intInvalidFactor, basData::intAdjustWeight);
}

NullDouble GetFactorValue(const YosoSenshu& s, const GradeAverage& avg, int intCode) {
  const auto& minimum = avg.InvalidFactor;
  // The five groups of minimum counts.
  const bool recent = s.KinkyoShusso >= minimum[0];
  const bool recentTimed = s.KinkyoSKaisu >= minimum[0];
  const bool motor = s.MotorShusso >= minimum[3];
  const bool boat = s.BoatShusso >= minimum[3];
  const bool meeting = s.KonsetuShusso >= minimum[4];
  const bool meetingTimed = s.KonsetuSKaisu >= minimum[4];
  const bool meetingTenji = s.KonsetuTenjiKaisu >= minimum[4];

  switch (intCode) {
    case 1:
      if (!recent) return vt::null;
      return Standard(s.Shoritsu, avg.Shoritsu, 83.71786);
    case 2:
      if (!recent) return vt::null;
      return Standard(s.NoryokuShisu, avg.NoryokuShisu, 4.484748);
    case 3:
      if (!recent) return vt::null;
      return Standard(s.Ichakuritsu, avg.Ichakuritsu, 70.978);
    case 4:
      if (!recent) return vt::null;
      return Standard(s.Nirenritsu, avg.Nirenritsu, 99.1412);
    case 5:
      if (!recent) return vt::null;
      return Standard(s.Sanrenritsu, avg.Sanrenritsu, 111.318);
    case 6:
      if (!recent) return vt::null;
      return Standard(s.Kaishuritsu, avg.Kaishuritsu, 267.0708);
    case 7:
      if (!recentTimed) return vt::null;
      return StandardLow(s.HeikinST, avg.HeikinST, 2.682925);
    case 8:
      if (!recentTimed) return vt::null;
      return StandardLow(s.HeikinSJuni, avg.HeikinSJuni, 47.11066);
    case 9:
      // A null start count fails the comparison as well.
      if (!(s.CourseShusso >= minimum[1])) return vt::null;
      return Standard(s.CourseShoritsu, avg.CourseShoritsu, 133.8574);
    case 10: return StandardOrNull(s.TochiShoritsu, avg.TochiShoritsu, 101.4282, false);
    case 11: return StandardOrNull(s.TochiNirenritsu, avg.TochiNirenritsu, 131.1066, false);
    case 12:
      if (!motor) return vt::null;
      return Standard(s.MotorShoritsu, avg.MotorShoritsu, 58.83258);
    case 13:
      if (!motor) return vt::null;
      return Standard(s.MotorNirenritsu, avg.MotorNirenritsu, 77.75356);
    case 14:
      if (!(s.MotorPointKaisu >= minimum[3])) return vt::null;
      return Standard(s.MotorPoint, avg.MotorPoint, 53.65701);
    case 15:
      if (!boat) return vt::null;
      return Standard(s.BoatShoritsu, avg.BoatShoritsu, 57.90156);
    case 16:
      if (!boat) return vt::null;
      return Standard(s.BoatNirenritsu, avg.BoatNirenritsu, 77.4743);
    case 17:
      if (!meeting) return vt::null;
      return Standard(s.KonsetuShoritsu, avg.KonsetuShoritsu, 138.6982);
    case 18:
      if (!meeting) return vt::null;
      return Standard(s.KonsetuNirenritsu, avg.KonsetuNirenritsu, 209.5832);
    case 19:
      if (!meetingTimed) return vt::null;
      return StandardLow(s.KonsetuST, avg.KonsetuST, 4.77565);
    case 20:
      if (!meetingTimed) return vt::null;
      return StandardLow(s.KonsetuSJuni, avg.KonsetuSJuni, 90.48988);
    case 21:
      if (!meetingTenji) return vt::null;
      return StandardLow(s.KonsetuTenjiJuni, avg.KonsetuTenjiJuni, 106.6188);
    case 22:
      // This meeting's exhibition ranks against the racer's usual ones.
      if (!meetingTenji || !recent) return vt::null;
      if (s.KonsetuTenjiJuni.isNull() || s.HeikinTenjiJuni.isNull()) return 0.0;
      return -(static_cast<double>(s.KonsetuTenjiJuni.value() - s.HeikinTenjiJuni.value()) / 94.2014);
    case 23: return StandardOrNull(s.TenjiTime, avg.TenjiTime, 5.00693, true);
    case 24: {
      if (!(s.KonkiShusso >= minimum[2])) return vt::null;
      // Accident curve, flat below 0.25 and above 1.15 points per start.
      const float x = s.JikoRitsu;
      float a;
      if (x < 0.25) {
        a = 5.536418f;
      } else if (x > 1.15) {
        a = 4.160001f;
      } else {
        const double xd = x;
        a = Single(3.35722 * (xd * xd * xd) + (-7.188196 * (xd * xd) + (2.919171 * xd + 5.203431)));
      }
      return Single((a - 5.49405) / 0.1386674);
    }
    case 25: {
      double e;
      switch (s.FKaisu) {
        case 0: e = 0; break;
        case 1: e = -0.1202215; break;
        case 2: e = -0.7122253; break;
        default: e = -1.4; break;
      }
      return Single((e + 0.05916856) / 0.1333634);
    }
    case 26: return Single(At(kTeibanTable, s.Teiban) / 0.4579764);
    case 27:
      if (!recent) return vt::null;
      if (s.Course.isNull()) return 0.0;
      return Single(At(avg.CourseTable, s.Course.value()) / 0.7767399);
    case 28:
      if (!recent) return vt::null;
      if (s.ShinnyuShisu.isNull()) return 0.0;
      return Single(InterpolateTable(avg.CourseTable, ShinnyuPosition(s.ShinnyuShisu)) / 0.7461467);
    case 29:
      if (!recent) return vt::null;
      if (s.HeikinShinnyu.isNull() || s.Course.isNull()) return 0.0;
      return Single(At(GetShinnyuTable(s.HeikinShinnyu.value()), s.Course.value()) / 0.6930301);
    case 30:
      if (!recent) return vt::null;
      if (s.HeikinShinnyu.isNull() || s.ShinnyuShisu.isNull()) return 0.0;
      return Single(
          InterpolateTable(GetShinnyuTable(s.HeikinShinnyu.value()), ShinnyuPosition(s.ShinnyuShisu)) /
          0.6502547);
    case 31:
      if (!recent) return vt::null;
      if (s.Course.isNull()) return 0.0;
      return Single(At(avg.JyoTable, s.Course.value()) / 0.1622666);
    case 32:
      if (!recent) return vt::null;
      if (s.ShinnyuShisu.isNull()) return 0.0;
      return Single(InterpolateTable(avg.JyoTable, ShinnyuPosition(s.ShinnyuShisu)) / 0.159441);
    default: return vt::null;
  }
}

float GetFactorWeightRate(int intCode, int intCount) {
  if (intCount < 0) return 0;
  switch (intCode) {
    case 17:
    case 18:
    case 19:
    case 20: return kWeightRates[intCode - 17][std::min(intCount, 10)];
    case 21:
    case 22: return kTenjiWeightRates[std::min(intCount, 4)];
    default: return 0;
  }
}

namespace {

// Weight rate of a meeting factor by the count behind it; 1 for the others
// or when the weights are not adjusted.
float AdjustRate(const YosoSenshu& s, const GradeAverage& avg, int code) {
  if (avg.AdjustWeight != 1) return 1;
  switch (code) {
    case 17:
    case 18: return GetFactorWeightRate(code, s.KonsetuShusso);
    case 19:
    case 20: return GetFactorWeightRate(code, s.KonsetuSKaisu);
    case 21:
    case 22: return GetFactorWeightRate(code, s.KonsetuTenjiKaisu);
    default: return 1;
  }
}

}  // namespace

void AddFieldMissing(FactorMask& mask, const YosoSenshuArray& senshu, const GradeAverage& avg,
                     const YosoTheory& theory) {
  for (const TheoryFactor& f : theory.Factor) {
    if (f.Code == 0) break;
    int starters = 0, valued = 0;
    for (const YosoSenshu& s : senshu) {
      if (s.Ketsujo) continue;
      ++starters;
      if (!GetFactorValue(s, avg, f.Code).isNull()) ++valued;
    }
    if (starters > 0 && 2 * valued <= starters) mask[static_cast<size_t>(f.Code)] = true;
  }
}

float GetTheoryScore(const YosoSenshu& s, const GradeAverage& avg, const YosoTheory& t, float invalid,
                     bool& excluded, const FactorMask& fieldMissing) {
  float d = 0;   // data factors
  float c = 0;   // course factors
  float wd = 0;  // weight of the data factors after the adjustment
  float z = 0;   // weight of the missing factors
  for (const TheoryFactor& f : t.Factor) {
    if (f.Code == 0) break;
    const float r = AdjustRate(s, avg, f.Code);
    const bool data = IsDataFactor(f.Code);
    if (data) wd += r * f.Ratio;
    const NullDouble v = GetFactorValue(s, avg, f.Code);
    if (v.isNull()) {
      if (!fieldMissing[static_cast<size_t>(f.Code)]) z += f.Ratio;
    } else if (data) {
      d = static_cast<float>(d + static_cast<double>(r) * v.value() * f.Ratio);
    } else {
      c = static_cast<float>(c + v.value() * f.Ratio);
    }
  }
  // The data factors keep the theory's data share whatever the adjustment
  // did to their weights; a missing one counts as 0.
  if (wd != 0) c += t.DataRatio / wd * d;
  excluded = z >= invalid;
  return c;
}

float InterpolateTable(const SingleTable& table, float position) {
  if (position <= 1) return table[0];
  if (position >= 6) return table[5];
  const int b = static_cast<int>(position);  // whole part, position > 1
  const float lower = table[static_cast<size_t>(b - 1)];
  const float d = table[static_cast<size_t>(b)] - lower;
  const float offset = lower - d * static_cast<float>(b);
  return d * position + offset;
}

int GetDataPeriod(double datDate) { return GetDataPeriod(datDate, basData::intUseData); }

int GetDataPeriod(double datDate, int intUseData) {
  switch (intUseData) {
    case 1:
      if (datDate < kDate20060301) return 1;
      if (datDate < kDate20090401) return 2;
      return 3;
    case 2: return 3;
    case 3: return 2;
    case 4: return 1;
    default: return 0;
  }
}

void RankYosoShisu(YosoSenshuArray& senshu) {
  for (size_t i = 0; i < senshu.size(); ++i) {
    const NullDouble& mine = senshu[i].YosoShisu;
    if (mine.isNull()) {
      senshu[i].YosoJuni = vt::null;
      continue;
    }
    int rank = 1;
    for (size_t j = 0; j < senshu.size(); ++j) {
      if (j == i) continue;
      // Comparisons with a null index are false.
      if (senshu[j].YosoShisu > mine || (j < i && senshu[j].YosoShisu == mine)) ++rank;
    }
    senshu[i].YosoJuni = rank;
  }
}

double LimitShisu(double value) { return std::clamp(basFunction::RoundOff(value), 1.0, 100.0); }

SingleTable GetTeibanTable() { return kTeibanTable; }

SingleTable GetCourseTable(double datDate) { return GetCourseTable(datDate, basData::intUseData); }

SingleTable GetCourseTable(double datDate, int intUseData) {
  const int period = GetDataPeriod(datDate, intUseData);
  if (period == 0) return SingleTable{};
  return kCourseTable[period - 1];
}

SingleTable GetJyoTable(double datDate, int intJyo) { return GetJyoTable(datDate, intJyo, basData::intUseData); }

SingleTable GetJyoTable(double datDate, int intJyo, int intUseData) {
  const int period = GetDataPeriod(datDate, intUseData);
  if (period == 0 || intJyo < 1 || intJyo > 24) return SingleTable{};
  const float* row = kJyoTable[period - 1][intJyo - 1];
  return SingleTable{row[0], row[1], row[2], row[3], row[4], row[5]};
}

SingleTable GetShinnyuTable(int intHeikinShinnyu) {
  if (intHeikinShinnyu > 600) return SingleTable{};
  if (intHeikinShinnyu <= 124) return kShinnyuTable[0];
  return kShinnyuTable[std::min((intHeikinShinnyu - 100) / 25, 19)];
}

}  // namespace basYosoCommon
