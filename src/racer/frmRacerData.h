#pragma once
// frmRacerData: one racer at a time. The name panel coloured by the user's
// mark, the profile, the last registration and the dates of the mark and the
// memo, the class and ability index of the latest four terms, the photo, the
// memo, and the racer's statistics either aggregated over a period of days
// ("期間指定" in the period list, "集計実行") or read for one term (any other
// item of the list). The user sets the racer's mark ("マーク設定") and writes
// the memo (Enter), which are stored, backed up and announced to the other
// views; the "FileSave" command exports everything shown as text.
//
// Other views open it through ViewOpeners::OpenRacerData with a racer and,
// where they have one, a period or the first day of a term.

#include <QPointer>
#include <QString>
#include <array>

#include "common/childform.h"
#include "platform/nullable.h"
#include "racer/racerdata.h"
#include "racer/racergrids.h"
#include "racer/racershukei.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;
class QToolBar;
class QWidget;

namespace vt {
class FlexGrid;
class PopupMenu;
}  // namespace vt

class frmRacerData : public ChildForm {
  Q_OBJECT

 public:
  // Opens (or brings up) the window on the racer. A racer already shown is
  // not loaded again, whatever period comes with it. `datKikanFrom` and
  // `datKikanTo`: the caller's period, or only the first day of the
  // caller's term; a date that is not given (or the zero date) is absent.
  static void ShowForm(int intSenshuID, vt::Nullable<double> datKikanFrom = {},
                       vt::Nullable<double> datKikanTo = {});

  // The period in the pickers, first and last day: the one aggregated, or
  // the term's result window. The racer history takes it as its own.
  double KikanFrom() const;
  double KikanTo() const;

  void SaveFile(const QString& strFileName, int intSaveType) override;
  void UpdateMarkRacer(int intSenshuID, int intMark) override;
  void UpdateMemoRacer(int intSenshuID, const QString& strMemo) override;

 protected:
  void Form_Unload() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  frmRacerData();
  void BuildWindow();
  void InitPopupMenu();

  // The steps of ShowForm.
  void LoadRacer(int intSenshuID, const vt::Nullable<double>& datKikanFrom,
                 const vt::Nullable<double>& datKikanTo);
  void ShowProfile();
  void ListShukeiKikan();
  void ShowRanck();
  void ShowPhoto();
  // Applies the initial period; false when the window closed meanwhile.
  bool SetInitialKikan(const vt::Nullable<double>& datKikanFrom, const vt::Nullable<double>& datKikanTo);
  // Makes an open racer history window follow (or closes it); false when
  // this window closed meanwhile.
  bool FollowSenreki();

  void ShowMark(int intMark, const vt::Nullable<double>& datDate);
  void ClearGrid();
  void ShukeiSeiseki();
  void ShowKibetsuSeiseki();
  void SetTabs(int intCount);
  void SetPeriodControls(bool blnEnabled);
  void SetPickers(double datFrom, double datTo);
  bool PeriodMode() const;

  // Writes and announces; false after a failure (reported, the window is
  // unloading) or when the window closed meanwhile.
  bool SaveMarkRacer();
  bool SaveMemoRacer();
  bool MemoChanged() const;
  // A write failed: reported once, then the window unloads (unless it
  // already is).
  void WriteFailed();

  // Events.
  void cmdSelect_Click();
  void cmdSenreki_Click();
  void cmdWebPage_Click();
  void cmdMark_Click();
  void cmdShukei_Click();
  void lstShukeiKikan_Click();
  void tabFactor_Click();
  void cboKimarite_Click();
  void dtpKikan_Change();
  void txtMemo_Change();
  void pmuPopupWeb_Click(int index);
  void pmuPopupMark_Click(int index);

  // State.
  int intSenshuID_ = 0;
  int intSeibetu_ = 0;
  vt::Nullable<int> intYoseiki_;
  int intMark_ = 0;
  QString strMemo_;  // as last read from or written to the database
  std::array<racerdata::Grade, 4> grades_{};
  int intLastIndex_ = -1;
  bool blnMemoFailed_ = false;
  bool blnChangingText_ = false;
  racershukei::KimariteData kimariteData_{};

  // Controls.
  QToolBar* rbrRebar_ = nullptr;
  QWidget* picCommandBar_ = nullptr;
  QPushButton* cmdSelect_ = nullptr;
  QPushButton* cmdSenreki_ = nullptr;
  QPushButton* cmdWebPage_ = nullptr;
  QPushButton* cmdMark_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QLabel* lblIDFrame_ = nullptr;
  QLabel* lblID_ = nullptr;
  QLabel* lblNameFrame_ = nullptr;
  QLabel* lblNameKana_ = nullptr;
  QLabel* lblNameKanji_ = nullptr;
  QLabel* imgMark_ = nullptr;
  vt::FlexGrid* grdProfile_ = nullptr;
  vt::FlexGrid* grdUpdate_ = nullptr;
  vt::FlexGrid* grdRanck_ = nullptr;
  vt::FlexGrid* grdMemo_ = nullptr;
  QLineEdit* txtMemo_ = nullptr;
  QLabel* picPhoto_ = nullptr;
  QWidget* fraShukeiKikan_ = nullptr;
  QListWidget* lstShukeiKikan_ = nullptr;
  std::array<QDateEdit*, 2> dtpKikan_{};
  QPushButton* cmdShukei_ = nullptr;
  vt::FlexGrid* grdTotal_ = nullptr;
  QTabBar* tabFactor_ = nullptr;
  std::array<QWidget*, 6> picContainer_{};
  std::array<vt::FlexGrid*, 2> grdFactorSeiseki_{};
  QLabel* lblKimarite_ = nullptr;
  QComboBox* cboKimarite_ = nullptr;
  vt::FlexGrid* grdFactorKimarite_ = nullptr;
  vt::FlexGrid* grdFactorCourse_ = nullptr;
  vt::FlexGrid* grdFactorTeiban_ = nullptr;
  vt::FlexGrid* grdFactorGrade_ = nullptr;
  vt::FlexGrid* grdFactorJyo_ = nullptr;
  vt::PopupMenu* pmuPopupWeb_ = nullptr;
  vt::PopupMenu* pmuPopupMark_ = nullptr;

  racergrids::StatGrids Grids() const;
};
