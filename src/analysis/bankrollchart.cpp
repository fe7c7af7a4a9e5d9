/*
 * Turns back-test figures into chart lines and bars and shows them in a widget with two charts,
 * each with a button to save it as an image. The setters pass figures through BankrollLines and
 * BandBars, which need no widget, and give the result to the charts. The constructor builds the
 * charts first, then moves them into a scrolling area and connects the buttons.
 */
#include "analysis/bankrollchart.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "common/basAPI.h"
#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/clsCommonDlg.h"
#include "platform/ui.h"
#include "platform/vbformat.h"

using namespace Qt::Literals::StringLiterals;

namespace bankrollchart {

namespace {

// The bare title, shared by the constructor and SetBandNote, so that a note can be replaced or
// removed.
QString BandTitle() { return u"オッズ帯別の回収率"_s; }

// The lines' colours, in turn: a strategy's bankroll and its stake each
// take the next.
constexpr std::array<vt::OleColor, 8> kColors = {
    vt::Rgb(0, 0, 192),   vt::Rgb(192, 0, 0),   vt::Rgb(0, 128, 0),  vt::Rgb(192, 96, 0),
    vt::Rgb(128, 0, 128), vt::Rgb(0, 128, 128), vt::Rgb(96, 96, 96), vt::Rgb(128, 128, 0)};

// The level of the bankroll at the start.
constexpr vt::OleColor kStartColor = vt::Rgb(0, 0, 0);

}  // namespace

std::vector<vt::ChartLine> BankrollLines(const std::vector<BankrollSeries>& series) {
  std::vector<vt::ChartLine> lines;
  lines.reserve(series.size() * 2);
  for (size_t i = 0; i < series.size(); ++i) {
    const BankrollSeries& s = series[i];
    // Strategy i takes colours 2i and 2i+1, modulo 8: the first uses 0 and 1, the fifth starts
    // again at 0. The last field tells the solid bankroll line from the dashed stake line.
    vt::ChartLine bankroll{s.name, {}, kColors[(2 * i) % kColors.size()], false};
    vt::ChartLine stake{s.name + u" 購入額累計"_s, {}, kColors[(2 * i + 1) % kColors.size()], true};
    qint64 staked = 0;
    for (const BankrollDay& d : s.days) {
      // Added before the point is made, so each day includes its own stake: stakes of 1200 and 800
      // plot as 1200 and 2000.
      staked += d.stake;
      bankroll.points.emplace_back(d.date, static_cast<double>(d.bankroll));
      stake.points.emplace_back(d.date, static_cast<double>(staked));
    }
    lines.push_back(std::move(bankroll));
    lines.push_back(std::move(stake));
    // The level runs from the first day to the last, and front() and back() need at least one day.
    if (s.start > 0 && !s.days.empty()) {
      const QString name = u"初期資金 "_s + vt::Format(s.start, u"#,##0"_s) + u"円"_s;
      const auto level = static_cast<double>(s.start);
      lines.push_back({series.size() > 1 ? s.name + u" "_s + name : name,
                       {{s.days.front().date, level}, {s.days.back().date, level}},
                       kStartColor,
                       false});
    }
  }
  return lines;
}

std::vector<vt::ChartBar> BandBars(const std::vector<OddsBandFigure>& bands) {
  std::vector<vt::ChartBar> bars;
  for (const OddsBandFigure& b : bands) {
    // Leaving the band out also avoids a division by zero below.
    if (b.stake <= 0) continue;
    // Scaled to tenths of a percent, rounded, then divided by 10: a payout of 3500 on a stake of
    // 5200 gives 673.08, then 673, then 67.3.
    const double percent = static_cast<double>(b.payout) * 1000.0 / static_cast<double>(b.stake);
    bars.push_back({b.band, basFunction::RoundOff(percent) / 10.0});
  }
  return bars;
}

QString EmptyText() { return u"表示するデータがありません。"_s; }

void BankrollChart::SetEmptyReason(const QString& strReason) {
  // The reason goes on a second line. The text is built afresh each time, so an empty reason
  // removes an earlier one.
  const QString text = strReason.isEmpty() ? EmptyText() : EmptyText() + u"\n"_s + strReason;
  chtBankroll_->SetEmptyText(text);
  chtBand_->SetEmptyText(text);
}

QSize MinChartSize(const QWidget& chart) {
  // In lines of the chart's font: the title, the plot, the axes' labels
  // and titles and the legend each keep room for their text.
  const int line = QFontMetrics(chart.font()).height();
  // A font 16 pixels high gives 576 by 272.
  return {line * 36, line * 17};
}

BankrollChart::BankrollChart(QWidget* parent) : QWidget(parent) {
  // Set before the charts exist: they inherit this font, and MinChartSize measures with it.
  setFont(vt::DialogFont());

  chtBankroll_ = new vt::LineChart(this);
  chtBankroll_->setObjectName(u"chtBankroll"_s);
  chtBankroll_->SetTitle(u"資金の推移"_s);
  chtBankroll_->SetDayAxis(true);
  chtBankroll_->SetAxisTitles(u"日付"_s, u"金額 (円)"_s);
  chtBankroll_->SetEmptyText(EmptyText());

  chtBand_ = new vt::BarChart(this);
  chtBand_->setObjectName(u"chtBand"_s);
  chtBand_->SetTitle(BandTitle());
  chtBand_->SetAxisTitles(u"オッズ帯"_s, u"回収率 (%)"_s);
  chtBand_->SetBarSet(u"回収率"_s, kColors[0]);
  chtBand_->SetValueLabels(true);
  chtBand_->SetReferenceLine(u"回収率 100%"_s, 100);
  chtBand_->SetEmptyText(EmptyText());

  cmdSaveBankroll_ = new QPushButton(u"画像として保存..."_s, this);
  cmdSaveBankroll_->setObjectName(u"cmdSaveBankroll"_s);
  cmdSaveBand_ = new QPushButton(u"画像として保存..."_s, this);
  cmdSaveBand_->setObjectName(u"cmdSaveBand"_s);

  // The charts share the room they are given and never go below the size
  // at which every title, legend entry and axis label shows whole: a small
  // window scrolls to them.
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(u"scrCharts"_s);
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the inner widget grow with the window, while the charts' minimum sizes stop it shrinking
  // and bring up the scroll bars.
  scroll->setWidgetResizable(true);
  auto* charts = new QWidget(scroll);
  charts->setObjectName(u"picCharts"_s);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  auto* layout = new QVBoxLayout(charts);
  layout->setContentsMargins(0, 0, 0, 0);
  const auto addChart = [&](vt::ChartBase* chart, QPushButton* button) {
    // Chart and button were created as children of the outer widget and must move to the scrolled
    // one to be laid out and scrolled there. The equal stretch of 1 shares the height between the
    // two charts.
    chart->setParent(charts);
    button->setParent(charts);
    chart->setMinimumSize(MinChartSize(*chart));
    layout->addWidget(chart, 1);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(button);
    layout->addLayout(row);
  };
  addChart(chtBankroll_, cmdSaveBankroll_);
  addChart(chtBand_, cmdSaveBand_);
  scroll->setWidget(charts);

  connect(cmdSaveBankroll_, &QPushButton::clicked, this,
          [this] { SaveImage(*chtBankroll_, u"資金の推移"_s); });
  connect(cmdSaveBand_, &QPushButton::clicked, this,
          [this] { SaveImage(*chtBand_, u"オッズ帯別の回収率"_s); });
}

void BankrollChart::SetBankroll(const std::vector<BankrollSeries>& series) {
  chtBankroll_->SetLines(BankrollLines(series));
}

void BankrollChart::SetBands(const std::vector<OddsBandFigure>& bands) { chtBand_->SetBars(BandBars(bands)); }

void BankrollChart::SetBandNote(const QString& strNote) {
  chtBand_->SetTitle(strNote.isEmpty() ? BandTitle() : BandTitle() + u"　※"_s + strNote);
}

// Width and height are raised separately: a chart of 500 by 700 is saved at 640 by 700.
QSize BankrollChart::ImageSize(const vt::ChartBase& chart) { return chart.size().expandedTo(kMinImageSize); }

void BankrollChart::SaveImage(const vt::ChartBase& chart, const QString& strDefaultName) {
  try {
    // The widget can be destroyed while the dialog is open, and the chart with it. The guard is
    // therefore tested first after ShowSave, before anything of the widget is used.
    QPointer<BankrollChart> self(this);
    clsCommonDlg dlg;
    dlg.SetForm(window());
    dlg.SetDialogTitle(u"画像として保存"_s);
    dlg.SetInitDir(basAPI::GetMyDocumentsFolder());
    dlg.SetFilename(strDefaultName);
    dlg.SetFilter(u"PNG 画像 (*.png)|*.png"_s);
    dlg.SetFilterIndex(1);
    dlg.SetDefaultExt(u"png"_s);
    dlg.SetFlags(OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST);
    dlg.SetCancelError(true);
    dlg.ShowSave();
    if (self.isNull() || dlg.CancelButton() || dlg.Filename().isEmpty()) return;
    // Created only once the dialog has closed with a file name, so choosing the file keeps the
    // normal cursor.
    vt::BusyCursor busy;
    chart.SavePng(dlg.Filename(), ImageSize(chart));
  } catch (...) {
    // This runs from a button's click, and an exception must not escape into Qt's event handling,
    // so every failure ends here as a message.
    basModule::ShowErrorMessage();
  }
}

}  // namespace bankrollchart
