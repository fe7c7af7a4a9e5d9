#pragma once
// IniDocument: an INI profile file held in memory: Shift-JIS (code page 932)
// on disk, sections and keys compared without case, order of sections and
// keys kept. Load, change, then Save writes the whole file at once
// (vt::WriteFileAtomically), so a failed save leaves the previous file.
//
// Reading follows the profile rules: blanks (spaces, tabs) around names and
// values are dropped, the first of two equal sections or keys counts, blank
// lines, comment lines (";") and lines without "=" hold no keys. A line ends
// at CR LF, at LF or at a lone CR.
//
// Writing keeps every line it does not change byte for byte (its line end
// included), so that reading, changing one key and reading again gives the
// same keys and values everywhere else. A changed line keeps its line end;
// new lines end in CR LF, and a new section follows a blank line. A line
// break inside a name or value is written as a blank, so that no value can
// add lines of its own.

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace vt {

class IniDocument {
 public:
  IniDocument() = default;
  // The document of a file's bytes.
  static IniDocument FromBytes(const QByteArray& bytes);
  // A missing or unreadable file gives an empty document.
  static IniDocument Load(const QString& path);
  // The same; `readable` becomes false when the file exists but cannot be
  // read (a writer must then not replace it).
  static IniDocument Load(const QString& path, bool* readable);
  // The file that a writer is about to rewrite whole: a file that exists but
  // cannot be read raises ErrFailure "INI ファイルへの書き込みに失敗しました。"
  // and "'<path>' を読み込めません。" (it must not be replaced by what the
  // writer knows of it).
  static IniDocument LoadForRewrite(const QString& path);

  // The value, or `def` when the key is missing.
  QString Value(const QString& section, const QString& key, const QString& def = QString()) const;
  bool Contains(const QString& section, const QString& key) const;
  void SetValue(const QString& section, const QString& key, const QString& value);
  void RemoveKey(const QString& section, const QString& key);
  void RemoveSection(const QString& section);
  QStringList Sections() const;
  QStringList Keys(const QString& section) const;

  // Raises ErrFailure "INI ファイルへの書き込みに失敗しました。" and the cause.
  void Save(const QString& path) const;
  QByteArray ToBytes() const;

 private:
  // One line of the file: a key with its value, or a line that holds none
  // (blank, comment, without "=").
  struct Entry {
    QString key, value;
    bool raw = false;    // holds no key
    bool blank = false;  // a raw line of blanks only
    QByteArray bytes;    // the line as read, without its end; empty: written from key and value
    QByteArray ending;   // the line end as read ("\r\n", "\n", "\r", or none at the end)
  };
  struct Section {
    QString name;       // null: the lines before the first section
    QByteArray header;  // the "[name]" line as read, with its end; empty for a new section
    std::vector<Entry> entries;
    mutable QHash<QString, qsizetype> index;  // case-folded key -> first entry
    mutable bool indexed = false;
    qsizetype indexOf(const QString& key) const;
  };
  std::vector<Section> sections_;
  // Case-folded section name -> the first section of the name, built when
  // first needed, so that reading a file of many sections stays linear.
  mutable QHash<QString, size_t> sectionIndex_;
  mutable bool sectionsIndexed_ = false;
  qsizetype sectionOf(const QString& section) const;
  Section* find(const QString& section);
  const Section* find(const QString& section) const;
  void parse(const QByteArray& bytes);
};

}  // namespace vt
