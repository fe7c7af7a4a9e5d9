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

IniDocument IniDocument::FromBytes(const QByteArray& bytes) {
  IniDocument doc;
  doc.parse(bytes);
  return doc;
}

IniDocument IniDocument::Load(const QString& path, bool* readable) {
  QByteArray bytes;
  *readable = ReadWholeFile(path, &bytes);
  return FromBytes(bytes);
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

void IniDocument::parse(const QByteArray& bytes) {
  sections_.clear();
  sectionsIndexed_ = false;
  Section* current = nullptr;
  // CR and LF never occur inside a double-byte character of code page 932,
  // so the file splits into lines before it is decoded.
  const qsizetype n = bytes.size();
  for (qsizetype start = 0; start < n;) {
    qsizetype end = start;
    while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    qsizetype next = end;
    if (next < n) next += (bytes[next] == '\r' && next + 1 < n && bytes[next + 1] == '\n') ? 2 : 1;
    const QByteArray content = bytes.sliced(start, end - start);
    const QByteArray ending = bytes.sliced(end, next - end);
    start = next;

    const QString line = trimBlanks(cp932::Decode(content));
    if (line.startsWith(u'[')) {
      const qsizetype close = line.indexOf(u']');
      const QString name = trimBlanks(QStringView(line).sliced(1, (close < 0 ? line.size() : close) - 1));
      sections_.push_back(Section{name, content + ending, {}});
      current = &sections_.back();
      continue;
    }
    if (current == nullptr) {
      // Lines before the first section (comments) are kept as they stand.
      sections_.push_back(Section{QString(), QByteArray(), {}});
      current = &sections_.back();
    }
    Entry e;
    e.bytes = content;
    e.ending = ending;
    const qsizetype eq = line.indexOf(u'=');
    if (line.isEmpty() || line.startsWith(u';') || eq <= 0) {
      e.raw = true;
      e.blank = line.isEmpty();
    } else {
      e.key = trimBlanks(QStringView(line).first(eq));
      e.value = trimBlanks(QStringView(line).sliced(eq + 1));
    }
    current->entries.push_back(std::move(e));
  }
}

qsizetype IniDocument::sectionOf(const QString& section) const {
  if (!sectionsIndexed_) {
    sectionIndex_.clear();
    for (size_t i = 0; i < sections_.size(); ++i) {
      // The first of two equal sections counts.
      if (sections_[i].name.isNull()) continue;
      const QString folded = sections_[i].name.toCaseFolded();
      if (!sectionIndex_.contains(folded)) sectionIndex_.insert(folded, i);
    }
    sectionsIndexed_ = true;
  }
  const auto it = sectionIndex_.constFind(section.toCaseFolded());
  return it == sectionIndex_.cend() ? -1 : static_cast<qsizetype>(*it);
}

IniDocument::Section* IniDocument::find(const QString& section) {
  const qsizetype i = sectionOf(section);
  return i < 0 ? nullptr : &sections_[static_cast<size_t>(i)];
}

const IniDocument::Section* IniDocument::find(const QString& section) const {
  const qsizetype i = sectionOf(section);
  return i < 0 ? nullptr : &sections_[static_cast<size_t>(i)];
}

qsizetype IniDocument::Section::indexOf(const QString& key) const {
  // A short section is searched as it stands (a file of many short
  // sections would take far more memory in indexes than in lines); a longer
  // one through the case-folded form of its keys, so that writing a large
  // file key by key stays linear.
  constexpr size_t kSearched = 8;
  if (!indexed && entries.size() <= kSearched) {
    for (qsizetype i = 0; i < static_cast<qsizetype>(entries.size()); ++i) {
      if (!entries[i].raw && sameName(entries[i].key, key)) return i;
    }
    return -1;
  }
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
    sections_.push_back(Section{section.isNull() ? QStringLiteral("") : section, QByteArray(), {}});
    s = &sections_.back();
    sectionIndex_.insert(s->name.toCaseFolded(), sections_.size() - 1);  // indexed by find above
  }
  const qsizetype i = s->indexOf(key);
  if (i >= 0) {
    Entry& e = s->entries[i];
    if (e.value == value && !e.bytes.isEmpty()) return;  // the line stays as it was read
    e.value = value;
    e.bytes.clear();
    return;
  }
  // After the section's last line that is not blank, so that the blank
  // lines before the next section stay there; they hold no keys, so the
  // index of every key stays valid.
  qsizetype at = static_cast<qsizetype>(s->entries.size());
  while (at > 0 && s->entries[at - 1].blank) --at;
  Entry e;
  e.key = key;
  e.value = value;
  s->entries.insert(s->entries.begin() + at, std::move(e));
  if (s->indexed) s->index.insert(key.toCaseFolded(), at);  // else built (or not needed) when next asked
}

void IniDocument::RemoveKey(const QString& section, const QString& key) {
  if (Section* s = find(section)) {
    std::erase_if(s->entries, [&](const Entry& e) { return !e.raw && sameName(e.key, key); });
    s->indexed = false;
  }
}

void IniDocument::RemoveSection(const QString& section) {
  std::erase_if(sections_, [&](const Section& s) { return !s.name.isNull() && sameName(s.name, section); });
  sectionsIndexed_ = false;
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

QByteArray IniDocument::ToBytes() const {
  QByteArray out;
  bool lastBlank = true;  // no blank line before the first section
  // A line read without its end (the last of the file) gets one when a
  // line follows it.
  auto line = [&](const QByteArray& bytes, bool blank) {
    if (!out.isEmpty() && !out.endsWith('\n') && !out.endsWith('\r')) out += "\r\n";
    out += bytes;
    lastBlank = blank;
  };
  const QByteArray crlf("\r\n");
  for (const auto& s : sections_) {
    if (!s.name.isNull()) {
      if (!s.header.isEmpty()) {
        line(s.header, false);
      } else {
        if (!lastBlank) line(crlf, true);
        line(cp932::Encode(u'[' + oneLine(s.name) + u']') + crlf, false);
      }
    }
    for (const auto& e : s.entries) {
      if (!e.bytes.isEmpty() || e.raw) {
        line(e.bytes + e.ending, e.blank);
      } else {
        // A changed line keeps its end; a new one ends in CR LF.
        line(cp932::Encode(oneLine(e.key) + u'=' + oneLine(e.value)) + (e.ending.isEmpty() ? crlf : e.ending),
             false);
      }
    }
  }
  return out;
}

void IniDocument::Save(const QString& path) const {
  WriteFileAtomically(path, ToBytes(), QStringLiteral("INI ファイルへの書き込みに失敗しました。"));
}

}  // namespace vt
