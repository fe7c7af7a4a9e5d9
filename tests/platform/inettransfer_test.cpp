#include "platform/inettransfer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "platform/vberror.h"
#include "support/httptestserver.h"

using testsupport::HttpReply;
using testsupport::HttpTestProxy;
using testsupport::HttpTestServer;

namespace {

// Runs one request cycle and hands back the error it raised (number 0: none).
struct Outcome {
  vt::InetResponse response;
  qint32 error = 0;
  QString description;
};
Outcome Fetch(vt::InetTransfer& inet, const QUrl& url, const bool& cancel = false,
              const QString& op = QStringLiteral("GET"), const QString& headers = QString()) {
  Outcome o;
  try {
    o.response = vt::RunRequest(inet, url, cancel, op, headers);
  } catch (const vt::VbError& e) {
    o.error = e.Number();
    o.description = e.Description();
  }
  return o;
}

TEST(InetTransferTest, GetDeliversStatusHeadersAndBodyAndSendsExtraHeaders) {
  HttpTestServer server;
  HttpReply reply = HttpReply::Ok("1,2,3\n");
  reply.addHeader("Last-Modified", "Tue, 02 Jan 2024 03:04:05 GMT");
  server.setReply(QStringLiteral("/data/upload.txt"), reply);

  vt::InetTransfer inet;
  const Outcome o = Fetch(inet, server.url(QStringLiteral("/data/upload.txt")), false, QStringLiteral("GET"),
                          QStringLiteral("If-Modified-Since: Mon, 01 Jan 2024 00:00:00 GMT\r\nX-Test: a b"));
  ASSERT_EQ(o.error, 0) << o.description.toStdString();
  EXPECT_EQ(o.response.statusLine, QStringLiteral("HTTP/1.1 200 OK"));
  EXPECT_TRUE(o.response.ok());
  EXPECT_TRUE(o.response.headers.startsWith(QStringLiteral("HTTP/1.1 200 OK\r\n")));
  EXPECT_EQ(o.response.header(QStringLiteral("last-modified")),
            QStringLiteral("Tue, 02 Jan 2024 03:04:05 GMT"));
  EXPECT_EQ(o.response.header(QStringLiteral("X-Missing")), QString());
  EXPECT_EQ(o.response.body, QByteArray("1,2,3\n"));

  ASSERT_EQ(server.requests().size(), 1);
  const auto& req = server.requests()[0];
  EXPECT_EQ(req.method, QByteArray("GET"));
  EXPECT_EQ(req.header("If-Modified-Since"), QByteArray("Mon, 01 Jan 2024 00:00:00 GMT"));
  EXPECT_EQ(req.header("X-Test"), QByteArray("a b"));
  // The component is free again: no reply is left behind.
  EXPECT_FALSE(inet.StillExecuting());
  EXPECT_EQ(inet.GetHeader(), QString());
}

TEST(InetTransferTest, HeadBringsHeadersWithoutBody) {
  HttpTestServer server;
  HttpReply reply = HttpReply::Ok(QByteArray(5000, 'x'));
  reply.addHeader("Last-Modified", "Wed, 03 Jan 2024 10:00:00 GMT");
  server.setReply(QStringLiteral("/photo/1234.jpg"), reply);

  vt::InetTransfer inet;
  const Outcome o = Fetch(inet, server.url(QStringLiteral("/photo/1234.jpg")), false, QStringLiteral("HEAD"));
  ASSERT_EQ(o.error, 0) << o.description.toStdString();
  EXPECT_TRUE(o.response.ok());
  EXPECT_EQ(o.response.header(QStringLiteral("Content-Length")), QStringLiteral("5000"));
  EXPECT_EQ(o.response.header(QStringLiteral("Last-Modified")),
            QStringLiteral("Wed, 03 Jan 2024 10:00:00 GMT"));
  EXPECT_TRUE(o.response.body.isEmpty());
  ASSERT_EQ(server.requests().size(), 1);
  EXPECT_EQ(server.requests()[0].method, QByteArray("HEAD"));
}

// How the server answers, and what the request cycle makes of it.
struct ReplyCase {
  const char* name;
  HttpReply reply;
  int timeoutSeconds;
  qint32 error;            // 0: a completed reply
  const char* statusLine;  // for a completed reply
  bool ok;
  const char16_t* descriptionStart;  // for an error
};
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

HttpReply WithStatus(int status, const QByteArray& reason, const QByteArray& body = "body") {
  HttpReply r = HttpReply::Ok(body);
  r.status = status;
  r.reason = reason;
  return r;
}

class ReplyTest : public testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyTest, RequestCycleEndsAsExpected) {
  const ReplyCase& c = GetParam();
  HttpTestServer server;
  server.setReply(QStringLiteral("/x"), c.reply);
  vt::InetTransfer inet;
  inet.setRequestTimeout(c.timeoutSeconds);
  const Outcome o = Fetch(inet, server.url(QStringLiteral("/x")));
  EXPECT_EQ(o.error, c.error) << o.description.toStdString();
  if (c.error == 0) {
    EXPECT_EQ(o.response.statusLine, QString::fromLatin1(c.statusLine));
    EXPECT_EQ(o.response.ok(), c.ok);
  } else {
    EXPECT_TRUE(o.description.startsWith(QString::fromUtf16(c.descriptionStart)))
        << o.description.toStdString();
  }
  EXPECT_FALSE(inet.StillExecuting());
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyTest,
    testing::Values(
        ReplyCase{"not found is an answer", WithStatus(404, "Not Found"), 5, 0, "HTTP/1.1 404 Not Found",
                  false, u""},
        ReplyCase{"server error is an answer", WithStatus(500, "Internal Server Error"), 5, 0,
                  "HTTP/1.1 500 Internal Server Error", false, u""},
        ReplyCase{"200 without reason phrase", WithStatus(200, ""), 5, 0, "HTTP/1.1 200", true, u""},
        ReplyCase{"200 with another phrase", WithStatus(200, "Fine"), 5, 0, "HTTP/1.1 200 Fine", false, u""},
        ReplyCase{"dropped connection", HttpReply::WithMode(HttpReply::Mode::Drop), 5, vt::ErrNetwork, "",
                  false, u"サーバーとの接続が切断されました。"},
        ReplyCase{"dropped in the body", HttpReply::WithMode(HttpReply::Mode::DropMidBody), 5, vt::ErrNetwork,
                  "", false, u"サーバーとの接続が切断されました。"},
        ReplyCase{"never answers", HttpReply::WithMode(HttpReply::Mode::NeverAnswer), 1, vt::ErrNetwork, "",
                  false, u"操作はタイムアウトしました。"},
        ReplyCase{"body never ends", HttpReply::WithMode(HttpReply::Mode::NeverEnds), 1, vt::ErrNetwork, "",
                  false, u"操作はタイムアウトしました。"}),
    [](const testing::TestParamInfo<ReplyCase>& p) {
      std::string s = p.param.name;
      for (char& ch : s) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return s;
    });

struct StatusCase {
  const char* line;
  bool ok;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }
class StatusLineTest : public testing::TestWithParam<StatusCase> {};
TEST_P(StatusLineTest, OkWhenItHolds200OkOrABare200) {
  EXPECT_EQ(vt::InetTransfer::IsStatusOK(QString::fromLatin1(GetParam().line)), GetParam().ok);
}
INSTANTIATE_TEST_SUITE_P(
    Lines, StatusLineTest,
    testing::Values(StatusCase{"HTTP/1.1 200 OK", true}, StatusCase{"HTTP/2 200", true},
                    StatusCase{"HTTP/1.1 200", true}, StatusCase{"HTTP/1.0 200 OK", true},
                    StatusCase{"HTTP/1.1 404 Not Found", false}, StatusCase{"HTTP/1.1 2000", false},
                    StatusCase{"HTTP/1.1 304 Not Modified", false}, StatusCase{"", false}));

TEST(InetTransferTest, TimeoutCountsSilenceNotTheWholeTransfer) {
  // The body takes about 2.4 s in all, but never pauses for a second: the
  // one-second time-out must not end it.
  HttpTestServer server;
  HttpReply reply = HttpReply::Ok(QByteArray(12 * 1000, 'q'));
  reply.chunkSize = 1000;
  reply.chunkDelayMs = 200;
  server.setReply(QStringLiteral("/trickle"), reply);
  vt::InetTransfer inet;
  inet.setRequestTimeout(1);
  const Outcome o = Fetch(inet, server.url(QStringLiteral("/trickle")));
  ASSERT_EQ(o.error, 0) << o.description.toStdString();
  EXPECT_EQ(o.response.body.size(), 12000);
}

TEST(InetTransferTest, TimeoutEndsAHangingRequestAfterTheConfiguredTime) {
  HttpTestServer server;
  server.setReply(QStringLiteral("/hang"), HttpReply::WithMode(HttpReply::Mode::NeverAnswer));
  vt::InetTransfer inet;
  inet.setRequestTimeout(2);
  QElapsedTimer t;
  t.start();
  const Outcome o = Fetch(inet, server.url(QStringLiteral("/hang")));
  EXPECT_EQ(o.error, vt::ErrNetwork);
  // The clock's granularity is allowed below, a loaded machine above.
  EXPECT_GE(t.elapsed(), 2000 - 50);
  EXPECT_LT(t.elapsed(), 15000);
}

TEST(InetTransferTest, LargeBodyComesInPiecesOfAtMostTheChunkSize) {
  HttpTestServer server;
  QByteArray big(400001, '\0');
  for (qsizetype i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  server.setFile(QStringLiteral("/big.vtd"), big);

  vt::InetTransfer inet;
  QSignalSpy states(&inet, &vt::InetTransfer::StateChanged);
  inet.Execute(server.url(QStringLiteral("/big.vtd")));
  EXPECT_TRUE(inet.StillExecuting());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !inet.StillExecuting(); }, 10000));
  ASSERT_FALSE(states.isEmpty());
  EXPECT_EQ(states.last().at(0).toInt(), vt::InetTransfer::icResponseCompleted);
  EXPECT_EQ(states.first().at(0).toInt(), vt::InetTransfer::icResponseReceived);

  QList<qsizetype> sizes;
  QByteArray all;
  for (QByteArray piece = inet.GetChunk(); !piece.isEmpty(); piece = inet.GetChunk()) {
    sizes << piece.size();
    all += piece;
  }
  EXPECT_EQ(sizes, (QList<qsizetype>{160000, 160000, 80001}));
  EXPECT_EQ(all, big);
  EXPECT_TRUE(inet.GetChunk().isEmpty());
}

TEST(InetTransferTest, StatesArriveOnTheGuiThread) {
  HttpTestServer server;
  server.setFile(QStringLiteral("/a"), "a");
  vt::InetTransfer inet;
  QList<QThread*> threads;
  QObject::connect(&inet, &vt::InetTransfer::StateChanged, [&](int) { threads << QThread::currentThread(); });
  const Outcome o = Fetch(inet, server.url(QStringLiteral("/a")));
  ASSERT_EQ(o.error, 0);
  ASSERT_FALSE(threads.isEmpty());
  for (QThread* t : threads) EXPECT_EQ(t, QCoreApplication::instance()->thread());
}

TEST(InetTransferTest, CancelFlagEndsTheWaitAtOnceAndClosesTheConnection) {
  HttpTestServer server;
  server.setReply(QStringLiteral("/hang"), HttpReply::WithMode(HttpReply::Mode::NeverAnswer));
  vt::InetTransfer inet;
  inet.setRequestTimeout(30);
  bool cancel = false;
  // The stop button of a window: it is served while the cycle waits.
  QTimer::singleShot(300, [&] { cancel = true; });
  QElapsedTimer t;
  t.start();
  const Outcome o = Fetch(inet, server.url(QStringLiteral("/hang")), cancel);
  EXPECT_EQ(o.error, vt::ErrCancel);
  EXPECT_LT(t.elapsed(), 10000);
  EXPECT_FALSE(inet.StillExecuting());
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 5000));
}

TEST(InetTransferTest, CancelFlagAlreadySetSendsNothing) {
  HttpTestServer server;
  server.setFile(QStringLiteral("/a"), "a");
  vt::InetTransfer inet;
  const bool cancel = true;
  EXPECT_EQ(Fetch(inet, server.url(QStringLiteral("/a")), cancel).error, vt::ErrCancel);
  QTest::qWait(100);
  EXPECT_EQ(server.requestCount(), 0);
}

TEST(InetTransferTest, CancelDuringARequestReportsNoState) {
  HttpTestServer server;
  server.setReply(QStringLiteral("/hang"), HttpReply::WithMode(HttpReply::Mode::NeverAnswer));
  vt::InetTransfer inet;
  QSignalSpy states(&inet, &vt::InetTransfer::StateChanged);
  inet.Execute(server.url(QStringLiteral("/hang")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() == 1; }, 5000));
  inet.Cancel();
  EXPECT_FALSE(inet.StillExecuting());
  QTest::qWait(200);
  EXPECT_TRUE(states.isEmpty());
  // And the component takes the next request.
  server.setFile(QStringLiteral("/b"), "b");
  const Outcome o = Fetch(inet, server.url(QStringLiteral("/b")));
  EXPECT_EQ(o.response.body, QByteArray("b"));
}

TEST(InetTransferTest, ARunningRequestRefusesASecond) {
  HttpTestServer server;
  server.setReply(QStringLiteral("/hang"), HttpReply::WithMode(HttpReply::Mode::NeverAnswer));
  vt::InetTransfer inet;
  inet.Execute(server.url(QStringLiteral("/hang")));
  EXPECT_THROW(inet.Execute(server.url(QStringLiteral("/hang"))), vt::VbError);
  EXPECT_TRUE(inet.StillExecuting());
  inet.Cancel();
}

TEST(InetTransferTest, MalformedHeaderLineIsRefusedBeforeSending) {
  vt::InetTransfer inet;
  try {
    inet.Execute(QUrl(QStringLiteral("http://127.0.0.1:9/")), QStringLiteral("GET"),
                 QStringLiteral("NoColonHere"));
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrNetwork);
  }
  EXPECT_FALSE(inet.StillExecuting());
}

TEST(InetTransferTest, NamedProxyCarriesTheRequest) {
  HttpTestServer server;
  server.setFile(QStringLiteral("/data/upload.txt"), "through the proxy");
  HttpTestProxy proxy;
  vt::InetTransfer inet;
  inet.setProxy(proxy.hostPort());
  const Outcome o = Fetch(inet, server.url(QStringLiteral("/data/upload.txt")));
  ASSERT_EQ(o.error, 0) << o.description.toStdString();
  EXPECT_EQ(o.response.body, QByteArray("through the proxy"));
  ASSERT_EQ(proxy.targets().size(), 1);
  EXPECT_EQ(proxy.targets()[0], server.url(QStringLiteral("/data/upload.txt")).toEncoded());

  // Back to no named proxy: the request goes straight to the server.
  inet.setProxy(QString());
  EXPECT_EQ(Fetch(inet, server.url(QStringLiteral("/data/upload.txt"))).error, 0);
  EXPECT_EQ(proxy.targets().size(), 1);
}

TEST(InetTransferTest, MalformedProxyNameIsRefused) {
  vt::InetTransfer inet;
  for (const QString& bad :
       {QStringLiteral("host:99999"), QStringLiteral("a b:80"), QStringLiteral("host:port")}) {
    try {
      inet.setProxy(bad);
      ADD_FAILURE() << bad.toStdString();
    } catch (const vt::VbError& e) {
      EXPECT_EQ(e.Number(), vt::ErrNetwork);
    }
  }
  EXPECT_NO_THROW(inet.setProxy(QStringLiteral("http://proxy.local:8080")));
  EXPECT_NO_THROW(inet.setProxy(QStringLiteral("proxy.local")));
}

TEST(InetTransferTest, UntrustedCertificateIsRefused) {
  HttpTestServer server(HttpTestServer::Transport::Https);
  server.setFile(QStringLiteral("/data/upload.txt"), "secret");
  vt::InetTransfer inet;
  inet.setRequestTimeout(10);
  const Outcome o = Fetch(inet, server.url(QStringLiteral("/data/upload.txt")));
  EXPECT_EQ(o.error, vt::ErrNetwork);
  EXPECT_TRUE(o.description.startsWith(QStringLiteral("サーバーの証明書を確認できない")))
      << o.description.toStdString();
  EXPECT_TRUE(o.response.body.isEmpty());
}

}  // namespace
