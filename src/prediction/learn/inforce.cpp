// The learned prediction's model in force: where a database keeps its
// model file, reading it into force and writing it.
#include "prediction/learn/inforce.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>

#include "common/basModule.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/atomicfile.h"
#include "platform/inputlimits.h"
#include "platform/vberror.h"
#include "prediction/learn/modelfile.h"

using namespace Qt::StringLiterals;

namespace basYosoLearn {

namespace {

// Never destroyed: a model in force at exit may hold trees the library grew,
// which it can no longer free once its own statics are gone (the process
// aborted at exit after a fit was put in force).
std::shared_ptr<const LearnModel>& ModelSlot() {
  static auto* slot = new std::shared_ptr<const LearnModel>;
  return *slot;
}

[[noreturn]] void Refuse(const QString& why) {
  vt::Raise(vt::ErrFailure, u"学習予想のモデルファイルを読めません（%1）。"_s.arg(why));
}

}  // namespace

std::shared_ptr<const LearnModel> CurrentModel() { return std::atomic_load(&ModelSlot()); }

bool HasModel() { return CurrentModel() != nullptr; }

void InstallModel(std::shared_ptr<const LearnModel> model) {
  std::atomic_store(&ModelSlot(), std::move(model));
}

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

void SaveModel(const LearnModel& model) {
  const QString path = ModelFilePath();
  if (path.isEmpty())
    vt::Raise(vt::ErrFailure, u"データベースが開かれていないため、学習予想のモデルを保存できません。"_s);
  vt::WriteFileAtomically(path, FormatModel(model), u"学習予想のモデルを保存できません。"_s);
  InstallModel(std::make_shared<const LearnModel>(model));
}

}  // namespace basYosoLearn
