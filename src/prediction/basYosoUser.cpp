#include "prediction/basYosoUser.h"

#include <iterator>

#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"

namespace basYosoUser {

namespace {

using basYosoCommon::kNotInTheory;

struct BuiltinTheory {
  const char16_t* name;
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
  list.clear();
  list.reserve(std::size(kTheories));
  for (const BuiltinTheory& t : kTheories) {
    list.push_back(basYosoCommon::MakeBuiltinTheory(t.name, t.weights, 0));
  }
  basData::intBuiltinTheoryCount = kBuiltinTheoryCount;
}

}  // namespace basYosoUser
