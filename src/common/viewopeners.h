#pragma once
// Views open one another (the race card opens the racer, motor and results
// windows; the results open the race card; the lists open the data windows)
// without knowing one another: each window kind has one opener in this
// table, which the shell fills at start-up (app/viewregistry.cpp) and any
// view calls. A view library therefore links only the layers below it, never
// another view.
//
// Calling an opener:
//   ViewOpeners::OpenRacerData(intSenshuID, datKikanFrom, datKikanTo);
//   if (ViewOpeners::IsAvailable(ViewOpeners::kSeiseki)) ...  // e.g. to enable a button
// A kind whose view is not built yet has no opener: opening it does nothing
// (Open returns false), and the shell's registration lists every kind, so a
// missing one is found in one place.
//
// Registering (in the shell only):
//   ViewOpeners::Register(ViewOpeners::kShusohyo,
//                         [](const ViewOpeners::OpenArgs& a) { frmShusohyo::ShowForm(a.lngRaceID); });

#include <QString>
#include <QStringView>
#include <functional>
#include <memory>

#include "platform/nullable.h"

namespace prediction {
class Session;
}

namespace ViewOpeners {

// The arguments the views pass to one another's ShowForm; an opener reads
// those of its kind. Dates are day serials; a date that is not given is
// Empty.
struct OpenArgs {
  qint32 lngRaceID = 0;               // race card, series, odds, stakes, results, pre-race input
  int intSenshuID = 0;                // racer data, racer history, racer index (selected racer)
  QString strSelInitial;              // racer index: the initial to show
  int intMotorBoat = 0;               // motor/boat views: 1 motor, 2 boat
  int intJyo = 0;                     // venue: motor/boat views, meeting list, meeting entrants
  int intNumber = 0;                  // motor or boat number
  int intRNumber = 0;                 // meeting list: race number (0 none)
  vt::Nullable<double> datChange;     // motor/boat: use-start date
  vt::Nullable<double> datDate;       // meeting list, meeting entrants, marked entries
  vt::Nullable<double> datKikanFrom;  // racer and motor/boat data: the caller's period
  vt::Nullable<double> datKikanTo;
  // The prediction session the caller was handed (printing predicts by it).
  std::shared_ptr<const prediction::Session> session;
};

using Opener = std::function<void(const OpenArgs&)>;

// The window kinds that other windows open (the views' Tag; for the
// motor/boat views the class, whose MotorBoat argument picks the kind).
inline constexpr QStringView kKaisaiList = u"frmKaisaiList";
inline constexpr QStringView kShusohyo = u"frmShusohyo";
inline constexpr QStringView kSetukan = u"frmSetukan";
inline constexpr QStringView kOdds = u"frmOdds";
// The stake calculator of a race (over its odds window).
inline constexpr QStringView kBet = u"frmBet";
inline constexpr QStringView kSeiseki = u"frmSeiseki";
inline constexpr QStringView kInput = u"frmInput";
inline constexpr QStringView kMember = u"frmMember";
inline constexpr QStringView kMarker = u"frmMarker";
inline constexpr QStringView kRacerList = u"frmRacerList";
inline constexpr QStringView kRacerData = u"frmRacerData";
inline constexpr QStringView kRacerSenreki = u"frmRacerSenreki";
inline constexpr QStringView kMotorBoatData = u"frmMotorBoatData";
inline constexpr QStringView kMotorBoatSenreki = u"frmMotorBoatSenreki";
inline constexpr QStringView kMarkList = u"frmMarkList";
inline constexpr QStringView kMemoList = u"frmMemoList";
// Printing of a venue-day (the meeting list's "印刷"): datDate, intJyo,
// intRNumber (0: no race proposed) and the session the races are predicted by.
inline constexpr QStringView kPrintSelect = u"frmPrintSelect";

// Sets (or, with an empty function, removes) the opener of a kind.
void Register(QStringView strKind, Opener opener);
// Whether the kind has an opener.
bool IsAvailable(QStringView strKind);
// Calls the kind's opener; false, doing nothing, when it has none. The
// opener reports its own failures (as every ShowForm does).
bool Open(QStringView strKind, const OpenArgs& args = {});
// Removes every opener (tests).
void Reset();

// The calls of the views, one per kind, with the arguments of its ShowForm.
bool OpenKaisaiList(vt::Nullable<double> datDate = {}, int intJyo = 0, int intRNumber = 0);
bool OpenShusohyo(qint32 lngRaceID);
bool OpenSetukan(qint32 lngRaceID);
bool OpenOdds(qint32 lngRaceID);
bool OpenBet(qint32 lngRaceID);
bool OpenSeiseki(qint32 lngRaceID);
bool OpenInput(qint32 lngRaceID);
bool OpenMember(double datDate, int intJyo);
bool OpenMarker(double datDate);
bool OpenRacerList(int intSelSenshuID = 0, const QString& strSelInitial = {});
bool OpenRacerData(int intSenshuID, vt::Nullable<double> datKikanFrom = {},
                   vt::Nullable<double> datKikanTo = {});
bool OpenRacerSenreki(int intSenshuID);
bool OpenMotorBoatData(int intMotorBoat, int intJyo, int intNumber, vt::Nullable<double> datChange,
                       vt::Nullable<double> datKikanFrom = {}, vt::Nullable<double> datKikanTo = {});
bool OpenMotorBoatSenreki(int intMotorBoat, int intJyo, int intNumber, double datChange);
bool OpenMarkList();
bool OpenMemoList();
bool OpenPrintSelect(double datDate, int intJyo, int intRNumber,
                     std::shared_ptr<const prediction::Session> session);

}  // namespace ViewOpeners
