#pragma once
// frmMarker: "マーク出走", the entries of one race day whose racer, or whose
// motor or boat in its current use period, carries a mark, with the number
// of marked racers (motors, boats) running (出場) and of their entries
// (出走). Three views and three orders; a racer's name opens the racer data,
// a motor or boat number its data window over the use period up to the day,
// a race number or name the results when the race has them, else the race
// card. Re-read on every racer mark change, and on a motor or boat mark
// change in the motor and boat views. Opened by the meeting list's
// "マーク出走".

#include <vector>

#include "common/childform.h"
#include "marks/markerdata.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace vt {
class FlexGrid;
}

class frmMarker : public ChildForm {
  Q_OBJECT

 public:
  // Shows the window for the day; the list is read again only for another
  // day. A failed reading is reported and closes the window.
  static void ShowForm(double datDate);

  void SaveFile(const QString& strFileName, int intSaveType) override;
  void UpdateMarkRacer() override;
  void UpdateMarkMB() override;

  double MarkerDate() const { return datMarkerDate_; }
  const std::vector<markerdata::MarkerEntry>& MarkerEntryList() const { return MarkerEntryList_; }

 private:
  frmMarker();
  // Reads the list again; false (reported, the window closed) on failure.
  bool RefreshMarker();
  void SetMarkerCount();
  void InitCountGrid();
  void grdMarker_MouseMove();
  void grdMarker_Click();
  void resizeEvent(QResizeEvent* event) override;

  double datMarkerDate_ = 0;
  int intViewMode_ = 1;
  int intSortMode_ = 1;
  std::vector<markerdata::MarkerEntry> MarkerEntryList_;

  QPushButton* cmdSelect_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QLabel* lblDate_ = nullptr;
  vt::FlexGrid* grdCount_ = nullptr;
  QComboBox* cboViewMode_ = nullptr;
  QComboBox* cboSort_ = nullptr;
  vt::FlexGrid* grdMarker_ = nullptr;
};
