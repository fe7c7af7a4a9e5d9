/*
 * Turns the races found by a search into a sorted list, a grid and files. SearchSpec describes the
 * run, OnSale tells whether a race qualifies for the chosen kind of ticket, and MakeChoiceRace
 * condenses a race into a ChoiceRace. SortChoiceList orders ChoiceState's List, and ShowChoiceList
 * copies it into the grid that InitChoiceGrid has laid out. Grid row kHeaderRows + i stands for
 * List[i], which LinkRecord relies on, so any change or sorting of the list must be followed by
 * ShowChoiceList. SaveChoiceFile writes from the grid or from the list, depending on the format.
 */
#include "analysis/choicelist.h"

#include <algorithm>

#include "common/basData.h"
#include "common/basDataSave.h"
#include "common/basFunction.h"
#include "common/globals_db.h"
#include "data/racedaystatus.h"
#include "platform/flexgrid.h"
#include "platform/olecolor.h"
#include "platform/textfilewriter.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace choice {

namespace {

// Columns 0 to 3 describe the race, 4 to 9 the boats by predicted rank, 10 to 15 their courses, 16
// to 21 their indices, 22 to 24 the top boat's rates, 25 to 32 the tickets, 33 to 40 their
// probabilities, and 41 the race's own. These numbers recur in ColumnOf, InitChoiceGrid,
// ShowChoiceList, ShowTab and LinkRecord, so a new column means changing all of them.
constexpr int kCols = 42;
constexpr int kHeaderRows = 2;
// The right edges that carry a line: after the race, the boats, the
// courses, the indices, the probabilities, the tickets, the ticket
// probabilities.
constexpr int kGroupEnds[] = {3, 9, 15, 21, 24, 32, 40};

struct Column {
  int width;  // twips
  int bytes;  // in the text report
  int space;  // blanks before it in the text report
};

// The tests depend on their order: each range starts where the one before it ended, so c <= 15
// means 10 to 15. The single blank before column 10 sets the courses apart from the boats.
Column ColumnOf(int c) {
  if (c == 0) return {900, 6, 0};
  if (c == 1) return {600, 3, 1};
  if (c == 2) return {1360, 12, 1};
  if (c == 3) return {1140, 8, 1};
  if (c <= 9) return {420, 2, 0};
  if (c <= 15) return {420, 2, c == 10 ? 1 : 0};
  if (c <= 21) return {540, 3, 1};
  if (c <= 24) return {780, 5, 1};
  if (c <= 32) return {840, 5, 1};
  if (c <= 40) return {690, 5, 1};
  return {880, 5, 1};
}

// A probability in percent with one decimal, in five characters.
QString Percent(const NullDouble& v) {
  // The two blanks in the pattern pad short numbers and right(5) cuts the surplus: 7.3 gives two
  // blanks and 7.3, while 100 gives 100.0.
  return v.hasValue() ? vt::Format(v.value(), u"  0.0"_s).right(5) : QString();
}

// A ticket's boats joined by "-" (1-2-3, 1-2).
QString KumibanText(int intKumiban, bool blnThree) {
  // Padding keeps one character per boat, so 123 becomes 1-2-3 and, for two boats, 12 becomes 1-2.
  const QString digits = QString::number(intKumiban).rightJustified(blnThree ? 3 : 2, u'0');
  QStringList boats;
  for (const QChar d : digits) boats << QString(d);
  return boats.join(u'-');
}

// A ticket in the ticket list: its boats written one after the other.
QString KumibanDigits(int intKumiban, bool blnThree) {
  // 0 marks an unused ticket slot and gives an empty field. The remainder keeps just the last
  // three or two digits, one per boat.
  return intKumiban == 0 ? QString() : QString::number(intKumiban % (blnThree ? 1000 : 100));
}

bool ThreeBoats(int intRensho) { return intRensho == 4 || intRensho == 5; }

// F(x, p): x rounded and written with at least the digits of p.
QString Digits(double x, const QString& pattern) { return vt::Format(x, pattern); }

bool Above0(const NullDouble& v) { return v.hasValue() && v.value() > 0; }

// Builds a key of fixed width so that comparing text compares numbers: 0.523, 0.7 and 0.81 give
// 052307000810. Rates equal to three decimals are decided by the next one. Without a first rate
// the key is empty and goes first in ascending order, whatever the other two are.
QString RateKey(const NullDouble& a, const NullDouble& b, const NullDouble& c) {
  if (!Above0(a)) return QString();
  return Digits(a.value() * 1000, u"0000"_s) + Digits(b.valueOr(0) * 1000, u"0000"_s) +
         Digits(c.valueOr(0) * 1000, u"0000"_s);
}

QString TextKey(const ChoiceRace& r, int intSortData) {
  QString key;
  switch (intSortData) {
    case 2:
      // Three digits per rank, the top boat's first, so equal top indices are decided by the
      // second boat's and so on. A missing index still fills its three places to keep the later
      // ones aligned.
      for (const NullDouble& s : r.Shisu) key += Above0(s) ? Digits(s.value(), u"000"_s) : u"000"_s;
      return key;
    case 3: return RateKey(r.Kakuritsu1, r.Rentai2, r.Rentai3);
    case 4: return RateKey(r.Rentai2, r.Kakuritsu1, r.Rentai3);
    case 5: return RateKey(r.Rentai3, r.Kakuritsu1, r.Rentai2);
    case 6:
      // Ticket probabilities are already in percent, hence times 10 where the rates above take
      // times 1000; both keys count tenths of a percent. 12.3 becomes 0123.
      for (const auto& t : r.Funaken)
        key += t.Kakuritsu > 0 ? Digits(t.Kakuritsu * 10.0, u"0000"_s) : u"0000"_s;
      return key;
    default: return Above0(r.RaceKakuritsu) ? Digits(r.RaceKakuritsu.value() * 10, u"0000"_s) : QString();
  }
}

// Negative, 0 or positive as `a` goes before, with or after `b` under the
// key, ascending.
int CompareKeys(const ChoiceRace& a, const ChoiceRace& b, int intSortData) {
  switch (intSortData) {
    case 0: return 0;  // RaceID follows
    case 1:
      // A race without a closing time goes before those that have one when ascending; two without
      // are equal here and left to RaceID.
      if (a.Shimekiri.hasValue() != b.Shimekiri.hasValue()) return a.Shimekiri.hasValue() ? 1 : -1;
      if (!a.Shimekiri.hasValue()) return 0;
      return a.Shimekiri.value() < b.Shimekiri.value()   ? -1
             : a.Shimekiri.value() > b.Shimekiri.value() ? 1
                                                         : 0;
    // An ordinal text comparison is enough because TextKey pads its numbers to a fixed width.
    default: return QString::compare(TextKey(a, intSortData), TextKey(b, intSortData), Qt::CaseSensitive);
  }
}

void WriteReport(vt::TextFileWriter& file, const QString& strCaption, double datDate,
                 const QString& strFunaken, const vt::FlexGrid& grdJoken, const ChoiceState& state) {
  file.Print(u"【 "_s + strCaption + u" 】"_s);
  file.Print();
  file.Print(u"□ 検索指定 □"_s);
  file.Print(u"検索日付 : "_s + vt::FormatDate(datDate, u"yyyy/mm/dd"_s));
  file.Print(u"予想勝式 : "_s + strFunaken);
  file.Print();
  file.Print(u"□ 検索条件 □"_s);
  for (int r = grdJoken.FixedRows(); r < grdJoken.Rows(); ++r) {
    file.Print(basDataSave::FormatFixWidth(grdJoken.TextMatrix(r, 0), 8, 1) + u" : "_s +
               grdJoken.TextMatrix(r, 1));
  }
  file.Print();
  file.Print(u"□ 検索結果 □"_s);
  // The blanks between columns come from ColumnOf, as do the byte widths that InitChoiceGrid
  // stores in the grid's column data.
  std::vector<int> spacing;
  for (int c = 0; c < kCols; ++c) spacing.push_back(ColumnOf(c).space);
  basDataSave::WriteGridText(file, state.grdChoice, spacing);
}

// Works from the list and not from the grid, so neither the tab shown nor blnListKakuritsu affects
// it.
void WriteTicketList(vt::TextFileWriter& file, double datDate, const ChoiceState& state) {
  file.Print(u"日付,勝式コード,場コード,Ｒ,1点目,2点目,3点目,4点目,5点目,6点目,7点目,8点目"_s);
  // Indexed by intRensho - 1, so kind 4 is written as 31; a kind outside 1 to 5 leaves the field
  // empty.
  constexpr int kShoshiki[5] = {21, 22, 23, 31, 32};
  const QString date = vt::FormatDate(datDate, u"yyyy/mm/dd"_s);
  const bool three = ThreeBoats(state.intRensho);
  for (const ChoiceRace& r : state.List) {
    QStringList fields = {date,
                          state.intRensho >= 1 && state.intRensho <= 5
                              ? QString::number(kShoshiki[state.intRensho - 1])
                              : QString(),
                          r.Jyo.hasValue() ? QString::number(r.Jyo.value()) : QString(),
                          r.RNumber.hasValue() ? QString::number(r.RNumber.value()) : QString()};
    // Unused slots add an empty field too, which keeps later tickets under their headings.
    for (const auto& t : r.Funaken) fields << KumibanDigits(t.Kumiban, three);
    file.Print(fields.join(u','));
  }
}

}  // namespace

// The position of an item is the number CompareKeys and TextKey switch on, from 0 for the place to
// 7 for the race's probability, which is their default case. Reordering the items would change
// what each one sorts by.
QStringList SortDataItems() {
  return {u"レース場"_s,  u"電投締切時刻"_s, u"◎予想指数"_s,      u"◎１着率"_s,
          u"◎２連対率"_s, u"◎３連対率"_s,    u"１点目的中確率"_s, u"レース的中確率"_s};
}
QStringList SortOrderItems() { return {u"昇順"_s, u"降順"_s}; }

QString MakeChoiceSQL(clsJokenRace& JokenRace, double datDate) {
  // The same date as both ends limits the list to that one day.
  return yosorun::RaceListSQL(JokenRace, basFunction::MakeRaceIDWhere(datDate, datDate));
}

yosorun::RunSpec SearchSpec(clsJokenRace& JokenRace, double datDate, qint16 intRensho) {
  yosorun::RunSpec spec;
  spec.strStep = u"検索レースの選択処理中 . . ."_s;
  // The entrants come from one of two queries, depending on what IsKakuteiDay reports for the date
  // in the race database.
  spec.strEntrantQuery = basData::IsKakuteiDay(basData::RaceDatabase, datDate)
                             ? u"Ｑ予想集計用出走表"_s
                             : u"Ｑ確定前予想集計用出走表"_s;
  spec.strListSQL = MakeChoiceSQL(JokenRace, datDate);
  spec.caller = basYosoCommon::FunakenCaller::BeforeRace;
  // One bit per kind: intRensho 3 sets bit 2, a value of 4. Anything outside 1 to 5 asks for no
  // kind and avoids an invalid shift.
  spec.intKinds = intRensho >= 1 && intRensho <= 5 ? 1u << (intRensho - 1) : 0u;
  return spec;
}

bool OnSale(const yosorun::YosoRace& race, int intRensho) {
  // Must come first, as the kind is used as an index just below.
  if (intRensho < 1 || intRensho > 5) return false;
  return race.Funaken.Hatubai[static_cast<size_t>(intRensho - 1)] &&
         race.intStarters >= basYosoCommon::GetMinStarters(intRensho);
}

// Expects intRensho from 1 to 5, which OnSale checks and this does not: it indexes the ticket
// arrays directly.
ChoiceRace MakeChoiceRace(yosorun::YosoRace& race, int intRensho) {
  const basYosoCommon::YosoRows& row = race.Race;
  // Keeps a null flag apart from false in the record; the grid later colours null as false.
  const auto flag = [&row](const QString& name) {
    const vt::Variant v = row.Value(name);
    return v.isNull() ? vt::Nullable<bool>(vt::null) : vt::Nullable<bool>(v.toBool());
  };
  ChoiceRace r;
  r.RaceID = race.lngRaceID;
  r.Jyo = row.Value(u"場コード"_s).toNullableInt();
  r.RNumber = row.Value(u"競走番号"_s).toNullableInt();
  r.Shimekiri = row.Value(u"電話投票締切時刻"_s).toNullableDouble();
  r.RaceName = row.Value(u"競走名"_s).toString();
  r.Shubetu = row.Value(u"競走種別コード"_s).toNullableInt();
  r.Woman = flag(u"Ｒ女子限定"_s);
  r.Seiseki = flag(u"競走成績"_s);
  // Ranks that no boat holds stay null, and ShowChoiceList leaves their cells blank instead of
  // showing a zero.
  r.Teiban.fill(vt::null);
  r.Course.fill(vt::null);
  r.Shisu.fill(vt::null);
  r.Kakuritsu1 = r.Rentai2 = r.Rentai3 = vt::null;
  // Rearranges the boats from their order in the race to their predicted rank: if boat 4 is ranked
  // first, its number, course and index go to position 0.
  for (const basYosoCommon::YosoSenshu& s : race.Senshu) {
    const int rank = s.YosoJuni.hasValue() ? s.YosoJuni.value() : 0;
    // An unranked boat has rank 0 here and is skipped; it would otherwise index before the start
    // of the arrays.
    if (rank < 1 || rank > 6) continue;
    const auto i = static_cast<size_t>(rank - 1);
    r.Teiban[i] = s.Teiban;
    r.Course[i] = s.Course;
    r.Shisu[i] = s.YosoShisu;
    // Only the top-ranked boat's rates are kept, matching the ◎ headings of columns 22 to 24.
    if (rank == 1) {
      r.Kakuritsu1 = s.Kakuritsu1;
      r.Rentai2 = s.Rentai2;
      r.Rentai3 = s.Rentai3;
    }
  }
  const auto k = static_cast<size_t>(intRensho - 1);
  r.RaceKakuritsu = race.Funaken.Kakuritsu[k];
  r.Funaken = race.Funaken.Funaken[k];
  return r;
}

void SortChoiceList(ChoiceState& state) {
  const int key = state.intSortData;
  const bool desc = state.blnDescending;
  std::sort(state.List.begin(), state.List.end(), [key, desc](const ChoiceRace& a, const ChoiceRace& b) {
    int c = CompareKeys(a, b, key);
    // std::sort does not keep equal elements in order, so RaceID settles ties and the same list
    // comes out the same way every time.
    if (c == 0) c = a.RaceID < b.RaceID ? -1 : a.RaceID > b.RaceID ? 1 : 0;
    // Descending tests c > 0 and not the negation of c < 0, which would call equal elements
    // ordered and break std::sort. Ties on the key are reversed along with the rest.
    return desc ? c > 0 : c < 0;
  });
}

void InitChoiceGrid(vt::FlexGrid& grdChoice) {
  vt::FlexGrid& grd = grdChoice;
  grd.SetRedraw(false);
  grd.SetFixedCols(0);
  grd.SetCols(kCols);
  grd.SetRows(kHeaderRows);
  grd.SetFixedRows(kHeaderRows);
  for (int c = 0; c < kCols; ++c) {
    grd.SetColWidth(c, ColumnOf(c).width);
    grd.SetColData(c, ColumnOf(c).bytes);
    grd.SetColAlignment(c, vt::flexAlignCenterCenter);
  }
  grd.SetColAlignment(2, vt::flexAlignLeftCenter);
  // The cell alignment applies to the selected header cells and centres them, including the one
  // over the left-aligned race name.
  grd.Select(0, 0, kHeaderRows - 1, kCols - 1);
  grd.SetCellAlignment(vt::flexAlignCenterCenter);

  // Equal text in both header rows lets the column merging set below join them into one tall cell.
  const auto both = [&grd](int c, const QString& text) {
    grd.SetTextMatrix(0, c, text);
    grd.SetTextMatrix(1, c, text);
  };
  both(0, u"ﾚｰｽ場"_s);
  both(1, u"Ｒ"_s);
  both(2, u"競走名"_s);
  both(3, u"締切\r\n時刻"_s);
  for (int rank = 1; rank <= 6; ++rank) {
    const QString mark = basData::GetYosoMark(rank);
    grd.SetTextMatrix(0, 3 + rank, u"艇番"_s);
    grd.SetTextMatrix(1, 3 + rank, mark);
    grd.SetTextMatrix(0, 9 + rank, u"予想進入コース"_s);
    grd.SetTextMatrix(1, 9 + rank, mark);
    grd.SetTextMatrix(0, 15 + rank, u"予想指数"_s);
    grd.SetTextMatrix(1, 15 + rank, mark);
  }
  const QStringList places = {u"1着"_s, u"2連対"_s, u"3連対"_s};
  for (int i = 0; i < 3; ++i) {
    grd.SetTextMatrix(0, 22 + i, basData::GetYosoMark(1) + u"予想確率"_s);
    grd.SetTextMatrix(1, 22 + i, places[i]);
  }
  for (int slot = 1; slot <= 8; ++slot) {
    grd.SetTextMatrix(0, 24 + slot, u"舟券予想"_s);
    grd.SetTextMatrix(1, 24 + slot, QString::number(slot) + u"点目"_s);
    grd.SetTextMatrix(0, 32 + slot, u"舟券的中確率"_s);
    grd.SetTextMatrix(1, 32 + slot, QString::number(slot) + u"点目"_s);
  }
  both(41, u"的中\r\n確率"_s);

  // Merging is confined to the fixed header rows; otherwise neighbouring races at the same place
  // would run together in column 0. Row 0 merges sideways, joining the repeated group titles.
  grd.SetMergeCells(vt::flexMergeFixedOnly);
  grd.SetMergeRow(0, true);
  for (int c : {0, 1, 2, 3, 41}) grd.SetMergeCol(c, true);
  grd.Select(0, 0);
  grd.SetRedraw(true);
}

void ShowChoiceList(ChoiceState& state) {
  vt::FlexGrid& grd = state.grdChoice;
  const bool three = ThreeBoats(state.intRensho);
  const bool soft = state.blnListKakuritsu;
  grd.SetRedraw(false);
  // Cutting back to the header first discards the old rows. The loop below writes many cells only
  // when there is a value, so text left from an earlier list would otherwise show through.
  grd.SetRows(kHeaderRows);
  grd.SetRows(kHeaderRows + static_cast<int>(state.List.size()));
  for (size_t i = 0; i < state.List.size(); ++i) {
    const ChoiceRace& r = state.List[i];
    const int row = kHeaderRows + static_cast<int>(i);
    grd.SetTextMatrix(row, 0, r.Jyo.hasValue() ? basData::GetJyoName(r.Jyo.value()) : QString());
    // 7 becomes a blank and 7R, 12 becomes 12R, so the numbers line up.
    if (r.RNumber.hasValue()) grd.SetTextMatrix(row, 1, vt::Format(r.RNumber.value(), u" 0R"_s).right(3));
    // The colour is set on the selected cell, so each Select must come directly before it.
    grd.Select(row, 1);
    grd.SetCellForeColor(basData::GetFlagColor(r.Woman.valueOr(false)));
    grd.SetTextMatrix(row, 2, r.RaceName);
    grd.Select(row, 2);
    grd.SetCellForeColor(basData::GetShubetuColor(r.Shubetu.valueOr(0)));
    if (r.Shimekiri.hasValue()) grd.SetTextMatrix(row, 3, vt::FormatDate(r.Shimekiri.value(), u"hh時nn分"_s));
    for (size_t k = 0; k < 6; ++k) {
      const int c = static_cast<int>(k) + 1;
      if (r.Teiban[k].hasValue()) grd.SetTextMatrix(row, 3 + c, QString::number(r.Teiban[k].value()));
      if (r.Course[k].hasValue()) grd.SetTextMatrix(row, 9 + c, QString::number(r.Course[k].value()));
      if (r.Shisu[k].hasValue())
        grd.SetTextMatrix(row, 15 + c, vt::Format(r.Shisu[k].value(), u"  0"_s).right(3));
    }
    // These rates are shares of 1 and are scaled here, while the ticket and race probabilities
    // further down are in percent already.
    grd.SetTextMatrix(row, 22, Percent(r.Kakuritsu1 * 100.0));
    grd.SetTextMatrix(row, 23, Percent(r.Rentai2 * 100.0));
    grd.SetTextMatrix(row, 24, Percent(r.Rentai3 * 100.0));
    for (size_t s = 0; s < 8; ++s) {
      const basYosoCommon::YosoFunakenData& t = r.Funaken[s];
      // The empty slot is skipped and not the end of the list, so a ticket in a later slot still
      // gets its own column.
      if (t.Kumiban == 0) continue;
      const int slot = static_cast<int>(s) + 1;
      grd.SetTextMatrix(row, 24 + slot, KumibanText(t.Kumiban, three));
      // Without blnListKakuritsu the ticket probability columns stay blank but keep their place.
      if (soft) grd.SetTextMatrix(row, 32 + slot, Percent(static_cast<double>(t.Kakuritsu)));
    }
    grd.SetTextMatrix(row, 41, Percent(r.RaceKakuritsu));
  }
  // Drawn again on each fill, from the header to the last row, because the rows are new.
  for (int c : kGroupEnds) {
    grd.Select(0, c, grd.Rows() - 1, c);
    grd.CellBorder(vt::kSysButtonShadow, -1, -1, 1, -1);
  }
  grd.Select(0, 0);
  // Hides the other tab's columns again and redraws the line after column 1. It leaves drawing
  // switched off, as it found it, until the next line.
  ShowTab(state, state.intTab);
  grd.SetRedraw(true);
}

void ClearChoiceList(ChoiceState& state) {
  state.List.clear();
  // Going through ShowChoiceList empties the grid as well, so no row is left without a record
  // behind it.
  ShowChoiceList(state);
}

void ShowTab(ChoiceState& state, int intTab) {
  vt::FlexGrid& grd = state.grdChoice;
  state.intTab = intTab;
  // The earlier state is put back at the end, so a call from within ShowChoiceList does not switch
  // drawing on too soon.
  const bool redraw = grd.Redraw();
  grd.SetRedraw(false);
  // Tab 1 hides columns 2 to 24 and shows the tickets; any other value does the reverse. Columns 0
  // and 1 are outside the loop and stay visible on both.
  for (int c = 2; c < kCols; ++c) grd.SetColHidden(c, (c <= 24) == (intTab == 1));
  grd.Select(0, 1, grd.Rows() - 1, 1);
  // Tab 1 hides column 3 with the line that ends the race group, so column 1 carries that line
  // instead and drops it on the other tab.
  grd.CellBorder(vt::kSysButtonShadow, -1, -1, intTab == 1 ? 1 : 0, -1);
  grd.Select(0, 0);
  grd.SetRedraw(redraw);
}

// Returns the index into List for a cell that acts as a link, or -1 for the header, for rows past
// the list and for columns other than the race number, its name and its probability.
int LinkRecord(const ChoiceState& state, int intRow, int intCol) {
  if (intRow < kHeaderRows || intRow >= kHeaderRows + static_cast<int>(state.List.size())) return -1;
  if (intCol != 1 && intCol != 2 && intCol != 41) return -1;
  return intRow - kHeaderRows;
}

// Types 1 and 2 write the grid's contents, so they reflect the last ShowChoiceList, whereas type 3
// reads the list itself. An unknown type writes nothing.
void SaveChoiceFile(const QString& strFileName, int intSaveType, const QString& strCaption, double datDate,
                    const QString& strFunaken, const vt::FlexGrid& grdJoken, const ChoiceState& state) {
  vt::TextFileWriter file(strFileName);
  switch (intSaveType) {
    case 1: WriteReport(file, strCaption, datDate, strFunaken, grdJoken, state); break;
    case 2: basDataSave::WriteGridCsv(file, state.grdChoice); break;
    case 3: WriteTicketList(file, datDate, state); break;
    default: break;
  }
  file.Close();
}

}  // namespace choice
