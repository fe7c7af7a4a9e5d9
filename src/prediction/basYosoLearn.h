#pragma once
// basYosoLearn: the learned prediction ("学習予想"), a model fitted on the
// races held in the user's own database.
//
// Per race a conditional logit over the boats that start gives the winner;
// two more, fitted apart, give second place over the boats left and third
// over the boats left after that (a Plackett–Luce chain), and also read the
// courses of the boats placed before (basYosoLearnStages.h). Their product is
// the probability of every finishing order, from which the records get the
// probabilities the soft method writes, and the exacta and trifecta tables
// of basYosoDefault get filled, so that the soft method's ticket builders
// serve the learned mode unchanged.
//
// The features are what is known before the race, read from the entrant
// rows LoadYosoSenshu reads, and the racer's figures in his predicted
// course from his earlier races and the term statistics
// (basYosoLearnCourse.h). A second set of models, used once the race's
// exhibition is known (an exhibition time for every starter), also reads
// the exhibition figures; the first never does.
//
// The model in force is shared read-only by every predicting thread: a
// thread takes it with CurrentModel() once per race (prediction::Predictor);
// putting a new one in force never changes the one a thread holds.
//
// A model belongs to the race database it was fitted on and is kept beside
// its file, as "<database file>.YosoLearn.txt"; the database in use puts
// its own model in force (LoadModel). The one model file of the data folder
// that earlier versions shared between every database ("YosoLearn.txt") is
// taken over once by the normal database when it has no model of its own.

#include <QByteArray>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

#include "data/konsetu.h"
#include "platform/dbengine.h"
#include "prediction/YosoRecords.h"
#include "prediction/basYosoLearnStages.h"
#include "prediction/learnfeatures.h"
#include "prediction/learntrees.h"
#include "prediction/ordertables.h"
#include "prediction/scoringsettings.h"
#include "prediction/yosorows.h"

namespace basYosoLearn {

using basYosoCommon::YosoRows;
using basYosoCommon::YosoSenshuArray;
using learntrees::TreeStage;

// The newest version of the model file this program reads and writes.
// Version 5 holds the models of the tree engine, whose trees read columns of
// their own (learntrees::ColumnNames); version 3 those of earlier programs,
// whose trees read the linear model's features (still read, and predicting
// as before); version 4 a linear model whose second and third places also
// read the courses of the boats placed before them. A linear model without
// those is still written as version 2, which earlier programs read. Files
// of version 1 (before the with-exhibition model kept its count of races and
// the model its database) are read too: their with-exhibition model counts
// as fitted when any of its coefficients is not zero. Version 6 holds the
// blends; version 7 the tree engine's trees grown on a linear model's
// chances, that linear model's lines beside them.
inline constexpr int kModelVersion = 7;
inline constexpr int kBaseTreeModelVersion = 7;
inline constexpr int kBlendModelVersion = 6;
inline constexpr int kTreeModelVersion = 5;
inline constexpr int kLinearRowsTreeModelVersion = 3;
inline constexpr int kLinearPlacedModelVersion = 4;
inline constexpr int kLinearModelVersion = 2;

// What scores the boats: a conditional logit (a coefficient per feature),
// gradient-boosted trees over the same features, or the two together: at
// each place a boat's chance is the product of the two engines' chances,
// each to a power of its own (BlendWeights), over the boats left.
enum class Engine { Linear, Trees, Blend };
// The engines in their order (the learning dialog's, EngineFits'), and the
// engine of a model whose file names none, also where none is asked for.
inline constexpr std::array<Engine, 3> kEngines = {Engine::Linear, Engine::Trees, Engine::Blend};
inline constexpr Engine kDefaultEngine = Engine::Linear;
// Whether the windows name the engine beside the learned prediction: every
// engine but the default one, the learned prediction as it first was.
inline bool NamesEngine(Engine engine) { return engine != kDefaultEngine; }

// The powers of a blend's two engines' chances at each place (first,
// second, third), fitted on a month neither engine was fitted on: a
// conditional logit whose two features are the engines' log-chances.
struct BlendWeights {
  std::array<double, 3> linear{1, 1, 1};
  std::array<double, 3> trees{0, 0, 0};
};

// The engine's name in the model file and on the command line, and back
// (false: not a name of an engine).
QString EngineName(Engine engine);
bool EngineFromName(const QString& name, Engine& engine);
// The engine as the windows name it: "線形", "決定木", "線形＋決定木".
QString EngineCaption(Engine engine);

// The linear engine's stages: a conditional logit per place (first,
// second, third) of the first model (before the exhibition, over
// FeatureNames(false)) and of the second (with it, over FeatureNames(true)).
struct LinearStages {
  LearnStage pre[3];
  LearnStage tenji[3];  // not fitted when the model's tenjiRaces < kMinFitRaces
};
// The tree engine's: a place's trees, before the exhibition and with it (not
// fitted as LinearStages::tenji), and the linear model whose chances they
// were grown on (learntrees::BaseChances; its first model's for the trees'
// first, its second's for their second), null for the trees alone.
struct TreeStages {
  TreeStage pre[3];
  TreeStage tenji[3];
  std::shared_ptr<const LinearStages> base;
};
// A blend's: both engines' stages, and their powers before the exhibition
// and with it.
struct BlendStages {
  LinearStages linear;
  TreeStages trees;
  BlendWeights pre, tenji;
};
// The stages of a model's engine, in the order of Engine: which one a model
// holds is its engine.
using EngineStages = std::variant<LinearStages, TreeStages, BlendStages>;

// A fitted model: what every model holds (its period, races, database and
// the fit's figures, each in the head of its file), and its engine's stages.
struct LearnModel {
  int version = kModelVersion;
  double datFrom = 0;  // the period fitted (day serials, inclusive)
  double datTo = 0;
  int races = 0;       // races fitted
  double penalty = 0;  // L2 weight per race
  int tenjiRaces = 0;  // races the with-exhibition model was fitted on
  QString database;    // the file name of the race database fitted on ("": not known)
  // The fit's figures, as the dialog showed them (kept in the file).
  int holdoutRaces = 0;
  double holdoutWinHit = 0, holdoutFirstTrifectaHit = 0, holdoutLogLikelihood = 0;
  double softWinHit = 0, softFirstTrifectaHit = 0, softLogLikelihood = 0;
  EngineStages stages;  // the engine's own part (a linear model's by default)

  Engine EngineKind() const { return static_cast<Engine>(stages.index()); }
};
static_assert(std::is_same_v<std::variant_alternative_t<static_cast<size_t>(Engine::Trees), EngineStages>,
                             TreeStages> &&
              std::is_same_v<std::variant_alternative_t<static_cast<size_t>(Engine::Blend), EngineStages>,
                             BlendStages>);

// The fewest races with results a fit takes, and the fewest with the
// exhibition known that the with-exhibition model is fitted on (else races
// whose exhibition is known are predicted by the first model).
inline constexpr int kMinFitRaces = 3000;

// Whether the with-exhibition model was fitted (on kMinFitRaces races or
// more), so that it predicts the races whose exhibition is known.
bool TenjiFitted(const LearnModel& model);

// The model in force, or null.
std::shared_ptr<const LearnModel> CurrentModel();
bool HasModel();
// The model file of a race database: "<database file>.YosoLearn.txt".
QString ModelFilePath(const QString& strDatabaseFile);
// The model file of the race database in use ("" when none is open).
QString ModelFilePath();
// The file earlier versions shared between every database:
// "<data folder>/YosoLearn.txt".
QString SharedModelFilePath();
// Reads the model of the race database in use into force (call on the
// thread that opened it, once it is open). A missing file: no model, no
// error; for the normal database (basData::lngUseDatabase 1) without a
// file of its own the shared file of earlier versions is read instead and
// copied beside the database, and the shared file removed once the copy is
// whole, so that no other database takes it. A file that does not parse or
// belongs to another version: no model, and raises vt::VbError with a clear
// message naming the file and what is wrong (the caller reports it once)
// and, with `blnSoftNote`, that the soft prediction predicts until the
// model is fitted again, as the program and the day's run do; a caller
// that stops without a model (the command line's back-test) leaves it out.
// A model whose file names another database it was fitted on (a file
// copied from beside another database) is refused the same way, the
// message naming both databases, unless `blnOtherDatabase` takes it on
// purpose.
void LoadModel(bool blnSoftNote = true, bool blnOtherDatabase = false);
// The database the model file of the database in use names when the file
// reads as a model fitted on another database ("" otherwise: no file, a
// file that does not read, a model of this database or of none named).
QString ModelFileOtherDatabase();
// Takes the model file of the database in use though it was fitted on
// another database (the user chose to): puts it in force and writes it
// again as this database's model, so that it is taken without a word from
// then on. Raises as LoadModel and SaveModel do.
void TakeModelOfOtherDatabase();
// LoadModel once a database is opened (start-up, a switch of database): a
// failure is reported (basModule::ShowErrorMessage) and the learned mode
// predicts as the soft one until the model is fitted again.
void LoadModelReported();
// Puts a model in force without a file (null: none).
void InstallModel(std::shared_ptr<const LearnModel> model);

// The model as the text of its file, and back. ParseModel raises
// vt::VbError naming what is wrong. The file names each coefficient's
// feature: a model fitted before a feature was added (the class, the start
// exhibition's timing, the racer's figures in his course) reads with that
// feature weighing 0 and predicts as it did; a feature this version does
// not know is refused.
QByteArray FormatModel(const LearnModel& model);
LearnModel ParseModel(const QByteArray& text);

// Writes the model to ModelFilePath() atomically (a write that fails leaves
// the file before whole), then puts it in force.
void SaveModel(const LearnModel& model);

// Which of the model's two predicts a race: the first (before the
// exhibition), or the second once the race's exhibition is known and the
// model has one fitted.
bool UsesTenjiModel(const LearnModel& model, const YosoSenshuArray& senshu);

// Scores the six records of a race with `model`: Kakuritsu1..3,
// Rentai2/3, YosoShisu (by the soft indicator `intIndicator` 1..3 as the
// soft method does; null for any other) and YosoJuni, and fills the race's
// order tables `nirentan` and `sanrentan` (null for a boat that does not
// start). The learned predictor calls it with its model and its indicator.
void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, const YosoRows& rsKaisaiRace,
                   basYosoCommon::NirentanTable& nirentan, basYosoCommon::SanrentanTable& sanrentan,
                   qint16 intIndicator);
// The same with a given model (the fit's hold-out, tests);
// `blnShinnyuKotei`: a fixed-entry race (the race's 進入固定).
// `intJyo`: the race's venue (0 not known: the race reads as one of no
// venue's). Without `intIndicator`: the one in force.
void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, bool blnShinnyuKotei,
                   basYosoCommon::NirentanTable& nirentan, basYosoCommon::SanrentanTable& sanrentan,
                   int intJyo, qint16 intIndicator);
// The records only, the order tables left aside.
void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, bool blnShinnyuKotei, int intJyo,
                   qint16 intIndicator);
// The same of a race of known wind and waves (the second model reads them)
// and kind (both models read it).
void CalcYosoLearn(const LearnModel& model, YosoSenshuArray& senshu, bool blnShinnyuKotei,
                   basYosoCommon::NirentanTable& nirentan, basYosoCommon::SanrentanTable& sanrentan,
                   int intJyo, const RaceDetails& details, qint16 intIndicator);
// The race's 進入固定 from its row of Ｑ開催＆レース (null: false).
bool ShinnyuKotei(const YosoRows& rsKaisaiRace);
// The race's venue (場コード) from its row of Ｑ開催＆レース (null: 0).
int Venue(const YosoRows& rsKaisaiRace);
// The race's wind and waves and its kind from its row of Ｑ開催＆レース (a
// null or missing column: not known).
RaceDetails RaceDetailsOf(const YosoRows& rsKaisaiRace);

// ---- Probabilities ----

void ChainProbabilities(const LearnStage (&stages)[3], const RaceFeatures& race, RaceProbabilities& p);
// The same along one order: p.first, p.second after `first` and p.third
// after `first` and `second` (-1: every one), the same entries as the whole
// chain's, the others 0.
void ChainAlong(const LearnStage (&stages)[3], const RaceFeatures& race, int first, int second,
                RaceProbabilities& p);
// The finishing orders of a blend of two chains of the same race: at each
// place, a candidate's chance given the places before is the product of
// `linear`'s to the power weights.linear[place] and `trees`' to the power
// weights.trees[place], over the candidates left.
void BlendChains(const RaceProbabilities& linear, const RaceProbabilities& trees, const BlendWeights& weights,
                 RaceProbabilities& p);
// The finishing orders of a race by `model`, of any engine: the
// with-exhibition model's when the race's features are those (race.tenji)
// and it was fitted, else the first's.
void ModelProbabilities(const LearnModel& model, const RaceFeatures& race, RaceProbabilities& p);
// What moved each starter's score to win, by a model of either engine: the
// model that predicts the race (its features FeatureNames(tenji), or the
// columns its trees read), and per starter (row by row) the part of each of
// its features, then a bias, so that the softmax of a starter's row sums is
// its chance to win (the linear engine's parts are feature times
// coefficient and its bias 0; the trees' are learntrees::WinContributions;
// a blend's the linear engine's features, then the trees' columns and
// bias, each engine's times its power to win).
struct WinTerms {
  bool tenji = false;
  int features = 0;
  std::vector<double> terms;  // starters x (features + 1)
};
WinTerms WinContributions(const LearnModel& model, const RaceFeatures& race);

// The starter the race card marks ◎ for these probabilities: the highest
// prediction index of basData::intYosoIndicator (1 first place, 2 the first
// two, 3 the first three), the lower boat on a tie.
int MarkedStarter(const RaceProbabilities& p);

// ---- The meeting figures ----
//
// The learned prediction reads a racer's meeting figures (今節勝率 ..
// 今節展示回数) as the pre-race input makes them when the race's data is
// entered: over the racer's earlier races of the meeting at the venue, from
// the first race of its first day to the race before this one (the same
// day's earlier races included), and this race's exhibition rank; not as the
// entrant row holds them (a row imported from the public files holds those
// of the meeting's earlier days). The fit, the walk forward, the back-test
// and the prediction search in the learned mode make them so, with the same
// arithmetic (data/konsetu.h), so that a model is tested on the figures it
// was fitted on.

// A race's racers and what their earlier races of the meeting add up to.
struct RaceKonsetu {
  bool read = false;              // made for the race (else the entrant rows' figures stand)
  std::array<bool, 6> earlier{};  // the racer has earlier races of the meeting
  std::array<konsetu::KonsetuRow, 6> row;
};

// The entrant rows of the races a list selects, and of the races of their
// meetings before them, read in one query in race order: asked for the
// races of the list in RaceID order, it adds up each racer's earlier races.
// It holds the rows of the last kMeetingKeepDays days at most, whatever
// races the list leaves out: no meeting lasts as long (one that did would
// count its last kMeetingKeepDays days).
inline constexpr int kMeetingKeepDays = 60;
class MeetingScan {
 public:
  // `strList`: a SELECT of レースＩＤ (without ORDER BY) of the races that
  // will be asked for; the rows are read from the first race of the first
  // day of the earliest meeting among them to the last of them.
  MeetingScan(vt::Database& db, const QString& strList);
  // The racers of race `lngRaceID`, whose meeting began on `datShonichi`,
  // and their earlier races of the meeting. Races are asked in RaceID order.
  void Read(qint32 lngRaceID, double datShonichi, RaceKonsetu& out);

 private:
  vt::Recordset rows_;
  konsetu::KonsetuTally tally_;
  double swept_ = 0;                            // the day the rows of meetings long over were last let go
  std::vector<konsetu::KonsetuEntry> pending_;  // the rows of the race asked for last
};

// Puts the meeting figures of `k` (when read) into the records, with the
// exhibition ranks of the records' exhibition times.
void SetMeetingFigures(YosoSenshuArray& senshu, const RaceKonsetu& k);

// ---- The fit ----

// Fits one stage (0 first, 1 second, 2 third) over the races by Newton's
// method on the penalised log-likelihood (penalty / 2 x |coef|^2), on
// `threads` threads; `step(iteration)` is told each iteration and stops the
// fit (returning false) when it returns false. `features` is the length of
// the coefficients, the last `out.placed` of them the placed boats' courses
// (PlacedColumns); the fit starts from those `out` holds when they have
// that length, else from zero.
bool FitStage(const std::vector<const FitRace*>& races, int stage, int features, double penalty, int threads,
              const std::function<bool(int)>& step, LearnStage& out);

struct FitSpec {
  double datFrom = 0;  // day serials, inclusive
  double datTo = 0;
  Engine engine = kDefaultEngine;
  // The threads the fit runs on; 0: one a processor, at most four. The
  // model and its figures are the same, to the last bit, on any number.
  int threads = 0;
};
struct HoldoutFigures {
  int races = 0;
  double winHit = 0;            // share of races whose ◎ won
  double firstTrifectaHit = 0;  // share whose most probable 3連単 came in
  double logLikelihood = 0;     // mean log-probability given to the winner
  // The later places: the mean log-probability of the actual second and
  // third given the actual winner, over the races with three places known.
  int laterRaces = 0;
  double laterLogLikelihood = 0;
};
struct CalibrationRow {
  double predicted = 0;  // mean predicted win probability of the tenth
  double observed = 0;   // share of its boats that won
  int races = 0;         // boats in the tenth
};
struct FitReport {
  int races = 0;  // races the model returned was fitted on
  HoldoutFigures learned, soft;
  std::vector<CalibrationRow> calibration;  // ten rows, lowest tenth first
};
class FitProgress {
 public:
  virtual ~FitProgress() = default;
  virtual void Step(int done, int total) = 0;
  virtual bool Cancelled() = 0;
};

// The most races with results a fit takes at once (about ten years): what
// the fit holds grows with them (some 2.2 kB a race). A longer period is
// refused with the reason.
inline constexpr int kMaxFitRaces = 600000;

// Fits on the races with results of the period in the race database in use:
// first without the last month of the period, on which the hold-out figures
// (and the soft prediction's, when its theories are built) and the
// calibration are measured, then again on every race of the period for the
// model returned. The with-exhibition model is fitted only on kMinFitRaces
// races with the exhibition known or more. Raises with the reason when too
// few races (under kMinFitRaces with results before the last month), too
// many (over kMaxFitRaces) or when cancelled.
// Returns the fitted model without putting it in force.
//
// The tree engine (spec.engine) grows its trees on the races before the last
// month and fits their temperatures on that month; the model returned is
// that one (its trees are not grown again on the whole period: the
// temperatures belong to them). Its figures of the last month are measured
// with the temperatures each half of the month's races fitted on the other
// half, so that no figure is read on races a part of the model was fitted on.
LearnModel FitModel(const FitSpec& spec, FitProgress& progress, FitReport& report);

// The first day of the races a tree model's temperatures are fitted on when
// it is fitted on [datFrom, datTo]: the last month of a period longer than a
// month, else its last week.
double TemperatureFrom(double datFrom, double datTo);

// The same in two steps, so that a window reads the races on its own thread
// (the race database is not to be used from two threads at once) and fits
// them on a worker: ReadFitData reads the races of the period from the race
// database in use (the first steps of the progress); FitModel fits what it
// read and reads nothing more.
struct FitData;
std::shared_ptr<const FitData> ReadFitData(const FitSpec& spec, FitProgress& progress);
LearnModel FitModel(const FitData& data, FitProgress& progress, FitReport& report);
// The same by `engine` rather than the engine of the data's spec (a window
// fits both engines on one reading).
LearnModel FitModel(const FitData& data, Engine engine, FitProgress& progress, FitReport& report);
// The three engines fitted on one reading (the learning dialog): the
// linear engine and the trees as FitModel fits each, and the blend of the
// two, whose weights are fitted on the month kept out with the linear
// model fitted without it (no further fit). By Engine (0 linear, 1 trees,
// 2 blend); the progress counts the three.
struct EngineFits {
  std::array<LearnModel, 3> models;
  std::array<FitReport, 3> reports;
};
void FitEngines(const FitData& data, FitProgress& progress, EngineFits& out);
// The engine to propose after FitEngines, as an index of kEngines: the one
// whose winner's log-likelihood on the month kept out is the highest, when
// it leads `current`'s (the engine in force) by more than kProposeMargin
// nats a race; else `current`. On the real months walked forward the blend
// led the linear engine by 0.0004 to 0.0019 a month and the trees by 0.007
// to 0.008: the margin leaves the engine in force for a lead of the first
// size, which one month cannot tell from chance, and proposes leaving the
// trees (docs/learning.md).
inline constexpr double kProposeMargin = 0.005;
size_t ProposedEngine(const std::array<FitReport, 3>& reports, size_t current);
// The races a fit's data holds (with results, in the order read).
const std::vector<FitRace>& FitRaces(const FitData& data);
// The races with results of the period among those of `strRaceWhere` (a
// condition on レースＩＤ of Ｔレース, "" for every race), read as a fit
// reads them, without the soft prediction's figures. Raises as FitModel
// when there are too many or when cancelled.
std::vector<FitRace> ReadFitRaces(const FitSpec& spec, const QString& strRaceWhere, FitProgress& progress);
// A fit's data of races at hand rather than read (their `date` decides the
// month kept out; no soft figures).
std::shared_ptr<const FitData> MakeFitData(const FitSpec& spec, std::vector<FitRace> races);

// ---- Walking forward ----

// Whether the period a model was fitted on shares a day with [datFrom,
// datTo] (its figures there are then in-sample).
bool FittedWithin(const LearnModel& model, double datFrom, double datTo);

// One month of a test that walks forward: each calendar month of the period
// tested is predicted by a model fitted on the months just before it.
struct WalkMonth {
  double datFrom = 0, datTo = 0;            // the part of the month tested (day serials, inclusive)
  double fitFrom = 0, fitTo = 0;            // the months fitted: the whole months just before it
  int races = 0;                            // races with results in them
  std::shared_ptr<const LearnModel> model;  // null: too few races, not fitted
};
// The months of [datFrom, datTo], each with the `intFitMonths` months before
// its first day.
std::vector<WalkMonth> WalkForwardMonths(double datFrom, double datTo, int intFitMonths);
// Reads the races with results of every month's fit period from the race
// database in use, once and on the calling thread, then fits each month's
// model (as FitModel's, without a month kept out; the tree engine's
// temperatures on the last month of the period fitted, its trees on the
// months before: TemperatureFrom) on worker threads; the progress is told
// on the calling thread only. A month with fewer than `minRaces` races is
// left without a model. Raises when cancelled. `threads` as FitSpec's: the
// models are the same on any number.
void FitWalkForward(std::vector<WalkMonth>& months, FitProgress& progress, int minRaces = kMinFitRaces,
                    Engine engine = kDefaultEngine, int threads = 0);
// The same in two steps, so that a window reads on its own thread and fits
// on a worker: the races of every month's fit period (the first steps of
// the progress), then the months' models fitted on them (reading nothing).
std::vector<FitRace> ReadWalkForward(const std::vector<WalkMonth>& months, FitProgress& progress);
void FitWalkForward(std::vector<WalkMonth>& months, const std::vector<FitRace>& races, FitProgress& progress,
                    int minRaces = kMinFitRaces, Engine engine = kDefaultEngine, int threads = 0);
// The days the months' fit periods cover together.
FitSpec WalkForwardSpan(const std::vector<WalkMonth>& months);

}  // namespace basYosoLearn
