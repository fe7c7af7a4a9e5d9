/*
 * Turns the open race into a prediction and puts it on the race card. CalcYoso reads the two
 * record sets of ShusohyoData and stores marks, tickets, probabilities and sale flags in
 * ShusohyoState. ShowYosoMark, ShowFunaken and NextFunakenRensho then work from that state alone,
 * so CalcYoso has to run before them. GetCoursePicture is separate: it builds the course icons
 * straight from the record sets. InitFunakenGrid gives the ticket grid the ten rows and seven
 * columns that ShowFunaken fills.
 */
#include "racecard/shusohyoyoso.h"

#include "common/basData.h"
#include "common/globals.h"
#include "platform/flexgrid.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "prediction/market.h"
#include "prediction/raceprediction.h"
#include "prediction/session.h"

namespace shusohyo {

namespace {

using namespace Qt::StringLiterals;

// OLE colours keep blue in the high byte and red in the low one, so 0x99CCCC is red CC, green CC,
// blue 99.
constexpr vt::OleColor kShisuBar = 0x99CCCC;
constexpr vt::OleColor kFunakenBack = 0x666666;
constexpr vt::OleColor kFunakenText = 0xFFFFFF;
constexpr vt::OleColor kKakuritsuText = 0x00FFFF;  // yellow

// The ticket grid's shape for two- or three-boat tickets in the soft or the
// user prediction: heights of rows 0 and 1, widths of columns 0..6.
struct FunakenLayout {
  // A width of 0 hides its column. Two-boat tickets use columns 2..4 and hide 1 and 5; the user
  // layouts hide column 6, since no probability is written there.
  int row0, row1;
  std::array<int, 7> cols;
};
constexpr FunakenLayout kNirenSoft{350, 360, {300, 0, 360, 200, 360, 0, 600}};
constexpr FunakenLayout kNirenUser{300, 160, {560, 0, 360, 200, 360, 0, 0}};
// The dashes in columns 2 and 4 are still written in this layout, but their zero width keeps them
// out of sight.
constexpr FunakenLayout kSanrenSoft{350, 360, {220, 360, 0, 360, 0, 360, 600}};
constexpr FunakenLayout kSanrenUser{330, 160, {280, 360, 200, 360, 200, 360, 0}};

void ApplyLayout(vt::FlexGrid& grd, const FunakenLayout& layout) {
  grd.SetRowHeight(0, layout.row0);
  grd.SetRowHeight(1, layout.row1);
  for (int c = 0; c < 7; ++c) grd.SetColWidth(c, layout.cols[static_cast<size_t>(c)]);
}

// Row 1 of the soft prediction: "的中確率" over columns 1..5 (one merged
// cell) and the race hit probability of the kind shown.
void PutKakuritsu(vt::FlexGrid& grd, const basYosoCommon::NullDouble& kakuritsu) {
  // InitFunakenGrid turns on merging for row 1, which this heading relies on to show as one cell.
  grd.Select(1, 1, 1, 5);
  grd.SetText(u"的中確率"_s);
  grd.SetCellAlignment(vt::flexAlignRightCenter);
  grd.SetCellForeColor(kKakuritsuText);
  grd.SetCellFontBold(false);
  grd.Select(1, 6);
  grd.SetText(vt::Format(kakuritsu, u"0.0"_s));
  grd.SetCellForeColor(kKakuritsuText);
}

// Ticket t of 1..8 goes into row t + 1, so rows 2..9 hold tickets and rows 0 and 1 stay free of
// them. Kumiban packs the boats as decimal digits: 12 gives 12 / 10 = 1 in column 2 and 12 % 10 =
// 2 in column 4. A Kumiban of 0 is an empty slot and its row is left untouched.
void ShowFunakenNiren(vt::FlexGrid& grd, const basYosoCommon::YosoFunakenArray& funaken,
                      const basYosoCommon::NullDouble& kakuritsu, bool blnSoft) {
  ApplyLayout(grd, blnSoft ? kNirenSoft : kNirenUser);
  if (blnSoft) PutKakuritsu(grd, kakuritsu);
  for (int t = 1; t <= 8; ++t) {
    const basYosoCommon::YosoFunakenData& f = funaken[static_cast<size_t>(t - 1)];
    if (f.Kumiban == 0) continue;
    const int r = t + 1;
    PutTeiban(grd, r, 2, f.Kumiban / 10);
    grd.SetTextMatrix(r, 3, u"-"_s);
    PutTeiban(grd, r, 4, f.Kumiban % 10);
    if (blnSoft) grd.SetTextMatrix(r, 6, vt::Format(f.Kakuritsu, u"0.0"_s));
  }
}

// Works like ShowFunakenNiren with three digits: 123 gives 123 / 100 = 1, 123 / 10 % 10 = 2 and
// 123 % 10 = 3, in columns 1, 3 and 5.
void ShowFunakenSanren(vt::FlexGrid& grd, const basYosoCommon::YosoFunakenArray& funaken,
                       const basYosoCommon::NullDouble& kakuritsu, bool blnSoft) {
  ApplyLayout(grd, blnSoft ? kSanrenSoft : kSanrenUser);
  if (blnSoft) PutKakuritsu(grd, kakuritsu);
  for (int t = 1; t <= 8; ++t) {
    const basYosoCommon::YosoFunakenData& f = funaken[static_cast<size_t>(t - 1)];
    if (f.Kumiban == 0) continue;
    const int r = t + 1;
    PutTeiban(grd, r, 1, f.Kumiban / 100);
    grd.SetTextMatrix(r, 2, u"-"_s);
    PutTeiban(grd, r, 3, f.Kumiban / 10 % 10);
    grd.SetTextMatrix(r, 4, u"-"_s);
    PutTeiban(grd, r, 5, f.Kumiban % 10);
    if (blnSoft) grd.SetTextMatrix(r, 6, vt::Format(f.Kakuritsu, u"0.0"_s));
  }
}

bool OnSale(const ShusohyoState& state, int intRensho) { return state.blnHatubai.has(intRensho); }

}  // namespace

// The entrant list is loaded first because the prediction, its explanation and the tickets are all
// worked out from it. The count n that LoadYosoSenshu returns is handed on to CalcRaceFunaken.
void CalcYoso(ShusohyoData& data, ShusohyoState& state, const prediction::Predictor& method) {
  vt::Recordset& rsKaisaiRace = data.rsKaisaiRace;
  const prediction::Predictor* predictor = &method;
  const qint16 n = basYosoCommon::LoadYosoSenshu(state.YosoSenshuList, data.rsShusohyo,
                                                 vt::RowValue(rsKaisaiRace, u"Ｓ展示入力"_s).toBool(),
                                                 predictor->ScoresSoft());
  const prediction::RacePrediction predicted =
      predictor->Predict(state.YosoSenshuList, basYosoCommon::RecordsetRows(rsKaisaiRace));
  state.Explanation = predictor->Explain(state.YosoSenshuList, basYosoCommon::RecordsetRows(rsKaisaiRace));
  state.YosoMethod = predicted.method;
  state.strYosoMethod = prediction::MethodName(predicted);
  // ShowFunaken picks between the soft and the user layout by this flag.
  state.blnYosoChances = predicted.GivesChances();
  state.YosoChances = predicted.TicketChances();
  basYosoCommon::RaceFunaken funaken;
  basYosoCommon::CalcRaceFunaken(funaken, state.YosoSenshuList, predicted, rsKaisaiRace, n,
                                 basYosoCommon::FunakenCaller::BeforeRace);
  // The array is indexed from 0 while bet kinds count from 1: Funaken[0] is kind 1 and Funaken[4]
  // is kind 5. FunakenOf depends on the same order.
  state.FunakenNirentan = funaken.Funaken[0];
  state.FunakenNirenfuku = funaken.Funaken[1];
  state.FunakenKakurenfuku = funaken.Funaken[2];
  state.FunakenSanrentan = funaken.Funaken[3];
  state.FunakenSanrenfuku = funaken.Funaken[4];
  state.FunakenKakuritsu = funaken.Kakuritsu;
  for (size_t k = 0; k < 5; ++k) state.blnHatubai.set(static_cast<int>(k) + 1, funaken.Hatubai[k]);
  // The loop above covers kinds 1..5 only, so the flags for 単勝 and 複勝 come from the race's own
  // row.
  state.blnHatubai.set(odds::kTansho, vt::RowValue(rsKaisaiRace, u"単勝発売"_s).toBool());
  state.blnHatubai.set(odds::kFukusho, vt::RowValue(rsKaisaiRace, u"複勝発売"_s).toBool());
}

const basYosoCommon::YosoFunakenArray& FunakenOf(const ShusohyoState& state, int intRensho) {
  switch (intRensho) {
    case 1: return state.FunakenNirentan;
    case 2: return state.FunakenNirenfuku;
    case 3: return state.FunakenKakurenfuku;
    case 4: return state.FunakenSanrentan;
    case 5: return state.FunakenSanrenfuku;
    default: vt::RaiseSubscript();
  }
}

// Needs intTeibanSenshuID, which ShowSenshu fills, as well as the result of CalcYoso. Skipped
// boats keep whatever columns 1 and 2 already hold, because nothing is cleared here.
void ShowYosoMark(vt::FlexGrid& grdShusohyo, const ShusohyoState& state) {
  vt::FlexGrid& grd = grdShusohyo;
  grd.SetRedraw(false);
  // The heading over 印 and 指数 (one merged cell) names the method.
  const QString method = state.strYosoMethod.isEmpty() ? u"予想"_s : state.strYosoMethod;
  grd.SetTextMatrix(0, 1, method);
  grd.SetTextMatrix(0, 2, method);
  for (int b = 1; b <= 6; ++b) {
    const basYosoCommon::YosoSenshu& s = state.YosoSenshuList[static_cast<size_t>(b - 1)];
    const int r = b + 1;
    // The prediction counts a boat without an entrant as absent too; its
    // row stays empty, "欠" is for an entrant that does not start.
    if (state.intTeibanSenshuID[static_cast<size_t>(b - 1)] == 0) continue;
    if (s.Ketsujo) {
      grd.SetTextMatrix(r, 1, u"欠"_s);
      continue;
    }
    PutYosoMark(grd, r, 1, s);
  }
  grd.SetRedraw(true);
}

// Writes the mark into `col` and the index with its bar into `col` + 1. A null index leaves both
// cells as they are; a null rank or one outside 1..6 gives an empty mark but still shows the
// index.
void PutYosoMark(vt::FlexGrid& grd, int row, int col, const basYosoCommon::YosoSenshu& senshu) {
  if (senshu.YosoShisu.isNull()) return;
  grd.Select(row, col);
  grd.SetCellFontName(u"MS UI Gothic"_s);
  grd.SetCellFontSize(10);
  const int rank = senshu.YosoJuni.valueOr(0);
  grd.SetText(rank >= 1 && rank <= 6 ? basData::strMarking[static_cast<size_t>(rank - 1)] : QString());
  const double shisu = senshu.YosoShisu.value();
  grd.Select(row, col + 1);
  grd.SetText(vt::Format(shisu, u"0"_s));
  grd.SetCellFloodColor(kShisuBar);
  // Adding 0.5 before the cast rounds to the nearest whole percent: 63.5 becomes 64 and is passed
  // as -64.
  grd.SetCellFloodPercent(-static_cast<int>(shisu + 0.5));
}

// Moves the grid's selection to the cell, because the colour setters act on the selected cell.
void PutTeiban(vt::FlexGrid& grd, int row, int col, int intTeiban) {
  grd.Select(row, col);
  grd.SetText(QString::number(intTeiban));
  grd.SetCellBackColor(basData::GetTeibanColor(intTeiban));
  grd.SetCellForeColor(basData::GetTeibanForeColor(intTeiban));
}

// Walks rsShusohyo from its first row and leaves it at the end, so a later reader has to
// reposition it.
CoursePicture GetCoursePicture(ShusohyoData& data) {
  const vt::Recordset& rsK = data.rsKaisaiRace;
  CoursePicture pic;
  pic.blnStartTenji = basData::intStartExhibition == 1 && vt::RowValue(rsK, u"Ｓ展示入力"_s).toBool();
  const bool blnRule3 = vt::RowValue(rsK, u"Ｓ展示ルール"_s).toNullableInt() == 3;
  const vt::Variant kotei = vt::RowValue(rsK, u"進入固定"_s);
  // The entry index is shown only when 進入固定 is stored and false; a null counts as not showing it.
  const bool blnShisu = !kotei.isNull() && !kotei.toBool();

  vt::Recordset& rs = data.rsShusohyo;
  const int fTeiban = rs.RequireFieldIndex(u"艇番"_s);
  // One field or the other supplies the course for the whole race, depending on whether the start
  // exhibition is in use.
  const int fCourse = rs.RequireFieldIndex(pic.blnStartTenji ? u"Ｓ展示コース"_s : u"予想進入コース"_s);
  const int fIchi = rs.RequireFieldIndex(u"予想進入位置"_s);
  const int fShisu = rs.RequireFieldIndex(u"進入指数"_s);
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const int b = vt::CInt(rs.Fields(fTeiban).Value());
    // Checked before the number is used as an index into the six icons.
    if (b < 1 || b > 6) vt::RaiseSubscript();
    const vt::Variant course = rs.Fields(fCourse).Value();
    // A boat without a course keeps its default icon, with no slot tag.
    if (course.isNull()) continue;
    CourseIcon& icon = pic.icons[static_cast<size_t>(b - 1)];
    icon.blnVisible = true;
    // This case comes first, so under rule 3 with the exhibition shown 予想進入位置 is ignored and every
    // placed boat gets the middle slot. The other two slots lie 240 to either side of it.
    // CourseLine turns the tag into the indent of the text diagram.
    if (pic.blnStartTenji && blnRule3) {
      icon.Left = 540;
      icon.Tag = u"0"_s;
    } else if (rs.Fields(fIchi).Value().toNullableInt() == 1) {
      icon.Left = 780;
      icon.Tag = u"1"_s;
    } else {
      icon.Left = 300;
      icon.Tag = u"2"_s;
    }
    // Course 1 gives (26 + 18) * 15 = 660 and each further course adds 390, so course 6 lies at
    // 2610.
    icon.Top = (26 * vt::CInt(course) + 18) * 15;
    if (blnShisu) icon.strShisu = vt::Format(rs.Fields(fShisu).Value(), QString());
  }
  return pic;
}

// Sets what stays the same for every bet kind. The row heights and column widths are only a start,
// as ShowFunaken applies its own layout on each call.
void InitFunakenGrid(vt::FlexGrid& grdFunaken) {
  vt::FlexGrid& grd = grdFunaken;
  grd.SetRedraw(false);
  grd.SetRows(10);
  grd.SetCols(7);
  grd.SetFixedRows(0);
  grd.SetFixedCols(0);
  grd.SetBackColor(kFunakenBack);
  grd.SetBackColorBkg(kFunakenBack);
  grd.SetForeColor(kFunakenText);
  grd.SetGridColor(kFunakenBack);
  grd.SetHighLight(vt::flexHighlightNever);
  grd.SetFocusRect(vt::flexFocusNone);
  grd.SetScrollBars(vt::flexScrollBarNone);
  for (int c = 0; c < 7; ++c) grd.SetColAlignment(c, vt::flexAlignCenterCenter);
  // Has to follow the loop, which would otherwise centre the probability column again.
  grd.SetColAlignment(6, vt::flexAlignRightCenter);
  grd.SetMergeCells(vt::flexMergeFree);
  grd.SetMergeRow(0, true);
  grd.SetMergeRow(1, true);
  ApplyLayout(grd, kSanrenSoft);
  grd.SetRedraw(true);
}

QString FunakenCaption(int intRensho) {
  switch (intRensho) {
    case 1: return u"２連勝単式"_s;
    case 2: return u"２連勝複式"_s;
    case 3: return u"拡連複"_s;
    case 4: return u"３連勝単式"_s;
    case 5: return u"３連勝複式"_s;
    default: return {};
  }
}

// Draws the kind in state.intFunakenRensho and returns its caption. A kind that is out of range or
// not on sale is replaced in `state` itself, by 1 if that is on sale and otherwise by 2, without
// checking that 2 is on sale.
QString ShowFunaken(vt::FlexGrid& grdFunaken, ShusohyoState& state) {
  if (state.intFunakenRensho < 1 || state.intFunakenRensho > 5 || !OnSale(state, state.intFunakenRensho)) {
    state.intFunakenRensho = OnSale(state, 1) ? 1 : 2;
  }
  const int k = state.intFunakenRensho;
  const bool blnSoft = state.blnYosoChances;
  // A kind not on sale has no probability of the race shown: its cell
  // stays empty.
  const basYosoCommon::NullDouble kakuritsu = OnSale(state, k)
                                                  ? state.FunakenKakuritsu[static_cast<size_t>(k - 1)]
                                                  : basYosoCommon::NullDouble(vt::null);
  grdFunaken.SetRedraw(false);
  // The fill steps skip empty slots and write row 1 only for the soft prediction, so the previous
  // kind's cells would remain without this.
  grdFunaken.Clear();
  if (k <= 3) {
    ShowFunakenNiren(grdFunaken, FunakenOf(state, k), kakuritsu, blnSoft);
  } else {
    ShowFunakenSanren(grdFunaken, FunakenOf(state, k), kakuritsu, blnSoft);
  }
  grdFunaken.SetRedraw(true);
  return FunakenCaption(k);
}

// Tries the five kinds in a circle, starting after the current one: from 4 the order is 5, 1, 2,
// 3, 4. The last step comes back to the current kind, and with nothing on sale that kind is
// returned unchanged.
qint16 NextFunakenRensho(const ShusohyoState& state) {
  const int from = state.intFunakenRensho;
  for (int step = 1; step <= 5; ++step) {
    const int k = (from + step - 1) % 5 + 1;
    if (OnSale(state, k)) return static_cast<qint16>(k);
  }
  return state.intFunakenRensho;
}

}  // namespace shusohyo
