// The parsers on the association's own files of 2026-08-06 (program and
// results, ten venues) and the handbook fan1904, read from the shared folder
// beside the checkout: counts, values checked by hand against the texts,
// cross-checks between the files, and the test writer giving each file back
// byte for byte from what was parsed.

#include "pubdata/publicfiles.h"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <map>
#include <memory>
#include <numeric>
#include <stdexcept>

#include "platform/dayserial.h"
#include "support/publictexts.h"
#include "support/testpaths.h"

namespace {

using namespace pubdata;

// The path is taken from the test sources, not from the working directory, so the tests can be
// started from anywhere. cleanPath resolves the ".." parts by text alone, without looking at the
// disk.
QString SharedFolder() {
  return QDir::cleanPath(testsupport::TestSourcePath(QStringLiteral("../../shared/public-data")));
}

// The one member of an archive; an empty array and the reason when the
// archive is not a single readable member.
QByteArray UnpackSingle(const QString& path, std::string* why) {
  // The deleter closes and frees the reader on every return path, the early ones included.
  std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), archive_read_free);
  archive_read_support_format_all(a.get());
  if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 1 << 16) != ARCHIVE_OK) {
    *why = archive_error_string(a.get());
    return {};
  }
  // The entry belongs to the reader and is not freed here. Its contents are not looked at; the
  // header only has to be read before the data can be.
  archive_entry* entry = nullptr;
  // Only ARCHIVE_OK will do, so a header that libarchive reads with a warning is turned down as
  // well.
  if (archive_read_next_header(a.get(), &entry) != ARCHIVE_OK) {
    *why = "no member";
    return {};
  }
  QByteArray out;
  // Data comes in pieces of up to 64 KiB. archive_read_data gives 0 at the end of the member and a
  // negative number on an error, and both end the loop.
  char buf[1 << 16];
  la_ssize_t n = 0;
  while ((n = archive_read_data(a.get(), buf, sizeof buf)) > 0) out.append(buf, n);
  // The sign of n tells a failed read from a normal end. Only after a normal end is the next
  // header asked for, and it has to report the end of the archive; a second member would make the
  // choice of bytes ambiguous.
  if (n < 0 || archive_read_next_header(a.get(), &entry) != ARCHIVE_EOF) {
    *why = "damaged or more than one member";
    return {};
  }
  return out;
}

// The three files once as unpacked bytes and once parsed. The bytes are kept because the writer's
// output is compared with them. The parsed parts are filled only when `missing` is empty.
struct RealFiles {
  QString missing;  // why the files cannot be used; empty when they can
  QByteArray b, k, fan;
  ProgramFile program;
  ResultFile results;
  HandbookFile handbook;
};

// The files are unpacked and parsed once, on the first call, and all the tests share the result.
// It is const and lives until the program ends, so references and pointers into it stay valid.
const RealFiles& Real() {
  static const RealFiles files = [] {
    RealFiles f;
    const QString folder = SharedFolder();
    if (!QFileInfo(folder).isDir()) {
      f.missing = QStringLiteral("the association's files are not beside the checkout (") + folder + u')';
      return f;
    }
    std::string why;
    // Each name is paired with the address of the field it fills. The first archive that gives no
    // bytes ends the loading, so the tests have either all three files or none.
    for (auto [name, bytes] :
         {std::pair{"b260806.lzh", &f.b}, {"k260806.lzh", &f.k}, {"fan1904.lzh", &f.fan}}) {
      *bytes = UnpackSingle(folder + u'/' + QString::fromLatin1(name), &why);
      if (bytes->isEmpty()) {
        f.missing =
            QString::fromLatin1(name) + QStringLiteral(" cannot be unpacked: ") + QString::fromStdString(why);
        return f;
      }
    }
    // The day from the archive names is handed to both parsers, which hold the dates in the text
    // against it. The handbook has no such date.
    const double day = vt::ToSerial(2026, 8, 6);
    f.program = ParseProgramFile(f.b, QStringLiteral("B260806.TXT"), day);
    f.results = ParseResultFile(f.k, QStringLiteral("K260806.TXT"), day);
    f.handbook = ParseHandbookFile(f.fan, QStringLiteral("fan1904.txt"));
    return f;
  }();
  return files;
}

class RealFilesTest : public testing::Test {
 protected:
  // Skipping in SetUp keeps the test body from running, so the bodies may use the parsed files
  // without asking again whether they are there. A machine without the files reports skips, not
  // failures.
  void SetUp() override {
    if (!Real().missing.isEmpty()) GTEST_SKIP() << Real().missing.toStdString();
  }
  // Looks a venue up by its code, as the position in the file follows the order of printing. A
  // code that is not there throws, which fails the test instead of returning a reference to
  // nothing.
  static const ResultVenue& KVenue(int jyo) {
    for (const ResultVenue& v : Real().results.venues) {
      if (v.jyo == jyo) return v;
    }
    throw std::runtime_error("no venue");
  }
  // The same lookup on the program side.
  static const ProgramVenue& BVenue(int jyo) {
    for (const ProgramVenue& v : Real().program.venues) {
      if (v.jyo == jyo) return v;
    }
    throw std::runtime_error("no venue");
  }
};

// Codes and days are compared as lists, so the order of the venues counts too. Ten venues of
// twelve races make 120, and six boats in each make 720.
TEST_F(RealFilesTest, CountsAndVenuesOfTheDay) {
  const std::vector<int> codes = {24, 19, 18, 17, 14, 12, 10, 9, 4, 2};
  const std::vector<int> days = {1, 4, 1, 4, 2, 3, 3, 2, 4, 1};
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "B" : "K");
    std::vector<int> gotCodes, gotDays;
    int races = 0;
    int entrants = 0;
    // The parameter is auto because program and results are different types that share the member
    // names used here. One body thus holds both files to the same expectations.
    auto count = [&](const auto& file) {
      EXPECT_EQ(file.date, vt::ToSerial(2026, 8, 6));
      for (const auto& v : file.venues) {
        EXPECT_FALSE(v.placeholder);
        EXPECT_EQ(v.date, file.date);
        gotCodes.push_back(v.jyo);
        gotDays.push_back(v.day);
        races += static_cast<int>(v.races.size());
        // The entrants are worked out as six a race, not counted one by one, so 720 follows from
        // the 120 races.
        entrants += static_cast<int>(v.races.size() * 6);
      }
    };
    if (kind == 0) {
      count(Real().program);
    } else {
      count(Real().results);
    }
    EXPECT_EQ(gotCodes, codes);
    EXPECT_EQ(gotDays, days);
    EXPECT_EQ(races, 120);
    EXPECT_EQ(entrants, 720);
  }
  int payouts = 0;
  int top = 0;
  for (const ResultVenue& v : Real().results.venues) {
    EXPECT_TRUE(v.cancelled.empty());
    for (const ResultRace& r : v.races) {
      payouts += static_cast<int>(r.payouts.size());
      // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
      EXPECT_EQ(r.sale, (std::array<int, kBetKindCount>{1, 1, 1, 1, 1, 1, 1})) << v.jyo << " " << r.number;
      for (const ResultPayout& p : r.payouts) {
        if (p.shoshiki == 31) top = std::max(top, p.amount);
      }
    }
  }
  // 1200 payouts over 120 races average ten a race, the number listed for the first race in the
  // next test.
  EXPECT_EQ(payouts, 1200);
  EXPECT_EQ(top, 102490);
  EXPECT_EQ(Real().handbook.recordLength, 416);
  EXPECT_EQ(Real().handbook.records.size(), 1606u);
}

TEST_F(RealFilesTest, OmuraFirstRaceAsPrinted) {
  const ResultVenue& v = KVenue(24);
  EXPECT_EQ(v.title, QStringLiteral("ＢＯＡＴＲＡＣＥ振興会会長賞"));
  const ResultRace& r = v.races.at(0);
  EXPECT_EQ(r.number, 1);
  EXPECT_EQ(r.name, QStringLiteral("予選"));
  EXPECT_FALSE(r.fixedEntry);
  EXPECT_EQ(r.distance, 1800);
  EXPECT_EQ(r.weather, 1);         // 晴
  EXPECT_EQ(r.windDirection, 23);  // 北東
  EXPECT_EQ(r.windSpeed, 8);
  EXPECT_EQ(r.wave, 7);
  EXPECT_EQ(r.kimarite, 4);  // 差し
  // "  01  2 5011 高　木　　圭　大 68   60  7.00   2    0.25     1.54.8" and the five lines below it.
  const std::array<int, 6> boats = {2, 5, 6, 1, 4, 3};
  // Start timings are whole hundredths of a second, so 0.25 is 25. Race times below are tenths:
  // 1.54.8 is 600 + 540 + 8 = 1148. The last two boats have no time, which is kept apart from
  // zero.
  const std::array<int, 6> sts = {25, 27, 28, 27, 22, 32};
  const std::array<std::optional<int>, 6> times = {1148, 1159, 1174, 1178, std::nullopt, std::nullopt};
  for (size_t k = 0; k < 6; ++k) {
    // The entrants stay in the order of the result lines, which is the order of finish, so
    // position 0 holds first place.
    EXPECT_EQ(r.entrants[k].finish, static_cast<int>(k) + 1);
    EXPECT_EQ(r.entrants[k].teiban, boats[k]);
    // In this race every boat started from the course of its own number, so the list of boats
    // serves for the courses as well.
    EXPECT_EQ(r.entrants[k].course, boats[k]);
    EXPECT_EQ(r.entrants[k].st, sts[k]);
    EXPECT_EQ(r.entrants[k].raceTime, times[k]);
  }
  const ResultEntrant& first = r.entrants[0];
  EXPECT_EQ(first.toban, 5011);
  // The print spreads a name out with full-width spaces. The parser drops the single ones inside a
  // part and leaves one between family and given name.
  EXPECT_EQ(first.name, QStringLiteral("高木　圭大"));
  EXPECT_EQ(first.motor, 68);
  EXPECT_EQ(first.boat, 60);
  EXPECT_EQ(first.tenji, 700);
  EXPECT_EQ(r.entrants[1].name, QStringLiteral("中嶋　誠一郎"));
  // Each entry is the kind, the combination, the amount and the popularity. The boats of a
  // combination are joined as digits, so 2-5-6 becomes 256. The first two kinds carry no
  // popularity here, hence nullopt.
  const std::vector<ResultPayout> payouts = {
      {1, 2, 600, std::nullopt}, {2, 2, 220, std::nullopt}, {2, 5, 210, std::nullopt}, {21, 25, 3850, 16},
      {22, 25, 1550, 7},         {23, 25, 360, 6},          {23, 26, 410, 9},          {23, 56, 500, 10},
      {31, 256, 17610, 60},      {32, 256, 2230, 11}};
  EXPECT_EQ(r.payouts, payouts);
}

TEST_F(RealFilesTest, CodesOfTheDay) {
  // 09津 7R: boats 3 and 6 flying, F0.02 and F0.01, won by 恵まれ.
  const ResultRace& tsu = KVenue(9).races.at(6);
  // at(6) is the seventh element, which is race 7 only while no race before it is absent. The
  // assertion stops the test before values of some other race are compared.
  ASSERT_EQ(tsu.number, 7);
  EXPECT_EQ(tsu.kimarite, 6);
  for (const ResultEntrant& e : tsu.entrants) {
    if (e.teiban == 3 || e.teiban == 6) {
      EXPECT_EQ(e.finish, 13);
      // A start before the signal is stored as a negative number of hundredths: F0.02 becomes -2.
      // The course is kept, but there is no race time.
      EXPECT_EQ(e.st, e.teiban == 3 ? -2 : -1);
      EXPECT_EQ(e.course, e.teiban);
      EXPECT_EQ(e.raceTime, std::nullopt);
    }
  }
  // 04平和島 12R boat 4: K0, no exhibition, no course, no timing.
  const ResultRace& heiwajima = KVenue(4).races.at(11);
  // The boat that did not start stands on the last of the six lines, so it is found at index 5
  // although it is boat 4.
  const ResultEntrant& k0 = heiwajima.entrants[5];
  EXPECT_EQ(k0.finish, 16);
  EXPECT_EQ(k0.teiban, 4);
  EXPECT_EQ(k0.name, QStringLiteral("山田　和佐"));
  EXPECT_EQ(k0.motor, 28);
  EXPECT_EQ(k0.boat, 34);
  EXPECT_EQ(k0.tenji, std::nullopt);
  EXPECT_EQ(k0.course, std::nullopt);
  EXPECT_EQ(k0.st, std::nullopt);
  EXPECT_EQ(k0.raceTime, std::nullopt);
  // Here the gap is four full-width spaces, because the family name is a single character. It
  // shrinks to one just as a gap of two does.
  EXPECT_EQ(heiwajima.entrants[4].name, QStringLiteral("萬　正嗣"));  // "萬　　　　正　嗣"

  // The day's codes and techniques, as counted on the texts.
  std::map<int, int> finishes, techniques, weathers;
  for (const ResultVenue& v : Real().results.venues) {
    for (const ResultRace& r : v.races) {
      ++techniques[r.kimarite];
      ++weathers[r.weather];
      for (const ResultEntrant& e : r.entrants) {
        // Finishes 1 to 6 are ordinary places; the codes above them stand for the other outcomes,
        // and only those are counted.
        if (e.finish > 6) ++finishes[e.finish];
      }
    }
  }
  EXPECT_EQ(finishes, (std::map<int, int>{{10, 3}, {12, 2}, {13, 2}, {16, 1}}));
  // The techniques add up to 120, as do the weathers below, so each race went into both counts
  // exactly once.
  EXPECT_EQ(techniques, (std::map<int, int>{{1, 49}, {2, 15}, {3, 21}, {4, 22}, {5, 11}, {6, 2}}));
  EXPECT_EQ(weathers, (std::map<int, int>{{1, 117}, {2, 3}}));
}

TEST_F(RealFilesTest, TitlesAndFixedEntries) {
  // 09津's header cuts the title at ten characters; the title line has it whole.
  EXPECT_EQ(KVenue(9).title, QStringLiteral("開設１１周年記念ＢＴＳ名張モンスターカップ"));
  EXPECT_EQ(BVenue(9).title, QStringLiteral("開設１１周年記念ＢＴＳ名張モンスターカップ"));
  std::vector<std::pair<int, int>> fixedB, fixedK;
  for (const ProgramVenue& v : Real().program.venues) {
    for (const ProgramRace& r : v.races) {
      if (r.fixedEntry) fixedB.emplace_back(v.jyo, r.number);
    }
  }
  for (const ResultVenue& v : Real().results.venues) {
    for (const ResultRace& r : v.races) {
      if (r.fixedEntry) fixedK.emplace_back(v.jyo, r.number);
    }
  }
  // Both files list the venues in the same order, so a single list of venue and race pairs serves
  // for the two of them.
  const std::vector<std::pair<int, int>> fixed = {{24, 7}, {19, 8}};
  EXPECT_EQ(fixedB, fixed);
  EXPECT_EQ(fixedK, fixed);
}

TEST_F(RealFilesTest, ProgramValues) {
  const ProgramRace& r = BVenue(24).races.at(0);
  EXPECT_EQ(r.number, 1);
  EXPECT_EQ(r.name, QStringLiteral("予選"));
  EXPECT_EQ(r.distance, 1800);
  EXPECT_EQ(r.deadlineHour, 15);
  EXPECT_EQ(r.deadlineMinute, 20);
  // "1 4299中島浩哉43長崎56B1 4.23 17.57 5.00 30.43 15 17.02 12 43.18             10"
  ProgramEntrant want;
  // The whole entrant is compared at once, so a field left unset here has to have its default in
  // the parsed one too. Rates are stored in hundredths: 4.23 becomes 423 and 17.57 becomes 1757.
  want.teiban = 1;
  want.toban = 4299;
  want.name = QStringLiteral("中島浩哉");
  want.age = 43;
  want.shibu = QStringLiteral("長崎");
  want.weight = 56;
  want.kyu = 3;
  want.winRate = 423;
  want.twoRate = 1757;
  want.localWinRate = 500;
  want.localTwoRate = 3043;
  want.motor = 15;
  want.motorTwoRate = 1702;
  want.boat = 12;
  want.boatTwoRate = 4318;
  // The blank results field keeps its twelve spaces and is not trimmed, which lets the writer give
  // the same bytes back.
  want.konsetu = QByteArray(12, ' ');
  want.hayami = 10;
  EXPECT_EQ(r.entrants[0], want);

  // 02戸田, the first day after a renewal: every motor and boat 2-rate 0.00.
  const ProgramVenue& toda = BVenue(2);
  // The count is asserted first, since the loop below would pass without checking anything if the
  // venue had no races.
  ASSERT_EQ(toda.races.size(), 12u);
  for (const ProgramRace& race : toda.races) {
    for (const ProgramEntrant& e : race.entrants) {
      EXPECT_EQ(e.motorTwoRate, 0);
      EXPECT_EQ(e.boatTwoRate, 0);
    }
  }
  int konsetu = 0, hayami = 0, noLocal = 0, otherMotors = 0;
  for (const ProgramVenue& v : Real().program.venues) {
    for (const ProgramRace& race : v.races) {
      for (const ProgramEntrant& e : race.entrants) {
        konsetu += e.konsetu.trimmed().isEmpty() ? 0 : 1;
        hayami += e.hayami != 0 ? 1 : 0;
        noLocal += e.localWinRate == 0 ? 1 : 0;
        // Rates of 0.00 are expected at venue 2 alone. A zero anywhere else would point to a
        // column read from the wrong place, so this count has to stay 0.
        otherMotors += v.jyo != 2 && e.motorTwoRate == 0 ? 1 : 0;
      }
    }
  }
  EXPECT_EQ(konsetu, 504);
  EXPECT_EQ(hayami, 532);
  EXPECT_EQ(noLocal, 43);
  EXPECT_EQ(otherMotors, 0);
}

TEST_F(RealFilesTest, ProgramAndResultsAgreeOnEveryEntry) {
  const ProgramFile& b = Real().program;
  const ResultFile& k = Real().results;
  // The loops take their bounds from the program and use the same indexes on the results. The
  // sizes are therefore asserted, not just expected, before anything is indexed.
  ASSERT_EQ(b.venues.size(), k.venues.size());
  for (size_t v = 0; v < b.venues.size(); ++v) {
    ASSERT_EQ(b.venues[v].races.size(), k.venues[v].races.size());
    EXPECT_EQ(b.venues[v].title, k.venues[v].title);
    for (size_t r = 0; r < b.venues[v].races.size(); ++r) {
      const ProgramRace& br = b.venues[v].races[r];
      const ResultRace& kr = k.venues[v].races[r];
      EXPECT_EQ(br.number, kr.number);
      EXPECT_EQ(br.name, kr.name);
      for (const ResultEntrant& e : kr.entrants) {
        // Results come in order of finish and the program in order of boat, so the partner is
        // found by boat number: boat 2 is at index 1, wherever it finished.
        const ProgramEntrant& p = br.entrants[static_cast<size_t>(e.teiban - 1)];
        EXPECT_EQ(p.toban, e.toban) << b.venues[v].jyo << " " << br.number << "R " << e.teiban;
        EXPECT_EQ(p.motor, e.motor);
        EXPECT_EQ(p.boat, e.boat);
        // The program cuts the name to four characters.
        QString full = e.name;
        // The full-width spaces are taken out of both names first, because the shortened one may
        // be spaced differently. A five-character name then has to begin with the four that the
        // program prints.
        full.remove(QChar(0x3000));
        QString cut = p.name;
        cut.remove(QChar(0x3000));
        EXPECT_TRUE(full.startsWith(cut)) << p.name.toStdString() << " / " << e.name.toStdString();
      }
    }
  }
}

TEST_F(RealFilesTest, HandbookRecordOfTakatsuka) {
  const HandbookRecord* found = nullptr;
  for (const HandbookRecord& h : Real().handbook.records) {
    if (h.toban == 2014) found = &h;
  }
  // Stops the test here if the record was not found, before the pointer is used.
  ASSERT_NE(found, nullptr);
  const HandbookRecord& h = *found;
  EXPECT_EQ(h.name, QStringLiteral("高塚　清一"));
  EXPECT_EQ(h.kana, QStringLiteral("ﾀｶﾂｶ ｾｲｲﾁ"));
  EXPECT_EQ(h.shibu, QStringLiteral("静岡"));
  EXPECT_EQ(h.kyu, 3);
  // The era letter S is Showa, whose year 1 is 1926, so year 22 is 1925 + 22 = 1947.
  EXPECT_EQ(h.birthDate, vt::ToSerial(1947, 3, 7));  // S220307
  EXPECT_EQ(h.sex, 1);
  EXPECT_EQ(h.age, 72);
  EXPECT_EQ(h.height, 167);
  EXPECT_EQ(h.weight, 56);
  EXPECT_EQ(h.blood, 4);  // O
  EXPECT_EQ(h.winRate, 479);
  // In tenths of a percent, unlike the program's rates in hundredths. It agrees with the counts
  // below: 13 firsts and 11 seconds in 109 starts are 22.0 percent, stored as 220.
  EXPECT_EQ(h.twoRate, 220);
  EXPECT_EQ(h.firsts, 13);
  EXPECT_EQ(h.seconds, 11);
  EXPECT_EQ(h.starts, 109);
  EXPECT_EQ(h.finals, 1);
  EXPECT_EQ(h.wins, 0);
  EXPECT_EQ(h.avgST, 17);
  HandbookCourse second;
  second.entries = 20;
  // The same unit for a single course: 4 firsts and 3 seconds in 20 entries are 35.0 percent. The
  // six places add up to those 20 entries.
  second.twoRate = 350;
  second.avgST = 18;
  second.avgSRank = 390;
  second.places = {4, 3, 5, 2, 3, 3};
  // The courses are indexed from 0, so index 1 is course 2.
  EXPECT_EQ(h.courses[1], second);
  // One second place in 22 entries is 4.5 percent, stored as 45.
  EXPECT_EQ(h.courses[4].twoRate, 45);
  EXPECT_EQ(h.courses[4].places, (std::array<int, 6>{0, 1, 8, 5, 3, 5}));
  EXPECT_EQ(h.previousKyu, (std::array<int, 3>{3, 3, 3}));
  EXPECT_EQ(h.previousAbility, 4700);
  EXPECT_EQ(h.ability, 4800);
  EXPECT_EQ(h.labelYear, 2019);
  EXPECT_EQ(h.labelTerm, 2);
  EXPECT_EQ(h.periodFrom, vt::ToSerial(2018, 11, 1));
  EXPECT_EQ(h.periodTo, vt::ToSerial(2019, 4, 30));
  EXPECT_EQ(h.yoseiki, 20);
  EXPECT_EQ(h.birthplace, QStringLiteral("静岡"));
  EXPECT_EQ(KenCodeOf(h.birthplace), 22);
}

// The handbook's own sums hold in every record only when every count is
// read from its place: Σ course 1着 = 1着回数, Σ course 2着 = 2着回数, and
// course entries = places + F/L/K/S counts.
TEST_F(RealFilesTest, HandbookCountsAddUp) {
  std::map<char, int> eras;
  int withoutStarts = 0, female = 0, blankThird = 0;
  for (const HandbookRecord& h : Real().handbook.records) {
    int firsts = 0, seconds = 0;
    for (const HandbookCourse& c : h.courses) {
      firsts += c.places[0];
      seconds += c.places[1];
      const int places = std::accumulate(c.places.begin(), c.places.end(), 0);
      // Entries that ended without a place are spread over eight separate counts. A column read
      // one position off would upset this sum in some record, and the racer's number in the
      // message tells which.
      EXPECT_EQ(c.entries, places + c.f + c.l0 + c.l1 + c.k0 + c.k1 + c.s0 + c.s1 + c.s2) << h.toban;
    }
    EXPECT_EQ(firsts, h.firsts) << h.toban;
    EXPECT_EQ(seconds, h.seconds) << h.toban;
    EXPECT_EQ(h.periodFrom, vt::ToSerial(2018, 11, 1));
    EXPECT_NE(h.previousKyu[0], 0);
    EXPECT_NE(KenCodeOf(h.birthplace), 0) << h.toban;
    EXPECT_NE(KenCodeOf(h.shibu), 0) << h.toban;
    ++eras[h.birthDate >= vt::ToSerial(1989, 1, 8) ? 'H' : 'S'];  // Heisei began on 1989-01-08
    withoutStarts += h.starts == 0 ? 1 : 0;
    female += h.sex == 2 ? 1 : 0;
    // Zero stands for a blank class. The first of the three earlier classes has to be filled in
    // every record, as checked above, while the third may be blank.
    blankThird += h.previousKyu[2] == 0 ? 1 : 0;
  }
  // The two eras add up to 1606, the number of records in the handbook, so no birth date was left
  // out.
  EXPECT_EQ(eras, (std::map<char, int>{{'H', 393}, {'S', 1213}}));
  EXPECT_EQ(withoutStarts, 56);
  EXPECT_EQ(female, 218);
  EXPECT_EQ(blankThird, 49);
}

// The test writer gives each real file back byte for byte from its parse:
// the writer's layouts are the association's, and the parsers keep every
// field that the texts carry.
TEST_F(RealFilesTest, WriterGivesTheFilesBack) {
  // The comparison sits inside EXPECT_TRUE so that a mismatch does not print two whole files. A
  // single byte that a parser dropped or the writer laid out differently is enough to fail it.
  EXPECT_TRUE(vtgen::ProgramText(Real().program) == Real().b);
  EXPECT_TRUE(vtgen::ResultText(Real().results) == Real().k);
  EXPECT_TRUE(vtgen::HandbookText(Real().handbook) == Real().fan);
}

// The kind is told from the bytes alone; no file name is passed in.
TEST_F(RealFilesTest, SniffsTheKinds) {
  EXPECT_EQ(SniffKind(Real().b), FileKind::Program);
  EXPECT_EQ(SniffKind(Real().k), FileKind::Results);
  EXPECT_EQ(SniffKind(Real().fan), FileKind::Handbook);
}

}  // namespace
