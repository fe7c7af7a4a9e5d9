#pragma once
// frmRacerSenreki: the races of one racer over a period, one row per race
// with results, oldest first, the meetings set apart by a band; the racer's
// name coloured by the user's mark. A click on a race's day opens the
// entrants of that venue-day, on the race's figures its results. The
// "FileSave" command exports the grid as text or CSV.
//
// Only the racer data window opens it (its "選手戦歴" button, and while the
// main window's link option is on it makes an open history follow every
// racer it loads), through ViewOpeners::OpenRacerSenreki.

#include <QString>
#include <array>
#include <vector>

#include "common/childform.h"
#include "racer/racersenreki.h"

class QDateEdit;
class QLabel;
class QPushButton;
class QToolBar;

namespace vt {
class FlexGrid;
}

class frmRacerSenreki : public ChildForm {
  Q_OBJECT

 public:
  // Opens the window (shown when it is new; an open one stays where it is)
  // on the racer over the initial period: the racer data window's period
  // when intRacerHistory is 1, else the latest intRacerHistorySpan months.
  // A racer already shown is not loaded again. A failure is reported and
  // the window closes.
  static void ShowForm(int intSenshuID);

  void SaveFile(const QString& strFileName, int intSaveType) override;
  void UpdateMarkRacer(int intSenshuID, int intMark) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  frmRacerSenreki();
  void BuildWindow();

  void LoadSenshu(int intSenshuID);
  racersenreki::Kikan InitialKikan() const;
  void SetPickers(const racersenreki::Kikan& k);
  void ClearGrid();
  void ShowSenshu();
  void ShowSenreki();
  void ShowMark(int intMark);

  // Events.
  void cmdSenshu_Click();
  void cmdView_Click();
  void grdSenreki_MouseMove();
  void grdSenreki_Click();

  int intSenshuID_ = 0;
  int intSeibetu_ = 0;
  int intLastRow_ = -1, intLastCol_ = -1;  // the cell of the last tooltip
  std::vector<qint32> SenrekiLinkList_;    // the race of each data row

  QToolBar* rbrRebar_ = nullptr;
  QPushButton* cmdSenshu_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QLabel* lblID_ = nullptr;
  QLabel* lblName_ = nullptr;
  std::array<QDateEdit*, 2> dtpKikan_{};
  QPushButton* cmdView_ = nullptr;
  vt::FlexGrid* grdSenreki_ = nullptr;
};
