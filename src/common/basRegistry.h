#pragma once
// basRegistry: the settings store and INI files.
//
// The registry is our own typed store (text, 32-bit number, bytes) under the
// key paths and value names of the Windows original, kept in one file under
// the user's config folder; HKEY_LOCAL_MACHINE is a read-only system-wide
// file. Reads never fail (a missing value or one of another type gives the
// caller's default); a failed write raises ErrFailure.
//
// Store files: $XDG_CONFIG_HOME/Vantorel/registry for HKEY_CURRENT_USER, the
// first Vantorel/registry of $XDG_CONFIG_DIRS (else /etc/xdg/Vantorel/registry)
// for HKEY_LOCAL_MACHINE. UTF-8 text: comment lines begin with ";", a key is
// a line "[Software\Vantorel\Vantorel\Option]" (names compared without
// case), and each value below it one line:
//   "FolderData"=sz:"/home/u/.local/share/Vantorel/"   text (REG_SZ); \\ \" \r
//                                                      \n \t \0 escaped
//   "Version"=dword:0000012c                           32-bit number (REG_DWORD)
//   "Data"=hex:01,ff                                   bytes (REG_BINARY)
//   "Path"=hex(2):25,00                                another type's bytes
// Every write loads the file, changes the one value and writes the whole file
// again through vt::WriteFileAtomically; within a WriteBatch the file is
// loaded once and written once, as atomically.
//
// INI files: Shift-JIS (code page 932) profile files, sections and keys
// compared without case. Whole files are written through vt::IniDocument
// (platform/inifile.h), which every writer of a whole settings file uses;
// IniRead/IniWrite serve single values.

#include <QByteArray>
#include <QString>

#include "platform/variant.h"

namespace basRegistry {

inline constexpr quint32 HKEY_CURRENT_USER = 0x80000001u;
inline constexpr quint32 HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr int REG_SZ = 1;
inline constexpr int REG_BINARY = 3;
inline constexpr int REG_DWORD = 4;

// The program's own key under HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
inline const QString kAppKey = QStringLiteral("Software\\Vantorel\\Vantorel");
// The key of the program's options under kAppKey.
inline const QString kOptionKey = kAppKey + QStringLiteral("\\Option");

// Writes one value (type 1 text, 3 bytes, 4 number); raises ErrFailure
// "レジストリへの書き込みに失敗しました。" on failure.
bool RegWriteValue(quint32 hKey, const QString& strSubKey, const QString& strValueName, int intType,
                   const vt::Variant& value);
// A text (vt::Variant String), a number (Integer) or bytes (Bytes; an empty
// binary value reads as the empty text), or `varDefault`.
vt::Variant RegReadValue(quint32 hKey, const QString& strSubKey, const QString& strValueName,
                         const vt::Variant& varDefault);

// A batch of changes to the user's store (the settings written on quitting,
// say): while one lives, RegWriteValue changes the store held in memory and
// RegReadValue reads it there; the file is written whole, once, through
// vt::WriteFileAtomically, by Commit (which raises as RegWriteValue) or when
// the outermost batch ends (a failure then is not reported: call Commit).
// Batches nest: only the outermost writes.
class WriteBatch {
 public:
  WriteBatch();
  ~WriteBatch();
  WriteBatch(const WriteBatch&) = delete;
  WriteBatch& operator=(const WriteBatch&) = delete;
  void Commit();
};

// One INI value; IniWrite raises ErrFailure "INI ファイルへの書き込みに失敗しました。".
// IniWrite rewrites the whole file (load, change, vt::WriteFileAtomically),
// creating it when missing; a null `strKey` deletes the whole section, a null
// `strValue` the key; the other sections stay as they were. Returns 1.
qint32 IniWrite(const QString& strSection, const QString& strKey, const QString& strValue,
                const QString& strFile);
// The value cut to 511 Shift-JIS bytes, or the default when the key is missing.
QString IniRead(const QString& strSection, const QString& strKey, const QString& strDefault,
                const QString& strFile);

// IniRead's limit in Shift-JIS bytes (a buffer of 512 with its closing NUL).
inline constexpr int kIniReadLimit = 511;

// The byte scrambler (a stored format): text to bytes and back with a key
// of 1 to 64 characters. The key runs over the key text's UTF-16LE bytes;
// an empty key (subscript error) or a key longer than 64 characters
// (overflow) raises that error's number with "暗号化に失敗しました。" /
// "復号化に失敗しました。". It only scrambles: no secret is kept with it.
QByteArray EncryptText(const QString& strText, const QString& strKey);
QString DecryptBytes(const QByteArray& bytes, const QString& strKey);

// The fixed key of the scrambler: `Option` `EncryptKey` (text of 1 to 64
// characters), by default kFixedKeyDefault.
inline const QString kFixedKeyDefault = QStringLiteral("Vantorel");
QString GetFixedKey();

// Where the stores live (an empty text: the default place); tests point them
// at their own folders.
void SetStoreLocations(const QString& userStoreFile, const QString& machineStoreFile);
// The store file of a root key (empty for an unknown root).
QString StoreLocation(quint32 hKey);

}  // namespace basRegistry
