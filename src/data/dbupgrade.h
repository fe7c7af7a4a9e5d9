#pragma once
// The data upgrade of a race database written by an earlier version of the
// program: the layout versions 2.1, 2.2 and 2.3 each added fields and
// converted data already stored. frmUpgradeDB runs it with its progress
// window; this part has no window and can be run from a test.
//
// Each step (2.1, 2.2, 2.3) runs in its own transaction and raises the
// first error of any of its statements; the version is written last, in
// one transaction with the reset of the compaction counter. An upgrade
// broken off at any point therefore leaves the old `UserVersion`, and the
// next opening runs every step above that version again: fields that exist
// are not added again, and each step's conversions give the same result
// when they run a second time (the race grades and women-only flags are
// recomputed from the meetings and entrants, the propeller codes 4 and 7
// no longer occur, the import status is split only in rows without `版`).

#include <functional>

#include "platform/dbengine.h"

namespace dbupgrade {

// The version of the current layout (2.3).
float CurrentVersion();

// The database's `UserVersion` as a Single; 0 when it has none.
float StoredVersion(const vt::Database& db);
// Whether the stored version differs from 2.3 (also when it is higher).
bool NeedsUpgrade(const vt::Database& db);

// Told before each stage of a step: stage `intStage` of `intStages`.
using ProgressFn = std::function<void(int intStage, int intStages)>;

// Runs the steps above `sngVersion` (2.1, 2.2, 2.3, in that order), then
// sets `UserVersion` to 2.3 (created as a Single when missing) and the
// `Ｔシステム設定` row "最適化レース数" to "0" (added when missing). A
// version of 2.3 or above runs no step but is still written as 2.3.
// Raises the first failure; the step it happened in is rolled back.
void Upgrade(vt::Database& db, float sngVersion, const ProgressFn& progress = {});

// Makes the indexes of the current layout (raceschema) that a table lacks,
// in one transaction; nothing is written when all exist. Indexes change no
// data and leave the version alone: every opening runs this after the data
// upgrade, so that a file written before an index was added gets it.
void AddMissingIndexes(vt::Database& db);

}  // namespace dbupgrade
