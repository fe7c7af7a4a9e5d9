/*
 * Exercises the conversions an import applies on the way to the database: the racer term for a
 * date, missing codes turned into null, entrant figures copied into the calculation data, and
 * record fields assigned to table columns. The conversions are plain calls checked by value. The
 * column tests need a temporary database, because RecordColumns is built from an open recordset
 * and Assign is accepted only during an edit. PollCancel is driven by a host that asks for the
 * cancel at a chosen poll.
 */
#include "data/basImport.h"

#include <gtest/gtest.h>

#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "support/dbtesting.h"
#include "support/importhost.h"
#include "support/vendordata.h"

using namespace Qt::StringLiterals;

namespace {

// A date and the term expected for it. Term 1 of a year starts on July 1 and term 2 runs through
// the first half of the next year, so 2024-01-01 and 2024-06-30 both belong to year 2023, term 2.
struct KiCase {
  int y, m, d;
  int year, ki;
};
void PrintTo(const KiCase& c, std::ostream* os) { *os << c.y << "-" << c.m << "-" << c.d; }

class GetKiFromDateTest : public testing::TestWithParam<KiCase> {};

TEST_P(GetKiFromDateTest, TermInForce) {
  int year = 0, ki = 0;
  basImport::GetKiFromDate(vt::ToSerial(GetParam().y, GetParam().m, GetParam().d), year, ki);
  EXPECT_EQ(year, GetParam().year);
  EXPECT_EQ(ki, GetParam().ki);
}

INSTANTIATE_TEST_SUITE_P(Dates, GetKiFromDateTest,
                         testing::Values(KiCase{2024, 6, 30, 2023, 2}, KiCase{2024, 7, 1, 2024, 1},
                                         KiCase{2024, 1, 1, 2023, 2}, KiCase{2024, 12, 31, 2024, 1}));

TEST(GetKiFromDate, ATimeOfDayOnTheLastDayOfJuneStaysInTheOldTerm) {
  int year = 0, ki = 0;
  // The fraction of a serial is the time of day. Rounding it instead of cutting it off would move
  // this moment to July 1 and so into 2024, term 1.
  basImport::GetKiFromDate(vt::ToSerial(2024, 6, 30) + 0.99, year, ki);
  // Packs both results into one number: 2023 * 10 + 2 = 20232.
  EXPECT_EQ(year * 10 + ki, 20232);
}

TEST(SenshuKiMissingMessage, NamesTheHalfYearInWhichTheTermIsInForce) {
  EXPECT_EQ(basImport::SenshuKiMissingMessage(2024, 1),
            u"'2024年後期用' の選手情報が見つかりません。選手情報ファイルを\r\n"
            u"先にインポートしてから、レース情報ファイルをインポートしてください。"_s);
  // Term 2 of 2023 is in force from January 2024, so the text names the first half of 2024 and not
  // the year passed in.
  EXPECT_TRUE(basImport::SenshuKiMissingMessage(2023, 2).startsWith(u"'2024年前期用' の選手情報"_s));
}

struct NullCase {
  qint64 value;
  int kind;
  bool null;
};
void PrintTo(const NullCase& c, std::ostream* os) { *os << c.value << " kind " << c.kind; }

class ToNullVariantTest : public testing::TestWithParam<NullCase> {};

TEST_P(ToNullVariantTest, MissingCodeByKind) {
  const vt::Variant v = basImport::ToNullVariant(GetParam().value, GetParam().kind);
  if (GetParam().null) {
    EXPECT_TRUE(v.isNull());
  } else {
    // A value that is not the missing code of its kind must come through unchanged, including one
    // that is the code of another kind.
    EXPECT_EQ(v, vt::Variant(GetParam().value));
  }
}

// 255 is missing for a Byte only, and -1 for an Integer or a Long only. With kind 7 neither code
// turns into null.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ToNullVariantTest,
    testing::Values(NullCase{255, basImport::kNullByte, true}, NullCase{254, basImport::kNullByte, false},
                    NullCase{-1, basImport::kNullByte, false}, NullCase{-1, basImport::kNullInteger, true},
                    NullCase{255, basImport::kNullInteger, false}, NullCase{-1, basImport::kNullLong, true},
                    NullCase{0, basImport::kNullLong, false}, NullCase{-1, 7, false},
                    NullCase{255, 7, false}));

TEST(ToNullVariant, DateMinusOneIsNullOtherDatesStayDates) {
  EXPECT_TRUE(basImport::ToNullVariant(vtx::Date{-1}, basImport::kNullDate).isNull());
  EXPECT_EQ(basImport::ToNullVariant(vtx::Date{45413}, basImport::kNullDate), vt::Variant::Date(45413));
}

TEST(SetCalcDataSenshu, TakesTheEntrantFiguresAsTheImportStoresThem) {
  std::array<vtx::ShussoRecord, 6> entrants =
      vtgen::VendorData(1).RaceDayFile(vt::ToSerial(2024, 5, 1)).days.at(0).races.at(0).entrants;
  // Gives all six boats an ordinary finish first, so that the two changed below are the only ones
  // that may come out absent.
  for (auto& e : entrants) e.着順 = e.着順詳細 = 1;
  // -1 is the missing code and has to be tested before 16384 is subtracted; the other order would
  // yield -16385.
  entrants[0].モーター評価ポイント = -1;
  // The figure is stored with 16384 added so that it can be negative: 16384 - 12 must come out as
  // -12.
  entrants[1].モーター評価ポイント = 16384 - 12;
  entrants[2].能力指数 = 255;
  entrants[3].着順詳細 = 21;  // 欠 with 着順 0
  entrants[3].着順 = 0;
  entrants[4].着順 = 17;  // K1
  entrants[5].展示タイム = 672;
  entrants[5].今節平均Ｓタイミング = 14;

  std::array<basCalcData::CalcDataSenshu, 6> calc{};
  // A rank set beforehand shows that the call fills values and Ketsujo but leaves Juni alone.
  calc[0].At(1).Juni = 4;
  basImport::SetCalcDataSenshu(entrants, calc);

  EXPECT_TRUE(calc[0].At(15).Value.isNull()) << "not -16385";
  EXPECT_EQ(calc[1].At(15).Value.value(), -12);
  EXPECT_TRUE(calc[2].At(2).Value.isNull());
  // The null in indicator 2 must not spread to the other figures of the same boat.
  EXPECT_EQ(calc[2].At(1).Value.value(), entrants[2].勝率);
  EXPECT_EQ(calc[5].At(23).Value.value(), 672);
  EXPECT_EQ(calc[5].At(20).Value.value(), 14);
  EXPECT_EQ(calc[5].At(14).Value.value(), entrants[5].モーター二連率);
  const std::array<bool, 6> absent = {false, false, false, true, true, false};
  for (int b = 0; b < 6; ++b) EXPECT_EQ(calc[b].Ketsujo, absent[b]) << "boat " << b + 1;
  EXPECT_EQ(calc[0].At(1).Juni.value(), 4) << "ranks untouched";
}

TEST(PollCancel, RaisesTheCancelErrorOnceTheUserAsked) {
  RecordingImportHost host;
  // The first poll has to pass and the second has to raise the error, which is why the first call
  // stands outside the try block.
  host.CancelAtPoll(2);
  EXPECT_NO_THROW(basImport::PollCancel(host));
  try {
    basImport::PollCancel(host);
    // Reached only if the second poll returns normally; without it a missing error would let the
    // test pass.
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrCancel);
    EXPECT_EQ(e.Description(),
              u"ファイルのインポート処理が中止されました。\r\n完了するには再実行してください。"_s);
  }
}

// A record of the kinds of whole-number field the record files have, for
// RecordColumns over columns that take every value and one that does not.
struct Sample {
  quint8 byteOrNull = 0;  // 255 is missing
  qint16 asRead = 0;
  qint16 less16384 = 0;   // -1 is missing
  qint32 longOrNull = 0;  // -1 is missing
  qint16 narrow = 0;      // into a Byte column
  quint8 key = 0;         // not written
  template <class Self, class F>
  static void ForEachField(Self& r, F&& f) {
    using S = vtx::StoredAs;
    // The second number is the sum of the sizes of the fields before it: 1, 2, 2, 4 and 2 bytes
    // give 0, 1, 3, 5, 9 and 11.
    f(vtx::FieldInfo{u"a", 0, S::Null}, r.byteOrNull);
    f(vtx::FieldInfo{u"b", 1, S::AsRead}, r.asRead);
    f(vtx::FieldInfo{u"c", 3, S::Less16384}, r.less16384);
    f(vtx::FieldInfo{u"d", 5, S::Null}, r.longOrNull);
    f(vtx::FieldInfo{u"e", 9, S::AsRead}, r.narrow);
    f(vtx::FieldInfo{u"k", 11, S::Key}, r.key);
  }
};

struct SampleCase {
  Sample record;
  const char* row;  // as stored; null when the assignment fails
  qint32 error;
};
void PrintTo(const SampleCase& c, std::ostream* os) { *os << (c.row ? c.row : "error"); }

class RecordColumnsTest : public testing::TestWithParam<SampleCase> {
 protected:
  void SetUp() override {
    vt::TableDef t;
    // Column e is a Byte although its field is a qint16, so it is the one column here that can
    // refuse a value.
    t.name = u"Ｔ見本"_s;
    t.fields = {{u"a"_s, vt::DbType::Integer}, {u"b"_s, vt::DbType::Integer}, {u"c"_s, vt::DbType::Long},
                {u"d"_s, vt::DbType::Long},    {u"e"_s, vt::DbType::Byte},    {u"k"_s, vt::DbType::Long}};
    db_.Db().CreateTable(t);
  }
  testing_db::TempDatabase db_;
};

// Each field is stored as StoredNumber converts it, whether its column takes
// every value of the field (a, b, d) or has to be checked (c, e).
TEST_P(RecordColumnsTest, StoresEachFieldAsItsConversionSays) {
  vt::Recordset rs = db_.Db().OpenRecordset(u"Ｔ見本"_s);
  // ForEachField is a template and cannot be passed by name alone, so a generic lambda wraps it.
  const basImport::RecordColumns<Sample> columns(rs, [](auto& r, auto&& f) { Sample::ForEachField(r, f); });
  rs.AddNew();
  // Assign and Update run under one ErrorOf, so an error counts whichever of the two raises it.
  const qint32 error = testing_db::ErrorOf([&] {
    columns.Assign(rs, GetParam().record);
    rs.Update();
  });
  EXPECT_EQ(error, GetParam().error);
  const QString rows = testing_db::Query(db_.Db(), u"SELECT a, b, c, d, e, k FROM Ｔ見本"_s);
  // After an error the table must still be empty: the record begun by AddNew leaves no row behind.
  EXPECT_EQ(rows, GetParam().row ? QString::fromUtf8(GetParam().row) : QString());
}

// In c, 16384 is stored as 0 and 0 as -16384, while -1 is null. In e, -1 is read as it is and not
// as a missing code, so it overflows the Byte column just as 300 does.
INSTANTIATE_TEST_SUITE_P(
    Fields, RecordColumnsTest,
    testing::Values(SampleCase{{255, -1, -1, -1, 7, 9}, "null|-1|null|null|7|null", 0},
                    SampleCase{{0, 32767, 16384, 2147483647, 255, 9}, "0|32767|0|2147483647|255|null", 0},
                    SampleCase{{254, -32768, 0, 0, 0, 9}, "254|-32768|-16384|0|0|null", 0},
                    SampleCase{{1, 2, 16385, -2, 300, 9}, nullptr, vt::ErrDbNumericOverflow},
                    SampleCase{{1, 2, 16385, -2, -1, 9}, nullptr, vt::ErrDbNumericOverflow}));

// Outside an edit the record is refused as any field would be.
TEST(RecordColumns, AssigningWithoutAnEditIsRefused) {
  testing_db::TempDatabase db;
  vt::TableDef t;
  t.name = u"Ｔ見本"_s;
  t.fields = {{u"a"_s, vt::DbType::Integer},
              {u"b"_s, vt::DbType::Integer},
              {u"c"_s, vt::DbType::Long},
              {u"d"_s, vt::DbType::Long},
              {u"e"_s, vt::DbType::Byte}};
  db.Db().CreateTable(t);
  vt::Recordset rs = db.Db().OpenRecordset(u"Ｔ見本"_s);
  // The table has no column k. Building the columns must still succeed, since this happens outside
  // ErrorOf and an error here would fail the test.
  const basImport::RecordColumns<Sample> columns(rs, [](auto& r, auto&& f) { Sample::ForEachField(r, f); });
  EXPECT_EQ(testing_db::ErrorOf([&] { columns.Assign(rs, Sample{}); }), vt::ErrDbUpdateWithoutEdit);
}

}  // namespace
