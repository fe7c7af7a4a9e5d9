#include "platform/textfilewriter.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/atomicfile.h"
#include "platform/vberror.h"

namespace {

using namespace Qt::StringLiterals;

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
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
  vt::TextFileWriter first(path);
  first.Print(u"old"_s);
  first.Close();
  vt::TextFileWriter second(path);
  for (int i = 0; i < 100; ++i) second.Print(u"new line"_s);
  vt::SetAtomicWriteFailAfterForTest(50);
  try {
    second.Close();
    vt::SetAtomicWriteFailAfterForTest(-1);
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    vt::SetAtomicWriteFailAfterForTest(-1);
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_TRUE(e.Description().contains(u"BoatData.csv"_s));
  }
  EXPECT_EQ(readAll(path), QByteArray("old\r\n"));
}

}  // namespace
