/*
 * Checks how the program's settings travel between the global variables of basData and a
 * registry-like store kept in a file. Each fixture owns a sandbox for that store; tests put values
 * into it directly or through SaveRegistrySettings, call LoadRegistrySettings and then compare the
 * globals. The globals outlive a single test, so the main fixture fills many of them with junk
 * first. The cases cover defaults, a full round trip, the run counter, values of the wrong kind
 * and a store that can't be written.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/basModule.h"
#include "common/basRegistry.h"
#include "common/globals.h"
#include "platform/vberror.h"
#include "support/filewrites.h"
#include "support/settings_sandbox.h"

namespace {

using basRegistry::HKEY_CURRENT_USER;
using basRegistry::REG_DWORD;
using basRegistry::REG_SZ;

const QString kRoot = QStringLiteral("Software\\Vantorel\\Vantorel");
const QString kOption = kRoot + QStringLiteral("\\Option");
const QString kStart = kRoot + QStringLiteral("\\Start");

void putDword(const QString& key, const QString& name, qint64 v) {
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, key, name, REG_DWORD, v);
}
void putText(const QString& name, const QString& v) {
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, name, REG_SZ, v);
}
// The fallback text "missing" makes an absent value differ from a stored 0 or an empty text.
vt::Variant get(const QString& key, const QString& name) {
  return basRegistry::RegReadValue(HKEY_CURRENT_USER, key, name, QStringLiteral("missing"));
}

// The DWORD options with the defaults the program promises.
struct IntOption {
  const char* name;
  int* global;
  int defaultValue;
};

// The entries point at the globals themselves, so a list built anew shows their current values.
// The round trip relies on its order staying the same from call to call.
std::vector<IntOption> intOptions() {
  using namespace basData;
  return {{"CheckServer", &intCheckServer, 2},
          {"AfterImport", &intAfterImport, 1},
          {"AutoInput", &intAutoInput, 3},
          {"AllWoman", &intAllWoman, 1},
          {"RacerNormal", &intRacerNormal, 2},
          {"RacerNormalSpan", &intRacerNormalSpan, 6},
          {"RacerLink", &intRacerLink, 1},
          {"RacerHistory", &intRacerHistory, 1},
          {"RacerHistorySpan", &intRacerHistorySpan, 0},
          {"MBNormal", &intMBNormal, 1},
          {"MBNormalSpan", &intMBNormalSpan, 0},
          {"MBLink", &intMBLink, 1},
          {"MBHistory", &intMBHistory, 1},
          {"OddsView", &intOddsView, 1},
          {"OddsHighlight", &intOddsHighlight, 1},
          {"OddsInterval", &intOddsInterval, 2},
          {"OddsSelect1", &intOddsSelect[0], 0},
          {"OddsSelect2", &intOddsSelect[1], 0},
          {"OddsSelect3", &intOddsSelect[2], 0},
          {"OddsSelect4", &intOddsSelect[3], 0},
          {"OddsSelect5", &intOddsSelect[4], 0},
          {"OddsValue", &intOddsValue, 100},
          {"PrintListMark", &intPrintListMark, 1},
          {"PrintListTrifecta", &intPrintListTrifecta, 1},
          {"PrintDataMark", &intPrintDataMark, 1},
          {"PrintDataMemo", &intPrintDataMemo, 1},
          {"PrintColor", &intPrintColor, 0},
          {"BetSpeed", &intBetSpeed, 3},
          {"BetSelect", &intBetSelect, 1}};
}

class RegistrySettingsTest : public testing::Test {
 protected:
  // Globals filled with junk, so that a value the reader forgets shows.
  void SetUp() override {
    // -99 is no option's default, so an option the load skips can't pass by chance.
    for (const auto& o : intOptions()) *o.global = -99;
    basData::strFolderData = basData::strDatabase = basData::strDatabaseSub = basData::strPhotoFolder =
        QStringLiteral("junk");
    basData::lngUseDatabase = basData::lngRunCount = -99;
    basData::intBetLogin = -99;
  }
  SettingsSandbox sandbox_;
};

TEST_F(RegistrySettingsTest, AnEmptyStoreGivesTheDefaults) {
  basModule::LoadRegistrySettings();
  const QString data = sandbox_.Path(QStringLiteral("data")) + QStringLiteral("/Vantorel/");
  EXPECT_EQ(basData::strFolderData, data);
  // The load doesn't only work out the default data folder, it also creates it.
  EXPECT_TRUE(QFileInfo(data).isDir());
  EXPECT_EQ(basData::strDatabase, data + QStringLiteral("DezaZavo.mdb"));
  // The second database has no default path, unlike the first, which is placed in the data folder.
  EXPECT_EQ(basData::strDatabaseSub, QString());
  EXPECT_EQ(basData::strPhotoFolder, data + QStringLiteral("Image/"));
  EXPECT_EQ(basData::strFolderDownload, data + QStringLiteral("Download/"));
  for (const auto& o : intOptions()) EXPECT_EQ(*o.global, o.defaultValue) << o.name;
  EXPECT_EQ(basData::intBetLogin, 0);
  EXPECT_EQ(basData::lngUseDatabase, 1);
  // The first start already counts as 1, but only in memory: the store file still doesn't exist
  // after the load.
  EXPECT_EQ(basData::lngRunCount, 1);
  // Reading writes nothing.
  EXPECT_FALSE(QFileInfo::exists(sandbox_.UserStore()));
}

TEST_F(RegistrySettingsTest, SaveThenLoadGivesBackEveryValue) {
  basModule::LoadRegistrySettings();
  basData::strFolderData = sandbox_.Path(QStringLiteral("races/"));
  basData::strDatabase = sandbox_.Path(QStringLiteral("races/本番.mdb"));
  basData::strDatabaseSub = sandbox_.Path(QStringLiteral("races/DezaZavoSub.mdb"));
  basData::strPhotoFolder = sandbox_.Path(QStringLiteral("photos/"));
  int n = 2;
  // The offset starts at 2, so each option moves away from its own default and a value lost on the
  // way shows up. CheckServer becomes 2 + 2 = 4 and OddsValue, the 22nd entry, 100 + 23 = 123.
  for (const auto& o : intOptions()) *o.global = o.defaultValue + n++;  // each a value of its own
  // Replaces the 31 that the loop left here (1 + 30); 2 still differs from the default of 1.
  basData::intBetSelect = 2;
  basData::lngUseDatabase = 2;
  basData::lngRunCount = 41;
  basModule::SaveRegistrySettings();

  // The values are copied before SetUp overwrites the globals they would otherwise be read from.
  std::vector<int> saved;
  for (const auto& o : intOptions()) saved.push_back(*o.global);
  // Called by hand, SetUp only puts the junk back. The sandbox is a member and keeps its store, so
  // what the next load returns has to come from there.
  SetUp();
  basModule::LoadRegistrySettings();
  EXPECT_EQ(basData::strFolderData, sandbox_.Path(QStringLiteral("races/")));
  EXPECT_EQ(basData::strDatabase, sandbox_.Path(QStringLiteral("races/本番.mdb")));
  EXPECT_EQ(basData::strDatabaseSub, sandbox_.Path(QStringLiteral("races/DezaZavoSub.mdb")));
  EXPECT_EQ(basData::strPhotoFolder, sandbox_.Path(QStringLiteral("photos/")));
  // This folder was never set in the test: the load derives it from the data folder, so it moves
  // along with it.
  EXPECT_EQ(basData::strFolderDownload, sandbox_.Path(QStringLiteral("races/Download/")));
  for (size_t i = 0; i < saved.size(); ++i)
    EXPECT_EQ(*intOptions()[i].global, saved[i]) << intOptions()[i].name;
  EXPECT_EQ(basData::lngUseDatabase, 2);
  // 41 was saved and the load adds the new start, 41 + 1 = 42.
  EXPECT_EQ(basData::lngRunCount, 42);
  EXPECT_EQ(get(kRoot, QStringLiteral("Version")), vt::Variant(300));
}

// Every option in one write of the settings file.
TEST_F(RegistrySettingsTest, ASaveWritesTheSettingsFileOnce) {
  basModule::LoadRegistrySettings();
  // A load leaves no settings file behind, so the folder is made before FileWrites is given the
  // path. The counter is set up after the load and before the save, so that it sees the save
  // alone.
  QDir().mkpath(QFileInfo(sandbox_.UserStore()).absolutePath());
  testsupport::FileWrites writes(sandbox_.UserStore());
  basModule::SaveRegistrySettings();
  EXPECT_EQ(writes.Count(), 1);
  EXPECT_EQ(get(kRoot, QStringLiteral("Version")), vt::Variant(300));
  // Saving doesn't count a start: the 1 that the load set is written as it stands.
  EXPECT_EQ(get(kStart, QStringLiteral("RunCount")), vt::Variant(1));
}

TEST_F(RegistrySettingsTest, NoBettingSecretIsEverStored) {
  basModule::LoadRegistrySettings();
  basData::strBetAccount1 = QStringLiteral("12345678");
  basData::strBetPIN1 = QStringLiteral("1234");
  basData::strBetNPW1 = QStringLiteral("pass1");
  basData::strBetTPW2 = QStringLiteral("pass2");
  basModule::SaveRegistrySettings();
  QFile f(sandbox_.UserStore());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The raw bytes are searched, so a value's name is found as well as its content.
  const QByteArray store = f.readAll();
  for (const char* name :
       {"BetAccount", "BetNPW", "BetTPW", "BPIN", "Encrypt", "Internet Explorer", "12345678", "pass1"}) {
    EXPECT_FALSE(store.contains(name)) << name;
  }
  // The globals still hold the texts set above, so the empty results show that a load clears them.
  basModule::LoadRegistrySettings();
  EXPECT_EQ(basData::strBetAccount1, QString());
  EXPECT_EQ(basData::strBetPIN1, QString());
  EXPECT_EQ(basData::strBetAccount, QString());
}

// settingsExist decides whether a Version value is written before the load, which is how an
// earlier start is recognised.
struct RunCountCase {
  qint64 stored;
  bool settingsExist;
  qint32 expected;
};

void PrintTo(const RunCountCase& c, std::ostream* os) {
  *os << "RunCount " << c.stored << (c.settingsExist ? " after a start" : " on the first run");
}

class RunCountTest : public testing::TestWithParam<RunCountCase> {
 protected:
  SettingsSandbox sandbox_;
};

TEST_P(RunCountTest, CountsStartsAndWraps) {
  const RunCountCase& c = GetParam();
  if (c.settingsExist) putDword(kRoot, QStringLiteral("Version"), 300);
  // The count is stored in both situations, so the case without Version shows that it is ignored
  // there: 500 gives 1, not 501.
  putDword(kStart, QStringLiteral("RunCount"), c.stored);
  basModule::LoadRegistrySettings();
  EXPECT_EQ(basData::lngRunCount, c.expected);
}

// The counter climbs to 999999999 and the next start goes back to 999999900, not to 0. A stored
// 2147483647 lands there too, so adding one never leaves the 32-bit range.
INSTANTIATE_TEST_SUITE_P(Counts, RunCountTest,
                         testing::Values(RunCountCase{0, true, 1}, RunCountCase{41, true, 42},
                                         RunCountCase{999999998, true, 999999999},
                                         RunCountCase{999999999, true, 999999900},
                                         RunCountCase{2147483647, true, 999999900},
                                         RunCountCase{500, false, 1}));

TEST_F(RegistrySettingsTest, BetLoginIsOffAfterEveryStart) {
  putDword(kRoot, QStringLiteral("Version"), 300);
  // The stored 1 is dropped by the load, and the following save replaces it with 0 in the store as
  // well.
  putDword(kOption, QStringLiteral("BetLogin"), 1);
  basModule::LoadRegistrySettings();
  EXPECT_EQ(basData::intBetLogin, 0);
  basModule::SaveRegistrySettings();
  EXPECT_EQ(get(kOption, QStringLiteral("BetLogin")), vt::Variant(0));
}

TEST_F(RegistrySettingsTest, AnEmptiedPhotoFolderStaysEmptyAfterTheFirstRun) {
  putDword(kRoot, QStringLiteral("Version"), 300);
  // With Version present an empty text counts as the user's choice; on an empty store the same
  // setting becomes the Image folder under the data folder.
  putText(QStringLiteral("PhotoFolder"), QString());
  // Stored without the closing slash on purpose, as the load has to add it before the database
  // path is built on it.
  putText(QStringLiteral("FolderData"), sandbox_.Path(QStringLiteral("races")));
  putDword(kOption, QStringLiteral("UseDatabase"), 2);
  basModule::LoadRegistrySettings();
  EXPECT_EQ(basData::strPhotoFolder, QString());
  // A data folder always ends with "/".
  EXPECT_EQ(basData::strFolderData, sandbox_.Path(QStringLiteral("races/")));
  // No database path was stored, so the default file name is joined to the stored data folder.
  EXPECT_EQ(basData::strDatabase, sandbox_.Path(QStringLiteral("races/DezaZavo.mdb")));
  EXPECT_EQ(basData::lngUseDatabase, 2);
}

// number is the error expected from the load, and value counts only when number is 0.
struct BadValueCase {
  const char* label;
  vt::Variant stored;
  int intType;
  qint32 number;  // 0: reads fine as `value`
  int value;
};

void PrintTo(const BadValueCase& c, std::ostream* os) { *os << c.label; }

class RegistrySettingsValueTest : public testing::TestWithParam<BadValueCase> {
 protected:
  SettingsSandbox sandbox_;
};

TEST_P(RegistrySettingsValueTest, ANumberOfTheWrongKindStopsTheRead) {
  const BadValueCase& c = GetParam();
  // No Version is written here, yet the option is still read, unlike RunCount, which starts over
  // without it.
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, kOption, QStringLiteral("CheckServer"), c.intType, c.stored);
  if (c.number == 0) {
    basModule::LoadRegistrySettings();
    EXPECT_EQ(basData::intCheckServer, c.value);
    return;
  }
  try {
    basModule::LoadRegistrySettings();
    // FAIL returns from the test without throwing, so the handler below doesn't catch it.
    FAIL() << "the read did not fail";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), c.number);
    // Only the start of the message is fixed; further text may follow the line break.
    EXPECT_TRUE(e.Description().startsWith(QStringLiteral("レジストリの読み込みに失敗しました。\r\n")))
        << e.Description().toStdString();
  }
}

// The limit is 16 bits although the global is an int: 32767 is read, 70000 raises an overflow.
// Text is converted when it is a number, so "2" gives 2 while "abc" is a type mismatch.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistrySettingsValueTest,
    testing::Values(
        BadValueCase{"a number as text", QStringLiteral("2"), REG_SZ, 0, 2},
        BadValueCase{"the largest 16-bit number", 32767, REG_DWORD, 0, 32767},
        BadValueCase{"a negative number", -5, REG_DWORD, 0, -5},
        BadValueCase{"a text that is no number", QStringLiteral("abc"), REG_SZ, vt::ErrTypeMismatch, 0},
        BadValueCase{"bytes", QByteArray("\x01\x02"), basRegistry::REG_BINARY, vt::ErrTypeMismatch, 0},
        BadValueCase{"beyond 16 bits", 70000, REG_DWORD, vt::ErrOverflow, 0}));

TEST_F(RegistrySettingsTest, ASaveIntoAnUnwritableStoreStopsAtTheFirstValue) {
  basModule::LoadRegistrySettings();
  sandbox_.WriteFile(QStringLiteral("blocked"), "x");
  // "blocked" is a plain file, so no folder of that name can be made for the store. The switch
  // comes after the load, which leaves the save as the only step that meets it.
  basRegistry::SetStoreLocations(sandbox_.Path(QStringLiteral("blocked/registry")), QString());
  try {
    basModule::SaveRegistrySettings();
    FAIL() << "the save did not fail";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    // The whole text is compared here, so unlike the read error this message carries no added
    // detail.
    EXPECT_EQ(e.Description(), QStringLiteral("レジストリへの書き込みに失敗しました。"));
  }
}

}  // namespace
