#pragma once
// The official site's five odds pages of a race: their addresses, the
// request headers, the page bytes turned into text, and the reading of the
// deadline, the update time, the final-odds marker (page 1) and of every
// odds cell into the seven tables.
//
// Page  path                   read
//   1   /owpc/pc/race/odds3t   the header values; ３連単
//   2   /owpc/pc/race/odds3f   ３連複
//   3   /owpc/pc/race/odds2tf  ２連単, then ２連複
//   4   /owpc/pc/race/oddsk    拡連複
//   5   /owpc/pc/race/oddstf   単勝 with the scratched boats, then 複勝

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <array>

#include "data/oddstables.h"
#include "data/sitepage.h"
#include "platform/nullable.h"

namespace odds {

inline constexpr int kOddsPages = 5;

// What page 1 says of the race, and the scratches of page 5.
struct OddsPageFacts {
  double datOddsDate = 0;  // the race day, set at the start of each run
  // Betting deadline (race day + the time of page 1); null when a race is
  // loaded, kept when page 1 gives none.
  vt::Nullable<double> datShimekiri;
  // Time the odds were computed; 0 when a race is loaded, null when page 1
  // has none.
  vt::Nullable<double> datOddsUpdate;
  bool blnKakuteiOdds = false;       // page 1 showed the final odds; kept for the race
  std::array<bool, 6> blnKetsujo{};  // the boat's 単勝 cell is not a number
};

// Page p's address on the official site (the `SiteOfficial` setting):
// path, then "?rno=" race, "&jcd=" venue in two digits, "&hd=" date as
// yyyymmdd.
QUrl OddsPageUrl(int intPage, qint32 lngRaceID);
// The request's extra header lines, joined by CR LF, the last one
// "Referer:" with the address itself.
QString OddsRequestHeaders(const QUrl& url);
// The page as its readers take it (made plain: data/sitepage.h), decoded by
// the charset that Content-Type or the page's own meta element names,
// Shift-JIS (code page 932) or else UTF-8.
sitepage::Page DecodeOddsPage(const QByteArray& bytes, const QString& strContentType);

// What an odds page says of the race's odds, by the race's own part of the
// page (racepage::RacePart; the words in a news line or in the table of the
// day's races say nothing of the race).
enum class OddsPageState {
  Odds,       // it shows the race's odds
  NoData,     // "※ データはありません。": no odds shown (not yet, or not
              // kept by the site); no word that the race is cancelled
  Cancelled,  // "※ 該当レースは中止になりました。": the race is cancelled
};
OddsPageState OddsPageStateOf(const sitepage::Page& page);

// Page 1's header: the deadline (only when its cell can be found and holds
// a time), the update time: the clock time after "更新時間" and the blanks
// the site puts between them (a space; a line break and tabs), null
// without one, and the final-odds marker (only ever set).
void ReadOddsHeader(const sitepage::Page& page, OddsPageFacts& facts);

// Whether the page shows the final odds (締切時オッズ): the label as an
// element of its own, as every odds page of a closed race carries it above
// its tables. A page without it shows live odds, never to be kept as final.
bool IsFinalOddsPage(const sitepage::Page& page);

// Reads page p's odds blocks into their tables (each sorted by combination
// first). The site's layouts: a block is a table whose columns are the
// first boats, each column a group of cells per row: the boats after the
// first, then the odds cell (class "oddsPoint"); ２連単 and ３連単 run their
// rows over the other boats in ascending order, ２連複, 拡連複 and ３連複 over
// the boats above the column's (３連複: the second boat, then the third: 2-3,
// 2-4, .., 5-6, ten rows under the first boats 1 to 4), the places of a
// first boat not below the row's second holding cells of class
// "is-disabled" instead (passed over, spanning rows or not). The second
// boat's cell of ３連単 and ３連複 spans the rows of its group ("rowspan": 4
// for ３連単; 4, 3, 2, 1 for ３連複), so only the first row of a group names
// both boats and the rows below it the third boat alone; a boat cell stands
// for its column in every row it spans. 単勝 and 複勝: a row per boat, its
// boat, its racer, its odds.
//
// Each odds cell goes to the combination its place in the table gives, and
// the boats shown for it (those spanning down to its row, then those of its
// row) must be that combination's. A block is stored only when all of it
// could be read: a missing marker, a row with more odds cells than the
// layout has, a row repeated, missing or out of place, a boat cell spanning
// rows the table does not have, a cell that is neither odds as the site
// writes them (SiteOdds) nor 欠場 nor blank (no odds), a range whose upper
// bound is below its lower, or a count other than the table's raises
// ErrFailure "オッズ データの読み込み中にエラーが発生しました。" and leaves
// that block's table (and the scratches) as they were; blocks read before
// it stay stored. `blnHatubai.has(k)` tells whether kind k is on sale: a
// kind not on sale gets null odds.
void ReadOddsTable(int intPage, const sitepage::Page& page, const odds::BetKindSet& blnHatubai,
                   OddsTables& tables, OddsPageFacts& facts);
// One kind's block of its page, read as ReadOddsTable reads it: a page of
// two kinds whose one block cannot be read still gives the other.
void ReadOddsKind(int intRensho, const sitepage::Page& page, const odds::BetKindSet& blnHatubai,
                  OddsTables& tables, OddsPageFacts& facts);

// An odds text as the site writes it: digits (commas between groups of
// three allowed), then at most a point and one digit, no more than
// kMaxSiteOdds; false for anything else (a sign, an exponent, full-width
// digits, a second point, blanks).
bool SiteOdds(QStringView strText, double* odds);

}  // namespace odds
