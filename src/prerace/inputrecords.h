#pragma once
// The records of the pre-race input of one race (frmInput): per boat, what
// its entrant row will receive (InputSenshu), the racer's earlier race of the
// same day at the same venue (InputZenhan), what the entry grid shows when
// the race is loaded (InputRow) and what the user entered in it
// (InputCells). Arrays of six are indexed by boat number - 1.
//
// Values are the database's scaled integers (weights and tilts in tenths,
// times in hundredths of a second, rates x 100); a value that may be missing
// is a vt::Nullable and stays null through arithmetic. The counters of the
// entrant row are bytes (0..255).
//
// The web input (the official race-information pages) puts what it reads
// into the same records: the weights, the tilt, the propeller, the parts
// and the start timing of InputSenshu, and everything of InputZenhan but
// its identity, its finish code, its violation and its points; and the
// race's conditions (RaceConditions) into its race row.

#include <QString>
#include <array>

#include "platform/nullable.h"
#include "platform/olecolor.h"

namespace prerace {

using NullInt = vt::Nullable<qint32>;

// The eight exchanged parts in their fixed order: ピストンリング, ピストン,
// シリンダ, クランクシャフト, ギアケース, キャブレター, 電気一式, キャリアボデー.
inline constexpr int kBuhinCount = 8;
using Buhin = std::array<NullInt, kBuhinCount>;

// The race's conditions as its pre-race page shows them, for its row of
// Ｔレース, in the columns' units and the codes the public results' import
// writes: 天候コード (1 晴, 2 曇り, 3 雨, 4 雪, 5 霧), 風位コード (the compass
// point the wind blows from, basData::GetFuiCode; 1 無風), 風速 (m/s), 波高
// (cm), 気温 and 水温 (tenths of a degree). Null: not on the page (yet); a
// save leaves the column as it is.
struct RaceConditions {
  NullInt Tenko = NullInt::Null();   // 天候コード
  NullInt Fui = NullInt::Null();     // 風位コード
  NullInt Fusoku = NullInt::Null();  // 風速
  NullInt Hako = NullInt::Null();    // 波高
  NullInt Kion = NullInt::Null();    // 気温
  NullInt Suion = NullInt::Null();   // 水温
};

// One boat of the race: its entrant row (Ｔ出走選手 and Ｔ入力参照) as the save
// writes it.
struct InputSenshu {
  NullInt Taiju;             // 体重
  NullInt TaijuChosei;       // 体重調整
  quint8 FKaisu = 0;         // Ｆ回数
  quint8 LKaisu = 0;         // Ｌ回数
  NullInt JikoTenGokei;      // 事故点合計
  quint8 JikoTenShusso = 0;  // 事故点出走回数
  quint8 KonkiShusso = 0;    // 今期出走回数
  // The meeting figures, computed at the save.
  NullInt KonsetuShoritsu;       // 今節勝率
  NullInt KonsetuNirenritsu;     // 今節二連率
  quint8 KonsetuShusso = 0;      // 今節出走回数
  NullInt KonsetuST;             // 今節平均Ｓタイミング
  NullInt KonsetuSJuni;          // 今節平均Ｓ順位
  quint8 KonsetuSKaisu = 0;      // 今節Ｓ回数
  NullInt KonsetuTenjiJuni;      // 今節平均展示順位
  quint8 KonsetuTenjiKaisu = 0;  // 今節展示回数
  NullInt STenjiCourse;          // Ｓ展示コース (from the grid at the save)
  NullInt STenjiST;              // Ｓ展示Ｓタイミング
  NullInt TenjiTime;             // 展示タイム (from the grid at the save)
  NullInt Tilt;                  // チルト
  bool Ketsujo = false;          // 欠場 (from the grid at the save)
  NullInt Propeller;             // プロペラ
  Buhin Parts;                   // the eight parts
};

// The racer's earlier race of the day at the venue (its Ｔ出走選手 row).
struct InputZenhan {
  qint32 RaceID = 0;  // レースＩＤ; 0: the racer has no earlier race
  NullInt Teiban;     // 艇番 in the earlier race
  NullInt Taiju;
  NullInt TaijuChosei;
  quint8 FKaisu = 0;  // Ｆ回数: read for the accident points, never written
  NullInt TenjiTime;
  NullInt TenjiJuni;  // 展示タイム順位
  NullInt Tilt;
  bool Ketsujo = false;
  NullInt Chakujun;        // 着順 (ChakujunCode)
  NullInt ChakujunShosai;  // 着順詳細
  NullInt Ihan;            // 違反
  NullInt ShinnyuCourse;   // 進入コース
  NullInt STiming;         // Ｓタイミング
  NullInt SJuni;           // Ｓ順位
  NullInt RaceTime;        // レースタイム
  NullInt Kimarite;        // 決まり手コード
  NullInt SenshuChakuTen;  // 選手着順点
  NullInt MBChakuTen;      // ＭＢ着順点
  NullInt JikoTen;         // 事故点
  NullInt NoryokuTen;      // 能力指数点
  NullInt Propeller;
  Buhin Parts;
};

// What the user enters for a boat in the grid: its columns "欠場", "進入",
// "展示" and "前半" as numbers.
struct InputCells {
  bool Ketsujo = false;
  int STenjiCourse = 0;  // 1..6, 0 none
  double TenjiTime = 0;  // seconds, 0 none
  int Zenhan = 0;        // the earlier race's finish code (ChakujunCode), 0 none
};

// A row of the entry grid as the race is loaded.
struct InputRow {
  bool blnEntrant = false;       // the boat has an entrant row
  QString strName;               // the racer's name, or the registration number without Ｔ選手情報 row
  vt::OleColor lngNameBack = 0;  // 0: the grid's colours
  vt::OleColor lngNameFore = 0;
  InputCells cells;
  QString strTenjiTime;    // the exhibition time as shown ("6.78"), "" without one
  bool blnZenhan = false;  // the racer has an earlier race (else "前半" is locked)
};

}  // namespace prerace
