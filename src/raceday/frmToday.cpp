#include "raceday/frmToday.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/basRegistry.h"
#include "common/commandbar.h"
#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "odds/frmOdds.h"
#include "odds/oddsracecard.h"
#include "odds/oddsvalue.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/market.h"
#include "raceday/boardgrid.h"
#include "raceday/dayprediction.h"
#include "raceday/dayrun.h"
#include "raceday/schedulerunner.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kGridLeft = 120;
constexpr int kGridTop = 955;
constexpr int kGridWidth = 20100;
constexpr int kBelowGrid = 780;  // the client height the tally and the status line take under the grid
constexpr int kClientHeight = 7200;
// The minutes left follow the clock this often.
constexpr int kClockInterval = 20000;

QLabel* MakeLine(QWidget* parent, const QString& name) {
  auto* l = new QLabel(parent);
  l->setObjectName(name);
  return l;
}

// The columns whose first click puts the highest first: the chances, the
// values and what the tickets bring, where the best is what the user looks
// for.
bool HighestFirst(int intColumn) {
  return intColumn == board::kColChance || intColumn == board::kColTickets || intColumn == board::kColValue ||
         intColumn == board::kColListed || intColumn == board::kColHit;
}

// The board's filters and order, kept in the settings store from one
// session to the next.
const QString kJyoValue = u"TodayJyo"_s;
const QString kGradeValue = u"TodayGrade"_s;
const QString kSortColumnValue = u"TodaySortColumn"_s;
const QString kSortAscendingValue = u"TodaySortAscending"_s;

int ReadSetting(const QString& name, int intDefault) {
  const vt::Variant v =
      basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, name, intDefault);
  return v.type() == vt::Variant::Type::Integer ? static_cast<int>(v.toInt64()) : intDefault;
}

void WriteSetting(const QString& name, int intValue) {
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, name,
                             basRegistry::REG_DWORD, intValue);
}

}  // namespace

frmToday::frmToday() : ChildForm(QString::fromUtf16(kTag), QString::fromUtf16(kTag)) {
  setWindowTitle(u"本日のレース"_s);
  setFont(vt::DialogFont());
  MakeCommandBar(this, {{&cmdShusohyo_, u"cmdShusohyo", u"出走表"},
                        {&cmdOdds_, u"cmdOdds", u"オッズ"},
                        {&cmdBet_, u"cmdBet", u"投票配分計算", 1500},
                        {&cmdRefresh_, u"cmdRefresh", u"最新の情報"},
                        {&cmdPause_, u"cmdPause", u"一時停止"},
                        {&cmdWatch_, u"cmdWatch", u"オッズ監視"},
                        {&cmdClose_, u"cmdClose", u"閉じる"}});
  cmdPause_->setCheckable(true);
  cmdWatch_->setCheckable(true);
  cmdWatch_->setEnabled(false);
  connect(cmdShusohyo_, &QPushButton::clicked, this, [this] { OpenRace(SelectedRaceID(), board::kColRace); });
  connect(cmdOdds_, &QPushButton::clicked, this, [this] { OpenRace(SelectedRaceID(), board::kColOddsTime); });
  connect(cmdBet_, &QPushButton::clicked, this, [this] { OpenRace(SelectedRaceID(), board::kColTickets); });
  connect(cmdRefresh_, &QPushButton::clicked, this, [this] { RefreshRaces(); });
  connect(cmdPause_, &QPushButton::clicked, this, &frmToday::cmdPause_Click);
  connect(cmdWatch_, &QPushButton::clicked, this, &frmToday::cmdWatch_Click);
  connect(cmdClose_, &QPushButton::clicked, this, [this] { Unload(); });

  cboJyo_ = new QComboBox(this);
  cboJyo_->setObjectName(u"cboJyo"_s);
  cboJyo_->setGeometry(vt::TwipsRect(kGridLeft, 550, 1700, 345));
  cboGrade_ = new QComboBox(this);
  cboGrade_->setObjectName(u"cboGrade"_s);
  cboGrade_->setGeometry(vt::TwipsRect(kGridLeft + 1820, 550, 1700, 345));
  connect(cboJyo_, &QComboBox::currentIndexChanged, this, [this] { ShowRows(); });
  connect(cboGrade_, &QComboBox::currentIndexChanged, this, [this] { ShowRows(); });
  // A filter the user picks is the next session's too.
  for (auto [box, name] : {std::pair{cboJyo_, kJyoValue}, std::pair{cboGrade_, kGradeValue}}) {
    connect(box, &QComboBox::activated, this, [box, name] {
      try {
        WriteSetting(name, box->currentData().toInt());
      } catch (...) {
        basModule::ShowErrorMessage();
      }
    });
  }
  intSavedJyo_ = ReadSetting(kJyoValue, 0);
  intSavedGrade_ = ReadSetting(kGradeValue, 0);
  const int column = ReadSetting(kSortColumnValue, board::kColShimekiri);
  if (column >= 0 && column < board::kColumnCount) {
    intSortColumn_ = column;
    blnAscending_ = ReadSetting(kSortAscendingValue, 1) != 0;
  }

  grdRaces_ = new vt::FlexGrid(this);
  grdRaces_->setObjectName(u"grdRaces"_s);
  grdRaces_->SetSelectionMode(vt::flexSelectionByRow);
  grdRaces_->SetHighLight(vt::flexHighlightAlways);
  grdRaces_->SetFocusRect(vt::flexFocusNone);
  connect(grdRaces_, &vt::FlexGrid::MouseUp, this, [this](int Button, int, QPoint) {
    if (Button == 1) grdRaces_MouseUp();
  });
  connect(grdRaces_, &vt::FlexGrid::DblClick, this, &frmToday::grdRaces_DblClick);
  connect(grdRaces_, &vt::FlexGrid::AfterRowColChange, this, [this] { ShowWatch(); });
  // Resting on 予想不可 tells why the race could not be predicted.
  connect(grdRaces_, &vt::FlexGrid::MouseMove, this, [this](int, int, QPoint) {
    const int r = grdRaces_->MouseRow();
    QString tip;
    if (grdRaces_->MouseCol() == board::kColBasis && r >= 1 && r <= static_cast<int>(shown_.size())) {
      tip = shown_[static_cast<size_t>(r - 1)].strPredictionError;
    }
    if (tip != grdRaces_->ToolTipText()) grdRaces_->SetToolTipText(tip);
  });

  lblTally_ = MakeLine(this, u"lblTally"_s);
  lblStatus_ = MakeLine(this, u"lblStatus"_s);
  lblValues_ = MakeLine(this, u"lblValues"_s);
  lblValues_->setGeometry(vt::TwipsRect(kGridLeft + 3640, 550, kGridWidth - 3640, 345));

  tmrFit_ = new QTimer(this);
  tmrFit_->setObjectName(u"tmrFit"_s);
  tmrFit_->setInterval(100);
  connect(tmrFit_, &QTimer::timeout, this, &frmToday::tmrFit_Timer);

  tmrClock_ = new QTimer(this);
  tmrClock_->setObjectName(u"tmrClock"_s);
  tmrClock_->setInterval(kClockInterval);
  connect(tmrClock_, &QTimer::timeout, this, &frmToday::RefreshClock);

  resize(vt::TwipsToPixels(kGridWidth + 2 * kGridLeft), vt::TwipsToPixels(kClientHeight));

  // The odds window values a race of the board by the prediction the board
  // shows, brought up to date first: the window may be told of a change of
  // the prediction or of pre-race data before the board is.
  odds::SetHeldPrediction([](qint32 lngRaceID, prediction::RacePrediction& out) {
    const frmToday* f = Instance();
    if (f == nullptr || !f->predictions_ || basFunction::RaceIDDate(lngRaceID) != f->predictions_->Day()) {
      return false;
    }
    f->predictions_->Update(basData::RaceDatabase);
    const std::shared_ptr<const raceday::HeldPrediction> held = f->predictions_->Find(lngRaceID);
    if (held == nullptr) return false;
    out = held->prediction;
    return true;
  });
}

frmToday* frmToday::Instance() {
  return qobject_cast<frmToday*>(ChildForm::FindByTag(QString::fromUtf16(kTag)));
}

void frmToday::ShowForm() {
  vt::BusyCursor busy;
  const bool first = Instance() == nullptr;
  frmToday& f = ChildForm::LoadForm<frmToday>(QString::fromUtf16(kTag), [] { return new frmToday; });
  f.ShowChild();
  if (!first) return;
  const QPointer<frmToday> self(&f);
  try {
    f.LoadDay();
    f.ShowNextToClose();
    f.tmrClock_->start();
    f.StartSchedule();
  } catch (...) {
    if (IsLoaded(self)) {
      f.GiveUp(vt::CurrentError());
    } else {
      basModule::ShowErrorMessage();
    }
  }
}

bool frmToday::OpenAtStart() {
  try {
    if (!board::HasRacesOn(vt::Today())) return false;
  } catch (...) {
    basModule::ShowErrorMessage();
    return false;
  }
  ShowForm();
  return Instance() != nullptr;
}

namespace {
frmToday::ScheduleMaker& Maker() {
  static frmToday::ScheduleMaker maker;
  return maker;
}
}  // namespace

void frmToday::SetScheduleMaker(ScheduleMaker maker) { Maker() = std::move(maker); }

void frmToday::StartSchedule() {
  if (!Maker()) return;
  schedule_ = Maker()(board_.datDay, this);
  schedule_->UsePredictions(predictions_);
  for (qint32 lngRaceID : watched_) schedule_->SetPicked(lngRaceID, true);
  connect(schedule_, &raceday::ScheduleRunner::StatusChanged, this, &frmToday::SetStatusText);
  connect(schedule_, &raceday::ScheduleRunner::Failed, this, &frmToday::GiveUp);
  // The changes come in bursts (the schedule predicts every race of the day
  // as it starts): the day is read again once, after the burst.
  connect(schedule_, &raceday::ScheduleRunner::RaceChanged, this, [this] {
    if (blnRefreshDue_) return;
    blnRefreshDue_ = true;
    QTimer::singleShot(0, this, [this] {
      blnRefreshDue_ = false;
      RefreshRaces();
    });
  });
  connect(this, &frmToday::PauseChanged, schedule_, [this](bool blnPaused) {
    if (blnPaused) {
      schedule_->Pause();
    } else {
      schedule_->Start();
    }
  });
  const QPointer<frmToday> self(this);
  schedule_->Start();  // lets events run while it asks the site
  if (IsLoaded(self) && schedule_) SetStatusText(schedule_->StatusText());
}

void frmToday::LoadDay() {
  const double today = vt::Today();
  if (!predictions_ || predictions_->Day() != today) {
    // The day is predicted by the session the shell handed the board.
    predictions_ = std::make_shared<raceday::DayPredictions>(
        today, [self = QPointer<frmToday>(this)] { return self ? self->PredictionSession() : nullptr; });
  }
  board_ = board::LoadBoard(
      today, vt::Now(), odds::ValueThreshold(), *predictions_,
      [this](double datDay, const prediction::PredictionMethod& method) { return Weights(datDay, method); });
  ++intDayReads_;
  FillFilters();
  ShowRows(true);
  ShowValues();
  StartFit();
}

std::optional<combined::LiveModel> frmToday::Weights(double datDay,
                                                     const prediction::PredictionMethod& method) const {
  // Weights whose fit gave none are not asked for again this session.
  if (!strDeclined_.isEmpty() && combined::SameLiveWeights(method, declinedFor_)) {
    combined::LiveModel none;
    none.strReason = strDeclined_;
    return none;
  }
  return raceday::KeptWeights(datDay, method);
}

QString frmToday::ValuesText() const { return lblValues_->text(); }

void frmToday::ShowValues() {
  QString text = board::ValuesCaption(board_.values);
  if (fit_ && board_.values.blnFitting) {
    text = u"期待値：予想のみ（予想＋市場を学習中 . . . %1%）"_s.arg(fit_->Percent());
  }
  lblValues_->setText(text);
}

void frmToday::StartFit() {
  // One fit at a time; a day whose weights are kept asks for none.
  if (fit_ || !board_.values.blnFitting) return;
  fit_ = std::make_shared<combined::LiveFit>(board_.datDay, board_.values.method);
  declinedFor_ = board_.values.method;
  strDeclined_.clear();
  ShowValues();
  // From the event loop, so that nothing of the board's drawing waits on it.
  QTimer::singleShot(0, this, [this] { RunFit(); });
}

void frmToday::RunFit() {
  const std::shared_ptr<combined::LiveFit> fit = fit_;
  if (!fit) return;
  const QPointer<frmToday> self(this);
  bool closed = false;
  try {
    // The reading lets the board's events run; the fit goes on a worker.
    fit->Start([&] {
      if (closed || self.isNull()) return;
      self->ShowValues();
      if (!self->Yield()) {
        closed = true;
        fit->Cancel();
      }
    });
  } catch (...) {
    if (closed || !IsLoaded(self)) return;
    strDeclined_ = fit->Cancelled() ? u"学習を中止しました"_s : vt::CurrentError().Description();
    fit_.reset();
    RefreshRaces();
    return;
  }
  if (closed || !IsLoaded(self)) return;
  tmrFit_->start();
}

void frmToday::tmrFit_Timer() {
  if (fit_ && !fit_->Finished()) {
    ShowValues();
    return;
  }
  tmrFit_->stop();
  if (fit_) {
    try {
      fit_->Result();  // kept for the session: the day is read again with them
    } catch (...) {
      strDeclined_ = fit_->Cancelled() ? u"学習を中止しました"_s : vt::CurrentError().Description();
    }
  }
  fit_.reset();
  RefreshRaces();
}

void frmToday::ShowNextToClose() {
  const qint32 lngRaceID = board::NextToClose(shown_);
  const int r = lngRaceID == 0 ? -1 : grdRaces_->FindRow(lngRaceID);
  if (r < 1) return;
  grdRaces_->Select(r, 0);
  grdRaces_->ShowCell(r, 0);
  ShowWatch();
}

void frmToday::FillFilters() {
  std::vector<int> venues, grades;
  for (const board::BoardRow& r : board_.rows) {
    if (std::find(venues.begin(), venues.end(), r.intJyo) == venues.end()) venues.push_back(r.intJyo);
    if (r.intGrade != 0 && std::find(grades.begin(), grades.end(), r.intGrade) == grades.end()) {
      grades.push_back(r.intGrade);
    }
  }
  std::sort(venues.begin(), venues.end());
  std::sort(grades.begin(), grades.end());
  // A list that holds the same items is left as it is (the day is read
  // again every few seconds: an open list keeps the item the user is on).
  const auto fill = [](QComboBox* box, const QString& all, const std::vector<int>& values, int intSaved,
                       auto name) {
    bool same = box->count() == static_cast<int>(values.size()) + 1;
    for (size_t i = 0; same && i < values.size(); ++i) {
      same = box->itemData(static_cast<int>(i) + 1).toInt() == values[i];
    }
    if (same) return;
    // The first filling takes the filter of the last session.
    const int current = box->count() == 0 ? intSaved : box->currentData().toInt();
    const QSignalBlocker block(box);
    box->clear();
    box->addItem(all, 0);
    for (int v : values) box->addItem(name(v), v);
    // A filter whose venue or grade races no more falls back to all.
    box->setCurrentIndex(std::max(0, box->findData(current)));
  };
  fill(cboJyo_, u"全場"_s, venues, intSavedJyo_, [](int v) { return basData::GetJyoName(v); });
  fill(cboGrade_, u"全グレード"_s, grades, intSavedGrade_, [](int g) { return basData::GetGradeName(g); });
}

void frmToday::ShowRows(bool blnKeepView) {
  const qint32 selected = SelectedRaceID();
  const int top = grdRaces_->TopRow(), left = grdRaces_->LeftCol();
  shown_ = board::FilterRows(board_.rows, cboJyo_->currentData().toInt(), cboGrade_->currentData().toInt());
  board::SortRows(shown_, intSortColumn_, blnAscending_);
  board::FillBoardGrid(*grdRaces_, shown_);
  board::ShowSortMark(*grdRaces_, intSortColumn_, blnAscending_);
  if (selected != 0) {
    const int r = grdRaces_->FindRow(selected);
    if (r > 0) {
      grdRaces_->Select(r, 0);
      if (!blnKeepView) grdRaces_->ShowCell(r, 0);
    }
  }
  if (blnKeepView) {
    grdRaces_->SetTopRow(top);
    grdRaces_->SetLeftCol(left);
  }
  lblTally_->setText(u"本日の成績（期待値 "_s + vt::Format(board_.dblThreshold, u"0.00"_s) +
                     u" 以上を各100円）　"_s + board::TallyText(board_.tally));
  const bool any = !shown_.empty();
  for (QPushButton* b : {cmdShusohyo_, cmdOdds_, cmdBet_}) b->setEnabled(any);
  cmdShusohyo_->setEnabled(any && ViewOpeners::IsAvailable(ViewOpeners::kShusohyo));
  cmdOdds_->setEnabled(any && ViewOpeners::IsAvailable(ViewOpeners::kOdds));
  cmdBet_->setEnabled(any && ViewOpeners::IsAvailable(ViewOpeners::kBet));
  ShowWatch();
}

void frmToday::SortBy(int intColumn) {
  if (intColumn < 0 || intColumn >= board::kColumnCount) return;
  blnAscending_ = intColumn == intSortColumn_ ? !blnAscending_ : !HighestFirst(intColumn);
  intSortColumn_ = intColumn;
  ShowRows();
  try {
    WriteSetting(kSortColumnValue, intSortColumn_);
    WriteSetting(kSortAscendingValue, blnAscending_ ? 1 : 0);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmToday::SetStatusText(const QString& strText) { lblStatus_->setText(strText); }

QString frmToday::StatusText() const { return lblStatus_->text(); }

void frmToday::RefreshRaces(const std::vector<qint32>& lngRaceIDs) {
  // The day is read whole: the tally and the order depend on every race,
  // and one pass over a day takes well under a second.
  (void)lngRaceIDs;
  if (blnGivenUp_) return;
  try {
    vt::BusyCursor busy;
    LoadDay();
  } catch (...) {
    GiveUp(vt::CurrentError());
  }
}

void frmToday::GiveUp(const vt::VbError& error) {
  // Told once, whatever comes while the message is up (a reading of the day
  // the schedule's last changes asked for, another failure).
  if (blnGivenUp_) return;
  blnGivenUp_ = true;
  const QPointer<frmToday> self(this);
  // The board closes after the message: its schedule asks nothing more
  // (nor reports changes that would read the day again) while it is up.
  if (schedule_) schedule_->Stop();
  basModule::ShowErrorMessage(error);
  if (IsLoaded(self)) Unload();
}

void frmToday::RefreshClock() {
  board::UpdateClock(board_, vt::Now());
  ShowRows(true);
}

bool frmToday::Paused() const { return cmdPause_->isChecked(); }

void frmToday::cmdPause_Click() {
  cmdPause_->setText(Paused() ? u"再開"_s : u"一時停止"_s);
  emit PauseChanged(Paused());
}

void frmToday::ShowRefresh() { RefreshRaces(); }

void frmToday::Clear() {
  if (predictions_) predictions_->Forget();
  RefreshRaces();
}

qint32 frmToday::SelectedRaceID() const {
  if (grdRaces_->Rows() <= 1) return 0;
  return board::RaceOfGridRow(*grdRaces_, grdRaces_->Row());
}

void frmToday::cmdWatch_Click() {
  const qint32 lngRaceID = SelectedRaceID();
  if (lngRaceID == 0) return;
  const bool blnWatch = cmdWatch_->isChecked();
  if (blnWatch) {
    watched_.insert(lngRaceID);
  } else {
    watched_.erase(lngRaceID);
  }
  if (schedule_) schedule_->SetPicked(lngRaceID, blnWatch);
}

void frmToday::ShowWatch() {
  const qint32 lngRaceID = SelectedRaceID();
  cmdWatch_->setEnabled(lngRaceID != 0);
  cmdWatch_->setChecked(watched_.count(lngRaceID) != 0);
}

void frmToday::grdRaces_MouseUp() {
  if (grdRaces_->MouseRow() == 0) SortBy(grdRaces_->MouseCol());
}

void frmToday::grdRaces_DblClick() {
  const int r = grdRaces_->MouseRow();
  if (r < 1) return;
  OpenRace(board::RaceOfGridRow(*grdRaces_, r), grdRaces_->MouseCol());
}

void frmToday::OpenRace(qint32 lngRaceID, int intColumn) {
  if (lngRaceID == 0) return;
  switch (intColumn) {
    case board::kColTickets:
    case board::kColValue:
    case board::kColListed:
    case board::kColHit: {
      // The odds window of the race takes the tickets listed, then the
      // stake calculator opens over it.
      const QPointer<frmToday> self(this);
      if (!ViewOpeners::OpenOdds(lngRaceID) || !IsLoaded(self)) return;
      // An odds window that could not take the race said why and closed, or
      // stays open saying that the odds could not be fetched: the stake
      // calculator, which opens it again, would only ask again.
      const ChildForm* form = ChildForm::FindByTag(ViewOpeners::kOdds.toString());
      if (form == nullptr) return;
      if (const auto* odds = dynamic_cast<const frmOdds*>(form); odds != nullptr && odds->ShowsNoOdds())
        return;
      for (const board::BoardRow& r : board_.rows) {
        if (r.lngRaceID == lngRaceID) odds::SelectValueTickets(r.tickets);
      }
      ViewOpeners::OpenBet(lngRaceID);
      break;
    }
    case board::kColOddsTime: ViewOpeners::OpenOdds(lngRaceID); break;
    default: ViewOpeners::OpenShusohyo(lngRaceID); break;
  }
}

void frmToday::Form_Unload() {
  odds::SetHeldPrediction(nullptr);
  tmrClock_->stop();
  tmrFit_->stop();
  if (fit_) fit_->Cancel();
  if (schedule_) schedule_->Stop();
  emit Closing();
  ChildForm::Form_Unload();
}

void frmToday::resizeEvent(QResizeEvent* event) {
  ChildForm::resizeEvent(event);
  const int height = vt::PixelsToTwips(this->height());
  const int width = vt::PixelsToTwips(this->width());
  const int gridHeight = std::max(600, height - kGridTop - kBelowGrid);
  grdRaces_->setGeometry(
      vt::TwipsRect(kGridLeft, kGridTop, std::max(1200, width - 2 * kGridLeft), gridHeight));
  lblTally_->setGeometry(
      vt::TwipsRect(kGridLeft, kGridTop + gridHeight + 60, std::max(1200, width - 2 * kGridLeft), 300));
  lblStatus_->setGeometry(
      vt::TwipsRect(kGridLeft, kGridTop + gridHeight + 400, std::max(1200, width - 2 * kGridLeft), 300));
}
