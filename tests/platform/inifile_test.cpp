/*
 * Exercises reading, editing and writing INI text through vt::IniDocument. Many tests build a
 * document from hand-written bytes or SetValue calls, change a copy or the document itself, and
 * compare the result byte for byte or by reading it back. Two rules run through them: names match
 * in any case with the first of equal names winning, and an edit leaves the lines it does not
 * concern as they were. Files live in a temporary folder owned by the fixture, so tests share
 * nothing on disk. One test switches on a process-wide write failure and has to switch it off
 * again.
 */
#include "platform/inifile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/atomicfile.h"
#include "platform/vberror.h"
#include "support/mutations.h"

using namespace Qt::StringLiterals;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so compare the result
// with bytes that are not empty.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves this helper alone: the
// calling test is marked failed but runs on.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

class IniDocumentTest : public testing::Test {
 protected:
  QTemporaryDir dir_;
  // Built from dir_, so it has to stay declared after it: members are initialized in the order of
  // declaration.
  QString path_ = dir_.filePath(QStringLiteral("Theory.ini"));
};

TEST_F(IniDocumentTest, WritesShiftJisWithCrLfAndReadsItBack) {
  vt::IniDocument doc;
  doc.SetValue(QStringLiteral("Version"), QStringLiteral("Version"), QStringLiteral("2.00"));
  doc.SetValue(QStringLiteral("Common"), QStringLiteral("Marking"), QStringLiteral("◎,○,△,×,,"));
  doc.SetValue(QStringLiteral("UserTheory"), QStringLiteral("Theory001"), QStringLiteral("逃げ重視①,1,50"));
  doc.Save(path_);

  // The text is compared as raw bytes, since a read back with the same codec would hide a wrong
  // encoding. A blank line stands between sections but not after the last. In such literals a hex
  // escape takes every hex digit that follows, so the comma after \x9d or \x40 is what ends it.
  EXPECT_EQ(readAll(path_),
            QByteArray("[Version]\r\nVersion=2.00\r\n\r\n"
                       "[Common]\r\nMarking=\x81\x9d,\x81\x9b,\x81\xa2,\x81\x7e,,\r\n\r\n"
                       "[UserTheory]\r\nTheory001=\x93\xa6\x82\xb0\x8f\x64\x8e\x8b\x87\x40,1,50\r\n"));
  const auto back = vt::IniDocument::Load(path_);
  EXPECT_EQ(back.Value(QStringLiteral("common"), QStringLiteral("MARKING")), QStringLiteral("◎,○,△,×,,"));
  EXPECT_EQ(back.Value(QStringLiteral("UserTheory"), QStringLiteral("theory001")),
            QStringLiteral("逃げ重視①,1,50"));
}

TEST_F(IniDocumentTest, ReadsAsProfilesDo) {
  // Written by hand: LF line ends, blanks, a comment, a line without "=",
  // a key twice and a section twice.
  writeAll(path_, QByteArray("; memo backup\n"
                             "[Mark]\n"
                             "  Racer0001 =  4321,3,2024/05/01 \n"
                             "racer0001=9999,1,2024/01/01\n"
                             "garbage line\n"
                             "\n"
                             "[mark]\n"
                             "Racer0002=1234,1,2024/05/02\n"
                             "[Memo]\n"
                             "Racer0001=4321,\x81\x40\x8b\xad\x82\xa2,2024/05/03\n"));
  const auto doc = vt::IniDocument::Load(path_);
  // A repeated section is listed again, spelled as in the file, although lookups by name stop at
  // the first.
  EXPECT_EQ(doc.Sections(),
            (QStringList{QStringLiteral("Mark"), QStringLiteral("mark"), QStringLiteral("Memo")}));
  // Blanks around key and value are dropped, and of the two equal keys the first counts: 4321, not
  // the 9999 below it.
  EXPECT_EQ(doc.Value(QStringLiteral("MARK"), QStringLiteral("RACER0001")),
            QStringLiteral("4321,3,2024/05/01"));
  // The first of two equal sections counts.
  EXPECT_FALSE(doc.Contains(QStringLiteral("Mark"), QStringLiteral("Racer0002")));
  EXPECT_EQ(doc.Value(QStringLiteral("Mark"), QStringLiteral("Racer0002"), QStringLiteral("none")),
            QStringLiteral("none"));
  // A full-width blank is part of the text, not a blank around it.
  EXPECT_EQ(doc.Value(QStringLiteral("Memo"), QStringLiteral("Racer0001")),
            QStringLiteral("4321,　強い,2024/05/03"));
  EXPECT_EQ(doc.Keys(QStringLiteral("Mark")),
            (QStringList{QStringLiteral("Racer0001"), QStringLiteral("racer0001")}));

  // Rewriting changes only the line of the value (which keeps its line
  // end); every other line stays byte for byte.
  auto changed = doc;
  // Replaces the first of the two equal keys. The line keeps the file's spelling Racer0001 rather
  // than the one passed here, and loses the blanks it had around key and value; the 9999 line
  // stays.
  changed.SetValue(QStringLiteral("mark"), QStringLiteral("racer0001"), QStringLiteral("4321,5,2024/06/01"));
  changed.Save(path_);
  EXPECT_EQ(readAll(path_), QByteArray("; memo backup\n"
                                       "[Mark]\nRacer0001=4321,5,2024/06/01\nracer0001=9999,1,2024/01/01\n"
                                       "garbage line\n\n"
                                       "[mark]\nRacer0002=1234,1,2024/05/02\n"
                                       "[Memo]\nRacer0001=4321,\x81\x40\x8b\xad\x82\xa2,2024/05/03\n"));
}

TEST_F(IniDocumentTest, RemovingASectionOrKeyKeepsTheRest) {
  vt::IniDocument doc;
  doc.SetValue(QStringLiteral("Version"), QStringLiteral("Version"), QStringLiteral("2.00"));
  doc.SetValue(QStringLiteral("Mark"), QStringLiteral("Racer0001"), QStringLiteral("4321,3,2024/05/01"));
  doc.SetValue(QStringLiteral("Other"), QStringLiteral("Kept"), QStringLiteral("1"));
  doc.SetValue(QStringLiteral("Other"), QStringLiteral("Gone"), QStringLiteral("2"));
  doc.RemoveSection(QStringLiteral("MARK"));
  doc.RemoveKey(QStringLiteral("other"), QStringLiteral("GONE"));
  EXPECT_EQ(doc.Sections(), (QStringList{QStringLiteral("Version"), QStringLiteral("Other")}));
  EXPECT_EQ(doc.Keys(QStringLiteral("Other")), QStringList{QStringLiteral("Kept")});
  // The removed section takes its separating blank line with it, so exactly one is left between
  // Version and Other.
  EXPECT_EQ(doc.ToBytes(), QByteArray("[Version]\r\nVersion=2.00\r\n\r\n[Other]\r\nKept=1\r\n"));
}

// A backup of a hundred thousand sections: each is found by its name in
// any case, the first of two equal sections counts, and sections added or
// removed are found (or not) at once.
TEST_F(IniDocumentTest, EachOfManySectionsIsFoundByItsName) {
  constexpr int kSections = 100000;
  QByteArray bytes;
  for (int i = 0; i < kSections; ++i) bytes += "[Racer" + QByteArray::number(i) + "]\r\nMark=" + QByteArray::number(i) + "\r\n";
  // Equal to Racer7 but far behind it, so the lookup of 7 has to give "7" and not "second".
  bytes += "[racer7]\r\nMark=second\r\n";
  auto doc = vt::IniDocument::FromBytes(bytes);
  for (int i = 0; i < kSections; ++i) {
    // An ASSERT rather than an EXPECT, so a broken lookup stops at the first wrong section instead
    // of reporting up to 100000 of them.
    ASSERT_EQ(doc.Value(u"RACER"_s + QString::number(i), u"mark"_s), QString::number(i)) << i;
  }
  EXPECT_EQ(doc.Value(u"Racer7"_s, u"Mark"_s), u"7"_s);
  doc.SetValue(u"Added"_s, u"Key"_s, u"1"_s);
  EXPECT_EQ(doc.Value(u"ADDED"_s, u"key"_s), u"1"_s);
  doc.RemoveSection(u"RACER7"_s);
  // Holds because removal takes every section of that name; were the first alone removed, the
  // "second" one at the end would now be found.
  EXPECT_FALSE(doc.Contains(u"Racer7"_s, u"Mark"_s));
  EXPECT_EQ(doc.Value(u"Racer8"_s, u"Mark"_s), u"8"_s);
  EXPECT_EQ(doc.Value(u"Added"_s, u"Key"_s), u"1"_s);
  doc.SetValue(u"Racer7"_s, u"Mark"_s, u"new"_s);
  EXPECT_EQ(doc.Value(u"racer7"_s, u"mark"_s), u"new"_s);
  // 100000 sections plus racer7 and Added make 100002; removing both of the name Racer7 leaves
  // 100000, and setting it anew gives 100001.
  EXPECT_EQ(doc.Sections().size(), kSections + 1);
}

TEST_F(IniDocumentTest, ANewKeyGoesBeforeTheBlankLinesThatEndItsSection) {
  writeAll(path_, QByteArray("[A]\r\nk=1\r\n\r\n\r\n[B]\r\nx=2\r\n"));
  auto doc = vt::IniDocument::Load(path_);
  // New lands right after k=1, and the two blank lines stay between it and [B].
  doc.SetValue(QStringLiteral("A"), QStringLiteral("New"), QStringLiteral("5"));
  doc.SetValue(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("1"));  // unchanged
  EXPECT_EQ(doc.ToBytes(), QByteArray("[A]\r\nk=1\r\nNew=5\r\n\r\n\r\n[B]\r\nx=2\r\n"));
  EXPECT_EQ(doc.Value(QStringLiteral("A"), QStringLiteral("new")), QStringLiteral("5"));
}

TEST_F(IniDocumentTest, ALineBreakInAValueCannotAddKeys) {
  vt::IniDocument doc;
  doc.SetValue(QStringLiteral("Memo"), QStringLiteral("Racer0001"),
               QStringLiteral("4321,a\r\n[Mark]\nRacer0001=1,12,2024/01/01"));
  doc.Save(path_);
  const auto back = vt::IniDocument::Load(path_);
  EXPECT_EQ(back.Sections(), QStringList{QStringLiteral("Memo")});
  // Each CR and each LF becomes one blank: the CR LF after "a" gives two, the lone LF after
  // "[Mark]" gives one.
  EXPECT_EQ(back.Value(QStringLiteral("Memo"), QStringLiteral("Racer0001")),
            QStringLiteral("4321,a  [Mark] Racer0001=1,12,2024/01/01"));
}

TEST_F(IniDocumentTest, AFailedSaveLeavesThePreviousFile) {
  vt::IniDocument doc;
  doc.SetValue(QStringLiteral("Mark"), QStringLiteral("Racer0001"), QStringLiteral("4321,3,2024/05/01"));
  doc.Save(path_);
  const QByteArray before = readAll(path_);

  // Adds Racer0002 to Racer0200, so the second save differs from the first and even a partly
  // replaced file would not equal the bytes in before.
  for (int i = 2; i <= 200; ++i) {
    doc.SetValue(QStringLiteral("Mark"), QStringLiteral("Racer%1").arg(i, 4, 10, QChar(u'0')),
                 QStringLiteral("1234,1,2024/05/01"));
  }
  vt::SetAtomicWriteFailAfterForTest(100);
  try {
    doc.Save(path_);
    // The failure setting outlives doc, so both paths put back -1 first. FAIL returns from the
    // test at once, and a setting left behind would reach later saves.
    vt::SetAtomicWriteFailAfterForTest(-1);
    FAIL() << "the save did not fail";
  } catch (const vt::VbError& e) {
    vt::SetAtomicWriteFailAfterForTest(-1);
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_TRUE(e.Description().startsWith(QStringLiteral("INI ファイルへの書き込みに失敗しました。\r\n")))
        << e.Description().toStdString();
  }
  EXPECT_EQ(readAll(path_), before);
  // Hidden files are listed too, so a temporary file left by the failed save would show up here.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("Theory.ini")});
}

TEST_F(IniDocumentTest, AFileThatCannotBeReadIsReportedToWriters) {
  bool readable = true;
  const auto missing = vt::IniDocument::Load(dir_.filePath(QStringLiteral("none.ini")), &readable);
  // A missing file counts as readable and empty. The folder below gives an empty document as well,
  // so the flag alone tells a writer the two apart.
  EXPECT_TRUE(readable);
  EXPECT_TRUE(missing.Sections().isEmpty());
  // A folder where the file should be cannot be read.
  QDir(dir_.path()).mkdir(QStringLiteral("folder.ini"));
  const auto folder = vt::IniDocument::Load(dir_.filePath(QStringLiteral("folder.ini")), &readable);
  EXPECT_FALSE(readable);
  EXPECT_TRUE(folder.Sections().isEmpty());
}

// Files not written by the program: every kind of line end, and a CR
// alone inside a line. Each ends a line; a rewrite of another key keeps
// every line byte for byte, and the file reads back with the same keys.
struct LineEndCase {
  // Also becomes part of the test's name, so names have to differ even after the suite's name
  // function has replaced their blanks and commas.
  const char* name;
  QByteArray bytes;
  QStringList keys;  // "section/key=value" as the file reads
};
// Found by googletest through the argument's namespace, so it has to stay beside LineEndCase;
// failures then show the case's name.
void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

// Lists keys in file order, but fetches each value by name. A key given twice therefore appears
// twice, both times with the first one's value.
QStringList AllKeys(const vt::IniDocument& doc) {
  QStringList all;
  for (const QString& section : doc.Sections()) {
    for (const QString& key : doc.Keys(section)) {
      all << section + u'/' + key + u'=' + doc.Value(section, key);
    }
  }
  return all;
}

class IniLineEndTest : public IniDocumentTest, public testing::WithParamInterface<LineEndCase> {};

TEST_P(IniLineEndTest, EveryLineEndEndsALineAndARewriteKeepsTheOtherLines) {
  writeAll(path_, GetParam().bytes);
  const auto doc = vt::IniDocument::Load(path_);
  EXPECT_EQ(AllKeys(doc), GetParam().keys);

  // A key of a new section: the file grows by it and nothing else changes.
  auto added = doc;
  added.SetValue(QStringLiteral("Other"), QStringLiteral("New"), QStringLiteral("1"));
  added.Save(path_);
  const QByteArray saved = readAll(path_);
  // The new section goes to the end, so the old bytes are a prefix of the new ones. For a last
  // line without an end this alone would miss a header glued to it; the key list compared next
  // would show that.
  EXPECT_TRUE(saved.startsWith(GetParam().bytes)) << saved.toStdString();
  EXPECT_EQ(AllKeys(vt::IniDocument::Load(path_)), GetParam().keys + QStringList{u"Other/New=1"_s});

  // A key changed in the first section: the other sections read the same.
  auto changed = vt::IniDocument::Load(path_);
  changed.SetValue(QStringLiteral("A"), QStringLiteral("k1"), QStringLiteral("changed"));
  changed.Save(path_);
  QStringList expected = GetParam().keys + QStringList{u"Other/New=1"_s};
  expected.replaceInStrings(QRegularExpression(u"^A/k1=.*$"_s), u"A/k1=changed"_s);
  EXPECT_EQ(AllKeys(vt::IniDocument::Load(path_)), expected);
}

// A lone CR cuts a line in two: "k1=va\rlue" reads as k1 with "va", and "lue", having no "=", is
// no key, while "x=9\ry=8" gives two keys. In the last case the blanks and the tab around names
// and values are dropped.
INSTANTIATE_TEST_SUITE_P(Files, IniLineEndTest,
                         testing::Values(LineEndCase{"lone CR line ends",
                                                     "[A]\rk1=1\rk2=2\r\r[B]\rx=9\r",
                                                     {u"A/k1=1"_s, u"A/k2=2"_s, u"B/x=9"_s}},
                                         LineEndCase{"CR alone inside a line",
                                                     "[A]\r\nk1=va\rlue\r\nk2=2\r\n[B]\r\nx=9\ry=8\r\n",
                                                     {u"A/k1=va"_s, u"A/k2=2"_s, u"B/x=9"_s, u"B/y=8"_s}},
                                         LineEndCase{"CR alone before a section",
                                                     "[A]\r\nk1=1\r[B]\r\nx=9\r\n",
                                                     {u"A/k1=1"_s, u"B/x=9"_s}},
                                         LineEndCase{"every kind mixed, the last line without an end",
                                                     "; note\n[A]\r\nk1=1\n\r\n[B]\rx = 9 \n\ty=8",
                                                     {u"A/k1=1"_s, u"B/x=9"_s, u"B/y=8"_s}}),
                         [](const testing::TestParamInfo<LineEndCase>& p) {
                           // Test names may hold just letters, digits and underscores: "lone CR
                           // line ends" becomes "lone_CR_line_ends".
                           std::string s = p.param.name;
                           for (char& ch : s) {
                             // The cast keeps bytes above 127 from reaching isalnum as negative
                             // values, for which it is undefined.
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return s;
                         });

// Each variant of a profile file reads; a key written into a new section
// leaves every line of it as it was and every key it had as it read.
TEST_F(IniDocumentTest, MutatedFilesReadAndKeepTheirKeysWhenRewritten) {
  const QByteArray valid(
      "; Vantorel\r\n[Version]\r\nVersion=2.00\r\n\r\n[Common]\r\nMarking=\x81\x9d,\x81\x9b,,\r\n"
      "Count = 12 \r\n\r\n[UserTheory]\r\nTheory001=\x93\xa6\x82\xb0,1,50\r\nTheory002=a=b\r\n");
  for (const QByteArray& variant :
       testsupport::Mutations(valid, 3000, 19, {"[", "]", "=", ";", "\r", "\n", "\r\n", "[Common]"})) {
    const auto doc = vt::IniDocument::FromBytes(variant);
    // A variant may have lost or gained keys, so no fixed list fits; what it reads as before the
    // edit is the measure for what it reads as afterwards.
    const QStringList keys = AllKeys(doc);
    auto added = doc;
    // The name Mutation occurs neither in the valid text nor among the inserted pieces, so the key
    // is expected to open a section of its own at the end.
    added.SetValue(QStringLiteral("Mutation"), QStringLiteral("New"), QStringLiteral("1"));
    const QByteArray saved = added.ToBytes();
    // Printed as hex because a variant can hold line ends and broken Shift-JIS, which would be
    // unreadable in the log.
    ASSERT_TRUE(saved.startsWith(variant)) << variant.toHex().toStdString();
    const QStringList back = AllKeys(vt::IniDocument::FromBytes(saved));
    ASSERT_EQ(back, keys + QStringList{u"Mutation/New=1"_s}) << variant.toHex().toStdString();
  }
}

}  // namespace
