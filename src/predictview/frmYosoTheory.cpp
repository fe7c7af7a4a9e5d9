/*
 * Runs the modal editing of one theory. ShowAdd and ShowSetting build the dialog on the stack,
 * copy the theory into the grid with FillSlots, run it, and report through blnCancel_ whether OK
 * stored the result. While the dialog is open the grid's text is the working copy, and the list is
 * not written until cmdOK_Click has checked it. Weights are typed in a text box laid over the
 * current cell: ShowEditor places it, txtEdit_Change copies its text into the cell, and PrintShare
 * then recomputes the shares. Handlers that react to moves and edits in the grid stand aside while
 * Filling() is true, so code that moves the selection itself switches redrawing off first.
 */
#include "predictview/frmYosoTheory.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "common/basModule.h"
#include "common/frmMsgBox.h"
#include "platform/flexgrid.h"
#include "platform/olecolor.h"
#include "platform/ui.h"
#include "platform/updown.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCustomaize.h"
#include "predictview/yosoeditgrid.h"

namespace {

using basYosoCommon::kTheorySlots;

using vt::Px;

// The split between the two blocks: slot 8 is row 8 on the left, slot 9 is row 1 on the right.
constexpr int kSlotRows = 8;
constexpr vt::OleColor kShareColor = 0xFFAAFF;  // RGB(255, 170, 255)

// The grid's cells of slot 1..16: rows 1..8 of the left block (columns
// 0..3) and then of the right block (columns 4..7).
int SlotRow(int s) { return s <= kSlotRows ? s : s - kSlotRows; }
// Slot 11 has its factor at row 3, column 5. Callers add 1 for the weight (column 6) and 2 for the
// share (column 7).
int SlotCol(int s) { return s <= kSlotRows ? 1 : 5; }  // the factor column
bool IsNumberCol(int c) { return c == 0 || c == 4; }
bool IsWeightCol(int c) { return c == 2 || c == 6; }
bool IsShareCol(int c) { return c == 3 || c == 7; }

}  // namespace

// The list is held by reference, so it must outlive the dialog. The grid's signals are connected
// last, after InitFactorGrid, so the selections made while the grid is built reach none of the
// handlers.
frmYosoTheory::frmYosoTheory(QWidget* parent, basYosoCommon::TheoryList& list)
    : QDialog(parent), list_(list) {
  setObjectName(QStringLiteral("frmYosoTheory"));
  setWindowTitle(QStringLiteral("予想セオリーの設定"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(8880), Px(4800));

  auto* lblYosoRiron = new QLabel(QStringLiteral("予想セオリー名"), this);
  lblYosoRiron->setObjectName(QStringLiteral("lblYosoRiron"));
  lblYosoRiron->setGeometry(Px(240), Px(210), Px(1320), Px(270));
  txtYosoTheory_ = new QLineEdit(this);
  txtYosoTheory_->setObjectName(QStringLiteral("txtYosoTheory"));
  txtYosoTheory_->setMaxLength(40);
  txtYosoTheory_->setGeometry(Px(1560), Px(150), Px(4200), Px(330));
  connect(txtYosoTheory_, &QLineEdit::textEdited, this, &frmYosoTheory::txtYosoTheory_Edited);
  // textChanged also comes from setText, so the name ShowSetting fills in is remembered too. A
  // text with a comma is not remembered, which leaves txtYosoTheory_Edited the last good name to
  // go back to.
  connect(txtYosoTheory_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!text.contains(u',')) strName_ = text;
  });

  auto* label1 = new QLabel(QStringLiteral("予想ファクターの設定"), this);
  label1->setObjectName(QStringLiteral("Label1"));
  label1->setGeometry(Px(240), Px(690), Px(3000), Px(270));

  grdFactor_ = new vt::FlexGrid(this);
  grdFactor_->setObjectName(QStringLiteral("grdFactor"));
  grdFactor_->setGeometry(Px(120), Px(990), Px(8640), Px(2820));

  txtEdit_ = basYosoCustomaize::NewCellEditor(grdFactor_, this);
  // The pattern also accepts an empty box, so the user can delete the number and type a new one;
  // txtEdit_Change counts an empty box as 0.
  txtEdit_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), txtEdit_));
  connect(txtEdit_, &QLineEdit::textChanged, this, [this] { txtEdit_Change(); });

  // A child of the grid like the text box, so ShowEditor can place both with the cell's own
  // coordinates.
  updUpDown_ = new vt::UpDown(grdFactor_);
  updUpDown_->setObjectName(QStringLiteral("updUpDown"));
  updUpDown_->SetRange(0, 9999);
  updUpDown_->SetBuddy(txtEdit_);
  updUpDown_->hide();

  lblInputInfo_ = new QLabel(this);
  lblInputInfo_->setObjectName(QStringLiteral("lblInputInfo"));
  lblInputInfo_->setGeometry(Px(240), Px(3960), Px(5700), Px(270));

  cmdOK_ = new QPushButton(QStringLiteral("OK"), this);
  cmdOK_->setObjectName(QStringLiteral("cmdOK"));
  cmdOK_->setGeometry(Px(6120), Px(4260), Px(1215), Px(375));
  // Enter in the name box or the weight box must not press a button and end the dialog.
  cmdOK_->setAutoDefault(false);
  connect(cmdOK_, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  cmdCancel_ = new QPushButton(QStringLiteral("キャンセル"), this);
  cmdCancel_->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel_->setGeometry(Px(7500), Px(4260), Px(1215), Px(375));
  cmdCancel_->setAutoDefault(false);
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);

  InitFactorGrid();
  lblInputInfo_->setText(QStringLiteral("予想ファクターを選択してから、設定値を入力してください。"));

  connect(grdFactor_, &vt::FlexGrid::BeforeRowColChange, this,
          [this](int, int, int r, int c, bool* cancel) { grdFactor_BeforeRowColChange(r, c, cancel); });
  connect(grdFactor_, &vt::FlexGrid::AfterRowColChange, this, [this] { grdFactor_AfterRowColChange(); });
  connect(grdFactor_, &vt::FlexGrid::ChangeEdit, this, [this] { grdFactor_ChangeEdit(); });
  connect(grdFactor_, &vt::FlexGrid::KeyDown, this, [this](int* key, int) { grdFactor_KeyDown(key); });
  connect(grdFactor_, &vt::FlexGrid::GotFocus, this, [this] { grdFactor_GotFocus(); });
}

void frmYosoTheory::InitFactorGrid() {
  vt::FlexGrid& g = *grdFactor_;
  basYosoCustomaize::BeginEditGrid(g, kSlotRows + 1, 8, 1, 0, vt::flexScrollBarNone);
  // The same factor list serves both blocks. The cells of these columns hold the factor's code as
  // a number, which cmdOK_Click reads back.
  const QString factors = basYosoCustomaize::GetFactorComboList();
  for (int block = 0; block < 2; ++block) {
    const int c = 4 * block;
    g.SetColWidth(c, 420);
    g.SetColWidth(c + 1, 2100);
    g.SetColWidth(c + 2, 780);
    g.SetColWidth(c + 3, 900);
    g.SetColAlignment(c, vt::flexAlignCenterCenter);
    g.SetColAlignment(c + 1, vt::flexAlignLeftCenter);
    g.SetColAlignment(c + 2, vt::flexAlignCenterCenter);
    g.SetColAlignment(c + 3, vt::flexAlignCenterCenter);
    g.SetColComboList(c + 1, factors);
    g.SetTextMatrix(0, c + 1, QStringLiteral("予想ファクター"));
    g.SetTextMatrix(0, c + 2, QStringLiteral("設定値"));
    g.SetTextMatrix(0, c + 3, QStringLiteral("重視率"));
    // Cell formats apply to the selection, so the range is selected before it is formatted: first
    // the block's four headings, then its eight numbers.
    g.Select(0, c, 0, c + 3);
    g.SetCellAlignment(vt::flexAlignCenterCenter);
    g.Select(1, c, kSlotRows, c);
    g.SetCellBackColor(vt::kSysButtonFace);
    // The right block continues the count: block 1, row 3 shows 8 * 1 + 3 = 11.
    for (int r = 1; r <= kSlotRows; ++r) g.SetTextMatrix(r, c, QString::number(8 * block + r));
  }
  g.Select(1, 1);
  // Ends the state without redrawing that BeginEditGrid began.
  g.SetRedraw(true);
}

// The visibility test covers the time before exec: FillSlots ends with a Select while redrawing is
// on again, and the editor must not open in a window that is not shown yet.
bool frmYosoTheory::Filling() const { return !grdFactor_->Redraw() || !grdFactor_->isVisible(); }

// With intNumber 0 the list is not read, and each slot gets code 0 and an empty weight.
void frmYosoTheory::FillSlots(int intNumber) {
  vt::FlexGrid& g = *grdFactor_;
  g.SetRedraw(false);
  for (int s = 1; s <= kTheorySlots; ++s) {
    const int r = SlotRow(s), c = SlotCol(s);
    qint16 code = 0, weight = 0;
    if (intNumber > 0) {
      const basYosoCommon::TheoryFactor& f = basYosoCommon::TheoryAt(list_, intNumber).Factor[s - 1];
      code = f.Code;
      weight = f.Weight;
    }
    g.SetTextMatrix(r, c, QString::number(code));
    // An empty weight cell marks a slot without a factor, whereas a factor with no weight yet
    // shows 0. The cursor rules, ShowEditor and the arrow keys test for this emptiness, so the two
    // must stay distinct.
    g.SetTextMatrix(r, c + 1, code != 0 ? QString::number(weight) : QString());
  }
  g.SetRedraw(true);
  PrintShare();
  g.Select(1, 1);
}

// Two passes, because a change of one weight changes the total and with it the share of the other
// slots. Empty weights count as 0, and the largest total, 16 * 9999 = 159984, fits an int easily.
void frmYosoTheory::PrintShare() {
  vt::FlexGrid& g = *grdFactor_;
  int total = 0;
  for (int s = 1; s <= kTheorySlots; ++s) total += g.TextMatrix(SlotRow(s), SlotCol(s) + 1).toInt();
  // The shares are written through the selection, so the user's cell is saved here and selected
  // again at the end. Redrawing is off meanwhile, which makes Filling() true: otherwise the move
  // rules would turn each share cell away to its weight, and the editor would jump about while the
  // user types.
  const bool redraw = g.Redraw();
  const int row = g.Row(), col = g.Col();
  g.SetRedraw(false);
  for (int s = 1; s <= kTheorySlots; ++s) {
    const int r = SlotRow(s), c = SlotCol(s) + 2;
    const basYosoCustomaize::Share share = basYosoCustomaize::GetShare(g.TextMatrix(r, c - 1).toInt(), total);
    g.Select(r, c);
    g.SetText(share.Text);
    g.SetCellFloodColor(kShareColor);
    g.SetCellFloodPercent(share.Bar);
  }
  g.Select(row, col);
  g.SetRedraw(redraw);
}

bool frmYosoTheory::ShowAdd(basYosoCommon::TheoryList& list, int intNumber, QWidget* parent) {
  frmYosoTheory dlg(parent != nullptr ? parent : QApplication::activeWindow(), list);
  // Stays 0 even when the slots are copied from theory n, so OK appends a new entry and leaves
  // theory n as it was.
  dlg.intNumber_ = 0;
  dlg.FillSlots(intNumber);
  dlg.exec();
  return !dlg.blnCancel_;
}

// intNumber is a position counted from 1; 0 has no meaning here, unlike in ShowAdd.
bool frmYosoTheory::ShowSetting(basYosoCommon::TheoryList& list, int intNumber, QWidget* parent) {
  frmYosoTheory dlg(parent != nullptr ? parent : QApplication::activeWindow(), list);
  dlg.intNumber_ = intNumber;
  dlg.txtYosoTheory_->setText(basYosoCommon::TheoryAt(list, intNumber).Name);
  dlg.FillSlots(intNumber);
  // The name and the slots are filled in already, so locking affects the user alone. With OK
  // disabled the list entry stays as it is, and the name box takes the button colour to look
  // locked.
  if (intNumber <= basData::intBuiltinTheoryCount) {
    dlg.cmdOK_->setEnabled(false);
    dlg.txtYosoTheory_->setReadOnly(true);
    QPalette face = dlg.txtYosoTheory_->palette();
    face.setColor(QPalette::Base, vt::ResolveOleColor(vt::kSysButtonFace));
    dlg.txtYosoTheory_->setPalette(face);
    dlg.grdFactor_->setEnabled(false);
    dlg.lblInputInfo_->setText(QStringLiteral("この予想セオリーはソフト既定のため変更できません。"));
  }
  dlg.exec();
  return !dlg.blnCancel_;
}

// ---- The grid ----

void frmYosoTheory::grdFactor_BeforeRowColChange(int intNewRow, int intNewCol, bool* blnCancel) {
  // Cells that cannot be edited pass the cursor on: a number to its factor, an empty weight to its
  // factor, a share to its weight or, if that is empty, to the factor. A move to row 3, column 7
  // with no weight in column 6 is cancelled and ends in column 5.
  if (Filling() || intNewRow < 1) return;
  vt::FlexGrid& g = *grdFactor_;
  int col = intNewCol;
  if (IsNumberCol(intNewCol)) {
    col = intNewCol + 1;
  } else if (IsWeightCol(intNewCol) && g.TextMatrix(intNewRow, intNewCol).isEmpty()) {
    col = intNewCol - 1;
  } else if (IsShareCol(intNewCol)) {
    col = g.TextMatrix(intNewRow, intNewCol - 1).isEmpty() ? intNewCol - 2 : intNewCol - 1;
  }
  // A cell chosen above is a factor or a filled weight, which these rules accept unchanged, so the
  // Select below is not redirected a second time.
  if (col == intNewCol) return;
  *blnCancel = true;
  g.Select(intNewRow, col);
}

void frmYosoTheory::grdFactor_AfterRowColChange() {
  if (Filling()) return;
  ShowEditor();
}

// Opens the weight box over the current cell when that holds a weight, and otherwise hides it and
// gives the keyboard back to the grid.
void frmYosoTheory::ShowEditor() {
  vt::FlexGrid& g = *grdFactor_;
  if (g.Row() >= 1 && IsWeightCol(g.Col()) && !g.Text().isEmpty()) {
    const int left = Px(g.CellLeft()), top = Px(g.CellTop());
    const int width = Px(g.CellWidth()), height = Px(g.CellHeight());
    const int upWidth = Px(240);
    // In a cell 780 twips wide the text box spans 30 to 480 and the arrows 510 to 750, which
    // leaves a margin of 30 on both sides.
    updUpDown_->setGeometry(left + width - Px(30) - upWidth, top + Px(10), upWidth, height - Px(20));
    txtEdit_->setGeometry(left + Px(30), top + Px(40), width - Px(90) - upWidth, height - Px(60));
    // The current cell is already the new one. If the box is still open from the cell before,
    // txtEdit_Change writes this text back to the cell it came from.
    txtEdit_->setText(g.Text());
    txtEdit_->show();
    updUpDown_->show();
    txtEdit_->selectAll();
    txtEdit_->setFocus(Qt::OtherFocusReason);
  } else {
    txtEdit_->hide();
    updUpDown_->hide();
    if (g.isEnabled()) g.setFocus(Qt::OtherFocusReason);
  }
}

// A newly picked factor starts at weight 0, whatever the slot had: replacing a factor weighted 40
// drops the 40. Picking the empty entry, code 0, empties the weight and so closes it to the
// cursor.
void frmYosoTheory::grdFactor_ChangeEdit() {
  if (Filling()) return;
  vt::FlexGrid& g = *grdFactor_;
  const int r = g.Row(), c = g.Col();
  if (c != 1 && c != 5) return;
  g.SetTextMatrix(r, c + 1, g.TextMatrix(r, c) != u"0" ? QStringLiteral("0") : QString());
  PrintShare();
}

// Without these two jumps the cursor would be stuck: Left from column 5 leads to number column 4,
// and Right from column 1 to an empty weight, and grdFactor_BeforeRowColChange sends both back.
// Setting the key to 0 keeps the grid from moving as well.
void frmYosoTheory::grdFactor_KeyDown(int* intKeyCode) {
  vt::FlexGrid& g = *grdFactor_;
  const int r = g.Row(), c = g.Col();
  if (r < 1) return;
  if (*intKeyCode == Qt::Key_Left && c == 5) {
    *intKeyCode = 0;
    g.Select(r, g.TextMatrix(r, 2).isEmpty() ? 1 : 2);
  } else if (*intKeyCode == Qt::Key_Right && c == 1 && g.TextMatrix(r, 2).isEmpty()) {
    *intKeyCode = 0;
    g.Select(r, 5);
  }
}

// While the weight box is open the keyboard belongs to it, so focus that lands on the grid is
// handed on.
void frmYosoTheory::grdFactor_GotFocus() {
  if (txtEdit_->isVisible() && IsWeightCol(grdFactor_->Col())) txtEdit_->setFocus(Qt::OtherFocusReason);
}

// ---- The weight box ----

bool frmYosoTheory::eventFilter(QObject* watched, QEvent* event) {
  // NewCellEditor installed this dialog as the box's filter. Returning true keeps the key from the
  // box.
  if (watched == txtEdit_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (txtEdit_KeyDown(key->key(), key->text())) return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Returns true when the key is used up here. Left and Right leave the cell just at the end of the
// text, so inside it they move the text cursor. Up or Down onto a slot without a factor ends in
// its factor column, by the grid's move rules.
bool frmYosoTheory::txtEdit_KeyDown(int intKey, const QString& strText) {
  vt::FlexGrid& g = *grdFactor_;
  const int r = g.Row(), c = g.Col();
  switch (intKey) {
    case Qt::Key_Left:
      if (txtEdit_->cursorPosition() != 0) return false;
      g.Select(r, c - 1);
      return true;
    case Qt::Key_Up:
      if (r <= 1) return false;
      g.Select(r - 1, c);
      return true;
    case Qt::Key_Down:
      if (r >= kSlotRows) return false;
      g.Select(r + 1, c);
      return true;
    case Qt::Key_Right:
      // ShowEditor selects the whole text with the cursor at its end, so Right goes straight on to
      // the right block. From column 6 there is no block to go to.
      if (c != 2 || txtEdit_->cursorPosition() != txtEdit_->text().size()) return false;
      g.Select(r, 5);
      return true;
    case Qt::Key_Backspace: return false;
    default: break;
  }
  // Only digits are typed; any other character is refused with a beep.
  if (strText.isEmpty() || !strText[0].isPrint()) return false;
  if (strText[0] >= u'0' && strText[0] <= u'9') return false;
  vt::Beep();
  return true;
}

void frmYosoTheory::txtEdit_Change() {
  vt::FlexGrid& g = *grdFactor_;
  if (!txtEdit_->isVisible() || !IsWeightCol(g.Col())) return;
  bool ok = false;
  const int value = txtEdit_->text().toInt(&ok);
  // An emptied box stores 0 and not an empty text, which would mark the slot as having no factor
  // while its code is still set.
  g.SetTextMatrix(g.Row(), g.Col(), QString::number(ok ? value : 0));
  PrintShare();
}

// ---- The name ----

void frmYosoTheory::txtYosoTheory_Edited(const QString& strText) {
  if (!strText.contains(u',')) return;
  // A comma typed or pasted would split the theory's line in the settings
  // file: the edit is undone.
  const int pos = txtYosoTheory_->cursorPosition() - static_cast<int>(strText.size() - strName_.size());
  // setText does not emit textEdited, so this handler is not entered again. The cursor goes back
  // by the characters the edit added: a comma typed after AB in ABC leaves it at 3, and 3 - (4 -
  // 3) = 2.
  txtYosoTheory_->setText(strName_);
  txtYosoTheory_->setCursorPosition(std::max(pos, 0));
  vt::Beep();
  frmMsgBox::ShowForm(QStringLiteral("予想セオリー名にはカンマを使用できません。"), vbExclamation);
}

// ---- OK ----

void frmYosoTheory::cmdOK_Click() {
  try {
    vt::FlexGrid& g = *grdFactor_;
    basYosoCommon::YosoTheory theory;
    // Starting from the stored entry keeps the members this dialog does not edit when the entry is
    // replaced below.
    if (intNumber_ > 0) theory = basYosoCommon::TheoryAt(list_, intNumber_);
    theory.Name = txtYosoTheory_->text();
    for (int s = 1; s <= kTheorySlots; ++s) {
      basYosoCommon::TheoryFactor& f = theory.Factor[static_cast<size_t>(s - 1)];
      f.Code = static_cast<qint16>(g.TextMatrix(SlotRow(s), SlotCol(s)).toInt());
      // An empty weight reads as 0, and 9999, the highest the box accepts, is well within a
      // qint16.
      f.Weight = static_cast<qint16>(g.TextMatrix(SlotRow(s), SlotCol(s) + 1).toInt());
    }
    const basYosoCustomaize::TheoryFault fault = basYosoCustomaize::CheckTheory(theory, list_, intNumber_);
    switch (fault.Field) {
      case basYosoCustomaize::TheoryField::None: break;
      case basYosoCustomaize::TheoryField::Name: basModule::SelectTextBox(txtYosoTheory_); break;
      case basYosoCustomaize::TheoryField::Factor:
      case basYosoCustomaize::TheoryField::Weight:
        // The comparison adds 1 for a faulty weight: slot 10 gives row 2, column 6, and for its
        // factor column 5. ShowEditor is called directly so that the box opens even if that cell
        // was already the current one.
        g.Select(SlotRow(fault.Slot),
                 SlotCol(fault.Slot) + (fault.Field == basYosoCustomaize::TheoryField::Weight));
        ShowEditor();
        break;
    }
    // The handler below shows the message, and the dialog stays open on the field chosen above
    // with blnCancel_ still true.
    if (fault.Field != basYosoCustomaize::TheoryField::None) vt::Raise(vt::ErrInput, fault.Message);

    theory.Name = basYosoCustomaize::TrimName(theory.Name);
    // Positions count from 1 and the list's index from 0, so theory 3 is replaced at index 2.
    if (intNumber_ == 0) {
      list_.push_back(theory);
    } else {
      list_[static_cast<size_t>(intNumber_ - 1)] = theory;
    }
    // Cleared after the list has been written, since ShowAdd and ShowSetting return it as their
    // result.
    blnCancel_ = false;
    accept();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}
