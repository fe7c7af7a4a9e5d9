/*
 * Writes grids and list views line by line to an open text file, either as fixed-width tables or
 * as CSV. The table writers pass their cells through FormatFixWidth, which counts bytes of code
 * page 932, so that columns line up when full-width and half-width text mix. Grid headers are
 * built as an upper and a lower line in step with each other, and the rule below takes its length
 * from them. The CSV writers ignore widths and only clean or quote the fields. Opening and closing
 * the file is left to the caller.
 */
#include "common/basDataSave.h"

#include <QStringList>
#include <algorithm>
#include <functional>
#include <utility>

#include "platform/cp932.h"
#include "platform/flexgrid.h"
#include "platform/listview.h"
#include "platform/textfilewriter.h"
#include "platform/variant.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

namespace basDataSave {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kTwoLineRowTwips = 360;

// A negative count is treated as zero.
QString blanks(int n) { return QString(std::max(n, 0), u' '); }

// Leading and trailing half-width blanks removed.
QString trimBlanks(const QString& s) {
  // The two ends move towards each other and meet on a text of blanks alone, which gives "". Tabs
  // and full-width blanks stay.
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.mid(b, e - b);
}

bool hasMoreThanBlanks(const QString& s) {
  return std::any_of(s.begin(), s.end(), [](QChar ch) { return ch != u' '; });
}

// The part before the first CR LF and the part after it ("" when none).
std::pair<QString, QString> splitAtCrLf(const QString& s) {
  const qsizetype i = s.indexOf(kCrLf);
  if (i < 0) return {s, QString()};
  // Skips both characters of the break. Later breaks stay in the second part.
  return {s.left(i), s.mid(i + 2)};
}

qint16 exportWidth(const vt::FlexGrid& grid, int col) { return static_cast<qint16>(grid.ColData(col)); }

int spaceOf(const std::vector<int>& intSpace, int col) {
  if (col < 0 || static_cast<size_t>(col) >= intSpace.size()) {
    // A list shorter than the grid's columns stops the export here instead of reading past its
    // end.
    vt::RaiseSubscript();
  }
  return intSpace[static_cast<size_t>(col)];
}

QString csvField(const QString& field) {
  if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\r') && !field.contains(u'\n')) {
    return field;
  }
  QString quoted = field;
  // The inner quotes are doubled before the enclosing ones are added, or those would be doubled
  // too: a"b becomes "a""b".
  quoted.replace(u'"', QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

// Translates the list view's constants into the codes FormatFixWidth takes; anything but left and
// centre is set to the right.
qint16 listAlignCode(int alignment) {
  switch (alignment) {
    case vt::lvwColumnLeft: return 1;
    case vt::lvwColumnCenter: return 4;
    default: return 7;
  }
}

}  // namespace

// With a width of 5, 東京都 keeps two characters (4 bytes), because the third would reach 6; one
// blank then fills the field.
QString FormatFixWidth(const QString& strText, qint16 intWidth, qint16 intAlign) {
  QString result;
  int bytes = 0;
  for (qsizetype i = 0; i < strText.size();) {
    const QChar ch = strText[i];
    if (ch == u'　') {
      ++i;
      continue;
    }
    // Both halves of a surrogate pair are taken in one step, so a cut cannot fall between them.
    const bool pair = ch.isHighSurrogate() && i + 1 < strText.size() && strText[i + 1].isLowSurrogate();
    const int n = pair ? 2 : 1;
    const int w = pair ? 1 : vt::cp932::CharWidth(ch);  // a pair becomes one "?"
    // Stops at the first character that does not fit, even if a narrower one follows, so the
    // result is a beginning of the text without gaps.
    if (bytes + w > intWidth) break;
    result += strText.mid(i, n);
    bytes += w;
    i += n;
  }
  const int pad = std::max(intWidth - bytes, 0);
  // A padding of 3 puts 2 blanks before the text and 1 after it.
  if (intAlign == 4) return blanks((pad + 1) / 2) + result + blanks(pad - (pad + 1) / 2);
  if (intAlign == 1) return result + blanks(pad);
  return blanks(pad) + result;
}

void WriteGridText(vt::TextFileWriter& file, const vt::FlexGrid& grdData, const std::vector<int>& intSpace) {
  const int cols = grdData.Cols();
  const int fixedRows = grdData.FixedRows();
  QString upper, lower;
  // Columns up to this one already have their upper header text and must not add to that line
  // again; -1 means none yet.
  int groupEnd = -1;  // last column of the group caption written last
  for (int c = 0; c < cols; ++c) {
    const QString space = blanks(spaceOf(intSpace, c));
    const qint16 width = exportWidth(grdData, c);
    const QString first = fixedRows > 0 ? grdData.TextMatrix(0, c) : QString();
    const QString last = fixedRows > 0 ? grdData.TextMatrix(fixedRows - 1, c) : QString();
    // With a single fixed row both texts are the same cell, so a one-row header goes to the other
    // branch.
    if (first != last) {
      lower += space + FormatFixWidth(last, width, 4);
      if (c > groupEnd) {
        int groupWidth = width;
        int k = c + 1;
        for (; k < cols && grdData.TextMatrix(0, k) == first; ++k) {
          // The blanks between the columns belong to the caption's width, those before its first
          // column do not: three columns of 6 with 1 blank before each give 6 + 7 + 7 = 20.
          groupWidth += spaceOf(intSpace, k) + exportWidth(grdData, k);
        }
        groupEnd = k - 1;
        upper += space + FormatFixWidth(first, static_cast<qint16>(groupWidth), 4);
      }
    } else {
      const auto [up, down] = splitAtCrLf(first);
      const bool broken = first.contains(kCrLf);
      // A caption without a break still adds blanks to the upper line; otherwise the captions of
      // later columns would move to the left.
      if (c > groupEnd) upper += space + FormatFixWidth(broken ? up : QString(), width, 4);
      lower += space + FormatFixWidth(broken ? down : first, width, 4);
    }
  }
  if (hasMoreThanBlanks(upper)) file.Print(upper);
  file.Print(lower);
  // The upper line is measured even when it was not written, since it is built column by column to
  // the width of the lower one.
  file.Print(QString(vt::cp932::ByteWidth(upper), u'-'));

  for (int r = fixedRows; r < grdData.Rows(); ++r) {
    // The row's height decides, not its content: in a lower row the cells are not split at their
    // breaks.
    if (grdData.RowHeight(r) < kTwoLineRowTwips) {
      QString line;
      for (int c = 0; c < cols; ++c) {
        line +=
            blanks(spaceOf(intSpace, c)) + FormatFixWidth(grdData.TextMatrix(r, c), exportWidth(grdData, c),
                                                          static_cast<qint16>(grdData.ColAlignment(c)));
      }
      if (hasMoreThanBlanks(line)) file.Print(line);
    } else {
      QString line1, line2;
      for (int c = 0; c < cols; ++c) {
        const QString space = blanks(spaceOf(intSpace, c));
        const qint16 width = exportWidth(grdData, c);
        const auto align = static_cast<qint16>(grdData.ColAlignment(c));
        const auto [up, down] = splitAtCrLf(grdData.TextMatrix(r, c));
        // A cell without a break has an empty second part, which is still padded to the full width
        // so that the cells after it stay in their columns.
        line1 += space + FormatFixWidth(up, width, align);
        line2 += space + FormatFixWidth(down, width, align);
      }
      file.Print(line1);
      file.Print(line2);
    }
  }
}

void WriteGridCsv(vt::TextFileWriter& file, const vt::FlexGrid& grdData) {
  const int cols = grdData.Cols();
  const int fixedRows = grdData.FixedRows();
  QStringList fields;
  for (int c = 0; c < cols; ++c) {
    const QString first = fixedRows > 0 ? grdData.TextMatrix(0, c) : QString();
    const QString last = fixedRows > 0 ? grdData.TextMatrix(fixedRows - 1, c) : QString();
    if (first != last) {
      fields.append(trimBlanks(last));
    } else {
      // The two halves of a broken caption are joined without a blank.
      fields.append(QString(first).remove(kCrLf));
    }
  }
  file.Print(fields.join(u','));
  for (int r = fixedRows; r < grdData.Rows(); ++r) {
    if (grdData.RowHidden(r)) continue;
    fields.clear();
    for (int c = 0; c < cols; ++c) {
      QString t = trimBlanks(grdData.TextMatrix(r, c));
      // Blanks go before the line breaks are turned into blanks; the other way round, those would
      // be removed as well. "1 234,5", a break and "A" become "12345 A".
      t.remove(u' ');
      t.remove(u',');
      // The pair is replaced before the single characters, so that one break gives one blank and
      // not two.
      t.replace(kCrLf, QStringLiteral(" "));
      // A lone CR or LF would break the row as well.
      t.replace(u'\r', u' ');
      t.replace(u'\n', u' ');
      fields.append(t);
    }
    file.Print(fields.join(u','));
  }
}

void WriteListText(vt::TextFileWriter& file, const vt::ListView& lvwData) {
  const int cols = lvwData.ColumnCount();
  std::vector<qint16> widths, codes;
  for (int k = 1; k <= cols; ++k) {
    // All tags are converted before the first line is written, so a tag that is not a number
    // raises before this table has put anything into the file.
    widths.push_back(static_cast<qint16>(vt::Variant(lvwData.ColumnTag(k)).toInt()));
    codes.push_back(listAlignCode(lvwData.ColumnAlignment(k)));
  }
  // Shared by the captions and the items, so both use the same widths and the single blank between
  // columns. Columns count from 1 and the vectors from 0.
  auto line = [&](const std::function<QString(int)>& textOf) {
    QStringList parts;
    for (int k = 1; k <= cols; ++k) {
      parts.append(
          FormatFixWidth(textOf(k), widths[static_cast<size_t>(k - 1)], codes[static_cast<size_t>(k - 1)]));
    }
    return parts.join(u' ');
  };
  const QString header = line([&](int k) { return lvwData.ColumnText(k); });
  file.Print(header);
  file.Print(QString(vt::cp932::ByteWidth(header), u'-'));
  for (int i = 1; i <= lvwData.ItemCount(); ++i) {
    // The first column is the item's own text; the sub-items start at the second, so column 3 is
    // sub-item 2.
    file.Print(line([&](int k) { return k == 1 ? lvwData.ItemText(i) : lvwData.SubItem(i, k - 1); }));
  }
}

void WriteListCsv(vt::TextFileWriter& file, const vt::ListView& lvwData) {
  const int cols = lvwData.ColumnCount();
  QStringList fields;
  for (int k = 1; k <= cols; ++k) fields.append(csvField(trimBlanks(lvwData.ColumnText(k))));
  file.Print(fields.join(u','));
  for (int i = 1; i <= lvwData.ItemCount(); ++i) {
    fields.clear();
    fields.append(csvField(lvwData.ItemText(i)));
    // The index is shifted as in WriteListText: column k holds sub-item k - 1.
    for (int k = 2; k <= cols; ++k) fields.append(csvField(trimBlanks(lvwData.SubItem(i, k - 1))));
    file.Print(fields.join(u','));
  }
}

void WriteJokenHeader(vt::TextFileWriter& file, double datFrom, double datTo, const vt::FlexGrid& grdJoken) {
  file.Print(QStringLiteral("□ 集計条件 □"));
  file.Print(QStringLiteral("期間     : ") + vt::FormatDate(datFrom, QStringLiteral("yyyy/mm/dd")) +
             QStringLiteral(" ～ ") + vt::FormatDate(datTo, QStringLiteral("yyyy/mm/dd")));
  for (int r = grdJoken.FixedRows(); r < grdJoken.Rows(); ++r) {
    // The name takes 8 bytes and the blank makes 9, which puts the colon under that of the 期間 line
    // (4 bytes and 5 blanks). The value in column 1 is written uncut.
    file.Print(FormatFixWidth(grdJoken.TextMatrix(r, 0), 8, 1) + QStringLiteral(" : ") +
               grdJoken.TextMatrix(r, 1));
  }
}

}  // namespace basDataSave
