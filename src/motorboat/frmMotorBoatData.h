#pragma once
// frmMotorBoatData: the data window of one motor or boat of one venue in
// one use period: its kind, venue and number on the colours of the user's
// mark, the mark (popup "マーク設定") and the memo (stored with Enter, or
// when the window switches or closes), a period with its statistics (a
// total row and one row per meeting and racer, mbgrids.h), the racers' and
// meetings' links, and its text export.
//
// Two kinds: frmMotorData (MotorBoat 1) and frmBoatData (2), both may be
// open at once. A caller takes the instance of its kind and shows a motor
// or boat:
//
//   frmMotorBoatData::GetInstance(1).ShowForm(intJyo, intNumber, datChange);
//
// The history window of the same kind follows it (basData::blnChildMotorBoat)
// or closes when it switches, and closes with it.

#include <QPointer>
#include <vector>

#include "common/childform.h"
#include "motorboat/frmMotorBoatSenreki.h"
#include "motorboat/mbmarkmemo.h"
#include "motorboat/mbstatistics.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vt {
class FlexGrid;
class PopupMenu;
}  // namespace vt

class frmMotorBoatData : public ChildForm {
  Q_OBJECT

 public:
  // The instance of the kind (1 motor, 2 boat), made (loaded, not shown) on
  // first use.
  static frmMotorBoatData& GetInstance(qint16 intMotorBoat);
  // The loaded instance of the kind, null when there is none.
  static frmMotorBoatData* Find(qint16 intMotorBoat);
  // Opens the history window of the kind (frmMotorBoatSenreki) on a motor
  // or boat, with the data window of the kind when one is open (its period,
  // its button back).
  static void ShowSenreki(qint16 intMotorBoat, qint16 intJyo, qint16 intNumber, double datChange);

  qint16 MotorBoat() const { return intMotorBoat_; }

  // Brings the window forward and shows the motor or boat (venue, number,
  // use start), unless it shows it already: the period `datKikanFrom` to
  // `datKikanTo` (day serials; 0 none) as basData::intMBLink allows, else the
  // window's initial period. An unconfirmed memo edit is stored for the
  // motor or boat shown before. A failure is reported and the window closes.
  void ShowForm(qint16 intJyo, qint16 intNumber, double datChange, double datKikanFrom = 0,
                double datKikanTo = 0);

  // The text export (whatever the type).
  void SaveFile(const QString& strFileName, int intSaveType) override;
  void UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) override;
  void UpdateMarkRacer(int intSenshuID, int intMark) override;
  void UpdateMemoMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                    const QString& strMemo) override;

  // The mark popup's item `index` was picked: its mark is stored.
  void pmuPopupMark_Click(int index);

  // The period in the pickers (the history window takes it).
  double KikanFrom() const;
  double KikanTo() const;
  // What is shown; 0 before the first motor or boat.
  const mbmarkmemo::MBKey& Key() const { return key_; }
  int Mark() const { return intMark_; }

 protected:
  void Form_Unload() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  explicit frmMotorBoatData(qint16 intMotorBoat);
  // This window as its history window takes it.
  frmMotorBoatSenreki::DataWindow AsDataWindow();

  void SetCaption();
  void LoadMarkMemo();
  void ShowMark(int intMark);
  bool InitKikan(double datKikanFrom, double datKikanTo);
  void ShowShukei();
  void ClearGrid();
  void FollowSenreki();
  // Store the mark and the memo: the row, the backup file, the own display,
  // the notices. Raise after what could be done was done.
  void SaveMark();
  void SaveMemo();
  // A failure of a handler: reported, and the window closes.
  void FailAndClose();

  void cmdSelect_Click();
  void cmdSenreki_Click();
  void cmdMark_Click();
  void cmdShukei_Click();
  void txtMemo_Change();
  void grdKaisai_MouseMove();
  void grdKaisai_Click();

  qint16 intMotorBoat_;
  mbmarkmemo::MBKey key_;
  double datUseEnd_ = 0;
  int intMark_ = 0;
  QString strMemo_;         // the memo as stored
  bool blnFailed_ = false;  // a failure was reported: the window is closing
  std::vector<mbdata::KaisaiLink> kaisaiLink_;

  QWidget* picCommandBar_ = nullptr;
  QPushButton* cmdSelect_ = nullptr;
  QPushButton* cmdSenreki_ = nullptr;
  QPushButton* cmdMark_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QLabel* lblMotorBoat_ = nullptr;
  QLabel* lblJyo_ = nullptr;
  QLabel* lblNumber_ = nullptr;
  QLabel* imgMark_ = nullptr;
  QDateEdit* dtpKikan1_ = nullptr;
  QDateEdit* dtpKikan2_ = nullptr;
  QPushButton* cmdShukei_ = nullptr;
  QLineEdit* txtMemo_ = nullptr;
  vt::FlexGrid* grdMemo_ = nullptr;
  vt::FlexGrid* grdTotal_ = nullptr;
  vt::FlexGrid* grdKaisai_ = nullptr;
  vt::PopupMenu* pmuPopupMark_ = nullptr;
};
