/*
 * Prepares and draws the picture of the start. GetStartPicture turns the entrant records into
 * boats with finished texts, DrawStartBackground clears the picture box and draws its lines, and
 * DrawStart places the boat images and prints the texts. The background has to come first, since
 * its Cls would wipe out the texts. Positions are measured from the right edge of the box.
 */
#include "results/seisekistart.h"

#include "common/basData.h"
#include "platform/picturebox.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

namespace seiseki {

namespace {

using namespace Qt::StringLiterals;

constexpr vt::OleColor kTenthLine = 0xC0C0C0;

// -5 gives "F.05" and 15 gives " .15".
QString TimingText(int intTiming) {
  if (intTiming < 0) return u"F"_s + vt::Format(-intTiming / 100.0, u".00"_s);
  return vt::Format(intTiming / 100.0, u" .00"_s);
}

void PrintAt(vt::PictureBox& pic, int x, int y, const QString& text) {
  pic.SetCurrentX(x);
  pic.SetCurrentY(y);
  pic.Print(text);
}

}  // namespace

StartPicture GetStartPicture(SeisekiData& data) {
  StartPicture picture;
  if (!data.HasEntrants()) return picture;
  const vt::Recordset& rsK = data.race.rsKaisaiRace;
  const bool blnIchi = vt::RowValue(rsK, u"Ｓ展示ルール"_s).toNullableInt() == 2 &&
                       vt::CBool(vt::RowValue(rsK, u"Ｓ展示入力"_s));
  vt::Recordset& rs = data.race.rsShusohyo;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const vt::Variant timing = vt::RowValue(rs, u"Ｓタイミング"_s);
    const vt::Variant course = vt::RowValue(rs, u"進入コース"_s);
    // Without a timing or a course the boat has no place in the picture and is left out.
    if (timing.isNull() || course.isNull()) continue;
    StartBoat boat;
    boat.intTeiban = vt::CInt(vt::RowValue(rs, u"艇番"_s));
    // DrawStart uses this number as an index into its six images.
    if (boat.intTeiban < 1 || boat.intTeiban > 6) vt::RaiseSubscript();
    boat.intCourse = vt::CInt(course);
    boat.intTiming = vt::CInt(timing);
    boat.strTiming = TimingText(boat.intTiming);
    if (vt::RowValue(rs, u"着順"_s).toNullableInt() == 1) {
      // If two boats finish first, both get their text, and the picture keeps the code of the
      // later record.
      picture.vntKimarite = vt::RowValue(rs, u"決まり手コード"_s);
      boat.strKimarite = basData::GetKimariteName(picture.vntKimarite);
    }
    if (blnIchi) {
      const vt::Nullable<int> ichi = vt::RowValue(rs, u"予想進入位置"_s).toNullableInt();
      boat.strIchi = ichi == 1 ? u"S"_s : ichi == 2 ? u"D"_s : QString();
    }
    picture.boats.push_back(boat);
  }
  return picture;
}

void DrawStartBackground(vt::PictureBox& picCourse) {
  vt::PictureBox& pic = picCourse;
  const int w = pic.ScaleWidth();
  const int bottom = pic.ScaleHeight() - 60;
  pic.Cls();
  pic.SetDrawWidth(2);
  for (const int x : {w - kStartLine, w - kSecondLine}) pic.Line(x, 60, x, bottom, pic.ForeColor());
  pic.SetDrawWidth(1);
  for (int i = 1; i <= 9; ++i) {
    // The lines stand 22 * 15 = 330 units apart, from 1755 (i = 1) to 4395 (i = 9) left of the
    // right edge.
    const int x = w - (22 * i + 95) * 15;
    pic.Line(x, 60, x, bottom, kTenthLine);
  }
}

void DrawStart(vt::PictureBox& picCourse, const std::array<vt::ImageBox*, 6>& imgTeiban,
               const StartPicture& picture) {
  vt::PictureBox& pic = picCourse;
  const int w = pic.ScaleWidth();
  for (const StartBoat& boat : picture.boats) {
    vt::ImageBox* img = imgTeiban[static_cast<size_t>(boat.intTeiban - 1)];
    img->Move(BoatLeft(w, boat.intTiming), CourseTop(boat.intCourse));
    // Images are only shown here, not hidden, so one of a boat missing from the picture stays as
    // it was.
    img->show();
    const int y = CourseTop(boat.intCourse) + 15;
    // Taking off the text's width makes all timings end 150 units before the right edge.
    PrintAt(pic, w - pic.TextWidth(boat.strTiming) - 150, y, boat.strTiming);
    if (!boat.strKimarite.isEmpty()) {
      // Switched before TextWidth is called, because the width depends on the font; bold is
      // restored for the texts that follow.
      pic.SetFontBold(false);
      PrintAt(pic, w - pic.TextWidth(boat.strKimarite) - 570, y, boat.strKimarite);
      pic.SetFontBold(true);
    }
    if (!boat.strIchi.isEmpty()) PrintAt(pic, 150, y, boat.strIchi);
  }
}

}  // namespace seiseki
