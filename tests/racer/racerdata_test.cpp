// The racer data window's data: profile texts, the term list and grades, the
// initial period, a term's row, the writes of mark and memo, the photo.
#include "racer/racerdata.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <ostream>
#include <string_view>

#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/dbtypes.h"
#include "platform/inputlimits.h"
#include "platform/vbformat.h"
#include "photofiles.h"
#include "racerfixture.h"
#include "support/dbtesting.h"
#include "support/memorywatch.h"
#include "support/raised.h"

namespace {

using namespace Qt::StringLiterals;
using racertest::RacerDbTest;
using testing_db::Query;

// Adds nothing to the database fixture; the parameterised fixtures below derive from it to share
// the same tables.
class RacerDataTest : public RacerDbTest {};

TEST_F(RacerDataTest, ProfileOfARacerWithoutBranchShowsTheAddressInItsPlace) {
  AddRacers();
  const racerdata::RacerProfile p = racerdata::ReadProfile(basData::RaceDatabase, 4321);
  EXPECT_EQ(racerdata::FormatCaption(p), u"選手情報 : 4321 山田 太郎"_s);
  // The day is passed in, not taken from the clock, so the age can be worked out: born 1989-06-16,
  // the racer is still 34 on 2024-06-15 and turns 35 the day after.
  const racerdata::ProfileCells c = racerdata::FormatProfile(p, Today());
  // A row holds two pairs of label and value. The first label itself changes: 住所 for a racer
  // without a branch, 支部 for one with it, as 4322 shows below.
  EXPECT_EQ(c[0], (std::array<QString, 4>{u"住所"_s, u"東京"_s, u"養成期"_s, u"100期"_s}));
  EXPECT_EQ(c[1], (std::array<QString, 4>{u"出身地"_s, u" "_s, u"身長"_s, u"165cm"_s}));
  // The birthday is tomorrow.
  EXPECT_EQ(c[2], (std::array<QString, 4>{u"年齢"_s, u"34才"_s, u"体重"_s, u"52kg"_s}));
  EXPECT_EQ(c[3], (std::array<QString, 4>{u"生年月日"_s, u"1989年06月16日"_s, u"血液型"_s, u"A型"_s}));
  EXPECT_EQ(racerdata::FormatLastRegistration(p.intKoshinYear, p.intKoshinKi), u"2024年前期"_s);

  const racerdata::ProfileCells other =
      racerdata::FormatProfile(racerdata::ReadProfile(basData::RaceDatabase, 4322), Today());
  EXPECT_EQ(other[0][0], u"支部"_s);
  EXPECT_EQ(other[0][1], u"大阪"_s);
  EXPECT_EQ(other[1][1], u"大阪"_s);
  // Null birth date, height, weight, blood type and training class.
  EXPECT_EQ(other[2][1], QString());
  EXPECT_EQ(other[3][1], QString());
  EXPECT_EQ(other[0][3], QString());
  EXPECT_EQ(other[3][3], QString());
}

TEST_F(RacerDataTest, AMissingRacerRaisesNoCurrentRecord) {
  // Raised gives the error's number and text; the number is enough here. An absent racer is an
  // error and not an empty profile.
  EXPECT_EQ(testsupport::Raised([] { racerdata::ReadProfile(basData::RaceDatabase, 9999); }).first,
            vt::ErrDbNoCurrentRecord);
}

struct RegistrationCase {
  vt::Nullable<int> year, ki;
  const char* expected;
};
// A null prints as -1, so that a failing case can be told from its name: -1/1 is a missing year.
void PrintTo(const RegistrationCase& c, std::ostream* os) {
  *os << (c.year.hasValue() ? c.year.value() : -1) << "/" << (c.ki.hasValue() ? c.ki.value() : -1);
}
class LastRegistrationTest : public testing::TestWithParam<RegistrationCase> {};
// Registration in term 1 counts for the second half of the same year, in term 2 for the first half
// of the next: 2023/2 gives 2024年前期. Another term number, or a null in either part, gives an empty
// text.
TEST_P(LastRegistrationTest, NamesTheTermAfterTheRegistration) {
  EXPECT_EQ(racerdata::FormatLastRegistration(GetParam().year, GetParam().ki),
            QString::fromUtf8(GetParam().expected));
}
INSTANTIATE_TEST_SUITE_P(Cases, LastRegistrationTest,
                         testing::Values(RegistrationCase{2023, 1, "2023年後期"},
                                         RegistrationCase{2023, 2, "2024年前期"},
                                         RegistrationCase{2023, 3, ""}, RegistrationCase{2023, 0, ""},
                                         RegistrationCase{2023, vt::null, ""},
                                         RegistrationCase{vt::null, 1, ""}));

TEST_F(RacerDataTest, TermsBeforeTheTrainingClassFillTheGradesButAreNotListed) {
  AddRacers();
  // Newest first whatever the order of writing; 2006後期 has no row.
  const racerdata::KikanList k = racerdata::ListShukeiKikan(basData::RaceDatabase, 4321, 100);
  ASSERT_EQ(k.items.size(), 2u);
  EXPECT_EQ(k.items[0].strText, u"2008年前期"_s);
  EXPECT_EQ(k.items[0].intKiCode, 20081);
  EXPECT_EQ(k.items[1].strText, u"2007年後期"_s);
  EXPECT_EQ(k.items[1].intKiCode, 20072);
  EXPECT_EQ(k.grades[0].intKyu, 1);
  EXPECT_EQ(k.grades[0].sngNouryoku.value(), 70);
  EXPECT_EQ(k.grades[1].intKyu, 2);
  EXPECT_EQ(k.grades[2].intKyu, 3);
  EXPECT_EQ(k.grades[2].sngNouryoku.value(), 55);
  // A term without a row keeps its place among the four grades, as class 0 with a null ability, so
  // that the others do not move up.
  EXPECT_EQ(k.grades[3].intKyu, 0);
  EXPECT_TRUE(k.grades[3].sngNouryoku.isNull());

  // Without a training class every term lists.
  EXPECT_EQ(racerdata::ListShukeiKikan(basData::RaceDatabase, 4321, vt::null).items.size(), 3u);
  // A racer without term rows gives an empty list and no error.
  EXPECT_TRUE(racerdata::ListShukeiKikan(basData::RaceDatabase, 4322, vt::null).items.empty());
}

TEST(RacerTerms, TermsCountBackAcrossTheYearAndHaveTheirResultWindows) {
  // A code is the year times ten plus the half, 1 or 2. Stepping back from a first half therefore
  // cannot be a plain minus one: 20241 goes to 20232, not to 20240.
  EXPECT_EQ(racerdata::PreviousKiCode(20242), 20241);
  EXPECT_EQ(racerdata::PreviousKiCode(20241), 20232);
  // The first half's results begin in November of the year before, and the second half's run from
  // May to October. The windows join without a gap: 20051 ends on 2005/04/30 and 20052 starts the
  // next day.
  EXPECT_EQ(vt::FormatDate(racerdata::KiStartDate(20051), u"yyyy/mm/dd"_s), u"2004/11/01"_s);
  EXPECT_EQ(vt::FormatDate(racerdata::KiEndDate(20051), u"yyyy/mm/dd"_s), u"2005/04/30"_s);
  EXPECT_EQ(vt::FormatDate(racerdata::KiStartDate(20052), u"yyyy/mm/dd"_s), u"2005/05/01"_s);
  EXPECT_EQ(vt::FormatDate(racerdata::KiEndDate(20052), u"yyyy/mm/dd"_s), u"2005/10/31"_s);
}

// --- Initial period ----------------------------------------------------------------

struct InitialCase {
  const char* name;
  // With both days the caller names a period; with this one alone it names the term whose results
  // begin around that day.
  const char* from;  // "" absent
  const char* to;
  // Whether the caller's period is used (1) or ignored (2), and the user's choice of what to show
  // when no period is taken over.
  int link, normal;
  std::vector<int> terms;
  // Row in the period list: 0 is the free period, 1 the newest term, and -1 no row at all.
  int select;
  const char* pickerFrom;  // "" pickers untouched
  const char* pickerTo;
  // Whether the results are to be added up at once. It is expected just for a free period with a
  // real range, not when a term is selected.
  bool shukei;
};
void PrintTo(const InitialCase& c, std::ostream* os) { *os << c.name; }

class InitialKikanTest : public testing::TestWithParam<InitialCase> {};

TEST_P(InitialKikanTest, ChoosesTheListItemAndThePeriod) {
  const InitialCase& c = GetParam();
  auto date = [](const char* text) {
    // An empty text does not parse as a date and so becomes null, the absent day.
    double d = 0;
    return vt::ParseDate(QString::fromUtf8(text), &d) ? vt::Nullable<double>(d) : vt::Nullable<double>();
  };
  // The 6 is the span of the latest months. Today is fixed at 2024-06-15, so the expected days do
  // not move with the clock.
  const racerdata::InitialKikan k = racerdata::SetInitialKikan(
      date(c.from), date(c.to), c.terms, {c.link, c.normal, 6}, vt::ToSerial(2024, 6, 15));
  EXPECT_EQ(k.intSelect, c.select);
  // The first character decides: an empty text means that the pickers must be left as they are,
  // and their days are then not compared.
  EXPECT_EQ(k.blnSetDates, *c.pickerFrom != 0);
  if (k.blnSetDates) {
    EXPECT_EQ(vt::FormatDate(k.datFrom, u"yyyy/mm/dd"_s), QString::fromUtf8(c.pickerFrom));
    EXPECT_EQ(vt::FormatDate(k.datTo, u"yyyy/mm/dd"_s), QString::fromUtf8(c.pickerTo));
  }
  EXPECT_EQ(k.blnShukei, c.shukei);
}

// Newest first, as the window lists them. A term's row is its index plus one, since row 0 is the
// free period: 20232 is row 2.
const std::vector<int> kTerms = {20241, 20232, 20231};

// Some cases traced: 2023/5/1 opens the results of 20232, row 2, while 2023/11/1 already belongs
// to 20241, row 1. A term that is not listed selects nothing and does not fall back to the newest.
// Six months back from 2024-06-15 start on 2023/12/16. Without any term the pickers both get today
// and nothing is run.
INSTANTIATE_TEST_SUITE_P(
    Cases, InitialKikanTest,
    testing::Values(InitialCase{"caller's period", "2024/1/5", "2024/2/5", 1, 1, kTerms, 0, "2024/01/05",
                                "2024/02/05", true},
                    InitialCase{"caller's period ignored", "2024/1/5", "2024/2/5", 2, 1, kTerms, 1, "", "",
                                false},
                    InitialCase{"caller's term", "2023/5/1", "", 1, 2, kTerms, 2, "", "", false},
                    InitialCase{"caller's November is the next year's term", "2023/11/1", "", 1, 2, kTerms, 1,
                                "", "", false},
                    InitialCase{"caller's term not listed", "2005/1/1", "", 1, 2, kTerms, -1, "", "", false},
                    InitialCase{"newest term", "", "", 1, 1, kTerms, 1, "", "", false},
                    InitialCase{"no term", "", "", 1, 1, {}, 0, "2024/06/15", "2024/06/15", false},
                    InitialCase{"latest months", "", "", 1, 2, kTerms, 0, "2023/12/16", "2024/06/15", true},
                    InitialCase{"this term", "", "", 1, 3, kTerms, 0, "2024/05/01", "2024/06/15", true},
                    InitialCase{"unknown option", "", "", 1, 4, kTerms, -1, "", "", false}));

// --- One term ----------------------------------------------------------------------

TEST_F(RacerDataTest, ATermRowIsReadWithItsNullFigures) {
  AddRacers();
  AddTerm(4322, 20051,
          {{u"出走回数"_s, 20},
           {u"一着回数"_s, 5},
           {u"勝率"_s, 645},
           {u"一コース進入回数"_s, 4},
           {u"三コース勝率"_s, 710},
           {u"決まり手不明回数"_s, 2}});
  // Columns count from one and arrays from zero: 三コース is course[2], and the unknown winning moves
  // are the last of eight, intKimarite[7]. Rates are whole hundredths, so 645 stands for 6.45.
  const racerdata::KibetsuSeiseki k = racerdata::ReadKibetsuSeiseki(basData::RaceDatabase, 4322, 20051);
  EXPECT_EQ(k.intShusso, 20);
  EXPECT_EQ(k.intChaku[0], 5);
  EXPECT_EQ(k.intShoritu.value(), 645);
  // A rate that was not written reads as null and not as 0, which would pass for a real result.
  EXPECT_TRUE(k.intJikoten.isNull());
  EXPECT_EQ(k.intKimarite[7], 2);
  EXPECT_EQ(k.course[0].intShinnyu, 4);
  EXPECT_EQ(k.course[2].intShoritu.value(), 710);
  EXPECT_TRUE(k.course[2].intSTiming.isNull());
}

TEST_F(RacerDataTest, ATermRowThatIsGoneNamesTheTerm) {
  AddRacers();
  // Unlike a missing racer, a missing term raises the general failure with a text of its own, in
  // which the code 20051 is spelled out as 2005年前期.
  const auto [number, text] =
      testsupport::Raised([] { racerdata::ReadKibetsuSeiseki(basData::RaceDatabase, 4321, 20051); });
  EXPECT_EQ(number, vt::ErrFailure);
  EXPECT_EQ(text, u"2005年前期 の期別成績が見つかりません。"_s);
}

TEST_F(RacerDataTest, ANullCountOfATermRowIsAnError) {
  AddRacers();
  // The count of fifth places is not among those that may be missing. A null there must stop the
  // read, or it would pass for a zero.
  AddTerm(4322, 20051, {{u"五着回数"_s, vt::Variant(vt::null)}});
  EXPECT_EQ(
      testsupport::Raised([] { racerdata::ReadKibetsuSeiseki(basData::RaceDatabase, 4322, 20051); }).first,
      vt::ErrInvalidUseOfNull);
}

// The counts a term row may come without: each one missing reads as null,
// and the others keep their values.
struct MayLackCase {
  // Also the case's name in a failure, and the key by which the test finds the one column that it
  // emptied.
  const char* column;
  // Reads the figure that belongs to the column. A plain function pointer will do, since the
  // lambdas below capture nothing.
  vt::Nullable<int> (*get)(const racerdata::KibetsuSeiseki&);
};
void PrintTo(const MayLackCase& c, std::ostream* os) { *os << c.column; }

// The winning moves stand in the order of intKimarite, 0 to 7. A column read into its neighbour's
// place shows up, because exactly one of them is null in each case.
const std::vector<MayLackCase> kMayLack = {
    {"記念優勝回数", [](const racerdata::KibetsuSeiseki& k) -> vt::Nullable<int> { return k.intKinenYusho; }},
    {"記念優出回数",
     [](const racerdata::KibetsuSeiseki& k) -> vt::Nullable<int> { return k.intKinenYushutu; }},
    {"逃げ回数", [](const racerdata::KibetsuSeiseki& k) -> vt::Nullable<int> { return k.intKimarite[0]; }},
    {"捲り回数", [](const racerdata::KibetsuSeiseki& k) -> vt::Nullable<int> { return k.intKimarite[1]; }},
    {"捲り差し回数",
     [](const racerdata::KibetsuSeiseki& k) -> vt::Nullable<int> { return k.intKimarite[2]; }},
    {"差し回数", [](const racerdata::KibetsuSeiseki& k) -> vt::Nullable<int> { return k.intKimarite[3]; }},
    {"抜き回数", [](const racerdata::KibetsuSeiseki& k) -> vt::Nullable<int> { return k.intKimarite[4]; }},
    {"恵まれ回数", [](const racerdata::KibetsuSeiseki& k) -> vt::Nullable<int> { return k.intKimarite[5]; }},
    {"つけまい回数",
     [](const racerdata::KibetsuSeiseki& k) -> vt::Nullable<int> { return k.intKimarite[6]; }},
    {"決まり手不明回数",
     [](const racerdata::KibetsuSeiseki& k) -> vt::Nullable<int> { return k.intKimarite[7]; }},
};

class TermMayLackTest : public RacerDataTest, public testing::WithParamInterface<MayLackCase> {};

TEST_P(TermMayLackTest, AMissingCountReadsAsNullAndTheOthersKeepTheirValues) {
  AddRacers();
  racertest::Fields f = {{u"出走回数"_s, 20}, {u"優勝回数"_s, 2}};
  for (const MayLackCase& c : kMayLack) f.push_back({QString::fromUtf8(c.column), 1});
  // The chosen column is now in the list twice, first with 1 and then with null. The test relies
  // on the later value being the one stored.
  f.push_back({QString::fromUtf8(GetParam().column), vt::Variant(vt::null)});
  AddTerm(4322, 20051, f);
  const racerdata::KibetsuSeiseki k = racerdata::ReadKibetsuSeiseki(basData::RaceDatabase, 4322, 20051);
  EXPECT_EQ(k.intShusso, 20);
  EXPECT_EQ(k.intYusho, 2);
  for (const MayLackCase& c : kMayLack) {
    const vt::Nullable<int> v = c.get(k);
    // Compared through string_view, so by the characters and not by the address of the literals.
    if (std::string_view(c.column) == GetParam().column) {
      EXPECT_TRUE(v.isNull()) << c.column;
    } else {
      EXPECT_TRUE(v.hasValue()) << c.column;
      // The -1 lets a wrongly null figure fail this comparison, where value() could not be used.
      EXPECT_EQ(v.valueOr(-1), 1) << c.column;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Columns, TermMayLackTest, testing::ValuesIn(kMayLack));

// --- Mark and memo -----------------------------------------------------------------

TEST_F(RacerDataTest, AMarkIsDatedTodayAndNoMarkHasNoDate) {
  AddRacers();
  // Now carries a time of day, but the date stored and returned is the whole day: the result
  // equals Today. The return value lets the caller show the date without reading the row again.
  const vt::Nullable<double> d = racerdata::WriteMark(basData::RaceDatabase, 4321, 5, vt::Now());
  EXPECT_EQ(d.value(), Today());
  EXPECT_EQ(
      Query(basData::RaceDatabase, u"SELECT マーク, マーク設定日 FROM Ｔ選手情報 WHERE 登録番号 = 4321"_s),
      u"5|"_s + QString::number(Today()));
  // Taking the mark away clears its date in the same write; a date never stands beside mark 0.
  EXPECT_TRUE(racerdata::WriteMark(basData::RaceDatabase, 4321, 0, vt::Now()).isNull());
  EXPECT_EQ(
      Query(basData::RaceDatabase, u"SELECT マーク, マーク設定日 FROM Ｔ選手情報 WHERE 登録番号 = 4321"_s),
      u"0|null"_s);
}

TEST_F(RacerDataTest, AMemoIsStoredTrimmedAndABlankOneWithoutDate) {
  AddRacers();
  // Both the ordinary and the full-width space are trimmed, at both ends.
  racerdata::WriteMemo(basData::RaceDatabase, 4321, u" 　出足良し　 "_s, Today());
  EXPECT_EQ(Query(basData::RaceDatabase, u"SELECT メモ, メモ設定日 FROM Ｔ選手情報 WHERE 登録番号 = 4321"_s),
            u"出足良し|"_s + QString::number(Today()));
  // Nothing but spaces counts as no memo: the text is stored empty, not null, and the date becomes
  // null.
  EXPECT_TRUE(racerdata::WriteMemo(basData::RaceDatabase, 4321, u"　  "_s, Today()).isNull());
  EXPECT_EQ(Query(basData::RaceDatabase, u"SELECT メモ, メモ設定日 FROM Ｔ選手情報 WHERE 登録番号 = 4321"_s),
            u"|null"_s);
}

TEST_F(RacerDataTest, AFailedWriteLeavesTheRowAsItWas) {
  AddRacers();
  racerdata::WriteMemo(basData::RaceDatabase, 4321, u"前"_s, Today());
  // Longer than the field: refused, and nothing of the edit stays.
  EXPECT_EQ(testsupport::Raised([] {
              // The day differs from the one stored before, so a write that kept the new date but
              // refused the text would be noticed below.
              racerdata::WriteMemo(basData::RaceDatabase, 4321, QString(51, u'x'), vt::ToSerial(2024, 7, 1));
            }).first,
            vt::ErrDbFieldTooSmall);
  EXPECT_EQ(Query(basData::RaceDatabase, u"SELECT メモ, メモ設定日 FROM Ｔ選手情報 WHERE 登録番号 = 4321"_s),
            u"前|"_s + QString::number(Today()));
  // The transaction is closed: the next write goes through.
  racerdata::WriteMark(basData::RaceDatabase, 4321, 2, Today());
  EXPECT_EQ(Query(basData::RaceDatabase, u"SELECT マーク FROM Ｔ選手情報 WHERE 登録番号 = 4321"_s), u"2"_s);
  // A racer that is not there.
  EXPECT_EQ(testsupport::Raised([] { racerdata::WriteMark(basData::RaceDatabase, 9999, 2, 0); }).first,
            vt::ErrDbNoCurrentRecord);
}

// --- Photo and page ----------------------------------------------------------------

TEST_F(RacerDataTest, ThePhotoIsScaledToTheBoxWidthAndCutAtTheBottom) {
  const QString file = racerdata::PhotoFile(Folder(), 123);
  // The number is padded to four digits in the file name, 123 becoming 0123.
  EXPECT_TRUE(file.endsWith(u"data/0123.jpg"_s));
  QImage tall(100, 300, QImage::Format_RGB32);
  tall.fill(Qt::red);
  for (int y = 150; y < 300; ++y) {
    for (int x = 0; x < 100; ++x) tall.setPixel(x, y, qRgb(0, 0, 255));
  }
  ASSERT_TRUE(tall.save(file, "JPG"));
  const QImage shown = racerdata::LoadPhoto(file, QSize(50, 100));
  ASSERT_EQ(shown.size(), QSize(50, 100));
  // Half the width: the top 150 rows (75 shown) red, then blue cut at 100.
  EXPECT_GT(qRed(shown.pixel(25, 10)), 200);
  // JPEG does not keep colours exactly, so a strong blue is asked for and not 255. Row 95 shown
  // comes from about row 190 of the file, well inside the blue half.
  EXPECT_GT(qBlue(shown.pixel(25, 95)), 200);

  // A short one leaves the rest of the box empty.
  QImage wide(200, 100, QImage::Format_RGB32);
  wide.fill(Qt::green);
  ASSERT_TRUE(wide.save(file, "JPG"));
  // Scaled to the box's width the picture is 50 x 25, so row 10 is green and row 60 lies below it,
  // where the image must be transparent.
  const QImage shortShown = racerdata::LoadPhoto(file, QSize(50, 100));
  EXPECT_GT(qGreen(shortShown.pixel(25, 10)), 200);
  EXPECT_EQ(qAlpha(shortShown.pixel(25, 60)), 0);
}

TEST_F(RacerDataTest, AMissingOrUnreadablePhotoIsNoPicture) {
  const QString file = racerdata::PhotoFile(Folder(), 4321);
  // No file at all is an ordinary case: a null image and no error.
  EXPECT_TRUE(racerdata::LoadPhoto(file, QSize(50, 100)).isNull());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture");
  f.close();
  EXPECT_TRUE(racerdata::LoadPhoto(file, QSize(50, 100)).isNull());
}

TEST_F(RacerDataTest, APhotoThatWouldTakeTooMuchMemoryIsNotRead) {
  // A PNG of 20000 x 20000 pixels (1.6 GB decoded) is a few hundred bytes.
  QImage huge(20000, 20000, QImage::Format_Mono);
  // One bit a pixel keeps the test's own image at 50 MB; it is the decoded size at four bytes a
  // pixel that would be 1.6 GB.
  huge.fill(0);
  const QString file = racerdata::PhotoFile(Folder(), 4321);
  ASSERT_TRUE(huge.save(file, "PNG"));
  EXPECT_TRUE(racerdata::LoadPhoto(file, QSize(50, 100)).isNull());
}

// Pictures of a few hundred bytes whose size tells they are no photograph:
// not read, as an unreadable file is not.
class PhotoSizeTest : public RacerDataTest, public testing::WithParamInterface<QSize> {};

TEST_P(PhotoSizeTest, APictureBeyondAPhotographsSidesIsNotRead) {
  QImage picture(GetParam(), QImage::Format_Mono);
  picture.fill(0);
  const QString file = racerdata::PhotoFile(Folder(), 4321);
  ASSERT_TRUE(picture.save(file, "PNG"));
  // Makes sure that the file itself is small, so that it is the picture's sides that get it
  // refused and not its length in bytes.
  ASSERT_LT(QFileInfo(file).size(), 64 * 1024);
  EXPECT_TRUE(racerdata::LoadPhoto(file, QSize(50, 100)).isNull());
}

// The last size is one pixel over the limit, and the next test reads a picture of exactly the
// limit. Together they fix the bound from both sides.
INSTANTIATE_TEST_SUITE_P(Pictures, PhotoSizeTest,
                         testing::Values(QSize(1, 100000), QSize(100000, 1), QSize(racerdata::kPhotoMaxSide + 1, 10)));

// A narrow, tall picture within the bounds: only the rows the box shows are
// scaled, not the whole picture (which would take some hundred megabytes).
TEST_F(RacerDataTest, ANarrowTallPhotoIsCutBeforeItIsScaled) {
  QImage picture(2, racerdata::kPhotoMaxSide, QImage::Format_RGB32);
  picture.fill(Qt::red);
  const QString file = racerdata::PhotoFile(Folder(), 4321);
  // A PNG under the .jpg name is accepted: the contents decide, not the ending.
  ASSERT_TRUE(picture.save(file, "PNG"));
  // Measured while the source picture is still held, so that its memory counts in the baseline.
  // The peak is reset after the file is written; otherwise the encoder's use would be charged to
  // LoadPhoto.
  const qint64 before = testsupport::ResidentMemory();
  testsupport::ResetPeakMemory();
  // Two pixels grow to 200, a factor of 100, so the 300 rows of the box need just the top 3 rows
  // of the file.
  const QImage shown = racerdata::LoadPhoto(file, QSize(200, 300));
  EXPECT_LT(testsupport::PeakMemory() - before, 50 * vt::limits::kMiB);
  ASSERT_EQ(shown.size(), QSize(200, 300));
  EXPECT_GT(qRed(shown.pixel(100, 0)), 200);
  EXPECT_GT(qRed(shown.pixel(100, 299)), 200);
}

// Whole photographs are shown; a picture that cannot be read whole is no
// picture at all: not the rows its decoder wrote, nor whatever memory held
// before (here a red picture read just before it).
class PhotoFileTest : public RacerDataTest, public testing::WithParamInterface<racertest::PhotoFileCase> {};

// Runs once for each of the cases in photofiles.cpp, all stored under the same file name.
TEST_P(PhotoFileTest, IsShownOnlyWhenItIsReadWhole) {
  const QString file = racerdata::PhotoFile(Folder(), 123);
  QImage red(120, 160, QImage::Format_RGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(file, "JPG"));
  // The read matters as much as its result: it leaves red pixels in freed memory, which a careless
  // decoder could hand out as the missing part of the next picture.
  ASSERT_FALSE(racerdata::LoadPhoto(file, QSize(120, 160)).isNull());

  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(GetParam().bytes()), GetParam().bytes().size());
  f.close();
  // The box has the picture's own size, so nothing is scaled and a pixel keeps its place.
  const QImage shown = racerdata::LoadPhoto(file, QSize(120, 160));
  if (!GetParam().shown) {
    // A partly decoded picture would have a size and fail here; it has to be a null image.
    EXPECT_TRUE(shown.isNull());
    return;
  }
  ASSERT_EQ(shown.size(), QSize(120, 160));
  // The picture's own colours (red 2x, green y, blue 255 - x), not the red one.
  const QRgb middle = shown.pixel(60, 80);
  // Compression shifts the colours a little, hence the margin of 24. Pure red (255, 0, 0) is far
  // outside it in all three parts.
  EXPECT_NEAR(qRed(middle), 120, 24);
  EXPECT_NEAR(qGreen(middle), 80, 24);
  EXPECT_NEAR(qBlue(middle), 195, 24);
}

INSTANTIATE_TEST_SUITE_P(Files, PhotoFileTest, testing::ValuesIn(racertest::PhotoFileCases()));

TEST_F(RacerDataTest, TheProfilePageIsOnTheOfficialSite) {
  EXPECT_EQ(racerdata::ProfilePageUrl(4321),
            u"https://www.boatrace.jp/owpc/pc/data/racersearch/profile?toban=4321"_s);
  // The number goes into the address as it is, without the leading zeros that the photo's file
  // name gets.
  EXPECT_EQ(racerdata::ProfilePageUrl(12),
            u"https://www.boatrace.jp/owpc/pc/data/racersearch/profile?toban=12"_s);
}

}  // namespace
