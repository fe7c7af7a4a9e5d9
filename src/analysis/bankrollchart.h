#pragma once
// The back-test's pictures: the bankroll over the days tested, a line per
// strategy with its cumulative stake dashed in the same colour, and the
// 回収率 by odds band as bars; each can be saved as a PNG image.
//
// The back-test hands over its figures in plain structs:
//
//   bankrollchart::BankrollChart* chart = new bankrollchart::BankrollChart(parent);
//   chart->SetBankroll({{u"期待値買い"_s, {{datDay, 1200, 0, 98800}, ...}}});
//   chart->SetBands({{u"1.0～2.0倍"_s, 5000, 4100}, ...});
//
// BankrollLines and BandBars, without widgets, turn the figures into what
// the charts draw.

#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

#include "platform/chart.h"

class QPushButton;

namespace bankrollchart {

// One day of a strategy, amounts in yen: staked and paid back that day, the
// bankroll at its end.
struct BankrollDay {
  double date = 0;  // day serial
  qint64 stake = 0;
  qint64 payout = 0;
  qint64 bankroll = 0;
};

struct BankrollSeries {
  QString name;  // the strategy
  std::vector<BankrollDay> days;
  qint64 start = 0;  // the bankroll at the start (0: not drawn)
};

// The bets of one band of final odds (回収率 = payout / stake).
struct OddsBandFigure {
  QString band;  // "1.0～2.0倍"
  qint64 stake = 0;
  qint64 payout = 0;
};

// The lines of the bankroll chart: per strategy its bankroll at each day's
// end, named as the strategy, its stake summed up to each day, named
// "<strategy> 購入額累計" and dashed, each in a colour of its own (the
// legend tells them apart by colour; the colours go round after four
// strategies), and its bankroll at the start as a level over the days,
// named "初期資金 100,000円" ("<strategy> 初期資金 ..." beside other
// strategies), in black.
std::vector<vt::ChartLine> BankrollLines(const std::vector<BankrollSeries>& series);

// The bars of the odds bands: 回収率 in percent to one decimal (rounded half
// up), in the bands' order. A band without a stake has no 回収率 and no bar.
std::vector<vt::ChartBar> BandBars(const std::vector<OddsBandFigure>& bands);

// The text either chart shows while it has nothing to draw.
QString EmptyText();

// The smallest size a chart is shown at on screen, from its font: every
// text of it fits whole.
QSize MinChartSize(const QWidget& chart);

// Both charts one above the other, each with its button "画像として保存...",
// which asks for a PNG file (the program's file dialog) and saves the chart
// at its size on screen (at least kMinImageSize). The charts grow with the
// widget and share its height; below MinChartSize each they scroll.
class BankrollChart : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kMinImageSize{640, 400};

  explicit BankrollChart(QWidget* parent = nullptr);

  void SetBankroll(const std::vector<BankrollSeries>& series);
  void SetBands(const std::vector<OddsBandFigure>& bands);
  // A note after the band chart's title (kept in its image); empty: none.
  void SetBandNote(const QString& strNote);
  // Why there is nothing to draw, under EmptyText() on both charts; empty:
  // EmptyText() alone.
  void SetEmptyReason(const QString& strReason);

  vt::LineChart* BankrollView() const { return chtBankroll_; }
  vt::BarChart* BandView() const { return chtBand_; }

  // The size an image of `chart` is saved at.
  static QSize ImageSize(const vt::ChartBase& chart);

 private:
  // Asks for the file and saves `chart` in it; failures are reported to
  // the user.
  void SaveImage(const vt::ChartBase& chart, const QString& strDefaultName);

  vt::LineChart* chtBankroll_ = nullptr;
  vt::BarChart* chtBand_ = nullptr;
  QPushButton* cmdSaveBankroll_ = nullptr;
  QPushButton* cmdSaveBand_ = nullptr;
};

}  // namespace bankrollchart
