/*
 * Shows a tree of groups beside a list that holds either the groups below the tree's current node
 * or, when that node has no children, its racers. Tree clicks, a collapse, Enter, a double-click,
 * a change of view and a call with a racer lead to SelectNode, which records the node in
 * intListNode_ and refills the list. Row keys tie the two sides together: a group row carries its
 * tree node's key, a racer row a key made from the registration number. The tree's root must exist
 * before a view is built, because a change of view removes the nodes after it and hangs the new
 * ones below it.
 */
#include "racer/frmRacerList.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolBar>

#include "common/basData.h"
#include "common/basModule.h"
#include "common/globals_db.h"
#include "common/imagelists.h"
#include "common/viewopeners.h"
#include "platform/dayserial.h"
#include "platform/listview.h"
#include "platform/treeview.h"
#include "platform/ui.h"
#include "racer/racerform.h"
#include "racer/racerlist.h"

namespace {

using namespace Qt::StringLiterals;
using racerform::Px;
using racerform::Rect;

constexpr int kClientWidth = 10160;
constexpr int kClientHeight = 6510;
constexpr int kListTop = 955;
// This is kListTop plus a margin of 120, so a client height of 6510 gives the tree and the list
// 6510 - 1075 = 5435.
constexpr int kListBelow = 1075;  // the client height the tree and the list leave to the rest
// Index of the first node added to the tree; indices start at 1, and 0 stands for no node.
constexpr int kRoot = 1;

}  // namespace

// ====================================================================== load

frmRacerList::frmRacerList() : ChildForm(u"frmRacerList"_s, u"frmRacerList"_s) {
  setWindowTitle(u"選手リスト"_s);
  setFont(vt::DialogFont());
  BuildWindow();
  tvwTree_->SetImageList(appimages::imlImages().Icons());
  lvwList_->SetSmallIcons(appimages::imlImages().Icons());
  lvwList_->SetFullRowSelect(true);
  tvwTree_->Add(0, racerlist::kRootKey, u"選手"_s, 1, 2);
  {
    // Filling an empty combo box already makes its first item current and signals it. The signals
    // are held back so that the tree is built once, by the direct call below, whichever view was
    // stored.
    const QSignalBlocker block(cboViewMode_);
    cboViewMode_->addItems({u"五十音順"_s, u"登録番号順"_s});
    // The stored view counts from 1 and the combo from 0: a stored 2 selects index 1, the number
    // view.
    cboViewMode_->setCurrentIndex(racerlist::ReadListView() - 1);
  }
  cboViewMode_Click();
  if (racerlist::ReadListFilter() == 1) {
    {
      const QSignalBlocker block(chkFilter_);
      chkFilter_->setChecked(true);
    }
    // setChecked does not emit clicked, so the handler has to be called by hand.
    chkFilter_Click();
  }
  GetSaishinData();
}

void frmRacerList::BuildWindow() {
  rbrRebar_ = racerform::CommandBar(this, {{u"cmdSenshu"_s, u"選手情報"_s}, {u"cmdClose"_s, u"閉じる"_s}});
  cmdSenshu_ = rbrRebar_->findChild<QPushButton*>(u"cmdSenshu"_s);
  auto* close = rbrRebar_->findChild<QPushButton*>(u"cmdClose"_s);
  connect(cmdSenshu_, &QPushButton::clicked, this, &frmRacerList::cmdSenshu_Click);
  connect(close, &QPushButton::clicked, this, [this] { Unload(); });
  racerform::EscPresses(this, close);

  cboViewMode_ = new QComboBox(this);
  cboViewMode_->setObjectName(u"cboViewMode"_s);
  cboViewMode_->setGeometry(Rect(120, 550, 2200, 345));
  connect(cboViewMode_, &QComboBox::currentIndexChanged, this, &frmRacerList::cboViewMode_Click);
  chkFilter_ = new QCheckBox(u"最新期の登録選手"_s, this);
  chkFilter_->setObjectName(u"chkFilter"_s);
  chkFilter_->setGeometry(Rect(2500, 610, 1800, 225));
  vt::WidenToText(chkFilter_);
  connect(chkFilter_, &QCheckBox::clicked, this, &frmRacerList::chkFilter_Click);

  tvwTree_ = new vt::TreeView(this);
  tvwTree_->setObjectName(u"tvwTree"_s);
  tvwTree_->setGeometry(Rect(120, kListTop, 2200, kClientHeight - kListBelow));
  connect(tvwTree_, &vt::TreeView::NodeClick, this, &frmRacerList::tvwTree_NodeClick);
  connect(tvwTree_, &vt::TreeView::Collapse, this, &frmRacerList::tvwTree_Collapse);

  lvwList_ = new vt::ListView(this);
  lvwList_->setObjectName(u"lvwList"_s);
  lvwList_->setGeometry(Rect(2380, kListTop, 7660, kClientHeight - kListBelow));
  connect(lvwList_, &vt::ListView::ItemClick, this, [this](int index) {
    // A click can arrive while no row is current; the clicked row then becomes current, so that
    // EnableSenshu and a following double-click have a row to work on.
    if (lvwList_->SelectedItem() == 0) lvwList_->SetSelectedItem(index);
    EnableSenshu();
    blnItemClick_ = true;
  });
  connect(lvwList_, &vt::ListView::KeyDown, this, [this](int* KeyCode, int) {
    if (*KeyCode == Qt::Key_Return || *KeyCode == Qt::Key_Enter) OpenSelected();
  });
  connect(lvwList_, &vt::ListView::KeyUp, this, [this] { EnableSenshu(); });
  // A press clears the flag and a click on an item sets it again, so a double-click on the empty
  // part of the list opens nothing.
  connect(lvwList_, &vt::ListView::MouseDown, this, [this] { blnItemClick_ = false; });
  connect(lvwList_, &vt::ListView::MouseUp, this, [this] { EnableSenshu(); });
  connect(lvwList_, &vt::ListView::DblClick, this, [this] {
    if (blnItemClick_) OpenSelected();
  });

  // Only the width is fixed; resizeEvent passes changes of height on to the tree and the list.
  setFixedWidth(Px(kClientWidth));
  resize(Px(kClientWidth), Px(kClientHeight));
}

// ====================================================================== showing

void frmRacerList::ShowForm(int intSelSenshuID, const QString& strSelInitial) {
  // Declared outside the try so that the catch can reach the window; it stays null when LoadForm
  // itself throws.
  QPointer<frmRacerList> form;
  try {
    vt::BusyCursor busy;
    frmRacerList& f = ChildForm::LoadForm<frmRacerList>(u"frmRacerList"_s, [] { return new frmRacerList; });
    form = &f;
    f.SetMaxButton(false);
    f.ShowChild();
    if (intSelSenshuID != 0) f.ShowSenshu(intSelSenshuID, strSelInitial);
  } catch (...) {
    basModule::ShowErrorMessage();
    if (ChildForm::IsLoaded(form)) form->Unload();
  }
}

void frmRacerList::ShowSenshu(int intSelSenshuID, const QString& strSelInitial) {
  // The same racer sits under a different key in each view, so the view decides whether the
  // initial or the number picks the node.
  const QString key = KanaView() ? strSelInitial : racerlist::RunKey(intSelSenshuID);
  const int node = tvwTree_->IndexOf(key);
  if (node == 0) {
    // A reading that starts with no letter of the tree (ﾝ, ｦ, a full-width
    // or Latin character): the listing stays, no row is current.
    lvwList_->SetSelectedItem(0);
    EnableSenshu();
    return;
  }
  const int selected = tvwTree_->SelectedItem();
  // The list is refilled only when the tree or the list stands on another node; otherwise the rows
  // already there are searched directly.
  if (selected == 0 || tvwTree_->Key(selected) != key || intListNode_ != node) {
    tvwTree_->SetSelectedItem(node);
    SelectNode(node);
  }
  // A racer the filter hides has no row: none becomes current.
  const int row = lvwList_->FindItem(racerlist::SenshuKey(intSelSenshuID));
  lvwList_->SetSelectedItem(row);
  if (row != 0) lvwList_->EnsureVisible(row);
  EnableSenshu();
  lvwList_->setFocus(Qt::OtherFocusReason);
}

// An index of -1, no item current, counts as the kana view too.
bool frmRacerList::KanaView() const { return cboViewMode_->currentIndex() != 1; }

bool frmRacerList::ListsSenshu() const { return intListNode_ != 0 && tvwTree_->Children(intListNode_) == 0; }

// ====================================================================== tree and list

void frmRacerList::cboViewMode_Click() {
  try {
    vt::BusyCursor busy;
    while (tvwTree_->Count() > 1) tvwTree_->Remove(tvwTree_->Count());
    MakeTree();
    // SelectNode returns early for the node already listed. The root keeps index 1 through a
    // rebuild, so without this reset a change of view made at the root would leave the old groups
    // in the list.
    intListNode_ = 0;
    tvwTree_->SetSelectedItem(kRoot);
    SelectNode(kRoot);
    tvwTree_->SetExpanded(kRoot, true);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmRacerList::MakeTree() {
  const std::vector<racerlist::TreeNode> nodes =
      KanaView() ? racerlist::KanaNodes()
                 : racerlist::NumberNodes(racerlist::HighestSenshuID(basData::RaceDatabase));
  // Each parent is looked up by its key, so the nodes must come with parents before their
  // children.
  for (const racerlist::TreeNode& n : nodes)
    tvwTree_->Add(tvwTree_->Find(n.strParent), n.strKey, n.strText, 1, 2);
}

void frmRacerList::SelectNode(int intNode) {
  if (intNode == intListNode_) {
    EnableSenshu();
    return;
  }
  // Set before the loop below, because tvwTree_Collapse compares against it: should closing a
  // branch raise Collapse while the old node was still recorded, the handler would select that old
  // branch again.
  intListNode_ = intNode;
  const int parent = tvwTree_->Parent(intNode);
  // Closes the other open branches. For a letter, its kana row and the letter itself are left
  // alone; the loop starts after the root, which therefore stays open.
  for (int i = kRoot + 1; i <= tvwTree_->Count(); ++i) {
    if (i != intNode && i != parent && tvwTree_->Expanded(i)) tvwTree_->SetExpanded(i, false);
  }
  lvwList_->ClearItems();
  const bool senshu = tvwTree_->Children(intNode) == 0;
  InitGrid(senshu);
  if (senshu) {
    ListSenshu();
  } else {
    ListNodes(intNode);
  }
  EnableSenshu();
}

void frmRacerList::InitGrid(bool blnSenshu) {
  if (blnSenshu) {
    // The column count tells which layout is in place, 7 for racers and 1 for groups. A column
    // added to either layout must be counted in its test, or the columns are rebuilt on every
    // call.
    if (lvwList_->ColumnCount() == 7) return;
    lvwList_->ClearColumns();
    lvwList_->AddColumn(u"名前"_s, 1500, vt::lvwColumnLeft);
    lvwList_->AddColumn(u"ﾌﾘｶﾞﾅ"_s, 1200, vt::lvwColumnLeft);
    lvwList_->AddColumn(u"登番"_s, 370, vt::lvwColumnCenter);
    lvwList_->AddColumn(u"養成期"_s, 540, vt::lvwColumnRight);
    lvwList_->AddColumn(u"年齢"_s, 420, vt::lvwColumnCenter);
    lvwList_->AddColumn(u"支部"_s, 630, vt::lvwColumnCenter);
    lvwList_->AddColumn(u"最終登録"_s, 1050, vt::lvwColumnCenter);
  } else {
    if (lvwList_->ColumnCount() == 1) return;
    lvwList_->ClearColumns();
    lvwList_->AddColumn(u"分類"_s, 1350, vt::lvwColumnLeft);
  }
}

void frmRacerList::ListNodes(int intNode) {
  for (int c = tvwTree_->FirstChild(intNode); c != 0; c = tvwTree_->Next(c)) {
    // The row takes over the node's key, by which OpenSelected finds the node again.
    lvwList_->AddItem(tvwTree_->Key(c), tvwTree_->Text(c), 1);
  }
}

void frmRacerList::ListSenshu() {
  const QString key = tvwTree_->Key(intListNode_);
  const racerlist::Filter filter{chkFilter_->isChecked(), vntSaishinData_};
  const std::vector<racerlist::ListRow> rows =
      KanaView()
          ? racerlist::ListKana(basData::RaceDatabase, key, filter, vt::Today())
          : racerlist::ListNumber(basData::RaceDatabase, racerlist::SenshuIDOfKey(key), filter, vt::Today());
  for (const racerlist::ListRow& row : rows) {
    const int i = lvwList_->AddItem(row.strKey, row.strText, row.intIcon);
    for (size_t k = 0; k < row.strSub.size(); ++k)
      lvwList_->SetSubItem(i, static_cast<int>(k) + 1, row.strSub[k]);
  }
}

void frmRacerList::GetSaishinData() { vntSaishinData_ = racerlist::GetSaishinData(basData::RaceDatabase); }

void frmRacerList::OpenSelected() {
  const int i = lvwList_->SelectedItem();
  // A row can be current without being selected; such a row is not opened.
  if (i == 0 || !lvwList_->ItemSelected(i)) return;
  if (ListsSenshu()) {
    cmdSenshu_Click();
    return;
  }
  // A group: the list descends into it.
  const int node = tvwTree_->IndexOf(lvwList_->ItemKey(i));
  if (node == 0) return;
  try {
    vt::BusyCursor busy;
    tvwTree_->SetSelectedItem(node);
    SelectNode(node);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmRacerList::EnableSenshu() {
  const int i = lvwList_->SelectedItem();
  cmdSenshu_->setEnabled(ListsSenshu() && i != 0 && lvwList_->ItemSelected(i));
}

// ====================================================================== events

void frmRacerList::chkFilter_Click() {
  const QPointer<frmRacerList> self(this);
  try {
    vt::BusyCursor busy;
    // Read again before listing, because ListSenshu hands this value to the filter.
    GetSaishinData();
    // Group rows do not depend on the filter and stay as they are.
    if (ListsSenshu()) {
      lvwList_->ClearItems();
      ListSenshu();
    }
    EnableSenshu();
  } catch (...) {
    basModule::ShowErrorMessage();
    // The window may have been closed while the message was up, so it is unloaded only if it is
    // still there.
    if (IsLoaded(self)) Unload();
  }
}

void frmRacerList::tvwTree_NodeClick(int intNode) {
  try {
    vt::BusyCursor busy;
    tvwTree_->SetExpanded(intNode, true);
    SelectNode(intNode);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmRacerList::tvwTree_Collapse(int intNode) {
  // Only the direct parent of the listed node matters; closing any other branch leaves the list
  // alone.
  if (intListNode_ == 0 || intNode != tvwTree_->Parent(intListNode_)) return;
  try {
    vt::BusyCursor busy;
    // The listed node went out of sight: its row (or block) is listed.
    tvwTree_->SetSelectedItem(intNode);
    SelectNode(intNode);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmRacerList::cmdSenshu_Click() {
  const int i = lvwList_->SelectedItem();
  // OpenSelected comes here too, for Enter and double-clicks, so the test does not rely on the
  // button being disabled.
  if (!ListsSenshu() || i == 0) return;
  ViewOpeners::OpenRacerData(racerlist::SenshuIDOfKey(lvwList_->ItemKey(i)));
}

void frmRacerList::UpdateMarkRacer(int intSenshuID, int intMark) {
  if (ListsSenshu()) {
    if (const int row = lvwList_->FindItem(racerlist::SenshuKey(intSenshuID))) {
      // The sex is the one the row's icon shows: odd for a woman.
      const bool woman = lvwList_->ItemIcon(row) % 2 == 1;
      // GetMarkIconIndex takes 2 for a woman and 1 for a man: a row showing icon 5 gives 5 % 2 = 1
      // and passes 2, icon 6 passes 1.
      lvwList_->SetItemIcon(row, basData::GetMarkIconIndex(intMark, woman ? 2 : 1));
    }
  }
  EnableSenshu();
}

// ====================================================================== closing, size

void frmRacerList::Form_Unload() {
  try {
    // The 1 added here is taken off again in the constructor. A failure to write is reported but
    // does not leave this method, so closing goes on.
    racerlist::WriteListSettings(cboViewMode_->currentIndex() + 1, chkFilter_->isChecked() ? 1 : 0);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmRacerList::resizeEvent(QResizeEvent* event) {
  ChildForm::resizeEvent(event);
  const int height = vt::PixelsToTwips(this->height());
  // At this height or less nothing would remain for the tree and the list, and their height would
  // turn zero or negative.
  if (height <= kListBelow) return;
  tvwTree_->setGeometry(Rect(120, kListTop, 2200, height - kListBelow));
  lvwList_->setGeometry(Rect(2380, kListTop, 7660, height - kListBelow));
}
