#include "pubdata/pubdownload.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <filesystem>
#include <map>
#include <set>

#include "common/basFileTimeStamp.h"
#include "common/globals.h"
#include "data/downloadfiles.h"
#include "platform/atomicfile.h"
#include "platform/dayserial.h"
#include "platform/inettransfer.h"
#include "platform/inputlimits.h"
#include "platform/lzh.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "pubdata/pubfetch.h"

using namespace Qt::StringLiterals;

namespace pubdata {

namespace {

// Files handed to the import at most in one go (their texts are held).
constexpr qsizetype kHandOverFiles = 64;

QString DateText(double day) { return vt::FormatDate(day, u"yyyy/mm/dd"_s); }
QString Sql(double day) { return u"#"_s + DateText(day) + u"#"_s; }
QString Count(qint64 n) { return QLocale::c().toString(n); }

QString DayName(QChar letter, double day) { return letter + vt::FormatDate(day, u"yymmdd"_s) + u".lzh"_s; }

// A handbook's term as the program numbers it: fanYY04 is (20YY, 1),
// fanYY10 (20YY, 2).
int TermOfName(const QString& name) {
  const int year = 2000 + name.mid(3, 2).toInt();
  return year * 10 + (name.mid(5, 2) == u"04"_s ? 1 : 2);
}

qint64 Seconds(double serial) { return std::llround(serial * 86400.0); }

// An HTTP date ("Wed, 01 May 2024 09:30:00 GMT") of a UTC time serial.
QString HttpDate(double utc) {
  const QDateTime t = vt::SerialToDateTime(utc);
  return QLocale::c().toString(t, u"ddd, dd MMM yyyy HH:mm:ss"_s) + u" GMT"_s;
}

// Whether a body is an HTML page rather than an archive: its type says so,
// or it opens with a tag where an archive has its method ("-lh5-" from the
// third byte).
bool LooksLikeHtml(const QByteArray& body, const QString& contentType) {
  if (contentType.contains(u"html"_s, Qt::CaseInsensitive)) return true;
  if (body.mid(2, 3) == "-lh") return false;
  const QByteArray head = body.left(512).trimmed().toLower();
  return head.startsWith('<') || head.contains("<html");
}

// What the database holds of a day.
struct HeldDay {
  int ban = 0;      // 版: the vendor's edition above 0
  int program = 0;  // 番組表内容
  int results = 0;  // 競走成績内容: 2 complete
};

std::map<int, HeldDay> ReadHeldDays(vt::Database& db, double from, double to) {
  std::map<int, HeldDay> days;
  vt::Recordset rs = db.OpenRecordset(
      u"SELECT 日付, 版, 番組表内容, 競走成績内容 FROM Ｔ登録レース情報 WHERE 日付 Between "_s + Sql(from) +
          u" And "_s + Sql(to) + u";"_s,
      vt::RecordsetType::ForwardOnly);
  while (!rs.Eof()) {
    HeldDay& d = days[static_cast<int>(std::floor(rs.Fields(0).Value().toDateSerial()))];
    d.ban = rs.Fields(1).Value().toNullableInt().valueOr(0);
    d.program = rs.Fields(2).Value().toNullableInt().valueOr(0);
    d.results = rs.Fields(3).Value().toNullableInt().valueOr(0);
    rs.MoveNext();
  }
  rs.Close();
  return days;
}

// The racer terms held (year * 10 + term), and those of the vendor's data.
void ReadHeldTerms(vt::Database& db, std::set<int>* held, std::set<int>* vendor) {
  vt::Recordset rs =
      db.OpenRecordset(u"SELECT 年, 期, 版 FROM Ｔ登録選手情報;"_s, vt::RecordsetType::ForwardOnly);
  while (!rs.Eof()) {
    const int term = rs.Fields(0).Value().toNullableInt().valueOr(0) * 10 +
                     rs.Fields(1).Value().toNullableInt().valueOr(0);
    held->insert(term);
    if (rs.Fields(2).Value().toNullableInt().valueOr(0) > 0) vendor->insert(term);
    rs.MoveNext();
  }
  rs.Close();
}

// A day serial of the first row of `sql` (a Max or Min), 0 when null.
double DayOf(vt::Database& db, const QString& sql) {
  vt::Recordset rs = db.OpenRecordset(sql, vt::RecordsetType::ForwardOnly);
  double day = 0;
  if (!rs.Eof() && !rs.Fields(0).Value().isNull()) day = std::floor(rs.Fields(0).Value().toDateSerial());
  rs.Close();
  return day;
}

}  // namespace

// ------------------------------------------------------------ kinds

bool ParseDownloadKinds(const QString& text, DownloadKinds* kinds) {
  DownloadKinds k{false, false, false};
  for (const QString& word : text.split(u',')) {
    const QString w = word.trimmed().toLower();
    if (w == u"b"_s) {
      k.program = true;
    } else if (w == u"k"_s) {
      k.results = true;
    } else if (w == u"fan"_s) {
      k.handbook = true;
    } else {
      return false;
    }
  }
  if (!k.any()) return false;
  *kinds = k;
  return true;
}

// ------------------------------------------------------------ the plan

double FirstPublicDay() { return vt::ToSerial(2005, 1, 1); }

QString HandbookNameOfDay(double day) {
  const int year = vt::Year(day);
  const bool second = vt::Month(day) >= 7;
  const int yy = (second ? year : year - 1) % 100;
  return u"fan"_s + vt::Format(yy, u"00"_s) + (second ? u"04"_s : u"10"_s) + u".lzh"_s;
}

std::vector<PlannedFile> PlanDownload(double from, double to, const DownloadKinds& kinds,
                                      const DownloadSettings& settings, double today) {
  std::vector<PlannedFile> plan;
  from = std::max(std::floor(from), FirstPublicDay());
  to = std::min(std::floor(to), std::floor(today));
  if (from > to) return plan;
  if (kinds.handbook) {
    QString last;
    for (double day = from; day <= to; ++day) {
      const QString name = HandbookNameOfDay(day);
      if (name == last) continue;
      last = name;
      plan.push_back(
          {FileKind::Handbook, day, name,
           QUrl(settings.handbookSite + u"/static_extra/pc_static/download/data/kibetsu/"_s + name)});
    }
  }
  for (double day = from; day <= to; ++day) {
    const QString month = vt::FormatDate(day, u"yyyymm"_s);
    if (kinds.program) {
      const QString name = DayName(u'b', day);
      plan.push_back(
          {FileKind::Program, day, name, QUrl(settings.programSite + u"/od2/B/"_s + month + u'/' + name)});
    }
    if (kinds.results) {
      const QString name = DayName(u'k', day);
      plan.push_back(
          {FileKind::Results, day, name, QUrl(settings.programSite + u"/od2/K/"_s + month + u'/' + name)});
    }
  }
  return plan;
}

QStringList RangeCutLines(double from, double to, double today, DateRange* left) {
  from = std::floor(from);
  to = std::floor(to);
  today = std::floor(today);
  const double first = FirstPublicDay();
  QStringList lines;
  auto span = [](double a, double b) -> QString { return DateText(a) + u"～"_s + DateText(b); };
  if (from < first && from <= to) {
    lines << span(from, std::min(to, first - 1)) + u" は、公式データの公開 ("_s + DateText(first) +
                 u"～) より前のため取得しません。"_s;
  }
  if (to > today && from <= to) {
    lines << span(std::max(from, today + 1), to) + u" は、今日 ("_s + DateText(today) +
                 u") より後のため取得しません。"_s;
  }
  if (left != nullptr) *left = {std::max(from, first), std::min(to, today)};
  return lines;
}

DateRange DefaultDownloadRange(vt::Database& db, double today) {
  today = std::floor(today);
  const double newest = DayOf(db, u"SELECT Max(日付) FROM Ｔ登録レース情報;"_s);
  if (newest == 0) return {today - 29, today};
  return {std::min(newest + 1, today), today};
}

DateRange UpdateRange(vt::Database& db, double today) {
  today = std::floor(today);
  const double complete = DayOf(db, u"SELECT Max(日付) FROM Ｔ登録レース情報 WHERE 競走成績内容 = 2;"_s);
  if (complete == 0) return {today - 29, today};
  double from = complete + 1;
  // A day of public files held without its whole results (a venue still a
  // placeholder) is asked again for a week.
  const double open = DayOf(db,
                            u"SELECT Min(日付) FROM Ｔ登録レース情報 WHERE 版 = 0 And "_s
                            u"(競走成績内容 Is Null Or 競走成績内容 <> 2) And 日付 Between "_s +
                                Sql(complete - 6) + u" And "_s + Sql(complete) + u";"_s);
  if (open != 0) from = std::min(from, open);
  return {std::min(from, today), today};
}

bool HoldsNoRace(vt::Database& db) {
  vt::Recordset rs = db.OpenRecordset(u"SELECT レースＩＤ FROM Ｔレース;"_s, vt::RecordsetType::ForwardOnly);
  const bool none = rs.Eof();
  rs.Close();
  return none;
}

// ------------------------------------------------------------ the outcome

QString DownloadCounts(const DownloadSummary& s) {
  return u"ダウンロード: 取得 "_s + Count(s.fetched) + u", 更新なし "_s + Count(s.unchanged) +
         u", 取得済み "_s + Count(s.held + s.fromCache) + u", なし "_s + Count(s.missing) +
         u", 取得できず "_s + Count(s.refused);
}

std::vector<SummaryRow> DownloadRows(const DownloadSummary& s) {
  std::vector<SummaryRow> rows;
  for (const DownloadOutcome& f : s.files) {
    if (f.result == DownloadOutcome::Result::Missing) {
      rows.push_back({f.name, u"ありません"_s, f.text});
    } else if (f.result == DownloadOutcome::Result::Refused) {
      rows.push_back({f.name, u"取得できません"_s, f.text});
    }
  }
  return rows;
}

QStringList DownloadSummaryLines(const DownloadSummary& download, const ImportSummary& import) {
  QStringList lines;
  lines << DownloadCounts(download);
  if (download.cancelled) lines << u"ダウンロードは中止されました。"_s;
  if (!download.stopped.isEmpty()) lines << download.stopped;
  for (const SummaryRow& r : DownloadRows(download))
    lines << r.file + u": "_s + r.result + u": "_s + r.reason;
  lines << SummaryLines(import);
  return lines;
}

bool AnyRefused(const DownloadSummary& download, const ImportSummary& import) {
  return download.AnyRefused() || import.AnyRefused();
}

// ------------------------------------------------------------ the engine

namespace {

enum class Action { Held, ImportCached, Fetch, Conditional };
enum class Got { New, Same, Missing, Refused, Cached };

struct WorkItem {
  const PlannedFile* file = nullptr;
  Action action = Action::Fetch;
};

// What became of one file on the fetching thread, or a step of it.
struct Settled {
  size_t item = 0;        // in the work list
  bool starting = false;  // only: its request begins
  Got got = Got::Refused;
  QString reason;              // Refused: why
  QByteArray text;             // the archive's text: of what came (New), else of the cached file
  bool cached = false;         // the cache holds the file, whole
  bool asked = false;          // a request was made for it
  QString stopped;             // the site failing: the fetching ends here
  std::exception_ptr failure;  // what keeps the cache from being written
};

// The fetching, on a thread of its own so that the import of what came
// runs meanwhile: one request at a time with the download's manners
// (PoliteFetcher) and the conditional requests; each file checked, written
// and renamed into the cache. What comes is queued for the import's thread
// in order; the fetching waits when it is far ahead.
class Fetcher final : public QueuedFetcher<Settled> {
 public:
  Fetcher(const std::vector<WorkItem>& work, const DownloadSettings& settings, const QString& cache)
      : QueuedFetcher(settings, 128), work_(work), cache_(cache) {}

 protected:
  void Work() override;

 private:
  Settled Settle(size_t item);
  Got Fetch(const PlannedFile& f, bool conditional, QString* reason, QByteArray* text);

  const std::vector<WorkItem>& work_;
  const QString cache_;
};

void Fetcher::Work() {
  for (size_t i = 0; i < work_.size() && !stop_; ++i) {
    Settled s = Settle(i);
    Post(std::move(s));
    if (!SiteDown().isEmpty()) {
      Settled end;
      end.stopped = SiteDown();
      Post(std::move(end));
      break;
    }
  }
}

// The text of a cached archive; false when it is not sound.
bool CachedText(const QString& path, QByteArray* text) {
  try {
    *text = vt::LzhUnpackFile(path).bytes;
    return true;
  } catch (const vt::VbError&) {
    return false;
  }
}

Settled Fetcher::Settle(size_t item) {
  const PlannedFile& f = *work_[item].file;
  Action action = work_[item].action;
  Settled s;
  s.item = item;
  const QString path = cache_ + f.name;
  QByteArray cached;
  if (action != Action::Fetch && !CachedText(path, &cached)) {
    // A cached file spoilt since: fetched anew.
    QFile::remove(path);
    action = Action::Fetch;
  }
  if (action == Action::ImportCached) {
    s.got = Got::Cached;
    s.text = cached;
    s.cached = true;
    return s;
  }
  Settled start;
  start.item = item;
  start.starting = true;
  Post(std::move(start));
  s.asked = true;
  QByteArray text;
  s.got = Fetch(f, action == Action::Conditional, &s.reason, &text);
  s.cached = QFileInfo::exists(path);
  s.text = s.got == Got::New ? text : cached;
  return s;
}

Got Fetcher::Fetch(const PlannedFile& f, bool conditional, QString* reason, QByteArray* text) {
  const QString path = cache_ + f.name;
  const QString part = path + u".part"_s;
  QString headers;
  const double stamp = conditional ? basFileTimeStamp::GetFileTimeStamp(path, 2, false) : 0;
  if (stamp > 0) headers = u"If-Modified-Since: "_s + HttpDate(stamp);

  vt::InetResponse r;
  if (!Get(f.url, headers, vt::limits::kPublicArchive, &r, reason)) return Got::Refused;
  const int code = StatusCode(r.statusLine);
  if (code == 304) return Got::Same;
  if (code == 404 || code == 410) return Got::Missing;
  if (!r.ok()) {
    *reason = u"サーバーが受信を拒みました ("_s +
              (r.statusLine.isEmpty() ? u"?"_s : r.statusLine.section(u' ', 1)) + u")。"_s;
    return Got::Refused;
  }

  const QByteArray& bytes = r.body;
  if (LooksLikeHtml(bytes, r.header(u"Content-Type"_s))) {
    *reason = u"圧縮ファイルの代わりに HTML のページが届きました。"_s;
    return Got::Refused;
  }
  try {
    *text = vt::LzhUnpack(bytes).bytes;
  } catch (const vt::VbError& e) {
    // The reason is the text's second line.
    *reason = u"届いた圧縮ファイルが壊れています: "_s + OneLine(e.Description().section(u"\r\n"_s, 1));
    return Got::Refused;
  }
  double modified = 0;
  const bool dated = basDownload::ParseLastModified(r.header(u"Last-Modified"_s), &modified);
  if (conditional && QFileInfo::exists(path)) {
    // A server that answers a conditional request in full: its time, or
    // the bytes, tell whether the file is newer.
    if (dated && stamp > 0 && Seconds(modified) <= Seconds(stamp)) return Got::Same;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.read(vt::limits::kPublicArchive + 1) == bytes) {
      old.close();
      // The same bytes again: the cached file takes the newer time, so
      // that the next request is answered 304.
      if (dated) basFileTimeStamp::SetFileTimeStamp(path, modified, 2);
      return Got::Same;
    }
  }
  // Written beside it, stamped with the server's time, renamed: the cache
  // holds whole files only.
  struct Discard {
    QString path;
    ~Discard() { QFile::remove(path); }
  } discard{part};
  {
    QFile file(part);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
      vt::RaisePathFileAccess(part, vt::WriteFailureCause(file));
    }
  }
  if (dated) basFileTimeStamp::SetFileTimeStamp(part, modified, 2);
  std::error_code ec;
  std::filesystem::rename(QFile::encodeName(part).toStdString(), QFile::encodeName(path).toStdString(), ec);
  if (ec) vt::RaisePathFileAccess(path, QString::fromStdString(ec.message()));
  return Got::New;
}

}  // namespace

struct PublicDownloader::Impl final : ImportProgress {
  Impl(vt::Database d, DownloadSettings s, QString c, DownloadProgress& p)
      : db(std::move(d)), settings(std::move(s)), cache(std::move(c)), progress(p) {
    if (!cache.endsWith(u'/')) cache += u'/';
    settings.intervalMs = std::max(0, settings.intervalMs);
    // A wrong proxy name is told before anything starts.
    if (!settings.proxy.trimmed().isEmpty()) vt::InetTransfer().setProxy(settings.proxy);
  }

  vt::Database db;
  DownloadSettings settings;
  QString cache;
  DownloadProgress& progress;
  DownloadSummary summary;
  std::unique_ptr<PublicImporter> importer;
  ImportSummary emptyImport;
  std::atomic<bool> cancel{false};
  Fetcher* fetcher = nullptr;  // while a run fetches

  // The progress.
  int done = 0, total = 0, requestsLeft = 0, requestsDone = 0;
  QElapsedTimer started;

  // Files fetched or cached, waiting for the import, with their texts;
  // those of the days settled whole come first.
  QStringList batch;
  QHash<QString, QByteArray> batchTexts;
  qsizetype wholeDays = 0;  // files of `batch` whose days are settled

  // What the database held when the run began.
  std::map<int, HeldDay> heldDays;
  std::set<int> heldTerms, vendorTerms;

  void Run(double from, double to, const DownloadKinds& kinds);
  Action Decide(const PlannedFile& f, double today) const;
  bool DatabaseHolds(const PlannedFile& f) const;
  // Takes in what became of a file.
  void Record(const WorkItem& w, Settled& s);
  // Hands the files of the days settled to the import.
  void HandOver();
  void Take(const QString& path, const QByteArray& text);
  void Show(const QString& text);
  void Outcome(const PlannedFile& f, DownloadOutcome::Result result, const QString& text = QString());
  bool Cancelled() {
    if (!cancel && progress.CancelRequested()) cancel = true;
    return cancel;
  }

  // ImportProgress: the import's steps in the download's window.
  void ShowProgress(const QString& strText, int, int) override { Show(u"取り込み中: "_s + strText); }
  bool CancelRequested() override { return Cancelled(); }
};

PublicDownloader::PublicDownloader(vt::Database db, DownloadSettings settings, QString cacheFolder,
                                   DownloadProgress& progress)
    : d_(std::make_unique<Impl>(std::move(db), std::move(settings), std::move(cacheFolder), progress)) {}
PublicDownloader::~PublicDownloader() = default;

void PublicDownloader::Run(double from, double to, const DownloadKinds& kinds) { d_->Run(from, to, kinds); }

void PublicDownloader::Stop() {
  d_->cancel = true;
  if (d_->fetcher != nullptr) d_->fetcher->Stop();
}

const DownloadSummary& PublicDownloader::Summary() const { return d_->summary; }
const ImportSummary& PublicDownloader::Imported() const {
  return d_->importer ? d_->importer->Summary() : d_->emptyImport;
}

void PublicDownloader::Impl::Show(const QString& text) {
  progress.ShowDownload(text, done, total,
                        SecondsLeft(requestsLeft, requestsDone, started.elapsed(), settings.intervalMs));
}

void PublicDownloader::Impl::Outcome(const PlannedFile& f, DownloadOutcome::Result result,
                                     const QString& text) {
  summary.files.push_back({f.name, result, text});
  switch (result) {
    case DownloadOutcome::Result::Fetched: ++summary.fetched; break;
    case DownloadOutcome::Result::Unchanged: ++summary.unchanged; break;
    case DownloadOutcome::Result::Missing: ++summary.missing; break;
    case DownloadOutcome::Result::Refused: ++summary.refused; break;
  }
}

Action PublicDownloader::Impl::Decide(const PlannedFile& f, double today) const {
  const bool cached = QFileInfo::exists(cache + f.name);
  if (f.kind == FileKind::Handbook) {
    const int term = TermOfName(f.name);
    if (vendorTerms.count(term)) return Action::Held;
    if (!cached) return Action::Fetch;
    return heldTerms.count(term) ? Action::Held : Action::ImportCached;
  }
  const int day = static_cast<int>(f.date);
  const auto found = heldDays.find(day);
  const HeldDay held = found == heldDays.end() ? HeldDay{} : found->second;
  // The vendor's days stay as they are: the import leaves them alone.
  if (held.ban > 0) return Action::Held;
  const bool past = f.date < std::floor(today);
  // A past day the database holds complete: its record is enough, whatever
  // the cache holds (the files may have come from disk).
  if (past && held.results == 2) return Action::Held;
  if (!cached) return Action::Fetch;
  if (!past || f.kind == FileKind::Results) return Action::Conditional;
  return DatabaseHolds(f) ? Action::Held : Action::ImportCached;
}

bool PublicDownloader::Impl::DatabaseHolds(const PlannedFile& f) const {
  if (f.kind == FileKind::Handbook) return heldTerms.count(TermOfName(f.name)) > 0;
  const auto found = heldDays.find(static_cast<int>(f.date));
  if (found == heldDays.end()) return false;
  if (f.kind == FileKind::Results) return found->second.results == 2;
  return found->second.program > 0 || found->second.results == 2;
}

void PublicDownloader::Impl::Take(const QString& path, const QByteArray& text) {
  batch << path;
  if (!text.isNull()) batchTexts.insert(path, text);
}

void PublicDownloader::Impl::Run(double from, double to, const DownloadKinds& kinds) {
  const double today = std::floor(vt::Today());
  const std::vector<PlannedFile> plan = PlanDownload(from, to, kinds, settings, today);
  summary.cut << RangeCutLines(from, to, today);
  summary.planned += static_cast<int>(plan.size());
  if (plan.empty()) return;

  if (!QDir().mkpath(cache)) vt::RaisePathFileAccess(cache);
  // What a run that stopped midway left half received.
  for (const QFileInfo& f : QDir(cache).entryInfoList({u"*.part*"_s}, QDir::Files | QDir::Hidden)) {
    QFile::remove(f.absoluteFilePath());
  }

  heldDays = ReadHeldDays(db, plan.front().date, plan.back().date);
  heldTerms.clear();
  vendorTerms.clear();
  ReadHeldTerms(db, &heldTerms, &vendorTerms);

  std::vector<WorkItem> work;
  for (const PlannedFile& f : plan) {
    const Action a = Decide(f, today);
    if (a == Action::Held) {
      ++summary.held;
      continue;
    }
    work.push_back({&f, a});
    if (a != Action::ImportCached) ++requestsLeft;
  }
  total = static_cast<int>(work.size());
  done = 0;
  started.start();
  if (!importer) {
    importer = std::make_unique<PublicImporter>(db, *this);
    importer->KeepWriting(true);
  }
  if (work.empty()) return;

  Fetcher fetch(work, settings, cache);
  // The fetching ends with the run, whatever ends it.
  struct Join {
    Fetcher& f;
    Impl& d;
    ~Join() {
      f.Stop();
      f.wait();
      d.fetcher = nullptr;
    }
  } join{fetch, *this};
  fetcher = &fetch;
  if (cancel) fetch.Stop();
  fetch.start();

  std::exception_ptr failure;
  QString fetching;  // the file whose request runs
  while (!Cancelled() && !fetch.Ended()) {
    for (Settled& s : fetch.Next()) {
      if (s.failure) {
        failure = s.failure;
        break;
      }
      if (!s.stopped.isEmpty()) {
        summary.stopped = s.stopped;
        continue;
      }
      const WorkItem& w = work[s.item];
      if (s.starting) {
        fetching = w.file->name;
        Show(u"ダウンロード中: "_s + fetching);
        continue;
      }
      if (fetching == w.file->name) fetching.clear();
      Record(w, s);
      ++done;
      // A day settled (never between its B and K; the handbooks come first
      // and go in with the first day).
      const bool dayEnds = s.item + 1 == work.size() || work[s.item + 1].file->date != w.file->date;
      if (w.file->kind != FileKind::Handbook && dayEnds) {
        wholeDays = batch.size();
        if (wholeDays >= kHandOverFiles) HandOver();
      }
      if (Cancelled()) break;
    }
    if (failure || Cancelled()) break;
    // What came meanwhile goes in while the fetching goes on; then the
    // window shows again the file under way.
    if (wholeDays > 0) {
      HandOver();
      if (!fetching.isEmpty()) Show(u"ダウンロード中: "_s + fetching);
    }
  }
  fetch.Stop();
  if (failure) std::rethrow_exception(failure);
  if (!Cancelled()) {
    wholeDays = batch.size();
    HandOver();
  }
  importer->Finish();
  if (Cancelled() || importer->Summary().cancelled) {
    // What came whole stays in the cache; the next run imports it.
    summary.cancelled = true;
  } else {
    Show(u"終了"_s);
  }
}

void PublicDownloader::Impl::Record(const WorkItem& w, Settled& s) {
  const PlannedFile& f = *w.file;
  const QString path = cache + f.name;
  if (s.asked) {
    --requestsLeft;
    ++requestsDone;
  }
  // A cached file spoilt since was asked for after all.
  if (w.action == Action::ImportCached && s.asked) ++requestsLeft;
  bool take = false;
  switch (s.got) {
    case Got::Cached:
      ++summary.fromCache;
      take = true;
      break;
    case Got::New:
      Outcome(f, DownloadOutcome::Result::Fetched);
      take = true;
      break;
    case Got::Same:
      Outcome(f, DownloadOutcome::Result::Unchanged);
      take = !DatabaseHolds(f);
      break;
    case Got::Missing:
      Outcome(f, DownloadOutcome::Result::Missing,
              f.kind == FileKind::Handbook
                  ? u"公式サイトにありません (まだ公開されていません)。"_s
                  : u"公式サイトにありません (レースのない日か、まだ公開されていません)。"_s);
      take = s.cached && !DatabaseHolds(f);
      break;
    case Got::Refused:
      Outcome(f, DownloadOutcome::Result::Refused, s.reason);
      take = s.cached && !DatabaseHolds(f);
      break;
  }
  if (take) Take(path, s.text);
}

void PublicDownloader::Impl::HandOver() {
  if (wholeDays == 0) return;
  const QStringList files = batch.mid(0, wholeDays);
  batch.remove(0, wholeDays);
  wholeDays = 0;
  QHash<QString, QByteArray> texts;
  for (const QString& f : files) {
    if (const auto found = batchTexts.constFind(f); found != batchTexts.constEnd()) texts.insert(f, *found);
    batchTexts.remove(f);
  }
  importer->Import(files, texts);
}

}  // namespace pubdata
