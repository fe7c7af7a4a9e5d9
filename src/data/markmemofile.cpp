/*
 * Writes the rows of six saved queries into an INI file beside the database, and holds the two
 * functions that pack fields into one value and take them apart again. SaveMarkMemoFile loads the
 * existing file, drops its Mark and Memo sections, fills them row by row through JoinValue and
 * saves once at the end. SplitValue undoes JoinValue for the import. Writer and reader agree
 * through the field counts and text positions in the header, so a change of field order has to be
 * made on both sides.
 */
#include "data/markmemofile.h"

#include "common/globals.h"
#include "common/globals_db.h"
#include "platform/inifile.h"
#include "platform/ui.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

namespace markmemofile {

namespace {

bool NeedsQuotes(const QString& text) {
  return text.contains(u',') || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
}

// The text between the outer quotes when `text` is one quoted field (its
// inner quotes doubled); else the text as it stands.
QString Unquote(const QString& text) {
  // The length test matters for a text that is one quote character: it both starts and ends with a
  // quote, yet encloses nothing.
  if (text.size() < 2 || !text.startsWith(u'"') || !text.endsWith(u'"')) return text;
  const QString inner = text.mid(1, text.size() - 2);
  QString plain;
  plain.reserve(inner.size());
  // A doubled quote gives one, the index stepping over the second: the inner text a ""b"" becomes
  // a "b".
  for (qsizetype i = 0; i < inner.size(); ++i) {
    if (inner[i] == u'"') {
      if (i + 1 >= inner.size() || inner[i + 1] != u'"') return text;  // a lone quote: not ours
      ++i;
    }
    plain += inner[i];
  }
  return plain;
}

}  // namespace

QString JoinValue(const QStringList& fields, int intTextField) {
  QStringList out = fields;
  if (intTextField >= 0 && intTextField < out.size() && NeedsQuotes(out[intTextField])) {
    QString text = out[intTextField];
    // The pair goes first, so that a CR LF becomes one blank and not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    // Inner quotes are doubled before the outer ones are put on, which must stay single.
    text.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    out[intTextField] = u'"' + text + u'"';
  }
  return out.join(u',');
}

QStringList SplitValue(const QString& strValue, int intFields, int intTextField) {
  QStringList parts = strValue.split(u',');
  // With three fields, "4012,3" becomes "4012", "3" and an empty date.
  if (parts.size() < intFields) {
    // Too few fields: by position, the missing ones empty.
    while (parts.size() < intFields) parts << QString();
    parts[intTextField] = Unquote(parts[intTextField]);
    return parts;
  }
  // The fields before and after the text hold no comma: the text is what
  // lies between them.
  QStringList fields = parts.mid(0, intTextField);
  // The count of fields after the text fixes where it ends. For "4012,a,b,2024/05/03" with three
  // fields and the text at 1, `after` is 1, two of the four parts belong to the text, and they are
  // joined again as "a,b".
  const qsizetype after = intFields - intTextField - 1;
  const QStringList text = parts.mid(intTextField, parts.size() - intTextField - after);
  fields << Unquote(text.join(u','));
  fields << parts.mid(parts.size() - after);
  return fields;
}

}  // namespace markmemofile

namespace basModule {

namespace {

struct BackupSource {
  const char16_t* query;
  const char16_t* section;
  const char16_t* kind;
  bool racer;
  const char16_t* textField;
  const char16_t* dateField;
};

// In the order of writing.
constexpr BackupSource kSources[] = {
    {u"Ｑマーク選手リスト", u"Mark", u"Racer", true, u"マーク", u"マーク設定日"},
    {u"Ｑマークモーターリスト", u"Mark", u"Motor", false, u"マーク", u"マーク設定日"},
    {u"Ｑマークボートリスト", u"Mark", u"Boat", false, u"マーク", u"マーク設定日"},
    {u"Ｑメモ選手リスト", u"Memo", u"Racer", true, u"メモ", u"メモ設定日"},
    {u"Ｑメモモーターリスト", u"Memo", u"Motor", false, u"メモ", u"メモ設定日"},
    {u"Ｑメモボートリスト", u"Memo", u"Boat", false, u"メモ", u"メモ設定日"},
};

QString Number(const vt::Variant& v) { return v.isNull() ? QString() : QString::number(v.toInt64()); }

QString Date(const vt::Variant& v) {
  return v.isNull() ? QString() : vt::FormatDate(v.toDateSerial(), QStringLiteral("yyyy/mm/dd"));
}

}  // namespace

// A dot counts as the start of an extension only behind the last slash; with neither in the name
// both positions are -1 and the name is kept whole.
QString GetMarkMemoFileName(const QString& strDatabase) {
  const qsizetype slash = strDatabase.lastIndexOf(u'/');
  const qsizetype dot = strDatabase.lastIndexOf(u'.');
  const QString stem = dot > slash ? strDatabase.left(dot) : strDatabase;
  return stem + QStringLiteral(".mmb");
}

void SaveMarkMemoFile() {
  using namespace basData;
  const QString strFile = GetMarkMemoFileName(lngUseDatabase == 2 ? strDatabaseSub : strDatabase);

  // Sections of its own that the file may hold stay.
  vt::IniDocument ini = vt::IniDocument::LoadForRewrite(strFile);
  ini.SetValue(QStringLiteral("Version"), QStringLiteral("Version"), QStringLiteral("2.00"));
  // Removed whole, since the reader runs on to the first missing number: if five racers shrank to
  // three, old keys 0004 and 0005 would otherwise come back on import.
  ini.RemoveSection(QStringLiteral("Mark"));
  ini.RemoveSection(QStringLiteral("Memo"));
  vt::DoEvents();

  for (const BackupSource& s : kSources) {
    const QString section = QString::fromUtf16(s.section);
    const QString kind = QString::fromUtf16(s.kind);
    const QString textField = QString::fromUtf16(s.textField);
    const QString dateField = QString::fromUtf16(s.dateField);
    vt::QueryDef qdf = RaceDatabase.QueryDefs(QString::fromUtf16(s.query));
    vt::Recordset rs = qdf.OpenRecordset(vt::RecordsetType::ForwardOnly);
    // Starts again for each source, because the reader looks for 0001 in each kind and section.
    int n = 0;
    while (!rs.Eof()) {
      QStringList fields;
      int textIndex;
      if (s.racer) {
        fields << Number(rs.Fields(QStringLiteral("登録番号")).Value());
        textIndex = markmemofile::kRacerTextField;
      } else {
        fields << Number(rs.Fields(QStringLiteral("場コード")).Value())
               << Date(rs.Fields(QStringLiteral("日付")).Value())
               << Number(rs.Fields(QStringLiteral("番号")).Value());
        textIndex = markmemofile::kMotorBoatTextField;
      }
      const vt::Variant text = rs.Fields(textField).Value();
      fields << (section == u"Mark" ? Number(text) : text.toString());
      fields << Date(rs.Fields(dateField).Value());
      ++n;
      ini.SetValue(section, kind + vt::Format(static_cast<qint64>(n), QStringLiteral("0000")),
                   markmemofile::JoinValue(fields, textIndex));
      rs.MoveNext();
    }
    rs.Close();
    qdf.Close();
  }
  // The rows were gathered in `ini` until here, so a query that fails in the loop leaves the
  // former file in place.
  ini.Save(strFile);
}

std::exception_ptr TrySaveMarkMemoFile() {
  try {
    SaveMarkMemoFile();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace basModule
