#pragma once
// Writing the racing association's public texts (pubdata/publicfiles.h) for
// tests and benchmarks: a program (B), results (K) or handbook (fan) struct
// back into its code page 932 text, byte for byte in the association's
// layouts, so that parsing the text gives the struct back.
//
//   const QByteArray b = vtgen::ProgramText(program);
//   const QByteArray k = vtgen::ResultText(results, {.lf = true});
//
// What the structs leave to the layout is derived: the venue headers (month,
// day, the title cut to ten characters), the printed venue names, the K
// payout summary (from each race's payouts and sale states and the cancelled
// races, dead-heat continuation rows included), the padding of 拡連複 with
// empty lines, the ST flags (F for a negative timing, L or K from the finish
// code when no timing is printed). Races are written in the order given; the
// summary lists the races and the cancelled ones by number.
//
// A struct that the layout cannot hold (a number wider than its slot, a
// title of more than 25 characters, a name of more than 8) comes out as the
// file would print it, so it does not read back the same.

#include <QByteArray>
#include <QString>

#include "pubdata/publicfiles.h"

namespace vtgen {

struct PublicTextStyle {
  bool lf = false;  // LF line ends (copies found in public) instead of the originals' CRLF
  // The 2005 layouts: B venue header and date line with "…　競艇場" and the
  // column 出身 for 支部; K date line of 72 bytes with "…　競艇場", weather
  // 2 printed "曇　", racer names with a full-width blank after each
  // character.
  bool layout2005 = false;
  bool biwakoKanji = false;  // venue 11 printed "琵琶湖" (2016–2019) instead of "びわこ"
};

QByteArray ProgramText(const pubdata::ProgramFile& file, const PublicTextStyle& style = {});
QByteArray ResultText(const pubdata::ResultFile& file, const PublicTextStyle& style = {});
// Records of file.recordLength bytes (416, or 410 without 出身地), each with
// its line end, and the extra empty line at the end.
QByteArray HandbookText(const pubdata::HandbookFile& file, const PublicTextStyle& style = {});

// The names of the texts inside the association's archives: "B260806.TXT",
// "K260806.TXT", and "fan1904.txt" for the handbook of April 2019.
QString ProgramFileName(double date);
QString ResultFileName(double date);
QString HandbookFileName(int year, int month);

}  // namespace vtgen
