/*
 * Shows the race card of one race and keeps its data in state_, which the shusohyo functions fill
 * and draw from and which other windows read through the accessors. A race comes in through
 * ShowForm, ShowRace and LoadRace; LoadRace clears the window, reads the race, draws the grids,
 * calculates the forecast and sets the buttons, in an order where later steps use what earlier
 * ones left in state_. A load that fails unloads the window. After a successful change of race
 * FollowRace takes open series and odds windows along or closes them. Marks and memos changed
 * elsewhere are drawn into the existing grids without a new load.
 */
#include "racecard/frmShusohyo.h"

#include <QEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <algorithm>

#include "common/basFunction.h"
#include "common/basMenu.h"
#include "common/basModule.h"
#include "common/commandbar.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/picturebox.h"
#include "platform/popupmenu.h"
#include "platform/textfilewriter.h"
#include "platform/ui.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "racecard/racewindow.h"
#include "racecard/shusohyoart.h"
#include "racecard/shusohyocells.h"
#include "racecard/shusohyocommands.h"
#include "racecard/shusohyoexplain.h"
#include "racecard/shusohyogrids.h"
#include "racecard/shusohyotext.h"
#include "racecard/shusohyoyoso.h"

using namespace Qt::StringLiterals;

namespace {

// Serves both as tag and as name, and FindByTag and LoadForm look for it, so a second opening
// finds the window that is there.
const QString kTag = u"frmShusohyo"_s;

using vt::Px;

using racewindow::GridHeight;
using racewindow::GridWidth;
using racewindow::MakeGrid;
using racewindow::MakeHeaderLabel;

bool Available(QStringView kind) { return ViewOpeners::IsAvailable(kind); }

}  // namespace

frmShusohyo* frmShusohyo::Instance() { return dynamic_cast<frmShusohyo*>(ChildForm::FindByTag(kTag)); }

// The order counts: InitForm shows the caption of the ticket kind in state_, and the two menus are
// attached to cmdWebPage_ and grdFunaken_, which InitForm creates.
frmShusohyo::frmShusohyo() : ChildForm(kTag, kTag) {
  setWindowTitle(u"出走表"_s);
  setFont(vt::DialogFont());
  state_.intFunakenRensho = basData::intDefaultView;
  InitForm();
  InitWebMenu();
  InitFunakenMenu();
}

// Works in twips and stacks the parts: header, entrants and tabs on the left, course picture and
// tickets on the right. The window's size follows from these at the end, so a grid whose height
// changes moves what lies below it.
void frmShusohyo::InitForm() {
  // The command bar.
  QWidget* picCommandBar = MakeCommandBar(this, {{&cmdSelect_, u"cmdSelect", u"開催リスト"},
                                                 {&cmdPrevios_, u"cmdPrevios", u"↑", 480},
                                                 {&cmdNext_, u"cmdNext", u"↓", 480},
                                                 {&cmdSetukan_, u"cmdSetukan", u"節間成績"},
                                                 {&cmdOdds_, u"cmdOdds", u"オッズ"},
                                                 {&cmdSeiseki_, u"cmdSeiseki", u"競走成績"},
                                                 {&cmdWebPage_, u"cmdWebPage", u"Web情報"},
                                                 {&cmdInputData_, u"cmdInputData", u"データ入力"},
                                                 {&cmdClose_, u"cmdClose", u"閉じる"}});
  connect(cmdSelect_, &QPushButton::clicked, this, &frmShusohyo::cmdSelect_Click);
  // Neighbouring races have neighbouring IDs. Whether there is such a race is decided by
  // SetCommandState, which disables the button otherwise.
  connect(cmdPrevios_, &QPushButton::clicked, this, [this] { ShowForm(state_.lngCurrentRaceID - 1); });
  connect(cmdNext_, &QPushButton::clicked, this, [this] { ShowForm(state_.lngCurrentRaceID + 1); });
  connect(cmdSetukan_, &QPushButton::clicked, this, &frmShusohyo::cmdSetukan_Click);
  connect(cmdOdds_, &QPushButton::clicked, this, &frmShusohyo::cmdOdds_Click);
  connect(cmdSeiseki_, &QPushButton::clicked, this, &frmShusohyo::cmdSeiseki_Click);
  connect(cmdWebPage_, &QPushButton::clicked, this, &frmShusohyo::cmdWebPage_Click);
  connect(cmdInputData_, &QPushButton::clicked, this, &frmShusohyo::cmdInputData_Click);
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });
  // "オッズ" is the window's cancel button.
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Limits Escape to the time when the focus is in this window, so that other windows of the
  // program keep the key for themselves.
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  connect(esc, &QShortcut::activated, this, [this] {
    if (cmdOdds_->isEnabled()) cmdOdds_->click();
  });
  // There is no race yet that these could work on; SetCommandState enables them at the end of a
  // load.
  for (QPushButton* b : {cmdPrevios_, cmdNext_, cmdSeiseki_, cmdOdds_, cmdInputData_}) b->setEnabled(false);

  // The header: date, venue and race number, the meeting and the race.
  lblDate_ = MakeHeaderLabel(this, u"lblDate"_s, 0xFFFFFF, 9);
  lblJyo_ = MakeHeaderLabel(this, u"lblJyo"_s, 0xCCFFCC, 12);
  lblRNumber_ = MakeHeaderLabel(this, u"lblRNumber"_s, 0xCCFFCC, 12);
  grdKaisai_ = MakeGrid(this, u"grdKaisai"_s);
  grdRace_ = MakeGrid(this, u"grdRace"_s);
  shusohyo::InitKaisaiRaceGrid(*grdKaisai_, *grdRace_);
  const int headerBottom =
      racewindow::PlaceRaceHeader(*lblDate_, *lblJyo_, *lblRNumber_, *grdKaisai_, *grdRace_);

  // The entrants.
  const int top = headerBottom + 60;
  grdShusohyo_ = MakeGrid(this, u"grdShusohyo"_s);
  shusohyo::InitShusohyoGrid(*grdShusohyo_);
  // The width of the entrants' grid also sets the width of the tabs and the left edge of the right
  // column.
  const int gridW = GridWidth(*grdShusohyo_);
  grdShusohyo_->setGeometry(vt::TwipsRect(120, top, gridW, GridHeight(*grdShusohyo_)));
  connect(grdShusohyo_, &vt::FlexGrid::MouseMove, this, [this] { grdShusohyo_MouseMove(); });
  connect(grdShusohyo_, &vt::FlexGrid::Click, this, [this] { grdShusohyo_Click(); });

  // The statistics tabs, one grid on each page.
  tabShusohyo_ = new QTabWidget(this);
  tabShusohyo_->setObjectName(u"tabShusohyo"_s);
  // Made without a parent, because their pages do not exist yet. The loop below gives each grid to
  // its page, and from then on Qt deletes it together with the page.
  grdSeiseki_ = MakeGrid(nullptr, u"grdSeiseki"_s);
  grdCourse_ = MakeGrid(nullptr, u"grdCourse"_s);
  grdMotorBoat_ = MakeGrid(nullptr, u"grdMotorBoat"_s);
  grdInputData_ = MakeGrid(nullptr, u"grdInputData"_s);
  grdExplain_ = MakeGrid(nullptr, u"grdExplain"_s);
  shusohyo::InitSeisekiGrid(*grdSeiseki_);
  shusohyo::InitCourseGrid(*grdCourse_);
  shusohyo::InitMotorBoatGrid(*grdMotorBoat_);
  shusohyo::InitInputDataGrid(*grdInputData_);
  shusohyo::InitExplainGrid(*grdExplain_);
  const std::pair<vt::FlexGrid*, const char16_t*> pages[] = {{grdSeiseki_, u"選手成績"},
                                                             {grdCourse_, u"進入コース"},
                                                             {grdMotorBoat_, u"モーターボート"},
                                                             {grdInputData_, u"直前情報"},
                                                             {grdExplain_, u"予想根拠"}};
  int page = 0;
  for (const auto& [grd, caption] : pages) {
    auto* fra = new QWidget;
    // The increment comes first, so the pages are named fraContainer1 to fraContainer5.
    fra->setObjectName(u"fraContainer"_s + QString::number(++page));
    grd->setParent(fra);
    grd->setGeometry(vt::TwipsRect(0, 0, GridWidth(*grd), GridHeight(*grd)));
    tabShusohyo_->addTab(fra, QString::fromUtf16(caption));
  }
  // parentWidget() is the page only after the loop above has run. The label lies over the
  // explanation grid; ShowExplain shows either the one or the other.
  lblExplain_ = new QLabel(grdExplain_->parentWidget());
  lblExplain_->setObjectName(u"lblExplain"_s);
  lblExplain_->setGeometry(vt::TwipsRect(120, 120, gridW - 240, 360));
  // Right of the table: what its numbers are.
  lblExplainUnit_ = new QLabel(shusohyo::ExplainUnitText(), grdExplain_->parentWidget());
  lblExplainUnit_->setObjectName(u"lblExplainUnit"_s);
  lblExplainUnit_->setWordWrap(true);
  lblExplainUnit_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblExplainUnit_->setGeometry(vt::TwipsRect(
      GridWidth(*grdExplain_) + 120, 0, gridW - GridWidth(*grdExplain_) - 180, GridHeight(*grdExplain_)));
  // Can run only now, as it sets the grid and both labels. It brings the page into a consistent
  // state before the first race is loaded.
  ShowExplain();
  const int tabTop = top + GridHeight(*grdShusohyo_) + 60;
  // As tall as the highest of its grids, the explanation's of ten rows.
  tabShusohyo_->setGeometry(
      vt::TwipsRect(120, tabTop, gridW, std::max(GridHeight(*grdSeiseki_), GridHeight(*grdExplain_)) + 600));
  tabShusohyo_->setCurrentIndex(0);
  connect(grdMotorBoat_, &vt::FlexGrid::MouseMove, this, [this] { grdMotorBoat_MouseMove(); });
  connect(grdMotorBoat_, &vt::FlexGrid::Click, this, [this] { grdMotorBoat_Click(); });
  connect(grdInputData_, &vt::FlexGrid::MouseMove, this, [this] {
    shusohyo::UpdateInputDataToolTip(*grdInputData_, lngTipCell_, grdInputData_->MouseRow(),
                                     grdInputData_->MouseCol());
  });

  // The course-entry picture and the tickets, on the right.
  const int right = 120 + gridW + 120;
  picCourse_ = new vt::PictureBox(this);
  picCourse_->setObjectName(u"picCourse"_s);
  picCourse_->setGeometry(vt::TwipsRect(right, 540, 1870, 3200));
  QFont course(u"Meiryo UI"_s);
  course.setPointSize(9);
  course.setBold(true);
  picCourse_->setFont(course);
  picCourse_->SetForeColor(0xFFFFFF);
  imgStartTenjiTitle_ = new vt::ImageBox(picCourse_);
  imgStartTenjiTitle_->setObjectName(u"imgStartTenjiTitle"_s);
  imgStartTenjiTitle_->SetPicture(shusohyo::StartTenjiTitle());
  imgStartTenjiTitle_->Move(30, 90);
  imgStartTenjiTitle_->hide();
  // The icons count from boat 1 but the array from 0, so boat 6 is at imgTeiban_[5]. They stay
  // hidden until ShowCourse places them.
  for (int b = 1; b <= 6; ++b) {
    auto* img = new vt::ImageBox(picCourse_);
    img->setObjectName(u"imgTeiban"_s + QString::number(b));
    img->SetPicture(shusohyo::TeibanIcon(b));
    img->hide();
    imgTeiban_[static_cast<size_t>(b - 1)] = img;
  }

  grdFunaken_ = MakeGrid(this, u"grdFunaken"_s);
  shusohyo::InitFunakenGrid(*grdFunaken_);
  // Starts at 540 + 3200 + 90 = 3830, which is 90 twips below the course picture.
  grdFunaken_->setGeometry(vt::TwipsRect(right, 540 + 3200 + 90, 1960, GridHeight(*grdFunaken_)));
  cmdFunaken_ = new QPushButton(this);
  cmdFunaken_->setObjectName(u"cmdFunaken"_s);
  cmdFunaken_->setAutoDefault(false);
  // A click on the button leaves the keyboard focus where it was.
  cmdFunaken_->setFocusPolicy(Qt::NoFocus);
  // A QPushButton emits clicked for the left button only, so the right click is caught by
  // eventFilter.
  cmdFunaken_->installEventFilter(this);
  connect(cmdFunaken_, &QPushButton::clicked, this, &frmShusohyo::cmdFunaken_Click);
  connect(grdFunaken_, &vt::FlexGrid::MouseUp, this, [this](int button, int, QPoint pos) {
    if (button == vt::vbRightButton) PopupFunakenMenu(grdFunaken_->mapToGlobal(pos));
  });
  cmdFunaken_->setText(shusohyo::FunakenCaption(state_.intFunakenRensho));
  PlaceFunakenButton();

  const int width = right + 1960 + 120;
  // The tabs' height comes back in pixels and is turned into twips before the comparison. The
  // taller of the two columns decides the height of the window.
  const int height = std::max(tabTop + tabShusohyo_->height() * vt::kTwipsPerPixel,
                              540 + 3200 + 90 + GridHeight(*grdFunaken_)) +
                     120;
  picCommandBar->resize(std::max(picCommandBar->width(), Px(width)), picCommandBar->height());
  resize(Px(width), Px(height));
}

void frmShusohyo::InitWebMenu() {
  pmuPopupWeb_ = new vt::PopupMenu(cmdWebPage_);
  pmuPopupWeb_->setObjectName(u"pmuPopupWeb"_s);
  basMenu::BuildWebMenu(*pmuPopupWeb_, shusohyo::kWebItems);
  connect(pmuPopupWeb_, &vt::PopupMenu::Click, this, &frmShusohyo::pmuPopupWeb_Click);
}

// The kinds become children of one parent item in the order of kFunakenMenuKinds. PopupFunakenMenu
// and pmuPopupFunaken_Click find a kind by its position among the children, so the two orders must
// stay the same.
void frmShusohyo::InitFunakenMenu() {
  pmuPopupFunaken_ = new vt::PopupMenu(grdFunaken_);
  pmuPopupFunaken_->setObjectName(u"pmuPopupFunaken"_s);
  const int parent = pmuPopupFunaken_->AddItem(u"舟券勝式"_s, 0, -1, u"Funaken"_s);
  for (const qint16 k : shusohyo::kFunakenMenuKinds) {
    pmuPopupFunaken_->AddItem(shusohyo::FunakenCaption(k), parent);
  }
  connect(pmuPopupFunaken_, &vt::PopupMenu::Click, this, &frmShusohyo::pmuPopupFunaken_Click);
}

// ---------------------------------------------------------------- opening

void frmShusohyo::ShowForm(qint32 lngRaceID) {
  frmShusohyo& f = ChildForm::LoadForm<frmShusohyo>(kTag, [] { return new frmShusohyo; });
  // The button that the user pressed keeps the focus (the focus rule of
  // SetCommandState looks at it).
  QPointer<QWidget> focused = f.focusWidget();
  f.ShowChild();
  if (focused != nullptr && focused != &f && f.isAncestorOf(focused)) focused->setFocus(Qt::OtherFocusReason);
  if (!f.Yield() || lngRaceID == f.state_.lngCurrentRaceID) return;
  if (!f.ShowRace(lngRaceID)) return;
  f.FollowRace(lngRaceID);
}

// The ID is passed by value, so clearing state_ during the load does not change it.
void frmShusohyo::ShowRefresh() { ShowRace(state_.lngCurrentRaceID); }

// Returns false after reporting the error and unloading the window, so that no half-filled race
// card stays open.
bool frmShusohyo::ShowRace(qint32 lngRaceID) {
  try {
    LoadRace(lngRaceID);
    return true;
  } catch (...) {
    basModule::ShowErrorMessage();
    Unload();
    return false;
  }
}

// Reads and draws a race from start to end. The three repaint() calls paint at once, without
// waiting for the event loop: first the empty window, then the header and entrants, and at last
// the finished card.
void frmShusohyo::LoadRace(qint32 lngRaceID) {
  vt::BusyCursor busy;
  ClearForm();
  repaint();
  // Set after ClearForm, so that the clearing of state_ cannot take it away again.
  state_.lngCurrentRaceID = lngRaceID;
  // Lives for this load only. What the window needs afterwards, for clicks, notices and export,
  // has to be in state_ or in the grids.
  shusohyo::ShusohyoData data;
  data.OpenRaceData(lngRaceID);
  setWindowTitle(u"出走表 : "_s + basFunction::FormatRaceID(lngRaceID));

  const shusohyo::KaisaiRaceLabels labels = shusohyo::ShowKaisaiRace(*grdKaisai_, *grdRace_, data, state_);
  lblDate_->setText(labels.lblDate);
  lblJyo_->setText(labels.lblJyo);
  lblRNumber_->setText(labels.lblRNumber);
  shusohyo::ShowSenshu(*grdShusohyo_, data, state_);
  shusohyo::ShowHayami(*grdShusohyo_, data, state_);
  repaint();

  // Comes before ShowDataGrids, which draws the statistics tabs from data and state_.
  data.CalcCourseData(state_);
  shusohyo::ShowDataGrids(*grdSeiseki_, *grdCourse_, *grdMotorBoat_, *grdInputData_, data, state_);
  shusohyo::SetChangeDates(state_);
  shusohyo::ShowMarkMB(*grdMotorBoat_, data, state_);
  shusohyo::ShowMemoMB(*grdMotorBoat_, data, state_);
  // Kept in state_ first, because ShowTanshoOdds takes the odds from there.
  state_.TanshoOdds = shusohyo::FinalTanshoOdds(basData::RaceDatabase, lngRaceID);
  shusohyo::ShowTanshoOdds(*grdInputData_, state_);

  // The forecast has to be in state_ before the marks, the explanation and the tickets are drawn,
  // since these steps read nothing but state_. The session must have a predictor, as the pointer
  // is dereferenced here.
  shusohyo::CalcYoso(data, state_, *PredictionSession()->PredictorOf());
  shusohyo::ShowYosoMark(*grdShusohyo_, state_);
  ShowExplain();
  ShowCourse(data);
  ShowFunaken();
  repaint();

  // FollowRace relies on this step: it looks at whether cmdOdds_ is enabled for the new race.
  SetCommandState(data);
  ListWindow();
  data.CloseRaceData();
}

// Empties state_ before ShowExplain, which would otherwise draw the last race's explanation again.
// The background is painted anew because Cls has wiped the picture together with the numbers
// printed on it.
void frmShusohyo::ClearForm() {
  shusohyo::ClearState(state_);
  shusohyo::ClearDataGrids(*grdShusohyo_, *grdSeiseki_, *grdCourse_, *grdMotorBoat_, *grdInputData_);
  grdFunaken_->Clear();
  ShowExplain();
  picCourse_->Cls();
  picCourse_->PaintPicture(shusohyo::CourseBackground(), 0, 0, picCourse_->ScaleWidth(),
                           picCourse_->ScaleHeight());
  for (vt::ImageBox* img : imgTeiban_) {
    img->hide();
    // SaveFile reads the tags, so a tag left over would put the last race's boat into the exported
    // text.
    img->SetTag(QString());
  }
}

// Sets only the icons that are to be seen and relies on ClearForm having hidden the others. Entry
// i belongs to boat i + 1. The number beside an icon is printed on the picture itself, 15 units
// below the icon's top, and is left out when its text is empty.
void frmShusohyo::ShowCourse(shusohyo::ShusohyoData& data) {
  const shusohyo::CoursePicture pic = shusohyo::GetCoursePicture(data);
  imgStartTenjiTitle_->setVisible(pic.blnStartTenji);
  for (size_t i = 0; i < 6; ++i) {
    const shusohyo::CourseIcon& icon = pic.icons[i];
    if (!icon.blnVisible) continue;
    vt::ImageBox* img = imgTeiban_[i];
    img->Move(icon.Left, icon.Top);
    img->SetTag(icon.Tag);
    img->show();
    if (!icon.strShisu.isEmpty()) {
      picCourse_->SetCurrentX(
          shusohyo::ShisuLeft(picCourse_->ScaleWidth(), picCourse_->TextWidth(icon.strShisu)));
      picCourse_->SetCurrentY(icon.Top + 15);
      picCourse_->Print(icon.strShisu);
    }
  }
}

// The button is placed again after the drawing, because another ticket kind can change the layout
// and with it the height of row 0.
void frmShusohyo::ShowFunaken() {
  cmdFunaken_->setText(shusohyo::ShowFunaken(*grdFunaken_, state_));
  PlaceFunakenButton();
}

// Shows either the table with its unit text or, in the same place, the notice; blnShown decides,
// so the two are not seen together.
void frmShusohyo::ShowExplain() {
  const shusohyo::ExplainTable table = shusohyo::MakeExplainTable(state_.Explanation, state_.YosoMethod);
  shusohyo::ShowExplain(*grdExplain_, table);
  grdExplain_->setVisible(table.blnShown);
  lblExplainUnit_->setVisible(table.blnShown);
  lblExplain_->setText(table.strNotice);
  lblExplain_->setVisible(!table.blnShown);
}

void frmShusohyo::PlaceFunakenButton() {
  // The button lies over row 0, whose height depends on the layout.
  cmdFunaken_->setGeometry(grdFunaken_->x() + 1, grdFunaken_->y() + 1, grdFunaken_->width() - 2,
                           Px(grdFunaken_->RowHeight(0)));
  // Button and grid are siblings, so the button has to be raised to lie above the grid.
  cmdFunaken_->raise();
}

// Combines two conditions for most buttons: the race must offer the thing, as GetCommandState
// finds from the data, state_ and the present time, and the program must have an opener for the
// window. The list and the series windows need the opener alone.
void frmShusohyo::SetCommandState(shusohyo::ShusohyoData& data) {
  const shusohyo::CommandState s = shusohyo::GetCommandState(data, state_, vt::Now());
  cmdSelect_->setEnabled(Available(ViewOpeners::kKaisaiList));
  cmdSetukan_->setEnabled(Available(ViewOpeners::kSetukan));

  racewindow::SetNavigationButtons(*this, *cmdSelect_, *cmdPrevios_, *cmdNext_, s.blnPrevios, s.blnNext);
  cmdSeiseki_->setEnabled(s.blnSeiseki && Available(ViewOpeners::kSeiseki));
  cmdInputData_->setEnabled(s.blnInputData && Available(ViewOpeners::kInput));
  cmdOdds_->setEnabled(s.blnOdds && Available(ViewOpeners::kOdds));
  // blnWeb runs parallel to kWebItems: entry i belongs to the key of item i, and the key gives the
  // place in the menu.
  for (size_t i = 0; i < shusohyo::kWebItems.size(); ++i) {
    pmuPopupWeb_->SetEnabled(pmuPopupWeb_->IndexOf(QString::fromUtf16(shusohyo::kWebItems[i].key)),
                             s.blnWeb[i]);
  }
}

// Moves open series and odds windows to the new race, or closes them if their setting in basData
// is off. The odds window is closed as well when the new race offers no odds. Windows that are not
// open are not opened here.
void frmShusohyo::FollowRace(qint32 lngRaceID) {
  QPointer<frmShusohyo> self(this);
  for (const QPointer<ChildForm>& f : ChildForm::GuardedForms()) {
    // Opening, unloading and DoEvents can run other code that closes windows, this one included.
    // Both this window and the next one are therefore checked in each round before they are used.
    if (!IsLoaded(self)) return;
    if (!IsLoaded(f)) continue;
    if (f->Name() == ViewOpeners::kSetukan) {
      if (basData::blnChildSeries) {
        ViewOpeners::OpenSetukan(lngRaceID);
      } else {
        f->Unload();
      }
      vt::DoEvents();
    } else if (f->Name() == ViewOpeners::kOdds) {
      if (cmdOdds_->isEnabled() && basData::blnChildOdds) {
        ViewOpeners::OpenOdds(lngRaceID);
      } else {
        f->Unload();
      }
      vt::DoEvents();
    }
  }
}

void frmShusohyo::Form_Unload() {
  // The series and odds windows show this race card's race: they close
  // with it.
  for (const QPointer<ChildForm>& f : ChildForm::GuardedForms()) {
    // Unloading one window may have taken another of the list with it.
    if (!IsLoaded(f)) continue;
    if (f->Name() == ViewOpeners::kSetukan || f->Name() == ViewOpeners::kOdds) f->Unload();
  }
}

// ---------------------------------------------------------------- read by others

qint16 frmShusohyo::YosoFunaken(qint16 intRensho, qint16 intIndex) const {
  if (intIndex < 1 || intIndex > 8) vt::RaiseSubscript();
  if (intRensho < 1 || intRensho > 5) return 0;
  return shusohyo::FunakenOf(state_, intRensho)[static_cast<size_t>(intIndex - 1)].Kumiban;
}

// Accepts kinds 1 to 7, more than YosoFunaken has tickets for, and raises an error outside that
// range.
bool frmShusohyo::FunakenHatubai(qint16 intRensho) const {
  if (intRensho < 1 || intRensho > 7) vt::RaiseSubscript();
  return state_.blnHatubai.has(intRensho);
}

// This and the accessors below take boats 1 to 6 and raise an error for other numbers. The arrays
// in state_ count from 0, so boat 1 is entry 0.
QString frmShusohyo::SenshuName(qint16 intTeiban) const {
  if (intTeiban < 1 || intTeiban > 6) vt::RaiseSubscript();
  return state_.strSenshuName[static_cast<size_t>(intTeiban - 1)];
}

qint16 frmShusohyo::MotorNumber(qint16 intTeiban) const {
  if (intTeiban < 1 || intTeiban > 6) vt::RaiseSubscript();
  return state_.SenshuInfo[static_cast<size_t>(intTeiban - 1)].MotorNumber;
}

qint16 frmShusohyo::BoatNumber(qint16 intTeiban) const {
  if (intTeiban < 1 || intTeiban > 6) vt::RaiseSubscript();
  return state_.SenshuInfo[static_cast<size_t>(intTeiban - 1)].BoatNumber;
}

// Read from the cell itself, so the caller gets the colour now on show. Boat 1 stands in row 2 and
// boat 6 in row 7, hence the + 1.
vt::OleColor frmShusohyo::SenshuMarkColor(qint16 intTeiban) const {
  if (intTeiban < 1 || intTeiban > 6) vt::RaiseSubscript();
  return grdShusohyo_->Model()->CellFormat(intTeiban + 1, 3).backColor;
}

QPixmap frmShusohyo::SenshuMemoIcon(qint16 intTeiban) const {
  if (intTeiban < 1 || intTeiban > 6) vt::RaiseSubscript();
  const vt::FlexGridModel& m = *grdShusohyo_->Model();
  // The cell's format holds only a reference to the picture; the model that owns the pictures
  // turns it into the pixmap.
  return m.Picture(m.CellFormat(intTeiban + 1, 3).picture);
}

vt::OleColor frmShusohyo::SenshuForeColor(qint16 intTeiban) const {
  if (intTeiban < 1 || intTeiban > 6) vt::RaiseSubscript();
  return grdShusohyo_->Model()->CellFormat(intTeiban + 1, 3).foreColor;
}

// Only the boat is checked here; a suitable column is up to the caller.
vt::OleColor frmShusohyo::MotorBoatMarkColor(qint16 intTeiban, int intCol) const {
  if (intTeiban < 1 || intTeiban > 6) vt::RaiseSubscript();
  return grdMotorBoat_->Model()->CellFormat(intTeiban + 1, intCol).backColor;
}

QPixmap frmShusohyo::MotorBoatMemoIcon(qint16 intTeiban, int intCol) const {
  if (intTeiban < 1 || intTeiban > 6) vt::RaiseSubscript();
  const vt::FlexGridModel& m = *grdMotorBoat_->Model();
  return m.Picture(m.CellFormat(intTeiban + 1, intCol).picture);
}

// ---------------------------------------------------------------- notices and export

void frmShusohyo::UpdateMarkRacer(int intSenshuID, int intMark) {
  shusohyo::UpdateMarkRacer(*grdShusohyo_, state_, intSenshuID, intMark);
}

void frmShusohyo::UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) {
  shusohyo::UpdateMarkMB(*grdMotorBoat_, state_, lngMBCode, intJyo, intNumber, datChange, intMark);
}

void frmShusohyo::UpdateMemoRacer(int intSenshuID, const QString& strMemo) {
  shusohyo::UpdateMemoRacer(*grdShusohyo_, state_, intSenshuID, strMemo);
}

void frmShusohyo::UpdateMemoMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                               const QString& strMemo) {
  shusohyo::UpdateMemoMB(*grdMotorBoat_, state_, lngMBCode, intJyo, intNumber, datChange, strMemo);
}

// Writes the text form whatever save type is given. src only borrows pointers to state_ and the
// grids, so it must not outlive this call. The export shows what is in the window now, including
// the ticket kind chosen and marks changed since the load.
void frmShusohyo::SaveFile(const QString& strFileName, int /*intSaveType*/) {
  shusohyo::ShusohyoText src;
  src.strCaption = windowTitle();
  src.state = &state_;
  src.grdKaisai = grdKaisai_;
  src.grdRace = grdRace_;
  src.grdShusohyo = grdShusohyo_;
  src.grdSeiseki = grdSeiseki_;
  src.grdCourse = grdCourse_;
  src.grdMotorBoat = grdMotorBoat_;
  src.grdInputData = grdInputData_;
  for (size_t i = 0; i < 6; ++i) src.strTeibanTag[i] = imgTeiban_[i]->Tag();
  // isVisible() would also be false while the window or the tab around it is not on screen;
  // isHidden() tells whether the title itself was hidden.
  src.blnStartTenjiTitle = !imgStartTenjiTitle_->isHidden();
  vt::TextFileWriter file(strFileName);
  shusohyo::WriteShusohyoText(file, src);
  file.Close();
}

// ---------------------------------------------------------------- events

void frmShusohyo::cmdSelect_Click() {
  const qint32 id = state_.lngCurrentRaceID;
  ViewOpeners::OpenKaisaiList(basFunction::RaceIDDate(id), basFunction::RaceIDJyo(id),
                              basFunction::RaceIDRace(id));
}

void frmShusohyo::cmdSetukan_Click() { ViewOpeners::OpenSetukan(state_.lngCurrentRaceID); }
void frmShusohyo::cmdOdds_Click() { ViewOpeners::OpenOdds(state_.lngCurrentRaceID); }
void frmShusohyo::cmdSeiseki_Click() { ViewOpeners::OpenSeiseki(state_.lngCurrentRaceID); }
void frmShusohyo::cmdInputData_Click() { ViewOpeners::OpenInput(state_.lngCurrentRaceID); }

void frmShusohyo::cmdWebPage_Click() { basMenu::PopupWebMenu(*pmuPopupWeb_, *cmdWebPage_); }

void frmShusohyo::pmuPopupWeb_Click(int index) {
  try {
    vt::BusyCursor busy;
    const shusohyo::WebTarget t = shusohyo::GetWebTarget(pmuPopupWeb_->Key(index), state_.lngCurrentRaceID);
    // A link key goes before an address; with neither, the click does nothing.
    if (!t.strLinkKey.isEmpty()) {
      basMenu::OpenLinkUrl(t.strLinkKey);
    } else if (!t.strUrl.isEmpty()) {
      basMenu::OpenUrl(t.strUrl);
    }
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

// Stores the next kind first, because ShowFunaken takes the kind to draw from state_.
void frmShusohyo::cmdFunaken_Click() {
  state_.intFunakenRensho = shusohyo::NextFunakenRensho(state_);
  ShowFunaken();
}

void frmShusohyo::PopupFunakenMenu(const QPoint& globalPos) {
  const int parent = pmuPopupFunaken_->IndexOf(u"Funaken"_s);
  const QList<int> items = pmuPopupFunaken_->Children(parent);
  // Set anew at each opening, because the kinds on sale differ by race and the kind shown may have
  // been changed with the button.
  for (int i = 0; i < items.size() && i < 5; ++i) {
    const qint16 k = shusohyo::kFunakenMenuKinds[static_cast<size_t>(i)];
    pmuPopupFunaken_->SetEnabled(items[i], state_.blnHatubai.has(k));
    pmuPopupFunaken_->SetChecked(items[i], k == state_.intFunakenRensho);
  }
  pmuPopupFunaken_->Popup(parent, globalPos);
}

void frmShusohyo::pmuPopupFunaken_Click(int index) {
  const int parent = pmuPopupFunaken_->IndexOf(u"Funaken"_s);
  // Turns the menu index into a position among the kinds. An index that is not a child gives -1
  // and leaves the kind as it was.
  const qsizetype pos = pmuPopupFunaken_->Children(parent).indexOf(index);
  if (pos >= 0 && pos < 5) state_.intFunakenRensho = shusohyo::kFunakenMenuKinds[static_cast<size_t>(pos)];
  ShowFunaken();
}

// The button covers row 0 of the ticket grid, so the grid's own MouseUp does not see a right click
// there. Returning true ends the handling of that release; other events, left clicks among them,
// go on to the button.
bool frmShusohyo::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cmdFunaken_ && event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton) {
      PopupFunakenMenu(mouse->globalPosition().toPoint());
      return true;
    }
  }
  return ChildForm::eventFilter(watched, event);
}

// Marks a cell as a link when it has a target that can be opened. A link to another race card
// needs no opener, because this window shows it itself.
void frmShusohyo::grdShusohyo_MouseMove() {
  const auto t = shusohyo::SenshuLinkTarget(state_, grdShusohyo_->MouseRow(), grdShusohyo_->MouseCol());
  shusohyo::SetLinkPointer(*grdShusohyo_,
                           t && (t->strKind == ViewOpeners::kShusohyo || Available(t->strKind)));
}

// The pointer set by the last MouseMove is the permission to open: without it the click is
// ignored, so availability need not be checked again. It is reset before the target opens, since
// no further move may come to do it.
void frmShusohyo::grdShusohyo_Click() {
  if (grdShusohyo_->MousePointer() != vt::flexCustom) return;
  shusohyo::SetLinkPointer(*grdShusohyo_, false);
  const auto t = shusohyo::SenshuLinkTarget(state_, grdShusohyo_->MouseRow(), grdShusohyo_->MouseCol());
  if (!t) return;
  if (t->strKind == ViewOpeners::kShusohyo) {
    // Finds this same window and loads the other race into it, with the open series and odds
    // windows following.
    ShowForm(t->args.lngRaceID);
  } else {
    ViewOpeners::Open(t->strKind, t->args);
  }
}

// Unlike in the entrants' grid, a target here must have an opener, since the click hands it to
// ViewOpeners without exception.
void frmShusohyo::grdMotorBoat_MouseMove() {
  const auto t = shusohyo::MotorBoatLinkTarget(state_, grdMotorBoat_->MouseRow(), grdMotorBoat_->MouseCol());
  shusohyo::SetLinkPointer(*grdMotorBoat_, t && Available(t->strKind));
}

// Follows the same order as grdShusohyo_Click: test the pointer, reset it, then work out the
// target again from the cell under the mouse.
void frmShusohyo::grdMotorBoat_Click() {
  if (grdMotorBoat_->MousePointer() != vt::flexCustom) return;
  shusohyo::SetLinkPointer(*grdMotorBoat_, false);
  if (const auto t =
          shusohyo::MotorBoatLinkTarget(state_, grdMotorBoat_->MouseRow(), grdMotorBoat_->MouseCol())) {
    ViewOpeners::Open(t->strKind, t->args);
  }
}
