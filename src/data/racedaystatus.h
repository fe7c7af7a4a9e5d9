#pragma once
// The import status of a race day (Ｔ登録レース情報, one row per day), as the
// views read it to choose between the entrant rows of a finished day and
// those of a day still to be raced.

#include "platform/dbengine.h"

namespace basFunction {

// Whether the day's results are complete: its row of Ｔ登録レース情報 holds
// 競走成績内容 2. A day without a row, or with another value or null, is
// not complete. Raises the database's errors.
bool IsKakuteiDay(vt::Database& db, double datDate);

}  // namespace basFunction
