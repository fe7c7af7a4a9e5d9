/*
 * Drives vt::InetTransfer against local HTTP and HTTPS test servers and checks what a caller gets
 * back from it. Many of the tests script a server reply by path, run one blocking request through
 * Fetch, which turns a thrown VbError into plain fields, and then compare the outcome with what
 * the server or proxy recorded. Others call Execute directly, to watch the states, the chunks or a
 * cancel while the event loop runs. Parameterised suites hold tables of replies, body and head
 * bounds, redirects and connection reuse, and a fixture covers downloads to a file. Nearly all
 * state is local to a test; the extra CA certificates are set for the whole class, so a scoped
 * object has to take them back.
 */
#include "platform/inettransfer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "platform/inputlimits.h"
#include "platform/vberror.h"
#include "support/httptestserver.h"
#include "support/memorywatch.h"

using testsupport::HttpReply;
using testsupport::HttpTestProxy;
using testsupport::HttpTestServer;
using namespace Qt::StringLiterals;

namespace {

// Runs one request cycle and hands back the error it raised (number 0: none).
struct Outcome {
  // Stays default-constructed when the request throws, because the assignment in Fetch is then not
  // reached. A test that expects an error and an empty body relies on this.
  vt::InetResponse response;
  qint32 error = 0;
  QString description;
};
// The flag is taken by reference and handed on as one, so a timer or guard that changes the
// caller's variable during the wait is noticed. Bound to a literal, it refers to a temporary that
// lives until the call has returned, which is long enough because the request ends inside it.
Outcome Fetch(vt::InetTransfer& inet, const QUrl& url, const bool& cancel = false,
              const QString& op = QStringLiteral("GET"), const QString& headers = QString(),
              qint64 maxBody = vt::limits::kTextReply) {
  Outcome o;
  try {
    // Blocks until the request has ended. Only VbError is turned into an Outcome; another
    // exception type leaves Fetch and fails the test.
    o.response = vt::RunRequest(inet, url, cancel, op, headers, maxBody);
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
  // The extra headers are one string with CRLF between the lines. The value "a b" holds a space,
  // so the check on the server's side shows that a value is not cut at blanks.
  const Outcome o = Fetch(inet, server.url(QStringLiteral("/data/upload.txt")), false, QStringLiteral("GET"),
                          QStringLiteral("If-Modified-Since: Mon, 01 Jan 2024 00:00:00 GMT\r\nX-Test: a b"));
  ASSERT_EQ(o.error, 0) << o.description.toStdString();
  EXPECT_EQ(o.response.statusLine, QStringLiteral("HTTP/1.1 200 OK"));
  EXPECT_TRUE(o.response.ok());
  // The raw header text begins with the status line, so code that walks through it must expect a
  // first line that is not a name and value pair.
  EXPECT_TRUE(o.response.headers.startsWith(QStringLiteral("HTTP/1.1 200 OK\r\n")));
  // Asked for in lower case although the server sent "Last-Modified": the lookup ignores case. A
  // header that is absent gives an empty string, not an error.
  EXPECT_EQ(o.response.header(QStringLiteral("last-modified")),
            QStringLiteral("Tue, 02 Jan 2024 03:04:05 GMT"));
  EXPECT_EQ(o.response.header(QStringLiteral("X-Missing")), QString());
  EXPECT_EQ(o.response.body, QByteArray("1,2,3\n"));

  // Fatal on purpose: the next line takes element 0, which must exist.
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
  // The page has 5000 bytes so that Content-Length can be told from the size of what arrives: the
  // header must say 5000 while the body stays empty. A client that waited for the announced bytes
  // after a HEAD would run into the time-out.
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
  // Limit on silence, given to setRequestTimeout in seconds. The replies that stall use 1 to keep
  // the run short; the others use 5, which they should not reach.
  int timeoutSeconds;
  qint32 error;            // 0: a completed reply
  const char* statusLine;  // for a completed reply
  bool ok;
  // UTF-16 text, compared as a prefix only, so the description may go on with further detail.
  const char16_t* descriptionStart;  // for an error
};
// GoogleTest finds this overload by the argument's type and prints the case's name; without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

// Builds replies that differ from a plain 200 just in status, phrase and body. The reason may be
// empty, which gives the status line without a phrase.
HttpReply WithStatus(int status, const QByteArray& reason, const QByteArray& body = "body") {
  HttpReply r = HttpReply::Ok(body);
  r.status = status;
  r.reason = reason;
  return r;
}

class ReplyTest : public testing::TestWithParam<ReplyCase> {};

// An HTTP error status still counts as a completed reply with error 0 and ok() false, while a
// broken or silent connection raises ErrNetwork. Whichever way the cycle ends, the component must
// be idle afterwards.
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

// The two odd 200 rows fix how ok() reads the status line: "HTTP/1.1 200" passes, "HTTP/1.1 200
// Fine" does not, though the number is the same. The two dropped connections share one message,
// whether the close comes before the reply or inside its body, and so do the two stalled ones.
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
      // Test names may hold only letters, digits and underscores, so "200 with another phrase"
      // becomes "200_with_another_phrase". The cast is needed because std::isalnum is undefined
      // for negative char values.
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
// A static function working on text alone, so no server is needed. Letter case is ignored in "OK",
// and the number has to stand by itself: "HTTP/1.1 2000" contains 200 but is refused, as is an
// empty line.
TEST_P(StatusLineTest, OkWhenItHolds200OkOrABare200) {
  EXPECT_EQ(vt::InetTransfer::IsStatusOK(QString::fromLatin1(GetParam().line)), GetParam().ok);
}
INSTANTIATE_TEST_SUITE_P(
    Lines, StatusLineTest,
    testing::Values(StatusCase{"HTTP/1.1 200 OK", true}, StatusCase{"HTTP/2 200", true},
                    StatusCase{"HTTP/1.1 200", true}, StatusCase{"HTTP/1.0 200 OK", true},
                    StatusCase{"HTTP/1.1 200 ok", true}, StatusCase{"HTTP/1.1 200 Ok", true},
                    StatusCase{"HTTP/1.1 404 Not Found", false}, StatusCase{"HTTP/1.1 2000", false},
                    StatusCase{"HTTP/1.1 304 Not Modified", false}, StatusCase{"", false}));

TEST(InetTransferTest, TimeoutCountsSilenceNotTheWholeTransfer) {
  // The body takes about 2.4 s in all, but never pauses for a second: the
  // one-second time-out must not end it.
  HttpTestServer server;
  // 12000 bytes in pieces of 1000 make 12 pieces, each 200 ms apart. Every piece must restart the
  // one-second count; a timer started once for the request would cut the body off after about five
  // of them.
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

// A body that trickles in never trips the time-out without progress; the
// deadline of the whole request ends it, and what came is not kept. A
// request that ends within its deadline is untouched, and the deadline of
// one request does not reach into the next.
TEST(InetTransferTest, TheDeadlineEndsARequestThatTricklesAndNoOther) {
  HttpTestServer server;
  // One byte every 50 ms would take about 50 s for 1000 bytes, yet each silence is far below the
  // five-second time-out. That leaves the deadline as the only limit that can end the request
  // early.
  HttpReply trickle = HttpReply::Ok(QByteArray(1000, 'q'));
  trickle.chunkSize = 1;
  trickle.chunkDelayMs = 50;
  server.setReply(u"/trickle"_s, trickle);
  server.setFile(u"/quick"_s, "quick");
  vt::InetTransfer inet;
  inet.setRequestTimeout(5);
  // In milliseconds, unlike the time-out above, which is in seconds. It stays set for later
  // requests, and each of them gets the full 600 ms anew.
  inet.setRequestDeadline(600);
  QElapsedTimer t;
  t.start();
  const Outcome slow = Fetch(inet, server.url(u"/trickle"_s));
  EXPECT_EQ(slow.error, vt::ErrNetwork);
  EXPECT_TRUE(slow.description.startsWith(u"サーバーからの応答に時間がかかりすぎるため、受信を中止しました。"_s))
      << slow.description.toStdString();
  // At least 550 ms shows that the deadline was not cut short, with 50 ms allowed for the clock.
  // Less than 5000 ms shows that it acted before the silence limit could have.
  EXPECT_GE(t.elapsed(), 600 - 50);
  EXPECT_LT(t.elapsed(), 5000);
  EXPECT_FALSE(inet.StillExecuting());
  EXPECT_TRUE(slow.response.body.isEmpty());

  const Outcome quick = Fetch(inet, server.url(u"/quick"_s));
  ASSERT_EQ(quick.error, 0) << quick.description.toStdString();
  EXPECT_EQ(quick.response.body, QByteArray("quick"));
  // Idle past the deadline of the request before: nothing fires.
  QTest::qWait(700);
  // The 700 ms wait is longer than the 600 ms deadline, so a timer left running from the quick
  // request would have fired by now and left an error text here.
  EXPECT_EQ(inet.ResponseInfo(), QString());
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

// Uses Execute and GetChunk directly, without RunRequest: the body is held by the component after
// completion and handed out piece by piece.
TEST(InetTransferTest, LargeBodyComesInPiecesOfAtMostTheChunkSize) {
  HttpTestServer server;
  // Two full pieces of 160000 and a rest: 400001 - 2 * 160000 = 80001. The odd last byte would
  // show up a size that was rounded.
  QByteArray big(400001, '\0');
  // The cast keeps the low eight bits, so the pattern runs through all 256 values before it
  // repeats. It includes zero bytes, which would expose code that treats the body as a C string.
  for (qsizetype i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  server.setFile(QStringLiteral("/big.vtd"), big);

  vt::InetTransfer inet;
  // Connected before Execute, or the first state could be missed.
  QSignalSpy states(&inet, &vt::InetTransfer::StateChanged);
  inet.Execute(server.url(QStringLiteral("/big.vtd")));
  EXPECT_TRUE(inet.StillExecuting());
  // qWaitFor keeps the event loop turning, which the transfer needs to make progress. A plain
  // sleep here would stall both the client and anything else served by this thread.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !inet.StillExecuting(); }, 10000));
  ASSERT_FALSE(states.isEmpty());
  EXPECT_EQ(states.last().at(0).toInt(), vt::InetTransfer::icResponseCompleted);
  EXPECT_EQ(states.first().at(0).toInt(), vt::InetTransfer::icResponseReceived);

  QList<qsizetype> sizes;
  QByteArray all;
  // An empty piece is the sign that the body is used up. Asking again after the end must give an
  // empty piece once more and not start over.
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
  // Connected without a context object, the lambda runs directly in the thread that emits. The
  // recorded thread is therefore the emitter's own and is not hidden by a queued delivery.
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
  // Far above the 10 s allowed below, so an end within that limit must come from the flag and not
  // from the time-out. The error number tells the two apart as well.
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
  // The server sees the close only when its socket events are handled, so the count is polled and
  // not read once.
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 5000));
}

TEST(InetTransferTest, CancelFlagAlreadySetSendsNothing) {
  HttpTestServer server;
  server.setFile(QStringLiteral("/a"), "a");
  vt::InetTransfer inet;
  const bool cancel = true;
  EXPECT_EQ(Fetch(inet, server.url(QStringLiteral("/a")), cancel).error, vt::ErrCancel);
  // Gives a request sent by mistake time to reach the server; checking at once could pass before
  // it arrived.
  QTest::qWait(100);
  EXPECT_EQ(server.requestCount(), 0);
}

TEST(InetTransferTest, CancelDuringARequestReportsNoState) {
  HttpTestServer server;
  server.setReply(QStringLiteral("/hang"), HttpReply::WithMode(HttpReply::Mode::NeverAnswer));
  vt::InetTransfer inet;
  QSignalSpy states(&inet, &vt::InetTransfer::StateChanged);
  inet.Execute(server.url(QStringLiteral("/hang")));
  // Cancel has to meet a request that is really under way, so the test first waits until the
  // server has it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() == 1; }, 5000));
  inet.Cancel();
  EXPECT_FALSE(inet.StillExecuting());
  // A state that was queued before the cancel would be delivered during this wait. The spy has to
  // stay empty, because the caller ended the request itself and expects no further call.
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
  // The refusal is thrown by Execute itself and must leave the first request untouched, which is
  // why StillExecuting is checked next and the first request is then cancelled explicitly.
  EXPECT_THROW(inet.Execute(server.url(QStringLiteral("/hang"))), vt::VbError);
  EXPECT_TRUE(inet.StillExecuting());
  inet.Cancel();
}

TEST(InetTransferTest, MalformedHeaderLineIsRefusedBeforeSending) {
  vt::InetTransfer inet;
  try {
    // The header text is examined inside Execute, so the error arrives as an exception from this
    // call and not later as a state. Nothing needs to listen at the address, and the component
    // must remain idle.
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
  // A proxy is asked with the complete URL and not just the path, so the target is compared with
  // the server's full encoded address.
  EXPECT_EQ(proxy.targets()[0], server.url(QStringLiteral("/data/upload.txt")).toEncoded());

  // Back to no named proxy: the request goes straight to the server.
  inet.setProxy(QString());
  EXPECT_EQ(Fetch(inet, server.url(QStringLiteral("/data/upload.txt"))).error, 0);
  // Still one target: the second request reached the server without passing through the proxy, so
  // the cleared name took effect on the same object.
  EXPECT_EQ(proxy.targets().size(), 1);
}

TEST(InetTransferTest, MalformedProxyNameIsRefused) {
  vt::InetTransfer inet;
  // Three ways to be malformed: a port above 65535, a blank in the host name, and a port that is
  // not a number. Each is refused when the name is set, before a request could use it.
  for (const QString& bad :
       {QStringLiteral("host:99999"), QStringLiteral("a b:80"), QStringLiteral("host:port")}) {
    try {
      inet.setProxy(bad);
      // Does not end the test, so the remaining names are still tried after one was wrongly
      // accepted.
      ADD_FAILURE() << bad.toStdString();
    } catch (const vt::VbError& e) {
      EXPECT_EQ(e.Number(), vt::ErrNetwork);
    }
  }
  EXPECT_NO_THROW(inet.setProxy(QStringLiteral("http://proxy.local:8080")));
  EXPECT_NO_THROW(inet.setProxy(QStringLiteral("proxy.local")));
}

TEST(InetTransferTest, UntrustedCertificateIsRefused) {
  // The test certificate is not registered as trusted here, so the handshake has to fail. The
  // outcome depends on TrustTestCertificate having been destroyed in whatever test ran before.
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

// ------------------------------------------------------------------ bounds

std::string CaseName(const char* name) {
  std::string s = name;
  for (char& ch : s) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return s;
}

// The starts of the three messages that the tests below tell apart: too much data, a reply that
// breaks the protocol, and a redirect that was not followed. BodyCase keeps pointers to them, so
// they need static lifetime.
const QString kTooLarge = u"サーバーからの応答が大きすぎるため、受信を中止しました。"_s;
const QString kBadReply = u"サーバーからの応答が正しくないため、受信を中止しました。"_s;
const QString kRedirect = u"サーバーからのリダイレクトに従えませんでした。"_s;

// Sets the cancel flag once the process has grown by `limit` bytes: a fault
// in the bounds then fails the test instead of taking the machine's memory.
class MemoryGuard {
 public:
  // Holds a reference to the caller's flag, so the flag has to be declared before the guard and
  // outlive it. Growth is counted from this moment, which leaves out memory already held by
  // earlier tests.
  MemoryGuard(bool& cancel, qint64 limit) : start_(testsupport::ResidentMemory()) {
    // With the timer as context, the connection ends together with the guard. The lambda also
    // keeps `this`, so the guard must stay in place; its QTimer member already rules out copying.
    QObject::connect(&poll_, &QTimer::timeout, [this, &cancel, limit] {
      if (testsupport::ResidentMemory() - start_ > limit) cancel = true;
    });
    // Checks every 20 ms, but only while an event loop runs, as it does while the request waits.
    // Code that blocked the thread would not be stopped.
    poll_.start(20);
  }

 private:
  qint64 start_;
  QTimer poll_;
};

// Servers that never stop sending: each request fails at the bound of a
// text reply, and the memory stays low.
struct EndlessCase {
  const char* name;
  HttpReply reply;
};
void PrintTo(const EndlessCase& c, std::ostream* os) { *os << c.name; }

class EndlessReplyTest : public testing::TestWithParam<EndlessCase> {};

// A bound that failed would let the guard set the flag, and the request would then end with
// ErrCancel. The expected ErrNetwork and its text therefore prove that the component stopped by
// itself.
TEST_P(EndlessReplyTest, FailsAtTheBoundAndFreesWhatItHeld) {
  HttpTestServer server;
  server.setReply(u"/data/upload.txt"_s, GetParam().reply);
  vt::InetTransfer inet;
  inet.setRequestTimeout(30);
  bool cancel = false;
  const qint64 before = testsupport::ResidentMemory();
  // The peak is a running maximum of the process, so it is reset before the request; otherwise a
  // larger peak of an earlier test would be measured.
  testsupport::ResetPeakMemory();
  // 500 MiB is the emergency stop, well above the 100 MiB that the test tolerates, so an ordinary
  // failure is reported by the memory check and not hidden by a cancel.
  const MemoryGuard guard(cancel, 500 * vt::limits::kMiB);
  const Outcome o = Fetch(inet, server.url(u"/data/upload.txt"_s), cancel);
  EXPECT_EQ(o.error, vt::ErrNetwork) << o.description.toStdString();
  EXPECT_TRUE(o.description.startsWith(kTooLarge)) << o.description.toStdString();
  EXPECT_LT(testsupport::PeakMemory() - before, 100 * vt::limits::kMiB);
  EXPECT_FALSE(inet.StillExecuting());
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 5000));
}

HttpReply Endless(HttpReply::Mode mode) { return HttpReply::WithMode(mode, QByteArray()); }

// The first two replies give no length in advance, so the bound can only act on bytes as they are
// counted. The third announces 10^12 bytes, a number beyond 32 bits, and must end with the same
// message.
INSTANTIATE_TEST_SUITE_P(
    Servers, EndlessReplyTest,
    testing::Values(EndlessCase{"endless body", Endless(HttpReply::Mode::Endless)},
                    EndlessCase{"endless chunked body", Endless(HttpReply::Mode::EndlessChunked)},
                    EndlessCase{
                        "Content-Length of 10^12",
                        Endless(HttpReply::Mode::Endless).addHeader("Content-Length", "1000000000000")}),
    [](const testing::TestParamInfo<EndlessCase>& p) { return CaseName(p.param.name); });

// The bound of the body, framed each way the server may frame it.
struct BodyCase {
  const char* name;
  HttpReply reply;
  qint32 error;
  // Null in the rows that succeed, where it is not read. The tests dereference it only when an
  // error is expected.
  const QString* description;  // the start of the error's text
};
void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

// The bytes run from a to z and start again, so body[26] is 'a' once more, and a lost or doubled
// piece shows in the comparison.
HttpReply Body(HttpReply::Mode mode, qsizetype size) {
  QByteArray body(size, '\0');
  for (qsizetype i = 0; i < size; ++i) body[i] = static_cast<char>('a' + i % 26);
  HttpReply r = HttpReply::WithMode(mode, body);
  // 97 does not divide the sizes used: 1000 bytes are ten chunks of 97 and one of 30. The bound is
  // thus met inside the last chunk and not on a chunk's edge.
  r.chunkSize = 97;
  return r;
}

class BodyBoundTest : public testing::TestWithParam<BodyCase> {};

TEST_P(BodyBoundTest, ABodyUpToTheBoundIsTakenWholeAndOneByteMoreFails) {
  HttpTestServer server;
  server.setReply(u"/x"_s, GetParam().reply);
  vt::InetTransfer inet;
  inet.setRequestTimeout(10);
  // The bound of 1000 bytes is passed explicitly and is inclusive: 1000 bytes are delivered whole,
  // 1001 fail. On failure nothing of the body is handed over, not even the first 1000 bytes.
  const Outcome o = Fetch(inet, server.url(u"/x"_s), false, u"GET"_s, QString(), 1000);
  EXPECT_EQ(o.error, GetParam().error) << o.description.toStdString();
  if (GetParam().error == 0) {
    EXPECT_EQ(o.response.body, GetParam().reply.body);
    EXPECT_TRUE(o.response.ok());
  } else {
    EXPECT_TRUE(o.description.startsWith(*GetParam().description)) << o.description.toStdString();
    EXPECT_TRUE(o.response.body.isEmpty());
  }
}

// The first four rows try the bound with an announced length and with chunks, and expect the
// message for too much data. The last three stay far below 1000 bytes and fail for their framing
// alone, with the other message: 200 bytes of chunks against a length of 150, an overlong chunk
// size line, and 20 bytes against a length of 10.
INSTANTIATE_TEST_SUITE_P(
    Bodies, BodyBoundTest,
    testing::Values(
        BodyCase{"announced length at the bound", Body(HttpReply::Mode::Complete, 1000), 0, nullptr},
        BodyCase{"announced length beyond", Body(HttpReply::Mode::Complete, 1001), vt::ErrNetwork,
                 &kTooLarge},
        BodyCase{"chunks up to the bound", Body(HttpReply::Mode::Chunked, 1000), 0, nullptr},
        BodyCase{"chunks beyond", Body(HttpReply::Mode::Chunked, 1001), vt::ErrNetwork, &kTooLarge},
        BodyCase{"chunks beyond the announced length",
                 Body(HttpReply::Mode::Chunked, 200).addHeader("Content-Length", "150"), vt::ErrNetwork,
                 &kBadReply},
        BodyCase{"a chunk size with an extension of 2 KB",
                 [] {
                   // Built in a lambda called on the spot, because the extension is a plain field
                   // and cannot be set in a chained call as a header can.
                   HttpReply r = Body(HttpReply::Mode::Chunked, 200);
                   r.chunkExtension = ";x=" + QByteArray(2048, 'e');
                   return r;
                 }(),
                 vt::ErrNetwork, &kBadReply},
        BodyCase{"two lengths that differ",
                 Body(HttpReply::Mode::Complete, 20).addHeader("Content-Length", "10"), vt::ErrNetwork,
                 &kBadReply}),
    [](const testing::TestParamInfo<BodyCase>& p) { return CaseName(p.param.name); });

// A reply in small chunks: the lines of the chunks' framing are no part of
// the head, and do not count against its bound.
TEST(InetTransferTest, ALargeReplyInSmallChunksIsTakenWhole) {
  HttpTestServer server;
  // 3000000 bytes in chunks of 64 make 46875 chunks, each with a size line and a closing line
  // break. At six bytes a chunk that is about 280 KB of framing, which would soon use up a bound
  // meant for the head if it were counted there.
  HttpReply reply = Body(HttpReply::Mode::Chunked, 3 * 1000 * 1000);
  reply.chunkSize = 64;
  server.setReply(u"/x"_s, reply);
  vt::InetTransfer inet;
  inet.setRequestTimeout(30);
  const Outcome o = Fetch(inet, server.url(u"/x"_s));
  ASSERT_EQ(o.error, 0) << o.description.toStdString();
  EXPECT_EQ(o.response.body, reply.body);
}

// The response head's bounds: a line, the number of lines.
struct HeadCase {
  const char* name;
  // A function, because the table is filled when tests are registered, even for runs that leave
  // these out. Stored as replies, 200000 headers and a value of 1 MB would be built and held every
  // time.
  std::function<HttpReply()> reply;  // made when the test runs
  bool ok;
};
void PrintTo(const HeadCase& c, std::ostream* os) { *os << c.name; }

// The names are numbered from X-H0, so the lines are distinct and cannot be merged. count tests
// the number of lines, valueSize the length of one.
HttpReply WithHeaders(int count, qsizetype valueSize) {
  HttpReply r = HttpReply::Ok("body");
  for (int i = 0; i < count; ++i) r.addHeader("X-H" + QByteArray::number(i), QByteArray(valueSize, 'v'));
  return r;
}

class HeadBoundTest : public testing::TestWithParam<HeadCase> {};

TEST_P(HeadBoundTest, AHeadBeyondItsBoundsFailsTheRequest) {
  HttpTestServer server;
  const HttpReply reply = GetParam().reply();
  server.setReply(u"/x"_s, reply);
  vt::InetTransfer inet;
  inet.setRequestTimeout(30);
  const Outcome o = Fetch(inet, server.url(u"/x"_s));
  if (GetParam().ok) {
    ASSERT_EQ(o.error, 0) << o.description.toStdString();
    EXPECT_TRUE(o.response.ok());
    // Takes the pair at index 1 as X-H0, which relies on the reply having one header of its own in
    // front of it. value() gives an empty pair when the index is out of range, so a shorter list
    // fails the comparison without a crash.
    EXPECT_EQ(o.response.header(u"X-H0"_s).size(), reply.headers.value(1).second.size());
    EXPECT_EQ(o.response.body, QByteArray("body"));
  } else {
    EXPECT_EQ(o.error, vt::ErrNetwork);
    EXPECT_TRUE(o.description.startsWith(kBadReply)) << o.description.toStdString();
  }
}

// Two rows lie far beyond a bound and two well within, so the exact limits may move without
// touching the table. The accepted heads have a single value of 10240 bytes, or 100 lines of 100
// bytes each.
INSTANTIATE_TEST_SUITE_P(
    Heads, HeadBoundTest,
    testing::Values(HeadCase{"a header line of 1 MB", [] { return WithHeaders(1, 1 << 20); }, false},
                    HeadCase{"200000 header lines", [] { return WithHeaders(200000, 1); }, false},
                    HeadCase{"a header line of 10 KB", [] { return WithHeaders(1, 10 * 1024); }, true},
                    HeadCase{"100 header lines", [] { return WithHeaders(100, 100); }, true}),
    [](const testing::TestParamInfo<HeadCase>& p) { return CaseName(p.param.name); });

// ------------------------------------------------------------------ redirects

// A chain of `hops` redirects from /r0 to /final, which answers 200 with a
// header of its own; the Locations alternate between absolute and relative.
void Chain(HttpTestServer& server, int hops) {
  for (int i = 0; i < hops; ++i) {
    const QString next = i + 1 == hops ? u"/final"_s : u"/r"_s + QString::number(i + 1);
    HttpReply r = HttpReply::Ok("moved");
    r.status = 302;
    r.reason = "Found";
    r.addHeader("Location", i % 2 == 0 ? server.url(next).toEncoded() : next.toLatin1());
    // Marks the replies in between. If headers of a redirect leaked into the final response, X-Hop
    // or Location would be found there.
    r.addHeader("X-Hop", QByteArray::number(i));
    server.setReply(u"/r"_s + QString::number(i), r);
  }
  server.setReply(u"/final"_s, HttpReply::Ok("final").addHeader("X-Final", "yes"));
}

class RedirectChainTest : public testing::TestWithParam<int> {};

// Five redirects are the limit. With six, /r0 to /r5 each answer with a redirect and the sixth
// one, to /final, is not followed, so /final must have no request at all.
TEST_P(RedirectChainTest, UpToFiveAreFollowedAndTheFinalReplyIsReported) {
  HttpTestServer server;
  Chain(server, GetParam());
  vt::InetTransfer inet;
  inet.setRequestTimeout(10);
  const Outcome o = Fetch(inet, server.url(u"/r0"_s));
  if (GetParam() > 5) {
    EXPECT_EQ(o.error, vt::ErrNetwork);
    EXPECT_TRUE(o.description.startsWith(kRedirect)) << o.description.toStdString();
    EXPECT_EQ(server.requestCount(u"/final"_s), 0);
    return;
  }
  ASSERT_EQ(o.error, 0) << o.description.toStdString();
  EXPECT_EQ(o.response.statusLine, u"HTTP/1.1 200 OK"_s);
  EXPECT_TRUE(o.response.ok());
  EXPECT_EQ(o.response.header(u"X-Final"_s), u"yes"_s);
  EXPECT_EQ(o.response.header(u"X-Hop"_s), QString());
  EXPECT_EQ(o.response.header(u"Location"_s), QString());
  EXPECT_EQ(o.response.body, QByteArray("final"));
}

INSTANTIATE_TEST_SUITE_P(Hops, RedirectChainTest, testing::Values(1, 2, 5, 6),
                         [](const testing::TestParamInfo<int>& p) {
                           return std::to_string(p.param) + "_redirects";
                         });

// Trusts the TLS test server's certificate for as long as it lives.
struct TrustTestCertificate {
  // The certificates are a static setting shared by all transfers, so the object has to exist
  // before the first https request. The destructor sets an empty list and does not restore an
  // earlier one; two of these must not overlap, or the first to end takes the trust from the
  // other.
  TrustTestCertificate() { vt::InetTransfer::SetExtraCaCertificatesForTest({HttpTestServer::Certificate()}); }
  ~TrustTestCertificate() { vt::InetTransfer::SetExtraCaCertificatesForTest({}); }
};

// The location goes into the header unchanged, so a test can pass an absolute address, a bare path
// or another scheme.
HttpReply MovedTo(const QByteArray& location) {
  HttpReply r = HttpReply::Ok("moved");
  r.status = 301;
  r.reason = "Moved Permanently";
  return r.addHeader("Location", location);
}

TEST(InetTransferRedirectTest, FromHttpsOnlyToHttps) {
  const TrustTestCertificate trust;
  HttpTestServer plain;
  HttpTestServer secure(HttpTestServer::Transport::Https);
  plain.setFile(u"/b"_s, "plain");
  secure.setFile(u"/c"_s, "secure");
  secure.setReply(u"/down"_s, MovedTo(plain.url(u"/b"_s).toEncoded()));
  secure.setReply(u"/along"_s, MovedTo("/c"));
  plain.setReply(u"/up"_s, MovedTo(secure.url(u"/c"_s).toEncoded()));
  vt::InetTransfer inet;
  inet.setRequestTimeout(10);

  const Outcome down = Fetch(inet, secure.url(u"/down"_s));
  EXPECT_EQ(down.error, vt::ErrNetwork);
  EXPECT_TRUE(down.description.startsWith(kRedirect)) << down.description.toStdString();
  // Has to stand before the /up request below, which asks the plain server. Zero here shows that
  // the redirect was refused before a connection to the http target was used.
  EXPECT_EQ(plain.requestCount(), 0);

  // The Location is just "/c" and takes its scheme from the address asked, so it stays on https
  // and is allowed.
  const Outcome along = Fetch(inet, secure.url(u"/along"_s));
  ASSERT_EQ(along.error, 0) << along.description.toStdString();
  EXPECT_EQ(along.response.body, QByteArray("secure"));

  const Outcome up = Fetch(inet, plain.url(u"/up"_s));
  ASSERT_EQ(up.error, 0) << up.description.toStdString();
  EXPECT_EQ(up.response.body, QByteArray("secure"));
}

TEST(InetTransferRedirectTest, OtherSchemesAreRefused) {
  HttpTestServer server;
  // The path is given a new reply in each round and the transfer is new too, so one refusal cannot
  // influence the next.
  for (const QByteArray& target : {QByteArray("file:///etc/passwd"), QByteArray("ftp://127.0.0.1/x"),
                                   QByteArray("javascript:alert(1)")}) {
    server.setReply(u"/x"_s, MovedTo(target));
    vt::InetTransfer inet;
    inet.setRequestTimeout(10);
    const Outcome o = Fetch(inet, server.url(u"/x"_s));
    EXPECT_EQ(o.error, vt::ErrNetwork) << target.toStdString();
    EXPECT_TRUE(o.description.startsWith(kRedirect)) << o.description.toStdString();
  }
}

// Kept to the request's own server on request: another port or host is
// refused before it is asked; without the setting it is followed.
TEST(InetTransferRedirectTest, SameServerOnlyWhenAsked) {
  HttpTestServer server, other;
  other.setFile(u"/b"_s, "other");
  server.setFile(u"/c"_s, "same");
  server.setReply(u"/away"_s, MovedTo(other.url(u"/b"_s).toEncoded()));
  server.setReply(u"/along"_s, MovedTo(server.url(u"/c"_s).toEncoded()));
  // Same port and same machine, but written as localhost: the hosts are compared as names, not as
  // resolved addresses, so this counts as another server.
  server.setReply(u"/byname"_s, MovedTo("http://localhost:" + QByteArray::number(server.port()) + "/c"));
  vt::InetTransfer inet;
  inet.setRequestTimeout(10);
  inet.setSameServerRedirects(true);

  const Outcome away = Fetch(inet, server.url(u"/away"_s));
  EXPECT_EQ(away.error, vt::ErrNetwork);
  EXPECT_TRUE(away.description.startsWith(u"別のサーバーへのリダイレクトには従いません。"_s))
      << away.description.toStdString();
  const Outcome byName = Fetch(inet, server.url(u"/byname"_s));
  EXPECT_EQ(byName.error, vt::ErrNetwork);
  // Checked before the setting is switched off below, since the last request does reach the other
  // server.
  EXPECT_EQ(other.requestCount(), 0);
  const Outcome along = Fetch(inet, server.url(u"/along"_s));
  ASSERT_EQ(along.error, 0) << along.description.toStdString();
  EXPECT_EQ(along.response.body, QByteArray("same"));

  // The rule can be changed between requests on the same object; the same /away reply that was
  // refused is now followed.
  inet.setSameServerRedirects(false);
  const Outcome followed = Fetch(inet, server.url(u"/away"_s));
  ASSERT_EQ(followed.error, 0) << followed.description.toStdString();
  EXPECT_EQ(followed.response.body, QByteArray("other"));
}

// The redirect policy, each pair of addresses: never from https to http nor
// to another scheme; with the same-server rule only to the same scheme, host
// and port, or to https on the same host.
struct RedirectRuleCase {
  // Used directly as the test name, without CaseName, so it may hold only letters, digits and
  // underscores.
  const char* label;
  const char* from;
  const char* to;
  bool sameServer;
  vt::InetTransfer::Redirect expected;
};
void PrintTo(const RedirectRuleCase& c, std::ostream* os) { *os << c.label; }
class RedirectRuleTest : public testing::TestWithParam<RedirectRuleCase> {};

// Asks the static decision function alone, without a connection, so host names that do not exist
// can be used. The tests with real servers check that requests obey the answer.
TEST_P(RedirectRuleTest, DecidesWhereARedirectMayGo) {
  const RedirectRuleCase& c = GetParam();
  EXPECT_EQ(vt::InetTransfer::RedirectAllowed(QUrl(QString::fromLatin1(c.from)), QUrl(QString::fromLatin1(c.to)),
                                              c.sameServer),
            c.expected);
}

using Rd = vt::InetTransfer::Redirect;
INSTANTIATE_TEST_SUITE_P(
    Pairs, RedirectRuleTest,
    testing::Values(
        RedirectRuleCase{"SamePlace", "http://a.jp/x", "http://a.jp/y", true, Rd::Follow},
        RedirectRuleCase{"DefaultPortSpelledOut", "http://a.jp/x", "http://A.JP:80/y", true, Rd::Follow},
        RedirectRuleCase{"UpToHttps", "http://a.jp/x", "https://a.jp/x", true, Rd::Follow},
        RedirectRuleCase{"UpToHttpsOnItsOwnPort", "http://127.0.0.1:8080/x", "https://127.0.0.1:8443/x", true,
                         Rd::Follow},
        RedirectRuleCase{"UpToHttpsElsewhere", "http://a.jp/x", "https://b.jp/x", true, Rd::OtherServer},
        RedirectRuleCase{"OtherPort", "http://a.jp/x", "http://a.jp:81/x", true, Rd::OtherServer},
        RedirectRuleCase{"HttpsOtherPort", "https://a.jp/x", "https://a.jp:8443/x", true, Rd::OtherServer},
        RedirectRuleCase{"OtherHost", "http://a.jp/x", "http://b.jp/x", true, Rd::OtherServer},
        RedirectRuleCase{"OtherHostWithoutTheRule", "http://a.jp/x", "http://b.jp/x", false, Rd::Follow},
        RedirectRuleCase{"DownToHttp", "https://a.jp/x", "http://a.jp/x", true, Rd::Refused},
        RedirectRuleCase{"DownToHttpWithoutTheRule", "https://a.jp/x", "http://a.jp/x", false, Rd::Refused},
        RedirectRuleCase{"OtherScheme", "http://a.jp/x", "ftp://a.jp/x", true, Rd::Refused}),
    [](const testing::TestParamInfo<RedirectRuleCase>& p) { return p.param.label; });

// With the same-server rule, a real move to https on the same host (and
// its own port) is followed, and a move from it back to http is not.
TEST(InetTransferRedirectTest, SameServerFollowsTheSameHostOverHttps) {
  const TrustTestCertificate trust;
  HttpTestServer plain;
  HttpTestServer secure(HttpTestServer::Transport::Https);
  secure.setFile(u"/c"_s, "secure");
  plain.setFile(u"/b"_s, "plain");
  plain.setReply(u"/up"_s, MovedTo(secure.url(u"/c"_s).toEncoded()));
  secure.setReply(u"/down"_s, MovedTo(plain.url(u"/b"_s).toEncoded()));
  vt::InetTransfer inet;
  inet.setRequestTimeout(10);
  inet.setSameServerRedirects(true);

  // The two servers listen on different ports of one host, so this passes only through the
  // exception for a step up to https.
  const Outcome up = Fetch(inet, plain.url(u"/up"_s));
  ASSERT_EQ(up.error, 0) << up.description.toStdString();
  EXPECT_EQ(up.response.body, QByteArray("secure"));
  const Outcome down = Fetch(inet, secure.url(u"/down"_s));
  EXPECT_EQ(down.error, vt::ErrNetwork);
  // The general redirect message is expected, not the one about another server, because a step
  // down from https is refused before the servers are compared.
  EXPECT_TRUE(down.description.startsWith(kRedirect)) << down.description.toStdString();
  EXPECT_EQ(plain.requestCount(u"/b"_s), 0);
}

// ------------------------------------------------------------------ to a file

class InetFileTest : public testing::Test {
 protected:
  // The counterpart of Fetch for downloads. The response brings status and headers, while the body
  // is expected in the file; the cancel flag is fixed to false, so only the server, the limits or
  // the file can end the request.
  Outcome FetchTo(const QString& path, qint64 maxBody = vt::limits::kArchiveReply) {
    Outcome o;
    try {
      o.response = vt::RunRequestToFile(inet_, server_.url(u"/R20240501.vtd"_s), path, false, maxBody);
    } catch (const vt::VbError& e) {
      o.error = e.Number();
      o.description = e.Description();
    }
    return o;
  }
  // The marker tells a missing file from an empty one, which would otherwise both read as no
  // bytes.
  QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
  }
  // Hidden files are listed too, so a temporary file left behind under a dotted name would be
  // noticed.
  QStringList Files() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

  HttpTestServer server_;
  vt::InetTransfer inet_;
  QTemporaryDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  QString path_ = dir_.filePath(u"R20240501.vtd"_s);
};

TEST_F(InetFileTest, TheBodyGoesToTheFileAsItArrives) {
  constexpr qint64 kSize = 24 * vt::limits::kMiB;  // beyond any bound of a body kept in memory
  HttpReply reply = HttpReply::WithMode(HttpReply::Mode::Generated);
  // The server produces the body as it sends. The test runs in one process with the server, so a
  // prepared array of 24 MiB would count in the memory measured below.
  reply.generatedSize = kSize;
  reply.addHeader("Last-Modified", "Wed, 01 May 2024 05:00:00 GMT");
  server_.setReply(u"/R20240501.vtd"_s, reply);
  inet_.setRequestTimeout(30);

  const qint64 before = testsupport::ResidentMemory();
  testsupport::ResetPeakMemory();
  const Outcome o = FetchTo(path_);
  const qint64 grown = testsupport::PeakMemory() - before;
  ASSERT_EQ(o.error, 0) << o.description.toStdString();
  EXPECT_TRUE(o.response.ok());
  EXPECT_EQ(o.response.header(u"Last-Modified"_s), u"Wed, 01 May 2024 05:00:00 GMT"_s);
  EXPECT_TRUE(o.response.body.isEmpty());
  // Growth must stay below 8 MiB, a third of the body, which a client collecting the body before
  // writing could not manage. The check is skipped where the platform gives no usable figures.
  if (testsupport::MemoryIsMeasurable()) {
    EXPECT_LT(grown, kSize / 3);
  }

  const QByteArray got = Read(path_);
  ASSERT_EQ(got.size(), kSize);
  bool same = true;
  // Recomputes the generated pattern, in which byte i is i modulo 251. The loop stops at the first
  // difference, and a single expectation follows, since one for each of 25 million bytes would be
  // slow and flood the log.
  for (qint64 i = 0; i < kSize && same; ++i) same = got[i] == static_cast<char>(i % 251);
  EXPECT_TRUE(same);
  EXPECT_EQ(Files(), QStringList{u"R20240501.vtd"_s});
}

// Whatever does not bring the whole body of a successful reply leaves the
// file that was there as it was, and nothing beside it.
struct KeptFileCase {
  const char* name;
  HttpReply reply;
  qint32 error;
};
void PrintTo(const KeptFileCase& c, std::ostream* os) { *os << c.name; }

class KeptFileTest : public InetFileTest, public testing::WithParamInterface<KeptFileCase> {};

TEST_P(KeptFileTest, LeavesTheFileAsItWas) {
  {
    // The inner block closes the file before the download starts, so its text is on disk and no
    // open handle stands in the way of a replacement.
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("the earlier download");
  }
  server_.setReply(u"/R20240501.vtd"_s, GetParam().reply);
  inet_.setRequestTimeout(10);
  const Outcome o = FetchTo(path_, 1000);
  // For the 404 row the error is 0: the server did answer, so a caller must look at ok() before it
  // takes the file for a new download.
  EXPECT_EQ(o.error, GetParam().error) << o.description.toStdString();
  EXPECT_EQ(Read(path_), QByteArray("the earlier download"));
  EXPECT_EQ(Files(), QStringList{u"R20240501.vtd"_s});
}

INSTANTIATE_TEST_SUITE_P(
    Replies, KeptFileTest,
    testing::Values(KeptFileCase{"not found", WithStatus(404, "Not Found", "<html>no</html>"), 0},
                    KeptFileCase{"dropped in the body",
                                 HttpReply::WithMode(HttpReply::Mode::DropMidBody, QByteArray(800, 'd')),
                                 vt::ErrNetwork},
                    KeptFileCase{"beyond the bound", Body(HttpReply::Mode::Chunked, 1001), vt::ErrNetwork}),
    [](const testing::TestParamInfo<KeptFileCase>& p) { return CaseName(p.param.name); });

TEST_F(InetFileTest, AFolderThatCannotBeWrittenIsAFileError) {
  server_.setFile(u"/R20240501.vtd"_s, "archive");
  // The folder no/such does not exist. The file is tried before the request is sent, so the server
  // must not have been asked, and the error is one of file access and not of the network.
  const Outcome o = FetchTo(dir_.filePath(u"no/such/R20240501.vtd"_s));
  EXPECT_EQ(o.error, vt::ErrPathFileAccess);
  EXPECT_TRUE(o.description.contains(u"R20240501.vtd"_s)) << o.description.toStdString();
  EXPECT_EQ(server_.requestCount(), 0);
}

// --- Kept connections ----------------------------------------------------------

// A run of requests to one server: with the connection kept alive they all
// go over one, one at a time; without, or when the server asks to close,
// each opens its own.
struct KeepCase {
  const char* name;
  bool keepAlive;
  HttpReply::Mode mode;   // of every reply
  QByteArray connection;  // the replies' Connection header, empty: none
  // Either 1, when the whole run shares a connection, or 5, one for each of the four GETs and the
  // HEAD.
  int connections;        // the run of four GETs and a HEAD takes
};
void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class KeepAliveTest : public testing::TestWithParam<KeepCase> {};

TEST_P(KeepAliveTest, ARunOfRequestsTakesTheConnectionsItShould) {
  const KeepCase& c = GetParam();
  HttpTestServer server;
  for (int i = 0; i < 4; ++i) {
    // Lengths 300 to 303 with the letters a to d, so every page differs in size and content. On a
    // shared connection, bytes left over from one reply or taken from the next would show at once.
    HttpReply r = HttpReply::WithMode(c.mode, QByteArray(300 + i, static_cast<char>('a' + i)));
    if (!c.connection.isEmpty()) r.addHeader("Connection", c.connection);
    server.setReply(u"/p%1"_s.arg(i), r);
  }
  vt::InetTransfer inet;
  inet.setRequestTimeout(5);
  inet.setKeepAlive(c.keepAlive);
  for (int i = 0; i < 4; ++i) {
    const Outcome o = Fetch(inet, server.url(u"/p%1"_s.arg(i)));
    ASSERT_EQ(o.error, 0) << i << ": " << o.description.toStdString();
    EXPECT_EQ(o.response.body, QByteArray(300 + i, static_cast<char>('a' + i))) << i;
  }
  // A HEAD reply ends with its head. A client that waited for a body here would hang on the kept
  // connection until the time-out, as no close marks the end.
  const Outcome head = Fetch(inet, server.url(u"/p0"_s), false, u"HEAD"_s);
  ASSERT_EQ(head.error, 0) << head.description.toStdString();
  EXPECT_TRUE(head.response.body.isEmpty());

  EXPECT_EQ(server.connectionCount(), c.connections);
  for (const auto& r : server.requests()) {
    // The request states the client's own wish. In the row where the server asks to close it still
    // says keep-alive, although each request then gets a new connection.
    EXPECT_EQ(r.header("Connection"), c.keepAlive ? "keep-alive" : "close") << r.index;
  }
  // A kept connection stays open for the next request; none is left open
  // otherwise.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return server.openConnections() == (c.connections == 1 ? 1 : 0); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, KeepAliveTest,
    testing::Values(KeepCase{"closed after each", false, HttpReply::Mode::Complete, {}, 5},
                    KeepCase{"kept", true, HttpReply::Mode::Complete, {}, 1},
                    KeepCase{"kept chunked", true, HttpReply::Mode::Chunked, {}, 1},
                    KeepCase{"kept, the server saying so", true, HttpReply::Mode::Complete, "Keep-Alive", 1},
                    KeepCase{"the server asks to close", true, HttpReply::Mode::Complete, "close", 5}),
    [](const testing::TestParamInfo<KeepCase>& p) { return CaseName(p.param.name); });

TEST(InetKeepAliveTest, AConnectionTheServerClosedWhileKeptIsReplacedWithoutAFailure) {
  HttpTestServer server;
  server.setFile(u"/a"_s, "a");
  server.setFile(u"/b"_s, "b");
  // The server drops a connection after 30 ms without a request, long before the next request is
  // sent.
  server.setIdleCloseMs(30);
  vt::InetTransfer inet;
  inet.setRequestTimeout(5);
  inet.setKeepAlive(true);
  ASSERT_EQ(Fetch(inet, server.url(u"/a"_s)).error, 0);
  // Makes sure that the kept connection is already closed, so that the second request has to find
  // it gone. Without the wait it could still get through on the old one.
  EXPECT_TRUE(QTest::qWaitFor([&] { return server.openConnections() == 0; }, 5000));
  const Outcome o = Fetch(inet, server.url(u"/b"_s));
  ASSERT_EQ(o.error, 0) << o.description.toStdString();
  EXPECT_EQ(o.response.body, "b");
  EXPECT_EQ(server.connectionCount(), 2);
  // Two connections but just two requests: the server saw /b once, so the stale connection was
  // replaced before the request counted as sent.
  EXPECT_EQ(server.requestCount(), 2);
}

// The server closes a kept connection as the next request comes, before a
// byte of its reply: the request goes once more over a new connection, and
// only a second such close (on a new connection) fails it. A connection
// that was not kept is never asked twice.
struct DropCase {
  const char* name;
  bool keepAlive;
  int drops;  // of /b, before its page
  bool ok;
  int asked;  // requests of /b
};
void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class KeptDropTest : public testing::TestWithParam<DropCase> {};

TEST_P(KeptDropTest, ARequestIsSentAgainOnceWhenAKeptConnectionWasClosed) {
  const DropCase& c = GetParam();
  HttpTestServer server;
  server.setFile(u"/a"_s, "a");
  // The closes come first and the page last, one reply for each request of /b. With drops = 2 the
  // list is drop, drop, page, and the page is not reached because the client gives up after the
  // second.
  QList<HttpReply> replies(c.drops, HttpReply::WithMode(HttpReply::Mode::Drop));
  replies << HttpReply::Ok("b");
  server.setReplies(u"/b"_s, replies);
  vt::InetTransfer inet;
  inet.setRequestTimeout(5);
  inet.setKeepAlive(c.keepAlive);
  // Leaves a connection behind when keep-alive is on, which is what makes the first request for /b
  // one over a kept connection.
  ASSERT_EQ(Fetch(inet, server.url(u"/a"_s)).error, 0);
  const Outcome o = Fetch(inet, server.url(u"/b"_s));
  EXPECT_EQ(o.error, c.ok ? 0 : vt::ErrNetwork) << o.description.toStdString();
  if (c.ok) {
    EXPECT_EQ(o.response.body, "b");
  }
  EXPECT_EQ(server.requestCount(u"/b"_s), c.asked);
  // The request sent again went over a connection of its own.
  const auto& req = server.requests();
  // Compares neighbours, so it starts at 1. The step from /a to /b is left out, as these two are
  // meant to share a connection; a repeated /b must come over a different one.
  for (qsizetype i = 1; i < req.size(); ++i) {
    if (req[i].path == "/b" && req[i - 1].path == "/b") {
      EXPECT_NE(req[i].connection, req[i - 1].connection);
    }
  }
}

// A kept connection closed once gives two requests and a page; closed twice, two requests and an
// error. Without keep-alive the first close is already the error, after a single request.
INSTANTIATE_TEST_SUITE_P(Drops, KeptDropTest,
                         testing::Values(DropCase{"kept, closed once", true, 1, true, 2},
                                         DropCase{"kept, closed twice", true, 2, false, 2},
                                         DropCase{"not kept, closed once", false, 1, false, 1}),
                         [](const testing::TestParamInfo<DropCase>& p) { return CaseName(p.param.name); });

// A kept connection carries requests to its own server only.
TEST(InetKeepAliveTest, AnotherServerGetsAConnectionOfItsOwn) {
  HttpTestServer one, two;
  one.setFile(u"/x"_s, "one");
  two.setFile(u"/x"_s, "two");
  vt::InetTransfer inet;
  inet.setRequestTimeout(5);
  inet.setKeepAlive(true);
  // The order one, two, two, one matters: it has a change of server, a repeat and a change back.
  EXPECT_EQ(Fetch(inet, one.url(u"/x"_s)).response.body, "one");
  EXPECT_EQ(Fetch(inet, two.url(u"/x"_s)).response.body, "two");
  EXPECT_EQ(Fetch(inet, two.url(u"/x"_s)).response.body, "two");
  EXPECT_EQ(Fetch(inet, one.url(u"/x"_s)).response.body, "one");
  EXPECT_EQ(one.requestCount(), 2);
  EXPECT_EQ(two.requestCount(), 2);
  // The repeat reused the connection to the second server. The first server needed two, so its
  // connection was not kept in reserve while the other was asked: one object holds one kept
  // connection at a time.
  EXPECT_EQ(two.connectionCount(), 1);
  EXPECT_EQ(one.connectionCount(), 2);
}

}  // namespace
