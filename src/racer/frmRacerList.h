#pragma once
// frmRacerList: "選手リスト", the racer index. A tree groups the racers by the
// first letter of their reading under the ten kana rows ("五十音順") or by
// registration number in blocks of 500 and runs of 100 ("登録番号順"); the
// list beside it shows the groups below the chosen node or, for a letter or
// a run, its racers with their mark icons. "最新期の登録選手" keeps only the
// racers of the newest term. "選手情報", Enter or a double-click on a racer
// opens the racer data window. The view and the filter are kept in the
// settings store.
//
// Opened by the main window's ViewSenshu and by the racer data window's
// "選手リスト" (at its racer), through ViewOpeners::OpenRacerList.

#include <QString>

#include "common/childform.h"
#include "platform/variant.h"

class QCheckBox;
class QComboBox;
class QPushButton;
class QToolBar;

namespace vt {
class ListView;
class TreeView;
}  // namespace vt

class frmRacerList : public ChildForm {
  Q_OBJECT

 public:
  // Shows the window (made on first use, restored, focused). With a racer
  // (not 0) it lists the racer's letter (`strSelInitial`, the first
  // character of the reading, in the kana view) or run (the number view)
  // and makes the racer's row current; an initial that names no letter
  // keeps the listing and makes no row current. A failure after the window
  // is shown is reported and the window closes.
  static void ShowForm(int intSelSenshuID = 0, const QString& strSelInitial = QString());

  void UpdateMarkRacer(int intSenshuID, int intMark) override;

 protected:
  void Form_Unload() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  frmRacerList();
  void BuildWindow();

  void ShowSenshu(int intSelSenshuID, const QString& strSelInitial);
  bool KanaView() const;
  // Whether the list shows racers: the listed node is a leaf.
  bool ListsSenshu() const;
  void MakeTree();
  void SelectNode(int intNode);
  void InitGrid(bool blnSenshu);
  void ListNodes(int intNode);
  void ListSenshu();
  void GetSaishinData();
  void OpenSelected();
  void EnableSenshu();

  // Events.
  void cboViewMode_Click();
  void chkFilter_Click();
  void tvwTree_NodeClick(int intNode);
  void tvwTree_Collapse(int intNode);
  void cmdSenshu_Click();

  vt::Variant vntSaishinData_;
  int intListNode_ = 0;
  bool blnItemClick_ = false;

  QToolBar* rbrRebar_ = nullptr;
  QPushButton* cmdSenshu_ = nullptr;
  QComboBox* cboViewMode_ = nullptr;
  QCheckBox* chkFilter_ = nullptr;
  vt::TreeView* tvwTree_ = nullptr;
  vt::ListView* lvwList_ = nullptr;
};
