/*
 * Walks a parsed file and the expected one in step and keeps the text of the first mismatch in a
 * Diff, whose empty text means equal so far. SameFile turns that into a gtest result; it calls the
 * Compare overload for the file type, which builds smaller Diffs for the parts and passes them up
 * through take. Because later differences are dropped, the order of the field calls decides which
 * one is reported. Elements are paired by position, so the same payouts or races in another order
 * count as different.
 */
#pragma once
// Comparing parsed public files with the expected ones: the first element
// that differs, named by its place ("venue 2 (12) race 4R entrant 3"), with
// both values, instead of two dumps of a whole file.

#include <gtest/gtest.h>

#include <QString>
#include <sstream>

#include "pubdata/publicfiles.h"

namespace pubdata {

inline std::string Show(const QString& s) { return '"' + s.toStdString() + '"'; }
inline std::string Show(int v) { return std::to_string(v); }
// A stream drops trailing zeros, so 6.5 prints as 6.5 where std::to_string would give 6.500000. It
// keeps six significant digits, while Diff::field compares the full values.
inline std::string Show(double v) {
  std::ostringstream os;
  os << v;
  return os.str();
}
// Without this overload a bool would promote to int and print as 1 or 0.
inline std::string Show(bool v) { return v ? "true" : "false"; }
// An empty optional prints as none, which keeps it apart from a held 0.
inline std::string Show(const std::optional<int>& v) { return v ? std::to_string(*v) : std::string("none"); }
inline std::string Show(const QByteArray& b) { return '"' + b.toStdString() + '"'; }
// The overloads for plain element types must stay above this template: argument-dependent lookup
// finds nothing for int or double, so one declared further down would not be seen. The elements 1,
// 2, 3 give {1,2,3}, and N = 0 gives {}.
template <class T, size_t N>
std::string Show(const std::array<T, N>& a) {
  std::string s = "{";
  for (size_t k = 0; k < N; ++k) s += (k ? "," : "") + Show(a[k]);
  return s + "}";
}
inline std::string Show(const std::vector<int>& a) {
  std::string s = "{";
  for (size_t k = 0; k < a.size(); ++k) s += (k ? "," : "") + Show(a[k]);
  return s + "}";
}

// gtest finds this by argument-dependent lookup when it prints a payout in a failure message.
inline void PrintTo(const ResultPayout& p, std::ostream* os) {
  *os << "{" << p.shoshiki << " " << p.ticket << " " << p.amount << " pop " << Show(p.popularity) << "}";
}

// Collects the first difference of two structs.
class Diff {
 public:
  // The place is put directly in front of the field name, so a non-empty one has to end with a
  // space.
  explicit Diff(std::string where = {}) : where_(std::move(where)) {}
  // Both values must have the same type T, with an operator== and a Show overload. The recorded
  // text is never empty, since it contains at least ": got ", so what_ can serve as the flag that
  // a difference was found. Returning *this allows the chained calls.
  template <class T>
  Diff& field(const char* name, const T& got, const T& want) {
    if (what_.empty() && !(got == want))
      what_ = where_ + name + ": got " + Show(got) + ", want " + Show(want);
    return *this;
  }
  // Counts get their own wording: with sizes 2 and 3, the name "payout" gives "payout count: got
  // 2, want 3".
  Diff& size(const char* name, size_t got, size_t want) {
    if (what_.empty() && got != want) {
      what_ = where_ + name + " count: got " + std::to_string(got) + ", want " + std::to_string(want);
    }
    return *this;
  }
  // The inner text is copied as it stands, without where_ in front. The race and entrant
  // comparisons therefore receive the outer place through their `at` argument.
  Diff& take(const Diff& inner) {
    if (what_.empty()) what_ = inner.what_;
    return *this;
  }
  bool same() const { return what_.empty(); }
  const std::string& what() const { return what_; }

 private:
  std::string where_;
  std::string what_;
};

inline Diff Compare(const ProgramEntrant& g, const ProgramEntrant& w, const std::string& at) {
  Diff d(at);
  d.field("teiban", g.teiban, w.teiban).field("toban", g.toban, w.toban).field("name", g.name, w.name);
  d.field("age", g.age, w.age).field("shibu", g.shibu, w.shibu).field("weight", g.weight, w.weight);
  d.field("kyu", g.kyu, w.kyu).field("winRate", g.winRate, w.winRate).field("twoRate", g.twoRate, w.twoRate);
  d.field("localWinRate", g.localWinRate, w.localWinRate)
      .field("localTwoRate", g.localTwoRate, w.localTwoRate);
  d.field("motor", g.motor, w.motor).field("motorTwoRate", g.motorTwoRate, w.motorTwoRate);
  d.field("boat", g.boat, w.boat).field("boatTwoRate", g.boatTwoRate, w.boatTwoRate);
  return d.field("konsetu", g.konsetu, w.konsetu).field("hayami", g.hayami, w.hayami);
}

inline Diff Compare(const ProgramRace& gr, const ProgramRace& wr, const std::string& at) {
  Diff rd(at);
  rd.field("number", gr.number, wr.number).field("name", gr.name, wr.name);
  rd.field("fixedEntry", gr.fixedEntry, wr.fixedEntry).field("distance", gr.distance, wr.distance);
  rd.field("deadlineHour", gr.deadlineHour, wr.deadlineHour);
  rd.field("deadlineMinute", gr.deadlineMinute, wr.deadlineMinute);
  for (size_t e = 0; e < 6; ++e) {
    // `at` already names the race, and entrants count from 1 in the message, so index 2 is
    // reported as entrant 3. All six are compared even after a difference; take ignores the later
    // ones.
    rd.take(Compare(gr.entrants[e], wr.entrants[e], at + "entrant " + std::to_string(e + 1) + " "));
  }
  return rd;
}

inline Diff Compare(const ResultEntrant& g, const ResultEntrant& w, const std::string& at) {
  Diff d(at);
  d.field("finish", g.finish, w.finish).field("teiban", g.teiban, w.teiban).field("toban", g.toban, w.toban);
  d.field("name", g.name, w.name).field("motor", g.motor, w.motor).field("boat", g.boat, w.boat);
  d.field("tenji", g.tenji, w.tenji).field("course", g.course, w.course).field("st", g.st, w.st);
  return d.field("raceTime", g.raceTime, w.raceTime);
}

inline Diff Compare(const ResultRace& g, const ResultRace& w, const std::string& at) {
  Diff d(at);
  d.field("number", g.number, w.number).field("name", g.name, w.name);
  d.field("fixedEntry", g.fixedEntry, w.fixedEntry).field("distance", g.distance, w.distance);
  d.field("weather", g.weather, w.weather).field("windDirection", g.windDirection, w.windDirection);
  d.field("windSpeed", g.windSpeed, w.windSpeed).field("wave", g.wave, w.wave);
  d.field("kimarite", g.kimarite, w.kimarite).field("established", g.established, w.established);
  for (size_t e = 0; e < 6; ++e) {
    d.take(Compare(g.entrants[e], w.entrants[e], at + "entrant " + std::to_string(e + 1) + " "));
  }
  d.field("sale", g.sale, w.sale).size("payout", g.payouts.size(), w.payouts.size());
  // Entered only while nothing differs, which includes the payout counts, so p is a valid index on
  // both sides. Payout numbers in the message start at 0, unlike the entrants.
  for (size_t p = 0; d.same() && p < g.payouts.size(); ++p) {
    const std::string pat = "payout " + std::to_string(p) + " ";
    Diff pd(at + pat);
    pd.field("shoshiki", g.payouts[p].shoshiki, w.payouts[p].shoshiki);
    pd.field("ticket", g.payouts[p].ticket, w.payouts[p].ticket);
    pd.field("amount", g.payouts[p].amount, w.payouts[p].amount);
    pd.field("popularity", g.payouts[p].popularity, w.payouts[p].popularity);
    d.take(pd);
  }
  return d;
}

// Lets the shared template below serve both file types: overload resolution picks this empty
// version for program venues and the next one for result venues.
inline void CompareCancelled(Diff& d, const ProgramVenue&, const ProgramVenue&) { (void)d; }
inline void CompareCancelled(Diff& d, const ResultVenue& g, const ResultVenue& w) {
  d.field("cancelled", g.cancelled, w.cancelled);
}

// Two program or result files, venue by venue and race by race.
template <class File>
Diff Compare(const File& g, const File& w) {
  Diff d;
  d.field("date", g.date, w.date).size("venue", g.venues.size(), w.venues.size());
  // A differing venue count has already made same() false, so w.venues[v] is not read past its
  // end.
  for (size_t v = 0; d.same() && v < g.venues.size(); ++v) {
    const auto& gv = g.venues[v];
    const auto& wv = w.venues[v];
    // The venue index starts at 0, and jyo and the race number come from the expected file, so a
    // misread number does not change the place named. Index 0 with jyo 4 and race number 7 gives
    // "venue 0 (4) race 7R ".
    const std::string at = "venue " + std::to_string(v) + " (" + std::to_string(wv.jyo) + ") ";
    Diff vd(at);
    vd.field("jyo", gv.jyo, wv.jyo).field("placeholder", gv.placeholder, wv.placeholder);
    vd.field("title", gv.title, wv.title).field("day", gv.day, wv.day).field("date", gv.date, wv.date);
    CompareCancelled(vd, gv, wv);
    vd.size("race", gv.races.size(), wv.races.size());
    for (size_t r = 0; vd.same() && r < gv.races.size(); ++r) {
      vd.take(Compare(gv.races[r], wv.races[r], at + "race " + std::to_string(wv.races[r].number) + "R "));
    }
    d.take(vd);
  }
  return d;
}

// Chosen over the template above for a HandbookFile, because a non-template function wins when
// both match equally well.
inline Diff Compare(const HandbookFile& g, const HandbookFile& w) {
  Diff d;
  d.field("recordLength", g.recordLength, w.recordLength).size("record", g.records.size(), w.records.size());
  for (size_t k = 0; d.same() && k < g.records.size(); ++k) {
    const HandbookRecord& a = g.records[k];
    const HandbookRecord& b = w.records[k];
    Diff r("record " + std::to_string(k) + " (" + std::to_string(b.toban) + ") ");
    r.field("toban", a.toban, b.toban).field("name", a.name, b.name).field("kana", a.kana, b.kana);
    r.field("shibu", a.shibu, b.shibu)
        .field("kyu", a.kyu, b.kyu)
        .field("birthDate", a.birthDate, b.birthDate);
    r.field("sex", a.sex, b.sex).field("age", a.age, b.age).field("height", a.height, b.height);
    r.field("weight", a.weight, b.weight)
        .field("blood", a.blood, b.blood)
        .field("winRate", a.winRate, b.winRate);
    r.field("twoRate", a.twoRate, b.twoRate).field("firsts", a.firsts, b.firsts);
    r.field("seconds", a.seconds, b.seconds).field("starts", a.starts, b.starts);
    r.field("finals", a.finals, b.finals).field("wins", a.wins, b.wins).field("avgST", a.avgST, b.avgST);
    for (size_t c = 0; c < 6; ++c) {
      const HandbookCourse& x = a.courses[c];
      const HandbookCourse& y = b.courses[c];
      const std::string n = "course " + std::to_string(c + 1) + " ";
      Diff cd(n);
      cd.field("entries", x.entries, y.entries).field("twoRate", x.twoRate, y.twoRate);
      cd.field("avgST", x.avgST, y.avgST).field("avgSRank", x.avgSRank, y.avgSRank);
      cd.field("places", x.places, y.places);
      // Eight counters are compared as one field, so a mismatch prints both full rows. Their order
      // must match the label in the field call: a difference in the third value is L1.
      const std::array<int, 8> gx = {x.f, x.l0, x.l1, x.k0, x.k1, x.s0, x.s1, x.s2};
      const std::array<int, 8> gy = {y.f, y.l0, y.l1, y.k0, y.k1, y.s0, y.s1, y.s2};
      cd.field("F,L0,L1,K0,K1,S0,S1,S2", gx, gy);
      r.take(cd);
    }
    r.field("previousKyu", a.previousKyu, b.previousKyu);
    r.field("previousAbility", a.previousAbility, b.previousAbility).field("ability", a.ability, b.ability);
    r.field("labelYear", a.labelYear, b.labelYear).field("labelTerm", a.labelTerm, b.labelTerm);
    r.field("periodFrom", a.periodFrom, b.periodFrom).field("periodTo", a.periodTo, b.periodTo);
    r.field("yoseiki", a.yoseiki, b.yoseiki);
    // The label does not list these four, so a message has to be read in the order used here: L0,
    // L1, K0, K1.
    const std::array<int, 4> nx = {a.noCourseL0, a.noCourseL1, a.noCourseK0, a.noCourseK1};
    const std::array<int, 4> ny = {b.noCourseL0, b.noCourseL1, b.noCourseK0, b.noCourseK1};
    r.field("noCourse", nx, ny).field("birthplace", a.birthplace, b.birthplace);
    d.take(r);
  }
  return d;
}

// Whether a parsed file is the expected one, with the first difference.
template <class File>
testing::AssertionResult SameFile(const File& got, const File& want) {
  const Diff d = Compare(got, want);
  if (!d.same()) return testing::AssertionFailure() << d.what();
  // Every field is compared above; equality of the whole guards a field
  // added later.
  if (!(got == want)) return testing::AssertionFailure() << "a field not compared above differs";
  return testing::AssertionSuccess();
}

}  // namespace pubdata
