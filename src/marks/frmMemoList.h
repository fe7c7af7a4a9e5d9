#pragma once
// frmMemoList: "メモ設定リスト", every racer, motor or boat that carries a
// memo, with the memo and the day it was set. "メモ削除" deletes the memos
// of the selected rows after a question, one row after the other from the
// last, each written, removed and announced; the backup is rewritten once
// at the end. The list follows the memo notices of the other windows, and
// the mark notices change its icons. Opened by the main window's ToolMemo.

#include "marks/markmemolistform.h"

class frmMemoList : public MarkMemoListForm {
  Q_OBJECT

 public:
  // Shows the window (a new one lists racers; an open one is only brought
  // forward).
  static void ShowForm();

  void UpdateMarkRacer(int intSenshuID, int intMark) override;
  void UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) override;
  void UpdateMemoRacer(int intSenshuID, const QString& strMemo) override;
  void UpdateMemoMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                    const QString& strMemo) override;

 private:
  frmMemoList();
  void SetListColumns() override;
  std::vector<marklists::ListRow> ReadRows() override;
  void cmdCommand_Click() override;
  void DeleteMemoRacer();
  void DeleteMemoMB();
  // A listed row's new memo, set today.
  void ShowMemo(int intRow, const QString& strMemo);
};
