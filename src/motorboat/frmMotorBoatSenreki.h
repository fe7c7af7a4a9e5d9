#pragma once
// frmMotorBoatSenreki: the history of one motor or boat: every race it ran
// at its venue within a display period inside its use period, one grid row
// per race (mbsenreki.h), with links to the racer, the meeting's entrants
// and the race's results, the mark of the motor or boat, and text and CSV
// exports.
//
// Two kinds: frmMotorSenreki (MotorBoat 1) and frmBoatSenreki (2). Only the
// data window of the same kind opens it, and it follows or closes with that
// window (frmMotorBoatData).

#include <vector>

#include "common/childform.h"
#include "motorboat/mbsenreki.h"

class QDateEdit;
class QLabel;
class QPushButton;

namespace vt {
class FlexGrid;
}

class frmMotorBoatSenreki : public ChildForm {
  Q_OBJECT

 public:
  // The instance of the kind, made (loaded, not shown) on first use.
  static frmMotorBoatSenreki& GetInstance(qint16 intMotorBoat);
  // The loaded instance of the kind, null when there is none.
  static frmMotorBoatSenreki* Find(qint16 intMotorBoat);

  qint16 MotorBoat() const { return intMotorBoat_; }

  // Shows the history of the motor or boat (venue, number, use start)
  // unless it shows it already: over the period of the data window of its
  // kind (basData::intMBHistory 1, when that window is open) or over the
  // whole use period. A failure is reported and the window closes.
  void ShowForm(qint16 intJyo, qint16 intNumber, double datChange);

  // 1 the text table, 2 CSV; any other type leaves the file empty.
  void SaveFile(const QString& strFileName, int intSaveType) override;
  void UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) override;
  void UpdateMarkRacer(int intSenshuID, int intMark) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  explicit frmMotorBoatSenreki(qint16 intMotorBoat);

  int ClientWidth() const;
  void SetCaption();
  void LoadMark();
  void ShowMark(int intMark);
  void ShowSenreki();
  void ClearGrid();
  void cmdMotorBoat_Click();
  void cmdView_Click();
  void grdSenreki_MouseMove();
  void grdSenreki_Click();

  qint16 intMotorBoat_;
  qint16 intJyo_ = 0;
  qint16 intNumber_ = 0;
  double datChange_ = 0;
  std::vector<mbsenreki::SenrekiLink> udtSenreki_;
  int lngMouseRow_ = 0, lngMouseCol_ = 0;

  QWidget* picCommandBar_ = nullptr;
  QPushButton* cmdMotorBoat_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QLabel* lblMotorBoat_ = nullptr;
  QLabel* lblJyo_ = nullptr;
  QLabel* lblNumber_ = nullptr;
  QDateEdit* dtpKikan1_ = nullptr;
  QDateEdit* dtpKikan2_ = nullptr;
  QPushButton* cmdView_ = nullptr;
  vt::FlexGrid* grdSenreki_ = nullptr;
};
