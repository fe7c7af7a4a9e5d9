#pragma once
// The shell fills the table of view openers (common/viewopeners.h): one
// entry per window kind that other windows open.

namespace basModule {

// Registers the opener of every kind whose view is built. Called when the
// main window is made; calling it again changes nothing.
void RegisterViewOpeners();

}  // namespace basModule
