#pragma once
// The results window's rules that need no window: which of its commands
// the race shown allows and the items of its "Web情報" menu. The pages the
// items open are the race card's (shusohyo::GetWebTarget).

#include <QStringView>
#include <array>

#include "common/basMenu.h"
#include "results/seisekidata.h"

namespace seiseki {

// The items of the "Web情報" menu below its parent "Web情報" (key "Web"), in
// menu order.
inline constexpr std::array<basMenu::WebMenuItem, 10> kWebItems = {{
    {u"WebShusohyo", u"出走表"},
    {u"WebSeiseki", u"レース結果"},
    {u"WebOdds", u"オッズ"},
    {u"WebChokuzen", u"直前情報"},
    {u"WebHaito", u"結果一覧"},
    {u"WebTokuten", u"得点率一覧"},
    {u"WebBar", u"-"},
    {u"WebHP", u"ボートレース場サイト"},
    {u"WebLive", u"ライブ中継 : レース場"},
    {u"WebCAST", u"ライブ中継 : レース中継サイト"},
}};

struct CommandState {
  bool blnPrevios = false;  // race number - 1 of the venue-day has results
  bool blnNext = false;     // race number + 1 has
  // The enabled state of every item of kWebItems, by position.
  std::array<bool, kWebItems.size()> blnWeb{};
  bool WebEnabled(QStringView strKey) const;
};
// The commands for the race shown (needs race.rsRace open; it is left
// positioned elsewhere). "↑" / "↓" move only to a neighbouring race number
// of the venue-day that is in Ｔレース with 競走成績 True (a null counts as
// False). The official site's pages exist for race days from 2003-07-22,
// its odds from 2017-03-08; its results page not before the closing time
// (compared with `datNow`); its point-rate list not for a meeting of grade
// 4 or 5. The venue links are always on.
CommandState GetCommandState(SeisekiData& data, const SeisekiState& state, double datNow);

}  // namespace seiseki
