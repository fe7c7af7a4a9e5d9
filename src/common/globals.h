#pragma once
// The program-wide state of the module basData, filled at start-up. One
// thread reads and writes it. Integers that the settings keep as 16-bit
// numbers are `int` here; the settings reader refuses values beyond 16 bits.

#include <QString>
#include <array>

namespace basData {

// Prediction marks of the ranks 1..6 (index 0..5), from the prediction-
// settings file's key `Marking`.
extern std::array<QString, 6> strMarking;

// Folders and files; folders always end with "/".
extern QString strFolderData;      // the data folder
extern QString strFolderDownload;  // strFolderData & "Download/"
extern QString strDatabase;        // the normal database
extern QString strDatabaseSub;     // the eve-edition database; empty: none
extern QString strPhotoFolder;     // racer photos; empty: no photos
extern QString strTheoryFile;      // the prediction-settings file
extern qint32 lngUseDatabase;      // 1 normal, 2 eve edition

// Options of the registry key `Option`.
extern int intCheckServer;                // 1 ask the data server (basContact) at start-up, 2 do not (default)
extern int intAfterImport;                // 1 delete each data file after its import, 2 keep it
extern int intAutoInput;                  // pre-race input on opening: 1 fetch, 2 fetch and close, 3 nothing
extern int intAllWoman;                   // 1 meetings of women only, 2 races of women only
extern int intRacerNormal;                // racer data: 1 latest term, 2 latest months, 3 this term
extern int intRacerNormalSpan;            // months for intRacerNormal = 2
extern int intRacerLink;                  // racer data by a link: 1 source's period, 2 as normally
extern int intRacerHistory;               // racer history: 1 data window's period, 2 latest months
extern int intRacerHistorySpan;           // months for intRacerHistory = 2
extern int intMBNormal;                   // motor/boat data: 1 whole use period, 2 latest months
extern int intMBNormalSpan;               // months for intMBNormal = 2
extern int intMBLink;                     // motor/boat data by a link: 1 source's period, 2 as normally
extern int intMBHistory;                  // motor/boat history: 1 data window's period, 2 whole use period
extern int intOddsView;                   // first view of the odds window, 1..4
extern int intOddsHighlight;              // 1 none, 2 predicted tickets, 3..12 popularity ranks 1..10
extern int intOddsInterval;               // 1 by hand, 2 60 s, 3 120 s, 4 180 s
extern std::array<int, 5> intOddsSelect;  // bet kinds 1..5 (index 0..4)
extern int intOddsValue;                  // a ticket's value worth picking, in hundredths (100: 1.00)
extern int intPrintListMark;
extern int intPrintListTrifecta;  // 1 trifecta tickets, 0 exacta tickets
extern int intPrintDataMark;
extern int intPrintDataMemo;
extern int intPrintColor;

// Window links of the registry key `Window` (read by the main window).
extern bool blnChildSeries;
extern bool blnChildOdds;
extern bool blnChildRacer;
extern bool blnChildMotorBoat;

// Program starts (`Start` `RunCount`).
extern qint32 lngRunCount;

// Betting. The account values and PINs are never stored: they stay empty.
extern int intBetLogin;   // 0 after every start
extern int intBetSpeed;   // 1 fastest .. 5 slowest
extern int intBetSelect;  // account in use: 1 main, 2 sub
extern QString strBetAccount1, strBetNPW1, strBetTPW1, strBetPIN1;
extern QString strBetAccount2, strBetNPW2, strBetTPW2, strBetPIN2;
// Copies of the account in use.
extern QString strBetAccount, strBetPIN, strBetNPW, strBetTPW;
// The race of the ticket list.
extern int intBetJyo;
extern int intBetRNumber;

}  // namespace basData
