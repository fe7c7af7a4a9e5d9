/*
 * Finds the venue, number and use period to preselect for a race, taking the first two from the
 * race ID and the entrants and the last from the venue's change date.
 */
#include "motorboat/mbproposal.h"

#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/usekikan.h"
#include "platform/dbengine.h"

using namespace Qt::StringLiterals;

namespace mbproposal {

Proposal OfRace(qint32 lngRaceID, qint16 intMotorBoat) {
  Proposal p;
  // Without a race the zeros of Proposal are returned and the database is not queried.
  if (lngRaceID <= 0) return p;
  p.intJyo = static_cast<qint16>(basFunction::RaceIDJyo(lngRaceID));
  const QString field = intMotorBoat == 1 ? u"モーター番号"_s : u"ボート番号"_s;
  vt::Recordset rs = basData::RaceDatabase.OpenRecordset(
      u"SELECT "_s + field + u" FROM Ｔ出走選手 WHERE レースＩＤ = "_s + QString::number(lngRaceID) +
          u" AND "_s + field + u" > 0 ORDER BY 艇番;"_s,
      vt::RecordsetType::ForwardOnly);
  // Rows come in order of 艇番 and only with numbers above 0, so the first one is enough; no row
  // leaves 0.
  if (!rs.Eof()) p.intNumber = static_cast<qint16>(rs.Fields(0).Value().toInt());
  rs.Close();
  p.datUse = basFunction::GetMBChangeDate(p.intJyo, intMotorBoat, basFunction::RaceIDDate(lngRaceID));
  return p;
}

}  // namespace mbproposal
