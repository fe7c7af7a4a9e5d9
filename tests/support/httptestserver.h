#pragma once
// A small HTTP/1.1 server and a forward proxy for tests, both on 127.0.0.1
// at a free port, running on the test's own thread (the code under test
// waits in event loops, which serve them).
//
//   testsupport::HttpTestServer server;
//   server.setFile("/data/upload.txt", bytes);            // 200 OK with the bytes
//   server.setReply("/slow", {.body = "x", .delayMs = 500});
//   server.setReply("/hang", HttpReply::WithMode(HttpReply::Mode::NeverAnswer));
//   QUrl u = server.url("/data/upload.txt");
//   server.requestCount("/data/upload.txt");               // what was asked
//
// A path without a reply answers "404 Not Found". GET and HEAD are served
// (HEAD without the body); connections are kept alive between requests
// (and closed once idle for a while after a reply, when asked:
// setIdleCloseMs), and counted (connectionCount; each request records its
// connection). A reply of 200 with a Last-Modified header is answered
// "304 Not Modified" to a request whose If-Modified-Since is not older (see
// HttpReply::conditional).
// The TLS variant serves HTTPS with a self-signed certificate that no client
// trusts, to show that certificates are verified (a test may make the
// transfer component trust it, see Certificate()).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <functional>
#include <ostream>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequestRecord {
  QByteArray method;
  QByteArray target;  // as sent: "/a?b" or, through a proxy, "http://host:port/a?b"
  QByteArray path;    // the target's path without query: "/a"
  HeaderList headers;
  qsizetype index = -1;   // its place in requests()
  qint64 receivedMs = 0;  // when its head was in (MonotonicMs)
  int status = 0;         // the status of the reply sent
  qint64 repliedMs = -1;  // when the whole reply was written (a whole one only)
  int connection = -1;    // the connection it came on: 0 for the first the server took, and so on
  // One header's value (name without regard to case), empty when absent.
  QByteArray header(const QByteArray& name) const;
};

// Milliseconds on one monotonic clock of the test process.
qint64 MonotonicMs();

struct HttpReply {
  enum class Mode {
    Complete,        // status line, headers and the whole body
    NeverAnswer,     // reads the request, sends nothing, keeps the connection open
    Drop,            // closes the connection without sending a byte
    DropMidBody,     // headers (with the full Content-Length) and half the body, then closes
    NeverEnds,       // headers (with the full Content-Length) and half the body, then stays silent
    Chunked,         // the body in chunks of `chunkSize` (default 100), then the last chunk
    Generated,       // `generatedSize` bytes made as they go out (byte i is i % 251)
    Endless,         // a body that never ends, no Content-Length, as fast as the client reads
    EndlessChunked,  // the same in chunks
  };
  int status = 200;
  QByteArray reason = "OK";  // empty: a status line without a reason phrase
  HeaderList headers;        // Content-Length is added (Complete, the drops, Generated)
  QByteArray body;
  Mode mode = Mode::Complete;
  int delayMs = 0;       // wait before the first byte of the reply
  int chunkSize = 0;     // > 0: the body goes out in pieces of this size ...
  int chunkDelayMs = 0;  // ... with this pause between them
  QByteArray chunkExtension = ";x=1";  // after each chunk's size (Chunked)
  qint64 generatedSize = 0;
  // A 200 with a Last-Modified header answers a request whose
  // If-Modified-Since is not older with "304 Not Modified" (false: always
  // in full).
  bool conditional = true;
  // When set, the body is made for each request from it (a page that names
  // what the request asked for); `body` is then not sent.
  std::function<QByteArray(const HttpRequestRecord&)> bodyFor;

  static HttpReply Ok(const QByteArray& body, const QByteArray& contentType = "text/plain");
  // A reply that misbehaves as `mode` says (with `body` where one is sent).
  static HttpReply WithMode(Mode mode, const QByteArray& body = QByteArray(1000, 'z'));
  HttpReply& addHeader(const QByteArray& name, const QByteArray& value) {
    headers.append(qMakePair(name, value));
    return *this;
  }
};
void PrintTo(const HttpReply::Mode& m, std::ostream* os);

class HttpTestServer : public QObject {
  Q_OBJECT

 public:
  enum class Transport { Http, Https };
  explicit HttpTestServer(Transport transport = Transport::Http);
  ~HttpTestServer() override;

  // The TLS variant's certificate (self-signed, for 127.0.0.1), for tests
  // that make a client trust it.
  static QSslCertificate Certificate();

  quint16 port() const;
  QString hostPort() const;  // "127.0.0.1:<port>"
  // "http://127.0.0.1:<port>" followed by the path (https for the TLS variant).
  QUrl url(const QString& path = QStringLiteral("/")) const;
  QString baseUrl() const;

  // The reply to GET and HEAD of `path` (matched without the query; a path
  // with a query, "/a?b=1", matches that very target, before "/a" does).
  void setReply(const QString& path, const HttpReply& reply);
  void setFile(const QString& path, const QByteArray& body) { setReply(path, HttpReply::Ok(body)); }
  // Replies given in turn to the requests of `path`, the last one to every
  // request after it.
  void setReplies(const QString& path, const QList<HttpReply>& replies);
  void removeReply(const QString& path);

  const QList<HttpRequestRecord>& requests() const { return requests_; }
  // Requests of one path (any path when empty).
  int requestCount(const QString& path = QString()) const;
  void clearRequests() { requests_.clear(); }
  // Connections open now.
  int openConnections() const;
  // Connections taken since the server started.
  int connectionCount() const { return connectionCount_; }
  // A connection with no request under way for `ms` milliseconds is closed
  // by the server, as servers time out kept connections; 0 (the default):
  // kept until the client closes it.
  void setIdleCloseMs(int ms) { idleCloseMs_ = ms; }
  // Takes every connection and request that has reached this machine by
  // now, without waiting: once a client's thread has ended, all it sent is
  // here, so a count taken after this holds its last requests too (plain
  // HTTP; the TLS variant's handshakes go on in the event loop).
  void takeWhatHasCome();

 private:
  struct Conn;
  void onNewConnection();
  void onReadyRead(Conn* c);
  void serveNext(Conn* c);
  // The reply under way is out: the next request, or the idle wait.
  void replied(Conn* c);
  void sendReply(Conn* c, const HttpRequestRecord& req, const HttpReply& reply);
  void sendBodyPieces(Conn* c, QByteArray rest, int chunkSize, int delayMs);
  // Keeps the socket's outgoing buffer topped up from `next` (which gives
  // the next piece, empty at the end) until the client closes.
  void stream(Conn* c, std::function<QByteArray()> next);

  QTcpServer* server_ = nullptr;
  Transport transport_;
  QHash<QString, HttpReply> replies_;
  QHash<QString, QList<HttpReply>> sequences_;
  QList<HttpRequestRecord> requests_;
  QList<Conn*> conns_;
  int connectionCount_ = 0;
  int idleCloseMs_ = 0;
};

// A minimal forward proxy for plain HTTP: takes requests such as
// "GET http://host:port/path HTTP/1.1", records each target, forwards the
// request in origin form to the host and passes the replies back; either
// side closing closes the other.
class HttpTestProxy : public QObject {
  Q_OBJECT

 public:
  HttpTestProxy();
  ~HttpTestProxy() override;

  quint16 port() const;
  QString hostPort() const;  // "127.0.0.1:<port>"
  // The request targets seen, in order.
  const QList<QByteArray>& targets() const { return targets_; }

 private:
  void onNewConnection();

  QTcpServer* server_ = nullptr;
  QList<QByteArray> targets_;
};

}  // namespace testsupport
