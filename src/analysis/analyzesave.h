#pragma once
// The export of the race-data analysis ("データをファイルに保存"), code page
// 932 with CR LF, the file written whole:
//   1 text: "【 " caption " 】", the item ("□ 分析データ □" and its name), the
//     period and conditions (basDataSave::WriteJokenHeader), then "□ 集計結果 □"
//     and the result grid as a fixed-width table with the layout's column
//     spacing;
//   2 CSV: the result grid alone.
// Any other type writes nothing.

#include <QString>

#include "analysis/analyzestate.h"

namespace analyze {

void SaveAnalyzeFile(const QString& strFileName, int intSaveType, const QString& strCaption,
                     const QString& strDataName, double datFrom, double datTo, const vt::FlexGrid& grdJoken,
                     const AnalyzeState& state);

}  // namespace analyze
