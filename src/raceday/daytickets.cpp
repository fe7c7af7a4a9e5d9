#include "raceday/daytickets.h"

#include <cmath>

#include "common/basFunction.h"
#include "data/basImport.h"
#include "data/oddstables.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace raceday {

namespace {

// The threshold as the table keys it: in ten-thousandths.
qint32 ThresholdKey(double dblThreshold) { return static_cast<qint32>(std::lround(dblThreshold * 10000.0)); }

QString Number(double x) { return QString::number(x, 'g', 17); }

// A list as its column holds it: "kind:combination:odds:chance:value" per
// ticket, separated by blanks.
QString PackTickets(const std::vector<odds::ValueTicket>& tickets) {
  QStringList parts;
  for (const odds::ValueTicket& t : tickets) {
    parts << QString::number(t.intRensho) + u':' + QString::number(t.intKumiban) + u':' + Number(t.dblOdds) +
                 u':' + Number(t.dblChance) + u':' + Number(t.dblValue);
  }
  return parts.join(u' ');
}

bool UnpackTickets(const QString& text, std::vector<odds::ValueTicket>& out) {
  out.clear();
  for (const QString& part : text.split(u' ', Qt::SkipEmptyParts)) {
    const QStringList f = part.split(u':');
    if (f.size() != 5) return false;
    bool ok[5] = {};
    odds::ValueTicket t;
    t.intRensho = f[0].toInt(&ok[0]);
    const int kumiban = f[1].toInt(&ok[1]);
    t.dblOdds = f[2].toDouble(&ok[2]);
    t.dblChance = f[3].toDouble(&ok[3]);
    t.dblValue = f[4].toDouble(&ok[4]);
    for (bool b : ok)
      if (!b) return false;
    if (odds::FindBetKind(t.intRensho) == nullptr || kumiban <= 0 || kumiban > 999) return false;
    t.intKumiban = static_cast<qint16>(kumiban);
    out.push_back(t);
  }
  return true;
}

void EnsureListedTable(vt::Database& db) {
  if (db.HasTable(kListedTable)) return;
  vt::TableDef def;
  def.name = kListedTable;
  def.fields = {
      {u"レースＩＤ"_s, vt::DbType::Long, 0, true, {}},
      {u"閾値"_s, vt::DbType::Long, 0, true, {}},  // the threshold in ten-thousandths
      {u"オッズ更新時間"_s, vt::DbType::Date, 0, false, {}},
      {u"買い目"_s, vt::DbType::Memo, 0, false, {}},
  };
  def.indexes = {{u"主キー"_s, {u"レースＩＤ"_s, u"閾値"_s}, true, true}};
  db.CreateTable(def);
}

bool SameTicket(const odds::ValueTicket& a, const odds::ValueTicket& b) {
  return a.intRensho == b.intRensho && a.intKumiban == b.intKumiban && a.dblOdds == b.dblOdds &&
         a.dblChance == b.dblChance && a.dblValue == b.dblValue;
}

}  // namespace

std::map<qint32, ListedTickets> ReadListed(vt::Database& db, double datDay, double dblThreshold) {
  std::map<qint32, ListedTickets> out;
  if (!db.HasTable(kListedTable)) return out;
  vt::Recordset rs = db.OpenRecordset(
      u"SELECT レースＩＤ, オッズ更新時間, 買い目 FROM "_s + kListedTable + u" WHERE レースＩＤ Between "_s +
          QString::number(basFunction::GetRaceIDFrom(datDay)) + u" And "_s +
          QString::number(basFunction::GetRaceIDTo(datDay)) + u" And 閾値 = "_s +
          QString::number(ThresholdKey(dblThreshold)) + u";"_s,
      vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) {
    ListedTickets listed;
    const vt::Variant update = rs.Fields(1).Value(), tickets = rs.Fields(2).Value();
    listed.datOdds = update.isNull() || update.isEmpty() ? vt::Nullable<double>(vt::null)
                                                         : vt::Nullable<double>(update.toDateSerial());
    if (!tickets.isNull() && !tickets.isEmpty() && !UnpackTickets(tickets.toString(), listed.tickets))
      continue;
    out[static_cast<qint32>(rs.Fields(0).Value().toInt64())] = std::move(listed);
  }
  rs.Close();
  return out;
}

void StoreListed(vt::Database& db, qint32 lngRaceID, double dblThreshold, const ListedTickets& listed) {
  basImport::InTransaction(db, [&] {
    EnsureListedTable(db);
    const QString where = u" WHERE レースＩＤ = "_s + QString::number(lngRaceID) + u" And 閾値 = "_s +
                          QString::number(ThresholdKey(dblThreshold));
    db.Execute(u"DELETE FROM "_s + kListedTable + where + u";"_s);
    vt::Recordset rs =
        db.OpenRecordset(u"SELECT * FROM "_s + kListedTable + where + u";"_s, vt::RecordsetType::Dynaset);
    rs.AddNew();
    rs.Fields(u"レースＩＤ"_s) = lngRaceID;
    rs.Fields(u"閾値"_s) = ThresholdKey(dblThreshold);
    rs.Fields(u"オッズ更新時間"_s) = listed.datOdds.hasValue() && listed.datOdds.value() != 0
                                         ? vt::Variant::Date(listed.datOdds.value())
                                         : vt::Variant(vt::null);
    rs.Fields(u"買い目"_s) = PackTickets(listed.tickets);
    rs.Update();
    rs.Close();
  });
}

bool SameListed(const ListedTickets& a, const ListedTickets& b) {
  const auto time = [](const vt::Nullable<double>& t) { return t.hasValue() ? t.value() : 0.0; };
  // The same time within half a second: the column keeps whole seconds.
  if (std::fabs(time(a.datOdds) - time(b.datOdds)) > 0.5 / 86400.0 || a.tickets.size() != b.tickets.size())
    return false;
  for (size_t i = 0; i < a.tickets.size(); ++i)
    if (!SameTicket(a.tickets[i], b.tickets[i])) return false;
  return true;
}

ListedTickets ListTickets(vt::Database& db, qint32 lngRaceID, double dblThreshold, bool blnBeforeClose,
                          const ListedTickets* kept, ListedTickets valued) {
  if (!blnBeforeClose && kept != nullptr) return *kept;
  if (kept == nullptr || !SameListed(*kept, valued)) StoreListed(db, lngRaceID, dblThreshold, valued);
  return valued;
}

}  // namespace raceday
