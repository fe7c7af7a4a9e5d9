/*
 * Publishes generated days and handbooks on a local test server as LZH archives and reports what a
 * client fetched from it. The typed publish methods render a text, pack it under its official
 * member name and end in Publish, which keeps the bytes in files_ and sets the reply at the path
 * from PathOf. Asked and the Served methods read the server's request log, while WriteAll works
 * from files_ alone.
 */
#include "support/publicsite.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include "platform/vbformat.h"
#include "support/lzhwriter.h"
#include "support/publictexts.h"

using namespace Qt::StringLiterals;

namespace testsupport {

namespace {

// The archive's name of a text's name: "B240627.TXT" -> "b240627.lzh".
QString ArchiveName(const QString& member) {
  return member.left(member.lastIndexOf(u'.')).toLower() + u".lzh"_s;
}

}  // namespace

QString PublicSite::PathOf(const QString& name) {
  // Tested first, because the rule below would turn "fan2404.lzh" into
  // "/od2/F/20an24/fan2404.lzh".
  if (name.startsWith(u"fan"_s)) return u"/static_extra/pc_static/download/data/kibetsu/"_s + name;
  // bYYMMDD.lzh: the month folder is 20YYMM.
  return u"/od2/"_s + name.left(1).toUpper() + u"/20"_s + name.mid(1, 4) + u'/' + name;
}

void PublicSite::PublishCalendar(const vtgen::PublicCalendar& calendar,
                                 const std::vector<vtgen::PublicDay>& days) {
  for (const auto& [year, ki] : calendar.Terms()) PublishHandbook(year, ki, calendar.Handbook(year, ki));
  for (const vtgen::PublicDay& d : days) PublishDay(d);
}

void PublicSite::PublishDay(const vtgen::PublicDay& day, const QByteArray& lastModified) {
  PublishProgram(day.program, lastModified);
  PublishResults(day.results, lastModified);
}

void PublicSite::PublishProgram(const pubdata::ProgramFile& file, const QByteArray& lastModified) {
  const QString member = vtgen::ProgramFileName(file.date);
  Publish(ArchiveName(member), vtgen::MakeLzh(member.toLatin1(), vtgen::ProgramText(file)), lastModified);
}

void PublicSite::PublishResults(const pubdata::ResultFile& file, const QByteArray& lastModified) {
  const QString member = vtgen::ResultFileName(file.date);
  Publish(ArchiveName(member), vtgen::MakeLzh(member.toLatin1(), vtgen::ResultText(file)), lastModified);
}

void PublicSite::PublishHandbook(int intYear, int intKi, const pubdata::HandbookFile& file,
                                 const QByteArray& lastModified) {
  // Term 1 of Y is counted up to April of Y, term 2 up to October.
  const QString member = vtgen::HandbookFileName(intYear, intKi == 1 ? 4 : 10);
  // Year 2024 with term 1 gives the member "fan2404.txt" inside the archive "fan2404.lzh".
  Publish(ArchiveName(member), vtgen::MakeLzh(member.toLatin1(), vtgen::HandbookText(file)), lastModified);
}

void PublicSite::Publish(const QString& name, const QByteArray& bytes, const QByteArray& lastModified) {
  // Publishing a name again replaces its bytes here. Serve leaves this map alone, so WriteAll
  // still writes the archive of a name whose reply was swapped for a fault.
  files_.insert(name, bytes);
  HttpReply reply = HttpReply::Ok(bytes, "application/octet-stream");
  reply.addHeader("Last-Modified", lastModified);
  server_.setReply(PathOf(name), reply);
}

void PublicSite::Serve(const QString& name, const HttpReply& reply) { server_.setReply(PathOf(name), reply); }

QStringList PublicSite::WriteAll(const QString& folder) const {
  QDir().mkpath(folder);
  QStringList paths;
  for (auto it = files_.cbegin(); it != files_.cend(); ++it) {
    const QString path = folder + u'/' + it.key();
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(it.value());
    paths << path;
  }
  return paths;
}

int PublicSite::Asked(const QString& name) const { return server_.requestCount(PathOf(name)); }

int PublicSite::Served(const QString& name) const {
  const QByteArray path = PathOf(name).toUtf8();
  int n = 0;
  for (const HttpRequestRecord& r : server_.requests()) {
    // A 304 fails the status test, so a conditional request that found nothing new is not counted
    // as a download.
    if (r.path == path && r.status == 200 && r.repliedMs >= 0) ++n;
  }
  return n;
}

QStringList PublicSite::ServedTwice() const {
  QHash<QByteArray, int> counts;
  QStringList twice;
  for (const HttpRequestRecord& r : server_.requests()) {
    // Testing for exactly 2 after the increment lists a path once, however often it is served
    // again. The entries are server paths such as "/od2/B/202406/b240627.lzh".
    if (r.status == 200 && r.repliedMs >= 0 && ++counts[r.path] == 2) twice << QString::fromUtf8(r.path);
  }
  return twice;
}

}  // namespace testsupport
