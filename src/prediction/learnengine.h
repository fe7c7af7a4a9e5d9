#pragma once
// The learned prediction's engines: what scores the boats of a race (a
// conditional logit, gradient-boosted trees, or the two blended) behind one
// interface. A model (LearnModel) holds what every model holds and its
// engine's own stages; the prediction, the fit, the explanations and the
// model file ask the model's engine for the rest rather than switch on its
// kind:
//
//   const basYosoLearn::LearnEngine& engine = basYosoLearn::EngineOf(model);
//   engine.Probabilities(model, race, race.tenji && engine.TenjiFitted(model), p);
//
// Each engine lives in a file of its own (basYosoLearnLinear.cpp,
// basYosoLearnTrees.cpp, basYosoLearnBlend.cpp) with its stages
// (LinearStages, TreeStages, BlendStages), their fit and their lines of the
// model file. A new engine: its value added to Engine and kEngines and its
// stages to EngineStages (basYosoLearn.h), a file of its own implementing
// this interface, and its case in EngineOf.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "prediction/learnfeatures.h"

namespace learnexplain {
struct Explanation;
}

namespace basYosoLearn {

struct LearnModel;
struct WinTerms;
struct FitData;
struct FitReport;
class FitProgress;
enum class Engine;
namespace fitting {
struct MonthControl;
}

// A model file's lines as they are read: the file's version, the line in
// hand, and the checks of its fields every part of the file makes.
class ModelLines {
 public:
  explicit ModelLines(int version) : version_(version) {}
  int Version() const { return version_; }
  qsizetype LineNo() const { return lineNo_; }
  void SetLine(qsizetype lineNo) { lineNo_ = lineNo; }
  // Raises that the file does not read, and why.
  [[noreturn]] static void Refuse(const QString& why);
  // Raises unless the line has `n` fields.
  void Need(const QStringList& f, qsizetype n) const;
  // A number of the line in [low, high]; a count also whole.
  double Num(const QString& s, double low, double high, bool whole = false) const;
  int Count(const QString& s) const;
  // The place 0 .. 2 of a key's stage "1" .. "3".
  int StageOf(const QString& stage) const;
  // The file gave the races of the with-exhibition model ("tenji").
  bool tenjiSeen = false;

 private:
  int version_;
  qsizetype lineNo_ = 0;
};

// The largest count and coefficient a model file may hold.
inline constexpr double kMaxModelCount = 100000000;
inline constexpr double kMaxModelCoefficient = 1000000;

// The reading of an engine's part of a model file: the lines the common part
// does not read are handed to it, and it puts its stages into the model at
// the end.
class StagesReader {
 public:
  virtual ~StagesReader() = default;
  // A line of the engine's part (its fields `f`, f[0] its key); false: the
  // engine has no such line.
  virtual bool Read(const QStringList& f, const ModelLines& file) = 0;
  // Checks the part once every line was read (raising with what is wrong)
  // and puts its stages into `m`, whose common part is read.
  virtual void Finish(const ModelLines& file, LearnModel& m) = 0;
};

class LearnEngine {
 public:
  virtual ~LearnEngine() = default;

  // The engine's name in the model file and on the command line, and as the
  // windows name it.
  virtual QString Name() const = 0;
  virtual QString Caption() const = 0;

  // ---- Predicting a race ----

  // Whether the model holds this engine's with-exhibition stages, fitted on
  // kMinFitRaces races or more.
  virtual bool TenjiFitted(const LearnModel& model) const = 0;
  // The finishing orders of the race by the model's first stages, or by its
  // with-exhibition stages (`tenji`: the race's features are those and they
  // were fitted).
  virtual void Probabilities(const LearnModel& model, const RaceFeatures& race, bool tenji,
                             RaceProbabilities& p) const = 0;

  // ---- Explaining a race ----

  // What moved each starter's score to win (basYosoLearn::WinContributions).
  virtual WinTerms WinContributions(const LearnModel& model, const RaceFeatures& race) const = 0;
  // The race's explanation (learnexplain::Explain) by the first stages or
  // the with-exhibition ones (`tenji`, which predict the race), over the
  // race's features for them.
  virtual learnexplain::Explanation Explain(const LearnModel& model, const RaceFeatures& race,
                                            bool tenji) const = 0;
  // Whether the model gives any of the racer's course or form figures a
  // weight (else a race predicted alone needs none read).
  virtual bool WeighsCourseFigures(const LearnModel& model) const = 0;

  // ---- Fitting ----

  // The model of the fit's period, with the figures of the month kept out
  // (FitModel).
  virtual LearnModel Fit(const FitData& data, FitProgress& progress, FitReport& report) const = 0;
  // The model of a month walked forward (FitWalkForward) on `races`, those of
  // its fit period, into `m`, whose period is set: as Fit's without a month
  // kept out. False when `control` stopped it.
  virtual bool FitMonth(const std::vector<const FitRace*>& races, int threads,
                        const fitting::MonthControl& control, LearnModel& m) const = 0;
  // The most steps (Newton iterations and rounds of trees) a month's fit
  // counts for each of its six stages, for the progress.
  virtual int MonthSteps() const = 0;

  // ---- Its part of the model file ----

  // The version of the file that holds the model, and whether the file
  // names the engine (a file of version 2 does not: it is the linear one).
  virtual int FileVersion(const LearnModel& model) const = 0;
  virtual bool NamedInFile(const LearnModel& model) const = 0;
  // Whether a file of that version may hold a model of this engine.
  virtual bool InVersion(int version) const = 0;
  // The lines of the engine's stages, after the lines every model has and
  // before "end".
  virtual QByteArray StageLines(const LearnModel& model) const = 0;
  // The reader of its lines in a file of `version`.
  virtual std::unique_ptr<StagesReader> Reader(int version) const = 0;
};

// The engine of that kind, the engine of a model, and the three engines.
const LearnEngine& EngineOf(Engine engine);
const LearnEngine& EngineOf(const LearnModel& model);
const LearnEngine& LinearLearnEngine();
const LearnEngine& TreesLearnEngine();
const LearnEngine& BlendLearnEngine();

// A number as the model file writes it (17 significant digits).
QString ModelNumber(double v);

}  // namespace basYosoLearn
