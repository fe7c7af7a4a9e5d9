// The rule of the payouts (data/payoutrule.h) on a table of finishes: each
// case one kind's payouts against a finish, agreeing or not. The rule itself
// was found on, and is checked against, nine real months of results
// (tests/pubdata/real/payoutrule_real_test.cpp).
#include "data/payoutrule.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Qt::StringLiterals;

// A finish written boat by boat: '1'..'6' the boat's place, '-' it started
// and took none, 'R' its tickets refunded (F, L, 欠).
payoutrule::Finish FinishOf(const char* boats) {
  payoutrule::Finish f;
  for (size_t b = 0; b < 6; ++b) {
    const char c = boats[b];
    if (c >= '1' && c <= '6') f.place[b] = c - '0';
    f.refunded[b] = c == 'R';
  }
  return f;
}

struct KindCase {
  const char* name;
  const char* finish;
  int shoshiki;  // 1 単勝, 2 複勝, 21 2連単, 22 2連複, 23 拡連複, 31 3連単, 32 3連複
  int hatubai;   // 1 paid, 2 不成立, 3 特払い
  std::vector<int> rows;
  bool agrees;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }
class PayoutRule : public testing::TestWithParam<KindCase> {};

TEST_P(PayoutRule, AKindAgreesWithTheFinishOrNot) {
  const KindCase& c = GetParam();
  const QString why =
      payoutrule::CheckKind(FinishOf(c.finish), *odds::FindBetKindOfShoshiki(c.shoshiki), c.hatubai, c.rows);
  if (c.agrees) {
    EXPECT_EQ(why, QString());
  } else {
    EXPECT_NE(why, QString());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Finishes, PayoutRule,
    testing::Values(
        // A plain finish: boat 3 first, 1 second, 5 third.
        KindCase{"plain 単勝", "241536", 1, 1, {3}, true},
        KindCase{"plain 複勝", "241536", 2, 1, {3, 1}, true},
        KindCase{"plain 2連単", "241536", 21, 1, {31}, true},
        KindCase{"plain 2連複", "241536", 22, 1, {13}, true},
        KindCase{"plain 拡連複", "241536", 23, 1, {13, 35, 15}, true},
        KindCase{"plain 3連単", "241536", 31, 1, {315}, true},
        KindCase{"plain 3連複", "241536", 32, 1, {135}, true},
        // A dead heat for 1st (boats 1 and 2), boat 3 third.
        KindCase{"dead heat 1st: 単勝 both", "113456", 1, 1, {1, 2}, true},
        KindCase{"dead heat 1st: 単勝 one left out", "113456", 1, 1, {1}, false},
        KindCase{"dead heat 1st: 2連単 both orders", "113456", 21, 1, {12, 21}, true},
        KindCase{"dead heat 1st: 2連単 one order", "113456", 21, 1, {12}, false},
        KindCase{"dead heat 1st: 2連単 the third added", "113456", 21, 1, {12, 21, 13}, false},
        KindCase{"dead heat 1st: 3連単", "113456", 31, 1, {123, 213}, true},
        KindCase{"dead heat 1st: 複勝 the two", "113456", 2, 1, {1, 2}, true},
        KindCase{"dead heat 1st: 複勝 the third added", "113456", 2, 1, {1, 2, 3}, false},
        // A dead heat for 2nd (boats 2 and 3).
        KindCase{"dead heat 2nd: 2連単", "122456", 21, 1, {12, 13}, true},
        KindCase{"dead heat 2nd: 2連複", "122456", 22, 1, {12, 13}, true},
        KindCase{"dead heat 2nd: 2連複 one left out", "122456", 22, 1, {13}, false},
        KindCase{"dead heat 2nd: 3連単", "122456", 31, 1, {123, 132}, true},
        KindCase{"dead heat 2nd: 3連単 one left out", "122456", 31, 1, {132}, false},
        KindCase{"dead heat 2nd: 3連複 one set", "122456", 32, 1, {123}, true},
        KindCase{"dead heat 2nd: 複勝 three boats", "122456", 2, 1, {1, 2, 3}, true},
        KindCase{"dead heat 2nd: 単勝", "122456", 1, 1, {1}, true},
        // A dead heat for 3rd (boats 3 and 4): 拡連複 pays no pair of the two.
        KindCase{"dead heat 3rd: 3連単", "123356", 31, 1, {123, 124}, true},
        KindCase{"dead heat 3rd: 3連複", "123356", 32, 1, {123, 124}, true},
        KindCase{"dead heat 3rd: 3連複 one left out", "123356", 32, 1, {124}, false},
        KindCase{"dead heat 3rd: 拡連複 five pairs", "123356", 23, 1, {12, 13, 14, 23, 24}, true},
        KindCase{
            "dead heat 3rd: 拡連複 the tied pair added", "123356", 23, 1, {12, 13, 14, 23, 24, 34}, false},
        KindCase{"dead heat 3rd: 2連単", "123356", 21, 1, {12}, true},
        KindCase{"boat 2 late, boat 4 capsized: 3連単", "1R2-34", 31, 1, {135}, true},
        KindCase{"boat 2 late, boat 4 capsized: 拡連複", "1R2-34", 23, 1, {13, 15, 35}, true},
        KindCase{"boat 2 late, boat 4 capsized: 2連単 on 4", "1R2-34", 21, 1, {14}, false},
        // A boat flown: it takes no place and the others race on.
        KindCase{"boat 1 flown: 3連単", "R12345", 31, 1, {234}, true},
        KindCase{"boat 1 flown: 単勝 on it", "R12345", 1, 1, {1}, false},
        // Fewer starters: three leave 3連複 and 拡連複 no losing ticket.
        KindCase{"three starters: 3連複 不成立", "123RRR", 32, 2, {}, true},
        KindCase{"three starters: 3連複 paid", "123RRR", 32, 1, {123}, false},
        KindCase{"three starters: 拡連複 不成立", "123RRR", 23, 2, {}, true},
        KindCase{"three starters: 3連単 paid", "123RRR", 31, 1, {123}, true},
        KindCase{"three starters: 3連単 不成立", "123RRR", 31, 2, {}, false},
        KindCase{"three starters: 2連複 paid", "123RRR", 22, 1, {12}, true},
        KindCase{"three starters: 複勝 paid", "123RRR", 2, 1, {1, 2}, true},
        KindCase{"two starters: 2連単 paid", "21RRRR", 21, 1, {21}, true},
        KindCase{"two starters: 2連複 不成立", "21RRRR", 22, 2, {}, true},
        KindCase{"two starters: 複勝 不成立", "21RRRR", 2, 2, {}, true},
        KindCase{"two starters: 複勝 paid", "21RRRR", 2, 1, {1, 2}, false},
        KindCase{"two starters: 3連単 不成立", "21RRRR", 31, 2, {}, true},
        KindCase{"two starters: 単勝 paid", "21RRRR", 1, 1, {2}, true},
        KindCase{"one starter: 単勝 不成立", "1RRRRR", 1, 2, {}, true},
        KindCase{"one starter: 単勝 paid", "1RRRRR", 1, 1, {1}, false},
        // Six starters, two home: 3連単 is not established, 拡連複 pays the pair.
        KindCase{"two home: 3連単 不成立", "12----", 31, 2, {}, true},
        KindCase{"two home: 拡連複 the pair", "12----", 23, 1, {12}, true},
        KindCase{"two home: 複勝", "12----", 2, 1, {1, 2}, true},
        // Rows left out, added or moved.
        KindCase{"単勝 left out", "123456", 1, 1, {}, false},
        KindCase{"2連単 left out", "123456", 21, 1, {}, false},
        KindCase{"3連複 left out", "123456", 32, 1, {}, false},
        KindCase{"複勝 with the winner alone", "123456", 2, 1, {1}, true},
        KindCase{"複勝 with the second alone", "123456", 2, 1, {2}, true},
        KindCase{"拡連複 with two of its pairs", "123456", 23, 1, {12, 13}, true},
        KindCase{"拡連複 with none", "123456", 23, 1, {}, false},
        KindCase{"単勝 paid on the second", "123456", 1, 1, {2}, false},
        KindCase{"単勝 on both", "123456", 1, 1, {1, 2}, false},
        KindCase{"2連単 turned round", "123456", 21, 1, {21}, false},
        KindCase{"3連単 on the third", "123456", 31, 1, {124}, false},
        KindCase{"複勝 on the third", "123456", 2, 1, {1, 3}, false},
        KindCase{"拡連複 with a fourth", "123456", 23, 1, {12, 13, 23, 14}, false},
        KindCase{"拡連複 twice a pair", "123456", 23, 1, {12, 12}, false},
        KindCase{"3連単 twice", "123456", 31, 1, {123, 123}, false},
        // 不成立 and 特払い.
        KindCase{"不成立 on an established kind", "123456", 31, 2, {}, false},
        KindCase{"特払い", "123456", 1, 3, {}, true},
        KindCase{"特払い with a row", "123456", 1, 3, {1}, false},
        KindCase{"不成立 with a row", "123RRR", 32, 2, {123}, false},
        KindCase{"特払い on a kind not established", "123RRR", 32, 3, {}, false},
        KindCase{"no sale flag", "123456", 1, 0, {1}, false},
        // Finishes no race ends with.
        KindCase{"a place left out", "12456-", 1, 1, {1}, false},
        KindCase{"a dead heat's next place kept", "112345", 21, 1, {12, 21}, false}));

// A refunded boat takes no place: a finish that gives it one pays nothing.
TEST(PayoutRule, ARefundedBoatWithAPlaceIsNoFinish) {
  payoutrule::Finish f = FinishOf("123456");
  EXPECT_EQ(payoutrule::CheckFinish(f), QString());
  f.refunded[1] = true;
  EXPECT_NE(payoutrule::CheckFinish(f), QString());
  EXPECT_NE(payoutrule::CheckKind(f, *odds::FindBetKindOfShoshiki(1), 1, {1}), QString());
  EXPECT_FALSE(payoutrule::Winners(f, *odds::FindBetKindOfShoshiki(1)).established);
}

}  // namespace
