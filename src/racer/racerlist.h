#pragma once
// The racer index's data: the groups of its two views (the kana rows and
// their letters; blocks of 500 registration numbers and their runs of 100),
// the racers of a letter or a run read through the table's indexes (a seek
// to the start of the range and a scan that stops at its end), the newest
// racer term for the filter, the racer rows' texts and icons, and the two
// settings the index keeps.
//
//   for (const racerlist::TreeNode& n : racerlist::NumberNodes(racerlist::HighestSenshuID(db)))
//     tvw->Add(tvw->Find(n.strParent), n.strKey, n.strText, 1, 2);
//   std::vector<racerlist::ListRow> rows = racerlist::ListNumber(db, 4000, filter, vt::Today());

#include <QString>
#include <array>
#include <vector>

#include "platform/dbengine.h"
#include "platform/variant.h"

namespace racerlist {

inline const QString kRootKey = QStringLiteral("ROOT");

// A group of the tree, under the node keyed `strParent`.
struct TreeNode {
  QString strParent;
  QString strKey;
  QString strText;
};

// The ten kana rows ("ｱ行" / "ア行") under the root, then the 44 letters
// ("ｱ" / "ア") under their rows; ｦ and ﾝ have none.
std::vector<TreeNode> KanaNodes();
// The highest registration number of Ｔ選手情報 (the last of its primary
// index), 4500 when the table is empty.
int HighestSenshuID(vt::Database& db);
// Blocks of 500 from 0 while the block's first number is not above
// `intMax` ("0##" / "0000～"), each with its runs of 100 up to the one that
// holds `intMax` ("0#" / "0000～").
std::vector<TreeNode> NumberNodes(int intMax);

// The key of a racer row ("4012#") and the number it stands for (the
// leading number of a key).
QString SenshuKey(int intSenshuID);
int SenshuIDOfKey(const QString& strKey);
// The number view's run of a racer ("4000#" for 4012).
QString RunKey(int intSenshuID);

// A racer row: key, icon, name and the six further columns.
struct ListRow {
  QString strKey;
  QString strText;
  int intIcon = 0;
  std::array<QString, 6> strSub;
};

// Which racers the lists keep: all, or with `blnOn` those whose last
// registered term (更新年 * 10 + 更新期) is at least `vntSaishinData` (none
// while that is null).
struct Filter {
  bool blnOn = false;
  vt::Variant vntSaishinData;
};

// The racers whose reading begins with the half-width letter, in the order
// of the reading (index フリガナ): from the first reading not below the
// letter to the first not below the next character code.
std::vector<ListRow> ListKana(vt::Database& db, const QString& strLetter, const Filter& filter,
                              double datToday);
// The racers numbered from `intStart` to `intStart` + 99, by number.
std::vector<ListRow> ListNumber(vt::Database& db, int intStart, const Filter& filter, double datToday);

// The newest complete racer term (Ｑ最新選手情報), null when none.
vt::Variant GetSaishinData(vt::Database& db);

// The index's settings (Option RacerListView: 1 kana, 2 number; Option
// RacerListFilter: 0 off, 1 on); a missing value or one out of range reads
// as the default (1, 0). The write raises the store's failure.
int ReadListView();
int ReadListFilter();
void WriteListSettings(int intView, int intFilter);

}  // namespace racerlist
