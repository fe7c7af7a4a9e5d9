#pragma once
// The learned prediction's model file: a model as the text of its file, and
// back. The lines every model has are read here; the lines of its engine's
// stages are the engine's own (LearnEngine::StageLines, LearnEngine::Reader).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "prediction/learn/model.h"

namespace basYosoLearn {

// The versions of the model file (kModelVersion, model.h, the newest).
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
// chances, that linear model's lines beside them; version 8 a model of any
// engine with its chances calibrated (calibrate.h), its engine's lines as
// the version they were written for; version 9 a blend whose trees grew on
// its linear part's chances (its calibration, when it has one, in the
// lines of version 8).
inline constexpr int kBlendOnLinearModelVersion = 9;
inline constexpr int kCalibratedModelVersion = 8;
inline constexpr int kBaseTreeModelVersion = 7;
inline constexpr int kBlendModelVersion = 6;
inline constexpr int kTreeModelVersion = 5;
inline constexpr int kLinearRowsTreeModelVersion = 3;
inline constexpr int kLinearPlacedModelVersion = 4;
inline constexpr int kLinearModelVersion = 2;

// The model as the text of its file, and back. ParseModel raises
// vt::VbError naming what is wrong. The file names each coefficient's
// feature: a model fitted before a feature was added (the class, the start
// exhibition's timing, the racer's figures in his course) reads with that
// feature weighing 0 and predicts as it did; a feature this version does
// not know is refused.
QByteArray FormatModel(const LearnModel& model);
LearnModel ParseModel(const QByteArray& text);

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

// A number as the model file writes it (17 significant digits).
QString ModelNumber(double v);

}  // namespace basYosoLearn
