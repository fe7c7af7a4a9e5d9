// A file the import refuses changes nothing: not the races, not the day's
// status, not the record of the files, not the days after it; the file on
// disk stays byte for byte as it was, and the summary counts nothing for it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "publicimport_fixture.h"
#include "publicshapes.h"
#include "support/lzhwriter.h"

namespace {

using namespace testing_public;

class RefusedFileTest;

constexpr size_t kAll = 99;

struct RefusedCase {
  const char* name;
  size_t held;                         // the calendar's first days imported before (kAll: every one)
  QString (*write)(RefusedFileTest&);  // the file refused
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedFileTest : public PublicImportTest, public testing::WithParamInterface<RefusedCase> {
 public:
  // A file of `bytes` named `name` in a folder of its own.
  QString Put(const QString& name, const QByteArray& bytes) {
    const QString folder = NewFolder();
    QDir().mkpath(folder);
    QFile f(folder + u'/' + name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  }
  QString Damaged(size_t day) {
    const QString path = Write(Days().at(day).program);
    EXPECT_TRUE(vtgen::FlipBitInBodyOfFile(path, 0.9));
    return path;
  }
  // The database file and its log as they are on disk.
  QByteArray Bytes() {
    QByteArray all;
    const QString wal = tdb_.Path() + u"-wal"_s;
    for (const QString& path : {tdb_.Path(), wal}) {
      QFile f(path);
      if (f.open(QIODevice::ReadOnly)) all += f.readAll();
      all += '|';
    }
    return all;
  }
};

QString ArchiveName(double day) {
  const QString text = vtgen::ProgramFileName(day);
  return text.left(text.lastIndexOf(u'.')).toLower() + u".lzh"_s;
}

const RefusedCase kRefusedCases[] = {
    {"EmptyTextOfADayNotHeldIntoAnEmptyDatabase", 0,
     [](RefusedFileTest& t) { return t.Put(u"b991231.txt"_s, QByteArray()); }},
    {"EmptyTextOfADayNotHeld", 3, [](RefusedFileTest& t) { return t.Put(u"b991231.txt"_s, QByteArray()); }},
    {"DamagedArchiveOfADayNotHeld", 3, [](RefusedFileTest& t) { return t.Damaged(5); }},
    {"EmptyArchiveOfTheFirstDayHeld", kAll,
     [](RefusedFileTest& t) { return t.Put(ArchiveName(Days().at(0).date), QByteArray()); }},
    {"DamagedArchiveOfAHeldDay", kAll, [](RefusedFileTest& t) { return t.Damaged(1); }},
    // Neither the name nor the text tells the day: every venue waits.
    {"PlaceholdersOnlyUnderAnotherName", 3,
     [](RefusedFileTest& t) {
       pubdata::ProgramVenue waiting;
       waiting.jyo = 24;
       waiting.placeholder = true;
       return t.Put(u"program.txt"_s, vtgen::ProgramText(pubshapes::BFile({waiting})));
     }},
};

TEST_P(RefusedFileTest, ChangesNothing) {
  const RefusedCase& c = GetParam();
  if (c.held > 0) {
    QStringList files = Handbooks();
    for (size_t i = 0; i < std::min(c.held, Days().size()); ++i) files << Program(i) << Results(i);
    ExpectAllImported(Import(files));
  }
  const QString path = c.write(*this);
  tdb_.Reopen();  // what an earlier writing left in the log goes into the file
  const QString before = Contents();
  const QByteArray bytes = Bytes();

  const pubdata::ImportSummary s = Import({path});
  ASSERT_EQ(s.files.size(), 1u);
  EXPECT_EQ(s.files[0].result, FileOutcome::Result::Refused) << s.files[0].text.toStdString();
  EXPECT_EQ(pubdata::SummaryCounts(s), u"取り込み: 日数 0, レース 0, 出走 0, 払戻金 0, 選手 0"_s);
  ExpectSameContents(Contents(), before);
  EXPECT_TRUE(Bytes() == bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFileTest, testing::ValuesIn(kRefusedCases),
                         [](const testing::TestParamInfo<RefusedCase>& i) {
                           return std::string(i.param.name);
                         });

// A refused file beside others: the others go in, counted, and the day of
// the refused one stays as it was.
TEST_F(PublicImportTest, TheSummaryCountsOnlyTheDaysThatWentIn) {
  QStringList files = Handbooks();
  files << Program(0) << Results(0);
  const QString broken = Program(1);
  ASSERT_TRUE(vtgen::FlipBitInBodyOfFile(broken, 0.9));
  files << broken;
  const pubdata::ImportSummary s = Import(files);
  EXPECT_EQ(s.days, 1);
  qint64 races = 0;
  for (const pubdata::ResultVenue& v : Days().at(0).results.venues) races += static_cast<qint64>(v.races.size());
  EXPECT_EQ(s.races, races);
  EXPECT_EQ(s.entrants, 6 * races);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔ登録レース情報"_s), u"1"_s);
  EXPECT_EQ(Query(u"SELECT Count(*) FROM Ｔレース"_s), QString::number(races));
}

}  // namespace
