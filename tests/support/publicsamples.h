#pragma once
// Public race days and handbooks made up for tests and benchmarks: the
// structs of pubdata/publicfiles.h, the program and the results of a day
// agreeing on racers, motors and boats, the handbook on the racers' names.
// Write them with publictexts.h; every struct made here reads back equal.
//
//   const vtgen::GeneratedDay day = vtgen::GeneratedPublicDay(vt::ToSerial(2024, 5, 1), 7);
//   const QByteArray b = vtgen::ProgramText(day.program);
//   const QByteArray k = vtgen::ResultText(day.results);

#include <QString>

#include "pubdata/publicfiles.h"

namespace vtgen {

struct PublicDayOptions {
  int venues = 12;  // venue blocks, codes from 24 down (at most 24)
  int races = 12;   // races a venue
  // Of the venues, the first `cancelledDays` have every race cancelled in
  // the results (the program still lists them), the last
  // `resultPlaceholders` are placeholders in the results and the last
  // `programPlaceholders` in both files.
  int cancelledDays = 0;
  int resultPlaceholders = 0;
  int programPlaceholders = 0;
  // The share of races given one of the rarer shapes: dead heats for 1st,
  // 2nd or 3rd, 特払い, per-bet 不成立, レース不成立, a cancelled race,
  // withdrawals, flying and late starts, disqualifications, a single-entry
  // 複勝, 拡連複 with two combinations, numbers that fill their slots.
  double irregular = 0;
};

// The program and the results of a generated day. A name of its own: as a
// second vtgen::PublicDay beside the calendar's (publiccalendar.h, with the
// date), the linker kept one destructor for both structs, and where it was
// not inlined one struct was destroyed as the other.
struct GeneratedDay {
  pubdata::ProgramFile program;
  pubdata::ResultFile results;
};

GeneratedDay GeneratedPublicDay(double date, quint32 seed, const PublicDayOptions& options = {});

// A handbook of `records` racers (registration numbers 3000 on, named as in
// the generated days) for the term `year`/`term` (1: May to October of the
// year before, 2: November to April).
pubdata::HandbookFile GeneratedHandbook(int year, int term, int records, quint32 seed,
                                        int recordLength = 416);

// The full name ("高木　圭大") and the kana of a generated racer.
QString GeneratedRacerName(int toban);
QString GeneratedRacerKana(int toban);

}  // namespace vtgen
