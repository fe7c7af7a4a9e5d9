#include "platform/inifile.h"

#include "platform/atomicfile.h"
#include "platform/cp932.h"
#include "platform/vberror.h"

namespace vt {

namespace {

// Blanks around names and values, as profile files take them: spaces and
// tabs only (a full-width space belongs to the text).
QString trimBlanks(QStringView s) {
  qsizetype b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
  return s.sliced(b, e - b).toString();
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A line break inside a name or value would end the line on disk and let the
// rest of the text read as keys or sections of their own.
QString oneLine(const QString& s) {
  if (!s.contains(u'\r') && !s.contains(u'\n')) return s;
  QString r = s;
  r.replace(u'\r', u' ').replace(u'\n', u' ');
  return r;
}

}  // namespace

IniDocument IniDocument::Load(const QString& path) {
  bool ok = true;
  return Load(path, &ok);
}

IniDocument IniDocument::Load(const QString& path, bool* readable) {
  IniDocument doc;
  QByteArray bytes;
  *readable = ReadWholeFile(path, &bytes);
  if (!bytes.isEmpty()) doc.parse(cp932::Decode(bytes));
  return doc;
}

IniDocument IniDocument::LoadForRewrite(const QString& path) {
  bool readable = true;
  IniDocument doc = Load(path, &readable);
  if (!readable) {
    Raise(ErrFailure, QStringLiteral("INI ファイルへの書き込みに失敗しました。\r\n'") + path +
                          QStringLiteral("' を読み込めません。"));
  }
  return doc;
}

void IniDocument::parse(const QString& text) {
  sections_.clear();
  Section* current = nullptr;
  const auto lines = QStringView(text).split(u'\n');
  for (QStringView raw : lines) {
    if (raw.endsWith(u'\r')) raw.chop(1);
    const QString line = trimBlanks(raw);
    if (line.isEmpty()) continue;
    if (line.startsWith(u'[')) {
      const qsizetype close = line.indexOf(u']');
      const QString name = trimBlanks(QStringView(line).sliced(1, (close < 0 ? line.size() : close) - 1));
      sections_.push_back(Section{name, {}});
      current = &sections_.back();
      continue;
    }
    if (current == nullptr) {
      // Lines before the first section (comments) are kept as they stand.
      sections_.push_back(Section{QString(), {}});
      current = &sections_.back();
    }
    const qsizetype eq = line.indexOf(u'=');
    if (line.startsWith(u';') || eq <= 0) {
      current->entries.push_back(Entry{line, QString(), true});
    } else {
      current->entries.push_back(Entry{trimBlanks(QStringView(line).first(eq)),
                                       trimBlanks(QStringView(line).sliced(eq + 1)), false});
    }
  }
}

IniDocument::Section* IniDocument::find(const QString& section) {
  for (auto& s : sections_) {
    if (!s.name.isNull() && sameName(s.name, section)) return &s;
  }
  return nullptr;
}

const IniDocument::Section* IniDocument::find(const QString& section) const {
  for (const auto& s : sections_) {
    if (!s.name.isNull() && sameName(s.name, section)) return &s;
  }
  return nullptr;
}

qsizetype IniDocument::Section::indexOf(const QString& key) const {
  // Keys are looked up through their case-folded form, so that writing a
  // large file key by key stays linear.
  if (!indexed) {
    index.clear();
    for (qsizetype i = 0; i < static_cast<qsizetype>(entries.size()); ++i) {
      // The first of two equal keys counts.
      if (entries[i].raw) continue;
      const QString folded = entries[i].key.toCaseFolded();
      if (!index.contains(folded)) index.insert(folded, i);
    }
    indexed = true;
  }
  return index.value(key.toCaseFolded(), -1);
}

QString IniDocument::Value(const QString& section, const QString& key, const QString& def) const {
  if (const Section* s = find(section)) {
    const qsizetype i = s->indexOf(key);
    if (i >= 0) return s->entries[i].value;
  }
  return def;
}

bool IniDocument::Contains(const QString& section, const QString& key) const {
  const Section* s = find(section);
  return s != nullptr && s->indexOf(key) >= 0;
}

void IniDocument::SetValue(const QString& section, const QString& key, const QString& value) {
  Section* s = find(section);
  if (s == nullptr) {
    sections_.push_back(Section{section.isNull() ? QStringLiteral("") : section, {}});
    s = &sections_.back();
  }
  const qsizetype i = s->indexOf(key);
  if (i >= 0) {
    s->entries[i].value = value;
    return;
  }
  s->entries.push_back(Entry{key, value, false});
  s->index.insert(key.toCaseFolded(), static_cast<qsizetype>(s->entries.size()) - 1);
}

void IniDocument::RemoveKey(const QString& section, const QString& key) {
  if (Section* s = find(section)) {
    std::erase_if(s->entries, [&](const Entry& e) { return !e.raw && sameName(e.key, key); });
    s->indexed = false;
  }
}

void IniDocument::RemoveSection(const QString& section) {
  std::erase_if(sections_, [&](const Section& s) { return !s.name.isNull() && sameName(s.name, section); });
}

QStringList IniDocument::Sections() const {
  QStringList r;
  for (const auto& s : sections_) {
    if (!s.name.isNull()) r << s.name;
  }
  return r;
}

QStringList IniDocument::Keys(const QString& section) const {
  QStringList r;
  if (const Section* s = find(section)) {
    for (const auto& e : s->entries) {
      if (!e.raw) r << e.key;
    }
  }
  return r;
}

QString IniDocument::toText() const {
  QString text;
  bool first = true;
  for (const auto& s : sections_) {
    if (!s.name.isNull()) {
      if (!first) text += QStringLiteral("\r\n");
      text += u'[' + oneLine(s.name) + QStringLiteral("]\r\n");
    }
    first = false;
    for (const auto& e : s.entries) {
      text += e.raw ? oneLine(e.key) : oneLine(e.key) + u'=' + oneLine(e.value);
      text += QStringLiteral("\r\n");
    }
  }
  return text;
}

QByteArray IniDocument::ToBytes() const { return cp932::Encode(toText()); }

void IniDocument::Save(const QString& path) const {
  WriteFileAtomically(path, ToBytes(), QStringLiteral("INI ファイルへの書き込みに失敗しました。"));
}

}  // namespace vt
