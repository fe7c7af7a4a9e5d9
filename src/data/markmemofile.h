#pragma once
// The backup file of the user's marks and memos: beside the database in use,
// its name with the extension ".mmb"; a Shift-JIS INI file rewritten whole
// after every change of a mark or memo and read back by the mark and memo
// import.
//
//   [Version]  Version=2.00
//   [Mark]     Racer0001=4012,3,2024/05/01
//              Motor0001=12,2024/04/01,33,5,2024/05/02
//              Boat0001=...
//   [Memo]     Racer0001=4012,"出足, 伸び ""良""",2024/05/03
//
// Keys: "Racer", "Motor" or "Boat" and a running number from 0001 per kind
// and section, without gaps. Values: for a racer the registration number,
// the mark (or memo) and the date it was set; for a motor or boat the venue,
// the use-start date, the number, the mark (or memo) and the date; dates as
// "yyyy/mm/dd", numbers as plain integers. A memo that holds a comma, a
// double quote or a line break is written between double quotes with its
// quotes doubled (a line break becomes a blank: a value is one line); every
// other memo is written as it stands, so a file of earlier versions reads
// the same way.

#include <QString>
#include <QStringList>
#include <exception>

namespace basModule {

// "D:/Data/DezaZavo.mdb" gives "D:/Data/DezaZavo.mmb"; a name without an
// extension gets ".mmb" appended ("D:/Data.old/Races" gives
// "D:/Data.old/Races.mmb").
QString GetMarkMemoFileName(const QString& strDatabase);

// Rewrites the backup file of the database in use from its saved queries
// (Ｑマーク選手リスト .. Ｑメモボートリスト): section Version, then Mark and Memo
// written anew; other sections of the file stay. Failures are raised
// ("INI ファイルへの書き込みに失敗しました。" and the cause); the file is
// replaced whole or not at all.
void SaveMarkMemoFile();
// SaveMarkMemoFile with its failure returned, not raised: a writer whose
// change is stored shows and announces it first and raises the failure
// afterwards.
std::exception_ptr TrySaveMarkMemoFile();

}  // namespace basModule

namespace markmemofile {

// The fields of a value joined by ",", the text field quoted where needed.
QString JoinValue(const QStringList& fields, int intTextField);

// The `intFields` fields of a value whose field `intTextField` is the mark
// or memo (every other field holds no comma): a quoted text is unquoted, a
// plain one taken as it stands, commas in it included. A value with fewer
// fields gives empty texts for the missing ones.
QStringList SplitValue(const QString& strValue, int intFields, int intTextField);

// Fields of the values by kind: a racer's (number, text, date) and a motor's
// or boat's (venue, use-start date, number, text, date).
inline constexpr int kRacerFields = 3;
inline constexpr int kRacerTextField = 1;
inline constexpr int kMotorBoatFields = 5;
inline constexpr int kMotorBoatTextField = 3;

}  // namespace markmemofile
