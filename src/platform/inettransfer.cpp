#include "platform/inettransfer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>

#include "platform/ui.h"
#include "platform/vberror.h"

namespace vt {

namespace {

// The system's proxy configuration, asked per request (what a transfer
// uses when no proxy is named).
class SystemProxyFactory : public QNetworkProxyFactory {
 public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
    return systemProxyForQuery(query);
  }
};

// Replies that Qt reports as errors although the server answered in full:
// a status line such as 404 or 500 is a completed response to the owner.
bool IsHttpLevelError(QNetworkReply::NetworkError e) {
  switch (e) {
    case QNetworkReply::NoError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError: return true;
    default: return false;
  }
}

QString TimeoutText() { return QStringLiteral("操作はタイムアウトしました。"); }

QString ErrorText(QNetworkReply::NetworkError e) {
  switch (e) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("サーバーに接続できませんでした。");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("サーバーとの接続が切断されました。");
    case QNetworkReply::HostNotFoundError:
      return QStringLiteral("サーバー名またはアドレスを解決できませんでした。");
    case QNetworkReply::TimeoutError: return TimeoutText();
    case QNetworkReply::SslHandshakeFailedError:
      return QStringLiteral("サーバーの証明書を確認できないため、安全な接続を確立できませんでした。");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return QStringLiteral("ネットワークに接続できません。");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
      return QStringLiteral("プロキシ サーバーとの通信でエラーが発生しました。");
    case QNetworkReply::ProtocolUnknownError: return QStringLiteral("URL が正しくありません。");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
      return QStringLiteral("サーバーからのリダイレクトに従えませんでした。");
    default: return QStringLiteral("サーバーとの通信でエラーが発生しました。");
  }
}

}  // namespace

InetTransfer::InetTransfer(QObject* parent)
    : QObject(parent), nam_(std::make_unique<QNetworkAccessManager>()), timer_(new QTimer(this)) {
  nam_->setProxyFactory(new SystemProxyFactory);
  timer_->setSingleShot(true);
  // A coarse timer may fire up to 5% early; a time-out never ends a
  // transfer before its configured time.
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, &InetTransfer::onTimeout);
}

InetTransfer::~InetTransfer() { Cancel(); }

void InetTransfer::setProxy(const QString& strProxy) {
  const QString name = strProxy.trimmed();
  if (name.isEmpty()) {
    proxy_.clear();
    nam_->setProxyFactory(new SystemProxyFactory);
    return;
  }
  static const QRegularExpression re(QStringLiteral("^(?:https?://)?([^:/\\s]+)(?::(\\d{1,5}))?/?$"),
                                     QRegularExpression::CaseInsensitiveOption);
  const auto m = re.match(name);
  const int port = m.hasMatch() && m.hasCaptured(2) ? m.captured(2).toInt() : 80;
  if (!m.hasMatch() || port < 1 || port > 65535) {
    Raise(ErrNetwork, QStringLiteral("プロキシ サーバーの指定が正しくありません。\r\n") + name);
  }
  proxy_ = name;
  nam_->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, m.captured(1), static_cast<quint16>(port)));
}

void InetTransfer::Execute(const QUrl& url, const QString& operation, const QString& headers) {
  if (reply_ != nullptr) Raise(ErrNetwork, QStringLiteral("前の要求をまだ実行中です。"));
  Cancel();

  QNetworkRequest req(url);
  req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  for (const QString& line : headers.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
    const qsizetype colon = line.indexOf(u':');
    const QString name = line.left(colon).trimmed();
    if (colon <= 0 || name.isEmpty() || name.contains(u' ')) {
      Raise(ErrNetwork, QStringLiteral("要求ヘッダーが正しくありません。\r\n") + line);
    }
    req.setRawHeader(name.toLatin1(), line.mid(colon + 1).trimmed().toLatin1());
  }

  const QString op = operation.toUpper();
  if (op == u"GET") {
    reply_ = nam_->get(req);
  } else if (op == u"HEAD") {
    reply_ = nam_->head(req);
  } else {
    Raise(ErrNetwork, QStringLiteral("要求の種類が正しくありません。\r\n") + operation);
  }
  connect(reply_, &QNetworkReply::metaDataChanged, this, &InetTransfer::onMetaData);
  connect(reply_, &QNetworkReply::readyRead, this, &InetTransfer::onReadyRead);
  received_ = 0;
  expected_ = op == u"HEAD" ? -1 : 0;  // a HEAD reply announces a length it does not send
  connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
    received_ = received;
    if (expected_ >= 0) expected_ = total;
    restartTimer();
  });
  connect(reply_, &QNetworkReply::finished, this, &InetTransfer::onFinished);
  restartTimer();
}

void InetTransfer::Cancel() {
  detachReply();
  statusLine_.clear();
  headers_.clear();
  haveHeaders_ = false;
  body_.clear();
  bodyPos_ = 0;
  responseInfo_.clear();
}

void InetTransfer::detachReply() {
  timer_->stop();
  if (reply_ == nullptr) return;
  QNetworkReply* r = reply_;
  reply_ = nullptr;
  r->disconnect(this);
  if (r->isRunning()) r->abort();
  r->deleteLater();
}

void InetTransfer::restartTimer() {
  // At most about 24 days, QTimer's limit.
  if (timeoutSeconds_ > 0 && reply_ != nullptr) timer_->start(std::min(timeoutSeconds_, 2000000) * 1000);
}

void InetTransfer::takeHeaders() {
  if (haveHeaders_ || reply_ == nullptr) return;
  const QVariant code = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!code.isValid()) return;
  haveHeaders_ = true;
  const bool http2 = reply_->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool();
  const QString reason =
      QString::fromLatin1(reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray());
  statusLine_ =
      (http2 ? QStringLiteral("HTTP/2 ") : QStringLiteral("HTTP/1.1 ")) + QString::number(code.toInt());
  if (!reason.isEmpty()) statusLine_ += u' ' + reason;
  headers_ = reply_->rawHeaderPairs();
}

void InetTransfer::onMetaData() {
  restartTimer();
  const bool had = haveHeaders_;
  takeHeaders();
  if (!had && haveHeaders_) emit StateChanged(icResponseReceived);
}

void InetTransfer::onReadyRead() {
  restartTimer();
  if (reply_ != nullptr) body_ += reply_->readAll();
}

void InetTransfer::onFinished() {
  if (reply_ == nullptr) return;
  takeHeaders();
  body_ += reply_->readAll();
  QNetworkReply::NetworkError err = reply_->error();
  QString detail = reply_->errorString();
  // A connection closed inside the announced body can end without an error
  // from the network layer: a cut body is a failed transfer, never a reply.
  if (err == QNetworkReply::NoError && expected_ > 0 && received_ < expected_) {
    err = QNetworkReply::RemoteHostClosedError;
    detail = QStringLiteral("body ended after %1 of %2 bytes").arg(received_).arg(expected_);
  }
  detachReply();
  if (haveHeaders_ && IsHttpLevelError(err)) {
    emit StateChanged(icResponseCompleted);
  } else {
    fail(ErrorText(err) + QStringLiteral("\r\n(") + detail + u')');
  }
}

void InetTransfer::onTimeout() {
  if (reply_ == nullptr) return;
  detachReply();
  fail(TimeoutText());
}

void InetTransfer::fail(const QString& text) {
  responseInfo_ = text;
  body_.clear();
  bodyPos_ = 0;
  emit StateChanged(icError);
}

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
  const QByteArray key = name.toLatin1().toLower();
  QStringList values;
  for (const auto& [n, v] : headers_) {
    if (n.toLower() == key) values << QString::fromLatin1(v);
  }
  return values.join(QStringLiteral(", "));
}

QByteArray InetTransfer::GetChunk(qint64 maxSize) {
  if (maxSize <= 0 || bodyPos_ >= body_.size()) return QByteArray();
  const qsizetype n = std::min<qsizetype>(maxSize, body_.size() - bodyPos_);
  QByteArray piece = body_.mid(bodyPos_, n);
  bodyPos_ += n;
  return piece;
}

bool InetTransfer::IsStatusOK(const QString& statusLine) {
  if (statusLine.contains(QStringLiteral("200 OK"))) return true;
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

InetResponse RunRequest(InetTransfer& inet, const QUrl& url, const bool& cancelFlag, const QString& operation,
                        const QString& headers) {
  const QString cancelled = QStringLiteral("処理が中止されました。");
  DoEvents();
  if (cancelFlag) Raise(ErrCancel, cancelled);

  bool error = false;
  const QMetaObject::Connection onState =
      QObject::connect(&inet, &InetTransfer::StateChanged, [&error](int state) {
        if (state == InetTransfer::icError) error = true;
      });
  struct Disconnect {
    QMetaObject::Connection c;
    ~Disconnect() { QObject::disconnect(c); }
  } guard{onState};

  inet.Execute(url, operation, headers);

  // The wait: window events are served; the state change ends it at once,
  // and a short poll notices the owner's cancel flag.
  if (inet.StillExecuting()) {
    QEventLoop loop;
    QObject::connect(&inet, &InetTransfer::StateChanged, &loop, [&] {
      if (!inet.StillExecuting()) loop.quit();
    });
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (cancelFlag || !inet.StillExecuting()) loop.quit();
    });
    poll.start(50);
    if (!cancelFlag && inet.StillExecuting()) loop.exec();
  }

  if (cancelFlag) {
    inet.Cancel();
    Raise(ErrCancel, cancelled);
  }
  if (error) {
    const QString info = inet.ResponseInfo();
    inet.Cancel();
    Raise(ErrNetwork, info);
  }

  InetResponse r;
  r.statusLine = inet.StatusLine();
  r.headers = inet.GetHeader();
  for (;;) {
    QByteArray piece = inet.GetChunk();
    if (piece.isEmpty()) break;
    r.body += piece;
    DoEvents();
    if (cancelFlag) {
      inet.Cancel();
      Raise(ErrCancel, cancelled);
    }
  }
  inet.Cancel();
  return r;
}

}  // namespace vt
