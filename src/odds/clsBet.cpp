/*
 * Opens the betting site's address under a busy cursor; an error is reported here, not passed on.
 */
#include "odds/clsBet.h"

#include "common/basMenu.h"
#include "common/basModule.h"
#include "platform/ui.h"

void clsBet::OpenBet(bool blnInput) {
  static_cast<void>(blnInput);
  try {
    vt::BusyCursor busy;
    basMenu::OpenUrl(basMenu::GetSiteAddress(basMenu::kSiteBet) + u'/');
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}
