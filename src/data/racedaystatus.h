#pragma once
// The import state of a race day as the views read it to choose their
// entrant queries: the race card and the print sheets (Ｑ出走表 or
// Ｑ確定前出走表), the prediction search (Ｑ予想集計用出走表 or
// Ｑ確定前予想集計用出走表).

#include "platform/dbengine.h"

namespace basData {

// Whether the day's complete results were imported: its row of
// Ｔ登録レース情報 holds 競走成績内容 2. A day without a row has none.
bool IsKakuteiDay(vt::Database& db, double datDate);

}  // namespace basData
