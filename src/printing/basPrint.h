#pragma once
// basPrint: what both print sheets share (the start of printing is
// basPrintStart.h's).

#include <QString>
#include <QtGlobal>
#include <vector>

#include "platform/dbengine.h"

namespace basPrint {

// The product line of a sheet: "Vantorel 〔" the host of the vendor's site "〕".
QString ProductLine();
// The entrant query of a print run on the race day: Ｑ出走表 when the day's
// results are complete (Ｔ登録レース情報.競走成績内容 = 2), otherwise (also
// for a day without an import-status row) Ｑ確定前出走表.
QString GetShussoQuery(double datKaisaiDate);
// A boat of a race's course diagram: its course (a row of the diagram) and
// its place across: in one column under start-exhibition rule 3 when the
// start-exhibition courses are taken, else right for the predicted start
// position 1 and left for any other.
enum class CoursePlace { Left, Right, Centre };
struct CourseBoat {
  int Teiban = 0;
  int Course = 0;
  CoursePlace Place = CoursePlace::Left;
  vt::Variant Shisu;  // the entry index 進入指数
};
// Whether the diagram takes the start-exhibition courses: the race's
// Ｓ展示入力 (null: false) and basData::intStartExhibition = 1.
bool UsesSTenjiCourse(const vt::Recordset& rsRace);
// The boats of the diagram from the race row (Ｑ開催＆レース) and its entrant
// rows, in their order; a boat without a course is left out.
std::vector<CourseBoat> GetCourseBoats(const vt::Recordset& rsRace, vt::Recordset& rsShusso);

// The boat figure of a course diagram on the current printer, in twips: a
// hull `w` long and `h` high from (x, y), stern on the left, and a bow of
// the right half of an ellipse (radius h, half as high); inside it, `dx`
// from the stern, the lane's circled number on a white disc in the current
// font. Filled with the lane colour when printing in colour
// (basData::intPrintColor = 1), else only outlined. Ends in black.
void DrawBoat(double x, double y, double w, double h, double dx, int intTeiban);

}  // namespace basPrint
