/*
 * Works out which commands the shown race allows, from its date, grade and closing time and from
 * the rows of the neighbouring races. GetCommandState fills the flags by position in kWebItems,
 * and WebEnabled reads them back by key.
 */
#include "results/seisekicommands.h"

#include "racecard/shusohyocommands.h"

namespace seiseki {

namespace {

using namespace Qt::StringLiterals;

int WebIndex(QStringView strKey) {
  for (size_t i = 0; i < kWebItems.size(); ++i) {
    if (strKey == QStringView(kWebItems[i].key)) return static_cast<int>(i);
  }
  return -1;
}

// Whether race `lngRaceID` is in Ｔレース with its results.
bool HasResults(vt::Recordset& rsRace, qint32 lngRaceID) {
  // NoMatch is tested before the field is read, so an id without a row simply counts as having no
  // results.
  rsRace.Seek(u"=", {lngRaceID});
  return !rsRace.NoMatch() && rsRace.Fields(u"競走成績"_s).Value().toBool();
}

}  // namespace

bool CommandState::WebEnabled(QStringView strKey) const {
  const int i = WebIndex(strKey);
  return i >= 0 && blnWeb[static_cast<size_t>(i)];
}

CommandState GetCommandState(SeisekiData& data, const SeisekiState& state, double datNow) {
  CommandState s;
  s.blnPrevios = HasResults(data.race.rsRace, state.lngRaceID - 1);
  s.blnNext = HasResults(data.race.rsRace, state.lngRaceID + 1);

  const auto set = [&s](QStringView key, bool on) { s.blnWeb[static_cast<size_t>(WebIndex(key))] = on; };
  const bool site = state.datRace > shusohyo::kSitePagesUntil;
  for (const QStringView key : {u"WebShusohyo", u"WebSeiseki", u"WebChokuzen", u"WebHaito", u"WebTokuten"}) {
    set(key, site);
  }
  set(u"WebOdds", state.datRace > shusohyo::kSiteOddsUntil);
  // Has to follow the loop above, which would switch the item on again. Exactly at the closing
  // time it is no longer held back.
  if (datNow < state.kaisai.datShimekiri) set(u"WebSeiseki", false);
  if (state.kaisai.intGradeCode == 4 || state.kaisai.intGradeCode == 5) set(u"WebTokuten", false);
  for (const QStringView key : {u"WebBar", u"WebHP", u"WebLive", u"WebCAST"}) set(key, true);
  return s;
}

}  // namespace seiseki
