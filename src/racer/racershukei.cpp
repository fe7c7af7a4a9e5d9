/*
 * Reads the racer's query once and feeds each row to six independent tallies: the total, the
 * winning techniques, and the figures per course, boat, grade and venue. ShukeiSeiseki copies a
 * row's columns into a Row of nullable numbers, and the Add functions read only that Row, so their
 * order does not matter. At turns a 1-based code into an array element or null, which is how a row
 * drops out of one tally and still counts in the others. KimariteOf works afterwards on the
 * finished technique tallies.
 */
#include "racer/racershukei.h"

#include "common/basFunction.h"
#include "platform/nullable.h"

namespace racershukei {

namespace {

using namespace Qt::StringLiterals;
using N = vt::Nullable<qint32>;

// The values of one row that the tallies read.
struct Row {
  N teiban, tenjiJuni, chakujun, course, sTiming, sJuni, kimarite, point, jikoten, nouryoku, haraimodoshi,
      ninki, jyo, grade, shubetu, yukoTei;
  bool rWoman = false, woman = false;

  bool Start() const { return point >= 0; }
  bool TimedStart() const { return chakujun <= 12 && sTiming >= 0; }
  bool Paid() const { return haraimodoshi >= 0 && yukoTei.hasValue(); }
  bool Final() const { return shubetu == 1; }
  bool Kinen() const { return grade <= 2; }
};

// The element of a tally array for a 1-based code, null when outside it.
template <class T, size_t n>
T* At(std::array<T, n>& a, const N& code) {
  // Tested before the cast to size_t, where code 0 would wrap to a huge index. With 24 venues,
  // code 24 gives element 23 and code 25 gives null.
  if (!code.hasValue() || code.value() < 1 || code.value() > static_cast<qint32>(n)) return nullptr;
  return &a[static_cast<size_t>(code.value() - 1)];
}

void AddTotal(SeisekiTotal& t, const Row& r) {
  if (r.Start()) {
    ++t.lngShusso;
    t.lngPoint += r.point.value();
  }
  if (r.chakujun >= 1 && r.chakujun <= 6) ++t.lngChaku[static_cast<size_t>(r.chakujun.value() - 1)];
  // 着順 13 goes to element 3. Codes 7 to 9 fall between the two ranges and count in neither array.
  if (r.chakujun >= 10 && r.chakujun <= 17) ++t.lngJiko[static_cast<size_t>(r.chakujun.value() - 10)];
  if (r.Final()) {
    ++t.lngYushutu;
    if (r.chakujun == 1) ++t.lngYusho;
    if (r.Kinen()) {
      ++t.lngKinenYushutu;
      if (r.chakujun == 1) ++t.lngKinenYusho;
    }
  }
  if (r.jikoten >= 0) t.lngJikoten += r.jikoten.value();
  if (r.nouryoku >= 0) t.nouryoku.Add(r.nouryoku.value());
  if (r.TimedStart()) {
    t.sTiming.Add(r.sTiming.value());
    // The rank may be null on a timed start. Each Average keeps its own count, so the two may rest
    // on different numbers of rows.
    if (r.sJuni.hasValue()) t.sJuni.Add(r.sJuni.value());
  }
  if (r.tenjiJuni > 0) t.tenjiJuni.Add(r.tenjiJuni.value());
  if (r.course > 0) t.course.Add(r.course.value());
  if (r.ninki > 0) t.ninki.Add(r.ninki.value());
  if (r.Paid()) {
    // With 有効艇数 6 and a payout of 1200 the base grows by 5 and the payouts by 1200; a payout of 0
    // still adds its 5 to the base.
    t.lngKaishuBase += r.yukoTei.value() - 1;
    t.lngKaishu += r.haraimodoshi.value();
  }
}

void AddKimarite(KimariteData& k, const Row& r) {
  if (r.chakujun != 1) return;
  SeisekiKimarite* c = At(k, r.course);
  // A win without a usable course is in no element, so the sum over all courses can be below the
  // total's first places.
  if (c == nullptr) return;
  ++c->lngWin;
  const bool known = r.kimarite >= 1 && r.kimarite <= 7;
  ++c->lngKimarite[known ? static_cast<size_t>(r.kimarite.value() - 1) : 7];
}

// Starts, places, points, start averages and return of one row.
void AddFactor(SeisekiFactor& f, const Row& r) {
  if (r.Start()) {
    ++f.lngShusso;
    f.lngPoint += r.point.value();
  }
  if (r.chakujun >= 1 && r.chakujun <= 3) ++f.lngChaku[static_cast<size_t>(r.chakujun.value() - 1)];
  if (r.TimedStart()) {
    f.sTiming.Add(r.sTiming.value());
    if (r.sJuni.hasValue()) f.sJuni.Add(r.sJuni.value());
  }
  if (r.Paid()) {
    f.lngKaishuBase += r.yukoTei.value() - 1;
    f.lngKaishu += r.haraimodoshi.value();
  }
}

void AddCourse(std::array<SeisekiFactor, 6>& course, const Row& r) {
  if (SeisekiFactor* f = At(course, r.course)) {
    // Counted before any test for a start, so entries can exceed lngShusso.
    ++f->lngShinnyu;
    AddFactor(*f, r);
  }
}

void AddTeiban(std::array<SeisekiFactor, 6>& teiban, const Row& r) {
  SeisekiFactor* f = At(teiban, r.teiban);
  if (f == nullptr) return;
  AddFactor(*f, r);
  if (qint32* c = At(f->lngCourse, r.course)) ++*c;
}

void AddGrade(std::array<SeisekiFactor, 6>& grade, const Row& r, int intAllWoman) {
  // Element 5 belongs to the women's races, so code 6, which At would accept, is held back here. A
  // women's race counts in its own grade and again in element 5; the six elements must not be
  // added up.
  if (r.grade <= 5) {
    if (SeisekiFactor* f = At(grade, r.grade)) AddFactor(*f, r);
  }
  const bool women = (intAllWoman == 1 && r.woman) || (intAllWoman == 2 && r.rWoman);
  if (women) AddFactor(grade[5], r);
}

void AddJyo(std::array<SeisekiFactor, 24>& jyo, const Row& r) {
  if (SeisekiFactor* f = At(jyo, r.jyo)) AddFactor(*f, r);
}

}  // namespace

SeisekiKimarite KimariteOf(const KimariteData& data, int intCourse) {
  if (intCourse >= 1 && intCourse <= 6) return data[static_cast<size_t>(intCourse - 1)];
  SeisekiKimarite sum;
  for (const SeisekiKimarite& c : data) {
    sum.lngWin += c.lngWin;
    for (size_t i = 0; i < sum.lngKimarite.size(); ++i) sum.lngKimarite[i] += c.lngKimarite[i];
  }
  return sum;
}

SeisekiShukei ShukeiSeiseki(vt::Database& db, int intSenshuID, double datFrom, double datTo,
                            int intAllWoman) {
  SeisekiShukei s;
  vt::QueryDef qdf = db.QueryDefs(u"Ｑ選手成績"_s);
  qdf.Parameters(u"SenshuID"_s) = intSenshuID;
  qdf.Parameters(u"RaceIDFrom"_s) = basFunction::GetRaceIDFrom(datFrom);
  qdf.Parameters(u"RaceIDTo"_s) = basFunction::GetRaceIDTo(datTo);
  vt::Recordset rs = qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);

  // The columns, found once.
  struct Column {
    const char16_t* name;
    N Row::*value;
  };
  // Pairs each numeric column with the Row member it fills. The index array below follows the same
  // order.
  static const Column kColumns[] = {
      {u"艇番", &Row::teiban},
      {u"展示タイム順位", &Row::tenjiJuni},
      {u"着順", &Row::chakujun},
      {u"進入コース", &Row::course},
      {u"Ｓタイミング", &Row::sTiming},
      {u"Ｓ順位", &Row::sJuni},
      {u"決まり手コード", &Row::kimarite},
      {u"選手着順点", &Row::point},
      {u"事故点", &Row::jikoten},
      {u"能力指数点", &Row::nouryoku},
      {u"的中払戻金", &Row::haraimodoshi},
      {u"人気", &Row::ninki},
      {u"場コード", &Row::jyo},
      {u"Ｒグレードコード", &Row::grade},
      {u"競走種別コード", &Row::shubetu},
      {u"有効艇数", &Row::yukoTei},
  };
  std::array<int, std::size(kColumns)> index{};
  for (size_t i = 0; i < index.size(); ++i)
    index[i] = rs.RequireFieldIndex(QString::fromUtf16(kColumns[i].name));
  const int fRWoman = rs.RequireFieldIndex(u"Ｒ女子限定"_s), fWoman = rs.RequireFieldIndex(u"女子限定"_s);

  while (!rs.Eof()) {
    Row r;
    for (size_t i = 0; i < index.size(); ++i) {
      const vt::Nullable<qint64> v = rs.Fields(index[i]).Value().toNullableInt64();
      // Null has to stay null: as 0 it would pass the >= 0 tests and count as a start or a paid
      // row.
      r.*(kColumns[i].value) = v.isNull() ? N(vt::null) : N(static_cast<qint32>(v.value()));
    }
    const vt::Variant rWoman = rs.Fields(fRWoman).Value(), woman = rs.Fields(fWoman).Value();
    r.rWoman = !rWoman.isNull() && rWoman.toBool();
    r.woman = !woman.isNull() && woman.toBool();

    AddTotal(s.total, r);
    AddKimarite(s.kimarite, r);
    AddCourse(s.course, r);
    AddTeiban(s.teiban, r);
    AddGrade(s.grade, r, intAllWoman);
    AddJyo(s.jyo, r);
    rs.MoveNext();
  }
  rs.Close();
  qdf.Close();
  return s;
}

}  // namespace racershukei
