#pragma once
// The racing association's public race files, read into plain structs:
//  - the program of a race day (番組表, "B"): the venues racing that day, their
//    races and the six entrants of each, as printed in the morning;
//  - the results of a race day (競走成績, "K"): each race's finish, courses,
//    start timings, times, conditions and payouts;
//  - the racers' term statistics (期別成績, the "fan handbook"): one record a
//    racer, twice a year.
// Each is a Shift-JIS text of fixed-width lines. Fields are read by their
// byte offsets in the line (never by splitting on blanks: numbers fill their
// slots, e.g. "55.1210.00100.00"), texts decoded as code page 932. Lines may
// end in CRLF or LF.
//
// A line that cannot be what the layout says raises vt::ErrFailure with a
// text naming the file and the line (ParseFailureMessage), so that nothing of
// the file is stored; so does a number larger than the race tables hold: a
// motor or boat number above 255, a wave height or a popularity above 254.

#include <QByteArray>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "data/oddstables.h"

namespace pubdata {

// ---------------------------------------------------------------- kinds

enum class FileKind { Program, Results, Handbook };

// The number of bet kinds the results print (every kind of the table
// odds::kBetKinds), and their 勝式コード in the order printed.
inline constexpr int kBetKindCount = odds::kBetKindCount;
inline constexpr std::array<int, kBetKindCount> kShoshikiCodes = {1, 2, 21, 22, 23, 31, 32};
// The index (0..6) of a 勝式コード in kShoshikiCodes; -1 for any other code.
int BetKindIndex(int intShoshiki);

// How a bet kind of a race was sold (the race's ..発売 columns).
inline constexpr int kSaleNormal = 1;      // sold, payouts as printed
inline constexpr int kSaleFuseiritsu = 2;  // 不成立: not established, refunded
inline constexpr int kSaleTokubarai = 3;   // 特払い: no winning ticket, every ticket pays 70 yen
inline constexpr int kSaleAbsent = 4;      // the kind is not printed (a label only, 2005)

// ---------------------------------------------------------------- B

struct ProgramEntrant {
  int teiban = 0;  // boat 1..6
  int toban = 0;   // 登録番号
  QString name;    // cut to four characters by the file, as printed (inner full-width blank
                   // kept: "森　照夫"), trailing full-width blanks removed
  int age = 0;
  QString shibu;         // 支部 (出身 in 2005 files): two characters, e.g. "長崎"
  int weight = 0;        // kg
  int kyu = 0;           // class: 1 A1, 2 A2, 3 B1, 4 B2
  int winRate = 0;       // 全国勝率 ×100 (4.23 → 423)
  int twoRate = 0;       // 全国2連率 in hundredths of a percent (17.57 → 1757)
  int localWinRate = 0;  // 当地勝率 ×100 (0.00 when no local starts)
  int localTwoRate = 0;  // 当地2連率, hundredths of a percent
  int motor = 0;         // モーター NO
  int motorTwoRate = 0;  // hundredths of a percent; 0.00 for every motor of a renewed venue
  int boat = 0;          // ボート NO
  int boatTwoRate = 0;
  QByteArray konsetu;  // 今節成績: the 12 bytes as printed (two a meeting day; blank = no race)
  int hayami = 0;      // 早見: the racer's other race that day at this venue, 0 when blank
  bool operator==(const ProgramEntrant&) const = default;
};

struct ProgramRace {
  int number = 0;           // 1..12
  QString name;             // race name, trailing full-width blanks removed
  bool fixedEntry = false;  // 進入固定
  int distance = 0;         // metres
  int deadlineHour = 0;     // 電話投票締切予定 HH:MM
  int deadlineMinute = 0;
  std::array<ProgramEntrant, 6> entrants{};  // boats 1..6 in order
  bool operator==(const ProgramRace&) const = default;
};

struct ProgramVenue {
  int jyo = 0;               // venue code of the block marker (01..24)
  bool placeholder = false;  // "この場のデータ更新は、…お待ちください。": nothing else is set
  QString title;             // meeting title of the title line, trailing full-width blanks removed
  int day = 0;               // 第N日
  double date = 0;           // day serial of the date line
  std::vector<ProgramRace> races;  // in file order
  bool operator==(const ProgramVenue&) const = default;
};

struct ProgramFile {
  double date = 0;                   // the race day
  std::vector<ProgramVenue> venues;  // in file order
  bool operator==(const ProgramFile&) const = default;
};

// ---------------------------------------------------------------- K

// Finish codes (着順): 1..6 places, 10 S0, 11 S1, 12 S2, 13 F, 14 L0, 15 L1,
// 16 K0, 17 K1; 0 for "00" (the boat that was left when the race was not
// established).
struct ResultEntrant {
  int finish = 0;
  int teiban = 0;  // 1..6
  int toban = 0;
  QString name;   // full name as HandbookRecord::name spells it
  int motor = 0;  // the motor actually raced
  int boat = 0;
  std::optional<int> tenji;     // exhibition time ×100 (6.69 → 669); none on "K ."
  std::optional<int> course;    // course taken 1..6; none when blank
  std::optional<int> st;        // start timing ×100; negative for a flying start (F0.03 → -3),
                                // positive for a late one with a time (L1.02 → 102); none when
                                // no time is printed ("L .", "K .")
  std::optional<int> raceTime;  // tenths of a second (1.48.9 → 1089); none on "  .  . "
  bool operator==(const ResultEntrant&) const = default;
};

struct ResultPayout {
  int shoshiki = 0;               // 勝式コード 1, 2, 21, 22, 23, 31, 32
  int ticket = 0;                 // the combination as digits ("3-1-5" → 315)
  int amount = 0;                 // yen per 100-yen ticket
  std::optional<int> popularity;  // 人気; none on 単勝 and 複勝 lines
  bool operator==(const ResultPayout&) const = default;
};

struct ResultRace {
  int number = 0;
  QString name;
  bool fixedEntry = false;
  int distance = 0;
  int weather = 0;        // 天候コード: 1 晴, 2 曇り (also "曇"), 3 雨, 4 雪, 5 霧
  int windDirection = 0;  // 風位コード as the code tables spell it: 1 無風, 2 北, 23 北東, 3 東,
                          // 43 南東, 4 南, 45 南西, 5 西, 25 北西
  int windSpeed = 0;      // m/s
  int wave = 0;           // cm
  int kimarite = 0;  // 決まり手コード: 1 逃げ, 2 まくり, 3 まくり差し, 4 差し, 5 抜き,
                     // 6 恵まれ, 7 つけまい; 0 when blank (race not established)
  bool established = true;                  // false: "レース不成立"
  std::array<ResultEntrant, 6> entrants{};  // in file order (finish order)
  // Sale status of each bet kind, in kShoshikiCodes order (kSale...). A race
  // not established has every kind kSaleFuseiritsu.
  std::array<int, kBetKindCount> sale{};
  std::vector<ResultPayout> payouts;  // in file order, dead-heat lines included
  bool operator==(const ResultRace&) const = default;
};

struct ResultVenue {
  int jyo = 0;
  bool placeholder = false;  // "データは、この場の全レース終了後に登録されます。": nothing else is set
  QString title;  // of the title line
  int day = 0;    // 第N日
  double date = 0;
  std::vector<int> cancelled;     // race numbers whose summary row reads "中　止", ascending
  std::vector<ResultRace> races;  // the race sections in file order
  bool operator==(const ResultVenue&) const = default;
};

struct ResultFile {
  double date = 0;
  std::vector<ResultVenue> venues;
  bool operator==(const ResultFile&) const = default;
};

// ---------------------------------------------------------------- handbook

struct HandbookCourse {
  int entries = 0;              // 進入回数
  int twoRate = 0;              // 複勝率 (top-two rate), tenths of a percent
  int avgST = 0;                // 平均スタートタイミング ×100
  int avgSRank = 0;             // 平均スタート順位 ×100
  std::array<int, 6> places{};  // 1着..6着
  int f = 0, l0 = 0, l1 = 0, k0 = 0, k1 = 0, s0 = 0, s1 = 0, s2 = 0;
  bool operator==(const HandbookCourse&) const = default;
};

struct HandbookRecord {
  int toban = 0;
  QString name;          // surname, one full-width blank, given name: the printed eight characters
                         // split at their widest inner run of full-width blanks (the first of
                         // equal runs), other blanks removed; no blank when there is no inner run
  QString kana;          // half-width katakana as printed, trailing blanks removed
  QString shibu;         // 支部, two characters
  int kyu = 0;           // 1 A1 .. 4 B2
  double birthDate = 0;  // day serial (S: 1925 + YY, H: 1988 + YY, T: 1911 + YY, R: 2018 + YY)
  int sex = 0;           // 1 male, 2 female
  int age = 0;
  int height = 0;   // cm
  int weight = 0;   // kg
  int blood = 0;    // 血液型コード: 1 A, 2 B, 3 AB, 4 O; 0 blank
  int winRate = 0;  // 勝率 ×100
  int twoRate = 0;  // 複勝率, tenths of a percent
  int firsts = 0, seconds = 0, starts = 0;
  int finals = 0, wins = 0;  // 優出回数, 優勝回数
  int avgST = 0;             // ×100
  std::array<HandbookCourse, 6> courses{};
  std::array<int, 3> previousKyu{};  // 前期, 前々期, 前々々期 class; 0 when blank
  int previousAbility = 0;           // 前期能力指数 ×100
  int ability = 0;                   // 今期能力指数 ×100
  int labelYear = 0;                 // the term's year and number as printed (not used for the term)
  int labelTerm = 0;
  double periodFrom = 0;  // 算出期間, day serials
  double periodTo = 0;
  int yoseiki = 0;  // 養成期
  int noCourseL0 = 0, noCourseL1 = 0, noCourseK0 = 0, noCourseK1 = 0;
  QString birthplace;  // 出身地 (416-byte records only; else empty), full-width blanks
                       // removed ("静　岡" → "静岡", "神奈川")
  bool operator==(const HandbookRecord&) const = default;
};

struct HandbookFile {
  int recordLength = 0;  // 416 or 410 bytes
  std::vector<HandbookRecord> records;
  bool operator==(const HandbookFile&) const = default;
};

// ---------------------------------------------------------------- reading

// A K file's payout summary must list the races whose sections follow (and
// the cancelled ones, which have none); its amounts are not kept, the
// sections carry them.
//
// `strFileName` names the file in failure texts. `datHint` is the race day
// that the file's name gives (0 when it gives none): a file whose venues are
// all placeholders takes it as its date. A file whose venues print
// different dates, or whose date is not the hint's, does not parse.
ProgramFile ParseProgramFile(const QByteArray& bytes, const QString& strFileName, double datHint = 0);
ResultFile ParseResultFile(const QByteArray& bytes, const QString& strFileName, double datHint = 0);
HandbookFile ParseHandbookFile(const QByteArray& bytes, const QString& strFileName);

// The kind of a text from its first bytes ("STARTB", "STARTK", or a record
// of 410 or 416 bytes); nothing when it is none of them.
std::optional<FileKind> SniffKind(const QByteArray& bytes);

// The text of a line that does not parse: "<file> の <n> 行目を読み取れません。"
// and the reason on a second line.
QString ParseFailureMessage(const QString& strFileName, int intLine, const QString& strReason);

// A racer's name as the results and handbooks spell it: the blanks around
// it removed, the widest inner run of blanks (the first of equal ones) made
// one full-width blank between surname and given name, the others removed
// ("桑　原　　　　悠" → "桑原　悠", a program's "林　　彩" → "林　彩").
QString RacerName(const QString& strPrinted);

// The prefecture code (1..47, the code tables' order) of a branch or
// birthplace as the files print it ("長崎", "神奈川", "静　岡"), 0 when none.
int KenCodeOf(const QString& strName);

}  // namespace pubdata
