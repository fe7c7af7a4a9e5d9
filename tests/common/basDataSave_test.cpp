/*
 * Checks the text and CSV forms in which grids, lists and search conditions are exported. The
 * fixtures fill a grid or list, a writer collects the output in memory, and each export is
 * compared twice: its bytes with a golden file and its decoded lines with literals that show the
 * layout. Widths are counted in Shift-JIS bytes throughout, so a full-width character takes two
 * places. A grid keeps its column widths in the column data and a list keeps them in the column
 * tags.
 */
#include "common/basDataSave.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <ostream>

#include "platform/cp932.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/listview.h"
#include "platform/textfilewriter.h"
#include "platform/vberror.h"
#include "support/testpaths.h"

namespace {

using namespace Qt::StringLiterals;
using basDataSave::FormatFixWidth;

QByteArray golden(const QString& name) {
  // The tests' source folder as the build gives it (a compiler cache may
  // make __FILE__ relative to the build folder).
  QFile f(testsupport::TestSourcePath(QStringLiteral("support/golden/")) + name);
  // The message stands in for the contents, so the failed comparison names the missing file; an
  // empty result would match a writer that printed nothing.
  if (!f.open(QIODevice::ReadOnly)) return "missing golden file " + name.toUtf8();
  return f.readAll();
}

// The lines a writer printed, decoded.
QStringList lines(const vt::TextFileWriter& file) {
  // Only CR LF ends a line here. The one after the last line leaves an empty entry, which is
  // dropped: "a", "b" and their line ends split into three parts and give two lines.
  QStringList l = vt::cp932::Decode(file.Bytes()).split(u"\r\n"_s);
  if (!l.isEmpty() && l.back().isEmpty()) l.removeLast();
  return l;
}

// The width counts Shift-JIS bytes, not characters, and align is a grid alignment code.
struct FitCase {
  QString text;
  qint16 width, align;
  QString expected;
};
void PrintTo(const FitCase& c, std::ostream* os) {
  *os << '"' << c.text.toStdString() << "\" in " << c.width << " code " << c.align;
}
class FormatFixWidthTest : public testing::TestWithParam<FitCase> {};
TEST_P(FormatFixWidthTest, FitsToTheWidthInShiftJisBytes) {
  const FitCase& c = GetParam();
  const QString got = FormatFixWidth(c.text, c.width, c.align);
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(vt::cp932::ByteWidth(got), std::max<int>(c.width, 0));
}
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatFixWidthTest,
    testing::Values(FitCase{u"ＡＢＣ"_s, 5, 1, u"ＡＢ "_s}, FitCase{u"ＡＢＣ"_s, 5, 7, u" ＡＢ"_s},
                    FitCase{u"ＡＢＣ"_s, 5, 4, u" ＡＢ"_s}, FitCase{u"AB"_s, 5, 4, u"  AB "_s},
                    FitCase{QString(), 3, 4, u"   "_s}, FitCase{u"ＡＢ　ＣＤ"_s, 8, 1, u"ＡＢＣＤ"_s},
                    FitCase{u"AB"_s, 5, 9, u"   AB"_s}, FitCase{u"ｱｲｳ"_s, 2, 1, u"ｱｲ"_s},
                    FitCase{u"abc"_s, 0, 1, QString()}, FitCase{u"①②"_s, 3, 1, u"① "_s}));

// A race-card-like grid: a caption over both header rows (with a line
// break), a group caption over two columns, and data rows of every kind.
class GridExportTest : public testing::Test {
 protected:
  GridExportTest() {
    g.SetRedraw(false);
    g.SetCols(7);
    g.SetRows(5);
    g.SetFixedRows(2);
    g.SetFixedCols(0);
    const struct {
      QString top, bottom;
      int width, align;
    } cols[] = {{u"艇\r\n番"_s, u"艇\r\n番"_s, 2, vt::flexAlignCenterCenter},
                {u"予想"_s, u"印"_s, 2, vt::flexAlignCenterCenter},
                {u"予想"_s, u"指数"_s, 4, vt::flexAlignRightCenter},
                {u"名前"_s, u"名前"_s, 5, vt::flexAlignLeftCenter},
                {u"支部"_s, u"支部"_s, 5, vt::flexAlignRightCenter},
                {u"級"_s, u"級"_s, 5, vt::flexAlignCenterCenter},
                {u"払戻"_s, u"払戻"_s, 9, vt::flexAlignGeneral}};
    for (int c = 0; c < 7; ++c) {
      g.SetTextMatrix(0, c, cols[c].top);
      g.SetTextMatrix(1, c, cols[c].bottom);
      // The column data is the width in bytes that the text table gives the column.
      g.SetColData(c, cols[c].width);
      g.SetColAlignment(c, cols[c].align);
    }
    const QString rows[3][7] = {
        {u"1"_s, u"◎"_s, u"73"_s, u"ＡＢＣ"_s, u"ＡＢＣ"_s, u"AB"_s, u"1,234 円"_s},
        {u"2"_s, QString(), u"50"_s, u"ＡＢＣ"_s, QString(), QString(), u"5 円"_s},
        {u"3"_s, QString(), u"12"_s, u"山田\r\n太郎"_s, u"東京"_s, u"A1"_s, u"7円"_s}};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 7; ++c) g.SetTextMatrix(r + 2, c, rows[r][c]);
    }
    // The second data row is hidden: the text table still writes it, the CSV file does not.
    g.SetRowHidden(3, true);
    g.SetRowHeight(4, 360);
    g.SetRedraw(true);
  }
  vt::FlexGrid g;
  vt::TextFileWriter file{QString()};
  // The blanks in front of each column. With the widths 2+2+4+5+5+5+9 = 32 they make a line of 38.
  const std::vector<int> spaces{0, 1, 1, 1, 1, 1, 1};
};

TEST_F(GridExportTest, TextTableMatchesTheGoldenFile) {
  basDataSave::WriteGridText(file, g, spaces);
  EXPECT_EQ(file.Bytes(), golden(u"grid_text.txt"_s));
  const QStringList l = lines(file);
  ASSERT_EQ(l.size(), 7);
  // The group caption is centred over "印" and "指数" and the blank between them.
  EXPECT_EQ(l[0], QString(u"艇   予想"_s + QString(29, u' ')));
  // A caption with a line break is split over both header lines, while one that is the same in
  // both rows without a break stands in the lower line only. Captions are centred whatever the
  // column's own alignment.
  EXPECT_EQ(l[1], u"番 印 指数  名前  支部   級     払戻  "_s);
  EXPECT_EQ(l[2], QString(38, u'-'));
  EXPECT_EQ(l[3], u" 1 ◎   73 ＡＢ   ＡＢ   AB   1,234 円"_s);
  EXPECT_EQ(l[4],
            QString(u" 2      50 ＡＢ"_s + QString(19, u' ') + u"5 円"_s));  // the hidden row is written
  // A row 360 twips high: two lines split at the cells' CR LF.
  EXPECT_EQ(l[5], u" 3      12 山田   東京   A1        7円"_s);
  // The name column starts after 2+1+2+1+4+1 = 11 places, and the other cells of the second line
  // stay blank.
  EXPECT_EQ(l[6], QString(QString(11, u' ') + u"太郎"_s + QString(23, u' ')));
}

// Header breaks are removed ("艇番"), a break in a data cell becomes one blank, and amounts lose
// their comma and blank, so "1,234 円" needs no quotes. Grouped columns are named by their lower
// caption alone.
TEST_F(GridExportTest, CsvMatchesTheGoldenFile) {
  basDataSave::WriteGridCsv(file, g);
  EXPECT_EQ(file.Bytes(), golden(u"grid_csv.csv"_s));
  const QStringList l = lines(file);
  ASSERT_EQ(l.size(), 3);  // the hidden row is left out
  EXPECT_EQ(l[0], u"艇番,印,指数,名前,支部,級,払戻"_s);
  EXPECT_EQ(l[1], u"1,◎,73,ＡＢＣ,ＡＢＣ,AB,1234円"_s);
  EXPECT_EQ(l[2], u"3,,12,山田 太郎,東京,A1,7円"_s);
}

TEST_F(GridExportTest, OneHeaderRowWithoutBreaksWritesNoUpperLine) {
  g.SetFixedRows(1);
  // The second header row goes, and the data rows move up by one. The first of them is blanked
  // below, which leaves a header, a rule, one single row and one row of two lines.
  g.RemoveItem(1);
  for (int c = 0; c < 7; ++c) g.SetTextMatrix(0, c, u"項目"_s);
  for (int c = 0; c < 7; ++c) g.SetTextMatrix(1, c, QString());  // a blank row is left out
  basDataSave::WriteGridText(file, g, spaces);
  const QStringList l = lines(file);
  ASSERT_EQ(l.size(), 5);
  EXPECT_EQ(l[0], u"項 項 項目  項目  項目  項目    項目  "_s);
  EXPECT_EQ(l[1], QString(38, u'-'));  // the table's width, although no upper line was written
  EXPECT_TRUE(l[2].startsWith(u" 2 "_s));
}

TEST_F(GridExportTest, ALoneLineBreakInACellDoesNotBreakTheCsvRow) {
  g.SetTextMatrix(2, 3, u"山田\n太郎"_s);
  basDataSave::WriteGridCsv(file, g);
  // lines() splits only at CR LF, so a line feed that was not replaced would remain in this row
  // and fail the comparison.
  EXPECT_EQ(lines(file)[1], u"1,◎,73,山田 太郎,ＡＢＣ,AB,1234円"_s);
}

TEST_F(GridExportTest, AShortBlankListRaises) {
  try {
    // The grid has seven columns and the list only three entries, so looking up the fourth is a
    // subscript error.
    basDataSave::WriteGridText(file, g, {0, 1, 1});
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrSubscript);
  }
}

class ListExportTest : public testing::Test {
 protected:
  ListExportTest() {
    // The last argument is the tag, which holds the column's width in bytes for the text table.
    lvw.AddColumn(u"番号"_s, 600, vt::lvwColumnLeft, u"4"_s);
    lvw.AddColumn(u" 名前 "_s, 1200, vt::lvwColumnLeft, u"8"_s);
    lvw.AddColumn(u"金額"_s, 900, vt::lvwColumnRight, u"6"_s);
    lvw.AddColumn(u"メモ"_s, 900, vt::lvwColumnCenter, u"6"_s);
    int i = lvw.AddItem(u"k1"_s, u"a,b"_s);
    lvw.SetSubItem(i, 1, u"選手"_s);
    lvw.SetSubItem(i, 2, u" 1,200 "_s);
    lvw.SetSubItem(i, 3, u"say \"hi\""_s);
    // The fourth cell of this item is never set and must still come out as an empty field.
    i = lvw.AddItem(u"k2"_s, u" 0002"_s);
    lvw.SetSubItem(i, 1, u"  山田  "_s);
    lvw.SetSubItem(i, 2, u"300"_s);
  }
  vt::ListView lvw;
  vt::TextFileWriter file{QString()};
};

TEST_F(ListExportTest, TextTableMatchesTheGoldenFile) {
  basDataSave::WriteListText(file, lvw);
  EXPECT_EQ(file.Bytes(), golden(u"list_text.txt"_s));
  const QStringList l = lines(file);
  ASSERT_EQ(l.size(), 4);
  // Captions keep their blanks in the text table; cells are cut to the tag's width.
  EXPECT_EQ(l[0], u"番号  名前      金額  メモ "_s);
  EXPECT_EQ(l[1], QString(27, u'-'));
  EXPECT_EQ(l[2], u"a,b  選手      1,200 say \"h"_s);
  // Leading blanks count towards the width: " 0002" cut to 4 bytes loses its last digit.
  EXPECT_EQ(l[3], u" 000   山田      300       "_s);
}

// A comma or a quote puts the field in quotes, and inner quotes are doubled. Captions and
// sub-items lose their outer blanks, but the item's own text keeps them, as " 0002" shows.
TEST_F(ListExportTest, CsvQuotesOnlyTheFieldsThatNeedIt) {
  basDataSave::WriteListCsv(file, lvw);
  EXPECT_EQ(file.Bytes(), golden(u"list_csv.csv"_s));
  const QStringList l = lines(file);
  ASSERT_EQ(l.size(), 3);
  EXPECT_EQ(l[0], u"番号,名前,金額,メモ"_s);
  EXPECT_EQ(l[1], u"\"a,b\",選手,\"1,200\",\"say \"\"hi\"\"\""_s);
  EXPECT_EQ(l[2], u" 0002,山田,300,"_s);
}

TEST_F(ListExportTest, ATagThatIsNotANumberRaises) {
  lvw.SetColumnTag(2, u"広い"_s);
  try {
    basDataSave::WriteListText(file, lvw);
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrTypeMismatch);
  }
}

TEST(JokenHeaderTest, PeriodAndOneLinePerCondition) {
  vt::FlexGrid grdJoken;
  grdJoken.SetCols(2);
  grdJoken.SetRows(1);
  grdJoken.SetTextMatrix(0, 0, u"指定項目"_s);
  grdJoken.SetTextMatrix(0, 1, u"集計条件"_s);
  vt::TextFileWriter file{QString()};
  basDataSave::WriteJokenHeader(file, vt::ToSerial(2024, 1, 2), vt::ToSerial(2024, 12, 31), grdJoken);
  // The grid holds only its heading row here, and that row is not written.
  EXPECT_EQ(lines(file), (QStringList{u"□ 集計条件 □"_s, u"期間     : 2024/01/02 ～ 2024/12/31"_s}));
  grdJoken.AddItem(u"級別\tA1, A2"_s);
  grdJoken.AddItem(u"グレード条件\tＳＧ"_s);
  vt::TextFileWriter file2{QString()};
  basDataSave::WriteJokenHeader(file2, vt::ToSerial(2024, 1, 2), vt::ToSerial(2024, 12, 31), grdJoken);
  const QStringList l = lines(file2);
  ASSERT_EQ(l.size(), 4);
  EXPECT_EQ(l[2], u"級別     : A1, A2"_s);
  // Labels are fitted to 8 bytes, so "グレード条件" is cut to its first four characters and "級別" gets
  // four blanks.
  EXPECT_EQ(l[3], u"グレード : ＳＧ"_s);
  // "～" is written as code page 932's full-width tilde.
  EXPECT_TRUE(file2.Bytes().contains("\x81\x60"));
}

}  // namespace
