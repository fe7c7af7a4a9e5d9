/*
 * Checks text output that reaches the disk only as a whole: Print collects lines in memory, and
 * Close writes them as Shift-JIS with CR LF. A write made to fail part-way must leave the earlier
 * file intact and raise an error naming it. The check made ahead of a long job is tried on good
 * and bad paths, and on the good ones it must leave the folder as it was.
 */
#include "platform/textfilewriter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/atomicfile.h"
#include "platform/vberror.h"

namespace {

using namespace Qt::StringLiterals;

// A file that cannot be opened reads as "(missing)", so a comparison tells it from an empty one.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// A file of one line "old" written as the program writes it.
void WriteOld(const QString& path) {
  vt::TextFileWriter file(path);
  file.Print(u"old"_s);
  file.Close();
}

TEST(TextFileWriterTest, WritesShiftJisLinesWithCrLfWhenClosed) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"BoatData.txt"_s);
  vt::TextFileWriter file(path);
  file.Print(u"□ 集計条件 □"_s);
  file.Print();
  file.Print(u"①～"_s);
  EXPECT_FALSE(QFile::exists(path));  // nothing on disk before Close
  file.Close();
  EXPECT_EQ(readAll(path),
            QByteArray("\x81\xa0 \x8f\x57\x8c\x76\x8f\xf0\x8c\x8f \x81\xa0\r\n\r\n\x87\x40\x81\x60\r\n"));
}

TEST(TextFileWriterTest, AFailedWriteKeepsThePreviousFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"BoatData.csv"_s);
  WriteOld(path);
  vt::TextFileWriter second(path);
  for (int i = 0; i < 100; ++i) second.Print(u"new line"_s);
  vt::SetAtomicWriteFailAfterForTest(50);
  try {
    second.Close();
    // FAIL returns from the test at once, so the fault is switched off before it; left armed, it
    // would strike the writes of later tests.
    vt::SetAtomicWriteFailAfterForTest(-1);
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    vt::SetAtomicWriteFailAfterForTest(-1);
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_TRUE(e.Description().contains(u"BoatData.csv"_s));
  }
  EXPECT_EQ(readAll(path), QByteArray("old\r\n"));
}

// A long job checks before it starts that its file can be written at the
// end; the check itself writes nothing and leaves a file there as it is.
TEST(TextFileWriterTest, TheCheckBeforeALongJobTellsAFileThatCannotBeWrittenAndWritesNothing) {
  QTemporaryDir dir;
  const QString kept = dir.filePath(u"kept.csv"_s);
  WriteOld(kept);
  vt::CheckWritableAtomically(kept);
  vt::CheckWritableAtomically(dir.filePath(u"new.csv"_s));
  EXPECT_EQ(readAll(kept), QByteArray("old\r\n"));
  // Hidden files are listed too, so a temporary file left behind by the check would show up here.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"kept.csv"_s});

  ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder"_s));
  // The first path lies in a folder that does not exist, the second names a folder instead of a
  // file.
  for (const QString& bad : {dir.filePath(u"none/out.csv"_s), dir.filePath(u"folder"_s)}) {
    try {
      vt::CheckWritableAtomically(bad);
      ADD_FAILURE() << "no error for " << bad.toStdString();
    } catch (const vt::VbError& e) {
      EXPECT_EQ(e.Number(), vt::ErrFailure);
      EXPECT_TRUE(e.Description().contains(bad)) << e.Description().toStdString();
    }
  }
}

}  // namespace
