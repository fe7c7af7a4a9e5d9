// The association's own files of 2026-08-06 (program and results, ten
// venues) and its handbook fan1904, imported as a user imports them: the
// counts of the day and values checked by hand against the texts. The
// files allow private use only and are not part of the project: the tests
// read them from the shared folder beside the checkout and are skipped,
// saying so, when it is not there.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "pubdata/publicimport.h"
#include "support/importfixture.h"
#include "support/publicimportfixture.h"
#include "support/testpaths.h"

namespace {

using namespace Qt::StringLiterals;

QString Shared(const QString& name) {
  return QDir::cleanPath(testsupport::TestSourcePath(u"../../shared/public-data/"_s + name));
}

class RealDayTest : public ImportTest {
 protected:
  void SetUp() override {
    for (const QString& name : {u"b260806.lzh"_s, u"k260806.lzh"_s, u"fan1904.lzh"_s}) {
      if (!QFile::exists(Shared(name))) {
        GTEST_SKIP() << "the association's files are not beside the checkout ("
                     << Shared(name).toStdString() << "): they are not part of the project";
      }
    }
    vtgen::SilentPublicProgress progress;
    pubdata::PublicImporter importer(db(), progress);
    importer.Import({Shared(u"k260806.lzh"_s), Shared(u"fan1904.lzh"_s), Shared(u"b260806.lzh"_s)});
    summary_ = importer.Summary();
  }

  static constexpr qint32 kDay = 46240;  // 2026-08-06
  static qint32 Race(int jyo, int r) { return kDay * 10000 + jyo * 100 + r; }
  QString Entrants(qint32 race, const QString& columns) {
    return Query(u"SELECT "_s + columns + u" FROM Ｔ出走選手 WHERE レースＩＤ = "_s + QString::number(race) +
                 u" ORDER BY 艇番"_s);
  }

  pubdata::ImportSummary summary_;
};

TEST_F(RealDayTest, TheDayHoldsItsTenVenuesWhole) {
  for (const pubdata::FileOutcome& f : summary_.files) {
    EXPECT_EQ(f.result, pubdata::FileOutcome::Result::Imported) << f.text.toStdString();
  }
  EXPECT_EQ(summary_.days, 1);
  EXPECT_EQ(summary_.races, 120);
  EXPECT_EQ(summary_.entrants, 720);
  EXPECT_EQ(summary_.payouts, 1200);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ開催日"_s), u"10"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔレース WHERE 競走成績 = True"_s), u"120"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ出走選手"_s), u"720"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ払戻金"_s), u"1200"_s);
  EXPECT_EQ(Query(u"SELECT 番組表内容, 競走成績内容 FROM Ｔ登録レース情報"_s), u"2|2"_s);
  // The venues in code order, with their day numbers.
  EXPECT_EQ(Query(u"SELECT 場コード, 日次 FROM Ｔ開催日 ORDER BY 場コード"_s),
            u"2|1;4|4;9|2;10|3;12|3;14|2;17|4;18|1;19|4;24|1"_s);
  // 09津's full title, not the header's cut one.
  EXPECT_EQ(Query(u"SELECT 開催名 FROM Ｔ開催情報 WHERE 場コード = 9"_s), u"開設１１周年記念ＢＴＳ名張モンスターカップ"_s);
}

TEST_F(RealDayTest, ARaceAsTheTextsPrintIt) {
  // 24大村 1R: 予選, 晴, 北東 8 m, waves 7 cm, won by 差し; deadline 15:20.
  EXPECT_EQ(Query(u"SELECT 競走名, 競走種別コード, 距離, 天候コード, 風位コード, 風速, 波高, 進入固定, "
                  u"Format(電話投票締切時刻, 'hh:nn') FROM Ｔレース WHERE レースＩＤ = "_s +
                  QString::number(Race(24, 1))),
            u"予選|3|1800|1|23|8|7|0|15:20"_s);
  // The finish, courses, start timings, exhibition and race times by boat.
  EXPECT_EQ(Entrants(Race(24, 1), u"登録番号, 着順, 進入コース, Ｓタイミング, 展示タイム, レースタイム, モーター番号, "
                                  u"ボート番号, 決まり手コード"_s),
            u"4299|4|1|27|701|1178|15|12|null;5011|1|2|25|700|1148|68|60|4;3964|6|3|32|701|null|30|39|null;"
            u"4705|5|4|22|703|null|76|37|null;3527|2|5|27|704|1159|65|82|null;"
            u"4164|3|6|28|692|1174|29|71|null"_s);
  // The program's figures: class, weight, rates (2-rates per mille).
  EXPECT_EQ(Entrants(Race(24, 1), u"級コード, 前検体重, 勝率, 二連率, 当地勝率, 当地二連率, モーター二連率, "
                                  u"ボート二連率, 住所コード"_s)
                .section(u';', 0, 0),
            u"3|56|423|176|500|304|170|432|42"_s);
  // The payouts of the seven kinds, 3連単 2-5-6 at 17,610 yen, 60th.
  EXPECT_EQ(Query(u"SELECT 勝式コード, 点目, 的中舟券, 払戻金, 人気 FROM Ｔ払戻金 WHERE レースＩＤ = "_s +
                  QString::number(Race(24, 1)) + u" ORDER BY 勝式コード, 点目"_s),
            u"1|1|2|600|null;2|1|2|220|null;2|2|5|210|null;21|1|25|3850|16;22|1|25|1550|7;"
            u"23|1|25|360|6;23|2|26|410|9;23|3|56|500|10;31|1|256|17610|60;32|1|256|2230|11"_s);
}

TEST_F(RealDayTest, FlyingStartsWithdrawalsAndARenewal) {
  // 09津 7R: boats 3 and 6 flew (F0.02, F0.01): 20 accident points each.
  EXPECT_EQ(Query(u"SELECT 艇番, 着順, 着順詳細, Ｓタイミング, 選手着順点, 事故点 FROM Ｔ出走選手 WHERE レースＩＤ = "_s +
                  QString::number(Race(9, 7)) + u" And 着順 = 13 ORDER BY 艇番"_s),
            u"3|13|11|-2|0|20;6|13|11|-1|0|20"_s);
  // 04平和島 12R boat 4 withdrew (K0): no exhibition, course or start.
  EXPECT_EQ(Query(u"SELECT 着順, 着順詳細, 欠場, 展示タイム, 進入コース, Ｓタイミング, 選手着順点 FROM Ｔ出走選手 "
                  u"WHERE レースＩＤ = "_s +
                  QString::number(Race(4, 12)) + u" And 艇番 = 4"_s),
            u"16|21|-1|null|null|null|null"_s);
  // 02戸田 on its first day prints every motor and boat 2-rate 0.00: a
  // renewal from that day, and no 2-rates of the old motors.
  EXPECT_EQ(Query(u"SELECT 場コード, ＭＢコード, 日付 FROM Ｔモーターボート変更日 ORDER BY ＭＢコード"_s),
            u"2|1|46240;2|2|46240"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ出走選手 WHERE レースＩＤ Between "_s + QString::number(Race(2, 1)) +
                  u" And "_s + QString::number(Race(2, 12)) + u" And (モーター二連率 Is Not Null Or ボート二連率 Is Not Null)"_s),
            u"0"_s);
  // A venue past its first day: racers who raced on earlier days joined then.
  EXPECT_NE(Query(u"SELECT Count(*) FROM Ｔ出走選手 WHERE レースＩＤ Between "_s + QString::number(Race(17, 1)) +
                  u" And "_s + QString::number(Race(17, 12)) + u" And 開催参加日 < 4"_s),
            u"0"_s);
}

TEST_F(RealDayTest, ARacerOfTheHandbook) {
  // fan1904 counts 2018-11-01 .. 2019-04-30: the program's term 2019/1.
  EXPECT_EQ(Query(u"SELECT 年, 期, チェックコード FROM Ｔ登録選手情報"_s), u"2019|1|1"_s);
  EXPECT_EQ(Query(u"SELECT 名前, フリガナ, 養成期, 住所コード, 支部コード, Format(生年月日, 'yyyy/mm/dd'), "
                  u"性別コード, 身長, 体重, 血液型コード, 最新級コード, 更新年, 更新期, マーク FROM Ｔ選手情報 "
                  u"WHERE 登録番号 = 2014"_s),
            u"高塚　清一|ﾀｶﾂｶ ｾｲｲﾁ|20|22|22|1947/03/07|1|167|56|4|3|2019|1|0"_s);
  EXPECT_EQ(Query(u"SELECT 級コード, 勝率, 出走回数, 一着回数, 二着回数, 優出回数, 優勝回数, 平均Ｓタイミング, "
                  u"記念優勝回数, 逃げ回数 FROM Ｔ期別成績 WHERE 登録番号 = 2014"_s),
            u"3|479|109|13|11|1|0|17|null|null"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ期別成績"_s), u"1606"_s);
}

}  // namespace
