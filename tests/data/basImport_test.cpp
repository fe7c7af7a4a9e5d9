#include "data/basImport.h"

#include <gtest/gtest.h>

#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "support/importhost.h"
#include "support/vendordata.h"

using namespace Qt::StringLiterals;

namespace {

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
  basImport::GetKiFromDate(vt::ToSerial(2024, 6, 30) + 0.99, year, ki);
  EXPECT_EQ(year * 10 + ki, 20232);
}

TEST(SenshuKiMissingMessage, NamesTheHalfYearInWhichTheTermIsInForce) {
  EXPECT_EQ(basImport::SenshuKiMissingMessage(2024, 1),
            u"'2024年後期用' の選手情報が見つかりません。選手情報ファイルを\r\n"
            u"先にインポートしてから、レース情報ファイルをインポートしてください。"_s);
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
    EXPECT_EQ(v, vt::Variant(GetParam().value));
  }
}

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
  for (auto& e : entrants) e.着順 = e.着順詳細 = 1;
  entrants[0].モーター評価ポイント = -1;
  entrants[1].モーター評価ポイント = 16384 - 12;
  entrants[2].能力指数 = 255;
  entrants[3].着順詳細 = 21;  // 欠 with 着順 0
  entrants[3].着順 = 0;
  entrants[4].着順 = 17;  // K1
  entrants[5].展示タイム = 672;
  entrants[5].今節平均Ｓタイミング = 14;

  std::array<basCalcData::CalcDataSenshu, 6> calc{};
  calc[0].At(1).Juni = 4;
  basImport::SetCalcDataSenshu(entrants, calc);

  EXPECT_TRUE(calc[0].At(15).Value.isNull()) << "not -16385";
  EXPECT_EQ(calc[1].At(15).Value.value(), -12);
  EXPECT_TRUE(calc[2].At(2).Value.isNull());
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
  host.CancelAtPoll(2);
  EXPECT_NO_THROW(basImport::PollCancel(host));
  try {
    basImport::PollCancel(host);
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrCancel);
    EXPECT_EQ(e.Description(),
              u"ファイルのインポート処理が中止されました。\r\n完了するには再実行してください。"_s);
  }
}

}  // namespace
