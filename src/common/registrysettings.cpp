// The per-user options: read into the globals of basData at start-up and
// written back on exit and by the options dialog.

#include <limits>

#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/basRegistry.h"
#include "common/globals.h"
#include "platform/vberror.h"

namespace basModule {

namespace {

using basRegistry::HKEY_CURRENT_USER;

// Ties a stored name to the global it fills and to the value used when nothing is stored. Loading,
// saving and the OptionValues snapshot all walk the same table, so an option added here takes part
// in all three.
struct IntOption {
  const char16_t* name;
  int* global;
  int defaultValue;
};

// The DWORD options of the key `Option`, in the order of writing.
const std::array<IntOption, 27>& intOptions() {
  using namespace basData;
  // The position in this table is also the slot in OptionValues::ints. The size is written out:
  // with fewer rows than 27 the rest would be zero-filled, and the loops would follow a null
  // pointer.
  static const std::array<IntOption, 27> options = {{
      {u"AfterImport", &intAfterImport, 1},
      {u"CheckServer", &intCheckServer, 2},
      {u"AutoInput", &intAutoInput, 3},
      {u"AllWoman", &intAllWoman, 1},
      {u"RacerNormal", &intRacerNormal, 2},
      {u"RacerNormalSpan", &intRacerNormalSpan, 6},
      {u"RacerLink", &intRacerLink, 1},
      {u"RacerHistory", &intRacerHistory, 1},
      {u"RacerHistorySpan", &intRacerHistorySpan, 0},
      {u"MBNormal", &intMBNormal, 1},
      {u"MBNormalSpan", &intMBNormalSpan, 0},
      {u"MBLink", &intMBLink, 1},
      {u"MBHistory", &intMBHistory, 1},
      {u"OddsView", &intOddsView, 1},
      {u"OddsHighlight", &intOddsHighlight, 1},
      {u"OddsInterval", &intOddsInterval, 2},
      {u"OddsSelect1", &intOddsSelect[0], 0},
      {u"OddsSelect2", &intOddsSelect[1], 0},
      {u"OddsSelect3", &intOddsSelect[2], 0},
      {u"OddsSelect4", &intOddsSelect[3], 0},
      {u"OddsSelect5", &intOddsSelect[4], 0},
      {u"OddsValue", &intOddsValue, 100},
      {u"PrintListMark", &intPrintListMark, 1},
      {u"PrintListTrifecta", &intPrintListTrifecta, 1},
      {u"PrintDataMark", &intPrintDataMark, 1},
      {u"PrintDataMemo", &intPrintDataMemo, 1},
      {u"PrintColor", &intPrintColor, 0},
  }};
  return options;
}

// TakeOptionValues and PutOptionValues index both arrays with one counter, so a new option must
// enlarge the two together.
static_assert(std::tuple_size_v<decltype(OptionValues::ints)> == 27, "one slot per number of the key Option");

QString startKey() { return basRegistry::kAppKey + QStringLiteral("\\Start"); }

vt::Variant read(const QString& key, const QString& name, const vt::Variant& def) {
  return basRegistry::RegReadValue(HKEY_CURRENT_USER, key, name, def);
}

// Compares in 64 bits, before the caller narrows the value; a cast made first would turn a number
// beyond the range into a wrong one within it. Both bounds are allowed.
qint64 checkedRange(qint64 v, qint64 lo, qint64 hi) {
  if (v < lo || v > hi) vt::Raise(vt::ErrOverflow, QStringLiteral("オーバーフローしました。"));
  return v;
}

// A number read into a 16-bit or a 32-bit global: a text converts, a text
// that is no number or a number beyond the range fails.
int readInteger(const QString& key, const QString& name, int def) {
  // The global is an int, yet only -32768..32767 passes: a stored 40000 raises the overflow here,
  // while readLong would accept it.
  return static_cast<int>(checkedRange(read(key, name, def).toInt64(), std::numeric_limits<qint16>::min(),
                                       std::numeric_limits<qint16>::max()));
}

qint32 readLong(const QString& key, const QString& name, qint32 def) {
  return static_cast<qint32>(checkedRange(read(key, name, def).toInt64(), std::numeric_limits<qint32>::min(),
                                          std::numeric_limits<qint32>::max()));
}

QString readText(const QString& name) {
  return read(basRegistry::kOptionKey, name, QStringLiteral("")).toString();
}

void writeDword(const QString& key, const QString& name, qint64 value) {
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, key, name, basRegistry::REG_DWORD, value);
}

void writeText(const QString& name, const QString& value) {
  basRegistry::RegWriteValue(HKEY_CURRENT_USER, basRegistry::kOptionKey, name, basRegistry::REG_SZ, value);
}

}  // namespace

// Fills the globals in an order that matters: stored values first, then the defaults derived from
// the data folder, then the run count. A failure midway leaves the globals already set with their
// new values and the rest untouched.
void LoadRegistrySettings() {
  using namespace basData;
  vt::WithErrorContext(QStringLiteral("レジストリの読み込みに失敗しました。"), [] {
    // Read before everything else because two later steps depend on it. A missing Version reads as
    // 0 and counts as no settings; SaveRegistrySettings writes 300, so the next start finds them.
    const bool settingsExist = readLong(basRegistry::kAppKey, QStringLiteral("Version"), 0) >= 200;

    strFolderData = readText(QStringLiteral("FolderData"));
    strDatabase = readText(QStringLiteral("Database"));
    strDatabaseSub = readText(QStringLiteral("DatabaseSub"));
    strPhotoFolder = readText(QStringLiteral("PhotoFolder"));
    for (const IntOption& o : intOptions()) {
      *o.global = readInteger(basRegistry::kOptionKey, QString::fromUtf16(o.name), o.defaultValue);
    }

    // Starts at 0 on every load: the value that SaveRegistrySettings writes under BetLogin is not
    // read back.
    intBetLogin = 0;
    intBetSpeed = readInteger(basRegistry::kOptionKey, QStringLiteral("BetSpeed"), 3);
    intBetSelect = readInteger(basRegistry::kOptionKey, QStringLiteral("BetSelect"), 1);
    // The betting accounts are not kept by this program: nothing is read and
    // the account globals stay empty.
    for (QString* s : {&strBetAccount1, &strBetNPW1, &strBetTPW1, &strBetPIN1, &strBetAccount2, &strBetNPW2,
                       &strBetTPW2, &strBetPIN2}) {
      s->clear();
    }

    // The folder has to be complete, with its closing slash, before the database, photo and
    // download paths are built from it by plain joining. For example, "/data" becomes "/data/" and
    // the database "/data/DezaZavo.mdb".
    if (strFolderData.isEmpty()) strFolderData = basFunction::GetDefaultDataFolder();
    if (!strFolderData.endsWith(u'/')) strFolderData += u'/';
    if (strDatabase.isEmpty()) strDatabase = strFolderData + QStringLiteral("DezaZavo.mdb");
    // Only a first start gets the default. Once settings exist, an empty photo folder is taken as
    // stored and stays empty.
    if (strPhotoFolder.isEmpty() && !settingsExist) strPhotoFolder = strFolderData + QStringLiteral("Image/");

    // 2 selects the second set, any other number the first. Since both sets were cleared above,
    // the selected values are empty either way.
    const bool sub = intBetSelect == 2;
    strBetAccount = sub ? strBetAccount2 : strBetAccount1;
    strBetPIN = sub ? strBetPIN2 : strBetPIN1;
    strBetNPW = sub ? strBetNPW2 : strBetNPW1;
    strBetTPW = sub ? strBetTPW2 : strBetTPW1;

    lngUseDatabase = readLong(basRegistry::kOptionKey, QStringLiteral("UseDatabase"), 1);
    lngRunCount = readLong(startKey(), QStringLiteral("RunCount"), 0);

    // Derived on each load and not written by SaveRegistrySettings, so it follows the data folder.
    strFolderDownload = strFolderData + QStringLiteral("Download/");

    if (settingsExist) {
      // Counted in 64 bits: the largest stored count wraps like any other.
      const qint64 next = static_cast<qint64>(lngRunCount) + 1;
      // The count stays below 1000000000: a stored 41 becomes 42, and 999999999 goes back to
      // 999999900, from where it climbs again.
      lngRunCount = next >= 1000000000 ? 999999900 : static_cast<qint32>(next);
    } else {
      // Without settings of version 200 or later, the values just read for these two are replaced,
      // even if the keys hold some.
      lngUseDatabase = 1;
      lngRunCount = 1;
    }
  });
}

// Writes the current globals as they stand, without checking them against the ranges that loading
// enforces. The count of this run was already raised by LoadRegistrySettings, so it is stored
// unchanged.
void SaveRegistrySettings() {
  using namespace basData;
  // All of them in one write of the settings file.
  basRegistry::WriteBatch batch;
  // Marks the settings as existing for the next load, which asks for at least 200.
  writeDword(basRegistry::kAppKey, QStringLiteral("Version"), 300);
  writeText(QStringLiteral("FolderData"), strFolderData);
  writeText(QStringLiteral("Database"), strDatabase);
  writeText(QStringLiteral("DatabaseSub"), strDatabaseSub);
  writeText(QStringLiteral("PhotoFolder"), strPhotoFolder);
  for (const IntOption& o : intOptions())
    writeDword(basRegistry::kOptionKey, QString::fromUtf16(o.name), *o.global);
  writeDword(basRegistry::kOptionKey, QStringLiteral("BetLogin"), intBetLogin);
  writeDword(basRegistry::kOptionKey, QStringLiteral("BetSpeed"), intBetSpeed);
  writeDword(basRegistry::kOptionKey, QStringLiteral("BetSelect"), intBetSelect);
  // No betting account, PIN or key is written (see LoadRegistrySettings).
  writeDword(basRegistry::kOptionKey, QStringLiteral("UseDatabase"), lngUseDatabase);
  writeDword(startKey(), QStringLiteral("RunCount"), lngRunCount);
  // Must stay the last step, after every write that belongs to the batch.
  batch.Commit();
}

// Copies the option globals into a value that PutOptionValues can bring back later; neither
// touches the stored settings. intBetLogin and the betting account globals are not part of it.
OptionValues TakeOptionValues() {
  using namespace basData;
  OptionValues v;
  v.strFolderData = strFolderData;
  v.strFolderDownload = strFolderDownload;
  v.strDatabase = strDatabase;
  v.strDatabaseSub = strDatabaseSub;
  v.strPhotoFolder = strPhotoFolder;
  v.lngUseDatabase = lngUseDatabase;
  v.lngRunCount = lngRunCount;
  v.intBetSpeed = intBetSpeed;
  v.intBetSelect = intBetSelect;
  // Slot i belongs to row i of intOptions(), so the values are only meaningful together with that
  // table's order.
  for (size_t i = 0; i < intOptions().size(); ++i) v.ints[i] = *intOptions()[i].global;
  return v;
}

// Assigns the same set that TakeOptionValues copies. A global added to one must be added to the
// other, or it would be lost or overwritten with the default of OptionValues.
void PutOptionValues(const OptionValues& v) {
  using namespace basData;
  strFolderData = v.strFolderData;
  strFolderDownload = v.strFolderDownload;
  strDatabase = v.strDatabase;
  strDatabaseSub = v.strDatabaseSub;
  strPhotoFolder = v.strPhotoFolder;
  lngUseDatabase = v.lngUseDatabase;
  lngRunCount = v.lngRunCount;
  intBetSpeed = v.intBetSpeed;
  intBetSelect = v.intBetSelect;
  for (size_t i = 0; i < intOptions().size(); ++i) *intOptions()[i].global = v.ints[i];
}

}  // namespace basModule
