#pragma once
// InetTransfer: the program's HTTP transfer component, one instance per
// window that transfers. One asynchronous request at a time (GET or HEAD,
// extra request headers, no request body) over HTTP/1.1, on a connection of
// its own; the owner is told through StateChanged on the GUI thread, then
// reads the status line, named headers and the body in pieces. HTTPS
// certificates are always verified.
//
// KeepAlive: by default each request opens its connection and closes it at
// the end ("Connection: close"). With setKeepAlive(true) the connection of a
// whole reply is kept open, as browsers keep theirs, and the next request to
// the same server (scheme, host, port, proxy) goes over it: an owner that
// keeps one component for a run of requests makes one connection to the
// site, not one per page. A connection is not kept when the server asks to
// close it, when its reply ran to the connection's end, or when the request
// failed or was cancelled; one the server closes while it waits is dropped.
// A request sent over a kept connection that the server closes before a
// byte of its reply (the server timed the connection out as the request
// went) is sent once more over a new connection, without a failure.
//
// What a server may send is bounded (platform/inputlimits.h), so that a
// broken or hostile server cannot take the machine's memory:
//  - the body: MaxBodySize bytes (by default the bound of a text page); a
//    Content-Length above it fails the request at once, a body that grows
//    beyond it (or beyond its announced Content-Length) as it arrives;
//  - the response head: line length, number of lines and total size;
//  - a line of a chunked body's framing (a chunk's size, a chunk's end): its
//    length, on its own (it is part of the body, not of the head);
//  - redirects: at most vt::limits::kRedirects, only to http and https, and
//    never from https to http; with setSameServerRedirects only to the
//    request's own host (see RedirectAllowed). The status line, headers and
//    body reported are those of the final reply.
// A failed request frees what it held and ends in the error state.
//
// The body is kept in memory for GetChunk, or written as it arrives to the
// owner's device (setBodyDevice): an archive then never sits in memory.
//
// RequestTimeout: a request that makes no progress (no connection, no header,
// no body byte) for that many seconds ends in the error state; 0 waits for
// ever. RequestDeadline: a request (its redirects included) that has not
// ended that many milliseconds after Execute ends in the error state, however
// steadily its bytes trickle in; 0 sets no such bound. Proxy: a named HTTP proxy "host[:port]" (also
// "http://host:port"); empty uses the system's proxy configuration.
//
// RunRequest below is the one request cycle the owners share: it waits with
// the window alive, honours the owner's cancel flag and raises on failure.

#include <QByteArray>
#include <QList>
#include <QNetworkProxy>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include "platform/inputlimits.h"

class QAbstractSocket;
class QIODevice;
class QTimer;

namespace vt {

class InetTransfer : public QObject {
  Q_OBJECT

 public:
  // States reported by StateChanged.
  static constexpr int icResponseReceived = 8;    // status line and headers are in
  static constexpr int icError = 11;              // the request failed: see ResponseInfo
  static constexpr int icResponseCompleted = 12;  // the whole reply is in

  // Size of one body piece that the owners read.
  static constexpr qint64 kChunkSize = 160000;

  explicit InetTransfer(QObject* parent = nullptr);
  ~InetTransfer() override;

  void setRequestTimeout(int seconds) { timeoutSeconds_ = seconds; }
  int RequestTimeout() const { return timeoutSeconds_; }
  // Taken by the next Execute.
  void setRequestDeadline(qint64 milliseconds) { deadlineMs_ = milliseconds; }
  qint64 RequestDeadline() const { return deadlineMs_; }
  // The named proxy; an empty name returns to the system's configuration.
  // Raises ErrNetwork when the name is not "host[:port]".
  void setProxy(const QString& strProxy);
  QString Proxy() const { return proxy_; }
  // The most body bytes a reply may bring (taken by the next Execute).
  void setMaxBodySize(qint64 bytes) { maxBody_ = bytes; }
  qint64 MaxBodySize() const { return maxBody_; }
  // Where the body goes as it arrives (taken by the next Execute); null
  // keeps it for GetChunk. A failed write fails the request. The owner
  // keeps the device and decides what becomes of what was written.
  void setBodyDevice(QIODevice* device) { bodyDevice_ = device; }
  // Whether a redirect is followed only to the host of the request: the
  // same scheme, host and port, or the same host over https (a site that
  // moves to its secure address); another host fails the request. Off by
  // default.
  void setSameServerRedirects(bool on) { sameServer_ = on; }
  bool SameServerRedirects() const { return sameServer_; }
  // Whether a connection is kept open for the next request (see above). Off
  // by default; turning it off closes a connection kept.
  void setKeepAlive(bool on);
  bool KeepAlive() const { return keepAlive_; }

  // Whether a redirect from `from` to `to` is followed (the count of
  // redirects apart): http or https only, never from https to http, and with
  // `sameServer` only to the same scheme, host and port or to https on the
  // same host.
  enum class Redirect { Follow, Refused, OtherServer };
  static Redirect RedirectAllowed(const QUrl& from, const QUrl& to, bool sameServer);

  // Starts one request: `operation` "GET" or "HEAD"; `headers` empty or
  // "Name: value" lines joined by CR LF. Raises ErrNetwork while a request
  // still runs, for another operation, or for a malformed header line.
  void Execute(const QUrl& url, const QString& operation = QStringLiteral("GET"),
               const QString& headers = QString());
  bool StillExecuting() const { return running_; }
  // Aborts a running request without reporting a state, and forgets the
  // last reply (headers, body, error text).
  void Cancel();

  // All response headers, status line first, each line ended by CR LF,
  // then an empty line; empty before a reply came.
  QString GetHeader() const;
  // One header's value (name without regard to case), empty when absent.
  QString GetHeader(const QString& name) const;
  // The status line as the server sent it ("HTTP/1.1 200 OK"), empty
  // before a reply came.
  QString StatusLine() const { return statusLine_; }
  // The next piece of the body, at most `maxSize` bytes; empty when the
  // body is exhausted (always with a body device).
  QByteArray GetChunk(qint64 maxSize = kChunkSize);
  // Text of the last error.
  QString ResponseInfo() const { return responseInfo_; }

  // Whether a status line reports success: it holds "200 OK" (in any case),
  // or it is a 200 without a reason phrase (HTTP/2 sends none).
  static bool IsStatusOK(const QString& statusLine);

  // Tests: certificates trusted besides the system's (a local test server's
  // own); an empty list trusts the system's only.
  static void SetExtraCaCertificatesForTest(const QList<QSslCertificate>& certificates);

 signals:
  void StateChanged(int state);

 private:
  enum class Phase { Idle, Connecting, StatusLine, Headers, Body, ChunkSize, ChunkData, ChunkEnd, Trailers };
  enum class Framing { None, Length, Chunked, UntilClose };

  void connectTo(const QUrl& url);
  void sendRequest();
  void onReadyRead();
  void onSocketError();
  void onDisconnected();
  bool process();
  bool takeLine(QByteArray* line, bool framing = false);
  bool onStatusLine(const QByteArray& line);
  bool onHeaderLine(const QByteArray& line);
  bool onHead();
  bool followRedirect(const QString& location);
  bool takeBody(QByteArray bytes);
  void complete();
  void restartTimer();
  void onTimeout();
  void onDeadline();
  // Ends the request and frees what it held (the reply reported stays).
  void stop();
  void fail(const QString& text, const QString& detail = QString());
  void failLater(const QString& text, const QString& detail);
  void closeSocket();
  // Whether the connection of the reply just completed may carry the next
  // request; keeps it aside (idle_) for it.
  bool reusable() const;
  void keepSocket();
  void dropIdle();
  // A request on a kept connection that the server closed before any byte
  // of the reply: sent again over a new connection (once per request).
  bool retryOnNewConnection();

  QTimer* timer_ = nullptr;
  QTimer* deadline_ = nullptr;
  int timeoutSeconds_ = 0;
  qint64 deadlineMs_ = 0;
  QString proxy_;
  QNetworkProxy namedProxy_{QNetworkProxy::NoProxy};
  qint64 maxBody_ = limits::kTextReply;
  QIODevice* bodyDevice_ = nullptr;
  bool sameServer_ = false;
  bool keepAlive_ = false;

  // The connection kept open between requests, and the server it is to
  // ("https://host:port via proxy").
  QAbstractSocket* idle_ = nullptr;
  QString idleKey_;

  // The request.
  bool running_ = false;
  quint64 generation_ = 0;  // counts requests and cancels: a stale event is dropped
  QUrl url_;
  QByteArray method_;
  QList<QPair<QByteArray, QByteArray>> requestHeaders_;
  int redirects_ = 0;
  QAbstractSocket* socket_ = nullptr;
  QString socketKey_;            // the server socket_ is connected to (see idleKey_)
  bool reused_ = false;          // socket_ was kept from an earlier request
  bool resent_ = false;          // the request was sent again over a new connection
  bool absoluteTarget_ = false;  // through an HTTP proxy: "GET http://host/path"

  // The reply being read.
  Phase phase_ = Phase::Idle;
  QByteArray in_;  // bytes read and not yet taken
  qint64 headBytes_ = 0;
  int headLines_ = 0;
  int statusCode_ = 0;
  QByteArray pendingStatus_;
  QList<QPair<QByteArray, QByteArray>> pendingHeaders_;
  Framing framing_ = Framing::None;
  qint64 remaining_ = 0;         // of the body (Length) or of the chunk (Chunked)
  qint64 announced_ = -1;        // the Content-Length, -1 when none
  qint64 bodyBytes_ = 0;         // body bytes received
  QIODevice* device_ = nullptr;  // of this request
  qint64 limit_ = 0;             // of this request

  // The reply reported.
  QString statusLine_;
  QList<QPair<QByteArray, QByteArray>> headers_;
  QByteArray body_;
  qsizetype bodyPos_ = 0;
  QString responseInfo_;
};

// What one request cycle brought back.
struct InetResponse {
  QString statusLine;  // empty when the server sent no status line
  QString headers;     // GetHeader(): status line first
  QByteArray body;     // empty when the body went to a file
  bool ok() const { return InetTransfer::IsStatusOK(statusLine); }
  // One header's value (name without regard to case), empty when absent.
  QString header(const QString& name) const;
};

// One request cycle on `inet`:
//  1. pending window events run; `cancelFlag` set: raise ErrCancel;
//  2. Execute, with at most `maxBody` body bytes;
//  3. while the request runs, window events are served (the caller's stop
//     button sets `cancelFlag`); the wait ends at once when the flag is set;
//  4. flag set: raise ErrCancel; error state: raise ErrNetwork with the
//     component's ResponseInfo;
//  5. the status line, headers and the whole body (read piece by piece,
//     window events served after each piece) are taken;
//  6. Cancel, so the component is free for the next request.
// Only the component's RequestTimeout ends a request that hangs.
InetResponse RunRequest(InetTransfer& inet, const QUrl& url, const bool& cancelFlag,
                        const QString& operation = QStringLiteral("GET"), const QString& headers = QString(),
                        qint64 maxBody = limits::kTextReply);

// The same cycle for a GET whose body is written to the file `strFile` as
// it arrives (a data archive: vt::limits::kArchiveReply; a photograph:
// vt::limits::kPhotoReply). The file is replaced only by the whole body of
// a reply that reports success; any other reply, a failure or a cancel
// leaves it as it was. The response's body stays empty. A file that cannot
// be written raises ErrPathFileAccess naming it.
InetResponse RunRequestToFile(InetTransfer& inet, const QUrl& url, const QString& strFile,
                              const bool& cancelFlag, qint64 maxBody, const QString& headers = QString());

}  // namespace vt
