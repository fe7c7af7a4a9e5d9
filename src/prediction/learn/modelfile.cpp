// The learned prediction's model file: its text, written and read; each
// engine's part of it is the engine's own (engine.h).
#include "prediction/learn/modelfile.h"

#include <QStringList>
#include <cmath>

#include "platform/vberror.h"
#include "prediction/learn/engine.h"
#include "prediction/learn/engines.h"
#include "prediction/learn/model.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

[[noreturn]] void Refuse(const QString& why) {
  vt::Raise(vt::ErrFailure, u"学習予想のモデルファイルを読めません（%1）。"_s.arg(why));
}

}  // namespace

// The file: "YosoLearn <version>" on its first line, then one "key<TAB>value"
// a line; the coefficients as "<model>.<stage><TAB><feature><TAB><value>".
// Version 2 adds "tenji<TAB><races>" and "database<TAB><file name>".
// Version 3 adds "engine<TAB>linear|trees"; a tree model holds, instead of
// coefficients, a line a place's trees:
// "trees.<model>.<stage><TAB><temperature><TAB><features><TAB><trees>", the
// trees as vt::trees::Booster::Save gives them, in base64; in version 5 the
// features are the trees' own columns (learntrees::ColumnNames), and the
// line of a later place may end in "<TAB><surprise>" (TreeStage::surprise;
// none: 0); later places' trees that read the candidate's relations follow
// a line "trees.placed<TAB><name>..." of their names
// (learntrees::RelationNames). Version 4 (a
// linear model whose later places read the placed boats' courses) gives, for
// each such stage before its coefficients, "placed<TAB><model>.<stage><TAB>
// <columns>", and then their coefficients by their names
// (PlacedCourseNames); a stage fitted since the later places also read the
// candidate's relations to the placed boats declares those columns too
// (PlacedColumns) and names them after the courses (PlacedNames); a stage of
// the courses alone, or of the ten relations per boat placed that came
// before the まくり share, reads as it did. A linear model without them is written
// as version 2.
// Version 6 (engine "blend") gives the engines' powers at the three places,
// "blend<TAB>pre|tenji" then the linear engine's at first, second and third
// place and the trees' (tenji when the with-exhibition model was fitted),
// then the linear engine's lines
// as version 4 and the trees' as version 5.
// Version 8 holds a model of any engine whose chances are calibrated: its
// second line "stages<TAB><version>" gives the version of the engine's
// lines that follow (as that version writes them), then
// "calibrated<TAB><races>" the races the calibration was fitted on, and a
// line "calibration<TAB><model>.<place><TAB><slopes>" per place whose map
// is not the identity (calibrate.h: kCalibrationSegments slopes). A model
// without a calibration is written as before.
// Version 9 (engine "blend") holds the lines of version 6 for a blend whose
// trees grew on its linear part's chances (their scores at each place that
// part's log-chance plus their own, over their temperature), and its
// calibration as version 8 gives it.

QString ModelNumber(double v) { return QString::number(v, 'g', 17); }

QByteArray FormatModel(const LearnModel& m) {
  const LearnEngine& engine = EngineOf(m);
  QString t;
  if (m.calibration.Fitted() && engine.FileVersion(m) < kCalibratedModelVersion) {
    t = u"YosoLearn\t%1\nstages\t%2\n"_s.arg(kCalibratedModelVersion).arg(engine.FileVersion(m));
  } else {
    t = u"YosoLearn\t%1\n"_s.arg(engine.FileVersion(m));
  }
  if (engine.NamedInFile(m)) t += u"engine\t"_s + EngineName(m.EngineKind()) + u'\n';
  t += u"period\t"_s + ModelNumber(m.datFrom) + u'\t' + ModelNumber(m.datTo) + u'\n';
  t += u"races\t%1\n"_s.arg(m.races);
  t += u"tenji\t%1\n"_s.arg(m.tenjiRaces);
  QString database = m.database;
  database.remove(u'\t').remove(u'\n').remove(u'\r');
  t += u"database\t"_s + database + u'\n';
  t += u"penalty\t"_s + ModelNumber(m.penalty) + u'\n';
  t += u"holdout\t%1\t"_s.arg(m.holdoutRaces) + ModelNumber(m.holdoutWinHit) + u'\t' +
       ModelNumber(m.holdoutFirstTrifectaHit) + u'\t' + ModelNumber(m.holdoutLogLikelihood) + u'\n';
  t += u"soft\t"_s + ModelNumber(m.softWinHit) + u'\t' + ModelNumber(m.softFirstTrifectaHit) + u'\t' +
       ModelNumber(m.softLogLikelihood) + u'\n';
  if (m.calibration.Fitted()) {
    t += u"calibrated\t%1\n"_s.arg(m.calibration.races);
    for (const bool tenji : {false, true}) {
      for (int place = 0; place < 3; ++place) {
        const PlaceCalibration& c =
            (tenji ? m.calibration.tenji : m.calibration.pre)[static_cast<size_t>(place)];
        if (c.Identity()) continue;
        t += u"calibration\t"_s + PlaceKey(tenji, place);
        for (const double slope : c.slopes) t += u'\t' + ModelNumber(slope);
        t += u'\n';
      }
    }
  }
  return t.toUtf8() + engine.StageLines(m) + "end\n";
}

void ModelLines::Refuse(const QString& why) { basYosoLearn::Refuse(why); }

void ModelLines::Need(const QStringList& f, qsizetype n) const {
  if (f.size() != n) Refuse(u"%1 行目の形が違います"_s.arg(lineNo_));
}

double ModelLines::Num(const QString& s, double low, double high, bool whole) const {
  bool good = false;
  const double v = s.toDouble(&good);
  if (!good || !std::isfinite(v)) Refuse(u"%1 行目: 数値でない値 '%2'"_s.arg(lineNo_).arg(s.left(40)));
  if (v < low || v > high || (whole && v != std::floor(v))) {
    Refuse(u"%1 行目: 値 '%2' が範囲 %3 ～ %4 の外です"_s.arg(lineNo_)
               .arg(s.left(40))
               .arg(QString::number(low, 'g', 10))
               .arg(QString::number(high, 'g', 10)));
  }
  return v;
}

int ModelLines::Count(const QString& s) const { return static_cast<int>(Num(s, 0, kMaxModelCount, true)); }

int ModelLines::StageOf(const QString& stage) const {
  const int st = stage.size() == 1 ? stage.toInt() - 1 : -1;
  if (st < 0 || st > 2) Refuse(u"%1 行目の段が違います"_s.arg(lineNo_));
  return st;
}

namespace {

// The largest day serial a model file may hold: 9999-12-31.
constexpr double kMaxSerial = 2958465;

// The engine a file of `version` names on its line "engine" (the first such
// line; `at`: its index in `lines`, -1 none): a file before version 3 names
// none and is the linear engine's; from version 3 on a file must name one
// its version holds.
const LearnEngine& FileEngine(const QStringList& lines, qsizetype first, ModelLines& file, qsizetype& at) {
  at = -1;
  if (file.Version() < 3) return EngineOf(Engine::Linear);
  for (qsizetype i = first + 1; i < lines.size() && at < 0; ++i) {
    if (lines[i].startsWith(u"engine\t"_s) || lines[i] == u"engine"_s) at = i;
  }
  if (at < 0) ModelLines::Refuse(u"予想エンジンがありません"_s);
  const QStringList f = lines[at].split(u'\t');
  file.SetLine(at + 1);
  file.Need(f, 2);
  Engine kind = Engine{};
  if (!EngineFromName(f[1], kind))
    ModelLines::Refuse(u"%1 行目: 知らない予想エンジン '%2'"_s.arg(at + 1).arg(f[1].left(40)));
  const LearnEngine& engine = EngineOf(kind);
  if (!engine.InVersion(file.Version()))
    ModelLines::Refuse(u"版 %1 の%2のモデルはありません"_s.arg(file.Version()).arg(EngineCaption(kind)));
  return engine;
}

// Reads a line every model has into `m` (its fields `f`); false: not such a
// line.
bool ReadCommonLine(const QStringList& f, ModelLines& file, LearnModel& m) {
  const QString& key = f[0];
  if (key == u"period"_s) {
    file.Need(f, 3);
    m.datFrom = file.Num(f[1], 0, kMaxSerial);
    m.datTo = file.Num(f[2], m.datFrom, kMaxSerial);
  } else if (key == u"races"_s) {
    file.Need(f, 2);
    m.races = file.Count(f[1]);
  } else if (key == u"tenji"_s && file.Version() >= 2) {
    file.Need(f, 2);
    m.tenjiRaces = file.Count(f[1]);
    file.tenjiSeen = true;
  } else if (key == u"database"_s && file.Version() >= 2) {
    file.Need(f, 2);
    m.database = f[1];
  } else if (key == u"penalty"_s) {
    file.Need(f, 2);
    m.penalty = file.Num(f[1], 0, kMaxModelCoefficient);
  } else if (key == u"holdout"_s) {
    file.Need(f, 5);
    m.holdoutRaces = file.Count(f[1]);
    m.holdoutWinHit = file.Num(f[2], 0, 1);
    m.holdoutFirstTrifectaHit = file.Num(f[3], 0, 1);
    m.holdoutLogLikelihood = file.Num(f[4], -1000, 0);
  } else if (key == u"soft"_s) {
    file.Need(f, 4);
    m.softWinHit = file.Num(f[1], 0, 1);
    m.softFirstTrifectaHit = file.Num(f[2], 0, 1);
    m.softLogLikelihood = file.Num(f[3], -1000, 0);
  } else {
    return false;
  }
  return true;
}

// Reads a line of the calibration (a file of version 8 or later) into `m`;
// false: not such a line.
bool ReadCalibrationLine(const QStringList& f, ModelLines& file, LearnModel& m, bool& calibrated) {
  if (f[0] == u"calibrated"_s) {
    file.Need(f, 2);
    m.calibration.races = file.Count(f[1]);
    if (m.calibration.races == 0)
      ModelLines::Refuse(u"%1 行目: 較正のレース数が 0 です"_s.arg(file.LineNo()));
    calibrated = true;
    return true;
  }
  if (f[0] != u"calibration"_s) return false;
  file.Need(f, 2 + kCalibrationSegments);
  PlaceCalibration* place = nullptr;
  for (const bool tenji : {false, true}) {
    for (int at = 0; at < 3; ++at) {
      if (f[1] == PlaceKey(tenji, at))
        place = &(tenji ? m.calibration.tenji : m.calibration.pre)[static_cast<size_t>(at)];
    }
  }
  if (place == nullptr) ModelLines::Refuse(u"%1 行目: 較正の段が違います"_s.arg(file.LineNo()));
  if (!place->Identity()) ModelLines::Refuse(u"%1 行目: 較正の段が二度あります"_s.arg(file.LineNo()));
  for (qsizetype k = 2; k < f.size(); ++k)
    place->slopes.push_back(file.Num(f[k], kMinCalibrationSlope, kMaxCalibrationSlope));
  return true;
}

}  // namespace

LearnModel ParseModel(const QByteArray& text) {
  const QString all = QString::fromUtf8(text);
  // Lines end in LF or CR LF; empty lines are passed over, counted.
  QStringList lines = all.split(u'\n');
  for (QString& line : lines) {
    if (line.endsWith(u'\r')) line.chop(1);
  }
  qsizetype first = 0;
  while (first < lines.size() && lines[first].isEmpty()) ++first;
  if (first == lines.size()) Refuse(u"空のファイルです"_s);
  const QStringList head = lines[first].split(u'\t');
  if (head.size() != 2 || head[0] != u"YosoLearn"_s) Refuse(u"学習予想のモデルではありません"_s);
  bool ok = false;
  const int version = head[1].toInt(&ok);
  if (!ok || version < 1 || version > kModelVersion) {
    Refuse(
        u"版 %1 のモデルです。この版で読めるのは版 %2 までです"_s.arg(head[1].left(20)).arg(kModelVersion));
  }
  // A file of version 8 or later may hold the calibration of the chances,
  // its engine's lines being those of the version its line "stages" gives.
  int stagesVersion = version;
  qsizetype stagesLine = -1;
  if (version >= kCalibratedModelVersion) {
    for (qsizetype i = first + 1; i < lines.size() && stagesLine < 0; ++i) {
      if (lines[i].startsWith(u"stages\t"_s)) stagesLine = i;
    }
    if (stagesLine >= 0) {
      ModelLines stagesFile(version);
      stagesFile.SetLine(stagesLine + 1);
      const QStringList f = lines[stagesLine].split(u'\t');
      stagesFile.Need(f, 2);
      stagesVersion = static_cast<int>(stagesFile.Num(f[1], 1, kCalibratedModelVersion - 1, true));
    }
  }
  // The common lines are read here, the engine's by its reader; the line
  // naming the engine was read first.
  ModelLines file(stagesVersion);
  qsizetype engineLine = -1;
  const LearnEngine& engine = FileEngine(lines, first, file, engineLine);
  const std::unique_ptr<StagesReader> stages = engine.Reader(stagesVersion);
  LearnModel m;
  bool ended = false, calibrated = false;
  for (qsizetype i = first + 1; i < lines.size(); ++i) {
    if (lines[i].isEmpty() || i == engineLine || i == stagesLine) continue;
    file.SetLine(i + 1);
    const QStringList f = lines[i].split(u'\t');
    if (ended) ModelLines::Refuse(u"end の後に行があります（%1 行目）"_s.arg(i + 1));
    if (f[0] == u"end"_s) {
      ended = true;
    } else if (!(version >= kCalibratedModelVersion && ReadCalibrationLine(f, file, m, calibrated)) &&
               !ReadCommonLine(f, file, m) && !stages->Read(f, file)) {
      ModelLines::Refuse(u"%1 行目が読めません"_s.arg(i + 1));
    }
  }
  if (!ended) ModelLines::Refuse(u"ファイルが途中で切れています"_s);
  if (!calibrated && m.calibration != ChanceCalibration{})
    ModelLines::Refuse(u"較正のレース数がありません"_s);
  stages->Finish(file, m);
  return m;
}

}  // namespace basYosoLearn
