/*
 * Sorts the boats' records into slots by predicted rank, then lays out those slots, the gaps
 * between them and the bet probabilities in the fixed order the conditions are numbered by.
 */
#include "prediction/jokenyoso.h"

namespace basYosoCommon {

JokenYosoValues GetJokenYosoValues(const YosoSenshuArray& senshu,
                                   const std::array<NullDouble, 5>& raceKakuritsu) {
  std::array<NullDouble, 6> shisu;
  std::array<NullDouble, 6> teiban;
  std::array<NullDouble, 6> course;
  shisu.fill(vt::null);
  teiban.fill(vt::null);
  course.fill(vt::null);
  int intYosoKazu = 0;
  for (const YosoSenshu& s : senshu) {
    // Counted before the rank check, so a boat with an index but no usable rank still counts.
    if (!s.YosoShisu.isNull()) ++intYosoKazu;
    const int rank = s.YosoJuni.isNull() ? 0 : s.YosoJuni.value();
    if (rank < 1 || rank > 6) continue;
    const auto r = static_cast<size_t>(rank - 1);
    // When two boats share a rank the later one overwrites the earlier: ranks 1, 1, 3 leave
    // shisu[1] null.
    shisu[r] = s.YosoShisu;
    teiban[r] = s.Teiban;
    course[r] = s.Course.isNull() ? NullDouble(vt::null) : NullDouble(s.Course.value());
  }

  JokenYosoValues v;
  for (size_t r = 0; r < 6; ++r) v[r] = shisu[r];
  v[6] = shisu[0] - shisu[1];
  v[7] = shisu[1] - shisu[2];
  v[8] = teiban[0];
  v[9] = course[0];
  v[10] = intYosoKazu;
  // ３連単, ３連複, ２連単, ２連複, 拡連複 (RenshoCode 4, 5, 1, 2, 3).
  v[11] = raceKakuritsu[3];
  v[12] = raceKakuritsu[4];
  v[13] = raceKakuritsu[0];
  v[14] = raceKakuritsu[1];
  v[15] = raceKakuritsu[2];
  return v;
}

}  // namespace basYosoCommon
