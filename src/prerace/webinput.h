#pragma once
// The web input of the pre-race dialog: the race's own pre-race page and,
// for every racer who raced earlier that day at the venue, that race's
// result and pre-race pages, read from the official site through the page
// cache into the dialog's grid and records.

class frmInput;

namespace prerace {

// Runs the web input on the dialog (its "ネット入力"); raises what ends it.
void RunWebInput(frmInput& dlg);
// Makes RunWebInput the dialog's web input.
void InstallWebInput();

}  // namespace prerace
