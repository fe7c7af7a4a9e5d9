/*
 * Fills and runs a window on one racer: profile, photo, mark and memo above result statistics for
 * a listed term or a freely chosen period. LoadRacer drives the loading in a fixed order, as later
 * steps read members and list rows that earlier ones fill. The selected list row sets the mode:
 * row 0 enables the date pickers and six tabs, higher rows show a term on three tabs. Marks and
 * memos go to the database, then to a backup file, and are announced to other windows. Events may
 * run in between, so windows are held by guarded pointers.
 */
#include "racer/frmRacerData.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <exception>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basMenu.h"
#include "common/basModule.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "common/imagelists.h"
#include "common/viewopeners.h"
#include "data/markmemofile.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/popupmenu.h"
#include "platform/ui.h"
#include "platform/vberror.h"
#include "racer/racerexport.h"
#include "racer/racerform.h"

namespace {

using namespace Qt::StringLiterals;

using racerform::Px;
using racerform::Rect;
using racerform::SetColours;

QDate ToDate(double serial) { return vt::SerialToDate(serial); }
double ToSerial(const QDate& d) { return vt::ToSerial(d); }

// In the order of picContainer_: caption i belongs to panel i. The first three are the tabs a term
// has, so switching between three and six tabs never renumbers a panel.
const QString kTabCaptions[] = {u"成績詳細"_s, u"決まり手"_s, u"進入コース"_s,
                                u"艇番"_s,     u"開催"_s,     u"レース場"_s};

// The open racer history windows (any of them may close while another runs).
QList<QPointer<ChildForm>> SenrekiForms() {
  // A snapshot of guarded pointers: closing a window while the caller loops changes neither this
  // list nor leaves a dangling entry, but the caller must test each one before use.
  QList<QPointer<ChildForm>> out;
  for (ChildForm* f : ChildForm::Forms()) {
    if (f->Name() == u"frmRacerSenreki") out.append(f);
  }
  return out;
}

}  // namespace

// ====================================================================== load

frmRacerData::frmRacerData() : ChildForm(u"frmRacerData"_s, u"frmRacerData"_s) {
  setWindowTitle(u"選手情報"_s);
  setFont(vt::DialogFont());
  BuildWindow();
  InitPopupMenu();
  pmuPopupMark_ = new vt::PopupMenu(cmdMark_);
  pmuPopupMark_->setObjectName(u"pmuPopupMark"_s);
  basFunction::BuildMarkMenu(*pmuPopupMark_);
  connect(pmuPopupMark_, &vt::PopupMenu::Click, this, &frmRacerData::pmuPopupMark_Click);

  racergrids::InitGridProfile(*grdProfile_);
  racergrids::InitGridUpdate(*grdUpdate_, *grdMemo_);
  racergrids::InitGridRanck(*grdRanck_);
  racergrids::InitGridTotal(*grdTotal_);
  racergrids::InitGridSeiseki(*grdFactorSeiseki_[0], *grdFactorSeiseki_[1]);
  racergrids::InitGridKimarite(*grdFactorKimarite_);
  racergrids::InitGridCourse(*grdFactorCourse_);
  racergrids::InitGridTeiban(*grdFactorTeiban_);
  racergrids::InitGridGrade(*grdFactorGrade_);
  racergrids::InitGridJyo(*grdFactorJyo_);

  // The strip starts with the three tabs of a term, the first one selected
  // with its panel shown (a racer opened on a term the list lacks selects
  // no list item and keeps it so).
  SetTabs(3);
  // SetTabs keeps the tab signal blocked, so the panel has to be shown by hand.
  tabFactor_Click();
  {
    const QSignalBlocker block(cboKimarite_);
    cboKimarite_->setCurrentIndex(0);
  }
  // Gives the name box its unmarked colours before any racer is loaded. It writes to grdUpdate_ as
  // well, so it comes after the grids are set up.
  ShowMark(0, vt::null);
}

void frmRacerData::BuildWindow() {
  // The command bar, the one band of the view's own bar.
  rbrRebar_ = new QToolBar(this);
  rbrRebar_->setObjectName(u"rbrRebar"_s);
  rbrRebar_->setMovable(false);
  picCommandBar_ = new QWidget(rbrRebar_);
  picCommandBar_->setObjectName(u"CommandBar"_s);
  // Positions are in the design's units, which Rect and Px convert. Buttons are 1200 wide and 1230
  // apart, so the fifth ends at 4920 + 1200 = 6120, the width given to the bar below; another
  // button needs a wider bar.
  auto button = [this](const QString& name, const QString& caption, int left) {
    auto* b = new QPushButton(caption, picCommandBar_);
    b->setObjectName(name);
    b->setGeometry(Rect(left, 30, 1200, 360));
    // Reached by the Tab key only: a mouse click leaves the focus where it was, for instance in
    // the memo box.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
  };
  cmdSelect_ = button(u"cmdSelect"_s, u"選手リスト"_s, 0);
  cmdSenreki_ = button(u"cmdSenreki"_s, u"選手戦歴"_s, 1230);
  cmdWebPage_ = button(u"cmdWebPage"_s, u"Web情報"_s, 2460);
  cmdMark_ = button(u"cmdMark"_s, u"マーク設定"_s, 3690);
  cmdClose_ = button(u"cmdClose"_s, u"閉じる"_s, 4920);
  picCommandBar_->setFixedSize(Px(6120), Px(420));
  rbrRebar_->addWidget(picCommandBar_);
  rbrRebar_->setGeometry(0, 0, Px(10140), Px(450));

  // The racers' index and history open through their openers; until they
  // exist their buttons stay off.
  cmdSelect_->setEnabled(ViewOpeners::IsAvailable(ViewOpeners::kRacerList));
  cmdSenreki_->setEnabled(ViewOpeners::IsAvailable(ViewOpeners::kRacerSenreki));
  connect(cmdSelect_, &QPushButton::clicked, this, &frmRacerData::cmdSelect_Click);
  connect(cmdSenreki_, &QPushButton::clicked, this, &frmRacerData::cmdSenreki_Click);
  connect(cmdWebPage_, &QPushButton::clicked, this, &frmRacerData::cmdWebPage_Click);
  connect(cmdMark_, &QPushButton::clicked, this, &frmRacerData::cmdMark_Click);
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });
  // Esc presses "Web情報", the window's cancel button.
  racerform::EscPresses(this, cmdWebPage_);

  // Left edges of the two columns and the top of the first row, in design units. The left column
  // is 5800 wide and ends at 5920, which leaves a gap of 120 before x1.
  constexpr int x0 = 120, x1 = 6040, top = 510;

  // Registration number and name.
  lblIDFrame_ = new QLabel(this);
  lblIDFrame_->setObjectName(u"lblIDFrame"_s);
  lblIDFrame_->setGeometry(Rect(x0, top, 900, 600));
  SetColours(lblIDFrame_, 0xEE0000, 0xFFFFFF);
  lblID_ = new QLabel(lblIDFrame_);
  lblID_->setObjectName(u"lblID"_s);
  lblID_->setGeometry(0, 0, Px(900), Px(600));
  lblID_->setAlignment(Qt::AlignCenter);
  QFont idFont = font();
  idFont.setPointSize(14);
  idFont.setBold(true);
  lblID_->setFont(idFont);
  SetColours(lblID_, 0xEE0000, 0xFFFFFF);

  lblNameFrame_ = new QLabel(this);
  lblNameFrame_->setObjectName(u"lblNameFrame"_s);
  lblNameFrame_->setGeometry(Rect(x0 + 960, top, 4840, 600));
  // A child of the name frame, so its place counts from the frame's corner, not the window's.
  lblNameKana_ = new QLabel(lblNameFrame_);
  lblNameKana_->setObjectName(u"lblNameKana"_s);
  lblNameKana_->setGeometry(Rect(120, 15, 4000, 210));
  lblNameKanji_ = new QLabel(lblNameFrame_);
  lblNameKanji_->setObjectName(u"lblNameKanji"_s);
  lblNameKanji_->setGeometry(Rect(120, 225, 4000, 360));
  QFont nameFont = font();
  nameFont.setPointSize(14);
  nameFont.setBold(true);
  lblNameKanji_->setFont(nameFont);
  imgMark_ = new QLabel(lblNameFrame_);
  imgMark_->setObjectName(u"imgMark"_s);
  imgMark_->setGeometry(Rect(4440, 180, 240, 240));
  imgMark_->setPixmap(appimages::imlMenu().Icon(13).pixmap(16, 16));

  grdProfile_ = new vt::FlexGrid(this);
  grdProfile_->setObjectName(u"grdProfile"_s);
  grdProfile_->setGeometry(Rect(x0, 1170, 5800, 1260));

  grdUpdate_ = new vt::FlexGrid(this);
  grdUpdate_->setObjectName(u"grdUpdate"_s);
  grdUpdate_->setGeometry(Rect(x1, top, 2730, 960));
  grdRanck_ = new vt::FlexGrid(this);
  grdRanck_->setObjectName(u"grdRanck"_s);
  grdRanck_->setGeometry(Rect(x1, 1530, 2740, 660));

  picPhoto_ = new QLabel(this);
  picPhoto_->setObjectName(u"picPhoto"_s);
  picPhoto_->setGeometry(Rect(8900, top, 1110, 1920));
  picPhoto_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  picPhoto_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Memo.
  grdMemo_ = new vt::FlexGrid(this);
  grdMemo_->setObjectName(u"grdMemo"_s);
  grdMemo_->setGeometry(Rect(x0, 2490, 1130, 370));
  txtMemo_ = new QLineEdit(this);
  txtMemo_->setObjectName(u"txtMemo"_s);
  txtMemo_->setGeometry(Rect(x0 + 1190, 2490, 4610, 370));
  // Lets eventFilter see the focus arriving in the box, where it selects the text.
  txtMemo_->installEventFilter(this);
  connect(txtMemo_, &QLineEdit::textChanged, this, &frmRacerData::txtMemo_Change);
  connect(txtMemo_, &QLineEdit::returnPressed, this, [this] { SaveMemoRacer(); });

  // Period.
  auto* frame = new QGroupBox(u"集計期間"_s, this);
  fraShukeiKikan_ = frame;
  frame->setObjectName(u"fraShukeiKikan"_s);
  frame->setGeometry(Rect(x1, 2250, 3970, 1440));
  lstShukeiKikan_ = new QListWidget(frame);
  lstShukeiKikan_->setObjectName(u"lstShukeiKikan"_s);
  // The list leaves the button the width of its caption.
  lstShukeiKikan_->setGeometry(Rect(120, 300, 1350, 1020));
  // Fires for rows set by the program as well as by the user. SetInitialKikan relies on this to
  // load the term it selects; LoadRacer blocks the signal while it empties the list.
  connect(lstShukeiKikan_, &QListWidget::currentRowChanged, this, [this] { lstShukeiKikan_Click(); });
  for (int i = 0; i < 2; ++i) {
    QDateEdit* d = racerform::DatePicker(frame, i + 1, Rect(1590, i == 0 ? 300 : 960, 1380, 330));
    // A changed date clears the statistics, so code that sets dates itself goes through
    // SetPickers, which blocks this signal.
    connect(d, &QDateEdit::dateChanged, this, &frmRacerData::dtpKikan_Change);
    dtpKikan_[static_cast<size_t>(i)] = d;
  }
  auto* arrow = new QLabel(u"↓"_s, frame);
  arrow->setGeometry(Rect(1590, 630, 1380, 330));
  arrow->setAlignment(Qt::AlignCenter);
  cmdShukei_ = new QPushButton(u"集計実行"_s, frame);
  cmdShukei_->setObjectName(u"cmdShukei"_s);
  cmdShukei_->setGeometry(Rect(3030, 300, 840, 990));
  connect(cmdShukei_, &QPushButton::clicked, this, &frmRacerData::cmdShukei_Click);
  vt::KeepBelowTitle(frame);

  // Statistics.
  grdTotal_ = new vt::FlexGrid(this);
  grdTotal_->setObjectName(u"grdTotal"_s);
  grdTotal_->setGeometry(Rect(x0, 3750, 9700, 1010));

  tabFactor_ = new QTabBar(this);
  tabFactor_->setObjectName(u"tabFactor"_s);
  tabFactor_->setGeometry(Rect(x0, 4820, 9700, 360));
  tabFactor_->setExpanding(false);
  // Connected before the panels exist. This holds because the bar is still empty here and gets its
  // first tabs in the constructor, after BuildWindow; the handler would otherwise use null panels.
  connect(tabFactor_, &QTabBar::currentChanged, this, [this] { tabFactor_Click(); });
  // All six panels lie on the same spot and start hidden; tabFactor_Click shows the one with the
  // number of the current tab.
  for (int i = 0; i < 6; ++i) {
    auto* panel = new QWidget(this);
    panel->setObjectName(u"picContainer"_s + QString::number(i + 1));
    panel->setGeometry(Rect(x0, 5180, 9700, 3000));
    panel->hide();
    picContainer_[static_cast<size_t>(i)] = panel;
  }
  auto grid = [](QWidget* parent, const QString& name, QRect r) {
    auto* g = new vt::FlexGrid(parent);
    g->setObjectName(name);
    g->setGeometry(r);
    return g;
  };
  grdFactorSeiseki_[0] = grid(picContainer_[0], u"grdFactorSeiseki1"_s, Rect(0, 60, 9300, 1030));
  grdFactorSeiseki_[1] = grid(picContainer_[0], u"grdFactorSeiseki2"_s, Rect(0, 1150, 4560, 1030));
  lblKimarite_ = new QLabel(u"集計進入コース"_s, picContainer_[1]);
  lblKimarite_->setObjectName(u"lblKimarite"_s);
  lblKimarite_->setGeometry(Rect(0, 90, 1200, 330));
  vt::WidenToText(lblKimarite_);
  cboKimarite_ = new QComboBox(picContainer_[1]);
  cboKimarite_->setObjectName(u"cboKimarite"_s);
  cboKimarite_->setGeometry(Rect(1260, 60, 1500, 360));
  cboKimarite_->addItems({u"全コース"_s, u"１コース"_s, u"２コース"_s, u"３コース"_s, u"４コース"_s,
                          u"５コース"_s, u"６コース"_s});
  // Connected after the items are added, since the first item added to an empty box changes its
  // current index and would call the handler.
  connect(cboKimarite_, &QComboBox::currentIndexChanged, this, [this] { cboKimarite_Click(); });
  // Ends with its page (the design's height ran 40 twips past it).
  grdFactorKimarite_ = grid(picContainer_[1], u"grdFactorKimarite"_s, Rect(0, 480, 5200, 2520));
  grdFactorCourse_ = grid(picContainer_[2], u"grdFactorCourse"_s, Rect(0, 60, 9180, 2620));
  grdFactorTeiban_ = grid(picContainer_[3], u"grdFactorTeiban"_s, Rect(0, 60, 9300, 2620));
  grdFactorGrade_ = grid(picContainer_[4], u"grdFactorGrade"_s, Rect(0, 60, 9450, 2620));
  grdFactorJyo_ = grid(picContainer_[5], u"grdFactorJyo"_s, Rect(0, 60, 9450, 2900));

  resize(Px(10140), Px(8300));
}

void frmRacerData::InitPopupMenu() {
  pmuPopupWeb_ = new vt::PopupMenu(cmdWebPage_);
  pmuPopupWeb_->setObjectName(u"pmuPopupWeb"_s);
  const int web = pmuPopupWeb_->AddItem(u"Web情報"_s, 0, -1, u"Web"_s);
  // Placed under the "Web" entry, whose key cmdWebPage_Click looks up to open the menu. The click
  // handler recognises this item by its own key, so items may move but keys must stay.
  pmuPopupWeb_->AddItem(u"出場予定"_s, web, -1, u"WebYotei"_s);
  connect(pmuPopupWeb_, &vt::PopupMenu::Click, this, &frmRacerData::pmuPopupWeb_Click);
}

racergrids::StatGrids frmRacerData::Grids() const {
  // The values are matched to the members of StatGrids by position, so a change of order there has
  // to be made here too.
  return {grdTotal_,        grdFactorSeiseki_[0], grdFactorSeiseki_[1], grdFactorKimarite_,
          grdFactorCourse_, grdFactorTeiban_,     grdFactorGrade_,      grdFactorJyo_};
}

// ====================================================================== showing a racer

void frmRacerData::ShowForm(int intSenshuID, vt::Nullable<double> datKikanFrom,
                            vt::Nullable<double> datKikanTo) {
  frmRacerData& f = ChildForm::LoadForm<frmRacerData>(u"frmRacerData"_s, [] { return new frmRacerData; });
  f.LoadRacer(intSenshuID, datKikanFrom, datKikanTo);
}

// Shows the window, then loads the racer unless it is the one already shown; in that case the
// period passed in is not applied. The step text names the stage reached, for the message in the
// handler at the end, which also closes the window.
void frmRacerData::LoadRacer(int intSenshuID, const vt::Nullable<double>& datKikanFrom,
                             const vt::Nullable<double>& datKikanTo) {
  const QPointer<frmRacerData> self(this);
  QString step = u"Load Form"_s;
  try {
    if (!IsLoaded(self)) return;
    ShowChild();
    if (!Yield()) return;
    if (intSenshuID == intSenshuID_) return;

    vt::BusyCursor busy;
    // Must come before intSenshuID_ changes, because SaveMemoRacer writes under that number. 0
    // means that no racer has been loaded yet. When the save fails the load is given up.
    if (intSenshuID_ != 0 && MemoChanged()) {
      // The memo of the racer still shown.
      if (!SaveMemoRacer()) return;
    }
    intSenshuID_ = intSenshuID;

    step = u"Clear Grid"_s;
    ClearGrid();
    step = u"Clear Data"_s;
    // Without the reset, a new racer opened on the same row as the last one, say row 2 after row
    // 2, would look unchanged to lstShukeiKikan_Click and its figures would not be loaded.
    intLastIndex_ = -1;
    {
      const QSignalBlocker block(lstShukeiKikan_);
      lstShukeiKikan_->setCurrentRow(-1);
      lstShukeiKikan_->clear();
    }
    step = u"Print Profile"_s;
    // First of the reading steps: it sets intYoseiki_, which ListShukeiKikan needs. That in turn
    // fills grades_ for ShowRanck and the rows that SetInitialKikan chooses from.
    ShowProfile();
    step = u"Print Kikan"_s;
    ListShukeiKikan();
    step = u"Print Ranck"_s;
    ShowRanck();
    step = u"Print Photo"_s;
    ShowPhoto();
    step = u"Print Execute"_s;
    if (!SetInitialKikan(datKikanFrom, datKikanTo)) return;
    step = u"Window List"_s;
    ListWindow();
    vt::RestoreCursor();
    step = u"Close Senreki"_s;
    // Comes last because it lets events run while other windows load or close. Its result can be
    // ignored as nothing follows that uses this window.
    FollowSenreki();
  } catch (...) {
    const vt::VbError e = vt::CurrentError();
    // Keeps the number of the error and adds the step to its description.
    basModule::ShowErrorMessage(vt::VbError(e.Number(), e.Description() + u"\r\nエラー発生場所 : "_s + step));
    if (IsLoaded(self)) Unload();
  }
}

void frmRacerData::ShowProfile() {
  const racerdata::RacerProfile p = racerdata::ReadProfile(basData::RaceDatabase, intSenshuID_);
  setWindowTitle(racerdata::FormatCaption(p));
  lblID_->setText(QString::number(p.intSenshuID));
  lblNameKana_->setText(p.strKana);
  lblNameKanji_->setText(basFunction::SpaceName(p.strName));
  intYoseiki_ = p.intYoseiki;
  // Set before ShowMark is called below, which picks the colour of the name by it.
  intSeibetu_ = p.intSeibetu;
  racergrids::PrintProfile(*grdProfile_, racerdata::FormatProfile(p, vt::Today()));
  grdUpdate_->SetTextMatrix(0, 1, racerdata::FormatLastRegistration(p.intKoshinYear, p.intKoshinKi));
  grdUpdate_->SetTextMatrix(2, 1, racerdata::FormatUpdateDate(p.datMemo));
  intMark_ = p.intMark;
  ShowMark(intMark_, p.datMark);
  {
    // Keeps txtMemo_Change from beeping at a stored memo and cutting it when it is longer than the
    // limit.
    const QSignalBlocker block(txtMemo_);
    txtMemo_->setText(p.strMemo);
  }
  // Read back from the box, so that MemoChanged later compares with what the box really held at
  // the start.
  strMemo_ = txtMemo_->text();
  update();
}

void frmRacerData::ListShukeiKikan() {
  const racerdata::KikanList list =
      racerdata::ListShukeiKikan(basData::RaceDatabase, intSenshuID_, intYoseiki_);
  grades_ = list.grades;
  racerform::FillKikanList(*lstShukeiKikan_, list.items);
}

void frmRacerData::ShowRanck() {
  racergrids::PrintRanck(*grdRanck_, grades_);
  // Paints at once instead of waiting for the event loop, as the load goes on with the photo and
  // the statistics.
  grdRanck_->repaint();
}

void frmRacerData::ShowPhoto() {
  // Removes the picture of the racer before, which would otherwise stay when the new one has none
  // that can be read.
  picPhoto_->clear();
  if (basData::strPhotoFolder.isEmpty()) {
    picPhoto_->hide();
    return;
  }
  picPhoto_->show();
  // An unreadable picture leaves the box empty, without a message.
  const QImage photo = racerdata::LoadPhoto(racerdata::PhotoFile(basData::strPhotoFolder, intSenshuID_),
                                            picPhoto_->contentsRect().size());
  if (!photo.isNull()) picPhoto_->setPixmap(QPixmap::fromImage(photo));
  update();
}

bool frmRacerData::SetInitialKikan(const vt::Nullable<double>& datKikanFrom,
                                   const vt::Nullable<double>& datKikanTo) {
  std::vector<int> codes;
  // Starts at row 1 because row 0 is the free period and has no term to offer. The code of row i
  // therefore lands at codes[i - 1].
  for (int i = 1; i < lstShukeiKikan_->count(); ++i) {
    codes.push_back(lstShukeiKikan_->item(i)->data(Qt::UserRole).toInt());
  }
  const racerdata::InitialKikan k = racerdata::SetInitialKikan(
      datKikanFrom, datKikanTo, codes,
      {basData::intRacerLink, basData::intRacerNormal, basData::intRacerNormalSpan}, vt::Today());
  // Selecting the row runs lstShukeiKikan_Click, which sets tabs and controls and, for a term,
  // prints its figures. A negative value leaves no row selected.
  if (k.intSelect >= 0) lstShukeiKikan_->setCurrentRow(k.intSelect);
  // After the selection, since choosing a term sets the pickers to that term's dates and would
  // overwrite these.
  if (k.blnSetDates) SetPickers(k.datFrom, k.datTo);
  if (k.blnShukei) {
    // Lets the window appear before the longer count. A false answer goes back to LoadRacer, which
    // then stops.
    if (!Yield()) return false;
    ShukeiSeiseki();
  }
  return true;
}

// Brings open history windows in line with the racer now shown: with blnChildRacer set they are
// asked to load the same racer, otherwise they are closed. Each window is tested again in turn, as
// the events run after the one before may have closed it.
bool frmRacerData::FollowSenreki() {
  const QPointer<frmRacerData> self(this);
  for (const QPointer<ChildForm>& f : SenrekiForms()) {
    if (!IsLoaded(f)) continue;
    if (basData::blnChildRacer) {
      ViewOpeners::OpenRacerSenreki(intSenshuID_);
    } else {
      f->Unload();
    }
    if (!Yield()) return false;
  }
  return !self.isNull();
}

// ====================================================================== profile pieces

void frmRacerData::ShowMark(int intMark, const vt::Nullable<double>& datDate) {
  // Marks run from 1 to 12. 0 and anything outside the range count as no mark: the icon is hidden
  // and the fixed colours are used, so GetMarkColor is asked for valid numbers only.
  const bool marked = intMark >= 1 && intMark <= 12;
  imgMark_->setVisible(marked);
  const vt::OleColor back = marked ? basData::GetMarkColor(intMark) : 0x888000;
  const vt::OleColor kana = marked ? 0x000000 : 0xFFFFFF;
  // The name's colour depends on both intSeibetu_ and the mark: dark shades with a mark, pale ones
  // on the dark unmarked ground. For example, 1 with a mark gives 0x660000, and 1 without gives
  // 0xFFFFDD.
  const vt::OleColor kanji =
      intSeibetu_ == 1 ? (marked ? 0x660000 : 0xFFFFDD) : (marked ? 0x0000CC : 0xDDDDFF);
  SetColours(lblNameFrame_, back, kana);
  SetColours(lblNameKana_, back, kana);
  SetColours(lblNameKanji_, back, kanji);
  grdUpdate_->SetTextMatrix(1, 1, racerdata::FormatUpdateDate(datDate));
}

void frmRacerData::ClearGrid() {
  // Emptied together with the grids, so the technique counts kept for the course box never outlast
  // the figures they belong to.
  kimariteData_ = {};
  racergrids::ClearStatistics(Grids());
  update();
}

void frmRacerData::SetPickers(double datFrom, double datTo) {
  for (int i = 0; i < 2; ++i) {
    // Without the block, each setDate would call dtpKikan_Change and clear the statistics.
    const QSignalBlocker block(dtpKikan_[static_cast<size_t>(i)]);
    dtpKikan_[static_cast<size_t>(i)]->setDate(ToDate(i == 0 ? datFrom : datTo));
  }
}

// With no row selected currentRow is -1, which counts as not being in the free period.
bool frmRacerData::PeriodMode() const { return lstShukeiKikan_->currentRow() == 0; }

double frmRacerData::KikanFrom() const { return ToSerial(dtpKikan_[0]->date()); }
double frmRacerData::KikanTo() const { return ToSerial(dtpKikan_[1]->date()); }

// Counts the results between the two picker dates and prints them. It does not clear first; the
// callers have done so. The technique data is kept for all courses, so that cboKimarite_Click can
// print another course without reading the database again.
void frmRacerData::ShukeiSeiseki() {
  const double from = ToSerial(dtpKikan_[0]->date()), to = ToSerial(dtpKikan_[1]->date());
  const racershukei::SeisekiShukei s =
      racershukei::ShukeiSeiseki(basData::RaceDatabase, intSenshuID_, from, to, basData::intAllWoman);
  kimariteData_ = s.kimarite;
  racergrids::PrintShukei(Grids(), s, cboKimarite_->currentIndex(), to);
}

void frmRacerData::ShowKibetsuSeiseki() {
  try {
    // Needs a selected row, as currentItem is null without one; the caller comes here only for row
    // 1 and above.
    const int code = lstShukeiKikan_->currentItem()->data(Qt::UserRole).toInt();
    const double last = racerdata::KiEndDate(code);
    // Shows the term's first and last day in the pickers, which are disabled at this point.
    SetPickers(racerdata::KiStartDate(code), last);
    const racerdata::KibetsuSeiseki k =
        racerdata::ReadKibetsuSeiseki(basData::RaceDatabase, intSenshuID_, code);
    racergrids::PrintKibetsu(Grids(), k, last);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

// Rebuilds the strip from the first intCount captions, 3 or 6. The first tab added becomes current
// without a signal, so the caller must restore the wanted tab and call tabFactor_Click.
void frmRacerData::SetTabs(int intCount) {
  const QSignalBlocker block(tabFactor_);
  while (tabFactor_->count() > 0) tabFactor_->removeTab(0);
  for (int i = 0; i < intCount; ++i) tabFactor_->addTab(kTabCaptions[i]);
}

void frmRacerData::SetPeriodControls(bool blnEnabled) {
  dtpKikan_[0]->setEnabled(blnEnabled);
  dtpKikan_[1]->setEnabled(blnEnabled);
  cmdShukei_->setEnabled(blnEnabled);
  cboKimarite_->setEnabled(blnEnabled);
  lblKimarite_->setEnabled(blnEnabled);
}

// ====================================================================== events

void frmRacerData::lstShukeiKikan_Click() {
  const int index = lstShukeiKikan_->currentRow();
  if (index == intLastIndex_) return;
  ClearGrid();
  if (index >= 1) {
    if (tabFactor_->count() != 3) {
      const int tab = tabFactor_->currentIndex();
      SetTabs(3);
      // Tabs 3 to 5 do not exist for a term. From tab 4 the choice falls back to 0, from tab 1 it
      // stays at 1.
      tabFactor_->setCurrentIndex(tab >= 3 ? 0 : tab);
      lstShukeiKikan_->setFocus(Qt::OtherFocusReason);
    }
    SetPeriodControls(false);
    // May call cboKimarite_Click, which prints nothing because the current row is already a term.
    cboKimarite_->setCurrentIndex(0);
    intLastIndex_ = index;
    // Needed even after setCurrentIndex: coming from tab 4, SetTabs has already left tab 0
    // current, so setting 0 sends no signal and panel 4 would stay visible.
    tabFactor_Click();
    ShowKibetsuSeiseki();
    return;
  }
  if (index == 0) {
    if (tabFactor_->count() != 6) {
      // currentIndex is -1 on an empty bar. Otherwise the tab is kept, as the term's three tabs
      // are also the first three of the six.
      const int tab = std::max(tabFactor_->currentIndex(), 0);
      SetTabs(6);
      tabFactor_->setCurrentIndex(tab);
    }
    // The pickers are only enabled, not reset: they keep the dates of the term shown before as a
    // starting point.
    SetPeriodControls(true);
  }
  intLastIndex_ = index;
  tabFactor_Click();
}

void frmRacerData::tabFactor_Click() {
  const int tab = tabFactor_->currentIndex();
  // With no current tab (-1) all the panels are hidden.
  for (int i = 0; i < 6; ++i) picContainer_[static_cast<size_t>(i)]->setVisible(i == tab);
}

void frmRacerData::cboKimarite_Click() {
  // An empty first cell in the totals is taken to mean that nothing has been counted since the
  // last clearing, so there is nothing to print for another course.
  if (!PeriodMode() || grdTotal_->TextMatrix(1, 0).isEmpty()) return;
  racergrids::PrintKimarite(*grdFactorKimarite_,
                            racershukei::KimariteOf(kimariteData_, cboKimarite_->currentIndex()));
}

// Figures on show would no longer match the dates above them; they return when the count is run
// again.
void frmRacerData::dtpKikan_Change() { ClearGrid(); }

void frmRacerData::cmdShukei_Click() {
  try {
    vt::BusyCursor busy;
    // Checked before ClearGrid, so that a range refused with an exception leaves the figures on
    // show.
    basFunction::CheckDateRange(*dtpKikan_[0], *dtpKikan_[1]);
    ClearGrid();
    ShukeiSeiseki();
  } catch (...) {
    // Remembered before the message takes the focus, and given back afterwards if the control
    // still exists.
    QPointer<QWidget> active = QApplication::focusWidget();
    basModule::ShowErrorMessage();
    if (!active.isNull()) active->setFocus(Qt::OtherFocusReason);
  }
}

void frmRacerData::cmdSelect_Click() {
  ViewOpeners::OpenRacerList(intSenshuID_, lblNameKana_->text().left(1));
}

void frmRacerData::cmdSenreki_Click() {
  // An open history comes forward (restored, focused) before it loads the
  // racer; a new one opens in front.
  if (ChildForm* f = ChildForm::FindByTag(u"frmRacerSenreki"_s)) f->ShowChild();
  ViewOpeners::OpenRacerSenreki(intSenshuID_);
}

void frmRacerData::cmdWebPage_Click() {
  pmuPopupWeb_->Popup(pmuPopupWeb_->IndexOf(u"Web"_s),
                      cmdWebPage_->mapToGlobal(QPoint(0, cmdWebPage_->height())));
}

void frmRacerData::pmuPopupWeb_Click(int index) {
  try {
    vt::BusyCursor busy;
    if (pmuPopupWeb_->Key(index) == u"WebYotei") basMenu::OpenUrl(racerdata::ProfilePageUrl(intSenshuID_));
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmRacerData::cmdMark_Click() {
  const int head = pmuPopupMark_->IndexOf(u"Mark"_s);
  // The 13 entries follow the head of the menu, mark k at head + 1 + k: no mark at head + 1, mark
  // 3 at head + 4. pmuPopupMark_Click reverses this sum, so both must change together.
  for (int k = 0; k <= 12; ++k) pmuPopupMark_->SetChecked(head + 1 + k, k == intMark_);
  pmuPopupMark_->Popup(head, cmdMark_->mapToGlobal(QPoint(0, cmdMark_->height())));
}

void frmRacerData::pmuPopupMark_Click(int index) {
  const int chosen = index - pmuPopupMark_->IndexOf(u"Mark"_s) - 1;
  if (chosen < 0 || chosen > 12) return;
  // Set first, because SaveMarkRacer takes the mark to store from this member.
  intMark_ = chosen;
  SaveMarkRacer();
}

void frmRacerData::txtMemo_Change() {
  // The setText below sends textChanged again; the flag makes that inner call return at once.
  if (blnChangingText_) return;
  const QString text = txtMemo_->text();
  if (text.size() <= racerdata::kMemoLength) return;
  QApplication::beep();
  blnChangingText_ = true;
  // Keeps the first kMemoLength characters, so text pasted into the middle of a full memo pushes
  // out the end of it.
  txtMemo_->setText(text.left(racerdata::kMemoLength));
  txtMemo_->setCursorPosition(racerdata::kMemoLength);
  blnChangingText_ = false;
}

bool frmRacerData::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtMemo_ && event->type() == QEvent::FocusIn) {
    // The whole text selected once the click that brought the focus has
    // been handled (the timer lets it run first; the box may be gone by
    // then).
    QPointer<QLineEdit> box = txtMemo_;
    QTimer::singleShot(0, this, [box] {
      if (!box.isNull() && box->hasFocus()) box->setSelection(0, static_cast<int>(box->text().size()));
    });
  }
  return ChildForm::eventFilter(watched, event);
}

// ====================================================================== marks and memos

bool frmRacerData::MemoChanged() const { return racerdata::TrimMemo(txtMemo_->text()) != strMemo_; }

// To be called from a catch block while this window still exists: it reports the error being
// handled, then closes the window.
void frmRacerData::WriteFailed() {
  basModule::ShowErrorMessage();
  const QPointer<frmRacerData> self(this);
  if (IsLoaded(self)) Unload();
}

bool frmRacerData::SaveMarkRacer() {
  const QPointer<frmRacerData> self(this);
  // Copied because events can run during the backup: the notice below must carry the values that
  // were stored, even when the window has gone and its members with it.
  const int id = intSenshuID_, mark = intMark_;
  try {
    const vt::Nullable<double> date = racerdata::WriteMark(basData::RaceDatabase, id, mark, vt::Today());
    // The row is stored: the display and the other windows follow it even
    // when the backup cannot be written, which is reported after.
    const std::exception_ptr backupFailure = basModule::TrySaveMarkMemoFile();
    if (!self.isNull()) {
      ShowMark(mark, date);
      repaint();
    }
    ChildNotices::SendRacerDataMark(id, mark);
    // Raised only now, so the failed backup ends in the handler below like a failed write: it is
    // reported and, if still there, the window closes, though the mark itself is stored.
    if (backupFailure) std::rethrow_exception(backupFailure);
  } catch (...) {
    if (!self.isNull()) {
      WriteFailed();
    } else {
      basModule::ShowErrorMessage();
    }
    return false;
  }
  // The backup lets pending events run: the window may have closed.
  return IsLoaded(self);
}

bool frmRacerData::SaveMemoRacer() {
  const QPointer<frmRacerData> self(this);
  const int id = intSenshuID_;
  const QString memo = racerdata::TrimMemo(txtMemo_->text());
  try {
    const vt::Nullable<double> date = racerdata::WriteMemo(basData::RaceDatabase, id, memo, vt::Today());
    if (!self.isNull()) grdUpdate_->SetTextMatrix(2, 1, racerdata::FormatUpdateDate(date));
    const std::exception_ptr backupFailure = basModule::TrySaveMarkMemoFile();
    ChildNotices::SendRacerDataMemo(id, memo);
    // Set only once the row is stored; until then MemoChanged goes on reporting the text as
    // unsaved.
    if (!self.isNull()) strMemo_ = memo;
    if (backupFailure) std::rethrow_exception(backupFailure);
  } catch (...) {
    if (!self.isNull()) {
      // Must be set before WriteFailed, which closes the window: Form_Unload would otherwise see a
      // changed memo and try the same write again.
      blnMemoFailed_ = true;
      WriteFailed();
    } else {
      basModule::ShowErrorMessage();
    }
    return false;
  }
  // The backup lets pending events run: the window may have closed.
  return IsLoaded(self);
}

void frmRacerData::UpdateMarkRacer(int intSenshuID, int intMark) {
  if (intSenshuID != intSenshuID_) return;
  intMark_ = intMark;
  // The date another window wrote: today, none for no mark.
  ShowMark(intMark, intMark != 0 ? vt::Nullable<double>(vt::Today()) : vt::null);
}

void frmRacerData::UpdateMemoRacer(int intSenshuID, const QString& strMemo) {
  if (intSenshuID != intSenshuID_) return;
  // Set along with the text, so that a memo already stored by another window is not taken for an
  // unsaved change here.
  strMemo_ = strMemo;
  txtMemo_->setText(strMemo);
}

// ====================================================================== export

void frmRacerData::SaveFile(const QString& strFileName, int /*intSaveType*/) {
  // The technique table is written for all entry courses; the choice shown
  // comes back afterwards, also when the write fails.
  const int course = cboKimarite_->currentIndex();
  struct Restore {
    QComboBox* cbo;
    int index;
    ~Restore() { cbo->setCurrentIndex(index); }
  } restore{cboKimarite_, course};
  // Comes before the grids are handed over: in the free period the change reprints the technique
  // table for all courses, and the export is given that grid itself. Restore reprints the earlier
  // choice the same way.
  cboKimarite_->setCurrentIndex(0);

  racerexport::RacerDataText d;
  d.strCaption = windowTitle();
  d.grdProfile = grdProfile_;
  d.grdRanck = grdRanck_;
  d.grdUpdate = grdUpdate_;
  d.intMark = intMark_;
  d.strMemo = txtMemo_->text();
  d.datFrom = ToSerial(dtpKikan_[0]->date());
  d.datTo = ToSerial(dtpKikan_[1]->date());
  d.blnPeriodMode = PeriodMode();
  d.grdTotal = grdTotal_;
  d.grdSeiseki1 = grdFactorSeiseki_[0];
  d.grdSeiseki2 = grdFactorSeiseki_[1];
  d.grdKimarite = grdFactorKimarite_;
  d.grdCourse = grdFactorCourse_;
  d.grdTeiban = grdFactorTeiban_;
  d.grdGrade = grdFactorGrade_;
  d.grdJyo = grdFactorJyo_;
  racerexport::WriteRacerDataText(strFileName, d);
}

// ====================================================================== closing

void frmRacerData::Form_Unload() {
  // Saves an edit not yet stored, provided a racer was loaded and no earlier memo save has failed.
  if (intSenshuID_ != 0 && !blnMemoFailed_ && MemoChanged()) SaveMemoRacer();
  // The history follows this window: it closes with it.
  for (const QPointer<ChildForm>& f : SenrekiForms()) {
    if (!IsLoaded(f)) continue;
    f->Unload();
    // Lets the closing finish before the next window is looked at; one that goes meanwhile is
    // skipped by the test above.
    vt::DoEvents();
  }
}
