#pragma once
// IniDocument: an INI profile file held in memory: Shift-JIS (code page 932)
// on disk, sections and keys compared without case, order of sections and
// keys kept. Load, change, then Save writes the whole file at once
// (vt::WriteFileAtomically), so a failed save leaves the previous file.

#include <QString>
#include <QStringList>
#include <vector>

namespace vt {

class IniDocument {
 public:
  IniDocument() = default;
  // A missing or unreadable file gives an empty document.
  static IniDocument Load(const QString& path);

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
  struct Entry {
    QString key, value;
  };
  struct Section {
    QString name;
    std::vector<Entry> entries;
  };
  std::vector<Section> sections_;
  Section* find(const QString& section);
  const Section* find(const QString& section) const;
};

}  // namespace vt
