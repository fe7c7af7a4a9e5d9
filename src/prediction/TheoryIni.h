#pragma once
// The prediction-settings file basData::strTheoryFile ("Theory.ini" in the
// data folder, or the file named on the command line): the prediction
// settings of basData and the user's registered theories. Read once at start-up, written
// whole (to a temporary file renamed over the old one) on exit and when the
// prediction-settings dialog is confirmed.

#include <QChar>
#include <QString>
#include <span>

namespace basModule {

// Builds the built-in theories (soft and user), then reads the registered
// theories and every setting from the file; a missing file gives the
// defaults. A version 1.00 file is converted and rewritten as 2.00. A
// registered theory whose weights sum to 0 cannot be used: it is left out
// with a message, and automatic-table cells naming it take their default.
// Any other failure raises with "'予想のカスタマイズ' 設定ファイルの読み込み
// に失敗しました。", a line break and the cause (the cause's number kept).
void LoadTheoryIni();

// For a program without a window working on the database `strDatabase`:
// its folder becomes the data folder (the theories' file, the learned
// model beside it) of the normal database, the theories are read from it
// (LoadTheoryIni), and the soft indicator and the theory choice are put at
// their defaults.
void UseDatabaseFolder(const QString& strDatabase);

// Writes every setting and the registered theories into the file, keeping
// sections it does not know; raises ErrFailure "INI ファイルへの書き込みに
// 失敗しました。" and the cause when the write fails (the old file then stays
// as it was) or when the old file exists but cannot be read.
void SaveTheoryIni();
// The method the user last chose in the program's selectors (the mode, the
// indicator and the theory in force), kept in the user's settings as he
// chooses it, for the programs that predict as he last did
// (vantorel-today).
void KeepChosenMethod();
// Puts the method last chosen in force as the selectors had it (the mode,
// the indicator, the theory); false, nothing changed, when none was kept.
bool UseChosenMethod();

// The default automatic-table line of rule period 1..4 and meeting kind
// 1..5 (24 built-in theory numbers, negated); empty outside those ranges.
QString GetDefaultUseTheory(int intRule, int intKind);

// The values joined by the separator ("12,21,0").
QString JoinIntList(std::span<const qint16> values, QChar separator);

}  // namespace basModule
