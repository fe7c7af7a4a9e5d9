/*
 * Turns the filled grids of a result into the lines of a text file, by reading cell texts and
 * padding them to fixed widths. WriteSeisekiText sets the order of the sections and walks the
 * payout rows, passing one kind string through HaitoLine so that a run of rows names its kind
 * once. Nothing is looked up again apart from the technique's name.
 */
#include "results/seisekitext.h"

#include <vector>

#include "common/basData.h"
#include "common/basDataSave.h"
#include "platform/flexgrid.h"
#include "platform/textfilewriter.h"

namespace seiseki {

namespace {

using namespace Qt::StringLiterals;
using basDataSave::FormatFixWidth;

constexpr qint16 kLeft = 1;
constexpr qint16 kRight = 7;
const QString kGap = u"   "_s;

QString Row0(const vt::FlexGrid& grd) {
  QStringList cells;
  for (int c = 0; c < 4; ++c) cells << grd.TextMatrix(0, c);
  return cells.join(kGap);
}

// Reads the twelve cells as pairs: even columns are followed by a colon, odd ones by the gap,
// except the last, so that no blanks trail.
QString WeatherLine(const vt::FlexGrid& grd) {
  QString line;
  for (int c = 0; c < 12; ++c) {
    line += grd.TextMatrix(0, c);
    if (c % 2 == 0) {
      line += u" : "_s;
    } else if (c != 11) {
      line += kGap;
    }
  }
  return line;
}

// Whether a cell holds a number (a boat), as the language's IsNumeric
// takes a text.
bool IsNumber(const QString& text) {
  bool ok = false;
  text.trimmed().toDouble(&ok);
  return ok;
}

}  // namespace

QString HaitoLine(const vt::FlexGrid& grdHaito, int row, QString& strKind) {
  const auto cell = [&grdHaito, row](int col) { return grdHaito.TextMatrix(row, col); };
  QString line;
  const QString kind = cell(0);
  if (kind != strKind) {
    line += FormatFixWidth(kind, 8, kLeft);
    strKind = kind;
  } else {
    line += QString(8, u' ');
  }

  if (cell(2).isEmpty() && cell(3).isEmpty()) {
    line += QString(16, u' ');
  } else if (!IsNumber(cell(2)) && !IsNumber(cell(3))) {
    line += FormatFixWidth(cell(2), 8, kLeft) + FormatFixWidth(cell(5).trimmed(), 8, kRight);
  } else if (strKind == u"返還") {
    // Six cells of two characters and four blanks make the 16 of the other branches; an empty cell
    // still takes its two, so each boat keeps its place.
    for (int c = 2; c <= 7; ++c) line += cell(c).isEmpty() ? u"  "_s : cell(c) + u' ';
    line += u"    "_s;
  } else {
    QString kumi;
    // Each ticket form is padded to 5 characters, "1-2  ", "1-2-3" or "1    ", so that with the 11
    // of the payout it fills the same 16.
    if (strKind == u"２連単" || strKind == u"２連複" || strKind == u"拡連複") {
      kumi = cell(2) + u'-' + cell(4) + u"  "_s;
    } else if (strKind == u"３連単" || strKind == u"３連複") {
      kumi = cell(2) + u'-' + cell(3) + u'-' + cell(4);
    } else if (strKind == u"単勝" || strKind == u"複勝") {
      kumi = cell(3) + u"    "_s;
    }
    line += kumi + FormatFixWidth(cell(5), 11, kRight);
  }
  line += u' ' + FormatFixWidth(cell(9), 5, kRight);
  line += u' ' + FormatFixWidth(cell(10), 6, kLeft);
  // The final odds and their popularity, where the race's are stored.
  if (!cell(11).isEmpty() || !cell(12).isEmpty()) {
    line += u' ' + FormatFixWidth(cell(11), 13, kRight) + u' ' + FormatFixWidth(cell(12), 7, kRight);
  }
  return line;
}

void WriteSeisekiText(vt::TextFileWriter& file, const SeisekiText& src) {
  file.Print(u"【 "_s + src.strCaption + u" 】"_s);
  file.Print();
  file.Print(Row0(*src.grdKaisai));
  file.Print(Row0(*src.grdRace));
  file.Print(WeatherLine(*src.grdCondition));
  file.Print();
  std::vector<int> gaps(static_cast<size_t>(src.grdSeiseki->Cols()), 1);
  // Written unconditionally, so the result grid must have at least one column.
  gaps[0] = 0;
  basDataSave::WriteGridText(file, *src.grdSeiseki, gaps);
  file.Print();
  file.Print(u"□ 決まり手 □ "_s);
  file.Print(basData::GetKimariteName(src.vntKimarite));
  file.Print();
  file.Print(u"□ 払戻金 □"_s);
  QString strKind;
  for (int r = src.grdHaito->FixedRows(); r < src.grdHaito->Rows(); ++r)
    file.Print(HaitoLine(*src.grdHaito, r, strKind));
}

}  // namespace seiseki
