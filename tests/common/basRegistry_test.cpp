/*
 * Drives the basRegistry functions against files on disk and compares what they read back as well
 * as the bytes they leave. It covers registry values kept in a text store, one for the user and
 * one for the machine, INI files in Shift_JIS, and a reversible text scrambler with a key.
 * Fixtures take their paths from a SettingsSandbox, so a value goes through a write call into a
 * sandbox file and returns through a read call. Errors arrive as vt::VbError. Tests that make an
 * atomic write fail set a shared switch and must set it back.
 */
#include "common/basRegistry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/atomicfile.h"
#include "platform/cp932.h"
#include "platform/vberror.h"
#include "support/filewrites.h"
#include "support/mutations.h"
#include "support/settings_sandbox.h"

namespace {

using basRegistry::HKEY_CURRENT_USER;
using basRegistry::HKEY_LOCAL_MACHINE;
using vt::Variant;

// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike here. Tests that care about the difference ask QFileInfo::exists.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The root is passed separately, so this is the bare key path. The stores written by hand below
// spell the same path in their section heads, and the two must stay in step.
const QString kOption = QStringLiteral("Software\\Vantorel\\Vantorel\\Option");

// ---------------------------------------------------------------------------
// Registry values

struct ValueCase {
  // Written and expected values are kept apart because some writes change the value: 123 stored
  // under type 2 comes back as the text "123", and an empty byte array comes back as the empty
  // text.
  const char* label;
  int intType;
  Variant written;
  Variant expected;  // what a read gives back
};

// GoogleTest finds this by argument-dependent lookup, so a failing case shows its label instead of
// a dump of the struct's bytes. It has to stay in the namespace of ValueCase.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.label; }

// GoogleTest builds a new fixture for each case, so no case can read a value that an earlier one
// stored.
class RegistryValueTest : public testing::TestWithParam<ValueCase> {
 protected:
  SettingsSandbox sandbox_;
};

TEST_P(RegistryValueTest, ReadsBackWhatWasWritten) {
  const ValueCase& c = GetParam();
  EXPECT_TRUE(
      basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("Value"), c.intType, c.written));
  // The default is a text that no case expects, so a value that was lost on the way cannot pass by
  // falling back to it.
  const Variant back = basRegistry::RegReadValue(HKEY_CURRENT_USER, kOption, QStringLiteral("Value"),
                                                 QStringLiteral("default"));
  // The type is compared by itself, so a number that returned as text is caught whatever the
  // equality of Variant makes of 123 and "123".
  EXPECT_EQ(back.type(), c.expected.type());
  EXPECT_EQ(back, c.expected);
}

// The text with line breaks imitates a section head and a value line of the store, so it returns
// whole only if the quoting keeps it inside its own value. Texts and bytes that contain a NUL are
// given with their length, 5, because a constructor without it would stop at the NUL and the case
// would test less than it says.
INSTANTIATE_TEST_SUITE_P(
    Types, RegistryValueTest,
    testing::Values(ValueCase{"text", basRegistry::REG_SZ, QStringLiteral("/home/太郎/Vantorel/"),
                              QStringLiteral("/home/太郎/Vantorel/")},
                    ValueCase{"text with quotes, backslashes and line breaks", basRegistry::REG_SZ,
                              QStringLiteral("a\"b\\c\r\n[Other]\n\"X\"=dword:00000001"),
                              QStringLiteral("a\"b\\c\r\n[Other]\n\"X\"=dword:00000001")},
                    ValueCase{"text ends at its first NUL", basRegistry::REG_SZ,
                              QString::fromUtf16(u"ab\0cd", 5), QStringLiteral("ab")},
                    ValueCase{"empty text", basRegistry::REG_SZ, QStringLiteral(""), QStringLiteral("")},
                    ValueCase{"other type numbers store text", 2, 123, QStringLiteral("123")},
                    ValueCase{"number", basRegistry::REG_DWORD, 300, 300},
                    ValueCase{"negative number", basRegistry::REG_DWORD, -1, -1},
                    ValueCase{"largest number", basRegistry::REG_DWORD, 2147483647, 2147483647},
                    ValueCase{"smallest number", basRegistry::REG_DWORD, static_cast<qint64>(-2147483648LL),
                              static_cast<qint64>(-2147483648LL)},
                    ValueCase{"number given as text", basRegistry::REG_DWORD, QStringLiteral("45"), 45},
                    ValueCase{"bytes", basRegistry::REG_BINARY, QByteArray("\x00\xff\x10,\n", 5),
                              QByteArray("\x00\xff\x10,\n", 5)},
                    ValueCase{"no bytes read as the empty text", basRegistry::REG_BINARY, QByteArray(),
                              QStringLiteral("")}));

class RegistryTest : public testing::Test {
 protected:
  SettingsSandbox sandbox_;
};

TEST_F(RegistryTest, MissingValuesAndKeysGiveTheDefaultAndNamesIgnoreCase) {
  // No store has been written at this point, so the default must come back without an error.
  EXPECT_EQ(basRegistry::RegReadValue(HKEY_CURRENT_USER, kOption, QStringLiteral("CheckServer"), 1),
            Variant(1));
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("CheckServer"),
                             basRegistry::REG_DWORD, 2);
  // Both the key path and the value name differ in case from what was written, and the stored 2
  // must still win over the default 1.
  EXPECT_EQ(
      basRegistry::RegReadValue(HKEY_CURRENT_USER, QStringLiteral("software\\VANTOREL\\vantorel\\option"),
                                QStringLiteral("CHECKSERVER"), 1),
      Variant(2));
  EXPECT_EQ(basRegistry::RegReadValue(HKEY_CURRENT_USER, kOption, QStringLiteral("AfterImport"), 1),
            Variant(1));
  // The key below Option does not exist. The default is 7, which differs from the stored 2, so a
  // lookup that slipped up to the parent key would show.
  EXPECT_EQ(basRegistry::RegReadValue(HKEY_CURRENT_USER, kOption + QStringLiteral("\\None"),
                                      QStringLiteral("CheckServer"), 7),
            Variant(7));
  // This root is neither of the two that have a store. The key and name do exist under
  // HKEY_CURRENT_USER, so getting 7 shows that an unknown root is not taken for the user's.
  EXPECT_EQ(basRegistry::RegReadValue(0x80000003u, kOption, QStringLiteral("CheckServer"), 7), Variant(7));
  // A value written again under another case keeps one value.
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("checkserver"),
                             basRegistry::REG_DWORD, 3);
  // The pattern leaves out the first letter so that it matches both "CheckServer" and
  // "checkserver". A second line under the other spelling would make the count 2.
  EXPECT_EQ(readAll(sandbox_.UserStore()).count("heckServer\"="), 1);
}

TEST_F(RegistryTest, TheStoreFileIsTheDocumentedText) {
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, basRegistry::kAppKey, QStringLiteral("Version"),
                             basRegistry::REG_DWORD, 300);
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("Proxy"), basRegistry::REG_SZ,
                             QStringLiteral("proxy.example:8080"));
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("Data"), basRegistry::REG_BINARY,
                             QByteArray("\x01\xff", 2));
  // The raw file is checked instead of a read, which would still pass if writer and reader changed
  // the format together. 300 is 0x12c and is stored as eight hex digits, and bytes are two-digit
  // lower-case hex with commas between them.
  const QString text = QString::fromUtf8(readAll(sandbox_.UserStore()));
  EXPECT_TRUE(text.contains(QStringLiteral("\n[Software\\Vantorel\\Vantorel]\n\"Version\"=dword:0000012c\n")))
      << text.toStdString();
  // Proxy was written before Data, and the pattern spans both lines, so values have to stay in the
  // order in which they were first written.
  EXPECT_TRUE(
      text.contains(QStringLiteral("\n[Software\\Vantorel\\Vantorel\\Option]\n"
                                   "\"Proxy\"=sz:\"proxy.example:8080\"\n\"Data\"=hex:01,ff\n")))
      << text.toStdString();
}

TEST_F(RegistryTest, ValuesOfOtherTypesAndDamagedLinesGiveTheDefault) {
  // The lines fall into two groups. Expand, Multi and Quad are well formed but of types that the
  // reader does not return. ShortDword has two bytes where a number needs four, Broken has two hex
  // digits instead of eight, and Unclosed lacks its closing quote.
  sandbox_.WriteFile(QStringLiteral("config/Vantorel/registry"),
                     "; written by hand\n"
                     "[Software\\Vantorel\\Vantorel\\Option]\n"
                     "\"Expand\"=hex(2):25,00,00,00\n"
                     "\"Multi\"=hex(7):61,00,00,00,00,00\n"
                     "\"Quad\"=hex(b):01,00,00,00,00,00,00,00\n"
                     "\"ShortDword\"=hex(4):01,00\n"
                     "\"Broken\"=dword:12\n"
                     "\"Unclosed\"=sz:\"abc\n"
                     "\"Good\"=dword:00000005\n"
                     "\"AsBinary\"=hex(3):07\n");
  // "Missing" is not in the file at all, so damaged and unsupported values must look just like
  // absent ones to the caller.
  for (const char* name : {"Expand", "Multi", "Quad", "ShortDword", "Broken", "Unclosed", "Missing"}) {
    EXPECT_EQ(basRegistry::RegReadValue(HKEY_CURRENT_USER, kOption, QString::fromLatin1(name), 42),
              Variant(42))
        << name;
  }
  // Good stands right after the unclosed text, so reading 5 shows that the damaged line does not
  // swallow the next one.
  EXPECT_EQ(basRegistry::RegReadValue(HKEY_CURRENT_USER, kOption, QStringLiteral("Good"), 42), Variant(5));
  EXPECT_EQ(basRegistry::RegReadValue(HKEY_CURRENT_USER, kOption, QStringLiteral("AsBinary"), 42),
            Variant(QByteArray("\x07")));
  // A write keeps the values of other types as they were.
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("Good"), basRegistry::REG_DWORD, 6);
  const QByteArray after = readAll(sandbox_.UserStore());
  // The writer has to carry lines it cannot interpret through unchanged. Dropping them would
  // destroy settings the moment any other value is saved.
  EXPECT_TRUE(after.contains("\"Expand\"=hex(2):25,00,00,00\n")) << after.toStdString();
  EXPECT_TRUE(after.contains("\"Good\"=dword:00000006\n")) << after.toStdString();
}

// Each variant of a store reads without raising, and a write of another
// value keeps every value that read as it read.
TEST_F(RegistryTest, MutatedStoresReadAndAWriteKeepsWhatTheyHeld) {
  // The seed store holds one value of each kind the reader knows, one of a type it does not
  // return, and a text with every escape in use here: quote, backslash, carriage return, line feed
  // and NUL. The bytes in FolderData are UTF-8 for two Japanese characters, so damage can also hit
  // the middle of a character.
  const QByteArray valid =
      "; Vantorel settings (UTF-8)\n"
      "[Software\\Vantorel\\Vantorel\\Option]\n"
      "\"FolderData\"=sz:\"/home/u/\xe5\xa4\xaa\xe9\x83\x8e/Vantorel/\"\n"
      "\"Version\"=dword:0000012c\n"
      "\"Data\"=hex:01,ff,20\n"
      "\"Path\"=hex(2):25,00\n"
      "\"Memo\"=sz:\"a\\\"b\\\\c\\r\\n\\0\"\n"
      "\n[Software\\Vantorel\\Vantorel\\Window]\n"
      "\"Left\"=dword:00000010\n";
  const QStringList keys = {kOption, QStringLiteral("Software\\Vantorel\\Vantorel\\Window")};
  const QStringList names = {QStringLiteral("FolderData"), QStringLiteral("Version"), QStringLiteral("Data"),
                             QStringLiteral("Path"),       QStringLiteral("Memo"),    QStringLiteral("Left")};
  // Reads each of the 6 names under both keys, 12 values in all, though the seed store has just 6
  // of these pairs. The other pairs show a value that a damaged section head has moved to the
  // wrong key.
  auto readAllValues = [&] {
    QList<Variant> values;
    for (const QString& key : keys) {
      for (const QString& name : names) {
        values << basRegistry::RegReadValue(HKEY_CURRENT_USER, key, name, QStringLiteral("default"));
      }
    }
    return values;
  };
  int variants = 0;
  // The listed pieces are the marks the store format is made of, so the variants can disturb its
  // structure and not merely the text of its values.
  for (const QByteArray& variant : testsupport::Mutations(
           valid, 2000, 19, {"[", "]", "\"", "\\", "=", ":", ",", "\r", "\n", "sz:", "hex(4):"})) {
    QFile::remove(sandbox_.UserStore());  // written anew, not truncated
    sandbox_.WriteFile(QStringLiteral("config/Vantorel/registry"), variant);
    // An exception from a read fails the test, so this call is the whole check for the nine
    // variants in ten that are not written to.
    const QList<Variant> before = readAllValues();
    // A write into the store every tenth variant (each replaces the file).
    if (++variants % 10 != 0) continue;
    // The new value goes to a key outside the two that readAllValues looks at. Any difference
    // afterwards is therefore damage done by rewriting the file, not the effect of the new value
    // itself.
    ASSERT_TRUE(basRegistry::RegWriteValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Mutation"),
                                           QStringLiteral("Written"), basRegistry::REG_SZ,
                                           QStringLiteral("x")));
    // Compared with what this variant read before, not with the seed store, since a mutation may
    // rightly have changed or removed values.
    ASSERT_EQ(readAllValues(), before) << variant.toStdString();
    EXPECT_EQ(basRegistry::RegReadValue(HKEY_CURRENT_USER, QStringLiteral("Software\\Mutation"),
                                        QStringLiteral("Written"), QString()),
              Variant(QStringLiteral("x")));
  }
}

TEST_F(RegistryTest, AWriteIntoAnUnwritableStoreRaises) {
  // A store whose folder cannot be made (a file stands in its place).
  sandbox_.WriteFile(QStringLiteral("blocked"), "x");
  // The user store now lies beneath "blocked", which is an ordinary file, so the folders leading
  // to the store cannot be created.
  basRegistry::SetStoreLocations(sandbox_.Path(QStringLiteral("blocked/Vantorel/registry")), QString());
  try {
    basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("CheckServer"),
                               basRegistry::REG_DWORD, 2);
    FAIL() << "the write did not fail";
  } catch (const vt::VbError& e) {
    // This case has a number of its own, unlike the write that fails midway, which gives
    // vt::ErrFailure. The cast is needed because the constant exceeds the largest qint32 and the
    // error number is signed.
    EXPECT_EQ(e.Number(), static_cast<qint32>(0x8004FFF9u));
    EXPECT_EQ(e.Description(), QStringLiteral("レジストリへの書き込みに失敗しました。"));
  }
}

TEST_F(RegistryTest, AWriteThatFailsMidwayLeavesThePreviousStore) {
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("CheckServer"),
                             basRegistry::REG_DWORD, 2);
  const QByteArray before = readAll(sandbox_.UserStore());
  // The switch outlives this call, so both ways out of the try block put it back to -1. On the
  // path without an error that has to come before FAIL, which returns from the test at once and
  // would leave later writes failing.
  vt::SetAtomicWriteFailAfterForTest(20);
  try {
    basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("CheckServer"),
                               basRegistry::REG_DWORD, 1);
    vt::SetAtomicWriteFailAfterForTest(-1);
    FAIL() << "the write did not fail";
  } catch (const vt::VbError& e) {
    vt::SetAtomicWriteFailAfterForTest(-1);
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    // Only the start of the text is compared: after the line break comes a further part that this
    // test does not pin down.
    EXPECT_TRUE(e.Description().startsWith(QStringLiteral("レジストリへの書き込みに失敗しました。\r\n")));
  }
  EXPECT_EQ(readAll(sandbox_.UserStore()), before);
  // Besides the file, the value that is read must be the old 2. Getting 1 would mean that the
  // failed change was still held in memory.
  EXPECT_EQ(basRegistry::RegReadValue(HKEY_CURRENT_USER, kOption, QStringLiteral("CheckServer"), 0),
            Variant(2));
}

// A batch of changes: the store is read where it is held and written once,
// whole and atomically, by the outermost batch; the other stores stay as
// they were written.
TEST_F(RegistryTest, ABatchWritesTheStoreOnceAndReadsWhatItHolds) {
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("Kept"), basRegistry::REG_SZ,
                             QStringLiteral("before"));
  const QByteArray before = readAll(sandbox_.UserStore());
  // Created after the first write, so that the preparation of the store is not counted.
  testsupport::FileWrites writes(sandbox_.UserStore());
  {
    basRegistry::WriteBatch batch;
    for (int i = 0; i < 30; ++i) {
      basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("Value%1").arg(i),
                                 basRegistry::REG_DWORD, i);
    }
    // The file does not contain this value yet, so 29 can only come from what the batch holds.
    // Code that writes and then reads within a batch relies on this.
    EXPECT_EQ(basRegistry::RegReadValue(HKEY_CURRENT_USER, kOption, QStringLiteral("Value29"), -1),
              Variant(29));
    EXPECT_EQ(basRegistry::RegReadValue(HKEY_CURRENT_USER, kOption, QStringLiteral("Kept"), QString()),
              Variant(QStringLiteral("before")));
    {
      basRegistry::WriteBatch inner;
      basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("Kept"), basRegistry::REG_SZ,
                                 QStringLiteral("after"));
      // Committing the inner batch hands nothing to the disk. The count of 0 and the unchanged
      // bytes checked below would both break if a nested batch wrote for itself.
      inner.Commit();
    }
    EXPECT_EQ(writes.Count(), 0);
    EXPECT_EQ(readAll(sandbox_.UserStore()), before);
    batch.Commit();
    EXPECT_EQ(writes.Count(), 1);
  }
  // Checked again after the batch has gone out of scope: its destructor must not write a second
  // time what Commit has already written.
  EXPECT_EQ(writes.Count(), 1);
  EXPECT_EQ(basRegistry::RegReadValue(HKEY_CURRENT_USER, kOption, QStringLiteral("Kept"), QString()),
            Variant(QStringLiteral("after")));
  EXPECT_EQ(basRegistry::RegReadValue(HKEY_CURRENT_USER, kOption, QStringLiteral("Value17"), -1), Variant(17));

  // Ended without a commit, the batch writes what it holds all the same.
  {
    // No Commit here, so the write has to happen when the batch goes out of scope, which raises
    // the count from 1 to 2.
    basRegistry::WriteBatch batch;
    basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("Kept"), basRegistry::REG_SZ,
                               QStringLiteral("last"));
  }
  EXPECT_EQ(writes.Count(), 2);
  EXPECT_TRUE(readAll(sandbox_.UserStore()).contains("\"Kept\"=sz:\"last\""));
}

// A commit that fails raises and leaves the previous store whole.
TEST_F(RegistryTest, ABatchWhoseWriteFailsRaisesAndLeavesThePreviousStore) {
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("CheckServer"),
                             basRegistry::REG_DWORD, 2);
  const QByteArray before = readAll(sandbox_.UserStore());
  // Declared outside the try block, so it lives until the test ends. The comparison of the file
  // below therefore sees the result of the failed Commit alone, before the destructor has run.
  basRegistry::WriteBatch batch;
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("CheckServer"),
                             basRegistry::REG_DWORD, 1);
  vt::SetAtomicWriteFailAfterForTest(20);
  try {
    batch.Commit();
    vt::SetAtomicWriteFailAfterForTest(-1);
    FAIL() << "the write did not fail";
  } catch (const vt::VbError& e) {
    vt::SetAtomicWriteFailAfterForTest(-1);
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_TRUE(e.Description().startsWith(QStringLiteral("レジストリへの書き込みに失敗しました。\r\n")));
  }
  EXPECT_EQ(readAll(sandbox_.UserStore()), before);
}

TEST_F(RegistryTest, TheSystemWideStoreIsReadOnly) {
  // The machine store holds 0xc8, which is 200. The defaults of 0 below make it plain whether a
  // read reached this file.
  const QByteArray machine = "[Software\\Vantorel\\Vantorel]\n\"Version\"=dword:000000c8\n";
  sandbox_.WriteFile(QStringLiteral("etc-xdg/Vantorel/registry"), machine);
  EXPECT_EQ(basRegistry::RegReadValue(HKEY_LOCAL_MACHINE, basRegistry::kAppKey, QStringLiteral("Version"), 0),
            Variant(200));
  // A read from the user's root must not fall back to the machine store, so this gives the default
  // although the same key and name exist there.
  EXPECT_EQ(basRegistry::RegReadValue(HKEY_CURRENT_USER, basRegistry::kAppKey, QStringLiteral("Version"), 0),
            Variant(0));
  EXPECT_THROW(basRegistry::RegWriteValue(HKEY_LOCAL_MACHINE, basRegistry::kAppKey, QStringLiteral("Version"),
                                          basRegistry::REG_DWORD, 300),
               vt::VbError);
  EXPECT_EQ(readAll(sandbox_.MachineStore()), machine);
  // The refused write must not be diverted into the user's store either, and the reads before it
  // must not have created one.
  EXPECT_FALSE(QFileInfo::exists(sandbox_.UserStore()));
}

TEST_F(RegistryTest, TheStoresLiveInTheXdgConfigFolders) {
  // The call gives no paths, so the locations have to be worked out afresh. They must match the
  // sandbox's own paths, which keeps this test away from the real settings of whoever runs it.
  basRegistry::SetStoreLocations(QString(), QString());
  EXPECT_EQ(basRegistry::StoreLocation(HKEY_CURRENT_USER), sandbox_.UserStore());
  sandbox_.WriteFile(QStringLiteral("etc-xdg/Vantorel/registry"),
                     "[Software\\Vantorel\\Vantorel]\n\"Version\"=dword:000000fa\n");
  EXPECT_EQ(basRegistry::StoreLocation(HKEY_LOCAL_MACHINE), sandbox_.MachineStore());
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, basRegistry::kAppKey, QStringLiteral("Version"),
                             basRegistry::REG_DWORD, 300);
  EXPECT_TRUE(QFileInfo::exists(sandbox_.UserStore()));
  // The user's store now says 300 and the machine's 0xfa, or 250, under the same key and name, so
  // mixing up the two locations would show.
  EXPECT_EQ(basRegistry::RegReadValue(HKEY_LOCAL_MACHINE, basRegistry::kAppKey, QStringLiteral("Version"), 0),
            Variant(250));
}

// ---------------------------------------------------------------------------
// INI files

class IniTest : public testing::Test {
 protected:
  SettingsSandbox sandbox_;
  // Must stay declared after sandbox_, because members are initialised in the order of their
  // declaration and this one calls into it. The data folder has to exist already, since IniWrite
  // does not create a missing one.
  QString file_ = sandbox_.Path(QStringLiteral("data/DezaZavo.mmb"));
};

TEST_F(IniTest, WritesShiftJisAndReadsWithoutCase) {
  EXPECT_EQ(basRegistry::IniWrite(QStringLiteral("Memo"), QStringLiteral("Racer0001"),
                                  QStringLiteral("4321,スタート巧者,2024/05/01"), file_),
            1);
  // The bytes are compared, not the decoded text: lines end in CR LF, no spaces stand around the
  // equals sign, and the Japanese part is in code page 932.
  EXPECT_EQ(readAll(file_), QByteArray("[Memo]\r\nRacer0001=4321,") +
                                vt::cp932::Encode(QStringLiteral("スタート巧者")) +
                                QByteArray(",2024/05/01\r\n"));
  EXPECT_EQ(basRegistry::IniRead(QStringLiteral("MEMO"), QStringLiteral("racer0001"), QString(), file_),
            QStringLiteral("4321,スタート巧者,2024/05/01"));
  EXPECT_EQ(basRegistry::IniRead(QStringLiteral("Memo"), QStringLiteral("Racer0002"), QStringLiteral("なし"),
                                 file_),
            QStringLiteral("なし"));
  // A file that does not exist behaves like a missing key and gives the default, not an error.
  EXPECT_EQ(basRegistry::IniRead(QStringLiteral("Memo"), QStringLiteral("Racer0001"), QStringLiteral("なし"),
                                 sandbox_.Path(QStringLiteral("none.ini"))),
            QStringLiteral("なし"));
}

TEST_F(IniTest, DeletingASectionOrAKeyKeepsTheOthers) {
  basRegistry::IniWrite(QStringLiteral("Version"), QStringLiteral("Version"), QStringLiteral("2.00"), file_);
  basRegistry::IniWrite(QStringLiteral("Mark"), QStringLiteral("Racer0001"),
                        QStringLiteral("4321,3,2024/05/01"), file_);
  basRegistry::IniWrite(QStringLiteral("Memo"), QStringLiteral("Racer0001"),
                        QStringLiteral("4321,a,2024/05/01"), file_);
  basRegistry::IniWrite(QStringLiteral("Memo"), QStringLiteral("Racer0002"),
                        QStringLiteral("1234,b,2024/05/01"), file_);
  // A null key removes the whole section, found here without regard to case. The null value in the
  // next call removes just one key. Passing a null QString by mistake therefore deletes data.
  basRegistry::IniWrite(QStringLiteral("mark"), QString(), QString(), file_);
  basRegistry::IniWrite(QStringLiteral("Memo"), QStringLiteral("racer0001"), QString(), file_);
  EXPECT_EQ(readAll(file_),
            QByteArray("[Version]\r\nVersion=2.00\r\n\r\n[Memo]\r\nRacer0002=1234,b,2024/05/01\r\n"));
  // An empty value is a value, not a deletion.
  basRegistry::IniWrite(QStringLiteral("Memo"), QStringLiteral("Racer0002"), QStringLiteral(""), file_);
  // The literal "" is empty but not null, so the key stays with an empty value. QString() equals
  // any empty string in this comparison, so what is shown is that the default "x" was not used.
  EXPECT_EQ(
      basRegistry::IniRead(QStringLiteral("Memo"), QStringLiteral("Racer0002"), QStringLiteral("x"), file_),
      QString());
}

struct CutCase {
  const char* label;
  QString value;
  // Counts characters from the start of value, while the limit itself is in Shift_JIS bytes. It
  // must not exceed the length of value, as first() requires.
  qsizetype expectedChars;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.label; }

class IniReadLimitTest : public testing::TestWithParam<CutCase> {
 protected:
  SettingsSandbox sandbox_;
};

TEST_P(IniReadLimitTest, CutsTo511ShiftJisBytes) {
  const CutCase& c = GetParam();
  const QString file = sandbox_.Path(QStringLiteral("Theory.ini"));
  basRegistry::IniWrite(QStringLiteral("UserTheory"), QStringLiteral("Theory001"), c.value, file);
  const QString read =
      basRegistry::IniRead(QStringLiteral("UserTheory"), QStringLiteral("Theory001"), QString(), file);
  EXPECT_EQ(read, c.value.first(c.expectedChars));
  EXPECT_LE(vt::cp932::ByteWidth(read), 511);
}

// Worked through for the limit of 511 bytes: 255 double-byte characters take 510, and one more
// would need 512, so 255 remain and one byte goes unused. With a single byte in front, 1 + 255 * 2
// is exactly 511, which gives 256 characters.
INSTANTIATE_TEST_SUITE_P(
    Values, IniReadLimitTest,
    testing::Values(CutCase{"600 single bytes", QString(600, u'7'), 511},
                    CutCase{"511 single bytes stay whole", QString(511, u'7'), 511},
                    CutCase{"a double-byte character that would not fit whole is left out",
                            QString(300, u'予'), 255},
                    CutCase{"one byte and 255 double-byte characters fit exactly",
                            QStringLiteral("a") + QString(300, u'予'), 256},
                    CutCase{"half-width katakana take one byte", QString(600, u'ｱ'), 511}));

TEST_F(IniTest, AFailingWriteRaisesAndLosesNothing) {
  // No folder for the file.
  try {
    basRegistry::IniWrite(QStringLiteral("Mark"), QStringLiteral("Racer0001"), QStringLiteral("1"),
                          sandbox_.Path(QStringLiteral("none/Theory.ini")));
    FAIL() << "the write did not fail";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_TRUE(e.Description().startsWith(QStringLiteral("INI ファイルへの書き込みに失敗しました。")));
  }
  // A file that exists but cannot be read is not replaced by one value.
  QDir().mkpath(sandbox_.Path(QStringLiteral("folder.ini/inside")));
  // The path names a folder, so it exists but cannot be read as a file. Treating that as an empty
  // INI file and writing a new one over it would lose what was there, hence the error.
  EXPECT_THROW(basRegistry::IniWrite(QStringLiteral("Mark"), QStringLiteral("Racer0001"), QStringLiteral("1"),
                                     sandbox_.Path(QStringLiteral("folder.ini"))),
               vt::VbError);
  EXPECT_TRUE(QFileInfo::exists(sandbox_.Path(QStringLiteral("folder.ini/inside"))));
}

TEST_F(IniTest, AReadOnlyFileIsWrittenAllTheSame) {
  basRegistry::IniWrite(QStringLiteral("Version"), QStringLiteral("Version"), QStringLiteral("2.00"), file_);
  QFile::setPermissions(file_, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  // This write must neither raise nor leave 2.00 in place, so callers need not clear the read-only
  // state first.
  basRegistry::IniWrite(QStringLiteral("Version"), QStringLiteral("Version"), QStringLiteral("2.01"), file_);
  EXPECT_EQ(basRegistry::IniRead(QStringLiteral("Version"), QStringLiteral("Version"), QString(), file_),
            QStringLiteral("2.01"));
}

// ---------------------------------------------------------------------------
// The scrambler

TEST(ScramblerTest, MatchesTheBytesWorkedOutByHand) {
  // Key "ab" = 61 00 62 00; the position runs 0, 1, 2, 3, then wraps to 1.
  EXPECT_EQ(basRegistry::EncryptText(QStringLiteral("日本語"), QStringLiteral("ab")),
            QByteArray("\x84\x65\x8a\x67\x9e\x2c", 6));
  // The expected bytes agree with text byte xor key byte xor the low byte of key byte times
  // position, the text being UTF-16 with the low byte first. At position 2 the text byte 0x2C, the
  // key byte 0x62 and the product 0xC4 give 0x8A. At position 1 the product equals the key byte,
  // so the text byte passes unchanged.
  EXPECT_EQ(basRegistry::DecryptBytes(QByteArray("\x84\x65\x8a\x67\x9e\x2c", 6), QStringLiteral("ab")),
            QStringLiteral("日本語"));
  // A key of one character: the position stays at 1 after the first byte,
  // where each key byte cancels itself.
  EXPECT_EQ(basRegistry::EncryptText(QStringLiteral("AB"), QStringLiteral("鍵")),
            QByteArray("\x34\x00\x42\x00", 4));
}

TEST(ScramblerTest, RoundTripsForKeysOf1To64Characters) {
  QString text;
  // Spreads 300 characters over 0x20 to 0xD01F. That leaves out control characters below the space
  // and stays under the surrogates, which begin at 0xD800.
  for (int i = 0; i < 300; ++i) text += QChar(static_cast<char16_t>(0x20 + (i * 7919) % 0xD000));
  for (int n = 1; n <= 64; ++n) {
    // Key bytes of 0xFF make the largest products the format allows.
    for (const QChar c : {QChar(u'ﾟ'), QChar(u'k'), QChar(static_cast<char16_t>(0xFFFF))}) {
      const QString key(n, c);
      const QByteArray bytes = basRegistry::EncryptText(text, key);
      // Two bytes for each UTF-16 unit, with no header or padding, so the length of the result
      // follows from the text alone.
      ASSERT_EQ(bytes.size(), text.size() * 2);
      ASSERT_EQ(basRegistry::DecryptBytes(bytes, key), text) << "key length " << n;
    }
  }
  // An empty text with a usable key gives an empty result, not an error. An empty key is another
  // matter and raises, as the next test shows.
  EXPECT_EQ(basRegistry::EncryptText(QString(), QStringLiteral("k")), QByteArray());
  EXPECT_EQ(basRegistry::DecryptBytes(QByteArray(), QStringLiteral("k")), QString());
}

TEST(ScramblerTest, FailuresCarryTheirCauseNumberAndTheirText) {
  // The number tells the cause and the text tells which operation failed, so both are compared:
  // the same cause must read differently for encrypting and decrypting.
  const auto expectError = [](auto fn, qint32 number, const QString& text) {
    try {
      fn();
      ADD_FAILURE() << "no error";
    } catch (const vt::VbError& e) {
      EXPECT_EQ(e.Number(), number);
      EXPECT_EQ(e.Description(), text);
    }
  };
  // An empty key has no first byte to take, which surfaces as a subscript error.
  expectError([] { basRegistry::EncryptText(QStringLiteral("a"), QString()); }, vt::ErrSubscript,
              QStringLiteral("暗号化に失敗しました。"));
  expectError([] { basRegistry::DecryptBytes(QByteArray("\x01\x02"), QString()); }, vt::ErrSubscript,
              QStringLiteral("復号化に失敗しました。"));
  // 65 characters: the product at position 129 no longer fits 16 bits.
  const QString longKey(65, u'ﾟ');
  // The text needs all 65 characters, since just its last byte, the 130th, reaches position 129.
  // There the key byte 0xFF gives 255 * 129 = 32895, above the signed 16-bit limit of 32767. A key
  // of 64 characters ends at position 127 with at most 32385.
  expectError([&] { basRegistry::EncryptText(QString(65, u'x'), longKey); }, vt::ErrOverflow,
              QStringLiteral("暗号化に失敗しました。"));
  expectError([&] { basRegistry::DecryptBytes(QByteArray(130, 'x'), longKey); }, vt::ErrOverflow,
              QStringLiteral("復号化に失敗しました。"));
}

TEST_F(RegistryTest, TheFixedKeyIsASettingWithItsDefault) {
  EXPECT_EQ(basRegistry::GetFixedKey(), QStringLiteral("Vantorel"));
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("EncryptKey"), basRegistry::REG_SZ,
                             QStringLiteral("別の鍵"));
  // The new key applies at the next call, so the setting is read each time and not kept from the
  // first call.
  EXPECT_EQ(basRegistry::GetFixedKey(), QStringLiteral("別の鍵"));
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("EncryptKey"), basRegistry::REG_SZ,
                             QString(65, u'k'));
  // A key of 65 characters is one longer than the round trip test covers, and the default takes
  // its place. The length decides, not the content: the bytes of "k" are too small to overflow
  // even at position 128.
  EXPECT_EQ(basRegistry::GetFixedKey(), QStringLiteral("Vantorel"));
}

}  // namespace
