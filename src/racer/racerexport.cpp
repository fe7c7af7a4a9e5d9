/*
 * Turns what the window's grids show at the moment into a plain text report. The caller fills a
 * RacerDataText with pointers to grids that are already printed, and the cell texts are copied as
 * they stand, with nothing recalculated. The small grids are written line by line with fixed
 * column widths, the statistics grids through WriteGridText. The grid pointers are followed
 * without a null test, so they must be set, the last three at least for a period.
 */
#include "racer/racerexport.h"

#include <vector>

#include "common/basData.h"
#include "common/basDataSave.h"
#include "platform/flexgrid.h"
#include "platform/textfilewriter.h"
#include "platform/vbformat.h"
#include "racer/gridlayout.h"

namespace racerexport {

namespace {

using namespace Qt::StringLiterals;
using basDataSave::FormatFixWidth;

constexpr qint16 kLeft = 1;
constexpr qint16 kRight = 7;

// Puts a blank line and the title above a grid. A grid that continues the one before it goes
// straight to WriteGridText instead.
void Table(vt::TextFileWriter& f, const QString& title, const vt::FlexGrid& g,
           const std::vector<int>& spacing) {
  f.Print();
  f.Print(title);
  basDataSave::WriteGridText(f, g, spacing);
}

}  // namespace

void WriteRacerDataText(const QString& strFileName, const RacerDataText& d) {
  vt::TextFileWriter f(strFileName);
  f.Print(u"【 "_s + d.strCaption + u" 】"_s);
  f.Print();

  f.Print(u"□ プロフィール □"_s);
  const vt::FlexGrid& profile = *d.grdProfile;
  for (int r = 0; r < 4; ++r) {
    f.Print(FormatFixWidth(profile.TextMatrix(r, 0), 8, kLeft) + u" : "_s +
            FormatFixWidth(profile.TextMatrix(r, 1), 16, kLeft) +
            FormatFixWidth(profile.TextMatrix(r, 2), 8, kLeft) + u" : "_s +
            FormatFixWidth(profile.TextMatrix(r, 3), 5, kLeft));
  }
  f.Print();

  const QString ranckLabels[] = {u"級別"_s, u"能力指数"_s};
  for (int r = 0; r < 2; ++r) {
    QString line = FormatFixWidth(ranckLabels[r], 8, kLeft) + u" :"_s;
    // Columns 1 to 4 are the latest four terms, newest first; equal widths keep a term's class
    // above its ability index.
    for (int c = 1; c <= 4; ++c) line += FormatFixWidth(d.grdRanck->TextMatrix(r, c), 3, kRight);
    f.Print(line);
  }
  f.Print();

  for (int r = 0; r < 3; ++r) {
    f.Print(FormatFixWidth(d.grdUpdate->TextMatrix(r, 0), 10, kLeft) + u" : "_s +
            FormatFixWidth(d.grdUpdate->TextMatrix(r, 1), 10, kLeft));
  }
  f.Print(u"マーク設定 : "_s + basData::GetMarkLetter(d.intMark));
  f.Print(u"メモ       : "_s + d.strMemo);
  f.Print();

  f.Print(u"□ 成績集計 □"_s);
  f.Print(u"集計期間 : "_s + vt::FormatDate(d.datFrom, u"yyyy/mm/dd"_s) + u" ～ "_s +
          vt::FormatDate(d.datTo, u"yyyy/mm/dd"_s));
  // The number given to OneBlankGaps is the grid's column count in racergrids.cpp (12 here, 14 and
  // 5 for the details), so a column added there needs a change here.
  Table(f, u"《 トータル成績 》"_s, *d.grdTotal, racergrids::OneBlankGaps(12));
  Table(f, u"《 成績詳細 》"_s, *d.grdSeiseki1, racergrids::OneBlankGaps(14));
  basDataSave::WriteGridText(f, *d.grdSeiseki2, racergrids::OneBlankGaps(5));
  // One gap per column of the technique grid; the 2 sets its second name and count pair apart from
  // the first.
  Table(f, u"《 決まり手 》"_s, *d.grdKimarite, {0, 1, 2, 1});
  Table(f, u"《 進入コース別成績 》"_s, *d.grdCourse, racergrids::OneBlankGaps(10));
  if (d.blnPeriodMode) {
    Table(f, u"《 艇番別成績 》"_s, *d.grdTeiban, racergrids::OneBlankGaps(13));
    Table(f, u"《 開催別成績 》"_s, *d.grdGrade, racergrids::OneBlankGaps(10));
    Table(f, u"《 レース場別成績 》"_s, *d.grdJyo, racergrids::OneBlankGaps(10));
  }
  f.Close();
}

}  // namespace racerexport
