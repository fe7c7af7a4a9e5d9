// The predicted course entry of one race.
#include "prediction/basYosoCourse.h"

#include <array>
#include <cmath>

#include "common/basFunction.h"
#include "platform/vbconvert.h"

namespace basYosoCourse {

namespace {

using basYosoCommon::NullInt;
using NullSingle = vt::Nullable<float>;

constexpr int kJyoEdogawa = 3;
constexpr int kJyoGamagori = 7;
// Day serials: 2003-01-31 (the last day of the early start-group figures
// under rule 2) and 2007-08-02 (three boats in group 1 of fixed-entry
// races at venue 7).
constexpr double kDate20030131 = 37652;
constexpr double kDate20070802 = 39296;

// 10 x `value`, rounded half up, as an index.
int Index(float value) { return static_cast<int>(basFunction::RoundOff(static_cast<double>(value * 10.0f))); }

// Fixed entry: the boats that start in boat order.
void FixedEntry(ShinnyuSenshuArray& senshu) {
  int m = 0;
  for (ShinnyuSenshu& s : senshu) {
    if (s.Ketsujo) {
      s.ShinnyuShisu = vt::null;
      s.YosoCourse = vt::null;
      continue;
    }
    ++m;
    s.YosoCourse = m;
    s.ShinnyuShisu = 10 * m;
  }
}

// A boat that starts without an average entry course from its frame (a
// racer who has not started from it in the races held, as on the first days
// a database holds) takes the course of its frame, its place among the
// boats that start; the boats the model ranked take the other courses in
// their order.
void PlaceUnknownFrames(ShinnyuSenshuArray& senshu) {
  bool taken[8] = {};
  bool placed[6] = {};
  int place = 0;
  for (size_t i = 0; i < 6; ++i) {
    ShinnyuSenshu& s = senshu[i];
    if (s.Ketsujo) continue;
    ++place;
    if (s.YosoCourse.hasValue()) continue;
    s.YosoCourse = place;
    s.ShinnyuShisu = 10 * place;
    taken[place] = placed[i] = true;
  }
  // The ranked boats (ranks 1..n, each once) in their order, into the free
  // courses from the inside.
  std::array<ShinnyuSenshu*, 7> byRank{};
  for (size_t i = 0; i < 6; ++i) {
    const int rank = senshu[i].YosoCourse.valueOr(0);
    if (!senshu[i].Ketsujo && !placed[i] && rank >= 1 && rank <= 6)
      byRank[static_cast<size_t>(rank)] = &senshu[i];
  }
  int course = 1;
  for (ShinnyuSenshu* s : byRank) {
    if (s == nullptr) continue;
    while (course < 7 && taken[course]) ++course;
    s->YosoCourse = course++;
  }
}

// The general model, from the average entry course of each boat's frame.
void GeneralModel(ShinnyuSenshuArray& senshu, const ShinnyuRace& race) {
  ShinnyuScores score;
  int frame[6] = {};
  float adjusted[6] = {};
  int n = 0;
  for (size_t i = 0; i < 6; ++i) {
    const ShinnyuSenshu& s = senshu[i];
    if (s.Ketsujo || s.WakuShinnyu.isNull()) {
      score[i] = vt::null;
      continue;
    }
    score[i] = 0.0f;
    frame[i] = ++n;
    adjusted[i] = static_cast<float>(s.WakuShinnyu.value());
    // A boat of the first frame that usually starts from the inside: its
    // overall average tells how far in it gets.
    if (n == 1 && s.WakuShinnyu <= 120 && s.HeikinShinnyu <= 300) {
      const double h = s.HeikinShinnyu.value();
      adjusted[i] = static_cast<float>(1.896495f * h - 265.8188f - 0.002025721f * (h * h) -
                                       4.005473e-07f * (h * h * h));
    }
  }
  // A value is stretched beyond the usual range of averages (a boat of the
  // first frame keeps a low one).
  auto stretched = [&](size_t i) {
    float v = adjusted[i];
    if (v < 130 && frame[i] != 1) v = 130 + 5 * (v - 130);
    if (v > 570) v = 570 + 5 * (v - 570);
    return vt::CInt(static_cast<double>(v));
  };
  auto ability = [&](size_t i) { return static_cast<qint16>(senshu[i].NoryokuShisu.valueOr(50)); };

  for (size_t i = 0; i < 6; ++i) {
    if (score[i].isNull()) continue;
    for (size_t j = i + 1; j < 6; ++j) {
      if (score[j].isNull()) continue;
      const int pair = 10 * frame[i] + frame[j];
      float p;
      if (race.Jyo == kJyoEdogawa) {
        p = GetShinnyuRateJyo3(pair, vt::CInt(static_cast<double>(adjusted[i])),
                               vt::CInt(static_cast<double>(adjusted[j])));
      } else {
        p = GetShinnyuRate(pair, stretched(i), stretched(j), ability(i), ability(j));
      }
      score[i] = score[i].value() + p;
      score[j] = score[j].value() + (1 - p);
    }
  }
  RankShinnyuScore(senshu, score, n);
  PlaceUnknownFrames(senshu);
}

// What the start-exhibition models share: the boats that start with a
// start-exhibition course, their places in its order, and the pairs of
// boats ahead of one another.
struct STenjiOrder {
  ShinnyuScores score;
  int rank[6] = {};  // 0: outside the model
  int n = 0;

  explicit STenjiOrder(const ShinnyuSenshuArray& senshu) {
    for (size_t i = 0; i < 6; ++i) {
      const ShinnyuSenshu& s = senshu[i];
      score[i] = vt::null;
      if (s.Ketsujo || s.STenjiCourse.isNull()) continue;
      score[i] = 0.0f;
      ++n;
      rank[i] = 1;
      for (const ShinnyuSenshu& o : senshu) {
        if (!o.Ketsujo && o.STenjiCourse < s.STenjiCourse) ++rank[i];
      }
    }
  }

  // The estimate that boat j, ahead of boat c in the start exhibition,
  // takes a course inside it.
  float Rate(const ShinnyuSenshuArray& senshu, const ShinnyuRace& race, int set, size_t j, size_t c) const {
    if (race.Jyo == kJyoEdogawa) return 1;
    const int pair = 10 * rank[j] + rank[c];
    // Without an average: the middle of the two places.
    const qint16 middle =
        static_cast<qint16>(basFunction::RoundOff(static_cast<double>(rank[j] + rank[c]) * 100 / 2));
    const NullInt& hj = senshu[j].HeikinShinnyu;
    const NullInt& hc = senshu[c].HeikinShinnyu;
    const qint16 x = hj.isNull() ? middle : vt::CInt(static_cast<double>(hj.value()));
    qint16 y;
    if (hc.isNull()) {
      y = rank[c] == n ? qint16(9999) : middle;
    } else if (hc > 550) {
      y = vt::CInt(550.0 + 5.0 * (hc.value() - 550));
    } else {
      y = vt::CInt(static_cast<double>(hc.value()));
    }
    // Crossed: j started from a frame outside c's and came in ahead of it.
    return GetShinnyuRateSTenji(set, pair, x, y, c < j);
  }

  // Every pair (j ahead of c) for which `together` holds.
  template <class Together>
  void Play(const ShinnyuSenshuArray& senshu, const ShinnyuRace& race, int set, Together&& together) {
    for (size_t j = 0; j < 6; ++j) {
      for (size_t c = 0; c < 6; ++c) {
        if (rank[j] == 0 || rank[j] >= rank[c] || !together(j, c)) continue;
        const float p = Rate(senshu, race, set, j, c);
        score[j] = score[j].value() + p;
        score[c] = score[c].value() + (1 - p);
      }
    }
  }

  // Absent boats get no course; boats that start without a start-exhibition
  // course follow the n boats of the model in boat order.
  void PlaceOthers(ShinnyuSenshuArray& senshu) const {
    int next = n;
    for (ShinnyuSenshu& s : senshu) {
      if (s.Ketsujo) {
        s.ShinnyuShisu = vt::null;
        s.YosoCourse = vt::null;
      } else if (s.STenjiCourse.isNull()) {
        ++next;
        s.YosoCourse = next;
        s.ShinnyuShisu = 10 * next;
      }
    }
  }
};

// Start-exhibition rule 3: the order over all boats.
void STenjiOrderModel(ShinnyuSenshuArray& senshu, const ShinnyuRace& race) {
  STenjiOrder order(senshu);
  order.Play(senshu, race, 0, [](size_t, size_t) { return true; });
  RankShinnyuScore(senshu, order.score, order.n);
  order.PlaceOthers(senshu);
}

// Start-exhibition rule 2: the order within each start group.
void STenjiGroupModel(ShinnyuSenshuArray& senshu, const ShinnyuRace& race) {
  STenjiOrder order(senshu);
  int g1 = 0;
  int g2 = 0;
  for (size_t i = 0; i < 6; ++i) {
    if (order.rank[i] == 0) continue;
    if (senshu[i].YosoIchi == 1) ++g1;
    if (senshu[i].YosoIchi == 2) ++g2;
  }
  const int set = g1 >= 3 && g1 <= 6 ? g1 : 0;
  order.Play(senshu, race, set,
             [&senshu](size_t j, size_t c) { return senshu[j].YosoIchi == senshu[c].YosoIchi; });

  for (size_t o = 0; o < 6; ++o) {
    if (order.score[o].isNull()) continue;
    ShinnyuSenshu& s = senshu[o];
    const NullInt group = s.YosoIchi;
    if (!(group == 1 || group == 2)) {
      s.YosoCourse = vt::null;
      s.ShinnyuShisu = vt::null;
      continue;
    }
    const float mine = order.score[o].value();
    int m = 1;
    for (size_t q = 0; q < 6; ++q) {
      if (q == o || order.score[q].isNull() || !(senshu[q].YosoIchi == group)) continue;
      const float other = order.score[q].value();
      if (other > mine || (other == mine && q < o)) ++m;
    }
    if (group == 1) {
      s.YosoCourse = m;
      s.ShinnyuShisu = Index(static_cast<float>(g1) - mine);
    } else {
      s.YosoCourse = g1 + m;
      s.ShinnyuShisu = Index((static_cast<float>(g2) - mine) + static_cast<float>(g1));
    }
  }
  order.PlaceOthers(senshu);
}

// The size of start group 1 without start-exhibition groups.
int StartGroupSize(const ShinnyuSenshuArray& senshu, const ShinnyuRace& race) {
  int k = 0;
  for (const ShinnyuSenshu& s : senshu) {
    if (!s.YosoCourse.isNull()) ++k;
  }
  const int kk = 100 * k;
  // The outermost boat (course k), the second (k - 1) and the third (k - 2):
  // boat number, frame average (or 100 x course) and overall average (or
  // 350).
  int p[3] = {};
  int a[3] = {};
  int b[3] = {};
  for (int t = 0; t < 3; ++t) {
    for (size_t i = 0; i < 6; ++i) {
      const ShinnyuSenshu& s = senshu[i];
      // Only the boat of that course: a boat without one (absent, or no
      // frame entry) is none of them.
      if (!(s.YosoCourse == k - t)) continue;
      p[t] = static_cast<int>(i) + 1;
      a[t] = s.WakuShinnyu.isNull() ? 100 * s.YosoCourse.value() : s.WakuShinnyu.value();
      // An overall average is expected with every frame average; 350 without.
      b[t] = s.WakuShinnyu.isNull() || s.HeikinShinnyu.isNull() ? 350 : s.HeikinShinnyu.value();
      a[t] = vt::CInt(static_cast<double>(a[t]));
      b[t] = vt::CInt(static_cast<double>(b[t]));
      break;
    }
  }
  int a1 = a[0];
  const int a2 = a[1], a3 = a[2];
  const int p1 = p[0], p2 = p[1], p3 = p[2];
  const int b3 = b[2];

  if (race.Jyo == kJyoEdogawa) return 3;
  if (race.STenjiRule == 2) {
    if (race.Hizuke <= kDate20030131) {
      a1 = vt::CInt(a1 + std::nearbyint((kDate20030131 - race.Hizuke) * 0.1081428 - 0.03021305));
    }
    if (a1 < kk - 140) return k - 1;
    if (a1 < kk - 90 && p1 < p2) return k - 1;
    if (!(a3 < kk - 280 || a1 < kk - 20 || (a2 < kk - 100 && p3 >= p2))) return k - 3;
    if (!(a3 < kk - 280 || p3 >= p2 || a2 - a3 < 70 || a1 - a2 < 70)) return k - 3;
    if (a3 < kk - 280 || p3 >= p2 || a2 - a3 < 110 || a1 < kk - 90) return k - 2;
    return k - 3;
  }
  if (k <= 5) return 3;
  const bool four = (b3 < 250 || p3 >= p2 || p2 >= p1) && (a2 < a3 || b3 < 250 || p3 >= p2 || a1 < a2) &&
                    (a2 < 350 || b3 < 250 || p3 >= p2 || a1 < 450) &&
                    (a1 < 550 || b3 < 250 || (a2 < 480 && p3 >= p2));
  return four ? 4 : 3;
}

void StartGroups(ShinnyuSenshuArray& senshu, const ShinnyuRace& race) {
  int b = StartGroupSize(senshu, race);
  if (race.ShinnyuKotei) {
    b = race.Jyo == kJyoGamagori && race.Hizuke >= kDate20070802 ? 3 : 0;
  } else if (b < 3) {
    b = 3;
  }
  for (ShinnyuSenshu& s : senshu) {
    if (s.YosoCourse.isNull()) {
      s.YosoIchi = vt::null;
    } else {
      s.YosoIchi = s.YosoCourse <= b ? 1 : 2;
    }
  }
}

}  // namespace

void RankShinnyuScore(ShinnyuSenshuArray& senshu, const ShinnyuScores& score, int n) {
  for (size_t o = 0; o < 6; ++o) {
    ShinnyuSenshu& s = senshu[o];
    if (score[o].isNull()) {
      s.YosoCourse = vt::null;
      s.ShinnyuShisu = vt::null;
      continue;
    }
    const float mine = score[o].value();
    int course = 1;
    for (size_t q = 0; q < 6; ++q) {
      if (q == o || score[q].isNull()) continue;
      if (score[q].value() > mine || (score[q].value() == mine && q < o)) ++course;
    }
    s.YosoCourse = course;
    s.ShinnyuShisu = Index(static_cast<float>(n) - mine);
  }
}

void YosoCourse(ShinnyuSenshuArray& senshu, ShinnyuRace& race) {
  const bool groupsGiven = race.STenjiRule == 2 && race.STenjiInput;
  if (race.ShinnyuKotei) {
    FixedEntry(senshu);
  } else if (!race.STenjiInput) {
    GeneralModel(senshu, race);
  } else if (race.STenjiRule == 3) {
    STenjiOrderModel(senshu, race);
  } else if (race.STenjiRule == 2) {
    STenjiGroupModel(senshu, race);
  }
  if (!groupsGiven) StartGroups(senshu, race);
}

}  // namespace basYosoCourse
