/*
 * Picks a weighted theory for a race, turns each boat's score under it into an index and a rank,
 * and lists the tickets those ranks call for. MakeUserTheory loads the weight table into the
 * shared basData::UserTheoryList. SelectUserTheory yields a 1-based position, which CalcYosoUser
 * looks up in the UserTheoryList of the settings it is given. The ticket builders match rank
 * patterns, so they need the ranks that CalcYosoUser leaves in the boats' records.
 */
#include "prediction/basYosoUser.h"

#include <iterator>

#include "platform/dayserial.h"
#include "platform/vbconvert.h"
#include "prediction/YosoFunakenBuild.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoFactors.h"

namespace basYosoUser {

namespace {

using basYosoCommon::kNotInTheory;

struct BuiltinTheory {
  const char16_t* name;
  // In every row the entries other than kNotInTheory add up to 1000, so 175 in the first row is
  // 17.5 % of that theory's weight. Theories are found by position, so reordering the rows would
  // change which one a position in intUseTheory means.
  std::array<int, 12> weights;
};

// Ａ, Ｂ and Ｃ are the grade groups ＳＧ/ＧⅠ/ＧⅡ, ＧⅢ and 一般戦.
constexpr BuiltinTheory kTheories[kBuiltinTheoryCount] = {
    {u"現行ルール（Ａ）", {175, 85, kNotInTheory, 61, 93, 34, 67, 66, 45, 171, 163, 40}},
    {u"現行ルール（Ｂ）", {238, 113, 16, 52, 92, 28, 71, 53, 45, 62, 185, 45}},
    {u"現行ルール（Ｃ）", {264, 87, 45, 53, 100, 29, 65, 66, 39, 45, 166, 41}},
    {u"ＳＤルール（Ａ）", {166, 81, kNotInTheory, 58, 88, 32, 63, 63, 43, 250, 125, 31}},
    {u"ＳＤルール（Ｂ）", {242, 115, 16, 53, 93, 28, 72, 54, 46, 98, 147, 36}},
    {u"ＳＤルール（Ｃ）", {278, 82, 34, 53, 94, 37, 71, 66, 34, 46, 165, 40}},
    {u"Ｓ展初期（Ａ）", {181, 88, kNotInTheory, 63, 96, 35, 69, 68, 46, 150, 164, 40}},
    {u"Ｓ展初期（Ｂ）", {242, 116, 16, 53, 93, 28, 72, 54, 46, 36, 196, 48}},
    {u"Ｓ展初期（Ｃ）", {260, 86, 33, 56, 103, 31, 65, 62, 59, 41, 164, 40}},
    {u"Ｓ展実施以前（Ａ）", {195, 95, kNotInTheory, 68, 103, 38, 74, 73, 50, 113, 153, 38}},
    {u"Ｓ展実施以前（Ｂ）", {253, 121, 17, 55, 98, 29, 76, 57, 48, 94, 122, 30}},
    {u"Ｓ展実施以前（Ｃ）", {272, 79, 36, 56, 111, 37, 73, 71, 59, 38, 135, 33}},
    {u"江戸川競艇場", {260, 72, kNotInTheory, 47, 120, 22, 87, 27, 56, 141, 135, 33}},
    {u"進入固定レース", {215, 138, 55, 59, 96, kNotInTheory, 60, 59, 56, kNotInTheory, 211, 51}},
};

}  // namespace

void MakeUserTheory() {
  basYosoCommon::TheoryList& list = basData::UserTheoryList;
  // Clearing also drops the theories a user registered, so those have to be added again after this
  // call.
  list.clear();
  list.reserve(std::size(kTheories));
  for (const BuiltinTheory& t : kTheories) {
    list.push_back(basYosoCommon::MakeBuiltinTheory(t.name, t.weights, 0));
  }
  basData::intBuiltinTheoryCount = kBuiltinTheoryCount;
}

namespace {

// The days the start-exhibition rules changed.
const double kDate20030801 = vt::ToSerial(2003, 8, 1);
const double kDate20040428 = vt::ToSerial(2004, 4, 28);

// One entry of a 1-based table of `size` entries; raises index out of range
// outside it.
size_t Slot(int position, int size) {
  // Checked before the cast to unsigned: position 0 would otherwise become the largest size_t and
  // index far outside the table.
  if (position < 1 || position > size) vt::RaiseSubscript();
  return static_cast<size_t>(position - 1);
}

using basYosoCommon::NullDouble;

// The user method gives the candidates no probability.
struct NoRates {
  static NullDouble Nirentan(int, int) { return 0.0; }
  static NullDouble Nirenfuku(int, int) { return 0.0; }
  static NullDouble Kakurenfuku(int, int) { return 0.0; }
  static NullDouble Sanrentan(int, int, int) { return 0.0; }
  static NullDouble Sanrenfuku(int, int, int) { return 0.0; }
};

// Candidates is the class template of one ticket kind. ByPattern gets the output array as well as
// the patterns, and NoRates takes the place of a probability source.
template <template <class> class Candidates>
void BuildByPattern(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, qint16 intHatubai,
                    const basData::RankPatterns& patterns) {
  yosofunaken::Fill<Candidates<NoRates>>(funaken, senshu, NoRates{}, intHatubai,
                                         yosofunaken::ByPattern{funaken, patterns});
}

}  // namespace

int GetRulePeriod(const vt::Variant& varSTenjiRule, double datDate) {
  // A null rule equals none of 1, 2 and 3, so it ends in the raise at the bottom like an unknown
  // number.
  const vt::Nullable<int> rule = varSTenjiRule.toNullableInt();
  // The day of the change belongs to the new period: rule 1 on 2004-04-27 gives 1, on 2004-04-28
  // it gives 4.
  if (rule == 1) return datDate >= kDate20040428 ? kRuleCurrent : kRuleBeforeSTenji;
  if (rule == 2) return datDate < kDate20030801 ? kRuleNoSTenjiData : kRuleSD;
  if (rule == 3) return kRuleCurrent;
  vt::RaiseSubscript();
}

qint16 SelectUserTheory(const basYosoCommon::YosoRows& rsKaisaiRace, const prediction::ScoringSettings& settings) {
  // A manual choice returns before the race's row is read, so null fields do not matter then.
  // intTheory 2 gives position 1 and 15 gives 14, the last built-in theory; the range is left to
  // TheoryAt.
  if (settings.intTheory != 1) return static_cast<qint16>(settings.intTheory - 1);
  const int rule = GetRulePeriod(rsKaisaiRace.Value(QStringLiteral("S展示ルール")),
                                 vt::CDate(rsKaisaiRace.Value(QStringLiteral("日付"))));
  const int grade = vt::CInt(rsKaisaiRace.Value(QStringLiteral("Rグレードコード")));
  const int jyo = vt::CInt(rsKaisaiRace.Value(QStringLiteral("場コード")));
  const basData::UseTheoryTable& table = settings.intUseTheory;
  // Periods, grades and venues count from 1: period 4, grade 2 and venue 24 read table[3][1][23].
  return table[Slot(rule, 4)][Slot(grade, 5)][Slot(jyo, 24)];
}

void CalcYosoUser(YosoSenshuArray& senshu, const basYosoCommon::RaceFacts& facts, qint16 intSelectTheory,
                  const prediction::ScoringSettings& settings) {
  const basYosoCommon::YosoTheory& theory = basYosoCommon::TheoryAt(settings.UserTheoryList, intSelectTheory);
  basYosoCommon::GradeAverage avg;
  basYosoCommon::SetGradeAverage(avg, facts, settings);
  const float invalid = static_cast<float>(settings.intInvalidPercent) / 100.0f;
  // Filled from the whole field before any boat is scored, so that the scoring loop passes a
  // finished mask for every boat.
  basYosoCommon::FactorMask fieldMissing{};
  basYosoCommon::AddFieldMissing(fieldMissing, senshu, avg, theory);

  // Raw indices: 20 x the score.
  float sum = 0;
  int n = 0;
  for (basYosoCommon::YosoSenshu& s : senshu) {
    // Nulled before the skips, so an absent or excluded boat cannot keep an index from an earlier
    // run. The second loop also takes null to mean "not scored".
    s.YosoShisu = vt::null;
    if (s.Ketsujo) continue;
    bool excluded = false;
    const float score = basYosoCommon::GetTheoryScore(s, avg, theory, invalid, excluded, fieldMissing);
    if (excluded) continue;
    const float raw = score * 20.0f;
    s.YosoShisu = static_cast<double>(raw);
    sum += raw;
    ++n;
  }

  // Ranks on the raw values, then the indices centred on 50.
  basYosoCommon::RankYosoShisu(senshu);
  // Raw values 70, 60 and 50 have the mean 60, so the shift is 10 and they become 60, 50 and 40.
  // With no scored boat the shift is 0, which avoids a division by zero.
  const float shift = n > 0 ? sum / static_cast<float>(n) - 50.0f : 0.0f;
  for (basYosoCommon::YosoSenshu& s : senshu) {
    if (!s.YosoShisu.isNull()) {
      const float centred = static_cast<float>(s.YosoShisu.value()) - shift;
      s.YosoShisu = basYosoCommon::LimitShisu(static_cast<double>(centred));
    }
    // Cleared for every boat, so that no probability from another calculation stays beside these
    // indices.
    s.Kakuritsu1 = vt::null;
    s.Kakuritsu2 = vt::null;
    s.Kakuritsu3 = vt::null;
    s.Rentai2 = vt::null;
    s.Rentai3 = vt::null;
  }
}

// In this builder and the four below, the number given to Patterns and the template argument must
// name the same ticket kind; they run from 1 to 5 in the order of the functions.
void YosoNirentan(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, qint16 intHatubai,
                  const prediction::TicketRules& rules) {
  BuildByPattern<yosofunaken::Nirentan>(funaken, senshu, intHatubai, rules.Patterns(1));
}
void YosoNirenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, qint16 intHatubai,
                  const prediction::TicketRules& rules) {
  BuildByPattern<yosofunaken::Nirenfuku>(funaken, senshu, intHatubai, rules.Patterns(2));
}
void YosoKakurenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, qint16 intHatubai,
                  const prediction::TicketRules& rules) {
  BuildByPattern<yosofunaken::Kakurenfuku>(funaken, senshu, intHatubai, rules.Patterns(3));
}
void YosoSanrentan(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, qint16 intHatubai,
                  const prediction::TicketRules& rules) {
  BuildByPattern<yosofunaken::Sanrentan>(funaken, senshu, intHatubai, rules.Patterns(4));
}
void YosoSanrenfuku(YosoFunakenArray& funaken, const YosoSenshuArray& senshu, qint16 intHatubai,
                  const prediction::TicketRules& rules) {
  BuildByPattern<yosofunaken::Sanrenfuku>(funaken, senshu, intHatubai, rules.Patterns(5));
}

}  // namespace basYosoUser
