#include "predictview/frmYosoLearn.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <functional>
#include <mutex>
#include <optional>

#include "common/basModule.h"
#include "common/frmMsgBox.h"
#include "common/globals_db.h"
#include "platform/datepicker.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/fit.h"
#include "prediction/learn/inforce.h"
#include "prediction/learn/model.h"

using namespace Qt::StringLiterals;

// What the worker thread shares with the window.
struct frmYosoLearn::Job : basYosoLearn::FitProgress {
  // The bar's scale: each step is told as its share of the whole job, so
  // that the bar keeps one scale whatever totals the reading and the fit
  // count their steps in.
  static constexpr int kScale = 1000;
  std::atomic<int> done{0};
  std::atomic<bool> cancel{false}, finished{false};
  std::mutex mutex;
  std::exception_ptr error;
  // The three engines fitted on the same races (by Engine: linear, trees,
  // blend).
  std::optional<basYosoLearn::EngineFits> fits;

  void Step(int d, int t) override {
    done = static_cast<int>(std::clamp(static_cast<double>(d) / std::max(1, t), 0.0, 1.0) * kScale);
  }
  bool Cancelled() override { return cancel; }
};

namespace {

// The engines as the choice lists them: those the engines' table offers,
// in its order, as FitEngines fits them.
std::vector<basYosoLearn::Engine> Offered() { return basYosoLearn::OfferedEngines(); }

const QString kHoldoutMarkNote =
    u"◎１着率の◎は予想指数（予想のカスタマイズ）で１位の艇です。予想結果分析とバックテストの"
    u"「最有力艇」（win_hit）は１着の確率がいちばん高い艇、「予想指数の◎」（mark_hit）がこの◎です。"
    u"ソフト予想は２・３着の確率を出さないため、２・３着の対数尤度は「－」です。"_s;

// What the soft prediction's cell of the later places' figure shows.
const QString kNoLaterFigure = u"－"_s;

// The market's rows of the table beside it.
const QString kMarketRow = u"　市場"_s;

// A mean log-likelihood of a sum over its races; "－" without races.
QString MeanText(double sum, int races) {
  return races > 0 ? QString::number(sum / races, 'f', 3) : kNoLaterFigure;
}
QString ShareText(int hits, int races) {
  return races > 0 ? QString::number(100.0 * hits / races, 'f', 1) + u'%' : kNoLaterFigure;
}

// An engine as the choice and the line of the model in force name it.
QString EngineText(basYosoLearn::Engine engine) {
  return basYosoLearn::NamesEngine(engine) ? basYosoLearn::EngineCaption(engine)
                                           : u"線形（条件付きロジット）"_s;
}

// The progress of the reading, on the window's thread: the job's counts,
// the window shown again and its events let run at the first step, then
// every 50 ms. The reading is the start of the linear engine's fit, which
// FitEngines counts within the first third of its run or more: the reading
// takes its place in the first third of the bar, so that the fit goes on
// from where the reading left it, or beyond, on one scale.
class ReadProgress final : public basYosoLearn::FitProgress {
 public:
  ReadProgress(basYosoLearn::FitProgress& job, std::function<void()> show)
      : job_(job), show_(std::move(show)) {
    clock_.start();
  }
  void Step(int done, int total) override {
    job_.Step(done, static_cast<int>(Offered().size()) * total);
    // The first step, then every 50 ms.
    if (!first_ && clock_.elapsed() < 50) return;
    first_ = false;
    clock_.restart();
    show_();
    QCoreApplication::processEvents();
  }
  bool Cancelled() override { return job_.Cancelled(); }

 private:
  basYosoLearn::FitProgress& job_;
  std::function<void()> show_;
  QElapsedTimer clock_;
  bool first_ = true;
};

// The index of `engine` among the engines offered (the choice, EngineFits).
int EngineIndex(basYosoLearn::Engine engine) {
  const std::vector<basYosoLearn::Engine> engines = Offered();
  return static_cast<int>(std::find(engines.begin(), engines.end(), engine) - engines.begin());
}

// The newest day with race results, or today without one.
QDate NewestDay() {
  vt::Recordset rs = basData::RaceDatabase.OpenRecordset(
      u"SELECT Max(日付) FROM Ｔレース WHERE 競走成績 = True"_s, vt::RecordsetType::ForwardOnly);
  const vt::Variant v = rs.Eof() ? vt::Variant() : rs.Fields(0).Value();
  return v.isNull() || v.isEmpty() ? vt::SerialToDate(vt::Today()) : vt::SerialToDate(vt::CDate(v));
}

// Widens a choice until its widest item fits the field the style draws it
// in (1 px in from either side), which some styles' size hint leaves a few
// pixels short of it.
void FitItems(QComboBox& cbo) {
  QStyleOptionComboBox option;
  option.initFrom(&cbo);
  option.rect.setSize(cbo.sizeHint());
  const int field =
      cbo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &cbo).width();
  int widest = 0;
  for (int i = 0; i < cbo.count(); ++i)
    widest = std::max(widest, cbo.fontMetrics().horizontalAdvance(cbo.itemText(i)));
  cbo.setMinimumWidth(cbo.sizeHint().width() + std::max(0, widest + 2 - field));
}

QString Percent(double r) { return QString::number(100 * r, 'f', 1) + u'%'; }

// A line of text that keeps to one line of the width it is given: what
// does not fit ends in "…" (the whole text in its tooltip), and its length
// never widens the dialog nor, wrapping, pushes what is below it down.
class OneLineLabel : public QLabel {
 public:
  using QLabel::QLabel;
  QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }
  QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect r = contentsRect();
    p.setPen(palette().color(foregroundRole()));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
  }
};

}  // namespace

bool frmYosoLearn::ShowDialog(QWidget* parent) {
  frmYosoLearn dlg(parent);
  dlg.exec();
  return dlg.saved_;
}

frmYosoLearn::frmYosoLearn(QWidget* parent) : QDialog(parent) {
  setWindowTitle(u"学習"_s);
  auto* layout = new QVBoxLayout(this);
  lblModel_ = new OneLineLabel(this);
  layout->addWidget(lblModel_);
  // Its engine, and whether it has the model with the exhibition, on a line
  // of their own, whole at the dialog's width.
  lblModelEngine_ = new OneLineLabel(this);
  lblModelEngine_->setObjectName(u"lblModelEngine"_s);
  layout->addWidget(lblModelEngine_);
  auto* period = new QHBoxLayout;
  period->addWidget(new QLabel(u"期間"_s, this));
  dtpFrom_ = vt::MakeDatePicker(this);
  dtpTo_ = vt::MakeDatePicker(this);
  period->addWidget(dtpFrom_);
  period->addWidget(new QLabel(u"～"_s, this));
  period->addWidget(dtpTo_);
  period->addWidget(new QLabel(u"予想エンジン"_s, this));
  cboEngine_ = new QComboBox(this);
  for (const basYosoLearn::Engine e : Offered()) cboEngine_->addItem(EngineText(e));
  FitItems(*cboEngine_);
  period->addWidget(cboEngine_);
  period->addStretch();
  layout->addLayout(period);

  auto* buttons = new QHBoxLayout;
  cmdFit_ = new QPushButton(u"学習開始"_s, this);
  cmdStop_ = new QPushButton(u"中止"_s, this);
  cmdSave_ = new QPushButton(u"保存"_s, this);
  cmdClose_ = new QPushButton(u"閉じる"_s, this);
  cmdStop_->setEnabled(false);
  cmdSave_->setEnabled(false);
  for (QPushButton* b : {cmdFit_, cmdStop_, cmdSave_, cmdClose_}) buttons->addWidget(b);
  layout->addLayout(buttons);

  prgFit_ = new QProgressBar(this);
  prgFit_->setTextVisible(false);
  layout->addWidget(prgFit_);
  lblStatus_ = new QLabel(this);
  lblStatus_->setWordWrap(true);
  layout->addWidget(lblStatus_);

  // A grid with a heading row and a column of row names.
  const auto table = [this](int rows, const std::vector<QString>& head, const std::vector<int>& widths) {
    auto* grid = new vt::FlexGrid(this);
    grid->SetRows(rows);
    grid->SetCols(static_cast<int>(head.size()));
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    for (int c = 0; c < static_cast<int>(head.size()); ++c) {
      grid->SetTextMatrix(0, c, head[static_cast<size_t>(c)]);
      grid->SetColWidth(c, widths[static_cast<size_t>(c)]);
    }
    return grid;
  };
  // A row per engine, then the soft prediction's.
  const int softRow = static_cast<int>(Offered().size()) + 1;
  grdHoldout_ =
      table(softRow + 1, {u"最後の１か月"_s, u"◎１着率"_s, u"３連単１点\r\n目的中率"_s, u"対数尤度"_s},
            {2300, 1300, 1500, 1300});
  for (size_t e = 0; e < Offered().size(); ++e)
    grdHoldout_->SetTextMatrix(static_cast<int>(e) + 1, 0,
                               u"学習・"_s + basYosoLearn::EngineCaption(Offered()[e]));
  grdHoldout_->SetTextMatrix(softRow, 0, u"ソフト予想"_s);
  // The later places apart: the mean log-likelihood of the actual second and
  // third given the actual winner (the soft prediction gives none).
  grdHoldout_->SetCols(5);
  grdHoldout_->SetTextMatrix(0, 4, u"２・３着の\r\n対数尤度"_s);
  grdHoldout_->SetColWidth(4, 1500);
  grdHoldout_->SetWordWrap(true);
  grdHoldout_->SetRowHeight(0, 2 * grdHoldout_->RowHeight(1));
  // Every row and column whole at the dialog's default size.
  const auto allRows = [](vt::FlexGrid* grid) {
    int height = 0;
    for (int r = 0; r < grid->Rows(); ++r) height += grid->RowHeight(r);
    grid->setMinimumHeight(vt::TwipsToPixels(height) + 6);
  };
  allRows(grdHoldout_);
  // The figures in three pages, so that the dialog fits a small screen: the
  // month kept out, the same month beside the market, the calibration.
  tabFigures_ = new QTabWidget(this);
  tabFigures_->setObjectName(u"tabFigures"_s);
  // A page of a table and the note under it.
  const auto page = [this](const QString& caption, QWidget* grid, const QString& noteName) {
    auto* widget = new QWidget(tabFigures_);
    auto* box = new QVBoxLayout(widget);
    tabFigures_->addTab(widget, caption);
    box->addWidget(grid);
    auto* note = new QLabel(this);
    note->setObjectName(noteName);
    note->setWordWrap(true);
    box->addWidget(note);
    box->addStretch();
    return note;
  };
  // ◎ here is the race card's: the first by the setting 予想指数, which the
  // back-test reports apart from the likeliest winner.
  lblHoldoutMark_ = page(u"最後の１か月"_s, grdHoldout_, u"lblHoldoutMark"_s);
  lblHoldoutMark_->setText(kHoldoutMarkNote);
  // The month kept out beside the market: each prediction's row, then the
  // market's on the same races.
  grdMarket_ = table(
      2 * softRow + 1,
      {u"最後の１か月"_s, u"１着の\r\n対数尤度"_s, u"３連単１点\r\n目的中率"_s, u"２連単の\r\n対数尤度"_s,
       u"２連単\r\n返還除く"_s, u"３連単の\r\n対数尤度"_s, u"３連単\r\n返還除く"_s},
      {1900, 1100, 1100, 1100, 1100, 1100, 1100});
  grdMarket_->setObjectName(u"grdMarket"_s);
  for (int r = 1; r < softRow; ++r)
    grdMarket_->SetTextMatrix(
        2 * r - 1, 0, u"学習・"_s + basYosoLearn::EngineCaption(Offered()[static_cast<size_t>(r - 1)]));
  grdMarket_->SetTextMatrix(2 * softRow - 1, 0, u"ソフト予想"_s);
  for (int r = 1; r <= softRow; ++r) grdMarket_->SetTextMatrix(2 * r, 0, kMarketRow);
  grdMarket_->SetWordWrap(true);
  grdMarket_->SetRowHeight(0, 2 * grdMarket_->RowHeight(1));
  allRows(grdMarket_);
  lblMarket_ = page(u"市場と比べて"_s, grdMarket_, u"lblMarket"_s);

  // The tenths before the calibration of the chances and after it (each
  // half of the month kept out by the calibration fitted on the other).
  grdCalibration_ =
      table(11, {u"予想１着率"_s, u"予想"_s, u"実際"_s, u"艇数"_s, u"較正後予想"_s, u"較正後実際"_s},
            {1300, 1300, 1300, 1300, 1300, 1300});
  for (int r = 1; r <= 10; ++r) grdCalibration_->SetTextMatrix(r, 0, u"%1 / 10"_s.arg(r));
  grdCalibration_->setMinimumHeight(260);
  lblCalibrated_ = page(u"確率の較正"_s, grdCalibration_, u"lblCalibrated"_s);
  layout->addWidget(tabFigures_, 1);
  // The engine proposed by the month kept out, and the button that chooses it.
  auto* proposal = new QHBoxLayout;
  lblProposal_ = new QLabel(this);
  lblProposal_->setWordWrap(true);
  cmdPropose_ = new QPushButton(u"提案を選ぶ"_s, this);
  cmdPropose_->setEnabled(false);
  proposal->addWidget(lblProposal_, 1);
  proposal->addWidget(cmdPropose_);
  layout->addLayout(proposal);
  resize(680, 680);

  OfferModelOfOtherDatabase();
  ShowModelInForce();
  // The engine of the model in force is offered first (without one, the
  // linear engine).
  if (const auto m = basYosoLearn::CurrentModel(); m && EngineIndex(m->EngineKind()) < cboEngine_->count())
    cboEngine_->setCurrentIndex(EngineIndex(m->EngineKind()));
  const QDate newest = NewestDay();
  dtpTo_->setDate(newest);
  dtpFrom_->setDate(newest.addMonths(-12).addDays(1));

  tmrPoll_ = new QTimer(this);
  tmrPoll_->setInterval(100);
  connect(tmrPoll_, &QTimer::timeout, this, [this] { Poll(); });
  connect(cmdFit_, &QPushButton::clicked, this, [this] { cmdFit_Click(); });
  connect(cmdStop_, &QPushButton::clicked, this, [this] { cmdStop_Click(); });
  connect(cmdSave_, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
  connect(cmdClose_, &QPushButton::clicked, this, [this] { reject(); });
  connect(cmdPropose_, &QPushButton::clicked, this, [this] {
    cboEngine_->setCurrentIndex(static_cast<int>(proposed_));
    ShowProposal();
  });
  // The calibration follows the engine chosen.
  connect(cboEngine_, &QComboBox::currentIndexChanged, this, [this] {
    ShowCalibration();
    ShowProposal();
  });
}

frmYosoLearn::~frmYosoLearn() {
  if (job_) job_->cancel = true;
  if (worker_.joinable()) worker_.join();
}

void frmYosoLearn::reject() {
  // The reading runs below this call (its steps let the events run): it is
  // told to stop, and the window closes once it has, still modal meanwhile.
  if (reading_) {
    if (job_) job_->cancel = true;
    closeWanted_ = true;
    cmdStop_->setEnabled(false);
    lblStatus_->setText(u"中止しています . . ."_s);
    return;
  }
  // A fit in progress is stopped first; the window closes once it has.
  if (worker_.joinable()) {
    job_->cancel = true;
    worker_.join();
  }
  QDialog::reject();
}

void frmYosoLearn::cmdFit_Click() {
  if (worker_.joinable()) return;
  const basYosoLearn::FitSpec spec{vt::ToSerial(dtpFrom_->date()), vt::ToSerial(dtpTo_->date())};
  if (spec.datFrom > spec.datTo) {
    lblStatus_->setText(u"期間の始めが終わりより後です。"_s);
    return;
  }
  // The proposal after the fit is measured against the engine in force, or
  // without one the engine chosen now.
  const auto inForce = basYosoLearn::CurrentModel();
  currentInForce_ = inForce && EngineIndex(inForce->EngineKind()) < static_cast<int>(Offered().size());
  current_ = currentInForce_ ? static_cast<size_t>(EngineIndex(inForce->EngineKind())) : ChosenEngine();
  lblProposal_->clear();
  cmdPropose_->setEnabled(false);
  job_ = std::make_shared<Job>();
  cmdFit_->setEnabled(false);
  cmdSave_->setEnabled(false);
  cmdStop_->setEnabled(true);
  dtpFrom_->setEnabled(false);
  dtpTo_->setEnabled(false);
  prgFit_->setValue(0);
  lblStatus_->setText(u"学習中 . . ."_s);
  std::shared_ptr<Job> job = job_;
  // The races are read here, on the window's thread, which alone uses the
  // race database; the window's events run meanwhile (the bar, 中止).
  std::shared_ptr<const basYosoLearn::FitData> data;
  {
    QPointer<frmYosoLearn> self(this);
    ReadProgress reading(*job, [self] {
      if (self) self->Poll();
    });
    reading_ = true;
    try {
      data = basYosoLearn::ReadFitData(spec, reading);
    } catch (...) {
      std::lock_guard lock(job->mutex);
      job->error = std::current_exception();
      job->finished = true;
    }
    if (!self) return;
    reading_ = false;
  }
  if (closeWanted_) {
    // Closed while reading: no fit, nothing saved.
    job->cancel = true;
    Poll();
    QDialog::reject();
    return;
  }
  if (!data) {
    Poll();
    return;
  }
  worker_ = std::thread([job, data] {
    try {
      // The three engines on the same races, so that their figures of the
      // month kept out compare.
      basYosoLearn::EngineFits fits;
      basYosoLearn::FitEngines(*data, *job, fits);
      std::lock_guard lock(job->mutex);
      job->fits = std::move(fits);
    } catch (...) {
      std::lock_guard lock(job->mutex);
      job->error = std::current_exception();
    }
    job->finished = true;
  });
  tmrPoll_->start();
}

void frmYosoLearn::cmdStop_Click() {
  if (job_) job_->cancel = true;
  cmdStop_->setEnabled(false);
}

void frmYosoLearn::Poll() {
  if (!job_) return;
  // Whether the job has finished is read before its count: a count read
  // first may miss the last steps of a job that finishes in between, and
  // the bar would stop short of its end.
  const bool finished = job_->finished;
  const int total = Job::kScale, done = job_->done;
  prgFit_->setMaximum(total);
  prgFit_->setValue(done);
  if (!finished) {
    lblStatus_->setText(u"学習中 . . .　%1/%2　(%3%)"_s.arg(done).arg(total).arg(100 * done / total));
    return;
  }
  tmrPoll_->stop();
  if (worker_.joinable()) worker_.join();
  cmdFit_->setEnabled(true);
  cmdStop_->setEnabled(false);
  dtpFrom_->setEnabled(true);
  dtpTo_->setEnabled(true);
  std::exception_ptr error;
  {
    std::lock_guard lock(job_->mutex);
    error = job_->error;
  }
  if (error) {
    if (job_->cancel) {
      lblStatus_->setText(u"学習を中止しました。"_s);
      return;
    }
    try {
      std::rethrow_exception(error);
    } catch (const vt::VbError& e) {
      lblStatus_->setText(e.Description());
    } catch (...) {
      lblStatus_->setText(u"学習できませんでした。"_s);
    }
    return;
  }
  ShowReport();
  cmdSave_->setEnabled(true);
}

void frmYosoLearn::OfferModelOfOtherDatabase() {
  if (basYosoLearn::HasModel()) return;
  const QString other = basYosoLearn::ModelFileOtherDatabase();
  if (other.isEmpty()) return;
  const QString database = QFileInfo(basData::RaceDatabase.Name()).fileName();
  if (frmMsgBox::ShowForm(u"学習予想のモデルファイル %1 は、データベース %2 で学習したモデルです。\r\n"
                          u"使用中のデータベース %3 の予想に使いますか？\r\n"
                          u"（[はい] で、このデータベースのモデルとして使います。）"_s.arg(
                              QDir::toNativeSeparators(basYosoLearn::ModelFilePath()), other, database),
                          vbYesNo | vbExclamation) != vbYes)
    return;
  try {
    basYosoLearn::TakeModelOfOtherDatabase();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmYosoLearn::ShowModelInForce() {
  const QString database = QFileInfo(basData::RaceDatabase.Name()).fileName();
  const std::shared_ptr<const basYosoLearn::LearnModel> m = basYosoLearn::CurrentModel();
  if (m == nullptr) {
    // A model file that is there but was refused (reported when it was
    // read) is not a model the database never had.
    const QString path = basYosoLearn::ModelFilePath();
    lblModel_->setText(
        !path.isEmpty() && QFileInfo::exists(path)
            ? u"使用中のモデル: なし（データベース %1 のモデルファイルを読めませんでした）"_s.arg(database)
            : u"使用中のモデル: なし（データベース %1 のモデルはまだありません）"_s.arg(database));
    lblModel_->setToolTip(lblModel_->text());
    lblModelEngine_->clear();
    lblModelEngine_->setToolTip(QString());
    return;
  }
  const QString period =
      vt::FormatDate(m->datFrom, u"yyyy/mm/dd"_s) + u"～"_s + vt::FormatDate(m->datTo, u"yyyy/mm/dd"_s);
  lblModel_->setText(u"使用中のモデル: データベース %1 の %2 の %3 レースで学習"_s
                         .arg(m->database.isEmpty() ? database : m->database, period)
                         .arg(m->races));
  lblModel_->setToolTip(lblModel_->text());
  lblModelEngine_->setText(u"予想エンジン: "_s + EngineText(m->EngineKind()) +
                           (basYosoLearn::TenjiFitted(*m) ? QString() : u"（展示ありのモデルなし）"_s));
  lblModelEngine_->setToolTip(lblModelEngine_->text());
}

void frmYosoLearn::ShowReport() {
  const std::vector<basYosoLearn::FitReport>& reports = job_->fits->reports;
  const basYosoLearn::FitReport& r = reports[0];
  lblStatus_->setText(
      u"学習レース数 %1 レース（最後の１か月 %2 レースで確認）"_s.arg(r.races).arg(r.learned.races));
  const auto row = [this](int at, const basYosoLearn::HoldoutFigures& h) {
    if (h.races == 0) {
      for (int c = 1; c < 5; ++c) grdHoldout_->SetTextMatrix(at, c, QString());
      return;
    }
    grdHoldout_->SetTextMatrix(at, 1, Percent(h.winHit));
    grdHoldout_->SetTextMatrix(at, 2, Percent(h.firstTrifectaHit));
    grdHoldout_->SetTextMatrix(at, 3, QString::number(h.logLikelihood, 'f', 3));
    grdHoldout_->SetTextMatrix(
        at, 4, h.laterRaces > 0 ? QString::number(h.laterLogLikelihood, 'f', 3) : kNoLaterFigure);
  };
  for (size_t e = 0; e < Offered().size(); ++e) row(static_cast<int>(e) + 1, reports[e].learned);
  row(static_cast<int>(Offered().size()) + 1, r.soft);
  proposed_ = basYosoLearn::ProposedEngine(reports, current_);
  ShowMarket();
  ShowCalibration();
  ShowProposal();
}

void frmYosoLearn::ShowProposal() {
  if (!job_ || !job_->finished || !job_->fits) return;
  const std::vector<basYosoLearn::FitReport>& reports = job_->fits->reports;
  const auto name = [](size_t e) -> QString {
    return u"「"_s + basYosoLearn::EngineCaption(Offered()[e]) + u"」"_s;
  };
  const auto figure = [&reports](size_t e) -> QString {
    return QString::number(reports[e].learned.logLikelihood, 'f', 3);
  };
  const QString current = (currentInForce_ ? u"使用中の"_s : u"選択していた"_s) + name(current_);
  const QString margin = QString::number(basYosoLearn::kProposeMargin, 'f', 3);
  if (proposed_ != current_) {
    lblProposal_->setText(
        u"提案: %1。最後の１か月の対数尤度 %2 が%3の %4 を %5 上回ります（差 %6 を超えるとき提案）。"
        u"[提案を選ぶ] で選び、[保存] で使用します。"_s
            .arg(name(proposed_), figure(proposed_), current, figure(current_))
            .arg(QString::number(
                     reports[proposed_].learned.logLikelihood - reports[current_].learned.logLikelihood, 'f',
                     3),
                 margin));
  } else {
    lblProposal_->setText(
        u"提案: %1のまま。最後の１か月の対数尤度（%2）を %3 を超えて上回るエンジンはありません。"_s.arg(
            current, figure(current_), margin));
  }
  cmdPropose_->setEnabled(proposed_ != current_ && ChosenEngine() != proposed_);
}

QString frmYosoLearn::CalibratedNote(const basYosoLearn::CalibrationFigures& f) {
  if (f.races == 0) return {};
  return u"確率の較正（最後の１か月の半分ずつを、もう半分で合わせた較正で）: 1着の対数尤度 %1 → %2、3連単の対数尤度 %3 → %4。保存するモデルは最後の１か月全体で合わせた較正を持ちます。"_s
      .arg(QString::number(f.winnerBefore, 'f', 4), QString::number(f.winnerAfter, 'f', 4),
           QString::number(f.orderBefore, 'f', 4), QString::number(f.orderAfter, 'f', 4));
}

void frmYosoLearn::ShowMarket() {
  const std::vector<basYosoLearn::FitReport>& reports = job_->fits->reports;
  // A prediction's row at `at` and the market's under it; the soft
  // prediction gives no orders (`orders` false).
  const auto rows = [this](int at, const basYosoLearn::HoldoutFigures& h, bool orders) {
    const market::LikelihoodPair& w = h.marketWin;
    const market::HitPair& t = h.marketFirstTrifecta;
    grdMarket_->SetTextMatrix(at, 1, MeanText(w.model, w.races));
    grdMarket_->SetTextMatrix(at + 1, 1, MeanText(w.market, w.races));
    grdMarket_->SetTextMatrix(at, 2, ShareText(t.modelHits, t.races));
    grdMarket_->SetTextMatrix(at + 1, 2, ShareText(t.marketHits, t.races));
    int c = 3;
    for (const market::LikelihoodPair* k : {&h.marketNirentan, &h.marketSanrentan}) {
      const int races = orders ? k->races : 0;
      grdMarket_->SetTextMatrix(at, c, MeanText(k->model, races));
      grdMarket_->SetTextMatrix(at, c + 1, MeanText(k->modelRefundsOut, races));
      // The market's payout is its chance with the refunded boats out
      // already: one figure beside both.
      grdMarket_->SetTextMatrix(at + 1, c, MeanText(k->market, races));
      grdMarket_->SetTextMatrix(at + 1, c + 1, MeanText(k->market, races));
      c += 2;
    }
  };
  for (size_t e = 0; e < Offered().size(); ++e) rows(2 * static_cast<int>(e) + 1, reports[e].learned, true);
  rows(2 * static_cast<int>(Offered().size()) + 1, reports[0].soft, false);
  lblMarket_->setText(MarketNote(reports));
}

QString frmYosoLearn::MarketNote(const std::vector<basYosoLearn::FitReport>& reports) {
  if (reports.empty()) return {};
  // The races of a figure by prediction: one count where the engines agree.
  const auto counts = [&reports](const auto& of) -> QString {
    QStringList parts;
    bool same = true;
    for (const basYosoLearn::FitReport& r : reports) same = same && of(r.learned) == of(reports[0].learned);
    if (same) {
      parts << u"学習 %1"_s.arg(of(reports[0].learned));
    } else {
      for (size_t e = 0; e < reports.size() && e < Offered().size(); ++e)
        parts << u"%1 %2"_s.arg(basYosoLearn::EngineCaption(Offered()[e])).arg(of(reports[e].learned));
    }
    parts << u"ソフト予想 %1"_s.arg(of(reports[0].soft));
    return parts.join(u"・"_s);
  };
  const basYosoLearn::HoldoutFigures& l = reports[0].learned;
  const market::LikelihoodPair& w = l.marketWin;
  const market::HitPair& t = l.marketFirstTrifecta;
  const market::LikelihoodPair& n = l.marketNirentan;
  const market::LikelihoodPair& s = l.marketSanrentan;
  return u"市場の行は上の行と同じレースの市場の値。１着: %1 レース（市場は最終オッズ %2・払戻金 %3）。"
         u"３連単１点目: %4 レース（１番人気は最終オッズ %5・払戻金の人気 %6。返還のある買い目・"
         u"１番人気のないレースは両方から除く）。"_s
             .arg(counts([](const basYosoLearn::HoldoutFigures& h) { return h.marketWin.races; }))
             .arg(w.fromOdds)
             .arg(w.fromPayout)
             .arg(counts([](const basYosoLearn::HoldoutFigures& h) { return h.marketFirstTrifecta.races; }))
             .arg(t.fromOdds)
             .arg(t.fromPopularity) +
         u"２連単: %1 レース（最終オッズ %2・払戻金 %3）、３連単: %4 レース（最終オッズ %5・払戻金 %6）、"
         u"うち返還あり %7。返還除く: 返還の艇のない組の確率の和で割った予想の確率。"_s.arg(n.races)
             .arg(n.fromOdds)
             .arg(n.fromPayout)
             .arg(s.races)
             .arg(s.fromOdds)
             .arg(s.fromPayout)
             .arg(s.refundedRaces);
}

// The engine chosen, as an index of the engines offered.
size_t frmYosoLearn::ChosenEngine() const {
  return static_cast<size_t>(
      std::clamp(cboEngine_->currentIndex(), 0, static_cast<int>(Offered().size()) - 1));
}

void frmYosoLearn::ShowCalibration() {
  if (!job_ || !job_->finished || !job_->fits) return;
  const basYosoLearn::FitReport& r = job_->fits->reports[ChosenEngine()];
  for (int i = 0; i < 10; ++i) {
    const bool has = static_cast<size_t>(i) < r.calibration.size();
    const basYosoLearn::CalibrationRow c =
        has ? r.calibration[static_cast<size_t>(i)] : basYosoLearn::CalibrationRow{};
    grdCalibration_->SetTextMatrix(i + 1, 1, has ? QString::number(c.predicted, 'f', 3) : QString());
    grdCalibration_->SetTextMatrix(i + 1, 2, has ? QString::number(c.observed, 'f', 3) : QString());
    grdCalibration_->SetTextMatrix(i + 1, 3, has ? QString::number(c.races) : QString());
    const bool after = static_cast<size_t>(i) < r.calibrated.after.size();
    const basYosoLearn::CalibrationRow a =
        after ? r.calibrated.after[static_cast<size_t>(i)] : basYosoLearn::CalibrationRow{};
    grdCalibration_->SetTextMatrix(i + 1, 4, after ? QString::number(a.predicted, 'f', 3) : QString());
    grdCalibration_->SetTextMatrix(i + 1, 5, after ? QString::number(a.observed, 'f', 3) : QString());
  }
  lblCalibrated_->setText(CalibratedNote(r.calibrated));
}

void frmYosoLearn::cmdSave_Click() {
  if (!job_ || !job_->finished || !job_->fits) return;
  const basYosoLearn::LearnModel& model = job_->fits->models[ChosenEngine()];
  try {
    basYosoLearn::SaveModel(model);
    saved_ = true;
    cmdSave_->setEnabled(false);
    ShowModelInForce();
    lblStatus_->setText(lblStatus_->text() + u"\n保存しました。"_s);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}
