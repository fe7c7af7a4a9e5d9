#include "preracepages.h"

using namespace Qt::StringLiterals;

namespace testsupport {

BeforeInfoPage::BeforeInfoPage() {
  for (int b = 0; b < 6; ++b) {
    boats[b].strTenji = u"6.8"_s + QString::number(b + 1);
    starts.push_back({QString::number(b + 1), u".10"_s});
  }
}

QString BeforeInfoPage::Page() const {
  QString s = u"<html><head><meta charset=\"UTF-8\"></head><body>"_s + strPad;
  s += u"<table class=\"is-w748\"><thead><tr><th>枠</th><th>写真</th><th>ボートレーサー</th><th>体重</th>"
       u"<th>展示タイム</th><th>チルト</th><th>プロペラ</th><th>部品交換</th><th>前走成績</th></tr>"
       u"<tr><th>調整重量</th></tr></thead>\n"_s;
  for (int b = 0; b < 6; ++b) {
    const Boat& x = boats[b];
    s += u"<tbody class=\"is-fs12"_s + (x.blnMiss ? u" is-miss"_s : QString()) + u"\">\r\n<tr>"_s;
    s += u"<td class=\"is-boatColor\">"_s + QString::number(b + 1) + u"</td><td><img src=\"p.jpg\"></td>"_s;
    s += u"<td><a href=\"#\">選手　"_s + QString::number(b + 1) + u"</a></td>"_s;
    s += u"<td> "_s + x.strWeight + u" </td><td> "_s + x.strTenji + u" </td><td>"_s + x.strTilt + u"</td>"_s;
    s += u"<td>"_s + x.strPropeller + u"</td><td><ul>"_s;
    for (const QString& p : x.parts) s += u"<li>"_s + p + u"</li>"_s;
    s += u"</ul></td><td>R</td><td>1</td><td>2</td><td>3</td></tr>\r\n"_s;
    s += u"<tr><td>"_s + x.strAdjust + u"</td></tr></tbody>\n"_s;
  }
  s +=
      u"</table><div class=\"title\">スタート展示</div><table><thead><tr><th>コース</th></tr></thead><tbody>\n"_s;
  for (const Start& st : starts) {
    s += u"<tr><td><div class=\"table1_boatImage1\">"_s;
    if (!st.strNumber.isEmpty())
      s += u"<span class=\"table1_boatImage1Number is-type1\">"_s + st.strNumber + u"</span>"_s;
    s += u"<div class=\"table1_boatImage1Boat\"><span>"_s + st.strTiming +
         u"</span></div></div></td></tr>\n"_s;
  }
  s += u"</tbody></table>\n"_s;
  if (blnWeather) {
    const auto unit = [&s](const QString& kind, const QString& picture, const QString& title,
                           const QString& data) {
      s += u"<div class=\"weather1_bodyUnit is-"_s + kind + u"\">\n"_s;
      if (!picture.isEmpty()) s += u"<p class=\"weather1_bodyUnitImage "_s + picture + u"\"></p>\n"_s;
      if (!title.isEmpty() || !data.isEmpty()) {
        s += u"<div class=\"weather1_bodyUnitLabel\">\n"_s;
        s += u"<span class=\"weather1_bodyUnitLabelTitle\">"_s + title + u"</span>\n"_s;
        if (!data.isEmpty()) s += u"<span class=\"weather1_bodyUnitLabelData\">"_s + data + u"</span>\n"_s;
        s += u"</div>\n"_s;
      }
      s += u"</div>\n"_s;
    };
    const Weather& w = weather;
    s += u"<div class=\"weather1\"><div class=\"weather1_title\"><p class=\"weather1_titleTime\">"
         u"10:21現在</p></div><div class=\"weather1_body\">\n"_s;
    unit(u"direction"_s, u"is-direction6"_s, u"気温"_s, w.strAir);
    unit(u"weather"_s, u"is-weather2"_s, w.strWeather, QString());
    unit(u"wind"_s, QString(), u"風速"_s, w.strWind);
    unit(u"windDirection"_s, w.intWindPoint > 0 ? u"is-wind"_s + QString::number(w.intWindPoint) : QString(),
         QString(), QString());
    unit(u"waterTemperature"_s, QString(), u"水温"_s, w.strWater);
    unit(u"wave"_s, QString(), u"波高"_s, w.strWave);
    s += u"</div></div>\n"_s;
  }
  s += u"<table><tbody><tr><td>6</td></tr></tbody></table></body></html>"_s;
  return s;
}

RaceResultPage::RaceResultPage() {
  for (int b = 0; b < 6; ++b) {
    rows[b] = {QString(QChar(u'１' + b)), QString::number(b + 1), u"1'5"_s + QString::number(b) + u"\"0"_s};
    starts.push_back({QString::number(b + 1), u".1"_s + QString::number(b + 1) + u"　"_s});
  }
  starts[0].strCell = u".11　逃げ"_s;
}

QString RaceResultPage::Page() const {
  QString s = u"<html><body>"_s + strPad + strNotice;
  s +=
      u"<table><thead><tr><th>着</th><th>枠</th><th>ボートレーサー</th><th>レースタイム</th></tr></thead>\n"_s;
  for (const Row& r : rows)
    s += u"<tbody><tr><td class=\"is-fs14\">"_s + r.strFinish + u"</td><td>"_s + r.strBoat +
         u"</td><td><span>選手</span></td><td>"_s + r.strTime + u"</td></tr></tbody>\n"_s;
  s += u"</table><table><thead><tr><th>スタート情報</th></tr></thead><tbody>\n"_s;
  for (const Start& st : starts)
    s += u"<tr><td><div class=\"table1_boatImage1\"><span class=\"table1_boatImage1Number is-type1\">"_s +
         st.strNumber + u"</span><div class=\"table1_boatImage1Time\"><span>"_s + st.strCell +
         u"</span></div></div></td></tr>\n"_s;
  s += u"</tbody></table><table><tbody><tr><td>1</td></tr></tbody></table></body></html>"_s;
  return s;
}

}  // namespace testsupport
