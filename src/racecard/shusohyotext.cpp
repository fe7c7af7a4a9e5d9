#include "racecard/shusohyotext.h"

#include <vector>

#include "common/basDataSave.h"
#include "common/basFunctionDisplay.h"
#include "data/oddstables.h"
#include "platform/cp932.h"
#include "platform/flexgrid.h"
#include "platform/textfilewriter.h"
#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"
#include "racecard/shusohyoyoso.h"

namespace shusohyo {

namespace {

using namespace Qt::StringLiterals;

const QString kGap = u"   "_s;  // between the cells of the meeting and race lines
const QString kSep = u"  "_s;   // between the bet kinds of the ticket block

// A probability in percent in four characters: "100 " for exactly 100,
// " 5.3" / "12.0" above 0, blanks for 0 or none.
QString ProbabilityText(const vt::Nullable<double>& p) {
  if (p.isNull()) return u"    "_s;
  const double v = p.value();
  if (v == 100) return u"100 "_s;
  if (v > 0) return vt::Format(v, u" 0.0"_s).right(4);
  return u"    "_s;
}

QString Row0(const vt::FlexGrid& grd) {
  QStringList cells;
  for (int c = 0; c < 4; ++c) cells << grd.TextMatrix(0, c);
  return cells.join(kGap);
}

// The line of the boat b's course: the circled number placed in a 14-byte
// field by its icon's slot, then the entry index or blanks.
QString CourseLine(const ShusohyoText& src, int b, bool blnKotei) {
  const auto i = static_cast<size_t>(b - 1);
  const QString maru = basFunction::GetMaruNumber(b);
  const QString& tag = src.strTeibanTag[i];
  QString line;
  if (tag == u"0") {
    line = u"     "_s + maru + u"       "_s;
  } else if (tag == u"1") {
    line = u"       "_s + maru + u"     "_s;
  } else {
    // The outer slot, which is also where a boat without a slot is shown.
    line = u"   "_s + maru + u"         "_s;
  }
  if (blnKotei) return line + u"   "_s;
  const vt::Nullable<int> shisu = src.state->YosoSenshuList[i].ShinnyuShisu;
  return line + basDataSave::FormatFixWidth(vt::Format(shisu, QString()), 3, 7);
}

// The ticket block's cell width of a kind.
qint16 CellWidth(int k) { return k <= 3 ? 11 : 12; }

// One line of the ticket block: `cell` of every kind on sale, each but
// ３連複's followed by two blanks.
template <class Cell>
QString TicketLine(const ShusohyoState& state, Cell cell) {
  QString line;
  for (int k = 1; k <= 5; ++k) {
    if (!state.blnHatubai.has(k)) continue;
    line += cell(k);
    if (k != 5) line += kSep;
  }
  return line;
}

QString RenshoName(int k) { return odds::BetKindWideName(k); }

}  // namespace

QString FormatKakuritu(const ShusohyoState& state, int intRensho) {
  if (intRensho < 1 || intRensho > 5) return {};
  const QString p = ProbabilityText(state.FunakenKakuritsu[static_cast<size_t>(intRensho - 1)]);
  return (intRensho <= 3 ? u"確率  "_s : u" 確率  "_s) + p + u" "_s;
}

QString FormatFunakenNiren(const basYosoCommon::YosoFunakenData& funaken) {
  const int a = funaken.Kumiban;
  if (a == 0) return QString(11, u' ');
  return u" "_s + QString::number(a / 10) + u"-"_s + QString::number(a % 10) + u" ("_s +
         ProbabilityText(static_cast<double>(funaken.Kakuritsu)) + u")"_s;
}

QString FormatFunakenSanren(const basYosoCommon::YosoFunakenData& funaken) {
  const int a = funaken.Kumiban;
  if (a == 0) return QString(12, u' ');
  return QString::number(a / 100) + u"-"_s + QString::number(a / 10 % 10) + u"-"_s + QString::number(a % 10) +
         u" ("_s + ProbabilityText(static_cast<double>(funaken.Kakuritsu)) + u")"_s;
}

void WriteShusohyoText(vt::TextFileWriter& file, const ShusohyoText& src) {
  const ShusohyoState& state = *src.state;
  file.Print(u"【 "_s + src.strCaption + u" 】"_s);
  file.Print();
  file.Print(vt::Format(state.RaceJyo, u"00"_s) + u"#"_s + kGap + Row0(*src.grdKaisai));
  file.Print(Row0(*src.grdRace));

  // Each grid with the blanks before its columns: one before every column
  // but the first (the results tab two before its finishes column).
  const auto spaces = [](const vt::FlexGrid& grd) {
    std::vector<int> s(static_cast<size_t>(grd.Cols()), 1);
    s[0] = 0;
    return s;
  };
  std::vector<int> seiseki = spaces(*src.grdSeiseki);
  seiseki[2] = 2;
  const std::pair<const vt::FlexGrid*, std::vector<int>> grids[] = {
      {src.grdShusohyo, spaces(*src.grdShusohyo)},   {src.grdSeiseki, seiseki},
      {src.grdCourse, spaces(*src.grdCourse)},       {src.grdMotorBoat, spaces(*src.grdMotorBoat)},
      {src.grdInputData, spaces(*src.grdInputData)},
  };
  for (const auto& [grd, blanks] : grids) {
    file.Print();
    basDataSave::WriteGridText(file, *grd, blanks);
  }

  file.Print();
  file.Print(basData::intStartExhibition == 1 && src.blnStartTenjiTitle ? u"□ スタート展示進入 □"_s
                                                                        : u"□ 進入コース予想 □"_s);
  const bool blnKotei = src.grdRace->TextMatrix(0, 1) == u"進入固定";
  for (int c = 1; c <= 6; ++c) {
    for (int b = 1; b <= 6; ++b) {
      if (state.YosoSenshuList[static_cast<size_t>(b - 1)].Course == c) {
        file.Print(CourseLine(src, b, blnKotei));
        break;
      }
    }
  }

  file.Print();
  file.Print(u"□ 舟券予想 □"_s);
  const QString header =
      TicketLine(state, [](int k) { return basDataSave::FormatFixWidth(RenshoName(k), CellWidth(k), 4); });
  file.Print(header);
  file.Print(QString(vt::cp932::ByteWidth(header), u'-'));
  file.Print(TicketLine(state, [&state](int k) { return FormatKakuritu(state, k); }));
  for (int i = 0; i < 8; ++i) {
    file.Print(TicketLine(state, [&state, i](int k) {
      const basYosoCommon::YosoFunakenData& f = FunakenOf(state, k)[static_cast<size_t>(i)];
      return k <= 3 ? FormatFunakenNiren(f) : FormatFunakenSanren(f);
    }));
  }
}

}  // namespace shusohyo
