// The pairwise course-taking model: the fitted formulas and their
// coefficient tables.
#include <algorithm>

#include "prediction/basYosoCourse.h"

namespace basYosoCourse {

namespace {

using Extended = long double;

// General model: inner value, constant, outer value, inner ability, outer
// ability.
struct GeneralRow {
  int pair;
  float ki, k0, kj, ci, cj;
};
constexpr GeneralRow kGeneral[] = {
    {12, -0.002525349f, 0.6470915f, 0.002284558f, 0.01043237f, -0.007800946f},
    {13, -0.002662604f, 0.4500537f, 0.002698991f, 0.009590764f, -0.007722892f},
    {14, -0.002531401f, 0.2626744f, 0.002608814f, 0.01157188f, -0.008327045f},
    {15, -0.002471502f, 0.3915982f, 0.002365424f, 0.01105721f, -0.01038526f},
    {16, -0.002344787f, 0.3318639f, 0.002189846f, 0.0100896f, -0.008335974f},
    {23, -0.003196255f, 0.665823f, 0.003007601f, 0.009258177f, -0.007967691f},
    {24, -0.003186288f, 0.5171003f, 0.003169618f, 0.009649046f, -0.009621011f},
    {25, -0.002905911f, 0.5225148f, 0.002764509f, 0.009461938f, -0.0102471f},
    {26, -0.002809096f, 0.4927405f, 0.002561755f, 0.009960494f, -0.01052915f},
    {34, -0.003566279f, 0.7166698f, 0.003149074f, 0.01094176f, -0.009431818f},
    {35, -0.003392613f, 0.6569151f, 0.002958709f, 0.01099175f, -0.0105224f},
    {36, -0.003083373f, 0.6193445f, 0.002614656f, 0.01183794f, -0.01149643f},
    {45, -0.003633545f, 0.7710634f, 0.003030172f, 0.01436844f, -0.01209676f},
    {46, -0.003410101f, 0.737021f, 0.002758165f, 0.0146246f, -0.01311303f},
    {56, -0.003467691f, 0.6806886f, 0.002945403f, 0.01852166f, -0.01475895f},
};

// Venue 3: square term, linear term, constant, cap of d.
struct Jyo3Row {
  int pair;
  float q, l, c;
  qint16 cap;
};
constexpr Jyo3Row kJyo3[] = {
    {12, -6.646352e-07f, 9.778138e-05f, 0.9960344f, 74},
    {13, -6.353302e-07f, 0.0001793219f, 0.9874543f, 128},
    {14, -8.580542e-07f, 0.0003139112f, 0.9741776f, 124},
    {15, -7.791951e-07f, 0.0003562611f, 0.9624857f, 164},
    {16, -6.468248e-07f, 0.000400409f, 0.9359763f, 310},
    {23, -1.261297e-06f, 0.0001312182f, 0.9966869f, 43},
    {24, -9.96093e-07f, 0.0002443232f, 0.9850481f, 117},
    {25, -9.954719e-07f, 0.0003060579f, 0.9755129f, 154},
    {26, -7.104567e-07f, 0.0003611962f, 0.9523273f, 254},
    {34, -1.261428e-06f, 0.0001810013f, 0.9925723f, 72},
    {35, -1.412306e-06f, 0.0002546186f, 0.9872867f, 90},
    {36, -1.584954e-06f, 0.0004484322f, 0.9666525f, 141},
    {45, -1.61423e-06f, 0.0002060061f, 0.9910742f, 64},
    {46, -1.489347e-06f, 0.0003073873f, 0.9788663f, 103},
    {56, -1.781718e-06f, 0.0002709846f, 0.9847068f, 76},
};

// Start-exhibition models: per coefficient set and pair, the coefficients
// of the inner value x, the constant and the outer value y, for a crossed
// pair and for one that is not crossed.
struct Linear {
  float x, c, y;
};
struct STenjiRow {
  int set;
  int pair;
  Linear crossed;
  Linear notCrossed;
};

// The rows of the sets whose fit is not known take the start-exhibition
// order as it stands: p = 1 whatever the averages (the inner boat keeps
// its place), the same estimate the model makes at venue 3, where the start
// exhibition decides the courses unchanged. Fitted rows correct the order
// where the fit is known.
constexpr Linear kHolds = {0, 1, 0};
constexpr STenjiRow Holds(int set, int pair) { return {set, pair, kHolds, kHolds}; }

constexpr STenjiRow kSTenji[] = {
    // Set 0: the start-exhibition order model, and the grouped model with
    // a group 1 of another size than 3..6.
    {0, 12, {-0.003623692f, 0.4873381f, 0.003470315f}, {-0.0004285403f, 0.9206162f, 0.0006059058f}},
    Holds(0, 13),
    Holds(0, 14),
    Holds(0, 15),
    {0, 16, {-0.0003723262f, 0.8856027f, 0.0005333178f}, {-9.25823e-05f, 1.021386f, 2.235952e-05f}},
    Holds(0, 23),
    Holds(0, 24),
    Holds(0, 25),
    Holds(0, 26),
    Holds(0, 34),
    Holds(0, 35),
    Holds(0, 36),
    Holds(0, 45),
    Holds(0, 46),
    {0, 56, {-0.0008909208f, 0.06894773f, 0.002384678f}, {-0.0007440803f, 0.852619f, 0.000950245f}},
    // Set 3: group 1 of three boats.
    {3, 12, {-0.003270086f, 0.5717116f, 0.002969276f}, {-0.0003483924f, 0.9488837f, 0.0004580326f}},
    Holds(3, 13),
    Holds(3, 23),
    Holds(3, 45),
    {3, 46, {0.0002714598f, 0.47079f, 0.0005970511f}, {0, 1, 0}},
    {3, 56, {0.0007184614f, 0.005412022f, 0.0009625423f}, {-0.0004321003f, 0.9812128f, 0.0003958786f}},
    // Set 4: group 1 of four boats.
    {4, 12, {-0.00227938f, 0.5148947f, 0.002012491f}, {-0.0004035815f, 0.89229f, 0.0006640217f}},
    Holds(4, 13),
    Holds(4, 14),
    Holds(4, 23),
    Holds(4, 24),
    Holds(4, 34),
    {4, 56, {0.0003790453f, 0.163975f, 0.0009024188f}, {-0.0002224283f, 0.952486f, 0.0002685069f}},
    // Set 5: group 1 of five boats.
    {5, 12, {-0.003848543f, 0.7184715f, 0.00287006f}, {-0.0004038585f, 0.8687482f, 0.0007245621f}},
    Holds(5, 13),
    Holds(5, 14),
    Holds(5, 15),
    Holds(5, 23),
    Holds(5, 24),
    Holds(5, 25),
    Holds(5, 34),
    Holds(5, 35),
    {5, 45, {-0.002614308f, 0.3849952f, 0.002436999f}, {-0.001135615f, 0.7123166f, 0.001619741f}},
    // Set 6: group 1 of six boats.
    {6, 12, {-0.00315167f, 1.319184f, 0.00015768f}, {-0.0004282271f, 0.9928267f, 0.0003809992f}},
    Holds(6, 13),
    Holds(6, 14),
    Holds(6, 15),
    {6, 16, {-0.0005677618f, 1.697221f, -0.001825705f}, {-0.0001186527f, 0.990553f, 0.0001293622f}},
    Holds(6, 23),
    Holds(6, 24),
    Holds(6, 25),
    Holds(6, 26),
    Holds(6, 34),
    Holds(6, 35),
    Holds(6, 36),
    Holds(6, 45),
    Holds(6, 46),
    {6, 56, {-0.001393135f, 0.5663137f, 0.0006160327f}, {-0.00114148f, 0.9141988f, 0.0009065931f}},
};

template <class Row, size_t N>
const Row* Find(const Row (&rows)[N], int pair) {
  for (const Row& r : rows) {
    if (r.pair == pair) return &r;
  }
  return nullptr;
}

float Clip(Extended p) { return static_cast<float>(std::clamp(p, Extended(0), Extended(1))); }

// An integer argument converted to Single, then widened.
Extended Arg(qint16 v) { return static_cast<Extended>(static_cast<float>(v)); }

}  // namespace

float GetShinnyuRate(int intPair, qint16 intInner, qint16 intOuter, qint16 intInnerAbility,
                     qint16 intOuterAbility) {
  const GeneralRow* r = Find(kGeneral, intPair);
  if (r == nullptr) return 0;
  const Extended p = Extended(r->ki) * Arg(intInner) + Extended(r->k0) + Extended(r->kj) * Arg(intOuter) +
                     Extended(r->ci) * Arg(intInnerAbility) + Extended(r->cj) * Arg(intOuterAbility);
  return Clip(p);
}

float GetShinnyuRateJyo3(int intPair, qint16 intInner, qint16 intOuter) {
  const Jyo3Row* r = Find(kJyo3, intPair);
  if (r == nullptr) return 0;
  const int difference = intOuter - intInner;
  if (difference < -32768 || difference > 32767)
    vt::Raise(vt::ErrOverflow, QStringLiteral("オーバーフローしました。"));
  const qint16 d = static_cast<qint16>(std::min(difference, static_cast<int>(r->cap)));
  const Extended dd = Arg(d);
  return static_cast<float>(Extended(r->q) * (dd * dd) + Extended(r->l) * dd + Extended(r->c));
}

float GetShinnyuRateSTenji(int intSet, int intPair, qint16 intInner, qint16 intOuter, bool blnCrossed) {
  for (const STenjiRow& r : kSTenji) {
    if (r.set != intSet || r.pair != intPair) continue;
    const Linear& k = blnCrossed ? r.crossed : r.notCrossed;
    return Clip(Extended(k.x) * Arg(intInner) + Extended(k.c) + Extended(k.y) * Arg(intOuter));
  }
  return 0;
}

}  // namespace basYosoCourse
