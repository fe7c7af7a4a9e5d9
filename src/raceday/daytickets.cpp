/*
 * Keeps one table row per race and threshold, its ticket list packed into text, and decides when a
 * fresh list replaces it. ListTickets compares the list just valued with the kept one and writes
 * through StoreListed, which packs it; ReadListed unpacks the rows again. Packing, unpacking and
 * comparing depend on one another: numbers must survive the text exactly, or an unchanged list
 * would look changed and be written again.
 */
#include "raceday/daytickets.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include "common/basFunction.h"
#include "data/basImport.h"
#include "data/oddstables.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace raceday {

namespace {

// The threshold as the table keys it: in ten-thousandths.
qint32 ThresholdKey(double dblThreshold) { return static_cast<qint32>(std::lround(dblThreshold * 10000.0)); }

// Seventeen significant digits bring a double back exactly, which the comparison in SameTicket
// needs; with fewer, a list read back could differ from the same list valued again.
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

// A number of the column, read as QString::toDouble and toInt read it (the
// column holds what Number and QString::number wrote), without making a
// string of each: a day's lists hold thousands of them.
template <class T>
bool ReadNumber(const char* begin, const char* end, T& out) {
  if (begin == end) return false;
  const std::from_chars_result r = std::from_chars(begin, end, out);
  // The number must fill its field: 12x stops at the x and is refused, and so is a value too large
  // for the type.
  return r.ec == std::errc() && r.ptr == end;
}

// On false, out may still hold the tickets read before the bad part, so the caller must drop it,
// as ReadListed does with the whole row.
bool UnpackTickets(const QString& text, std::vector<odds::ValueTicket>& out) {
  out.clear();
  const QByteArray bytes = text.toLatin1();
  const char* at = bytes.constData();
  const char* const end = at + bytes.size();
  while (at < end) {
    if (*at == ' ') {
      ++at;
      continue;
    }
    const char* part = at;
    while (at < end && *at != ' ') ++at;
    // kind:combination:odds:chance:value
    std::array<const char*, 6> bounds{};
    int fields = 0;
    bounds[0] = part;
    for (const char* c = part; c < at; ++c) {
      if (*c != ':') continue;
      if (++fields > 4) return false;
      bounds[static_cast<size_t>(fields)] = c + 1;
    }
    if (fields != 4) return false;
    // A field ends one before the next one's start, which leaves out the colon. For
    // 1:23:4.5:0.3:1.35 the starts are offsets 0, 2, 5, 9 and 13; the part ends at 17, so 18 is
    // set here and the last field runs from 13 to 17 by the same rule.
    bounds[5] = at + 1;
    const auto field = [&bounds](size_t i) { return std::pair{bounds[i], bounds[i + 1] - 1}; };
    odds::ValueTicket t;
    int kumiban = 0;
    if (!ReadNumber(field(0).first, field(0).second, t.intRensho) ||
        !ReadNumber(field(1).first, field(1).second, kumiban) ||
        !ReadNumber(field(2).first, field(2).second, t.dblOdds) ||
        !ReadNumber(field(3).first, field(3).second, t.dblChance) ||
        !ReadNumber(field(4).first, field(4).second, t.dblValue))
      return false;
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
  return ReadListed(db, basFunction::GetRaceIDFrom(datDay), basFunction::GetRaceIDTo(datDay), dblThreshold);
}

std::map<qint32, ListedTickets> ReadListed(vt::Database& db, qint32 lngFrom, qint32 lngTo,
                                           double dblThreshold) {
  std::map<qint32, ListedTickets> out;
  if (!db.HasTable(kListedTable)) return out;
  // The threshold is matched as a rounded whole number, 1.2 as 12000, so finding a row does not
  // hang on comparing doubles.
  vt::Recordset rs = db.OpenRecordset(u"SELECT レースＩＤ, オッズ更新時間, 買い目 FROM "_s + kListedTable +
                                          u" WHERE レースＩＤ Between "_s + QString::number(lngFrom) +
                                          u" And "_s + QString::number(lngTo) + u" And 閾値 = "_s +
                                          QString::number(ThresholdKey(dblThreshold)) + u";"_s,
                                      vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) {
    ListedTickets listed;
    const vt::Variant update = rs.Fields(1).Value(), tickets = rs.Fields(2).Value();
    listed.datOdds = update.isNull() || update.isEmpty() ? vt::Nullable<double>(vt::null)
                                                         : vt::Nullable<double>(update.toDateSerial());
    // An empty column is a kept list of no tickets and goes into the map; only text that fails to
    // unpack leaves its race out.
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
    // The old row goes first, since the key holds one row per race and threshold; the recordset
    // opened next matches nothing and serves only to add the new row.
    db.Execute(u"DELETE FROM "_s + kListedTable + where + u";"_s);
    vt::Recordset rs =
        db.OpenRecordset(u"SELECT * FROM "_s + kListedTable + where + u";"_s, vt::RecordsetType::Dynaset);
    rs.AddNew();
    rs.Fields(u"レースＩＤ"_s) = lngRaceID;
    rs.Fields(u"閾値"_s) = ThresholdKey(dblThreshold);
    // An unknown time, null or 0, is stored as null; SameListed takes null as 0, so the list read
    // back still matches.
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
  // Compared place by place: the same tickets in another order count as a different list.
  for (size_t i = 0; i < a.tickets.size(); ++i)
    if (!SameTicket(a.tickets[i], b.tickets[i])) return false;
  return true;
}

ListedTickets ListTickets(vt::Database& db, qint32 lngRaceID, double dblThreshold, bool blnBeforeClose,
                          const ListedTickets* kept, ListedTickets valued) {
  // From the close on a kept list wins even when it is empty, and valued is dropped.
  if (!blnBeforeClose && kept != nullptr) return *kept;
  // With no list kept, even an empty one is stored, so that later readings find it; an unchanged
  // list costs no write.
  if (kept == nullptr || !SameListed(*kept, valued)) StoreListed(db, lngRaceID, dblThreshold, valued);
  return valued;
}

}  // namespace raceday
