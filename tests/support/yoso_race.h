#pragma once
// Races for the prediction tests and benchmarks: the soft method's settings
// as the settings file gives them by default, a fixed field of six and
// generated fields (from the caller's seeded engine).

#include <array>
#include <ostream>
#include <random>
#include <string>

#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "prediction/YosoRecords.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoDefault.h"
#include "support/racefixture.h"

namespace yosotest {

// The settings the prediction reads, at the settings file's defaults (the
// automatic theory table included), the built-in theories built and
// normalised, the soft method with indicator 2 and the automatic theory
// choice selected.
void UseDefaultSoftSettings();
// A race of grade 5 (一般戦) at venue 12 on 2010-06-01.
basYosoCommon::RaceFacts DefaultFacts();
// The day of that race.
inline const double kFactsDay = vt::ToSerial(2010, 6, 1);

// Six starters with every figure present: boat 1 the strongest, boat 6 the
// weakest.
basYosoCommon::YosoSenshuArray MakeSampleRace();

// A random race: figures in their usual ranges, some missing, some boats
// with too few starts behind a factor, absent boats (now and then most of
// the field), finish codes (13 and above now and then), and a random grade,
// venue and date.
struct GeneratedRace {
  basYosoCommon::YosoSenshuArray senshu;
  double date = 0;
  qint16 jyo = 0;
  qint16 grade = 0;
  // The race's date, venue and grade.
  basYosoCommon::RaceFacts Facts() const;
};
GeneratedRace GenerateRace(std::mt19937& rng);

// The soft method's ticket builders of the five bet kinds, in RenshoCode
// order (２連単, ２連複, 拡連複, ３連単, ３連複), with the rank patterns of the
// kind.
using TicketBuilder = basYosoCommon::NullDouble (*)(basYosoCommon::YosoFunakenArray&,
                                                    const basYosoCommon::YosoSenshuArray&,
                                                    const basYosoDefault::OrderRates&, qint16);
struct SoftTicketKind {
  const char* name;
  int code;  // RenshoCode 1..5
  TicketBuilder byProbability;
  TicketBuilder byPattern;
  const basData::RankPatterns* patterns;
};
extern const SoftTicketKind kSoftTicketKinds[5];
void PrintTo(const SoftTicketKind& kind, std::ostream* os);

// The tickets of all five kinds by probability (for the race of `senshu`
// with the order tables `rates`); the sum of their race hit probabilities.
double AllSoftTickets(const basYosoCommon::YosoSenshuArray& senshu, const basYosoDefault::OrderRates& rates,
                      std::array<basYosoCommon::YosoFunakenArray, 5>& funaken, qint16 intHatubai);

// The entrant row (Ｔ出走選手) that LoadYosoSenshu loads as `senshu` in the
// soft method for a man, without the start-exhibition columns: 事故点合計 is
// JikoRitsu x KonkiShusso rounded, a null Chakujun is written as Null.
testing_race::Fields EntrantFields(const basYosoCommon::YosoSenshu& senshu);

// Tickets as their Kumiban (a refunded one followed by "*"), empty
// positions as "-", separated by blanks.
std::string ShowKumiban(const basYosoCommon::YosoFunakenArray& funaken);

// The race database at `path` as the database in use, normal edition, with
// the default prediction settings and mode (the soft method, view 4);
// CloseRaceDatabase closes it again.
void UseRaceDatabase(const QString& path);
void CloseRaceDatabase();

// A saved query of the race database run for one race (parameter RaceID).
vt::Recordset OpenRaceQuery(vt::Database& db, const QString& strQuery, qint32 lngRaceID);

}  // namespace yosotest
