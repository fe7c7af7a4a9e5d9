#pragma once
// frmSeiseki: the results window, the outcome of one race: its header and
// weather, the entrants in finishing order with the prediction's marks and
// indices, the start picture, and the payouts with the hits of the
// predicted tickets and, where the race's final odds are stored, each
// winning combination's odds and popularity. At most one is open (kind
// "frmSeiseki"); ShowForm opens it on a race.
//
// The command bar: "開催リスト" (the meeting list on this race), "↑" / "↓"
// (the previous / next race number of the venue-day, when it has results),
// "出走表" (the race card), "Web情報" (pages of the official site and the
// venue's; Esc presses it), "閉じる". A button whose window the program does
// not have (no opener in common/viewopeners.h) stays disabled, and so do
// the link cells that would open one: the racer's name, the motor and boat
// numbers, and the other race of the day (which opens this window).

#include <array>

#include "common/childform.h"
#include "results/seisekidata.h"

class QLabel;
class QPushButton;

namespace vt {
class FlexGrid;
class ImageBox;
class PictureBox;
class PopupMenu;
}  // namespace vt

class frmSeiseki : public ChildForm {
  Q_OBJECT

 public:
  // The open results window, null when none is open.
  static frmSeiseki* Instance();

  // Shows the results window (opening it when it is not open, restoring it
  // when minimised) and loads `lngRaceID` unless it is the race shown. A
  // load that fails is reported and the window closes.
  static void ShowForm(qint32 lngRaceID);

  // The race shown; 0 before the first load.
  qint32 CurrentRaceID() const { return state_.lngRaceID; }
  qint32 ShownRaceID() const override { return state_.lngRaceID; }

  // Loads the race shown again (new prediction settings or pre-race data).
  void ShowRefresh() override;
  // Writes the results as a text file, whatever the save type. Raises what
  // the writer raises (the old file stays as it was).
  void SaveFile(const QString& strFileName, int intSaveType) override;
  void UpdateMarkRacer(int intSenshuID, int intMark) override;
  void UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) override;
  void UpdateMemoRacer(int intSenshuID, const QString& strMemo) override;
  void UpdateMemoMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                    const QString& strMemo) override;

 private:
  frmSeiseki();

  void InitForm();
  void InitWebMenu();
  // Loads a race: a failure is reported and the window closes.
  void ShowRace(qint32 lngRaceID);
  void LoadRace(qint32 lngRaceID);
  void ClearForm();
  void SetCommandState(seiseki::SeisekiData& data);

  void cmdSelect_Click();
  void pmuPopupWeb_Click(int index);
  void grdSeiseki_MouseMove();
  void grdSeiseki_Click();

  seiseki::SeisekiState state_;

  QPushButton* cmdSelect_ = nullptr;
  QPushButton* cmdPrevios_ = nullptr;
  QPushButton* cmdNext_ = nullptr;
  QPushButton* cmdShusohyo_ = nullptr;
  QPushButton* cmdWebPage_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QLabel* lblDate_ = nullptr;
  QLabel* lblJyo_ = nullptr;
  QLabel* lblRNumber_ = nullptr;
  vt::FlexGrid* grdKaisai_ = nullptr;
  vt::FlexGrid* grdRace_ = nullptr;
  vt::FlexGrid* grdCondition_ = nullptr;
  vt::FlexGrid* grdSeiseki_ = nullptr;
  vt::FlexGrid* grdHaito_ = nullptr;
  vt::PictureBox* picCourse_ = nullptr;
  std::array<vt::ImageBox*, 6> imgTeiban_{};
  vt::PopupMenu* pmuPopupWeb_ = nullptr;
};
