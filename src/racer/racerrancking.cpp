#include "racer/racerrancking.h"

#include <QStringList>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <unordered_map>

#include "common/basData.h"
#include "common/basDataSave.h"
#include "common/basFunction.h"
#include "common/periodparts.h"
#include "data/basImport.h"
#include "data/racertotals.h"
#include "platform/dayserial.h"
#include "platform/dbscan.h"
#include "platform/flexgrid.h"
#include "platform/textfilewriter.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "racer/gridlayout.h"

namespace racerrancking {

namespace {

using namespace Qt::StringLiterals;
using namespace racergrids;
using vt::Variant;

const Column kColumns[kCols] = {
    {780, 4, kCenter, u"順位"},         {1560, 12, kLeft, u"選手名"},
    {780, 4, kCenter, u"登録\r\n番号"}, {660, 4, kCenter, u"出走\r\n回数"},
    {660, 4, kCenter, u"１着\r\n回数"}, {660, 4, kCenter, u"２着\r\n回数"},
    {660, 4, kCenter, u"３着\r\n回数"}, {900, 6, kRight, u"１着率"},
    {900, 6, kRight, u"２連率"},        {900, 6, kRight, u"３連率"},
    {900, 5, kCenter, u"勝率"},         {540, 2, kCenter, u"能\r\n力"},
    {540, 3, kCenter, u"優\r\n勝"},     {540, 3, kCenter, u"優\r\n出"},
    {660, 4, kCenter, u"平均\r\nＳＴ"}, {720, 4, kCenter, u"平均\r\nＳ順"},
    {720, 4, kCenter, u"平均\r\n展順"}, {720, 4, kCenter, u"平均\r\n人気"},
    {1020, 7, kRight, u"回収率"},
};

}  // namespace

const QStringList& SortItems() {
  static const QStringList items = {
      u"選手名"_s,       u"登録番号"_s,     u"出走回数"_s, u"１着回数"_s,         u"２着回数"_s,
      u"３着回数"_s,     u"１着率"_s,       u"２連対率"_s, u"３連対率"_s,         u"勝率"_s,
      u"能力指数"_s,     u"優勝回数"_s,     u"優出回数"_s, u"平均Ｓタイミング"_s, u"平均Ｓ順位"_s,
      u"平均展示順位"_s, u"平均人気順位"_s, u"回収率"_s};
  return items;
}

std::vector<racerdata::KikanItem> ListShukeiKikan(vt::Database& db) {
  std::vector<racerdata::KikanItem> items;
  vt::Recordset rs = db.OpenRecordset(u"Ｑ期別成績リスト"_s, vt::RecordsetType::ForwardOnly);
  const int fYear = rs.RequireFieldIndex(u"年"_s), fKi = rs.RequireFieldIndex(u"期"_s);
  for (; !rs.Eof(); rs.MoveNext()) {
    const int code =
        static_cast<int>(rs.Fields(fYear).Value().toInt64() * 10 + rs.Fields(fKi).Value().toInt64());
    items.push_back({racerdata::FormatKiCode(code), code});
  }
  rs.Close();
  return items;
}

namespace {

// The figures of the period query, in the order of its select list (kept
// with the racers' totals, which hold the same figures per run of days).
using racertotals::Figure;
using racertotals::kFigureCount;
using racertotals::kFigures;
using racertotals::Total;

// A racer's values: the registration number, then the figures.
using RanckingValues = std::array<Variant, 1 + kFigureCount>;

QString Expr(const Figure& f) { return QString::fromUtf16(f.expr); }

// "FROM … WHERE …" of the period query over the races from `datFrom` to
// `datTo`.
QString PeriodSource(double datFrom, double datTo, const clsJokenSenshu& JokenSenshu,
                     clsJokenRace& JokenRace) {
  QString strSQL = u"FROM Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ"_s;
  strSQL = JokenRace.AddSQLTable(strSQL);
  strSQL += u"WHERE (競走成績 = True) And "_s + basFunction::MakeRaceIDWhere(datFrom, datTo);
  if (!JokenRace.SQL.isEmpty()) {
    JokenRace.MakeSQL();
    strSQL += u" And "_s + JokenRace.SQL;
  }
  if (!JokenSenshu.SQL.isEmpty()) {
    strSQL +=
        u" And (Ｔ出走選手.登録番号 IN (SELECT 登録番号 FROM Ｔ選手情報 WHERE "_s + JokenSenshu.SQL + u"))"_s;
  }
  return strSQL;
}

// The same rows as PeriodSource for a part under a race condition: the
// races are chosen first, in a list of their ids, and their entrants are
// read by the ids. Without the list the entrants of every race of the part
// are read and most dropped by the condition.
QString PartSource(double datFrom, double datTo, const clsJokenSenshu& JokenSenshu, clsJokenRace& JokenRace) {
  if (JokenRace.SQL.isEmpty()) return PeriodSource(datFrom, datTo, JokenSenshu, JokenRace);
  const QString strPeriod = basFunction::MakeRaceIDWhere(datFrom, datTo);
  const QString strRaces = JokenRace.ChosenRacesSQL(u"(競走成績 = True) And "_s + strPeriod);
  QString strSQL =
      u"FROM Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ WHERE "_s;
  strSQL += strPeriod + u" And (Ｔ出走選手.レースＩＤ IN ("_s + strRaces + u"))"_s;
  if (!JokenSenshu.SQL.isEmpty()) {
    strSQL +=
        u" And (Ｔ出走選手.登録番号 IN (SELECT 登録番号 FROM Ｔ選手情報 WHERE "_s + JokenSenshu.SQL + u"))"_s;
  }
  return strSQL;
}

}  // namespace

QString MakeRanckingSQL(double datFrom, double datTo, const clsJokenSenshu& JokenSenshu,
                        clsJokenRace& JokenRace, const clsJokenData& JokenData) {
  QString strSQL = u"SELECT Ｔ出走選手.登録番号"_s;
  for (const Figure& f : kFigures) {
    const QString fn = f.total == Total::Count ? u"Count"_s : f.total == Total::Avg ? u"Avg"_s : u"Sum"_s;
    strSQL += u", "_s + fn + u'(' + Expr(f) + u") AS "_s + QString::fromUtf16(f.name);
  }
  strSQL += u' ' + PeriodSource(datFrom, datTo, JokenSenshu, JokenRace) + u" GROUP BY Ｔ出走選手.登録番号"_s;
  if (!JokenData.SQL.isEmpty()) {
    // The count of starts is an aggregate here.
    strSQL += u" HAVING "_s +
              QString(JokenData.SQL).replace(u"出走回数"_s, u"Count(選手着順点)"_s, Qt::CaseInsensitive);
  }
  return strSQL + u';';
}

QString MakeKibetsuRanckingSQL(int intKiCode, const clsJokenSenshu& JokenSenshu,
                               const clsJokenData& JokenData) {
  QString strSQL =
      u"SELECT Ｔ期別成績.登録番号, 勝率, 能力指数, 平均Ｓタイミング, 平均Ｓ順位, 平均展示タイム順位, "
      u"平均人気順位, 回収率, 出走回数, 一着回数, 二着回数, 三着回数, 優勝回数, 優出回数, "
      u"名前, 性別コード, マーク "
      u"FROM Ｔ期別成績 INNER JOIN Ｔ選手情報 ON Ｔ期別成績.登録番号 = Ｔ選手情報.登録番号 "_s;
  strSQL += u"WHERE (Ｔ期別成績.年 = "_s + QString::number(intKiCode / 10) + u") And (Ｔ期別成績.期 = "_s +
            QString::number(intKiCode % 10) + u')';
  if (!JokenSenshu.SQL.isEmpty()) strSQL += u" And "_s + JokenSenshu.SQL;
  if (!JokenData.SQL.isEmpty()) strSQL += u" And "_s + JokenData.SQL;
  return strSQL + u';';
}

namespace {

// A row of either query from its values (the term's averages are kept × 100).
RanckingRow MakeRow(const RanckingValues& v, bool blnKibetsu) {
  const double scale = blnKibetsu ? 100 : 1;
  RanckingRow row;
  row.intSenshuID = static_cast<int>(v[0].toInt64());
  row.blnNoNumber = v[0].isNull();
  row.lngShusso = v[1].toInt64();
  row.vntChaku1 = v[2];
  row.vntChaku2 = v[3];
  row.vntChaku3 = v[4];
  row.vntYusho = v[5];
  row.vntYushutu = v[6];
  row.vntSTiming = v[7];
  row.vntSJuni = Scaled(v[8], scale);
  row.vntTenjiJuni = Scaled(v[9], scale);
  row.vntNinki = Scaled(v[10], scale);
  row.vntShoritu = Scaled(v[11], scale);
  row.vntNouryoku = v[12];
  row.vntKaishuBase = blnKibetsu ? Variant(10) : v[13];
  row.vntKaishu = v[14];
  return row;
}

// Names by the racer's key, not by a join: one seek per racer.
void SeekNames(vt::Database& db, std::vector<RanckingRow>& rows) {
  vt::Recordset racers = db.OpenRecordset(u"Ｔ選手情報"_s, vt::RecordsetType::Table);
  racers.SetIndex(u"主キー"_s);
  const int rName = racers.RequireFieldIndex(u"名前"_s);
  const int rSeibetu = racers.RequireFieldIndex(u"性別コード"_s);
  const int rMark = racers.RequireFieldIndex(u"マーク"_s);
  for (RanckingRow& row : rows) {
    if (row.blnNoNumber) continue;
    racers.Seek(u"=", {row.intSenshuID});
    if (racers.NoMatch()) continue;
    row.blnFound = true;
    row.strName = racers.Fields(rName).Value().toString();
    row.intMark = static_cast<int>(racers.Fields(rMark).Value().toInt64());
    row.intSeibetu = static_cast<int>(racers.Fields(rSeibetu).Value().toInt64());
  }
  racers.Close();
}

}  // namespace

std::vector<RanckingRow> ReadRancking(vt::Database& db, const QString& strSQL, bool blnKibetsu) {
  vt::QueryDef qdf = db.CreateQueryDef(QString(), strSQL);
  vt::Recordset rs = qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
  std::array<int, 1 + kFigureCount> fields{};
  fields[0] = rs.RequireFieldIndex(u"登録番号"_s);
  for (int i = 0; i < kFigureCount; ++i) {
    QString name = QString::fromUtf16(kFigures[i].name);
    if (blnKibetsu && name == u"平均展示順位"_s) name = u"平均展示タイム順位"_s;
    if (blnKibetsu && name == u"払戻金合計"_s) name = u"回収率"_s;
    fields[i + 1] = blnKibetsu && name == u"舟券有効数"_s ? -1 : rs.RequireFieldIndex(name);
  }
  const int fName = blnKibetsu ? rs.RequireFieldIndex(u"名前"_s) : -1;
  const int fSeibetu = blnKibetsu ? rs.RequireFieldIndex(u"性別コード"_s) : -1;
  const int fMark = blnKibetsu ? rs.RequireFieldIndex(u"マーク"_s) : -1;
  std::vector<RanckingRow> rows;
  RanckingValues values;
  for (; !rs.Eof(); rs.MoveNext()) {
    for (size_t i = 0; i < fields.size(); ++i) {
      values[i] = fields[i] < 0 ? Variant(vt::null) : rs.Fields(fields[i]).Value();
    }
    RanckingRow& row = rows.emplace_back(MakeRow(values, blnKibetsu));
    if (blnKibetsu) {
      row.blnFound = true;
      row.strName = rs.Fields(fName).Value().toString();
      row.intMark = static_cast<int>(rs.Fields(fMark).Value().toInt64());
      row.intSeibetu = static_cast<int>(rs.Fields(fSeibetu).Value().toInt64());
    }
  }
  rs.Close();
  qdf.Close();
  if (!blnKibetsu) SeekNames(db, rows);
  return rows;
}

int PeriodRanckingParts(double datFrom, double datTo, const clsJokenSenshu& JokenSenshu) {
  const qint64 days = static_cast<qint64>(std::floor(datTo) - std::floor(datFrom)) + 1;
  // The racers of a racer condition are found by their index, which the
  // grouped query walks faster than parts that each tally their starts,
  // until the period is long enough for the parts to win again.
  if (!JokenSenshu.SQL.isEmpty() && days < kRacerConditionPartsFromDays) return kOneQuery;
  const int parts = basFunction::PeriodPartCount(days);
  return parts <= 1 ? kOneQuery : parts;
}

namespace {

// A racer's totals: per figure, how many values were not Null and their
// sum (counted figures have no sum).
struct Totals {
  std::array<qint64, kFigureCount> n{}, sum{};
  void Add(const Totals& t) {
    for (size_t i = 0; i < n.size(); ++i) {
      n[i] += t.n[i];
      sum[i] += t.sum[i];
    }
  }
};
// The racers' totals by registration number (kNoNumber: none).
using Tally = std::unordered_map<qint64, Totals>;
constexpr qint64 kNoNumber = std::numeric_limits<qint64>::min();

// The numbers of a racer's line kept for a run: the registration number,
// every figure's count, then the sums of the figures that have one.
constexpr int kKeptNumbers = [] {
  int count = 1 + kFigureCount;
  for (const Figure& f : kFigures) count += f.total != Total::Count ? 1 : 0;
  return count;
}();

// A run's tally as kept: one line per racer in the order of their numbers,
// its numbers separated by blanks.
QString TallyToText(const Tally& tally) {
  std::vector<std::pair<qint64, const Totals*>> racers;
  racers.reserve(tally.size());
  for (const auto& [number, t] : tally) racers.emplace_back(number, &t);
  std::sort(racers.begin(), racers.end());
  std::string text;
  text.reserve(tally.size() * 24 * 4);
  char buffer[24];
  const auto put = [&](qint64 v, char after) {
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    text.append(buffer, end);
    text += after;
  };
  for (const auto& [number, t] : racers) {
    put(number, ' ');
    for (size_t i = 0; i < t->n.size(); ++i) put(t->n[i], ' ');
    for (size_t i = 0; i < t->sum.size(); ++i) {
      if (kFigures[i].total != Total::Count) put(t->sum[i], ' ');
    }
    text.back() = '\n';
  }
  return QString::fromLatin1(text);
}

// The tally a text of TallyToText gives, added to `into`; false (and
// nothing added) for a text it did not write.
bool AddTallyText(QStringView text, Tally& into) {
  std::vector<std::array<qint64, kKeptNumbers>> lines;
  const QChar* p = text.data();
  const QChar* const end = p + text.size();
  while (p != end) {
    std::array<qint64, kKeptNumbers>& line = lines.emplace_back();
    for (int k = 0; k < kKeptNumbers; ++k) {
      if (p == end) return false;
      const bool minus = *p == u'-';
      if (minus) ++p;
      const QChar* const digits = p;
      quint64 v = 0;
      for (; p != end && p->unicode() >= u'0' && p->unicode() <= u'9' && p - digits < 19; ++p) {
        v = v * 10 + (p->unicode() - u'0');
      }
      // 19 digits at most: the kept numbers are far below that (and the
      // least number, kNoNumber, has 19).
      if (p == digits || p == end) return false;
      if (*p != (k + 1 < kKeptNumbers ? u' ' : u'\n')) return false;
      ++p;
      line[static_cast<size_t>(k)] = minus ? static_cast<qint64>(0 - v) : static_cast<qint64>(v);
    }
  }
  for (const auto& line : lines) {
    Totals& t = into[line[0]];
    size_t k = 1;
    for (size_t i = 0; i < t.n.size(); ++i) t.n[i] += line[k++];
    for (size_t i = 0; i < t.sum.size(); ++i) {
      if (kFigures[i].total != Total::Count) t.sum[i] += line[k++];
    }
  }
  return true;
}

}  // namespace

std::vector<RanckingRow> ReadPeriodRancking(vt::Database& db, double datFrom, double datTo,
                                            const clsJokenSenshu& JokenSenshu, clsJokenRace& JokenRace,
                                            const clsJokenData& JokenData, int intParts) {
  if (intParts == kChooseParts) intParts = PeriodRanckingParts(datFrom, datTo, JokenSenshu);
  // The start-count condition is applied to the added-up counts; a text
  // that is not the condition's own range goes to the database as it is.
  const bool having = !JokenData.SQL.isEmpty();
  if (intParts == kOneQuery ||
      (having && (JokenData.To(1).isEmpty() || JokenData.SQL != JokenData.CountSQL(u"出走回数"_s)))) {
    return ReadRancking(db, MakeRanckingSQL(datFrom, datTo, JokenSenshu, JokenRace, JokenData), false);
  }
  const qint64 lngMin = having ? JokenData.From(1).toLongLong() : 0;
  const qint64 lngMax = having ? JokenData.To(1).toLongLong() : 0;

  // Each part reads the figures' values of every start in the races of
  // consecutive days; they are counted and summed here per racer, which is
  // far quicker than having each part sort its starts for a grouping. The
  // runs of days wholly inside the period whose totals are kept
  // (data/racertotals.h; not under a race condition, which they do not
  // know) are read from those instead, by one more part. Under a race
  // condition the runs' totals of the parts' statement are kept with it
  // (racertotals::KeepResults, by its text) once read, and read from there
  // later; not under a racer condition, which reads the racers' table.
  // The whole days of the period, taken as the race ids take them.
  using racertotals::kRunDays;
  const qint64 firstDay = vt::SerialDayNumber(datFrom, vt::DayRounding::Nearest);
  const qint64 lastDay = vt::SerialDayNumber(datTo, vt::DayRounding::Nearest);
  const qint64 firstRun = (firstDay + kRunDays - 1) / kRunDays, lastRun = (lastDay + 1) / kRunDays - 1;
  const bool keep = !JokenRace.SQL.isEmpty() && JokenSenshu.SQL.isEmpty() && firstDay >= 0 &&
                    lastRun - firstRun + 1 >= kKeptFromRuns && racertotals::Kept(db);

  QString strSelect = u"SELECT Ｔ出走選手.登録番号"_s;
  for (const Figure& f : kFigures) strSelect += u", "_s + Expr(f);
  // Kept per run: each start's race id gives its run.
  if (keep) strSelect += u", Ｔ出走選手.レースＩＤ"_s;
  const int fRaceID = 1 + kFigureCount;

  std::vector<qint64> runs;  // not read from the entrants
  QString strKey;
  Tally kept;
  if (JokenRace.SQL.isEmpty() && firstDay >= 0) {
    runs = racertotals::TotalledRuns(db, firstRun, lastRun);
  } else if (keep) {
    strKey = strSelect + u' ' + PartSource(0, 0, JokenSenshu, JokenRace) + u';';
    for (const auto& [run, text] : racertotals::KeptResults(db, strKey, firstRun, lastRun)) {
      if (AddTallyText(text, kept)) runs.push_back(run);
    }
  }
  // The days read from the entrants: the period less the runs.
  std::vector<std::pair<qint64, qint64>> gaps;
  qint64 next = firstDay;
  for (const qint64 k : runs) {
    if (k * kRunDays > next) gaps.emplace_back(next, k * kRunDays - 1);
    next = (k + 1) * kRunDays;
  }
  if (next <= lastDay) gaps.emplace_back(next, lastDay);
  qint64 gapDays = 0;
  for (const auto& [from, to] : gaps) gapDays += to - from + 1;

  std::vector<QString> texts;
  for (const auto& [gapFrom, gapTo] : gaps) {
    const qint64 days = gapTo - gapFrom + 1;
    const qint64 parts = std::max<qint64>(std::max(1, intParts) * days / gapDays, 1);
    for (const auto& [from, to] : basFunction::PeriodDayParts(gapFrom, gapTo, parts)) {
      texts.push_back(strSelect + u' ' +
                      PartSource(static_cast<double>(from), static_cast<double>(to), JokenSenshu, JokenRace) +
                      u';');
    }
  }
  const int rawParts = static_cast<int>(texts.size());
  if (JokenRace.SQL.isEmpty() && !runs.empty()) {
    QString strTotals = u"SELECT 登録番号"_s;
    for (int i = 0; i < kFigureCount; ++i) {
      strTotals += u", "_s + racertotals::CountColumn(i);
      if (kFigures[i].total != Total::Count) strTotals += u", "_s + racertotals::SumColumn(i);
    }
    strTotals += u" FROM "_s + racertotals::TotalsTable() + u" WHERE (区間 Between "_s +
                 QString::number(firstRun) + u" And "_s + QString::number(lastRun) +
                 u") And (区間 In (SELECT 区間 FROM "_s + racertotals::RunsTable() + u" WHERE 済 = True))"_s;
    if (!JokenSenshu.SQL.isEmpty()) {
      strTotals += u" And (登録番号 IN (SELECT 登録番号 FROM Ｔ選手情報 WHERE "_s + JokenSenshu.SQL + u"))"_s;
    }
    texts.push_back(strTotals + u';');
  }

  // One tally per part; when keeping, the starts of the runs wholly inside
  // the period go to their run's tally instead (a part reads consecutive
  // days, so its run's tally is looked up again only when the run changes).
  std::vector<Tally> tallies(texts.size());
  struct RunTallies {
    std::map<qint64, Tally> runs;
    qint64 last = -1;  // the run of the part's last start and its tally
    Tally* tally = nullptr;
  };
  std::vector<RunTallies> runTallies(keep ? texts.size() : 0);
  if (!texts.empty())
    db.ScanParts(texts, [&](int part, const vt::ScanRow& row) {
      Tally& tally = tallies[static_cast<size_t>(part)];
      if (part == rawParts) {
        const qint64 number = row.Int(0);
        Totals& t = tally[number == racertotals::kNoNumber ? kNoNumber : number];
        int column = 1;
        for (int i = 0; i < kFigureCount; ++i) {
          t.n[static_cast<size_t>(i)] += row.Int(column++);
          if (kFigures[i].total != Total::Count) t.sum[static_cast<size_t>(i)] += row.Int(column++);
        }
        return;
      }
      Tally* into = &tally;
      if (keep) {
        const qint64 run = row.Int(fRaceID) / 10000 / kRunDays;
        if (run >= firstRun && run <= lastRun) {
          RunTallies& r = runTallies[static_cast<size_t>(part)];
          if (run != r.last) {
            r.last = run;
            r.tally = &r.runs[run];
          }
          into = r.tally;
        }
      }
      Totals& t = (*into)[row.IsNull(0) ? kNoNumber : row.Int(0)];
      for (int i = 0; i < kFigureCount; ++i) {
        if (row.IsNull(i + 1)) continue;
        ++t.n[static_cast<size_t>(i)];
        if (kFigures[i].total != Total::Count) t.sum[static_cast<size_t>(i)] += row.Int(i + 1);
      }
    });

  Tally total;
  const auto addUp = [&total](const Tally& tally) {
    for (const auto& [number, t] : tally) total[number].Add(t);
  };
  for (const Tally& tally : tallies) addUp(tally);
  addUp(kept);
  if (keep) {
    // A run split between two parts is one tally again; a run without
    // starts under the condition is kept empty.
    std::map<qint64, Tally> read;
    for (const auto& [from, to] : gaps) {
      for (qint64 k = std::max(firstRun, (from + kRunDays - 1) / kRunDays); k <= (to + 1) / kRunDays - 1; ++k)
        read[k];
    }
    for (RunTallies& part : runTallies) {
      for (auto& [run, tally] : part.runs) {
        Tally& into = read[run];
        if (into.empty()) {
          into = std::move(tally);
        } else {
          for (const auto& [number, t] : tally) into[number].Add(t);
        }
      }
    }
    // The texts on as many threads as the parts had.
    std::vector<std::pair<qint64, const Tally*>> byRun;
    for (const auto& [run, tally] : read) {
      addUp(tally);
      byRun.emplace_back(run, &tally);
    }
    std::vector<QString> runTexts(byRun.size());
    {
      std::vector<std::thread> threads;
      const size_t count = std::min(byRun.size(), static_cast<size_t>(std::max(1, vt::ScanPartCount())));
      for (size_t k = 0; k < count; ++k) {
        threads.emplace_back([&, k] {
          for (size_t i = k; i < byRun.size(); i += count) runTexts[i] = TallyToText(*byRun[i].second);
        });
      }
      for (std::thread& t : threads) t.join();
    }
    std::map<qint64, QString> fresh;
    for (size_t i = 0; i < byRun.size(); ++i) fresh.emplace(byRun[i].first, std::move(runTexts[i]));
    if (!fresh.empty()) {
      try {
        basImport::InTransaction(db, [&] { racertotals::KeepResults(db, strKey, fresh); });
      } catch (const vt::VbError&) {
        // A database that cannot keep them (read only) gives the same
        // figures the next time, read from its entrants.
      }
    }
  }

  // By registration number, none first (as the grouped query gives them).
  std::vector<std::pair<qint64, const Totals*>> racers;
  racers.reserve(total.size());
  for (const auto& [number, t] : total) racers.emplace_back(number, &t);
  std::sort(racers.begin(), racers.end());
  std::vector<RanckingRow> rows;
  RanckingValues values;
  for (const auto& [key, totals] : racers) {
    const Totals& t = *totals;
    if (having && (t.n[0] < lngMin || t.n[0] > lngMax)) continue;  // 出走回数
    values[0] = key == kNoNumber ? Variant(vt::null) : Variant(key);
    for (size_t i = 0; i < t.n.size(); ++i) {
      switch (kFigures[i].total) {
        case Total::Count: values[i + 1] = Variant(t.n[i]); break;
        case Total::Avg:
          values[i + 1] = t.n[i] == 0 ? Variant(vt::null)
                                      : Variant(static_cast<double>(t.sum[i]) / static_cast<double>(t.n[i]));
          break;
        case Total::Sum: values[i + 1] = t.n[i] == 0 ? Variant(vt::null) : Variant(t.sum[i]); break;
      }
    }
    rows.push_back(MakeRow(values, false));
  }
  SeekNames(db, rows);
  return rows;
}

// ------------------------------------------------------------------ grid

void InitGrid(vt::FlexGrid& g) {
  Begin(g, {1, kCols, 1, 0, 320, vt::kSysAppWorkspace, true});
  g.SetRowHeight(0, 630);
  SetColumns(g, kColumns, true);
  End(g);
}

void InitJokenGrid(vt::FlexGrid& g) {
  Begin(g, {1, 2, 1, 0, 0, vt::kSysAppWorkspace, true});
  g.SetRowHeight(0, 300);
  g.SetColWidth(0, 1100);
  g.SetColWidth(1, 9800);
  g.SetColAlignment(0, kCenter);
  g.SetColAlignment(1, kLeft);
  Put(g, 0, 0, u"指定項目"_s);
  Put(g, 0, 1, u"集計条件"_s);
  g.SetCellAlignment(kCenter);
  End(g);
}

void ClearGrid(vt::FlexGrid& g) {
  g.SetRows(1);
  g.update();
}

void PrintRancking(vt::FlexGrid& g, const std::vector<RanckingRow>& rows) {
  const bool redraw = g.Redraw();
  g.SetRedraw(false);
  g.SetRows(1 + static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) {
    const int r = static_cast<int>(i) + 1;
    const RanckingRow& row = rows[i];
    if (row.blnFound) {
      g.SetRowData(r, row.intSenshuID);
      g.Select(r, 1);
      g.SetText(row.strName);
      g.SetCellBackColor(basData::GetMarkColor(row.intMark));
      g.SetCellForeColor(basData::GetSeibetuColor(row.intSeibetu));
    }
    // No number shows an empty cell: it sorts last and no search finds it.
    if (!row.blnNoNumber) g.SetTextMatrix(r, 2, FixedNumber(row.intSenshuID, 4));
    g.SetTextMatrix(r, 3, FixedNumber(row.lngShusso, 4));
    if (row.lngShusso > 0) {
      g.SetTextMatrix(r, 4, FixedNumber(row.vntChaku1, 4));
      g.SetTextMatrix(r, 5, FixedNumber(row.vntChaku2, 4));
      g.SetTextMatrix(r, 6, FixedNumber(row.vntChaku3, 4));
      const qint64 c1 = row.vntChaku1.toInt64(), c2 = row.vntChaku2.toInt64(), c3 = row.vntChaku3.toInt64();
      const std::pair<vt::OleColor, qint64> bars[] = {{kBar1, c1}, {kBar2, c1 + c2}, {kBar3, c1 + c2 + c3}};
      for (int k = 0; k < 3; ++k) {
        g.Select(r, 7 + k);
        basFunction::SetPercentBarCell(g, bars[k].first, bars[k].second, row.lngShusso);
      }
      if (!row.vntShoritu.isNull()) {
        g.Select(r, 10);
        g.SetCellFontBold(true);
        g.SetText(basFunction::FormatRate(row.vntShoritu.toDouble()));
      }
      g.SetTextMatrix(r, 11, vt::Format(row.vntNouryoku, u"0"_s));
      g.SetTextMatrix(r, 12, FixedNumber(row.vntYusho, 3));
      g.SetTextMatrix(r, 13, FixedNumber(row.vntYushutu, 3));
    }
    g.SetTextMatrix(r, 14, vt::Format(Scaled(row.vntSTiming, 100), u".00"_s));
    g.SetTextMatrix(r, 15, vt::Format(row.vntSJuni, u"0.00"_s));
    g.SetTextMatrix(r, 16, vt::Format(row.vntTenjiJuni, u"0.00"_s));
    g.SetTextMatrix(r, 17, vt::Format(row.vntNinki, u"0.00"_s));
    g.Select(r, 18);
    basFunction::SetRecoveryCell(g, row.vntKaishu, row.vntKaishuBase);
  }
  if (!rows.empty()) {
    g.Select(1, 0, g.Rows() - 1, 0);
    g.SetCellFontBold(true);
  }
  g.Select(0, 0);
  g.SetRedraw(redraw);
}

bool IsRateColumn(int lngSortCol) {
  // Item i of SortItems sorts column i + 1: 7..11 (１着率 to 能力指数) and
  // 14..18 (平均Ｓタイミング to 回収率).
  return (lngSortCol >= 7 && lngSortCol <= 11) || (lngSortCol >= 14 && lngSortCol <= 18);
}

void SortGrid(vt::FlexGrid& g, int lngSortCol, int intSortOrder, int intMinStarts) {
  if (g.Rows() <= 1) return;
  const bool redraw = g.Redraw();
  g.SetRedraw(false);
  SortRows(g, {lngSortCol, lngSortCol == 1, intSortOrder == 1, 2, true});
  // The racers of too few starts after the others (a stable sort keeps the
  // order within each part).
  constexpr int kStartsCol = 3;
  const bool minimum = intMinStarts > 0 && IsRateColumn(lngSortCol);
  const auto few = [&g, intMinStarts](int r) { return g.ValueMatrix(r, kStartsCol) < intMinStarts; };
  if (minimum) {
    std::vector<char> fewer(static_cast<size_t>(g.Rows()), 0);
    for (int r = 1; r < g.Rows(); ++r) fewer[static_cast<size_t>(r)] = few(r) ? 1 : 0;
    g.Sort([&fewer](int r1, int r2) { return fewer[static_cast<size_t>(r1)] - fewer[static_cast<size_t>(r2)]; });
  }
  QString previous = u"*"_s;
  int rank = 0, step = 1;
  for (int r = 1; r < g.Rows(); ++r) {
    if (minimum && few(r)) {
      g.SetTextMatrix(r, 0, QString());
      continue;
    }
    const QString text = g.TextMatrix(r, lngSortCol);
    if (text.compare(previous, Qt::CaseInsensitive) != 0) {
      rank += step;
      step = 1;
      previous = text;
    } else {
      ++step;
    }
    g.SetTextMatrix(r, 0, text.isEmpty() ? QString() : QString::number(rank));
  }
  g.SetRedraw(redraw);
}

std::optional<int> SearchNumber(const QString& strText) {
  try {
    return vt::CInt(strText);
  } catch (const vt::VbError&) {
    return std::nullopt;
  }
}

int FindSenshuRow(const vt::FlexGrid& g, int intSenshuID) {
  const QString text = FixedNumber(intSenshuID, 4);
  for (int r = 1; r < g.Rows(); ++r) {
    if (g.TextMatrix(r, 2) == text) return r;
  }
  return -1;
}

// ------------------------------------------------------------------ export

void WriteRancking(const QString& strFileName, int intSaveType, const RanckingText& t,
                   const vt::FlexGrid& grdJoken, const vt::FlexGrid& grdRancking) {
  vt::TextFileWriter f(strFileName);
  if (intSaveType == 1) {
    f.Print(u"【 "_s + t.strCaption + u" 】"_s);
    f.Print();
    basDataSave::WriteJokenHeader(f, t.datFrom, t.datTo, grdJoken);
    f.Print();
    f.Print(u"□ 順位データ □"_s);
    f.Print(t.strSortItem + u"（"_s + t.strSortOrder + u"）"_s);
    f.Print();
    f.Print(u"□ 集計結果 □"_s);
    basDataSave::WriteGridText(f, grdRancking, OneBlankGaps(kCols));
  } else if (intSaveType == 2) {
    basDataSave::WriteGridCsv(f, grdRancking);
  }
  f.Close();
}

}  // namespace racerrancking
