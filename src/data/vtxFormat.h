#pragma once
// The vendor's record files (.vtx): fixed-size little-endian records with no
// padding, of five kinds: rookies (N), racers with their term statistics (S),
// the meetings of a month (K), and the races of a day for the normal (R) and
// the eve-edition database (B).
//
// Each record type lists its fields once, in ForEachField: the column the
// field fills, its byte offset in the record, and how the import stores it.
// Reading, writing (test support) and the import's column binding all walk
// that one list, so a field's offset and its column are written down exactly
// once. Records hold the values as the file holds them (missing-value codes
// and the 16384 offset included); texts are decoded and trimmed.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtEndian>
#include <array>
#include <bit>
#include <type_traits>
#include <vector>

#include "platform/inputlimits.h"
#include "platform/variant.h"

namespace vtx {

inline constexpr quint8 kFormatVersion = 23;

// How the import stores a field in its column.
enum class StoredAs : quint8 {
  Key,        // a key column, as read
  AsRead,     // unchanged, missing-value code included
  Null,       // Null when the field holds its type's missing code
  Less16384,  // value - 16384; -1 becomes Null
  Text,       // Shift-JIS text of `length` bytes, trailing ASCII blanks removed
  NotStored,  // read for the file's structure only (counts, unused bytes)
};

// What ForEachField tells about one field.
struct FieldInfo {
  QStringView name;  // the column (or a name of ours for fields not stored)
  int offset = 0;    // bytes from the start of the record
  StoredAs stored = StoredAs::AsRead;
  int length = 0;  // bytes of a Text field; 0 for numbers (their type's size)
};

// Field types: Byte quint8, Integer qint16, Long qint32, Date vt::DateValue
// (8-byte double day serial), 8-byte double, Boolean bool (16 bits, -1 true,
// any non-zero read as true), Text QString.
using Date = vt::DateValue;

// Bytes a field of the member's type takes in the file.
template <class T>
constexpr int FieldWidth(const FieldInfo& info) {
  if constexpr (std::is_same_v<T, quint8>)
    return 1;
  else if constexpr (std::is_same_v<T, qint16> || std::is_same_v<T, bool>)
    return 2;
  else if constexpr (std::is_same_v<T, qint32>)
    return 4;
  else if constexpr (std::is_same_v<T, Date> || std::is_same_v<T, double>)
    return 8;
  else
    return info.length;
}

// ---------------------------------------------------------------- headers

struct ShinjinHeader {
  static constexpr int kSize = 6;
  quint8 FormatVersion = kFormatVersion;
  qint16 Unused1 = 0;  // not read by the import
  quint8 Unused2 = 0;  // not read by the import
  qint16 RecordCount = 0;

  template <class Self, class F>
  static void ForEachField(Self& r, F&& f) {
    f(FieldInfo{u"FormatVersion", 0, StoredAs::NotStored}, r.FormatVersion);
    f(FieldInfo{u"Unused1", 1, StoredAs::NotStored}, r.Unused1);
    f(FieldInfo{u"Unused2", 3, StoredAs::NotStored}, r.Unused2);
    f(FieldInfo{u"RecordCount", 4, StoredAs::NotStored}, r.RecordCount);
  }
  bool operator==(const ShinjinHeader&) const = default;
};

struct SenshuHeader {
  static constexpr int kSize = 7;
  quint8 FormatVersion = kFormatVersion;
  qint16 年 = 0;
  quint8 期 = 0;
  quint8 版 = 0;
  qint16 RecordCount = 0;

  template <class Self, class F>
  static void ForEachField(Self& r, F&& f) {
    f(FieldInfo{u"FormatVersion", 0, StoredAs::NotStored}, r.FormatVersion);
    f(FieldInfo{u"年", 1, StoredAs::Key}, r.年);
    f(FieldInfo{u"期", 3, StoredAs::Key}, r.期);
    f(FieldInfo{u"版", 4, StoredAs::AsRead}, r.版);
    f(FieldInfo{u"RecordCount", 5, StoredAs::NotStored}, r.RecordCount);
  }
  bool operator==(const SenshuHeader&) const = default;
};

struct KaisaiHeader {
  static constexpr int kSize = 6;
  quint8 FormatVersion = kFormatVersion;
  qint16 年 = 0;
  quint8 月 = 0;
  quint8 版 = 0;
  quint8 RecordCount = 0;

  template <class Self, class F>
  static void ForEachField(Self& r, F&& f) {
    f(FieldInfo{u"FormatVersion", 0, StoredAs::NotStored}, r.FormatVersion);
    f(FieldInfo{u"年", 1, StoredAs::Key}, r.年);
    f(FieldInfo{u"月", 3, StoredAs::Key}, r.月);
    f(FieldInfo{u"版", 4, StoredAs::AsRead}, r.版);
    f(FieldInfo{u"RecordCount", 5, StoredAs::NotStored}, r.RecordCount);
  }
  bool operator==(const KaisaiHeader&) const = default;
};

struct RaceFileHeader {
  static constexpr int kSize = 14;
  quint8 FormatVersion = kFormatVersion;
  Date 日付;
  quint8 版 = 0;
  quint8 番組表内容 = 0;    // 2 final race cards, 1 early edition
  quint8 競走成績内容 = 0;  // 2 complete results, 1 early-edition results, 0 none
  qint16 RecordCount = 0;   // race records of the file (progress only)

  template <class Self, class F>
  static void ForEachField(Self& r, F&& f) {
    f(FieldInfo{u"FormatVersion", 0, StoredAs::NotStored}, r.FormatVersion);
    f(FieldInfo{u"日付", 1, StoredAs::Key}, r.日付);
    f(FieldInfo{u"版", 9, StoredAs::AsRead}, r.版);
    f(FieldInfo{u"番組表内容", 10, StoredAs::AsRead}, r.番組表内容);
    f(FieldInfo{u"競走成績内容", 11, StoredAs::AsRead}, r.競走成績内容);
    f(FieldInfo{u"RecordCount", 12, StoredAs::NotStored}, r.RecordCount);
  }
  bool operator==(const RaceFileHeader&) const = default;
};

// ---------------------------------------------------------------- racers

// Rookie record (N file); offsets 0 to 52 of the racer record repeat it.
struct ShinjinRecord {
  static constexpr int kSize = 53;
  qint16 登録番号 = 0;
  QString 名前;
  QString フリガナ;
  quint8 養成期 = 0;
  quint8 住所コード = 0;
  quint8 支部コード = 0;
  Date 生年月日;
  quint8 性別コード = 0;
  quint8 身長 = 0;
  quint8 体重 = 0;
  quint8 血液型コード = 0;
  qint16 更新年 = 0;
  quint8 更新期 = 0;

  // The profile fields; `yoseiki` is how 養成期 is stored (as read for a
  // rookie, null for a racer).
  template <class Self, class F>
  static void ForEachProfileField(Self& r, F&& f, StoredAs yoseiki) {
    f(FieldInfo{u"登録番号", 0, StoredAs::Key}, r.登録番号);
    f(FieldInfo{u"名前", 2, StoredAs::Text, 18}, r.名前);
    f(FieldInfo{u"フリガナ", 20, StoredAs::Text, 15}, r.フリガナ);
    f(FieldInfo{u"養成期", 35, yoseiki}, r.養成期);
    f(FieldInfo{u"住所コード", 36, StoredAs::Null}, r.住所コード);
    f(FieldInfo{u"支部コード", 37, StoredAs::Null}, r.支部コード);
    f(FieldInfo{u"生年月日", 38, StoredAs::Null}, r.生年月日);
    f(FieldInfo{u"性別コード", 46, StoredAs::AsRead}, r.性別コード);
    f(FieldInfo{u"身長", 47, StoredAs::Null}, r.身長);
    f(FieldInfo{u"体重", 48, StoredAs::Null}, r.体重);
    f(FieldInfo{u"血液型コード", 49, StoredAs::Null}, r.血液型コード);
    f(FieldInfo{u"更新年", 50, StoredAs::AsRead}, r.更新年);
    f(FieldInfo{u"更新期", 52, StoredAs::AsRead}, r.更新期);
  }
  template <class Self, class F>
  static void ForEachField(Self& r, F&& f) {
    ForEachProfileField(r, f, StoredAs::AsRead);
  }
  bool operator==(const ShinjinRecord&) const = default;
};

// One course's figures of a racer record (10 bytes); the columns are the
// course as a kanji numeral, "コース" and the field's name.
struct SenshuCourseBlock {
  static constexpr int kSize = 10;
  qint16 勝率 = 0;
  quint8 平均Sタイミング = 0;
  qint16 平均S順位 = 0;
  quint8 進入回数 = 0;
  quint8 出走回数 = 0;
  quint8 一着回数 = 0;
  quint8 二着回数 = 0;
  quint8 三着回数 = 0;
  bool operator==(const SenshuCourseBlock&) const = default;
};

// The column names of course 1..6's block fields, in field order.
const std::array<QString, 8>& SenshuCourseColumns(int intCourse);

// Racer record (S file): the profile for `Ｔ選手情報`, then the term
// statistics for `Ｔ期別成績`.
struct SenshuRecord : ShinjinRecord {
  static constexpr int kSize = 157;
  static constexpr int kProfileSize = 53;  // offsets 0..52 go to `Ｔ選手情報`
  quint8 級コード = 0;
  qint16 勝率 = 0;
  quint8 能力指数 = 0;
  qint16 平均進入コース = 0;
  quint8 平均Ｓタイミング = 0;
  qint16 平均Ｓ順位 = 0;
  qint16 平均展示タイム順位 = 0;
  qint16 平均人気順位 = 0;
  qint16 回収率 = 0;
  quint8 事故点合計 = 0;
  quint8 事故点出走回数 = 0;
  quint8 出走回数 = 0;
  quint8 一着回数 = 0;
  quint8 二着回数 = 0;
  quint8 三着回数 = 0;
  quint8 四着回数 = 0;
  quint8 五着回数 = 0;
  quint8 六着回数 = 0;
  quint8 S0回数 = 0;
  quint8 S1回数 = 0;
  quint8 S2回数 = 0;
  quint8 Ｆ回数 = 0;
  quint8 L0回数 = 0;
  quint8 L1回数 = 0;
  quint8 K0回数 = 0;
  quint8 K1回数 = 0;
  quint8 優勝回数 = 0;
  quint8 優出回数 = 0;
  quint8 記念優勝回数 = 0;
  quint8 記念優出回数 = 0;
  quint8 逃げ回数 = 0;
  quint8 捲り回数 = 0;
  quint8 捲り差し回数 = 0;
  quint8 差し回数 = 0;
  quint8 抜き回数 = 0;
  quint8 恵まれ回数 = 0;
  quint8 つけまい回数 = 0;
  quint8 決まり手不明回数 = 0;
  std::array<SenshuCourseBlock, 6> コース{};  // courses 1..6

  template <class Self, class F>
  static void ForEachProfileField(Self& r, F&& f) {
    ShinjinRecord::ForEachProfileField(r, f, StoredAs::Null);
  }
  // The term statistics (`Ｔ期別成績`), courses included.
  template <class Self, class F>
  static void ForEachTermField(Self& r, F&& f) {
    f(FieldInfo{u"級コード", 53, StoredAs::AsRead}, r.級コード);
    f(FieldInfo{u"勝率", 54, StoredAs::Null}, r.勝率);
    f(FieldInfo{u"能力指数", 56, StoredAs::Null}, r.能力指数);
    f(FieldInfo{u"平均進入コース", 57, StoredAs::Null}, r.平均進入コース);
    f(FieldInfo{u"平均Ｓタイミング", 59, StoredAs::Null}, r.平均Ｓタイミング);
    f(FieldInfo{u"平均Ｓ順位", 60, StoredAs::Null}, r.平均Ｓ順位);
    f(FieldInfo{u"平均展示タイム順位", 62, StoredAs::Null}, r.平均展示タイム順位);
    f(FieldInfo{u"平均人気順位", 64, StoredAs::Null}, r.平均人気順位);
    f(FieldInfo{u"回収率", 66, StoredAs::Null}, r.回収率);
    f(FieldInfo{u"事故点合計", 68, StoredAs::Null}, r.事故点合計);
    f(FieldInfo{u"事故点出走回数", 69, StoredAs::AsRead}, r.事故点出走回数);
    f(FieldInfo{u"出走回数", 70, StoredAs::AsRead}, r.出走回数);
    f(FieldInfo{u"一着回数", 71, StoredAs::AsRead}, r.一着回数);
    f(FieldInfo{u"二着回数", 72, StoredAs::AsRead}, r.二着回数);
    f(FieldInfo{u"三着回数", 73, StoredAs::AsRead}, r.三着回数);
    f(FieldInfo{u"四着回数", 74, StoredAs::AsRead}, r.四着回数);
    f(FieldInfo{u"五着回数", 75, StoredAs::AsRead}, r.五着回数);
    f(FieldInfo{u"六着回数", 76, StoredAs::AsRead}, r.六着回数);
    f(FieldInfo{u"S0回数", 77, StoredAs::AsRead}, r.S0回数);
    f(FieldInfo{u"S1回数", 78, StoredAs::AsRead}, r.S1回数);
    f(FieldInfo{u"S2回数", 79, StoredAs::AsRead}, r.S2回数);
    f(FieldInfo{u"Ｆ回数", 80, StoredAs::AsRead}, r.Ｆ回数);
    f(FieldInfo{u"L0回数", 81, StoredAs::AsRead}, r.L0回数);
    f(FieldInfo{u"L1回数", 82, StoredAs::AsRead}, r.L1回数);
    f(FieldInfo{u"K0回数", 83, StoredAs::AsRead}, r.K0回数);
    f(FieldInfo{u"K1回数", 84, StoredAs::AsRead}, r.K1回数);
    f(FieldInfo{u"優勝回数", 85, StoredAs::AsRead}, r.優勝回数);
    f(FieldInfo{u"優出回数", 86, StoredAs::AsRead}, r.優出回数);
    f(FieldInfo{u"記念優勝回数", 87, StoredAs::AsRead}, r.記念優勝回数);
    f(FieldInfo{u"記念優出回数", 88, StoredAs::AsRead}, r.記念優出回数);
    f(FieldInfo{u"逃げ回数", 89, StoredAs::AsRead}, r.逃げ回数);
    f(FieldInfo{u"捲り回数", 90, StoredAs::AsRead}, r.捲り回数);
    f(FieldInfo{u"捲り差し回数", 91, StoredAs::AsRead}, r.捲り差し回数);
    f(FieldInfo{u"差し回数", 92, StoredAs::AsRead}, r.差し回数);
    f(FieldInfo{u"抜き回数", 93, StoredAs::AsRead}, r.抜き回数);
    f(FieldInfo{u"恵まれ回数", 94, StoredAs::AsRead}, r.恵まれ回数);
    f(FieldInfo{u"つけまい回数", 95, StoredAs::AsRead}, r.つけまい回数);
    f(FieldInfo{u"決まり手不明回数", 96, StoredAs::AsRead}, r.決まり手不明回数);
    for (int c = 0; c < 6; ++c) {
      const auto& names = SenshuCourseColumns(c + 1);
      const int base = 97 + c * SenshuCourseBlock::kSize;
      auto& b = r.コース[c];
      f(FieldInfo{names[0], base + 0, StoredAs::Null}, b.勝率);
      f(FieldInfo{names[1], base + 2, StoredAs::Null}, b.平均Sタイミング);
      f(FieldInfo{names[2], base + 3, StoredAs::Null}, b.平均S順位);
      f(FieldInfo{names[3], base + 5, StoredAs::AsRead}, b.進入回数);
      f(FieldInfo{names[4], base + 6, StoredAs::AsRead}, b.出走回数);
      f(FieldInfo{names[5], base + 7, StoredAs::AsRead}, b.一着回数);
      f(FieldInfo{names[6], base + 8, StoredAs::AsRead}, b.二着回数);
      f(FieldInfo{names[7], base + 9, StoredAs::AsRead}, b.三着回数);
    }
  }
  template <class Self, class F>
  static void ForEachField(Self& r, F&& f) {
    ForEachProfileField(r, f);
    ForEachTermField(r, f);
  }
  bool operator==(const SenshuRecord&) const = default;
};

// ---------------------------------------------------------------- meetings

struct KaisaiRecord {
  static constexpr int kSize = 89;
  qint32 開催ＩＤ = 0;
  quint8 場コード = 0;
  Date 初日;
  double 日数 = 0;  // number of race days, held in an 8-byte double
  quint8 期間 = 0;  // calendar days from 初日 to the last day inclusive
  quint8 グレードコード = 0;
  quint8 分類コード = 0;
  bool 女子限定 = false;
  bool 準優制 = false;
  quint8 Ｓ展示ルール = 0;
  QString 開催名;

  template <class Self, class F>
  static void ForEachField(Self& r, F&& f) {
    f(FieldInfo{u"開催ＩＤ", 0, StoredAs::Key}, r.開催ＩＤ);
    f(FieldInfo{u"場コード", 4, StoredAs::AsRead}, r.場コード);
    f(FieldInfo{u"初日", 5, StoredAs::AsRead}, r.初日);
    f(FieldInfo{u"日数", 13, StoredAs::AsRead}, r.日数);
    f(FieldInfo{u"期間", 21, StoredAs::AsRead}, r.期間);
    f(FieldInfo{u"グレードコード", 22, StoredAs::AsRead}, r.グレードコード);
    f(FieldInfo{u"分類コード", 23, StoredAs::AsRead}, r.分類コード);
    f(FieldInfo{u"女子限定", 24, StoredAs::AsRead}, r.女子限定);
    f(FieldInfo{u"準優制", 26, StoredAs::AsRead}, r.準優制);
    f(FieldInfo{u"Ｓ展示ルール", 28, StoredAs::AsRead}, r.Ｓ展示ルール);
    f(FieldInfo{u"開催名", 29, StoredAs::Text, 60}, r.開催名);
  }
  bool operator==(const KaisaiRecord&) const = default;
};

// ---------------------------------------------------------------- races

struct KaisaibiRecord {
  static constexpr int kSize = 8;
  quint8 場コード = 0;
  qint32 開催ＩＤ = 0;
  quint8 日次 = 0;
  quint8 日次種別コード = 0;  // 1 last day, 2 semi-final day
  quint8 RaceCount = 0;       // race records that follow for this venue-day

  template <class Self, class F>
  static void ForEachField(Self& r, F&& f) {
    f(FieldInfo{u"場コード", 0, StoredAs::Key}, r.場コード);
    f(FieldInfo{u"開催ＩＤ", 1, StoredAs::AsRead}, r.開催ＩＤ);
    f(FieldInfo{u"日次", 5, StoredAs::AsRead}, r.日次);
    f(FieldInfo{u"日次種別コード", 6, StoredAs::AsRead}, r.日次種別コード);
    f(FieldInfo{u"RaceCount", 7, StoredAs::NotStored}, r.RaceCount);
  }
  bool operator==(const KaisaibiRecord&) const = default;
};

struct RaceRecord {
  static constexpr int kSize = 58;
  qint32 レースＩＤ = 0;
  quint8 競走番号 = 0;
  quint8 Ｒグレードコード = 0;
  Date 電話投票締切時刻;
  QString 競走名;
  quint8 競走種別コード = 0;
  bool 進入固定 = false;
  bool Ｒ女子限定 = false;
  quint8 ボート種別コード = 0;
  qint16 距離 = 0;
  quint8 天候コード = 0;
  qint16 風位コード = 0;
  quint8 風向コード = 0;
  quint8 風速 = 0;
  quint8 波高 = 0;
  qint16 気温 = 0;
  qint16 水温 = 0;
  quint8 有効艇数 = 0;
  quint8 完走艇数 = 0;
  quint8 単勝発売 = 0;
  quint8 複勝発売 = 0;
  quint8 二連単発売 = 0;
  quint8 二連複発売 = 0;
  quint8 拡連複発売 = 0;
  quint8 三連単発売 = 0;
  quint8 三連複発売 = 0;
  bool 競走成績 = false;
  bool Ｓ展示入力 = false;
  quint8 HaraimodoshiCount = 0;  // payout records that follow

  template <class Self, class F>
  static void ForEachField(Self& r, F&& f) {
    f(FieldInfo{u"レースＩＤ", 0, StoredAs::Key}, r.レースＩＤ);
    f(FieldInfo{u"競走番号", 4, StoredAs::AsRead}, r.競走番号);
    f(FieldInfo{u"Ｒグレードコード", 5, StoredAs::AsRead}, r.Ｒグレードコード);
    f(FieldInfo{u"電話投票締切時刻", 6, StoredAs::AsRead}, r.電話投票締切時刻);
    f(FieldInfo{u"競走名", 14, StoredAs::Text, 12}, r.競走名);
    f(FieldInfo{u"競走種別コード", 26, StoredAs::AsRead}, r.競走種別コード);
    f(FieldInfo{u"進入固定", 27, StoredAs::AsRead}, r.進入固定);
    f(FieldInfo{u"Ｒ女子限定", 29, StoredAs::AsRead}, r.Ｒ女子限定);
    f(FieldInfo{u"ボート種別コード", 31, StoredAs::AsRead}, r.ボート種別コード);
    f(FieldInfo{u"距離", 32, StoredAs::AsRead}, r.距離);
    f(FieldInfo{u"天候コード", 34, StoredAs::Null}, r.天候コード);
    f(FieldInfo{u"風位コード", 35, StoredAs::Null}, r.風位コード);
    f(FieldInfo{u"風向コード", 37, StoredAs::Null}, r.風向コード);
    f(FieldInfo{u"風速", 38, StoredAs::Null}, r.風速);
    f(FieldInfo{u"波高", 39, StoredAs::Null}, r.波高);
    f(FieldInfo{u"気温", 40, StoredAs::Null}, r.気温);
    f(FieldInfo{u"水温", 42, StoredAs::Null}, r.水温);
    f(FieldInfo{u"有効艇数", 44, StoredAs::Null}, r.有効艇数);
    f(FieldInfo{u"完走艇数", 45, StoredAs::Null}, r.完走艇数);
    f(FieldInfo{u"単勝発売", 46, StoredAs::AsRead}, r.単勝発売);
    f(FieldInfo{u"複勝発売", 47, StoredAs::AsRead}, r.複勝発売);
    f(FieldInfo{u"二連単発売", 48, StoredAs::AsRead}, r.二連単発売);
    f(FieldInfo{u"二連複発売", 49, StoredAs::AsRead}, r.二連複発売);
    f(FieldInfo{u"拡連複発売", 50, StoredAs::AsRead}, r.拡連複発売);
    f(FieldInfo{u"三連単発売", 51, StoredAs::AsRead}, r.三連単発売);
    f(FieldInfo{u"三連複発売", 52, StoredAs::AsRead}, r.三連複発売);
    f(FieldInfo{u"競走成績", 53, StoredAs::AsRead}, r.競走成績);
    f(FieldInfo{u"Ｓ展示入力", 55, StoredAs::AsRead}, r.Ｓ展示入力);
    f(FieldInfo{u"HaraimodoshiCount", 57, StoredAs::NotStored}, r.HaraimodoshiCount);
  }
  bool operator==(const RaceRecord&) const = default;
};

struct HaraimodoshiRecord {
  static constexpr int kSize = 9;
  quint8 勝式コード = 0;
  qint16 的中舟券 = 0;
  qint32 払戻金 = 0;
  quint8 人気 = 0;
  quint8 Unused = 0;  // not read by the import

  template <class Self, class F>
  static void ForEachField(Self& r, F&& f) {
    f(FieldInfo{u"勝式コード", 0, StoredAs::AsRead}, r.勝式コード);
    f(FieldInfo{u"的中舟券", 1, StoredAs::AsRead}, r.的中舟券);
    f(FieldInfo{u"払戻金", 3, StoredAs::AsRead}, r.払戻金);
    f(FieldInfo{u"人気", 7, StoredAs::Null}, r.人気);
    f(FieldInfo{u"Unused", 8, StoredAs::NotStored}, r.Unused);
  }
  bool operator==(const HaraimodoshiRecord&) const = default;
};

// One entrant of a race (boat 1..6 by its place in the race group).
struct ShussoRecord {
  static constexpr int kSize = 118;
  qint16 登録番号 = 0;
  quint8 性別コード = 0;
  quint8 住所コード = 0;
  quint8 前検体重 = 0;
  qint16 体重 = 0;
  qint16 体重調整 = 0;
  quint8 級コード = 0;
  quint8 開催参加日 = 0;
  quint8 Ｆ回数 = 0;
  quint8 Ｌ回数 = 0;
  quint8 事故点合計 = 0;
  quint8 事故点出走回数 = 0;
  quint8 今期出走回数 = 0;
  qint16 平均進入コース = 0;
  qint16 平均展示順位 = 0;
  qint16 勝率 = 0;
  quint8 能力指数 = 0;
  qint16 一着率 = 0;
  qint16 二連率 = 0;
  qint16 三連率 = 0;
  qint16 回収率 = 0;
  quint8 近況出走回数 = 0;
  quint8 平均Ｓタイミング = 0;
  qint16 平均Ｓ順位 = 0;
  quint8 近況Ｓ回数 = 0;
  qint16 予想コース勝率 = 0;
  quint8 予想コース出走回数 = 0;
  qint16 Ｓ展示コース勝率 = 0;
  quint8 Ｓ展示コース出走回数 = 0;
  qint16 当地勝率 = 0;
  qint16 当地二連率 = 0;
  quint8 番組表モーター番号 = 0;
  quint8 モーター番号 = 0;
  qint16 モーター勝率 = 0;
  qint16 モーター二連率 = 0;
  qint16 モーター出走回数 = 0;
  qint16 モーター評価ポイント = 0;
  quint8 モーター評価回数 = 0;
  quint8 番組表ボート番号 = 0;
  quint8 ボート番号 = 0;
  qint16 ボート勝率 = 0;
  qint16 ボート二連率 = 0;
  qint16 ボート出走回数 = 0;
  qint16 今節勝率 = 0;
  qint16 今節二連率 = 0;
  quint8 今節出走回数 = 0;
  quint8 今節平均Ｓタイミング = 0;
  qint16 今節平均Ｓ順位 = 0;
  quint8 今節Ｓ回数 = 0;
  qint16 今節平均展示順位 = 0;
  quint8 今節展示回数 = 0;
  quint8 Ｓ展示コース = 0;
  qint16 Ｓ展示Ｓタイミング = 0;
  qint16 展示タイム = 0;
  qint16 チルト = 0;
  quint8 プロペラ = 0;
  quint8 ピストンリング = 0;
  quint8 ピストン = 0;
  quint8 シリンダ = 0;
  quint8 クランクシャフト = 0;
  quint8 ギアケース = 0;
  quint8 キャブレター = 0;
  quint8 電気一式 = 0;
  quint8 キャリアボデー = 0;
  quint8 着順 = 0;
  quint8 着順詳細 = 0;
  quint8 違反 = 0;
  quint8 進入コース = 0;
  qint16 Ｓタイミング = 0;
  quint8 Ｓ順位 = 0;
  qint16 レースタイム = 0;
  quint8 決まり手コード = 0;
  quint8 選手着順点 = 0;
  quint8 ＭＢ着順点 = 0;
  quint8 事故点 = 0;
  quint8 能力指数点 = 0;
  quint8 的中舟券数 = 0;
  qint32 的中払戻金 = 0;
  qint16 人気率 = 0;
  quint8 人気 = 0;
  quint8 進入指数 = 0;
  quint8 予想進入コース = 0;
  quint8 予想進入位置 = 0;

  template <class Self, class F>
  static void ForEachField(Self& r, F&& f) {
    using S = StoredAs;
    f(FieldInfo{u"登録番号", 0, S::AsRead}, r.登録番号);
    f(FieldInfo{u"性別コード", 2, S::AsRead}, r.性別コード);
    f(FieldInfo{u"住所コード", 3, S::AsRead}, r.住所コード);
    f(FieldInfo{u"前検体重", 4, S::Null}, r.前検体重);
    f(FieldInfo{u"体重", 5, S::Null}, r.体重);
    f(FieldInfo{u"体重調整", 7, S::Less16384}, r.体重調整);
    f(FieldInfo{u"級コード", 9, S::AsRead}, r.級コード);
    f(FieldInfo{u"開催参加日", 10, S::AsRead}, r.開催参加日);
    f(FieldInfo{u"Ｆ回数", 11, S::AsRead}, r.Ｆ回数);
    f(FieldInfo{u"Ｌ回数", 12, S::AsRead}, r.Ｌ回数);
    f(FieldInfo{u"事故点合計", 13, S::AsRead}, r.事故点合計);
    f(FieldInfo{u"事故点出走回数", 14, S::AsRead}, r.事故点出走回数);
    f(FieldInfo{u"今期出走回数", 15, S::AsRead}, r.今期出走回数);
    f(FieldInfo{u"平均進入コース", 16, S::Null}, r.平均進入コース);
    f(FieldInfo{u"平均展示順位", 18, S::Null}, r.平均展示順位);
    f(FieldInfo{u"勝率", 20, S::Null}, r.勝率);
    f(FieldInfo{u"能力指数", 22, S::Null}, r.能力指数);
    f(FieldInfo{u"一着率", 23, S::Null}, r.一着率);
    f(FieldInfo{u"二連率", 25, S::Null}, r.二連率);
    f(FieldInfo{u"三連率", 27, S::Null}, r.三連率);
    f(FieldInfo{u"回収率", 29, S::Null}, r.回収率);
    f(FieldInfo{u"近況出走回数", 31, S::AsRead}, r.近況出走回数);
    f(FieldInfo{u"平均Ｓタイミング", 32, S::Null}, r.平均Ｓタイミング);
    f(FieldInfo{u"平均Ｓ順位", 33, S::Null}, r.平均Ｓ順位);
    f(FieldInfo{u"近況Ｓ回数", 35, S::AsRead}, r.近況Ｓ回数);
    f(FieldInfo{u"予想コース勝率", 36, S::Null}, r.予想コース勝率);
    f(FieldInfo{u"予想コース出走回数", 38, S::AsRead}, r.予想コース出走回数);
    f(FieldInfo{u"Ｓ展示コース勝率", 39, S::Null}, r.Ｓ展示コース勝率);
    f(FieldInfo{u"Ｓ展示コース出走回数", 41, S::AsRead}, r.Ｓ展示コース出走回数);
    f(FieldInfo{u"当地勝率", 42, S::Null}, r.当地勝率);
    f(FieldInfo{u"当地二連率", 44, S::Null}, r.当地二連率);
    f(FieldInfo{u"番組表モーター番号", 46, S::AsRead}, r.番組表モーター番号);
    f(FieldInfo{u"モーター番号", 47, S::AsRead}, r.モーター番号);
    f(FieldInfo{u"モーター勝率", 48, S::Null}, r.モーター勝率);
    f(FieldInfo{u"モーター二連率", 50, S::Null}, r.モーター二連率);
    f(FieldInfo{u"モーター出走回数", 52, S::AsRead}, r.モーター出走回数);
    f(FieldInfo{u"モーター評価ポイント", 54, S::Less16384}, r.モーター評価ポイント);
    f(FieldInfo{u"モーター評価回数", 56, S::AsRead}, r.モーター評価回数);
    f(FieldInfo{u"番組表ボート番号", 57, S::AsRead}, r.番組表ボート番号);
    f(FieldInfo{u"ボート番号", 58, S::AsRead}, r.ボート番号);
    f(FieldInfo{u"ボート勝率", 59, S::Null}, r.ボート勝率);
    f(FieldInfo{u"ボート二連率", 61, S::Null}, r.ボート二連率);
    f(FieldInfo{u"ボート出走回数", 63, S::AsRead}, r.ボート出走回数);
    f(FieldInfo{u"今節勝率", 65, S::Null}, r.今節勝率);
    f(FieldInfo{u"今節二連率", 67, S::Null}, r.今節二連率);
    f(FieldInfo{u"今節出走回数", 69, S::AsRead}, r.今節出走回数);
    f(FieldInfo{u"今節平均Ｓタイミング", 70, S::Null}, r.今節平均Ｓタイミング);
    f(FieldInfo{u"今節平均Ｓ順位", 71, S::Null}, r.今節平均Ｓ順位);
    f(FieldInfo{u"今節Ｓ回数", 73, S::AsRead}, r.今節Ｓ回数);
    f(FieldInfo{u"今節平均展示順位", 74, S::Null}, r.今節平均展示順位);
    f(FieldInfo{u"今節展示回数", 76, S::AsRead}, r.今節展示回数);
    f(FieldInfo{u"Ｓ展示コース", 77, S::Null}, r.Ｓ展示コース);
    f(FieldInfo{u"Ｓ展示Ｓタイミング", 78, S::Less16384}, r.Ｓ展示Ｓタイミング);
    f(FieldInfo{u"展示タイム", 80, S::Null}, r.展示タイム);
    f(FieldInfo{u"チルト", 82, S::Less16384}, r.チルト);
    f(FieldInfo{u"プロペラ", 84, S::Null}, r.プロペラ);
    f(FieldInfo{u"ピストンリング", 85, S::Null}, r.ピストンリング);
    f(FieldInfo{u"ピストン", 86, S::Null}, r.ピストン);
    f(FieldInfo{u"シリンダ", 87, S::Null}, r.シリンダ);
    f(FieldInfo{u"クランクシャフト", 88, S::Null}, r.クランクシャフト);
    f(FieldInfo{u"ギアケース", 89, S::Null}, r.ギアケース);
    f(FieldInfo{u"キャブレター", 90, S::Null}, r.キャブレター);
    f(FieldInfo{u"電気一式", 91, S::Null}, r.電気一式);
    f(FieldInfo{u"キャリアボデー", 92, S::Null}, r.キャリアボデー);
    f(FieldInfo{u"着順", 93, S::Null}, r.着順);
    f(FieldInfo{u"着順詳細", 94, S::Null}, r.着順詳細);
    f(FieldInfo{u"違反", 95, S::Null}, r.違反);
    f(FieldInfo{u"進入コース", 96, S::Null}, r.進入コース);
    f(FieldInfo{u"Ｓタイミング", 97, S::Less16384}, r.Ｓタイミング);
    f(FieldInfo{u"Ｓ順位", 99, S::Null}, r.Ｓ順位);
    f(FieldInfo{u"レースタイム", 100, S::Null}, r.レースタイム);
    f(FieldInfo{u"決まり手コード", 102, S::Null}, r.決まり手コード);
    f(FieldInfo{u"選手着順点", 103, S::Null}, r.選手着順点);
    f(FieldInfo{u"ＭＢ着順点", 104, S::Null}, r.ＭＢ着順点);
    f(FieldInfo{u"事故点", 105, S::Null}, r.事故点);
    f(FieldInfo{u"能力指数点", 106, S::Null}, r.能力指数点);
    f(FieldInfo{u"的中舟券数", 107, S::Null}, r.的中舟券数);
    f(FieldInfo{u"的中払戻金", 108, S::Null}, r.的中払戻金);
    f(FieldInfo{u"人気率", 112, S::Null}, r.人気率);
    f(FieldInfo{u"人気", 114, S::Null}, r.人気);
    f(FieldInfo{u"進入指数", 115, S::Null}, r.進入指数);
    f(FieldInfo{u"予想進入コース", 116, S::Null}, r.予想進入コース);
    f(FieldInfo{u"予想進入位置", 117, S::Null}, r.予想進入位置);
  }
  bool operator==(const ShussoRecord&) const = default;
};

// The pre-race reference of one entrant (after its entrant record when the
// file's results are not complete).
struct NyuryokuSanshoRecord {
  static constexpr int kSize = 30;
  qint16 一コース勝率 = 0;
  quint8 一コース出走回数 = 0;
  qint16 二コース勝率 = 0;
  quint8 二コース出走回数 = 0;
  qint16 三コース勝率 = 0;
  quint8 三コース出走回数 = 0;
  qint16 四コース勝率 = 0;
  quint8 四コース出走回数 = 0;
  qint16 五コース勝率 = 0;
  quint8 五コース出走回数 = 0;
  qint16 六コース勝率 = 0;
  quint8 六コース出走回数 = 0;
  qint16 一号艇平均進入コース = 0;
  qint16 二号艇平均進入コース = 0;
  qint16 三号艇平均進入コース = 0;
  qint16 四号艇平均進入コース = 0;
  qint16 五号艇平均進入コース = 0;
  qint16 六号艇平均進入コース = 0;

  template <class Self, class F>
  static void ForEachField(Self& r, F&& f) {
    using S = StoredAs;
    f(FieldInfo{u"一コース勝率", 0, S::Null}, r.一コース勝率);
    f(FieldInfo{u"一コース出走回数", 2, S::Null}, r.一コース出走回数);
    f(FieldInfo{u"二コース勝率", 3, S::Null}, r.二コース勝率);
    f(FieldInfo{u"二コース出走回数", 5, S::Null}, r.二コース出走回数);
    f(FieldInfo{u"三コース勝率", 6, S::Null}, r.三コース勝率);
    f(FieldInfo{u"三コース出走回数", 8, S::Null}, r.三コース出走回数);
    f(FieldInfo{u"四コース勝率", 9, S::Null}, r.四コース勝率);
    f(FieldInfo{u"四コース出走回数", 11, S::Null}, r.四コース出走回数);
    f(FieldInfo{u"五コース勝率", 12, S::Null}, r.五コース勝率);
    f(FieldInfo{u"五コース出走回数", 14, S::Null}, r.五コース出走回数);
    f(FieldInfo{u"六コース勝率", 15, S::Null}, r.六コース勝率);
    f(FieldInfo{u"六コース出走回数", 17, S::Null}, r.六コース出走回数);
    f(FieldInfo{u"一号艇平均進入コース", 18, S::Null}, r.一号艇平均進入コース);
    f(FieldInfo{u"二号艇平均進入コース", 20, S::Null}, r.二号艇平均進入コース);
    f(FieldInfo{u"三号艇平均進入コース", 22, S::Null}, r.三号艇平均進入コース);
    f(FieldInfo{u"四号艇平均進入コース", 24, S::Null}, r.四号艇平均進入コース);
    f(FieldInfo{u"五号艇平均進入コース", 26, S::Null}, r.五号艇平均進入コース);
    f(FieldInfo{u"六号艇平均進入コース", 28, S::Null}, r.六号艇平均進入コース);
  }
  bool operator==(const NyuryokuSanshoRecord&) const = default;
};

// ---------------------------------------------------------------- files

struct ShinjinFile {
  ShinjinHeader header;
  std::vector<ShinjinRecord> records;
  bool operator==(const ShinjinFile&) const = default;
};

struct SenshuFile {
  SenshuHeader header;
  std::vector<SenshuRecord> records;
  bool operator==(const SenshuFile&) const = default;
};

struct KaisaiFile {
  KaisaiHeader header;
  std::vector<KaisaiRecord> records;
  bool operator==(const KaisaiFile&) const = default;
};

// One race of a race file: the race, its payouts in file order, and boats
// 1..6 (index 0..5) with their pre-race references, which a file with
// complete results (競走成績内容 2) does not carry (left default here).
struct RaceGroup {
  RaceRecord race;
  std::vector<HaraimodoshiRecord> payouts;
  std::array<ShussoRecord, 6> entrants{};
  std::array<NyuryokuSanshoRecord, 6> nyuryoku{};
  bool operator==(const RaceGroup&) const = default;
};

struct KaisaibiGroup {
  KaisaibiRecord day;
  std::vector<RaceGroup> races;
  bool operator==(const KaisaibiGroup&) const = default;
};

struct RaceFile {
  RaceFileHeader header;
  std::vector<KaisaibiGroup> days;
  // The file ended inside a venue-day group (a race, payout, entrant or
  // pre-race record cut short, or fewer races than announced). The complete
  // races read before stay in `days`; the partial race is dropped.
  bool incomplete = false;
  bool operator==(const RaceFile&) const = default;
  // The layout of every race in the file: pre-race records follow the
  // entrants unless the results are complete.
  bool HasNyuryokuSansho() const { return header.競走成績内容 != 2; }
};

// ---------------------------------------------------------------- reading

// The largest race file the format can describe: 24 venue-days of 255 races
// (a byte counts them), each with 255 payouts and six entrants with their
// pre-race records. Record files beyond the program's bound are refused.
inline constexpr qint64 kLargestRaceFile =
    RaceFileHeader::kSize +
    24 * (KaisaibiRecord::kSize + 255 * (RaceRecord::kSize + 255 * HaraimodoshiRecord::kSize +
                                         6 * (ShussoRecord::kSize + NyuryokuSanshoRecord::kSize)));
static_assert(kLargestRaceFile <= vt::limits::kRecordFile);
static_assert(SenshuHeader::kSize + 32767 * SenshuRecord::kSize <= vt::limits::kRecordFile);

// Reads a whole record file; a file that cannot be opened raises
// ErrFileNotFound or ErrPathFileAccess with a text naming it, a file larger
// than any record file (vt::limits::kRecordFile) ErrFailure with
// DamagedFileMessage, before it is read.
QByteArray LoadRecordFile(const QString& strPath);

// Parse a record file. Each raises ErrFailure with the text of a file of
// another format version when the header's first byte is not 23 (a file too
// short for its header counts as such). A trailing partial record at the top
// level of a file is dropped.
//
// A file whose values cannot be the vendor's raises ErrFailure with
// DamagedFileMessage, so that nothing of it is stored:
//  - a date that is not a finite day serial the program holds (NaN, 1e300);
//    the key date of a race file must also be a whole day whose race IDs
//    fit their 32 bits;
//  - the year, month or term of a racer or meeting file's header out of the
//    calendar (month 1..12, term 1..2);
//  - a code that indexes the program's tables out of its table: venue
//    (場コード 1..24), grade (グレードコード, Ｒグレードコード 1..5), bet kind
//    (勝式コード 1, 2, 21, 22, 23, 31, 32);
//  - a number held as a double (日数) that is not finite or does not fit
//    the 32-bit column it fills.
ShinjinFile ReadShinjinFile(const QByteArray& bytes);
SenshuFile ReadSenshuFile(const QByteArray& bytes);
KaisaiFile ReadKaisaiFile(const QByteArray& bytes);
RaceFile ReadRaceFile(const QByteArray& bytes);

// The text of the format-version failure.
QString FormatVersionMessage();
// The text of a record file whose contents cannot be right.
QString DamagedFileMessage();

// A Text field's bytes as text: trailing ASCII blanks (0x20) removed, then
// decoded from code page 932 (a full-width blank at the end stays).
QString DecodeFixedText(const char* data, int length);

// One record decoded from R::kSize bytes at `data` (the caller checked that
// they are there), field by field at its offset.
template <class R>
void DecodeRecord(const char* data, R& r) {
  R::ForEachField(r, [data](const FieldInfo& info, auto& m) {
    using T = std::remove_cvref_t<decltype(m)>;
    const char* p = data + info.offset;
    if constexpr (std::is_same_v<T, quint8>) {
      m = static_cast<quint8>(*p);
    } else if constexpr (std::is_same_v<T, qint16>) {
      m = qFromLittleEndian<qint16>(p);
    } else if constexpr (std::is_same_v<T, bool>) {
      m = qFromLittleEndian<qint16>(p) != 0;
    } else if constexpr (std::is_same_v<T, qint32>) {
      m = qFromLittleEndian<qint32>(p);
    } else if constexpr (std::is_same_v<T, double>) {
      m = std::bit_cast<double>(qFromLittleEndian<quint64>(p));
    } else if constexpr (std::is_same_v<T, Date>) {
      m.serial = std::bit_cast<double>(qFromLittleEndian<quint64>(p));
    } else {
      static_assert(std::is_same_v<T, QString>);
      m = DecodeFixedText(p, info.length);
    }
  });
}

}  // namespace vtx

// The two conversions every import shares (with the other import helpers in
// basImport.h).
namespace basImport {

// Kinds of missing-value codes: Byte 255, Integer, Long and Date -1.
inline constexpr int kNullByte = 2;
inline constexpr int kNullInteger = 3;
inline constexpr int kNullLong = 4;
inline constexpr int kNullDate = 8;

// Null when `value` is the missing code of `intKind`, else the value (an
// integer; for kNullDate a date). Any other kind gives the value unchanged.
vt::Variant ToNullVariant(qint64 value, int intKind);
vt::Variant ToNullVariant(const vtx::Date& value, int intKind);
// ToNullVariant of a whole number, as a Nullable.
inline vt::Nullable<qint64> ToNullNumber(qint64 value, int intKind) {
  switch (intKind) {
    case kNullByte:
      if (value == 255) return vt::null;
      break;
    case kNullInteger:
    case kNullLong:
    case kNullDate:
      if (value == -1) return vt::null;
      break;
    default: break;
  }
  return value;
}

// A fixed-length text: cut to `intLength` Shift-JIS bytes, trailing ASCII
// blanks removed.
QString FixStrTrim(const QString& strText, int intLength);

}  // namespace basImport

namespace vtx {

// The missing code of a whole-number field of type T: 255 in a byte, else -1.
template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) constexpr T MissingCode() {
  return static_cast<T>(sizeof(T) == 1 ? 255 : -1);
}

// The value the import stores for a whole-number field (see StoredAs): the
// missing codes as Null where the field says so.
template <class T>
requires(std::is_integral_v<T> &&
         !std::is_same_v<T, bool>) vt::Nullable<qint64> StoredNumber(const FieldInfo& info, T value) {
  const qint64 v = value;
  switch (info.stored) {
    case StoredAs::Null:
      return value == MissingCode<T>() ? vt::Nullable<qint64>(vt::null) : vt::Nullable<qint64>(v);
    case StoredAs::Less16384:
      return v == -1 ? vt::Nullable<qint64>(vt::null) : vt::Nullable<qint64>(v - 16384);
    default: return v;
  }
}

// The value the import stores for a field (see StoredAs): Booleans as -1/0,
// dates as dates, the missing codes as Null where the field says so.
template <class T>
vt::Variant StoredValue(const FieldInfo& info, const T& value) {
  if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, bool> || std::is_same_v<T, double>) {
    return vt::Variant(value);
  } else if constexpr (std::is_same_v<T, Date>) {
    if (info.stored == StoredAs::Null) return basImport::ToNullVariant(value, basImport::kNullDate);
    return vt::Variant(value);
  } else {
    return vt::Variant(StoredNumber(info, value));
  }
}

}  // namespace vtx
