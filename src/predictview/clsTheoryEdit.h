#pragma once
// clsTheoryEdit: the theory list and the automatic theory table as the
// prediction-settings dialog edits them. It works on copies of
// basData::UserTheoryList and basData::intUseTheory taken when it is made;
// the dialog writes them back on OK (basYosoCustomaize::SaveCustomSettings)
// and simply drops them on cancel, so a cancelled dialog leaves the
// settings exactly as they were.
//
// Table cells hold a theory's list position (1..intBuiltinTheoryCount a
// built-in theory, above that a registered one), or 0 for not set, which
// the dialog's OK refuses.

#include <QString>
#include <array>
#include <vector>

#include "prediction/YosoRecords.h"
#include "prediction/YosoSettings.h"

class clsTheoryEdit {
 public:
  clsTheoryEdit();

  basYosoCommon::TheoryList& Theories() { return list_; }
  const basYosoCommon::TheoryList& Theories() const { return list_; }
  int Count() const { return static_cast<int>(list_.size()); }
  const basData::UseTheoryTable& Table() const { return table_; }

  // Rule period 1..4, grade 1..5, venue 1..24; outside them raises the
  // index-out-of-range error.
  qint16 Cell(int intRule, int intGrade, int intJyo) const;
  void SetCell(int intRule, int intGrade, int intJyo, qint16 intTheory);

  // Whether a theory was added, copied, changed or deleted.
  bool Changed() const { return blnChanged_; }
  void SetChanged() { blnChanged_ = true; }

  // Registered theories can be deleted, built-in ones cannot.
  bool CanDelete(int intPosition) const;
  // Deletes the registered theory at `intPosition` (anything else raises the
  // index-out-of-range error): the later theories move one place forward;
  // table cells that named it become 0, cells naming a later theory follow
  // it. Returns whether a cell became 0.
  bool DeleteTheory(int intPosition);

  // Where the theory that stood at `intOriginal` when the edit began stands
  // now (additions go to the end and move nothing; a deletion moves the later
  // ones forward); 0 when it was deleted or never was in the list.
  int CurrentPosition(int intOriginal) const;

  // The default theories of a rule period and grade, as positions.
  static std::array<qint16, 24> GetDefaultRow(int intRule, int intGrade);
  // Every cell of the table to its default.
  void SetDefaultTable();

  // The first cell that is not set, searched in the order of the dialog's
  // lists: rule period 4 down to 1, grade 1 to 5, venue 1 to 24. Rule 0
  // when every cell is set.
  struct CellRef {
    int Rule = 0;
    int Grade = 0;
    int Jyo = 0;
  };
  CellRef FindBlankCell() const;

  // The drop-down list of the table's theory cells: every theory, its
  // position as the key and its name as the text.
  QString GetComboList() const;

 private:
  qint16& at(int intRule, int intGrade, int intJyo);

  basYosoCommon::TheoryList list_;
  // The position each of the first entries of list_ had when the edit began
  // (entries behind them were added since).
  std::vector<int> origin_;
  basData::UseTheoryTable table_;
  bool blnChanged_ = false;
};
