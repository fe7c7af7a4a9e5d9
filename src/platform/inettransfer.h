#pragma once
// InetTransfer: the program's HTTP transfer component, one instance per
// window that transfers. One asynchronous request at a time (GET or HEAD,
// extra request headers, no request body); the owner is told through
// StateChanged on the GUI thread, then reads the status line, named headers
// and the body in pieces. HTTPS certificates are always verified.
//
// RequestTimeout: a request that makes no progress (no connection, no header,
// no body byte) for that many seconds ends in the error state; 0 waits for
// ever. Proxy: a named HTTP proxy "host[:port]" (also "http://host:port");
// empty uses the system's proxy configuration.
//
// RunRequest below is the one request cycle the owners share: it waits with
// the window alive, honours the owner's cancel flag and raises on failure.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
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
  // The named proxy; an empty name returns to the system's configuration.
  // Raises ErrNetwork when the name is not "host[:port]".
  void setProxy(const QString& strProxy);
  QString Proxy() const { return proxy_; }

  // Starts one request: `operation` "GET" or "HEAD"; `headers` empty or
  // "Name: value" lines joined by CR LF. Raises ErrNetwork while a request
  // still runs, for another operation, or for a malformed header line.
  void Execute(const QUrl& url, const QString& operation = QStringLiteral("GET"),
               const QString& headers = QString());
  bool StillExecuting() const { return reply_ != nullptr; }
  // Aborts a running request without reporting a state, and forgets the
  // last reply (headers, body, error text).
  void Cancel();

  // All response headers, status line first, each line ended by CR LF,
  // then an empty line; empty before a reply came.
  QString GetHeader() const;
  // One header's value (name without regard to case), empty when absent.
  QString GetHeader(const QString& name) const;
  // The status line ("HTTP/1.1 200 OK"; an HTTP/2 reply has no reason
  // phrase: "HTTP/2 200"), empty before a reply came.
  QString StatusLine() const { return statusLine_; }
  // The next piece of the body, at most `maxSize` bytes; empty when the
  // body is exhausted.
  QByteArray GetChunk(qint64 maxSize = kChunkSize);
  // Text of the last error.
  QString ResponseInfo() const { return responseInfo_; }

  // Whether a status line reports success: it holds "200 OK", or it is a
  // 200 without a reason phrase (HTTP/2 sends none).
  static bool IsStatusOK(const QString& statusLine);

 signals:
  void StateChanged(int state);

 private:
  void onMetaData();
  void onReadyRead();
  void onFinished();
  void onTimeout();
  void restartTimer();
  void takeHeaders();
  void fail(const QString& text);
  void detachReply();

  std::unique_ptr<QNetworkAccessManager> nam_;
  QNetworkReply* reply_ = nullptr;
  QTimer* timer_ = nullptr;
  int timeoutSeconds_ = 0;
  QString proxy_;
  QString statusLine_;
  QList<QPair<QByteArray, QByteArray>> headers_;
  bool haveHeaders_ = false;
  QByteArray body_;
  qsizetype bodyPos_ = 0;
  qint64 received_ = 0;   // body bytes received so far
  qint64 expected_ = -1;  // announced body length, -1 unknown
  QString responseInfo_;
};

// What one request cycle brought back.
struct InetResponse {
  QString statusLine;  // empty when the server sent no status line
  QString headers;     // GetHeader(): status line first
  QByteArray body;
  bool ok() const { return InetTransfer::IsStatusOK(statusLine); }
  // One header's value (name without regard to case), empty when absent.
  QString header(const QString& name) const;
};

// One request cycle on `inet`:
//  1. pending window events run; `cancelFlag` set: raise ErrCancel;
//  2. Execute;
//  3. while the request runs, window events are served (the caller's stop
//     button sets `cancelFlag`); the wait ends at once when the flag is set;
//  4. flag set: raise ErrCancel; error state: raise ErrNetwork with the
//     component's ResponseInfo;
//  5. the status line, headers and the whole body (read piece by piece,
//     window events served after each piece) are taken;
//  6. Cancel, so the component is free for the next request.
// Only the component's RequestTimeout ends a request that hangs.
InetResponse RunRequest(InetTransfer& inet, const QUrl& url, const bool& cancelFlag,
                        const QString& operation = QStringLiteral("GET"), const QString& headers = QString());

}  // namespace vt
