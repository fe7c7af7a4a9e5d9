#pragma once
// The twelve grids of the racer data window: their layouts (shape, headers,
// labels, widths, alignments, colours and each column's width in the text
// export, kept as its ColData), and the fills that put the profile, the
// class and ability history, the statistics of a period and those of one
// term into their data cells.
//
// Every fill writes data cells only; ClearStatistics empties them again and
// keeps the layout.

#include <array>

#include "platform/olecolor.h"
#include "racer/racerdata.h"
#include "racer/racershukei.h"

namespace vt {
class FlexGrid;
}

namespace racergrids {

// ------------------------------------------------------------------ layouts

void InitGridProfile(vt::FlexGrid& grdProfile);
void InitGridUpdate(vt::FlexGrid& grdUpdate, vt::FlexGrid& grdMemo);
void InitGridRanck(vt::FlexGrid& grdRanck);
void InitGridTotal(vt::FlexGrid& grdTotal);
void InitGridSeiseki(vt::FlexGrid& grdSeiseki1, vt::FlexGrid& grdSeiseki2);
void InitGridKimarite(vt::FlexGrid& grdKimarite);
void InitGridCourse(vt::FlexGrid& grdCourse);
void InitGridTeiban(vt::FlexGrid& grdTeiban);
void InitGridGrade(vt::FlexGrid& grdGrade);
void InitGridJyo(vt::FlexGrid& grdJyo);

// ------------------------------------------------------------------ profile

void PrintProfile(vt::FlexGrid& grdProfile, const racerdata::ProfileCells& cells);

// Back colours of a class and of an ability index.
vt::OleColor GetKyuColor(int intKyu);
vt::OleColor GetNouryokuColor(const vt::Nullable<double>& sngNouryoku);
// Classes (row 0) and abilities (row 1) of the four terms, newest in column 1.
void PrintRanck(vt::FlexGrid& grdRanck, const std::array<racerdata::Grade, 4>& grades);

// ------------------------------------------------------------------ statistics

// The grids of the statistics (totals and the tab pages).
struct StatGrids {
  vt::FlexGrid* grdTotal = nullptr;
  vt::FlexGrid* grdSeiseki1 = nullptr;
  vt::FlexGrid* grdSeiseki2 = nullptr;
  vt::FlexGrid* grdKimarite = nullptr;
  vt::FlexGrid* grdCourse = nullptr;
  vt::FlexGrid* grdTeiban = nullptr;
  vt::FlexGrid* grdGrade = nullptr;
  vt::FlexGrid* grdJyo = nullptr;
};

// Empties every data cell (text and format) and keeps the labels.
void ClearStatistics(const StatGrids& g);

// A period (the last day decides the colour of the accident figures: grey
// from 2005-05-01 on, when accident points were counted otherwise).
void PrintShukei(const StatGrids& g, const racershukei::SeisekiShukei& s, int intKimariteCourse,
                 double datTo);
// The technique grid for one course (1..6) or all (0).
void PrintKimarite(vt::FlexGrid& grdKimarite, const racershukei::SeisekiKimarite& k);

// One term (its last day as above). A null 事故点合計 leaves the two
// accident cells empty.
void PrintKibetsu(const StatGrids& g, const racerdata::KibetsuSeiseki& k, double datTo);

// The first day whose accident figures show grey.
double GreyAccidentFrom();

}  // namespace racergrids
