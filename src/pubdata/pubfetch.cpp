/*
 * Sends a download's GET requests one after another on the fetcher's own thread, spacing them and
 * backing off when the server errs. run() sets up the transfer object and calls Work(), where
 * Get() is used; Get() waits in WaitForTurn(), sends, and on a 429 or 5xx has SlowDown() raise the
 * pace. Once the thread runs, pace_, nextWait_ and lastEnd_ carry the spacing between requests and
 * belong to it alone, while stop_ may be set from any thread.
 */
#include "pubdata/pubfetch.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

#include "common/appversion.h"
#include "data/downloadfiles.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace pubdata {

namespace {

// Failures in a row (no reply, or server errors after every retry) after
// which the site is taken as down and the download ends.
constexpr int kFailuresInARow = 5;

}  // namespace

qint64 RetryAfterMs(const QString& value, const QDateTime& now, qint64 ceilingMs) {
  const QString v = value.trimmed();
  ceilingMs = std::max<qint64>(0, ceilingMs);
  if (v.isEmpty()) return -1;
  if (std::all_of(v.begin(), v.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
    // Compared as seconds first: a huge value never overflows.
    bool ok = false;
    const qint64 seconds = v.size() <= 18 ? v.toLongLong(&ok) : 0;
    // With a ceiling of 60000, "30" gives 30000 and "120" gives 60000; more than 18 digits leave
    // ok false and give the ceiling too.
    if (!ok || seconds > ceilingMs / 1000) return ceilingMs;
    return seconds * 1000;
  }
  double serial = 0;
  if (!basDownload::ParseLastModified(v, &serial)) return -1;
  const QDateTime at = vt::SerialToDateTime(serial);
  // The serial carries no time zone and HTTP dates are in GMT, so it is read as UTC.
  const QDateTime utc(at.date(), at.time(), Qt::UTC);
  if (!utc.isValid()) return -1;
  return std::clamp<qint64>(now.toUTC().msecsTo(utc), 0, ceilingMs);
}

int StatusCode(const QString& statusLine) {
  const QStringList parts = statusLine.split(u' ', Qt::SkipEmptyParts);
  return parts.size() >= 2 ? parts[1].toInt() : 0;
}

QString OneLine(QString text) {
  return text.replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ').trimmed();
}

PoliteFetcher::PoliteFetcher(const DownloadSettings& settings)
    : settings_(settings), pace_(std::max(0, settings.intervalMs)) {}

void PoliteFetcher::Stop() {
  // Set before Stopping(): a Post woken by the queue's release checks this flag and would go back
  // to sleep if it were still false.
  stop_ = true;
  Stopping();
}

void PoliteFetcher::run() {
  vt::InetTransfer inet;
  inet.setRequestTimeout(settings_.timeoutSeconds);
  inet.setRequestDeadline(settings_.deadlineMs);
  if (!settings_.proxy.trimmed().isEmpty()) inet.setProxy(settings_.proxy);
  inet.setSameServerRedirects(true);
  inet.setKeepAlive(keepAlive_);
  inet_ = &inet;
  // The request under way notices a stop.
  QTimer watch;
  // With inet as context the lambda runs on this thread, so the plain bool cancel_ is never
  // written from another one.
  QObject::connect(&watch, &QTimer::timeout, &inet, [this] { cancel_ = stop_; });
  watch.start(20);
  try {
    Work();
  } catch (const vt::VbError& e) {
    if (e.Number() != vt::ErrCancel) Fail(std::current_exception());
  } catch (...) {
    Fail(std::current_exception());
  }
  inet_ = nullptr;
  Finished();
}

void PoliteFetcher::WaitForTurn() {
  if (!lastEnd_.isValid()) {
    if (stop_) vt::Raise(vt::ErrCancel, u"処理が中止されました。"_s);
    return;
  }
  qint64 wait = std::max<qint64>(pace_, settings_.intervalMs);
  if (nextWait_ >= 0) wait = std::max(wait, nextWait_);
  // A Retry-After holds for one wait only; later waits go by pace_ again.
  nextWait_ = -1;
  for (;;) {
    if (stop_) vt::Raise(vt::ErrCancel, u"処理が中止されました。"_s);
    const qint64 left = wait - lastEnd_.elapsed();
    if (left <= 0) return;
    QEventLoop loop;
    // Slices of at most 50 ms let the loop see a stop soon, however long the wait.
    QTimer::singleShot(std::min<qint64>(left, 50), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  }
}

void PoliteFetcher::SlowDown(const vt::InetResponse& r) {
  const qint64 most = std::max(settings_.maxBackoffMs, settings_.intervalMs);
  // With an interval of 1000, a back-off of 5000 and a ceiling of 60000, repeated errors give
  // 5000, 10000, 20000, 40000, then 60000.
  pace_ = std::min<qint64>(std::max<qint64>({pace_ * 2, settings_.backoffMs, settings_.intervalMs}), most);
  const qint64 after = RetryAfterMs(r.header(u"Retry-After"_s), vt::CurrentDateTime(), most);
  if (after > 0) nextWait_ = after;
}

bool PoliteFetcher::Get(const QUrl& url, const QString& headers, qint64 maxBody, vt::InetResponse* reply,
                        QString* reason) {
  QString all = u"User-Agent: Vantorel/"_s + QString::number(App::Major) + u'.' +
                QString::number(App::Minor) + u'.' + QString::number(App::Revision);
  if (!headers.isEmpty()) all += u"\r\n"_s + headers;
  for (int attempt = 0;; ++attempt) {
    WaitForTurn();
    ++requests_;
    try {
      *reply = vt::RunRequest(*inet_, url, cancel_, u"GET"_s, all, maxBody);
    } catch (const vt::VbError& e) {
      lastEnd_.start();
      // Only a network failure becomes a false return, without a retry; a stop and other errors
      // pass up to run().
      if (e.Number() != vt::ErrNetwork) throw;
      *reason = OneLine(e.Description());
      if (++failuresInARow_ >= kFailuresInARow) {
        siteDown_ = u"公式サイトとの通信に続けて失敗したため、ダウンロードを中止しました。"_s;
      }
      return false;
    }
    lastEnd_.start();
    const int code = StatusCode(reply->statusLine);
    if (code == 429 || code >= 500) {
      SlowDown(*reply);
      // With retries at 2 a request is sent at most three times, and the whole series counts as
      // one failure in a row.
      if (attempt < settings_.retries) continue;
      *reason = u"サーバーがエラーを返し続けたため、受信できません ("_s + reply->statusLine.section(u' ', 1) +
                u")。"_s;
      if (++failuresInARow_ >= kFailuresInARow) {
        siteDown_ = u"公式サイトがエラーを返し続けたため、ダウンロードを中止しました。"_s;
      }
      return false;
    }
    // Any other status, a 404 included, shows that the site answers, so the count starts over.
    failuresInARow_ = 0;
    pace_ = std::max<qint64>(settings_.intervalMs, pace_ / 2);
    return true;
  }
}

int SecondsLeft(int requestsLeft, int requestsDone, qint64 elapsedMs, int intervalMs) {
  if (requestsLeft == 0) return 0;
  if (requestsDone > 0) {
    // 4 requests done in 10000 ms make 2500 each, so 10 more take 25 seconds.
    const double each = std::max<double>(static_cast<double>(elapsedMs) / requestsDone, intervalMs);
    return static_cast<int>(std::ceil(each * requestsLeft / 1000.0));
  }
  // Before the first: the interval between two requests (none before the
  // first) and about half a second for each request itself.
  return static_cast<int>(std::ceil((intervalMs * (requestsLeft - 1.0) + 500.0 * requestsLeft) / 1000.0));
}

}  // namespace pubdata
