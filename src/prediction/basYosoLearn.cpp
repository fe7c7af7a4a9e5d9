#include "prediction/basYosoLearn.h"

#include <atomic>

#include "common/globals.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"

namespace basYosoLearn {

namespace {

std::shared_ptr<const LearnModel>& ModelSlot() {
  static std::shared_ptr<const LearnModel> slot;
  return slot;
}

}  // namespace

bool UsesProbabilities() { return basData::intYosoMode == 1 || basData::intYosoMode == kLearnMode; }

const std::vector<QString>& FeatureNames(bool) {
  static const std::vector<QString> none;
  return none;
}

std::shared_ptr<const LearnModel> CurrentModel() { return std::atomic_load(&ModelSlot()); }

bool HasModel() { return CurrentModel() != nullptr; }

QString ModelFilePath() { return basData::strFolderData + QStringLiteral("YosoLearn.txt"); }

void LoadModel() { InstallModel(nullptr); }

void InstallModel(std::shared_ptr<const LearnModel> model) { std::atomic_store(&ModelSlot(), std::move(model)); }

QByteArray FormatModel(const LearnModel&) { return QByteArray(); }

LearnModel ParseModel(const QByteArray&) {
  vt::Raise(vt::ErrFailure, QStringLiteral("学習予想のモデルを読めません。"));
}

void SaveModel(const LearnModel&) {}

void CalcYosoLearn(YosoSenshuArray&, const YosoRows&) {}
void CalcYosoLearn(const LearnModel&, YosoSenshuArray&) {}

LearnModel FitModel(const FitSpec&, FitProgress&, FitReport&) {
  vt::Raise(vt::ErrFailure, QStringLiteral("学習できません。"));
}

}  // namespace basYosoLearn
