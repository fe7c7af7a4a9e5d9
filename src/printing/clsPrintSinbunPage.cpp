// The race form's page: captions and bands, the race header, the lane
// cells with the prediction marks and index bars, the rules and the frame,
// and the order in which the painters draw.

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/globals.h"
#include "platform/dayserial.h"
#include "platform/printer.h"
#include "platform/vbconvert.h"
#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"
#include "printing/basPrint.h"
#include "printing/clsPrintSinbun.h"

using namespace Qt::StringLiterals;

namespace {

// The address column is headed "住所" for races before this day, "支部" from it.
const double kShibuFrom = vt::ToSerial(2014, 4, 1);

// The widest meeting line in columns.
constexpr float kKaisaiColumns = 91;

QString Wide(int n) { return vt::StrConvWide(QString::number(n)); }

}  // namespace

void clsPrintSinbun::PrintCaptions() {
  PrintPageTitle();
  PrintSenshuCaption();
  PrintSeisekiCaption();
  PrintYosoCaption();
}

void clsPrintSinbun::PrintValues() {
  SetOrigin(0, 2);
  vt::Printer().SetFontName(strFontPMincho_);
  PrintRaceHeader();
  PrintTeibanColor();
  PrintYosoMark();
  PrintSenshuProfile();
  PrintKonkiJiko();
  PrintKibetsuSeiseki();
  PrintKinkyoSeiseki();
  PrintKinkyoHeikin();
  PrintMotorNumber();
  PrintBoatNumber();
  PrintHayami();
  PrintSeisekiLaneCells();
  PrintCourseSeiseki();
  PrintKimariteCount();
  // Only the first day's layout has columns 48.5 to 70.5 for the racer's previous meetings; on
  // later days the motor block begins there.
  if (IsFirstDay()) PrintZenkaiSeiseki();
  PrintMotorSeiseki();
  PrintMotorShiyoSenshu();
  PrintSetukanSeiseki();
  PrintSetukanTotal();
  PrintShinnyuCourse();
  PrintYosoNiren();
  if (SanrentanSold()) PrintYosoSanren();
  PrintSenshuMemo();
}

void clsPrintSinbun::PrintRules() {
  DrawRaceHeaderRule();
  DrawSenshuRule();
  DrawSeisekiRule();
  DrawYosoRule();
  SetOrigin(0, 0);
  vt::Printer().SetDrawWidth(4);
  DrawLineBox(0, 2, 135, 98.5f, true, false);
}

void clsPrintSinbun::PrintPageTitle() {
  SetOrigin(0, 0);
  SetFont(strFontPMincho_, sngFontSize_);
  const QString strTitle = basPrint::ProductLine();
  // Right-aligned by measuring: a title 30 cells wide starts at column 105 and ends at 135.
  PrintTextAt(sngColumns_ - static_cast<float>(vt::Printer().TextWidth(strTitle) / sngCellWidth_), 0,
              strTitle);
}

// Leaves black as the fore colour, which the filled box restores, and the proportional Mincho at
// 10 pt; callers set their own sizes from there.
void clsPrintSinbun::PrintBlockBand(float sngRow) {
  SetOrigin(0, sngRow);
  vt::Printer().SetForeColor(BlockBandColor());
  DrawLineBox(0, 0, 135, 4.5f, true, true);
  SetFont(strFontPMincho_, sngFontSize_ + 2);
  const float sngTei = GetCenterColumn(u"艇"_s, 4.5f);
  PrintTextAt(sngTei, 1, u"艇"_s);
  PrintTextAt(sngTei, 2.25f, u"番"_s);
}

// Each text must end in a null character, since fromUtf16 is given no length. Starting at 0.25,
// four texts stand at 0.25, 1.25, 2.25 and 3.25, within the 4.5 rows of a band.
void clsPrintSinbun::PrintLines(float sngColumn, float sngRow, std::initializer_list<const char16_t*> texts) {
  for (const char16_t* text : texts) {
    PrintTextAt(sngColumn, sngRow, QString::fromUtf16(text));
    sngRow += 1;
  }
}

// Works from left to right, moving the origin to the left edge of each section. These edges, 4.5,
// 11.5, 35.5, 42, 66.5, 107, 117, 124 and 131, are the columns of kRules in DrawSenshuRule, and
// the two must change together.
void clsPrintSinbun::PrintSenshuCaption() {
  PrintBlockBand(6.5f);

  SetOrigin(4.5f, 6.5f);
  vt::Printer().SetFontSize(sngFontSize_ + 1);
  PrintTextAt(GetCenterColumn(u"予 想"_s, 7), 0.38f, u"予 想"_s);
  vt::Printer().SetFontSize(sngFontSize_);
  PrintTextAt(1, 2.5f, u"印"_s);
  PrintTextAt(4.2f, 2, u"指"_s);
  PrintTextAt(4.2f, 3, u"数"_s);

  SetOrigin(11.5f, 6.5f);
  vt::Printer().SetFontSize(sngFontSize_ + 3);
  const QString strName = u"選　手　名"_s;
  PrintTextAt(GetCenterColumn(strName, 24), GetCenterRow(strName, 4.5f), strName);
  vt::Printer().SetFontSize(sngFontSize_);
  PrintTextAt(1, 0.25f, u"登録番号"_s);
  PrintTextAt(11, 0.25f, RaceValue(u"日付"_s).toDouble() < kShibuFrom ? u"住所"_s : u"支部"_s);
  PrintTextAt(17, 0.25f, u"養成期"_s);
  PrintTextAt(1, 3.25f, u"性別"_s);
  PrintTextAt(7, 3.25f, u"年齢"_s);
  PrintTextAt(13, 3.25f, u"身長"_s);
  vt::Printer().SetFontSize(sngFontSize_ - 2);
  PrintTextAt(20, 2.8f, u"前検"_s);
  PrintTextAt(20, 3.5f, u"体重"_s);

  SetOrigin(35.5f, 6.5f);
  SetFont(strFontMincho_, sngFontSize_);
  // The four titles are three full-width characters each, so in the fixed-pitch face the column
  // centred for the first fits them all.
  PrintLines(GetCenterColumn(u"Ｆ回数"_s, 6.5f), 0.25f, {u"Ｆ回数", u"Ｌ回数", u"事故率", u"優出数"});

  SetOrigin(42, 6.5f);
  SetFont(strFontPMincho_, sngFontSize_ + 1);
  PrintTextAt(GetCenterColumn(u"期 別 成 績"_s, 24.5f), 0.38f, u"期 別 成 績"_s);
  vt::Printer().SetFontSize(sngFontSize_);
  PrintTextAt(0.75f, 2.25f, u"（太字は今節適用級, 勝率）"_s);
  PrintTextAt(1.75f, 3.25f, u"年期"_s);
  PrintTextAt(7.75f, 3.25f, u"級"_s);
  PrintTextAt(11.25f, 3.25f, u"勝率"_s);
  PrintTextAt(15.75f, 3.25f, u"能力"_s);
  PrintTextAt(19.75f, 3.25f, u"優出"_s);

  SetOrigin(66.5f, 6.5f);
  vt::Printer().SetFontSize(sngFontSize_ + 1);
  PrintTextAt(6, 0.38f, u"選手近況成績"_s);
  vt::Printer().SetFontSize(sngFontSize_);
  PrintTextAt(
      21, 0.5f,
      u"[集計期間 : "_s +
          vt::FormatDate(basFunction::GetDataStartMonth(RaceValue(u"初日"_s).toDouble()), u"yyyy/mm/dd"_s) +
          u"～直前]"_s);
  PrintTextAt(6.5f, 3.25f, u"勝率"_s);
  PrintTextAt(12.25f, 3.25f, u"２連率"_s);
  PrintTextAt(19, 3.25f, u"３連率"_s);
  PrintTextAt(24.75f, 3.25f, u"１着-２着-３着-他"_s);
  vt::Printer().SetFontSize(sngFontSize_ - 1);
  // The default note explains the columns by grade. When RJoshi is set it gives way to one on
  // women's and mixed races, worded by meeting or by programme according to intAllWoman.
  QString strNote = u"（記念：ＧⅠ以上, 一般：ＧⅡ以下, 回収率は全国値）"_s;
  if (data_.Facts.RJoshi) {
    strNote = basData::intAllWoman == 1 ? u"（女子：オール女子開催, 混合：男女混合開催の成績）"_s
                                        : u"（女子：オール女子番組, 混合：男女混合番組の成績）"_s;
  }
  PrintTextAt(0.75f, 2.25f, strNote);

  // Three columns of two titles under a heading: the averages, the motor
  // and the boat.
  struct Group {
    float origin, width;
    const char16_t *heading, *first, *second;
  };
  // The groups join without gaps: 107 + 10 = 117, 117 + 7 = 124 and 124 + 7 = 131. The averages
  // have no heading, because the heading line of the recent results runs on above them.
  static constexpr Group kGroups[] = {{107, 10, nullptr, u"データ", u"平均値"},
                                      {117, 7, u"ﾓｰﾀｰ", u"勝率", u"２連率"},
                                      {124, 7, u"ボート", u"勝率", u"２連率"}};
  for (const Group& g : kGroups) {
    SetOrigin(g.origin, 6.5f);
    if (g.heading != nullptr) {
      vt::Printer().SetFontSize(sngFontSize_ + 1);
      const QString strHeading = QString::fromUtf16(g.heading);
      PrintTextAt(GetCenterColumn(strHeading, g.width), 0.38f, strHeading);
    }
    vt::Printer().SetFontSize(sngFontSize_);
    const QString strFirst = QString::fromUtf16(g.first);
    const QString strSecond = QString::fromUtf16(g.second);
    PrintTextAt(GetCenterColumn(strFirst, g.width), 2.25f, strFirst);
    PrintTextAt(GetCenterColumn(strSecond, g.width), 3.25f, strSecond);
  }

  SetOrigin(131, 6.5f);
  const float sngHaya = GetCenterColumn(u"早"_s, 4);
  PrintTextAt(sngHaya, 1.25f, u"早"_s);
  PrintTextAt(sngHaya, 2.25f, u"見"_s);
}

// Two layouts share the band. On the first day the racer's data take 66 columns (4.5 to 70.5), the
// motor 38.5 (to 109) and the meeting 26 (to 135); later the racer's take 44 (to 48.5), the motor
// again 38.5 (to 87) and the meeting 48. DrawSeisekiRule holds the same boundaries and must follow
// a change here.
void clsPrintSinbun::PrintSeisekiCaption() {
  const bool blnFirst = IsFirstDay();
  PrintBlockBand(38.5f);

  SetOrigin(4.5f, 38.5f);
  vt::Printer().SetFontSize(sngFontSize_ + 1);
  const QString strSenshu = u"選 手 成 績 デ ー タ"_s;
  PrintTextAt(GetCenterColumn(strSenshu, blnFirst ? 66 : 44), 0.38f, strSenshu);
  vt::Printer().SetFontSize(sngFontSize_);
  const QString strCourse = u"進 入 コ ー ス 別 成 績"_s;
  PrintTextAt(GetCenterColumn(strCourse, 36), 2.25f, strCourse);
  PrintTextAt(2.75f, 3.25f, u"進入"_s);
  PrintTextAt(9.25f, 3.25f, u"１-２-３-他"_s);
  PrintTextAt(20.25f, 3.25f, u"２連率"_s);
  PrintTextAt(27.25f, 3.25f, u"勝率"_s);
  PrintTextAt(32.75f, 3.25f, u"ＳＴ"_s);

  SetOrigin(40.5f, 38.5f);
  PrintTextAt(GetCenterColumn(u"決まり手"_s, 8), 2.25f, u"決まり手"_s);
  PrintTextAt(GetCenterColumn(u"回数"_s, 8), 3.25f, u"回数"_s);

  const QString strZenkai = u"前３開催の競走成績"_s;
  if (blnFirst) {
    SetOrigin(48.5f, 38.5f);
    PrintTextAt(GetCenterColumn(strZenkai, 22), 2.25f, strZenkai);
    PrintTextAt(0.75f, 3.25f, u"レース場"_s);
    PrintTextAt(9.5f, 3.25f, u"開催"_s);
    PrintTextAt(14.75f, 3.25f, u"開催日"_s);
  }

  // The motor block keeps its inner offsets and only moves: without the 22 columns of the racer's
  // previous meetings it begins at 48.5 instead of 70.5.
  SetOrigin(blnFirst ? 70.5f : 48.5f, 38.5f);
  vt::Printer().SetFontSize(sngFontSize_ + 1);
  const QString strMotor = u"モ ー タ ー 成 績 デ ー タ"_s;
  PrintTextAt(GetCenterColumn(strMotor, 38.5f), 0.38f, strMotor);
  vt::Printer().SetFontSize(sngFontSize_);
  PrintTextAt(GetCenterColumn(u"トータル成績"_s, 16.5f), 2.25f, u"トータル成績"_s);
  PrintTextAt(0.75f, 3.25f, u"１着-２着-３着-他"_s);

  SetOrigin(blnFirst ? 87 : 65, 38.5f);
  PrintTextAt(GetCenterColumn(strZenkai, 22), 2.25f, strZenkai);
  PrintTextAt(0.75f, 3.25f, u"使用選手名"_s);
  PrintTextAt(13, 3.25f, u"級"_s);
  PrintTextAt(16.25f, 3.25f, u"勝率Ｐ"_s);

  if (blnFirst) {
    SetOrigin(109, 38.5f);
    vt::Printer().SetFontSize(sngFontSize_ + 1);
    PrintTextAt(GetCenterColumn(u"節 間 成 績"_s, 26), 0.38f, u"節 間 成 績"_s);
    vt::Printer().SetFontSize(sngFontSize_ - 1);
    PrintTextAt(1.25f, 2.25f, u"（着順の平均は２連率）"_s);
  } else {
    SetOrigin(87, 38.5f);
    vt::Printer().SetFontSize(sngFontSize_ + 1);
    const QString strKonsetu = u"今 開 催 の 節 間 成 績"_s;
    PrintTextAt(GetCenterColumn(strKonsetu, 48), 0.38f, strKonsetu);
    vt::Printer().SetFontSize(sngFontSize_ - 1);
    PrintTextAt(6, 2.25f, u"（艇番の太字は準優, 着順の平均は２連対率）"_s);
  }

  // The average column and the day headings stand at the same page columns
  // in both layouts.
  SetOrigin(0, 38.5f);
  SetFont(strFontMincho_, sngFontSize_);
  PrintTextAt(122.75f, 3.25f, u"平均"_s);
  // A null day counts as 0 and falls through to the six-day headings.
  const int intNichiji = Nichiji();
  if (intNichiji == 1) {
    PrintTextAt(109 + 6, 3.25f, u"１日"_s);
  } else if (intNichiji >= 7) {
    // Six days stand 5 columns apart, from 93 to 118. A seventh at that pitch would come to 123,
    // on top of the average at 122.75, so from day seven on the pitch is 4.5 and the headings run
    // from 92.8 to 119.8.
    for (int d = 1; d <= 7; ++d) {
      PrintTextAt(87 + 5.8f + 4.5f * static_cast<float>(d - 1), 3.25f, d == 7 ? Wide(7) : Wide(d) + u"日"_s);
    }
  } else {
    for (int d = 1; d <= 6; ++d) {
      PrintTextAt(87 + 6 + 5 * static_cast<float>(d - 1), 3.25f, Wide(d) + u"日"_s);
    }
  }

  SetOrigin(127.5f, 38.5f);
  SetFont(strFontPMincho_, sngFontSize_);
  PrintTextAt(GetCenterColumn(u"開催"_s, 7.5f), 2.25f, u"開催"_s);
  PrintTextAt(GetCenterColumn(u"ﾄｰﾀﾙ"_s, 7.5f), 3.25f, u"ﾄｰﾀﾙ"_s);
}

void clsPrintSinbun::PrintYosoCaption() {
  SetOrigin(0, 82.5f);
  vt::Printer().SetForeColor(HeaderBandColor());
  DrawLineBox(0, 0, 135, 2, true, true);

  SetFont(strFontPMincho_, sngFontSize_ + 2);
  vt::Printer().SetFontBold(true);
  auto title = [this](float sngColumn, float sngWidth, const QString& strText) {
    PrintTextAt(sngColumn + GetCenterColumn(strText, sngWidth), GetCenterRow(strText, 2), strText);
  };
  title(0, 19, basPrint::UsesSTenjiCourse(data_.rsRace) ? u"スタート展示"_s : u"進 入 予 想"_s);
  title(19, 16, RaceValue(u"二連単発売"_s).toInt() != 0 ? u"２連勝単式"_s : u"２連勝複式"_s);
  // The spans reach column 135 either way: 35 + 18 = 53 and 53 + 82 = 135 with trifecta sales, 35
  // + 100 = 135 without.
  if (SanrentanSold()) {
    title(35, 18, u"３連勝単式"_s);
    title(53, 82, u"選　手　M　E　M　O"_s);
  } else {
    title(35, 100, u"選　手　M　E　M　O"_s);
  }
  vt::Printer().SetFontBold(false);
}

// The band falls into three parts that DrawRaceHeaderRule separates: date, venue and race number
// up to column 27, meeting and race name up to 120, and then the betting deadline. The fill must
// precede the texts, which it would cover.
void clsPrintSinbun::PrintRaceHeader() {
  SetOrigin(0, 2);
  vt::Printer().SetFontName(strFontPMincho_);
  vt::Printer().SetForeColor(HeaderBandColor());
  DrawLineBox(0, 0, 135, 4.5f, true, true);

  vt::Printer().SetFontSize(sngFontSize_ + 2);
  const QString strDate = vt::FormatDate(RaceValue(u"日付"_s).toDouble(), u"yyyy年 m月 d日 (aaa)"_s);
  PrintTextAt(GetCenterColumn(strDate, 27), GetCenterRow(strDate, 1.75f), strDate);

  vt::Printer().SetFontSize(sngFontSize_ + 5);
  vt::Printer().SetFontBold(true);
  auto cell = [this](float sngColumn, float sngWidth, const QString& strText) {
    PrintTextAt(sngColumn + GetCenterColumn(strText, sngWidth), 1.75f + GetCenterRow(strText, 2.75f),
                strText);
  };
  const vt::Variant jyo = RaceValue(u"場コード"_s);
  cell(0, 7.5f, vt::Format(jyo, u"00"_s) + u"#"_s);
  cell(7.5f, 12, basData::GetJyoName(jyo.toInt()));
  const int intRNumber = RaceValue(u"競走番号"_s).toInt();
  // Race 9 becomes "９Ｒ" and race 10 "10Ｒ": two narrow digits take about the room of a wide one.
  cell(19.5f, 7.5f, (intRNumber <= 9 ? Wide(intRNumber) : QString::number(intRNumber)) + u"Ｒ"_s);

  // The meeting line, a point smaller at a time until it fits 91 columns.
  vt::Printer().SetFontBold(false);
  float sngSize = sngFontSize_ + 5;
  vt::Printer().SetFontSize(sngSize);
  const vt::Variant nichiji = RaceValue(u"日次"_s);
  const QString strKaisai = RaceValue(u"開催名"_s).toString() + u" ("_s +
                            basData::GetGradeName(RaceValue(u"Ｒグレードコード"_s).toInt()) + u")  第"_s +
                            (nichiji.isNull() ? QString() : Wide(nichiji.toInt())) + u"日"_s;
  // The size starts at 13 pt, and the lower bound ends the loop at 1 pt for a text that does not
  // fit even then. A text that fits is centred in 93 columns, so its 91 at most leave at least one
  // column free on each side.
  while (vt::Printer().TextWidth(strKaisai) > kKaisaiColumns * sngCellWidth_ && sngSize > 1) {
    sngSize -= 1;
    vt::Printer().SetFontSize(sngSize);
  }
  PrintTextAt(27 + GetCenterColumn(strKaisai, 93), 0.5f + GetCenterRow(strKaisai, 1.64f), strKaisai);

  // The race name, and right after it its boat kind, distance and entry.
  vt::Printer().SetFontSize(sngFontSize_ + 3);
  vt::Printer().SetFontBold(true);
  PrintTextAt(31, 2.6f, RaceValue(u"競走名"_s).toString());
  vt::Printer().SetFontBold(false);
  QString strDetail = u"　　　　"_s + basData::GetBoatShubetuName(RaceValue(u"ボート種別コード"_s).toInt()) +
                      u"　　　　"_s + vt::Format(RaceValue(u"距離"_s), u"0\\m"_s);
  if (RaceValue(u"進入固定"_s).toBool()) strDetail += u"　　　　進入固定"_s;
  // Only the row is set: the horizontal position is still the end of the race name, so nothing may
  // be printed or positioned in between.
  vt::Printer().SetCurrentY(2.7f * sngCellHeight_ + sngOriginY_);
  vt::Printer().Print(strDetail);

  vt::Printer().SetFontSize(sngFontSize_ + 4);
  PrintTextAt(120 + GetCenterColumn(u"電投締切"_s, 15), 0.7f, u"電投締切"_s);
  const QString strShimekiri = vt::Format(RaceValue(u"電話投票締切時刻"_s), u"hh時nn分"_s);
  PrintTextAt(120 + GetCenterColumn(strShimekiri, 15), 2.4f, strShimekiri);
}

void clsPrintSinbun::PrintTeibanColor() {
  static const char16_t* const kColorNames[] = {u"白", u"黒", u"赤", u"青", u"黄", u"緑"};
  vt::Printer().SetFontName(strFontMincho_);
  for (int n = 1; n <= 6; ++n) {
    SetOrigin(0, 11 + 4.5f * static_cast<float>(n - 1));
    vt::Printer().SetFontSize(sngFontSize_ + 2);
    PrintTeibanCell(1, 1.6f, 2.5f, 1.3f, n);
    vt::Printer().SetFontSize(sngFontSize_);
    const QString strColor = QString::fromUtf16(kColorNames[n - 1]);
    PrintTextAt(GetCenterColumn(strColor, 4.5f), 3.25f, strColor);
  }
}

// Walks the entrant rows for lane and data mark, but takes rank and index from the prediction,
// which is indexed by lane, so the order of the rows does not matter. The solid fill is set once
// for the index bars of all lanes.
void clsPrintSinbun::PrintYosoMark() {
  vt::Printer().SetFontName(strFontMincho_);
  vt::Printer().SetFillStyle(vt::vbFSSolid);
  vt::Printer().SetFillColor(basData::intPrintColor == 1 ? vt::Rgb(221, 221, 170) : vt::Rgb(232, 232, 232));
  vt::Recordset& rs = data_.rsShusso;
  const int iTeiban = rs.RequireFieldIndex(u"艇番"_s);
  const int iMark = rs.RequireFieldIndex(u"マーク"_s);
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
    const int intTeiban = rs.Fields(iTeiban).Value().toInt();
    if (intTeiban < 1 || intTeiban > 6) continue;
    const basYosoCommon::YosoSenshu& yoso = data_.Race.Yoso[static_cast<size_t>(intTeiban - 1)];
    SetOrigin(4.5f, 11 + 4.5f * static_cast<float>(intTeiban - 1));

    vt::Printer().SetFontSize(sngFontSize_ + 3);
    QString strMark;
    // An absent boat gets its sign even if it has a rank; with neither absence nor a rank from 1
    // to 6 the mark stays empty.
    if (yoso.Ketsujo) {
      strMark = u"欠"_s;
    } else if (yoso.YosoJuni >= 1 && yoso.YosoJuni <= 6) {
      strMark = basData::strMarking[static_cast<size_t>(yoso.YosoJuni.value() - 1)];
    }
    PrintTextAt(0.5f, GetCenterRow(strMark, 4.5f), strMark);

    if (yoso.YosoShisu.hasValue()) {
      vt::Printer().SetFontSize(sngFontSize_ + 2);
      // Padding and cutting to three characters right-aligns the number: 7 gives "  7", 85 gives "
      // 85" and 100 stays whole.
      PrintTextAt(2.9f, GetCenterRow(strMark, 4.5f), vt::Format(yoso.YosoShisu, u"  0"_s).right(3));
      // The bar of the index ends at column 7: index % of 7 columns.
      const double dblShisu = yoso.YosoShisu.value();
      // Index 60 gives a bar from 2.8 to 7, index 100 the full width from 0, and index 0 no width.
      DrawLineBox(static_cast<float>(7 * (100 - dblShisu) / 100), 3.2f, 7, 4.2f, true, false);
    }

    const vt::Variant mark = rs.Fields(iMark).Value();
    if (basData::intPrintDataMark == 1 && !mark.isNull() && mark.toInt() != 0) {
      vt::Printer().SetFontSize(sngFontSize_);
      vt::Printer().SetFontBold(true);
      PrintTextAt(5.4f, 0.25f, basData::GetMarkLetter(mark.toInt()));
      vt::Printer().SetFontBold(false);
    }
  }
  // Open boxes take the fill style in force. Left solid, it could turn the page frame that
  // PrintRules draws last into a filled box over the whole page.
  vt::Printer().SetFillStyle(vt::vbFSTransparent);
}

void clsPrintSinbun::DrawRaceHeaderRule() {
  SetOrigin(0, 2);
  vt::Printer().SetDrawWidth(2);
  DrawLineBox(0, 1.75f, 27, 1.75f, false, false);
  for (float x : {7.5f, 19.5f}) DrawLineBox(x, 1.75f, x, 4.5f, false, false);
  for (float x : {27.0f, 120.0f}) DrawLineBox(x, 0, x, 4.5f, false, false);
}

void clsPrintSinbun::DrawSenshuRule() {
  SetOrigin(0, 6.5f);
  vt::Printer().SetDrawWidth(3);
  for (float y : {0.0f, 31.5f}) DrawLineBox(0, y, 135, y, false, false);
  vt::Printer().SetDrawWidth(2);
  for (float y : {4.5f, 9.0f, 13.5f, 18.0f, 22.5f, 27.0f}) DrawLineBox(0, y, 135, y, false, false);
  struct Rule {
    float column;
    int width;
  };
  static constexpr Rule kRules[] = {{4.5f, 3}, {11.5f, 2}, {35.5f, 2}, {42, 2}, {66.5f, 2},
                                    {107, 2},  {117, 3},   {124, 3},   {131, 3}};
  for (const Rule& r : kRules) {
    vt::Printer().SetDrawWidth(r.width);
    // The rule at 107 begins below the caption; its part there is drawn thinner afterwards and
    // only from row 2, so that the recent-results heading can run across. 107 is exact in a float,
    // so the comparison holds.
    DrawLineBox(r.column, r.column == 107 ? 4.5f : 0, r.column, 31.5f, false, false);
  }
  vt::Printer().SetDrawWidth(1);
  DrawLineBox(66.5f, 2, 117, 2, false, false);
  DrawLineBox(107, 2, 107, 4.5f, false, false);
}

// Six lanes of 6.5 rows follow the 4.5 of the caption: 4.5 + 39 = 43.5, page row 82.
void clsPrintSinbun::DrawSeisekiRule() {
  const bool blnFirst = IsFirstDay();
  SetOrigin(0, 38.5f);
  vt::Printer().SetDrawWidth(3);
  for (float y : {0.0f, 43.5f}) DrawLineBox(0, y, 135, y, false, false);
  vt::Printer().SetDrawWidth(2);
  for (float y : {4.5f, 11.0f, 17.5f, 24.0f, 30.5f, 37.0f}) DrawLineBox(0, y, 135, y, false, false);

  struct Boundary {
    float column;
    int weight;
  };
  // Weight 3 marks the edge of a block and weight 2 a division inside it.
  static constexpr Boundary kFirstDay[] = {{4.5f, 3}, {40.5f, 2}, {48.5f, 2}, {70.5f, 3},
                                           {87, 2},   {109, 3},   {127.5f, 2}};
  static constexpr Boundary kLaterDay[] = {{4.5f, 3}, {40.5f, 2}, {48.5f, 3}, {65, 2}, {87, 3}, {127.5f, 2}};
  // An inner division starts at row 2, under the block heading it must not cut, and runs thin
  // through the sub-captions and thicker through the lanes.
  auto draw = [this](const Boundary& b) {
    if (b.weight == 3) {
      vt::Printer().SetDrawWidth(3);
      DrawLineBox(b.column, 0, b.column, 43.5f, false, false);
    } else {
      vt::Printer().SetDrawWidth(1);
      DrawLineBox(b.column, 2, b.column, 4.5f, false, false);
      vt::Printer().SetDrawWidth(2);
      DrawLineBox(b.column, 4.5f, b.column, 43.5f, false, false);
    }
  };
  if (blnFirst) {
    for (const Boundary& b : kFirstDay) draw(b);
  } else {
    for (const Boundary& b : kLaterDay) draw(b);
  }

  // The previous meetings and the meeting totals take three lines a lane.
  vt::Printer().SetDrawWidth(1);
  DrawLineBox(4.5f, 2, 135, 2, false, false);
  for (int n = 1; n <= 6; ++n) {
    const float t = 4.5f + 6.5f * static_cast<float>(n - 1);
    // Lane 1 begins at 4.5 and gets lines at 6.7 and 8.75, so its 6.5 rows fall into 2.2, 2.05 and
    // 2.25.
    for (float y : {t + 2.2f, t + 4.25f}) {
      // On the first day both the racer's and the motor's previous meetings are ruled; later only
      // the motor's, now at 65 to 87.
      if (blnFirst) {
        DrawLineBox(48.5f, y, 70.5f, y, false, false);
        DrawLineBox(87, y, 109, y, false, false);
      } else {
        DrawLineBox(65, y, 87, y, false, false);
      }
      DrawLineBox(127.5f, y, 135, y, false, false);
    }
  }
}

// The verticals are 16 rows long and so end on the page frame at 98.5. The one at 53 is drawn only
// with the trifecta column, as in PrintYosoCaption.
void clsPrintSinbun::DrawYosoRule() {
  SetOrigin(0, 82.5f);
  vt::Printer().SetDrawWidth(3);
  DrawLineBox(0, 0, 135, 0, false, false);
  vt::Printer().SetDrawWidth(2);
  DrawLineBox(0, 2, 135, 2, false, false);
  DrawLineBox(19, 0, 19, 16, false, false);
  DrawLineBox(35, 0, 35, 16, false, false);
  if (SanrentanSold()) DrawLineBox(53, 0, 53, 16, false, false);
}
