#pragma once
// The reader of one engine's part of the model file that puts it into a
// model: the engine's reader of its lines (LinearStagesReader,
// TreeStagesReader) checked and its stages moved into the model once every
// line was read.

#include <utility>

#include "prediction/learn/engine.h"

namespace basYosoLearn {

template <class Lines>
class LinesStagesReader final : public StagesReader {
 public:
  explicit LinesStagesReader(int version) : lines_(version, false) {}
  bool Read(const QStringList& f, const ModelLines& file) override { return lines_.Read(f, file); }
  void Finish(const ModelLines& file, LearnModel& m) override {
    lines_.Check(file, m);
    m.stages = std::move(lines_.Stages());
  }

 private:
  Lines lines_;
};

}  // namespace basYosoLearn
