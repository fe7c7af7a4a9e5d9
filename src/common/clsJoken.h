#pragma once
// The search conditions of the ranking and analysis windows: the racer
// ranking, the motor and boat ranking, the race-data analysis, the back-test
// and the prediction search narrow the races and racers they count with
// them. An owner window keeps one object of each kind it offers, for as
// long as it is open; the condition dialog (frmWhere, common/frmWhere.h)
// shows and fills them.
//
//   clsJokenSenshu  6 list and 5 range conditions on the racer (Ｔ選手情報)
//   clsJokenRace    8 list and 8 range conditions on the race (Ｔレース), the
//                   race day (Ｔ開催日) and the meeting (Ｔ開催情報)
//   clsJokenData    1 range condition on the count of starts (出走回数)
//   clsJokenYoso    16 range conditions on the prediction of a race
//
// A list condition holds one flag per list position (numbered from 1, as the
// dialog's list items): position k stands for the condition's k-th item and
// maps to a fixed code. A range condition holds a "from" text (1) and a "to"
// text (2); an empty "from" switches the condition off, whatever "to"
// holds. Every range text is empty or a whole number: SetJokenText refuses
// any other text, so only numbers and the fixed codes ever reach `SQL`.
//
// The first three build a fragment of the program's SQL dialect into their
// public `SQL` (MakeSQL), each active condition in parentheses and joined by
// " And "; the empty text when none is set. The owner adds it to its own
// statement; the race conditions also add the tables they need:
//
//   QString strSQL = u"SELECT レースＩＤ FROM Ｔレース"_s;
//   strSQL = JokenRace.AddSQLTable(strSQL);   // joins when needed, then " "
//   strSQL += u"WHERE "_s + basFunction::MakeRaceIDWhere(datFrom, datTo);
//   if (!JokenRace.SQL.isEmpty()) {
//     JokenRace.MakeSQL();
//     strSQL += u" And "_s + JokenRace.SQL;
//   }
//
// An owner that compares the joined `SQL` of its objects before and after
// the condition dialog knows whether its results are stale.
//
// The prediction conditions build no SQL: after predicting a race the owner
// computes the race's sixteen values (basYosoCommon::GetJokenYosoValues,
// prediction/jokenyoso.h) and keeps the race when CheckJokenYoso passes:
//
//   const bool blnJoken = JokenYoso.JokenSetting();   // once per run
//   ...
//   if (!blnJoken || JokenYoso.CheckJokenYoso(
//                        basYosoCommon::GetJokenYosoValues(senshu, funaken.Kakuritsu))) {
//     // the race counts
//   }
//
// Indexes outside a condition table raise ErrSubscript.

#include <QString>
#include <array>

#include "platform/nullable.h"

namespace joken_detail {

// The range conditions 1..N of a condition class: a "from" text (1) and a
// "to" text (2) each.
template <int N>
class RangeConditions {
 public:
  static constexpr int kRanges = N;

  const QString& JokenText(int intIndex, int intFromTo) const {
    return texts_[Slot(intIndex)][FromTo(intFromTo)];
  }
  // Stores the text (see NormalizeRangeText); a refused text raises and
  // leaves the stored one.
  void SetJokenText(int intIndex, int intFromTo, const QString& strValue);
  const QString& From(int intIndex) const { return JokenText(intIndex, 1); }
  const QString& To(int intIndex) const { return JokenText(intIndex, 2); }

 protected:
  void ClearRanges() {
    for (auto& t : texts_) t = {};
  }

 private:
  static size_t Slot(int intIndex);
  static size_t FromTo(int intFromTo);
  std::array<std::array<QString, 2>, N> texts_;
};

// The list conditions 1..L of a condition class, with positions 1..P each.
template <int L, int P>
class ListConditions {
 public:
  static constexpr int kLists = L;
  static constexpr int kPositions = P;

  bool JokenList(int intIndex, int intListIndex) const { return flags_[Slot(intIndex, intListIndex)]; }
  void SetJokenList(int intIndex, int intListIndex, bool blnSelected) {
    flags_[Slot(intIndex, intListIndex)] = blnSelected;
  }

 protected:
  void ClearLists() { flags_.fill(false); }

 private:
  static size_t Slot(int intIndex, int intListIndex);
  std::array<bool, static_cast<size_t>(L* P)> flags_{};
};

// An empty text, or a whole number written as a whole number ("05" gives
// "5", "-3" stays); any other text raises ErrInput "数値が正しく入力されていません。".
QString NormalizeRangeText(const QString& strValue);

}  // namespace joken_detail

// Conditions on the racer, a fragment on Ｔ選手情報.
//   lists: 1 支部コード (positions 1..18 the branches 群馬 .. 長崎, 19 不明 =
//          no branch), 2 住所コード (1..47 the prefectures, 48 不明),
//          3 性別コード, 4 血液型コード, 5 最新級コード (1..4 A1 .. B2, 5
//          registration deleted = 0), 6 マーク (1..12 A .. L, 13 no mark = 0);
//   ranges: 1 登録番号, 2 養成期, 3 age in whole years today, 4 身長, 5 体重.
class clsJokenSenshu : public joken_detail::ListConditions<6, 48>, public joken_detail::RangeConditions<5> {
 public:
  // The branch codes of list 1's positions 1..18 (position 19 is 不明).
  static constexpr std::array<int, 18> kShibuCodes = {10, 11, 13, 22, 23, 24, 18, 25, 27,
                                                      28, 36, 37, 33, 34, 35, 40, 41, 42};

  void MakeSQL();
  // Every flag off, every text and SQL empty.
  void Clear();

  QString SQL;
};

// Conditions on the race, its day and its meeting.
//   lists: 1 Ｔレース.場コード (venues 1..24), 2 Ｒグレードコード (1..5),
//          3 分類コード (1..3, 4 others = 0), 4 women only: 女子限定 of the
//          meeting when basData::intAllWoman is 1, else Ｒ女子限定 of the
//          race (1 True, 2 False), 5 進入固定 (1 True, 2 False),
//          6 競走種別コード (1..4), 7 天候コード and 8 風向コード (1..5,
//          6 others = 0);
//   ranges: 1 日数 (of the meeting), 2 日次 (of the day), 3 競走番号,
//          4 有効艇数, 5 風速, 6 波高, 7 気温 and 8 水温 (in whole degrees;
//          the database keeps tenths).
class clsJokenRace : public joken_detail::ListConditions<8, 24>, public joken_detail::RangeConditions<8> {
 public:
  // `strSQL` is a statement up to the end of its FROM part over Ｔレース.
  // When the conditions need the race day (the 日次 range) or the meeting
  // (the 日数 range, a 分類コード item, a women-only item while
  // basData::intAllWoman is 1), the part after the first "FROM " is put in
  // parentheses and joined with Ｔ開催日 on date and venue, and then in the
  // same way with Ｔ開催情報 on 開催ＩＤ. Stores the result in `strSQL` and
  // returns it followed by one blank, ready for the WHERE part.
  QString AddSQLTable(QString& strSQL) const;
  // The statement of the races the conditions choose where `strWhere`
  // holds (the period's race ids, basFunction::MakeRaceIDWhere, and any
  // other condition on the race before them): "SELECT Ｔレース.レースＩＤ
  // FROM Ｔレース", the joins the conditions need, "WHERE ", `strWhere`,
  // " And ", then `SQL`, made anew (MakeSQL). For the "In (…)" list of a
  // statement that reads rows of those races alone.
  QString ChosenRacesSQL(const QString& strWhere);
  void MakeSQL();
  void Clear();

  QString SQL;

 private:
  bool NeedsMeeting() const;
};

// The condition on the count of starts of the owner's query: a fragment on
// 出走回数; an owner that counts in another column takes the fragment of
// the same range on that column from CountSQL.
class clsJokenData : public joken_detail::RangeConditions<1> {
 public:
  void MakeSQL();
  // The fragment of the range on `strCountField` ("(近況Ｓ回数 Between 10
  // And 20)"); empty when the range is not set.
  QString CountSQL(const QString& strCountField) const;
  void Clear();

  QString SQL;
};

// The values of one predicted race that the prediction conditions test;
// condition i at index i - 1 (see clsJokenYoso). Null fails every range.
using JokenYosoValues = std::array<vt::Nullable<double>, 16>;

// Conditions on the prediction of a race:
//   1..6 the index (指数) of the boats of predicted ranks 1..6; 7 index of
//   rank 1 − index of rank 2; 8 index of rank 2 − index of rank 3; 9 boat
//   number of rank 1; 10 course of rank 1; 11 boats with an index; 12..16
//   the race's hit probability of the recommended tickets of ３連単, ３連複,
//   ２連単, ２連複, 拡連複 (percent).
class clsJokenYoso : public joken_detail::RangeConditions<16> {
 public:
  // True when any condition's "from" text is set.
  bool JokenSetting() const;
  // True when every set condition holds for the race: from <= value <= to,
  // the value not null. The first failing condition rejects the race.
  bool CheckJokenYoso(const JokenYosoValues& values) const;
};
