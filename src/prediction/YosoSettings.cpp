#include "prediction/YosoSettings.h"

namespace basData {

qint16 intDefaultMode = 0;
qint16 intDefaultView = 0;
qint16 intInvalidPercent = 0;
qint16 intStartExhibition = 0;
std::array<qint16, 5> intInvalidFactor{};
qint16 intAdjustWeight = 0;
qint16 intUseData = 0;

qint16 intDefaultIndicator = 0;
qint16 intChoice = 0;
std::array<qint16, 5> intChoiceValue{};

UseTheoryTable intUseTheory{};
RankPatterns intUserExacta{};
RankPatterns intUserQuinella{};
RankPatterns intUserQuinellaPlace{};
RankPatterns intUserTrifecta{};
RankPatterns intUserTrio{};

basYosoCommon::TheoryList SoftTheoryList;
basYosoCommon::TheoryList UserTheoryList;
qint16 intBuiltinTheoryCount = 0;

qint16 intYosoMode = 0;
qint16 intYosoIndicator = 0;
qint16 intYosoTheory = 0;

}  // namespace basData
