#pragma once
// basImport: the readers of the vendor's record files and the routines they
// share: the racer term in force on a day, the checks that a race file's
// meetings and racer term were imported first, the preparation of a race's
// six entrants for the derived race data, and the conversions of the record
// format (ToNullVariant and FixStrTrim, declared with the format in
// vtxFormat.h).

#include <QString>
#include <array>

#include "data/basCalcData.h"
#include "data/vtxFormat.h"

namespace basImport {

// What a reader needs of the import dialog: the progress rows, the cancel
// flag and the source file.
class ImportHost {
 public:
  virtual ~ImportHost() = default;
  // Row 1 (files) or 2 (records of the current file): label, count, total.
  virtual void ShowImportProgress(int intIndex, const QString& strText, int intCount, int intMax) = 0;
  // Only the label of row 1 or 2.
  virtual void SetCurrentText(int intIndex, const QString& strText) = 0;
  // Lets pending window messages run; true when the user asked to cancel.
  virtual bool ProcessEventsAndCheckCancel() = 0;
  // The name of the source file being imported (for the labels).
  virtual QString CurrentFileName() const = 0;
  // Deletes the source file when the import options say so.
  virtual void DeleteAfterImport() = 0;
};

// Lets pending window messages run and raises ErrCancel when the user asked
// to cancel.
void PollCancel(ImportHost& host);

// The racer term whose data is in force on a day: before 1 July the previous
// year's period 2, from 1 July the same year's period 1.
void GetKiFromDate(double datDate, int& intYear, int& intKi);

// The text of a missing racer term: "'2024年後期用' の選手情報が…".
QString SenshuKiMissingMessage(int intYear, int intKi);

// The entrant does not take part: 着順詳細 21 (欠), or 着順 16 (K0) or 17 (K1).
bool IsKetsujo(const vtx::ShussoRecord& rec);

// The six boats' indicator values (missing codes as null, the motor rating
// without its 16384 offset) and absent flags; ranks untouched.
void SetCalcDataSenshu(const std::array<vtx::ShussoRecord, 6>& entrants,
                       std::array<basCalcData::CalcDataSenshu, 6>& calc);

}  // namespace basImport
