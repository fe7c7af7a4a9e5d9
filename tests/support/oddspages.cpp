#include "oddspages.h"

#include <QDate>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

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

QString Boat(int b, const QString& extra = QString()) {
  return u"<td class=\"is-boatColor%1 is-fs14\"%2>%1</td>"_s.arg(b).arg(extra);
}

QString Odds(const QString& text) { return u"<td class=\"oddsPoint\">"_s + text + u"</td>"_s; }

QString Head(const OddsPages& p, const QString& title) {
  QString s = u"<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n"_s;
  if (!p.strCharset.isEmpty()) s += u"<meta charset=\""_s + p.strCharset + u"\">\n"_s;
  s += u"<title>"_s + title + u"｜ボートレース</title>\n"_s
       u"<link rel=\"stylesheet\" href=\"/static_extra/pc/css/common.css\">\n</head>\n<body>\n"_s
       u"<header class=\"header\"><div class=\"header_inner\"><ul class=\"gnav\">"_s;
  for (int i = 1; i <= 8; ++i) s += u"<li class=\"gnav_item\"><a href=\"/owpc/pc/menu%1\">menu %1</a></li>"_s.arg(i);
  s += u"</ul></div></header>\n<main class=\"main\">\n"_s;
  return s;
}

QString Foot() {
  QString s = u"<ul class=\"note\"><li>締切時オッズは、発売票数の集計が完了した時点でのオッズを表示しています。</li></ul>\n"_s
              u"</main>\n<footer class=\"footer\">"_s;
  for (int i = 1; i <= 12; ++i) s += u"<p class=\"footer_text\">案内 %1 の文章がここに入ります。</p>\n"_s.arg(i);
  return s + u"</footer>\n</body>\n</html>\n"_s;
}

// The ３連単 / ２連単 table head: one heading per first boat.
QString TableHead(int cellsPerBoat) {
  QString s = u"<table class=\"is-w495\">\n<thead>\n<tr>"_s;
  for (int a = 1; a <= 6; ++a) {
    s += u"<th class=\"is-boatColor%1\" colspan=\"%2\">%1</th><th class=\"is-fs11\">選手%1</th>"_s.arg(a).arg(
        cellsPerBoat);
  }
  return s + u"</tr>\n</thead>\n<tbody class=\"is-p3-0\">\n"_s;
}

QString Title(const QString& label) {
  return u"<div class=\"title7\"><h3 class=\"title7_title\"><span class=\"title7_mainLabel\">"_s + label +
         u"</span></h3></div>\n"_s;
}

}  // namespace

OddsPages::OddsPages() {
  for (int k = 1; k <= 7; ++k) {
    for (int c : Combinations(k)) texts[static_cast<size_t>(k - 1)] << DefaultText(k, c);
  }
}

QString OddsPages::DefaultText(int intRensho, int intKumiban) {
  const double odds = intKumiban / 10.0;
  if (intRensho == 3 || intRensho == 7) return u"%1-%2"_s.arg(odds, 0, 'f', 1).arg(odds * 2, 0, 'f', 1);
  return QString::number(odds, 'f', 1);
}

QString OddsPages::Page(int intPage) const {
  const auto text = [this](int kind, int kumiban) {
    const QList<int> all = Combinations(kind);
    return texts[static_cast<size_t>(kind - 1)].value(static_cast<int>(all.indexOf(kumiban)));
  };
  // The cell of a combination, or nothing for the one left out.
  const auto cell = [&](int kind, int kumiban) {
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
    if (kind == intRepeatKind && row == intRepeatRow) s += s.mid(at);
    if (kind == intOmitKind && row == intOmitRow) s.truncate(at);
  };

  static const char16_t* kTitles[] = {u"3連単", u"3連複", u"2連単・2連複", u"拡連複", u"単勝・複勝"};
  s = Head(*this, QString::fromUtf16(kTitles[intPage - 1]) + u"オッズ"_s);
  s += u"<div class=\"tab3\"><ul class=\"tab3_tabs\">"_s;
  static const char16_t* kPaths[] = {u"odds3t", u"odds3f", u"odds2tf", u"oddsk", u"oddstf"};
  for (int t = 0; t < 5; ++t) {
    QString href;
    if (lngRaceID > 0) {
      const QDate day = QDate(1899, 12, 30).addDays(lngRaceID / 10000);
      href = u" href=\"/owpc/pc/race/%1?rno=%2&amp;jcd=%3&amp;hd=%4\""_s.arg(QString::fromUtf16(kPaths[t]))
                 .arg(lngRaceID % 100)
                 .arg(lngRaceID / 100 % 100, 2, 10, QChar(u'0'))
                 .arg(day.toString(u"yyyyMMdd"_s));
    }
    s += u"<li><a class=\"tab3_tab\""_s + href + u">"_s + QString::fromUtf16(kTitles[t]) + u"</a></li>"_s;
  }
  s += u"</ul>\n"_s;
  if (blnKakutei) s += u"\t\t\t\t\t\t\t\t\t<p class=\"tab4_time\">締切時オッズ</p>\n"_s;
  s += u"</div>\n"_s;

  switch (intPage) {
    case 1: {
      // The deadlines of the day's races.
      s += u"<div class=\"table1 h-mt10\">\n<table class=\"is-w495 is-fs13\">\n<tbody>\n<tr><th class=\"is-thColor1\">レース</th>"_s;
      for (int r = 1; r <= 12; ++r) {
        s += r == intRNumber ? u"<th>%1R</th>"_s.arg(r) : u"<th class=\"is-thColor6\">%1R</th>"_s.arg(r);
      }
      s += u"</tr>\n<tr><td class=\"is-fBold\">締切予定時刻</td>"_s;
      for (int r = 1; r <= 12; ++r) {
        const QString t = r == intRNumber ? strShimekiri : u"%1:%2"_s.arg(9 + r).arg(r % 2 == 0 ? u"00"_s : u"30"_s);
        s += u"<td>"_s + t + u"</td>"_s;
      }
      s += u"</tr>\n</tbody>\n</table>\n</div>\n"_s;
      if (!strUpdate.isEmpty()) {
        s += u"<p class=\"tab4_refreshText\">オッズ更新時間"_s + strUpdateLead + strUpdate + u"</p>\n"_s;
      }
      if (blnNoData) {
        s += u"<div class=\"l-main\"><p class=\"is-fs18\">※ データはありません。</p></div>\n"_s;
        break;
      }
      s += Title(u"3連単オッズ"_s) + TableHead(2);
      for (int r = 1; r <= 20; ++r) {
        const qsizetype at = s.size();
        s += u"<tr>"_s;
        for (int a = 1; a <= 6; ++a) {
          const int j = NthOther((r + 3) / 4, {a});
          const int k = NthOther((r - 1) % 4 + 1, {a, j});
          if ((r - 1) % 4 == 0) s += Boat(j, u" rowspan=\"4\""_s);
          s += Boat(k) + cell(4, a * 100 + j * 10 + k);
        }
        s += extra(4, r) + u"</tr>\n"_s;
        repeat(4, r, at);
      }
      s += u"</tbody>\n</table>\n"_s;
      break;
    }
    case 2: {
      // A column group per first boat 1..4; the rows over the second boat,
      // then the third. The second boat's cell spans the rows of its group,
      // and so do the disabled places of the first boats not below it.
      s += Title(u"3連複オッズ"_s) + u"<table class=\"is-w495\">\n<thead>\n<tr>"_s;
      for (int a = 1; a <= 4; ++a) {
        s += u"<th class=\"is-boatColor%1\" colspan=\"2\">%1</th><th class=\"is-fs11\">選手%1</th>"_s.arg(a);
      }
      s += u"</tr>\n</thead>\n<tbody class=\"is-p3-0\">\n"_s;
      int r = 0;
      for (int j = 2; j <= 5; ++j) {
        const QString span = u" rowspan=\"%1\""_s.arg(6 - j);
        for (int k = j + 1; k <= 6; ++k) {
          ++r;
          const bool first = k == j + 1;
          const qsizetype at = s.size();
          s += u"<tr>"_s;
          for (int i = 1; i <= 4; ++i) {
            if (i < j) {
              if (first) s += Boat(j, span);
              s += Boat(k) + cell(5, i * 100 + j * 10 + k);
            } else {
              if (first) s += u"<td class=\"is-disabled\""_s + span + u"></td>"_s;
              s += u"<td class=\"is-disabled\"></td><td class=\"is-disabled\"></td>"_s;
            }
          }
          s += extra(5, r) + u"</tr>\n"_s;
          repeat(5, r, at);
        }
      }
      s += u"</tbody>\n</table>\n"_s;
      break;
    }
    case 3:
    case 4: {
      if (intPage == 3) {
        s += Title(u"2連単オッズ"_s) + TableHead(1);
        for (int r = 1; r <= 5; ++r) {
          const qsizetype at = s.size();
          s += u"<tr>"_s;
          for (int a = 1; a <= 6; ++a) {
            const int b = NthOther(r, {a});
            s += Boat(b) + cell(1, a * 10 + b);
          }
          s += extra(1, r) + u"</tr>\n"_s;
          repeat(1, r, at);
        }
        s += u"</tbody>\n</table>\n"_s;
      }
      const int kind = intPage == 3 ? 2 : 3;
      s += Title(intPage == 3 ? u"2連複オッズ"_s : u"拡連複オッズ"_s) + TableHead(1);
      for (int r = 1; r <= 5; ++r) {
        const int j = r + 1;
        const qsizetype at = s.size();
        s += u"<tr>"_s;
        for (int i = 1; i < j; ++i) s += Boat(j) + cell(kind, i * 10 + j);
        s += u"<td class=\"is-disabled\"></td>"_s.repeated(6 - r) + extra(kind, r) + u"</tr>\n"_s;
        repeat(kind, r, at);
      }
      s += u"</tbody>\n</table>\n"_s;
      break;
    }
    case 5: {
      for (int kind : {6, 7}) {
        s += Title(kind == 6 ? u"単勝オッズ"_s : u"複勝オッズ"_s);
        s += u"<table class=\"is-w243\">\n<thead>\n<tr><th class=\"is-thColor1\">艇番</th><th>選手名</th><th>"_s +
             (kind == 6 ? u"単勝オッズ"_s : u"複勝オッズ"_s) + u"</th></tr>\n</thead>\n<tbody>\n"_s;
        for (int b = 1; b <= 6; ++b) {
          const qsizetype at = s.size();
          s +=
              u"<tr>"_s + Boat(b) +
              u"<td class=\"is-fs18 is-fBold\"><a href=\"/owpc/pc/data/racersearch/profile?toban=%1\">選手 %2</a></td>"_s
                  .arg(4000 + b)
                  .arg(b) +
              cell(kind, b) + extra(kind, b) + u"</tr>\n"_s;
          repeat(kind, b, at);
        }
        s += u"</tbody>\n</table>\n"_s;
      }
      break;
    }
    default: break;
  }
  return s + Foot();
}

}  // namespace testsupport
