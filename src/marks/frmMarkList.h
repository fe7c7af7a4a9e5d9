#pragma once
// frmMarkList: "マーク設定リスト", every racer, motor or boat that carries a
// mark. "設定変更" gives the selected rows a mark chosen in the mark popup
// (checked on the mark they share, if any) or removes it, one row after the
// other from the last, each written, shown and announced; the backup is
// rewritten once at the end. The list follows the mark notices of the other
// windows. Opened by the main window's ToolMark.

#include "marks/markmemolistform.h"

namespace vt {
class PopupMenu;
}

class frmMarkList : public MarkMemoListForm {
  Q_OBJECT

 public:
  // Shows the window (a new one lists racers; an open one is only brought
  // forward).
  static void ShowForm();

  void UpdateMarkRacer(int intSenshuID, int intMark) override;
  void UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) override;

  vt::PopupMenu& MarkMenu() const { return *pmuPopupMark_; }

 private:
  frmMarkList();
  void SetListColumns() override;
  std::vector<marklists::ListRow> ReadRows() override;
  void cmdCommand_Click() override;
  void pmuPopupMark_Click(int index);
  void SetMarkRacer(int intMark);
  void SetMarkMB(int intMark);

  vt::PopupMenu* pmuPopupMark_ = nullptr;
};
