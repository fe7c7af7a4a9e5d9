#pragma once
// frmInput: the modal dialog "直前データ入力" of one race. The grid holds, per
// boat, its absence (a check box), its start-exhibition course (a list),
// its exhibition time (typed into a text box laid over the cell) and the
// finish of its racer's earlier race of the day (a list); the picture
// beside it shows the start-exhibition courses, where boats are dragged to
// set them. OK checks the courses, saves everything (prerace::InputData),
// and tells the open race windows to show the race again.
//
//   frmInput::ShowForm(lngRaceID);  // returns when the dialog has closed
//
// The web input ("ネット入力") is installed by SetWebInput; without one the
// button stays disabled and the automatic input on opening does nothing.

#include <QDialog>
#include <QString>
#include <functional>

#include "prerace/inputcourse.h"
#include "prerace/inputdata.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
namespace vt {
class FlexGrid;
class ImageBox;
class PictureBox;
}  // namespace vt

class frmInput : public QDialog {
  Q_OBJECT

 public:
  // Opens the dialog for the race and returns when it has closed. A
  // failure while opening is reported and closes the dialog.
  static void ShowForm(qint32 lngRaceID, QWidget* parent = nullptr);

  // The web input: run by "ネット入力" and on the first activation. It
  // fills the grid and the records (Senshu, Zenhan) while the dialog shows
  // "中止" and refuses to close. An empty function removes it.
  using WebInput = std::function<void(frmInput&)>;
  static void SetWebInput(WebInput fn);

  // Whether the web input may run for a race of day `datRace` now: from
  // 08:00 of the race day on (the program's clock).
  static bool IsWebInputTime(double datRace);

  // Clears the entered cells (the grey cells stay grey) and what the web
  // input fills of the records.
  void ClearInputData();
  // The progress bar at step of total.
  void ShowProgress(int intStep, int intTotal);
  // Places the six boat pictures from the grid's courses.
  void ShowCoursePicture();
  // Boat `intTeiban`'s picture was dropped at (x, y) twips of the course
  // picture: the boat takes the course of the box there (none outside).
  void DropBoat(int intTeiban, int x, int y);

  prerace::InputData& Data() { return data_; }
  vt::FlexGrid* Grid() const { return grdInputData_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 public slots:
  void reject() override;

 private:
  explicit frmInput(QWidget* parent);
  void InitInputGrid();
  void InitCoursePicture();
  void LoadGrid();
  void SetReadOnly();
  bool Filling() const;
  bool IsGrey(int intRow, int intCol) const;
  prerace::Courses GridCourses() const;
  void SetGridCourses(const prerace::Courses& courses);
  std::array<prerace::InputCells, 6> GridCells() const;
  // The editor's text passes the exhibition-time rule; otherwise the
  // message is shown, the text selected and false returned.
  bool ValidateEditor();

  void FirstActivate();
  void RunWebInput();

  void grdInputData_BeforeRowColChange(int intOldCol, int intNewRow, int intNewCol, bool* blnCancel);
  void grdInputData_AfterRowColChange();
  void grdInputData_StartEdit(int intRow, int intCol, bool* blnCancel);
  void grdInputData_ChangeEdit();
  void grdInputData_GotFocus();
  bool txtEdit_KeyPress(int intKey, const QString& strText);
  void txtEdit_Change();
  void picCourse_Drop(QObject* target, QEvent* event);
  void imgBoat_MouseDown(int intTeiban);
  void cmdClear_Click();
  void cmdOK_Click();

  prerace::InputData data_;
  qint32 lngRaceID_ = 0;
  int intSTenjiRule_ = 0;
  bool blnReadOnly_ = false;
  bool blnFirstActivate_ = false;
  bool blnClearCache_ = false;
  bool blnRunning_ = false;  // the web input runs
  int intOldCourse_ = 0;     // column 3's course while its list is open

  vt::FlexGrid* grdInputData_ = nullptr;
  QLineEdit* txtEdit_ = nullptr;
  vt::PictureBox* picCourse_ = nullptr;
  std::array<vt::ImageBox*, 6> imgBoat_{};
  QLabel* lblInfomation_ = nullptr;
  QProgressBar* prgProgress_ = nullptr;
  QPushButton* cmdClear_ = nullptr;
  QPushButton* cmdInputNet_ = nullptr;
  QPushButton* cmdStop_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
};
