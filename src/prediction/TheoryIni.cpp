/*
 * Moves the prediction settings between an INI file and the shared variables of basData, and keeps
 * the last chosen prediction method in the registry. UseDatabaseFolder sets the file's path and
 * then loads it. Loading rebuilds the theory lists, appends the theories registered in the file,
 * and only then reads the selection tables, because their entries refer to those theories by
 * number. Saving turns list positions back into file numbers, so the two directions must be
 * changed together. A file of version 1.00 is read through its old section as well and rewritten
 * at once in the current layout.
 */
#include "prediction/TheoryIni.h"

#include <QFileInfo>
#include <QStringList>
#include <vector>

#include "common/basRegistry.h"
#include "common/globals.h"
#include "common/usermessage.h"
#include "platform/inifile.h"
#include "platform/variant.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"
#include "prediction/basYosoCommon.h"
#include "prediction/basYosoDefault.h"
#include "prediction/basYosoUser.h"

namespace basModule {

namespace {

using basYosoCommon::TheoryList;
using basYosoCommon::YosoTheory;

const QString kVersion = QStringLiteral("Version");
const QString kUserTheory = QStringLiteral("UserTheory");
const QString kCommon = QStringLiteral("Common");
const QString kSoftware = QStringLiteral("Software");
const QString kUser = QStringLiteral("User");
// Read only when a version 1.00 file is migrated; Save sets nothing in this section.
const QString kMethod = QStringLiteral("Method");

// Built-in theory numbers of the default automatic table by rule period
// (rows) and meeting kinds 1..3, 4 and 5; venue 3 always takes 13.
constexpr int kDefaultTheory[4][3] = {{10, 11, 12}, {7, 8, 9}, {4, 5, 6}, {1, 2, 3}};
constexpr int kEdogawa = 13;

// Needs rule 1..4 and kind 1..5, as nothing is checked here. Kinds 1 to 3 share the first column:
// rule 2 with kind 4 gives row 1, column 1, so theory 8, while rule 2 with kind 2 gives 7.
int DefaultTheoryNumber(int rule, int kind, int venue) {
  if (venue == 3) return kEdogawa;
  return kDefaultTheory[rule - 1][kind <= 3 ? 0 : kind - 3];
}

// Padded to three digits, so theory 7 has the key Theory007. Loading and saving both build the key
// here and so agree on it.
QString TheoryKey(int n) { return QStringLiteral("Theory") + vt::Format(n, QStringLiteral("000")); }
// Rule 2 and kind 4 give UseTheory24.
QString UseTheoryKey(int rule, int kind) {
  return QStringLiteral("UseTheory") + QString::number(rule) + QString::number(kind);
}

// The reading side of the file: numbers converted as the settings expect
// them, every failure naming the key.
class Reader {
 public:
  // Holds a reference only, so the document must outlive the Reader.
  explicit Reader(const vt::IniDocument& ini) : ini_(ini) {}

  QString Text(const QString& section, const QString& key, const QString& def) const {
    return ini_.Value(section, key, def);
  }

  // The default goes through text as well, so a missing key and a written one take the same
  // conversion and range check.
  qint16 Integer(const QString& section, const QString& key, int def) const {
    return ToInteger(Text(section, key, QString::number(def)), section, key);
  }

  // A comma-separated list of at least `count` fields.
  QStringList List(const QString& section, const QString& key, const QString& def, int count) const {
    const QStringList fields = Text(section, key, def).split(u',');
    // Too many fields are accepted, and callers read just the ones they need. An empty text splits
    // into one empty field, so it fails here whenever two or more are wanted.
    if (fields.size() < count) {
      vt::Raise(vt::ErrSubscript, QStringLiteral("[%1] %2 の値の項目が足りません。").arg(section, key));
    }
    return fields;
  }

  // A whole number of 16 bits; other numbers are rounded to the even one.
  static qint16 ToInteger(const QString& text, const QString& section, const QString& key) {
    const QString noNumber = NoNumber(text, section, key);
    // Blank text is refused before the conversion, so a key present without a value is reported as
    // not being a number instead of depending on how Variant takes an empty text.
    if (text.trimmed().isEmpty()) vt::Raise(vt::ErrTypeMismatch, noNumber);
    qint64 n = 0;
    bool overflow = false;
    try {
      n = vt::Variant(text).toInt64();
    } catch (const vt::VbError& e) {
      // The error is raised again with the same number but with a text naming section, key and
      // value. Errors other than mismatch and overflow pass through unchanged.
      if (e.Number() == vt::ErrTypeMismatch) vt::Raise(e.Number(), noNumber);
      if (e.Number() != vt::ErrOverflow) throw;
      overflow = true;
    }
    // A number too large for 64 bits and one merely outside 16 bits end in the same message: 32767
    // is accepted, 32768 is not.
    if (overflow || n < -32768 || n > 32767) {
      vt::Raise(vt::ErrOverflow,
                QStringLiteral("[%1] %2 の値「%3」は範囲外の数値です。").arg(section, key, text));
    }
    return static_cast<qint16>(n);
  }

  static QString NoNumber(const QString& text, const QString& section, const QString& key) {
    return QStringLiteral("[%1] %2 の値「%3」は数値ではありません。").arg(section, key, text);
  }

 private:
  const vt::IniDocument& ini_;
};

// For each theory number of the file (1, 2, ...) its registered number in
// UserTheoryList, or 0 when the theory was refused.
using RegisteredNumbers = std::vector<int>;

// The keys of bet kinds 1..5, in the sections Software and User.
const QString kKindKeys[5] = {QStringLiteral("Exacta"), QStringLiteral("Quinella"),
                              QStringLiteral("QuinellaPlace"), QStringLiteral("Trifecta"),
                              QStringLiteral("Trio")};

// What a key the file lacks reads as.
constexpr basData::PredictionSettings kDefaults{};

// Reads eight numbers for each of the five bet kinds. The section is a parameter because the
// current layout keeps them under User and the old one under Method. The default is joined into
// text first, so it is split and converted like a value from the file.
void ReadAllPatterns(const Reader& r, const QString& section) {
  for (int k = 1; k <= 5; ++k) {
    const QString& key = kKindKeys[k - 1];
    const QStringList fields =
        r.List(section, key, JoinIntList(kDefaults.intUserPatterns[static_cast<size_t>(k - 1)], u','), 8);
    basData::RankPatterns& patterns = basData::UserPatterns(k);
    for (int i = 0; i < 8; ++i) patterns[static_cast<size_t>(i)] = Reader::ToInteger(fields[i], section, key);
  }
}

// The automatic theory table: a negative number -n names built-in theory n,
// a number n >= 0 registered theory n of the file.
void ReadUseTheory(const Reader& r, const QString& section, const RegisteredNumbers& registered) {
  const int builtin = basData::intBuiltinTheoryCount;
  const int fileTheories = static_cast<int>(registered.size());
  for (int rule = 1; rule <= 4; ++rule) {
    for (int kind = 1; kind <= 5; ++kind) {
      const QString key = UseTheoryKey(rule, kind);
      const QStringList fields = r.List(section, key, GetDefaultUseTheory(rule, kind), 24);
      for (int venue = 1; venue <= 24; ++venue) {
        const qint16 b = Reader::ToInteger(fields[venue - 1], section, key);
        // The sign decides which limit applies. With two theories in the file, 2 is accepted and 3
        // is an error; a negative number may go down to minus the count of built-in theories. A
        // refused theory still counts as present here, since it has its entry in `registered`.
        if ((b < 0 && -b > builtin) || (b >= 0 && b > fileTheories)) {
          vt::Raise(vt::ErrFailure,
                    QStringLiteral("[%1] %2 の %3 番目の値「%4」に当たる予想セオリーがありません。")
                        .arg(section, key, QString::number(venue), QString::number(b)));
        }
        // A position counts from 1 through the user theory list, where the built-in theories come
        // first and the registered ones follow.
        int position;
        if (b < 0) {
          position = -b;
        } else if (b == 0) {
          // Zero names no registered theory and is stored as the last built-in one, so the next
          // save writes it as a negative number.
          position = builtin;
        } else if (registered[static_cast<size_t>(b - 1)] == 0) {
          position = DefaultTheoryNumber(rule, kind, venue);  // the theory was refused
        } else {
          // Goes through `registered` because refused theories leave no gap in the list. If theory
          // 1 was refused, theory 2 of the file has registered number 1 and its position is
          // builtin + 1.
          position = builtin + registered[static_cast<size_t>(b - 1)];
        }
        basData::intUseTheory[static_cast<size_t>(rule - 1)][static_cast<size_t>(kind - 1)]
                             [static_cast<size_t>(venue - 1)] = static_cast<qint16>(position);
      }
    }
  }
}

// The six marks: the first character of each field, blanks trimmed.
void ReadMarking(const Reader& r, const QString& section) {
  // Cleared first so that a text with fewer than six fields leaves the remaining marks empty
  // instead of keeping those of an earlier load.
  for (QString& mark : basData::strMarking) mark.clear();
  const QStringList fields =
      r.Text(section, QStringLiteral("Marking"), QStringLiteral("◎,○,△,×,,")).split(u',');
  for (int j = 0; j < fields.size() && j < 6; ++j) {
    // Only leading blanks need to go, as just the first remaining character is kept. A field of
    // blanks gives an empty mark.
    QString f = fields[j];
    while (f.startsWith(u' ')) f.remove(0, 1);
    basData::strMarking[static_cast<size_t>(j)] = f.left(1);
  }
}

void ReadInvalidFactors(const Reader& r, const QString& section) {
  for (size_t k = 0; k < 5; ++k) {
    basData::intInvalidFactor[k] = r.Integer(
        section, QStringLiteral("InvalidFactor") + QString::number(k + 1), kDefaults.intInvalidFactor[k]);
  }
}

// One registered theory: name,code1,weight1,...,code16,weight16.
YosoTheory ParseTheory(const Reader& r, const QString& key) {
  // The name takes field 0 and each slot two more, which makes 33 fields for 16 slots. A theory
  // with fewer is an error, not a refused theory.
  const QStringList fields = r.List(kUserTheory, key, QString(), 1 + 2 * basYosoCommon::kTheorySlots);
  YosoTheory t;
  t.Name = fields[0];
  for (int j = 1; j <= basYosoCommon::kTheorySlots; ++j) {
    // Slot j has its code in field 2j - 1 and its weight in field 2j: slot 1 uses fields 1 and 2,
    // slot 16 fields 31 and 32.
    t.Factor[static_cast<size_t>(j - 1)].Code = Reader::ToInteger(fields[2 * j - 1], kUserTheory, key);
    t.Factor[static_cast<size_t>(j - 1)].Weight = Reader::ToInteger(fields[2 * j], kUserTheory, key);
  }
  return t;
}

// Weights are added with their signs, so 50 and -50 also make 0 and cause the theory to be
// refused, not just a theory whose weights are all 0.
int WeightSum(const YosoTheory& t) {
  int w = 0;
  for (const basYosoCommon::TheoryFactor& f : t.Factor) w += f.Weight;
  return w;
}

void ShowRefusedTheories(const QStringList& refused) {
  basModule::ShowUserMessage(QStringLiteral("次の予想セオリーは設定値の合計が 0 のため使用できません。\r\n"
                                            "この予想セオリーを除いて設定を読み込みました。\r\n\r\n") +
                                 refused.join(QStringLiteral("\r\n")) +
                                 QStringLiteral("\r\n\r\n自動選択でこの予想セオリーを指定していたところには"
                                                "既定の予想セオリーを使用します。\r\n"
                                                "この予想セオリーは次に設定を保存したときに削除されます。"),
                             vbExclamation);
}

// Writes the settings into the file's document, or into a new document
// when `fresh` (the old file's contents are then dropped).
void Save(const QString& strFile, bool fresh) {
  vt::IniDocument ini;
  // Starting from the existing document keeps whatever entries are not set or removed below.
  if (!fresh) ini = vt::IniDocument::LoadForRewrite(strFile);
  auto setInt = [&ini](const QString& section, const QString& key, int value) {
    ini.SetValue(section, key, QString::number(value));
  };
  // Written on every save, so a migrated file is not taken for version 1.00 at the next load.
  ini.SetValue(kVersion, kVersion, QStringLiteral("2.00"));

  setInt(kCommon, QStringLiteral("Mode"), basData::intDefaultMode);
  setInt(kCommon, QStringLiteral("DefaultView"), basData::intDefaultView);
  setInt(kCommon, QStringLiteral("InvalidPercent"), basData::intInvalidPercent);
  setInt(kCommon, QStringLiteral("StartExhibition"), basData::intStartExhibition);
  for (int k = 1; k <= 5; ++k) {
    setInt(kCommon, QStringLiteral("InvalidFactor") + QString::number(k),
           basData::intInvalidFactor[static_cast<size_t>(k - 1)]);
  }
  setInt(kCommon, QStringLiteral("AdjustWeight"), basData::intAdjustWeight);
  setInt(kCommon, QStringLiteral("UseData"), basData::intUseData);
  QStringList marks;
  for (const QString& mark : basData::strMarking) marks << mark;
  ini.SetValue(kCommon, QStringLiteral("Marking"), marks.join(u','));

  setInt(kSoftware, QStringLiteral("Indicator"), basData::intDefaultIndicator);
  setInt(kSoftware, QStringLiteral("Choice"), basData::intChoice);
  for (size_t k = 0; k < 5; ++k) setInt(kSoftware, kKindKeys[k], basData::intChoiceValue[k]);

  const int builtin = basData::intBuiltinTheoryCount;
  for (int rule = 1; rule <= 4; ++rule) {
    for (int kind = 1; kind <= 5; ++kind) {
      QStringList numbers;
      for (const qint16 a :
           basData::intUseTheory[static_cast<size_t>(rule - 1)][static_cast<size_t>(kind - 1)]) {
        // The reverse of ReadUseTheory: position builtin + 2 becomes 2, and position 4 becomes -4.
        // A place that fell back to a default because its theory was refused is therefore saved as
        // a built-in one.
        numbers << QString::number(a > builtin ? a - builtin : -a);
      }
      ini.SetValue(kUser, UseTheoryKey(rule, kind), numbers.join(u','));
    }
  }
  for (int k = 1; k <= 5; ++k) {
    ini.SetValue(kUser, kKindKeys[k - 1], JoinIntList(basData::UserPatterns(k), u','));
  }

  // The whole section goes first. Otherwise, after the list has become shorter, old keys with
  // higher numbers would remain and be loaded again as a continuation.
  ini.RemoveSection(kUserTheory);
  const TheoryList& list = basData::UserTheoryList;
  for (int i = builtin + 1; i <= static_cast<int>(list.size()); ++i) {
    const YosoTheory& t = list[static_cast<size_t>(i - 1)];
    QString value = t.Name;
    for (const basYosoCommon::TheoryFactor& f : t.Factor) {
      value += u',' + QString::number(f.Code) + u',' + QString::number(f.Weight);
    }
    // Numbered from 1 without gaps, which loading relies on since it stops at the first missing
    // key. These numbers are also the ones the tables above refer to.
    ini.SetValue(kUserTheory, TheoryKey(i - builtin), value);
  }
  // Up to here only the document in memory has changed, so an error before this line leaves the
  // file as it was.
  ini.Save(strFile);
}

// The section Method of a version 1.00 file.
void MigrateTheoryIniV1(const Reader& r, const RegisteredNumbers& registered) {
  // The bet kind keys of this section hold rank patterns, whereas under Software the same keys
  // hold choice values. A key missing here takes the built-in default, even if the current
  // layout's section had supplied a value. Mode, indicator and choice settings are not touched and
  // keep what was read before.
  ReadAllPatterns(r, kMethod);
  basData::intDefaultView = r.Integer(kMethod, QStringLiteral("DefaultView"), kDefaults.intDefaultView);
  basData::intInvalidPercent =
      r.Integer(kMethod, QStringLiteral("InvalidPercent"), kDefaults.intInvalidPercent);
  basData::intStartExhibition =
      r.Integer(kMethod, QStringLiteral("StartExhibition"), kDefaults.intStartExhibition);
  ReadUseTheory(r, kMethod, registered);
  ReadInvalidFactors(r, kMethod);
  basData::intAdjustWeight = r.Integer(kMethod, QStringLiteral("AdjustWeight"), kDefaults.intAdjustWeight);
  basData::intUseData = r.Integer(kMethod, QStringLiteral("UseData"), kDefaults.intUseData);
  ReadMarking(r, kMethod);
}

}  // namespace

// Gives 24 comma-separated numbers, negative because they name built-in theories. Rule 4 with kind
// 1 starts -1,-1,-13,-1. Out-of-range arguments give an empty text, which keeps the table lookup
// within its bounds.
QString GetDefaultUseTheory(int intRule, int intKind) {
  if (intRule < 1 || intRule > 4 || intKind < 1 || intKind > 5) return QString();
  QStringList numbers;
  for (int venue = 1; venue <= 24; ++venue) {
    numbers << QString::number(-DefaultTheoryNumber(intRule, intKind, venue));
  }
  return numbers.join(u',');
}

QString JoinIntList(std::span<const qint16> values, QChar separator) {
  QString s;
  for (const qint16 v : values) {
    // Every number adds at least one character, so an empty text can only mean that the first
    // value is still to come. No values give an empty text.
    if (!s.isEmpty()) s += separator;
    s += QString::number(v);
  }
  return s;
}

void LoadTheoryIni() {
  const QString strFile = basData::strTheoryFile;
  QStringList refused;
  vt::WithErrorContext(QStringLiteral("'予想のカスタマイズ' 設定ファイルの読み込みに失敗しました。"), [&] {
    // The lists are rebuilt before the file is opened, because theories are appended below and the
    // numbering counts on the built-in ones already standing at the front.
    basYosoDefault::MakeDefaultTheory();
    basYosoCommon::NormalizeTheory(basData::SoftTheoryList);
    basYosoUser::MakeUserTheory();

    const vt::IniDocument ini = vt::IniDocument::Load(strFile);
    const Reader r(ini);
    // A file without a version counts as the current layout and is not migrated.
    const QString versionText = r.Text(kVersion, kVersion, QStringLiteral("2.00"));
    bool ok = false;
    const double version = versionText.trimmed().toDouble(&ok);
    if (!ok) {
      vt::Raise(vt::ErrTypeMismatch, Reader::NoNumber(versionText, kVersion, kVersion));
    }

    // Registered theories, up to the first number that is missing.
    RegisteredNumbers registered;
    basYosoCommon::TheoryList& list = basData::UserTheoryList;
    for (int n = 1;; ++n) {
      const QString key = TheoryKey(n);
      // An empty value ends the list just like a missing key: with theories 1, 2 and 4 in the
      // file, 4 is not read.
      if (r.Text(kUserTheory, key, QString()).isEmpty()) break;
      YosoTheory t = ParseTheory(r, key);
      if (WeightSum(t) == 0) {
        refused << QStringLiteral("%1 (%2)").arg(t.Name, key);
        // The 0 keeps `registered` in step with the file's numbers; without it every later theory
        // would be looked up one place too early.
        registered.push_back(0);
        continue;
      }
      list.push_back(std::move(t));
      // The size is taken after the append, so the first accepted theory gets 1.
      registered.push_back(static_cast<int>(list.size()) - basData::intBuiltinTheoryCount);
    }
    basYosoCommon::NormalizeTheory(list);

    basData::intDefaultMode = r.Integer(kCommon, QStringLiteral("Mode"), kDefaults.intDefaultMode);
    basData::intDefaultView = r.Integer(kCommon, QStringLiteral("DefaultView"), kDefaults.intDefaultView);
    basData::intInvalidPercent =
        r.Integer(kCommon, QStringLiteral("InvalidPercent"), kDefaults.intInvalidPercent);
    basData::intStartExhibition =
        r.Integer(kCommon, QStringLiteral("StartExhibition"), kDefaults.intStartExhibition);
    ReadInvalidFactors(r, kCommon);
    basData::intAdjustWeight = r.Integer(kCommon, QStringLiteral("AdjustWeight"), kDefaults.intAdjustWeight);
    basData::intUseData = r.Integer(kCommon, QStringLiteral("UseData"), kDefaults.intUseData);
    ReadMarking(r, kCommon);

    basData::intDefaultIndicator =
        r.Integer(kSoftware, QStringLiteral("Indicator"), kDefaults.intDefaultIndicator);
    basData::intChoice = r.Integer(kSoftware, QStringLiteral("Choice"), kDefaults.intChoice);
    for (size_t k = 0; k < 5; ++k) {
      basData::intChoiceValue[k] = r.Integer(kSoftware, kKindKeys[k], kDefaults.intChoiceValue[k]);
    }

    // Must follow the reading of the theories, as it checks and translates numbers through
    // `registered`.
    ReadUseTheory(r, kUser, registered);
    ReadAllPatterns(r, kUser);

    // Only exactly 1 selects the old layout, whether written 1 or 1.00; any other number is read
    // as the current one.
    if (version == 1.0) {
      // The old layout: its settings replace those just read, and the file
      // is rewritten as version 2.00 without the old section.
      MigrateTheoryIniV1(r, registered);
      Save(strFile, true);
    }
  });
  // Shown after loading has succeeded, and outside the error context. If loading throws, this
  // message does not appear.
  if (!refused.isEmpty()) ShowRefusedTheories(refused);
}

void SaveTheoryIni() { Save(basData::strTheoryFile, false); }

namespace {

// The key of the method last chosen, under the program's own key.
const QString kChosenKey = basRegistry::kAppKey + QStringLiteral("\\ChosenMethod");

// A value that is not there reads as -1, which lies outside every range the callers accept and so
// stands for nothing kept.
int ChosenValue(const QString& strName) {
  return basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, kChosenKey, strName, -1).toInt();
}

}  // namespace

void KeepChosenMethod() {
  // A mode below 1 is no choice, and UseChosenMethod would ignore it as well.
  if (basData::intYosoMode < 1) return;
  const int mode = ChosenValue(QStringLiteral("Mode"));
  // Written only when it changes what is kept; while nothing is kept, not
  // for the method the program starts in (nothing else to keep yet).
  if (mode == basData::intYosoMode && ChosenValue(QStringLiteral("Indicator")) == basData::intYosoIndicator &&
      ChosenValue(QStringLiteral("Theory")) == basData::intYosoTheory) {
    return;
  }
  // With nothing kept, the default mode with theory 0 or 1 and indicator 0 or the default one
  // counts as the starting state. Once a choice is kept, going back to the default is written,
  // since otherwise the older choice would stay in force.
  if (mode < 0 && basData::intYosoMode == basData::intDefaultMode && basData::intYosoTheory <= 1 &&
      (basData::intYosoIndicator == 0 || basData::intYosoIndicator == basData::intDefaultIndicator)) {
    return;
  }
  try {
    using basRegistry::HKEY_CURRENT_USER, basRegistry::REG_DWORD;
    basRegistry::RegWriteValue(HKEY_CURRENT_USER, kChosenKey, QStringLiteral("Mode"), REG_DWORD,
                               static_cast<int>(basData::intYosoMode));
    basRegistry::RegWriteValue(HKEY_CURRENT_USER, kChosenKey, QStringLiteral("Indicator"), REG_DWORD,
                               static_cast<int>(basData::intYosoIndicator));
    basRegistry::RegWriteValue(HKEY_CURRENT_USER, kChosenKey, QStringLiteral("Theory"), REG_DWORD,
                               static_cast<int>(basData::intYosoTheory));
  } catch (const vt::VbError&) {
    // Settings that cannot be written keep no choice: the programs that
    // read it predict by the default method.
  }
}

// Returns false and changes nothing when no mode is kept. The settings must be loaded before the
// call, since the theory is checked against the size of the list.
bool UseChosenMethod() {
  const int mode = ChosenValue(QStringLiteral("Mode"));
  if (mode < 1) return false;
  basData::intYosoMode = static_cast<qint16>(mode);
  const int indicator = ChosenValue(QStringLiteral("Indicator"));
  // An indicator outside 0..3 leaves the current one in place, and the function still returns
  // true.
  if (indicator >= 0 && indicator <= 3) basData::intYosoIndicator = static_cast<qint16>(indicator);
  const int theory = ChosenValue(QStringLiteral("Theory"));
  // The limit is one more than the list size: with 15 theories, 0 to 16 are accepted. A kept
  // number beyond that, for instance after theories were removed, leaves the current theory
  // unchanged.
  if (theory >= 0 && theory <= static_cast<int>(basData::UserTheoryList.size()) + 1) {
    basData::intYosoTheory = static_cast<qint16>(theory);
  }
  return true;
}

// The order matters: the path must be set before loading, and the indicator can be taken from its
// default only after loading has read it. For /data/a.db the settings file is /data/Theory.ini.
// UseChosenMethod has to come after this call, because the indicator and theory are reset here.
void UseDatabaseFolder(const QString& strDatabase) {
  basData::strFolderData = QFileInfo(strDatabase).absolutePath() + u'/';
  basData::strTheoryFile = basData::strFolderData + QStringLiteral("Theory.ini");
  basData::lngUseDatabase = 1;
  LoadTheoryIni();
  basData::intYosoIndicator = basData::intDefaultIndicator;
  basData::intYosoTheory = 1;
}

}  // namespace basModule
