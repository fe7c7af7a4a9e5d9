#pragma once
// frmDBCheck: the modal dialog "データ ファイルの確認": which of the vendor's
// data files the database in use holds, as a calendar coloured by import
// status (dbcheck.h): the race days of a month, the meeting months of a
// year or the racer terms of a year, with "<" and ">" to page through them.
// It changes nothing.

#include <QDialog>
#include <array>

#include "data/dbcheck.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace vt {
class FlexGrid;
}

class frmDBCheck : public QDialog {
  Q_OBJECT

 public:
  // Shows the dialog modally (owned by `parent`) on the month of today's
  // race days. Failures are reported here; never raises.
  static void ShowForm(QWidget* parent);

  explicit frmDBCheck(QWidget* parent);
  // False when the first page could not be drawn (reported): the dialog is
  // not to be shown.
  bool Loaded() const { return blnLoaded_; }

 private:
  // The list's choice: the grid's shape and legend for the kind, then its
  // first page.
  void cboFile_Click();
  void cmdPrevios_Click();
  void cmdNext_Click();
  // Draws the page of `page_`; raises.
  void Redraw();
  void DrawRaceMonth();
  void DrawKaisaiYear();
  void DrawSenshuYear();
  // One cell's text and background (0: the grid's plain background).
  void SetCell(int row, int col, const QString& text, vt::OleColor back);
  // Reports the failure that is being handled and closes the dialog.
  void Fail();

  QComboBox* cboFile_ = nullptr;
  vt::FlexGrid* grdCheck_ = nullptr;
  QPushButton* cmdPrevios_ = nullptr;
  QPushButton* cmdNext_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  std::array<QLabel*, 5> picColor_{};
  std::array<QLabel*, 5> lblColor_{};
  dbcheck::Kind kind_ = dbcheck::kRace;
  dbcheck::Page page_;
  bool blnLoaded_ = false;
};
