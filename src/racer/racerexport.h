#pragma once
// The racer data window's text export: the caption, the profile, the class
// and ability history, the update dates, the mark and the memo, then the
// statistics shown (the totals, the details, the techniques, the entry
// courses and, for a period, the boat numbers, grades and venues), as a
// Shift-JIS text file with CR LF line ends, written whole.

#include <QString>

namespace vt {
class FlexGrid;
}

namespace racerexport {

// What the export reads of the window.
struct RacerDataText {
  QString strCaption;
  const vt::FlexGrid* grdProfile = nullptr;
  const vt::FlexGrid* grdRanck = nullptr;
  const vt::FlexGrid* grdUpdate = nullptr;
  int intMark = 0;
  QString strMemo;  // the memo box's text as shown
  double datFrom = 0, datTo = 0;
  bool blnPeriodMode = true;  // "期間指定": the boat, grade and venue tables follow
  const vt::FlexGrid* grdTotal = nullptr;
  const vt::FlexGrid* grdSeiseki1 = nullptr;
  const vt::FlexGrid* grdSeiseki2 = nullptr;
  const vt::FlexGrid* grdKimarite = nullptr;  // showing all entry courses
  const vt::FlexGrid* grdCourse = nullptr;
  const vt::FlexGrid* grdTeiban = nullptr;
  const vt::FlexGrid* grdGrade = nullptr;
  const vt::FlexGrid* grdJyo = nullptr;
};

// Writes the file (created or replaced); a failure is raised and leaves an
// existing file as it was.
void WriteRacerDataText(const QString& strFileName, const RacerDataText& d);

}  // namespace racerexport
