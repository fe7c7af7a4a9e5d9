#include "pubdata/pubbuild.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "common/basFunction.h"
#include "data/konsetu.h"
#include "data/vtxFormat.h"
#include "platform/dayserial.h"
#include "platform/dbscan.h"
#include "platform/vbformat.h"
#include "prediction/basYosoCourse.h"
#include "prerace/inputpoints.h"

using namespace Qt::StringLiterals;

namespace pubdata {

namespace {

// Every public meeting's start-exhibition rule: one place per course.
constexpr quint8 kSTenjiRule = 3;
// Every boat since 2005 is a runabout.
constexpr quint8 kBoatRunabout = 2;
// A class for a racer of whom nothing is known: B2, as every rookie.
constexpr int kRookieClass = 4;
// A renewal shows on the first day of a meeting as every motor's (boat's)
// 2-rate printed 0.00, over at least this many entrants.
constexpr int kRenewalEntrants = 30;

constexpr int kF = 13, kL0 = 14, kL1 = 15, kK0 = 16, kK1 = 17;  // 着順 codes
constexpr int kNirentan = 21;  // 勝式コード of 2連単

template <class T>
constexpr T Missing() {
  return vtx::MissingCode<T>();
}

// A nullable whole number into a record field of type T (the missing code
// for null; values outside the field's range are unknown too).
template <class T>
T Field(const NullInt& v) {
  if (!v.hasValue()) return Missing<T>();
  const qint64 x = v.value();
  if (x < std::numeric_limits<T>::min() || x > std::numeric_limits<T>::max() || x == Missing<T>()) {
    return Missing<T>();
  }
  return static_cast<T>(x);
}
// A count into a byte field (at most 255).
quint8 Count(int n) { return static_cast<quint8>(std::clamp(n, 0, 255)); }
// A value stored less 16384 (-1 for null).
qint16 Less16384(const NullInt& v) {
  if (!v.hasValue()) return -1;
  return static_cast<qint16>(std::clamp<qint32>(v.value() + 16384, 0, 32767));
}
NullInt Less16384Value(qint16 v) {
  if (v == -1) return vt::null;
  return v - 16384;
}
NullInt Opt(const std::optional<int>& v) { return v ? NullInt(*v) : NullInt(vt::null); }
// Hundredths of a percent to per mille, rounded.
NullInt PerMille(int hundredths) {
  return static_cast<qint32>(basFunction::RoundOff(static_cast<double>(hundredths) / 10));
}

bool Contains(const QString& title, std::initializer_list<const char16_t*> words) {
  for (const char16_t* w : words) {
    if (title.contains(QStringView(w))) return true;
  }
  return false;
}

// The day's kind (日次種別コード): 1 the last day (a final), 2 a semi-final day.
int DayKind(const std::vector<QString>& raceNames) {
  int kind = 0;
  for (const QString& n : raceNames) {
    const int s = ShubetsuOfRace(n);
    if (s == 1) return 1;
    if (s == 2) kind = 2;
  }
  return kind;
}

const ProgramRace* FindProgramRace(const VenueSource& v, int number) {
  if (!v.program) return nullptr;
  for (const ProgramRace& r : v.program->races) {
    if (r.number == number) return &r;
  }
  return nullptr;
}
const ResultRace* FindResultRace(const VenueSource& v, int number) {
  if (!v.results) return nullptr;
  for (const ResultRace& r : v.results->races) {
    if (r.number == number) return &r;
  }
  return nullptr;
}
bool Cancelled(const VenueSource& v, int number) {
  return v.results && std::find(v.results->cancelled.begin(), v.results->cancelled.end(), number) !=
                          v.results->cancelled.end();
}

// The race numbers of a venue that are held: in its program or its
// results, and not cancelled.
std::vector<int> RaceNumbers(const VenueSource& v) {
  std::vector<int> numbers;
  if (v.program) {
    for (const ProgramRace& r : v.program->races) numbers.push_back(r.number);
  }
  if (v.results) {
    for (const ResultRace& r : v.results->races) numbers.push_back(r.number);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::erase_if(numbers, [&](int n) { return Cancelled(v, n); });
  return numbers;
}

// Whether the venue's program shows a renewal of its motors (boats): the
// first day of a meeting on which every entrant's 2-rate reads 0.00.
bool Renews(const VenueSource& v, bool motor) {
  if (!v.program || v.program->day != 1) return false;
  int entrants = 0;
  for (const ProgramRace& r : v.program->races) {
    for (const ProgramEntrant& e : r.entrants) {
      if (e.toban == 0) continue;
      if ((motor ? e.motorTwoRate : e.boatTwoRate) != 0) return false;
      ++entrants;
    }
  }
  return entrants >= kRenewalEntrants;
}

// The first meeting day before `nichiji` on which the program's 今節成績
// shows a race (two bytes a day); `nichiji` when none.
int FirstKonsetuDay(const QByteArray& konsetu, int nichiji) {
  for (int d = 1; d < nichiji && 2 * d <= konsetu.size(); ++d) {
    if (konsetu[2 * d - 2] != ' ' || konsetu[2 * d - 1] != ' ') return d;
  }
  return nichiji;
}

// Competition ranks of the start timings of the boats that started in
// time and finished or were disqualified (places, S0..S2; no F, L, K, nor
// the boat left in a race not established): equal timings share a rank.
std::array<NullInt, 6> STRanks(const std::array<vtx::ShussoRecord, 6>& e) {
  std::array<NullInt, 6> rank;
  auto counts = [&](size_t i) {
    const int c = e[i].着順;
    return c >= 1 && c <= 12 && e[i].Ｓタイミング != -1 && e[i].Ｓタイミング >= 16384 && e[i].進入コース != 255;
  };
  for (size_t i = 0; i < 6; ++i) {
    rank[i] = vt::null;
    if (!counts(i)) continue;
    int r = 1;
    for (size_t j = 0; j < 6; ++j) {
      if (counts(j) && e[j].Ｓタイミング < e[i].Ｓタイミング) ++r;
    }
    rank[i] = r;
  }
  return rank;
}

// Each boat's total wheel of 2連単 tickets, itself first and every other
// boat that took part second: the winning ones (的中舟券数: two at a dead
// heat for second) and the sum of their payouts (的中払戻金, yen per
// 100-yen ticket). Unknown for a boat that did not take part (absent,
// flying, late: its tickets are refunded), and for every boat when the
// kind was not sold as usual (not on sale, 不成立, 特払い; a race not
// established).
void SetWheels(const ResultRace& rr, std::array<vtx::ShussoRecord, 6>& entrants) {
  const bool sold = rr.established && rr.sale[static_cast<size_t>(BetKindIndex(kNirentan))] == kSaleNormal;
  for (size_t i = 0; i < 6; ++i) {
    vtx::ShussoRecord& e = entrants[i];
    const bool tookPart = e.着順 != Missing<quint8>() && e.着順 >= 1 && e.着順 <= 12;
    if (!sold || !tookPart) {
      e.的中舟券数 = Missing<quint8>();
      e.的中払戻金 = Missing<qint32>();
      continue;
    }
    int hits = 0;
    qint64 sum = 0;
    for (const ResultPayout& p : rr.payouts) {
      if (p.shoshiki == kNirentan && p.ticket / 10 == static_cast<int>(i) + 1) {
        ++hits;
        sum += p.amount;
      }
    }
    e.的中舟券数 = Count(hits);
    e.的中払戻金 = sum < std::numeric_limits<qint32>::max() ? static_cast<qint32>(sum) : Missing<qint32>();
  }
}

}  // namespace

// ---------------------------------------------------------------- rules

int BunruiOfTitle(const QString& t) {
  if (Contains(t, {u"ルーキー"})) return 1;
  if (Contains(t, {u"ヴィーナス"})) return 2;
  if (Contains(t, {u"マスターズ"})) return 3;
  return 0;
}

bool JoshiOfTitle(const QString& t) {
  return Contains(t, {u"オールレディース", u"ヴィーナス", u"レディースチャンピオン", u"レディースオールスター",
                      u"クイーンズクライマックス", u"女子"});
}

int ShubetsuOfRace(const QString& name) {
  if (name.contains(u"準優"_s)) return 2;
  if (name.contains(u"優勝戦"_s)) return 1;
  if (name.contains(u"予選"_s)) return 3;
  return 4;
}

qint32 PublicKaisaiId(int shonichi, int jyo) { return -(shonichi * 100 + jyo); }

// ---------------------------------------------------------------- MeetingBook

void MeetingBook::Load(vt::Database& db, int fromDay) {
  venues_.clear();
  // Whether every entrant of a venue-day is a woman is read when a meeting
  // needs it.
  vt::Recordset rs = db.OpenRecordset(
      u"SELECT Ｔ開催日.日付, Ｔ開催日.場コード, Ｔ開催日.開催ＩＤ, 日次, 日次種別コード, 初日, 開催名 FROM Ｔ開催日 "
      u"INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ WHERE Ｔ開催日.日付 >= #"_s +
          vt::FormatDate(fromDay, u"yyyy/mm/dd"_s) + u"#;"_s,
      vt::RecordsetType::ForwardOnly);
  for (; !rs.Eof(); rs.MoveNext()) {
    HeldVenueDay h;
    h.kaisaiId = static_cast<qint32>(rs.Fields(2).Value().toInt64());
    h.nichiji = rs.Fields(3).Value().toNullableInt().valueOr(0);
    h.shubetsu = rs.Fields(4).Value().toNullableInt().valueOr(0);
    h.shonichi = static_cast<int>(rs.Fields(5).Value().toDateSerial());
    h.title = rs.Fields(6).Value().toString();
    venues_[static_cast<int>(rs.Fields(1).Value().toInt64())][static_cast<int>(rs.Fields(0).Value().toDateSerial())] = h;
  }
  rs.Close();
}

void MeetingBook::Put(int jyo, int day, const HeldVenueDay& held) { venues_[jyo][day] = held; }

void MeetingBook::Remove(int jyo, int day) {
  const auto v = venues_.find(jyo);
  if (v != venues_.end()) v->erase(day);
}

const HeldVenueDay* MeetingBook::Find(int jyo, int day) const {
  const auto v = venues_.constFind(jyo);
  if (v == venues_.cend()) return nullptr;
  const auto d = v->find(day);
  return d == v->end() ? nullptr : &d->second;
}

std::optional<std::pair<int, HeldVenueDay>> MeetingBook::Before(int jyo, int day) const {
  const auto v = venues_.constFind(jyo);
  if (v == venues_.cend()) return std::nullopt;
  auto d = v->lower_bound(day);
  if (d == v->begin()) return std::nullopt;
  --d;
  return *d;
}

std::vector<std::pair<int, HeldVenueDay>> MeetingBook::Days(int jyo, qint32 kaisaiId) const {
  std::vector<std::pair<int, HeldVenueDay>> days;
  const auto v = venues_.constFind(jyo);
  if (v == venues_.cend()) return days;
  for (const auto& [day, held] : *v) {
    if (held.kaisaiId == kaisaiId) days.emplace_back(day, held);
  }
  return days;
}

// ---------------------------------------------------------------- Racers

void Racers::Load(vt::Database& db) {
  racers_.clear();
  terms_.clear();
  vt::Recordset rs = db.OpenRecordset(
      u"SELECT 登録番号, 性別コード, 最新級コード, 支部コード, 更新年, 名前 FROM Ｔ選手情報;"_s,
      vt::RecordsetType::ForwardOnly);
  while (!rs.Eof()) {
    RacerInfo info;
    info.sex = rs.Fields(1).Value().toNullableInt().valueOr(0);
    info.kyu = rs.Fields(2).Value().toNullableInt().valueOr(0);
    info.shibu = rs.Fields(3).Value().toNullableInt().valueOr(0);
    info.fromFiles = rs.Fields(4).Value().isNull();
    info.name = rs.Fields(5).Value().toString();
    racers_.insert(static_cast<int>(rs.Fields(0).Value().toInt64()), info);
    rs.MoveNext();
  }
  rs.Close();
  // One step down the key of the entrants.
  vt::Recordset newest =
      db.OpenRecordset(u"SELECT Max(レースＩＤ) FROM Ｔ出走選手;"_s, vt::RecordsetType::ForwardOnly);
  newestHeld_ = newest.Eof() ? 0 : static_cast<int>(newest.Fields(0).Value().toNullableInt().valueOr(0) / 10000);
  newest.Close();
  resolved_ = false;
}

void Racers::ResolveLatestDays(vt::Database& db) {
  if (resolved_) return;
  resolved_ = true;
  // The latest race day of each racer known from race days only: an earlier
  // day imported later does not rename the racer (a name changed on
  // marriage stays the newer one). One step down the racers' index of
  // races per racer, not a walk over every race of the years held.
  vt::Recordset latest = db.OpenRecordset(
      u"SELECT 選手.登録番号, (SELECT Max(出走.レースＩＤ) FROM Ｔ出走選手 AS 出走 "
      u"WHERE 出走.登録番号 = 選手.登録番号) FROM Ｔ選手情報 AS 選手 WHERE 選手.更新年 Is Null;"_s,
      vt::RecordsetType::ForwardOnly);
  while (!latest.Eof()) {
    const auto found = racers_.find(static_cast<int>(latest.Fields(0).Value().toInt64()));
    if (found != racers_.end()) {
      const int day = static_cast<int>(latest.Fields(1).Value().toNullableInt().valueOr(0) / 10000);
      found->day = std::max(found->day, day);
    }
    latest.MoveNext();
  }
  latest.Close();
}

const RacerInfo* Racers::Find(int toban) const {
  const auto found = racers_.constFind(toban);
  return found == racers_.cend() ? nullptr : &*found;
}

void Racers::Put(int toban, const RacerInfo& info) { racers_.insert(toban, info); }

void Racers::ForgetTerm(int year, int ki) { terms_.remove(year * 10 + ki); }

const QHash<int, TermFigures>& Racers::Term(vt::Database& db, int day) {
  int year = 0, ki = 0;
  basImport::GetKiFromDate(day, year, ki);
  const int key = year * 10 + ki;
  auto term = terms_.find(key);
  if (term == terms_.end()) {
    QHash<int, TermFigures> figures;
    db.ScanParts({u"SELECT 登録番号, 級コード, 勝率, 一着回数, 二着回数, 出走回数 FROM Ｔ期別成績 WHERE 年 = "_s +
                  QString::number(year) + u" And 期 = "_s + QString::number(ki) + u";"_s},
                 [&](int, const vt::ScanRow& row) {
                   TermFigures f;
                   f.kyu = row.IsNull(1) ? 0 : static_cast<int>(row.Int(1));
                   if (!row.IsNull(2)) f.winRate = static_cast<qint32>(row.Int(2));
                   const qint64 starts = row.Int(5);
                   if (starts > 0) {
                     f.twoRate = static_cast<qint32>(basFunction::RoundOff(
                         1000.0 * static_cast<double>(row.Int(3) + row.Int(4)) / static_cast<double>(starts)));
                   }
                   figures.insert(static_cast<int>(row.Int(0)), f);
                 });
    term = terms_.insert(key, figures);
  }
  return *term;
}

// ---------------------------------------------------------------- building

namespace {

// One venue-day being built.
class VenueBuilder {
 public:
  VenueBuilder(BuildContext& ctx, BuiltDay& out, int day, const VenueSource& v,
               const std::map<qint32, KeptRace>& kept)
      : ctx_(ctx), out_(out), day_(day), v_(v), kept_(kept), term_(ctx.racers.Term(ctx.db, day)) {}

  // False when the venue has nothing to write.
  bool Build(const std::vector<int>& numbers) {
    const QString title = v_.program ? v_.program->title : v_.results->title;
    const int nichiji = v_.program ? v_.program->day : v_.results->day;
    Link(title, nichiji);
    grade_ = GradeOfTitle(title, vt::Year(shonichi_));
    womensGrade_ = WomensGradeOfTitle(title, vt::Year(shonichi_));
    title_ = title;
    std::vector<QString> names;
    for (int n : numbers) {
      const ProgramRace* pr = FindProgramRace(v_, n);
      names.push_back(pr ? pr->name : FindResultRace(v_, n)->name);
    }
    group_.day.場コード = static_cast<quint8>(v_.jyo);
    group_.day.開催ＩＤ = kaisaiId_;
    group_.day.日次 = static_cast<quint8>(nichiji);
    group_.day.日次種別コード = static_cast<quint8>(DayKind(names));
    group_.day.RaceCount = static_cast<quint8>(numbers.size());
    renewal_.motor = Renews(v_, true);
    renewal_.boat = Renews(v_, false);
    if (renewal_.motor) ctx_.history.AddRenewal(v_.jyo, kMBMotor, shonichi_);
    if (renewal_.boat) ctx_.history.AddRenewal(v_.jyo, kMBBoat, shonichi_);
    bool allFemale = true;
    for (int n : numbers) BuildRace(n, allFemale);
    held_.kaisaiId = kaisaiId_;
    held_.nichiji = nichiji;
    held_.shubetsu = group_.day.日次種別コード;
    held_.shonichi = shonichi_;
    held_.title = title;
    allFemale_ = allFemale;
    return true;
  }

  const vtx::KaisaibiGroup& Group() const { return group_; }
  std::vector<basImport::PreparedRaceFile::RaceCalc>& Calcs() { return calcs_; }
  basImport::PreparedRaceFile::Renewal Renewal() const { return renewal_; }
  const HeldVenueDay& Held() const { return held_; }
  bool AllFemale() const { return allFemale_; }
  int Grade() const { return grade_; }

 private:
  // The meeting of the venue-day: that of the venue's latest venue-day
  // held before it when it is the same meeting (its title, a day number
  // not above this one's, within the days a postponement may add), else a
  // new one whose first day lies 日次 - 1 days back.
  void Link(const QString& title, int nichiji) {
    shonichi_ = day_ - (nichiji - 1);
    if (nichiji > 1) {
      if (const auto before = ctx_.book.Before(v_.jyo, day_)) {
        const HeldVenueDay& h = before->second;
        if (h.title == title && h.nichiji <= nichiji && day_ - before->first <= nichiji - h.nichiji + 7 &&
            h.shonichi < day_) {
          shonichi_ = h.shonichi;
        }
      }
    }
    kaisaiId_ = PublicKaisaiId(shonichi_, v_.jyo);
  }

  void BuildRace(int number, bool& allFemale);

  BuildContext& ctx_;
  BuiltDay& out_;
  const int day_;
  const VenueSource& v_;
  const std::map<qint32, KeptRace>& kept_;
  const QHash<int, TermFigures>& term_;  // the handbook in force
  int shonichi_ = 0;
  qint32 kaisaiId_ = 0;
  int grade_ = 5;
  int womensGrade_ = 0;  // WomensGradeOfTitle: the grade of its races of women only
  QString title_;
  vtx::KaisaibiGroup group_;
  std::vector<basImport::PreparedRaceFile::RaceCalc> calcs_;
  basImport::PreparedRaceFile::Renewal renewal_;
  HeldVenueDay held_;
  bool allFemale_ = false;
};

void VenueBuilder::BuildRace(int number, bool& allFemale) {
  const ProgramRace* pr = FindProgramRace(v_, number);
  const ResultRace* rr = FindResultRace(v_, number);
  const qint32 raceId = basFunction::MakeRaceID(day_, v_.jyo, number);
  const auto keptFound = kept_.find(raceId);
  const KeptRace* kept = keptFound == kept_.end() ? nullptr : &keptFound->second;

  vtx::RaceGroup& g = group_.races.emplace_back();
  vtx::RaceRecord& race = g.race;
  race.レースＩＤ = raceId;
  race.競走番号 = static_cast<quint8>(number);
  if (pr) {
    race.電話投票締切時刻 = {day_ + (pr->deadlineHour * 60 + pr->deadlineMinute) / 1440.0};
  } else {
    race.電話投票締切時刻 = {static_cast<double>(day_)};
    out_.noDeadline.push_back(raceId);
  }
  // A name of the files' six characters fits the column's twelve bytes.
  const QString& name = pr ? pr->name : rr->name;
  race.競走名 = name.size() <= 6 ? name : basImport::FixStrTrim(name, 12);
  race.競走種別コード = static_cast<quint8>(ShubetsuOfRace(race.競走名));
  // A race of a combined meeting takes the grade of the part it is run in.
  const int grade = GradeOfRace(title_, name, vt::Year(shonichi_));
  race.Ｒグレードコード = static_cast<quint8>(grade);
  race.進入固定 = pr ? pr->fixedEntry : rr->fixedEntry;
  race.ボート種別コード = kBoatRunabout;
  race.距離 = static_cast<qint16>(pr ? pr->distance : rr->distance);
  // The conditions of the results' texts; those they do not give as the
  // race row held them (the pre-race input's).
  const auto stored = [kept](NullInt KeptRace::*m) { return kept ? kept->*m : NullInt(vt::null); };
  race.天候コード = rr ? static_cast<quint8>(rr->weather) : Field<quint8>(stored(&KeptRace::weather));
  race.風位コード =
      rr ? static_cast<qint16>(rr->windDirection) : Field<qint16>(stored(&KeptRace::windDirection));
  race.風向コード = Field<quint8>(stored(&KeptRace::windCourse));
  race.風速 = rr ? static_cast<quint8>(rr->windSpeed) : Field<quint8>(stored(&KeptRace::windSpeed));
  race.波高 = rr ? static_cast<quint8>(rr->wave) : Field<quint8>(stored(&KeptRace::wave));
  race.気温 = Field<qint16>(stored(&KeptRace::airTemperature));
  race.水温 = Field<qint16>(stored(&KeptRace::waterTemperature));
  race.有効艇数 = Missing<quint8>();
  race.完走艇数 = Missing<quint8>();
  std::array<quint8*, kBetKindCount> sales = {&race.単勝発売,   &race.複勝発売,   &race.二連単発売, &race.二連複発売,
                                          &race.拡連複発売, &race.三連単発売, &race.三連複発売};
  for (size_t k = 0; k < sales.size(); ++k) *sales[k] = rr ? static_cast<quint8>(rr->sale[k]) : kSaleNormal;
  race.競走成績 = rr != nullptr;
  race.Ｓ展示入力 = kept && kept->sTenjiInput;
  if (rr) {
    for (const ResultPayout& p : rr->payouts) {
      vtx::HaraimodoshiRecord& h = g.payouts.emplace_back();
      h.勝式コード = static_cast<quint8>(p.shoshiki);
      h.的中舟券 = static_cast<qint16>(p.ticket);
      h.払戻金 = p.amount;
      h.人気 = p.popularity ? static_cast<quint8>(*p.popularity) : Missing<quint8>();
    }
    race.HaraimodoshiCount = static_cast<quint8>(std::min<size_t>(g.payouts.size(), 255));
  }

  // The entrants, boat by boat.
  std::array<const ProgramEntrant*, 6> pe{};
  std::array<const ResultEntrant*, 6> re{};
  std::array<const KeptEntrant*, 6> ke{};
  std::array<RacerFigures, 6> figures{};
  std::array<int, 6> sex{};
  std::array<bool, 6> absent{};
  for (size_t i = 0; i < 6; ++i) {
    const int b = static_cast<int>(i) + 1;
    if (pr) pe[i] = &pr->entrants[i];
    if (rr) {
      for (const ResultEntrant& e : rr->entrants) {
        if (e.teiban == b) re[i] = &e;
      }
    }
    // The program's racer of a boat that another racer took does not count.
    if (pe[i] && re[i] && pe[i]->toban != re[i]->toban) pe[i] = nullptr;
    // A stored row without the program's part reads back without a racer.
    if (pe[i] && pe[i]->toban == 0) pe[i] = nullptr;
    const int toban = re[i] ? re[i]->toban : pe[i] ? pe[i]->toban : 0;
    if (kept && kept->boats[i] && kept->boats[i]->toban == toban) ke[i] = &*kept->boats[i];

    vtx::ShussoRecord& e = g.entrants[i];
    vtx::NyuryokuSanshoRecord& n = g.nyuryoku[i];
    e.登録番号 = static_cast<qint16>(toban);
    const RacerInfo* info = ctx_.racers.Find(toban);
    const auto termFound = term_.constFind(toban);
    const TermFigures* term = termFound == term_.cend() ? nullptr : &*termFound;
    sex[i] = info ? info->sex : 0;
    e.性別コード = static_cast<quint8>(sex[i] ? sex[i] : 1);
    if (!sex[i]) out_.unknownSex.emplace_back(raceId, b);
    int ken = pe[i] ? KenCodeOf(pe[i]->shibu) : info ? info->shibu : 0;
    e.住所コード = static_cast<quint8>(ken);
    if (!ken) out_.unknownKen.emplace_back(raceId, b);
    e.前検体重 = pe[i] ? Field<quint8>(pe[i]->weight) : Missing<quint8>();
    e.級コード = static_cast<quint8>(pe[i]                      ? pe[i]->kyu
                                     : term && term->kyu        ? term->kyu
                                     : info && info->kyu        ? info->kyu
                                                                : kRookieClass);
    const RacerFigures& f = figures[i] = ctx_.history.Racer(toban, day_, v_.jyo, shonichi_);
    const MeetingTally* meeting = ctx_.history.Meeting(kaisaiId_, toban);
    const int nichiji = group_.day.日次;
    // The first day the racer raced in the meeting: of the days held, or
    // as the program's results so far show it.
    int sanka = meeting && meeting->firstNichiji < nichiji ? meeting->firstNichiji : nichiji;
    if (pe[i]) sanka = std::min(sanka, FirstKonsetuDay(pe[i]->konsetu, nichiji));
    e.開催参加日 = static_cast<quint8>(sanka);
    e.Ｆ回数 = Count(f.fKaisu);
    e.Ｌ回数 = Count(f.lKaisu);
    e.事故点合計 = Count(f.jikoTenGokei);
    e.事故点出走回数 = Count(f.jikoTenShusso);
    e.今期出走回数 = Count(f.konkiShusso);
    e.平均進入コース = Field<qint16>(f.heikinShinnyu);
    e.平均展示順位 = Field<qint16>(f.heikinTenjiJuni);
    e.勝率 = Field<qint16>(pe[i] ? NullInt(pe[i]->winRate) : term ? term->winRate : NullInt(vt::null));
    e.能力指数 = Field<quint8>(f.noryokuShisu);
    e.一着率 = Field<qint16>(f.ichakuritsu);
    e.二連率 = Field<qint16>(pe[i] ? PerMille(pe[i]->twoRate) : term ? term->twoRate : NullInt(vt::null));
    e.三連率 = Field<qint16>(f.sanrenritsu);
    e.回収率 = Field<qint16>(f.kaishuritsu);
    e.近況出走回数 = Count(f.kinkyoShusso);
    e.平均Ｓタイミング = Field<quint8>(f.heikinST);
    e.平均Ｓ順位 = Field<qint16>(f.heikinSJuni);
    e.近況Ｓ回数 = Count(f.kinkyoSKaisu);
    e.当地勝率 = pe[i] ? Field<qint16>(pe[i]->localWinRate) : Missing<qint16>();
    e.当地二連率 = pe[i] ? Field<qint16>(PerMille(pe[i]->localTwoRate)) : Missing<qint16>();
    const int progMotor = pe[i] ? pe[i]->motor : re[i] ? re[i]->motor : 0;
    const int motor = re[i] ? re[i]->motor : progMotor;
    const int progBoat = pe[i] ? pe[i]->boat : re[i] ? re[i]->boat : 0;
    const int boat = re[i] ? re[i]->boat : progBoat;
    e.番組表モーター番号 = static_cast<quint8>(progMotor);
    e.モーター番号 = static_cast<quint8>(motor);
    const MachineFigures mf = ctx_.history.Machine(v_.jyo, kMBMotor, motor, day_);
    e.モーター勝率 = Field<qint16>(mf.shoritsu);
    e.モーター二連率 =
        pe[i] && !renewal_.motor ? Field<qint16>(PerMille(pe[i]->motorTwoRate)) : Missing<qint16>();
    e.モーター出走回数 = static_cast<qint16>(mf.shusso);
    e.モーター評価ポイント = Less16384(mf.point);
    e.モーター評価回数 = Count(mf.pointKaisu);
    e.番組表ボート番号 = static_cast<quint8>(progBoat);
    e.ボート番号 = static_cast<quint8>(boat);
    const MachineFigures bf = ctx_.history.Machine(v_.jyo, kMBBoat, boat, day_);
    e.ボート勝率 = Field<qint16>(bf.shoritsu);
    e.ボート二連率 = pe[i] && !renewal_.boat ? Field<qint16>(PerMille(pe[i]->boatTwoRate)) : Missing<qint16>();
    e.ボート出走回数 = static_cast<qint16>(bf.shusso);

    // The user's pre-race input.
    const KeptEntrant* k = ke[i];
    e.体重 = k ? Field<qint16>(k->taiju) : Missing<qint16>();
    e.体重調整 = k ? Less16384(k->taijuChosei) : qint16(-1);
    e.チルト = k ? Less16384(k->tilt) : qint16(-1);
    e.プロペラ = k ? Field<quint8>(k->propeller) : Missing<quint8>();
    std::array<quint8*, 8> parts = {&e.ピストンリング, &e.ピストン,   &e.シリンダ, &e.クランクシャフト,
                                    &e.ギアケース,     &e.キャブレター, &e.電気一式, &e.キャリアボデー};
    for (size_t p = 0; p < parts.size(); ++p) *parts[p] = k ? Field<quint8>(k->parts[p]) : Missing<quint8>();
    e.Ｓ展示コース = k ? Field<quint8>(k->sTenjiCourse) : Missing<quint8>();
    e.Ｓ展示Ｓタイミング = k ? Less16384(k->sTenjiST) : qint16(-1);

    // The result.
    if (re[i]) {
      const ResultEntrant& r = *re[i];
      e.展示タイム = Field<qint16>(Opt(r.tenji));
      e.着順 = r.finish == 0 ? Missing<quint8>() : static_cast<quint8>(r.finish);
      // The place of a boat placed; F, L and 欠. A disqualification's
      // reason is not printed.
      e.着順詳細 = r.finish >= 1 && r.finish <= 6          ? static_cast<quint8>(r.finish)
                   : r.finish == kF                       ? 11
                   : r.finish == kL0 || r.finish == kL1   ? 12
                   : r.finish == kK0 || r.finish == kK1   ? 21
                                                          : Missing<quint8>();
      e.進入コース = Field<quint8>(Opt(r.course));
      e.Ｓタイミング = Less16384(Opt(r.st));
      e.レースタイム = Field<qint16>(Opt(r.raceTime));
      e.決まり手コード = rr->established && r.finish == 1 ? static_cast<quint8>(rr->kimarite) : Missing<quint8>();
    } else if (k) {
      e.展示タイム = Field<qint16>(k->tenjiTime);
      e.着順 = Field<quint8>(k->chakujun);
      e.着順詳細 = Field<quint8>(k->chakujunShosai);
      e.進入コース = Field<quint8>(k->course);
      e.Ｓタイミング = Less16384(k->st);
      e.レースタイム = Field<qint16>(k->raceTime);
      e.決まり手コード = Field<quint8>(k->kimarite);
    } else {
      e.展示タイム = Missing<qint16>();
      e.着順 = e.着順詳細 = e.進入コース = e.決まり手コード = Missing<quint8>();
      e.Ｓタイミング = -1;
      e.レースタイム = Missing<qint16>();
    }
    e.違反 = Missing<quint8>();
    e.的中舟券数 = Missing<quint8>();
    e.的中払戻金 = Missing<qint32>();
    e.人気率 = Missing<qint16>();
    e.人気 = Missing<quint8>();
    absent[i] = basImport::IsKetsujo(e) || (!re[i] && k && k->ketsujo);

    // The points of the finish (those entered by the user without results).
    if (re[i]) {
      const NullInt code = e.着順 == Missing<quint8>() ? NullInt(vt::null) : NullInt(e.着順);
      e.選手着順点 = Field<quint8>(prerace::GetSenshuChakujunTen(day_, grade, code));
      e.ＭＢ着順点 = Field<quint8>(prerace::GetMBChakujunTen(code));
      e.事故点 = Field<quint8>(prerace::GetJikoTen(day_, code, vt::null, Count(f.fKaisu)));
      e.能力指数点 = Field<quint8>(prerace::GetNoryokuShisuTen(grade, code));
    } else {
      e.選手着順点 = k ? Field<quint8>(k->senshuTen) : Missing<quint8>();
      e.ＭＢ着順点 = k ? Field<quint8>(k->mbTen) : Missing<quint8>();
      e.事故点 = k ? Field<quint8>(k->jikoTen) : Missing<quint8>();
      e.能力指数点 = k ? Field<quint8>(k->noryokuTen) : Missing<quint8>();
    }

    // The pre-race reference of the course figures.
    std::array<qint16*, 6> courseRate = {&n.一コース勝率, &n.二コース勝率, &n.三コース勝率,
                                         &n.四コース勝率, &n.五コース勝率, &n.六コース勝率};
    std::array<quint8*, 6> courseStarts = {&n.一コース出走回数, &n.二コース出走回数, &n.三コース出走回数,
                                           &n.四コース出走回数, &n.五コース出走回数, &n.六コース出走回数};
    std::array<qint16*, 6> frames = {&n.一号艇平均進入コース, &n.二号艇平均進入コース, &n.三号艇平均進入コース,
                                     &n.四号艇平均進入コース, &n.五号艇平均進入コース, &n.六号艇平均進入コース};
    for (size_t c = 0; c < 6; ++c) {
      *courseRate[c] = Field<qint16>(f.courseShoritsu[c]);
      *courseStarts[c] = Count(f.courseShusso[c]);
      *frames[c] = Field<qint16>(f.wakuShinnyu[c]);
    }

    if (sex[i] != 2) allFemale = false;
    if (!info || info->fromFiles) {
      // A racer in no handbook yet: the row the day's files make, the
      // results' full name over the program's cut one (spelt alike, so
      // that the longer is the fuller whichever came first). Written with
      // every race of the day, the row is there however often the racer
      // races.
      //
      // The latest day's files stand: a day before the latest known only
      // fills what is unknown, a later one replaces the name unless it is
      // the program's cut of it.
      RacerInfo known = info ? *info : RacerInfo{};
      known.fromFiles = true;
      const QString racerName = re[i] && !re[i]->name.isEmpty() ? re[i]->name
                                : pe[i]                         ? RacerName(pe[i]->name)
                                                                : QString();
      const QString fixedName = basImport::FixStrTrim(racerName, 18);
      const bool later = day_ > known.day;
      const bool current = day_ >= known.day;
      if (!fixedName.isEmpty()) {
        // The same name, spaced or cut otherwise: the fuller stands. Another
        // name: the later day's, or on the same day the results'.
        auto bare = [](QString spelt) { return spelt.remove(u'　').remove(u' '); };
        const QString fresh = bare(fixedName), held = bare(known.name);
        const bool sameName = fresh.startsWith(held) || held.startsWith(fresh);
        if (known.name.isEmpty() || (sameName && fixedName.size() >= known.name.size()) ||
            (!sameName && (later || (current && re[i] && !re[i]->name.isEmpty())))) {
          known.name = fixedName;
        }
      }
      if (pe[i] && pe[i]->kyu && (current || !known.kyu)) known.kyu = pe[i]->kyu;
      if (ken && pe[i] && (current || !known.shibu)) known.shibu = ken;
      if (current) known.day = day_;
      if (!known.name.isEmpty()) {
        ctx_.racers.Put(toban, known);
        out_.racers[toban] = FileRacer{toban, known.name, known.kyu, known.shibu};
      }
    }
  }
  race.Ｒ女子限定 = std::all_of(sex.begin(), sex.end(), [](int s) { return s == 2; });
  // Beside a main meeting open to all, a race of women only is the women's
  // meeting's (known only where the handbooks give every racer's sex).
  if (race.Ｒ女子限定 && womensGrade_ > 0) race.Ｒグレードコード = static_cast<quint8>(womensGrade_);

  // This race's exhibition ranks and the meeting figures.
  std::array<NullInt, 6> times{};
  for (size_t i = 0; i < 6; ++i) times[i] = basImport::ToNullNumber(g.entrants[i].展示タイム, basImport::kNullInteger).map([](qint64 x) { return static_cast<qint32>(x); });
  const std::array<NullInt, 6> tenjiRank = konsetu::TenjiRanks(times, absent);
  for (size_t i = 0; i < 6; ++i) {
    vtx::ShussoRecord& e = g.entrants[i];
    prerace::InputSenshu s;
    if (const MeetingTally* m = ctx_.history.Meeting(kaisaiId_, e.登録番号)) {
      konsetu::KonsetuRow row;
      row.Niren = m->niren;
      if (m->pointCount) row.Shoritsu = static_cast<double>(m->points) / static_cast<double>(m->pointCount);
      else row.Shoritsu = vt::null;
      row.Shusso = m->pointCount;
      if (m->stCount) row.ST = static_cast<double>(m->stSum) / static_cast<double>(m->stCount);
      else row.ST = vt::null;
      if (m->sJuniCount) row.SJuni = static_cast<double>(m->sJuniSum) / static_cast<double>(m->sJuniCount);
      else row.SJuni = vt::null;
      row.SKaisu = m->sJuniCount;
      if (m->tenjiCount) row.TenjiSum = static_cast<double>(m->tenjiSum);
      else row.TenjiSum = vt::null;
      row.TenjiKaisu = m->tenjiCount;
      konsetu::SetKonsetuFigures(s, row, tenjiRank[i]);
    } else {
      konsetu::SetKonsetuStart(s, tenjiRank[i]);
    }
    e.今節勝率 = Field<qint16>(s.KonsetuShoritsu);
    e.今節二連率 = Field<qint16>(s.KonsetuNirenritsu);
    e.今節出走回数 = s.KonsetuShusso;
    e.今節平均Ｓタイミング = Field<quint8>(s.KonsetuST);
    e.今節平均Ｓ順位 = Field<qint16>(s.KonsetuSJuni);
    e.今節Ｓ回数 = s.KonsetuSKaisu;
    e.今節平均展示順位 = Field<qint16>(s.KonsetuTenjiJuni);
    e.今節展示回数 = s.KonsetuTenjiKaisu;
  }

  // The predicted course entry, from the racers' entry habits (or the
  // start exhibition the user entered).
  basYosoCourse::ShinnyuSenshuArray shinnyu{};
  basYosoCourse::ShinnyuRace shinnyuRace;
  shinnyuRace.Hizuke = day_;
  shinnyuRace.Jyo = static_cast<quint8>(v_.jyo);
  shinnyuRace.ShinnyuKotei = race.進入固定;
  shinnyuRace.STenjiInput = race.Ｓ展示入力;
  shinnyuRace.STenjiRule = kSTenjiRule;
  int frame = 0;
  for (size_t i = 0; i < 6; ++i) {
    const vtx::ShussoRecord& e = g.entrants[i];
    basYosoCourse::ShinnyuSenshu& s = shinnyu[i];
    s.HeikinShinnyu = figures[i].heikinShinnyu;
    s.NoryokuShisu = figures[i].noryokuShisu;
    s.STenjiCourse = e.Ｓ展示コース == Missing<quint8>() ? vt::Nullable<int>(vt::null) : vt::Nullable<int>(e.Ｓ展示コース);
    s.Ketsujo = absent[i];
    if (!s.Ketsujo && !(race.Ｓ展示入力 && s.STenjiCourse.isNull())) {
      ++frame;
      s.WakuShinnyu = figures[i].wakuShinnyu[static_cast<size_t>(frame - 1)];
    }
  }
  basYosoCourse::YosoCourse(shinnyu, shinnyuRace);
  auto ofCourse = [&](size_t i, const vt::Nullable<int>& c, bool starts) -> NullInt {
    if (!(c >= 1 && c <= 6)) return vt::null;
    const size_t at = static_cast<size_t>(c.value() - 1);
    return starts ? NullInt(figures[i].courseShusso[at]) : figures[i].courseShoritsu[at];
  };
  for (size_t i = 0; i < 6; ++i) {
    vtx::ShussoRecord& e = g.entrants[i];
    const basYosoCourse::ShinnyuSenshu& s = shinnyu[i];
    e.進入指数 = Field<quint8>(s.ShinnyuShisu);
    e.予想進入コース = Field<quint8>(s.YosoCourse);
    e.予想進入位置 = Field<quint8>(s.YosoIchi);
    e.予想コース勝率 = Field<qint16>(ofCourse(i, s.YosoCourse, false));
    e.予想コース出走回数 = Count(ofCourse(i, s.YosoCourse, true).valueOr(0));
    e.Ｓ展示コース勝率 = Field<qint16>(ofCourse(i, s.STenjiCourse, false));
    e.Ｓ展示コース出走回数 = Count(ofCourse(i, s.STenjiCourse, true).valueOr(0));
  }

  // The start ranks, the boats that took part and finished.
  if (rr) {
    const std::array<NullInt, 6> sRank = STRanks(g.entrants);
    int valid = 0, finished = 0;
    for (size_t i = 0; i < 6; ++i) {
      vtx::ShussoRecord& e = g.entrants[i];
      e.Ｓ順位 = Field<quint8>(sRank[i]);
      const int c = e.着順 == Missing<quint8>() ? 0 : e.着順;
      if (c >= 1 && c <= 12) ++valid;
      if (c >= 1 && c <= 6) ++finished;
    }
    race.有効艇数 = static_cast<quint8>(valid);
    race.完走艇数 = static_cast<quint8>(finished);
    SetWheels(*rr, g.entrants);
  } else {
    for (size_t i = 0; i < 6; ++i) {
      g.entrants[i].Ｓ順位 = ke[i] ? Field<quint8>(ke[i]->sJuni) : Missing<quint8>();
    }
  }

  // The derived data, as the vendor import works it out.
  basImport::PreparedRaceFile::RaceCalc& calc = calcs_.emplace_back();
  basImport::SetCalcDataSenshu(g.entrants, calc.boats);
  for (size_t i = 0; i < 6; ++i) calc.boats[i].Ketsujo = absent[i];
  basCalcData::CalcRaceData(calc.race, calc.boats);
  basCalcData::CalcRankData(calc.boats);

  // The rows as history takes them.
  int taking = 0;
  for (size_t i = 0; i < 6; ++i) {
    const vtx::ShussoRecord& e = g.entrants[i];
    HistoryRow& h = out_.history.emplace_back();
    h.day = day_;
    h.jyo = v_.jyo;
    h.kaisaiId = kaisaiId_;
    h.nichiji = group_.day.日次;
    h.toban = e.登録番号;
    h.motor = e.モーター番号;
    h.boat = e.ボート番号;
    h.frame = absent[i] ? 0 : ++taking;
    auto byte = [](quint8 v) { return v == 255 ? kNone : static_cast<int>(v); };
    h.chakujun = byte(e.着順);
    h.senshuTen = byte(e.選手着順点);
    h.mbTen = byte(e.ＭＢ着順点);
    h.jikoTen = byte(e.事故点);
    h.noryokuTen = byte(e.能力指数点);
    const NullInt st = Less16384Value(e.Ｓタイミング);
    h.st = st.hasValue() ? st.value() : kNone;
    h.sJuni = byte(e.Ｓ順位);
    h.course = byte(e.進入コース);
    const auto& juni = calc.boats[i].At(basCalcData::kTenjiTime).Juni;
    h.tenjiJuni = juni.hasValue() ? juni.value() : kNone;
    h.shoritsu = e.勝率 == -1 ? kNone : e.勝率;
    h.payout = e.的中払戻金 == Missing<qint32>() ? kNone : e.的中払戻金;
    h.tickets = race.有効艇数 == Missing<quint8>() ? kNone : race.有効艇数 - 1;
  }
  ++out_.races;
  out_.entrants += 6;
  out_.payouts += static_cast<int>(g.payouts.size());
}

}  // namespace

BuiltDay BuildDay(BuildContext& ctx, int day, const std::vector<VenueSource>& venues,
                  const std::map<qint32, KeptRace>& kept) {
  BuiltDay out;
  out.day = day;
  basImport::PreparedRaceFile& prepared = out.prepared;
  vtx::RaceFileHeader& h = prepared.file.header;
  h.日付 = {static_cast<double>(day)};
  h.版 = 0;
  bool anyProgram = false, allProgram = true, complete = true, anyData = false;
  int races = 0;
  for (const VenueSource& v : venues) {
    const std::vector<int> numbers = v.program || v.results ? RaceNumbers(v) : std::vector<int>{};
    if (v.pending && !v.program && !v.results) complete = false;
    if (v.program || v.results) anyData = true;
    if (numbers.empty()) {
      if (v.program || v.results) out.removedVenues.push_back(v.jyo);
      continue;
    }
    VenueBuilder b(ctx, out, day, v, kept);
    b.Build(numbers);
    // Races of the venue stored before and no more in it.
    for (int r = 1; r <= 99; ++r) {
      const qint32 id = basFunction::MakeRaceID(day, v.jyo, r);
      if (kept.count(id) && std::find(numbers.begin(), numbers.end(), r) == numbers.end()) {
        out.removedRaces.push_back(id);
      }
    }
    anyProgram = anyProgram || v.program.has_value();
    allProgram = allProgram && v.program.has_value();
    if (!v.results) complete = false;
    prepared.file.days.push_back(b.Group());
    for (auto& c : b.Calcs()) prepared.calc.push_back(std::move(c));
    prepared.renewals.push_back(b.Renewal());
    races += static_cast<int>(numbers.size());

    // The meeting row, from every venue-day of the meeting held with this
    // one.
    const HeldVenueDay& held = b.Held();
    out.held.emplace_back(v.jyo, held);
    MeetingRow m;
    m.kaisaiId = held.kaisaiId;
    m.jyo = v.jyo;
    m.shonichi = held.shonichi;
    m.grade = b.Grade();
    m.bunrui = BunruiOfTitle(held.title);
    m.title = basImport::FixStrTrim(held.title, 60);
    std::vector<std::pair<int, HeldVenueDay>> days = ctx.book.Days(v.jyo, held.kaisaiId);
    std::erase_if(days, [&](const auto& d) { return d.first == day; });
    days.emplace_back(day, held);
    int last = day;
    for (const auto& [d, hd] : days) {
      last = std::max(last, d);
      if (hd.shubetsu == 1) m.nissu = hd.nichiji;
      if (hd.shubetsu == 2) m.junyu = true;
    }
    m.kikan = last - held.shonichi + 1;
    // Women only: as the title says, or as every racer of the day is a
    // woman known from the handbooks.
    m.joshi = JoshiOfTitle(held.title) || b.AllFemale();
    out.meetings.push_back(m);
  }
  h.番組表内容 = static_cast<quint8>(!anyProgram ? 0 : allProgram ? 2 : 1);
  // Complete: every venue's results are in (a venue-day cancelled whole
  // too), no placeholder waits.
  h.競走成績内容 = static_cast<quint8>(complete && anyData ? 2 : 0);
  h.RecordCount = static_cast<qint16>(races);
  return out;
}

void TakeBuiltDay(BuildContext& ctx, BuiltDay& built, const std::map<int, qint32>& storedIds) {
  ctx.history.Add(built.history);
  std::set<qint32> old;
  for (const auto& [jyo, id] : storedIds) old.insert(id);
  for (const auto& [jyo, held] : built.held) old.erase(held.kaisaiId);
  for (const auto& [jyo, id] : storedIds) ctx.book.Remove(jyo, built.day);
  for (int jyo : built.removedVenues) ctx.book.Remove(jyo, built.day);
  for (const auto& [jyo, held] : built.held) ctx.book.Put(jyo, built.day, held);
  for (qint32 id : old) {
    const std::vector<std::pair<int, HeldVenueDay>> days = ctx.book.Days(-id % 100, id);
    if (days.empty()) {
      built.orphanMeetings.push_back(id);
      continue;
    }
    // As the meeting's row is written with a day of it.
    MeetingRow m;
    m.kaisaiId = id;
    m.jyo = -id % 100;
    m.shonichi = days.front().second.shonichi;
    int last = 0;
    for (const auto& [d, hd] : days) {
      last = std::max(last, d);
      if (hd.shubetsu == 1) m.nissu = hd.nichiji;
      if (hd.shubetsu == 2) m.junyu = true;
    }
    m.kikan = last - m.shonichi + 1;
    built.recountedMeetings.push_back(m);
  }
}

}  // namespace pubdata
