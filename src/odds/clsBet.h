#pragma once
// clsBet: the internet betting site's link. It opens the site's top page
// (the setting SiteBet, common/basMenu.h) in the default browser; the
// program logs in nowhere and sends nothing to the site. The main window
// holds one for the whole run (mdiMain::BrowserBet).

class clsBet {
 public:
  // Opens the top page; the desktop's answer is not examined. `blnInput`
  // changes nothing (the command passes false).
  void OpenBet(bool blnInput);
};
