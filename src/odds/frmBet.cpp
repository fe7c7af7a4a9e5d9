/*
 * A modal dialog over the shared ticket list TohyoFunakenList, in which stakes are set one by one
 * or distributed over the tickets. PrintTohyoList rebuilds the grid from the list and records each
 * row's ticket in rowTickets_, through which TicketOfRow finds it again. Stake, delete and odds
 * commands change the list and then print; check marks go the other way, from the cell to the
 * ticket in grdBet_CellChanged. The grid handlers ignore events raised while Redraw is off.
 * Outside code reaches the open dialog through the pointer in Current, and blnClosing_ stops the
 * handlers once UnloadForm has run.
 */
#include "odds/frmBet.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <optional>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/tohyofunaken.h"
#include "data/oddstables.h"
#include "odds/oddslayouts.h"
#include "odds/oddsstake.h"
#include "odds/oddsticket.h"
#include "platform/flexgrid.h"
#include "platform/popupmenu.h"
#include "platform/ui.h"
#include "platform/updown.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;
using basData::TohyoFunaken;
using basData::TohyoFunakenList;

namespace {

using vt::Px;

// OLE colours hold blue in the high byte: 0xFF8080 is a light blue, 0x007700 a green and 0x6600FF
// a red.
constexpr vt::OleColor kColorCurrentRow = 0xFF8080;
constexpr vt::OleColor kColorStake = 0x007700;
constexpr vt::OleColor kColorLoss = 0x6600FF;
// Two heading rows stand above the tickets, so ticket i is in grid row i + 2.
constexpr int kFixedRows = 2;

// The open dialog, or null. It is returned by reference so that the constructor and destructor can
// assign to it.
frmBet*& Current() {
  static frmBet* current = nullptr;
  return current;
}

QString RenshoName(int intRensho) { return odds::BetKindName(intRensho); }

// The boats of a ticket, first to last.
std::vector<int> Boats(const TohyoFunaken& t) {
  // Kumiban packs the boats as decimal digits: 12 of kinds 1 to 3 gives {1, 2}, and 123 of kinds 4
  // and 5 gives {1, 2, 3}. For other kinds the number itself is the one boat.
  const int k = t.Kumiban;
  if (t.Rensho >= 1 && t.Rensho <= 3) return {k / 10, k % 10};
  if (t.Rensho == 4 || t.Rensho == 5) return {k / 100, k / 10 % 10, k % 10};
  return {k};
}

// With the default pattern 1500 becomes 1,500円.
QString Yen(qint64 amount, const QString& pattern = u"#,##0"_s) {
  return vt::Format(static_cast<double>(amount), pattern) + u"円"_s;
}

// Addresses the cell directly, without the Select that SetCellBackColor needs, so the current cell
// stays where it is. The row change handler depends on that when it moves its mark.
void SetCellBack(vt::FlexGrid& grd, int r, int c, vt::OleColor color) {
  grd.Model()->ModifyFormats({r, c, r, c}, [color](vt::FlexCellFormat& f) { f.backColor = color; });
}

// An amount box of a frame (at most 7 digits) with its up-down, "円" and
// "実行": txt<name>, upd<name>, lbl<name>Tani, cmd<name>.
void MakeAmountRow(QWidget* fra, const QString& name, int top, QLineEdit*& txt, vt::UpDown*& upd,
                   QLabel*& tani, QPushButton*& cmd) {
  txt = new QLineEdit(fra);
  txt->setObjectName(u"txt"_s + name);
  txt->setMaxLength(7);
  txt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  txt->setGeometry(Px(150), Px(top), Px(1320), Px(330));
  upd = new vt::UpDown(fra);
  upd->setObjectName(u"upd"_s + name);
  upd->setGeometry(Px(1470), Px(top), Px(255), Px(330));
  upd->SetBuddy(txt);
  upd->SetRange(0, odds::kMaxTohyogaku);
  // One step is 100 yen. Typed text is read by odds::ReadTohyogaku when a command runs.
  upd->SetIncrement(100);
  tani = new QLabel(u"円"_s, fra);
  tani->setObjectName(u"lbl"_s + name + u"Tani"_s);
  tani->setGeometry(Px(1770), Px(top + 30), Px(240), Px(270));
  cmd = new QPushButton(u"実行"_s, fra);
  cmd->setObjectName(u"cmd"_s + name);
  // Keeps Enter from clicking this button by default; eventFilter decides what Enter does in the
  // amount boxes.
  cmd->setAutoDefault(false);
  cmd->setGeometry(Px(2070), Px(top - 30), Px(780), Px(375));
}

}  // namespace

frmBet::frmBet(QWidget* parent, UpdateOdds updateOdds) : QDialog(parent), updateOdds_(std::move(updateOdds)) {
  Current() = this;
  setObjectName(u"frmBet"_s);
  setWindowTitle(u"投票配分計算"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(13065), Px(6945));

  grdOdds_ = new vt::FlexGrid(this);
  grdOdds_->setObjectName(u"grdOdds"_s);
  grdOdds_->setGeometry(Px(120), Px(120), Px(5430), Px(690));
  grdSum_ = new vt::FlexGrid(this);
  grdSum_->setObjectName(u"grdSum"_s);
  grdSum_->setGeometry(Px(5700), Px(120), Px(1530), Px(690));
  grdBet_ = new vt::FlexGrid(this);
  grdBet_->setObjectName(u"grdBet"_s);
  grdBet_->setGeometry(Px(120), Px(930), Px(9660), Px(5880));

  const int x = 9960;
  fraPack_ = new QGroupBox(u"投票額の配分計算"_s, this);
  fraPack_->setObjectName(u"fraPack"_s);
  fraPack_->setGeometry(Px(x), Px(60), Px(2985), Px(2880));
  const QString captions[] = {u"同利益配分 (総投票額)"_s, u"同利益配分 (目標利益額)"_s,
                              u"同じ投票額 (総投票額)"_s, u"同じ投票額 (1点投票額)"_s};
  for (int i = 0; i < 4; ++i) {
    auto* opt = new QRadioButton(captions[i], fraPack_);
    opt->setObjectName(u"optPack%1"_s.arg(i + 1));
    opt->setGeometry(Px(150), Px(330 + 300 * i), Px(2700), Px(285));
    // clicked is emitted for the user's clicks but not by setChecked, so code that checks a button
    // must call optPack_Click itself.
    connect(opt, &QRadioButton::clicked, this, [this, i] { optPack_Click(i + 1); });
    optPack_[static_cast<size_t>(i)] = opt;
  }
  chkPack_ = new QCheckBox(u"[配分対象] 非選択を元返し"_s, fraPack_);
  chkPack_->setObjectName(u"chkPack"_s);
  chkPack_->setGeometry(Px(150), Px(1560), Px(2760), Px(285));
  lblPack_ = new QLabel(fraPack_);
  lblPack_->setObjectName(u"lblPack"_s);
  lblPack_->setGeometry(Px(150), Px(1950), Px(1200), Px(270));
  MakeAmountRow(fraPack_, u"Pack"_s, 2250, txtPack_, updPack_, lblPackTani_, cmdPack_);
  connect(cmdPack_, &QPushButton::clicked, this, &frmBet::cmdPack_Click);

  fraItem_ = new QGroupBox(u"投票額の個別変更"_s, this);
  fraItem_->setObjectName(u"fraItem"_s);
  fraItem_->setGeometry(Px(x), Px(3060), Px(2985), Px(840));
  MakeAmountRow(fraItem_, u"Item"_s, 330, txtItem_, updItem_, lblItemTani_, cmdItem_);
  vt::KeepBelowTitle(fraItem_);
  connect(cmdItem_, &QPushButton::clicked, this, &frmBet::cmdItem_Click);

  // eventFilter compares the watched object with these two members; it gives them their selection
  // on focus, their Enter key and their digit check.
  txtPack_->installEventFilter(this);
  txtItem_->installEventFilter(this);

  auto* lblInfo = new QLabel(u"舟券は [オッズ] ウィンドウで指定"_s, this);
  lblInfo->setObjectName(u"lblInfo"_s);
  lblInfo->setGeometry(Px(x), Px(4050), Px(2985), Px(270));
  // The legend's squares take the same colour constants as the 配分対象 cells, so both change
  // together.
  const auto swatch = [this](const QString& name, vt::OleColor color, int top) {
    auto* shp = new QLabel(this);
    shp->setObjectName(name);
    shp->setGeometry(Px(x), Px(top), Px(240), Px(240));
    shp->setAutoFillBackground(true);
    shp->setFrameShape(QFrame::Box);
    QPalette pal = shp->palette();
    pal.setColor(QPalette::Window, vt::ToQColor(color));
    shp->setPalette(pal);
  };
  swatch(u"shpColorLeft"_s, odds::kColorTarget, 4395);
  swatch(u"shpColorRight"_s, odds::kColorNotTarget, 4725);
  auto* lblInfoLeft = new QLabel(u"左クリック : [配分対象] 選択"_s, this);
  lblInfoLeft->setObjectName(u"lblInfoLeft"_s);
  lblInfoLeft->setGeometry(Px(x + 330), Px(4380), Px(2655), Px(270));
  auto* lblInfoRight = new QLabel(u"右クリック : [配分対象] 非選択"_s, this);
  lblInfoRight->setObjectName(u"lblInfoRight"_s);
  lblInfoRight->setGeometry(Px(x + 330), Px(4710), Px(2655), Px(270));

  cmdMenu_ = new QPushButton(u"リスト操作"_s, this);
  cmdMenu_->setObjectName(u"cmdMenu"_s);
  cmdMenu_->setAutoDefault(false);
  cmdMenu_->setGeometry(Px(x), Px(5760), Px(1425), Px(420));
  connect(cmdMenu_, &QPushButton::clicked, this,
          [this] { PopupListMenu(mapToGlobal(QPoint(cmdMenu_->x(), cmdMenu_->y() + Px(320)))); });
  cmdClose_ = new QPushButton(u"閉じる"_s, this);
  cmdClose_->setObjectName(u"cmdClose"_s);
  cmdClose_->setAutoDefault(false);
  cmdClose_->setGeometry(Px(x + 1560), Px(5760), Px(1425), Px(420));
  connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);

  InitGrids();
  // setChecked alone would leave the amount label empty, so the handler is called by hand to set
  // up method 1.
  optPack_[0]->setChecked(true);
  optPack_Click(1);
  InitListMenu();
}

frmBet::~frmBet() {
  // Cleared only while it still points here, so that destroying an older dialog does not
  // unregister a newer one.
  if (Current() == this) Current() = nullptr;
}

frmBet* frmBet::Instance() { return Current(); }

void frmBet::UnloadForm() {
  if (frmBet* dlg = Current()) {
    // Set before reject, so that a handler still on the call stack, such as one waiting for
    // updateOdds_, sees Closing() on its return and leaves the grid alone.
    dlg->blnClosing_ = true;
    dlg->reject();
  }
}

bool frmBet::Closing() const { return blnClosing_; }

// Finds the ticket by kind and number, not by position, because the shared list can change while
// the grid still shows the old rows: a removed ticket then gives null, not its neighbour. Row 3
// looks up rowTickets_[1]; heading rows and rows past the end give null. The pointer leads into
// the list itself, so do not keep it across an insertion or removal.
TohyoFunaken* frmBet::TicketOfRow(int row) const {
  const int i = row - kFixedRows;
  if (i < 0 || i >= static_cast<int>(rowTickets_.size())) return nullptr;
  const auto& [rensho, kumiban] = rowTickets_[static_cast<size_t>(i)];
  for (TohyoFunaken& t : TohyoFunakenList) {
    if (t.Rensho == rensho && t.Kumiban == kumiban) return &t;
  }
  return nullptr;
}

// Compares the tickets and their order only. A changed stake, odds value or target mark still
// counts as the same list.
bool frmBet::RowsShowTheList() const {
  if (rowTickets_.size() != TohyoFunakenList.size()) return false;
  for (size_t i = 0; i < rowTickets_.size(); ++i) {
    const TohyoFunaken& t = TohyoFunakenList[i];
    if (rowTickets_[i] != std::pair<int, qint16>(t.Rensho, t.Kumiban)) return false;
  }
  return true;
}

void frmBet::ShowChangedList() {
  frmBet* dlg = Current();
  // Rows that already match the list are not printed again, which also keeps the user's current
  // row and typed amount.
  if (dlg == nullptr || dlg->Closing() || dlg->RowsShowTheList()) return;
  dlg->PrintTohyoList();
  dlg->PrintTohyoSum();
  dlg->PrintGoseiOdds();
}

void frmBet::ShowForm(qint32 lngRaceID, bool blnKakutei, UpdateOdds updateOdds, QWidget* parent) {
  Q_UNUSED(blnKakutei);
  // The dialog lives on the stack, so Current() points to it only for the duration of this call.
  frmBet dlg(parent != nullptr ? parent : QApplication::activeWindow(), std::move(updateOdds));
  try {
    // The busy cursor ends with this block, before exec, so the pointer is normal while the dialog
    // is open. If the first print fails, the error is reported and the dialog is not shown.
    vt::BusyCursor busy;
    dlg.setWindowTitle(u"投票配分計算 : "_s + basFunction::FormatRaceID(lngRaceID));
    dlg.PrintTohyoList();
    dlg.PrintTohyoSum();
    dlg.PrintGoseiOdds();
  } catch (...) {
    basModule::ShowErrorMessage();
    return;
  }
  dlg.exec();
}

// ---------------------------------------------------------------- grids

void frmBet::InitGrids() {
  for (vt::FlexGrid* g : {grdOdds_, grdSum_, grdBet_}) {
    g->setFont(vt::DialogFont());
    g->SetRowHeightMin(320);
    // With highlight and selection off, the current row is shown by the colour that
    // grdBet_AfterRowColChange gives to its column 0.
    g->SetHighLight(vt::flexHighlightNever);
    g->SetBackColorFixed(vt::kSysButtonFace);
    g->SetAllowSelection(false);
  }
  for (vt::FlexGrid* g : {grdOdds_, grdSum_}) {
    g->SetScrollBars(vt::flexScrollBarNone);
    g->SetFocusRect(vt::flexFocusNone);
    g->setFocusPolicy(Qt::NoFocus);
  }

  vt::FlexGrid& o = *grdOdds_;
  o.SetRows(2);
  o.SetCols(6);
  o.SetFixedRows(1);
  o.SetFixedCols(0);
  for (int c = 0; c < 6; ++c) {
    o.SetColWidth(c, 900);
    o.SetColAlignment(c, vt::flexAlignCenterCenter);
    // The same text goes into all six cells; the merge settings below join equal neighbours in the
    // fixed row into one heading.
    o.SetTextMatrix(0, c, u"合成オッズ"_s);
  }
  const QString labels[] = {u"全投票"_s, u"対象"_s, u"非対象"_s};
  const vt::OleColor values[] = {0, odds::kColorTarget, odds::kColorNotTarget};
  // Labels stand in columns 0, 2 and 4, and their values in 1, 3 and 5, where PrintGoseiOdds
  // writes them. A colour of 0 leaves the value cell as it is.
  for (int i = 0; i < 3; ++i) {
    o.SetTextMatrix(1, 2 * i, labels[i]);
    SetCellBack(o, 1, 2 * i, vt::kSysButtonFace);
    if (values[i] != 0) SetCellBack(o, 1, 2 * i + 1, values[i]);
  }
  o.SetMergeRow(0, true);
  o.SetMergeCells(vt::flexMergeFixedOnly);

  vt::FlexGrid& s = *grdSum_;
  s.SetRows(2);
  s.SetCols(1);
  s.SetFixedRows(1);
  s.SetFixedCols(0);
  s.SetColWidth(0, 1500);
  s.SetColAlignment(0, vt::flexAlignRightCenter);
  s.SetTextMatrix(0, 0, u"投票金額合計"_s);
  // The column's right alignment would also apply to the heading, so that cell is centred on its
  // own.
  s.Model()->ModifyFormats({0, 0, 0, 0},
                           [](vt::FlexCellFormat& f) { f.alignment = vt::flexAlignCenterCenter; });

  vt::FlexGrid& b = *grdBet_;
  b.SetRows(kFixedRows);
  b.SetCols(11);
  b.SetFixedRows(kFixedRows);
  b.SetFixedCols(0);
  b.SetScrollBars(vt::flexScrollBarVertical);
  b.SetFocusRect(vt::flexFocusLight);
  b.SetEditable(true);
  struct Column {
    const char16_t* top;
    const char16_t* bottom;
    int width;
    int alignment;
  };
  // Equal neighbouring texts are merged: 投票舟券 spans columns 2 to 7, 的中計算 8 to 10 and 組番 3 to 5,
  // while the first two columns join downwards because top and bottom are the same. The handlers
  // and PrintTohyoList use these column positions as plain numbers, so a moved column must be
  // changed there too.
  const Column cols[] = {
      {u"項\r\n番", u"項\r\n番", 420, vt::flexAlignCenterCenter},
      {u"配分\r\n対象", u"配分\r\n対象", 540, vt::flexAlignCenterCenter},
      {u"投票舟券", u"勝式", 900, vt::flexAlignCenterCenter},
      {u"投票舟券", u"組番", 420, vt::flexAlignCenterCenter},
      {u"投票舟券", u"組番", 420, vt::flexAlignCenterCenter},
      {u"投票舟券", u"組番", 420, vt::flexAlignCenterCenter},
      {u"投票舟券", u"投票額", 1260, vt::flexAlignRightCenter},
      {u"投票舟券", u"オッズ", 900, vt::flexAlignRightCenter},
      {u"的中計算", u"払戻金", 1380, vt::flexAlignRightCenter},
      {u"的中計算", u"利益額", 1500, vt::flexAlignRightCenter},
      {u"的中計算", u"回収率", 1140, vt::flexAlignRightCenter},
  };
  for (int c = 0; c < 11; ++c) {
    b.SetColWidth(c, cols[c].width);
    b.SetColAlignment(c, cols[c].alignment);
    b.SetTextMatrix(0, c, QString::fromUtf16(cols[c].top));
    b.SetTextMatrix(1, c, QString::fromUtf16(cols[c].bottom));
  }
  b.Model()->ModifyFormats({0, 0, 1, 10},
                           [](vt::FlexCellFormat& f) { f.alignment = vt::flexAlignCenterCenter; });
  b.SetMergeRow(0, true);
  b.SetMergeRow(1, true);
  b.SetMergeCol(0, true);
  b.SetMergeCol(1, true);
  b.SetMergeCells(vt::flexMergeFixedOnly);

  connect(grdBet_, &vt::FlexGrid::AfterRowColChange, this,
          [this](int, int, int NewRow, int NewCol) { grdBet_AfterRowColChange(NewRow, NewCol); });
  // The grid as a whole is editable so that the check boxes in column 1 can be switched; editing
  // is refused in the other columns.
  connect(grdBet_, &vt::FlexGrid::StartEdit, this, [](int, int Col, bool* Cancel) {
    if (Col != 1) *Cancel = true;
  });
  connect(grdBet_, &vt::FlexGrid::CellChanged, this, &frmBet::grdBet_CellChanged);
  connect(grdBet_, &vt::FlexGrid::MouseUp, this, [this](int Button, int, QPoint pos) {
    if (Button == vt::vbRightButton) PopupListMenu(grdBet_->mapToGlobal(pos));
  });
}

// Rebuilds the ticket rows with Redraw off. The Select and SetCellChecked calls below can raise
// grid events, and both handlers return while Redraw is off, so printing writes nothing back into
// the tickets. rowTickets_ is filled in the same loop to keep it in step with the rows.
void frmBet::PrintTohyoList() {
  vt::FlexGrid& g = *grdBet_;
  // The hit figures of each row are calculated with the total of the whole list, so one changed
  // stake can alter other rows too. That is why even a single stake change prints everything
  // again.
  const qint64 lngSum = odds::CalcTohyoSum(TohyoFunakenList);
  const int oldRows = g.Rows();
  const int oldRow = g.Row();
  g.SetRedraw(false);
  g.SetRows(kFixedRows);
  g.SetRows(kFixedRows + static_cast<int>(TohyoFunakenList.size()));
  rowTickets_.clear();
  int r = kFixedRows;
  for (const TohyoFunaken& t : TohyoFunakenList) {
    rowTickets_.emplace_back(t.Rensho, t.Kumiban);
    g.Model()->Clear({r, 0, r, 10});
    g.SetTextMatrix(r, 0, QString::number(r - kFixedRows + 1));
    g.Select(r, 1);
    g.SetCellChecked(t.HaibunTaisho ? vt::flexChecked : vt::flexUnchecked);
    g.SetCellBackColor(t.HaibunTaisho ? odds::kColorTarget : odds::kColorNotTarget);
    g.SetTextMatrix(r, 2, RenshoName(t.Rensho));
    // A ticket of two boats fills columns 3 and 4 and leaves 5 empty; a single boat fills only 3.
    int c = 3;
    for (int boat : Boats(t)) {
      g.Select(r, c++);
      odds::SetBoatCell(g, boat);
    }
    // A missing stake leaves the cell empty, which keeps it distinct from a figure of 0.
    if (odds::HasStake(t)) {
      g.Select(r, 6);
      g.SetText(Yen(static_cast<qint64>(t.Tohyogaku.value())));
      g.SetCellForeColor(kColorStake);
    }
    if (odds::HasOdds(t)) {
      // From 1000 up the decimal is dropped to save width: 85.4 stays 85.4, but 1234 is shown as
      // 1234 and not 1234.0.
      g.SetTextMatrix(r, 7, vt::Format(t.Odds.value(), t.Odds.value() >= 1000 ? u"0"_s : u"0.0"_s));
    }
    const odds::HitFigures h = odds::CalcHitFigures(t, lngSum);
    if (h.valid) {
      g.SetTextMatrix(r, 8, Yen(h.payout));
      g.Select(r, 9, r, 10);
      // Breaking even is no loss: a profit of exactly 0 keeps the normal text colour.
      g.SetCellForeColor(h.profit < 0 ? kColorLoss : basData::kNearBlack);
      // The pattern has parts for positive, negative and zero: 500 gives +500円, -300 gives -300円
      // and 0 gives 0円.
      g.SetTextMatrix(r, 9, Yen(h.profit, u"+#,##0;-#,##0;0"_s));
      g.SetTextMatrix(r, 10, vt::Format(h.rate, u"0.0"_s) + u'%');
    }
    ++r;
  }
  // Has to come before the Select below, because the row change handler does nothing while Redraw
  // is off.
  g.SetRedraw(true);
  if (!TohyoFunakenList.empty()) {
    // The current row is kept if the number of rows is unchanged. With three tickets (5 rows) and
    // row 4 current, a new stake keeps row 4; deleting a ticket leaves 4 rows and selects row 2.
    const int row = g.Rows() == oldRows && oldRow >= kFixedRows ? oldRow : kFixedRows;
    intMarkedRow_ = -1;  // the rows are new
    g.Select(row, 1);
    // Called directly, because Select need not report a change when that cell is already current.
    // The call also refills txtItem_ with the stored stake.
    grdBet_AfterRowColChange(row, 1);
  }
  EnableHaibun();
}

void frmBet::PrintTohyoSum() {
  grdSum_->Select(1, 0);
  grdSum_->SetText(Yen(odds::CalcTohyoSum(TohyoFunakenList)));
  grdSum_->SetCellForeColor(kColorStake);
}

// Goes with changes of tickets, odds or target marks. The commands that change only stakes do not
// call it.
void frmBet::PrintGoseiOdds() {
  const odds::GoseiOdds g = odds::CalcGoseiOdds(TohyoFunakenList);
  grdOdds_->SetTextMatrix(1, 1, odds::FormatGoseiOdds(g.all));
  grdOdds_->SetTextMatrix(1, 3, odds::FormatGoseiOdds(g.target));
  grdOdds_->SetTextMatrix(1, 5, odds::FormatGoseiOdds(g.nonTarget));
}

void frmBet::grdBet_AfterRowColChange(int NewRow, int NewCol) {
  vt::FlexGrid& g = *grdBet_;
  if (Closing() || !g.Redraw()) return;
  // The current cell is held in column 1, the check box column, wherever in the row the user
  // clicks. Without the return, the work below would run twice, once in the nested call and once
  // here.
  if (NewCol != 1 && NewRow >= kFixedRows) {
    g.SetCol(1);  // comes back here with column 1
    return;
  }
  // A ticket without a stake empties the box, so the previous row's amount does not remain there
  // and get entered for this ticket.
  if (const TohyoFunaken* t = TicketOfRow(NewRow)) {
    txtItem_->setText(odds::HasStake(*t) ? QString::number(static_cast<qint64>(t->Tohyogaku.value()))
                                         : QString());
  }
  if (intMarkedRow_ != NewRow) {
    // The marked row may no longer exist after the grid has shrunk, hence the upper bound. Colour
    // 0 takes the cell's own colour away.
    if (intMarkedRow_ >= kFixedRows && intMarkedRow_ < g.Rows()) SetCellBack(g, intMarkedRow_, 0, 0);
    intMarkedRow_ = -1;
    if (NewRow >= kFixedRows) {
      SetCellBack(g, NewRow, 0, kColorCurrentRow);
      intMarkedRow_ = NewRow;
    }
  }
}

void frmBet::grdBet_CellChanged(int Row, int Col) {
  vt::FlexGrid& g = *grdBet_;
  // Lets through only check marks set in the visible dialog. Marks drawn by PrintTohyoList come
  // with Redraw off and must not be taken for input.
  if (Closing() || !g.Redraw() || !isVisible() || Col != 1) return;
  TohyoFunaken* t = TicketOfRow(Row);
  if (t == nullptr) return;
  t->HaibunTaisho = g.Model()->CellFormat(Row, 1).checked == vt::flexChecked;
  SetCellBack(g, Row, 1, t->HaibunTaisho ? odds::kColorTarget : odds::kColorNotTarget);
  PrintGoseiOdds();
}

// Sets the cells only: the tickets follow because each changed cell raises CellChanged, where
// grdBet_CellChanged stores the mark and recolours the cell. Turning Redraw off around this loop
// would therefore leave the tickets unchanged. intHow 1 checks all rows, 2 unchecks them and any
// other value inverts them.
void frmBet::SetAllChecks(int intHow) {
  vt::FlexGrid& g = *grdBet_;
  const int row = g.Row();
  for (int r = kFixedRows; r < g.Rows(); ++r) {
    const bool on = g.Model()->CellFormat(r, 1).checked == vt::flexChecked;
    const bool want = intHow == 1 ? true : intHow == 2 ? false : !on;
    g.Select(r, 1);
    g.SetCellChecked(want ? vt::flexChecked : vt::flexUnchecked);
  }
  // The loop has moved the current cell to the last row, so the user's row is selected again.
  if (row >= kFixedRows && row < g.Rows()) g.Select(row, 1);
}

// ---------------------------------------------------------------- inputs

void frmBet::EnableHaibun() {
  const bool on = !TohyoFunakenList.empty();
  for (QRadioButton* opt : optPack_) opt->setEnabled(on);
  for (QWidget* w : std::initializer_list<QWidget*>{txtPack_, updPack_, lblPack_, lblPackTani_, cmdPack_,
                                                    txtItem_, updItem_, lblItemTani_, cmdItem_}) {
    w->setEnabled(on);
  }
  // The check box belongs to method 1 only, as in optPack_Click, so a filled list alone does not
  // enable it.
  chkPack_->setEnabled(on && optPack_[0]->isChecked());
  if (!on) {
    // The amount boxes and their buttons have just been disabled, so the focus goes to a button
    // that stays usable. Before the dialog is shown there is no focus to move.
    if (isVisible()) cmdMenu_->setFocus();
    txtPack_->clear();
    txtItem_->clear();
  }
}

void frmBet::optPack_Click(int intIndex) {
  if (intIndex == 1) {
    chkPack_->setEnabled(true);
  } else {
    // Unchecked as well as disabled, because cmdPack_Click passes the box's state on whichever
    // method is chosen.
    chkPack_->setChecked(false);
    chkPack_->setEnabled(false);
  }
  lblPack_->setText(intIndex == 2 ? u"目標利益額"_s : intIndex == 4 ? u"1点投票額"_s : u"総投票額"_s);
}

bool frmBet::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (box == nullptr || (box != txtPack_ && box != txtItem_)) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::FocusIn) {
    box->selectAll();
  } else if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Return is the main key and Enter the one on the number pad. Returning true keeps the key
    // from the dialog, which would otherwise use it for a default button.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (box == txtPack_) {
        cmdPack_Click();
      } else {
        txtItem_Enter();
      }
      return true;
    }
    // Digits and editing keys pass; every other character is swallowed.
    const QString text = key->text();
    // Arrow keys have no text and Backspace has an unprintable one, so both pass. A minus sign, a
    // letter or a full-width digit is printable but outside 0 to 9, and is stopped.
    if (!text.isEmpty() && text[0].isPrint() && !(text.size() == 1 && text[0] >= u'0' && text[0] <= u'9')) {
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// An error is kept instead of shown at once, so that the grid is printed again even if the
// distribution stopped after changing some stakes. The message comes last, when the busy cursor's
// block has ended.
void frmBet::cmdPack_Click() {
  if (Closing()) return;
  std::optional<vt::VbError> failure;
  {
    vt::BusyCursor busy;
    try {
      int intMethod = 1;
      // Button i stands for method i + 1; method 1 applies if none is checked.
      for (int i = 0; i < 4; ++i) {
        if (optPack_[static_cast<size_t>(i)]->isChecked()) intMethod = i + 1;
      }
      const qint32 lngAmount = odds::ReadTohyogaku(*txtPack_);
      odds::DistributeStakes(TohyoFunakenList, intMethod, chkPack_->isChecked(), lngAmount);
    } catch (...) {
      failure = vt::CurrentError();
    }
    try {
      PrintTohyoList();
      PrintTohyoSum();
    } catch (...) {
      // The first error is the one reported; a later one from printing does not replace it.
      if (!failure) failure = vt::CurrentError();
    }
  }
  if (failure) basModule::ShowErrorMessage(*failure);
}

void frmBet::cmdItem_Click() {
  if (Closing()) return;
  try {
    const qint32 lngAmount = odds::ReadTohyogaku(*txtItem_);
    // Reached only if the amount could be read, so a refused input leaves the old stake. The
    // number of rows does not change here, so PrintTohyoList stays on the same row, on which
    // txtItem_Enter relies.
    if (TohyoFunaken* t = TicketOfRow(grdBet_->Row())) t->Tohyogaku = lngAmount;
    PrintTohyoList();
    PrintTohyoSum();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

// Enter in the stake box: once the stake went through, the next row (after
// the last: the first) is ready for the next stake.
void frmBet::txtItem_Enter() {
  cmdItem_Click();
  if (Closing()) return;
  bool ok = false;
  const qint32 lngAmount = txtItem_->text().toInt(&ok);
  const TohyoFunaken* t = TicketOfRow(grdBet_->Row());
  // cmdItem_Click handles its own errors and returns nothing, so success is judged by comparing
  // the box with the ticket: 1000 in both moves on, while unreadable text or a different stored
  // stake stays on the row.
  if (!ok || t == nullptr || !t->Tohyogaku.hasValue() || t->Tohyogaku.value() != lngAmount) return;
  // With three tickets in rows 2 to 4, row 3 is followed by 4, and 4 by 2.
  const int next = grdBet_->Row() + 1 < grdBet_->Rows() ? grdBet_->Row() + 1 : kFixedRows;
  // The selection loads the next ticket's stake into the box, so the text is selected only
  // afterwards.
  grdBet_->Select(next, 1);
  basModule::SelectTextBox(txtItem_);
}

// ---------------------------------------------------------------- list menu

void frmBet::InitListMenu() {
  pmuPopupMenu_ = new vt::PopupMenu(this);
  vt::PopupMenu& p = *pmuPopupMenu_;
  // The other items hang below this root. pmuPopupMenu_Click tells them apart by the key in the
  // last argument, so a changed key must be changed there too, while captions are free.
  const int root = p.AddItem(u"リスト操作"_s, 0, -1, u"Menu"_s);
  p.AddItem(u"[配分対象] 全て選択"_s, root, -1, u"MenuChecked"_s);
  p.AddItem(u"[配分対象] 全て非選択"_s, root, -1, u"MenuUnchecked"_s);
  p.AddItem(u"[配分対象] 選択を反転"_s, root, -1, u"MenuReverse"_s);
  p.AddItem(u"-"_s, root, -1, u"MenuBar1"_s);
  p.AddItem(u"投票額をクリア（選択行）"_s, root, -1, u"MenuClear"_s);
  p.AddItem(u"投票額をクリア（全て）"_s, root, -1, u"MenuClearAll"_s);
  p.AddItem(u"-"_s, root, -1, u"MenuBar2"_s);
  p.AddItem(u"投票を削除（選択行）"_s, root, -1, u"MenuDelete"_s);
  p.AddItem(u"投票を削除（全て）"_s, root, -1, u"MenuDeleteAll"_s);
  p.AddItem(u"-"_s, root, -1, u"MenuBar3"_s);
  p.AddItem(u"オッズを更新"_s, root, -1, u"MenuOdds"_s);
  connect(pmuPopupMenu_, &vt::PopupMenu::Click, this, &frmBet::pmuPopupMenu_Click);
}

void frmBet::PopupListMenu(const QPoint& globalPos) {
  vt::PopupMenu& p = *pmuPopupMenu_;
  const bool on = !TohyoFunakenList.empty();
  // Switches a whole run of indexes, so it depends on the order in InitListMenu: an item added
  // between these two is disabled with an empty list. MenuOdds comes after the run and stays
  // enabled.
  for (int i = p.IndexOf(u"MenuChecked"_s); i <= p.IndexOf(u"MenuDeleteAll"_s); ++i) p.SetEnabled(i, on);
  p.Popup(p.IndexOf(u"Menu"_s), globalPos);
}

void frmBet::pmuPopupMenu_Click(int ItemNumber) {
  if (Closing()) return;
  const QString key = pmuPopupMenu_->Key(ItemNumber);
  try {
    // Null when no ticket row is current. It points into the list, so it must not be used once a
    // command has removed tickets.
    TohyoFunaken* current = TicketOfRow(grdBet_->Row());
    bool blnRedrawAll = false;
    // The three check commands need no printing, because grdBet_CellChanged updates colours and
    // combined odds as the cells change.
    if (key == u"MenuChecked"_s) {
      SetAllChecks(1);
    } else if (key == u"MenuUnchecked"_s) {
      SetAllChecks(2);
    } else if (key == u"MenuReverse"_s) {
      SetAllChecks(3);
    } else if (key == u"MenuClear"_s || key == u"MenuClearAll"_s) {
      for (TohyoFunaken& t : TohyoFunakenList) {
        // The single clear compares addresses, so a null current matches no ticket. The stake
        // becomes null, meaning none, and not 0.
        if (key == u"MenuClearAll"_s || &t == current) t.Tohyogaku = vt::null;
      }
      PrintTohyoList();
      PrintTohyoSum();
    } else if (key == u"MenuDelete"_s) {
      if (current != nullptr) odds::RemoveTohyoFunaken(current->Rensho, current->Kumiban);
      blnRedrawAll = true;
    } else if (key == u"MenuDeleteAll"_s) {
      odds::ClearTohyoFunakenList();
      blnRedrawAll = true;
    } else if (key == u"MenuOdds"_s) {
      // The callback is optional. It runs outside code that may close this dialog, hence the
      // second look at Closing() before printing.
      if (updateOdds_) updateOdds_();
      blnRedrawAll = true;
    }
    if (blnRedrawAll && !Closing()) {
      PrintTohyoList();
      PrintTohyoSum();
      PrintGoseiOdds();
    }
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}
