#include "analysis/analyzedata.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/paidwheel.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace analyze {

namespace {

// ---- Bucket tables ----

struct DataGroup {
  std::array<qint16, 7> Items;  // 0: no more
  DataKubun Kubun;
};

// Values in the stored units of the fields (win rates × 100, rates per
// mille, timings in hundredths of a second).
//   rows  first  step  width  format  suffix  range words  divisor  offset
constexpr DataGroup kGroups[] = {
    // course
    {{2, 173, 174}, {6, 1, 1, 1, u"0", u"ｺｰｽ", false, 1, 0}},
    // start timing
    {{3}, {26, 0.5, -0.02, 4, u"0.00", u"", true, 2, 26}},
    // popularity
    {{25}, {6, 1, 1, 1, u"0", u"人気", false, 1, 0}},
    // win rate
    {{101, 125, 128, 131, 137, 146, 152}, {18, 9.5, -0.5, 4, u"0.00", u"", true, 50, 20}},
    // win-rate difference
    {{103, 127, 130, 133, 139, 148, 154}, {32, 3.0, -0.2, 5, u"+0.00;-0.00;0.00", u"", true, 20, 16}},
    // ability
    {{104}, {52, 80, -1, 2, u"0", u"", true, 1, 81}},
    // ability difference
    {{106}, {42, 20, -1, 3, u"+0;-0;0", u"", true, 1, 21}},
    // first-place rate
    {{107}, {11, 50, -5, 4, u"0.0", u"%", true, 50, 11}},
    // first-place-rate difference
    {{109}, {12, 30, -5, 5, u"+0.0;-0.0;0.0", u"%", true, 50, 7}},
    // top-two rate
    {{110, 134, 140, 149, 155}, {15, 70, -5, 4, u"0.0", u"%", true, 50, 15}},
    // top-two and top-three rate difference
    {{112, 115, 136, 142, 151, 157}, {14, 30, -5, 5, u"+0.0;-0.0;0.0", u"%", true, 50, 7}},
    // top-three rate
    {{113}, {18, 85, -5, 4, u"0.0", u"%", true, 50, 18}},
    // return rate
    {{116}, {21, 200, -10, 3, u"0", u"%", true, 100, 21}},
    // return-rate difference
    {{118}, {34, 100, -5, 4, u"+0;-0;0", u"%", true, 50, 21}},
    // average start timing
    {{119, 158}, {32, 0.4, -0.01, 4, u"0.00", u"", true, 1, 41}},
    // average start timing difference
    {{121, 160}, {22, 0.1, -0.01, 5, u"+0.00;-0.00;0.00", u"", true, 1, 11}},
    // average rank
    {{122, 161, 164}, {17, 5.0, -0.2, 4, u"0.00", u"", true, 20, 26}},
    // average rank difference and motor points
    {{124, 143, 145, 163, 166}, {22, 2.0, -0.2, 5, u"+0.00;-0.00;0.00", u"", true, 20, 11}},
    // exhibition time
    {{167}, {37, 7.0, -0.02, 4, u"0.00", u"", true, 2, 351}},
    // exhibition time difference
    {{169}, {42, 0.2, -0.01, 5, u"+0.00;-0.00;0.00", u"", true, 1, 21}},
    // accident rate
    {{170}, {13, 1.2, -0.1, 4, u"0.00", u"", true, 10, 13}},
    // flying starts
    {{171}, {4, 3, -1, 1, u"0", u"回", false, 1, 4}},
    // boat number
    {{172}, {6, 1, 1, 1, u"0", u"号艇", false, 1, 0}},
};

// Item 4 and every rank item (102, 105, .., 168).
constexpr DataKubun kRank = {6, 1, 1, 1, u"0", u"位", false, 1, 0};

bool IsRankItem(qint16 item) { return item == 4 || (item >= 102 && item <= 168 && (item - 102) % 3 == 0); }

// ---- Fields ----

// The value field X of the items b (X), b + 1 (X & "順位") and b + 2
// ("(X - ＲX)"), and the count column of their starts condition.
struct DataBase {
  qint16 Base;
  const char16_t* Field;
  const char16_t* Count;  // empty: no starts condition
};

constexpr DataBase kBases[] = {
    {101, u"勝率", u"近況出走回数"},
    {104, u"能力指数", u"近況出走回数"},
    {107, u"一着率", u"近況出走回数"},
    {110, u"二連率", u"近況出走回数"},
    {113, u"三連率", u"近況出走回数"},
    {116, u"回収率", u"近況出走回数"},
    {119, u"平均Ｓタイミング", u"近況Ｓ回数"},
    {122, u"平均Ｓ順位", u"近況Ｓ回数"},
    {125, u"予想コース勝率", u"予想コース出走回数"},
    {128, u"Ｓ展示コース勝率", u"Ｓ展示コース出走回数"},
    {131, u"当地勝率", u""},
    {134, u"当地二連率", u""},
    {137, u"モーター勝率", u"モーター出走回数"},
    {140, u"モーター二連率", u"モーター出走回数"},
    {143, u"モーター評価ポイント", u"モーター評価回数"},
    {146, u"ボート勝率", u"ボート出走回数"},
    {149, u"ボート二連率", u"ボート出走回数"},
    {152, u"今節勝率", u"今節出走回数"},
    {155, u"今節二連率", u"今節出走回数"},
    {158, u"今節平均Ｓタイミング", u"今節Ｓ回数"},
    {161, u"今節平均Ｓ順位", u"今節Ｓ回数"},
    {164, u"今節平均展示順位", u"今節展示回数"},
    {167, u"展示タイム", u""},
};

struct DataOther {
  qint16 Item;
  const char16_t* Field;
  const char16_t* Count;
};

constexpr DataOther kOthers[] = {
    {2, u"進入コース ", u""},
    {3, u"Ｓタイミング", u""},
    {4, u"Ｓ順位", u""},
    {25, u"人気", u""},
    // Demerit points per start, in hundredths; 0 without starts this term.
    {170, u"IIf(今期出走回数 = 0, 0, Int(事故点合計 / 今期出走回数 * 100 + 0.5000001))", u"今期出走回数"},
    {171, u"Ｆ回数", u"今期出走回数"},
    {172, u"艇番", u""},
    {173, u"予想進入コース", u""},
    {174, u"Ｓ展示コース", u""},
};

const DataBase* DataBaseOf(qint16 item) {
  if (item < 101 || item > 169) return nullptr;
  return &kBases[(item - 101) / 3];
}

const DataOther* OtherOf(qint16 item) {
  const auto* it = std::find_if(std::begin(kOthers), std::end(kOthers),
                                [item](const DataOther& o) { return o.Item == item; });
  return it == std::end(kOthers) ? nullptr : it;
}

}  // namespace

bool IsDataItem(qint16 DataNumber) {
  return DataNumber == 2 || DataNumber == 3 || DataNumber == 4 || DataNumber == 25 ||
         (DataNumber >= 101 && DataNumber <= 174);
}

const DataKubun& GetDataKubun(qint16 DataNumber) {
  if (IsRankItem(DataNumber)) return kRank;
  for (const DataGroup& g : kGroups) {
    if (std::find(g.Items.begin(), g.Items.end(), DataNumber) != g.Items.end() && DataNumber != 0) {
      return g.Kubun;
    }
  }
  vt::RaiseSubscript();
}

QString DataLabel(const DataKubun& kubun, int intRow) {
  const bool last = intRow == kubun.Rows;
  const int valueRow = kubun.RangeWords && last ? intRow - 1 : intRow;
  // On exact hundredths, so that zero takes the format's zero section.
  vt::Decimal value = vt::Decimal::FromInt(
      std::llround(kubun.First * 100) + static_cast<qint64>(valueRow - 1) * std::llround(kubun.Step * 100));
  if (!value.isZero()) value.exponent -= 2;
  const QString number =
      QString(QString(kubun.Width, u' ') + vt::Format(value, QString::fromUtf16(kubun.Format)))
          .right(kubun.Width);
  QString label = number + QString::fromUtf16(kubun.Suffix);
  if (kubun.RangeWords) label += intRow == 1 ? u"以上"_s : last ? u"未満"_s : u" ～ "_s;
  return label;
}

QString DataField(qint16 DataNumber) {
  if (const DataOther* other = OtherOf(DataNumber)) return QString::fromUtf16(other->Field);
  const DataBase* base = DataBaseOf(DataNumber);
  if (base == nullptr) vt::RaiseSubscript();
  const QString x = QString::fromUtf16(base->Field);
  switch (DataNumber - base->Base) {
    case 0: return DataNumber == 167 ? u"IIf(展示タイム < 580, Null, 展示タイム)"_s : x;
    case 1: return x + u"順位"_s;
    default: return u'(' + x + u" - Ｒ"_s + x + u')';
  }
}

QString DataCountField(qint16 DataNumber) {
  if (const DataOther* other = OtherOf(DataNumber)) return QString::fromUtf16(other->Count);
  const DataBase* base = DataBaseOf(DataNumber);
  return base == nullptr ? QString() : QString::fromUtf16(base->Count);
}

QString DataBucket(qint16 DataNumber) {
  const DataKubun& kubun = GetDataKubun(DataNumber);
  QString bucket = DataField(DataNumber);
  if (kubun.Divisor >= 2) bucket = u"Int("_s + bucket + u" / "_s + QString::number(kubun.Divisor) + u')';
  if (kubun.Offset != 0) bucket = QString::number(kubun.Offset) + u" - "_s + bucket;
  return bucket;
}

const std::vector<DataMeasure>& DataMeasures() {
  // Only a paid wheel counts: its tickets, hits and payout.
  static const std::vector<DataMeasure> measures = [] {
    const QString paid = u"IIf("_s + paidwheel::PaidSQL() + u", "_s;
    return std::vector<DataMeasure>{
        {u"出走有効数", false, u"艇番"_s},
        {u"一着回数", false, u"IIf(着順 = 1, True, Null)"_s},
        {u"二着回数", false, u"IIf(着順 = 2, True, Null)"_s},
        {u"三着回数", false, u"IIf(着順 = 3, True, Null)"_s},
        {u"舟券有効数", true, paid + u"有効艇数 - 1, 0)"_s},
        {u"舟券的中数", true, paid + u"的中舟券数, 0)"_s},
        {u"払戻金合計", true, paid + u"的中払戻金, 0)"_s},
    };
  }();
  return measures;
}

QString DataFrom() { return u"FROM Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ"_s; }

QString DataWhere() { return u"WHERE (着順 Between 1 And 12) And (競走成績 = True) And "_s; }

namespace {

// The starts condition on the item's own count column. The window offers
// it only for the items that have one.
QString DataCountSQL(AnalyzeQuery& state) {
  const QString countField = DataCountField(state.DataNumber);
  if (state.JokenData.SQL.isEmpty() || countField.isEmpty()) return QString();
  return u"And "_s + state.JokenData.CountSQL(countField) + u' ';
}

QString ItemRowsSQL(AnalyzeQuery& state) { return MakeDataRowsSQL(state, {state.DataNumber}); }

}  // namespace

QString MakeDataSQL(AnalyzeQuery& state) {
  const QString bucket = DataBucket(state.DataNumber);
  QString select = u"SELECT "_s + bucket + u" AS データ"_s;
  for (const DataMeasure& m : DataMeasures()) {
    select += (m.Sum ? u", Sum("_s : u", Count("_s) + m.Expr + u") AS "_s + QString::fromUtf16(m.Name);
  }
  select += u' ' + DataFrom();
  return MakeAnalyzeSQL(state, select, DataWhere(), u" "_s, DataCountSQL(state) + u"GROUP BY "_s + bucket + u';');
}

QString MakeDataRowsSQL(AnalyzeQuery& state, const std::vector<qint16>& items) {
  QString select = u"SELECT "_s;
  for (size_t i = 0; i < items.size(); ++i) {
    select += DataBucket(items[i]) + u" AS データ"_s + QString::number(i) + u", "_s;
  }
  const std::vector<DataMeasure>& measures = DataMeasures();
  for (size_t m = 0; m < measures.size(); ++m) {
    select += (m > 0 ? u", "_s : QString()) + measures[m].Expr + u" AS "_s + QString::fromUtf16(measures[m].Name);
  }
  select += u' ' + DataFrom();
  return MakeAnalyzeSQL(state, select, DataWhere(), u" "_s, DataCountSQL(state) + u';');
}

const GroupedRows& DataGroupedRows() {
  static const GroupedRows grouped = [] {
    GroupedRows g{ItemRowsSQL, {}};
    for (const DataMeasure& m : DataMeasures()) g.sums.push_back(m.Sum);
    return g;
  }();
  return grouped;
}

std::vector<DataShukei> TallyData(AnalyzeQuery& state) {
  const int rows = GetDataKubun(state.DataNumber).Rows + 2;
  const int undefined = rows - 1, lastBucket = rows - 2;
  PartTallies<std::vector<DataShukei>> parts(state, std::vector<DataShukei>(static_cast<size_t>(rows)));
  // データ, 出走有効数, 一着回数, 二着回数, 三着回数, 舟券有効数, 舟券的中数, 払戻金合計
  // The rows before grouping, grouped as the statement groups them: the
  // sort of a grouped statement costs more than its reading.
  parts.Scan(MakeDataSQL, [=](std::vector<DataShukei>& tally, const vt::ScanRow& row) {
    // Beyond the table: its first or last bucket row.
    const int r =
        row.IsNull(0) ? undefined : static_cast<int>(std::clamp<qint64>(WholeOf(row, 0), 1, lastBucket));
    DataShukei& t = tally[static_cast<size_t>(r)];
    t.Starts += static_cast<qint32>(WholeOf(row, 1));
    t.First += static_cast<qint32>(WholeOf(row, 2));
    t.Second += static_cast<qint32>(WholeOf(row, 3));
    t.Third += static_cast<qint32>(WholeOf(row, 4));
    t.Tickets += static_cast<qint32>(WholeOf(row, 5));
    t.Hits += static_cast<qint32>(WholeOf(row, 6));
    t.Payout += WholeOf(row, 7);
  }, &DataGroupedRows());
  return parts.Total();
}

}  // namespace analyze
