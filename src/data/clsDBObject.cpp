/*
 * Holds the catalogue of Jet SQL texts for the race database, installs them there as saved
 * queries, and can turn one text into a query over a list of races. UpdateDBVersion walks the
 * catalogue in order and hands each entry to CreateQuery, which compares the stored version tag
 * with the listed one and replaces the query when they differ. Both share a flag that tells
 * whether a transaction is open, so the first replacement begins it and UpdateDBVersion commits or
 * rolls it back. SetQuerySQL works on the catalogue text alone and touches no database.
 */
#include "data/clsDBObject.h"

#include <QRegularExpression>

#include "common/globals_db.h"
#include "platform/jetsql.h"
#include "platform/vberror.h"

namespace {

// CreateQuery both reads and writes the tag under this name. If the name changed, every query in
// an existing database would count as untagged and be rebuilt at the next opening. The database
// object carries a property of the same name, which CheckDatabaseFile reads; the two are separate
// values on separate objects.
const QString kUserVersion = QStringLiteral("UserVersion");

// Each SQL text is one literal of the catalogue, split only for the width
// of the source. The motor and boat queries order by the race's key, which
// the join makes the entrant's: so the engine reads the venue's races of the
// period first instead of every entrant of the period (tag 2.3). Ｑ今節成績
// reads the six racers' races from the meeting's first day on (FirstRaceID):
// without that bound the engine walks each racer's whole history (tag 2.4).
// The entrant rows the prediction reads (Ｑ予想集計用出走表 2.1,
// Ｑ確定前予想集計用出走表 2.2) carry the racer's class and the start
// exhibition's timing for the learned prediction, and his weight at the
// inspection (2.2 and 2.3).
const SavedQuery kQueries[] = {
    {u"Ｑ開催", 2.0f,  // 1
     u"PARAMETERS KaisaiDate DateTime, Jyo Byte; SELECT 日付, Ｔ開催日.場コード, Ｔ開催日.開催ＩＤ, "
     u"日次, 期間, 初日, グレードコード, 女子限定, Ｓ展示ルール, 開催名 FROM Ｔ開催日"
     u" INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ WHERE (日付 = [KaisaiDate])"
     u" And (Ｔ開催日.場コード = [Jyo]);"},
    {u"Ｑ開催＆レース", 2.1f,  // 2
     u"PARAMETERS RaceID Long; SELECT Ｔレース.*, Ｔ開催日.開催ＩＤ, 日次, 初日, グレードコード, 日数, "
     u"期間, 女子限定, Ｓ展示ルール, 開催名 FROM (Ｔレース INNER JOIN Ｔ開催日"
     u" ON (Ｔレース.日付 = Ｔ開催日.日付) And (Ｔレース.場コード = Ｔ開催日.場コード))"
     u" INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ WHERE (レースＩＤ = [RaceID]);"},
    {u"Ｑ出走表", 2.1f,  // 3
     u"PARAMETERS RaceID Long; SELECT 艇番, Ｔ出走選手.登録番号, Ｔ出走選手.住所コード, 前検体重, "
     u"Ｔ出走選手.体重, 体重調整, 級コード, 開催参加日, Ｆ回数, Ｌ回数, 事故点合計, 今期出走回数, "
     u"平均進入コース, 平均展示順位, 勝率, 能力指数, 一着率, 二連率, 三連率, 回収率, 近況出走回数, "
     u"平均Ｓタイミング, 平均Ｓ順位, 近況Ｓ回数, 予想コース勝率, 予想コース出走回数, Ｓ展示コース勝率, "
     u"Ｓ展示コース出走回数, 当地勝率, 当地二連率, 番組表モーター番号, モーター番号, モーター勝率, "
     u"モーター二連率, モーター出走回数, モーター評価ポイント, モーター評価回数, 番組表ボート番号, "
     u"ボート番号, ボート勝率, ボート二連率, ボート出走回数, 今節勝率, 今節二連率, 今節出走回数, "
     u"今節平均Ｓタイミング, 今節平均Ｓ順位, 今節Ｓ回数, 今節平均展示順位, 今節展示回数, Ｓ展示コース, "
     u"Ｓ展示Ｓタイミング, 展示タイム, 展示タイム順位, チルト, 欠場, 着順, 進入指数, 予想進入コース, "
     u"予想進入位置, プロペラ, ピストンリング, ピストン, シリンダ, クランクシャフト, ギアケース, "
     u"キャブレター, 電気一式, キャリアボデー, 名前, 養成期, 生年月日, Ｔ選手情報.性別コード, 身長, "
     u"マーク, メモ FROM Ｔ出走選手 LEFT JOIN Ｔ選手情報 ON Ｔ出走選手.登録番号 = Ｔ選手情報.登録番号"
     u" WHERE レースＩＤ = [RaceID] ORDER BY 艇番;"},
    {u"Ｑ確定前出走表", 2.2f,  // 4
     u"PARAMETERS RaceID Long; SELECT Ｔ出走選手.艇番, Ｔ出走選手.登録番号, Ｔ出走選手.住所コード, "
     u"前検体重, 級コード, 開催参加日, Ｆ回数, Ｌ回数, 事故点合計, 今期出走回数, 平均進入コース, "
     u"平均展示順位, 勝率, 能力指数, 一着率, 二連率, 三連率, 回収率, 近況出走回数, 平均Ｓタイミング, "
     u"平均Ｓ順位, 近況Ｓ回数, 予想コース勝率, 予想コース出走回数, Ｓ展示コース勝率, "
     u"Ｓ展示コース出走回数, 当地勝率, 当地二連率, 番組表モーター番号, モーター番号, モーター勝率, "
     u"モーター二連率, モーター出走回数, モーター評価ポイント, モーター評価回数, 番組表ボート番号, "
     u"ボート番号, ボート勝率, ボート二連率, ボート出走回数, 今節勝率, 今節二連率, 今節出走回数, "
     u"今節平均Ｓタイミング, 今節平均Ｓ順位, 今節Ｓ回数, 今節平均展示順位, 今節展示回数, Ｓ展示コース, "
     u"Ｓ展示Ｓタイミング, 進入指数, 予想進入コース, 予想進入位置, Ｔ入力参照.体重, "
     u"Ｔ入力参照.体重調整, Ｔ入力参照.展示タイム, Ｔ入力参照.展示タイム順位, Ｔ入力参照.チルト, "
     u"Ｔ入力参照.欠場, Ｔ入力参照.着順, Ｔ入力参照.プロペラ, Ｔ入力参照.ピストンリング, "
     u"Ｔ入力参照.ピストン, Ｔ入力参照.シリンダ, Ｔ入力参照.クランクシャフト, Ｔ入力参照.ギアケース, "
     u"Ｔ入力参照.キャブレター, Ｔ入力参照.電気一式, Ｔ入力参照.キャリアボデー, 名前, 養成期, "
     u"生年月日, Ｔ選手情報.性別コード, 身長, マーク, メモ FROM (Ｔ出走選手 INNER JOIN Ｔ入力参照"
     u" ON (Ｔ出走選手.レースＩＤ = Ｔ入力参照.レースＩＤ) And (Ｔ出走選手.艇番 = Ｔ入力参照.艇番))"
     u" LEFT JOIN Ｔ選手情報 ON Ｔ出走選手.登録番号 = Ｔ選手情報.登録番号"
     u" WHERE Ｔ入力参照.レースＩＤ = [RaceID] ORDER BY Ｔ出走選手.艇番;"},
    {u"Ｑ出走表データ集計", 2.0f,  // 5
     u"PARAMETERS SenshuID1 Short, SenshuID2 Short, SenshuID3 Short, SenshuID4 Short, SenshuID5 Short, "
     u"SenshuID6 Short, RaceIDFrom Long, RaceIDTo Long, KaisaiFrom Long, Jyo Byte; SELECT 登録番号, "
     u"艇番, Count(選手着順点) AS 出走回数, Count(IIf(着順 = 1, True, Null)) AS 一着回数, "
     u"Count(IIf(着順 = 2, True, Null)) AS 二着回数, Count(IIf(着順 = 3, True, Null)) AS 三着回数, "
     u"Count(IIf(進入コース = 1, True, Null)) AS 一コース進入回数, Count(IIf(進入コース = 2, True, "
     u"Null)) AS 二コース進入回数, Count(IIf(進入コース = 3, True, Null)) AS 三コース進入回数, "
     u"Count(IIf(進入コース = 4, True, Null)) AS 四コース進入回数, Count(IIf(進入コース = 5, True, "
     u"Null)) AS 五コース進入回数, Count(IIf(進入コース = 6, True, Null)) AS 六コース進入回数"
     u" FROM Ｔ出走選手 WHERE (登録番号 In ([SenshuID1], [SenshuID2], [SenshuID3], [SenshuID4], "
     u"[SenshuID5], [SenshuID6])) And (レースＩＤ Between [RaceIDFrom] And [RaceIDTo])"
     u" And Not ((レースＩＤ >= [KaisaiFrom]) And ((レースＩＤ \\ 100 Mod 100) = [Jyo]))"
     u" GROUP BY 登録番号, 艇番;"},
    {u"Ｑ競走成績", 2.0f,  // 6
     u"PARAMETERS RaceID Long; SELECT 艇番, Ｔ出走選手.登録番号, Ｔ出走選手.住所コード, 級コード, "
     u"開催参加日, Ｆ回数, 事故点合計, 今期出走回数, 平均進入コース, 平均展示順位, 勝率, 能力指数, "
     u"一着率, 二連率, 三連率, 回収率, 近況出走回数, 平均Ｓタイミング, 平均Ｓ順位, 近況Ｓ回数, "
     u"予想コース勝率, 予想コース出走回数, Ｓ展示コース勝率, Ｓ展示コース出走回数, 当地勝率, "
     u"当地二連率, モーター番号, モーター勝率, モーター二連率, モーター出走回数, モーター評価ポイント, "
     u"モーター評価回数, ボート番号, ボート勝率, ボート二連率, ボート出走回数, 今節勝率, 今節二連率, "
     u"今節出走回数, 今節平均Ｓタイミング, 今節平均Ｓ順位, 今節Ｓ回数, 今節平均展示順位, 今節展示回数, "
     u"Ｓ展示コース, 展示タイム, 展示タイム順位, 欠場, 着順, 着順詳細, 進入コース, Ｓタイミング, "
     u"Ｓ順位, レースタイム, 決まり手コード, 人気, 進入指数, 予想進入コース, 予想進入位置, 名前, "
     u"養成期, Ｔ選手情報.性別コード, マーク, メモ FROM Ｔ出走選手 LEFT JOIN Ｔ選手情報"
     u" ON Ｔ出走選手.登録番号 = Ｔ選手情報.登録番号 WHERE レースＩＤ = [RaceID] ORDER BY 着順, 艇番;"},
    {u"Ｑ早見", 2.0f,  // 7
     u"PARAMETERS RaceIDFrom Long, RaceIDTo Long, RaceID Long, SenshuID Short; SELECT レースＩＤ, 艇番"
     u" FROM Ｔ出走選手 WHERE (レースＩＤ Between [RaceIDFrom] And [RaceIDTo])"
     u" And (レースＩＤ <> [RaceID]) And (登録番号 = [SenshuID]);"},
    {u"Ｑ出場選手", 2.2f,  // 8
     u"PARAMETERS KaisaiDate DateTime, Jyo Byte; SELECT Ｔ出走選手.レースＩＤ, Ｔ出走選手.登録番号, "
     u"Ｔ出走選手.住所コード, Ｔ出走選手.級コード, 開催参加日, 勝率, 一着率, 二連率, 三連率, "
     u"モーター番号, モーター勝率, モーター二連率, モーター評価ポイント, ボート番号, ボート二連率, "
     u"競走番号, Ｒ女子限定, 競走成績, 名前, 養成期, 生年月日, Ｔ選手情報.性別コード, マーク"
     u" FROM (Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ)"
     u" LEFT JOIN Ｔ選手情報 ON Ｔ出走選手.登録番号 = Ｔ選手情報.登録番号 WHERE (日付 = [KaisaiDate])"
     u" And (場コード = [Jyo]) ORDER BY Ｔ出走選手.登録番号, 競走番号;"},
    {u"Ｑ今節成績", 2.4f,  // 9
     u"PARAMETERS SenshuID1 Short, SenshuID2 Short, SenshuID3 Short, SenshuID4 Short, SenshuID5 Short, "
     u"SenshuID6 Short, KaisaiID Long, FirstRaceID Long, RaceID Long; SELECT Ｔ出走選手.レースＩＤ, 艇番, "
     u"登録番号, "
     u"体重, 体重調整, 開催参加日, モーター番号, ボート番号, 展示タイム, 展示タイム順位, チルト, 着順, "
     u"着順詳細, 進入コース, Ｓタイミング, Ｓ順位, レースタイム, 選手着順点, 決まり手コード, "
     u"予想進入位置, 人気, Ｔレース.日付, 競走番号, 競走名, 競走種別コード, 進入固定, 距離, 競走成績, "
     u"Ｓ展示入力, 日次, プロペラ, ピストンリング, ピストン, シリンダ, クランクシャフト, ギアケース, "
     u"キャブレター, 電気一式, キャリアボデー FROM (Ｔ出走選手 INNER JOIN Ｔレース"
     u" ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ) INNER JOIN Ｔ開催日"
     u" ON (Ｔレース.日付 = Ｔ開催日.日付) And (Ｔレース.場コード = Ｔ開催日.場コード)"
     u" WHERE (Ｔ出走選手.レースＩＤ >= [FirstRaceID]) And (Ｔ出走選手.レースＩＤ < [RaceID]) And (登録番号 "
     u"In"
     u" ([SenshuID1], [SenshuID2], [SenshuID3], [SenshuID4], [SenshuID5], [SenshuID6])) And"
     u" (開催ＩＤ = [KaisaiID]) ORDER BY 登録番号, Ｔ出走選手.レースＩＤ DESC;"},
    {u"Ｑ選手戦歴", 2.2f,  // 10
     u"PARAMETERS SenshuID Short, RaceIDFrom Long, RaceIDTo Long; SELECT Ｔ出走選手.レースＩＤ, 艇番, "
     u"体重, 体重調整, 展示タイム, 展示タイム順位, チルト, プロペラ, ピストンリング, ピストン, "
     u"シリンダ, クランクシャフト, ギアケース, キャブレター, 電気一式, キャリアボデー, 着順, 着順詳細, "
     u"進入コース, Ｓタイミング, Ｓ順位, レースタイム, 決まり手コード, 人気, 予想進入位置, "
     u"Ｒグレードコード, 競走名, 競走種別コード, 進入固定, Ｒ女子限定, Ｓ展示入力, Ｔ開催日.開催ＩＤ, "
     u"日次, 女子限定, Ｓ展示ルール, 開催名 FROM ((Ｔ出走選手 INNER JOIN Ｔレース"
     u" ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ) INNER JOIN Ｔ開催日"
     u" ON (Ｔレース.日付 = Ｔ開催日.日付) And (Ｔレース.場コード = Ｔ開催日.場コード))"
     u" INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ"
     u" WHERE (Ｔ出走選手.登録番号 = [SenshuID]) And (Ｔ出走選手.レースＩＤ Between [RaceIDFrom]"
     u" And [RaceIDTo]) And (競走成績 = True) ORDER BY Ｔ出走選手.レースＩＤ;"},
    {u"Ｑモーター戦歴", 2.3f,  // 11
     u"PARAMETERS IDNumber Byte, RaceIDFrom Long, RaceIDTo Long, Jyo Byte; SELECT "
     u"Ｔ出走選手.レースＩＤ, 艇番, Ｔ出走選手.登録番号, 開催参加日, 展示タイム, 展示タイム順位, "
     u"チルト, プロペラ, ピストンリング, ピストン, シリンダ, クランクシャフト, ギアケース, "
     u"キャブレター, 電気一式, キャリアボデー, 着順, 着順詳細, 進入コース, Ｓタイミング, Ｓ順位, "
     u"レースタイム, 決まり手コード, 人気, 予想進入位置, Ｒグレードコード, 競走名, 競走種別コード, "
     u"進入固定, Ｒ女子限定, Ｓ展示入力, Ｔ開催日.開催ＩＤ, 日次, 初日, 女子限定, Ｓ展示ルール, 開催名"
     u" FROM ((Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ)"
     u" INNER JOIN Ｔ開催日 ON (Ｔレース.日付 = Ｔ開催日.日付)"
     u" And (Ｔレース.場コード = Ｔ開催日.場コード)) INNER JOIN Ｔ開催情報"
     u" ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ WHERE (モーター番号 = [IDNumber])"
     u" And (Ｔレース.レースＩＤ Between [RaceIDFrom] And [RaceIDTo]) And (Ｔレース.場コード = [Jyo])"
     u" And (競走成績 = True) ORDER BY Ｔレース.レースＩＤ;"},
    {u"Ｑボート戦歴", 2.3f,  // 12
     u"PARAMETERS IDNumber Byte, RaceIDFrom Long, RaceIDTo Long, Jyo Byte; SELECT "
     u"Ｔ出走選手.レースＩＤ, 艇番, Ｔ出走選手.登録番号, 開催参加日, 展示タイム, 展示タイム順位, "
     u"チルト, プロペラ, ピストンリング, ピストン, シリンダ, クランクシャフト, ギアケース, "
     u"キャブレター, 電気一式, キャリアボデー, 着順, 着順詳細, 進入コース, Ｓタイミング, Ｓ順位, "
     u"レースタイム, 決まり手コード, 人気, 予想進入位置, Ｒグレードコード, 競走名, 競走種別コード, "
     u"進入固定, Ｒ女子限定, Ｓ展示入力, Ｔ開催日.開催ＩＤ, 日次, 初日, 女子限定, Ｓ展示ルール, 開催名"
     u" FROM ((Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ)"
     u" INNER JOIN Ｔ開催日 ON (Ｔレース.日付 = Ｔ開催日.日付)"
     u" And (Ｔレース.場コード = Ｔ開催日.場コード)) INNER JOIN Ｔ開催情報"
     u" ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ WHERE (ボート番号 = [IDNumber])"
     u" And (Ｔレース.レースＩＤ Between [RaceIDFrom] And [RaceIDTo]) And (Ｔレース.場コード = [Jyo])"
     u" And (競走成績 = True) ORDER BY Ｔレース.レースＩＤ;"},
    {u"Ｑ選手成績", 2.1f,  // 13
     u"PARAMETERS SenshuID Long, RaceIDFrom Long, RaceIDTo Long; SELECT 艇番, 展示タイム順位, 着順, "
     u"進入コース, Ｓタイミング, Ｓ順位, 決まり手コード, 選手着順点, 事故点, 能力指数点, 的中払戻金, "
     u"人気, Ｔレース.日付, Ｔレース.場コード, Ｒグレードコード, 競走種別コード, Ｒ女子限定, 有効艇数, "
     u"女子限定 FROM ((Ｔ出走選手 INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ)"
     u" INNER JOIN Ｔ開催日 ON (Ｔレース.日付 = Ｔ開催日.日付)"
     u" And (Ｔレース.場コード = Ｔ開催日.場コード)) INNER JOIN Ｔ開催情報"
     u" ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ WHERE (登録番号 = [SenshuID])"
     u" And (Ｔ出走選手.レースＩＤ Between [RaceIDFrom] And [RaceIDTo]) And (競走成績 = True);"},
    {u"Ｑモーター成績", 2.4f,  // 14
     u"PARAMETERS IDNumber Byte, RaceIDFrom Long, RaceIDTo Long, Jyo Byte; SELECT Ｔ出走選手.レースＩＤ, "
     u"艇番, 登録番号, 級コード, 開催参加日, 勝率, 展示タイム, 展示タイム順位, 着順, レースタイム, "
     u"選手着順点, ＭＢ着順点, "
     u"的中払戻金, 人気, Ｔレース.日付, Ｒグレードコード, 競走種別コード, 距離, 有効艇数, "
     u"Ｔ開催日.開催ＩＤ, 初日, 女子限定, 開催名 FROM ((Ｔ出走選手 INNER JOIN Ｔレース"
     u" ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ) INNER JOIN Ｔ開催日"
     u" ON (Ｔレース.場コード = Ｔ開催日.場コード) And (Ｔレース.日付 = Ｔ開催日.日付))"
     u" INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ"
     u" WHERE (モーター番号 = [IDNumber]) And (Ｔレース.レースＩＤ Between [RaceIDFrom] And [RaceIDTo])"
     u" And (Ｔレース.場コード = [Jyo]) And (競走成績 = True) ORDER BY Ｔレース.レースＩＤ;"},
    {u"Ｑボート成績", 2.4f,  // 15
     u"PARAMETERS IDNumber Byte, RaceIDFrom Long, RaceIDTo Long, Jyo Byte; SELECT Ｔ出走選手.レースＩＤ, "
     u"艇番, 登録番号, 級コード, 開催参加日, 勝率, 展示タイム, 展示タイム順位, 着順, レースタイム, "
     u"選手着順点, ＭＢ着順点, "
     u"的中払戻金, 人気, Ｔレース.日付, Ｒグレードコード, 競走種別コード, 距離, 有効艇数, "
     u"Ｔ開催日.開催ＩＤ, 初日, 女子限定, 開催名 FROM ((Ｔ出走選手 INNER JOIN Ｔレース"
     u" ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ) INNER JOIN Ｔ開催日"
     u" ON (Ｔレース.場コード = Ｔ開催日.場コード) And (Ｔレース.日付 = Ｔ開催日.日付))"
     u" INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ"
     u" WHERE (ボート番号 = [IDNumber]) And (Ｔレース.レースＩＤ Between [RaceIDFrom] And [RaceIDTo])"
     u" And (Ｔレース.場コード = [Jyo]) And (競走成績 = True) ORDER BY Ｔレース.レースＩＤ;"},
    {u"Ｑ予想紙用選手成績", 2.1f,  // 16
     u"PARAMETERS SenshuID1 Short, SenshuID2 Short, SenshuID3 Short, SenshuID4 Short, SenshuID5 Short, "
     u"SenshuID6 Short, RaceIDFrom Long, RaceIDTo Long; SELECT Ｔ出走選手.レースＩＤ, 艇番, 登録番号, "
     u"展示タイム, 展示タイム順位, 着順, 進入コース, Ｓタイミング, Ｓ順位, レースタイム, "
     u"決まり手コード, 選手着順点, 事故点, 能力指数点, 的中払戻金, Ｔレース.日付, Ｔレース.場コード, "
     u"Ｒグレードコード, 競走種別コード, Ｒ女子限定, 距離, 有効艇数, 競走成績, Ｔ開催日.開催ＩＤ, "
     u"日次, 初日, 女子限定 FROM ((Ｔ出走選手 INNER JOIN Ｔレース"
     u" ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ) INNER JOIN Ｔ開催日"
     u" ON (Ｔレース.日付 = Ｔ開催日.日付) And (Ｔレース.場コード = Ｔ開催日.場コード))"
     u" INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ"
     u" WHERE (登録番号 In ([SenshuID1], [SenshuID2], [SenshuID3], [SenshuID4], [SenshuID5], "
     u"[SenshuID6])) And (Ｔ出走選手.レースＩＤ Between [RaceIDFrom] And [RaceIDTo])"
     u" ORDER BY 登録番号, Ｔ出走選手.レースＩＤ DESC;"},
    {u"Ｑ予想紙用モーター成績", 2.0f,  // 17
     u"PARAMETERS Jyo Byte, IDNumber1 Byte, IDNumber2 Byte, IDNumber3 Byte, IDNumber4 Byte, "
     u"IDNumber5 Byte, IDNumber6 Byte, RaceIDFrom Long, RaceIDTo Long; SELECT 艇番, 登録番号, "
     u"級コード, 勝率, モーター番号, 展示タイム, 展示タイム順位, 着順, レースタイム, 選手着順点, "
     u"ＭＢ着順点, 的中払戻金, 競走種別コード, 距離, 有効艇数, 開催ＩＤ FROM (Ｔ出走選手"
     u" INNER JOIN Ｔレース ON Ｔ出走選手.レースＩＤ = Ｔレース.レースＩＤ) INNER JOIN Ｔ開催日"
     u" ON (Ｔレース.日付 = Ｔ開催日.日付) And (Ｔレース.場コード = Ｔ開催日.場コード)"
     u" WHERE (モーター番号 In ([IDNumber1], [IDNumber2], [IDNumber3], [IDNumber4], [IDNumber5], "
     u"[IDNumber6])) And (Ｔレース.レースＩＤ Between [RaceIDFrom] And [RaceIDTo])"
     u" And (Ｔレース.場コード = [Jyo]) And (競走成績 = True) ORDER BY モーター番号, "
     u"Ｔ出走選手.レースＩＤ DESC;"},
    {u"Ｑ開催場リスト", 2.0f,  // 18
     u"PARAMETERS KaisaiDate DateTime; SELECT Ｔ開催日.場コード, 日次, 日次種別コード, グレードコード, "
     u"女子限定, 開催名 FROM Ｔ開催日 INNER JOIN Ｔ開催情報 ON Ｔ開催日.開催ＩＤ = Ｔ開催情報.開催ＩＤ"
     u" WHERE 日付 = [KaisaiDate] ORDER BY Ｔ開催日.場コード;"},
    {u"Ｑレースリスト", 2.0f,  // 19
     u"PARAMETERS KaisaiDate DateTime, Jyo Byte; SELECT 競走番号, 競走名, 電話投票締切時刻, 進入固定, "
     u"競走成績 FROM Ｔレース WHERE (日付 = [KaisaiDate]) And (場コード = [Jyo]) ORDER BY 競走番号;"},
    {u"Ｑマーク選手リスト", 2.1f,  // 20
     u"SELECT 登録番号, 名前, フリガナ, 養成期, 支部コード, 生年月日, 性別コード, マーク, マーク設定日"
     u" FROM Ｔ選手情報 WHERE マーク <> 0 ORDER BY 登録番号;"},
    {u"Ｑマークモーターリスト", 2.0f,  // 21
     u"SELECT 場コード, 日付, 番号, マーク, マーク設定日 FROM Ｔモーターボートマーク"
     u" WHERE ＭＢコード = 1 ORDER BY 場コード, 日付, 番号;"},
    {u"Ｑマークボートリスト", 2.0f,  // 22
     u"SELECT 場コード, 日付, 番号, マーク, マーク設定日 FROM Ｔモーターボートマーク"
     u" WHERE ＭＢコード = 2 ORDER BY 場コード, 日付, 番号;"},
    {u"Ｑメモ選手リスト", 2.0f,  // 23
     u"SELECT 登録番号, 名前, フリガナ, 性別コード, マーク, メモ, メモ設定日 FROM Ｔ選手情報"
     u" WHERE メモ <> \"\" ORDER BY 登録番号;"},
    {u"Ｑメモモーターリスト", 2.0f,  // 24
     u"SELECT 場コード, 日付, 番号, メモ, メモ設定日 FROM Ｔモーターボートメモ WHERE ＭＢコード = 1"
     u" ORDER BY 場コード, 日付, 番号;"},
    {u"Ｑメモボートリスト", 2.0f,  // 25
     u"SELECT 場コード, 日付, 番号, メモ, メモ設定日 FROM Ｔモーターボートメモ WHERE ＭＢコード = 2"
     u" ORDER BY 場コード, 日付, 番号;"},
    {u"Ｑ期別成績リスト", 2.0f,  // 26
     u"SELECT 年, 期 FROM Ｔ登録選手情報 WHERE チェックコード = 1 ORDER BY 年 DESC, 期 DESC;"},
    {u"Ｑ選手期別成績リスト", 2.0f,  // 27
     u"PARAMETERS SenshuID Long; SELECT 年, 期, 級コード, 能力指数 FROM Ｔ期別成績"
     u" WHERE 登録番号 = [SenshuID] ORDER BY 年 DESC, 期 DESC;"},
    {u"Ｑ予想集計用出走表", 2.2f,  // 28
     u"PARAMETERS RaceID Long; SELECT 艇番, 性別コード, 級コード, 前検体重, Ｆ回数, 事故点合計, 今期出走回数, "
     u"平均進入コース, 平均展示順位, 勝率, 能力指数, 一着率, 二連率, 三連率, 回収率, 近況出走回数, "
     u"平均Ｓタイミング, 平均Ｓ順位, 近況Ｓ回数, 予想コース勝率, 予想コース出走回数, Ｓ展示コース勝率, "
     u"Ｓ展示コース出走回数, 当地勝率, 当地二連率, モーター勝率, モーター二連率, モーター出走回数, "
     u"モーター評価ポイント, モーター評価回数, ボート勝率, ボート二連率, ボート出走回数, 今節勝率, "
     u"今節二連率, 今節出走回数, 今節平均Ｓタイミング, 今節平均Ｓ順位, 今節Ｓ回数, 今節平均展示順位, "
     u"今節展示回数, Ｓ展示コース, Ｓ展示Ｓタイミング, 展示タイム, 欠場, 着順, 進入指数, 予想進入コース, "
     u"的中舟券数, 的中払戻金 FROM Ｔ出走選手 WHERE レースＩＤ = [RaceID];"},
    {u"Ｑ確定前予想集計用出走表", 2.3f,  // 29
     u"PARAMETERS RaceID Long; SELECT Ｔ出走選手.艇番, 性別コード, 級コード, 前検体重, Ｆ回数, 事故点合計, "
     u"今期出走回数, "
     u"平均進入コース, 平均展示順位, 勝率, 能力指数, 一着率, 二連率, 三連率, 回収率, 近況出走回数, "
     u"平均Ｓタイミング, 平均Ｓ順位, 近況Ｓ回数, 予想コース勝率, 予想コース出走回数, Ｓ展示コース勝率, "
     u"Ｓ展示コース出走回数, 当地勝率, 当地二連率, モーター勝率, モーター二連率, モーター出走回数, "
     u"モーター評価ポイント, モーター評価回数, ボート勝率, ボート二連率, ボート出走回数, 今節勝率, "
     u"今節二連率, 今節出走回数, 今節平均Ｓタイミング, 今節平均Ｓ順位, 今節Ｓ回数, 今節平均展示順位, "
     u"今節展示回数, Ｓ展示コース, Ｓ展示Ｓタイミング, 進入指数, 予想進入コース, 的中舟券数, 的中払戻金, "
     u"Ｔ入力参照.展示タイム, Ｔ入力参照.欠場, Ｔ入力参照.着順 FROM Ｔ出走選手 INNER JOIN Ｔ入力参照"
     u" ON (Ｔ出走選手.レースＩＤ = Ｔ入力参照.レースＩＤ) And (Ｔ出走選手.艇番 = Ｔ入力参照.艇番)"
     u" WHERE Ｔ入力参照.レースＩＤ = [RaceID];"},
    {u"Ｑ直前データ入力", 2.0f,  // 30
     u"PARAMETERS RaceID Long; SELECT Ｔ入力参照.*, Ｔ出走選手.登録番号, Ｆ回数, Ｌ回数, 事故点合計, "
     u"事故点出走回数, 今期出走回数, 平均進入コース, 勝率, 勝率順位, 能力指数, 能力指数順位, 一着率, "
     u"一着率順位, 二連率, 二連率順位, 三連率, 三連率順位, 回収率, 回収率順位, 平均Ｓタイミング, "
     u"平均Ｓタイミング順位, 平均Ｓ順位, 平均Ｓ順位順位, 予想コース勝率, 予想コース勝率順位, "
     u"予想コース出走回数, Ｓ展示コース勝率, Ｓ展示コース勝率順位, Ｓ展示コース出走回数, 当地勝率, "
     u"当地勝率順位, 当地二連率, 当地二連率順位, モーター勝率, モーター勝率順位, モーター二連率, "
     u"モーター二連率順位, モーター評価ポイント, モーター評価ポイント順位, ボート勝率, ボート勝率順位, "
     u"ボート二連率, ボート二連率順位, 今節勝率, 今節勝率順位, 今節二連率, 今節二連率順位, "
     u"今節出走回数, 今節平均Ｓタイミング, 今節平均Ｓタイミング順位, 今節平均Ｓ順位, "
     u"今節平均Ｓ順位順位, 今節Ｓ回数, 今節平均展示順位, 今節平均展示順位順位, 今節展示回数, "
     u"Ｓ展示コース, Ｓ展示Ｓタイミング, 進入指数, 予想進入コース, 予想進入位置, 名前, "
     u"Ｔ選手情報.性別コード, マーク FROM (Ｔ出走選手 INNER JOIN Ｔ入力参照"
     u" ON (Ｔ出走選手.レースＩＤ = Ｔ入力参照.レースＩＤ) And (Ｔ出走選手.艇番 = Ｔ入力参照.艇番))"
     u" LEFT JOIN Ｔ選手情報 ON Ｔ出走選手.登録番号 = Ｔ選手情報.登録番号"
     u" WHERE Ｔ出走選手.レースＩＤ = [RaceID] ORDER BY Ｔ出走選手.艇番;"},
    {u"Ｑ直前データ表示", 2.1f,  // 31
     u"PARAMETERS RaceID Long; SELECT 艇番, Ｔ出走選手.登録番号, Ｔ出走選手.体重, 体重調整, Ｆ回数, "
     u"Ｌ回数, 事故点合計, 事故点出走回数, 今期出走回数, Ｓ展示コース, Ｓ展示Ｓタイミング, 展示タイム, "
     u"チルト, プロペラ, ピストンリング, ピストン, シリンダ, クランクシャフト, ギアケース, "
     u"キャブレター, 電気一式, キャリアボデー, 欠場, 予想進入位置, 名前, Ｔ選手情報.性別コード, マーク"
     u" FROM Ｔ出走選手 LEFT JOIN Ｔ選手情報 ON Ｔ出走選手.登録番号 = Ｔ選手情報.登録番号"
     u" WHERE Ｔ出走選手.レースＩＤ = [RaceID] ORDER BY 艇番;"},
    {u"Ｑ前半成績入力", 2.2f,  // 32
     u"PARAMETERS RaceIDFrom Long, RaceIDTo Long, SenshuID Short; SELECT レースＩＤ, 艇番, 体重, "
     u"体重調整, Ｆ回数, 展示タイム, 展示タイム順位, チルト, 欠場, 着順, 着順詳細, 違反, 進入コース, "
     u"Sタイミング, S順位, レースタイム, 決まり手コード, 選手着順点, ＭＢ着順点, 事故点, 能力指数点, "
     u"プロペラ, ピストンリング, ピストン, シリンダ, クランクシャフト, ギアケース, キャブレター, "
     u"電気一式, キャリアボデー FROM Ｔ出走選手 WHERE (レースＩＤ Between [RaceIDFrom] And [RaceIDTo])"
     u" And (登録番号 = [SenshuID]);"},
    {u"Ｑ今節成績集計", 2.0f,  // 33
     u"PARAMETERS SenshuID1 Short, SenshuID2 Short, SenshuID3 Short, SenshuID4 Short, SenshuID5 Short, "
     u"SenshuID6 Short, RaceIDFrom Long, RaceIDTo Long, Jyo Byte; SELECT 登録番号, "
     u"Count(IIf(着順 = 1 Or 着順 = 2, True, Null)) AS ２連回数, Avg(選手着順点) AS 勝率, "
     u"Count(選手着順点) AS 出走回数, Avg(IIf(着順 <= 12, Ｓタイミング, Null)) AS 平均Ｓタイミング, "
     u"Avg(Ｓ順位) AS 平均Ｓ順位, Count(Ｓ順位) AS Ｓ回数, Sum(展示タイム順位) AS 展示順位合計, "
     u"Count(展示タイム順位) AS 展示回数 FROM Ｔ出走選手 WHERE (登録番号 In ([SenshuID1], [SenshuID2], "
     u"[SenshuID3], [SenshuID4], [SenshuID5], [SenshuID6])) And (レースＩＤ Between [RaceIDFrom]"
     u" And [RaceIDTo]) And (([レースＩＤ] \\ 100 Mod 100) = [Jyo]) GROUP BY 登録番号;"},
    {u"Ｑ最新レース情報", 2.1f,  // 34
     u"SELECT Max(日付) AS 最新データ FROM Ｔ登録レース情報 WHERE (チェックコード = 1)"
     u" And (競走成績内容 = 2);"},
    {u"Ｑ最新選手情報", 2.0f,  // 35
     u"SELECT Max(年 * 10 + 期) AS 最新データ FROM Ｔ登録選手情報 WHERE チェックコード = 1;"},
    {u"Ｑ最新開催情報", 2.0f,  // 36
     u"SELECT Max(年 * 100 + 月) AS 最新データ FROM Ｔ登録開催情報 WHERE チェックコード = 1;"},
    {u"Ｑ登録レース情報", 2.1f,  // 37
     u"PARAMETERS DateFrom DateTime, DateTo DateTime; SELECT 日付, チェックコード, 番組表内容, "
     u"競走成績内容 FROM Ｔ登録レース情報 WHERE 日付 Between [DateFrom] And [DateTo];"},
    {u"Ｑ登録開催情報", 2.0f,  // 38
     u"PARAMETERS Nen Short; SELECT 月, チェックコード FROM Ｔ登録開催情報 WHERE 年 = [Nen];"},
    {u"Ｑ登録選手情報", 2.0f,  // 39
     u"PARAMETERS Nen Short; SELECT 期, チェックコード FROM Ｔ登録選手情報 WHERE 年 = [Nen];"},
    {u"Ｑ払戻金削除", 2.0f,  // 40
     u"PARAMETERS RaceID Long; DELETE * FROM Ｔ払戻金 WHERE レースＩＤ = [RaceID];"},
    {u"Ｑ入力参照削除", 2.0f,  // 41
     u"PARAMETERS RaceIDFrom Long, RaceIDTo Long; DELETE * FROM Ｔ入力参照"
     u" WHERE レースＩＤ Between [RaceIDFrom] And [RaceIDTo];"},
};

}  // namespace

// The member is initialised from the global once, here, so basData::RaceDatabase must already be
// assigned when the object is constructed.
clsDBObject::clsDBObject() : db_(basData::RaceDatabase) {}

// For work on a database other than the global one: CreateQuery and UpdateDBVersion reach the
// database through db_ alone. The argument is taken by value and moved into the member.
clsDBObject::clsDBObject(vt::Database db) : db_(std::move(db)) {}

// The span views a constant array that lives as long as the program, so callers may keep it. Its
// name and sql pointers are zero-terminated UTF-16 literals, which is why QString::fromUtf16 needs
// no length. Whoever edits an SQL text here must also give it another version number; with the old
// number, databases that already hold the query keep the old text.
std::span<const SavedQuery> clsDBObject::Queries() { return kQueries; }

// Works by text surgery in a fixed order: find the catalogue text, locate the race condition, swap
// it for an In list, cut off the parameter declaration and the final semicolon, then put the key
// in front of the column list. It reads the catalogue and not the stored query, so the result does
// not depend on what a database holds.
QString clsDBObject::SetQuerySQL(const QString& strName, const QString& strList) {
  using namespace Qt::StringLiterals;
  // Stays empty when no catalogue name matches. The shape check below then fails, so an unknown
  // name ends in the same error as an unsuitable query.
  QString sql;
  for (const SavedQuery& q : Queries()) {
    if (vt::jetsql::SameName(QString::fromUtf16(q.name), strName)) sql = QString::fromUtf16(q.sql);
  }
  // Captures the column name in front of " = [RaceID]", with exactly one space on each side of the
  // sign. The name stops at white space or an opening parenthesis, so "(レースＩＤ = [RaceID])" yields
  // レースＩＤ and leaves the parentheses in place. Comparisons such as "<> [RaceID]" in Ｑ早見 or "<
  // [RaceID]" in Ｑ今節成績 do not match. The declaration "RaceID Long" has no brackets and cannot
  // match either. Being static, the pattern is built once.
  static const QRegularExpression kCondition(uR"(([^\s(]+) = \[RaceID\])"_s);
  // Finds the first occurrence only. The offsets kept in the match count from the start of the
  // uncut text, so nothing may change sql before the replacement below has used them.
  const QRegularExpressionMatch m = kCondition.match(sql);
  // Shared by both shape checks. The raise leaves the function, so the code after each check may
  // rely on the shape just tested.
  const auto refuse = [&strName] {
    vt::Raise(vt::ErrFailure, u"保存クエリ '%1' をレースの一覧で開けません。"_s.arg(strName));
  };
  // Ｑマーク選手リスト fails here because it declares no parameters, and Ｑ早見 because it has no equality on
  // [RaceID]. Ｑ払戻金削除 passes, since it has both, and is turned away by the SELECT test further
  // down.
  if (!sql.startsWith(u"PARAMETERS "_s) || !m.hasMatch()) refuse();
  // The key keeps its table prefix where the query has one. Ｑ確定前予想集計用出走表 joins Ｔ出走選手 and Ｔ入力参照,
  // which both have a レースＩＤ, so the bare name would be ambiguous; the captured Ｔ入力参照.レースＩＤ is not.
  const QString key = m.captured(1);
  // The list goes into the parentheses unaltered, so it must be a complete SELECT of one column
  // and must not end with a semicolon. This step has to come before the cut below, which would
  // shift the text away from the match's offsets.
  sql.replace(m.capturedStart(), m.capturedLength(), key + u" In ("_s + strList + u')');
  // The first semicolon is the one that ends the declaration, because the declaration stands at
  // the very front and the inserted list comes later. With [RaceID] replaced, there is no
  // parameter left to declare. Trimming removes the blank after the semicolon, without which the
  // SELECT test below would fail.
  sql = sql.mid(sql.indexOf(u';') + 1).trimmed();
  // The closing semicolon would otherwise stand in the middle of the statement once the ordering
  // is appended.
  if (sql.endsWith(u';')) sql.chop(1);
  // Serves three times: as the test, as the length to skip, and as the new beginning.
  const QString select = u"SELECT "_s;
  // Turns away action queries. A DELETE has no column list into which the key could be put.
  if (!sql.startsWith(select)) refuse();
  // For Ｑ予想集計用出走表, "SELECT 艇番, 性別コード, …" becomes "SELECT レースＩＤ, 艇番, 性別コード, … WHERE レースＩＤ In (list)
  // ORDER BY レースＩＤ". That query does not select the race's key itself, so the added column is what
  // tells the rows of different races apart. The query's own columns move one place to the right,
  // which matters to a reader that goes by position.
  return select + key + u", "_s + sql.mid(select.size()) + u" ORDER BY "_s + key;
}

// Decides by the tag alone and never compares the SQL. Any difference counts, in either direction:
// a stored 2.5 is replaced just as a stored 2.3 is when 2.4 is listed. blnInTrans is read and
// written for the caller, which must pass the same variable for the whole run and must end the
// transaction once it is true.
void clsDBObject::CreateQuery(const QString& strName, const QString& strSQL, float sngVersion,
                              bool& blnInTrans) {
  // Looked up once and used twice: to decide whether there is a tag to read, and whether an old
  // query has to go before the new one is made.
  const bool blnExists = db_.HasQueryDef(strName);
  if (blnExists) {
    const vt::QueryDef qdf = db_.QueryDefs(strName);
    // HasProperty comes first, so that an untagged query falls through to the replacement without
    // its tag being read. The cast matters because 2.1 has no exact binary form: a double 2.1 is
    // not equal to 2.1f, but rounded to float it is, and the exact comparison then holds.
    if (qdf.HasProperty(kUserVersion) &&
        static_cast<float>(qdf.Property(kUserVersion).toDouble()) == sngVersion) {
      // Leaves before the transaction is begun, so a query that agrees causes no write.
      return;
    }
  }
  // From the second changed query on, the flag is already true and the change joins the open
  // transaction.
  if (!blnInTrans) {
    db_.BeginTrans();
    // Set only after BeginTrans has returned. If that call raises, the flag stays false and the
    // caller does not roll back a transaction that never began.
    blnInTrans = true;
  }
  // The old query must go first, because the new one takes the same name.
  if (blnExists) db_.DeleteQueryDef(strName);
  // The tag is written in the same transaction as the query. Should writing it fail, the rollback
  // also takes back the new query and the deletion of the old one.
  db_.CreateQueryDef(strName, strSQL).CreateProperty(kUserVersion, vt::DbType::Single, sngVersion);
}

// If only Ｑ今節成績 carries an old tag, the eight entries before it return at once, the ninth begins
// the transaction and is replaced, the remaining ones return, and one commit ends the run.
void clsDBObject::UpdateDBVersion() {
  // The transaction begins with the first query that changes, so that a
  // database whose queries all agree is not written at all.
  bool blnInTrans = false;
  try {
    // The texts select from tables and never from another saved query, so replacing one entry does
    // not disturb the others.
    for (const SavedQuery& q : kQueries) {
      CreateQuery(QString::fromUtf16(q.name), QString::fromUtf16(q.sql), q.version, blnInTrans);
    }
    // Stands inside the try block, so a commit that raises also reaches the rollback below.
    if (blnInTrans) db_.CommitTrans();
  } catch (...) {
    // The flag is still false when the failure came before the first change, for instance while a
    // tag was being read; there is then nothing to roll back.
    if (blnInTrans) db_.Rollback();
    // Passes the original error on, so the caller learns that the queries were not brought up to
    // date.
    throw;
  }
}
