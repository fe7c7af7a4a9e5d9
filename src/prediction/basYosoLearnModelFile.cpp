// The learned prediction's model file: where a database keeps it, reading
// it into force, and its text.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <atomic>
#include <cmath>
#include <optional>
#include <span>

#include "common/basModule.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/atomicfile.h"
#include "platform/boostedtrees.h"
#include "platform/inputlimits.h"
#include "platform/processors.h"
#include "platform/vbconvert.h"
#include "platform/vberror.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoFactors.h"
#include "prediction/basYosoLearn.h"
#include "prediction/basYosoLearnCourse.h"
#include "prediction/basYosoLearnStages.h"
#include "prediction/learnengine.h"
#include "prediction/learntrees.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

[[noreturn]] void Refuse(const QString& why) {
  vt::Raise(vt::ErrFailure, u"学習予想のモデルファイルを読めません（%1）。"_s.arg(why));
}

}  // namespace

QString ModelFilePath(const QString& strDatabaseFile) { return strDatabaseFile + u".YosoLearn.txt"_s; }

QString ModelFilePath() {
  if (basData::RaceDatabase.IsNothing()) return QString();
  QString name;
  try {
    name = basData::RaceDatabase.Name();
  } catch (const vt::VbError&) {
    return QString();  // closed
  }
  return name.isEmpty() ? QString() : ModelFilePath(name);
}

QString SharedModelFilePath() { return basData::strFolderData + u"YosoLearn.txt"_s; }

namespace {

// The file name of the race database in use ("" when none is open).
QString DatabaseInUse() {
  return ModelFilePath().isEmpty() ? QString() : QFileInfo(basData::RaceDatabase.Name()).fileName();
}

// Whether a model names a database other than `database` it was fitted on.
bool OfOtherDatabase(const LearnModel& model, const QString& database) {
  return !model.database.isEmpty() && !database.isEmpty() && model.database != database;
}

}  // namespace

void LoadModel(bool blnSoftNote, bool blnOtherDatabase) {
  InstallModel(nullptr);
  const QString path = ModelFilePath();
  if (path.isEmpty()) return;
  QString from = path;
  if (!QFileInfo::exists(path)) {
    // The model earlier versions kept for every database: the normal
    // database takes it over, once.
    from = SharedModelFilePath();
    if (basData::lngUseDatabase != 1 || !QFileInfo::exists(from)) return;
  }
  // A linear model is some hundred lines, a tree model some megabytes: a
  // file far larger is none, and is refused before it is read. The message
  // names the file.
  constexpr qint64 kMaxModelFile = 64 * vt::limits::kMiB;
  QByteArray bytes;
  std::shared_ptr<const LearnModel> model;
  try {
    model = vt::WithErrorContext(u"学習予想のモデルファイル: "_s + QDir::toNativeSeparators(from), [&] {
      if (QFileInfo(from).size() > kMaxModelFile) Refuse(u"ファイルが大きすぎます"_s);
      if (!vt::ReadWholeFile(from, &bytes)) Refuse(u"読み込めません"_s);
      auto read = std::make_shared<const LearnModel>(ParseModel(bytes));
      const QString here = DatabaseInUse();
      if (!blnOtherDatabase && OfOtherDatabase(*read, here)) {
        vt::Raise(
            vt::ErrFailure,
            u"データベース %1 で学習したモデルのため、使用中のデータベース %2 では使いません"
            u"（[予想のカスタマイズ] の [学習...] で使うことを選べます）。"_s.arg(read->database, here));
      }
      return read;
    });
  } catch (const vt::VbError& e) {
    if (!blnSoftNote) throw;
    throw vt::VbError(e.Number(), e.Description() + u"ソフト予想で予想します。学習し直してください。"_s);
  }
  InstallModel(model);
  if (from != path) {
    try {
      vt::WriteFileAtomically(path, bytes, u"学習予想のモデルを保存できません。"_s);
      QFile::remove(from);
    } catch (const vt::VbError&) {
      // The model stays in force; it is taken over at the next start.
    }
  }
}

QString ModelFileOtherDatabase() {
  const QString path = ModelFilePath();
  QByteArray bytes;
  if (path.isEmpty() || !QFileInfo::exists(path) || !vt::ReadWholeFile(path, &bytes)) return QString();
  try {
    const LearnModel model = ParseModel(bytes);
    return OfOtherDatabase(model, DatabaseInUse()) ? model.database : QString();
  } catch (const vt::VbError&) {
    return QString();
  }
}

void TakeModelOfOtherDatabase() {
  LoadModel(false, true);
  const std::shared_ptr<const LearnModel> model = CurrentModel();
  const QString here = DatabaseInUse();
  if (!model || !OfOtherDatabase(*model, here)) return;
  LearnModel mine = *model;
  mine.database = here;
  SaveModel(mine);
}

void LoadModelReported() {
  try {
    LoadModel();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

// The file: "YosoLearn <version>" on its first line, then one "key<TAB>value"
// a line; the coefficients as "<model>.<stage><TAB><feature><TAB><value>".
// Version 2 adds "tenji<TAB><races>" and "database<TAB><file name>".
// Version 3 adds "engine<TAB>linear|trees"; a tree model holds, instead of
// coefficients, a line a place's trees:
// "trees.<model>.<stage><TAB><temperature><TAB><features><TAB><trees>", the
// trees as vt::trees::Booster::Save gives them, in base64; in version 5 the
// features are the trees' own columns (learntrees::ColumnNames), and the
// line of a later place may end in "<TAB><surprise>" (TreeStage::surprise;
// none: 0). Version 4 (a
// linear model whose later places read the placed boats' courses) gives, for
// each such stage before its coefficients, "placed<TAB><model>.<stage><TAB>
// <columns>", and then their coefficients by their names
// (PlacedCourseNames). A linear model without them is written as version 2.
// Version 6 (engine "blend") gives the engines' powers at the three places,
// "blend<TAB>pre|tenji" then the linear engine's at first, second and third
// place and the trees' (tenji when the with-exhibition model was fitted),
// then the linear engine's lines
// as version 4 and the trees' as version 5.

QString ModelNumber(double v) { return QString::number(v, 'g', 17); }

QByteArray FormatModel(const LearnModel& m) {
  const LearnEngine& engine = EngineOf(m.engine);
  QString t = u"YosoLearn\t%1\n"_s.arg(engine.FileVersion(m));
  if (engine.NamedInFile(m)) t += u"engine\t"_s + engine.Name() + u'\n';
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
  return t.toUtf8() + engine.StageLines(m) + "end\n";
}

namespace {

// The largest count, coefficient and day serial a model file may hold.
constexpr double kMaxCount = 100000000;
constexpr double kMaxCoefficient = 1000000;
constexpr double kMaxSerial = 2958465;  // 9999-12-31
// The largest power of an engine's chances in a blend.
constexpr double kMaxBlendWeight = 10;

}  // namespace

namespace {

// The reading of a model file's lines after its head, into a model.
class ModelReader {
 public:
  explicit ModelReader(int version) : version_(version) {
    m_.version = kModelVersion;
    for (int tenji = 0; tenji < 2; ++tenji) {
      for (int st = 0; st < 3; ++st) {
        (tenji ? m_.tenji[st] : m_.pre[st]).coef.assign(FeatureNames(tenji != 0).size(), 0.0);
      }
    }
    for (int i = 0; i < 6; ++i) seen_[static_cast<size_t>(i)].assign(FeatureNames(i >= 3).size(), false);
  }

  // Line `lineNo` (1 the first), not empty.
  void Read(const QString& line, qsizetype lineNo) {
    lineNo_ = lineNo;
    const QStringList f = line.split(u'\t');
    const QString& key = f[0];
    if (ended_) Refuse(u"end の後に行があります（%1 行目）"_s.arg(lineNo_));
    if (key == u"end"_s) {
      ended_ = true;
    } else if (key == u"period"_s) {
      Need(f, 3);
      m_.datFrom = Num(f[1], 0, kMaxSerial);
      m_.datTo = Num(f[2], m_.datFrom, kMaxSerial);
    } else if (key == u"races"_s) {
      Need(f, 2);
      m_.races = Count(f[1]);
    } else if (key == u"tenji"_s && version_ >= 2) {
      Need(f, 2);
      m_.tenjiRaces = Count(f[1]);
      tenjiSeen_ = true;
    } else if (key == u"engine"_s && version_ >= 3 && !engineSeen_) {
      Need(f, 2);
      if (!EngineFromName(f[1], m_.engine))
        Refuse(u"%1 行目: 知らない予想エンジン '%2'"_s.arg(lineNo_).arg(f[1].left(40)));
      // Version 6 is the blend's, and the blend is version 6.
      if ((m_.engine == Engine::Blend) != (version_ >= kBlendModelVersion))
        Refuse(u"版 %1 の%2のモデルはありません"_s.arg(version_).arg(EngineCaption(m_.engine)));
      engineSeen_ = true;
    } else if (key == u"blend"_s && version_ >= kBlendModelVersion) {
      ReadBlend(f);
    } else if ((key.startsWith(u"trees.pre."_s) || key.startsWith(u"trees.tenji."_s)) && version_ >= 3) {
      ReadTrees(f);
    } else if (key == u"database"_s && version_ >= 2) {
      Need(f, 2);
      m_.database = f[1];
    } else if (key == u"penalty"_s) {
      Need(f, 2);
      m_.penalty = Num(f[1], 0, kMaxCoefficient);
    } else if (key == u"holdout"_s) {
      Need(f, 5);
      m_.holdoutRaces = Count(f[1]);
      m_.holdoutWinHit = Num(f[2], 0, 1);
      m_.holdoutFirstTrifectaHit = Num(f[3], 0, 1);
      m_.holdoutLogLikelihood = Num(f[4], -1000, 0);
    } else if (key == u"soft"_s) {
      Need(f, 4);
      m_.softWinHit = Num(f[1], 0, 1);
      m_.softFirstTrifectaHit = Num(f[2], 0, 1);
      m_.softLogLikelihood = Num(f[3], -1000, 0);
    } else if (key == u"features"_s) {
      Need(f, 3);
      const bool tenji = f[1] == u"tenji"_s;
      if (!tenji && f[1] != u"pre"_s) Refuse(u"%1 行目の形が違います"_s.arg(lineNo_));
      declared_[tenji ? 1 : 0] = static_cast<qsizetype>(Num(f[2], 0, kMaxCount, true));
    } else if (key == u"placed"_s && version_ >= 4) {
      ReadPlaced(f);
    } else if (key.startsWith(u"pre."_s) || key.startsWith(u"tenji."_s)) {
      ReadCoefficient(f);
    } else {
      Refuse(u"%1 行目が読めません"_s.arg(lineNo_));
    }
  }

  // The model read, once every line was.
  LearnModel Finish() {
    if (!ended_) Refuse(u"ファイルが途中で切れています"_s);
    if (version_ >= 3 && !engineSeen_) Refuse(u"予想エンジンがありません"_s);
    if (m_.engine == Engine::Blend) {
      CheckTrees(true);
      CheckLinear(true);
      for (int tenji = 0; tenji < 2; ++tenji) {
        if (blendSeen_[static_cast<size_t>(tenji)] != (tenji == 0 || m_.tenjiRaces > 0))
          Refuse(blendSeen_[static_cast<size_t>(tenji)] ? u"学習していない組み合わせの重みがあります"_s
                                                        : u"組み合わせの重みがありません"_s);
      }
    } else if (m_.engine == Engine::Trees) {
      CheckTrees();
    } else if (version_ > kLinearPlacedModelVersion) {
      Refuse(u"版 %1 の線形のモデルはありません"_s.arg(version_));
    } else {
      CheckLinear();
    }
    return m_;
  }

 private:
  void Need(const QStringList& f, qsizetype n) const {
    if (f.size() != n) Refuse(u"%1 行目の形が違います"_s.arg(lineNo_));
  }
  // A number of the line in [low, high]; a count also whole.
  double Num(const QString& s, double low, double high, bool whole = false) const {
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
  int Count(const QString& s) const { return static_cast<int>(Num(s, 0, kMaxCount, true)); }
  // The place 0 .. 2 of a key's stage "1" .. "3".
  int StageOf(const QString& stage) const {
    const int st = stage.size() == 1 ? stage.toInt() - 1 : -1;
    if (st < 0 || st > 2) Refuse(u"%1 行目の段が違います"_s.arg(lineNo_));
    return st;
  }

  // "blend" pre|tenji: the linear engine's powers at the three places, then
  // the trees'.
  void ReadBlend(const QStringList& f) {
    Need(f, 8);
    const bool tenji = f[1] == u"tenji"_s;
    if (!tenji && f[1] != u"pre"_s) Refuse(u"%1 行目の形が違います"_s.arg(lineNo_));
    if (blendSeen_[tenji ? 1 : 0]) Refuse(u"%1 行目: 組み合わせの重みが二度あります"_s.arg(lineNo_));
    blendSeen_[tenji ? 1 : 0] = true;
    BlendWeights& w = tenji ? m_.blendTenji : m_.blendPre;
    for (size_t k = 0; k < 3; ++k) {
      w.linear[k] = Num(f[static_cast<qsizetype>(k) + 2], 0, kMaxBlendWeight);
      w.trees[k] = Num(f[static_cast<qsizetype>(k) + 5], 0, kMaxBlendWeight);
    }
  }

  // "trees.pre.N" / "trees.tenji.N": temperature, features, the trees, and
  // in version 5 a later place's surprise when it has one.
  void ReadTrees(const QStringList& f) {
    const bool tenji = f[0].startsWith(u"trees.tenji."_s);
    const int st = StageOf(f[0].mid(f[0].lastIndexOf(u'.') + 1));
    Need(f, f.size() == 5 && st > 0 && version_ >= kTreeModelVersion ? 5 : 4);
    const size_t at = static_cast<size_t>((tenji ? 3 : 0) + st);
    if (treesSeen_[at]) Refuse(u"%1 行目: 同じ段の決定木が二度あります"_s.arg(lineNo_));
    treesSeen_[at] = true;
    TreeStage& t = tenji ? m_.treeTenji[st] : m_.treePre[st];
    t.temperature = Num(f[1], 1e-6, 1000);
    t.surprise = f.size() == 5 ? Num(f[4], 0, 1000) : 0;
    t.features = static_cast<int>(Num(f[2], 0, kMaxCount, true));
    // Version 5: the trees' own columns; before, the linear model's features.
    t.own = version_ >= kTreeModelVersion;
    const int want =
        static_cast<int>(t.own ? learntrees::ColumnNames(tenji).size() : FeatureNames(tenji).size());
    if (t.features != want && (t.own || !EarlierFeatures(t.features, tenji)))
      Refuse(u"%1 行目: 特徴量の数 %2 がこの版（%3）と違います"_s.arg(lineNo_).arg(t.features).arg(want));
    const auto bytes =
        QByteArray::fromBase64Encoding(f[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes) Refuse(u"%1 行目: 決定木の符号化が壊れています"_s.arg(lineNo_));
    try {
      t.booster = std::make_shared<const vt::trees::Booster>(
          vt::trees::Booster::Load(*bytes, learntrees::Columns(t.features, st)));
    } catch (const vt::VbError& e) {
      Refuse(u"%1 行目: %2"_s.arg(lineNo_).arg(e.Description().simplified()));
    }
  }

  // "pre.N" / "tenji.N": a feature's coefficient. A model fitted before
  // some of today's features were added names only its own: its
  // coefficients are matched by name, and a feature it does not name weighs
  // 0, so it predicts as it did. Each stage must hold every feature its
  // file declares, once.
  void ReadCoefficient(const QStringList& f) {
    Need(f, 3);
    const bool tenji = f[0].startsWith(u"tenji."_s);
    const int st = StageOf(f[0].mid(f[0].indexOf(u'.') + 1));
    const std::vector<QString>& names = FeatureNames(tenji);
    size_t k = static_cast<size_t>(std::find(names.begin(), names.end(), f[1]) - names.begin());
    if (k == names.size() && (tenji ? m_.tenji[st] : m_.pre[st]).placed > 0) {
      // A column of the placed boats' courses, after the features.
      const std::vector<QString>& later = PlacedCourseNames(st);
      k += static_cast<size_t>(std::find(later.begin(), later.end(), f[1]) - later.begin());
      if (k == names.size() + later.size()) k = SIZE_MAX;
    } else if (k == names.size()) {
      k = SIZE_MAX;
    }
    if (k == SIZE_MAX) Refuse(u"%1 行目: 知らない特徴量 '%2'"_s.arg(lineNo_).arg(f[1].left(40)));
    std::vector<bool>& seen = seen_[static_cast<size_t>((tenji ? 3 : 0) + st)];
    if (seen[k]) Refuse(u"%1 行目: 特徴量 '%2' の係数が二度あります"_s.arg(lineNo_).arg(f[1].left(40)));
    (tenji ? m_.tenji[st] : m_.pre[st]).coef[k] = Num(f[2], -kMaxCoefficient, kMaxCoefficient);
    coefficients_ = true;
    seen[k] = true;
  }

  // "placed" <model>.<stage> <columns>: the stage reads the placed boats'
  // courses in that many columns after its features (second and third
  // place, the columns this version makes); given once, before the stage's
  // coefficients of those columns.
  void ReadPlaced(const QStringList& f) {
    Need(f, 3);
    const bool tenji = f[1].startsWith(u"tenji."_s);
    if (!tenji && !f[1].startsWith(u"pre."_s)) Refuse(u"%1 行目の形が違います"_s.arg(lineNo_));
    const int st = StageOf(f[1].mid(f[1].indexOf(u'.') + 1));
    const size_t at = static_cast<size_t>((tenji ? 3 : 0) + st);
    if (placedSeen_[at]) Refuse(u"%1 行目: 同じ段の着順のコース列が二度あります"_s.arg(lineNo_));
    placedSeen_[at] = true;
    const int columns = static_cast<int>(Num(f[2], 0, kMaxCount, true));
    if (st == 0 || columns != PlacedCourseColumns(st))
      Refuse(u"%1 行目: 着順のコース列の数 %2 がこの版（%3）と違います"_s.arg(lineNo_).arg(columns).arg(
          PlacedCourseColumns(st)));
    LearnStage& stage = tenji ? m_.tenji[st] : m_.pre[st];
    stage.placed = columns;
    stage.coef.resize(FeatureNames(tenji).size() + static_cast<size_t>(columns), 0.0);
    seen_[at].resize(stage.coef.size(), false);
  }

  // The trees of every place of the first model, and of the second when
  // it was fitted; no coefficients.
  // `blend`: a blend's trees, beside its coefficients.
  void CheckTrees(bool blend = false) {
    if (!blend && (coefficients_ || declared_[0] >= 0 || declared_[1] >= 0 ||
                   std::find(placedSeen_.begin(), placedSeen_.end(), true) != placedSeen_.end()))
      Refuse(u"決定木のモデルに係数があります"_s);
    if (!tenjiSeen_) Refuse(u"展示ありのレース数がありません"_s);
    for (int i = 0; i < 6; ++i) {
      const bool want = i < 3 || m_.tenjiRaces > 0;
      if (treesSeen_[static_cast<size_t>(i)] != want)
        Refuse(want ? u"決定木が欠けています"_s : u"学習していない決定木があります"_s);
    }
    if (blend) return;
    for (LearnStage& st : m_.pre) st.coef.clear();
    for (LearnStage& st : m_.tenji) st.coef.clear();
  }

  // `blend`: a blend's coefficients, beside its trees.
  void CheckLinear(bool blend = false) {
    if (!blend && std::find(treesSeen_.begin(), treesSeen_.end(), true) != treesSeen_.end())
      Refuse(u"線形のモデルに決定木があります"_s);
    for (int i = 0; i < 6; ++i) {
      const std::vector<bool>& s = seen_[static_cast<size_t>(i)];
      const qsizetype want = declared_[i >= 3 ? 1 : 0];
      if (want < 0) Refuse(u"特徴量の数がありません"_s);
      // Version 4: second and third place read the placed boats' courses.
      const bool later = i % 3 != 0;
      if (version_ >= 4 && later != placedSeen_[static_cast<size_t>(i)])
        Refuse(u"着順のコース列がありません"_s);
      const LearnStage& st = i >= 3 ? m_.tenji[i % 3] : m_.pre[i % 3];
      if (std::count(s.begin(), s.end(), true) != want + st.placed) Refuse(u"係数が欠けています"_s);
    }
    if (version_ >= 2 && !tenjiSeen_) Refuse(u"展示ありのレース数がありません"_s);
    if (version_ == 1) {
      // Version 1 fitted the with-exhibition model on whatever races it
      // had, none giving zeros: it counts as fitted when it learned anything.
      bool any = false;
      for (const LearnStage& st : m_.tenji) {
        for (double c : st.coef) any = any || c != 0;
      }
      m_.tenjiRaces = any ? std::max(m_.races, kMinFitRaces) : 0;
    }
  }

  const int version_;
  LearnModel m_;
  std::array<std::vector<bool>, 6> seen_;
  std::array<qsizetype, 2> declared_{-1, -1};
  bool ended_ = false, tenjiSeen_ = false, engineSeen_ = false, coefficients_ = false;
  std::array<bool, 6> treesSeen_{};
  std::array<bool, 6> placedSeen_{};
  std::array<bool, 2> blendSeen_{};
  qsizetype lineNo_ = 0;
};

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
  ModelReader reader(version);
  for (qsizetype i = first + 1; i < lines.size(); ++i) {
    if (!lines[i].isEmpty()) reader.Read(lines[i], i + 1);
  }
  return reader.Finish();
}

void SaveModel(const LearnModel& model) {
  const QString path = ModelFilePath();
  if (path.isEmpty())
    vt::Raise(vt::ErrFailure, u"データベースが開かれていないため、学習予想のモデルを保存できません。"_s);
  vt::WriteFileAtomically(path, FormatModel(model), u"学習予想のモデルを保存できません。"_s);
  InstallModel(std::make_shared<const LearnModel>(model));
}

}  // namespace basYosoLearn
