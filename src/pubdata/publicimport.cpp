#include "pubdata/publicimport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <future>
#include <map>
#include <set>
#include <system_error>

#include "common/basData.h"
#include "common/basFunction.h"
#include "data/basImport.h"
#include "data/racertotals.h"
#include "platform/dayserial.h"
#include "platform/processors.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "pubdata/pubbuild.h"
#include "pubdata/pubhandbook.h"
#include "pubdata/pubsource.h"
#include "pubdata/pubstore.h"

using namespace Qt::StringLiterals;

namespace pubdata {

namespace {

// A day's results change the figures of the days after it: of every venue
// for as long as the longest period of a racer's figures reaches, of its
// own venues for as long as a motor's or boat's.
constexpr int kDependentDays = 184;

// Days written in one transaction (each in its own nested one).
constexpr int kDaysPerCommit = 64;

QString KindName(FileKind kind) {
  switch (kind) {
    case FileKind::Program: return u"番組表"_s;
    case FileKind::Results: return u"競走成績"_s;
    case FileKind::Handbook: return u"期別成績"_s;
  }
  return {};
}

QString DateText(double day) { return vt::FormatDate(day, u"yyyy/mm/dd"_s); }

QString Count(qint64 n) { return QLocale::c().toString(n); }

// A file of the import.
struct Entry {
  QString path;
  std::optional<FileKind> kind;
  double date = 0;   // a program's or results' race day
  int outcome = -1;  // its place in the summary
  std::optional<QByteArray> text;  // its text when the caller had it at hand
};

// The text of a file of the import: the one at hand, else the file's.
QByteArray TextOf(const Entry& e, QString* memberName = nullptr) {
  if (e.text) return *e.text;
  return ReadPublicText(e.path, memberName);
}

// A file of a day read and parsed (off the writing thread).
struct ReadDayFile {
  size_t entry = 0;
  FileKind kind = FileKind::Program;
  std::optional<ProgramFile> program;
  std::optional<ResultFile> results;
  std::exception_ptr failure;
};

ReadDayFile ReadDay(const Entry& e, size_t index) {
  ReadDayFile out;
  out.entry = index;
  out.kind = *e.kind;
  try {
    const QByteArray text = TextOf(e);
    const QString name = QFileInfo(e.path).fileName();
    if (*e.kind == FileKind::Program) {
      out.program = ParseProgramFile(text, name, e.date);
    } else {
      out.results = ParseResultFile(text, name, e.date);
    }
  } catch (...) {
    out.failure = std::current_exception();
  }
  return out;
}

std::vector<ReadDayFile> ReadDayFiles(const std::vector<Entry>& entries, std::vector<size_t> which) {
  std::vector<ReadDayFile> out;
  for (size_t i : which) out.push_back(ReadDay(entries[i], i));
  return out;
}

// The host the race import's writer reports to: the import's progress.
class WriterHost final : public basImport::ImportHost {
 public:
  explicit WriterHost(ImportProgress& progress) : progress_(progress) {}
  void ShowImportProgress(int, const QString&, int, int) override {}
  void SetCurrentText(int, const QString&) override {}
  bool ProcessEventsAndCheckCancel() override { return progress_.CancelRequested(); }
  QString CurrentFileName() const override { return {}; }
  void DeleteAfterImport() override {}

 private:
  ImportProgress& progress_;
};

// Merges what a file gives of a day into the venues' sources: a venue's
// program or results replace those held; a placeholder replaces nothing.
void Merge(std::map<int, VenueSource>& venues, const ProgramFile& file) {
  for (const ProgramVenue& v : file.venues) {
    VenueSource& s = venues[v.jyo];
    s.jyo = v.jyo;
    if (v.placeholder) {
      s.pending = true;
    } else {
      s.program = v;
    }
  }
}
void Merge(std::map<int, VenueSource>& venues, const ResultFile& file) {
  for (const ResultVenue& v : file.venues) {
    VenueSource& s = venues[v.jyo];
    s.jyo = v.jyo;
    if (v.placeholder) {
      s.pending = true;
    } else {
      s.results = v;
    }
  }
}

// The public days held that a handbook changes: those with racers it made
// known (whose sex the rows leave unknown), and those with venues that have
// results but no program in the term the handbook is in force (their
// classes and rates are the handbook's).
std::set<int> HandbookDays(vt::Database& db, const std::vector<std::pair<HandbookTerm, QSet<int>>>& known) {
  std::set<int> days;
  if (known.empty() || !db.HasTable(kBookTable)) return days;
  const std::vector<int> publicDays = PublicDays(db);
  const std::set<int> isPublic(publicDays.begin(), publicDays.end());
  QSet<int> racers;
  for (const auto& [term, set] : known) {
    racers.unite(set);
    const double from = term.ki == 1 ? vt::ToSerial(term.year, 7, 1) : vt::ToSerial(term.year + 1, 1, 1);
    const double to = term.ki == 1 ? vt::ToSerial(term.year, 12, 31) : vt::ToSerial(term.year + 1, 6, 30);
    db.ScanParts({u"SELECT DISTINCT 日付 FROM "_s + kBookTable + u" WHERE 番組表 = False And 競走成績 = True And "_s +
                  u"日付 Between #"_s + vt::FormatDate(from, u"yyyy/mm/dd"_s) + u"# And #"_s +
                  vt::FormatDate(to, u"yyyy/mm/dd"_s) + u"#;"_s},
                 [&](int, const vt::ScanRow& row) { days.insert(static_cast<int>(row.Double(0))); });
  }
  if (!racers.isEmpty() && !isPublic.empty()) {
    db.ScanParts({u"SELECT DISTINCT Ｔ出走選手.レースＩＤ \\ 10000, 登録番号 FROM Ｔ出走選手 WHERE 性別コード Is Null;"_s},
                 [&](int, const vt::ScanRow& row) {
                   const int day = static_cast<int>(row.Int(0));
                   if (racers.contains(static_cast<int>(row.Int(1))) && isPublic.count(day)) days.insert(day);
                 });
  }
  return days;
}

// A day read from its files, merged with what it held and built, ready to
// be written: made on a second thread while the day before is written. It
// takes the day into the context as if it were written (the history, the
// meetings, the racers), so that the next day can be built; a day that then
// fails to be written makes the context read again.
struct PreparedDay {
  int day = 0;
  std::vector<ReadDayFile> read;  // the day's files (their failures refused)
  StoredDay stored;               // what the day held
  std::vector<VenueSource> venues;
  BuiltDay built;
  std::exception_ptr failure;  // the building failed: the files are refused
};

void Prepare(PreparedDay& work, BuildContext& ctx, const std::vector<Entry>& entries,
             const std::vector<size_t>& files) {
  work.read = ReadDayFiles(entries, files);
  if (work.stored.vendor) return;
  try {
    std::map<int, VenueSource> venues;
    for (const VenueSource& v : work.stored.venues) venues[v.jyo] = v;
    // The files in the order given: a later one's venues over an earlier one's.
    for (const ReadDayFile& f : work.read) {
      if (f.failure) continue;
      if (f.program) Merge(venues, *f.program);
      if (f.results) Merge(venues, *f.results);
    }
    for (auto& [jyo, v] : venues) work.venues.push_back(std::move(v));
    ctx.history.BeginDay(work.day);
    work.built = BuildDay(ctx, work.day, work.venues, work.stored.kept);
    TakeBuiltDay(ctx, work.built, work.stored.kaisaiIds);
  } catch (...) {
    work.failure = std::current_exception();
  }
}

}  // namespace

bool ImportSummary::AnyRefused() const {
  return std::any_of(files.begin(), files.end(),
                     [](const FileOutcome& f) { return f.result == FileOutcome::Result::Refused; });
}

QStringList FindPublicFiles(const QStringList& paths) {
  QStringList files;
  for (const QString& path : paths) {
    const QFileInfo info(path);
    if (!info.isDir()) {
      files << path;
      continue;
    }
    QStringList found;
    QDirIterator it(path, QDir::Files | QDir::Readable, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString f = it.next();
      const QString suffix = QFileInfo(f).suffix().toLower();
      if (suffix == u"lzh"_s || suffix == u"txt"_s) found << f;
    }
    std::sort(found.begin(), found.end());
    files << found;
  }
  return files;
}

QString SummaryCounts(const ImportSummary& s) {
  return u"取り込み: 日数 "_s + Count(s.days) + u", レース "_s + Count(s.races) + u", 出走 "_s +
         Count(s.entrants) + u", 払戻金 "_s + Count(s.payouts) + u", 選手 "_s + Count(s.racers);
}

std::vector<SummaryRow> SummaryRows(const ImportSummary& s) {
  std::vector<SummaryRow> rows;
  for (const FileOutcome& f : s.files) {
    if (f.result == FileOutcome::Result::Imported) continue;
    const QString what = f.result == FileOutcome::Result::Refused ? u"取り込めません"_s : u"取り込みません"_s;
    // A reason on one line (a parser's reason has its own line break).
    QString reason = QString(f.text).replace(u"\r\n"_s, u" "_s).replace(u'\n', u' ').replace(u'\r', u' ');
    rows.push_back({QFileInfo(f.path).fileName(), what, reason});
  }
  return rows;
}

std::vector<SummaryRow> ImportedRows(const ImportSummary& s) {
  std::vector<SummaryRow> rows;
  for (const FileOutcome& f : s.files) {
    if (f.result != FileOutcome::Result::Imported) continue;
    rows.push_back({QFileInfo(f.path).fileName(), u"取り込みました"_s, f.text});
  }
  return rows;
}

QStringList SummaryLines(const ImportSummary& s) {
  QStringList lines;
  lines << SummaryCounts(s);
  if (s.cancelled) lines << u"取り込みは中止されました。"_s;
  for (const SummaryRow& r : SummaryRows(s)) lines << r.file + u": "_s + r.result + u": "_s + r.reason;
  return lines;
}

struct PublicImporter::Impl {
  Impl(vt::Database d, ImportProgress& p) : db(std::move(d)), progress(p), host(p) {}

  vt::Database db;
  ImportProgress& progress;
  WriterHost host;
  ~Impl() {
    try {
      EndWriting();
    } catch (...) {
      // Nothing to report it to: the rows are committed, only not yet synced.
    }
  }

  ImportSummary summary;
  basImport::OpenRaceTables tables;
  // The writing of many transactions: ended with each import, or kept
  // between the imports of a session that asked for it (KeepWriting) until
  // a group of days is written or the session ends.
  std::unique_ptr<vt::BulkWrite> bulk;
  bool keepWriting = false;
  int daysInBulk = 0;
  void EndWriting() {
    tables.Close();
    if (bulk) bulk->End();
    bulk.reset();
    daysInBulk = 0;
    // The racers' totals of the days written.
    racertotals::RefreshAtOnce(db);
  }
  // The racers whose rows the days' files made, counted once each.
  QSet<int> racersFromDays;
  // Racers the handbooks of the current run made known, by term.
  std::vector<std::pair<HandbookTerm, QSet<int>>> known;
  // What the runs know, kept while the days come in forward.
  std::unique_ptr<BuildContext> ctx;
  // ctx->racers as just read, nothing written since: not read again.
  bool racersAsRead = false;
  int lastDone = 0;                           // the last day in the history
  std::map<int, std::set<int>> publicVenues;  // the public venue-days held, by day

  void Outcome(const Entry& e, FileOutcome::Result result, const QString& text) {
    FileOutcome& f = summary.files[static_cast<size_t>(e.outcome)];
    f.result = result;
    f.text = text;
  }
  void Refuse(const Entry& e, const vt::VbError& error) {
    Outcome(e, FileOutcome::Result::Refused, error.Description());
  }

  void Run(const QStringList& files, const QHash<QString, QByteArray>& texts);
  void Identify(std::vector<Entry>& entries);
  bool Handbooks(std::vector<Entry>& entries, int& done, int total);
  void Days(std::vector<Entry>& entries, int& done, int total);
  // What the import knows, read again from the database from `day` on.
  void Reload(int day);
  // Writes a prepared day in its own transaction. Failed: its files were
  // refused and nothing of it written. With `filesOnly` (nothing but its
  // files asks for the day), a day whose every file was refused is left as
  // it was: Refused.
  enum class DayResult { Written, Skipped, Failed, Refused, Cancelled };
  DayResult WriteDayOf(PreparedDay& work, std::vector<Entry>& entries, bool filesOnly);
};

PublicImporter::PublicImporter(vt::Database db, ImportProgress& progress)
    : d_(std::make_unique<Impl>(std::move(db), progress)) {}
PublicImporter::~PublicImporter() = default;

const ImportSummary& PublicImporter::Summary() const { return d_->summary; }

void PublicImporter::KeepWriting(bool blnKeep) { d_->keepWriting = blnKeep; }

void PublicImporter::Finish() {
  d_->EndWriting();
  racertotals::AfterTotals(d_->db, [this] { return !d_->progress.CancelRequested(); });
}

void PublicImporter::Import(const QStringList& files) { d_->Run(files, {}); }
void PublicImporter::Import(const QStringList& files, const QHash<QString, QByteArray>& texts) {
  d_->Run(files, texts);
}

void PublicImporter::Impl::Identify(std::vector<Entry>& entries) {
  for (Entry& e : entries) {
    const QString name = QFileInfo(e.path).fileName();
    NameInfo info = InfoOfName(name);
    if (!info.kind) {
      // A name of our own: the archive's member or the text's first bytes
      // tell.
      try {
        QString member;
        const QByteArray text = ReadPublicText(e.path, &member);
        if (!member.isEmpty()) info = InfoOfName(member);
        if (!info.kind) {
          if (const std::optional<FileKind> kind = SniffKind(text)) {
            info.kind = kind;
            if (*kind == FileKind::Program) info.date = ParseProgramFile(text, name).date;
            if (*kind == FileKind::Results) info.date = ParseResultFile(text, name).date;
          }
        }
      } catch (...) {
        Refuse(e, vt::CurrentError());
        continue;
      }
    }
    if (!info.kind) {
      Outcome(e, FileOutcome::Result::Skipped, u"公式データのファイルではありません。"_s);
      continue;
    }
    if (info.kind != FileKind::Handbook && info.date == 0) {
      // Neither its name nor a venue of it prints the race day.
      Outcome(e, FileOutcome::Result::Refused,
              u"レース日がわかりません（ファイル名に日付がなく、どの場もデータ準備中です）。"_s);
      continue;
    }
    e.kind = info.kind;
    e.date = info.date;
  }
}

bool PublicImporter::Impl::Handbooks(std::vector<Entry>& entries, int& done, int total) {
  struct Read {
    size_t entry;
    HandbookFile file;
    HandbookTerm term;
  };
  std::vector<Read> books;
  for (size_t i = 0; i < entries.size(); ++i) {
    Entry& e = entries[i];
    if (e.kind != FileKind::Handbook || summary.files[static_cast<size_t>(e.outcome)].result != FileOutcome::Result::Imported) {
      continue;
    }
    try {
      const QString name = QFileInfo(e.path).fileName();
      Read r{i, ParseHandbookFile(TextOf(e), name), {}};
      r.term = TermOfHandbook(r.file, name);
      books.push_back(std::move(r));
    } catch (...) {
      Refuse(e, vt::CurrentError());
    }
  }
  std::stable_sort(books.begin(), books.end(), [](const Read& a, const Read& b) {
    return a.term.year * 10 + a.term.ki < b.term.year * 10 + b.term.ki;
  });
  if (!books.empty()) racersAsRead = false;
  for (const Read& r : books) {
    const Entry& e = entries[r.entry];
    const QString termText = QString::number(r.term.year) + (r.term.ki == 1 ? u"年前期"_s : u"年後期"_s);
    progress.ShowProgress(termText + u" "_s + KindName(FileKind::Handbook), done, total);
    if (progress.CancelRequested()) return false;
    try {
      db.BeginTrans();
      HandbookWritten written;
      try {
        written = WriteHandbook(db, *ctx, r.file, r.term);
        db.CommitTrans();
      } catch (...) {
        db.Rollback();
        throw;
      }
      if (written.vendor) {
        Outcome(e, FileOutcome::Result::Skipped,
                termText + u" は業者のデータで取り込み済みのため、取り込みません。"_s);
      } else {
        summary.racers += written.racers;
        known.emplace_back(written.term, written.newlyKnown);
        Outcome(e, FileOutcome::Result::Imported,
                termText + u" "_s + KindName(FileKind::Handbook) + u" "_s + Count(static_cast<qint64>(r.file.records.size())) + u"人"_s);
      }
    } catch (...) {
      Refuse(e, vt::CurrentError());
    }
    ++done;
  }
  return true;
}

void PublicImporter::Impl::Run(const QStringList& files, const QHash<QString, QByteArray>& texts) {
  std::vector<Entry> entries;
  for (const QString& f : files) {
    Entry& e = entries.emplace_back();
    e.path = f;
    if (const auto found = texts.constFind(f); found != texts.constEnd()) e.text = *found;
    e.outcome = static_cast<int>(summary.files.size());
    FileOutcome& o = summary.files.emplace_back();
    o.path = f;
  }
  Identify(entries);
  if (!ctx) {
    ctx = std::make_unique<BuildContext>();
    ctx->db = db;
    ctx->racers.Load(db);
    racersAsRead = true;
  }
  int total = 0;
  for (const Entry& e : entries) {
    if (e.kind == FileKind::Handbook) ++total;
  }
  std::set<double> dates;
  for (const Entry& e : entries) {
    if (e.kind && e.kind != FileKind::Handbook) dates.insert(e.date);
  }
  total += static_cast<int>(dates.size());
  int done = 0;
  const int daysBefore = summary.days;
  if (!bulk) bulk = std::make_unique<vt::BulkWrite>(db);
  try {
    if (!Handbooks(entries, done, total)) {
      summary.cancelled = true;
    } else {
      Days(entries, done, total);
    }
  } catch (...) {
    try {
      EndWriting();
    } catch (...) {
      // The first failure is the one reported.
    }
    throw;
  }
  daysInBulk += summary.days - daysBefore;
  if (!keepWriting || daysInBulk >= kDaysPerCommit || summary.cancelled) {
    const bool wroteDays = daysInBulk > 0;
    EndWriting();
    // What the program keeps of the runs now totalled; a stop ends it (the
    // next import goes on with it).
    if (!summary.cancelled) racertotals::AfterTotals(db, [this] { return !progress.CancelRequested(); });
    // The history as the days written left it, for the next import to go
    // on from (the daily update's one day need not read a year of rows for
    // it); a run that wrote nothing leaves the file as it was.
    if (wroteDays && !summary.cancelled && ctx && lastDone > 0) ctx->history.Keep(db, lastDone);
  }
  // What the cancel left out.
  for (const Entry& e : entries) {
    FileOutcome& f = summary.files[static_cast<size_t>(e.outcome)];
    if (summary.cancelled && f.result == FileOutcome::Result::Imported && f.text.isEmpty()) {
      f.result = FileOutcome::Result::Skipped;
      f.text = u"取り込みが中止されました。"_s;
    }
  }
}

void PublicImporter::Impl::Reload(int day) {
  if (!racersAsRead) ctx->racers.Load(db);
  racersAsRead = false;
  ctx->history = History();
  if (!ctx->history.Restore(db, day)) ctx->history.Load(db, day);
  // The meetings the days from `day` on may belong to.
  ctx->book.Load(db, day - 40);
  // The public venue-days a day from `day` on may change (those after it):
  // the years before are never asked for.
  publicVenues.clear();
  for (const auto& [d, jyos] : PublicVenueDays(db, day)) publicVenues[d].insert(jyos.begin(), jyos.end());
  lastDone = day - 1;
}

void PublicImporter::Impl::Days(std::vector<Entry>& entries, int& done, int total) {
  // The files of each day.
  std::map<int, std::vector<size_t>> byDay;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (!e.kind || e.kind == FileKind::Handbook) continue;
    if (summary.files[static_cast<size_t>(e.outcome)].result != FileOutcome::Result::Imported) continue;
    byDay[static_cast<int>(e.date)].push_back(i);
  }
  // The days to write: the files' days, the public days held whose racers a
  // handbook made known (or whose programs are missing, in the term the
  // handbook is in force), and the public days held after a day written
  // whose figures depend on it.
  std::set<int> queue;
  for (const auto& [day, list] : byDay) queue.insert(day);
  const std::set<int> handbookDays = HandbookDays(db, known);
  queue.insert(handbookDays.begin(), handbookDays.end());
  // The days to build again whatever becomes of their files.
  std::set<int> asked = handbookDays;
  known.clear();
  if (queue.empty()) return;
  total += static_cast<int>(queue.size()) - static_cast<int>(byDay.size());
  // The history and the meetings as the database holds them before the
  // first day, unless the last run left them there.
  if (!(lastDone > 0 && *queue.begin() > lastDone)) Reload(*queue.begin());

  // A day a file or handbook changed changes the public days held after it;
  // a day only built again with them does not change them further.
  auto dependents = [&](int day) {
    if (!byDay.count(day) && !handbookDays.count(day)) return;
    const std::set<int>& jyos = publicVenues[day];
    for (auto it = publicVenues.upper_bound(day); it != publicVenues.end(); ++it) {
      if (it->first > day + kDependentDays) {
        // Beyond the racers' periods, only the motors and boats of its venues.
        if (it->first > day + kMotorDays + 1) break;
        bool same = false;
        for (int j : it->second) same = same || jyos.count(j) > 0;
        if (!same) continue;
      }
      asked.insert(it->first);
      if (queue.insert(it->first).second) ++total;
    }
  };

  // The next day: what it holds is read here, then its files are read and
  // it is built on a second thread (where a second processor can do it)
  // while the day before is written (`beside`); here when no day is written
  // meanwhile (the first day, the day after a day read again), which a
  // thread would only wait for.
  const bool ahead = vt::ProcessorCount() > 1;
  std::unique_ptr<PreparedDay> next;
  std::future<void> building;
  auto start = [&](bool beside) {
    const int day = *queue.begin();
    queue.erase(queue.begin());
    // The days held between the last one and this one.
    if (lastDone + 1 < day) ctx->history.Absorb(db, lastDone + 1, day);
    lastDone = day;
    next = std::make_unique<PreparedDay>();
    next->day = day;
    next->stored = LoadStoredDay(db, *ctx, day);
    // A day held from the vendor's files stays as it is, for the history too.
    if (next->stored.vendor) ctx->history.Absorb(db, day, day + 1);
    // Read here, not on the second thread.
    ctx->racers.Term(db, day);
    if (day <= ctx->racers.NewestHeld()) ctx->racers.ResolveLatestDays(db);
    std::vector<size_t> files;
    if (const auto found = byDay.find(day); found != byDay.end()) files = found->second;
    PreparedDay* work = next.get();
    if (ahead && beside) {
      try {
        building = std::async(std::launch::async, Prepare, std::ref(*work), std::ref(*ctx), std::cref(entries), files);
        return;
      } catch (const std::system_error&) {
        // No thread to be had: the day is built here.
      }
    }
    Prepare(*work, *ctx, entries, files);
  };
  auto finish = [&]() -> std::unique_ptr<PreparedDay> {
    if (building.valid()) building.get();
    return std::move(next);
  };

  int inGroup = 0;
  bool cancelled = false;
  try {
    start(false);
    while (next) {
      std::unique_ptr<PreparedDay> work = finish();
      // A day that only its files ask for changes nothing when they were
      // all refused, nor do the days after it. Otherwise the day's venues,
      // those it held and those it brings, go in before the days that depend
      // on them are looked for: a day not held before changes the motors and
      // boats of its venues for a whole period.
      const bool filesOnly = !asked.count(work->day);
      const bool refused = filesOnly && !work->read.empty() &&
                           std::all_of(work->read.begin(), work->read.end(),
                                       [](const ReadDayFile& f) { return f.failure != nullptr; });
      if (!refused) {
        for (const VenueSource& v : work->venues) publicVenues[work->day].insert(v.jyo);
        dependents(work->day);
      }
      if (!queue.empty()) start(true);
      progress.ShowProgress(DateText(work->day), done, total);
      if (progress.CancelRequested()) {
        cancelled = true;
        break;
      }
      if (inGroup == 0) db.BeginTrans();
      ++inGroup;
      const DayResult result = WriteDayOf(*work, entries, filesOnly);
      if (result == DayResult::Cancelled) {
        cancelled = true;
        break;
      }
      if (result == DayResult::Failed || (result == DayResult::Refused && work->stored.any)) {
        // The context took the day as written: read it again from the
        // database, where the day's rows stay as they were.
        const int again = next ? next->day : work->day + 1;
        if (next) queue.insert(finish()->day);
        if (inGroup > 0) {
          db.CommitTrans();
          inGroup = 0;
        }
        Reload(again);
        if (!next && !queue.empty()) start(false);
      }
      ++done;
      if (inGroup == kDaysPerCommit) {
        db.CommitTrans();
        inGroup = 0;
      }
    }
    if (next) finish();
    if (inGroup > 0) {
      db.CommitTrans();
      inGroup = 0;
    }
  } catch (...) {
    if (building.valid()) building.wait();
    if (inGroup > 0) {
      try {
        db.CommitTrans();
      } catch (...) {
        try {
          db.Rollback();
        } catch (...) {
        }
      }
    }
    // The context may be ahead of the database: read it again next time.
    lastDone = 0;
    throw;
  }
  if (cancelled) {
    summary.cancelled = true;
    lastDone = 0;
  }
}

PublicImporter::Impl::DayResult PublicImporter::Impl::WriteDayOf(PreparedDay& work, std::vector<Entry>& entries,
                                                                  bool filesOnly) {
  const int day = work.day;
  // The files that could be read.
  std::vector<const ReadDayFile*> usable;
  for (const ReadDayFile& f : work.read) {
    if (f.failure) {
      try {
        std::rethrow_exception(f.failure);
      } catch (...) {
        Refuse(entries[f.entry], vt::CurrentError());
      }
    } else {
      usable.push_back(&f);
    }
  }
  if (filesOnly && usable.empty()) return DayResult::Refused;
  if (work.stored.vendor) {
    for (const ReadDayFile* f : usable) {
      Outcome(entries[f->entry], FileOutcome::Result::Skipped,
              DateText(day) + u" は業者のデータで取り込み済みのため、取り込みません。"_s);
    }
    return DayResult::Skipped;
  }
  EnsureBookTable(db);
  db.BeginTrans();
  try {
    if (work.failure) std::rethrow_exception(work.failure);
    const BuiltDay& built = work.built;
    const std::vector<int> racersWritten = WriteDay(db, built, work.venues, host, tables);
    racertotals::Forget(db, day, day);
    db.CommitTrans();
    // The racer rows the day's files made, each racer once.
    for (int toban : racersWritten) {
      if (racersFromDays.contains(toban)) continue;
      racersFromDays.insert(toban);
      ++summary.racers;
    }
    ++summary.days;
    summary.races += built.races;
    summary.entrants += built.entrants;
    summary.payouts += built.payouts;
    for (const ReadDayFile* f : usable) {
      int venueCount = 0, races = 0, pending = 0;
      auto count = [&](const auto& venues) {
        for (const auto& v : venues) {
          if (v.placeholder) {
            ++pending;
          } else {
            ++venueCount;
            races += static_cast<int>(v.races.size());
          }
        }
      };
      if (f->program) count(f->program->venues);
      if (f->results) count(f->results->venues);
      QString text = DateText(day) + u" "_s + KindName(f->kind) + u" "_s + Count(venueCount) + u"場 "_s +
                     Count(races) + u"レース"_s;
      // A venue block that holds only the site's "later" notice: said as such,
      // so that the user knows a later file brings it.
      if (pending > 0) {
        text += u"（ほかに "_s + Count(pending) + u"場は"_s + KindName(f->kind) +
                u"の掲載前のため、まだ取り込めません）"_s;
      }
      Outcome(entries[f->entry], FileOutcome::Result::Imported, text);
    }
    return DayResult::Written;
  } catch (...) {
    const vt::VbError error = vt::CurrentError();
    db.Rollback();
    if (error.Number() == vt::ErrCancel) return DayResult::Cancelled;
    for (const ReadDayFile* f : usable) Refuse(entries[f->entry], error);
    return DayResult::Failed;
  }
}

}  // namespace pubdata
