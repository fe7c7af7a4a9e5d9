/*
 * Shows the marked entries of one day in a grid, with two counts above it. ShowForm sets the day
 * and the two combo boxes set view and order; each change ends in RefreshMarker, which reads the
 * database and fills the grid and MarkerEntryList_ together. Grid row r belongs to list element r
 * - 1, and the counts, the link pointer and the clicks all depend on that pairing. A failed read
 * closes the window, so callers must not touch the form after RefreshMarker returns false.
 */
#include "marks/frmMarker.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>

#include "common/basDataSave.h"
#include "common/basFunctionDisplay.h"
#include "common/basModule.h"
#include "common/commandbar.h"
#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "data/usekikan.h"
#include "platform/dateformats.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/olecolor.h"
#include "platform/textfilewriter.h"
#include "platform/ui.h"
#include "platform/vbformat.h"

namespace {

using namespace Qt::StringLiterals;

// These sizes are in twips and are converted before they reach Qt.
constexpr int kClientWidth = 12660;
constexpr int kClientHeight = 6940;
constexpr int kGridTop = 1110;
// The grid starts at 1110, so taking 1230 off the client height leaves a margin of 120 below it:
// at 6940 the grid is 5710 high and ends at 6820.
constexpr int kGridBelow = 1230;  // the client height the grid leaves to the rest

void SetColours(QWidget* w, vt::OleColor back, vt::OleColor fore) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, vt::ToQColor(back));
  p.setColor(QPalette::WindowText, vt::ToQColor(fore));
  w->setPalette(p);
  // Without this a label does not paint the Window colour set in its palette.
  w->setAutoFillBackground(true);
}

QLabel* MakeLabel(QWidget* parent, const QString& text, QRect rect) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(rect);
  return l;
}

}  // namespace

frmMarker::frmMarker() : ChildForm(u"frmMarker"_s, u"frmMarker"_s) {
  setWindowTitle(u"マーク出走"_s);
  setFont(vt::DialogFont());
  MakeCommandBar(this, {{&cmdSelect_, u"cmdSelect", u"開催リスト"}, {&cmdClose_, u"cmdClose", u"閉じる"}});
  cmdSelect_->setEnabled(ViewOpeners::IsAvailable(ViewOpeners::kKaisaiList));
  // The day is read at the time of the click, so the button follows a later ShowForm for another
  // day.
  connect(cmdSelect_, &QPushButton::clicked, this,
          [this] { ViewOpeners::OpenKaisaiList(datMarkerDate_, 0, 0); });
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Limits Esc to the time the focus is in this form or its children, so that it does not act
  // while another child window is in use.
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  connect(esc, &QShortcut::activated, cmdClose_, &QPushButton::click);

  lblDate_ = MakeLabel(this, QString(), vt::TwipsRect(300, 590, 2400, 320));
  lblDate_->setObjectName(u"lblDate"_s);
  lblDate_->setAlignment(Qt::AlignCenter);
  QFont big = font();
  big.setPointSize(12);
  lblDate_->setFont(big);
  SetColours(lblDate_, 0x404040, 0xDDDDFF);

  grdCount_ = new vt::FlexGrid(this);
  grdCount_->setObjectName(u"grdCount"_s);
  grdCount_->setGeometry(vt::TwipsRect(2900, 590, 2790, 330));
  InitCountGrid();

  MakeLabel(this, u"マーク"_s, vt::TwipsRect(7400, 640, 550, 255));
  cboViewMode_ = new QComboBox(this);
  cboViewMode_->setObjectName(u"cboViewMode"_s);
  cboViewMode_->setGeometry(vt::TwipsRect(7950, 580, 1300, 345));
  // Filled before the signal is connected, so the jump to index 0 causes no read; the view mode
  // already starts at 1, which matches that index.
  cboViewMode_->addItems({u"選手"_s, u"モーター"_s, u"ボート"_s});
  MakeLabel(this, u"表示順"_s, vt::TwipsRect(9550, 640, 700, 255));
  cboSort_ = new QComboBox(this);
  cboSort_->setObjectName(u"cboSort"_s);
  cboSort_->setGeometry(vt::TwipsRect(10250, 580, 1800, 345));
  cboSort_->addItems({u"レース場"_s, u"電投締切時刻"_s, u"マーク種類"_s});
  // Index 0, 1, 2 becomes view 1 (racers), 2 (motors), 3 (boats). The mode is stored even when
  // nothing is read, and the next refresh uses it.
  connect(cboViewMode_, &QComboBox::currentIndexChanged, this, [this](int i) {
    intViewMode_ = i + 1;
    if (isVisible() && datMarkerDate_ != 0) RefreshMarker();
  });
  connect(cboSort_, &QComboBox::currentIndexChanged, this, [this](int i) {
    intSortMode_ = i + 1;
    if (isVisible() && datMarkerDate_ != 0) RefreshMarker();
  });

  grdMarker_ = new vt::FlexGrid(this);
  grdMarker_->setObjectName(u"grdMarker"_s);
  grdMarker_->setGeometry(vt::TwipsRect(120, kGridTop, 12420, kClientHeight - kGridBelow));
  grdMarker_->SetMouseIcon(basFunction::LinkCursor());
  // One heading row and no entries yet; the entry rows start at 1.
  grdMarker_->SetRows(1);
  grdMarker_->SetCols(15);
  grdMarker_->SetFixedRows(1);
  grdMarker_->SetFixedCols(0);
  connect(grdMarker_, &vt::FlexGrid::MouseMove, this, [this] { grdMarker_MouseMove(); });
  connect(grdMarker_, &vt::FlexGrid::Click, this, &frmMarker::grdMarker_Click);

  // Only the height can change, which is why resizeEvent leaves the grid width alone.
  setFixedWidth(vt::TwipsToPixels(kClientWidth));
  resize(vt::TwipsToPixels(kClientWidth), vt::TwipsToPixels(kClientHeight));
}

void frmMarker::InitCountGrid() {
  vt::FlexGrid& g = *grdCount_;
  g.SetRedraw(false);
  g.SetRows(1);
  g.SetCols(4);
  g.SetFixedRows(0);
  g.SetFixedCols(0);
  // Label, count, label, count: together 2760 twips, just within the control's 2790.
  const int widths[] = {720, 660, 720, 660};
  for (int c = 0; c < 4; ++c) {
    g.SetColWidth(c, widths[c]);
    g.SetColAlignment(c, vt::flexAlignCenterCenter);
  }
  g.SetTextMatrix(0, 0, u"出場"_s);
  g.SetTextMatrix(0, 2, u"出走"_s);
  for (int c : {0, 2}) {
    // The back colour goes to the current cell, so each label cell has to be selected first.
    g.Select(0, c);
    g.SetCellBackColor(vt::kSysButtonFace);
  }
  g.SetRedraw(true);
}

void frmMarker::ShowForm(double datDate) {
  frmMarker& f = ChildForm::LoadForm<frmMarker>(u"frmMarker"_s, [] { return new frmMarker; });
  f.SetMaxButton(false);
  f.ShowChild();
  // A new form holds day 0 and so goes on to read. An open one keeps its list for the same day,
  // but has still been brought up by ShowChild.
  if (datDate == f.datMarkerDate_) return;
  // Has to be set before RefreshMarker, which takes the day from this field.
  f.datMarkerDate_ = datDate;
  const QString day = vt::FormatDate(datDate, vt::kDayHeadingFormat);
  f.setWindowTitle(u"マーク出走 : "_s + day);
  f.lblDate_->setText(day);
  if (f.RefreshMarker()) f.ListWindow();
}

bool frmMarker::RefreshMarker() {
  // Lets the handler below find out whether the form still exists once the error message has been
  // closed.
  const QPointer<frmMarker> self(this);
  try {
    // Lives inside the try block, so it is gone before the error message appears.
    vt::BusyCursor busy;
    // List and grid are emptied together, which keeps rows and elements paired.
    MarkerEntryList_.clear();
    grdMarker_->SetRows(1);
    QString sql;
    if (intViewMode_ == 1) {
      markerdata::SetMarkerColumnsRacer(*grdMarker_, intSortMode_);
      sql = markerdata::MakeMarkRacerSQL(datMarkerDate_, intSortMode_);
    } else {
      markerdata::SetMarkerColumnsMB(*grdMarker_, intViewMode_, intSortMode_);
      // The query takes 1 for motors and 2 for boats, one less than the view mode.
      sql = markerdata::MakeMarkMBSQL(datMarkerDate_, intViewMode_ - 1, intSortMode_);
    }
    vt::QueryDef q = basData::RaceDatabase.CreateQueryDef(QString(), sql);
    vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::Dynaset);
    vt::Recordset senshu = basData::RaceDatabase.OpenRecordset(u"Ｔ選手情報"_s, vt::RecordsetType::Table);
    senshu.SetIndex(u"主キー"_s);
    markerdata::FillMarkerGrid(*grdMarker_, rs, senshu, intViewMode_, intSortMode_, MarkerEntryList_);
    senshu.Close();
    rs.Close();
    q.Close();
    // Counts from the entry list, so it has to follow the filling.
    SetMarkerCount();
    return true;
  } catch (...) {
    basModule::ShowErrorMessage();
    if (IsLoaded(self)) Unload();
    return false;
  }
}

void frmMarker::SetMarkerCount() {
  const markerdata::MarkerCount count = markerdata::CountMarker(MarkerEntryList_, intViewMode_);
  grdCount_->SetRedraw(false);
  grdCount_->SetTextMatrix(0, 1, QString::number(count.intShutsujo));
  grdCount_->SetTextMatrix(0, 3, QString::number(count.intShusso));
  grdCount_->SetRedraw(true);
}

// Reads again in all three views, unlike the motor and boat notice below.
void frmMarker::UpdateMarkRacer() { RefreshMarker(); }

void frmMarker::UpdateMarkMB() {
  if (intViewMode_ == 2 || intViewMode_ == 3) RefreshMarker();
}

// ---------------------------------------------------------------- links

void frmMarker::grdMarker_MouseMove() {
  const int row = grdMarker_->MouseRow(), col = grdMarker_->MouseCol();
  // Row 0 is the heading; with 5 entries only rows 1 to 5 can hold a link.
  const bool link = row >= 1 && row <= static_cast<int>(MarkerEntryList_.size()) &&
                    markerdata::LinkOfColumn(intViewMode_, intSortMode_, col) != markerdata::Link::None;
  basFunction::SetLinkPointer(*grdMarker_, link);
}

void frmMarker::grdMarker_Click() {
  // The custom pointer is set by the mouse-move handler only over a link, so it tells whether the
  // click counts.
  if (grdMarker_->MousePointer() != vt::flexCustom) return;
  basFunction::SetLinkPointer(*grdMarker_, false);
  const int row = grdMarker_->MouseRow(), col = grdMarker_->MouseCol();
  if (row < 1 || row > static_cast<int>(MarkerEntryList_.size())) return;
  const markerdata::MarkerEntry& e = MarkerEntryList_[static_cast<size_t>(row - 1)];
  switch (markerdata::LinkOfColumn(intViewMode_, intSortMode_, col)) {
    case markerdata::Link::Racer: ViewOpeners::OpenRacerData(e.SenshuID); break;
    case markerdata::Link::MotorBoat: {
      const int k = intViewMode_ - 1;
      // A failed lookup of the period start is reported here and leaves this window open, unlike a
      // failed list read.
      try {
        const double start = basFunction::GetMBChangeDate(e.Jyo, k, datMarkerDate_);
        ViewOpeners::OpenMotorBoatData(k, e.Jyo, e.Number, start, start, datMarkerDate_);
      } catch (...) {
        basModule::ShowErrorMessage();
      }
      break;
    }
    case markerdata::Link::Race:
      if (e.Seiseki) {
        ViewOpeners::OpenSeiseki(e.RaceID);
      } else {
        ViewOpeners::OpenShusohyo(e.RaceID);
      }
      break;
    case markerdata::Link::None: break;
  }
}

// ---------------------------------------------------------------- save, size

void frmMarker::SaveFile(const QString& strFileName, int intSaveType) {
  vt::TextFileWriter file(strFileName);
  // Type 1 writes text with a title and the counts, type 2 the bare grid as CSV; another value
  // writes no content.
  if (intSaveType == 1) {
    file.Print(u"【 "_s + windowTitle() + u" 】"_s);
    file.Print();
    file.Print(grdCount_->TextMatrix(0, 0) + u" : "_s + grdCount_->TextMatrix(0, 1) + u"   "_s +
               grdCount_->TextMatrix(0, 2) + u" : "_s + grdCount_->TextMatrix(0, 3));
    file.Print();
    // One value for each of the 15 grid columns set in the constructor; a change there needs one
    // here.
    std::vector<int> spaces(15, 1);
    spaces[0] = 0;
    basDataSave::WriteGridText(file, *grdMarker_, spaces);
  } else if (intSaveType == 2) {
    basDataSave::WriteGridCsv(file, *grdMarker_);
  }
  file.Close();
}

void frmMarker::resizeEvent(QResizeEvent* event) {
  ChildForm::resizeEvent(event);
  const int height = vt::PixelsToTwips(this->height());
  // At 1230 twips or less no height would remain, so the grid keeps its last size. A height of
  // 8000 gives a grid of 6770.
  if (height > kGridBelow) grdMarker_->setGeometry(vt::TwipsRect(120, kGridTop, 12420, height - kGridBelow));
}
