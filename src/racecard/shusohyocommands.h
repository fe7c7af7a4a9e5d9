#pragma once
// The race card window's rules that need no window: emptying the state and
// the grids before a load, which commands the race shown allows, and the
// pages of its "Web情報" menu. The window (frmShusohyo) applies them.

#include <QString>
#include <array>
#include <initializer_list>

#include "common/basMenu.h"
#include "racecard/shusohyodata.h"

namespace vt {
class FlexGrid;
}

namespace shusohyo {

// Erases the state of the race shown before a load: the racers, the course
// statistics, the tickets, their probabilities, the kinds on sale and the
// names. The race (lngCurrentRaceID), the public RaceJyo, ChangeMotor and
// ChangeBoat and the bet kind chosen (intFunakenRensho) are kept.
void ClearState(ShusohyoState& state);

// Race days up to which the official site has no race pages (2003-07-21)
// and no odds (2017-03-07).
inline constexpr double kSitePagesUntil = 37823;
inline constexpr double kSiteOddsUntil = 42801;

// Clears text and formatting of the data rows (2 to the last) of a grid with
// two header rows from column `intFirstCol` on, and draws again the
// one-pixel right borders (button shadow) of the columns `borders` over all
// its rows.
void ClearDataRows(vt::FlexGrid& grd, int intFirstCol, std::initializer_list<int> borders);

// Clears text and formatting of the boats' rows from column 1 on in the
// entrant grid and the four tab grids, and draws again the one-pixel right
// borders that separate their column groups.
void ClearDataGrids(vt::FlexGrid& grdShusohyo, vt::FlexGrid& grdSeiseki, vt::FlexGrid& grdCourse,
                    vt::FlexGrid& grdMotorBoat, vt::FlexGrid& grdInputData);

// The items of the "Web情報" menu below its parent "Web情報" (key "Web"), in
// menu order.
inline constexpr std::array<basMenu::WebMenuItem, 11> kWebItems = {{
    {u"WebShusohyo", u"出走表"},
    {u"WebSeiseki", u"レース結果"},
    {u"WebOdds", u"オッズ"},
    {u"WebChokuzen", u"直前情報"},
    {u"WebZenken", u"前検タイム・MB順位"},
    {u"WebTokuten", u"得点率一覧"},
    {u"WebBorder", u"得点率早見"},
    {u"WebBar", u"-"},
    {u"WebHP", u"ボートレース場サイト"},
    {u"WebLive", u"ライブ中継 : レース場"},
    {u"WebCAST", u"ライブ中継 : レース中継サイト"},
}};

// What a web item of race `lngRaceID` opens: a page address (strUrl), or a
// link key of the main window's link menu (strLinkKey, for "WebHP" and
// "WebLive"). Besides the items above it knows "WebHaito", the venue-day's
// results page that the results window offers. The official site's pages are its address, the path and the
// query keys rno (race number), jcd (venue, two digits), hd (date,
// yyyymmdd) as each page takes them; "WebCAST" is the broadcast site's
// address with "/?jo=" and the venue. Both empty for another key.
struct WebTarget {
  QString strUrl;
  QString strLinkKey;
};
WebTarget GetWebTarget(const QString& strKey, qint32 lngRaceID);

// Which commands the race shown allows (the window also disables those
// whose window the program does not have).
struct CommandState {
  bool blnPrevios = false;    // race number - 1 of the venue-day is in the database
  bool blnNext = false;       // race number + 1 is
  bool blnSeiseki = false;    // the race has results
  bool blnInputData = false;  // the normal database is in use
  bool blnOdds = false;       // the race has odds (race days from 2017-03-08)
  // The enabled state of every item of kWebItems, by position.
  std::array<bool, kWebItems.size()> blnWeb{};
  bool WebEnabled(QStringView strKey) const;
};
// The commands for the race shown: needs rsRace and rsKaisaiRace open (the
// neighbours are looked up in rsRace, which is left positioned elsewhere).
// The site's pages exist for race days from 2003-07-22, its odds from
// 2017-03-08; the point-rate pages not for ＧⅢ and 一般戦, the point-rate
// chart not on a meeting's first day, the race's results page not before
// the closing time `state.datShimekiri` (compared with `datNow`).
CommandState GetCommandState(ShusohyoData& data, const ShusohyoState& state, double datNow);

}  // namespace shusohyo
