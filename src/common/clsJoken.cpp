/*
 * Stores the flags and texts of the search conditions, and either turns them into WHERE fragments
 * or tests predicted values against them. Range texts are normalised on entry, so the builders can
 * put them into SQL as they stand. MakeSQL of the racer and race conditions goes through the
 * conditions in a fixed order and lets AppendFragment join the non-empty fragments. `SQL` is a
 * snapshot: a later setter call does not change it until MakeSQL runs again. AddSQLTable reads the
 * flags and texts instead, so its joins follow the current conditions whether or not MakeSQL has
 * run.
 */
#include "common/clsJoken.h"

#include <QRegularExpression>
#include <QStringList>

#include "common/globals.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace joken_detail {

QString NormalizeRangeText(const QString& strValue) {
  if (strValue.isEmpty()) return {};
  // At most nine digits keep the value inside a 32-bit int, so toInt below cannot overflow; a "+"
  // sign, a decimal point or a leading blank is refused.
  static const QRegularExpression whole(u"^-?[0-9]{1,9}$"_s);
  if (!whole.match(strValue).hasMatch()) {
    vt::Raise(vt::ErrInput, u"数値が正しく入力されていません。"_s);
  }
  // Going through the number drops leading zeros and turns "-0" into "0", so equal numbers are
  // stored as equal texts, which RangeFragment relies on when it compares them.
  return QString::number(strValue.toInt());
}

template <int N>
size_t RangeConditions<N>::Slot(int intIndex) {
  if (intIndex < 1 || intIndex > N) vt::RaiseSubscript();
  return static_cast<size_t>(intIndex - 1);
}

template <int N>
size_t RangeConditions<N>::FromTo(int intFromTo) {
  if (intFromTo < 1 || intFromTo > 2) vt::RaiseSubscript();
  return static_cast<size_t>(intFromTo - 1);
}

template <int N>
void RangeConditions<N>::SetJokenText(int intIndex, int intFromTo, const QString& strValue) {
  QString& slot = texts_[Slot(intIndex)][FromTo(intFromTo)];
  slot = NormalizeRangeText(strValue);
}

template <int L, int P>
size_t ListConditions<L, P>::Slot(int intIndex, int intListIndex) {
  // Both numbers are checked on their own because the flags lie in one flat array: with P = 24,
  // position 25 of list 1 would otherwise land at index 24, which is position 1 of list 2.
  if (intIndex < 1 || intIndex > L || intListIndex < 1 || intListIndex > P) vt::RaiseSubscript();
  return static_cast<size_t>((intIndex - 1) * P + intListIndex - 1);
}

// Slot, FromTo and SetJokenText are defined here and not in the header, so each size a condition
// class uses needs its instantiation in this list; a new size without one fails to link.
template class RangeConditions<1>;
template class RangeConditions<5>;
template class RangeConditions<8>;
template class RangeConditions<16>;
template class ListConditions<6, 48>;
template class ListConditions<8, 24>;

}  // namespace joken_detail

namespace {

// A fragment joined to the result: skipped when empty, the result itself
// when the result is empty, else after " And ".
void AppendFragment(QString& strResult, const QString& strFragment) {
  if (strFragment.isEmpty()) return;
  if (!strResult.isEmpty()) strResult += u" And "_s;
  strResult += strFragment;
}

// "(field = v)" for one value, "(field In (v1, v2))" for several, "" for
// none.
QString ValuesFragment(const QString& strField, const QStringList& values) {
  if (values.isEmpty()) return {};
  if (values.size() == 1) return u'(' + strField + u" = "_s + values.front() + u')';
  return u'(' + strField + u" In ("_s + values.join(u", "_s) + u"))"_s;
}

// The codes of the selected positions of a list whose position k stands for
// codes[k - 1], in position order.
template <class Flags, size_t N>
QStringList SelectedCodes(const Flags& flags, int intIndex, const std::array<int, N>& codes) {
  QStringList values;
  // Only the first N positions are read. Position 19 of the branch list lies beyond its 18 codes,
  // so MakeSQL asks for it separately.
  for (size_t k = 0; k < N; ++k) {
    if (flags.JokenList(intIndex, static_cast<int>(k + 1))) values.push_back(QString::number(codes[k]));
  }
  return values;
}

// Codes 1..N, then `last` for position N + 1 when given.
template <size_t N>
constexpr std::array<int, N> Codes(int last = -1) {
  std::array<int, N> codes{};
  for (size_t k = 0; k < N; ++k) codes[k] = static_cast<int>(k + 1);
  // Replaces the last of the N codes and adds none: Codes<5>(0) is 1, 2, 3, 4, 0.
  if (last >= 0) codes[N - 1] = last;
  return codes;
}

// A True/False condition: position 1 True, 2 False.
template <class Flags>
QString TrueFalseFragment(const Flags& flags, int intIndex, const QString& strField) {
  const bool t = flags.JokenList(intIndex, 1);
  const bool f = flags.JokenList(intIndex, 2);
  if (t && f) return u'(' + strField + u" In (True, False))"_s;
  if (t) return u'(' + strField + u" = True)"_s;
  if (f) return u'(' + strField + u" = False)"_s;
  return {};
}

// A range: "(field = from)" for equal texts, "(field Between from And to)"
// otherwise; none when "from" is empty. `intScale` multiplies both numbers
// (tenths of a degree).
template <class Ranges>
QString RangeFragment(const Ranges& ranges, int intIndex, const QString& strField, int intScale = 1) {
  QString from = ranges.From(intIndex);
  if (from.isEmpty()) return {};
  QString to = ranges.To(intIndex);
  if (intScale != 1) {
    from = QString::number(from.toInt() * intScale);
    to = to.isEmpty() ? to : QString::number(to.toInt() * intScale);
  }
  // Compared after scaling: with a scale of 10, "5" and "12" give Between 50 And 120, while "5"
  // and "5" give = 50.
  if (from == to) return u'(' + strField + u" = "_s + from + u')';
  return u'(' + strField + u" Between "_s + from + u" And "_s + to + u')';
}

constexpr int kShibuUnknown = 19;
constexpr int kPrefectures = 47;
constexpr int kPrefectureUnknown = 48;

const QString kShibuField = u"Ｔ選手情報.支部コード"_s;

// DateDiff with "yyyy" only counts changes of the year, so one is taken off while this year's
// birthday is still ahead, found by comparing the "mm/dd" ends as text. Born 1990/10/05 and asked
// on 2024/03/01: "10/05" > "03/01", so 34 - 1 = 33.
const QString kAge =
    u"IIf(Right$(Format$(生年月日, \"yyyy/mm/dd\"), 5) > Right$(Format$(Now(), \"yyyy/mm/dd\"), 5), "
    u"DateDiff(\"yyyy\", 生年月日, Now()) - 1, DateDiff(\"yyyy\", 生年月日, Now()))"_s;

// The race conditions' fields.
const QString kWomanMeeting = u"女子限定"_s;
const QString kWomanRace = u"Ｒ女子限定"_s;

}  // namespace

// ---- clsJokenSenshu ----

void clsJokenSenshu::MakeSQL() {
  QString result;

  // 1 branch; 不明 is a racer without a branch.
  {
    const QString f = ValuesFragment(kShibuField, SelectedCodes(*this, 1, clsJokenSenshu::kShibuCodes));
    const bool unknown = JokenList(1, kShibuUnknown);
    if (unknown && f.isEmpty()) {
      AppendFragment(result, u'(' + kShibuField + u" Is Null)"_s);
    } else if (unknown) {
      // The outer parentheses hold the Or together when " And " joins further conditions; without
      // them it would split the whole WHERE part.
      AppendFragment(result, u'(' + f + u" Or ("_s + kShibuField + u" Is Null))"_s);
    } else {
      AppendFragment(result, f);
    }
  }
  // 2 home prefecture, of racers with a branch; 不明 is a racer without a
  // branch.
  {
    const QStringList values = SelectedCodes(*this, 2, Codes<kPrefectures>());
    QString f;
    if (values.size() == 1) {
      // A Null branch fails the "> 0" test, so racers without a branch come in only through the 不明
      // item below.
      f = u"((Ｔ選手情報.住所コード = "_s + values.front() + u") And (支部コード > 0))"_s;
    } else if (values.size() > 1) {
      f = u"((Ｔ選手情報.住所コード In ("_s + values.join(u", "_s) + u")) And (支部コード > 0))"_s;
    }
    const bool unknown = JokenList(2, kPrefectureUnknown);
    if (unknown && f.isEmpty()) {
      AppendFragment(result, u"(支部コード Is Null)"_s);
    } else if (unknown) {
      AppendFragment(result, u'(' + f + u" Or (支部コード Is Null))"_s);
    } else {
      AppendFragment(result, f);
    }
  }
  AppendFragment(result, ValuesFragment(u"性別コード"_s, SelectedCodes(*this, 3, Codes<2>())));
  AppendFragment(result, ValuesFragment(u"血液型コード"_s, SelectedCodes(*this, 4, Codes<4>())));
  AppendFragment(result, ValuesFragment(u"最新級コード"_s, SelectedCodes(*this, 5, Codes<5>(0))));
  AppendFragment(result, ValuesFragment(u"マーク"_s, SelectedCodes(*this, 6, Codes<13>(0))));

  AppendFragment(result, RangeFragment(*this, 1, u"Ｔ選手情報.登録番号"_s));
  AppendFragment(result, RangeFragment(*this, 2, u"養成期"_s));
  AppendFragment(result, RangeFragment(*this, 3, kAge));
  AppendFragment(result, RangeFragment(*this, 4, u"身長"_s));
  AppendFragment(result, RangeFragment(*this, 5, u"体重"_s));
  SQL = result;
}

void clsJokenSenshu::Clear() {
  ClearLists();
  ClearRanges();
  SQL.clear();
}

// ---- clsJokenRace ----

void clsJokenRace::MakeSQL() {
  QString result;
  AppendFragment(result, ValuesFragment(u"Ｔレース.場コード"_s, SelectedCodes(*this, 1, Codes<24>())));
  AppendFragment(result, ValuesFragment(u"Ｒグレードコード"_s, SelectedCodes(*this, 2, Codes<5>())));
  AppendFragment(result, ValuesFragment(u"分類コード"_s, SelectedCodes(*this, 3, Codes<4>(0))));
  // The global picks the field here and is read again in NeedsMeeting, which decides on the join
  // for 女子限定. It must hold the same value for both, or the fragment names a column of a table that
  // was not joined.
  AppendFragment(result, TrueFalseFragment(*this, 4, basData::intAllWoman == 1 ? kWomanMeeting : kWomanRace));
  AppendFragment(result, TrueFalseFragment(*this, 5, u"進入固定"_s));
  AppendFragment(result, ValuesFragment(u"競走種別コード"_s, SelectedCodes(*this, 6, Codes<4>())));
  AppendFragment(result, ValuesFragment(u"天候コード"_s, SelectedCodes(*this, 7, Codes<6>(0))));
  AppendFragment(result, ValuesFragment(u"風向コード"_s, SelectedCodes(*this, 8, Codes<6>(0))));

  AppendFragment(result, RangeFragment(*this, 1, u"日数"_s));
  AppendFragment(result, RangeFragment(*this, 2, u"日次"_s));
  AppendFragment(result, RangeFragment(*this, 3, u"競走番号"_s));
  AppendFragment(result, RangeFragment(*this, 4, u"有効艇数"_s));
  AppendFragment(result, RangeFragment(*this, 5, u"風速"_s));
  AppendFragment(result, RangeFragment(*this, 6, u"波高"_s));
  AppendFragment(result, RangeFragment(*this, 7, u"気温"_s, 10));
  AppendFragment(result, RangeFragment(*this, 8, u"水温"_s, 10));
  SQL = result;
}

void clsJokenRace::Clear() {
  ClearLists();
  ClearRanges();
  SQL.clear();
}

bool clsJokenRace::NeedsMeeting() const {
  if (!From(1).isEmpty()) return true;
  if (!SelectedCodes(*this, 3, Codes<4>(0)).isEmpty()) return true;
  return basData::intAllWoman == 1 && (JokenList(4, 1) || JokenList(4, 2));
}

QString clsJokenRace::AddSQLTable(QString& strSQL) const {
  const bool meeting = NeedsMeeting();
  // The meeting is joined through Ｔ開催日.開催ＩＤ, so needing the meeting brings in the race day too,
  // and the day has to be joined first.
  const bool day = meeting || !From(2).isEmpty();
  // Everything after the first "FROM " in parentheses, then the join.
  const auto join = [&strSQL](const QString& strJoin) {
    const qsizetype at = strSQL.indexOf(u"FROM"_s, 0, Qt::CaseInsensitive);
    if (at < 0) return;
    // Skips "FROM" and its blank. Two joins nest: "FROM Ｔレース" becomes "FROM (Ｔレース) INNER JOIN Ｔ開催日
    // …", then "FROM ((Ｔレース) INNER JOIN Ｔ開催日 …) INNER JOIN Ｔ開催情報 …".
    const qsizetype rest = at + 5;
    strSQL = strSQL.left(rest) + u'(' + strSQL.mid(rest) + u") "_s + strJoin;
  };
  if (day) {
    join(
        u"INNER JOIN Ｔ開催日 ON (Ｔレース.日付 = Ｔ開催日.日付) AND (Ｔレース.場コード = Ｔ開催日.場コード)"_s);
  }
  if (meeting) join(u"INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ"_s);
  return strSQL + u' ';
}

QString clsJokenRace::ChosenRacesSQL(const QString& strWhere) {
  MakeSQL();
  QString strSQL = u"SELECT Ｔレース.レースＩＤ FROM Ｔレース"_s;
  return AddSQLTable(strSQL) + u"WHERE "_s + strWhere + u" And "_s + SQL;
}

// ---- clsJokenData ----

void clsJokenData::MakeSQL() { SQL = CountSQL(u"出走回数"_s); }

QString clsJokenData::CountSQL(const QString& strCountField) const {
  return RangeFragment(*this, 1, strCountField);
}

void clsJokenData::Clear() {
  ClearRanges();
  SQL.clear();
}

// ---- clsJokenYoso ----

bool clsJokenYoso::JokenSetting() const {
  for (int i = 1; i <= kRanges; ++i) {
    if (!From(i).isEmpty()) return true;
  }
  return false;
}

// Conditions without a "from" text are passed over before their value is looked at, so a null
// matters only where a condition is set, and with none set every race passes.
bool clsJokenYoso::CheckJokenYoso(const JokenYosoValues& values) const {
  for (int i = 1; i <= kRanges; ++i) {
    const QString& from = From(i);
    if (from.isEmpty()) continue;
    const vt::Nullable<double>& value = values[static_cast<size_t>(i - 1)];
    if (value.isNull()) return false;
    const double v = value.value();
    // The limits are whole numbers but the value keeps its fraction: for 3 to 5, 5.0 passes and
    // 5.2 fails.
    if (v < from.toInt() || v > To(i).toInt()) return false;
  }
  return true;
}
