#pragma once
// basDataSave: the text and CSV writers of the views' "データをファイルに保存".
// A view's SaveFile opens a vt::TextFileWriter (code page 932 lines ended by
// CR LF, written whole when it is closed), writes its own title lines, hands
// each grid or list view to these writers and closes the file. The writers
// only append lines and catch nothing: a failure goes to the view's save.
//
// Widths are counted in Shift-JIS bytes (a full-width character takes two).
// Alignment codes: 1 left, 4 centre, any other value right. A grid column's
// code is its ColAlignment (flexAlignLeftCenter 1, flexAlignCenterCenter 4,
// anything else right) and its width its ColData; a list-view column's width
// is its Tag read as a number and its code comes from its alignment (left
// 1, right 7, centre 4).

#include <QString>
#include <vector>

namespace vt {
class FlexGrid;
class ListView;
class TextFileWriter;
}  // namespace vt

namespace basDataSave {

// The text fitted to exactly `intWidth` bytes: full-width blanks dropped,
// cut before the first character that does not fit (a double-byte character
// is never split), padded with blanks after it (code 1), on both sides (4;
// the odd blank goes first) or before it (any other code).
QString FormatFixWidth(const QString& strText, qint16 intWidth, qint16 intAlign);

// The grid as a text table: the header lines from its fixed rows (a first
// fixed row text that differs from the last fixed row's is a group caption,
// centred over the run of neighbouring columns sharing it; a one-row
// caption splits at its CR LF into an upper and a lower line; the upper line
// is written only when it holds more than blanks), a rule of "-" as wide as
// the table, then every data row (hidden rows too; a row 360 twips high or
// more gives two lines split at each cell's CR LF; a blank one-line row is
// left out). `intSpace[c]` blanks go before column c; a list shorter than
// the columns raises ErrSubscript.
void WriteGridText(vt::TextFileWriter& file, const vt::FlexGrid& grdData, const std::vector<int>& intSpace);

// The grid as CSV: a header line (a column's last fixed row text trimmed when
// it differs from the first fixed row's, else the first row text without its
// CR LF), then one line per visible data row: each cell trimmed, its blanks
// and commas removed and its line breaks turned into blanks. No quoting.
void WriteGridCsv(vt::TextFileWriter& file, const vt::FlexGrid& grdData);

// The list view as a text table: the captions fitted to the columns' widths
// and joined by one blank, a rule of "-" as long as that line, one line per
// item. A tag that is not a number raises ErrTypeMismatch.
void WriteListText(vt::TextFileWriter& file, const vt::ListView& lvwData);

// The list view as CSV: the captions trimmed, then per item its text as it
// stands and the sub-items trimmed. A field holding a comma, a double quote
// or a line break is enclosed in double quotes with its quotes doubled.
void WriteListCsv(vt::TextFileWriter& file, const vt::ListView& lvwData);

// The block that states a view's period and search conditions: "□ 集計条件 □",
// the period from `datFrom` to `datTo` (day serials) as "yyyy/mm/dd", then
// one line per data row of the condition grid (column 0 fitted left into
// 8 bytes, " : ", column 1).
void WriteJokenHeader(vt::TextFileWriter& file, double datFrom, double datTo, const vt::FlexGrid& grdJoken);

}  // namespace basDataSave
