#pragma once
// The series window's data, without widgets: the six entrants of one race
// and every race they ran earlier in its meeting, placed into seventeen
// slots by meeting day (slot 2d-1 the day's first race, 2d its second), with
// the tallies the views derive their averages and rates from.
//
//   setukan::SetukanState state;
//   state.CurrentRaceID = lngRaceID;
//   setukan::ClearData(state);
//   setukan::LoadSenshu(state);                        // Ｑ出走表
//   setukan::LoadSetukanData(state, basData::lngUseDatabase);  // Ｑ開催, Ｑ今節成績
//
// Both loaders run on basData::RaceDatabase and raise what the database
// raises (a race day without its meeting row raises the no-current-record
// error; a tally beyond 32767 ErrOverflow); they report nothing. Arrays of
// boats are indexed by boat number - 1, the slots by slot number - 1.

#include <QString>
#include <array>

#include "platform/variant.h"

namespace setukan {

inline constexpr int kSlots = 17;
// The slots the views show: days 1 to 7 and the first race of day 8.
inline constexpr int kShownSlots = 15;
inline constexpr qint16 kNoBestTime = 32767;

// One race of an entrant. Result fields are Null when missing.
struct SetukanRace {
  quint8 RNumber = 0;  // 0: an empty slot
  quint8 Teiban = 0;
  QString KyosoName;
  quint8 KyosoShubetu = 0;
  bool ShinnyuKotei = false;
  vt::Variant Course{vt::null};
  vt::Variant YosoIchi{vt::null};
  vt::Variant ST{vt::null};  // hundredths of a second; negative: a flying start
  vt::Variant SJuni{vt::null};
  vt::Variant TenjiTime{vt::null};  // hundredths of a second
  vt::Variant TenjiJuni{vt::null};
  vt::Variant RaceTime{vt::null};  // tenths of a second
  vt::Variant Kimarite{vt::null};
  vt::Variant Ninki{vt::null};
  vt::Variant Taiju{vt::null};  // tenths of a kilogram
  vt::Variant TaijuChosei{vt::null};
  vt::Variant Tilt{vt::null};  // tenths of a degree
  quint8 MotorNumber = 0;
  quint8 BoatNumber = 0;
  quint8 Propeller = 0;
  std::array<quint8, 8> Buhin{};  // in the order of the exchanged-part codes
  vt::Variant Chakujun{vt::null};
  vt::Variant ChakujunShosai{vt::null};
};

// The race-card facts of an entrant and the races its slots link to.
struct SetukanShusso {
  qint16 SenshuID = 0;  // 0 when the racer has no profile row
  quint8 MotorNumber = 0;
  quint8 BoatNumber = 0;
  quint8 SankaBi = 0;                          // the meeting day the racer joined on
  std::array<qint32, kSlots> SeisekiRaceID{};  // a slot's race when it has results, else 0
};

// The tallies and slots of an entrant.
struct SetukanSenshu {
  qint16 ShussoKaisu = 0;
  std::array<qint16, 4> ChakuKaisu{};  // 1st, 2nd, 3rd, others
  qint16 CourseGokei = 0, CourseKaisu = 0;
  qint16 STGokei = 0, STKaisu = 0;
  qint16 SJuniGokei = 0, SJuniKaisu = 0;
  qint16 TenjiTimeGokei = 0, TenjiTimeKaisu = 0;
  qint16 TenjiJuniGokei = 0, TenjiJuniKaisu = 0;
  qint16 NinkiGokei = 0, NinkiKaisu = 0;
  qint16 BestTime = kNoBestTime;
  qint16 ChakujunTenGokei = 0;
  std::array<SetukanRace, kSlots> Race{};
};

struct SetukanState {
  qint32 CurrentRaceID = 0;
  // The race card's venue and the first days of the venue's motor and boat
  // use periods on the race day.
  qint16 RaceJyo = 0;
  double ChangeMotor = 0;
  double ChangeBoat = 0;

  std::array<qint16, 6> TorokuBango{};
  std::array<QString, 6> SenshuName;
  std::array<vt::Variant, 6> Mark{vt::null, vt::null, vt::null, vt::null, vt::null, vt::null};
  std::array<vt::Variant, 6> Seibetu{vt::null, vt::null, vt::null, vt::null, vt::null, vt::null};
  std::array<SetukanShusso, 6> Shusso{};
  std::array<SetukanSenshu, 6> Senshu{};
  double Shonichi = 0;
  qint16 Nitiji = 0;

  SetukanShusso& ShussoOf(int b) { return Shusso[static_cast<size_t>(b - 1)]; }
  const SetukanShusso& ShussoOf(int b) const { return Shusso[static_cast<size_t>(b - 1)]; }
  SetukanSenshu& SenshuOf(int b) { return Senshu[static_cast<size_t>(b - 1)]; }
  const SetukanSenshu& SenshuOf(int b) const { return Senshu[static_cast<size_t>(b - 1)]; }
  const SetukanRace& RaceOf(int b, int s) const { return SenshuOf(b).Race[static_cast<size_t>(s - 1)]; }
  qint32 SeisekiRaceIDOf(int b, int s) const { return ShussoOf(b).SeisekiRaceID[static_cast<size_t>(s - 1)]; }
};

// Resets the six boats' arrays (numbers 0, texts empty, result fields Null,
// no best time); the race, venue and use periods stay.
void ClearData(SetukanState& state);
// The entrants of the race: registration numbers, names (a racer without a
// profile row is named by the number and gets SenshuID 0), marks, genders,
// motor, boat and joining day.
void LoadSenshu(SetukanState& state);
// The meeting day (Shonichi, Nitiji) and every earlier race of the six
// racers in the meeting, placed into slots and tallied. With the eve-edition
// database (lngUseDatabase 2) races of the race day are left out. A race
// that falls beyond slot 17 (a tenth day, a second earlier race of day 9) is
// tallied but placed in no slot.
void LoadSetukanData(SetukanState& state, qint32 lngUseDatabase);

}  // namespace setukan
