#pragma once
// The race card as a text file (the window's SaveFile): the caption, the
// meeting and race lines, the entrant grid and the four tab grids as fixed-
// width tables, the course entry as a small diagram and the recommended
// tickets of every bet kind on sale side by side. Code page 932, CR LF,
// widths counted in Shift-JIS bytes; written whole through
// vt::TextFileWriter.

#include <QString>
#include <array>

#include "racecard/shusohyodata.h"

namespace vt {
class FlexGrid;
class TextFileWriter;
}  // namespace vt

namespace shusohyo {

// What the file is made of: the window's caption, its grids as they stand
// (each column's export width is its ColData), the state of the race shown
// and the course picture (the slot Tag of each boat's icon, "0", "1", "2"
// or "", and whether the start-exhibition title shows).
struct ShusohyoText {
  QString strCaption;
  const ShusohyoState* state = nullptr;
  const vt::FlexGrid* grdKaisai = nullptr;
  const vt::FlexGrid* grdRace = nullptr;
  const vt::FlexGrid* grdShusohyo = nullptr;
  const vt::FlexGrid* grdSeiseki = nullptr;
  const vt::FlexGrid* grdCourse = nullptr;
  const vt::FlexGrid* grdMotorBoat = nullptr;
  const vt::FlexGrid* grdInputData = nullptr;
  std::array<QString, 6> strTeibanTag;
  bool blnStartTenjiTitle = false;
};

// Writes the race card into `file` (the caller closes it).
void WriteShusohyoText(vt::TextFileWriter& file, const ShusohyoText& src);

// The probability cell of bet kind k in the ticket block: "確率  " and the
// probability for kinds 1..3 (11 bytes), " 確率  " and it for kinds 4 and 5
// (12 bytes); "" for another kind.
QString FormatKakuritu(const ShusohyoState& state, int intRensho);
// A two-boat ticket as " 1-2 ( 5.3)" (11 characters); 11 blanks for an
// empty slot.
QString FormatFunakenNiren(const basYosoCommon::YosoFunakenData& funaken);
// A three-boat ticket as "1-2-3 ( 5.3)" (12 characters); 12 blanks for an
// empty slot.
QString FormatFunakenSanren(const basYosoCommon::YosoFunakenData& funaken);

}  // namespace shusohyo
