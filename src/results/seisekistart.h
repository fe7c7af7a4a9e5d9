#pragma once
// The start picture of the results window: how the boats crossed the start
// line. Each boat that started is drawn in the row of its entry course,
// shifted left by its start timing (2.2 pixels per hundredth of a second,
// its right edge on the start line at 0.00), with the timing printed at the
// right edge, the winning technique beside the winner's timing and, under
// start-exhibition rule 2, the position letter "S" or "D" at the left edge.
//
// In the load chain (the window hides its six boat images first):
//   seiseki::DrawStartBackground(*picCourse);                 // the clear step
//   ...
//   const seiseki::StartPicture pic = seiseki::GetStartPicture(data);
//   seiseki::DrawStart(*picCourse, imgTeiban, pic);
//   state.vntKimarite = pic.vntKimarite;
//
// All places are twips inside the box, W its width and H its height.

#include <QString>
#include <array>
#include <vector>

#include "platform/variant.h"
#include "results/seisekidata.h"

namespace vt {
class ImageBox;
class PictureBox;
}  // namespace vt

namespace seiseki {

// The start line lies 1425 twips (95 pixels) inside the right edge, the
// one-second line 4725 (315 pixels); between them a tenth line every 330.
inline constexpr int kStartLine = 1425;
inline constexpr int kSecondLine = 4725;

// The left edge of a boat picture (480 twips wide) for a start timing in
// hundredths of a second: its right edge on the start line at 0, 33 twips
// further left per hundredth, right of the line for a flying start.
constexpr int BoatLeft(int intScaleWidth, int intTiming) { return intScaleWidth - 1905 - 33 * intTiming; }
// The top of the row of entry course c.
constexpr int CourseTop(int intCourse) { return 420 * intCourse; }

// One boat of the picture.
struct StartBoat {
  int intTeiban = 0;    // 1..6
  int intCourse = 0;    // 進入コース: the row
  int intTiming = 0;    // Ｓタイミング in 1/100 s, negative for a flying start
  QString strTiming;    // "F.03", " .21", " 1.05"
  QString strKimarite;  // the winner's technique ("逃げ"), "" for the others
  QString strIchi;      // "S" or "D" under start-exhibition rule 2, else ""
};
struct StartPicture {
  std::vector<StartBoat> boats;  // in finishing order
  // The winner's 決まり手コード when the winner is drawn; Null otherwise.
  vt::Variant vntKimarite{vt::null};
};

// The boats of the entrant rows that have both a start timing and an entry
// course (rows in finishing order); absent boats and boats without a
// recorded start are left out. A drawn boat whose number is outside 1..6
// raises ErrSubscript.
StartPicture GetStartPicture(SeisekiData& data);

// Clears the box and draws the empty picture: the start and one-second
// lines (2 pixels, the box's fore colour) and the nine tenth lines between
// them (1 pixel, &HC0C0C0), from 60 twips below the top to 60 above the
// bottom.
void DrawStartBackground(vt::PictureBox& picCourse);
// Places and shows the boat images (boat n at [n - 1]) and prints the
// texts of each boat on the line of its course (420 x course + 15): the
// timing in bold 150 twips inside the right edge, the technique not bold
// 570 inside it, the letter in bold at 150 from the left edge.
void DrawStart(vt::PictureBox& picCourse, const std::array<vt::ImageBox*, 6>& imgTeiban,
               const StartPicture& picture);

}  // namespace seiseki
