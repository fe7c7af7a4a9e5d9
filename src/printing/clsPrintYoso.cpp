/*
 * Draws a single page of race blocks on the current printer, with positions counted in character
 * cells. Initialize has to run first: it measures the cell that positions are multiplied by and
 * fetches the queries. PrintKaisai then draws the header with the origin at zero, and PrintYoso
 * follows once per race, moving the origin to that race's slot. PrintYoso also fills the shared
 * race members (recordsets, entrants, tickets, probability, bet kind), which the private drawing
 * methods read instead of taking arguments. Terminate closes the queries at the end.
 */
#include "printing/clsPrintYoso.h"

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/dayserial.h"
#include "platform/printer.h"
#include "platform/vbconvert.h"
#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "prediction/raceprediction.h"
#include "printing/basPrint.h"

using namespace Qt::StringLiterals;

namespace {

const QString kFontPMincho = u"ＭＳ Ｐ明朝"_s;
const QString kFontMincho = u"ＭＳ 明朝"_s;
constexpr int kGridColumns = 116;
// Row 0 lies 7 mm below the printable top.
constexpr double kTopMargin = 396.9;
// The address column is headed "住所" for races before this day, "支部" from it.
const double kShibuFrom = vt::ToSerial(2014, 4, 1);

// The last `n` characters, as the language's Right.
QString Right(const QString& s, int n) { return s.right(n); }

}  // namespace

// Bold is left as it was, so a caller that turns it on has to turn it off again itself.
void clsPrintYoso::SetFont(const QString& strFontName, float sngSize) {
  vt::Printer().SetFontName(strFontName);
  vt::Printer().SetFontSize(sngSize);
}

void clsPrintYoso::Initialize(double datKaisaiDate) {
  vt::Printer().SetForeColor(0);
  SetFont(kFontMincho, sngFontSize_);
  vt::Printer().SetFontBold(false);

  // The cell is measured while the fixed-pitch face at the base size is current. The numbers are
  // stored, so later font changes do not move the grid.
  sngCellWidth_ = static_cast<float>(vt::Printer().TextWidth(u"W"_s));
  sngCellHeight_ = static_cast<float>(vt::Printer().TextHeight(u"W"_s));
  sngGridWidth_ = static_cast<float>(kGridColumns) * sngCellWidth_;
  // Half of the spare width becomes a negative left coordinate, which puts x = 0 on the grid's
  // left edge. With a scale width of 11000 and a grid of 10000 the left edge is -500, leaving 500
  // free on both sides.
  vt::Printer().SetScaleLeft(-(vt::Printer().ScaleWidth() - sngGridWidth_) / 2);
  vt::Printer().SetScaleTop(-kTopMargin);

  vt::Database& db = basData::RaceDatabase;
  qdfKaisai_ = db.QueryDefs(u"Ｑ開催"_s);
  qdfRace_ = db.QueryDefs(u"Ｑ開催＆レース"_s);
  qdfHayami_ = db.QueryDefs(u"Ｑ早見"_s);

  // The query name depends on the day, so races passed to PrintYoso afterwards have to belong to
  // this same day.
  strShussoQuery_ = basPrint::GetShussoQuery(datKaisaiDate);
  qdfShusso_ = db.QueryDefs(strShussoQuery_);
}

void clsPrintYoso::Start(double datKaisaiDate, qint16 intKaisaiJyo) {
  Initialize(datKaisaiDate);
  PrintKaisai(datKaisaiDate, intKaisaiJyo);
}

// Takes a position in cells relative to the current origin. PrintKaisai reads the printer's
// CurrentX after a call to learn where the text ended.
void clsPrintYoso::PrintTextAt(float sngColumn, float sngRow, const QString& strText) {
  vt::Printer().SetCurrentX(sngColumn * sngCellWidth_ + sngOriginX_);
  vt::Printer().SetCurrentY(sngRow * sngCellHeight_ + sngOriginY_);
  vt::Printer().Print(strText);
}

// Returns how many rows down a text must start to be centred in a band of sngRows rows. It
// measures with the font set at that moment, so set the font first. With a cell height of 200, a
// band of 2 rows and a text 300 high, the result is (400 - 300) / 2 / 200 = 0.25. A text taller
// than the band gives a negative offset.
float clsPrintYoso::GetCenterRow(const QString& strText, float sngRows) const {
  return static_cast<float>((sngRows * sngCellHeight_ - vt::Printer().TextHeight(strText)) / 2 /
                            sngCellHeight_);
}

void clsPrintYoso::PrintKaisai(double datKaisaiDate, qint16 intKaisaiJyo) {
  // The header is placed on the whole grid, while PrintYoso leaves the origin at the slot of its
  // last race.
  sngOriginX_ = 0;
  sngOriginY_ = 0;

  // The product line, its right end on the grid's right edge.
  SetFont(kFontPMincho, sngFontSize_ - 1);
  const QString strProduct = basPrint::ProductLine();
  // The text width is measured in the font just set and divided by the cell width, because
  // PrintTextAt multiplies by it again.
  PrintTextAt(static_cast<float>((sngGridWidth_ - vt::Printer().TextWidth(strProduct)) / sngCellWidth_), 0,
              strProduct);

  qdfKaisai_.Parameters(u"KaisaiDate"_s) = vt::Variant::Date(datKaisaiDate);
  qdfKaisai_.Parameters(u"Jyo"_s) = intKaisaiJyo;
  vt::Recordset rs = qdfKaisai_.OpenRecordset();

  // The venue, and beside it the meeting on the same vertical centre.
  float sngSize = sngFontSize_ + 3;
  SetFont(kFontPMincho, sngSize);
  const vt::Variant jyo = vt::RowValue(rs, u"場コード"_s);
  const QString strJyo = vt::Format(jyo, u"00"_s) + u"#　"_s + basData::GetJyoName(jyo.toInt()) + u"　"_s;
  PrintTextAt(2, 1.5f, strJyo);
  // The height of the venue text has to be taken here, before the loop below can change the font
  // size.
  const float sngJyoRows = static_cast<float>(vt::Printer().TextHeight(strJyo) / sngCellHeight_);
  // CurrentX now stands at the end of the venue text. Taking off the origin and dividing by the
  // cell width turns it back into a column for PrintTextAt.
  const float sngKaisaiColumn = static_cast<float>((vt::Printer().CurrentX() - sngOriginX_) / sngCellWidth_);

  const QString strKaisai = vt::RowValue(rs, u"開催名"_s).toString() + u" ("_s +
                            basData::GetGradeName(vt::RowValue(rs, u"グレードコード"_s).toInt()) +
                            u")  第"_s +
                            vt::StrConvWide(QString::number(vt::RowValue(rs, u"日次"_s).toInt())) + u"日"_s;
  // Smaller by a point at a time until it fits 72 columns.
  while (vt::Printer().TextWidth(strKaisai) > 72 * sngCellWidth_ && sngSize > 1) {
    // The lower bound ends the loop even for a name that never fits: starting from 11.7, the size
    // goes down to 0.7 at the least.
    sngSize -= 1;
    vt::Printer().SetFontSize(sngSize);
  }
  PrintTextAt(sngKaisaiColumn, 1.5f + GetCenterRow(strKaisai, sngJyoRows), strKaisai);

  // The date, right-aligned 2 columns inside the grid's right edge.
  SetFont(kFontPMincho, sngFontSize_ + 2);
  const QString strDate = vt::FormatDate(vt::RowValue(rs, u"日付"_s).toDouble(), u"yyyy年mm月dd日 (aaa)"_s);
  PrintTextAt(static_cast<float>((sngGridWidth_ - vt::Printer().TextWidth(strDate)) / sngCellWidth_ - 2),
              1.6f, strDate);
  rs.Close();
}

// Collects everything about the race in members first and draws afterwards. It needs the queries
// from Initialize, and predictor_ must be set, as it is dereferenced without a test.
void clsPrintYoso::PrintYoso(qint32 lngRaceID) {
  lngRaceID_ = lngRaceID;
  qdfRace_.Parameters(u"RaceID"_s) = lngRaceID;
  rsRace_ = qdfRace_.OpenRecordset();
  qdfShusso_.Parameters(u"RaceID"_s) = lngRaceID;
  rsShusso_ = qdfShusso_.OpenRecordset();

  // The entrants are loaded before the prediction because that takes them as input. The returned
  // count of starters decides below whether tickets are worked out.
  const qint16 intStarters = basYosoCommon::LoadYosoSenshu(
      senshu_, rsShusso_, vt::RowValue(rsRace_, u"Ｓ展示入力"_s).toBool(), predictor_->ScoresSoft());
  const prediction::RacePrediction predicted = prediction::PredictBy(*predictor_, senshu_, rsRace_);
  blnChances_ = predicted.GivesChances();

  // One bet kind: ３連単 when the option asks for it and it is sold, else
  // ２連単 when sold, else ２連複; too few starters give no tickets.
  funaken_ = {};
  kakuritsu_ = vt::null;
  if (basData::intPrintListTrifecta == 1 && basYosoCommon::GetHatubai(rsRace_, 4) != 0) {
    ticket_ = Ticket::Sanrentan;
    if (intStarters > 2) kakuritsu_ = basYosoCommon::YosoSanrentan(funaken_, senshu_, predicted, 1);
  } else if (basYosoCommon::GetHatubai(rsRace_, 1) != 0) {
    ticket_ = Ticket::Nirentan;
    kakuritsu_ = basYosoCommon::YosoNirentan(funaken_, senshu_, predicted, 1);
  } else {
    ticket_ = Ticket::Nirenfuku;
    if (intStarters >= 3) kakuritsu_ = basYosoCommon::YosoNirenfuku(funaken_, senshu_, predicted, 1);
  }

  // Races 1..6 in the left column, 7..12 in the right one, 14 rows apart.
  const int n = vt::RowValue(rsRace_, u"競走番号"_s).toInt();
  // The origin is kept in printer units, already multiplied by the cell size. Race 9 gets column
  // 61 and row 5.5 + (9 - 7) * 14 = 33.5, level with race 3 on the left, whose row is 5.5 + (3 -
  // 1) * 14.
  sngOriginX_ = (n <= 6 ? 0.0f : 61.0f) * sngCellWidth_;
  sngOriginY_ = (5.5f + static_cast<float>((n <= 6 ? n - 1 : n - 7) * 14)) * sngCellHeight_;

  PrintRaceTitle();
  PrintSenshuList();
  PrintYosoFunaken();
  PrintShinnyuYoso();

  rsRace_.Close();
  rsShusso_.Close();
}

// Only the race number is bold. It is switched off straight after, since the drawing methods that
// follow would otherwise inherit it.
void clsPrintYoso::PrintRaceTitle() {
  SetFont(kFontPMincho, sngFontSize_ + 2);
  vt::Printer().SetFontBold(true);
  PrintTextAt(0, 0, vt::Format(vt::RowValue(rsRace_, u"競走番号"_s), u"00R"_s));
  vt::Printer().SetFontBold(false);
  vt::Printer().SetFontSize(sngFontSize_);
  PrintTextAt(6, 0.15f, vt::RowValue(rsRace_, u"競走名"_s).toString());
  SetFont(kFontMincho, sngFontSize_);
  PrintTextAt(22, 0.15f,
              u"電話投票締切 "_s + vt::Format(vt::RowValue(rsRace_, u"電話投票締切時刻"_s), u"hh：nn"_s));
}

// Draws the column headings and then one line per entrant record. A line's height comes from the
// boat number and not from the record order, so a missing boat leaves a gap.
void clsPrintYoso::PrintSenshuList() {
  SetFont(kFontMincho, sngFontSize_);
  PrintTextAt(0, 2, u"艇"_s);
  PrintTextAt(3, 2, u"予想"_s);
  PrintTextAt(11.5f, 2, u"選 手 名"_s);
  PrintTextAt(23.5f, 2, u"登番"_s);
  PrintTextAt(28.5f, 2, vt::RowValue(rsRace_, u"日付"_s).toDouble() < kShibuFrom ? u"住所"_s : u"支部"_s);
  PrintTextAt(33.5f, 2, u"級"_s);
  PrintTextAt(36, 2, u"早見"_s);

  // The quick look: the racer's other race at this venue that day.
  const qint32 lngFrom = lngRaceID_ / 100 * 100 + 1;
  const qint32 lngTo = lngRaceID_ / 100 * 100 + 99;
  qdfHayami_.Parameters(u"RaceIDFrom"_s) = lngFrom;
  qdfHayami_.Parameters(u"RaceIDTo"_s) = lngTo;
  qdfHayami_.Parameters(u"RaceID"_s) = lngRaceID_;

  // The field positions are looked up once, so the loop can read by index instead of searching by
  // name for every row.
  const int iTeiban = rsShusso_.RequireFieldIndex(u"艇番"_s);
  const int iSenshu = rsShusso_.RequireFieldIndex(u"登録番号"_s);
  const int iMark = rsShusso_.RequireFieldIndex(u"マーク"_s);
  const int iName = rsShusso_.RequireFieldIndex(u"名前"_s);
  const int iKen = rsShusso_.RequireFieldIndex(u"住所コード"_s);
  const int iKyu = rsShusso_.RequireFieldIndex(u"級コード"_s);
  // LoadYosoSenshu has already been given this recordset, so the loop rewinds it before reading.
  for (rsShusso_.MoveFirst(); !rsShusso_.Eof(); rsShusso_.MoveNext()) {
    const int intTeiban = rsShusso_.Fields(iTeiban).Value().toInt();
    // senshu_ is ordered by boat number, boat 1 at index 0. The checked access throws for a number
    // outside the array.
    const basYosoCommon::YosoSenshu& s = senshu_.at(static_cast<size_t>(intTeiban - 1));
    // Boat 1 stands at row 3.3 and boat 6 at 3.3 + 5 * 1.05 = 8.55, which stays clear of the
    // ticket heading at 10.4.
    const float y = 3.3f + static_cast<float>(intTeiban - 1) * 1.05f;

    PrintTextAt(0.5f, y, QString::number(intTeiban));
    // 欠 takes the place of the prediction mark. A boat without a predicted rank gets neither; rank
    // 1 takes the first entry of strMarking.
    if (s.Ketsujo) {
      PrintTextAt(2.5f, y, u"欠"_s);
    } else if (s.YosoJuni.hasValue()) {
      PrintTextAt(2.5f, y, basData::strMarking.at(static_cast<size_t>(s.YosoJuni.value() - 1)));
    }
    // Padding in front and then cutting to three characters right-aligns the number: 57 becomes "
    // 57" and then " 57", while 100 fills the width. The other numeric columns are aligned in the
    // same way.
    if (s.YosoShisu.hasValue()) PrintTextAt(4.5f, y, Right(vt::Format(s.YosoShisu, u"  0"_s), 3));
    const vt::Variant mark = rsShusso_.Fields(iMark).Value();
    if (basData::intPrintListMark == 1 && !mark.isNull() && mark.toInt() != 0) {
      PrintTextAt(7.5f, y, basData::GetMarkLetter(mark.toInt()));
    }
    const vt::Variant name = rsShusso_.Fields(iName).Value();
    // Seven full-width characters take 14 cells, which fits before the registration number at
    // column 23.5.
    if (!name.isNull()) PrintTextAt(8.5f, y, name.toString().left(7));
    const vt::Variant senshuID = rsShusso_.Fields(iSenshu).Value();
    PrintTextAt(23.5f, y, Right(vt::Format(senshuID, u"   0"_s), 4));
    PrintTextAt(28.5f, y, basData::GetShibuName(rsShusso_.Fields(iKen).Value()).left(2));
    PrintTextAt(33.5f, y, basData::GetKyubetuName(rsShusso_.Fields(iKyu).Value().toInt()));

    // Only the racer changes from line to line; the race parameters set before the loop stay in
    // force. The first row found is used, and with none the column stays blank.
    qdfHayami_.Parameters(u"SenshuID"_s) = senshuID;
    vt::Recordset rsHayami = qdfHayami_.OpenRecordset(vt::RecordsetType::ForwardOnly);
    if (!rsHayami.Eof()) {
      const int intRace = vt::RowValue(rsHayami, u"レースＩＤ"_s).toInt() % 100;
      PrintTextAt(36.5f, y + 0.05f, Right(vt::Format(intRace, u" 0R"_s), 3));
    }
    rsHayami.Close();
  }
}

// Prints the heading of the bet kind and the tickets PrintYoso chose. The boats are read from the
// decimal digits of Kumiban.
void clsPrintYoso::PrintYosoFunaken() {
  SetFont(kFontMincho, sngFontSize_);
  const QString strHeading = ticket_ == Ticket::Sanrentan  ? u"【３連勝単式】"_s
                             : ticket_ == Ticket::Nirentan ? u"【２連勝単式】"_s
                                                           : u"【２連勝複式】"_s;
  PrintTextAt(0, 10.4f, strHeading);
  if (blnChances_) {
    QString strKakuritsu = u"確率"_s;
    // With no value the word 確率 stands alone. 7.5 becomes "  7.5" and 12.3 becomes " 12.3", both
    // five characters wide.
    if (kakuritsu_.hasValue()) strKakuritsu += Right(vt::Format(kakuritsu_, u"  0.0"_s), 5);
    PrintTextAt(2.5f, 11.4f, strKakuritsu);
  }

  if (ticket_ == Ticket::Sanrentan) {
    QString strLine;
    for (size_t i = 0; i < funaken_.size(); ++i) {
      // 123 is split into 123 / 100 = 1, 123 / 10 % 10 = 2 and 123 % 10 = 3, giving "1-2-3". Zero
      // is an empty entry and prints blanks of the same width, so the tickets after it keep their
      // columns.
      const int a = funaken_[i].Kumiban;
      strLine += a == 0 ? u"　     "_s
                        : u"　"_s + QString::number(a / 100) + u'-' + QString::number(a / 10 % 10) + u'-' +
                              QString::number(a % 10);
      // The fifth ticket completes the upper line; what follows is collected afresh for the line
      // below.
      if (i == 4) {
        PrintTextAt(14, 10.4f, strLine);
        strLine.clear();
      }
    }
    PrintTextAt(14, 11.4f, strLine);
  } else {
    QString strLine;
    for (const basYosoCommon::YosoFunakenData& f : funaken_) {
      const int a = f.Kumiban;
      // Two digits here, so 12 gives "1-2", and all tickets share one line.
      strLine += a == 0 ? u"　   "_s : u"　"_s + QString::number(a / 10) + u'-' + QString::number(a % 10);
    }
    PrintTextAt(14, 10.4f, strLine);
  }
}

// Draws the boats by course at the right of the block. A fixed entry takes precedence over the
// exhibition course in the heading, and leaves out the index beside each badge.
void clsPrintYoso::PrintShinnyuYoso() {
  const bool blnSTenji = basPrint::UsesSTenjiCourse(rsRace_);
  const bool blnKotei = vt::RowValue(rsRace_, u"進入固定"_s).toBool();
  SetFont(kFontMincho, sngFontSize_);
  PrintTextAt(43, 0.15f, blnKotei ? u"< 進入固定 >"_s : blnSTenji ? u"< Ｓ展進入 >"_s : u"< 進入予想 >"_s);

  for (const basPrint::CourseBoat& b : basPrint::GetCourseBoats(rsRace_, rsShusso_)) {
    // Set again for each boat, because the index printed at the end of a pass raises the size.
    vt::Printer().SetFontSize(sngFontSize_ - 1);
    const float x = b.Place == basPrint::CoursePlace::Centre  ? 45.5f
                    : b.Place == basPrint::CoursePlace::Right ? 47.55f
                                                              : 43.5f;
    // Courses are 1.3 rows apart: course 1 at row 2, course 6 at 8.5.
    const float y = 2 + static_cast<float>(b.Course - 1) * 1.3f;
    DrawTeibanBadge(x, y, b.Teiban);
    if (!blnKotei) {
      vt::Printer().SetFontSize(sngFontSize_);
      PrintTextAt(51.5f, y, Right(vt::Format(b.Shisu, u"  0"_s), 3));
    }
  }
}

// DrawBoat is given printer units, so the cell position is scaled and moved by the origin here,
// just as PrintTextAt does for text.
void clsPrintYoso::DrawTeibanBadge(float sngColumn, float sngRow, int intTeiban) {
  basPrint::DrawBoat(sngColumn * sngCellWidth_ + sngOriginX_, sngRow * sngCellHeight_ + sngOriginY_,
                     1.35 * sngCellWidth_, sngCellHeight_, 0.5 * sngCellWidth_, intTeiban);
}

// Queries not yet fetched are skipped, so this also works after Initialize failed halfway. Each
// one is emptied after closing, which makes a second call harmless.
void clsPrintYoso::Terminate() {
  for (vt::QueryDef* q : {&qdfKaisai_, &qdfRace_, &qdfShusso_, &qdfHayami_}) {
    if (!q->IsNothing()) q->Close();
    *q = vt::QueryDef();
  }
}
