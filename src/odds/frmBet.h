#pragma once
// frmBet: the modal dialog "投票配分計算" that the odds window opens for its
// race. It lists the program-wide ticket list (common/tohyofunaken.h) with
// stakes, odds and what each ticket gives if it hits, the composite odds
// and the stake total; the user marks distribution targets (check boxes),
// distributes an amount by one of four methods (odds/oddsstake.h), sets
// the stake of one ticket, clears stakes, deletes tickets and takes over
// the odds window's latest odds. Every change is made in the list itself.

#include <QDialog>
#include <array>
#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace basData {
struct TohyoFunaken;
}

namespace vt {
class FlexGrid;
class PopupMenu;
class UpDown;
}  // namespace vt

class frmBet : public QDialog {
  Q_OBJECT

 public:
  // Copies the odds window's current odds into the ticket list.
  using UpdateOdds = std::function<void()>;

  // Shows the list of a race modally and returns when the dialog closes.
  // `blnKakutei` (final odds) changes nothing here. A failure while opening
  // is reported and closes the dialog.
  static void ShowForm(qint32 lngRaceID, bool blnKakutei, UpdateOdds updateOdds, QWidget* parent = nullptr);
  // The open dialog, null when none is open.
  static frmBet* Instance();
  // Closes the open dialog (the odds window's failed refresh): its handlers
  // do nothing more once it is closing.
  static void UnloadForm();
  // Redraws the open dialog when the ticket list no longer holds the
  // tickets its rows show (a refresh of the odds window removed the tickets
  // of scratched boats).
  static void ShowChangedList();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  frmBet(QWidget* parent, UpdateOdds updateOdds);
  ~frmBet() override;

  void InitGrids();
  void InitListMenu();
  void PrintTohyoList();
  void PrintTohyoSum();
  void PrintGoseiOdds();
  void EnableHaibun();
  void PopupListMenu(const QPoint& globalPos);
  bool Closing() const;
  // The listed ticket that a row shows, null for a header row or a ticket
  // that left the list since the row was drawn.
  basData::TohyoFunaken* TicketOfRow(int row) const;
  bool RowsShowTheList() const;

  void optPack_Click(int intIndex);
  void cmdPack_Click();
  void cmdItem_Click();
  void txtItem_Enter();
  void pmuPopupMenu_Click(int ItemNumber);
  void grdBet_AfterRowColChange(int NewRow, int NewCol);
  void grdBet_CellChanged(int Row, int Col);
  void SetAllChecks(int intHow);  // 1 on, 2 off, 3 inverted

  UpdateOdds updateOdds_;
  bool blnClosing_ = false;
  int intMarkedRow_ = -1;  // the row whose number shows it is current
  // The kind and combination of the ticket each row shows, from the first
  // ticket row: rows find their ticket by these, never by position, as the
  // list may change under the dialog.
  std::vector<std::pair<int, qint16>> rowTickets_;

  vt::FlexGrid* grdOdds_ = nullptr;
  vt::FlexGrid* grdSum_ = nullptr;
  vt::FlexGrid* grdBet_ = nullptr;
  QGroupBox* fraPack_ = nullptr;
  std::array<QRadioButton*, 4> optPack_{};
  QCheckBox* chkPack_ = nullptr;
  QLabel* lblPack_ = nullptr;
  QLineEdit* txtPack_ = nullptr;
  vt::UpDown* updPack_ = nullptr;
  QLabel* lblPackTani_ = nullptr;
  QPushButton* cmdPack_ = nullptr;
  QGroupBox* fraItem_ = nullptr;
  QLineEdit* txtItem_ = nullptr;
  vt::UpDown* updItem_ = nullptr;
  QLabel* lblItemTani_ = nullptr;
  QPushButton* cmdItem_ = nullptr;
  QPushButton* cmdMenu_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  vt::PopupMenu* pmuPopupMenu_ = nullptr;
};
