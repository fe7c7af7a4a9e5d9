#pragma once
// The learned prediction's model in force, and the model file of the race
// database in use that puts it there (modelfile.h reads and writes files).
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

#include <QString>
#include <memory>

#include "prediction/learn/model.h"

namespace basYosoLearn {

// The model in force, or null.
std::shared_ptr<const LearnModel> CurrentModel();
bool HasModel();
// Puts a model in force without a file (null: none).
void InstallModel(std::shared_ptr<const LearnModel> model);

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
// Writes the model to ModelFilePath() atomically (a write that fails leaves
// the file before whole), then puts it in force.
void SaveModel(const LearnModel& model);

}  // namespace basYosoLearn
