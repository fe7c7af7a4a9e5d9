/*
 * Works out, for 23 indicators, how six boats compare and what they average, and copies the
 * results into database rows. The table kIndicators drives everything: its order gives the
 * indicator number, which runs from 1 while the arrays run from 0. CalcRaceData and CalcRankData
 * both read the boats' Value and Ketsujo and do not depend on each other; one fills Average, the
 * other Juni. The save functions then write those results by column name through a FieldSetter, or
 * by field index through an IndicatorColumns.
 */
#include "data/basCalcData.h"

#include "common/basFunction.h"

namespace basCalcData {

namespace {

// Row k - 1 describes indicator k, so moving a row would pair values with the wrong columns, and
// the exhibition time must stay in row 23 to match kTenjiTime. The flag is false for times and
// placings, where the smaller figure wins.
constexpr std::array<Indicator, kIndicatorCount> kIndicators = {{
    {u"勝率", u"勝率順位", u"R勝率", true},
    {u"能力指数", u"能力指数順位", u"R能力指数", true},
    {u"一着率", u"一着率順位", u"R一着率", true},
    {u"二連率", u"二連率順位", u"R二連率", true},
    {u"三連率", u"三連率順位", u"R三連率", true},
    {u"回収率", u"回収率順位", u"R回収率", true},
    {u"平均Sタイミング", u"平均Sタイミング順位", u"R平均Sタイミング", false},
    {u"平均S順位", u"平均S順位順位", u"R平均S順位", false},
    {u"予想コース勝率", u"予想コース勝率順位", u"R予想コース勝率", true},
    {u"S展示コース勝率", u"S展示コース勝率順位", u"RS展示コース勝率", true},
    {u"当地勝率", u"当地勝率順位", u"R当地勝率", true},
    {u"当地二連率", u"当地二連率順位", u"R当地二連率", true},
    {u"モーター勝率", u"モーター勝率順位", u"Rモーター勝率", true},
    {u"モーター二連率", u"モーター二連率順位", u"Rモーター二連率", true},
    {u"モーター評価ポイント", u"モーター評価ポイント順位", u"Rモーター評価ポイント", true},
    {u"ボート勝率", u"ボート勝率順位", u"Rボート勝率", true},
    {u"ボート二連率", u"ボート二連率順位", u"Rボート二連率", true},
    {u"今節勝率", u"今節勝率順位", u"R今節勝率", true},
    {u"今節二連率", u"今節二連率順位", u"R今節二連率", true},
    {u"今節平均Sタイミング", u"今節平均Sタイミング順位", u"R今節平均Sタイミング", false},
    {u"今節平均S順位", u"今節平均S順位順位", u"R今節平均S順位", false},
    {u"今節平均展示順位", u"今節平均展示順位順位", u"R今節平均展示順位", false},
    {u"展示タイム", u"展示タイム順位", u"R展示タイム", false},
}};

// An exhibition time that counts.
bool ValidTenji(const vt::Nullable<qint32>& v) { return v >= kMinTenjiTime; }

}  // namespace

// Indicator 0 becomes a huge unsigned index, so at() raises std::out_of_range for it just as for
// 24.
const Indicator& GetIndicator(int k) { return kIndicators.at(k - 1); }

void CalcRaceData(CalcDataRace& race, const std::array<CalcDataSenshu, 6>& boats) {
  for (std::size_t x = 0; x < kIndicatorCount; ++x) {
    // x counts from 0, so the exhibition time is at x = 22.
    const bool tenji = x + 1 == kTenjiTime;
    qint32 sum = 0;
    qint16 count = 0;
    for (const CalcDataSenshu& boat : boats) {
      if (boat.Ketsujo) continue;
      const vt::Nullable<qint32>& v = boat.Item[x].Value;
      if (tenji ? !ValidTenji(v) : v.isNull()) continue;
      sum += v.value();
      ++count;
    }
    // Null keeps "nothing to average" apart from a real average of 0 and avoids dividing by zero.
    // The sum becomes a double before the division so that the fraction reaches the rounding: 650,
    // 700 and 701 give 2051 / 3 = 683.67, stored as 684.
    race.Average[x] = count == 0 ? vt::Nullable<qint32>(vt::null)
                                 : static_cast<qint32>(basFunction::RoundOff(double(sum) / count));
  }
}

void CalcRankData(std::array<CalcDataSenshu, 6>& boats) {
  constexpr std::size_t n = std::tuple_size_v<std::array<CalcDataSenshu, 6>>;
  for (std::size_t x = 0; x < kIndicatorCount; ++x) {
    const bool higher = kIndicators[x].higherIsBetter;
    const bool tenji = x + 1 == kTenjiTime;
    // The boats whose value ranks: present, and with a value (an exhibition
    // time from 580 up). Only they rank and push others down: a boat's rank
    // is 1 + the number of boats whose key is greater, where the key is the
    // value turned so that greater is better and the boats that do not rank
    // have the least key of all.
    std::array<qint64, n> key{};
    for (std::size_t i = 0; i < n; ++i) {
      const vt::Nullable<qint32>& v = boats[i].Item[x].Value;
      const bool ranks = !boats[i].Ketsujo && (tenji ? ValidTenji(v) : !v.isNull());
      // Negating turns a smaller-is-better figure round: timings 15 and 17 become -15 and -17, so
      // 15 ranks first. In 64 bits even the least 32-bit value can be negated, and no real key can
      // equal the mark for boats that do not rank.
      key[i] = !ranks ? std::numeric_limits<qint64>::min() : higher ? v.value() : -qint64{v.value()};
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (key[i] == std::numeric_limits<qint64>::min()) {
        // Storing null also clears a rank left by an earlier calculation.
        boats[i].Item[x].Juni = vt::null;
        continue;
      }
      qint16 rank = 1;
      // The strict comparison makes ties share a rank and keeps a boat from counting itself: keys
      // 700, 650, 650, 600 give ranks 1, 2, 2, 4.
      for (std::size_t j = 0; j < n; ++j) rank += key[j] > key[i] ? 1 : 0;
      boats[i].Item[x].Juni = rank;
    }
  }
}

void SaveRaceData(const FieldSetter& rs, const CalcDataRace& race) {
  for (int k = 1; k <= kIndicatorCount; ++k) rs(GetIndicator(k).averageColumn, vt::Variant(race.At(k)));
}

void SaveRankData(const FieldSetter& rs, const CalcDataSenshu& boat) {
  for (int k = 1; k < kTenjiTime; ++k) rs(GetIndicator(k).rankColumn, vt::Variant(boat.At(k).Juni));
}

IndicatorColumns::IndicatorColumns(const vt::Recordset& rs, Kind kind) {
  for (int k = 1; k <= kIndicatorCount; ++k) {
    int& ix = index_[static_cast<std::size_t>(k - 1)];
    // Set before the skip below, because index_ starts filled with 0, which is the index of a real
    // field.
    ix = -1;
    if (kind == Kind::Rank && k == kTenjiTime) continue;
    const QStringView column =
        kind == Kind::Average ? GetIndicator(k).averageColumn : GetIndicator(k).rankColumn;
    ix = rs.RequireFieldIndex(column.toString());
    // One column too narrow for a 16-bit number turns the flag off for the whole set, and
    // SaveRankData then takes its slower path for all ranks.
    holdRanks_ = holdRanks_ && vt::db::WholeRangeOf(rs.Fields(ix).Type()).HoldsEvery<qint16>();
  }
}

// The columns must have been built with Kind::Average from a record set with the same field order,
// since only the index is used here.
void SaveRaceData(vt::Recordset& rs, const IndicatorColumns& columns, const CalcDataRace& race) {
  for (int k = 1; k <= kIndicatorCount; ++k) rs.SetField(columns.Index(k), race.At(k));
}

void SaveRankData(vt::Recordset& rs, const IndicatorColumns& columns, const CalcDataSenshu& boat) {
  vt::RowBuffer buffer = rs.EditBuffer();
  // The type check made once in the constructor stands in for a check per value, so ranks go
  // straight into the lent buffer. If either condition fails, the loop at the end writes the same
  // 22 ranks through SetField.
  if (columns.HoldRanks() && buffer.Lent()) {
    for (int k = 1; k < kTenjiTime; ++k) {
      const vt::Nullable<qint16>& rank = boat.Item[static_cast<std::size_t>(k - 1)].Juni;
      const int column = columns.Index(k);
      if (rank.hasValue()) {
        buffer.PutHeld(column, rank.value());
      } else {
        buffer.PutNull(column);
      }
    }
    return;
  }
  for (int k = 1; k < kTenjiTime; ++k) rs.SetField(buffer, columns.Index(k), boat.At(k).Juni);
}

void SaveRaceData(vt::Recordset& rs, const CalcDataRace& race) {
  // Looks up all the column names again on every call; a loop over many rows should build the
  // IndicatorColumns once and pass it in.
  SaveRaceData(rs, IndicatorColumns(rs, IndicatorColumns::Kind::Average), race);
}

void SaveRankData(vt::Recordset& rs, const CalcDataSenshu& boat) {
  SaveRankData(rs, IndicatorColumns(rs, IndicatorColumns::Kind::Rank), boat);
}

}  // namespace basCalcData
