#pragma once
// The racer data window's data, without widgets: the racer's profile, the
// list of the racer's terms with the class and ability of the latest four
// terms, the choice of the period a window opens with, the official figures
// of one term, and the writes of the racer's mark and memo.
//
//   racerdata::RacerProfile p = racerdata::ReadProfile(basData::RaceDatabase, 4321);
//   racerdata::KikanList k = racerdata::ListShukeiKikan(basData::RaceDatabase, 4321, p.intYoseiki);
//
// A term is named by its KiCode, year * 10 + period (1 前期: 1 Nov of the
// year before .. 30 Apr; 2 後期: 1 May .. 31 Oct).

#include <QImage>
#include <QSize>
#include <QString>
#include <array>
#include <vector>

#include "platform/dbengine.h"
#include "platform/nullable.h"
#include "platform/variant.h"

namespace racerdata {

// ------------------------------------------------------------------ profile

// One row of Ｔ選手情報 as the window shows it.
struct RacerProfile {
  int intSenshuID = 0;
  vt::Variant strName;  // 名前, may hold full-width blanks
  QString strKana;      // フリガナ
  int intSeibetu = 0;   // 性別コード (0 when null)
  vt::Nullable<int> intYoseiki;
  vt::Variant intShibu;  // 支部コード (null in old data)
  vt::Variant intJusho;  // 住所コード
  vt::Nullable<double> datBirth;
  vt::Variant intHeight, intWeight, intKetueki;
  vt::Nullable<int> intKoshinYear, intKoshinKi;
  int intMark = 0;
  vt::Nullable<double> datMark;
  QString strMemo;
  vt::Nullable<double> datMemo;
};

// The racer's row; a number that Ｔ選手情報 does not hold raises the layer's
// "no current record" error.
RacerProfile ReadProfile(vt::Database& db, int intSenshuID);

// "選手情報 : 4321 " and the name, its full-width blanks made half-width (the
// history window's caption with its own title).
QString FormatCaption(const RacerProfile& p, const QString& strTitle = QStringLiteral("選手情報"));

// The texts of the profile grid, [row][column], labels included: a racer
// without 支部コード shows "住所" and the prefecture of 住所コード in row 0
// and a single blank as the birthplace.
using ProfileCells = std::array<std::array<QString, 4>, 4>;
ProfileCells FormatProfile(const RacerProfile& p, double datToday);

// "最終登録": 更新年 & "年後期" for 更新期 1, 更新年 + 1 & "年前期" for 2, else "".
QString FormatLastRegistration(const vt::Nullable<int>& intYear, const vt::Nullable<int>& intKi);

// A date of the update grid as "yyyy/mm/dd", "" for null.
QString FormatUpdateDate(const vt::Nullable<double>& datDate);

// The racer's photograph: the folder & the number as "0000" & ".jpg".
QString PhotoFile(const QString& strPhotoFolder, int intSenshuID);
// The most memory a photograph may take when it is read, in megabytes.
inline constexpr int kPhotoAllocationLimitMB = 32;
// The most pixels a photograph has on a side (one is a few hundred).
inline constexpr int kPhotoMaxSide = 4096;
// The photograph as the photo box shows it: scaled to the box's width with
// its proportions kept and cut at the bottom (a shorter one leaves the rest
// of the box empty); only the part the box shows is scaled. A missing or
// unreadable file, one that is neither a JPEG nor a PNG (told by its
// content, whatever its name), a JPEG that does not reach its end-of-image
// mark (cut short), a PNG its decoder refuses, or one whose picture has more
// than kPhotoMaxSide pixels on a side (told by the file's header, before it
// is decoded) or would take more memory than a photograph can, gives a null
// image: every pixel shown is one the decoder read from the file.
QImage LoadPhoto(const QString& strFile, QSize box);

// The racer's page of the official race-information site ("出場予定").
QString ProfilePageUrl(int intSenshuID);

// ------------------------------------------------------------------ terms

struct KikanItem {
  QString strText;  // "2023年後期"
  int intKiCode = 0;
};

// Class (KyuCode, 0 none) and ability index of one of the latest four terms.
struct Grade {
  int intKyu = 0;
  vt::Nullable<double> sngNouryoku = vt::null;
};

struct KikanList {
  std::vector<KikanItem> items;  // the listed terms, newest first ("期間指定" not included)
  std::array<Grade, 4> grades;   // the racer's newest term, then the three before it
};

// The term before a term: 20242 -> 20241 -> 20232.
int PreviousKiCode(int intKiCode);
// "2005年前期".
QString FormatKiCode(int intKiCode);
// First and last day of a term's result window.
double KiStartDate(int intKiCode);
double KiEndDate(int intKiCode);

// The racer's terms from Ｑ選手期別成績リスト: every term lists unless the
// racer's training class says it lies before the racer started
// (2 * (年 - 1957) + 期 - 1 not above 養成期); every term fills the grades.
KikanList ListShukeiKikan(vt::Database& db, int intSenshuID, const vt::Nullable<int>& intYoseiki);

// ------------------------------------------------------------------ initial period

// What the window does when it has loaded a racer: which list item it
// selects (0 "期間指定", n the n-th term, -1 none), the dates it puts into the
// pickers, and whether it aggregates over them.
struct InitialKikan {
  int intSelect = -1;
  bool blnSetDates = false;
  double datFrom = 0;
  double datTo = 0;
  bool blnShukei = false;
};

struct KikanSettings {
  int intRacerLink = 2;
  int intRacerNormal = 1;
  int intRacerNormalSpan = 6;
};

// `intKiCodes`: the item data of the listed terms, newest first. A date is
// given when it holds a value above the zero date.
InitialKikan SetInitialKikan(const vt::Nullable<double>& datKikanFrom, const vt::Nullable<double>& datKikanTo,
                             const std::vector<int>& intKiCodes, const KikanSettings& settings,
                             double datToday);

// ------------------------------------------------------------------ one term

// A racer's row of Ｔ期別成績, as stored: counts never null but those of
// the big-race finals and of the winning techniques (a term may come
// without them), rates and averages scaled (× 100, 回収率 per mille) and
// possibly null.
struct KibetsuCourse {
  int intShinnyu = 0, intShusso = 0;
  std::array<int, 3> intChaku{};  // first, second, third places
  vt::Nullable<double> intShoritu, intSTiming, intSJuni;
};

struct KibetsuSeiseki {
  int intShusso = 0;
  std::array<int, 6> intChaku{};  // places 1..6
  std::array<int, 8> intJiko{};   // S0, S1, S2, F, L0, L1, K0, K1
  int intYusho = 0, intYushutu = 0;
  vt::Nullable<int> intKinenYusho, intKinenYushutu;
  std::array<vt::Nullable<int>, 8> intKimarite{};  // 逃げ .. つけまい, then 不明
  int intKyu = 0;
  vt::Nullable<double> intShoritu, intNouryoku, intSTiming, intSJuni, intTenjiJuni, intShinnyu, intNinki,
      intKaishu, intJikoten;
  std::array<KibetsuCourse, 6> course;
};

// The racer's row of a term, found by its key. A row that is gone raises
// ErrFailure naming the term; a null count (other than those that may be
// missing) raises the invalid-use-of-null error.
KibetsuSeiseki ReadKibetsuSeiseki(vt::Database& db, int intSenshuID, int intKiCode);

// ------------------------------------------------------------------ mark and memo

// The most characters a memo holds.
inline constexpr int kMemoLength = 50;

// Writes the racer's mark (with today's date, or null for mark 0) in one
// transaction and returns the date written. A failure leaves the row as it
// was and is raised. (The caller then rewrites the backup of marks and
// memos.)
vt::Nullable<double> WriteMark(vt::Database& db, int intSenshuID, int intMark, double datToday);
// The memo as it is stored: without leading and trailing blanks (half- and
// full-width).
QString TrimMemo(const QString& strMemo);
// Writes the racer's memo, trimmed, with today's date (null for an empty
// memo) the same way; returns the date written.
vt::Nullable<double> WriteMemo(vt::Database& db, int intSenshuID, const QString& strMemo, double datToday);

}  // namespace racerdata
