#pragma once
// The requests of the public downloads (the association's files, the
// official site's odds pages), made the one polite way, on a thread of
// their own:
//
//   class MyFetcher final : public pubdata::PoliteFetcher {
//     void Work() override { ... Get(url, headers, limit, &r, &why) ... }
//   };
//
// One request at a time, through the program's transfer component (its
// proxy and time-outs of the settings: a request without progress for the
// one, or not ended after the other, however it trickles, fails); at least
// the interval from the end of one request to the start of the next,
// failures included; a User-Agent "Vantorel/<version>"; redirects only to
// the same server (or to the same host over https), at most five; a server
// error (5xx) or 429 doubles the wait (at least the settings' back-off, at
// most their ceiling, longer when the server's Retry-After asks for it, up
// to that ceiling) and the request is made again a few times; each answer
// halves the wait again, never below the interval. A fetcher that sets
// keepAlive_ keeps its one connection to the site open from one request to
// the next, as a browser does (vt::InetTransfer::setKeepAlive): the same
// spacing, one request at a time, one connection for the whole run while
// the server keeps it. Failures in a row (no
// reply, or server errors after every retry) take the site as down: the
// fetching ends and says why.
//
// What a fetcher settles goes to the thread that drives it through a
// SettledQueue: in order, the fetching waiting when it is far ahead.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>

#include "platform/inettransfer.h"
#include "pubdata/downloadsettings.h"

namespace pubdata {

// What a fetcher settled, in order, from its thread to the thread that
// drives it. T is moved.
template <class T>
class SettledQueue {
 public:
  explicit SettledQueue(size_t ahead) : ahead_(ahead) {}

  // On the fetching thread: queues `s`, waiting while the queue is full
  // (unless the fetching stops).
  void Post(T s, const std::atomic<bool>& stop) {
    std::unique_lock<std::mutex> lock(mu_);
    room_.wait(lock, [&] { return queue_.size() < ahead_ || stop; });
    queue_.push_back(std::move(s));
    Wake();
  }
  // On the fetching thread: nothing more comes.
  void End() {
    std::lock_guard<std::mutex> lock(mu_);
    ended_ = true;
    Wake();
  }
  // Lets a full queue's Post go on (a stop).
  void Release() {
    { std::lock_guard<std::mutex> lock(mu_); }
    room_.notify_all();
  }

  // On the driving thread: what was settled since the last call; waits
  // (serving this thread's events) for something when nothing was, unless
  // the fetching ended.
  std::deque<T> Next() {
    std::unique_lock<std::mutex> lock(mu_);
    if (queue_.empty() && !ended_) {
      QEventLoop loop;
      waiting_ = &loop;
      lock.unlock();
      // The fetching wakes it; the timer is a fallback.
      QTimer::singleShot(200, &loop, &QEventLoop::quit);
      loop.exec();
      lock.lock();
      waiting_ = nullptr;
    }
    std::deque<T> out = std::exchange(queue_, {});
    room_.notify_all();
    return out;
  }
  bool Ended() {
    std::lock_guard<std::mutex> lock(mu_);
    return ended_ && queue_.empty();
  }

 private:
  void Wake() {
    if (waiting_ != nullptr) QMetaObject::invokeMethod(waiting_, "quit", Qt::QueuedConnection);
  }
  const size_t ahead_;
  std::mutex mu_;
  std::condition_variable room_;
  std::deque<T> queue_;
  QEventLoop* waiting_ = nullptr;
  bool ended_ = false;
};

// The fetching thread with the manners above. Work() runs on it; a
// failure other than a stop goes to Fail(); Finished() comes last.
class PoliteFetcher : public QThread {
 public:
  explicit PoliteFetcher(const DownloadSettings& settings);

  // From any thread: the request under way is given up, Get raises
  // ErrCancel from then on.
  void Stop();
  bool StopAsked() const { return stop_; }
  // Requests made (each retry counts); read once the thread has ended.
  int Requests() const { return requests_; }

 protected:
  void run() final;
  virtual void Work() = 0;
  virtual void Fail(std::exception_ptr failure) = 0;
  virtual void Finished() = 0;
  // Called by Stop (to release a waiting queue).
  virtual void Stopping() {}

  // A GET of `url` with the manners; `headers` are extra header lines
  // (CR LF between them) after the User-Agent. True with the reply (any
  // status but a server error or 429 after every retry); false with the
  // reason on one line (no reply, or the server erring). A failure in a
  // row too many sets SiteDown(). Raises ErrCancel after a stop.
  bool Get(const QUrl& url, const QString& headers, qint64 maxBody, vt::InetResponse* reply, QString* reason);
  // Why the site is taken as down, else empty.
  const QString& SiteDown() const { return siteDown_; }

  const DownloadSettings settings_;
  std::atomic<bool> stop_{false};
  // Set before start(): one connection kept for the run's requests.
  bool keepAlive_ = false;

 private:
  void WaitForTurn();
  void SlowDown(const vt::InetResponse& r);

  vt::InetTransfer* inet_ = nullptr;
  bool cancel_ = false;    // the request's cancel flag, set from stop_
  qint64 pace_ = 0;        // the wait from the end of a request to the start of the next
  qint64 nextWait_ = -1;   // a server's Retry-After for the next request, -1 none
  QElapsedTimer lastEnd_;  // since the last request ended
  int failuresInARow_ = 0;
  int requests_ = 0;
  QString siteDown_;
};

// A fetcher whose settled items (T, with a `failure` member) go to the
// driving thread through a SettledQueue that lets it be `ahead` items ahead.
template <class T>
class QueuedFetcher : public PoliteFetcher {
 public:
  QueuedFetcher(const DownloadSettings& settings, size_t ahead) : PoliteFetcher(settings), queue_(ahead) {}

  // On the driving thread (SettledQueue::Next and Ended).
  std::deque<T> Next() { return queue_.Next(); }
  bool Ended() { return queue_.Ended(); }

 protected:
  void Fail(std::exception_ptr failure) override {
    T failed;
    failed.failure = failure;
    Post(std::move(failed));
  }
  void Finished() override { queue_.End(); }
  void Stopping() override { queue_.Release(); }
  void Post(T s) { queue_.Post(std::move(s), stop_); }

 private:
  SettledQueue<T> queue_;
};

// The seconds a download has left: `requestsLeft` requests at the pace of
// those done so far (`requestsDone` in `elapsedMs`), never faster than the
// interval; before the first, the interval between each two and half a
// second each. The plan's estimate printed before a download is this one.
int SecondsLeft(int requestsLeft, int requestsDone, qint64 elapsedMs, int intervalMs);

// The wait a server's Retry-After value asks for, in milliseconds: seconds
// ("120") or an HTTP date ("Wed, 21 Oct 2026 07:28:00 GMT", from `now`),
// at most `ceilingMs` (a date past: 0); -1 when the value is neither.
qint64 RetryAfterMs(const QString& value, const QDateTime& now, qint64 ceilingMs);

// The status code of a status line ("HTTP/1.1 404 Not Found": 404), 0 none.
int StatusCode(const QString& statusLine);
// A failure's text on one line.
QString OneLine(QString text);

}  // namespace pubdata
