#pragma once
// clsPrintSinbun: the race form ("予想紙"), a racing-newspaper style sheet
// of one race per A4 portrait page (print mode 2): the race header; the
// racer block (profile, this term, rating terms, recent results and
// averages, motor, boat, the racer's other race of the day); the results and
// motor block (results by course, winning techniques, previous meetings,
// motor totals and riders, the current meeting day by day); the prediction
// and memo block (course entry, predicted tickets, the racers' memos).
//
// Everything stands on a character grid: a cell is the printed width and
// height of "W" in the fixed-pitch face "ＭＳ 明朝" at 8 pt; 135 columns,
// centred on the printable width; row 0 lies 226.8 twips (4 mm) below the
// printable top. A position is (column, row) in cells from the origin of
// the block being drawn (sngOriginX_, sngOriginY_, in twips). The page's
// regions in page rows: title 0..2, race header 2..6.5, racer block
// 6.5..38 (lane n from 11 + 4.5 (n - 1)), results and motor block 38.5..82
// (lane n from 43 + 6.5 (n - 1)), prediction and memo block 82.5..98.5.
//
// The print run calls Initialize once, PrintSinbun per race (each fills the
// current page; the run breaks the pages) and Terminate at the end. The
// data of a race is gathered first, without the printer (sinbundata.h);
// drawing starts once everything is there. Failures (database, printer)
// are raised to the run.

#include <QString>
#include <array>
#include <initializer_list>

#include "platform/dbengine.h"
#include "platform/olecolor.h"
#include "printing/PrintSheet.h"
#include "printing/sinbundata.h"

class clsPrintSinbun : public PrintSheet {
 public:
  // Fonts, grid and origin on the printer; the tables and saved queries of
  // the run (the entrant query chosen by the race day's import status).
  void Initialize(double datKaisaiDate);
  // Gathers the race's data and draws its page.
  void PrintSinbun(qint32 lngRaceID);
  // Closes what Initialize opened.
  void Terminate();

  // The grid cell in twips (after Initialize).
  float CellWidth() const { return sngCellWidth_; }
  float CellHeight() const { return sngCellHeight_; }
  QString EntrantQuery() const { return data_.EntrantQuery(); }

  // PrintSheet: a page per race.
  void Start(double datKaisaiDate, qint16 intKaisaiJyo) override;
  void PrintRace(qint32 lngRaceID) override { PrintSinbun(lngRaceID); }
  void End() override { Terminate(); }
  bool PagePerRace() const override { return true; }

 private:
  // ---- Primitives (grid units from the current origin) ----
  void SetFont(const QString& strFontName, float sngSize);
  void SetOrigin(float sngColumn, float sngRow);
  void PrintTextAt(float sngColumn, float sngRow, const QString& strText);
  // A line, an open box (in the fill style in force) or, with both flags, a
  // box filled in the fore colour, after which the fore colour is black.
  void DrawLineBox(float sngColumn1, float sngRow1, float sngColumn2, float sngRow2, bool blnBox,
                   bool blnFill);
  float GetCenterColumn(const QString& strText, float sngWidth) const;
  float GetCenterRow(const QString& strText, float sngHeight) const;
  // The lane-colour cell with the lane's bold full-width number.
  void PrintTeibanCell(float sngColumn, float sngRow, float sngWidth, float sngHeight, int intTeiban);
  // The boat of the course diagram with the lane's circled number.
  void DrawCourseBoat(float sngColumn, float sngRow, int intTeiban);
  // A meeting's finish sequence, one character per race: a final white on
  // black, a semi-final in bold Gothic.
  void PrintChakuSequence(float sngColumn, float sngRow, const sinbun::ChakuList& races);

  // ---- The page ----
  // A block's caption band from page row sngRow with the lane column's
  // title; the origin is left at column 0 of the band.
  void PrintBlockBand(float sngRow);
  // Texts one under the other, a row apart from sngRow.
  void PrintLines(float sngColumn, float sngRow, std::initializer_list<const char16_t*> texts);
  void PrintCaptions();
  void PrintValues();
  void PrintRules();
  void PrintPageTitle();
  void PrintSenshuCaption();
  void PrintSeisekiCaption();
  void PrintYosoCaption();
  void PrintRaceHeader();
  void PrintTeibanColor();
  void PrintYosoMark();
  void DrawRaceHeaderRule();
  void DrawSenshuRule();
  void DrawSeisekiRule();
  void DrawYosoRule();

  // ---- The racer block ----
  void PrintSenshuProfile();
  void PrintKonkiJiko();
  void PrintKibetsuSeiseki();
  void PrintKinkyoSeiseki();
  void PrintKinkyoHeikin();
  void PrintMotorNumber();
  void PrintBoatNumber();
  void PrintHayami();
  // The mark letter of a motor (MB code 1) or boat (2) of the use period
  // that starts at datChange, when the mark table is open (marks printed);
  // then its number, large for one or two digits.
  void PrintMBNumber(vt::Recordset& rsMark, int intMBCode, double datChange, const vt::Variant& number);
  // The rate lines of a motor or boat: the win rate and the top-two rate
  // (" --- " for either when missing).
  void PrintMBRates(const QString& strShoritsu, const vt::Nullable<double>& nirenritsu);

  // ---- The results and motor block ----
  void PrintSeisekiLaneCells();
  void PrintCourseSeiseki();
  void PrintKimariteCount();
  void PrintZenkaiSeiseki();
  void PrintMotorSeiseki();
  void PrintMotorShiyoSenshu();
  void PrintSetukanSeiseki();
  void PrintSetukanTotal();

  // ---- The prediction and memo block ----
  void PrintShinnyuCourse();
  void PrintYosoNiren();
  void PrintYosoSanren();
  void PrintYosoFunaken(float sngOriginColumn, const basYosoCommon::YosoFunakenArray& funaken,
                        const basYosoCommon::NullDouble& kakuritsu, bool blnSanren);
  void PrintSenshuMemo();

  // A top-two rate in five characters: " 100%" for exactly 100, else
  // " 0.0%" cut to its last five characters.
  static QString FormatRentai(double x);
  // The race row's value; the race's 日次 (null: 0).
  vt::Variant RaceValue(const QString& strField) const;
  int Nichiji() const;
  bool IsFirstDay() const { return Nichiji() == 1; }
  bool SanrentanSold() const;
  // The band colours of the option intPrintColor.
  vt::OleColor BlockBandColor() const;
  vt::OleColor HeaderBandColor() const;

  QString strFontPMincho_;
  QString strFontMincho_;
  QString strFontGothic_;
  float sngFontSize_ = 8.0f;
  float sngCellWidth_ = 0;
  float sngCellHeight_ = 0;
  float sngColumns_ = 135;
  float sngOriginX_ = 0;
  float sngOriginY_ = 0;

  vt::Recordset rsSenshu_;
  vt::Recordset rsKibetsu_;
  vt::QueryDef qdfHayami_;
  sinbun::RaceFormData data_;
};
