#pragma once
// The print sheets that the print run (frmPrint) drives over the selected
// races of one venue-day: the prediction list (print mode 1, clsPrintYoso)
// and the race form (print mode 2, clsPrintSinbun). A sheet only draws on
// the current printer (vt::Printer()); the run breaks the pages and ends or
// discards the document. The run calls, in this order:
//
//   Start(datKaisaiDate, intKaisaiJyo)   once, before the first race
//   PrintRace(lngRaceID)                 once per selected race, ascending
//   [the run: NewPage after each race when PagePerRace()]
//   [the run: EndDoc, or KillDoc after a stop or a failure]
//   End()                                once, also after a stop or a failure
//
// Every call raises its failures (database, printer); the run reports them
// and ends.
//
// A sheet is made for its print mode by the table of printsheets.h: the
// list sheet is mode 1, the race form (clsPrintSinbun) mode 2. A mode
// without a sheet prints nothing.

#include <QtGlobal>
#include <memory>

namespace prediction {
class Predictor;
}

class PrintSheet {
 public:
  virtual ~PrintSheet() = default;

  // The predictor the sheet's races are predicted by (the session's of the
  // window that started the print), set by the run before Start.
  virtual void PredictBy(std::shared_ptr<const prediction::Predictor> predictor) {
    predictor_ = std::move(predictor);
  }

  // Fonts, grid, queries of the run; may draw the page header.
  virtual void Start(double datKaisaiDate, qint16 intKaisaiJyo) = 0;
  // Draws one race (its RaceID: day serial * 10000 + venue * 100 + race).
  virtual void PrintRace(qint32 lngRaceID) = 0;
  // Releases what Start opened.
  virtual void End() = 0;
  // Whether every race fills a page of its own (the run then breaks the
  // page after each race); otherwise all races land on one page.
  virtual bool PagePerRace() const = 0;

 protected:
  std::shared_ptr<const prediction::Predictor> predictor_;
};
