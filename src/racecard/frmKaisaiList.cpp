/*
 * Lists one day's venues and their races, and turns the selection into the date, venue and race
 * with which the buttons open other windows. A new date goes through RefreshKaisaiDate, which
 * empties the tree and the list, reads the venues and selects the root. A node goes through
 * SelectJyoNode, which fills the list with venues or races. Both paths end in SetCommandState,
 * which reads the widgets back into datShown_, intSelectJyo_ and intSelectRace_ and enables the
 * buttons. The commands use those fields, not the widgets, so a changed selection has to be
 * followed by SetCommandState.
 */
#include "racecard/frmKaisaiList.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>

#include "common/basFunction.h"
#include "common/basMenu.h"
#include "common/basModule.h"
#include "common/commandbar.h"
#include "common/imagelists.h"
#include "common/viewopeners.h"
#include "data/openingday.h"
#include "platform/datepicker.h"
#include "platform/dayserial.h"
#include "platform/listview.h"
#include "platform/popupmenu.h"
#include "platform/ui.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace {

const QString kTag = u"frmKaisaiList"_s;
// Tree nodes carry their key under this role: "ROOT", or what ItemKey makes of a venue code;
// KeyCode turns the latter back into the code.
constexpr int kKeyRole = Qt::UserRole;

// The designed client area, and the room above and below the tree and list.
constexpr int kClientWidth = 9960;
constexpr int kClientHeight = 5650;
// In twips: 955 above the tree and the list and 120 below them. At the designed height 5650 - 1075
// = 4575 is left, the height the constructor gives both.
constexpr int kListRoom = 1075;

using vt::Px;

bool Available(QStringView kind) { return ViewOpeners::IsAvailable(kind); }

// A venue or race that the day does not list.
[[noreturn]] void RaiseNotListed() { vt::Raise(35601, u"要素が見つかりません。"_s); }

}  // namespace

frmKaisaiList* frmKaisaiList::Instance() { return dynamic_cast<frmKaisaiList*>(ChildForm::FindByTag(kTag)); }

// Builds the widgets but reads no day. datShown_ stays 0 until Position has filled the window,
// which is how Position tells a fresh window from one in use.
frmKaisaiList::frmKaisaiList() : ChildForm(kTag, kTag) {
  setWindowTitle(u"開催リスト"_s);
  setFont(vt::DialogFont());

  MakeCommandBar(this,
                 {{&cmdShusohyo_, u"cmdShusohyo", u"出走表"},
                  {&cmdSeiseki_, u"cmdSeiseki", u"競走成績"},
                  {&cmdMember_, u"cmdMember", u"出場選手"},
                  {&cmdMark_, u"cmdMark", u"マーク出走"},
                  {&cmdPrint_, u"cmdPrint", u"印刷"},
                  {&cmdWebPage_, u"cmdWebPage", u"Web情報"},
                  {&cmdClose_, u"cmdClose", u"閉じる"}},
                 kClientWidth);
  connect(cmdShusohyo_, &QPushButton::clicked, this, &frmKaisaiList::cmdShusohyo_Click);
  connect(cmdSeiseki_, &QPushButton::clicked, this, &frmKaisaiList::cmdSeiseki_Click);
  connect(cmdMember_, &QPushButton::clicked, this, &frmKaisaiList::cmdMember_Click);
  connect(cmdMark_, &QPushButton::clicked, this, &frmKaisaiList::cmdMark_Click);
  connect(cmdPrint_, &QPushButton::clicked, this, &frmKaisaiList::cmdPrint_Click);
  connect(cmdWebPage_, &QPushButton::clicked, this, [this] {
    pmuPopupWeb_->Popup(pmuPopupWeb_->IndexOf(u"Web"_s),
                        cmdWebPage_->mapToGlobal(QPoint(0, cmdWebPage_->height())));
  });
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });

  dtpDate_ = vt::MakeDatePicker(this);
  dtpDate_->setObjectName(u"dtpDate"_s);
  dtpDate_->setGeometry(vt::TwipsRect(120, 550, 2000, 345));
  connect(dtpDate_, &QDateEdit::dateChanged, this, [this] { dtpDate_Change(); });

  const vt::ImageList& images = appimages::imlImages();
  nodeIcon_.addPixmap(images.Icon(0).pixmap(16, 16), QIcon::Normal);
  nodeIcon_.addPixmap(images.Icon(1).pixmap(16, 16), QIcon::Selected);
  tvwTree_ = new QTreeWidget(this);
  tvwTree_->setObjectName(u"tvwTree"_s);
  tvwTree_->setHeaderHidden(true);
  tvwTree_->setColumnCount(1);
  tvwTree_->setGeometry(vt::TwipsRect(120, 955, 2000, 4575));
  root_ = new QTreeWidgetItem(tvwTree_, QStringList{u"開催場"_s});
  root_->setData(0, kKeyRole, u"ROOT"_s);
  root_->setIcon(0, nodeIcon_);
  // A mouse click on another node can bring both this signal and currentItemChanged below. The
  // later call finds the node already shown and merely refreshes the command state.
  connect(tvwTree_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* node) { tvwTree_NodeClick(node); });
  connect(tvwTree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
    // The keyboard moved the selection (a change by code blocks the signal).
    if (node != nullptr) tvwTree_NodeClick(node);
  });

  lvwList_ = new vt::ListView(this);
  lvwList_->setObjectName(u"lvwList"_s);
  lvwList_->SetFullRowSelect(true);
  lvwList_->SetSmallIcons(images.Icons());
  lvwList_->setGeometry(vt::TwipsRect(2180, 955, 7660, 4575));
  // A press clears the flag and a click on a row sets it again, so a double click beside the rows
  // does not open the row that is still selected.
  connect(lvwList_, &vt::ListView::MouseDown, this, [this] { blnRowClicked_ = false; });
  connect(lvwList_, &vt::ListView::ItemClick, this, [this] {
    SetCommandState();
    blnRowClicked_ = true;
  });
  connect(lvwList_, &vt::ListView::MouseUp, this, [this] { SetCommandState(); });
  // The arrow keys move the selection too, so the buttons are brought up to date when a key is
  // released.
  connect(lvwList_, &vt::ListView::KeyUp, this, [this] { SetCommandState(); });
  connect(lvwList_, &vt::ListView::DblClick, this, [this] {
    if (blnRowClicked_) OpenSelectedItem();
  });
  connect(lvwList_, &vt::ListView::KeyDown, this, [this](int* key, int) {
    if (*key == Qt::Key_Return || *key == Qt::Key_Enter) {
      *key = 0;
      OpenSelectedItem();
    }
  });

  InitWebMenu();

  // The list's column header takes the room of its first row: the window is
  // as much taller as the header is higher than designed.
  const int header = vt::PixelsToTwips(lvwList_->header()->sizeHint().height());
  // Set before resize(), because resizeEvent compares the window's width with it, in pixels.
  intDesignWidth_ = Px(kClientWidth);
  // 240 twips is the header height the design counts with: a header of 300 makes the window 60
  // taller.
  resize(intDesignWidth_, Px(kClientHeight + (header - 240)));
}

// Needs cmdWebPage_ and so runs after MakeCommandBar. The button's handler looks at pmuPopupWeb_
// only when pressed, so it could be connected before the menu existed.
void frmKaisaiList::InitWebMenu() {
  pmuPopupWeb_ = new vt::PopupMenu(cmdWebPage_);
  pmuPopupWeb_->setObjectName(u"pmuPopupWeb"_s);
  basMenu::BuildWebMenu(*pmuPopupWeb_, kaisailist::kWebItems);
  connect(pmuPopupWeb_, &vt::PopupMenu::Click, this, &frmKaisaiList::pmuPopupWeb_Click);
}

// ---------------------------------------------------------------- opening

void frmKaisaiList::ShowForm(double datDate, int intJyo, int intRNumber) {
  vt::BusyCursor busy;
  frmKaisaiList& f = ChildForm::LoadForm<frmKaisaiList>(kTag, [] { return new frmKaisaiList; });
  f.SetMaxButton(false);
  f.ShowChild();
  try {
    f.Position(datDate, intJyo, intRNumber);
  } catch (...) {
    basModule::ShowErrorMessage();
    f.Unload();
  }
}

// Compares the request with what SetCommandState recorded last and reloads only what differs. The
// date comes first, since refreshing it goes back to the root and makes new venue nodes. A race
// without a venue is ignored: (date, 0, 5) is treated like the date alone.
void frmKaisaiList::Position(double datDate, int intJyo, int intRNumber) {
  if (datDate != 0 && intJyo != 0 && intRNumber != 0) {
    if (datDate != datShown_) {
      SetPickerDate(datDate);
      RefreshKaisaiDate();
    }
    // Under the root intSelectJyo_ may already equal the wanted venue, because its row is
    // selected, while its races are not in the list. The second test steps into the venue in that
    // case too.
    if (intJyo != intSelectJyo_ || intShownNode_ == 1) {
      QTreeWidgetItem* node = JyoNode(intJyo);
      if (node == nullptr) RaiseNotListed();
      SelectJyoNode(node);
    }
    if (intRNumber != intSelectRace_) SelectRaceItem(kaisailist::ItemKey(intRNumber));
    lvwList_->setFocus(Qt::OtherFocusReason);
  } else if (datDate == 0 || intJyo == 0) {
    if (datDate != 0) {
      SetPickerDate(datDate);
      if (datDate != datShown_) RefreshKaisaiDate();
      dtpDate_->setFocus(Qt::OtherFocusReason);
    } else if (datShown_ == 0) {
      SetPickerDate(openingday::ViewOpeningDay());
      RefreshKaisaiDate();
    }
  } else {
    if (datDate != datShown_) {
      SetPickerDate(datDate);
      RefreshKaisaiDate();
    }
    // A venue that is already the selected one, by its row or by its node, leaves the display as
    // it is. A window showing that venue's races goes on showing them, and the focus goes to the
    // tree.
    if (intJyo != intSelectJyo_) {
      SelectJyoNode(root_);
      SelectRaceItem(kaisailist::ItemKey(intJyo));
    }
    if (intShownNode_ == 1) {
      lvwList_->setFocus(Qt::OtherFocusReason);
    } else {
      tvwTree_->setFocus(Qt::OtherFocusReason);
    }
  }
  // The row and the focus may have changed after SelectJyoNode made its own update, so the state
  // is read once more.
  SetCommandState();
}

// With the signal let through, dtpDate_Change would fill the window as well; here the callers
// decide whether a refresh is needed.
void frmKaisaiList::SetPickerDate(double datDate) {
  const QSignalBlocker block(dtpDate_);
  dtpDate_->setDate(vt::SerialToDate(datDate));
}

double frmKaisaiList::PickerDate() const { return vt::ToSerial(dtpDate_->date()); }

// ---------------------------------------------------------------- filling

void frmKaisaiList::RefreshKaisaiDate() {
  vt::BusyCursor busy;
  jyoList_.clear();
  blnSeiseki_.clear();
  {
    // Deleting the current node would make the tree emit currentItemChanged and fill the list in
    // the middle of the clearing. takeChildren hands the nodes over, so they are deleted here.
    const QSignalBlocker block(tvwTree_);
    qDeleteAll(root_->takeChildren());
  }
  intShownNode_ = 0;
  lvwList_->ClearItems();
  LoadJyoList();
  {
    const QSignalBlocker block(tvwTree_);
    tvwTree_->setCurrentItem(root_);
  }
  SelectJyoNode(root_);
  root_->setExpanded(true);
}

void frmKaisaiList::LoadJyoList() {
  jyoList_ = kaisailist::LoadJyoList(PickerDate());
  const QSignalBlocker block(tvwTree_);
  for (const kaisailist::KaisaiJyo& j : jyoList_) {
    auto* node = new QTreeWidgetItem(root_, QStringList{kaisailist::JyoRowTexts(j).front()});
    node->setData(0, kKeyRole, kaisailist::ItemKey(j.intJyo));
    node->setIcon(0, nodeIcon_);
  }
}

// Makes the node current before filling, because LoadRaceList takes the venue from the current
// node. The columns are set before the rows and fitted after them, when the texts are there to be
// measured. A node already shown is not read again.
void frmKaisaiList::SelectJyoNode(QTreeWidgetItem* node) {
  const int index = NodeIndex(node);
  {
    const QSignalBlocker block(tvwTree_);
    tvwTree_->setCurrentItem(node);
  }
  if (index != intShownNode_) {
    intShownNode_ = index;
    lvwList_->ClearItems();
    SetListColumns();
    blnSeiseki_.clear();
    if (index == 1) {
      ShowJyoList();
    } else {
      LoadRaceList();
    }
    FitListColumns();
  }
  SetCommandState();
}

void frmKaisaiList::FitListColumns() {
  // The designed widths are the least: a column whose texts need more in
  // the system's font is widened, so that nothing is cut short.
  const QAbstractItemView& view = *lvwList_;
  for (int c = 1; c <= lvwList_->ColumnCount(); ++c) {
    // Both hints are in pixels and count columns from 0, while the list counts from 1 and takes
    // twips. A column designed at 900 whose texts need 1100 becomes 1100; one that needs 700 stays
    // at 900.
    const int need = std::max(view.sizeHintForColumn(c - 1), lvwList_->header()->sectionSizeHint(c - 1));
    const int designed = (blnJyoColumns_ ? kaisailist::kJyoColumns[static_cast<size_t>(c - 1)].width
                                         : kaisailist::kRaceColumns[static_cast<size_t>(c - 1)].width);
    lvwList_->SetColumnWidth(c, std::max(designed, vt::PixelsToTwips(need)));
  }
}

void frmKaisaiList::ShowJyoList() {
  for (const kaisailist::KaisaiJyo& j : jyoList_) {
    const QStringList texts = kaisailist::JyoRowTexts(j);
    const int item = lvwList_->AddItem(kaisailist::ItemKey(j.intJyo), texts[0], 1);
    for (int s = 1; s < texts.size(); ++s) lvwList_->SetSubItem(item, s, texts[s]);
  }
}

// Adds rows and blnSeiseki_ entries in step, so the flag of row n stands at n - 1. SelectJyoNode
// has emptied both before.
void frmKaisaiList::LoadRaceList() {
  const int intJyo = kaisailist::KeyCode(tvwTree_->currentItem()->data(0, kKeyRole).toString());
  for (const kaisailist::KaisaiRace& r : kaisailist::LoadRaceList(PickerDate(), intJyo)) {
    const QStringList texts = kaisailist::RaceRowTexts(r);
    const int item = lvwList_->AddItem(kaisailist::ItemKey(r.intRNumber), texts[0], 3);
    for (int s = 1; s < texts.size(); ++s) lvwList_->SetSubItem(item, s, texts[s]);
    blnSeiseki_.push_back(r.blnSeiseki);
  }
}

// Rebuilds the columns only when changing between venues and races; going from one venue to
// another keeps them. blnJyoColumns_ starts false with no columns set, which works because the
// first node shown is the root.
void frmKaisaiList::SetListColumns() {
  const auto set = [this](const auto& columns) {
    lvwList_->ClearColumns();
    for (const kaisailist::ListColumn& c : columns) {
      lvwList_->AddColumn(QString::fromUtf16(c.caption), c.width, c.alignment);
    }
  };
  if (intShownNode_ == 1 && !blnJyoColumns_) {
    set(kaisailist::kJyoColumns);
    blnJyoColumns_ = true;
  } else if (intShownNode_ != 1 && blnJyoColumns_) {
    set(kaisailist::kRaceColumns);
    blnJyoColumns_ = false;
  }
}

// Searches the rows now in the list, so the right node has to be shown first. Rows count from 1,
// and 0 means that no row has the key.
void frmKaisaiList::SelectRaceItem(const QString& strKey) {
  const int item = lvwList_->FindItem(strKey);
  if (item == 0) RaiseNotListed();
  lvwList_->SetSelectedItem(item);
  lvwList_->EnsureVisible(item);
}

QTreeWidgetItem* frmKaisaiList::JyoNode(int intJyo) const {
  const QString key = kaisailist::ItemKey(intJyo);
  for (int i = 0; i < root_->childCount(); ++i) {
    if (root_->child(i)->data(0, kKeyRole).toString() == key) return root_->child(i);
  }
  return nullptr;
}

// Gives a position, not a venue code: the root is 1 and the third venue, child 2, is 4. A node
// that is neither gives 0.
int frmKaisaiList::NodeIndex(const QTreeWidgetItem* node) const {
  if (node == root_) return 1;
  const int i = root_->indexOfChild(const_cast<QTreeWidgetItem*>(node));
  return i < 0 ? 0 : i + 2;
}

// ---------------------------------------------------------------- state and commands

void frmKaisaiList::SetCommandState() {
  datShown_ = PickerDate();
  intSelectJyo_ = 0;
  intSelectRace_ = 0;
  for (QPushButton* b : {cmdShusohyo_, cmdSeiseki_, cmdMember_, cmdMark_, cmdPrint_}) b->setEnabled(false);
  if (root_->childCount() > 0) cmdMark_->setEnabled(Available(ViewOpeners::kMarker));
  if (intShownNode_ >= 2) {
    intSelectJyo_ = kaisailist::KeyCode(tvwTree_->currentItem()->data(0, kKeyRole).toString());
    cmdMember_->setEnabled(Available(ViewOpeners::kMember));
    cmdPrint_->setEnabled(Available(ViewOpeners::kPrintSelect));
  }
  const int item = lvwList_->SelectedItem();
  if (item != 0 && lvwList_->ItemSelected(item)) {
    const int code = kaisailist::KeyCode(lvwList_->ItemKey(item));
    if (intShownNode_ == 1) {
      intSelectJyo_ = code;
      cmdMember_->setEnabled(Available(ViewOpeners::kMember));
      cmdPrint_->setEnabled(Available(ViewOpeners::kPrintSelect));
    } else {
      intSelectRace_ = code;
      cmdShusohyo_->setEnabled(Available(ViewOpeners::kShusohyo));
      // Row 3 reads blnSeiseki_[2]; the size test keeps a row without a flag from reading past the
      // end.
      const bool results = static_cast<size_t>(item) <= blnSeiseki_.size() && blnSeiseki_[item - 1];
      cmdSeiseki_->setEnabled(results && Available(ViewOpeners::kSeiseki));
    }
  }
  // Recorded now, because pressing a button may move the focus before cmdPrint_Click asks where it
  // was.
  const QWidget* focused = focusWidget();
  if (focused == tvwTree_) {
    strFocusKind_ = u"TreeView"_s;
  } else if (focused == lvwList_) {
    strFocusKind_ = u"ListView"_s;
  } else {
    strFocusKind_ = focused == nullptr ? QString() : QString::fromLatin1(focused->metaObject()->className());
  }
}

qint32 frmKaisaiList::SelectedRaceID() const {
  return basFunction::MakeRaceID(datShown_, intSelectJyo_, intSelectRace_);
}

// A venue row leads to the races of that venue. For a race row the enabled buttons decide: the
// results come first, the race card is next, and with both disabled nothing happens.
void frmKaisaiList::OpenSelectedItem() {
  const int item = lvwList_->SelectedItem();
  if (item == 0 || !lvwList_->ItemSelected(item)) return;
  try {
    if (intShownNode_ == 1) {
      QTreeWidgetItem* node = JyoNode(kaisailist::KeyCode(lvwList_->ItemKey(item)));
      if (node == nullptr) RaiseNotListed();
      vt::BusyCursor busy;
      SelectJyoNode(node);
    } else if (cmdSeiseki_->isEnabled()) {
      cmdSeiseki_Click();
    } else if (cmdShusohyo_->isEnabled()) {
      cmdShusohyo_Click();
    }
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

// Answers the user's changes only, since SetPickerDate blocks the signal. Exceptions must not pass
// through Qt's signal delivery, so they are shown here; unlike in ShowForm, the window stays open.
void frmKaisaiList::dtpDate_Change() {
  try {
    RefreshKaisaiDate();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmKaisaiList::tvwTree_NodeClick(QTreeWidgetItem* node) {
  try {
    vt::BusyCursor busy;
    SelectJyoNode(node);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmKaisaiList::cmdShusohyo_Click() { ViewOpeners::OpenShusohyo(SelectedRaceID()); }
void frmKaisaiList::cmdSeiseki_Click() { ViewOpeners::OpenSeiseki(SelectedRaceID()); }
void frmKaisaiList::cmdMember_Click() { ViewOpeners::OpenMember(datShown_, intSelectJyo_); }
void frmKaisaiList::cmdMark_Click() { ViewOpeners::OpenMarker(datShown_); }

void frmKaisaiList::cmdPrint_Click() {
  // After the tree had the focus the whole venue-day is proposed, even with
  // a race row selected.
  const int race = strFocusKind_ != u"TreeView" ? intSelectRace_ : 0;
  try {
    ViewOpeners::OpenPrintSelect(datShown_, intSelectJyo_, race, PredictionSession());
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmKaisaiList::pmuPopupWeb_Click(int index) {
  try {
    vt::BusyCursor busy;
    const QString url = kaisailist::GetWebUrl(pmuPopupWeb_->Key(index));
    // An empty address means that there is no page to open for the item.
    if (!url.isEmpty()) basMenu::OpenUrl(url);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

// ---------------------------------------------------------------- window

void frmKaisaiList::resizeEvent(QResizeEvent* event) {
  ChildForm::resizeEvent(event);
  QMdiSubWindow* sub = SubWindow();
  if (sub != nullptr && (sub->isMinimized() || sub->isMaximized())) return;
  // Only the height can change: the width goes back to the designed one.
  if (sub != nullptr && width() != intDesignWidth_) {
    // Keeps the frame's share: with a subwindow of 690 pixels, a content of 674 and a design of
    // 664, the subwindow becomes 680. The resize brings another resizeEvent, which then sets the
    // heights.
    sub->resize(sub->width() + intDesignWidth_ - width(), sub->height());
    return;
  }
  const int inner = vt::PixelsToTwips(height());
  // At 1075 twips or less no room is left for the tree and the list, so they keep their last
  // height.
  if (inner > kListRoom) {
    tvwTree_->resize(tvwTree_->width(), Px(inner - kListRoom));
    lvwList_->resize(lvwList_->width(), Px(inner - kListRoom));
  }
}
