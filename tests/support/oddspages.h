#pragma once
// The official site's five odds pages of a race, for the odds tests and
// benchmarks:
//
//   testsupport::OddsPages pages;                 // every combination with odds
//   pages.texts[4 - 1][0] = u"欠場"_s;             // ３連単 1-2-3
//   QByteArray page1 = pages.Page(1).toUtf8();
//
// Written in the markup of the site's real odds pages (the final 3連単 and
// 2連単・2連複 pages and the no-data and cancelled 3連単 pages of
// official-pages/ beside the checkout), trimmed to what the readers meet,
// values of our own: the page head, the day's races with their deadlines
// (the race shown without a class in its heading), the race's title block
// and menu, the odds pages' tabs with the update time (live odds) or the
// final-odds label (<p class="tab4_time">締切時オッズ</p>), then the page's
// tables, each under its title. Cell texts are free: odds of 1000 and more
// the site writes whole ("1234"; "1,234" read as well), a scratched boat's
// "欠場". The tables put the first boats in columns and run down the other
// boats in ascending order, so the n-th cell text of a kind (its
// combinations in ascending order) lands where the site puts that
// combination. ３連単 and ３連複 write the second boat once, in the first
// row of its group, spanning the group's rows (as the site does); ３連複 has
// a column group per first boat 1..4, the places of a first boat not below
// the row's second disabled ("is-disabled", spanning as well).
//
// Still guesses, no real page of them being at hand: the 3連複, 拡連複 and
// 単勝・複勝 pages (laid out as ../README.md of the real pages tells, in
// the real pages' markup), the live pages' update time ("オッズ更新時間",
// then the blanks and the time).

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>

namespace testsupport {

struct OddsPages {
  OddsPages();

  int intRNumber = 7;
  // The race the pages name in their race menu (the links of each kind's
  // page, "?rno=..&amp;jcd=..&amp;hd=.."); 0 or less: the menu names no race.
  qint32 lngRaceID = 0;
  QString strShimekiri = QStringLiteral("14:30");  // the race's deadline
  QString strUpdate = QStringLiteral("14:35");     // after "オッズ更新時間"; empty: no update time
  // What stands between the label and the time: a space, or as the live
  // site writes it, a line break and the markup's tabs (kLiveUpdateLead).
  QString strUpdateLead = QStringLiteral(" ");
  static inline const QString kLiveUpdateLead = QStringLiteral("\n\t\t\t\t\t\t\t\t\t");
  bool blnKakutei =
      false;  // the final-odds label, as the site puts it: <p class="tab4_time">締切時オッズ</p>
  // Pages without odds, as the site writes them in place of the tables:
  // "※ データはありません。" (none yet, or none kept), "※ 該当レースは中止に
  // なりました。" (the race cancelled).
  bool blnNoData = false;
  bool blnCancelled = false;
  QString strCharset = QStringLiteral("UTF-8");  // the meta element's charset; empty: none
  // The cell texts of kinds 1..7 (index kind - 1), one per combination in
  // ascending order (30, 15, 15, 120, 20, 6, 6); 拡連複 and 複勝 as ranges.
  std::array<QStringList, 7> texts;
  // One more odds cell in a row of a block (kind, row from 1): a misshapen
  // page. 0: none.
  int intExtraKind = 0, intExtraRow = 0;
  // One odds cell fewer: the last cell of the block of this kind.
  int intMissingKind = 0;
  // A row of a block written twice in a row (kind, row from 1). 0: none.
  int intRepeatKind = 0, intRepeatRow = 0;
  // A row of a block left out (kind, row from 1). 0: none.
  int intOmitKind = 0, intOmitRow = 0;

  // Page 1..5 as text.
  QString Page(int intPage) const;
  // The default text of a combination: its odds, kumiban / 10 ("12.3" for
  // 123), or a range "a-b" for 拡連複 and 複勝.
  static QString DefaultText(int intRensho, int intKumiban);
};

}  // namespace testsupport
