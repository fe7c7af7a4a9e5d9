/*
 * Builds the results window and drives its loading, links and export, leaving the reading, cell
 * texts and drawing to the seiseki functions. LoadRace makes state_ anew for each race and fills
 * it step by step while a SeisekiData is open; the notices, links, web menu and export work from
 * it afterwards. ShowForm is the way in from outside, from the arrows and from the link to another
 * race, while ShowRefresh loads the race in state_ again. Both go through ShowRace, which turns a
 * failed load into a message and a closed window.
 */
#include "results/frmSeiseki.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>

#include "common/basFunction.h"
#include "common/basMenu.h"
#include "common/basModule.h"
#include "common/commandbar.h"
#include "common/viewopeners.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/picturebox.h"
#include "platform/popupmenu.h"
#include "platform/textfilewriter.h"
#include "platform/ui.h"
#include "prediction/session.h"
#include "racecard/racewindow.h"
#include "racecard/shusohyoart.h"
#include "racecard/shusohyocells.h"
#include "racecard/shusohyocommands.h"
#include "results/seisekicells.h"
#include "results/seisekicommands.h"
#include "results/seisekigrids.h"
#include "results/seisekihaito.h"
#include "results/seisekistart.h"
#include "results/seisekitext.h"

using namespace Qt::StringLiterals;

namespace {

const QString kTag = u"frmSeiseki"_s;

// The window's design size and the start picture's.
constexpr int kWidth = 11985;
constexpr int kHeight = 7875;
constexpr int kCourseWidth = 5540;
constexpr int kCourseHeight = 3200;

bool Available(QStringView kind) { return ViewOpeners::IsAvailable(kind); }

}  // namespace

// The cast gives null both when no window has the tag and when the one found is of another class.
frmSeiseki* frmSeiseki::Instance() { return dynamic_cast<frmSeiseki*>(ChildForm::FindByTag(kTag)); }

frmSeiseki::frmSeiseki() : ChildForm(kTag, kTag) {
  setWindowTitle(u"競走成績"_s);
  SetMaxButton(false);
  QFont f(u"MS UI Gothic"_s);
  f.setPointSize(9);
  setFont(f);
  InitForm();
  // Has to follow InitForm, which creates the button that owns the menu.
  InitWebMenu();
}

// Lays the window out from top to bottom in twips: `top` moves down past the header, the weather
// and the entrants, with 60 between them. Each grid is set up before it is placed, because its
// size is measured from its own columns and rows.
void frmSeiseki::InitForm() {
  QWidget* picCommandBar = MakeCommandBar(this, {{&cmdSelect_, u"cmdSelect", u"開催リスト"},
                                                 {&cmdPrevios_, u"cmdPrevios", u"↑", 480},
                                                 {&cmdNext_, u"cmdNext", u"↓", 480},
                                                 {&cmdShusohyo_, u"cmdShusohyo", u"出走表"},
                                                 {&cmdWebPage_, u"cmdWebPage", u"Web情報"},
                                                 {&cmdClose_, u"cmdClose", u"閉じる"}});
  connect(cmdSelect_, &QPushButton::clicked, this, &frmSeiseki::cmdSelect_Click);
  // The lambdas read state_ at the click, so the arrows step from the race shown at that moment,
  // not from the one shown when they were connected.
  connect(cmdPrevios_, &QPushButton::clicked, this, [this] { ShowForm(state_.lngRaceID - 1); });
  connect(cmdNext_, &QPushButton::clicked, this, [this] { ShowForm(state_.lngRaceID + 1); });
  connect(cmdShusohyo_, &QPushButton::clicked, this, [this] { ViewOpeners::OpenShusohyo(state_.lngRaceID); });
  connect(cmdWebPage_, &QPushButton::clicked, this,
          [this] { basMenu::PopupWebMenu(*pmuPopupWeb_, *cmdWebPage_); });
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });
  // "Web情報" is the window's cancel button.
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  // Limits Esc to the window that holds the focus; with a wider context the same key in several
  // open windows would be ambiguous to Qt.
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  connect(esc, &QShortcut::activated, cmdWebPage_, &QPushButton::click);
  // No race is loaded yet, so there is nothing to step from; SetCommandState decides after each
  // load.
  for (QPushButton* b : {cmdPrevios_, cmdNext_}) b->setEnabled(false);
  cmdSelect_->setEnabled(Available(ViewOpeners::kKaisaiList));
  cmdShusohyo_->setEnabled(Available(ViewOpeners::kShusohyo));

  // The header: date, venue and race number, the meeting, the race and the
  // weather.
  lblDate_ = racewindow::MakeHeaderLabel(this, u"lblDate"_s, 0xFFFFFF, 9, u"MS UI Gothic"_s);
  lblJyo_ = racewindow::MakeHeaderLabel(this, u"lblJyo"_s, 0x66FFFF, 12, u"MS UI Gothic"_s);
  lblRNumber_ = racewindow::MakeHeaderLabel(this, u"lblRNumber"_s, 0x66FFFF, 12, u"MS UI Gothic"_s);
  grdKaisai_ = racewindow::MakeGrid(this, u"grdKaisai"_s);
  grdRace_ = racewindow::MakeGrid(this, u"grdRace"_s);
  shusohyo::InitKaisaiRaceGrid(*grdKaisai_, *grdRace_);
  int top = racewindow::PlaceRaceHeader(*lblDate_, *lblJyo_, *lblRNumber_, *grdKaisai_, *grdRace_) + 60;
  grdCondition_ = racewindow::MakeGrid(this, u"grdCondition"_s);
  seiseki::InitConditionGrid(*grdCondition_);
  const int rowH = racewindow::GridHeight(*grdCondition_);
  grdCondition_->setGeometry(vt::TwipsRect(120, top, racewindow::GridWidth(*grdCondition_), rowH));
  top += rowH + 60;

  // The entrants.
  grdSeiseki_ = racewindow::MakeGrid(this, u"grdSeiseki"_s);
  seiseki::InitSeisekiGrid(*grdSeiseki_);
  const int gridH = racewindow::GridHeight(*grdSeiseki_);
  grdSeiseki_->setGeometry(vt::TwipsRect(120, top, racewindow::GridWidth(*grdSeiseki_), gridH));
  connect(grdSeiseki_, &vt::FlexGrid::MouseMove, this, [this] { grdSeiseki_MouseMove(); });
  connect(grdSeiseki_, &vt::FlexGrid::Click, this, [this] { grdSeiseki_Click(); });
  top += gridH + 60;

  // The start picture and the payouts side by side.
  picCourse_ = new vt::PictureBox(this);
  picCourse_->setObjectName(u"picCourse"_s);
  picCourse_->setGeometry(vt::TwipsRect(120, top, kCourseWidth, kCourseHeight));
  QFont course(u"Meiryo UI"_s);
  course.setPointSize(9);
  course.setBold(true);
  picCourse_->setFont(course);
  picCourse_->SetBackColor(0x444444);
  picCourse_->SetForeColor(0xFFFFFF);
  // The six boat pictures are made once as children of picCourse_ and stay hidden until a race is
  // drawn. Boat b is element b - 1.
  for (int b = 1; b <= 6; ++b) {
    auto* img = new vt::ImageBox(picCourse_);
    img->setObjectName(u"imgTeiban"_s + QString::number(b));
    img->SetPicture(shusohyo::TeibanIcon(b));
    img->hide();
    imgTeiban_[static_cast<size_t>(b - 1)] = img;
  }
  grdHaito_ = racewindow::MakeGrid(this, u"grdHaito"_s);
  seiseki::InitHaitoGrid(*grdHaito_);
  grdHaito_->SetScrollBars(vt::flexScrollBarVertical);
  // Tall enough for a race's every payout line with the program's font: the
  // heading and eleven rows (a dead heat's lines beyond them scroll).
  const int haitoHeight = std::max(kCourseHeight, 12 * grdHaito_->RowHeight(0) + 60);
  grdHaito_->setGeometry(
      vt::TwipsRect(120 + kCourseWidth + 120, top, racewindow::GridWidth(*grdHaito_) + 300, haitoHeight));
  seiseki::DrawStartBackground(*picCourse_);

  // The design size is the minimum; a larger font makes the rows higher and the window grows with
  // them.
  const int height = std::max(kHeight, top + haitoHeight + 120);
  // The payouts with their final odds reach further than the header.
  const int width =
      std::max(kWidth, 120 + kCourseWidth + 120 + racewindow::GridWidth(*grdHaito_) + 300 + 120);
  // The bar was made before the final width was known, so it is stretched here.
  picCommandBar->resize(vt::TwipsToPixels(width), picCommandBar->height());
  resize(vt::TwipsToPixels(width), vt::TwipsToPixels(height));
}

void frmSeiseki::InitWebMenu() {
  pmuPopupWeb_ = new vt::PopupMenu(cmdWebPage_);
  pmuPopupWeb_->setObjectName(u"pmuPopupWeb"_s);
  // SetCommandState finds the entries again by the keys of this same list.
  basMenu::BuildWebMenu(*pmuPopupWeb_, seiseki::kWebItems);
  connect(pmuPopupWeb_, &vt::PopupMenu::Click, this, &frmSeiseki::pmuPopupWeb_Click);
}

// ---------------------------------------------------------------- loading

void frmSeiseki::ShowForm(qint32 lngRaceID) {
  frmSeiseki& f = ChildForm::LoadForm<frmSeiseki>(kTag, [] { return new frmSeiseki; });
  // The button that the user pressed keeps the focus (the focus rule of
  // the arrows looks at it).
  QPointer<QWidget> focused = f.focusWidget();
  f.ShowChild();
  if (focused != nullptr && focused != &f && f.isAncestorOf(focused)) focused->setFocus(Qt::OtherFocusReason);
  // Yield is asked first, and a false result ends the call before f's state is read. A race
  // already shown is not loaded twice; ShowRefresh is the way to force that.
  if (!f.Yield() || lngRaceID == f.state_.lngRaceID) return;
  f.ShowRace(lngRaceID);
}

void frmSeiseki::ShowRefresh() { ShowRace(state_.lngRaceID); }

void frmSeiseki::ShowRace(qint32 lngRaceID) {
  try {
    LoadRace(lngRaceID);
  } catch (...) {
    // Catches everything, as the call often comes from a Qt slot, which must not let an exception
    // out. Unload stays last: nothing of the window is used after it.
    basModule::ShowErrorMessage();
    Unload();
  }
}

// The order of the steps matters. The new state has to exist before the Show functions fill it,
// and whatever takes `data` must run before CloseRaceData. An exception skips the remaining steps
// and leaves the state half filled, which is why ShowRace then closes the window.
void frmSeiseki::LoadRace(qint32 lngRaceID) {
  vt::BusyCursor busy;
  ClearForm();
  // Paints at once instead of waiting for the event loop, so the emptied window is seen while the
  // race is being read.
  repaint();
  state_ = seiseki::NewState(lngRaceID);
  seiseki::SeisekiData data;
  data.OpenRaceData(lngRaceID);
  // SaveFile uses this title as the caption of the text.
  setWindowTitle(u"競走成績 : "_s + basFunction::FormatRaceID(lngRaceID));

  const shusohyo::KaisaiRaceLabels labels =
      seiseki::ShowKaisaiRace(*grdKaisai_, *grdRace_, *grdCondition_, data, state_);
  lblDate_->setText(labels.lblDate);
  lblJyo_->setText(labels.lblJyo);
  lblRNumber_->setText(labels.lblRNumber);
  seiseki::ShowSenshu(*grdSeiseki_, data, state_);
  seiseki::ShowHayami(*grdSeiseki_, data, state_);
  seiseki::SetChangeDates(state_);
  seiseki::ShowMarkMB(*grdSeiseki_, data, state_);
  seiseki::ShowMemoMB(*grdSeiseki_, data, state_);
  repaint();

  // The prediction is worked out after the entrants are already on the screen. ShowYosoMark gets
  // no data, only the state, so it has to come after this call.
  seiseki::CalcYoso(data, state_, *PredictionSession()->PredictorOf());
  seiseki::ShowYosoMark(*grdSeiseki_, state_);
  const seiseki::StartPicture start = seiseki::GetStartPicture(data);
  seiseki::DrawStart(*picCourse_, imgTeiban_, start);
  // `start` ends with this method; the export needs the value later and takes it from the state.
  state_.vntKimarite = start.vntKimarite;
  seiseki::ShowHaito(*grdHaito_, data, state_);
  repaint();

  // Still reads from the open race data, so it cannot move below CloseRaceData.
  SetCommandState(data);
  ListWindow();
  data.CloseRaceData();
}

void frmSeiseki::ClearForm() {
  seiseki::ClearSeisekiGrid(*grdSeiseki_);
  // Cuts the grid back to the rows above the first payout line.
  grdHaito_->SetRows(seiseki::kHaitoFirstRow);
  for (vt::ImageBox* img : imgTeiban_) img->hide();
  seiseki::DrawStartBackground(*picCourse_);
}

void frmSeiseki::SetCommandState(seiseki::SeisekiData& data) {
  const seiseki::CommandState s = seiseki::GetCommandState(data, state_, vt::Now());
  cmdSelect_->setEnabled(Available(ViewOpeners::kKaisaiList));
  cmdShusohyo_->setEnabled(Available(ViewOpeners::kShusohyo));
  racewindow::SetNavigationButtons(*this, *cmdSelect_, *cmdPrevios_, *cmdNext_, s.blnPrevios, s.blnNext);
  // blnWeb runs parallel to kWebItems. The menu position is looked up by key and not taken to be
  // i.
  for (size_t i = 0; i < seiseki::kWebItems.size(); ++i) {
    pmuPopupWeb_->SetEnabled(pmuPopupWeb_->IndexOf(QString::fromUtf16(seiseki::kWebItems[i].key)),
                             s.blnWeb[i]);
  }
}

// ---------------------------------------------------------------- notices and export

void frmSeiseki::UpdateMarkRacer(int intSenshuID, int intMark) {
  // A notice names the racer, not a row, so the state goes along with the grid. The motor and boat
  // notices below work the same way.
  seiseki::UpdateMarkRacer(*grdSeiseki_, state_, intSenshuID, intMark);
}

void frmSeiseki::UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) {
  seiseki::UpdateMarkMB(*grdSeiseki_, state_, lngMBCode, intJyo, intNumber, datChange, intMark);
}

void frmSeiseki::UpdateMemoRacer(int intSenshuID, const QString& strMemo) {
  seiseki::UpdateMemoRacer(*grdSeiseki_, state_, intSenshuID, strMemo);
}

void frmSeiseki::UpdateMemoMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                              const QString& strMemo) {
  seiseki::UpdateMemoMB(*grdSeiseki_, state_, lngMBCode, intJyo, intNumber, datChange, strMemo);
}

// The text is made from the grids as they stand, without reading the race again. The grids are
// lent as pointers and stay the window's own.
void frmSeiseki::SaveFile(const QString& strFileName, int /*intSaveType*/) {
  seiseki::SeisekiText src;
  src.strCaption = windowTitle();
  src.grdKaisai = grdKaisai_;
  src.grdRace = grdRace_;
  src.grdCondition = grdCondition_;
  src.grdSeiseki = grdSeiseki_;
  src.grdHaito = grdHaito_;
  src.vntKimarite = state_.vntKimarite;
  vt::TextFileWriter file(strFileName);
  seiseki::WriteSeisekiText(file, src);
  // Reached only when the whole text has been written; an exception on the way skips it.
  file.Close();
}

// ---------------------------------------------------------------- events

void frmSeiseki::cmdSelect_Click() {
  // The list wants day, venue and race separately, and all three are taken from the one ID.
  const qint32 id = state_.lngRaceID;
  ViewOpeners::OpenKaisaiList(basFunction::RaceIDDate(id), basFunction::RaceIDJyo(id),
                              basFunction::RaceIDRace(id));
}

void frmSeiseki::pmuPopupWeb_Click(int index) {
  try {
    vt::BusyCursor busy;
    const shusohyo::WebTarget t = shusohyo::GetWebTarget(pmuPopupWeb_->Key(index), state_.lngRaceID);
    // A link key goes before an address; when both are empty the click does nothing.
    if (!t.strLinkKey.isEmpty()) {
      basMenu::OpenLinkUrl(t.strLinkKey);
    } else if (!t.strUrl.isEmpty()) {
      basMenu::OpenUrl(t.strUrl);
    }
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmSeiseki::grdSeiseki_MouseMove() {
  // The target is empty off the link cells, and the test of `t` keeps strKind from being read
  // then.
  const auto t = seiseki::SeisekiLinkTarget(state_, grdSeiseki_->MouseRow(), grdSeiseki_->MouseCol());
  shusohyo::SetLinkPointer(*grdSeiseki_, t && Available(t->strKind));
}

void frmSeiseki::grdSeiseki_Click() {
  // The pointer set by grdSeiseki_MouseMove is the sign of a usable link, so the click does not
  // ask again whether the target's window is available. Without that pointer the click is ignored.
  if (grdSeiseki_->MousePointer() != vt::flexCustom) return;
  // Reset before the target opens, so the link pointer does not linger; the next mouse move sets
  // it again.
  shusohyo::SetLinkPointer(*grdSeiseki_, false);
  const auto t = seiseki::SeisekiLinkTarget(state_, grdSeiseki_->MouseRow(), grdSeiseki_->MouseCol());
  if (!t) return;
  // The target is this same window, so it loads the other race in place instead of going through
  // an opener.
  if (t->strKind == ViewOpeners::kSeiseki) {
    ShowForm(t->args.lngRaceID);
  } else {
    ViewOpeners::Open(t->strKind, t->args);
  }
}
