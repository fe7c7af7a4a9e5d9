/*
 * Lets the user enter the data known shortly before a race for its six boats, by hand, by dragging
 * boats onto courses, or through the web input. ShowForm opens the race's data, builds and fills
 * the grid, runs the dialog and closes the data again. Between loading and saving the grid's cells
 * hold the state: the course picture is drawn from the course column, and both the drop-down list
 * and a dropped boat change that column through ShiftCourses. The web input is a function
 * installed with SetWebInput that gets the dialog itself, and blnRunning_ keeps the window open
 * while it works. OK checks the editor and the courses, reads the cells and saves them.
 */
#include "prerace/frmInput.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "common/basAPI.h"
#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/childform.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/picturebox.h"
#include "platform/ui.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "predictview/yosoeditgrid.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// More than a colour: IsGrey takes a cell with this background as locked. Painting a cell in it
// closes the cell to the user, and changing its colour opens it.
constexpr vt::OleColor kLocked = 0xE0E0E0;
// The order matters: columns before kColKetsujo are closed to the cursor, and ClearInputData
// empties the range from kColKetsujo to kColZenhan.
constexpr int kColTeiban = 0, kColName = 1, kColKetsujo = 2, kColCourse = 3, kColTenji = 4, kColZenhan = 5;
// Marks a drag that began on one of the boats; its data is the boat's number as decimal text.
const QString kBoatMime = u"application/x-vantorel-boat"_s;

// One function shared by the dialogs, empty until SetWebInput is called. Being a local static, it
// exists from its first use, whoever asks first.
frmInput::WebInput& WebInputFn() {
  static frmInput::WebInput fn;
  return fn;
}

// A boat's picture: its number on the boat colour.
QPixmap BoatPicture(int b) {
  QPixmap pm(Px(480), Px(240));
  pm.fill(QColor(vt::ResolveOleColor(basData::GetTeibanColor(b))));
  QPainter p(&pm);
  p.setPen(QColor(vt::ResolveOleColor(0x808080)));
  // drawRect draws its right and bottom lines one pixel beyond the rectangle, so it is made
  // smaller to keep the frame inside the picture.
  p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
  p.setPen(QColor(vt::ResolveOleColor(basData::GetTeibanForeColor(b))));
  QFont f = vt::DialogFont();
  f.setBold(true);
  p.setFont(f);
  p.drawText(pm.rect(), Qt::AlignCenter, QString::number(b));
  return pm;
}

// The water surface under the course boxes.
QPixmap CourseBackground(QSize size) {
  QPixmap pm(size);
  QPainter p(&pm);
  QLinearGradient water(0, 0, 0, size.height());
  water.setColorAt(0, QColor(0x4F, 0x9F, 0xD8));
  water.setColorAt(1, QColor(0x1F, 0x5F, 0xA0));
  p.fillRect(pm.rect(), water);
  return pm;
}

}  // namespace

// ------------------------------------------------------------------ set-up

frmInput::frmInput(QWidget* parent) : QDialog(parent) {
  setObjectName(u"frmInput"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  // ShowForm keeps the dialog on the stack, so closing the window must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFont(vt::DialogFont());
  setFixedSize(Px(7365), Px(3795));

  grdInputData_ = new vt::FlexGrid(this);
  grdInputData_->setObjectName(u"grdInputData"_s);
  grdInputData_->setGeometry(vt::TwipsRect(200, 200, 5080, 2235));

  // A child of the grid's viewport, so the cell positions used in grdInputData_AfterRowColChange
  // apply to it directly.
  txtEdit_ = basYosoCustomaize::NewCellEditor(grdInputData_->viewport(), this);
  txtEdit_->resize(Px(450), Px(200));
  connect(txtEdit_, &QLineEdit::textChanged, this, [this] { txtEdit_Change(); });

  picCourse_ = new vt::PictureBox(this);
  picCourse_->setObjectName(u"picCourse"_s);
  picCourse_->setGeometry(vt::TwipsRect(5450, 200, 1710, 2850));
  picCourse_->setAcceptDrops(true);
  picCourse_->setFocusPolicy(Qt::ClickFocus);
  picCourse_->installEventFilter(this);
  // The heading over the water, a caption of its own (under the boats) so
  // that it is laid out, and checked, as every other text.
  auto* lblCourse = new QLabel(u"スタート展示進入"_s, picCourse_);
  lblCourse->setObjectName(u"lblCourse"_s);
  QFont heading = vt::DialogFont();
  heading.setBold(true);
  lblCourse->setFont(heading);
  QPalette white = lblCourse->palette();
  white.setColor(QPalette::WindowText, Qt::white);
  lblCourse->setPalette(white);
  lblCourse->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  lblCourse->setAttribute(Qt::WA_TransparentForMouseEvents);
  lblCourse->setGeometry(0, Px(60), picCourse_->width(), Px(300));
  for (int b = 1; b <= 6; ++b) {
    auto* img = new vt::ImageBox(picCourse_);
    img->setObjectName(u"imgBoat"_s + QString::number(b));
    // The boats must get the mouse themselves, because a press on one starts its drag in
    // eventFilter. They accept drops as well, for a boat dropped on top of another.
    img->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    img->SetPicture(BoatPicture(b));
    img->setAcceptDrops(true);
    img->installEventFilter(this);
    imgBoat_[static_cast<size_t>(b - 1)] = img;
  }

  lblInfomation_ = new QLabel(this);
  lblInfomation_->setObjectName(u"lblInfomation"_s);
  // Starts at the window's margin: with the program's font the two lines of
  // the hint need the room up to the course picture.
  lblInfomation_->setGeometry(vt::TwipsRect(120, 2580, 4600, 500));
  prgProgress_ = new QProgressBar(this);
  prgProgress_->setObjectName(u"prgProgress"_s);
  prgProgress_->setGeometry(vt::TwipsRect(500, 2700, 4480, 255));
  prgProgress_->setRange(0, 10000);  // hundredths of a percent
  prgProgress_->setTextVisible(false);
  prgProgress_->hide();

  auto button = [this](const QString& name, const QString& text, int left) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setGeometry(vt::TwipsRect(left, 3250, 1350, 375));
    b->setAutoDefault(false);
    // The filter sees a press before the button does, so a wrong time in the editor can stop the
    // click.
    b->installEventFilter(this);
    return b;
  };
  cmdClear_ = button(u"cmdClear"_s, u"クリア"_s, 720);
  cmdInputNet_ = button(u"cmdInputNet"_s, u"ネット入力"_s, 2190);
  // Shares its place with cmdInputNet_; RunWebInput shows one or the other.
  cmdStop_ = button(u"cmdStop"_s, u"中止"_s, 2190);
  cmdStop_->hide();
  cmdOK_ = button(u"cmdOK"_s, u"OK"_s, 3840);
  cmdCancel_ = button(u"cmdCancel"_s, u"キャンセル"_s, 5310);
  connect(cmdClear_, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
  connect(cmdInputNet_, &QPushButton::clicked, this, [this] { RunWebInput(); });
  connect(cmdOK_, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel_, &QPushButton::clicked, this, &frmInput::reject);

  vt::FlexGrid* g = grdInputData_;
  connect(g, &vt::FlexGrid::BeforeRowColChange, this, [this](int, int oc, int r, int c, bool* cancel) {
    grdInputData_BeforeRowColChange(oc, r, c, cancel);
  });
  connect(g, &vt::FlexGrid::AfterRowColChange, this, [this] { grdInputData_AfterRowColChange(); });
  connect(g, &vt::FlexGrid::StartEdit, this,
          [this](int r, int c, bool* cancel) { grdInputData_StartEdit(r, c, cancel); });
  connect(g, &vt::FlexGrid::ChangeEdit, this, [this] { grdInputData_ChangeEdit(); });
  connect(g, &vt::FlexGrid::GotFocus, this, [this] { grdInputData_GotFocus(); });
}

void frmInput::InitInputGrid() {
  vt::FlexGrid& g = *grdInputData_;
  basYosoCustomaize::BeginEditGrid(g, 7, 6, 1, 0, vt::flexScrollBarNone);
  // In twips, 5050 together, which fits the grid's width of 5080 without a scroll bar.
  const int widths[] = {420, 1560, 660, 850, 780, 780};
  const QString headers[] = {u"艇"_s, u"選手名"_s, u"欠場"_s, u"進入"_s, u"展示"_s, u"前半"_s};
  for (int c = 0; c < 6; ++c) {
    g.SetColWidth(c, widths[c]);
    g.SetColAlignment(c, c == kColName ? vt::flexAlignLeftCenter : vt::flexAlignCenterCenter);
    g.SetTextMatrix(0, c, headers[c]);
  }
  g.Select(0, 0, 0, 5);
  g.SetCellAlignment(vt::flexAlignCenterCenter);
  // The number after # is the cell's value and the text after the semicolon is what the list
  // shows, so the rest of the code reads both columns as numbers. Entry 0 looks blank and stands
  // for no value.
  g.SetColComboList(kColCourse, u"#0; |#1;1ｺｰｽ|#2;2ｺｰｽ|#3;3ｺｰｽ|#4;4ｺｰｽ|#5;5ｺｰｽ|#6;6ｺｰｽ"_s);
  g.SetColComboList(kColZenhan, u"#0; |#1;1着|#2;2着|#3;3着|#4;4着|#5;5着|#6;6着|"_s +
                                    u"#10;S0|#11;S1|#12;S2|#13;F|#14;L0|#15;L1|#16;K0|#17;K1"_s);
  for (int r = 1; r <= 6; ++r) {
    g.Select(r, kColTeiban);
    g.SetText(QString::number(r));
    g.SetCellFontBold(true);
    g.SetCellBackColor(basData::GetTeibanColor(r));
    g.SetCellForeColor(basData::GetTeibanForeColor(r));
    g.Select(r, kColKetsujo);
    g.SetCellChecked(vt::flexUnchecked);
  }
  if (vt::kTwipsPerPixel != 15) {
    g.SetBorderStyle(vt::flexBorderNone);
    g.SetBackColorBkg(vt::kSysButtonFace);
  }
  // Redrawing is still off from BeginEditGrid; LoadGrid switches it on once the rows are filled.
  g.Select(1, kColKetsujo);
}

// Needs intSTenjiRule_, which the boxes depend on, so ShowForm sets it first.
void frmInput::InitCoursePicture() {
  vt::PictureBox& pic = *picCourse_;
  pic.Cls();
  pic.PaintPicture(CourseBackground(pic.size()), 0, 0, pic.ScaleWidth(), pic.ScaleHeight());
  pic.SetDrawStyle(Qt::DotLine);
  for (const QRect& box : prerace::CourseBoxes(intSTenjiRule_)) {
    const int left = box.left(), top = box.top();
    // Not QRect::right() and bottom(), which give the last pixel inside, one less than the edge
    // meant here.
    const int right = left + box.width(), bottom = top + box.height();
    pic.Line(left, top, right, top, 0x010101);
    pic.Line(right, top, right, bottom, 0x010101);
    pic.Line(right, bottom, left, bottom, 0x010101);
    pic.Line(left, bottom, left, top, 0x010101);
  }
}

// True from 8:00 on the day of the race and on later days too: for a race on the 3rd it is false
// at 7:59 that day, true at 8:00 and still true on the 4th.
bool frmInput::IsWebInputTime(double datRace) {
  return vt::CurrentDateTime() >= QDateTime(vt::SerialToDate(datRace), QTime(8, 0));
}

void frmInput::SetWebInput(WebInput fn) { WebInputFn() = std::move(fn); }

// ------------------------------------------------------------------ opening

void frmInput::ShowForm(qint32 lngRaceID, QWidget* parent) {
  // The steps build on each other: the open data gives the rule for the picture and the read-only
  // state, SetReadOnly must come before ShowCoursePicture, which decides afresh which boats are
  // visible, and the picture needs the courses LoadGrid has put in the grid.
  frmInput dlg(parent != nullptr ? parent : QApplication::activeWindow());
  try {
    vt::SetBusyCursor();
    dlg.lngRaceID_ = lngRaceID;
    dlg.data_.OpenInputData(lngRaceID);
    dlg.intSTenjiRule_ = dlg.data_.Race().STenjiRule;
    dlg.InitInputGrid();
    dlg.InitCoursePicture();
    dlg.lblInfomation_->setText(
        u"全てのデータを入力するには、[ネット入力] を行ってください。\n"_s
        u"直前情報や前半成績の詳細データも取得されます。"_s);
    vt::WidenToText(dlg.lblInfomation_);
    // Set just before the window is shown, so that showEvent starts FirstActivate once.
    dlg.blnFirstActivate_ = true;
    dlg.setWindowTitle(u"直前データ入力 : "_s + basFunction::FormatRaceID(lngRaceID));
    vt::DoEvents();
    dlg.blnReadOnly_ = dlg.data_.ReadOnly();
    dlg.SetReadOnly();
    dlg.LoadGrid();
    dlg.ShowCoursePicture();
    vt::RestoreCursor();
    dlg.exec();
    dlg.data_.CloseInputData();
  } catch (...) {
    // An error anywhere above ends here: the data is closed as on the normal way out, and the
    // window is hidden before the message appears.
    vt::RestoreCursor();
    dlg.data_.CloseInputData();
    dlg.blnRunning_ = false;
    dlg.hide();
    basModule::ShowErrorMessage();
  }
}

void frmInput::SetReadOnly() {
  if (blnReadOnly_) {
    grdInputData_->setEnabled(false);
    for (QPushButton* b : {cmdOK_, cmdInputNet_, cmdClear_}) b->setEnabled(false);
    for (vt::ImageBox* img : imgBoat_) {
      img->setEnabled(false);
      img->hide();
    }
  } else {
    // FirstActivate relies on this state as well: with the button disabled, nothing is fetched or
    // confirmed automatically.
    cmdInputNet_->setEnabled(WebInputFn() && IsWebInputTime(data_.Race().Hizuke));
  }
}

void frmInput::LoadGrid() {
  data_.LoadInputData();
  vt::FlexGrid& g = *grdInputData_;
  g.SetRedraw(false);
  for (int b = 1; b <= 6; ++b) {
    const prerace::InputRow& row = data_.Row(b);
    g.Select(b, kColName);
    g.SetText(row.strName);
    g.SetCellBackColor(row.lngNameBack);
    g.SetCellForeColor(row.lngNameFore);
    g.Select(b, kColKetsujo);
    g.SetCellChecked(row.cells.Ketsujo ? vt::flexChecked : vt::flexUnchecked);
    // No course is left blank here, while SetGridCourses writes 0. Both read as 0 and look alike
    // in the list.
    g.SetTextMatrix(b, kColCourse,
                    row.cells.STenjiCourse > 0 ? QString::number(row.cells.STenjiCourse) : QString());
    // Under this rule the courses are not entered: the column is locked for the six boats, and
    // ShowCoursePicture hides their pictures.
    if (intSTenjiRule_ == 1) {
      g.Select(b, kColCourse);
      g.SetCellBackColor(kLocked);
    }
    g.SetTextMatrix(b, kColTenji, row.strTenjiTime);
    // Without a first-half result to enter the cell stays empty and locked, and GridCells reads it
    // as 0.
    if (row.blnZenhan) {
      g.SetTextMatrix(b, kColZenhan, QString::number(row.cells.Zenhan));
    } else {
      g.Select(b, kColZenhan);
      g.SetCellBackColor(kLocked);
    }
  }
  // Selected while redrawing is still off, so the move handlers stand aside.
  g.Select(1, kColKetsujo);
  g.SetRedraw(true);
}

void frmInput::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!blnFirstActivate_) return;
  blnFirstActivate_ = false;
  // Put off until the event loop runs, so that the web input and its progress work in a window
  // already on the screen.
  QTimer::singleShot(0, this, [this] { FirstActivate(); });
}

// The setting 3 turns the automatic start off, and 2 also presses OK afterwards, even if nothing
// had to be fetched.
void frmInput::FirstActivate() {
  if (basData::intAutoInput == 3 || !cmdInputNet_->isEnabled()) return;
  vt::FlexGrid& g = *grdInputData_;
  int courses = 0, times = 0;
  for (int r = 1; r <= 6; ++r) {
    // Under rule 1 the course column is locked and empty, so its rows count as filled; otherwise
    // the web input would start each time.
    if (intSTenjiRule_ == 1 || g.ValueMatrix(r, kColCourse) != 0) ++courses;
    if (!g.TextMatrix(r, kColTenji).isEmpty()) ++times;
  }
  // Four of the six boats are enough. With six courses but three times the web input starts; with
  // four of each it does not.
  if (courses < 4 || times < 4) RunWebInput();
  // cmdOK_Click can still refuse the courses, and then the dialog stays open for the user. A
  // window hidden in the meantime is left alone.
  if (basData::intAutoInput == 2 && isVisible()) cmdOK_Click();
}

// ------------------------------------------------------------------ the web input

void frmInput::RunWebInput() {
  // The second test stops a second run from starting inside the first, should the input function
  // let events through.
  if (!WebInputFn() || blnRunning_) return;
  blnRunning_ = true;
  cmdInputNet_->hide();
  cmdStop_->show();
  // With blnRunning_ set, reject and closeEvent refuse as well, so the dialog outlives the
  // function that works on it.
  for (QPushButton* b : {cmdClear_, cmdOK_, cmdCancel_}) b->setEnabled(false);
  lblInfomation_->hide();
  prgProgress_->setValue(0);
  prgProgress_->show();
  try {
    WebInputFn()(*this);
  } catch (...) {
    // An error is shown and goes no further, so the buttons and the hint below are restored
    // whether or not the input succeeded.
    basModule::ShowErrorMessage();
  }
  blnRunning_ = false;
  prgProgress_->hide();
  lblInfomation_->show();
  cmdStop_->hide();
  cmdInputNet_->show();
  // Enabling them without a test relies on read-only races not getting here: SetReadOnly disables
  // cmdInputNet_, and FirstActivate checks that button.
  for (QPushButton* b : {cmdClear_, cmdOK_, cmdCancel_}) b->setEnabled(true);
}

void frmInput::ShowProgress(int intStep, int intTotal) {
  // Scaled to the bar's 10000 parts: step 1 of 3 gives 3333. A total of 0 shows an empty bar, and
  // a step beyond the total a full one.
  const double p = intTotal == 0 ? 0 : static_cast<double>(intStep) / intTotal * 100;
  prgProgress_->setValue(static_cast<int>(std::lround(std::clamp(p, 0.0, 100.0) * 100)));
}

void frmInput::reject() {
  // Esc and キャンセル come through here, the title bar's × through closeEvent, so both need the test.
  if (blnRunning_) return;
  QDialog::reject();
}

void frmInput::closeEvent(QCloseEvent* event) {
  if (blnRunning_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// ------------------------------------------------------------------ the grid

bool frmInput::Filling() const { return !grdInputData_->Redraw() || !grdInputData_->isVisible(); }

bool frmInput::IsGrey(int intRow, int intCol) const {
  return grdInputData_->Model()->CellFormat(intRow, intCol).backColor == kLocked;
}

// True when the editor is hidden or holds a valid time. Otherwise it shows the message, selects
// the text for retyping and returns false, and the caller must then drop the move or click that
// led here.
bool frmInput::ValidateEditor() {
  if (!txtEdit_->isVisible() || prerace::IsTenjiTimeText(txtEdit_->text())) return true;
  frmMsgBox::ShowForm(u"展示タイムの入力が正しくありません。"_s, vbExclamation);
  basModule::SelectTextBox(txtEdit_);
  return false;
}

void frmInput::grdInputData_BeforeRowColChange(int intOldCol, int intNewRow, int intNewCol, bool* blnCancel) {
  if (Filling()) return;
  // The boat's number, its name and locked cells refuse the cursor, which stays where it was.
  if (intNewCol < kColKetsujo ||
      ((intNewCol == kColCourse || intNewCol == kColZenhan) && IsGrey(intNewRow, intNewCol))) {
    *blnCancel = true;
    return;
  }
  // Moves to another row of the time column are tested as well, since the old column is what
  // counts.
  if (intOldCol == kColTenji && !ValidateEditor()) *blnCancel = true;
}

void frmInput::grdInputData_AfterRowColChange() {
  if (Filling()) return;
  vt::FlexGrid& g = *grdInputData_;
  // Entering an empty time cell puts 6.00 into it as a start, so a visit alone leaves a time
  // there.
  if (g.Col() == kColTenji) {
    // The selection still spans the cell left: write the new cell alone.
    if (g.Text().isEmpty()) g.SetTextMatrix(g.Row(), g.Col(), u"6.00"_s);
    // The text comes from the cell. If the box is still open from another row, txtEdit_Change
    // would otherwise write it back in its own format.
    const QSignalBlocker block(txtEdit_);
    txtEdit_->setText(g.Text());
    txtEdit_->move(Px(g.CellLeft() + 180), Px(g.CellTop() + 40));
    txtEdit_->show();
    // Selects the two decimals: in 6.00 the user types 85 over the 00 and gets 6.85.
    txtEdit_->setSelection(2, 2);
    txtEdit_->setFocus(Qt::OtherFocusReason);
  } else {
    txtEdit_->hide();
    g.setFocus(Qt::OtherFocusReason);
  }
}

void frmInput::grdInputData_StartEdit(int intRow, int intCol, bool* blnCancel) {
  // Times are typed in the text box over the cell, so the grid's own editing is refused there.
  if (intCol == kColTenji || ((intCol == kColCourse || intCol == kColZenhan) && IsGrey(intRow, intCol))) {
    *blnCancel = true;
    return;
  }
  // Kept because grdInputData_ChangeEdit finds the new course in the cell, while ShiftCourses
  // needs the old one too.
  if (intCol == kColCourse) intOldCourse_ = static_cast<int>(grdInputData_->ValueMatrix(intRow, intCol));
}

void frmInput::grdInputData_ChangeEdit() {
  vt::FlexGrid& g = *grdInputData_;
  if (g.Col() != kColCourse) return;
  const int course = static_cast<int>(g.ValueMatrix(g.Row(), kColCourse));
  prerace::Courses courses = GridCourses();
  prerace::ShiftCourses(courses, g.Row(), intOldCourse_, course);
  // The next change may come within the same edit, without another StartEdit, and must then start
  // from this course.
  intOldCourse_ = course;
  SetGridCourses(courses);
  ShowCoursePicture();
}

void frmInput::grdInputData_GotFocus() {
  if (grdInputData_->Col() == kColTenji && txtEdit_->isVisible()) txtEdit_->setFocus(Qt::OtherFocusReason);
}

prerace::Courses frmInput::GridCourses() const {
  prerace::Courses courses{};
  for (int b = 1; b <= 6; ++b) {
    courses[static_cast<size_t>(b - 1)] = static_cast<int>(grdInputData_->ValueMatrix(b, kColCourse));
  }
  return courses;
}

// Writes the whole column, since a shift can change other boats than the one moved. 0 is written
// as a number and shown as the list's blank entry.
void frmInput::SetGridCourses(const prerace::Courses& courses) {
  for (int b = 1; b <= 6; ++b) {
    const int c = courses[static_cast<size_t>(b - 1)];
    grdInputData_->SetTextMatrix(b, kColCourse, QString::number(c));
  }
}

std::array<prerace::InputCells, 6> frmInput::GridCells() const {
  const vt::FlexGrid& g = *grdInputData_;
  std::array<prerace::InputCells, 6> cells;
  for (int b = 1; b <= 6; ++b) {
    prerace::InputCells& c = cells[static_cast<size_t>(b - 1)];
    // The check mark is part of the cell's format and not of its text, unlike the other three
    // values.
    c.Ketsujo = g.Model()->CellFormat(b, kColKetsujo).checked == vt::flexChecked;
    c.STenjiCourse = static_cast<int>(g.ValueMatrix(b, kColCourse));
    c.TenjiTime = g.ValueMatrix(b, kColTenji);
    c.Zenhan = static_cast<int>(g.ValueMatrix(b, kColZenhan));
  }
  return cells;
}

// ------------------------------------------------------------------ the editor

bool frmInput::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtEdit_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (txtEdit_KeyPress(key->key(), key->text())) return true;
  } else if (event->type() == QEvent::MouseButtonPress && watched != txtEdit_ && watched != grdInputData_) {
    // The focus leaves the editor for another control: its text is tested
    // first, and a press that would take the focus has no effect.
    if (txtEdit_->isVisible() && !ValidateEditor()) return true;
    // The clicked signal carries no modifier keys, so whether Ctrl was held is noted at the press
    // for cmdClear_Click.
    if (watched == cmdClear_) {
      blnClearCache_ = (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ControlModifier) != 0;
    }
    for (int b = 1; b <= 6; ++b) {
      if (watched == imgBoat_[static_cast<size_t>(b - 1)]) {
        // The press is used up here; the call returns after the drag has ended.
        imgBoat_MouseDown(b);
        return true;
      }
    }
  } else if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    auto* drag = static_cast<QDragMoveEvent*>(event);
    // Other drags are left to the base class, so text or files from elsewhere are not accepted as
    // a boat.
    if (drag->mimeData()->hasFormat(kBoatMime)) {
      drag->acceptProposedAction();
      return true;
    }
  } else if (event->type() == QEvent::Drop) {
    picCourse_Drop(watched, event);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Returns true when the key is used up. Left and Right leave the cell if the cursor is at the end
// of the text and nothing is selected. As the decimals are selected on entry, the first Left just
// ends that selection.
bool frmInput::txtEdit_KeyPress(int intKey, const QString& strText) {
  vt::FlexGrid& g = *grdInputData_;
  const int r = g.Row();
  switch (intKey) {
    case Qt::Key_Left:
      if (txtEdit_->cursorPosition() != 0 || txtEdit_->hasSelectedText()) return false;
      g.Select(r, kColCourse);
      return true;
    case Qt::Key_Up:
      if (r <= 1) return false;
      // The move runs through grdInputData_BeforeRowColChange, so a wrong time keeps the cursor in
      // its cell.
      g.Select(r - 1, kColTenji);
      return true;
    case Qt::Key_Down:
      if (r >= 6) return false;
      g.Select(r + 1, kColTenji);
      return true;
    case Qt::Key_Right:
      if (txtEdit_->cursorPosition() != txtEdit_->text().size() || txtEdit_->hasSelectedText()) return false;
      // Beside a locked cell the key is used up without a move.
      if (!IsGrey(r, kColZenhan)) g.Select(r, kColZenhan);
      return true;
    case Qt::Key_Tab:
    // Here true holds the focus: Tab is swallowed while the time is wrong and passed on otherwise.
    case Qt::Key_Backtab: return !ValidateEditor();
    case Qt::Key_Backspace: return false;
    default: break;
  }
  if (strText.isEmpty() || !strText[0].isPrint()) return false;
  if ((strText[0] >= u'0' && strText[0] <= u'9') || strText[0] == u'.') return false;
  vt::Beep();
  return true;
}

void frmInput::txtEdit_Change() {
  vt::FlexGrid& g = *grdInputData_;
  if (!txtEdit_->isVisible() || g.Col() != kColTenji) return;
  const QString text = txtEdit_->text();
  bool ok = false;
  // The C locale reads the point as the decimal sign whatever the system's settings.
  const double value = QLocale::c().toDouble(text, &ok);
  QString cell;
  // The cell gets two decimals while the box keeps what was typed: 6.8 is stored as 6.80. From 10
  // upwards the text is stored as typed, and text that is no number empties the cell.
  if (ok) cell = value < 10 ? vt::Format(value, u"0.00"_s) : text;
  g.SetTextMatrix(g.Row(), g.Col(), cell);
}

// ------------------------------------------------------------------ the course picture

void frmInput::ShowCoursePicture() {
  // Places the boats by the courses in the grid, so it must run again after each change of that
  // column.
  for (int b = 1; b <= 6; ++b) {
    vt::ImageBox* img = imgBoat_[static_cast<size_t>(b - 1)];
    const int c = static_cast<int>(grdInputData_->ValueMatrix(b, kColCourse));
    const QPoint at = prerace::BoatPlace(b, c, intSTenjiRule_, data_.YosoIchi(b));
    img->Move(at.x(), at.y());
    // Under rule 1 the boats are hidden. In a read-only race, where SetReadOnly hid them, those
    // with a course come back, and a boat without one stays hidden because nobody can drag it.
    img->setVisible(intSTenjiRule_ != 1 && (!blnReadOnly_ || c != 0));
    img->raise();
  }
}

void frmInput::imgBoat_MouseDown(int intTeiban) {
  vt::ImageBox* img = imgBoat_[static_cast<size_t>(intTeiban - 1)];
  if (!img->isEnabled() || blnReadOnly_ || blnRunning_) return;
  // Takes the focus from the time editor, whose text eventFilter has already tested.
  picCourse_->setFocus(Qt::MouseFocusReason);
  auto* mime = new QMimeData;
  mime->setData(kBoatMime, QByteArray::number(intTeiban));
  auto* drag = new QDrag(img);
  drag->setMimeData(mime);
  drag->setPixmap(img->pixmap());
  drag->setHotSpot(QPoint(img->width() / 2, img->height() / 2));
  // Returns when the boat has been dropped or the drag given up; the drop itself is handled by
  // picCourse_Drop in the meantime.
  drag->exec(Qt::MoveAction);
}

void frmInput::picCourse_Drop(QObject* target, QEvent* event) {
  auto* drop = static_cast<QDropEvent*>(event);
  if (!drop->mimeData()->hasFormat(kBoatMime) || blnReadOnly_) return;
  const int b = drop->mimeData()->data(kBoatMime).toInt();
  // Data that is no number reads as 0 and is refused here, before the number serves as an index.
  if (b < 1 || b > 6) return;
  drop->acceptProposedAction();
  int x = 0, y = 0;
  if (target == picCourse_) {
    // The picture reports pixels and DropCourse works in twips. Over another boat the position
    // would be relative to that boat, so the boat's own place is used and the drop counts for the
    // box it stands in.
    const QPoint p = drop->position().toPoint();
    x = vt::PixelsToTwips(p.x());
    y = vt::PixelsToTwips(p.y());
  } else if (auto* img = qobject_cast<vt::ImageBox*>(target)) {
    x = img->Left();
    y = img->Top();
  }
  DropBoat(b, x, y);
}

void frmInput::DropBoat(int intTeiban, int x, int y) {
  const int course = prerace::DropCourse(x, y);
  prerace::Courses courses = GridCourses();
  // The grid still holds the old course here, whereas after a choice in the list it holds the new
  // one; ShiftCourses gets both courses in either case.
  const int old = courses[static_cast<size_t>(intTeiban - 1)];
  prerace::ShiftCourses(courses, intTeiban, old, course);
  SetGridCourses(courses);
  ShowCoursePicture();
}

// ------------------------------------------------------------------ buttons

void frmInput::ClearInputData() {
  vt::FlexGrid& g = *grdInputData_;
  // The check marks are cleared through the selection, so the user's cell and the redraw state are
  // saved and restored. With redrawing off the move handlers stand aside.
  const int row = g.Row(), col = g.Col();
  const bool redraw = g.Redraw();
  g.SetRedraw(false);
  for (int r = 1; r <= 6; ++r) {
    for (int c = kColKetsujo; c <= kColZenhan; ++c) g.SetTextMatrix(r, c, QString());
    g.Select(r, kColKetsujo);
    g.SetCellChecked(vt::flexUnchecked);
  }
  g.Select(row, col);
  g.SetRedraw(redraw);
  if (txtEdit_->isVisible()) {
    // The cell under the editor is already empty, so the box is emptied without sending its change
    // back to the grid.
    const QSignalBlocker block(txtEdit_);
    txtEdit_->clear();
  }
  ShowCoursePicture();
  data_.ClearFetchedData();
}

void frmInput::cmdClear_Click() {
  if (frmMsgBox::ShowForm(u"入力データをクリアしてもよろしいですか？"_s, vbOKCancel | vbInformation) !=
      vbOK) {
    return;
  }
  ClearInputData();
  // Set when the button was pressed with Ctrl held: the saved pages in the temporary folder are
  // then deleted too.
  if (!blnClearCache_) return;
  try {
    const QDir cache(basAPI::GetTempFolder());
    for (const QString& name : cache.entryList({u"?????????????.htm"_s}, QDir::Files)) {
      // A file that cannot be removed is passed over, because remove returns false and does not
      // throw.
      QFile::remove(cache.filePath(name));
    }
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmInput::cmdOK_Click() {
  if (!ValidateEditor()) return;
  vt::SetBusyCursor();
  try {
    // A fault in the courses raises an error, and the function passed in moves the cursor to the
    // boat concerned. The dialog stays open with the entries kept.
    prerace::CheckSTenjiCourse(GridCourses(), [this](int b) {
      grdInputData_->Select(b, kColCourse);
      grdInputData_->setFocus(Qt::OtherFocusReason);
    });
  } catch (...) {
    vt::RestoreCursor();
    basModule::ShowErrorMessage();
    return;
  }
  // Read before the window is hidden and events run, so what is saved is what was just checked.
  const std::array<prerace::InputCells, 6> cells = GridCells();
  hide();
  vt::DoEvents();
  try {
    data_.Save(cells);
  } catch (...) {
    vt::RestoreCursor();
    basModule::ShowErrorMessage();
    // The window is already hidden, so a failed save ends the dialog; the entries are not offered
    // again.
    done(QDialog::Rejected);
    return;
  }
  // After the save, so that the windows refreshed find the new data.
  ChildNotices::RefreshAfterInput();
  vt::RestoreCursor();
  done(QDialog::Accepted);
}
