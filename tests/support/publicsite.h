#pragma once
// The racing association's two sites as a local test server serves them:
// the programs and results of generated days at "/od2/B/YYYYMM/bYYMMDD.lzh"
// and "/od2/K/YYYYMM/kYYMMDD.lzh", the handbooks at
// "/static_extra/pc_static/download/data/kibetsu/fanYYMM.lzh", each a real
// archive with a Last-Modified time (so that conditional requests get 304).
// Both sites are the one server (the download's --site). A day without a
// file is a 404, as the association's site answers.
//
//   testsupport::HttpTestServer server;
//   testsupport::PublicSite site(server);
//   site.PublishCalendar(vtgen::SmallPublicCalendar(), vtgen::SmallPublicDays());
//   ... download from site.Url() ...
//   site.Served(u"b240627.lzh"_s);   // whole replies (200) of that file

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <vector>

#include "pubdata/publicfiles.h"
#include "support/httptestserver.h"
#include "support/publiccalendar.h"

namespace testsupport {

// The Last-Modified of files published without one given.
inline const QByteArray kPublishedAt = "Mon, 01 Jul 2024 12:00:00 GMT";

class PublicSite {
 public:
  explicit PublicSite(HttpTestServer& server) : server_(server) {}

  // The path of an official name on the sites ("b240627.lzh" ->
  // "/od2/B/202406/b240627.lzh").
  static QString PathOf(const QString& name);

  // The handbooks of the calendar's terms and the program and results of
  // each day given.
  void PublishCalendar(const vtgen::PublicCalendar& calendar, const std::vector<vtgen::PublicDay>& days);
  void PublishDay(const vtgen::PublicDay& day, const QByteArray& lastModified = kPublishedAt);
  void PublishProgram(const pubdata::ProgramFile& file, const QByteArray& lastModified = kPublishedAt);
  void PublishResults(const pubdata::ResultFile& file, const QByteArray& lastModified = kPublishedAt);
  void PublishHandbook(int intYear, int intKi, const pubdata::HandbookFile& file,
                       const QByteArray& lastModified = kPublishedAt);
  // Any bytes under an official name.
  void Publish(const QString& name, const QByteArray& bytes, const QByteArray& lastModified = kPublishedAt);
  // A reply of its own for an official name (a fault).
  void Serve(const QString& name, const HttpReply& reply);

  // The bytes published under a name; every name published.
  QByteArray Bytes(const QString& name) const { return files_.value(name); }
  QStringList Names() const { return files_.keys(); }
  // Writes every published file into `folder` (an import from disk of the
  // same files); their paths.
  QStringList WriteAll(const QString& folder) const;

  // The requests of a name, and those answered with the whole file (200,
  // all of it written).
  int Asked(const QString& name) const;
  int Served(const QString& name) const;
  // The names served whole more than once.
  QStringList ServedTwice() const;

  QString Url() const { return server_.baseUrl(); }
  HttpTestServer& Server() { return server_; }

 private:
  HttpTestServer& server_;
  QMap<QString, QByteArray> files_;
};

}  // namespace testsupport
