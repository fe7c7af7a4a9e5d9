/*
 * Prepares the race card for a load and decides what the race shown permits. The clearing
 * functions reset the state and the boat rows while keeping the values and header texts that
 * outlive a race. GetWebTarget derives an address or a link key from the digits of the race ID
 * alone, without the database. GetCommandState combines the open recordsets, the loaded state and
 * the current time into flags, so it has to run after the race data is open and the state is
 * filled.
 */
#include "racecard/shusohyocommands.h"

#include "common/basFunction.h"
#include "common/basMenu.h"
#include "common/globals.h"
#include "platform/flexgrid.h"
#include "platform/olecolor.h"
#include "platform/vbformat.h"

namespace shusohyo {

namespace {

using namespace Qt::StringLiterals;

// Draws the right border of columns `cols` over the header and boat rows.
void GroupBorders(vt::FlexGrid& grd, std::initializer_list<int> cols) {
  // Each border is applied through a selection, so the grid's selection is changed; ClearDataRows
  // sets it again afterwards.
  for (const int c : cols) {
    grd.Select(0, c, grd.Rows() - 1, c);
    grd.CellBorder(vt::kSysButtonShadow, -1, -1, 1, -1);
  }
}

void ClearBoatRows(vt::FlexGrid& grd, std::initializer_list<int> borders) { ClearDataRows(grd, 1, borders); }

// The official site's pages of the web items: the path below
// "/owpc/pc/race/", and whether the page is of one race (rno) or of the
// venue-day.
struct SitePage {
  const char16_t* key;
  const char16_t* path;
  bool blnRace;
};
constexpr SitePage kSitePages[] = {
    {u"WebShusohyo", u"racelist", true},    {u"WebSeiseki", u"raceresult", true},
    {u"WebOdds", u"odds3t", true},          {u"WebChokuzen", u"beforeinfo", true},
    {u"WebZenken", u"rankingmotor", false}, {u"WebTokuten", u"pointrank", false},
    {u"WebBorder", u"pointchart", true},    {u"WebHaito", u"resultlist", false},
};

// Returns the position in kWebItems, which is also the position in blnWeb, or -1 for an unknown
// key.
int WebIndex(QStringView strKey) {
  for (size_t i = 0; i < kWebItems.size(); ++i) {
    if (strKey == QStringView(kWebItems[i].key)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

void ClearState(ShusohyoState& state) {
  // Starts from a fresh object and copies back only what survives, so a field added to the state
  // is erased unless it is also listed here.
  ShusohyoState erased;
  erased.RaceJyo = state.RaceJyo;
  erased.ChangeMotor = state.ChangeMotor;
  erased.ChangeBoat = state.ChangeBoat;
  erased.lngCurrentRaceID = state.lngCurrentRaceID;
  erased.intFunakenRensho = state.intFunakenRensho;
  state = erased;
}

void ClearDataRows(vt::FlexGrid& grd, int intFirstCol, std::initializer_list<int> borders) {
  // Redrawing stays off while the selection jumps about, and the last step turns it on again.
  grd.SetRedraw(false);
  grd.Select(2, intFirstCol, grd.Rows() - 1, grd.Cols() - 1);
  grd.Clear(vt::flexClearSelection, vt::flexClearEverything);
  // Clearing everything also takes the borders of the data rows, so they are drawn again after it,
  // not before.
  GroupBorders(grd, borders);
  grd.Select(2, 1);
  grd.SetRedraw(true);
}

void ClearDataGrids(vt::FlexGrid& grdShusohyo, vt::FlexGrid& grdSeiseki, vt::FlexGrid& grdCourse,
                    vt::FlexGrid& grdMotorBoat, vt::FlexGrid& grdInputData) {
  ClearBoatRows(grdShusohyo, {0, 10, 13, 17});
  ClearBoatRows(grdSeiseki, {0, 6});
  ClearBoatRows(grdCourse, {0, 6, 12});
  ClearBoatRows(grdMotorBoat, {0, 5});
  ClearBoatRows(grdInputData, {0});
}

WebTarget GetWebTarget(const QString& strKey, qint32 lngRaceID) {
  const QString jyo = vt::Format(basFunction::RaceIDJyo(lngRaceID), u"00"_s);
  WebTarget t;
  if (strKey == u"WebHP" || strKey == u"WebLive") {
    // The prefix "Web" is replaced: "WebHP" at venue 5 becomes "LinkHP05".
    t.strLinkKey = u"Link"_s + strKey.mid(3) + jyo;
  } else if (strKey == u"WebCAST") {
    t.strUrl = basMenu::GetSiteAddress(basMenu::kSiteCast) + u"/?jo="_s + jyo;
  } else {
    for (const SitePage& page : kSitePages) {
      if (strKey != QStringView(page.key)) continue;
      // rno (race pages only), jcd, hd: in this order.
      QString query =
          u"jcd="_s + jyo + u"&hd="_s + vt::FormatDate(basFunction::RaceIDDate(lngRaceID), u"yyyymmdd"_s);
      // For race 12 at venue 5 the query starts "rno=12&jcd=05&hd="; a venue-day page starts
      // directly at jcd.
      if (page.blnRace)
        query = u"rno="_s + QString::number(basFunction::RaceIDRace(lngRaceID)) + u"&"_s + query;
      t.strUrl = basMenu::GetSiteAddress(basMenu::kSiteOfficial) + u"/owpc/pc/race/"_s +
                 QString::fromUtf16(page.path) + u"?"_s + query;
    }
  }
  return t;
}

bool CommandState::WebEnabled(QStringView strKey) const {
  const int i = WebIndex(strKey);
  // An unknown key gives -1 and counts as disabled, so it never becomes an index.
  return i >= 0 && blnWeb[static_cast<size_t>(i)];
}

CommandState GetCommandState(ShusohyoData& data, const ShusohyoState& state, double datNow) {
  const qint32 id = state.lngCurrentRaceID;
  const double d = basFunction::RaceIDDate(id);
  CommandState s;

  // The neighbours: the races one number before and after on the same
  // venue-day (the keys are unique, so the record before the race in the
  // index is race - 1 exactly when that race exists).
  vt::Recordset& rsRace = data.rsRace;
  // IDs of one venue-day are consecutive. Before race 1 the ID would end in 00, which is no race
  // number, so the search finds nothing.
  rsRace.Seek(u"=", {id - 1});
  s.blnPrevios = !rsRace.NoMatch();
  rsRace.Seek(u"=", {id + 1});
  s.blnNext = !rsRace.NoMatch();

  s.blnSeiseki = data.rsKaisaiRace.Fields(u"競走成績"_s).Value().toBool();
  s.blnInputData = basData::lngUseDatabase != 2;
  s.blnOdds = d > kSiteOddsUntil;

  const bool site = d > kSitePagesUntil;
  // Unlike WebEnabled, this does not check the index, so it must be given only keys that are in
  // kWebItems.
  const auto set = [&s](QStringView key, bool on) { s.blnWeb[static_cast<size_t>(WebIndex(key))] = on; };
  for (const QStringView key :
       {u"WebShusohyo", u"WebSeiseki", u"WebChokuzen", u"WebZenken", u"WebTokuten", u"WebBorder"}) {
    set(key, site);
  }
  set(u"WebOdds", s.blnOdds);
  // The exceptions come after the general settings because they only switch items off; set
  // earlier, they would be overwritten by the loop above.
  if (state.intGradeCode == 4 || state.intGradeCode == 5) {
    set(u"WebTokuten", false);
    set(u"WebBorder", false);
  }
  if (state.intNichiji == 1) set(u"WebBorder", false);
  if (datNow < state.datShimekiri) set(u"WebSeiseki", false);
  // These entries depend on neither the race day nor the grade, so they stay enabled even for old
  // races.
  for (const QStringView key : {u"WebBar", u"WebHP", u"WebLive", u"WebCAST"}) set(key, true);
  return s;
}

}  // namespace shusohyo
