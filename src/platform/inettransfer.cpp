/*
 * Runs GET and HEAD requests over Qt sockets as an event-driven state machine. Execute checks the
 * request and connectTo opens or reuses a connection; arriving bytes gather in in_, and process
 * moves phase_ from status line through headers to body, which goes to memory or a device. A
 * request ends in complete or fail, which report through StateChanged, or silently in Cancel.
 * Stopping a request raises generation_, so code that has just emitted a signal can tell that its
 * request is gone. RunRequest and RunRequestToFile add a wait that serves events and watches a
 * cancel flag.
 */
#include "platform/inettransfer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkProxyFactory>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

#include "platform/vberror.h"

namespace vt {

namespace {

// One list shared by all transfers in the process; connectTo adds it to the configuration of each
// new TLS socket, so a change does not reach a connection that is already open.
QList<QSslCertificate>& ExtraCaCertificates() {
  static QList<QSslCertificate> certificates;
  return certificates;
}

QString TimeoutText() { return QStringLiteral("操作はタイムアウトしました。"); }
QString ClosedText() { return QStringLiteral("サーバーとの接続が切断されました。"); }
QString RedirectText() { return QStringLiteral("サーバーからのリダイレクトに従えませんでした。"); }
QString OtherServerText() { return QStringLiteral("別のサーバーへのリダイレクトには従いません。"); }
QString DeadlineText() {
  return QStringLiteral("サーバーからの応答に時間がかかりすぎるため、受信を中止しました。");
}

// The server of a URL: scheme, host and port (the scheme's own when none).
bool SameServer(const QUrl& a, const QUrl& b) {
  const QString sa = a.scheme().toLower(), sb = b.scheme().toLower();
  return sa == sb && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
         a.port(sa == u"https" ? 443 : 80) == b.port(sb == u"https" ? 443 : 80);
}
QString BadReplyText() { return QStringLiteral("サーバーからの応答が正しくないため、受信を中止しました。"); }
QString TooLargeText() { return QStringLiteral("サーバーからの応答が大きすぎるため、受信を中止しました。"); }

// Maps a socket error to the text shown to the user. The technical detail is added separately by
// fail, and errors without a case of their own get the general text.
QString SocketErrorText(QAbstractSocket::SocketError e) {
  switch (e) {
    case QAbstractSocket::ConnectionRefusedError: return QStringLiteral("サーバーに接続できませんでした。");
    case QAbstractSocket::RemoteHostClosedError: return ClosedText();
    case QAbstractSocket::HostNotFoundError:
      return QStringLiteral("サーバー名またはアドレスを解決できませんでした。");
    case QAbstractSocket::SocketTimeoutError: return TimeoutText();
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInvalidUserDataError:
    case QAbstractSocket::SslInternalError:
      return QStringLiteral("サーバーの証明書を確認できないため、安全な接続を確立できませんでした。");
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError: return QStringLiteral("ネットワークに接続できません。");
    case QAbstractSocket::ProxyAuthenticationRequiredError:
    case QAbstractSocket::ProxyConnectionRefusedError:
    case QAbstractSocket::ProxyConnectionClosedError:
    case QAbstractSocket::ProxyConnectionTimeoutError:
    case QAbstractSocket::ProxyNotFoundError:
    case QAbstractSocket::ProxyProtocolError:
      return QStringLiteral("プロキシ サーバーとの通信でエラーが発生しました。");
    default: return QStringLiteral("サーバーとの通信でエラーが発生しました。");
  }
}

bool IsWebScheme(const QString& scheme) { return scheme == u"http" || scheme == u"https"; }

// The values of a header, joined as one field: "a, b".
QByteArray FieldValue(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name) {
  QByteArray value;
  for (const auto& [n, v] : headers) {
    if (n.compare(name, Qt::CaseInsensitive) != 0) continue;
    // The separator depends on what has been gathered so far, so an empty first value leaves no
    // leading comma.
    if (!value.isEmpty()) value += ", ";
    value += v;
  }
  return value;
}

bool HasField(const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

}  // namespace

// timer_ measures silence and is restarted by traffic; deadline_ is started once in Execute and
// runs on across redirects and a resend, so steady but slow traffic cannot extend it.
InetTransfer::InetTransfer(QObject* parent)
    : QObject(parent), timer_(new QTimer(this)), deadline_(new QTimer(this)) {
  // A coarse timer may fire up to 5% early; a time-out never ends a
  // transfer before its configured time.
  for (QTimer* t : {timer_, deadline_}) {
    t->setSingleShot(true);
    t->setTimerType(Qt::PreciseTimer);
  }
  connect(timer_, &QTimer::timeout, this, &InetTransfer::onTimeout);
  connect(deadline_, &QTimer::timeout, this, &InetTransfer::onDeadline);
}

// Cancel closes only the active socket and leaves the kept one open, so that one is dropped
// separately.
InetTransfer::~InetTransfer() {
  Cancel();
  dropIdle();
}

void InetTransfer::setKeepAlive(bool on) {
  keepAlive_ = on;
  if (!on) dropIdle();
}

void InetTransfer::SetExtraCaCertificatesForTest(const QList<QSslCertificate>& certificates) {
  ExtraCaCertificates() = certificates;
}

void InetTransfer::setProxy(const QString& strProxy) {
  const QString name = strProxy.trimmed();
  if (name.isEmpty()) {
    proxy_.clear();
    namedProxy_ = QNetworkProxy(QNetworkProxy::NoProxy);
    return;
  }
  static const QRegularExpression re(QStringLiteral("^(?:https?://)?([^:/\\s]+)(?::(\\d{1,5}))?/?$"),
                                     QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(name);
  const int port = m.hasMatch() && m.hasCaptured(2) ? m.captured(2).toInt() : 80;
  // The pattern admits up to five digits, so "proxy:70000" matches and is refused only by this
  // range check, before the cast to quint16 could wrap it.
  if (!m.hasMatch() || port < 1 || port > 65535) {
    Raise(ErrNetwork, QStringLiteral("プロキシ サーバーの指定が正しくありません。\r\n") + name);
  }
  proxy_ = name;
  namedProxy_ = QNetworkProxy(QNetworkProxy::HttpProxy, m.captured(1), static_cast<quint16>(port));
}

void InetTransfer::Execute(const QUrl& url, const QString& operation, const QString& headers) {
  // Tested before Cancel, so a second call is refused without disturbing the request under way.
  if (running_) Raise(ErrNetwork, QStringLiteral("前の要求をまだ実行中です。"));
  Cancel();

  QList<QPair<QByteArray, QByteArray>> extra;
  for (const QString& line : headers.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    const qsizetype colon = line.indexOf(u':');
    const QString name = line.left(colon).trimmed();
    const QString value = line.mid(colon + 1).trimmed();
    // A line without a colon gives colon = -1, and one that begins with a colon gives 0; both are
    // refused. A lone CR or LF left inside a value would otherwise start a new line in the request
    // that sendRequest builds.
    if (colon <= 0 || name.isEmpty() || name.contains(u' ') || value.contains(u'\r') ||
        value.contains(u'\n')) {
      Raise(ErrNetwork, QStringLiteral("要求ヘッダーが正しくありません。\r\n") + line);
    }
    // The host is the URL's.
    if (name.compare(u"Host", Qt::CaseInsensitive) != 0) extra.append({name.toLatin1(), value.toLatin1()});
  }
  // The operation is matched in any case and sent in upper case. Since only GET and HEAD pass, no
  // request carries a body, and retryOnNewConnection may send one again.
  const QString op = operation.toUpper();
  if (op != u"GET" && op != u"HEAD") {
    Raise(ErrNetwork, QStringLiteral("要求の種類が正しくありません。\r\n") + operation);
  }

  method_ = op.toLatin1();
  requestHeaders_ = extra;
  redirects_ = 0;
  // The device and the limit are copied here and the copies used until the request ends, so both
  // must be set before Execute.
  device_ = bodyDevice_;
  limit_ = maxBody_;
  running_ = true;
  resent_ = false;
  // At most about 24 days, QTimer's limit.
  if (deadlineMs_ > 0) deadline_->start(static_cast<int>(std::min<qint64>(deadlineMs_, 2000000000)));
  connectTo(url);
}

// Starts one connection for Execute, followRedirect or retryOnNewConnection. It resets the
// parser's state but not redirects_, resent_ or the deadline, which belong to the whole request.
void InetTransfer::connectTo(const QUrl& url) {
  closeSocket();
  url_ = url;
  phase_ = Phase::Connecting;
  in_.clear();
  headBytes_ = 0;
  headLines_ = 0;
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || !IsWebScheme(scheme) || url.host().isEmpty()) {
    failLater(QStringLiteral("URL が正しくありません。"), url.toString());
    return;
  }
  const bool tls = scheme == u"https";
  const quint16 port = static_cast<quint16>(url.port(tls ? 443 : 80));

  QNetworkProxy proxy = namedProxy_;
  // No proxy was named, so the system is asked for this very URL; a redirect may therefore take
  // another route than the first request. The first proxy offered is used, without falling back to
  // the others.
  if (proxy_.isEmpty()) {
    const QList<QNetworkProxy> system = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(url));
    proxy = system.isEmpty() ? QNetworkProxy(QNetworkProxy::NoProxy) : system.first();
  }
  const bool httpProxy =
      proxy.type() == QNetworkProxy::HttpProxy || proxy.type() == QNetworkProxy::HttpCachingProxy;

  // The connection kept from the last request, when it is to this server
  // and still open with nothing unasked for in it.
  socketKey_ = scheme + QStringLiteral("://") + url.host().toLower() + u':' + QString::number(port) +
               QStringLiteral(" via ") + QString::number(proxy.type()) + u' ' + proxy.hostName() + u':' +
               QString::number(proxy.port());
  // The key holds scheme, host, port and proxy, so a connection made through another proxy does
  // not match. Unread bytes would be taken for the start of the next reply, hence the test for
  // none.
  if (idle_ != nullptr && idleKey_ == socketKey_ && idle_->state() == QAbstractSocket::ConnectedState &&
      idle_->bytesAvailable() == 0) {
    socket_ = std::exchange(idle_, nullptr);
    // Removes the dropIdle connections that keepSocket made; from here on arriving bytes are the
    // reply.
    socket_->disconnect(this);
    connect(socket_, &QAbstractSocket::readyRead, this, &InetTransfer::onReadyRead);
    connect(socket_, &QAbstractSocket::bytesWritten, this, &InetTransfer::restartTimer);
    connect(socket_, &QAbstractSocket::errorOccurred, this, &InetTransfer::onSocketError);
    connect(socket_, &QAbstractSocket::disconnected, this, &InetTransfer::onDisconnected);
    reused_ = true;
    // A reused socket skips the connection setup below, so the form of the request target has to
    // be worked out here as well.
    absoluteTarget_ = httpProxy && !tls;
    restartTimer();
    sendRequest();
    return;
  }
  dropIdle();
  reused_ = false;

  QSslSocket* ssl = tls ? new QSslSocket(this) : nullptr;
  socket_ = ssl ? static_cast<QAbstractSocket*>(ssl) : new QTcpSocket(this);
  // What the socket holds unread stays small: the reply is taken as it
  // comes and bounded here.
  socket_->setReadBufferSize(256 * 1024);
  connect(socket_, &QAbstractSocket::readyRead, this, &InetTransfer::onReadyRead);
  connect(socket_, &QAbstractSocket::bytesWritten, this, &InetTransfer::restartTimer);
  connect(socket_, &QAbstractSocket::errorOccurred, this, &InetTransfer::onSocketError);
  connect(socket_, &QAbstractSocket::disconnected, this, &InetTransfer::onDisconnected);

  absoluteTarget_ = false;
  if (ssl) {
    // Through an HTTP proxy the socket tunnels (CONNECT); the certificate
    // is verified against the URL's host in every case.
    ssl->setProxy(proxy.type() == QNetworkProxy::DefaultProxy ? QNetworkProxy(QNetworkProxy::NoProxy)
                                                              : proxy);
    if (!ExtraCaCertificates().isEmpty()) {
      QSslConfiguration config = ssl->sslConfiguration();
      config.addCaCertificates(ExtraCaCertificates());
      ssl->setSslConfiguration(config);
    }
    ssl->setPeerVerifyMode(QSslSocket::VerifyPeer);
    ssl->setPeerVerifyName(url.host());
    // The request waits for encrypted, not connected, so nothing of it is sent before the TLS
    // handshake has succeeded.
    connect(ssl, &QSslSocket::encrypted, this, &InetTransfer::sendRequest);
    ssl->connectToHostEncrypted(url.host(), port);
  } else if (httpProxy) {
    // Plain HTTP through an HTTP proxy: the request goes to the proxy with
    // the whole URL as its target.
    absoluteTarget_ = true;
    // The socket connects to the proxy as if it were the server; a proxy set on the socket as well
    // would be applied on top of that.
    socket_->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    connect(socket_, &QAbstractSocket::connected, this, &InetTransfer::sendRequest);
    socket_->connectToHost(proxy.hostName(), proxy.port());
  } else {
    // DefaultProxy would tell the socket to use the application-wide proxy setting; it is replaced
    // so that the choice made above holds.
    socket_->setProxy(proxy.type() == QNetworkProxy::DefaultProxy ? QNetworkProxy(QNetworkProxy::NoProxy)
                                                                  : proxy);
    connect(socket_, &QAbstractSocket::connected, this, &InetTransfer::sendRequest);
    socket_->connectToHost(url.host(), port);
  }
  restartTimer();
}

void InetTransfer::sendRequest() {
  restartTimer();
  const QUrl::ComponentFormattingOptions encoded = QUrl::FullyEncoded;
  QByteArray target = absoluteTarget_ ? url_.toEncoded(QUrl::RemoveFragment) : url_.path(encoded).toLatin1();
  if (!absoluteTarget_) {
    if (target.isEmpty()) target = "/";
    if (url_.hasQuery()) target += '?' + url_.query(encoded).toLatin1();
  }
  const bool tls = url_.scheme().toLower() == u"https";
  QByteArray host = url_.host(encoded).toLatin1();
  // QUrl gives the address without its brackets, but the Host field needs them to tell the address
  // from the port: "[::1]:8080".
  if (host.contains(':')) host = '[' + host + ']';  // an IPv6 address
  if (url_.port() != -1 && url_.port() != (tls ? 443 : 80)) host += ':' + QByteArray::number(url_.port());

  QByteArray request = method_ + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
  for (const auto& [name, value] : requestHeaders_) request += name + ": " + value + "\r\n";
  // The caller's own User-Agent or Connection header replaces the default one, so neither is sent
  // twice.
  if (!HasField(requestHeaders_, "User-Agent")) request += "User-Agent: Mozilla/5.0\r\n";
  if (!HasField(requestHeaders_, "Connection"))
    request += keepAlive_ ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
  request += "\r\n";
  // From here until the first reply byte is taken, a lost connection may still be answered with a
  // resend; see retryOnNewConnection.
  phase_ = Phase::StatusLine;
  socket_->write(request);
}

void InetTransfer::onReadyRead() {
  restartTimer();
  if (socket_ == nullptr) return;
  // process may emit StateChanged, and a slot may cancel this request or start another. The saved
  // number ends the loop then, so it does not go on reading for a request it was not called for.
  const quint64 generation = generation_;
  // In pieces: what is kept between calls is bounded by the head's bounds
  // and by the body piece being written.
  while (running_ && generation == generation_ && socket_ != nullptr && socket_->bytesAvailable() > 0) {
    in_ += socket_->read(64 * 1024);
    if (!process()) return;
  }
}

// Takes what `in_` holds as far as it goes; false when the request ended
// (failed, completed or redirected) or more bytes are needed.
bool InetTransfer::process() {
  const quint64 generation = generation_;
  // The path is StatusLine, Headers, then Body, or for a chunked reply ChunkSize, ChunkData and
  // ChunkEnd in turn until a zero size leads to Trailers. Each pass takes one line or one piece of
  // the body.
  while (running_ && generation == generation_) {
    switch (phase_) {
      case Phase::Idle:
      case Phase::Connecting: return false;
      case Phase::StatusLine:
      case Phase::Headers:
      case Phase::Trailers: {
        QByteArray line;
        // takeLine gives false both for an unfinished line and after a failure. If the request is
        // still running the line is merely unfinished, and true lets onReadyRead read on.
        if (!takeLine(&line)) return running_ && generation == generation_;
        const bool go = phase_ == Phase::StatusLine ? onStatusLine(line) : onHeaderLine(line);
        if (!go) return false;
        break;
      }
      case Phase::ChunkSize: {
        // Traced on "5\r\nhello\r\n0\r\n\r\n": size 5 sets remaining_, ChunkData takes "hello",
        // ChunkEnd the empty rest of that line, size 0 leads to Trailers, and the last empty line
        // completes the request.
        QByteArray line;
        if (!takeLine(&line, true)) return running_ && generation == generation_;
        // An extension after the semicolon is ignored: "1a;x=y" is a chunk of 26 bytes.
        const qsizetype semi = line.indexOf(';');
        const QByteArray digits = (semi < 0 ? line : line.left(semi)).trimmed();
        // Fifteen hex digits stay below 2 to the power of 60, so the size fits a qint64.
        bool ok = digits.size() <= 15 && !digits.isEmpty();
        const qint64 size = ok ? digits.toLongLong(&ok, 16) : 0;
        if (!ok || size < 0) {
          fail(BadReplyText(), QStringLiteral("chunk size"));
          return false;
        }
        if (size == 0) {
          phase_ = Phase::Trailers;
        } else {
          remaining_ = size;
          phase_ = Phase::ChunkData;
        }
        break;
      }
      case Phase::ChunkEnd: {
        QByteArray line;
        if (!takeLine(&line, true)) return running_ && generation == generation_;
        if (!line.isEmpty()) {
          fail(BadReplyText(), QStringLiteral("chunk end"));
          return false;
        }
        phase_ = Phase::ChunkSize;
        break;
      }
      case Phase::Body:
      case Phase::ChunkData: {
        if (in_.isEmpty()) return true;
        const bool untilClose = framing_ == Framing::UntilClose;
        // With remaining_ at 10 and 25 bytes in in_, the piece is 10 bytes and 15 stay for the
        // next phase. Without a known end everything is body, and only onDisconnected completes
        // the request.
        const qint64 n = untilClose ? in_.size() : std::min<qint64>(remaining_, in_.size());
        // When the piece is the whole buffer, it is moved out instead of copied.
        QByteArray piece = n == in_.size() ? std::exchange(in_, QByteArray()) : in_.left(n);
        if (n < in_.size()) in_.remove(0, n);
        if (!untilClose) remaining_ -= n;
        if (!takeBody(std::move(piece))) return false;
        if (!untilClose && remaining_ == 0) {
          if (framing_ == Framing::Chunked) {
            phase_ = Phase::ChunkEnd;
          } else {
            complete();
            return false;
          }
        }
        break;
      }
    }
  }
  return false;
}

// One line, CR LF or LF ended: of the head (the status line, a header or a
// trailer) within the bounds of a head, or of a chunked body's framing
// (`framing`) within a bound of its own that does not count against the
// head's; false when it is not all there yet or a bound was passed (then
// the request failed).
bool InetTransfer::takeLine(QByteArray* line, bool framing) {
  const qint64 bound = framing ? limits::kChunkLine : limits::kHeaderLine;
  const qsizetype lf = in_.indexOf('\n');
  // The bound is tested even when no line end has arrived; otherwise a line that never ends would
  // make in_ grow without limit.
  if (lf < 0 ? in_.size() > bound : lf > bound) {
    fail(BadReplyText(),
         framing ? QStringLiteral("chunk line too long") : QStringLiteral("header line too long"));
    return false;
  }
  if (lf < 0) return false;
  if (!framing) {
    // Only connectTo resets this sum, so interim replies, the final head and the trailers share
    // one bound, and an endless run of interim replies ends in a failure.
    headBytes_ += lf + 1;
    if (headBytes_ > limits::kHeaderBytes) {
      fail(BadReplyText(), QStringLiteral("header too large"));
      return false;
    }
  }
  *line = in_.left(lf);
  in_.remove(0, lf + 1);
  if (line->endsWith('\r')) line->chop(1);
  return true;
}

bool InetTransfer::onStatusLine(const QByteArray& line) {
  // The reason text may be missing, so "HTTP/1.1 200" is accepted; a major version other than 1 is
  // not.
  static const QRegularExpression re(QStringLiteral("^HTTP/1\\.\\d (\\d{3})(?: (.*))?$"));
  const auto m = re.match(QString::fromLatin1(line));
  if (!m.hasMatch()) {
    fail(BadReplyText(), QStringLiteral("status line"));
    return false;
  }
  statusCode_ = m.captured(1).toInt();
  // Status line and headers are held as pending until onHead finds the reply final, so the head of
  // an interim reply or a followed redirect is never reported to the owner.
  pendingStatus_ = line;
  pendingHeaders_.clear();
  phase_ = Phase::Headers;
  return true;
}

bool InetTransfer::onHeaderLine(const QByteArray& line) {
  // An empty line ends a block: after trailers the whole reply is in, after headers the head is
  // ready for onHead.
  if (line.isEmpty()) {
    if (phase_ == Phase::Trailers) {
      complete();
      return false;
    }
    return onHead();
  }
  // Counted before the trailer and folding cases, so those lines fall under the bound too.
  if (++headLines_ > limits::kHeaderLines) {
    fail(BadReplyText(), QStringLiteral("too many header lines"));
    return false;
  }
  if (phase_ == Phase::Trailers) return true;  // trailers are not kept
  // A folded line continues the header before it: "A: x" followed by " y" gives "x y". With no
  // header yet there is nothing to continue, and the line is treated as an ordinary one.
  if ((line.startsWith(' ') || line.startsWith('\t')) && !pendingHeaders_.isEmpty()) {
    // A value folded onto the next line.
    pendingHeaders_.last().second += ' ' + line.trimmed();
    return true;
  }
  const qsizetype colon = line.indexOf(':');
  // A line without a colon, or with nothing before it, is dropped and does not fail the reply.
  if (colon > 0) pendingHeaders_.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
  return true;
}

// The head of a reply is in: an interim reply is passed over, a redirect
// followed, the final reply reported and its body framed.
bool InetTransfer::onHead() {
  // 101 is not followed by another reply to the same request, so it counts as final and is framed
  // below without a body.
  if (statusCode_ >= 100 && statusCode_ < 200 && statusCode_ != 101) {
    phase_ = Phase::StatusLine;
    return true;
  }
  const QByteArray location = FieldValue(pendingHeaders_, "Location");
  const bool redirect = statusCode_ == 301 || statusCode_ == 302 || statusCode_ == 303 ||
                        statusCode_ == 307 || statusCode_ == 308;
  // A redirect status without a Location has no target to follow and is reported to the owner as
  // the final reply.
  if (redirect && !location.isEmpty()) return followRedirect(QString::fromLatin1(location));

  statusLine_ = QString::fromLatin1(pendingStatus_);
  headers_ = pendingHeaders_;

  // The body's framing.
  announced_ = -1;
  const QByteArray length = FieldValue(headers_, "Content-Length");
  // FieldValue joins repeated fields, so "5, 5" gives 5 while "5, 6" fails. Eighteen digits always
  // fit a qint64, and longer numbers leave ok false.
  if (!length.isEmpty()) {
    // Repeated values must agree.
    for (const QByteArray& v : length.split(',')) {
      bool ok = false;
      const QByteArray digits = v.trimmed();
      const qint64 n = digits.size() <= 18 ? digits.toLongLong(&ok) : 0;
      if (!ok || n < 0 || (announced_ >= 0 && n != announced_)) {
        fail(BadReplyText(), QStringLiteral("Content-Length"));
        return false;
      }
      announced_ = n;
    }
  }
  const QByteArray coding = FieldValue(headers_, "Transfer-Encoding").toLower();
  // The order matters: these replies have no body even when their headers announce one, as a HEAD
  // reply usually does. Waiting for that body would last until the time-out.
  if (method_ == "HEAD" || statusCode_ == 204 || statusCode_ == 304 || statusCode_ < 200) {
    framing_ = Framing::None;
  } else if (!coding.isEmpty()) {
    // Only a final "chunked" marks the end of the body within the data; with another coding the
    // end is the closing of the connection.
    framing_ = coding.trimmed().endsWith("chunked") ? Framing::Chunked : Framing::UntilClose;
  } else if (announced_ >= 0) {
    framing_ = Framing::Length;
    remaining_ = announced_;
  } else {
    framing_ = Framing::UntilClose;
  }
  // Refuses an oversized body before a byte of it is taken. A body of unknown length is measured
  // in takeBody as it grows.
  if (framing_ != Framing::None && announced_ > limit_) {
    fail(TooLargeText(), QStringLiteral("Content-Length %1 > %2 bytes").arg(announced_).arg(limit_));
    return false;
  }

  const quint64 generation = generation_;
  emit StateChanged(icResponseReceived);
  // A slot may have cancelled or replaced the request during the signal; the framing and phase
  // would then belong to another one.
  if (!running_ || generation != generation_) return false;
  switch (framing_) {
    case Framing::None: complete(); return false;
    case Framing::Length:
      // An empty body has to complete here, because in the Body phase process would wait for bytes
      // that are not coming.
      if (remaining_ == 0) {
        complete();
        return false;
      }
      phase_ = Phase::Body;
      return true;
    case Framing::Chunked: phase_ = Phase::ChunkSize; return true;
    case Framing::UntilClose: phase_ = Phase::Body; return true;
  }
  return true;
}

InetTransfer::Redirect InetTransfer::RedirectAllowed(const QUrl& from, const QUrl& to, bool sameServer) {
  const QString a = from.scheme().toLower(), b = to.scheme().toLower();
  if (!to.isValid() || !IsWebScheme(b) || (a == u"https" && b != u"https")) {
    return Redirect::Refused;
  }
  if (!sameServer || SameServer(from, to)) return Redirect::Follow;
  // The same host over https, on whatever port it serves it.
  const bool secured =
      a == u"http" && b == u"https" && from.host().compare(to.host(), Qt::CaseInsensitive) == 0;
  return secured ? Redirect::Follow : Redirect::OtherServer;
}

bool InetTransfer::followRedirect(const QString& location) {
  const QUrl target = url_.resolved(QUrl(location));
  if (++redirects_ > limits::kRedirects) {
    fail(RedirectText(), QStringLiteral("more than %1 redirects").arg(limits::kRedirects));
    return false;
  }
  switch (RedirectAllowed(url_, target, sameServer_)) {
    case Redirect::Follow: break;
    case Redirect::Refused: fail(RedirectText(), target.toString()); return false;
    case Redirect::OtherServer: fail(OtherServerText(), target.toString()); return false;
  }
  // A 303 asks for the target with GET; the others repeat the request.
  if (statusCode_ == 303 && method_ != "HEAD") method_ = "GET";
  connectTo(target);
  // False although the request goes on: connectTo has already replaced the socket and cleared in_,
  // so the loops that were reading the old reply must stop.
  return false;
}

bool InetTransfer::takeBody(QByteArray bytes) {
  // The size is added before the tests, so a body of exactly limit_ bytes passes and one byte more
  // fails, whether it goes to memory or to a device.
  bodyBytes_ += bytes.size();
  if (bodyBytes_ > limit_) {
    fail(TooLargeText(), QStringLiteral("more than %1 bytes").arg(limit_));
    return false;
  }
  // With plain Length framing remaining_ already stops at the announced size; this test matters
  // when a Transfer-Encoding decides the framing and a Content-Length came as well.
  if (announced_ >= 0 && bodyBytes_ > announced_) {
    fail(BadReplyText(), QStringLiteral("body beyond its Content-Length of %1 bytes").arg(announced_));
    return false;
  }
  if (device_ != nullptr) {
    // A short write counts as a failure, since the missing bytes would leave a gap in the output.
    if (device_->write(bytes) != bytes.size()) {
      fail(QStringLiteral("受信したデータを書き込めません。"), device_->errorString());
      return false;
    }
  } else {
    body_ += bytes;
  }
  return true;
}

void InetTransfer::onSocketError() {
  if (socket_ == nullptr) return;
  const QAbstractSocket::SocketError e = socket_->error();
  // The server closing the connection may be the regular end of a body, so onDisconnected decides
  // what it means.
  if (e == QAbstractSocket::RemoteHostClosedError) {
    onDisconnected();
    return;
  }
  if (retryOnNewConnection()) return;
  const QString detail = socket_->errorString();
  fail(SocketErrorText(e), detail);
}

void InetTransfer::onDisconnected() {
  if (socket_ == nullptr || !running_) return;
  // What the socket still holds is the end of the reply.
  if (socket_->bytesAvailable() > 0) {
    const quint64 generation = generation_;
    onReadyRead();
    if (!running_ || generation != generation_) return;
  }
  // Without a length or chunks the close itself marks the end of the body, so this is a success.
  if (phase_ == Phase::Body && framing_ == Framing::UntilClose) {
    complete();
    return;
  }
  if (retryOnNewConnection()) return;
  // A connection closed inside the announced body, or before a whole reply:
  // a cut reply is a failed transfer, never a reply.
  QString detail = QStringLiteral("connection closed");
  if (phase_ == Phase::Body && announced_ >= 0) {
    detail = QStringLiteral("body ended after %1 of %2 bytes").arg(bodyBytes_).arg(announced_);
  }
  fail(ClosedText(), detail);
}

bool InetTransfer::retryOnNewConnection() {
  // A server may close a kept connection just as the next request goes out. The request is
  // repeated only on a reused socket, once per Execute, and only if no byte of a reply was taken.
  // headBytes_ covers an interim reply, after which phase_ is StatusLine again and in_ may be
  // empty.
  if (!reused_ || resent_ || phase_ != Phase::StatusLine || !in_.isEmpty() || headBytes_ > 0) return false;
  resent_ = true;
  connectTo(url_);
  return true;
}

bool InetTransfer::reusable() const {
  if (!keepAlive_ || socket_ == nullptr || socket_->state() != QAbstractSocket::ConnectedState) return false;
  // A body that ends with the connection leaves nothing to reuse, and bytes beyond the reply would
  // be mistaken for the next one.
  if (framing_ == Framing::UntilClose || !in_.isEmpty() || socket_->bytesAvailable() > 0) return false;
  // Either side asking to close, or an HTTP/1.0 reply that does not offer
  // to keep the connection.
  const auto tokens = [](const QList<QPair<QByteArray, QByteArray>>& headers) {
    // The field is a list compared token by token and in lower case: "Keep-Alive, Upgrade" gives
    // "keep-alive" and "upgrade".
    QList<QByteArray> list = FieldValue(headers, "Connection").toLower().split(',');
    for (QByteArray& t : list) t = t.trimmed();
    return list;
  };
  if (tokens(requestHeaders_).contains("close")) return false;
  const QList<QByteArray> reply = tokens(headers_);
  if (reply.contains("close")) return false;
  return pendingStatus_.startsWith("HTTP/1.1") || reply.contains("keep-alive");
}

void InetTransfer::keepSocket() {
  // Otherwise the silence of an idle connection would count as a time-out.
  timer_->stop();
  QAbstractSocket* s = std::exchange(socket_, nullptr);
  s->disconnect(this);
  // Only one connection is kept; an earlier one is dropped before idle_ is overwritten, or its
  // pointer would be lost.
  dropIdle();
  idle_ = s;
  idleKey_ = socketKey_;
  // Closed by the server, or bytes nobody asked for: not to be used again.
  connect(s, &QAbstractSocket::disconnected, this, &InetTransfer::dropIdle);
  connect(s, &QAbstractSocket::errorOccurred, this, &InetTransfer::dropIdle);
  connect(s, &QAbstractSocket::readyRead, this, &InetTransfer::dropIdle);
}

void InetTransfer::dropIdle() {
  if (idle_ == nullptr) return;
  // idle_ is cleared before the abort, so a nested call finds nothing to do. The socket may be
  // emitting the signal that led here, so deleteLater leaves its deletion to the event loop.
  QAbstractSocket* s = std::exchange(idle_, nullptr);
  idleKey_.clear();
  s->disconnect(this);
  s->abort();
  s->deleteLater();
}

void InetTransfer::complete() {
  deadline_->stop();
  // Asked before in_ is cleared, because leftover bytes there rule out reuse.
  if (reusable()) {
    keepSocket();
  } else {
    closeSocket();
  }
  // The state is set to idle before the signal, so a slot may call Execute at once. body_ is kept
  // for GetChunk until the next Cancel, Execute or failure.
  running_ = false;
  phase_ = Phase::Idle;
  in_.clear();
  emit StateChanged(icResponseCompleted);
}

// Ends the request, if there is one, and discards its result without emitting StateChanged. The
// idle connection is left alone, so calling this after a finished reply does not cost the next
// request its connection.
void InetTransfer::Cancel() {
  stop();
  statusLine_.clear();
  headers_.clear();
  pendingHeaders_.clear();
  bodyBytes_ = 0;
  announced_ = -1;
  responseInfo_.clear();
}

void InetTransfer::stop() {
  // Tells the loops in onReadyRead and process, and a pending failLater, that their request is
  // over, even if a new one has set running_ again by then.
  ++generation_;
  deadline_->stop();
  closeSocket();
  running_ = false;
  phase_ = Phase::Idle;
  // What the request held goes at once.
  in_.clear();
  in_.squeeze();
  body_.clear();
  body_.squeeze();
  bodyPos_ = 0;
}

void InetTransfer::closeSocket() {
  timer_->stop();
  if (socket_ == nullptr) return;
  QAbstractSocket* s = socket_;
  socket_ = nullptr;
  // Disconnected before the abort, so that closing the socket does not come back as onDisconnected
  // or onSocketError.
  s->disconnect(this);
  s->abort();
  s->deleteLater();
}

void InetTransfer::restartTimer() {
  // At most about 24 days, QTimer's limit.
  if (timeoutSeconds_ > 0 && running_) timer_->start(std::min(timeoutSeconds_, 2000000) * 1000);
}

void InetTransfer::onTimeout() {
  if (!running_) return;
  fail(TimeoutText());
}

void InetTransfer::onDeadline() {
  if (!running_) return;
  fail(DeadlineText(), QStringLiteral("not ended within %1 ms").arg(deadlineMs_));
}

void InetTransfer::fail(const QString& text, const QString& detail) {
  // stop comes first, so slots find the request ended and may start another from the signal. The
  // status line and headers stay, if a final head was in, until Cancel.
  stop();
  responseInfo_ = detail.isEmpty() ? text : text + QStringLiteral("\r\n(") + detail + u')';
  emit StateChanged(icError);
}

void InetTransfer::failLater(const QString& text, const QString& detail) {
  // Reported as a state, never from inside Execute.
  const quint64 generation = generation_;
  QTimer::singleShot(0, this, [this, generation, text, detail] {
    // If Cancel or a new Execute came in between, the generation differs and the late failure is
    // dropped.
    if (running_ && generation == generation_) fail(text, detail);
  });
}

// Rebuilds the head as text: status line, one line per header and an empty line at the end. It is
// empty until a final reply's head is in.
QString InetTransfer::GetHeader() const {
  if (statusLine_.isEmpty()) return QString();
  QString s = statusLine_ + QStringLiteral("\r\n");
  for (const auto& [name, value] : headers_) {
    s += QString::fromLatin1(name) + QStringLiteral(": ") + QString::fromLatin1(value) +
         QStringLiteral("\r\n");
  }
  return s + QStringLiteral("\r\n");
}

QString InetTransfer::GetHeader(const QString& name) const {
  return QString::fromLatin1(FieldValue(headers_, name.toLatin1()));
}

QByteArray InetTransfer::GetChunk(qint64 maxSize) {
  if (maxSize <= 0 || bodyPos_ >= body_.size()) return QByteArray();
  // Each call goes on where the last one stopped: a body of 10 bytes read with maxSize 4 gives 4,
  // 4 and 2 bytes, then an empty array. A body that went to a device gives nothing here.
  const qsizetype n = std::min<qsizetype>(maxSize, body_.size() - bodyPos_);
  QByteArray piece = body_.mid(bodyPos_, n);
  bodyPos_ += n;
  return piece;
}

// Accepts "HTTP/1.1 200 OK" in any case and "HTTP/1.1 200" without a reason, but not "HTTP/1.1 200
// Fine".
bool InetTransfer::IsStatusOK(const QString& statusLine) {
  if (statusLine.contains(QStringLiteral("200 OK"), Qt::CaseInsensitive)) return true;
  static const QRegularExpression bare(QStringLiteral("^HTTP/\\S+ 200\\s*$"));
  return bare.match(statusLine).hasMatch();
}

QString InetResponse::header(const QString& name) const {
  const QString key = name.toLower();
  QStringList values;
  const QStringList lines = headers.split(QStringLiteral("\r\n"));
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const qsizetype colon = lines[i].indexOf(u':');
    if (colon > 0 && lines[i].left(colon).trimmed().toLower() == key)
      values << lines[i].mid(colon + 1).trimmed();
  }
  return values.join(QStringLiteral(", "));
}

namespace {

const QString& CancelledText() {
  static const QString text = QStringLiteral("処理が中止されました。");
  return text;
}

// Steps 1 to 4 of the cycle: the request runs with window events served;
// raises on a cancel or a failure, else the reply is in `inet`.
void WaitForReply(InetTransfer& inet, const QUrl& url, const bool& cancelFlag, const QString& operation,
                  const QString& headers) {
  // Events already waiting are served first, so a cancel that is in the queue takes effect before
  // the network is used.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (cancelFlag) Raise(ErrCancel, CancelledText());

  bool error = false;
  const QMetaObject::Connection onState =
      QObject::connect(&inet, &InetTransfer::StateChanged, [&error](int state) {
        if (state == InetTransfer::icError) error = true;
      });
  // inet outlives this call while the slot holds a reference to the local error; the guard
  // disconnects it on every way out, including a raise.
  struct Disconnect {
    QMetaObject::Connection c;
    ~Disconnect() { QObject::disconnect(c); }
  } guard{onState};

  inet.Execute(url, operation, headers);

  // The wait: window events are served; the state change ends it at once,
  // and a short poll notices the owner's cancel flag.
  if (inet.StillExecuting()) {
    QEventLoop loop;
    // The loop is the context object, so this connection ends with it.
    QObject::connect(&inet, &InetTransfer::StateChanged, &loop, [&] {
      if (!inet.StillExecuting()) loop.quit();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (cancelFlag || !inet.StillExecuting()) loop.quit();
    });
    poll.start(50);
    // Tested once more, because quit has no effect on a loop that is not running yet.
    if (!cancelFlag && inet.StillExecuting()) loop.exec();
  }

  if (cancelFlag) {
    inet.Cancel();
    Raise(ErrCancel, CancelledText());
  }
  if (error) {
    // Copied first, because Cancel clears the text.
    const QString info = inet.ResponseInfo();
    inet.Cancel();
    Raise(ErrNetwork, info);
  }
}

}  // namespace

InetResponse RunRequest(InetTransfer& inet, const QUrl& url, const bool& cancelFlag, const QString& operation,
                        const QString& headers, qint64 maxBody) {
  // Without a device the body gathers in memory, where the loop below reads it. Device and limit
  // are set before the wait because Execute copies them.
  inet.setBodyDevice(nullptr);
  inet.setMaxBodySize(maxBody);
  WaitForReply(inet, url, cancelFlag, operation, headers);

  InetResponse r;
  r.statusLine = inet.StatusLine();
  r.headers = inet.GetHeader();
  for (;;) {
    QByteArray piece = inet.GetChunk();
    if (piece.isEmpty()) break;
    r.body += piece;
    // Events are served between pieces, so cancelFlag can still change while a large body is
    // copied.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (cancelFlag) {
      inet.Cancel();
      Raise(ErrCancel, CancelledText());
    }
  }
  // Frees the transfer's own copy of the body; a kept connection stays for the next request.
  inet.Cancel();
  return r;
}

InetResponse RunRequestToFile(InetTransfer& inet, const QUrl& url, const QString& strFile,
                              const bool& cancelFlag, qint64 maxBody, const QString& headers) {
  // The body goes to a temporary file beside the target, which takes the
  // target's name only when the whole reply is in and reports success.
  QSaveFile file(strFile);
  // Without the fallback, open fails when no temporary file can be made, instead of writing
  // straight into the target.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) RaisePathFileAccess(strFile, file.errorString());
  // file is a local and inet is not, so the device pointer must be taken back on every way out.
  // Declared after file, the guard runs before file is destroyed.
  struct Detach {
    InetTransfer& inet;
    ~Detach() { inet.setBodyDevice(nullptr); }
  } detach{inet};
  inet.setBodyDevice(&file);
  inet.setMaxBodySize(maxBody);
  WaitForReply(inet, url, cancelFlag, QStringLiteral("GET"), headers);

  InetResponse r;
  r.statusLine = inet.StatusLine();
  r.headers = inet.GetHeader();
  inet.Cancel();
  // A reply that does not report success is returned without an exception: its status and headers
  // are filled in, its body is discarded and the target file stays as it was.
  if (!r.ok()) {
    file.cancelWriting();
    return r;
  }
  if (!file.commit()) RaisePathFileAccess(strFile, file.errorString());
  return r;
}

}  // namespace vt
