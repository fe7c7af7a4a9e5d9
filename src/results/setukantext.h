#pragma once
// The series window's text export: the caption, then the table of the six
// entrants computed from the loaded records (seven lines per boat: course,
// start timing, start rank, exhibition time, exhibition rank, race time and
// finish over slots 1..15, with the totals), in fixed widths of code page
// 932 bytes. The window appends the per-boat grids.

#include <QString>

#include "results/setukandata.h"

namespace vt {
class TextFileWriter;
}

namespace setukan {

// The seven lines of boat b (101 bytes each, 100 without a total).
QStringList EntrantLines(const SetukanState& state, int b);
// Lines 1 to 7 of the file, then the entrant lines of the six boats, each
// boat's followed by a rule.
void WriteSetukanList(vt::TextFileWriter& file, const QString& strCaption, const SetukanState& state);

}  // namespace setukan
