/*
 * Shows the results of a race's six entrants during the meeting: one list for tabs 1 and 2, and a
 * page per boat for tabs 3 to 8. ShowForm settles the race, the venue and the motor and boat
 * change dates in state_, LoadRace reads the rest into it, and tabSetukan_Click draws the chosen
 * tab from it. Notices paint straight into the list's cells, and a racer's mark is also kept in
 * state_ for the boat page. The link functions only work out a target, which the mouse handlers
 * show and open. SaveFile steps through the boat tabs, because their text is taken from the grids.
 */
#include "results/frmSetukan.h"

#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>

#include "common/basData.h"
#include "common/basDataSave.h"
#include "common/basFunction.h"
#include "common/basFunctionDisplay.h"
#include "common/basModule.h"
#include "common/commandbar.h"
#include "common/globals.h"
#include "common/viewopeners.h"
#include "data/usekikan.h"
#include "platform/flexgrid.h"
#include "platform/textfilewriter.h"
#include "platform/ui.h"
#include "racecard/frmShusohyo.h"
#include "racecard/racewindow.h"
#include "results/setukangrids.h"
#include "results/setukantext.h"

using namespace Qt::StringLiterals;

namespace {

const QString kTag = u"frmSetukan"_s;
constexpr int kWidth = 13125;
constexpr int kHeight = 8175;
// The tab strip and the frames over its client area.
constexpr int kTabLeft = 120;
constexpr int kTabTop = 590;
constexpr int kTabWidth = 12890;
constexpr int kTabHeight = 7470;
constexpr int kTabBarHeight = 360;

// The background shows only because MakeLabel turns on autoFillBackground; a plain QLabel does not
// paint its Window colour.
void SetLabelColors(QLabel& l, vt::OleColor back, vt::OleColor fore) {
  QPalette pal = l.palette();
  pal.setColor(QPalette::Window, vt::ToQColor(back));
  pal.setColor(QPalette::WindowText, vt::ToQColor(fore));
  l.setPalette(pal);
}

QLabel* MakeLabel(QWidget* parent, const QString& name, double points, bool bold) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  l->setAlignment(Qt::AlignCenter);
  l->setAutoFillBackground(true);
  QFont f(u"Meiryo UI"_s);
  f.setPointSizeF(points);
  f.setBold(bold);
  l->setFont(f);
  return l;
}

// The race card's look of the six entrants' cells; defaults without it.
setukan::CardLooks CardLooks() {
  setukan::CardLooks looks;
  const frmShusohyo* card = frmShusohyo::Instance();
  if (card == nullptr) return looks;
  for (qint16 b = 1; b <= 6; ++b) {
    // The card's functions take the boat number itself, the array the number less one. Motor and
    // boat share the same two functions and differ only in the column passed.
    setukan::CardLook& l = looks[static_cast<size_t>(b - 1)];
    l.nameBack = card->SenshuMarkColor(b);
    l.nameFore = card->SenshuForeColor(b);
    l.nameMemo = card->SenshuMemoIcon(b);
    l.motorBack = card->MotorBoatMarkColor(b, shusohyo::kMotorCol);
    l.motorMemo = card->MotorBoatMemoIcon(b, shusohyo::kMotorCol);
    l.boatBack = card->MotorBoatMarkColor(b, shusohyo::kBoatCol);
    l.boatMemo = card->MotorBoatMemoIcon(b, shusohyo::kBoatCol);
  }
  return looks;
}

}  // namespace

frmSetukan* frmSetukan::Instance() { return dynamic_cast<frmSetukan*>(ChildForm::FindByTag(kTag)); }

frmSetukan::frmSetukan() : ChildForm(kTag, kTag) {
  setWindowTitle(u"節間成績"_s);
  SetMaxButton(false);
  QFont f(u"Meiryo UI"_s);
  f.setPointSize(9);
  setFont(f);
  InitForm();
}

void frmSetukan::InitForm() {
  QWidget* picCommandBar = MakeCommandBar(
      this, {{&cmdShusohyo_, u"cmdShusohyo", u"出走表"}, {&cmdClose_, u"cmdClose", u"閉じる"}});
  connect(cmdShusohyo_, &QPushButton::clicked, this,
          [this] { ViewOpeners::OpenShusohyo(state_.CurrentRaceID); });
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });
  auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  esc->setContext(Qt::WidgetWithChildrenShortcut);
  connect(esc, &QShortcut::activated, cmdClose_, &QPushButton::click);
  // Set once here: whether the program has a race card window does not depend on the race.
  cmdShusohyo_->setEnabled(ViewOpeners::IsAvailable(ViewOpeners::kShusohyo));

  tabSetukan_ = new QTabBar(this);
  tabSetukan_->setObjectName(u"tabSetukan"_s);
  for (const char16_t* t :
       {u"成績", u"タイム", u"１号艇", u"２号艇", u"３号艇", u"４号艇", u"５号艇", u"６号艇"}) {
    tabSetukan_->addTab(QString::fromUtf16(t));
  }
  tabSetukan_->setGeometry(vt::TwipsRect(kTabLeft, kTabTop, kTabWidth, kTabBarHeight));
  // The frames begin under the tab strip at 590 + 360 = 950 and are 7470 - 360 + 10 = 7120 high.
  // Both get the same rectangle, since only one of them is visible at a time.
  const QRect client =
      vt::TwipsRect(kTabLeft - 30, kTabTop + kTabBarHeight, kTabWidth + 30, kTabHeight - kTabBarHeight + 10);
  fraList_ = new QWidget(this);
  fraList_->setObjectName(u"fraContainer1"_s);
  fraList_->setGeometry(client);
  fraTeiban_ = new QWidget(this);
  fraTeiban_->setObjectName(u"fraContainer2"_s);
  fraTeiban_->setGeometry(client);

  grdList_ = racewindow::MakeGrid(fraList_, u"grdList"_s);
  grdList_->setGeometry(vt::TwipsRect(120, 130, 12590, 6800));
  grdList_->SetMouseIcon(basFunction::LinkCursor());
  setukan::InitListGrid(*grdList_);

  lblTeiban_ = MakeLabel(fraTeiban_, u"lblTeiban"_s, 11.25, true);
  lblTeiban_->setGeometry(vt::TwipsRect(500, 200, 400, 320));
  SetLabelColors(*lblTeiban_, vt::kSysButtonShadow, 0xFFFFFF);
  lblName_ = MakeLabel(fraTeiban_, u"lblName"_s, 12, false);
  lblName_->setGeometry(vt::TwipsRect(910, 200, 2600, 320));
  SetLabelColors(*lblName_, 0x888000, 0xFFFFDD);
  grdTeibanTotal_ = racewindow::MakeGrid(fraTeiban_, u"grdTeibanTotal"_s);
  grdTeibanTotal_->setGeometry(vt::TwipsRect(120, 720, 10850, 990));
  grdTeibanSenreki_ = racewindow::MakeGrid(fraTeiban_, u"grdTeibanSenreki"_s);
  grdTeibanSenreki_->setGeometry(vt::TwipsRect(120, 1910, 12590, 4770));
  grdTeibanSenreki_->SetMouseIcon(basFunction::LinkCursor());
  setukan::InitTeibanGrids(*grdTeibanTotal_, *grdTeibanSenreki_);

  connect(grdList_, &vt::FlexGrid::MouseMove, this, [this] { grdList_MouseMove(); });
  connect(grdList_, &vt::FlexGrid::Click, this, [this] { grdList_Click(); });
  connect(grdTeibanSenreki_, &vt::FlexGrid::MouseMove, this, [this] { grdTeibanSenreki_MouseMove(); });
  connect(grdTeibanSenreki_, &vt::FlexGrid::Click, this, [this] { grdTeibanSenreki_Click(); });
  // The signal comes at the press, while some styles switch tabs only at the release, so the tab
  // is changed here. A click beside the tabs gives -1 and is ignored.
  connect(tabSetukan_, &QTabBar::tabBarClicked, this, [this](int index) {
    if (index >= 0 && index != tabSetukan_->currentIndex()) tabSetukan_->setCurrentIndex(index);
  });
  // Connected only now because adding the first tab already makes it current and sends
  // currentChanged, which would have run the switch before the grids existed.
  connect(tabSetukan_, &QTabBar::currentChanged, this, &frmSetukan::tabSetukan_Click);

  picCommandBar->resize(vt::TwipsToPixels(kWidth), picCommandBar->height());
  resize(vt::TwipsToPixels(kWidth), vt::TwipsToPixels(kHeight));
  // Index 0 is current already, so no signal would come. SelectTab runs the switch itself, which
  // sets intSelectedTab_ and hides the boat frame.
  SelectTab(1);
}

// ---------------------------------------------------------------- loading

void frmSetukan::ShowForm(qint32 lngRaceID) {
  // Has to be asked before LoadForm, after which a window exists in either case.
  const bool blnNew = Instance() == nullptr;
  frmSetukan& f = ChildForm::LoadForm<frmSetukan>(kTag, [] { return new frmSetukan; });
  // A new window, or the race shown (the race card's button), comes
  // forward; an open window that follows the race card to another race
  // loads it behind the race card, which stays active.
  if (blnNew || lngRaceID == f.state_.CurrentRaceID) f.ShowChild();
  if (!f.Yield() || lngRaceID == f.state_.CurrentRaceID) return;
  vt::BusyCursor busy;
  // The race, the venue and the two change dates are set here and not in LoadRace. ClearData
  // therefore has to leave them alone, also because ShowRefresh loads again without setting them.
  f.state_.CurrentRaceID = lngRaceID;
  // An open race card already has these values; without one they are worked out from the race ID.
  if (const frmShusohyo* card = frmShusohyo::Instance()) {
    f.state_.RaceJyo = card->RaceJyo();
    f.state_.ChangeMotor = card->ChangeMotor();
    f.state_.ChangeBoat = card->ChangeBoat();
  } else {
    const double day = basFunction::RaceIDDate(lngRaceID);
    f.state_.RaceJyo = static_cast<qint16>(basFunction::RaceIDJyo(lngRaceID));
    // Code 1 asks for the motors' change date and code 2 for the boats', the same code 1 that the
    // notices use for a motor.
    f.state_.ChangeMotor = basFunction::GetMBChangeDate(f.state_.RaceJyo, 1, day);
    f.state_.ChangeBoat = basFunction::GetMBChangeDate(f.state_.RaceJyo, 2, day);
  }
  f.setWindowTitle(u"節間成績 : "_s + basFunction::FormatRaceID(lngRaceID));
  // A failed load has already closed the window, so f must not be used any more.
  if (!f.LoadRace()) return;
  f.SelectTab(1);
  f.ListWindow();
}

// Unlike ShowForm this keeps the chosen tab. Both drawing calls are made whatever the tab is, and
// ShowTeiban returns at once on tabs 1 and 2.
void frmSetukan::ShowRefresh() {
  vt::BusyCursor busy;
  if (!LoadRace()) return;
  setukan::ShowList(*grdList_, state_, intSelectedTab_);
  ShowTeiban();
}

// Empties state and grids, reads the entrants and their results, and draws only the entrants'
// cells. The caller draws the results: ShowForm through SelectTab, ShowRefresh directly. False
// means that the error has been reported and the window closed.
bool frmSetukan::LoadRace() {
  try {
    setukan::ClearData(state_);
    setukan::SetListHeader(*grdList_, intSelectedTab_);
    setukan::ClearTeibanGrids(*grdTeibanTotal_, *grdTeibanSenreki_);
    setukan::LoadSenshu(state_);
    setukan::LoadSetukanData(state_, basData::lngUseDatabase);
    setukan::ShowListSenshu(*grdList_, state_, CardLooks());
    return true;
  } catch (...) {
    basModule::ShowErrorMessage();
    Unload();
    return false;
  }
}

// ---------------------------------------------------------------- tabs

void frmSetukan::SelectTab(int intTab) {
  // Selecting from the program runs the switch also for the tab shown.
  if (tabSetukan_->currentIndex() == intTab - 1) {
    tabSetukan_Click(intTab - 1);
  } else {
    // currentChanged calls tabSetukan_Click from here, so a direct call as well would draw the tab
    // twice.
    tabSetukan_->setCurrentIndex(intTab - 1);
  }
}

void frmSetukan::tabSetukan_Click(int index) {
  // Index 4 becomes tab 5, which is boat 3. Set before anything else, because ShowTeiban and the
  // link functions read the tab from this field.
  intSelectedTab_ = index + 1;
  setukan::SetListHeader(*grdList_, intSelectedTab_);
  // Emptied at every switch, so that one boat's lines do not stay behind on another boat's page.
  setukan::ClearTeibanGrids(*grdTeibanTotal_, *grdTeibanSenreki_);
  const bool list = intSelectedTab_ <= 2;
  fraList_->setVisible(list);
  fraTeiban_->setVisible(!list);
  if (list) {
    setukan::ShowList(*grdList_, state_, intSelectedTab_);
  } else {
    ShowTeiban();
  }
}

void frmSetukan::ShowTeiban() {
  if (intSelectedTab_ < 3) return;
  const int b = intSelectedTab_ - 2;
  SetLabelColors(*lblTeiban_, basData::GetTeibanColor(b), basData::GetTeibanForeColor(b));
  lblTeiban_->setText(QString::number(b));
  const setukan::LabelColors c = setukan::MarkRacerColors(state_.Mark[static_cast<size_t>(b - 1)],
                                                          state_.Seibetu[static_cast<size_t>(b - 1)]);
  SetLabelColors(*lblName_, c.back, c.fore);
  lblName_->setText(basFunction::SpaceName(state_.SenshuName[static_cast<size_t>(b - 1)]));
  grdTeibanSenreki_->SetRedraw(false);
  // The layout depends on state_.Nitiji and returns the height it needs in twips. Only the height
  // is changed; the width stays as InitForm set it.
  const int height = setukan::SetSenrekiLayout(*grdTeibanSenreki_, state_.Nitiji);
  grdTeibanSenreki_->resize(grdTeibanSenreki_->width(), vt::TwipsToPixels(height));
  setukan::ShowTeibanTotal(*grdTeibanTotal_, state_.SenshuOf(b));
  setukan::ShowTeibanSenreki(*grdTeibanSenreki_, state_, b);
}

// ---------------------------------------------------------------- notices and export

void frmSetukan::UpdateMarkRacer(int intSenshuID, int intMark) {
  for (int b = 1; b <= 6; ++b) {
    // SenshuID 0 stands for no racer; without the first test a notice with ID 0 would match an
    // empty place.
    if (state_.ShussoOf(b).SenshuID == 0 || state_.ShussoOf(b).SenshuID != intSenshuID) continue;
    const int r = setukan::BlockRow(b);
    // Each boat has a block of four rows, and the racer's cell spans all four in column 1.
    grdList_->Select(r, 1, r + 3, 1);
    grdList_->SetCellBackColor(basData::GetMarkColor(intMark));
    // The colour goes to the selected cells, so the selection is moved off them again afterwards.
    grdList_->Select(2, 0);
    // The list cell is painted already; this is for the name label, which takes its colours from
    // the state whenever a boat's tab is drawn.
    state_.Mark[static_cast<size_t>(b - 1)] = intMark;
    // Only a boat page showing this very racer needs its label changed now. Tab 5 is boat 3, hence
    // element 5 - 3 = 2.
    if (intSelectedTab_ >= 3 && state_.ShussoOf(intSelectedTab_ - 2).SenshuID == intSenshuID) {
      const size_t i = static_cast<size_t>(intSelectedTab_ - 3);
      const setukan::LabelColors c = setukan::MarkRacerColors(state_.Mark[i], state_.Seibetu[i]);
      SetLabelColors(*lblName_, c.back, c.fore);
    }
    return;
  }
}

// Finds the boat that a motor or boat notice concerns, 0 when it concerns none. The number alone
// is not enough: venue and change date must match too, because the same number can belong to
// another motor elsewhere or after a change. Each code other than 1 is taken as a boat.
int frmSetukan::MBNoticeBoat(qint32 lngMBCode, int intJyo, int intNumber, double datChange) const {
  const bool motor = lngMBCode == 1;
  if (intJyo != state_.RaceJyo || datChange != (motor ? state_.ChangeMotor : state_.ChangeBoat)) return 0;
  for (int b = 1; b <= 6; ++b) {
    const setukan::SetukanShusso& s = state_.ShussoOf(b);
    if ((motor ? s.MotorNumber : s.BoatNumber) == intNumber) return b;
  }
  return 0;
}

void frmSetukan::UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) {
  const int b = MBNoticeBoat(lngMBCode, intJyo, intNumber, datChange);
  if (b == 0) return;
  // The motor has the upper two rows of the block and the boat the lower two. With a block
  // starting at row 6 these are rows 6 and 7, and 8 and 9.
  const int r = setukan::BlockRow(b) + (lngMBCode == 1 ? 0 : 2);
  grdList_->Select(r, 2, r + 1, 2);
  grdList_->SetCellBackColor(basData::GetMarkColor(intMark));
  grdList_->Select(2, 0);
}

void frmSetukan::UpdateMemoRacer(int intSenshuID, const QString& strMemo) {
  for (int b = 1; b <= 6; ++b) {
    if (state_.ShussoOf(b).SenshuID == 0 || state_.ShussoOf(b).SenshuID != intSenshuID) continue;
    const int r = setukan::BlockRow(b);
    grdList_->Select(r, 1, r + 3, 1);
    // An empty memo sets an empty picture, which takes the icon away.
    grdList_->SetCellPicture(strMemo.isEmpty() ? QPixmap() : shusohyo::MemoIcon());
    grdList_->Select(2, 0);
    return;
  }
}

void frmSetukan::UpdateMemoMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                              const QString& strMemo) {
  const int b = MBNoticeBoat(lngMBCode, intJyo, intNumber, datChange);
  if (b == 0) return;
  const int r = setukan::BlockRow(b) + (lngMBCode == 1 ? 0 : 2);
  grdList_->Select(r, 2, r + 1, 2);
  grdList_->SetCellPicture(strMemo.isEmpty() ? QPixmap() : shusohyo::MemoIcon());
  grdList_->Select(2, 0);
}

void frmSetukan::SaveFile(const QString& strFileName, int /*intSaveType*/) {
  vt::TextFileWriter file(strFileName);
  setukan::WriteSetukanList(file, windowTitle(), state_);
  // SelectTab overwrites intSelectedTab_, so the user's tab is noted before the loop.
  const int intTab = intSelectedTab_;
  // Both grids must have at least one column, as element 0 is set without a test.
  std::vector<int> totalGaps(static_cast<size_t>(grdTeibanTotal_->Cols()), 1);
  std::vector<int> senrekiGaps(static_cast<size_t>(grdTeibanSenreki_->Cols()), 1);
  totalGaps[0] = 0;
  senrekiGaps[0] = 0;
  for (int b = 1; b <= 6; ++b) {
    // Boat b is on tab b + 2. The switch has filled both grids by the time SelectTab returns, so
    // they can be written straight away.
    SelectTab(b + 2);
    file.Print();
    file.Print(u"□ "_s + QString::number(b) + u"号艇 : "_s + state_.SenshuName[static_cast<size_t>(b - 1)] +
               u" □"_s);
    file.Print();
    basDataSave::WriteGridText(file, *grdTeibanTotal_, totalGaps);
    file.Print();
    basDataSave::WriteGridText(file, *grdTeibanSenreki_, senrekiGaps);
  }
  SelectTab(intTab);
  file.Close();
}

// ---------------------------------------------------------------- links

std::optional<shusohyo::LinkTarget> frmSetukan::ListLink(int row, int col) const {
  // The six blocks of four rows take up rows 2 to 25. Header rows and positions outside the grid
  // stop here, before a boat is worked out from the row.
  if (row < 2 || row >= 26) return std::nullopt;
  const int b = setukan::BoatOfRow(row);
  const setukan::SetukanShusso& s = state_.ShussoOf(b);
  ViewOpeners::OpenArgs a;
  if (col == 1 && s.SenshuID > 0) {
    a.intSenshuID = s.SenshuID;
    a.datKikanFrom = basFunction::GetDataStartMonth(state_.Shonichi);
    // With Shonichi 45000 and SankaBi 3 the period ends on 45001. The motor and boat period below
    // ends on the day before Shonichi.
    a.datKikanTo = state_.Shonichi + s.SankaBi - 2;
    return shusohyo::LinkTarget{ViewOpeners::kRacerData, a};
  }
  if (col == 2) {
    const bool motor = row < setukan::BlockRow(b) + 2;
    a.intMotorBoat = motor ? 1 : 2;
    a.intJyo = state_.RaceJyo;
    a.intNumber = motor ? s.MotorNumber : s.BoatNumber;
    a.datChange = motor ? state_.ChangeMotor : state_.ChangeBoat;
    // The period begins with the change date, since earlier results under this number belong to
    // another motor or boat.
    a.datKikanFrom = a.datChange;
    a.datKikanTo = state_.Shonichi - 1;
    return shusohyo::LinkTarget{ViewOpeners::kMotorBoatData, a};
  }
  // Columns 3 to 17 are elements 0 to 14. The column is tested first, so the array is not read
  // outside its range, and an ID of 0 gives no link.
  if (col >= 3 && col <= 17 && s.SeisekiRaceID[static_cast<size_t>(col - 3)] > 0) {
    a.lngRaceID = s.SeisekiRaceID[static_cast<size_t>(col - 3)];
    return shusohyo::LinkTarget{ViewOpeners::kSeiseki, a};
  }
  return std::nullopt;
}

std::optional<shusohyo::LinkTarget> frmSetukan::SenrekiLink(int row, int col) const {
  // Rows 2 to 16 stand for results 1 to 15. The tab test comes first because the boat number is
  // the tab less 2.
  if (intSelectedTab_ < 3 || row < 2 || row > 16 || col < 1 || col > 10) return std::nullopt;
  const qint32 id = state_.SeisekiRaceIDOf(intSelectedTab_ - 2, row - 1);
  if (id <= 0) return std::nullopt;
  ViewOpeners::OpenArgs a;
  a.lngRaceID = id;
  return shusohyo::LinkTarget{ViewOpeners::kSeiseki, a};
}

void frmSetukan::grdList_MouseMove() {
  const auto t = ListLink(grdList_->MouseRow(), grdList_->MouseCol());
  basFunction::SetLinkPointer(*grdList_, t && ViewOpeners::IsAvailable(t->strKind));
}

void frmSetukan::grdList_Click() {
  // Relies on the pointer that grdList_MouseMove has set, which already includes the test that the
  // target's window is available.
  if (grdList_->MousePointer() != vt::flexCustom) return;
  basFunction::SetLinkPointer(*grdList_, false);
  if (const auto t = ListLink(grdList_->MouseRow(), grdList_->MouseCol()))
    ViewOpeners::Open(t->strKind, t->args);
}

void frmSetukan::grdTeibanSenreki_MouseMove() {
  const int r = grdTeibanSenreki_->MouseRow();
  const int c = grdTeibanSenreki_->MouseCol();
  const auto t = SenrekiLink(r, c);
  basFunction::SetLinkPointer(*grdTeibanSenreki_, t && ViewOpeners::IsAvailable(t->strKind));
  // Further moves within the same cell end here, so the tooltip is not set again at each of them.
  // The link pointer above is set every time.
  if (r == tipRow_ && c == tipCol_) return;
  tipRow_ = r;
  tipCol_ = c;
  // Row or column is negative when the mouse is over no cell, and then no text may be asked of the
  // grid.
  const QString text = r >= 0 && c >= 0 ? grdTeibanSenreki_->TextMatrix(r, c) : QString();
  grdTeibanSenreki_->SetToolTipText(setukan::SenrekiToolTip(r, c, text));
}

void frmSetukan::grdTeibanSenreki_Click() {
  if (grdTeibanSenreki_->MousePointer() != vt::flexCustom) return;
  // Reset before the results window opens; the target is worked out afresh from the mouse
  // position, not remembered from the last move.
  basFunction::SetLinkPointer(*grdTeibanSenreki_, false);
  if (const auto t = SenrekiLink(grdTeibanSenreki_->MouseRow(), grdTeibanSenreki_->MouseCol())) {
    ViewOpeners::Open(t->strKind, t->args);
  }
}
