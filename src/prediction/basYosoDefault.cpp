/*
 * Holds the constants of the built-in theories and grades how strong a race's field is.
 * MakeDefaultTheory turns the constant table into the shared theory list, keeping the row order.
 * GetRaceLevelValue averages the best rates among the starters, and GetRaceLevel cuts that average
 * into bands at the same limits the theory names carry, so table and thresholds have to change
 * together.
 */
#include "prediction/basYosoDefault.h"

#include <iterator>

#include "common/basFunction.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoFactors.h"

namespace basYosoDefault {

namespace {

using basYosoCommon::kNotInTheory;

struct DefaultTheory {
  const char16_t* name;
  std::array<int, 12> weights;
  int constant;
};

// Row order matters, since a theory is found by position: indicator 2 in band 3 is (2 - 1) * 7 + 3
// = 10, the tenth row.
constexpr DefaultTheory kTheories[21] = {
    {u"１着率（>= 700）", {322, 132, 60, 98, 167, 79, 175, 110, 45, 568, 294, 72}, 4},
    {u"１着率（>= 650）", {253, 218, 79, 77, 162, 69, 158, 125, 53, 565, 190, 47}, -2},
    {u"１着率（>= 600）", {183, 352, 73, 83, 187, 41, 149, 125, 88, 366, 231, 57}, 3},
    {u"１着率（>= 550）", {177, 423, 93, 78, 209, 61, 142, 150, 65, 208, 304, 75}, 15},
    {u"１着率（>= 500）", {309, 339, 121, 78, 209, 71, 161, 131, 60, 141, 328, 80}, 8},
    {u"１着率（>= 450）", {583, 90, 148, 86, 201, 76, 160, 168, 50, 86, 352, 86}, -11},
    {u"１着率（< 450）", {694, kNotInTheory, 188, 97, 260, 89, 166, 208, 125, 58, 447, 110}, -32},
    {u"２連率（>= 700）", {367, 178, 17, 92, 213, 88, 235, 118, 43, 432, 356, 87}, 7},
    {u"２連率（>= 650）", {361, 214, 56, 100, 179, 77, 189, 128, 56, 372, 307, 75}, -1},
    {u"２連率（>= 600）", {346, 269, 42, 86, 204, 48, 161, 116, 84, 274, 273, 67}, 6},
    {u"２連率（>= 550）", {395, 262, 73, 80, 215, 62, 161, 131, 62, 151, 321, 79}, 18},
    {u"２連率（>= 500）", {503, 191, 80, 78, 220, 69, 173, 118, 56, 107, 327, 80}, 10},
    {u"２連率（>= 450）", {712, kNotInTheory, 93, 90, 230, 66, 172, 152, 76, 53, 358, 88}, -9},
    {u"２連率（< 450）", {772, kNotInTheory, 113, 118, 288, 83, 177, 174, 143, 26, 443, 109}, -32},
    {u"３連率（>= 700）", {431, 220, kNotInTheory, 118, 245, 71, 262, 132, 43, 285, 380, 93}, 9},
    {u"３連率（>= 650）", {441, 225, 15, 97, 212, 84, 225, 126, 33, 230, 326, 80}, 1},
    {u"３連率（>= 600）", {530, 170, 9, 96, 204, 52, 163, 115, 83, 167, 269, 66}, 8},
    {u"３連率（>= 550）", {562, 140, 38, 92, 227, 64, 174, 120, 64, 98, 285, 70}, 21},
    {u"３連率（>= 500）", {648, 77, 34, 93, 233, 66, 179, 114, 65, 69, 290, 71}, 12},
    {u"３連率（>= 450）", {738, kNotInTheory, 34, 99, 274, 56, 177, 150, 100, 27, 329, 81}, -8},
    {u"３連率（< 450）", {814, kNotInTheory, 51, 129, 324, 70, 170, 165, 178, 1, 397, 97}, -32},
};

}  // namespace

void MakeDefaultTheory() {
  basYosoCommon::TheoryList& list = basData::SoftTheoryList;
  // Whatever the list held is dropped first, so a repeated call does not append a second set.
  list.clear();
  list.reserve(std::size(kTheories));
  for (const DefaultTheory& t : kTheories) {
    list.push_back(basYosoCommon::MakeBuiltinTheory(t.name, t.weights, t.constant));
  }
}

float GetRaceLevelValue(const basYosoCommon::YosoSenshuArray& senshu) {
  // The six best rates in descending order; an equal rate goes after the
  // one already there.
  qint16 best[6] = {0, 0, 0, 0, 0, 0};
  for (const basYosoCommon::YosoSenshu& s : senshu) {
    if (s.Ketsujo) continue;
    for (int p = 0; p < 6; ++p) {
      if (best[p] < s.Shoritsu) {  // false for a null rate
        // Shifts from the end so that no rate is overwritten before it has been copied; the sixth
        // falls off.
        for (int q = 5; q > p; --q) best[q] = best[q - 1];
        best[p] = static_cast<qint16>(s.Shoritsu.value());
        // Without this break the same boat would also fill the lower places.
        break;
      }
    }
  }
  int sum = 0;
  int count = 0;
  // Zero marks an unfilled place, so a field with fewer than five usable rates is averaged over
  // those it has.
  for (int p = 0; p < 5; ++p) {
    if (best[p] > 0) {
      sum += best[p];
      ++count;
    }
  }
  if (sum > 32767) vt::Raise(vt::ErrOverflow, QStringLiteral("オーバーフローしました。"));
  // Avoids dividing by zero; GetRaceLevel then gives band 7.
  if (count == 0) return 0;
  return static_cast<float>(basFunction::RoundOff(static_cast<double>(sum) / count));
}

qint16 GetRaceLevel(const basYosoCommon::YosoSenshuArray& senshu) {
  // The value is already rounded: rates 700, 700, 700, 700, 698 average 699.6, become 700 and give
  // band 1.
  const float level = GetRaceLevelValue(senshu);
  if (level >= 700) return 1;
  if (level >= 650) return 2;
  if (level >= 600) return 3;
  if (level >= 550) return 4;
  if (level >= 500) return 5;
  if (level >= 450) return 6;
  return 7;
}

}  // namespace basYosoDefault
