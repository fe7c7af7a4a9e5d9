/*
 * Maps item numbers to the functions that build their SQL, through one constant table searched by
 * range. The entries point to functions defined with the individual analyses, and callers get
 * pointers into the table, which lives as long as the program.
 */
#include "analysis/analyzestatements.h"

#include <algorithm>

#include "analysis/analyzecross.h"
#include "analysis/analyzedata.h"
#include "analysis/analyzekumiban.h"
#include "analysis/analyzemarket.h"
#include "analysis/analyzepayout.h"
#include "analysis/analyzeshinnyu.h"

namespace analyze {

namespace {

// By item number; the ranges do not overlap and are those of the window's
// layouts (analyzedispatch.cpp).
constexpr ItemStatements kStatements[] = {
    {1, 1, {MakeCrossSQL}},
    {2, 4, {MakeDataSQL}},
    {5, 6, {MakeCrossSQL}},
    {7, 8, {MakeCrossSQL}},
    {9, 9, {MakeCrossSQL}},
    {10, 14, {MakeHaraimodoshiSQL}},
    {15, 19, {MakeKumibanTicketSQL, MakeKumibanSmallSQL, MakeKumibanHitSQL}},
    {20, 24, {MakeKumibanTicketSQL, MakeKumibanHitSQL}},
    {25, 25, {MakeDataSQL}},
    {kMarketItem, kMarketItem, {}},
    {101, 174, {MakeDataSQL}},
    {175, 176, {MakeShinnyuYosoSQL}},
};

}  // namespace

std::span<const ItemStatements> StatementTable() { return kStatements; }

const ItemStatements* FindStatements(qint16 DataNumber) {
  // Both ends of a range belong to it, so 12 finds the entry 10 to 14. The market item is found
  // too, but with no statements, so a non-null result does not promise one.
  const auto* it = std::find_if(std::begin(kStatements), std::end(kStatements), [DataNumber](const auto& s) {
    return DataNumber >= s.First && DataNumber <= s.Last;
  });
  return it == std::end(kStatements) ? nullptr : it;
}

}  // namespace analyze
