#pragma once
// frmMember: the racers entered in the meeting at one venue on one day: the
// day, the venue and a header of the meeting above a list of the racers with
// their national form, the motor and boat they drew with their figures, and
// their races of the day. The racer's mark colours the name, the motor's
// and boat's marks their numbers; a name opens the racer's data for the
// months before the meeting, a motor or boat its data window, a race its
// results or race card. Any column sorts the list; the "Web情報" menu opens
// the venue-day's pages; the "FileSave" command exports text or CSV.
//
// Opened by the meeting list, the motor/boat windows and the racer history
// (ViewOpeners::OpenMember); there is one.

#include <QString>
#include <vector>

#include "common/childform.h"
#include "racer/racermember.h"

class QLabel;
class QPushButton;
class QToolBar;

namespace vt {
class FlexGrid;
class PopupMenu;
}  // namespace vt

class frmMember : public ChildForm {
  Q_OBJECT

 public:
  // Shows the window (restored, focused) and, when the day or the venue
  // differs from the one shown, loads its entrants. A failure is reported
  // and the window closes.
  static void ShowForm(double datDate, int intJyo);

  void SaveFile(const QString& strFileName, int intSaveType) override;
  void UpdateMarkRacer(int intSenshuID, int intMark) override;
  void UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) override;
  // Sorts the list (order 1 ascending, any other descending); the choice
  // holds for later loads while the window is open.
  void SortGrid(int lngSortCol, int intSortOrder);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  frmMember();
  void BuildWindow();
  void InitPopupMenu();

  void LoadKaisai(double datDate, int intJyo);
  void ShowKaisai();
  void ShowMember();
  void ShowMarkMB();
  void SetPopupWeb();

  // Events.
  void cmdSelect_Click();
  void cmdWebPage_Click();
  void pmuPopupWeb_Click(int ItemNumber);
  void grdMember_MouseMove();
  void grdMember_Click();

  double datShowDate_ = 0;
  int intShowJyo_ = 0;
  std::vector<racermember::MemberSenshu> aryMember_;  // record k at index k - 1
  double datShonichi_ = 0;
  int intGrade_ = 0;
  int lngSortCol_ = 9;
  int intSortOrder_ = 2;
  double datMotorChange_ = 0;
  double datBoatChange_ = 0;

  QToolBar* rbrRebar_ = nullptr;
  QPushButton* cmdSelect_ = nullptr;
  QPushButton* cmdWebPage_ = nullptr;
  QLabel* lblDate_ = nullptr;
  QLabel* lblJyo_ = nullptr;
  vt::FlexGrid* grdKaisai_ = nullptr;
  vt::FlexGrid* grdMember_ = nullptr;
  vt::PopupMenu* pmuPopupWeb_ = nullptr;
};
