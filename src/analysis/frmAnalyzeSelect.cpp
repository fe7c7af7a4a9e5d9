/*
 * Shows the analysis catalogue as two lists on two tabs and hands the chosen item back in
 * SelDataNumber and SelDataName. Grid events and the preselection in ShowForm both end in
 * MarkSelected, which records the row in selRow_ and moves the highlight. cmdSelect_Click reads
 * selRow_ alone, not the grids' current cells, to build the result. A grid has a current cell even
 * when nothing is chosen, which is why the selection is kept apart from it.
 */
#include "analysis/frmAnalyzeSelect.h"

#include <QFrame>
#include <QPushButton>
#include <QTabBar>

#include "analysis/analyzecatalog.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// The description column holds the longest description whole: the dialog,
// its tab strip and its lists are this much wider than their 8145, 7900
// and 7600.
constexpr int kWider = 360;

}  // namespace

frmAnalyzeSelect::frmAnalyzeSelect(QWidget* parent) : QDialog(parent) {
  setObjectName(u"frmAnalyzeSelect"_s);
  setWindowTitle(u"分析データの指定"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(8145 + kWider), Px(5025));

  tabData_ = new QTabBar(this);
  tabData_->setObjectName(u"tabData"_s);
  tabData_->setExpanding(false);
  tabData_->addTab(u"レース結果分析"_s);
  tabData_->addTab(u"予想データ分析"_s);
  tabData_->move(Px(120), Px(120));
  tabData_->resize(Px(7900 + kWider), tabData_->sizeHint().height());

  // The tab strip's client area below the tabs, with the lists over it.
  const QRect client(Px(120), Px(120) + tabData_->height(), Px(7900 + kWider), Px(4160) - tabData_->height());
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setGeometry(client);
  // Both pages get the same rectangle and lie on top of each other; tabData_Click shows one and
  // hides the other. The inset of 2 pixels leaves the frame's border visible around them.
  for (int k = 0; k < 2; ++k) {
    auto* pic = new QWidget(this);
    pic->setObjectName(u"picContainer"_s + QString::number(k + 1));
    pic->setGeometry(client.adjusted(2, 2, -2, -2));
    auto* grd = new vt::FlexGrid(pic);
    grd->setObjectName(u"grdList"_s + QString::number(k + 1));
    grd->setGeometry((pic->width() - Px(7600 + kWider)) / 2, (pic->height() - Px(3500)) / 2,
                     Px(7600 + kWider), Px(3500));
    picContainer_[k] = pic;
    grdList_[k] = grd;
  }

  cmdSelect_ = new QPushButton(u"選択"_s, this);
  cmdSelect_->setObjectName(u"cmdSelect"_s);
  cmdSelect_->setGeometry(Px(4740 + kWider), Px(4480), Px(1350), Px(375));
  cmdSelect_->setDefault(true);
  cmdCancel_ = new QPushButton(u"キャンセル"_s, this);
  cmdCancel_->setObjectName(u"cmdCancel"_s);
  cmdCancel_->setGeometry(Px(6290 + kWider), Px(4480), Px(1350), Px(375));
  cmdCancel_->setAutoDefault(false);

  // Must run before the grid signals are connected: its Select(1, 0) would otherwise reach the
  // AfterRowColChange handler and could mark a row that nobody picked.
  InitListGrid();

  connect(tabData_, &QTabBar::currentChanged, this, &frmAnalyzeSelect::tabData_Click);
  connect(cmdSelect_, &QPushButton::clicked, this, &frmAnalyzeSelect::cmdSelect_Click);
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
  for (int k = 0; k < 2; ++k) {
    vt::FlexGrid* grd = grdList_[k];
    // The name column stays current: a move into the description goes to
    // the name of the same row.
    connect(grd, &vt::FlexGrid::BeforeRowColChange, this,
            [grd](int, int, int NewRow, int NewCol, bool* Cancel) {
              // The move is cancelled after the name cell has been selected instead. Should that
              // Select raise this event again, the new column is 0 and the move passes, so the
              // handler does not loop.
              if (NewCol != 0) {
                grd->Select(NewRow, 0);
                *Cancel = true;
              }
            });
    connect(grd, &vt::FlexGrid::AfterRowColChange, this, [this, k](int, int, int NewRow, int) {
      if (NewRow > 0) MarkSelected(k, NewRow);
    });
    // A click on the row that is already current moves nothing but selects it.
    connect(grd, &vt::FlexGrid::Click, this, [this, k, grd] {
      // MouseRow tells whether the click was on an item, since Row() stays on a data row even when
      // the heading is clicked.
      if (grd->MouseRow() > 0) MarkSelected(k, grd->Row());
    });
    connect(grd, &vt::FlexGrid::DblClick, this, [this, grd] {
      if (grd->MouseRow() > 0) cmdSelect_Click();
    });
  }
  // The tabs were added before currentChanged was connected, so the first page has to be brought
  // up by hand.
  tabData_Click(0);
}

// Item i goes to row i + 1, below the heading. The rest of the class derives item numbers from
// rows, so the order of the catalogue lists must match their numbering.
void frmAnalyzeSelect::InitListGrid() {
  const std::array<std::span<const analyze::AnalyzeItem>, 2> lists = {analyze::RaceItems(),
                                                                      analyze::DataItems()};
  for (int k = 0; k < 2; ++k) {
    vt::FlexGrid& grd = *grdList_[k];
    const std::span<const analyze::AnalyzeItem> items = lists[k];
    grd.SetRedraw(false);
    grd.SetCols(2);
    grd.SetRows(static_cast<int>(items.size()) + 1);
    grd.SetFixedRows(1);
    grd.SetFixedCols(0);
    grd.SetRowHeight(0, 300);
    grd.SetColWidth(0, 2300);
    // 7600 + 360 - 2300 - 330 gives 5330 for the description, leaving 330 of the grid's width
    // unused by the columns.
    grd.SetColWidth(1, 7600 + kWider - 2300 - 330);
    grd.SetColAlignment(0, vt::flexAlignLeftCenter);
    grd.SetColAlignment(1, vt::flexAlignLeftCenter);
    grd.SetAllowSelection(false);
    grd.SetTextMatrix(0, 0, u"分析データ"_s);
    grd.SetTextMatrix(0, 1, u"データの説明"_s);
    for (size_t i = 0; i < items.size(); ++i) {
      const int r = static_cast<int>(i) + 1;
      grd.SetTextMatrix(r, 0, items[i].Name);
      grd.SetTextMatrix(r, 1, items[i].Description);
    }
    // Makes the first item's name the current cell but hides the highlight, so the list does not
    // look as if something were selected.
    grd.Select(1, 0);
    grd.SetHighLight(vt::flexHighlightNever);
    grd.SetRedraw(true);
  }
}

// The results are reset first and written again only by cmdSelect_Click, so every other way of
// closing returns zero and an empty name, even when the dialog object is shown a second time.
void frmAnalyzeSelect::ShowForm(qint16 intSelData) {
  SelDataNumber = 0;
  SelDataName.clear();
  if (intSelData >= 1 && intSelData <= static_cast<qint16>(analyze::RaceItems().size())) {
    tabData_->setCurrentIndex(0);
    SelectRow(0, intSelData);
  } else if (intSelData >= 101 && intSelData <= 176) {
    tabData_->setCurrentIndex(1);
    // Item 101 is row 1 of the second list and item 176 is row 76.
    SelectRow(1, intSelData - 100);
  }
  exec();
}

// With two lists, 1 - k is the other one. Setting its row to -1 keeps at most one entry of selRow_
// positive, and cmdSelect_Click depends on that.
void frmAnalyzeSelect::MarkSelected(int k, int row) {
  selRow_[k] = row;
  selRow_[1 - k] = -1;
  grdList_[k]->SetHighLight(vt::flexHighlightAlways);
  grdList_[1 - k]->SetHighLight(vt::flexHighlightNever);
}

// Rows outside the list, and the heading in row 0, are ignored, so an item number without a row
// preselects nothing.
void frmAnalyzeSelect::SelectRow(int k, int row) {
  vt::FlexGrid& grd = *grdList_[k];
  if (row < 1 || row >= grd.Rows()) return;
  grd.Select(row, 0);
  grd.ShowCell(row, 0);
  // Called directly and not left to the change event, because the wanted row can already be the
  // current one: InitListGrid puts each list on row 1.
  MarkSelected(k, row);
}

void frmAnalyzeSelect::tabData_Click(int intTab) {
  for (int k = 0; k < 2; ++k) picContainer_[k]->setVisible(k == intTab);
}

void frmAnalyzeSelect::cmdSelect_Click() {
  // With nothing selected (no item was preselected and none picked) the
  // dialog stays open.
  const int k = selRow_[0] > 0 ? 0 : 1;
  if (selRow_[k] <= 0) return;
  // Reverses the mapping of ShowForm: row 5 gives 5 from the first list and 105 from the second.
  SelDataNumber = static_cast<qint16>(k == 0 ? selRow_[0] : 100 + selRow_[1]);
  SelDataName = grdList_[k]->TextMatrix(selRow_[k], 0);
  accept();
}
