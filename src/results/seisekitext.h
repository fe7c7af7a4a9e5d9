#pragma once
// The results window as a text file (its SaveFile): the caption, the
// meeting, race and weather lines, the result grid as a fixed-width table,
// the winning technique and one line per row of the payout grid. Code page
// 932, CR LF, widths counted in Shift-JIS bytes; written whole through
// vt::TextFileWriter. It reads only what the window shows.

#include <QString>

#include "platform/variant.h"

namespace vt {
class FlexGrid;
class TextFileWriter;
}  // namespace vt

namespace seiseki {

struct SeisekiText {
  QString strCaption;
  const vt::FlexGrid* grdKaisai = nullptr;
  const vt::FlexGrid* grdRace = nullptr;
  const vt::FlexGrid* grdCondition = nullptr;
  const vt::FlexGrid* grdSeiseki = nullptr;
  const vt::FlexGrid* grdHaito = nullptr;
  vt::Variant vntKimarite{vt::null};  // the winner's technique code, Null for none
};

// Writes the results into `file` (the caller closes it).
void WriteSeisekiText(vt::TextFileWriter& file, const SeisekiText& src);

// The line of one payout row, 37 bytes with single-digit boats: the kind (8
// bytes, only on the kind's first row: `strKind` keeps the kind of the rows
// before, "" at the first), the ticket and payout or the sale state or the
// refunded boats (16), a blank, the popularity (5), a blank, the hit mark
// (6); where the row shows final odds, a blank, the odds (13) and a blank
// and their popularity (7) after it.
QString HaitoLine(const vt::FlexGrid& grdHaito, int row, QString& strKind);

}  // namespace seiseki
