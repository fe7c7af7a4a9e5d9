/*
 * Writes a race's pages from before and after the race as HTML text, and reads back which race a
 * request asks for. Both page types build their own tables and hand them to the shared frame,
 * which puts the head, the meeting's days, the day's races and the menu round them. Their
 * constructors fill in six boats with plausible values, so a test sets just the fields it is
 * about. A race ID packs day, place and race into decimal digits; the links take it apart and
 * RaceAsked puts it together again.
 */
#include "preracepages.h"

#include <QDate>
#include <QUrlQuery>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

// The ID's digits above the last four count days from 1899-12-30: 423240907 / 10000 = 42324 is
// 2015-11-16.
QDate DayOf(qint32 lngRaceID) { return QDate(1899, 12, 30).addDays(lngRaceID / 10000); }

// The query of race `lngRaceID`'s page, with the site's "&amp;".
QString Query(qint32 lngRaceID, int intRace) {
  // Day and place come from the ID, the race from intRace; the ID's own last two digits don't
  // matter, so one ID serves the links to all races of its day.
  return u"?rno=%1&amp;jcd=%2&amp;hd=%3"_s.arg(intRace)
      .arg(lngRaceID / 100 % 100, 2, 10, QChar(u'0'))
      .arg(DayOf(lngRaceID).toString(u"yyyyMMdd"_s));
}

}  // namespace

// The title, the news, the label and the content go in as they stand, without escaping, so they
// may hold markup and a literal "&" or "<" must come already escaped. strPath is the page's own
// path and picks the menu item shown as active.
QString RacePageFrame::Frame(const QString& strPath, const QString& strTitle,
                             const QString& strContent) const {
  // Race 0 means the page names no race: the days and the race table are left out and the menu
  // items lose their links. The breadcrumb link is written all the same, for an ID of 0 with
  // jcd=00 and hd=18991230.
  const int race = lngRaceID > 0 ? lngRaceID % 100 : 0;
  const QString jcd = u"%1"_s.arg(lngRaceID / 100 % 100, 2, 10, QChar(u'0'));
  const QString hd = DayOf(lngRaceID).toString(u"yyyyMMdd"_s);
  // The head as the site writes it, its scripts and navigation trimmed.
  QString s =
      u"<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head id=\"TRACP070A_1\">"
      u"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\n"
      u"<meta http-equiv=\"Pragma\" content=\"no-cache\">\n<title>"_s +
      strTitle + u"｜BOAT RACE オフィシャルウェブサイト</title>\n</head>\n<body>\n"_s;
  s += u"<div class=\"l-header\" role=\"banner\">\n<div class=\"header\">\n<div class=\"header_inner\">\n"
       u"<h1 class=\"header_logo\"><a href=\"/\"><img src=\"logo_boatrace1.png\" width=\"181\" height=\"32\" "
       u"alt=\"BOAT RACE\"></a></h1>\n"_s;
  if (!strNews.isEmpty())
    s += u"<p class=\"header_news\"><a href=\"/owpc/pc/site/news/\">"_s + strNews + u"</a></p>\n"_s;
  s += u"</div>\n</div>\n<ul class=\"breadcrumbs is-type1\">\n<li><a href=\"/\"><i>HOME</i></a></li>\n"
       u"<li><a href=\"/owpc/pc/race/index?jcd="_s +
       jcd + u"&amp;hd="_s + hd + u"\"><i>本日のレース</i></a></li>\n<li><span>"_s + strTitle +
       u"</span></li>\n</ul>\n</div>\n"_s;
  s += u"<main class=\"l-main\">\n<div class=\"l-mainWrap is-type3\">\n<div class=\"l-mainInner\">\n"
       u"<div class=\"contentsFrame1\">\n<div class=\"heading2\">\n<div class=\"heading2_head\">\n"
       u"<div class=\"heading2_area\">\n<img src=\"text_place2_04.png\" width=\"129\" height=\"45\" "
       u"alt=\"平和島\">\n"
       u"</div>\n<div class=\"heading2_title is-ippan \">\n<h2 "
       u"class=\"heading2_titleName\">開設記念競走</h2>\n"
       u"</div>\n</div>\n</div>\n<div class=\"contentsFrame1_inner\">\n"_s;
  if (race > 0) {
    // The meeting's other days, then the day's races.
    s += u"<div class=\"tab2 is-type1__3rdadd\">\n<ul class=\"tab2_tabs\">\n"_s;
    // The day shown is the third of the meeting, and the two before it are links: d = -2 gives day
    // 1, d = 0 day 3.
    for (int d = -2; d <= 0; ++d) {
      // Adding a multiple of 10000 moves the day and leaves place and race: two days before
      // 423240907 is 423220907, 2015-11-14.
      const qint32 day = lngRaceID + d * 10000;
      const QString name =
          DayOf(day).toString(u"M月d日"_s) + u"<span>"_s + QString::number(d + 3) + u"日目</span>"_s;
      // An earlier day links to its race 12, whatever race is shown. Both branches are made a
      // QString so that the conditional has one type even where Qt builds joined strings lazily.
      s += d == 0 ? QString(u"<li class=\"is-active2\"><span class=\"tab2_inner\">"_s + name +
                            u"</span></li>\n"_s)
                  : QString(u"<li><a class=\"tab2_inner\" href=\"/owpc/pc/race/"_s + strPath +
                            Query(day, 12) + u"\">"_s + name + u"</a></li>\n"_s);
    }
    s += u"</ul>\n</div>\n<div class=\"table1 h-mt10\">\n<table>\n<thead class=\"is-fs13\">\n<tr>\n"
         u"<th class=\"is-fs14\" colspan=\"2\">レース</th>\n"_s;
    for (int r = 1; r <= 12; ++r) {
      // The race shown is the one heading without a class, which is how a reader can tell it from
      // the other eleven.
      s += (r == race ? u"<th>"_s : u"<th class=\"is-thColor2\">"_s) + u"<a href=\"/owpc/pc/race/"_s +
           strPath + Query(lngRaceID, r) + u"\">"_s + QString::number(r) + u"R</a></th>\n"_s;
    }
    s +=
        u"</tr>\n</thead>\n<tbody>\n<tr>\n<td class=\"is-fs14 is-thColor8 is-fBold\" colspan=\"2\">締切予定時刻</td>\n"_s;
    for (int r = 1; r <= 12; ++r) {
      // strDayRaces goes into the cell of the race after the one shown: race 8 for race 7, and
      // race 1 for race 12, where the remainder wraps to 0. The race shown thus keeps an ordinary
      // time. The other cells follow a fixed pattern: 10:30 for race 1, 11:00 for race 2.
      const QString cell = r == (race % 12) + 1 && !strDayRaces.isEmpty()
                               ? strDayRaces
                               : u"%1:%2"_s.arg(9 + r).arg(r % 2 == 0 ? u"00"_s : u"30"_s);
      s += u"<td class=\" \">"_s + cell + u"</td>\n"_s;
    }
    s += u"</tr>\n</tbody>\n</table>\n</div>\n"_s;
  }
  s += u"<div class=\"title16__add2020\">\n<h3 "
       u"class=\"title16_titleDetail__add2020\">\n予選　　　\n1800m\n</h3>\n"
       u"<div class=\"title16_titleLabels__add2020\">\n"_s;
  if (!strLabel.isEmpty()) s += u"<span class=\"label2 is-type1\">"_s + strLabel + u"</span>\n"_s;
  s += u"</div>\n</div>\n<div class=\"tab3 is-type1__3rdadd\">\n<ul class=\"tab3_tabs\">\n"_s;
  static const char16_t* kMenu[][2] = {{u"racelist", u"出走表"},     {u"odds3t", u"オッズ"},
                                       {u"beforeinfo", u"直前情報"}, {u"pcexpect", u"コンピューター<br>予想"},
                                       {u"myexpect", u"マイ予想"},   {u"raceresult", u"結果"}};
  // The first column is the path that strPath is compared with, the second the item's name, which
  // may hold markup. A page whose path isn't in the list gets no active item.
  for (const auto& [path, name] : kMenu) {
    const QString p = QString::fromUtf16(path), n = QString::fromUtf16(name);
    const QString item = p == u"pcexpect"_s ? u"<li class=\"is-small\">"_s : u"<li>"_s;
    if (p == strPath) {
      s += u"<li class=\"is-active\"><span><span>"_s + n + u"</span></span></li>\n"_s;
    } else {
      // Every link of the menu leads to the same race as the page itself.
      const QString href =
          race > 0 ? u" href=\"/owpc/pc/race/"_s + p + Query(lngRaceID, race) + u"\""_s : QString();
      s += item + u"<a"_s + href + u"><span>"_s + n + u"</span></a></li>\n"_s;
    }
  }
  // This link names the meeting's place and day but no race.
  if (blnPointRank)
    s += u"<li><a href=\"/owpc/pc/race/pointrank?jcd="_s + jcd + u"&amp;hd="_s + hd +
         u"\"><span>得点率一覧</span></a></li>\n"_s;
  s += u"</ul>\n</div>\n"_s + strContent;
  s += u"\n</div>\n</div>\n</div>\n</div>\n</main>\n<div class=\"l-footer is-type2\" role=\"contentinfo\">\n"
       u"<div class=\"footerNav1\">\n<div class=\"footerNav1_inner\">\n<ul class=\"footerNav1_navs\">\n"
       u"<li><a href=\"/owpc/pc/race/index\">本日のレース一覧</a></li>\n"
       u"<li><a href=\"/owpc/pc/race/pay\">本日の払戻金一覧</a></li>\n</ul>\n</div>\n</div>\n"
       u"<p class=\"footer_text\">勝舟投票券は20歳になってから。</p>\n</div>\n</body>\n</html>\n"_s;
  return s;
}

// The race ID that a request's query names, the inverse of Query: rno=7, jcd=09 and hd=20151116
// give 42324 * 10000 + 9 * 100 + 7 = 423240907. The parameters may come in any order.
qint32 RaceAsked(const HttpRequestRecord& request) {
  // Everything behind the first "?" is the query; a target without one gives an empty query and so
  // ends in the 0 below.
  const QUrlQuery query(QString::fromLatin1(request.target).section(u'?', 1));
  const QDate day = QDate::fromString(query.queryItemValue(u"hd"_s), u"yyyyMMdd"_s);
  const int jcd = query.queryItemValue(u"jcd"_s).toInt(), rno = query.queryItemValue(u"rno"_s).toInt();
  // A missing parameter or one that is no number reads as 0, and a date not in the form yyyyMMdd
  // is invalid, so each of them gives 0, which is no race.
  if (!day.isValid() || jcd < 1 || rno < 1) return 0;
  return static_cast<qint32>(QDate(1899, 12, 30).daysTo(day)) * 10000 + jcd * 100 + rno;
}

// Six boats with exhibition times 6.81 to 6.86, each starting from the course of its own number
// with a timing of .10.
BeforeInfoPage::BeforeInfoPage() {
  for (int b = 0; b < 6; ++b) {
    boats[b].strTenji = u"6.8"_s + QString::number(b + 1);
    starts.push_back({QString::number(b + 1), u".10"_s});
  }
}

namespace {

// The weather's picture by its name, as the site numbers them.
int WeatherPicture(const QString& name) {
  // The place in this list is the picture's number less one, so the order matters: 晴 is 1, 霧 is 6.
  static const char16_t* kNames[] = {u"晴", u"曇り", u"雨", u"雪", u"台風", u"霧"};
  for (int i = 0; i < 6; ++i)
    if (name == QString::fromUtf16(kNames[i])) return i + 1;
  // A name not in the list gets the picture of 曇り; the page still writes the name itself as the
  // label.
  return 2;
}

}  // namespace

// Writes two units side by side in one grid: the boats' table with its legend, then the start
// exhibition with the weather below it. The notice and the padding come before the grid,
// unescaped. The grid and its second unit stay open until after the weather, so their closing tags
// are written whether there is weather or not.
QString BeforeInfoPage::Page() const {
  // The boats' table (class "is-w748"): a block (TBODY) of four rows per
  // boat, then the legend of the parts' labels.
  QString s = strNotice + strPad;
  s += u"<div class=\"grid is-type3 h-clear\">\n<div class=\"grid_unit\">\n<div class=\"table1\">\n"
       u"<table class=\"is-w748\">\n<thead class=\"is-fs14\">\n<tr>\n<th rowspan=\"2\">枠</th>\n"
       u"<th rowspan=\"2\">写真</th>\n<th rowspan=\"2\">ボートレーサー</th>\n<th>体重</th>\n"
       u"<th rowspan=\"2\">展示<br>タイム</th>\n<th rowspan=\"2\">チルト</th>\n<th "
       u"rowspan=\"2\">プロペラ</th>\n"
       u"<th rowspan=\"2\">部品交換</th>\n<th colspan=\"2\" rowspan=\"2\">前走成績</th>\n</tr>\n<tr>\n"
       u"<th>調整重量</th>\n</tr>\n</thead>\n"_s;
  for (int b = 0; b < 6; ++b) {
    const Boat& x = boats[b];
    // The racers' numbers are made up from the boat: boat 1 is 4001, boat 6 is 4006. The profile
    // links and the photo's name use the same number.
    const QString n = QString::number(b + 1), toban = QString::number(4001 + b);
    // A missing boat keeps its block and all its cells; the class on the block is what marks it.
    s += u"<tbody class=\"is-fs12 "_s + (x.blnMiss ? u"is-miss"_s : QString()) + u"\">\n<tr>\n"_s;
    s += u"<td class=\"is-boatColor"_s + n + u" is-fs14\" rowspan=\"4\">"_s + n + u"</td>\n"_s;
    s += u"<td rowspan=\"4\"><a href=\"/owpc/pc/data/racersearch/profile?toban="_s + toban +
         u"\"><img src=\""_s + toban + u".jpg\" width=\"67\" height=\"95\" alt=\"\"></a></td>\n"_s;
    s +=
        u"<td class=\"is-fs18 is-fBold\" rowspan=\"4\"><a href=\"/owpc/pc/data/racersearch/profile?toban="_s +
        toban + u"\">選手　　"_s + n + u"</a></td>\n"_s;
    // The weight spans two of the block's four rows, so that the adjustment, the first cell
    // written in the third row, falls into the same column below it, as the two headings stand one
    // above the other. The other cells of this line span all four rows.
    s += u"<td rowspan=\"2\">"_s + x.strWeight + u"</td>\n<td rowspan=\"4\">"_s + x.strTenji +
         u"</td>\n<td rowspan=\"4\">"_s + x.strTilt + u"</td>\n<td rowspan=\"4\">"_s + x.strPropeller +
         u"</td>\n<td class=\"is-p5-5\" rowspan=\"4\">\n<ul class=\"labelGroup1\">\n"_s;
    // One label per part; a boat without parts keeps an empty list in its cell. The legend below
    // the table uses the same label class, so a reader must tell the two apart by where they
    // stand.
    for (const QString& p : x.parts) s += u"<li><span class=\"label4 is-type1\">"_s + p + u"</span></li>\n"_s;
    // 前走成績 without an earlier race, and the adjustment in the third row.
    s += u"</ul>\n</td>\n<td>R</td>\n<td>&nbsp;</td>\n</tr>\n<tr>\n<td>進入</td>\n<td>&nbsp;</td>\n</"
         u"tr>\n<tr>\n"
         u"<td rowspan=\"2\">"_s +
         x.strAdjust +
         u"</td>\n<td>ST</td>\n<td>&nbsp;</td>\n</tr>\n<tr>\n<td>着順</td>\n"
         u"<td class=\"is-fBold\"><a href=\"/owpc/pc/race/raceresult\"></a></td>\n</tr>\n</tbody>\n"_s;
  }
  s +=
      u"</table>\n</div>\n<div class=\"title8\">\n<h3 class=\"title8_title\">\n"
      u"<span class=\"title8_mainLabel\">部品交換凡例</span>\n</h3>\n</div>\n<ul class=\"labelGroup2\">\n"
      u"<li><span class=\"label4 is-type1\">ピストン</span>ピストン</li>\n"
      u"<li><span class=\"label4 is-type1\">リング</span>ピストンリング</li>\n"
      u"<li><span class=\"label4 is-type1\">電気</span>電気一式</li>\n"
      u"<li><span class=\"label4 is-type1\">キャブ</span>キャブレター</li>\n"
      u"<li><span class=\"label4 is-type1\">シリンダ</span>シリンダ</li>\n"
      u"<li><span class=\"label4 is-type1\">シャフト</span>クランクシャフト</li>\n"
      u"<li><span class=\"label4 is-type1\">ギヤ</span>ギヤケース</li>\n"
      u"<li><span class=\"label4 is-type1\">キャリボ</span>キャリアボデー</li>\n</ul>\n"
      u"<ul class=\"notes1\">\n<li>プロペラの変更時はプロペラ項目に新と表示されます。</li>\n</ul>\n</div>\n"_s;
  // The start exhibition: six rows, a row per course in course order.
  s += u"<div class=\"grid_unit\">\n<div class=\"table1\">\n<table class=\"is-w238\">\n<thead>\n<tr>\n"
       u"<th colspan=\"3\">スタート展示</th>\n</tr>\n<tr "
       u"class=\"is-thColor1\">\n<th>コース</th>\n<th>並び</th>\n"
       u"<th>ST</th>\n</tr>\n</thead>\n<tbody class=\"is-p10-0\">\n"_s;
  // At least six rows are written: with five starts the sixth row is an empty cell. More than six
  // starts are all written.
  for (size_t k = 0; k < std::max<size_t>(starts.size(), 6); ++k) {
    s += u"<tr>\n<td colspan=\"3\">\n"_s;
    // The index is checked first, as k may run past the end of the starts. A start with an empty
    // number leaves its row empty, which keeps the later boats in their courses.
    if (k < starts.size() && !starts[k].strNumber.isEmpty()) {
      const Start& st = starts[k];
      // A timing that begins with F or L, such as "F.01", is drawn bold and in a colour of its
      // own; the text itself is not changed.
      const bool flagged = st.strTiming.startsWith(u'F') || st.strTiming.startsWith(u'L');
      s += u"<div class=\"table1_boatImage1\">\n<span class=\"table1_boatImage1Number is-type"_s +
           st.strNumber + u"\">"_s + st.strNumber +
           u"</span>\n<span class=\"table1_boatImage1Line\"><span class=\"table1_boatImage1Boat\" "
           u"style=\"left: 60%;\">"
           u"<img src=\"img_boat2_"_s +
           st.strNumber + u".png\" width=\"54\" height=\"27\" alt=\"\"></span></span>\n"_s +
           u"<span class=\"table1_boatImage1Time"_s + (flagged ? u" is-fBold is-fColor1"_s : QString()) +
           u"\">"_s + st.strTiming + u"</span>\n</div>\n"_s;
    }
    s += u"</td>\n</tr>\n"_s;
  }
  s += u"</tbody>\n</table>\n<div class=\"table1_water2\"></div>\n</div>\n"_s;
  if (blnWeather) {
    // One unit of the weather block. A null picture leaves the picture's paragraph out, while an
    // empty one keeps it without a further class; null data likewise leaves out the data, so a
    // unit can be a label alone.
    const auto unit = [&s](const QString& kind, const QString& picture, const QString& title,
                           const QString& data, bool blnLabel) {
      s += u"<div class=\"weather1_bodyUnit is-"_s + kind + u"\">\n"_s;
      if (!picture.isNull()) s += u"<p class=\"weather1_bodyUnitImage "_s + picture + u"\"></p>\n"_s;
      if (blnLabel) {
        s += u"<div class=\"weather1_bodyUnitLabel\">\n<span class=\"weather1_bodyUnitLabelTitle\">"_s +
             title + u"</span>\n"_s;
        if (!data.isNull()) s += u"<span class=\"weather1_bodyUnitLabelData\">"_s + data + u"</span>\n"_s;
        s += u"</div>\n"_s;
      }
      s += u"</div>\n"_s;
    };
    const Weather& w = weather;
    s += u"<div class=\"weather1\">\n<p class=\"weather1_title\">水面気象情報　6R時点</p>\n"
         u"<div class=\"weather1_body\">\n"_s;
    unit(u"direction"_s, u"is-direction6"_s, u"気温"_s, w.strAir, true);
    // The weather's name stands in the label's title and there is no data part, unlike the
    // measured values, whose title is fixed and whose value is the data.
    unit(u"weather"_s, u"is-weather"_s + QString::number(WeatherPicture(w.strWeather)), w.strWeather,
         QString(), true);
    unit(u"wind"_s, QString(), u"風速"_s, w.strWind, true);
    // The wind's direction shows in the class alone, without a label: point 5 gives "is-wind5".
    unit(u"windDirection"_s, w.intWindPoint > 0 ? u"is-wind"_s + QString::number(w.intWindPoint) : u""_s,
         QString(), QString(), false);
    unit(u"waterTemperature"_s, QString(), u"水温"_s, w.strWater, true);
    unit(u"wave"_s, QString(), u"波高"_s, w.strWave, true);
    s += u"<div class=\"weather1_corner\"><img src=\"img_corner1_2.png\" width=\"191\" height=\"34\" "
         u"alt=\"\"></div>\n"
         u"</div>\n<div class=\"weather1_stand\">スタンド</div>\n</div>\n"_s;
  }
  s += u"</div>\n</div>\n"_s;
  // The path must be the one in the frame's menu, or this page would not be shown as the active
  // item.
  return Frame(u"beforeinfo"_s, u"直前情報"_s, s);
}

// The payouts that RaceResultPage's constructor writes as text, here as plain numbers and in the
// same order: {21, 12, 560, 3} is 2連単 1-2 at ¥560 with 人気 3. The last number is 0 where the page
// leaves 人気 blank. A change to one of the two lists needs the same change in the other.
const std::array<PlainPayout, 10> kPlainPayouts{{{31, 123, 1230, 4},
                                                 {32, 123, 450, 2},
                                                 {21, 12, 560, 3},
                                                 {22, 12, 340, 2},
                                                 {23, 12, 200, 2},
                                                 {23, 13, 310, 5},
                                                 {23, 23, 480, 8},
                                                 {1, 1, 150, 0},
                                                 {2, 1, 110, 0},
                                                 {2, 2, 180, 0}}};

// The boats finish in the order of their numbers, each from its own course, and the payouts fit
// that finish: 1-2-3 in the three-boat kinds, 1-2 in the two-boat ones.
RaceResultPage::RaceResultPage() {
  for (int b = 0; b < 6; ++b) {
    // The finish is a full-width digit, １ to ６, while the boat is a plain one. The times run from
    // 1'50"0 for boat 1 to 1'55"0 for boat 6.
    rows[b] = {QString(QChar(u'１' + b)), QString::number(b + 1), u"1'5"_s + QString::number(b) + u"\"0"_s};
    starts.push_back(
        {QString::number(b + 1), u".1"_s + QString::number(b + 1) + u"&nbsp;&nbsp;&nbsp; &nbsp;"_s});
  }
  // The winner's start cell also carries the winning technique behind its timing; Page takes the
  // technique from there. The other cells end in blanks.
  starts[0].strCell = u".11&nbsp;&nbsp;&nbsp; 逃げ"_s;
  // Kinds end in rows of blanks, as the table keeps room for further payouts: two such rows for
  // 拡連複, one for each of the others.
  const std::array<QString, 3> blank{u"&nbsp;"_s, u"&nbsp;"_s, u"&nbsp;"_s};
  payouts = {{u"3連単"_s, {{u"1-2-3"_s, u"¥1,230"_s, u"4"_s}, blank}},
             {u"3連複"_s, {{u"1=2=3"_s, u"¥450"_s, u"2"_s}, blank}},
             {u"2連単"_s, {{u"1-2"_s, u"¥560"_s, u"3"_s}, blank}},
             {u"2連複"_s, {{u"1=2"_s, u"¥340"_s, u"2"_s}, blank}},
             {u"拡連複"_s,
              {{u"1=2"_s, u"¥200"_s, u"2"_s},
               {u"1=3"_s, u"¥310"_s, u"5"_s},
               {u"2=3"_s, u"¥480"_s, u"8"_s},
               blank,
               blank}},
             {u"単勝"_s, {{u"1"_s, u"¥150"_s, u"&nbsp;"_s}, blank}},
             {u"複勝"_s, {{u"1"_s, u"¥110"_s, u"&nbsp;"_s}, {u"2"_s, u"¥180"_s, u"&nbsp;"_s}, blank}}};
}

namespace {

// A combination as the site draws it: each boat on its colour, the
// separators between; any other text (不成立, 特払い, a blank) as it
// stands in the cell.
QString CombinationCell(const QString& text) {
  // The text is drawn in colours only if it isn't empty and holds nothing but the digits 1 to 6
  // and the two separators. "1-2-3" becomes three numbers with two separators between them; one
  // other character anywhere, as in 不成立, leaves the whole text plain.
  bool drawn = !text.isEmpty();
  for (const QChar c : text) drawn = drawn && ((c >= u'1' && c <= u'6') || c == u'-' || c == u'=');
  if (!drawn) return u"<td>"_s + text + u"\n</td>"_s;
  QString row;
  for (const QChar c : text) {
    if (c.isDigit()) {
      row += u"<span class=\"numberSet1_number is-type"_s + c + u"\">"_s + c + u"</span>"_s;
    } else {
      row += u"<span class=\"numberSet1_text\">"_s + c + u"</span>"_s;
    }
  }
  return u"<td>\n<div class=\"numberSet1 is-small\">\n<div class=\"numberSet1_row\">"_s + row +
         u"\n</div>\n</div>\n</td>"_s;
}

}  // namespace

// The markup of the real result pages (raceresult-20151116-09-07.html and
// its kin in the shared folder), trimmed to the tables the readers use: the
// finish, the start table in course order, the payouts, the refunds and
// the winning technique; the racers' names, the pictures' paths and the
// weather left out. 特払い has no real page: its row is taken to be a
// 不成立 row's shape with "特払い" and "¥70".
QString RaceResultPage::Page() const {
  QString s = strPad;
  // A notice that begins with "<" is taken to be finished markup and goes in as it is; other text
  // is wrapped in the site's title heading.
  if (!strNotice.isEmpty())
    s += strNotice.startsWith(u'<') ? strNotice
                                    : u"<h3 class=\"title12_title is-type1\">"_s + strNotice + u"</h3>\n"_s;
  // The finish and the start table hang on this flag, the payouts, refunds and technique on the
  // payouts not being empty, so a page can have either half without the other.
  if (blnFinish) {
    s += u"<div class=\"grid is-type2 h-clear h-mt10\">\n<div class=\"grid_unit\">\n<div class=\"table1\">\n"
         u"<table class=\"is-w495\">\n<thead>\n<tr class=\"is-fs14\">\n<th>着</th>\n<th>枠</th>\n"
         u"<th>ボートレーサー</th>\n<th>レースタイム</th>\n</tr>\n</thead>\n"_s;
    // Each boat has a table body of its own. The racer's number is made from the boat's: boat 3 is
    // 4300.
    for (const Row& r : rows)
      s += u"<tbody>\n<tr>\n<td class=\"is-fs14\">"_s + r.strFinish +
           u"</td>\n<td class=\"is-fs14 is-fBold is-boatColor"_s + r.strBoat + u"\">"_s + r.strBoat +
           u"</td>\n<td class=\"is-p10-0\">\n<span class=\"is-fs12\">4"_s + r.strBoat +
           u"00</span>　\n<span class=\"is-fs18 is-fBold is-lh24__3rdadd\">選手　　"_s + r.strBoat +
           u"</span>\n</td>\n<td>"_s + r.strTime + u"</td>\n</tr>\n</tbody>\n"_s;
    s +=
        u"</table>\n</div>\n</div>\n<div class=\"grid_unit\">\n<div class=\"table1\">\n"
        u"<table class=\"is-w495 is-h292__3rdadd\">\n<thead>\n<tr class=\"is-fs14\">\n<th>スタート情報</th>\n"
        u"</tr>\n</thead>\n<tbody>\n"_s;
    for (const Start& st : starts) {
      // The same mark as in the start exhibition, here tested on the whole cell, so it holds with
      // a technique or blanks behind the timing.
      const bool flagged = st.strCell.startsWith(u'F') || st.strCell.startsWith(u'L');
      s += u"<tr>\n<td>\n<div class=\"table1_boatImage1 is-type1__3rdadd\">\n"
           u"<span class=\"table1_boatImage1Number is-type"_s +
           st.strNumber + u"\">"_s + st.strNumber +
           u"</span>\n<span class=\"table1_boatImage1Line is-type1\">\n"
           u"<span class=\"table1_boatImage1Boat\" style=\"left: 50%\">\n"
           u"<img src=\"img_boat2_1.png\" width=\"54\" height=\"27\" alt=\"\" title=\"\">\n</span>\n</span>\n"
           u"<span class=\"table1_boatImage1Time\">\n<span class=\"table1_boatImage1TimeInner "_s +
           (flagged ? u"is-fBold is-fColor1"_s : QString()) + u"\">"_s + st.strCell +
           u"\n</span>\n</span>\n</div>\n</td>\n</tr>\n"_s;
    }
    s +=
        u"</tbody>\n</table>\n<div class=\"table1_water3 is-type1__3rdadd\"></div>\n</div>\n</div>\n</div>\n"_s;
  }
  if (!payouts.empty()) {
    s += u"<div class=\"grid is-type2 h-clear\">\n<div class=\"grid_unit\">\n<div class=\"table1\">\n"
         u"<table class=\"is-w495\">\n<thead>\n<tr class=\"is-fs14\">\n<th>勝式</th>\n<th>組番</th>\n"
         u"<th>払戻金</th>\n<th>人気</th>\n</tr>\n</thead>\n"_s;
    for (const PayoutKind& k : payouts) {
      s += u"<tbody>\n"_s;
      // The span is the number of rows unless intRowSpan sets another, which lets a test write a
      // page whose span doesn't fit its rows.
      const int span = k.intRowSpan > 0 ? k.intRowSpan : static_cast<int>(k.rows.size());
      for (size_t r = 0; r < k.rows.size(); ++r) {
        s += u"<tr class=\"is-p3-0\">\n"_s;
        // The kind is written in the first row and spans the rest, so the later rows have three
        // cells, not four.
        if (r == 0) s += u"<td rowspan=\""_s + QString::number(span) + u"\">"_s + k.strKind + u"</td>\n"_s;
        s += CombinationCell(k.rows[r][0]) + u"\n<td><span class=\"is-payout1\">"_s + k.rows[r][1] +
             u"</span></td>\n<td>"_s + k.rows[r][2] + u"</td>\n</tr>\n"_s;
      }
      s += u"</tbody>\n"_s;
    }
    s += u"</table>\n</div>\n</div>\n<div class=\"grid_unit\">\n<div class=\"grid is-type6 h-clear\">\n"
         u"<div class=\"grid_unit\">\n<div class=\"table1\">\n<table class=\"is-w243 is-h168\">\n<thead>\n"
         u"<tr class=\"is-fs14\">\n<th>返還</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td>\n"
         u"<div class=\"numberSet1\">\n<div class=\"numberSet1_row\">\n"_s;
    // Three boats a row, the last row filled up with blanks.
    for (qsizetype i = 0; i < henkan.size(); ++i) {
      // The second row opens before the fourth boat. This is the one break made, so the layout is
      // meant for up to six boats.
      if (i == 3) s += u"</div>\n<div class=\"numberSet1_row\">\n"_s;
      s += u"<span class=\"numberSet1_number is-type"_s + henkan[i] + u"\">"_s + henkan[i] + u"</span>\n"_s;
    }
    // Four refunds are followed by two blank places, five by one. With three or fewer nothing is
    // filled up.
    if (henkan.size() > 3)
      for (qsizetype i = henkan.size(); i < 6; ++i)
        s += u"<span class=\"numberSet1_number\" style=\"padding:1px\">&nbsp;</span>\n"_s;
    // With up to three boats the loop above never opened the second row, so it is written empty
    // here. The closing tags that follow then fit in both cases.
    if (henkan.size() <= 3) s += u"</div>\n<div class=\"numberSet1_row\">\n"_s;
    s += u"</div>\n</div>\n</td>\n</tr>\n</tbody>\n</table>\n</div>\n"_s;
    // The winning technique, as the start table gives it.
    QString kimarite;
    // The technique is whatever follows the timing: blanks are made plain and runs of them joined,
    // so the first boat's cell becomes ".11 逃げ" and the part behind the blank is 逃げ. A cell with a
    // timing alone has no blank left and is passed over. If several cells have one, the last wins;
    // if none has, the technique's cell is empty.
    for (const Start& st : starts) {
      // The replacement works in place, so it is done on a copy and the page's own cell stays as
      // it was.
      const QString cell = QString(st.strCell).replace(u"&nbsp;"_s, u" "_s).simplified();
      if (cell.contains(u' ')) kimarite = cell.section(u' ', 1);
    }
    s += u"<div class=\"table1\">\n<table class=\"is-w243 is-h108__3rdadd\">\n<thead>\n<tr "
         u"class=\"is-fs14\">\n"
         u"<th>決まり手</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n<td class=\"is-fs16\">"_s +
         kimarite + u"</td>\n</tr>\n</tbody>\n</table>\n</div>\n</div>\n</div>\n</div>\n</div>\n"_s;
  }
  return Frame(u"raceresult"_s, u"結果"_s, s);
}

}  // namespace testsupport
