#pragma once
// frmAnalyzeSelect: the modal dialog "分析データの指定" in which the user
// picks the item of the race-data analysis from the catalogue
// (analyzecatalog.h): the race analyses on the tab "レース結果分析", the data
// items on "予想データ分析", one row per item with its name and description.
// One selection spans both lists: the row selected last, on whichever tab,
// is the item chosen. The current cell of a list always stays in the name
// column.
//
//   frmAnalyzeSelect dlg(this);
//   dlg.ShowForm(DataNumber);            // modal, the item preselected
//   if (dlg.SelDataNumber != 0) ... dlg.SelDataName ...
//
// 選択, Enter and a double click on a row choose; キャンセル, Esc and the
// close box leave SelDataNumber 0 and SelDataName empty.

#include <QDialog>
#include <QString>
#include <array>

class QPushButton;
class QTabBar;

namespace vt {
class FlexGrid;
}

class frmAnalyzeSelect : public QDialog {
  Q_OBJECT

 public:
  explicit frmAnalyzeSelect(QWidget* parent = nullptr);

  // Shows the dialog with `intSelData` preselected (1..26 on the first
  // tab, 101..176 on the second; any other number preselects nothing) and
  // returns when it has closed.
  void ShowForm(qint16 intSelData);

  qint16 SelDataNumber = 0;
  QString SelDataName;

 private:
  void InitListGrid();
  // List k (0 the race analyses, 1 the data items) holds the selection at
  // `row`; the other list's selection goes.
  void MarkSelected(int k, int row);
  void SelectRow(int k, int row);
  void tabData_Click(int intTab);
  void cmdSelect_Click();

  QTabBar* tabData_ = nullptr;
  std::array<QWidget*, 2> picContainer_{};
  std::array<vt::FlexGrid*, 2> grdList_{};
  std::array<int, 2> selRow_{-1, -1};  // the selected row of each list, -1 none
  QPushButton* cmdSelect_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
};
