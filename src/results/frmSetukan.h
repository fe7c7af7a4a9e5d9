#pragma once
// frmSetukan: the series window, the six entrants of the race card's race
// over the current meeting: a list of all six by race (tabs "成績" and
// "タイム") and one page per boat with its totals and history ("１号艇" ..
// "６号艇"). At most one is open (kind "frmSetukan"); the race card opens
// it, makes it follow the races it loads and closes it with itself.
//
// Without a race card the window still loads: the list then takes the
// grid's default colours and no memo icons, and the venue and the use
// periods of motors and boats come from the race itself.

#include <optional>

#include "common/childform.h"
#include "racecard/shusohyocells.h"
#include "results/setukandata.h"

class QLabel;
class QPushButton;
class QTabBar;

namespace vt {
class FlexGrid;
}

class frmSetukan : public ChildForm {
  Q_OBJECT

 public:
  static frmSetukan* Instance();
  // Loads `lngRaceID` on tab "成績" unless it is the race shown. A new
  // window, or one asked again for the race it shows (the race card's
  // button), is shown, restored when minimised and activated; an open one
  // asked for another race (following the race card) loads it without
  // coming forward. A failed load is reported and closes the window.
  static void ShowForm(qint32 lngRaceID);

  const setukan::SetukanState& State() const { return state_; }
  qint32 ShownRaceID() const override { return state_.CurrentRaceID; }
  int SelectedTab() const { return intSelectedTab_; }

  // Loads the race shown again; the tab stays.
  void ShowRefresh() override;
  // The text export (intSaveType is ignored); raises what the writer
  // raises, leaving the old file as it was.
  void SaveFile(const QString& strFileName, int intSaveType) override;
  void UpdateMarkRacer(int intSenshuID, int intMark) override;
  void UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) override;
  void UpdateMemoRacer(int intSenshuID, const QString& strMemo) override;
  void UpdateMemoMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                    const QString& strMemo) override;

 private:
  frmSetukan();

  void InitForm();
  bool LoadRace();
  void SelectTab(int intTab);
  void tabSetukan_Click(int index);
  void ShowTeiban();
  // The boat whose motor (lngMBCode 1) or boat cell a notice is for, 0 none.
  int MBNoticeBoat(qint32 lngMBCode, int intJyo, int intNumber, double datChange) const;

  std::optional<shusohyo::LinkTarget> ListLink(int row, int col) const;
  std::optional<shusohyo::LinkTarget> SenrekiLink(int row, int col) const;
  void grdList_MouseMove();
  void grdList_Click();
  void grdTeibanSenreki_MouseMove();
  void grdTeibanSenreki_Click();

  setukan::SetukanState state_;
  int intSelectedTab_ = 1;
  int tipRow_ = 0;
  int tipCol_ = 0;

  QPushButton* cmdShusohyo_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QTabBar* tabSetukan_ = nullptr;
  QWidget* fraList_ = nullptr;
  QWidget* fraTeiban_ = nullptr;
  vt::FlexGrid* grdList_ = nullptr;
  vt::FlexGrid* grdTeibanTotal_ = nullptr;
  vt::FlexGrid* grdTeibanSenreki_ = nullptr;
  QLabel* lblTeiban_ = nullptr;
  QLabel* lblName_ = nullptr;
};
