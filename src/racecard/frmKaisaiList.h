#pragma once
// frmKaisaiList: the meeting list "開催リスト", the way into a day's racing:
// a date picker, a tree of the venues racing that day under the root
// "開催場", and a list of either those venues (the root selected) or the
// races of the venue selected. From the selection it opens the race card,
// the results window, the entrants of the meeting, the day's marked entries
// and the print selection, and pages of the official race-information site.
// At most one is open (kind "frmKaisaiList"); it only reads the database.
//
// A button whose window the program does not have yet (no opener in
// common/viewopeners.h) stays disabled. Only the height of the window can
// be changed; the tree and the list follow it.

#include <QIcon>
#include <QString>
#include <vector>

#include "common/childform.h"
#include "racecard/kaisailist.h"

class QDateEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vt {
class ListView;
class PopupMenu;
}  // namespace vt

class frmKaisaiList : public ChildForm {
  Q_OBJECT

 public:
  // The open meeting list, null when none is open.
  static frmKaisaiList* Instance();

  // Opens the list (restoring it when minimised) and positions it: with a
  // date, venue and race on that race of the venue's races; with a date and
  // venue on that venue's row of the day's venues; with a date alone on the
  // day's venues, the picker focused; with nothing on today's venues when
  // the window has just been opened, else as it stands. 0 means "not
  // given". A venue or race that the day does not list is reported and the
  // window closes.
  static void ShowForm(double datDate = 0, int intJyo = 0, int intRNumber = 0);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  frmKaisaiList();

  void Position(double datDate, int intJyo, int intRNumber);
  void InitWebMenu();
  void SetPickerDate(double datDate);
  double PickerDate() const;
  void RefreshKaisaiDate();
  void LoadJyoList();
  void SelectJyoNode(QTreeWidgetItem* node);
  void ShowJyoList();
  void LoadRaceList();
  void SetListColumns();
  void FitListColumns();
  void SelectRaceItem(const QString& strKey);
  QTreeWidgetItem* JyoNode(int intJyo) const;
  int NodeIndex(const QTreeWidgetItem* node) const;
  void OpenSelectedItem();
  void SetCommandState();
  qint32 SelectedRaceID() const;

  void dtpDate_Change();
  void tvwTree_NodeClick(QTreeWidgetItem* node);
  void cmdShusohyo_Click();
  void cmdSeiseki_Click();
  void cmdMember_Click();
  void cmdMark_Click();
  void cmdPrint_Click();
  void pmuPopupWeb_Click(int index);

  QPushButton* cmdShusohyo_ = nullptr;
  QPushButton* cmdSeiseki_ = nullptr;
  QPushButton* cmdMember_ = nullptr;
  QPushButton* cmdMark_ = nullptr;
  QPushButton* cmdPrint_ = nullptr;
  QPushButton* cmdWebPage_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QDateEdit* dtpDate_ = nullptr;
  QTreeWidget* tvwTree_ = nullptr;
  QTreeWidgetItem* root_ = nullptr;
  QIcon nodeIcon_;  // a venue's icon, another one while selected
  vt::ListView* lvwList_ = nullptr;
  vt::PopupMenu* pmuPopupWeb_ = nullptr;

  double datShown_ = 0;    // the picker's date at the last state update; 0 before the first fill
  int intSelectJyo_ = 0;   // venue of the selection, 0 none
  int intSelectRace_ = 0;  // race number of the selected race row, 0 none
  std::vector<kaisailist::KaisaiJyo> jyoList_;
  std::vector<bool> blnSeiseki_;  // per race row: the results are in
  int intShownNode_ = 0;          // 1 the root (venues), 2.. a venue (its races), 0 nothing yet
  QString strFocusKind_;          // "TreeView" when the tree had the focus at the last state update
  bool blnRowClicked_ = false;
  bool blnJyoColumns_ = false;
  int intDesignWidth_ = 0;  // pixels
};
