#pragma once
// basYosoUser: the user prediction ("ユーザー予想"): its built-in theories,
// followed in basData::UserTheoryList by the theories the user registers.

namespace basYosoUser {

inline constexpr int kBuiltinTheoryCount = 14;

// Empties basData::UserTheoryList, fills positions 1..14 with the built-in
// theories and sets basData::intBuiltinTheoryCount to 14. The ratios are
// left to NormalizeTheory.
void MakeUserTheory();

}  // namespace basYosoUser
