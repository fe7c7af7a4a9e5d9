#pragma once
// The frame every race page of the official site stands in: the odds pages,
// the pre-race page ("beforeinfo") and the result page ("raceresult"). Each
// has the page head, the race's title block (class "title16...", the race's
// name and distance and its labels) and the race's menu of links (the list
// of class "tab3": the race's card, odds, pre-race and result pages), each
// link with the race's number, venue and day ("?rno=7&jcd=04&hd=20240501").
// The race's own part of the page runs from its title block to the end of
// the page's main part; the head before it (the site's news, the meeting's
// days, the table of the day's races) and the foot after it are not the
// race's.

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include "data/sitepage.h"

namespace racepage {

// Why the page is not the one of the race asked for, empty when it is. A
// page of another race or day, or one whose menu names no race or two, is
// not the race's: "別のレース (…) のページです。", "別の日 (…) のページです。",
// "ページにレースが記されていません。". The menu's links that carry no race
// number (the meeting's 得点率一覧, "pointrank?jcd=..&hd=..") name no race
// and are passed over; a link whose race cannot be placed (a race not 1 to
// 12, a venue not 1 to 24, a day that is no date or none a race's number
// can hold, such as 99991231) names no race the page could be. Whatever
// the page holds, the answer is a text: nothing is raised.
QString PageOtherRace(const sitepage::Page& page, qint32 lngRaceID);

// The race's own part of the page (see above): from its title block, or
// from its menu when the page has no title block, to the end of the main
// part or of the page. Empty when the page has no race menu.
QStringView RacePart(const sitepage::Page& page);
QStringView RacePart(const sitepage::Page&& page) = delete;  // the view would outlive the page

// Whether the race's own part says that the race is cancelled (レース中止).
// The words anywhere else (a news line, the table of the day's races with
// another race cancelled) cancel nothing.
bool RaceCancelled(const sitepage::Page& page);

}  // namespace racepage
