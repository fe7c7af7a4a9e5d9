#pragma once
// The prediction settings and theory lists of the module basData: filled
// from the prediction-settings file at start-up (basModule::LoadTheoryIni),
// edited by the prediction-settings dialog and written back on exit.
// Arrays are indexed from 0 for the 1-based numbers of the settings (bet
// kind 1 is index 0, venue 1 is index 0 and so on). Everything is 0 until
// the settings file has been read.

#include <array>

#include "prediction/YosoRecords.h"

namespace basData {

// Section Common.
extern qint16 intDefaultMode;                   // method at start: 1 soft, 2 user, 3 learned
extern qint16 intDefaultView;                   // bet kind shown first, 1..5
extern qint16 intInvalidPercent;                // exclusion threshold in percent
extern qint16 intStartExhibition;               // 1: start-exhibition course for the course factors
extern std::array<qint16, 5> intInvalidFactor;  // minimum counts of the factor groups 1..5
extern qint16 intAdjustWeight;                  // 1: meeting factors weighted by their counts
extern qint16 intUseData;  // data period: 1 by race date, 2 2009/04/01, 3 2006/03/01, 4 2005/05/01
// strMarking (the marks of ranks 1..6) lives in common/globals.h.

// Section Software.
extern qint16 intDefaultIndicator;            // soft indicator at start, 1..3
extern qint16 intChoice;                      // soft ticket method 1..3
extern std::array<qint16, 5> intChoiceValue;  // per bet kind: ticket count or percent limit

// Section User.
// Automatic theory table: [rule period 1..4][grade 1..5][venue 1..24], each
// a UserTheoryList position (0 = not set, only while the settings dialog
// is open).
using UseTheoryTable = std::array<std::array<std::array<qint16, 24>, 5>, 4>;
extern UseTheoryTable intUseTheory;
// Rank patterns of the user tickets, positions 1..8; 0 = none.
using RankPatterns = std::array<qint16, 8>;
extern RankPatterns intUserExacta;
extern RankPatterns intUserQuinella;
extern RankPatterns intUserQuinellaPlace;
extern RankPatterns intUserTrifecta;
extern RankPatterns intUserTrio;

// Theories: the 21 built-in soft theories, and the user prediction's list
// (positions 1..intBuiltinTheoryCount built in, then the registered ones).
extern basYosoCommon::TheoryList SoftTheoryList;
extern basYosoCommon::TheoryList UserTheoryList;
extern qint16 intBuiltinTheoryCount;

// The settings of the sections Common, Software and User other than the
// marks and the automatic theory table, as one value (what the
// prediction-settings dialog edits besides the theories). A value made
// with no arguments holds the defaults, which are also those of a key the
// file lacks.
struct PredictionSettings {
  qint16 intDefaultMode = 1;
  qint16 intDefaultView = 4;
  qint16 intInvalidPercent = 40;
  qint16 intStartExhibition = 0;
  std::array<qint16, 5> intInvalidFactor{10, 7, 30, 20, 0};
  qint16 intAdjustWeight = 1;
  qint16 intUseData = 1;
  qint16 intDefaultIndicator = 2;
  qint16 intChoice = 1;
  std::array<qint16, 5> intChoiceValue{5, 3, 2, 8, 4};
  // The rank patterns of bet kinds 1..5 (intUserExacta .. intUserTrio).
  std::array<RankPatterns, 5> intUserPatterns{{{12, 21, 13, 31, 14, 15, 0, 0},
                                               {12, 13, 14, 0, 0, 0, 0, 0},
                                               {12, 13, 0, 0, 0, 0, 0, 0},
                                               {123, 124, 213, 214, 132, 134, 142, 143},
                                               {123, 124, 125, 134, 0, 0, 0, 0}}};

  bool operator==(const PredictionSettings&) const = default;
};
// The globals above as one value, and back.
PredictionSettings GetPredictionSettings();
void SetPredictionSettings(const PredictionSettings& s);
// The pattern global of bet kind 1..5; any other kind raises the
// index-out-of-range error.
RankPatterns& UserPatterns(int intRensho);

// The main window's live selectors.
extern qint16 intYosoMode;       // 1 soft, 3 learned (basYosoLearn); any other value the user prediction
extern qint16 intYosoIndicator;  // soft indicator 1..3
extern qint16 intYosoTheory;     // 1 automatic choice; n: UserTheoryList position n - 1

}  // namespace basData
