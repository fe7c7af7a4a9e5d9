#pragma once
// frmMotorBoatSenreki: the history of one motor or boat: every race it ran
// at its venue within a display period inside its use period, one grid row
// per race (mbsenreki.h), with links to the racer, the meeting's entrants
// and the race's results, the mark of the motor or boat, and text and CSV
// exports.
//
// Two kinds: frmMotorSenreki (MotorBoat 1) and frmBoatSenreki (2). The
// data window of the same kind opens it (frmMotorBoatData::ShowSenreki), and
// it follows or closes with that window.

#include <QPointer>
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

  // The data window of its kind as the history sees it, given by that
  // window (frmMotorBoatData::ShowSenreki): the window that the button
  // 「モーター情報」 (「ボート情報」) brings forward and the period in its
  // pickers. None when no data window of the kind is open.
  struct DataWindow {
    QPointer<ChildForm> form;
    double kikanFrom = 0;
    double kikanTo = 0;
  };

  // Shows the history of the motor or boat (venue, number, use start)
  // unless it shows it already: over the period of the data window `data`
  // (basData::intMBHistory 1, when there is one) or over the whole use
  // period. A failure is reported and the window closes.
  void ShowForm(qint16 intJyo, qint16 intNumber, double datChange, const DataWindow& data);
  void ShowForm(qint16 intJyo, qint16 intNumber, double datChange) {
    ShowForm(intJyo, intNumber, datChange, DataWindow{});
  }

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
  QPointer<ChildForm> dataWindow_;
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
