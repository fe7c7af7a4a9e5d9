// The grades of public meetings and races from their titles and race names.
#include "pubdata/pubgrades.h"

#include <QRegularExpression>
#include <QStringList>
#include <QStringView>
#include <vector>

#include "common/basData.h"

using namespace Qt::StringLiterals;

namespace pubdata {

namespace {

constexpr int kSG = 1, kG1 = 2, kG2 = 3, kG3 = 4, kIppan = 5;

// A recurring meeting of a grade above 一般戦, by a name it is held under.
struct Meeting {
  const char16_t* name;
  int grade;
  // Where the name may stand: anywhere in the title (a name nothing else
  // borrows: "第６回全国ボートレース甲子園", "…協賛　秩父宮妃記念杯"), or
  // only at its head after the grade's mark and the edition ("第３９回"),
  // where a local prize that borrows it ("平和島グランプリ", "福岡ダービー")
  // keeps its own grade.
  bool anywhere;
  // The years the name had this grade (0: open).
  int fromYear = 0, toYear = 0;
  // The grade of the series run beside it as part of the meeting
  // ("グランプリシリーズ", "ＱＣシリーズ"); 0: none.
  int seriesGrade = 0;
  // The words by which a race name says it is run in this meeting rather
  // than in the series beside it. The names come cut to six characters
  // ("ＧＰトライアル" as "ＧＰトライア").
  std::vector<const char16_t*> races = {};
};

// The meetings, the longer of two names that begin alike first.
const std::vector<Meeting>& Meetings() {
  static const std::vector<Meeting> table = {
      // ＳＧ.
      {u"グランプリ", kSG, false, 0, 0, kSG, {u"ＧＰ", u"グランプリ", u"トライア"}},
      {u"ＧＰシリーズ", kSG, false, 0, 0, kSG, {u"ＧＰ", u"グランプリ", u"トライア"}},
      {u"賞金王", kSG, false, 0, 0, kSG, {u"賞金王", u"トライア"}},
      {u"ボートレースクラシック", kSG, true},
      {u"総理大臣杯", kSG, true},
      {u"鳳凰賞", kSG, false},
      {u"ボートレースオールスター", kSG, true},
      {u"笹川賞", kSG, false},
      {u"グランドチャンピオン", kSG, false},
      {u"オーシャンカップ", kSG, false},
      {u"ボートレースメモリアル", kSG, true},
      {u"モーターボート記念", kSG, true},
      {u"ボートレースダービー", kSG, true},
      {u"全日本選手権", kSG, false},
      {u"競艇王チャレンジカップ", kSG, false, 0, 0, 0, {u"ＣＣ", u"チャレンジ"}},
      {u"チャレンジカップ", kSG, false, 0, 0, 0, {u"ＣＣ", u"チャレンジ"}},
      // ＰＧⅠ.
      {u"クイーンズクライマックス", kG1, true, 0, 0, kG3, {u"ＱＣ", u"クイーンズ", u"トライア", u"賞金女王"}},
      {u"ＱＣシリーズ", kG1, false, 0, 0, kG3, {u"ＱＣ", u"クイーンズ", u"トライア", u"賞金女王"}},
      {u"賞金女王決定戦", kG1, false, 0, 0, kG3, {u"ＱＣ", u"トライア", u"賞金女王"}},
      {u"レディースチャンピオン", kG1, true},
      {u"女子王座決定戦", kG1, false},
      {u"ヤングダービー", kG1, true},
      {u"新鋭王座決定戦", kG1, true},
      {u"マスターズチャンピオン", kG1, true},
      {u"名人戦", kG1, false},
      {u"競艇名人戦", kG1, false},
      {u"ＢＢＣトーナメント", kG1, true},
      {u"スピードクイーンメモリアル", kG1, true},
      // ＧⅡ in its first years, ＰＧⅠ since.
      {u"レディースオールスター", kG2, true, 0, 2022},
      {u"レディースオールスター", kG1, true, 2023, 0},
      // ＧⅠ.
      {u"高松宮記念", kG1, true},
      {u"ダイヤモンドカップ", kG1, true},
      // ＧⅡ.
      {u"モーターボート大賞", kG2, true},
      {u"ＭＢ大賞", kG2, true},
      {u"秩父宮妃記念杯", kG2, true},
      {u"ボートレース甲子園", kG2, true},
      {u"全国地区選抜", kG2, true},
      {u"レディースチャレンジカップ", kG2, false, 0, 0, 0, {u"ＬＣ", u"レディース"}},
      {u"レディースＣＣ", kG2, false, 0, 0, 0, {u"ＬＣ", u"レディース"}},
      // ＧⅢ by name.
      {u"イースタンヤング", kG3, false},
      {u"ウエスタンヤング", kG3, false},
      {u"新鋭リーグ", kG3, false},
  };
  return table;
}

// The parts of a title: one, or those of a combined meeting ("第３９回グランプリ／グランプリシリーズ").
QStringList TitleParts(const QString& t) {
  QStringList parts = t.split(QRegularExpression(u"[／/]"_s), Qt::SkipEmptyParts);
  for (QString& p : parts) p = p.trimmed();
  parts.removeAll(QString());
  if (parts.isEmpty()) parts << t;
  return parts;
}

// The grade of a mark at the head of a title part (ＳＧ, ＰＧⅠ, ＧⅠ/Ｇ１, ＧⅡ/Ｇ２,
// ＧⅢ/Ｇ３) and its length; 0 when the part does not start with one, or when
// the mark names racers rather than the meeting ("Ｇ１・Ｇ２優出者", "ＳＧ覇者").
std::pair<int, qsizetype> HeadMark(const QString& part) {
  struct Mark {
    const char16_t* text;
    int grade;
  };
  static constexpr Mark kMarks[] = {{u"ＳＧ", kSG}, {u"ＰＧⅠ", kG1}, {u"ＰＧ１", kG1},
                                    {u"ＧⅠ", kG1},  {u"Ｇ１", kG1},  {u"ＧⅡ", kG2},
                                    {u"Ｇ２", kG2}, {u"ＧⅢ", kG3},   {u"Ｇ３", kG3}};
  for (const Mark& m : kMarks) {
    const QStringView mark(m.text);
    if (!part.startsWith(mark)) continue;
    const QStringView rest = QStringView(part).mid(mark.size());
    static constexpr const char16_t* kRacers[] = {u"・",       u"、",       u"優出",     u"優勝", u"覇者",
                                                  u"ウィナー", u"ウイナー", u"レーサー", u"級",   u"戦士"};
    for (const char16_t* racers : kRacers) {
      if (rest.startsWith(QStringView(racers))) return {0, 0};
    }
    return {m.grade, mark.size()};
  }
  return {0, 0};
}

// A part's name without its grade mark and its edition ("第３９回").
QString NameOfPart(const QString& part) {
  QString name = part.mid(HeadMark(part).second);
  static const QRegularExpression number(u"^[ 　]*第[0-9０-９]+回[ 　]*"_s);
  return name.remove(number).trimmed();
}

bool HoldsAny(QStringView text, std::initializer_list<const char16_t*> words) {
  for (const char16_t* w : words) {
    if (text.contains(QStringView(w))) return true;
  }
  return false;
}

// The meeting a part's name names in `year`, or null.
const Meeting* FindMeeting(const QString& name, int year) {
  for (const Meeting& m : Meetings()) {
    if (year > 0 && ((m.fromYear > 0 && year < m.fromYear) || (m.toYear > 0 && year > m.toYear))) continue;
    if (year == 0 && m.toYear > 0) continue;
    const QStringView n(m.name);
    if (m.anywhere ? name.contains(n) : name.startsWith(n)) return &m;
  }
  return nullptr;
}

// Whether a part is a venue's own anniversary meeting ("児島キングカップ開設７２周年記念競走",
// "開設７２周年記念　海の王者決定戦"). The venues opened in the 1950s, so their
// anniversaries count 40 and more. Not a betting shop's (ＢＴＳ, ボートピア and
// the like keep anniversaries of their own), nor one of an organiser that
// holds meetings at the venue ("松茂町ほか２町競艇事業組合開設５６周年"): the
// name before 開設 is an organiser's (a union, a town, a city) that does not
// name the venue. A town's, a paper's or a union's years counted otherwise
// ("市制", "創刊", "施行") have no 開設.
bool IsVenueAnniversary(const QString& part) {
  static const QRegularExpression anniversary(u"開設[ 　]*([0-9０-９]+)周年"_s);
  const QRegularExpressionMatch m = anniversary.match(part);
  if (!m.hasMatch() || m.captured(1).normalized(QString::NormalizationForm_KC).toInt() < 40) return false;
  if (HoldsAny(part, {u"ＢＴＳ", u"ボートピア", u"オラレ", u"チャンスセンター", u"外向", u"ミニット",
                      u"ＭＢＰ", u"モーヴィ"})) {
    return false;
  }
  const QString before = part.left(m.capturedStart()).trimmed();
  static const QRegularExpression organiser(u"(組合|企業団|事業団|町|市|村|県|府|都)$"_s);
  if (!organiser.match(before).hasMatch()) return true;
  for (int jyo = 1; jyo <= 24; ++jyo) {
    if (before.contains(basData::GetJyoName(jyo))) return true;
  }
  return false;
}

// What a title part stands for: its grade and the words of its races.
struct Part {
  int grade = kIppan;
  QStringList races;
  const Meeting* meeting = nullptr;
  bool series = false;  // a series run beside `meeting`
};

QStringList MeetingRaces(const Meeting& m) {
  QStringList words;
  for (const char16_t* w : m.races) words << QString::fromUtf16(w);
  return words;
}

Part PartOf(const QString& text, int year) {
  Part p;
  const int mark = HeadMark(text).first;
  const QString name = NameOfPart(text);
  p.meeting = FindMeeting(name, year);
  if (name.contains(u"シリーズ"_s)) {
    // A series run beside a premier meeting takes the series' grade; any
    // other series (ルーキー, ヴィーナス) is graded by its title.
    p.races = QStringList{u"シリーズ"_s};
    if (p.meeting && p.meeting->seriesGrade > 0) {
      p.series = true;
      p.grade = mark > 0 ? mark : p.meeting->seriesGrade;
      return p;
    }
  } else if (p.meeting) {
    p.races = MeetingRaces(*p.meeting);
  }
  if (mark > 0) {
    p.grade = mark;
  } else if (p.meeting) {
    p.grade = p.meeting->grade;
  } else {
    static const QRegularExpression district(u"^(関東|東海|近畿|中国|四国|九州)地区選手権"_s);
    if (district.match(name).hasMatch() || IsVenueAnniversary(text)) {
      p.grade = kG1;
    } else if (HoldsAny(text, {u"オールレディース", u"企業杯", u"マスターズリーグ"})) {
      p.grade = kG3;
    }
  }
  return p;
}

// The parts of a title and the one that names the main meeting (the
// highest graded, the first of equals).
std::vector<Part> PartsOf(const QString& title, int year, size_t& main) {
  std::vector<Part> parts;
  main = 0;
  for (const QString& text : TitleParts(title)) {
    parts.push_back(PartOf(text, year));
    if (parts.back().grade < parts[main].grade) main = parts.size() - 1;
  }
  return parts;
}

bool HoldsAnyOf(const QString& text, const QStringList& words) {
  for (const QString& w : words) {
    if (text.contains(w)) return true;
  }
  return false;
}

// Whether a title part names a meeting of women.
bool IsWomensPart(const QString& part) {
  return HoldsAny(part, {u"レディース", u"女子", u"クイーン", u"ヴィーナス", u"賞金女王"});
}

}  // namespace

int WomensGradeOfTitle(const QString& strTitle, int intYear) {
  size_t main = 0;
  const std::vector<Part> parts = PartsOf(strTitle, intYear, main);
  const QStringList texts = TitleParts(strTitle);
  if (parts.size() < 2 || parts.size() != static_cast<size_t>(texts.size())) return 0;
  if (IsWomensPart(texts[static_cast<qsizetype>(main)])) return 0;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i != main && IsWomensPart(texts[static_cast<qsizetype>(i)])) return parts[i].grade;
  }
  return 0;
}

int GradeOfTitle(const QString& strTitle, int intYear) {
  size_t main = 0;
  return PartsOf(strTitle, intYear, main)[main].grade;
}

int GradeOfRace(const QString& strTitle, const QString& strRaceName, int intYear) {
  size_t main = 0;
  const std::vector<Part> parts = PartsOf(strTitle, intYear, main);
  if (parts.size() == 1) {
    // A series titled alone still runs the races of its premier meeting.
    const Part& p = parts[main];
    if (p.series && HoldsAnyOf(strRaceName, MeetingRaces(*p.meeting))) return p.meeting->grade;
    return p.grade;
  }
  // A race that names a companion belongs to it, one that names the main
  // meeting to that; the others to the series held beside it, if any.
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i != main && HoldsAnyOf(strRaceName, parts[i].races)) return parts[i].grade;
  }
  if (HoldsAnyOf(strRaceName, parts[main].races)) return parts[main].grade;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i != main && parts[i].races.contains(u"シリーズ"_s)) return parts[i].grade;
  }
  return parts[main].grade;
}

}  // namespace pubdata
