#pragma once
// The fixture of the public-import tests: a race database with its tables
// and saved queries, a few generated days at two venues across a change of
// the term in force, written as the association publishes them, and the
// import run as a user runs it.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <vector>

#include "data/clsDBObject.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "platform/vbformat.h"
#include "pubdata/publicimport.h"
#include "support/importfixture.h"
#include "support/publiccalendar.h"
#include "support/publicimportfixture.h"

namespace testing_public {

using namespace Qt::StringLiterals;
using pubdata::FileOutcome;

// A few days across a change of the term in force, at two venues.
inline const vtgen::PublicCalendar& Calendar() { return vtgen::SmallPublicCalendar(); }
inline const std::vector<vtgen::PublicDay>& Days() { return vtgen::SmallPublicDays(); }

class PublicImportTest : public ImportTest {
 protected:
  pubdata::ImportSummary Import(const QStringList& files, vt::Database* target = nullptr) {
    vtgen::SilentPublicProgress progress;
    pubdata::PublicImporter importer(target ? *target : db(), progress);
    importer.Import(files);
    return importer.Summary();
  }
  QString Folder() const { return src_.path(); }
  QString Program(size_t i, vtgen::PublicForm form = vtgen::PublicForm::Archive) {
    return vtgen::WritePublicProgram(Folder(), Days().at(i).program, form);
  }
  QString Results(size_t i, vtgen::PublicForm form = vtgen::PublicForm::Archive) {
    return vtgen::WritePublicResults(Folder(), Days().at(i).results, form);
  }
  QStringList Handbooks() { return vtgen::WritePublicHandbooks(Folder(), Calendar()); }
  QStringList AllFiles() {
    QStringList files = Handbooks();
    for (size_t i = 0; i < Days().size(); ++i) files << Program(i) << Results(i);
    return files;
  }
  QString Contents() { return vtgen::RaceDatabaseContents(db()); }

  // A file in a folder of its own, so that two versions of a day's file
  // may go in one after the other.
  QString Write(const pubdata::ProgramFile& f, vtgen::PublicForm form = vtgen::PublicForm::Archive,
                const vtgen::PublicTextStyle& style = {}) {
    return vtgen::WritePublicProgram(NewFolder(), f, form, style);
  }
  QString Write(const pubdata::ResultFile& f, vtgen::PublicForm form = vtgen::PublicForm::Archive,
                const vtgen::PublicTextStyle& style = {}) {
    return vtgen::WritePublicResults(NewFolder(), f, form, style);
  }
  QString NewFolder() { return Folder() + u"/v"_s + QString::number(++folders_); }
  // A day as a text for a query ("#2024/06/27#").
  static QString Date(double day) { return u"#"_s + vt::FormatDate(day, u"yyyy/mm/dd"_s) + u"#"_s; }

  int folders_ = 0;

  // A second database with the same tables, for comparing two imports.
  struct Other {
    Other() : test(), db(test.Db()) {
      raceschema::CreateTables(db);
      clsDBObject(db).UpdateDBVersion();
    }
    testing_db::TempDatabase test;
    vt::Database& db;
  };
};

inline void ExpectAllImported(const pubdata::ImportSummary& s) {
  for (const FileOutcome& f : s.files) {
    EXPECT_EQ(f.result, FileOutcome::Result::Imported) << f.path.toStdString() << ": " << f.text.toStdString();
  }
}

// Compares two contents line by line, so that a failure shows where.
inline void ExpectSameContents(const QString& a, const QString& b) {
  const QStringList la = a.split(u'\n'), lb = b.split(u'\n');
  ASSERT_EQ(la.size(), lb.size());
  for (qsizetype i = 0; i < la.size(); ++i) {
    if (la[i] != lb[i]) {
      ADD_FAILURE() << "line " << i << ":\n" << la[i].toStdString() << "\n" << lb[i].toStdString();
      return;
    }
  }
}

}  // namespace testing_public
