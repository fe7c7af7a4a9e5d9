/*
 * Turns made-up race days and handbooks into files on disk, and a database into text that can be
 * compared. Each public writer chooses the member name and renders the text, then hands both to
 * Write, which packs them into an archive or stores them bare. The small calendar and its days are
 * built once, at first use, and shared by all callers as constants. A failed write shows only as
 * an empty path.
 */
#include "support/publicimportfixture.h"

#include <QDir>
#include <QFile>

#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "pubdata/pubstore.h"
#include "support/dbtesting.h"
#include "support/lzhwriter.h"

using namespace Qt::StringLiterals;

namespace vtgen {

namespace {

QString Write(const QString& folder, const QString& member, const QByteArray& text, PublicForm form) {
  QDir().mkpath(folder);
  QString path;
  QByteArray bytes;
  if (form == PublicForm::Archive) {
    // The archive takes the member's name in lower case without its extension, while the member
    // inside keeps its own: B260806.TXT goes into b260806.lzh.
    path = folder + u'/' + member.left(member.lastIndexOf(u'.')).toLower() + u".lzh"_s;
    bytes = MakeLzh(member.toLatin1(), text);
  } else {
    path = folder + u'/' + member;
    bytes = text;
  }
  QFile f(path);
  // A short write counts as a failure too, so callers must check for an empty path.
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) return {};
  return path;
}

}  // namespace

QString WritePublicProgram(const QString& folder, const pubdata::ProgramFile& file, PublicForm form,
                           const PublicTextStyle& style) {
  return Write(folder, ProgramFileName(file.date), ProgramText(file, style), form);
}

QString WritePublicResults(const QString& folder, const pubdata::ResultFile& file, PublicForm form,
                           const PublicTextStyle& style) {
  return Write(folder, ResultFileName(file.date), ResultText(file, style), form);
}

QString WritePublicHandbook(const QString& folder, int intYear, int intKi, const pubdata::HandbookFile& file,
                            PublicForm form) {
  // Term 1 of Y is counted up to April of Y, term 2 up to October.
  return Write(folder, HandbookFileName(intYear, intKi == 1 ? 4 : 10), HandbookText(file), form);
}

QStringList WritePublicHandbooks(const QString& folder, const PublicCalendar& calendar) {
  QStringList files;
  for (const auto& [year, ki] : calendar.Terms()) {
    files << WritePublicHandbook(folder, year, ki, calendar.Handbook(year, ki));
  }
  return files;
}

const PublicCalendar& SmallPublicCalendar() {
  static const PublicCalendar calendar = [] {
    PublicCalendarOptions o;
    o.firstDay = vt::ToSerial(2024, 6, 27);
    o.days = 8;
    o.racers = 140;
    // PublicCalendar cannot be copied; returning a fresh temporary builds it directly in the
    // static.
    return PublicCalendar(5, o);
  }();
  return calendar;
}

const std::vector<PublicDay>& SmallPublicDays() {
  static const std::vector<PublicDay> days = [] {
    std::vector<PublicDay> out;
    // The walk makes its days one at a time, so those kept are copied.
    SmallPublicCalendar().ForEachDay([&](const PublicDay& d) {
      if (!d.program.venues.empty()) out.push_back(d);
    });
    return out;
  }();
  return days;
}

void SilentPublicProgress::ShowProgress(const QString& strText, int, int) {
  // Counted before CancelRequested compares it: cancelAt 3 stops from the third step on.
  ++steps;
  texts << strText;
}

QString RaceDatabaseContents(vt::Database& db) {
  QString out;
  QStringList tables;
  for (const vt::TableDef& t : raceschema::Tables()) tables << t.name;
  if (db.HasTable(pubdata::kBookTable)) tables << pubdata::kBookTable;
  for (const QString& t : tables) {
    QString rows = testing_db::TableContents(db, t);
    // The race count of the last compaction is the file's housekeeping, which
    // the import commands note for a database they wrote from empty.
    if (t == u"Ｔシステム設定"_s) {
      QStringList lines = rows.split(u'\n');
      // The heading is set aside so that only data rows are filtered.
      const QString heading = lines.takeFirst();
      lines.removeIf([](const QString& line) { return line.startsWith(u"最適化レース数|"_s); });
      rows = heading + u'\n' + lines.join(u'\n');
    }
    out += u"== "_s + t + u'\n' + rows + u'\n';
  }
  return out;
}

}  // namespace vtgen
