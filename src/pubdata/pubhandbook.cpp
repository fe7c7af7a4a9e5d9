/*
 * Writes one half-year handbook of racers into the database: each racer's profile into Ｔ選手情報 and
 * the term's results into Ｔ期別成績. TermOfHandbook comes first, checking that the records share one
 * valid counting period and turning it into the year and term that WriteHandbook needs.
 * WriteHandbook leaves a term alone when the vendor's edition is recorded for it; otherwise it
 * adds or updates the rows racer by racer, keeps ctx.racers in step with the profiles, and records
 * the term's status last.
 */
#include "pubdata/pubhandbook.h"

#include <algorithm>

#include "common/basFunction.h"
#include "data/basImport.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace pubdata {

namespace {

// Stores null for a value the handbook lacks or that is out of range, so that it can't be mistaken
// for a real number.
vt::Variant NullIf(bool isNull, qint64 value) { return isNull ? vt::Variant(vt::null) : vt::Variant(value); }
// Limits a count to what one byte holds: 300 becomes 255, a negative number 0.
int Byte(int n) { return std::clamp(n, 0, 255); }

// Finish points of places 1..6 without a grade's bonus.
constexpr int kPlacePoints[6] = {10, 8, 6, 4, 2, 1};

// Whether the term's status row records an edition of the vendor's files.
bool IsVendorTerm(vt::Database& db, const HandbookTerm& term) {
  vt::Recordset rs = db.OpenRecordset(u"Ｔ登録選手情報"_s, vt::RecordsetType::Table);
  rs.SetIndex(u"主キー"_s);
  rs.Seek(u"=", {term.year, term.ki});
  // A missing row or a null 版 counts as not the vendor's. WriteHandbook records its own terms with
  // 版 0, so the same handbook can be written again.
  const bool vendor = !rs.NoMatch() && rs.Fields(u"版"_s).Value().toNullableInt().valueOr(0) > 0;
  rs.Close();
  return vendor;
}

}  // namespace

HandbookTerm TermOfHandbook(const HandbookFile& file, const QString& strFileName) {
  // front() below needs at least one record, so an empty file is refused here.
  if (file.records.empty()) {
    vt::Raise(vt::ErrFailure, ParseFailureMessage(strFileName, 1, u"選手の記録がありません。"_s));
  }
  const double from = file.records.front().periodFrom;
  const double to = file.records.front().periodTo;
  for (size_t i = 0; i < file.records.size(); ++i) {
    const HandbookRecord& r = file.records[i];
    // One term is stored for the whole file, so a single racer with another period fails it; the
    // message counts records from 1.
    if (r.periodFrom != from || r.periodTo != to) {
      vt::Raise(vt::ErrFailure, ParseFailureMessage(strFileName, static_cast<int>(i) + 1,
                                                    u"算出期間がほかの選手と異なります。"_s));
    }
  }
  // A counting period starts on 1 May or 1 November and lasts six months.
  const int m = vt::Month(from);
  // AddMonths gives the first day after the period, so one day is taken off: 1 May must end on 31
  // October, 1 November on 30 April.
  if (vt::Day(from) != 1 || (m != 5 && m != 11) || to != vt::AddMonths(from, 6) - 1) {
    vt::Raise(vt::ErrFailure, ParseFailureMessage(strFileName, 1, u"算出期間が半年の期ではありません。"_s));
  }
  HandbookTerm term;
  basFunction::GetKiOfDate(term.year, term.ki, from);
  return term;
}

HandbookWritten WriteHandbook(vt::Database& db, BuildContext& ctx, const HandbookFile& file,
                              const HandbookTerm& term) {
  HandbookWritten out;
  out.term = term;
  // Checked before either table is opened, so for a vendor's term no row changes and the result
  // carries only the term and the vendor flag.
  if (IsVendorTerm(db, term)) {
    out.vendor = true;
    return out;
  }
  // Puts year and term into one number that sorts by time: year 2025, term 2 gives 20252, below
  // 20261 for the next year's term 1.
  const int termCode = term.year * 10 + term.ki;
  vt::Recordset senshu = db.OpenRecordset(u"Ｔ選手情報"_s);
  senshu.SetIndex(u"主キー"_s);
  vt::Recordset kibetu = db.OpenRecordset(u"Ｔ期別成績"_s);
  kibetu.SetIndex(u"主キー"_s);
  for (const HandbookRecord& r : file.records) {
    // The profile, unless a later term's is held.
    senshu.Seek(u"=", {r.toban});
    bool write = true;
    if (senshu.NoMatch()) {
      senshu.AddNew();
      senshu.Fields(u"登録番号"_s) = r.toban;
    } else {
      const vt::Variant y = senshu.Fields(u"更新年"_s).Value();
      const vt::Variant k = senshu.Fields(u"更新期"_s).Value();
      // A profile of the same or an earlier term is overwritten, as is one without a recorded
      // term. For a later one Edit is not called and the row stays as it is.
      write = y.isNull() || k.isNull() || y.toInt() * 10 + k.toInt() <= termCode;
      if (write) senshu.Edit();
    }
    // Looked up before the Put calls below, so newlyKnown reflects what was known before this
    // record. It is filled even when the profile itself is not written.
    const RacerInfo* known = ctx.racers.Find(r.toban);
    if (!known || !known->sex || !known->kyu || known->fromFiles) out.newlyKnown.insert(r.toban);
    if (write) {
      const int ken = KenCodeOf(r.birthplace);
      const int shibu = KenCodeOf(r.shibu);
      senshu.Fields(u"名前"_s) = basImport::FixStrTrim(r.name, 18);
      senshu.Fields(u"フリガナ"_s) = basImport::FixStrTrim(r.kana, 15);
      senshu.Fields(u"養成期"_s) = NullIf(r.yoseiki <= 0 || r.yoseiki > 255, r.yoseiki);
      senshu.Fields(u"住所コード"_s) = NullIf(ken == 0, ken);
      senshu.Fields(u"支部コード"_s) = NullIf(shibu == 0, shibu);
      senshu.Fields(u"生年月日"_s) = r.birthDate > 0 ? vt::Variant::Date(r.birthDate) : vt::Variant(vt::null);
      senshu.Fields(u"性別コード"_s) = NullIf(r.sex != 1 && r.sex != 2, r.sex);
      senshu.Fields(u"身長"_s) = NullIf(r.height <= 0 || r.height > 255, r.height);
      senshu.Fields(u"体重"_s) = NullIf(r.weight <= 0 || r.weight > 255, r.weight);
      senshu.Fields(u"血液型コード"_s) = NullIf(r.blood < 1 || r.blood > 4, r.blood);
      senshu.Fields(u"更新年"_s) = term.year;
      senshu.Fields(u"更新期"_s) = term.ki;
      senshu.Fields(u"最新級コード"_s) = NullIf(r.kyu < 1 || r.kyu > 4, r.kyu);
      senshu.Update();
      ++out.racers;
      RacerInfo info;
      info.sex = r.sex == 1 || r.sex == 2 ? r.sex : 0;
      info.kyu = r.kyu;
      info.shibu = shibu;
      info.name = basImport::FixStrTrim(r.name, 18);
      ctx.racers.Put(r.toban, info);
    } else if (known && !known->sex && (r.sex == 1 || r.sex == 2)) {
      // The stored profile is from a later term and stays; only the sex missing from ctx.racers is
      // filled in, on a copy that keeps the other fields.
      RacerInfo info = *known;
      info.sex = r.sex;
      ctx.racers.Put(r.toban, info);
    }

    // The term's statistics.
    kibetu.Seek(u"=", {term.year, term.ki, r.toban});
    if (kibetu.NoMatch()) {
      kibetu.AddNew();
      kibetu.Fields(u"年"_s) = term.year;
      kibetu.Fields(u"期"_s) = term.ki;
      kibetu.Fields(u"登録番号"_s) = r.toban;
    } else {
      kibetu.Edit();
    }
    const bool none = r.starts == 0;
    std::array<int, 6> places{};
    // Late starts and withdrawals not tied to a course start the totals, and the loop adds those
    // of the six courses.
    int s0 = 0, s1 = 0, s2 = 0, f = 0, l0 = r.noCourseL0, l1 = r.noCourseL1, k0 = r.noCourseK0, k1 = r.noCourseK1;
    qint64 entries = 0, courseSum = 0, sRankSum = 0;
    for (int c = 0; c < 6; ++c) {
      const HandbookCourse& hc = r.courses[static_cast<size_t>(c)];
      for (size_t p = 0; p < 6; ++p) places[p] += hc.places[p];
      s0 += hc.s0;
      s1 += hc.s1;
      s2 += hc.s2;
      f += hc.f;
      l0 += hc.l0;
      l1 += hc.l1;
      k0 += hc.k0;
      k1 += hc.k1;
      entries += hc.entries;
      // Weighted by entries, since courses are not entered equally often: 10 entries from course 1
      // and 10 from course 3 sum to 40, which the average below stores as 200, that is 2.00.
      courseSum += static_cast<qint64>(c + 1) * hc.entries;
      sRankSum += static_cast<qint64>(hc.avgSRank) * hc.entries;
    }
    auto field = [&kibetu](const char16_t* name, const vt::Variant& v) { kibetu.Fields(QString::fromUtf16(name)) = v; };
    // Without entries there is nothing to divide by, so the average is null rather than 0.
    auto average = [&](qint64 sum, double scale) {
      return entries == 0 ? vt::Variant(vt::null)
                          : vt::Variant(basFunction::RoundOff(static_cast<double>(sum) * scale / entries));
    };
    field(u"級コード", NullIf(r.kyu < 1 || r.kyu > 4, r.kyu));
    field(u"勝率", NullIf(none, r.winRate));
    field(u"平均進入コース", average(courseSum, 100));
    field(u"平均Ｓ順位", average(sRankSum, 1));
    field(u"平均展示タイム順位", vt::null);
    field(u"平均人気順位", vt::null);
    field(u"回収率", vt::null);
    // The handbook's figure is a hundred times the stored one: 5200 becomes 52.
    field(u"能力指数", NullIf(none || r.ability <= 0, Byte(static_cast<int>(basFunction::RoundOff(r.ability / 100.0)))));
    field(u"平均Ｓタイミング", NullIf(none, Byte(r.avgST)));
    field(u"事故点合計", vt::null);
    field(u"事故点出走回数", Byte(r.starts));
    field(u"出走回数", Byte(r.starts));
    const char16_t* placeNames[6] = {u"一着回数", u"二着回数", u"三着回数", u"四着回数", u"五着回数", u"六着回数"};
    for (size_t p = 0; p < 6; ++p) field(placeNames[p], Byte(places[p]));
    field(u"S0回数", Byte(s0));
    field(u"S1回数", Byte(s1));
    field(u"S2回数", Byte(s2));
    field(u"Ｆ回数", Byte(f));
    field(u"L0回数", Byte(l0));
    field(u"L1回数", Byte(l1));
    field(u"K0回数", Byte(k0));
    field(u"K1回数", Byte(k1));
    field(u"優勝回数", Byte(r.wins));
    field(u"優出回数", Byte(r.finals));
    // The handbook gives no figures for these, and a 0 would claim that none occurred.
    for (const char16_t* unknown : {u"記念優勝回数", u"記念優出回数", u"逃げ回数", u"捲り回数", u"捲り差し回数", u"差し回数",
                                    u"抜き回数", u"恵まれ回数", u"つけまい回数", u"決まり手不明回数"}) {
      field(unknown, vt::null);
    }
    for (int c = 0; c < 6; ++c) {
      const HandbookCourse& hc = r.courses[static_cast<size_t>(c)];
      const std::array<QString, 8>& names = vtx::SenshuCourseColumns(c + 1);
      // Starts from the course: its entries but the boats that flew, were
      // late or withdrew.
      const int starts = std::max(0, hc.entries - hc.f - hc.l0 - hc.l1 - hc.k0 - hc.k1);
      // Points per start in hundredths: 4 firsts and 2 seconds in 10 starts make 40 + 16 = 56
      // points, stored as 560.
      int points = 0;
      for (size_t p = 0; p < 6; ++p) points += kPlacePoints[p] * hc.places[p];
      kibetu.Fields(names[0]) =
          starts == 0 ? vt::Variant(vt::null)
                      : vt::Variant(basFunction::RoundOff(100.0 * points / starts));
      kibetu.Fields(names[1]) = NullIf(hc.entries == 0, Byte(hc.avgST));
      kibetu.Fields(names[2]) = NullIf(hc.entries == 0, hc.avgSRank);
      // The indexes 0 to 7 rely on the order in which SenshuCourseColumns lists a course's eight
      // columns.
      kibetu.Fields(names[3]) = Byte(hc.entries);
      kibetu.Fields(names[4]) = Byte(starts);
      kibetu.Fields(names[5]) = Byte(hc.places[0]);
      kibetu.Fields(names[6]) = Byte(hc.places[1]);
      kibetu.Fields(names[7]) = Byte(hc.places[2]);
    }
    kibetu.Update();
  }
  senshu.Close();
  kibetu.Close();
  // Comes after all rows, so an error raised on the way leaves the term's status as it was.
  basImport::SetImportStatus(db, u"Ｔ登録選手情報"_s, {term.year, term.ki}, {u"年"_s, u"期"_s}, 1, {{u"版"_s, 0}});
  // The term's rows have just changed, so what ctx.racers held for the term no longer applies.
  ctx.racers.ForgetTerm(term.year, term.ki);
  return out;
}

}  // namespace pubdata
