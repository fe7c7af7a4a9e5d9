/*
 * Keeps a working copy of the theory list and of the table that refers to it by position, and
 * holds the two in step while they are edited. Positions count from 1, so deleting a theory also
 * renumbers table cells. A third list, origin_, shrinks along with the theories and lets a
 * starting position be traced to the present one.
 */
#include "predictview/clsTheoryEdit.h"

#include <QStringList>

#include "platform/vberror.h"
#include "prediction/TheoryIni.h"
#include "prediction/basYosoCustomaize.h"

clsTheoryEdit::clsTheoryEdit() : list_(basData::UserTheoryList), table_(basData::intUseTheory) {
  origin_.resize(list_.size());
  for (size_t i = 0; i < origin_.size(); ++i) origin_[i] = static_cast<int>(i) + 1;
}

qint16& clsTheoryEdit::at(int intRule, int intGrade, int intJyo) {
  if (intRule < 1 || intRule > 4 || intGrade < 1 || intGrade > 5 || intJyo < 1 || intJyo > 24) {
    vt::RaiseSubscript();
  }
  return table_[static_cast<size_t>(intRule - 1)][static_cast<size_t>(intGrade - 1)]
               [static_cast<size_t>(intJyo - 1)];
}

qint16 clsTheoryEdit::Cell(int intRule, int intGrade, int intJyo) const {
  // The cast only shares the range check of at(); the value is returned as a copy and nothing is
  // written.
  return const_cast<clsTheoryEdit*>(this)->at(intRule, intGrade, intJyo);
}

void clsTheoryEdit::SetCell(int intRule, int intGrade, int intJyo, qint16 intTheory) {
  at(intRule, intGrade, intJyo) = intTheory;
}

bool clsTheoryEdit::CanDelete(int intPosition) const {
  return intPosition > basData::intBuiltinTheoryCount && intPosition <= Count();
}

bool clsTheoryEdit::DeleteTheory(int intPosition) {
  if (!CanDelete(intPosition)) vt::RaiseSubscript();
  list_.erase(list_.begin() + (intPosition - 1));
  // Theories added since the start have no entry here: with 10 originals among 12, deleting 11
  // leaves origin_ alone.
  if (intPosition <= static_cast<int>(origin_.size())) origin_.erase(origin_.begin() + (intPosition - 1));
  bool blnCleared = false;
  for (auto& grades : table_) {
    for (auto& venues : grades) {
      for (qint16& cell : venues) {
        // Deleting 7 turns a cell of 7 into 0 and 8 into 7, and leaves 6 as it is.
        if (cell == intPosition) {
          cell = 0;
          blnCleared = true;
        } else if (cell > intPosition) {
          --cell;
        }
      }
    }
  }
  blnChanged_ = true;
  return blnCleared;
}

int clsTheoryEdit::CurrentPosition(int intOriginal) const {
  for (size_t i = 0; i < origin_.size(); ++i) {
    // After 3 of four theories is deleted origin_ holds 1, 2, 4: asking for 4 gives 3, asking for
    // 3 gives 0.
    if (origin_[i] == intOriginal) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::array<qint16, 24> clsTheoryEdit::GetDefaultRow(int intRule, int intGrade) {
  // The settings file's form: a built-in theory as its position negated.
  const QStringList numbers = basModule::GetDefaultUseTheory(intRule, intGrade).split(u',');
  if (numbers.size() != 24) vt::RaiseSubscript();
  std::array<qint16, 24> row{};
  for (size_t j = 0; j < row.size(); ++j) {
    // A stored -3 becomes position 3. Text that is no number reads as 0, which FindBlankCell
    // reports as not set.
    row[j] = static_cast<qint16>(-numbers[static_cast<qsizetype>(j)].toInt());
  }
  return row;
}

void clsTheoryEdit::SetDefaultTable() {
  for (int rule = 1; rule <= 4; ++rule) {
    for (int grade = 1; grade <= 5; ++grade) {
      // The change flag stays as it was, as in SetCell: it tells of theories, not of table cells.
      table_[static_cast<size_t>(rule - 1)][static_cast<size_t>(grade - 1)] = GetDefaultRow(rule, grade);
    }
  }
}

clsTheoryEdit::CellRef clsTheoryEdit::FindBlankCell() const {
  for (int rule = 4; rule >= 1; --rule) {
    for (int grade = 1; grade <= 5; ++grade) {
      for (int jyo = 1; jyo <= 24; ++jyo) {
        if (Cell(rule, grade, jyo) == 0) return {rule, grade, jyo};
      }
    }
  }
  return {};
}

QString clsTheoryEdit::GetComboList() const {
  QStringList items;
  for (int i = 1; i <= Count(); ++i) {
    // Two theories give "#1;first|#2;second", so each key equals the position a table cell stores.
    items << u'#' + QString::number(i) + u';' +
                 basYosoCustomaize::ComboText(list_[static_cast<size_t>(i - 1)].Name);
  }
  return items.join(u'|');
}
