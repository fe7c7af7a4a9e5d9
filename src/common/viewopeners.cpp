/*
 * Keeps one table from window kind to opener and sends every request through it. Each typed
 * function fills only the OpenArgs fields of its kind, leaves the others at their defaults and
 * calls Open, whose result it returns. Register has to run before a kind can be opened.
 */
#include "common/viewopeners.h"

#include <QHash>

namespace ViewOpeners {

namespace {

// Built on first use, so a call made during static initialisation finds a ready table. There is no
// lock around it.
QHash<QString, Opener>& Table() {
  static QHash<QString, Opener> table;
  return table;
}

}  // namespace

// A second registration of a kind replaces the first; removing a kind that has no opener changes
// nothing.
void Register(QStringView strKind, Opener opener) {
  if (opener) {
    Table().insert(strKind.toString(), std::move(opener));
  } else {
    Table().remove(strKind.toString());
  }
}

bool IsAvailable(QStringView strKind) { return Table().contains(strKind.toString()); }

// True means that an opener was called, not that a window appeared: openers return nothing. What
// an opener raises passes on to the caller.
bool Open(QStringView strKind, const OpenArgs& args) {
  const auto it = Table().constFind(strKind.toString());
  if (it == Table().cend()) return false;
  // A copy: the opener may register again while it runs.
  const Opener opener = it.value();
  opener(args);
  return true;
}

void Reset() { Table().clear(); }

bool OpenKaisaiList(vt::Nullable<double> datDate, int intJyo, int intRNumber) {
  OpenArgs a;
  a.datDate = datDate;
  a.intJyo = intJyo;
  a.intRNumber = intRNumber;
  return Open(kKaisaiList, a);
}

namespace {
// Shared by the kinds that need nothing but the race; the kind alone decides which window gets the
// number.
bool OpenRace(QStringView strKind, qint32 lngRaceID) {
  OpenArgs a;
  a.lngRaceID = lngRaceID;
  return Open(strKind, a);
}
}  // namespace

bool OpenShusohyo(qint32 lngRaceID) { return OpenRace(kShusohyo, lngRaceID); }
bool OpenSetukan(qint32 lngRaceID) { return OpenRace(kSetukan, lngRaceID); }
bool OpenOdds(qint32 lngRaceID) { return OpenRace(kOdds, lngRaceID); }
bool OpenBet(qint32 lngRaceID) { return OpenRace(kBet, lngRaceID); }
bool OpenSeiseki(qint32 lngRaceID) { return OpenRace(kSeiseki, lngRaceID); }
bool OpenInput(qint32 lngRaceID) { return OpenRace(kInput, lngRaceID); }

bool OpenMember(double datDate, int intJyo) {
  OpenArgs a;
  a.datDate = datDate;
  a.intJyo = intJyo;
  return Open(kMember, a);
}

bool OpenMarker(double datDate) {
  OpenArgs a;
  a.datDate = datDate;
  return Open(kMarker, a);
}

// Both values are passed on as they are; with the defaults, 0 and an empty text, the opener sees
// no selection.
bool OpenRacerList(int intSelSenshuID, const QString& strSelInitial) {
  OpenArgs a;
  a.intSenshuID = intSelSenshuID;
  a.strSelInitial = strSelInitial;
  return Open(kRacerList, a);
}

// Either end of the period may be left Empty on its own; nothing here checks that the first lies
// before the second.
bool OpenRacerData(int intSenshuID, vt::Nullable<double> datKikanFrom, vt::Nullable<double> datKikanTo) {
  OpenArgs a;
  a.intSenshuID = intSenshuID;
  a.datKikanFrom = datKikanFrom;
  a.datKikanTo = datKikanTo;
  return Open(kRacerData, a);
}

bool OpenRacerSenreki(int intSenshuID) {
  OpenArgs a;
  a.intSenshuID = intSenshuID;
  return Open(kRacerSenreki, a);
}

// Motor and boat share one kind, so intMotorBoat must be set for the opener to tell them apart.
// The same holds for OpenMotorBoatSenreki, which takes no period and requires the change date.
bool OpenMotorBoatData(int intMotorBoat, int intJyo, int intNumber, vt::Nullable<double> datChange,
                       vt::Nullable<double> datKikanFrom, vt::Nullable<double> datKikanTo) {
  OpenArgs a;
  a.intMotorBoat = intMotorBoat;
  a.intJyo = intJyo;
  a.intNumber = intNumber;
  a.datChange = datChange;
  a.datKikanFrom = datKikanFrom;
  a.datKikanTo = datKikanTo;
  return Open(kMotorBoatData, a);
}

bool OpenMotorBoatSenreki(int intMotorBoat, int intJyo, int intNumber, double datChange) {
  OpenArgs a;
  a.intMotorBoat = intMotorBoat;
  a.intJyo = intJyo;
  a.intNumber = intNumber;
  a.datChange = datChange;
  return Open(kMotorBoatSenreki, a);
}

bool OpenMarkList() { return Open(kMarkList); }
bool OpenMemoList() { return Open(kMemoList); }

bool OpenPrintSelect(double datDate, int intJyo, int intRNumber,
                     std::shared_ptr<const prediction::Session> session) {
  OpenArgs a;
  // The session is moved into arguments that live only until Open returns. An opener that needs it
  // longer must keep its own copy of the shared pointer.
  a.session = std::move(session);
  a.datDate = datDate;
  a.intJyo = intJyo;
  a.intRNumber = intRNumber;
  return Open(kPrintSelect, a);
}

}  // namespace ViewOpeners
