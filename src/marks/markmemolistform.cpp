/*
 * Common base of the list windows: it builds the controls, fills the list for the chosen view and
 * runs the subclass's command on it. A change of view clears the list, lets the subclass set
 * columns and read rows, then adds them; the columns and the row data must therefore agree in
 * order. Rows count from 1, and 0 stands for no row. Buttons follow the selection through
 * EnableCommands, which runs after each mouse or key action and after each fill. Work that can
 * show a message or send notices holds a guarded pointer, as the window may be gone afterwards.
 */
#include "marks/markmemolistform.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

#include "common/basDataSave.h"
#include "common/basModule.h"
#include "common/commandbar.h"
#include "common/imagelists.h"
#include "common/viewopeners.h"
#include "data/markmemofile.h"
#include "platform/listview.h"
#include "platform/textfilewriter.h"
#include "platform/ui.h"

namespace {

using namespace Qt::StringLiterals;

constexpr int kListTop = 955;
constexpr int kListBelow = 1075;  // the client height the list leaves to the rest
constexpr int kClientHeight = 5380;

// Indexed by ViewMode, like the captions below. For motors and boats the index, 1 or 2, also
// serves as the MBCode, so the order must not change.
const QString kViews[] = {u"選手"_s, u"モーター"_s, u"ボート"_s};
const QString kDataCaptions[] = {u"選手情報"_s, u"モーター情報"_s, u"ボート情報"_s};

}  // namespace

MarkMemoListForm::MarkMemoListForm(const QString& strName, const QString& strTitle,
                                   const char16_t* strCommand, const char16_t* strCaption, int intListWidth)
    : ChildForm(strName, strName), strTitle_(strTitle), intListWidth_(intListWidth) {
  setWindowTitle(strTitle);
  setFont(vt::DialogFont());
  MakeCommandBar(this, {{&cmdData_, u"cmdData", u"選手情報"},
                        {&cmdCommand_, strCommand, strCaption},
                        {&cmdClose_, u"cmdClose", u"閉じる"}});
  connect(cmdData_, &QPushButton::clicked, this, &MarkMemoListForm::cmdData_Click);
  connect(cmdCommand_, &QPushButton::clicked, this, [this] { cmdCommand_Click(); });
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });

  cboViewMode_ = new QComboBox(this);
  cboViewMode_->setObjectName(u"cboViewMode"_s);
  cboViewMode_->setGeometry(vt::TwipsRect(120, 550, 1700, 345));
  {
    // Adding the first entry changes the current index from -1 to 0. That must not start a fill
    // here, because the subclass's overrides cannot be reached from the base constructor; ShowList
    // does the first fill.
    const QSignalBlocker block(cboViewMode_);
    for (const QString& v : kViews) cboViewMode_->addItem(v);
  }
  connect(cboViewMode_, &QComboBox::currentIndexChanged, this, &MarkMemoListForm::cboViewMode_Click);

  lvwList_ = new vt::ListView(this);
  lvwList_->setObjectName(u"lvwList"_s);
  lvwList_->setGeometry(vt::TwipsRect(120, kListTop, intListWidth, kClientHeight - kListBelow));
  lvwList_->SetMultiSelect(true);
  lvwList_->SetFullRowSelect(true);
  lvwList_->SetSmallIcons(appimages::imlImages().Icons());
  connect(lvwList_, &vt::ListView::ItemClick, this, [this](int index) {
    if (lvwList_->SelectedItem() == 0) lvwList_->SetSelectedItem(index);
    EnableCommands();
    // Set by a click on a row and cleared by each mouse press, so a double click on empty space
    // opens nothing.
    blnItemClick_ = true;
  });
  connect(lvwList_, &vt::ListView::ColumnClick, this, [this](int column) {
    vt::BusyCursor busy;
    SortList(column);
  });
  connect(lvwList_, &vt::ListView::KeyDown, this, [this](int* KeyCode, int) {
    if (*KeyCode == Qt::Key_Return || *KeyCode == Qt::Key_Enter) OpenSelectedData();
  });
  connect(lvwList_, &vt::ListView::KeyUp, this, [this] { EnableCommands(); });
  connect(lvwList_, &vt::ListView::MouseDown, this, [this] { blnItemClick_ = false; });
  connect(lvwList_, &vt::ListView::MouseUp, this, [this] { EnableCommands(); });
  connect(lvwList_, &vt::ListView::DblClick, this, [this] {
    if (blnItemClick_) OpenSelectedData();
  });

  // Leaves 120 twips on either side of the list.
  const int width = intListWidth + 240;
  setFixedWidth(vt::TwipsToPixels(width));
  resize(vt::TwipsToPixels(width), vt::TwipsToPixels(kClientHeight));
}

void MarkMemoListForm::ShowList() {
  // Must be read before ShowChild, which gives a new window its subwindow. Only a first showing
  // fills the list; a window already open keeps its rows and selection.
  const bool first = SubWindow() == nullptr;
  SetMaxButton(false);
  {
    vt::BusyCursor busy;
    ShowChild();
  }
  if (first && SubWindow() != nullptr) cboViewMode_Click();
}

// Reports first, then closes the window with this tag if opening got far enough to leave one.
void MarkMemoListForm::ReportOpenFailure(const QString& strTag) {
  basModule::ShowErrorMessage();
  if (ChildForm* open = ChildForm::FindByTag(strTag)) open->Unload();
}

int MarkMemoListForm::ViewMode() const { return cboViewMode_->currentIndex(); }

void MarkMemoListForm::cboViewMode_Click() {
  const QPointer<MarkMemoListForm> self(this);
  try {
    vt::BusyCursor busy;
    cmdData_->setText(kDataCaptions[ViewMode()]);
    lvwList_->ClearItems();
    lvwList_->ClearColumns();
    SetListColumns();
    // ReadRows delivers the complete set before the first row is added, so a failed read leaves
    // the list empty rather than partly filled.
    for (const marklists::ListRow& row : ReadRows()) AddRow(row);
    EnableCommands();
  } catch (...) {
    basModule::ShowErrorMessage();
    // The window may already have been closed while the message was up, hence the check before
    // Unload.
    if (IsLoaded(self)) Unload();
  }
}

void MarkMemoListForm::AddRow(const marklists::ListRow& row) {
  const int i = lvwList_->AddItem(row.strKey, row.strText, row.intIcon);
  // Column 0 holds strText, so strSub[0] goes to column 1.
  for (int k = 0; k < row.strSub.size(); ++k) lvwList_->SetSubItem(i, k + 1, row.strSub[k]);
}

// These three columns take strText and the first two values of strSub; the subclass adds its own
// columns after them.
void MarkMemoListForm::AddItemColumns() {
  if (ViewMode() == 0) {
    lvwList_->AddColumn(u"名前"_s, 1500, vt::lvwColumnLeft, u"12"_s);
    lvwList_->AddColumn(u"ﾌﾘｶﾞﾅ"_s, 1200, vt::lvwColumnLeft, u"14"_s);
    lvwList_->AddColumn(u"登番"_s, 370, vt::lvwColumnCenter, u"4"_s);
  } else {
    lvwList_->AddColumn(u"ﾚｰｽ場"_s, 960, vt::lvwColumnLeft, u"6"_s);
    lvwList_->AddColumn(u"No."_s, 300, vt::lvwColumnRight, u"3"_s);
    lvwList_->AddColumn(u"使用期間"_s, 2200, vt::lvwColumnLeft, u"22"_s);
  }
}

int MarkMemoListForm::FindRow(const QString& strKey) const { return lvwList_->FindItem(strKey); }

void MarkMemoListForm::ReportNoticeFailure() { basModule::ShowErrorMessage(); }

// A key that is not listed gives 0 and nothing happens, so a notice about an unlisted item does no
// harm.
void MarkMemoListForm::RemoveRow(const QString& strKey) {
  if (const int i = lvwList_->FindItem(strKey)) lvwList_->RemoveItem(i);
}

// Going downwards keeps the remaining numbers valid while rows are removed. With rows 2 and 5
// selected the result is 5, 2; removing 2 first would turn row 5 into row 4.
QList<int> MarkMemoListForm::SelectedRowsLastToFirst() const {
  QList<int> rows;
  for (int i = lvwList_->ItemCount(); i >= 1; --i) {
    if (lvwList_->ItemSelected(i)) rows << i;
  }
  return rows;
}

void MarkMemoListForm::EnableCommands() {
  const int current = lvwList_->SelectedItem();
  // The current row can be unselected in a multiple selection, so both are tested. The command
  // button needs just one selected row, current or not.
  cmdData_->setEnabled(current != 0 && lvwList_->ItemSelected(current));
  bool any = false;
  for (int i = 1; i <= lvwList_->ItemCount() && !any; ++i) any = lvwList_->ItemSelected(i);
  cmdCommand_->setEnabled(any);
}

// The backup is written once, after all rows, whether `write` succeeds or throws. A failed write
// also closes the window, since its list may no longer match the database; a failed backup alone
// is reported and the window stays.
void MarkMemoListForm::RunListCommand(const std::function<void()>& write) {
  const QPointer<MarkMemoListForm> self(this);
  vt::BusyCursor busy;
  try {
    write();
  } catch (...) {
    basModule::ShowErrorMessage();
    // The rows written before the failure stay: the backup follows the
    // database.
    try {
      // Has its own try so that a second failure is reported too and the window is still closed.
      basModule::SaveMarkMemoFile();
    } catch (...) {
      basModule::ShowErrorMessage();
    }
    if (IsLoaded(self)) Unload();
    return;
  }
  try {
    basModule::SaveMarkMemoFile();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
  // The notices sent by `write` or a message may have ended the window, so it is touched only if
  // it still exists.
  if (!self.isNull()) EnableCommands();
}

void MarkMemoListForm::cmdData_Click() {
  const int i = lvwList_->SelectedItem();
  if (i == 0) return;
  const QString key = lvwList_->ItemKey(i);
  if (ViewMode() == 0) {
    ViewOpeners::OpenRacerData(marklists::SenshuIDOfKey(key));
  } else {
    // The key holds no kind, so it is taken from the view the row was listed in.
    const markmemo::MBKey mb = marklists::MBKeyOf(key, ViewMode());
    ViewOpeners::OpenMotorBoatData(ViewMode(), mb.Jyo, mb.Number, mb.UseStart);
  }
}

// Enter and a double click bypass the button, so this repeats the test EnableCommands makes for
// it.
void MarkMemoListForm::OpenSelectedData() {
  const int i = lvwList_->SelectedItem();
  if (i == 0 || !lvwList_->ItemSelected(i)) return;
  cmdData_Click();
}

// Clicking column 2 repeatedly gives ascending, descending, ascending; another column starts
// ascending again.
void MarkMemoListForm::SortList(int intColumn) {
  const Qt::SortOrder order = intColumn == intSortColumn_ && sortOrder_ == Qt::AscendingOrder
                                  ? Qt::DescendingOrder
                                  : Qt::AscendingOrder;
  intSortColumn_ = intColumn;
  sortOrder_ = order;
  lvwList_->Sort(intColumn, order);
}

// Type 1 writes a title line with the view's name, an empty line and the list as text; type 2
// writes the list as CSV without a title.
void MarkMemoListForm::SaveFile(const QString& strFileName, int intSaveType) {
  vt::TextFileWriter file(strFileName);
  if (intSaveType == 1) {
    file.Print(u"【 "_s + strTitle_ + u" : "_s + kViews[ViewMode()] + u" 】"_s);
    file.Print();
    basDataSave::WriteListText(file, *lvwList_);
  } else if (intSaveType == 2) {
    basDataSave::WriteListCsv(file, *lvwList_);
  }
  file.Close();
}

void MarkMemoListForm::resizeEvent(QResizeEvent* event) {
  ChildForm::resizeEvent(event);
  const int height = vt::PixelsToTwips(this->height());
  // At 1075 twips or less no height would be left for the list, so it keeps its last size. At 5380
  // the list gets 4305, as in the constructor.
  if (height > kListBelow)
    lvwList_->setGeometry(vt::TwipsRect(120, kListTop, intListWidth_, height - kListBelow));
}
