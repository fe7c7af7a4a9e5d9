#pragma once
// The prediction session a test predicts by where the program's shell or a
// tool's main would hand one down: made from the settings as they stand when
// it is asked for (the mode chosen, the model in force, a copy of the
// prediction settings), so that a test that changes them first predicts by
// the new ones.

#include <memory>

#include "prediction/session.h"

namespace testsupport {

inline std::shared_ptr<const prediction::Session> StoredSession() {
  return prediction::Session::Make(prediction::StoredSessionSettings());
}

// `run` (a run's spec or request, yosorun::RunSpec, valuebet::Request) as a
// window or tool hands it on: with the predictor of StoredSession, taken
// when the run starts, unless it names one.
template <class Run>
Run PredictedByStored(Run run) {
  if (!run.predictor) run.predictor = StoredSession()->PredictorOf();
  return run;
}

}  // namespace testsupport
