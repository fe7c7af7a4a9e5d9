#pragma once
// The seeded randomness of the test-data generators (vendordata.h,
// publiccalendar.h): a hash of a seed and any parts, and a small generator
// from it, so that every piece of generated data is a function of the seed
// and of what it is (a racer, a meeting, a day), not of what was made
// before.

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace vtgen {

inline quint64 Mix(quint64 x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

inline quint64 Hash(quint64 seed, std::initializer_list<qint64> parts) {
  quint64 h = Mix(seed);
  for (qint64 p : parts) h = Mix(h ^ static_cast<quint64>(p));
  return h;
}

class Rng {
 public:
  explicit Rng(quint64 seed) : s_(seed) {}
  quint64 Next() { return Mix(s_ += 0x9E3779B97F4A7C15ull); }
  // lo..hi inclusive.
  int Uniform(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<quint64>(hi - lo + 1)); }
  double Real() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  bool Chance(double p) { return Real() < p; }
  template <class T>
  const T& Pick(const std::vector<T>& v) {
    return v[Next() % v.size()];
  }

 private:
  quint64 s_;
};

// v rounded to the nearest whole number within [lo, hi].
template <class T>
T Clamp(double v, double lo, double hi) {
  return static_cast<T>(std::lround(std::clamp(v, lo, hi)));
}

}  // namespace vtgen
