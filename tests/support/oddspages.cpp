/*
 * Builds the odds pages of a race as HTML text from the fields of one struct. The constructor
 * gives every combination a text; a page is then head, race menu, tables and foot, and a cell
 * finds its text by the place of its combination in the ascending list. That order is thus shared
 * by the filling, the lookup and the tests that set a text by index. Rows are appended to one
 * growing string, so a misshapen row is made by copying or cutting the string's tail. A page
 * without odds ends after the menu with a message in place of its tables.
 */
#include "oddspages.h"

#include <QDate>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

// The n-th boat, counted from 1, of those not in `skip`: for n = 2 and skip {1, 3} boat 2 brings n
// to 1 and boat 4 brings it to 0, so the result is 4. It is 0 when fewer than n boats are left.
int NthOther(int n, std::initializer_list<int> skip) {
  for (int b = 1; b <= 6; ++b) {
    bool skipped = false;
    for (int s : skip) skipped = skipped || s == b;
    if (skipped) continue;
    if (--n == 0) return b;
  }
  return 0;
}

// The combinations of a kind in ascending order.
QList<int> Combinations(int kind) {
  // A combination is its boats read as decimal digits, 1-2-3 being 123. Kinds 1 and 4 take the
  // boats in any order, kinds 2, 3 and 5 ascending digits alone. The loops run the digits upwards
  // from the first, so the list needs no sorting.
  QList<int> out;
  if (kind >= 6) {
    for (int a = 1; a <= 6; ++a) out << a;
    return out;
  }
  for (int a = 1; a <= 6; ++a) {
    for (int b = 1; b <= 6; ++b) {
      if (b == a) continue;
      if (kind == 1) out << a * 10 + b;
      if ((kind == 2 || kind == 3) && b > a) out << a * 10 + b;
      for (int c = 1; c <= 6; ++c) {
        if (c == a || c == b) continue;
        if (kind == 4) out << a * 100 + b * 10 + c;
        if (kind == 5 && a < b && b < c) out << a * 100 + b * 10 + c;
      }
    }
  }
  return out;
}

// A boat's cell of a table: the boat on the colour of the column's group
// (`colour`), as the site draws it.
QString Boat(int b, const QString& extra = QString(), int colour = 0) {
  // With `colour` 0 the boat stands on its own colour; a third boat is drawn on the colour of the
  // second boat whose group it is in.
  return u"<td class=\"is-fs14 is-boatColor%1\"%2>%3</td>"_s.arg(colour > 0 ? colour : b).arg(extra).arg(b);
}

// An odds cell: the site marks a scratched boat's 欠場.
QString Odds(const QString& text) {
  return text == u"欠場"_s ? u"<td class=\"oddsPoint is-miss is-fColor1\">欠場</td>"_s
                           : u"<td class=\"oddsPoint \">"_s + text + u"</td>"_s;
}

QString Disabled(const QString& extra = QString()) {
  return u"<td class=\"is-disabled\""_s + extra + u"> </td>"_s;
}

// Both lists are indexed by page number - 1 and must keep the same order, as the tabs pair a name
// of one with a path of the other.
const char16_t* const kPaths[] = {u"odds3t", u"odds3f", u"odds2tf", u"oddsk", u"oddstf"};
const char16_t* const kTabs[] = {u"3連単", u"3連複", u"2連単・2連複", u"拡連複", u"単勝・複勝"};

// The query of a race's page ("?rno=..&amp;jcd=..&amp;hd=..").
QString OddsQuery(qint32 lngRaceID) {
  // The race ID packs days since 1899-12-30, a two-digit place and a two-digit race: 423240907 is
  // day 42324 (2015-11-16), place 9, race 7, and gives rno=7, jcd=09, hd=20151116.
  const QDate day = QDate(1899, 12, 30).addDays(lngRaceID / 10000);
  return u"?rno=%1&amp;jcd=%2&amp;hd=%3"_s.arg(lngRaceID % 100)
      .arg(lngRaceID / 100 % 100, 2, 10, QChar(u'0'))
      .arg(day.toString(u"yyyyMMdd"_s));
}

// The page head, the meeting's heading and the day's races with their
// deadlines (the race shown without a class in its heading), as the site
// writes them.
QString Head(const OddsPages& p, int intPage) {
  QString s = u"<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head id=\"TRACP070A_1\">"_s;
  if (!p.strCharset.isEmpty())
    s += u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset="_s + p.strCharset + u"\">\n"_s;
  s +=
      u"<title>オッズ｜BOAT RACE オフィシャルウェブサイト</title>\n</head>\n<body>\n"
      u"<div class=\"l-header\" role=\"banner\">\n<div class=\"header\">\n<div class=\"header_inner\">\n"
      u"<h1 class=\"header_logo\"><a href=\"/\"><img src=\"logo_boatrace1.png\" alt=\"BOAT RACE\"></a></h1>\n"
      u"</div>\n</div>\n</div>\n<main class=\"l-main\">\n<div class=\"l-mainWrap is-type3\">\n"
      u"<div class=\"l-mainInner\">\n<div class=\"contentsFrame1\">\n<div class=\"heading2\">\n"
      u"<div class=\"heading2_title is-ippan \">\n<h2 "
      u"class=\"heading2_titleName\">開設記念競走</h2>\n</div>\n</div>\n"
      u"<div class=\"contentsFrame1_inner\">\n<div class=\"table1 h-mt10\">\n<table>\n<thead "
      u"class=\"is-fs13\">\n<tr>\n"
      u"<th class=\"is-fs14\" colspan=\"2\">レース</th>\n"_s;
  const QString path = QString::fromUtf16(kPaths[intPage - 1]);
  for (int r = 1; r <= 12; ++r) {
    // Swapping the last two digits of the ID names the other races of the same day and place:
    // 423240907 becomes 423240901 to 423240912. Without an ID the anchors stay, but have no href.
    const QString href = p.lngRaceID > 0 ? u" href=\"/owpc/pc/race/"_s + path +
                                               OddsQuery(p.lngRaceID - p.lngRaceID % 100 + r) + u"\""_s
                                         : QString();
    s += (r == p.intRNumber ? u"<th>"_s : u"<th class=\"is-thColor2\">"_s) + u"<a"_s + href + u">"_s +
         QString::number(r) + u"R</a></th>\n"_s;
  }
  s +=
      u"</tr>\n</thead>\n<tbody>\n<tr>\n<td class=\"is-fs14 is-thColor8 is-fBold\" colspan=\"2\">締切予定時刻</td>\n"_s;
  for (int r = 1; r <= 12; ++r) {
    // The race shown is told by intRNumber, while the links take theirs from lngRaceID, so a
    // caller who names a race sets both to match. The other races get made-up times: race 1 has
    // 10:30, race 2 11:00, race 8 17:00.
    const QString t =
        r == p.intRNumber ? p.strShimekiri : u"%1:%2"_s.arg(9 + r).arg(r % 2 == 0 ? u"00"_s : u"30"_s);
    s += u"<td class=\" \">"_s + t + u"</td>\n"_s;
  }
  s += u"</tr>\n</tbody>\n</table>\n</div>\n"_s;
  return s;
}

// The race's title block, its menu (the odds tab the one shown), the odds
// pages' tabs with the update time of live odds or the final-odds label.
QString RaceHead(const OddsPages& p, int intPage) {
  QString s =
      u"<div class=\"title16__add2020\">\n<h3 class=\"title16_titleDetail__add2020\">\n予　選\n1800m\n</h3>\n"
      u"<div class=\"title16_titleLabels__add2020\">\n</div>\n</div>\n"
      u"<div class=\"tab3 is-type1__3rdadd\">\n<ul class=\"tab3_tabs\">\n"_s;
  const QString query = p.lngRaceID > 0 ? OddsQuery(p.lngRaceID) : QString();
  // Gives the whole attribute with its leading blank, or nothing when the page names no race, so
  // it can be put straight behind the tag's name.
  const auto link = [&](const QString& path) -> QString {
    return p.lngRaceID > 0 ? u" href=\"/owpc/pc/race/"_s + path + query + u"\""_s : QString();
  };
  s += u"<li><a"_s + link(u"racelist"_s) +
       u"><span>出走表</span></a></li>\n"
       u"<li class=\"is-active\"><span><span>オッズ</span></span></li>\n<li><a"_s +
       link(u"beforeinfo"_s) + u"><span>直前情報</span></a></li>\n<li class=\"is-small\"><a"_s +
       link(u"pcexpect"_s) + u"><span>コンピューター<br>予想\n</span></a></li>\n<li><a"_s +
       link(u"myexpect"_s) + u"><span>マイ予想</span></a></li>\n<li><a"_s + link(u"raceresult"_s) +
       u"><span>結果</span></a></li>\n</ul>\n</div>\n<div class=\"tab4\">\n<ul class=\"tab4_tabs\">\n"_s;
  for (int t = 1; t <= 5; ++t) {
    const QString name = QString::fromUtf16(kTabs[t - 1]);
    if (t == intPage) {
      s += u"<li class=\"is-active\"><span>"_s + name + u"</span></li>\n"_s;
    } else {
      s += u"<li><a"_s + link(QString::fromUtf16(kPaths[t - 1])) + u">"_s + name + u"</a></li>\n"_s;
    }
  }
  s += u"</ul>\n"_s;
  // The update time and the final-odds label don't exclude each other here: a caller who wants a
  // page like the site's sets one and clears the other.
  if (!p.strUpdate.isEmpty()) {
    s += u"<div class=\"tab4_refresh\">\n<p class=\"tab4_refreshText\">オッズ更新時間"_s + p.strUpdateLead +
         p.strUpdate + u"</p>\n</div>\n"_s;
  }
  if (p.blnKakutei) s += u"<p class=\"tab4_time\">締切時オッズ</p>\n"_s;
  return s + u"</div>\n"_s;
}

QString Foot() {
  QString s =
      u"<ul "
      u"class=\"notes1\">\n<li>締切時オッズは、発売票数の集計が完了した時点でのオッズを表示しています。</"
      u"li>\n</ul>\n"
      u"</div>\n</div>\n</div>\n</div>\n</main>\n<div class=\"l-footer is-type2\" role=\"contentinfo\">\n"_s;
  for (int i = 1; i <= 12; ++i)
    s += u"<p class=\"footer_text\">案内 %1 の文章がここに入ります。</p>\n"_s.arg(i);
  return s + u"</div>\n</body>\n</html>\n"_s;
}

// A table's head: a heading per first boat, its number and its racer.
QString TableHead(int intBoats, int intNameSpan) {
  // A column group is one number cell and one name cell wide. In the three-boat tables the name
  // spans two columns, since a group there holds the second boat, the third boat and the odds.
  QString s = u"<div class=\"table1\">\n<table>\n<thead class=\"is-p15-7 is-fs14\">\n<tr>\n"_s;
  for (int a = 1; a <= intBoats; ++a) {
    s +=
        u"<th class=\"is-boatColor%1\">%1</th>\n<th class=\"is-boatColor%1 is-borderLeftNone\"%2>選手%1</th>\n"_s
            .arg(a)
            .arg(intNameSpan > 1 ? u" colspan=\"%1\""_s.arg(intNameSpan) : QString());
  }
  return s + u"</tr>\n</thead>\n<tbody class=\"is-p3-0\">\n"_s;
}

QString Title(const QString& label) {
  return u"<div class=\"title7\">\n<h3 class=\"title7_title\">\n<span class=\"title7_mainLabel\">"_s + label +
         u"</span>\n</h3>\n</div>\n"_s;
}

}  // namespace

OddsPages::OddsPages() {
  // The texts go in by the order of Combinations, the order in which Page looks them up again.
  for (int k = 1; k <= 7; ++k) {
    for (int c : Combinations(k)) texts[static_cast<size_t>(k - 1)] << DefaultText(k, c);
  }
}

QString OddsPages::DefaultText(int intRensho, int intKumiban) {
  const double odds = intKumiban / 10.0;
  // Kinds 3 and 7 are ranges from the odds to their double: 12 gives "1.2-2.4". The others are one
  // number, 123 giving "12.3", so a default text tells which combination it belongs to.
  if (intRensho == 3 || intRensho == 7) return u"%1-%2"_s.arg(odds, 0, 'f', 1).arg(odds * 2, 0, 'f', 1);
  return QString::number(odds, 'f', 1);
}

// intPage must be 1 to 5: it indexes the paths and titles before the switch looks at it.
QString OddsPages::Page(int intPage) const {
  const auto text = [this](int kind, int kumiban) {
    const QList<int> all = Combinations(kind);
    // When a test has shortened the list, value() gives an empty text for the places beyond its
    // end, and the cell is written empty.
    return texts[static_cast<size_t>(kind - 1)].value(static_cast<int>(all.indexOf(kumiban)));
  };
  // The cell of a combination, or nothing for the one left out.
  const auto cell = [&](int kind, int kumiban) {
    // The last combination (654 for kind 4) stands in the last odds cell of its table. Its odds
    // cell alone goes; the boat's cell before it stays, so the row is one cell short.
    if (kind == intMissingKind && kumiban == Combinations(kind).back()) return QString();
    return Odds(text(kind, kumiban));
  };
  const auto extra = [this](int kind, int row) {
    return kind == intExtraKind && row == intExtraRow ? Odds(u"9.9"_s) : QString();
  };
  QString s;
  // The row just written (from `at`) once more, when asked.
  // Or left out.
  const auto repeat = [this, &s](int kind, int row, qsizetype at) {
    // `at` must be taken before the row's opening tag, so that the tail from there is exactly one
    // row. The copy comes before the cut: a row named for both is gone altogether.
    if (kind == intRepeatKind && row == intRepeatRow) s += s.mid(at);
    if (kind == intOmitKind && row == intOmitRow) s.truncate(at);
  };

  s = Head(*this, intPage) + RaceHead(*this, intPage);
  // A page without odds shows the title of its first kind, then the word
  // in place of its tables.
  static const char16_t* kFirstTitles[] = {u"3連単オッズ", u"3連複オッズ", u"2連単オッズ", u"拡連複オッズ",
                                           u"単勝オッズ"};
  if (blnNoData || blnCancelled) {
    s += Title(QString::fromUtf16(kFirstTitles[intPage - 1]));
    // A cancelled race wins when both flags are set.
    s += u"<div class=\"title12\">\n<h3 class=\"title12_title is-type1\">"_s +
         (blnCancelled ? u"※ 該当レースは中止になりました。"_s : u"※ データはありません。"_s) +
         u"\n</h3>\n</div>\n"_s;
    return s + Foot();
  }

  switch (intPage) {
    case 1: {
      s += Title(u"3連単オッズ"_s) + TableHead(6, 2);
      for (int r = 1; r <= 20; ++r) {
        const qsizetype at = s.size();
        s += u"<tr>\n"_s;
        for (int a = 1; a <= 6; ++a) {
          // Four rows share a second boat and run through the third boats left over. Row 6 in
          // column 1: (6 + 3) / 4 = 2 gives second boat 3, and 5 % 4 + 1 = 2 gives third boat 4,
          // so the cell is 1-3-4.
          const int j = NthOther((r + 3) / 4, {a});
          const int k = NthOther((r - 1) % 4 + 1, {a, j});
          // The second boat is written in the first row of its group and spans all four, so the
          // other rows have one cell less per column.
          if ((r - 1) % 4 == 0) s += Boat(j, u" rowspan=\"4\""_s);
          s += Boat(k, QString(), j) + cell(4, a * 100 + j * 10 + k) + u"\n"_s;
        }
        s += extra(4, r) + u"</tr>\n"_s;
        repeat(4, r, at);
      }
      s += u"</tbody>\n</table>\n</div>\n"_s;
      break;
    }
    case 2: {
      // A column group per first boat 1..4; the rows over the second boat,
      // then the third. The second boat's cell spans the rows of its group,
      // and so do the disabled places of the first boats not below it.
      s += Title(u"3連複オッズ"_s) + TableHead(4, 2);
      int r = 0;
      for (int j = 2; j <= 5; ++j) {
        // The second boat j is followed by the third boats j + 1 to 6, which makes 6 - j rows:
        // four for 2, one for 5, ten in all. `r` counts them through the groups for the extra,
        // repeated and omitted rows.
        const QString span = u" rowspan=\"%1\""_s.arg(6 - j);
        for (int k = j + 1; k <= 6; ++k) {
          ++r;
          const bool first = k == j + 1;
          const qsizetype at = s.size();
          s += u"<tr>\n"_s;
          for (int i = 1; i <= 4; ++i) {
            // A first boat must be below the second: in the row of 3 and 4 columns 1 and 2 hold
            // 134 and 234, and columns 3 and 4 are disabled.
            if (i < j) {
              if (first) s += Boat(j, span);
              s += Boat(k, QString(), j) + cell(5, i * 100 + j * 10 + k) + u"\n"_s;
            } else {
              // A disabled place has as many cells as a filled one, the spanning one included, or
              // the columns after it would shift.
              if (first) s += Disabled(span);
              s += Disabled() + Disabled() + u"\n"_s;
            }
          }
          s += extra(5, r) + u"</tr>\n"_s;
          repeat(5, r, at);
        }
      }
      s += u"</tbody>\n</table>\n</div>\n"_s;
      break;
    }
    case 3:
    case 4: {
      // Page 3 holds two tables, kind 1 and then kind 2; page 4 shares the second table's code for
      // kind 3.
      if (intPage == 3) {
        s += Title(u"2連単オッズ"_s) + TableHead(6, 1);
        for (int r = 1; r <= 5; ++r) {
          const qsizetype at = s.size();
          s += u"<tr>\n"_s;
          for (int a = 1; a <= 6; ++a) {
            // The row's boat depends on the column, whose own boat is skipped: row 2 holds 3 in
            // columns 1 and 2, but 2 in column 3.
            const int b = NthOther(r, {a});
            s += Boat(b) + cell(1, a * 10 + b) + u"\n"_s;
          }
          s += extra(1, r) + u"</tr>\n"_s;
          repeat(1, r, at);
        }
        s += u"</tbody>\n</table>\n</div>\n"_s;
      }
      const int kind = intPage == 3 ? 2 : 3;
      s += Title(intPage == 3 ? u"2連複オッズ"_s : u"拡連複オッズ"_s) + TableHead(6, 1);
      for (int r = 1; r <= 5; ++r) {
        const int j = r + 1;
        const qsizetype at = s.size();
        s += u"<tr>\n"_s;
        // The table is a triangle: row 3 has second boat 4, so columns 1 to 3 hold 14, 24 and 34
        // and the other three are disabled. The five rows make 15 combinations.
        for (int i = 1; i < j; ++i) s += Boat(j) + cell(kind, i * 10 + j) + u"\n"_s;
        for (int i = j; i <= 6; ++i) s += Disabled() + Disabled() + u"\n"_s;
        s += extra(kind, r) + u"</tr>\n"_s;
        repeat(kind, r, at);
      }
      s += u"</tbody>\n</table>\n</div>\n"_s;
      break;
    }
    case 5: {
      // A combination of these kinds is the boat itself, so the boat also serves as the row number
      // for the misshapen rows.
      for (int kind : {6, 7}) {
        s += Title(kind == 6 ? u"単勝オッズ"_s : u"複勝オッズ"_s);
        s += u"<div class=\"table1\">\n<table class=\"is-w243\">\n<thead class=\"is-fs14\">\n<tr>\n"
             u"<th class=\"is-thColor1\">艇番</th>\n<th>選手名</th>\n<th>"_s +
             (kind == 6 ? u"単勝オッズ"_s : u"複勝オッズ"_s) +
             u"</th>\n</tr>\n</thead>\n<tbody class=\"is-p3-0\">\n"_s;
        for (int b = 1; b <= 6; ++b) {
          const qsizetype at = s.size();
          s +=
              u"<tr>\n"_s + Boat(b) +
              u"<td class=\"is-fs18 is-fBold\"><a href=\"/owpc/pc/data/racersearch/profile?toban=%1\">選手 %2</a></td>\n"_s
                  .arg(4000 + b)
                  .arg(b) +
              cell(kind, b) + extra(kind, b) + u"\n</tr>\n"_s;
          repeat(kind, b, at);
        }
        s += u"</tbody>\n</table>\n</div>\n"_s;
      }
      break;
    }
    default: break;
  }
  return s + Foot();
}

}  // namespace testsupport
