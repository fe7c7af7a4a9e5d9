#pragma once
// clsPrintYoso: the prediction list sheet ("予想一覧"): one A4 portrait page
// holding, for one venue on one race day, a page header and a block per
// race in two columns of six (races 1..6 left, 7..12 right, each at the slot
// of its number). A block has the race's title line, its racers with the
// prediction marks and indices, the predicted tickets of one bet kind with
// the race's hit probability, and the predicted (or start-exhibition)
// course entry. The prediction is computed on the spot with the method,
// indicator and theory of the main window's selectors.
//
// Everything stands on a character grid: a cell is the printed width and
// height of "W" in the fixed-pitch face "ＭＳ 明朝" at 8.7 pt; 116 columns,
// centred on the printable width, row 0 lying 396.9 twips (7 mm) below the
// printable top. The sheet draws on the current printer (vt::Printer()) and
// never breaks a page.

#include <QString>

#include "platform/dbengine.h"
#include "platform/nullable.h"
#include "prediction/YosoRecords.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"
#include "printing/PrintSheet.h"

class clsPrintYoso : public PrintSheet {
 public:
  // Fonts and grid on the printer, the saved queries of the sheet, and the
  // entrant query of the day: Ｑ出走表 when the day's results are complete
  // (Ｔ登録レース情報.競走成績内容 = 2), otherwise (also for a day without
  // an import-status row) Ｑ確定前出走表.
  void Initialize(double datKaisaiDate);
  // The page header: the product line, the venue, the meeting and the date.
  // Raises when the venue-day has no meeting row.
  void PrintKaisai(double datKaisaiDate, qint16 intKaisaiJyo);
  // Predicts the race and draws its block at the slot of its number.
  void PrintYoso(qint32 lngRaceID);
  // Closes the saved queries.
  void Terminate();

  // The entrant query chosen by Initialize.
  QString EntrantQuery() const { return strShussoQuery_; }
  // The grid cell in twips (after Initialize).
  float CellWidth() const { return sngCellWidth_; }
  float CellHeight() const { return sngCellHeight_; }

  // PrintSheet: Start is Initialize and PrintKaisai; all races on one page.
  void Start(double datKaisaiDate, qint16 intKaisaiJyo) override;
  void PrintRace(qint32 lngRaceID) override { PrintYoso(lngRaceID); }
  void End() override { Terminate(); }
  bool PagePerRace() const override { return false; }

 private:
  enum class Ticket { Sanrentan, Nirentan, Nirenfuku };

  void PrintTextAt(float sngColumn, float sngRow, const QString& strText);
  float GetCenterRow(const QString& strText, float sngRows) const;
  void PrintRaceTitle();
  void PrintSenshuList();
  void PrintYosoFunaken();
  void PrintShinnyuYoso();
  void DrawTeibanBadge(float sngColumn, float sngRow, int intTeiban);
  void SetFont(const QString& strFontName, float sngSize);

  float sngFontSize_ = 8.7f;
  float sngCellWidth_ = 0;
  float sngCellHeight_ = 0;
  float sngGridWidth_ = 0;
  float sngOriginX_ = 0;
  float sngOriginY_ = 0;
  qint32 lngRaceID_ = 0;

  vt::QueryDef qdfKaisai_;
  vt::QueryDef qdfRace_;
  vt::QueryDef qdfShusso_;
  vt::QueryDef qdfHayami_;
  QString strShussoQuery_;

  // The race being drawn.
  vt::Recordset rsRace_;
  vt::Recordset rsShusso_;
  basYosoCommon::YosoSenshuArray senshu_{};
  basYosoCommon::YosoFunakenArray funaken_{};
  basYosoCommon::NullDouble kakuritsu_;
  // Whether the race printed last was predicted with chances (by the
  // sheet's predictor, PredictBy).
  bool blnChances_ = false;
  Ticket ticket_ = Ticket::Nirentan;
};
