/*
 * Defines the storage behind the shared program state, with the values it holds until start-up
 * fills it: strings are empty, flags false and numbers 0, apart from the ticket value.
 */
#include "common/globals.h"

namespace basData {

std::array<QString, 6> strMarking;

QString strFolderData;
QString strFolderDownload;
QString strDatabase;
QString strDatabaseSub;
QString strPhotoFolder;
QString strTheoryFile;
// 0 is neither database 1 nor 2, so it means that none is chosen yet.
qint32 lngUseDatabase = 0;

int intCheckServer = 0;
int intAfterImport = 0;
int intAutoInput = 0;
int intAllWoman = 0;
int intRacerNormal = 0;
int intRacerNormalSpan = 0;
int intRacerLink = 0;
int intRacerHistory = 0;
int intRacerHistorySpan = 0;
int intMBNormal = 0;
int intMBNormalSpan = 0;
int intMBLink = 0;
int intMBHistory = 0;
int intOddsView = 0;
int intOddsHighlight = 0;
int intOddsInterval = 0;
std::array<int, 5> intOddsSelect{};
// Whole hundredths avoid fractions: 100 is 1.00, and 125 would be 1.25.
int intOddsValue = 100;
int intPrintListMark = 0;
int intPrintListTrifecta = 0;
int intPrintDataMark = 0;
int intPrintDataMemo = 0;
int intPrintColor = 0;

bool blnChildSeries = false;
bool blnChildOdds = false;
bool blnChildRacer = false;
bool blnChildMotorBoat = false;

qint32 lngRunCount = 0;

int intBetLogin = 0;
int intBetSpeed = 0;
int intBetSelect = 0;
QString strBetAccount1, strBetNPW1, strBetTPW1, strBetPIN1;
QString strBetAccount2, strBetNPW2, strBetTPW2, strBetPIN2;
QString strBetAccount, strBetPIN, strBetNPW, strBetTPW;
int intBetJyo = 0;
int intBetRNumber = 0;

}  // namespace basData
