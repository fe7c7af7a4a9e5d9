#pragma once
// What the mark list and the memo list share: a window with the buttons
// "選手情報" (by view "モーター情報", "ボート情報"), its own command and
// "閉じる", the view choice "選手" / "モーター" / "ボート" (view 0, 1, 2; for
// motors and boats the view is the MBCode) and a list of several selectable
// rows; the data of the current row opened by the button, Enter or a
// double-click on a row; a click on a column header sorting the rows once
// by its text (descending when it is the sort column and ascending, else
// ascending; rows added later go to the end); the text and CSV export.

#include <QString>
#include <functional>
#include <vector>

#include "common/childform.h"
#include "marks/marklists.h"

class QComboBox;
class QPushButton;

namespace vt {
class ListView;
}

class MarkMemoListForm : public ChildForm {
  Q_OBJECT

 public:
  // 1 the list as a text table under the title, 2 as CSV; any other type
  // an empty file. Errors go to the caller.
  void SaveFile(const QString& strFileName, int intSaveType) override;

  // The view: 0 racers, 1 motors, 2 boats.
  int ViewMode() const;
  vt::ListView& List() const { return *lvwList_; }

 protected:
  // `strCommand`/`strCaption`: the command button's name and caption;
  // `intListWidth`: the width of the list (the window's is 240 more).
  MarkMemoListForm(const QString& strName, const QString& strTitle, const char16_t* strCommand,
                   const char16_t* strCaption, int intListWidth);

  // Shows the window (made on first use by `make`) and lists racers.
  template <class T, class Make>
  static void Show(const QString& strTag, Make make) {
    T* form = nullptr;
    try {
      form = &ChildForm::LoadForm<T>(strTag, make);
      form->ShowList();
    } catch (...) {
      form = nullptr;
    }
    if (form == nullptr) ReportOpenFailure(strTag);
  }

  // The columns of the view and its rows.
  virtual void SetListColumns() = 0;
  virtual std::vector<marklists::ListRow> ReadRows() = 0;
  // The command button was pressed (at least one row is selected).
  virtual void cmdCommand_Click() = 0;

  // The columns that name the item: 名前, ﾌﾘｶﾞﾅ, 登番 for racers; ﾚｰｽ場,
  // No., 使用期間 for motors and boats.
  void AddItemColumns();
  // Appends a row at the end.
  void AddRow(const marklists::ListRow& row);
  // A notice's new value for the row of the key: `blnRemove` (mark 0, no
  // memo) removes a listed row; a listed row is changed by `update`; an
  // unlisted one is appended as `read` finds it in the database (none: no
  // row). Then the buttons follow; a failure is reported.
  template <class Update, class Read>
  void FollowNotice(const QString& strKey, bool blnRemove, Update update, Read read) {
    try {
      if (blnRemove) {
        RemoveRow(strKey);
      } else if (const int i = FindRow(strKey)) {
        update(i);
      } else if (auto row = read()) {
        AddRow(*row);
      }
      EnableCommands();
    } catch (...) {
      ReportNoticeFailure();
    }
  }
  // The row with the key removed when it is listed.
  void RemoveRow(const QString& strKey);
  // The selected rows, from the last to the first.
  QList<int> SelectedRowsLastToFirst() const;
  void EnableCommands();
  int FindRow(const QString& strKey) const;
  static void ReportNoticeFailure();
  // Runs a command on the selected rows (`write`, each row written, shown
  // and announced in turn), then rewrites the backup once. A failure of a
  // row is reported and closes the window once the backup has been
  // rewritten from the database; a failure of the backup alone is reported
  // and the window stays open.
  void RunListCommand(const std::function<void()>& write);

  QPushButton* cmdCommand_ = nullptr;

 private:
  void ShowList();
  static void ReportOpenFailure(const QString& strTag);
  void cboViewMode_Click();
  void cmdData_Click();
  void OpenSelectedData();
  void SortList(int intColumn);
  void resizeEvent(QResizeEvent* event) override;

  QString strTitle_;
  int intListWidth_;
  int intSortColumn_ = 0;  // none before the first header click
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  bool blnItemClick_ = false;
  QPushButton* cmdData_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QComboBox* cboViewMode_ = nullptr;
  vt::ListView* lvwList_ = nullptr;
};
