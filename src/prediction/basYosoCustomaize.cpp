/*
 * Supplies the titles and pick lists for editing ticket choices, rank patterns and theories,
 * checks the entries, and stores them. Lists are built as "#value;text" items joined by "|", with
 * value 0 as the blank entry where nothing need be chosen. The checks return the first fault with
 * its position and message, or an empty result when they find none. SaveCustomSettings does not
 * run them itself, so a caller checks first; it then replaces the shared settings in basData and
 * writes them out, restoring the old ones if that throws.
 */
#include "prediction/basYosoCustomaize.h"

#include <QStringList>

#include "common/basData.h"
#include "data/oddstables.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/TheoryIni.h"
#include "prediction/basYosoCommon.h"

namespace basYosoCustomaize {

namespace {

using basYosoCommon::TheoryList;
using basYosoCommon::YosoTheory;

constexpr int kPatternRows = 8;

// Bet kind 1..5 as an index of the settings' arrays.
size_t KindIndex(int intRensho) {
  if (intRensho < 1 || intRensho > 5) vt::RaiseSubscript();
  return static_cast<size_t>(intRensho - 1);
}

}  // namespace

QString GetColumnTitle(int intCol) {
  // The five kinds of the tickets in the order of the official pages.
  if (intCol < 1 || intCol > 5) vt::RaiseSubscript();
  // A column number is not a bet kind: the page order list translates it, as kColumnRensho does
  // for CheckPatterns.
  return odds::BetKindWideName(odds::BetKindsInPageOrder()[static_cast<size_t>(intCol - 1)]);
}

// A plain bar inside an item's text would be read as the separator between items, so its
// full-width form takes its place.
QString ComboText(const QString& strText) { return QString(strText).replace(u'|', u'｜'); }

QString GetChoiceUnit(int intChoice) {
  if (intChoice == 1) return QStringLiteral("点数");
  if (intChoice == 2) return QStringLiteral("確率");
  return QString();
}

QString GetChoiceComboList(int intChoice) {
  QStringList items;
  if (intChoice == 1) {
    for (int n = 1; n <= 8; ++n) items << QStringLiteral("#%1;%1点").arg(n);
  } else if (intChoice == 2) {
    // Only the first two % signs are place markers; the last stays as text, so n = 5 gives
    // "#5;5%".
    for (int n = 5; n <= 95; ++n) items << QStringLiteral("#%1;%1%").arg(n);
  }
  return items.join(u'|');
}

// The values stand in bet kind order, from kind 1 to kind 5. An unknown choice gives five zeros.
std::array<qint16, 5> GetChoiceStartValues(int intChoice) {
  if (intChoice == 1) return {8, 4, 5, 3, 2};
  if (intChoice == 2) return {30, 45, 40, 50, 80};
  return {};
}

// Sets each kind's value to its last filled pattern row, searching from the bottom: rows 12, 13,
// 0, ... give 2. A kind with no pattern keeps the value it had.
void SetChoiceValuesFromPatterns(basData::PredictionSettings& s) {
  for (size_t k = 0; k < 5; ++k) {
    const basData::RankPatterns& patterns = s.intUserPatterns[k];
    for (int row = kPatternRows; row >= 1; --row) {
      if (patterns[static_cast<size_t>(row - 1)] > 0) {
        s.intChoiceValue[k] = static_cast<qint16>(row);
        break;
      }
    }
  }
}

// Lists the rank combinations as decimal digits, in ascending order: 30 for kind 1, 15 each for
// kinds 2 and 3, 120 for kind 4 and 20 for kind 5.
std::vector<qint16> GetPatternItems(int intRensho) {
  const size_t kind = KindIndex(intRensho);
  const bool triple = kind >= 3;                // ３連単, ３連複
  const bool ordered = kind == 0 || kind == 3;  // ２連単, ３連単
  std::vector<qint16> items;
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) {
      if (j == i || (!ordered && j < i)) continue;
      if (!triple) {
        items.push_back(static_cast<qint16>(10 * i + j));
        continue;
      }
      for (int k = 1; k <= 6; ++k) {
        // For an unordered triple this and the test on j leave only i < j < k, so 123 is listed
        // and 132 is not.
        if (k == i || k == j || (!ordered && k < j)) continue;
        items.push_back(static_cast<qint16>(100 * i + 10 * j + k));
      }
    }
  }
  return items;
}

QString GetPatternText(int intPattern) {
  QStringList marks;
  // Each decimal digit is one rank, so 123 becomes the marks of ranks 1, 2 and 3 in that order.
  for (const QChar digit : QString::number(intPattern)) marks << basData::GetYosoMark(digit.digitValue());
  return marks.join(u'-');
}

QString GetPatternComboList(int intRensho) {
  QStringList items{QStringLiteral("#0; ")};
  for (const qint16 p : GetPatternItems(intRensho)) {
    items << u'#' + QString::number(p) + u';' + ComboText(GetPatternText(p));
  }
  return items.join(u'|');
}

GridFault CheckPatterns(const basData::PredictionSettings& s) {
  for (int col = 1; col <= 5; ++col) {
    const basData::RankPatterns& patterns = s.intUserPatterns[KindIndex(kColumnRensho[col - 1])];
    for (int row = 1; row <= kPatternRows; ++row) {
      const qint16 value = patterns[static_cast<size_t>(row - 1)];
      if (value == 0) continue;
      // Looking upward from the nearest row means a gap is reported before a duplicate beyond it:
      // 12, 0, 12 fails at row 3 for its order. Empty rows below the last pattern are allowed.
      for (int above = row - 1; above >= 1; --above) {
        const qint16 upper = patterns[static_cast<size_t>(above - 1)];
        if (upper == 0) return {row, col, QStringLiteral("連勝式の設定は上から順番に指定してください。")};
        if (upper == value) return {row, col, QStringLiteral("連勝式の設定が重複しています。")};
      }
    }
  }
  return {};
}

QString GetFactorComboList() {
  QStringList items{QStringLiteral("#0; ")};
  for (int code = 1; code <= basYosoCommon::kFactorCount; ++code) {
    items << u'#' + QString::number(code) + u';' + basYosoCommon::GetFactorName(code);
  }
  return items.join(u'|');
}

Share GetShare(int intWeight, int intTotal) {
  if (intWeight <= 0 || intTotal <= 0) return {};
  const double p = 100.0 * intWeight / intTotal;
  // Keeping six characters lines the column up: a weight of 1 in 3 gives " 33.3%" and 33, and a
  // full share gives "100.0%".
  return {vt::Format(p, QStringLiteral("  0.0\\%")).right(6), vt::CInt(p)};
}

// Strips only the ordinary space U+0020; full-width spaces and tabs stay part of the name.
QString TrimName(const QString& strName) {
  qsizetype from = 0, to = strName.size();
  while (from < to && strName[from] == u' ') ++from;
  while (to > from && strName[to - 1] == u' ') --to;
  return strName.mid(from, to - from);
}

TheoryFault CheckTheory(const YosoTheory& theory, const TheoryList& list, int intNumber) {
  const QString name = TrimName(theory.Name);
  if (name.isEmpty()) return {TheoryField::Name, 0, QStringLiteral("予想セオリー名が入力されていません。")};
  if (name.contains(u',')) {
    return {TheoryField::Name, 0, QStringLiteral("予想セオリー名にはカンマを使用できません。")};
  }
  for (int i = 1; i <= static_cast<int>(list.size()); ++i) {
    // intNumber is the theory's own place in the list, counted from 1, and is passed over so that
    // a theory can keep its name.
    if (i != intNumber && list[static_cast<size_t>(i - 1)].Name == name) {
      return {TheoryField::Name, 0, QStringLiteral("すでに登録されている予想セオリー名は使用できません。")};
    }
  }
  for (int s = 1; s <= basYosoCommon::kTheorySlots; ++s) {
    const qint16 code = theory.Factor[static_cast<size_t>(s - 1)].Code;
    if (code == 0) continue;
    // The same upward scan as in CheckPatterns, so used slots must run from slot 1 without a gap
    // or a repeated code.
    for (int earlier = s - 1; earlier >= 1; --earlier) {
      const qint16 before = theory.Factor[static_cast<size_t>(earlier - 1)].Code;
      if (before == 0) {
        return {TheoryField::Factor, s, QStringLiteral("予想ファクターは番号順に指定してください。")};
      }
      if (before == code)
        return {TheoryField::Factor, s, QStringLiteral("予想ファクターの設定が重複しています。")};
    }
  }
  int total = 0;
  for (const basYosoCommon::TheoryFactor& f : theory.Factor) total += f.Weight;
  if (total == 0)
    return {TheoryField::Weight, 1, QStringLiteral("予想ファクターの重視度が設定されていません。")};
  return {};
}

void SaveCustomSettings(const basData::PredictionSettings& s, const TheoryList& list,
                        const basData::UseTheoryTable& table) {
  // Normalising works on a copy, before any shared data changes, so an exception here needs no
  // rollback.
  TheoryList normalised = list;
  basYosoCommon::NormalizeTheory(normalised);

  const basData::PredictionSettings oldSettings = basData::GetPredictionSettings();
  TheoryList oldList = std::move(basData::UserTheoryList);
  const basData::UseTheoryTable oldTable = basData::intUseTheory;
  try {
    basData::SetPredictionSettings(s);
    basData::UserTheoryList = std::move(normalised);
    basData::intUseTheory = table;
    // SaveTheoryIni takes no arguments, so the new values have to be in basData before it is
    // called.
    basModule::SaveTheoryIni();
  } catch (...) {
    // Puts all three shared values back together, since the failure may have come after only some
    // were replaced, then passes the exception on to the caller.
    basData::SetPredictionSettings(oldSettings);
    basData::UserTheoryList = std::move(oldList);
    basData::intUseTheory = oldTable;
    throw;
  }
}

}  // namespace basYosoCustomaize
