/*
 * Builds the two-level tree of racer groups and reads the racers behind one group from Ｔ選手情報. A
 * node's key carries the letter or the starting number that ListKana and ListNumber take; these
 * seek on the matching index and let a short-lived Racers object filter and format each row.
 * SenshuKey, SenshuIDOfKey and RunKey share the key form of NumberNodes, so a change to one must
 * be made in the others. Between calls nothing is kept but the database and the two stored
 * settings.
 */
#include "racer/racerlist.h"

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basRegistry.h"
#include "platform/vbformat.h"
#include "racer/gridlayout.h"
#include "racer/racerdata.h"

namespace racerlist {

namespace {

using namespace Qt::StringLiterals;

// The kana rows: the key letter of the row, then its letters as half-width
// keys and full-width texts.
struct KanaRow {
  // Runs parallel to `texts`: the letter at a position in one is the letter at the same position
  // in the other.
  const char16_t* keys;
  const char16_t* texts;
};
constexpr KanaRow kKanaRows[] = {{u"ｱｲｳｴｵ", u"アイウエオ"}, {u"ｶｷｸｹｺ", u"カキクケコ"},
                                 {u"ｻｼｽｾｿ", u"サシスセソ"}, {u"ﾀﾁﾂﾃﾄ", u"タチツテト"},
                                 {u"ﾅﾆﾇﾈﾉ", u"ナニヌネノ"}, {u"ﾊﾋﾌﾍﾎ", u"ハヒフヘホ"},
                                 {u"ﾏﾐﾑﾒﾓ", u"マミムメモ"}, {u"ﾔﾕﾖ", u"ヤユヨ"},
                                 {u"ﾗﾘﾙﾚﾛ", u"ラリルレロ"}, {u"ﾜ", u"ワ"}};

// Pads to four digits, so 500 gives "0500～".
QString Tilde(int intNumber) { return vt::Format(intNumber, u"0000"_s) + u'～'; }

// Ｔ選手情報 on an index, with the fields of a racer row found once.
class Racers {
 public:
  // The index chosen here decides both what Seek compares and the order in which MoveNext walks
  // the rows. The field positions are looked up once, so a long scan does no search by name.
  Racers(vt::Database& db, const QString& strIndex)
      : rs_(db.OpenRecordset(u"Ｔ選手情報"_s, vt::RecordsetType::Table)) {
    rs_.SetIndex(strIndex);
    const auto f = [this](const char16_t* name) { return rs_.RequireFieldIndex(QString::fromUtf16(name)); };
    id_ = f(u"登録番号");
    kana_ = f(u"フリガナ");
    name_ = f(u"名前");
    yoseiki_ = f(u"養成期");
    birth_ = f(u"生年月日");
    shibu_ = f(u"支部コード");
    seibetu_ = f(u"性別コード");
    mark_ = f(u"マーク");
    year_ = f(u"更新年");
    ki_ = f(u"更新期");
  }
  // Closes the table however the scan ends; copying is deleted so that one object alone does this.
  ~Racers() { rs_.Close(); }
  Racers(const Racers&) = delete;
  Racers& operator=(const Racers&) = delete;

  vt::Recordset& rs() { return rs_; }
  // Reads the row the recordset stands on, so the caller must have checked Eof first.
  vt::Variant Value(int i) const { return rs_.Fields(i).Value(); }
  int ID() const { return static_cast<int>(Value(id_).toInt64()); }
  QString Kana() const { return Value(kana_).toString(); }

  bool Passes(const Filter& filter) const {
    if (!filter.blnOn) return true;
    const vt::Variant year = Value(year_), ki = Value(ki_);
    if (filter.vntSaishinData.isNull() || year.isNull() || ki.isNull()) return false;
    // Year and term become one number, 2005 and 2 giving 20052, so a single comparison orders by
    // year and then by term. This holds while the term has one digit.
    return year.toInt64() * 10 + ki.toInt64() >= filter.vntSaishinData.toInt64();
  }

  ListRow Row(double datToday) const {
    ListRow r;
    const int id = ID();
    r.strKey = SenshuKey(id);
    r.strText = Value(name_).toString();
    // A racer without a mark or sex counts as an unmarked man.
    r.intIcon = basData::GetMarkIconIndex(static_cast<int>(Value(mark_).toInt64()),
                                          static_cast<int>(Value(seibetu_).toInt64()));
    r.strSub[0] = Kana();
    r.strSub[1] = racergrids::FixedNumber(id, 4);
    // Padding in front and a cut to the last four characters keep the column aligned: 5 gives "
    // 5期", 95 gives " 95期" and 100 gives "100期".
    r.strSub[2] = QString(u' ' + vt::Format(Value(yoseiki_), u"  0期"_s)).right(4);
    r.strSub[3] = vt::Format(basFunction::GetAge(Value(birth_).toNullableDouble(), datToday), u"0才"_s);
    r.strSub[4] = basData::GetShibuName(Value(shibu_));
    r.strSub[5] = racerdata::FormatLastRegistration(Value(year_).toNullableInt(), Value(ki_).toNullableInt());
    return r;
  }

 private:
  vt::Recordset rs_;
  int id_, kana_, name_, yoseiki_, birth_, shibu_, seibetu_, mark_, year_, ki_;
};

}  // namespace

std::vector<TreeNode> KanaNodes() {
  std::vector<TreeNode> nodes;
  for (const KanaRow& row : kKanaRows) {
    const QString keys = QString::fromUtf16(row.keys), texts = QString::fromUtf16(row.texts);
    nodes.push_back({kRootKey, keys.left(1) + u'行', texts.left(1) + u'行'});
  }
  // A second pass, so that each row node stands in the list before the letters that name it as
  // parent.
  for (const KanaRow& row : kKanaRows) {
    const QString keys = QString::fromUtf16(row.keys), texts = QString::fromUtf16(row.texts);
    for (qsizetype i = 0; i < keys.size(); ++i)
      nodes.push_back({keys.left(1) + u'行', keys.mid(i, 1), texts.mid(i, 1)});
  }
  return nodes;
}

int HighestSenshuID(vt::Database& db) {
  vt::Recordset rs = db.OpenRecordset(u"Ｔ選手情報"_s, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  int highest = 4500;
  if (!rs.Eof()) {
    rs.MoveLast();
    highest = static_cast<int>(rs.Fields(u"登録番号"_s).Value().toInt64());
  }
  rs.Close();
  return highest;
}

std::vector<TreeNode> NumberNodes(int intMax) {
  std::vector<TreeNode> nodes;
  for (int d = 0; d <= intMax; d += 500) {
    const QString block = QString::number(d) + u"##"_s;
    nodes.push_back({kRootKey, block, Tilde(d)});
    // The second bound cuts the last block short: with 4712 as the maximum, block 4500 gets the
    // runs 4500, 4600 and 4700. The single # keeps the key of run "4500#" apart from that of its
    // block "4500##".
    for (int e = d; e <= d + 400 && e <= intMax; e += 100)
      nodes.push_back({block, QString::number(e) + u'#', Tilde(e)});
  }
  return nodes;
}

QString SenshuKey(int intSenshuID) { return QString::number(intSenshuID) + u'#'; }

int SenshuIDOfKey(const QString& strKey) {
  // Stops at the first character that is no digit, so "4012#" gives 4012 and "4500##" gives 4500.
  // A key with no leading digit, such as the root's, gives 0.
  qsizetype n = 0;
  while (n < strKey.size() && strKey[n].isDigit()) ++n;
  return strKey.left(n).toInt();
}

// The integer division drops the last two digits.
QString RunKey(int intSenshuID) { return QString::number(intSenshuID / 100 * 100) + u'#'; }

std::vector<ListRow> ListKana(vt::Database& db, const QString& strLetter, const Filter& filter,
                              double datToday) {
  std::vector<ListRow> rows;
  if (strLetter.isEmpty()) return rows;
  // The next character code bounds the letter's readings (ｵ by ｶ, ﾜ by ﾝ).
  const QString end = QString(QChar(static_cast<char16_t>(strLetter.at(0).unicode() + 1)));
  Racers t(db, u"フリガナ"_s);
  // The scan ends at the first reading outside the range, so it relies on the rows coming in the
  // order of the index.
  for (t.rs().Seek(u">=", {strLetter}); !t.rs().Eof() && t.Kana() < end; t.rs().MoveNext()) {
    // A racer that fails the filter is skipped without ending the scan, as later ones may pass.
    if (t.Passes(filter)) rows.push_back(t.Row(datToday));
  }
  return rows;
}

std::vector<ListRow> ListNumber(vt::Database& db, int intStart, const Filter& filter, double datToday) {
  std::vector<ListRow> rows;
  Racers t(db, u"主キー"_s);
  // Gaps in the numbering do no harm: the seek lands on the next number in use, and the bound ends
  // the scan if that already lies in a later run.
  for (t.rs().Seek(u">=", {intStart}); !t.rs().Eof() && t.ID() < intStart + 100; t.rs().MoveNext()) {
    if (t.Passes(filter)) rows.push_back(t.Row(datToday));
  }
  return rows;
}

vt::Variant GetSaishinData(vt::Database& db) {
  vt::Recordset rs = db.OpenRecordset(u"Ｑ最新選手情報"_s, vt::RecordsetType::ForwardOnly);
  // The null made for an empty result lets Passes reject every racer while the filter is on.
  const vt::Variant v = rs.Eof() ? vt::Variant(vt::null) : rs.Fields(u"最新データ"_s).Value();
  rs.Close();
  return v;
}

int ReadListView() {
  const vt::Variant v = basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey,
                                                  u"RacerListView"_s, 1);
  // The type is tested before the number, so a value stored as text falls back to 1 as well.
  return v.type() == vt::Variant::Type::Integer && v.toInt64() == 2 ? 2 : 1;
}

int ReadListFilter() {
  const vt::Variant v = basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey,
                                                  u"RacerListFilter"_s, 0);
  return v.type() == vt::Variant::Type::Integer && v.toInt64() == 1 ? 1 : 0;
}

void WriteListSettings(int intView, int intFilter) {
  // Two separate writes: if this one raises, the filter setting keeps its old value.
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, u"RacerListView"_s,
                             basRegistry::REG_DWORD, intView);
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, u"RacerListFilter"_s,
                             basRegistry::REG_DWORD, intFilter);
}

}  // namespace racerlist
