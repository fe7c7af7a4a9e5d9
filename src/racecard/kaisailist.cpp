/*
 * Reads the meetings of a day and the races of one venue through saved queries, and turns each
 * record into the texts of a list row. The two loaders fill plain structs and close their
 * recordsets before returning, so the formatting functions need no open query. Row keys carry a
 * venue code or race number out to the list and back, and the web menu's keys are resolved to page
 * addresses. Nothing is cached between calls, so a reload reads the database again.
 */
#include "racecard/kaisailist.h"

#include <algorithm>

#include "common/basData.h"
#include "common/basMenu.h"
#include "common/globals_db.h"
#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "platform/listview.h"
#include "platform/vbformat.h"

namespace kaisailist {

using namespace Qt::StringLiterals;

// The order must match the strings JyoRowTexts returns, since the two are paired only by position.
const std::array<ListColumn, 4> kJyoColumns = {{
    {u"レース場", 740, vt::lvwColumnLeft},
    {u"開催", 600, vt::lvwColumnLeft},
    {u"開催名", 4200, vt::lvwColumnLeft},
    {u"日次", 600, vt::lvwColumnLeft},
}};

// Same positional pairing, here with RaceRowTexts: a column added or moved needs the same change
// there.
const std::array<ListColumn, 5> kRaceColumns = {{
    {u"レース", 570, vt::lvwColumnLeft},
    {u"競走名", 1240, vt::lvwColumnLeft},
    {u"電投締切", 950, vt::lvwColumnCenter},
    {u"進入方式", 750, vt::lvwColumnCenter},
    {u"成績", 330, vt::lvwColumnCenter},
}};

// The keys are what GetWebUrl compares, so a renamed key must change in both places. The two "-"
// entries have no page and get an empty address.
const std::array<basMenu::WebMenuItem, 11> kWebItems = {{
    {u"WebToday", u"本日の開催・レース進行状況"},
    {u"WebBar1", u"-"},
    {u"WebKaisai", u"月間開催スケジュール"},
    {u"WebGrade1", u"開催日程（ＳＧ・プレミアムＧⅠ）"},
    {u"WebGrade2", u"開催日程（ＧⅠ・ＧⅡ）"},
    {u"WebGrade3", u"開催日程（ＧⅢ）"},
    {u"WebLadys", u"開催日程（ヴィーナスシリーズ）"},
    {u"WebFresh", u"開催日程（ルーキーシリーズ）"},
    {u"WebMasters", u"開催日程（マスターズリーグ）"},
    {u"WebBar2", u"-"},
    {u"LinkOfficial", u"公式レース情報サイト"},
}};

namespace {

// A title of two meetings held together ("第３９回グランプリ／グランプリシリーズ").
bool IsCombined(const QString& strTitle) { return strTitle.contains(u'／') || strTitle.contains(u'/'); }

}  // namespace

std::vector<KaisaiJyo> LoadJyoList(double datDate) {
  vt::QueryDef qdf = basData::RaceDatabase.QueryDefs(u"Ｑ開催場リスト"_s);
  qdf.Parameters(u"KaisaiDate"_s) = vt::Variant::Date(datDate);
  vt::Recordset rs = qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
  // Field positions are looked up once, ahead of the loop, so each record is read by index rather
  // than by name.
  const int fJyo = rs.RequireFieldIndex(u"場コード"_s);
  const int fGrade = rs.RequireFieldIndex(u"グレードコード"_s);
  const int fName = rs.RequireFieldIndex(u"開催名"_s);
  const int fNichiji = rs.RequireFieldIndex(u"日次"_s);
  const int fShubetu = rs.RequireFieldIndex(u"日次種別コード"_s);
  std::vector<KaisaiJyo> list;
  for (; !rs.Eof(); rs.MoveNext()) {
    KaisaiJyo j;
    j.intJyo = static_cast<qint16>(rs.Fields(fJyo).Value().toInt());
    j.intGrade = static_cast<quint8>(rs.Fields(fGrade).Value().toInt());
    j.strKaisaiName = rs.Fields(fName).Value().toString();
    j.intNichiji = static_cast<quint8>(rs.Fields(fNichiji).Value().toInt());
    j.intNichijiShubetu = static_cast<quint8>(rs.Fields(fShubetu).Value().toInt());
    list.push_back(std::move(j));
  }
  rs.Close();
  qdf.Close();
  // The combined meetings: do their races that day all carry the meeting's
  // grade?
  if (std::any_of(list.begin(), list.end(), [](const KaisaiJyo& j) { return IsCombined(j.strKaisaiName); })) {
    // Runs only when some title is combined, and then once for the whole day: one row per venue
    // with the lowest and highest race grade.
    vt::Recordset grades = basData::RaceDatabase.OpenRecordset(
        u"SELECT 場コード, Min(Ｒグレードコード) AS 最小, Max(Ｒグレードコード) AS 最大 FROM Ｔレース"
        u" WHERE 日付 = #"_s +
            vt::FormatDate(datDate, u"yyyy/mm/dd"_s) + u"# GROUP BY 場コード;"_s,
        vt::RecordsetType::ForwardOnly);
    for (; !grades.Eof(); grades.MoveNext()) {
      const int jyo = grades.Fields(0).Value().toInt();
      // The scan doesn't stop at the first match, so each combined entry of the venue gets the
      // flag. A venue without race rows that day has no group and keeps false.
      for (KaisaiJyo& j : list) {
        if (j.intJyo != jyo || !IsCombined(j.strKaisaiName)) continue;
        // Lowest and highest both equal to the meeting's grade means no race differs. With meeting
        // grade 1, races graded 1, 1, 2 give 1 and 2, so the flag is false.
        j.blnMainGrade =
            grades.Fields(1).Value().toInt() == j.intGrade && grades.Fields(2).Value().toInt() == j.intGrade;
      }
    }
    grades.Close();
  }
  return list;
}

std::vector<KaisaiRace> LoadRaceList(double datDate, int intJyo) {
  vt::QueryDef qdf = basData::RaceDatabase.QueryDefs(u"Ｑレースリスト"_s);
  qdf.Parameters(u"KaisaiDate"_s) = vt::Variant::Date(datDate);
  qdf.Parameters(u"Jyo"_s) = intJyo;
  vt::Recordset rs = qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
  const int fNumber = rs.RequireFieldIndex(u"競走番号"_s);
  const int fName = rs.RequireFieldIndex(u"競走名"_s);
  const int fShimekiri = rs.RequireFieldIndex(u"電話投票締切時刻"_s);
  const int fKotei = rs.RequireFieldIndex(u"進入固定"_s);
  const int fSeiseki = rs.RequireFieldIndex(u"競走成績"_s);
  std::vector<KaisaiRace> list;
  for (; !rs.Eof(); rs.MoveNext()) {
    KaisaiRace r;
    r.intRNumber = static_cast<qint16>(rs.Fields(fNumber).Value().toInt());
    r.strRaceName = rs.Fields(fName).Value().toString();
    // Kept as a Variant, not converted like the other fields, so that a null deadline stays
    // distinguishable from a time.
    r.datShimekiri = rs.Fields(fShimekiri).Value();
    r.blnShinnyuKotei = rs.Fields(fKotei).Value().toBool();
    r.blnSeiseki = rs.Fields(fSeiseki).Value().toBool();
    list.push_back(std::move(r));
  }
  rs.Close();
  qdf.Close();
  return list;
}

QString ItemKey(int intCode) { return QString::number(intCode) + u'#'; }

// Undoes ItemKey: "12#" stops at the "#", leaving "12", which gives 12. The ASCII test keeps out
// full-width digits, which isDigit alone would accept. A key with no leading digit leaves an empty
// string, which converts to 0.
int KeyCode(const QString& strKey) {
  qsizetype n = 0;
  while (n < strKey.size() && strKey[n].isDigit() && strKey[n].unicode() < 128) ++n;
  return strKey.left(n).toInt();
}

// The last-day code takes precedence over the day number: day 6 reads "最終日" when the code is 1,
// otherwise "第6日".
QStringList JyoRowTexts(const KaisaiJyo& jyo) {
  return {
      basData::GetJyoName(jyo.intJyo), basData::GetGradeName(jyo.intGrade),
      jyo.blnMainGrade ? jyo.strKaisaiName + u"　※グレードは主開催のもの"_s : jyo.strKaisaiName,
      jyo.intNichijiShubetu == 1 ? u"最終日"_s : vt::Format(static_cast<int>(jyo.intNichiji), u"第0日"_s)};
}

QStringList RaceRowTexts(const KaisaiRace& race) {
  return {vt::Format(static_cast<int>(race.intRNumber), u"00R"_s), race.strRaceName,
          vt::Format(race.datShimekiri, u"hh時nn分"_s), basData::GetShinyuName(race.blnShinnyuKotei),
          race.blnSeiseki ? u"○"_s : QString()};
}

// Builds the address from the key alone: "WebGrade2" misses the fixed pages, matches the table and
// ends in "gradesch?hcd=02".
QString GetWebUrl(const QString& strKey) {
  if (strKey == u"LinkOfficial") return basMenu::GetLinkUrl(strKey);
  const QString race = basMenu::GetSiteAddress(basMenu::kSiteOfficial) + u"/owpc/pc/race/"_s;
  if (strKey == u"WebToday") return race + u"index"_s;
  if (strKey == u"WebKaisai") return race + u"monthlyschedule"_s;
  const std::pair<const char16_t*, const char16_t*> grades[] = {
      {u"WebGrade1", u"01"}, {u"WebGrade2", u"02"}, {u"WebGrade3", u"03"},
      {u"WebLadys", u"04"},  {u"WebFresh", u"05"},  {u"WebMasters", u"06"},
  };
  for (const auto& [key, hcd] : grades) {
    if (strKey == QStringView(key)) return race + u"gradesch?hcd="_s + QString::fromUtf16(hcd);
  }
  return {};
}

}  // namespace kaisailist
