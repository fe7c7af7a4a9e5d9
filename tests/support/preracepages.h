#pragma once
// The official site's pre-race page ("beforeinfo") and result page
// ("raceresult") of a race, for the pre-race tests and benchmarks. Every
// cell text is set as it stands on the page; the defaults give a complete
// page of six boats.
//
// The frame and the pre-race page are the markup of the site's real pages
// (official-pages/real/ beside the checkout: beforeinfo-*), trimmed to
// what the readers meet and with values of our own: the page head (the
// site's news line a test may add), the meeting's heading, its days and the
// table of the day's races (links to the same page of each race), the
// race's title block ("予選 1800m", its labels), the race's menu of links
// (class "tab3": the race's card, odds, pre-race page, computer and own
// predictions, result; each link carrying rno, jcd and hd of the race
// shown, and the meeting's 得点率一覧 link, "pointrank?jcd=..&hd..", on a
// menu that carries it); then the page's own content, the end of the main
// part and the foot. Still guesses, no real page showing them: a
// scratched boat's block (class "is-miss" on its TBODY) and a cancelled
// race's pre-race page, taken to say レース中止 in the race's own part (a
// label of its title block or a notice in its content).

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>
#include <vector>

#include "support/httptestserver.h"

namespace testsupport {

struct RacePageFrame {
  qint32 lngRaceID = 0;       // the race the menu's links name; 0: the menu names no race
  QString strNews;            // a line of the site's news in the page head
  QString strDayRaces;        // a text in the table of the day's races, in another race's column
  QString strLabel;           // a label in the race's title block (e.g. "レース中止")
  bool blnPointRank = false;  // the menu carries the meeting's 得点率一覧 link
  // The page `strPath` ("beforeinfo", "raceresult") titled `strTitle`
  // around its content.
  QString Frame(const QString& strPath, const QString& strTitle, const QString& strContent) const;
};

// The race a request asks for by its query (rno, jcd, hd); 0 when it names
// none.
qint32 RaceAsked(const HttpRequestRecord& request);
// A reply that serves `page` (with its frame) as the page of the race each
// request asks for.
template <class Page>
HttpReply PageOfRaceAsked(Page page, const QByteArray& contentType = "text/html; charset=UTF-8") {
  HttpReply reply = HttpReply::Ok(QByteArray(), contentType);
  reply.bodyFor = [page](const HttpRequestRecord& request) mutable {
    page.lngRaceID = RaceAsked(request);
    return page.Page().toUtf8();
  };
  return reply;
}

struct BeforeInfoPage : RacePageFrame {
  // A boat's block; each cell blank as "&nbsp;" (the site's blank).
  struct Boat {
    QString strWeight = QStringLiteral("52.0kg");
    QString strTenji;  // default 6.81 .. 6.86 by boat
    QString strTilt = QStringLiteral("-0.5");
    QString strPropeller = QStringLiteral("&nbsp;");
    QStringList parts;  // the labels of the exchanged-parts cell, e.g. "ピストン×１"
    QString strAdjust = QStringLiteral("0.5");
    bool blnMiss = false;
  };
  // One row of the start exhibition, in course order (six rows, those
  // not given empty).
  struct Start {
    QString strNumber;  // the boat number; empty: the course's row is empty (no boat took it)
    QString strTiming;  // ".10", "F.04", "L"
  };
  // The weather block as the site lays it out: a unit per figure, each with
  // its title and data labels (the weather's unit its name alone, the
  // wind's direction a picture "is-windN"). A blank figure is "&nbsp;".
  struct Weather {
    QString strAir = QStringLiteral("12.5℃");  // 気温
    QString strWeather = QStringLiteral("曇り");
    QString strWind = QStringLiteral("4m");      // 風速
    int intWindPoint = 15;                       // is-wind15 (北西); 0: no picture
    QString strWater = QStringLiteral("14.0℃");  // 水温
    QString strWave = QStringLiteral("3cm");     // 波高
  };
  BeforeInfoPage();
  std::array<Boat, 6> boats;
  bool blnWeather = true;  // the page has the weather block
  Weather weather;
  std::vector<Start> starts;  // default: boats 1..6 in courses 1..6, ".10"
  QString strNotice;          // the race's content before the blocks (e.g. "<p>レース中止</p>")
  QString strPad;             // filler before the blocks (benchmarks)
  QString Page() const;
};

// The result page as the real pages lay it out (their markup, trimmed to
// the tables read): the finish table, the start table in course order, the
// payout table (払戻金), the refunds (返還) and the winning technique.
struct RaceResultPage : RacePageFrame {
  struct Row {
    QString strFinish, strBoat, strTime;  // "１" (full-width, as the site writes it), "4", 1'49"9 or blank
  };
  struct Start {
    QString strNumber;
    QString strCell;  // the start cell, e.g. ".15&nbsp;&nbsp;&nbsp; まくり", "F.01&nbsp;&nbsp;&nbsp; &nbsp;"
  };
  // A kind of the payout table (払戻金): its name in a cell spanning its
  // rows, each row the cells of the combination ("1-2-3", "1=2", or a text
  // such as "不成立"), the payout ("¥1,230") and 人気, each "&nbsp;" in a
  // blank row.
  struct PayoutKind {
    QString strKind;
    std::vector<std::array<QString, 3>> rows;
    int intRowSpan = 0;  // the name's rowspan; 0: the rows given
  };
  RaceResultPage();
  std::array<Row, 6> rows;    // default: boat b finishes b-th ("１".."６"), 1'5(b-1)"0
  std::vector<Start> starts;  // default: boat b in course b, ".1b" (boat 1 ".11" 逃げ)
  bool blnFinish = true;      // false: the payouts posted before the finish and start tables
  QString strNotice;  // the race's notice in place of its tables (e.g. "レース中止"), or markup as it stands
  QString strPad;
  // Default: the payouts of the finish 1-2-3 (kPlainPayouts), each kind in
  // the site's order with its blank rows (two for 拡連複, one for the
  // others); empty: the page has none.
  std::vector<PayoutKind> payouts;
  QStringList henkan;  // the boats of the 返還 table (default none)
  QString Page() const;
};

// What the default result page pays (yen per 100-yen ticket) by 勝式コード
// and combination, as Ｔ払戻金 holds it: 3連単 1-2-3 1,230 (4), 3連複 450
// (2), 2連単 1-2 560 (3), 2連複 340 (2), 拡連複 1=2 200 (2), 1=3 310 (5),
// 2=3 480 (8), 単勝 1 150, 複勝 1 110 and 2 180.
struct PlainPayout {
  int intShoshiki, intKumiban, lngPayout, intNinki;  // 人気 0: none
};
extern const std::array<PlainPayout, 10> kPlainPayouts;

}  // namespace testsupport
