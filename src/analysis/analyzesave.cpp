/*
 * Writes an analysis result to a file, either as a text report with caption, item, conditions and
 * table, or as the bare grid in CSV. Both formats take the grid from the same state.
 */
#include "analysis/analyzesave.h"

#include "common/basDataSave.h"
#include "platform/textfilewriter.h"

using namespace Qt::StringLiterals;

namespace analyze {

void SaveAnalyzeFile(const QString& strFileName, int intSaveType, const QString& strCaption,
                     const QString& strDataName, double datFrom, double datTo, const vt::FlexGrid& grdJoken,
                     const AnalyzeState& state) {
  // Checked before the writer is created, so an unknown type never touches the named file.
  if (intSaveType != 1 && intSaveType != 2) return;
  vt::TextFileWriter file(strFileName);
  if (intSaveType == 1) {
    file.Print(u"【 "_s + strCaption + u" 】"_s);
    file.Print();
    file.Print(u"□ 分析データ □"_s);
    file.Print(strDataName);
    file.Print();
    basDataSave::WriteJokenHeader(file, datFrom, datTo, grdJoken);
    file.Print();
    file.Print(u"□ 集計結果 □"_s);
    basDataSave::WriteGridText(file, state.grdResult, state.ColumnSpacing);
  } else {
    basDataSave::WriteGridCsv(file, state.grdResult);
  }
  file.Close();
}

}  // namespace analyze
