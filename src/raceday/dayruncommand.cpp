#include "raceday/dayruncommand.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTextStream>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "common/toolcommandline.h"
#include "data/oddstables.h"
#include "platform/dayserial.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"
#include "prediction/TheoryIni.h"
#include "prediction/YosoSettings.h"
#include "prediction/learn/inforce.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"
#include "raceday/board.h"
#include "raceday/dayprediction.h"

using namespace Qt::StringLiterals;

namespace raceday {

namespace {

std::atomic<bool> g_stop{false};

struct Options {
  QString db, site;
  int intervalMs = -1;
  bool hasKinds = false, hasMarks = false, json = false, once = false;
  pubdata::OddsKinds kinds;
  std::vector<int> marks;
  double minEv = 0;  // 0: the setting's threshold
  // --method: the mode asked for (none: the one the user last chose in the
  // program).
  std::optional<prediction::Mode> mode;
};

// The mode of a --method value, or none for a name not known.
std::optional<prediction::Mode> MethodMode(const QString& name) {
  if (name == u"soft"_s) return prediction::Mode::Soft;
  if (name == u"user"_s) return prediction::Mode::User;
  if (name == u"learned"_s) return prediction::Mode::Learned;
  return std::nullopt;
}

// The usage error, or empty.
QString Parse(const QStringList& args, Options& o) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    const QString* v = i + 1 < args.size() ? &args[i + 1] : nullptr;
    if (a == u"--json"_s) {
      o.json = true;
    } else if (a == u"--once"_s) {
      o.once = true;
    } else if (a == u"--db"_s || a == u"--site"_s) {
      if (!v) return a + u" needs a value"_s;
      (a == u"--db"_s ? o.db : o.site) = *v;
      ++i;
    } else if (a == u"--interval"_s) {
      bool ok = false;
      o.intervalMs = v ? v->toInt(&ok) : -1;
      if (!ok || o.intervalMs < 0) return u"--interval needs MS, 0 or more"_s;
      ++i;
    } else if (a == u"--kinds"_s) {
      if (!v) return u"--kinds needs a list of kinds ("_s + odds::BetKindListHelp() + u')';
      QString error;
      const std::optional<unsigned> kinds = odds::ParseBetKindList(*v, &error);
      if (!kinds) return u"--kinds: "_s + error;
      o.kinds = pubdata::OddsKindsOf(*kinds);
      o.hasKinds = true;
      ++i;
    } else if (a == u"--marks"_s) {
      o.marks.clear();
      for (const QString& m : v ? v->split(u',') : QStringList()) {
        bool ok = false;
        const int minutes = m.trimmed().toInt(&ok);
        if (!ok || minutes < 1 || minutes > 60)
          return u"--marks takes minutes from 1 to 60, comma-separated"_s;
        o.marks.push_back(minutes);
      }
      if (o.marks.empty() || o.marks.size() > static_cast<size_t>(kMaxMarks))
        return u"--marks takes one to %1 minutes"_s.arg(kMaxMarks);
      o.hasMarks = true;
      ++i;
    } else if (a == u"--method"_s) {
      o.mode = v ? MethodMode(*v) : std::nullopt;
      if (!o.mode) return u"--method needs soft, user or learned"_s;
      ++i;
    } else if (a == u"--min-ev"_s) {
      bool ok = false;
      o.minEv = v ? v->toDouble(&ok) : 0;
      if (!ok || !(o.minEv > 0) || !std::isfinite(o.minEv))
        return u"--min-ev needs an expected value above 0"_s;
      ++i;
    } else {
      return u"unknown option '"_s + a + u"'"_s;
    }
  }
  return {};
}

QString KumibanText(qint16 kumiban) {
  QString text;
  for (const QChar c : QString::number(kumiban)) text += (text.isEmpty() ? QString() : u"-"_s) + c;
  return text;
}

QString NowText() { return vt::CurrentDateTime().toString(u"HH:mm:ss"_s); }

// A JSON object written as QJsonDocument writes it compactly (the keys in
// order, a number in its shortest form, a text in UTF-8 with the same
// escapes), without building the document: a start of the command prints
// a line of each race's prediction.
class JsonWriter {
 public:
  void Text(const char* key, const QString& value) { Text(Member(key), value); }
  void Int(const char* key, qint64 value) { Member(key) += QByteArray::number(value); }
  void Bool(const char* key, bool value) { Member(key) += value ? "true" : "false"; }
  // Null when the value is not finite, as QJsonDocument writes it.
  void Real(const char* key, double value) { Real(Member(key), value); }
  void Texts(const char* key, const auto& values) {
    QByteArray& out = Member(key);
    out += '[';
    for (const QString& v : values) {
      if (out.size() > 1) out += ',';
      Text(out, v);
    }
    out += ']';
  }
  void Reals(const char* key, const auto& values) {
    QByteArray& out = Member(key);
    out += '[';
    for (const vt::Nullable<double>& v : values) {
      if (out.size() > 1) out += ',';
      if (v.hasValue()) {
        Real(out, v.value());
      } else {
        out += "null";
      }
    }
    out += ']';
  }
  // A member written whole (an array or object of QJsonDocument's).
  void Raw(const char* key, const QByteArray& json) { Member(key) += json; }
  QString Line() {
    std::sort(members_.begin(), members_.end(),
              [](const auto& a, const auto& b) { return std::strcmp(a.first, b.first) < 0; });
    QByteArray line = "{";
    for (const auto& [key, value] : members_) {
      if (line.size() > 1) line += ',';
      line += '"';
      line += key;
      line += "\":";
      line += value;
    }
    line += '}';
    return QString::fromUtf8(line);
  }

 private:
  QByteArray& Member(const char* key) { return members_.emplace_back(key, QByteArray()).second; }
  static void Real(QByteArray& out, double value) {
    out += std::isfinite(value) ? QByteArray::number(value, 'g', QLocale::FloatingPointShortest) : "null";
  }
  static void Text(QByteArray& out, const QString& value) {
    const bool plain = std::all_of(value.begin(), value.end(), [](QChar c) {
      return c.unicode() >= 0x20 && c != u'"' && c != u'\\' && !c.isSurrogate();
    });
    if (!plain) {
      // A text with escapes or surrogates written by QJsonDocument itself.
      out += QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).sliced(1).chopped(1);
      return;
    }
    out += '"';
    out += value.toUtf8();
    out += '"';
  }
  std::vector<std::pair<const char*, QByteArray>> members_;
};

QJsonObject TallyObject(int races, int tickets, int hits, qint64 stake, qint64 paid) {
  QJsonObject o;
  if (races >= 0) o[u"races"_s] = races;
  o[u"tickets"_s] = tickets;
  o[u"hits"_s] = hits;
  o[u"stake"_s] = static_cast<double>(stake);
  o[u"return"_s] = static_cast<double>(paid);
  return o;
}

// The day's tally as the board says it, and, once what a race paid is
// known, that race's hits (`lngRaceID`, 0 for none): a line, or a JSON
// object of the event "tally". Empty when the race has no listed ticket.
QString TallyOutput(const board::Board& b, qint32 lngRaceID, bool json) {
  const board::BoardRow* row = nullptr;
  for (const board::BoardRow& r : b.rows)
    if (r.lngRaceID == lngRaceID) row = &r;
  if (lngRaceID != 0 && (row == nullptr || row->tickets.empty())) return {};
  const QString day = u"本日の成績（期待値 "_s + vt::Format(b.dblThreshold, u"0.00"_s) +
                      u" 以上を各100円）　"_s + board::TallyText(b.tally);
  QString text = day;
  if (row != nullptr) {
    text = basData::GetJyoName(row->intJyo) + u' ' + QString::number(row->intRNumber) + u"R 的中 "_s +
           board::RowTexts(*row)[board::kColHit] + u"　"_s + day;
  }
  if (!json) return NowText() + u' ' + text;
  QJsonObject o;
  o[u"time"_s] = vt::CurrentDateTime().toString(Qt::ISODate);
  o[u"event"_s] = u"tally"_s;
  if (row != nullptr) {
    o[u"race"_s] = static_cast<qint64>(row->lngRaceID);
    o[u"venue"_s] = row->intJyo;
    o[u"number"_s] = row->intRNumber;
    o[u"hit"_s] =
        TallyObject(-1, static_cast<int>(row->tickets.size()), row->intHits, row->curStake, row->curReturn);
  }
  o[u"day"_s] =
      TallyObject(b.tally.intRaces, b.tally.intTickets, b.tally.intHits, b.tally.curStake, b.tally.curReturn);
  o[u"text"_s] = text;
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// What the day's tickets are valued by: a line, or a JSON object of the
// event "values".
QString ValuesOutput(const ValuesBasis& basis, bool json) {
  const QString text = u"期待値: "_s + BasisText(basis);
  if (!json) return NowText() + u' ' + text;
  QJsonObject o;
  o[u"time"_s] = vt::CurrentDateTime().toString(Qt::ISODate);
  o[u"event"_s] = u"values"_s;
  o[u"market"_s] = basis.blnMarket;
  o[u"values"_s] = BasisText(basis);
  o[u"text"_s] = text;
  return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Opens the database as the race database in use, its folder the data
// folder (the theories, the learned model), and reads its learned model. A
// model file that cannot be read is told on `err` (the file and why); the
// learned method then predicts as the soft one, as its message says.
void OpenDatabase(const QString& given, QTextStream& err) {
  QString path = given;
  if (path.isEmpty()) {
    basModule::LoadRegistrySettings();
    path = basData::strDatabase;
  }
  if (!QFileInfo(path).isFile())
    vt::Raise(vt::ErrFailure, path + u": データベースのファイルがありません。"_s);
  basModule::UseDatabaseFolder(path);
  if (basData::RaceWorkspace.IsNothing()) basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
  basData::RaceDatabase = basData::RaceWorkspace.OpenDatabase(path, false, false);
  try {
    basYosoLearn::LoadModel();
  } catch (const vt::VbError& e) {
    err << u"vantorel-today: "_s << toolcommandline::OneLine(e.Description()) << Qt::endl;
  }
}

// The command's method: `mode` (--method) when given, with the indicator
// and theory the database's settings start with (the default indicator, the
// automatic theory); else the method the user last chose in the program
// (kept in the user's settings, read with its indicator or theory), else the
// one the program starts in.
prediction::Mode CommandMode(const std::optional<prediction::Mode>& mode) {
  if (mode) return *mode;
  if (basModule::UseChosenMethod()) return prediction::ChosenMode();
  return prediction::DefaultMode();
}

}  // namespace

QString TodayUsage() {
  return u"usage: vantorel-today [--db FILE] [--site URL] [--interval MS] [--kinds LIST] [--marks MINUTES] "
         u"[--method soft|user|learned] [--min-ev X] [--json] [--once]"_s;
}

QString TodayHelp() {
  return TodayUsage() +
         u"\n"
         u"Runs today's race schedule without a window: takes the day's programme when it\n"
         u"is not held, each race's pre-race page from 25 minutes before its close until\n"
         u"the exhibition is on it (the race is then predicted again), the live odds at\n"
         u"the marks before each close for the races whose prediction shows a ticket near\n"
         u"the threshold, and after each close its result and final odds; one request at\n"
         u"a time, never sooner than the interval after the last. Prints a line per change,\n"
         u"and once a race's payouts are read from its result page what its listed tickets\n"
         u"paid and the day's tally (the day done, the day's tally). The values are of the\n"
         u"prediction combined with the race's latest odds where the combination with the\n"
         u"market has weights for it (fitted on the stored final odds of earlier months),\n"
         u"else of the prediction alone; each odds line says which.\n"
         u"  --db FILE         the race database (default: the program's)\n"
         u"  --site URL        the sites' address (scheme, host and port), for a mirror\n"
         u"  --interval MS     the least wait between two requests (default: the program's)\n"
         u"  --kinds LIST      the odds kinds taken, separated by , or 、 (default 3連単)\n"
         u"  --marks MINUTES   the live odds' minutes before the close (default 10,3)\n"
         u"  --method NAME     the prediction method: soft, user or learned (default: the\n"
         u"                    one last chosen in the program's tool bar, else the\n"
         u"                    program's default); the values line names the one used\n"
         u"  --min-ev X        the value a ticket listed reaches (default: the program's)\n"
         u"  --json            one JSON object per line instead of the text\n"
         u"  --once            one pass of what is due now, then ends\n"
         u"  --version         prints the version\n"
         u"  -h, --help        prints this help\n"
         u"Exit status: 0 the day (or the pass) done; 1 a database failure; 2 a usage\n"
         u"error; 3 the day ended without its programme; 4 stopped by an interrupt.\n"_s;
}

void RequestTodayStop() { g_stop = true; }

QString ChangeLine(const RaceChange& c) {
  QString line = NowText() + u' ' + c.text;
  for (const odds::ValueTicket& t : c.tickets) {
    line += u"\n    "_s + QString::fromUtf16(odds::BetKindOf(t.intRensho).name) + u' ' +
            KumibanText(t.intKumiban) + u' ' + vt::Format(t.dblOdds, u"0.0"_s) + u"倍 期待値 "_s +
            vt::Format(t.dblValue, u"0.00"_s);
  }
  return line;
}

QString ChangeJson(const RaceChange& c) {
  JsonWriter o;
  o.Text("time", vt::CurrentDateTime().toString(Qt::ISODate));
  o.Text("event", WhatName(c.what));
  if (c.lngRaceID != 0) {
    o.Int("race", c.lngRaceID);
    o.Int("venue", basFunction::RaceIDJyo(c.lngRaceID));
    o.Int("number", basFunction::RaceIDRace(c.lngRaceID));
  }
  o.Text("text", c.text);
  if (c.what == RaceChange::What::Predicted) {
    o.Text("model", c.strModel);
    o.Bool("exhibition", c.blnTenji);
    // By boat, 1 to 6: the mark (empty: none) and the chance of winning
    // (null: the boat does not start, or the method gives no chances).
    o.Texts("marks", c.marks);
    o.Reals("chances", c.chances);
  }
  if (c.what == RaceChange::What::Odds) {
    QJsonArray tickets;
    for (const odds::ValueTicket& t : c.tickets) {
      QJsonObject j;
      j[u"kind"_s] = QString::fromUtf16(odds::BetKindOf(t.intRensho).name);
      j[u"combination"_s] = KumibanText(t.intKumiban);
      j[u"odds"_s] = t.dblOdds;
      j[u"chance"_s] = t.dblChance;
      j[u"value"_s] = t.dblValue;
      tickets.append(j);
    }
    o.Raw("tickets", QJsonDocument(tickets).toJson(QJsonDocument::Compact));
    // What the values are of: the prediction combined with these odds, or
    // the prediction alone (and why).
    o.Bool("market", c.blnMarket);
    o.Text("values", c.strValues);
  }
  if (c.what == RaceChange::What::Result) {
    QByteArray finish = "[";
    for (int code : c.chakujun) finish += (finish.size() > 1 ? "," : "") + QByteArray::number(code);
    o.Raw("finish", finish + ']');
  }
  return o.Line();
}

int RunTodayCommand(const QStringList& args, QTextStream& out, QTextStream& err, const TodayWaiter& wait) {
  g_stop = false;
  Options o;
  if (const QString usage = Parse(args, o); !usage.isEmpty()) {
    err << u"vantorel-today: "_s << usage << Qt::endl << TodayUsage() << Qt::endl;
    return kTodayUsage;
  }
  // The database is closed when the command ends, however it ends.
  struct Closer {
    ~Closer() {
      if (!basData::RaceDatabase.IsNothing()) basData::RaceDatabase.Close();
    }
  } closer;
  try {
    OpenDatabase(o.db, err);
  } catch (const vt::VbError& e) {
    err << u"vantorel-today: "_s << toolcommandline::OneLine(e.Description()) << Qt::endl;
    return kTodayFailed;
  }
  // The command's session, handed to the day's run: of the method chosen,
  // made anew when another model is put in force (a model file replaced).
  const prediction::Mode mode = CommandMode(o.mode);
  std::shared_ptr<const prediction::Session> session =
      prediction::Session::Make(prediction::StoredSessionSettings(mode));
  DayRunSettings settings = ProgramDayRunSettings();
  settings.session = [&session] { return session; };
  settings.renewSession = [&session, mode] {
    session = prediction::Session::Make(prediction::StoredSessionSettings(mode));
  };
  if (!o.site.isEmpty() && !pubdata::ReplaceSites(settings.download, o.site)) {
    err << u"vantorel-today: --site needs an http(s) address with a host"_s << Qt::endl;
    return kTodayUsage;
  }
  if (o.intervalMs >= 0) settings.download.intervalMs = o.intervalMs;
  settings.schedule.intervalMs = settings.download.intervalMs;
  if (o.hasKinds) settings.kinds = o.kinds;
  if (o.hasMarks) settings.schedule.oddsMinutes = o.marks;
  if (o.minEv > 0) settings.threshold = o.minEv;
  // Without a window to fit them off its thread, the weights of the
  // combination with the market are fitted when first asked for.
  settings.weights = FittedWeights;

  const double day = vt::Today();
  DayRun run(basData::RaceDatabase, day, settings);
  // The day's tally, the race whose result came settled alone.
  board::DayTally dayTally(day, settings.threshold);
  run.onChange = [&](const RaceChange& c) {
    out << (o.json ? ChangeJson(c) : ChangeLine(c)) << Qt::endl;
    // What the race's listed tickets paid, as soon as it is known, and the
    // day's tally with it (the final odds change nothing of the tickets
    // listed).
    if (c.what == RaceChange::What::Result) {
      const QString tally = TallyOutput(
          dayTally.Settle(c.lngRaceID, vt::Now(), *run.Predictions(), FittedWeights), c.lngRaceID, o.json);
      if (!tally.isEmpty()) out << tally << Qt::endl;
    }
  };
  // What the day's tickets are valued by, told once the day's races are
  // predicted: asking fits the weights of the combination with the market
  // now, before the schedule, rather than at the first odds taken.
  bool valuesTold = false;
  const auto tellValues = [&] {
    if (valuesTold || !run.State().blnProgramme) return;
    const ValuesBasis basis = run.Values();
    if (!basis.blnKnown) return;
    valuesTold = true;
    out << ValuesOutput(basis, o.json) << Qt::endl;
  };
  try {
    run.LoadDay();
    tellValues();
    while (!g_stop) {
      const std::optional<Request> next = run.Next();
      if (!next) break;
      if (o.once && next->at > std::max(vt::CurrentDateTime().toMSecsSinceEpoch(),
                                        EarliestStart(run.State(), run.Settings().schedule)))
        break;
      // The day over without its programme: nothing will come.
      if (!run.State().blnProgramme &&
          std::floor(vt::ToSerial(QDateTime::fromMSecsSinceEpoch(next->at))) > day) {
        err << u"vantorel-today: 本日の番組表を取得できませんでした。"_s << Qt::endl;
        return kTodayNoRaces;
      }
      if (!wait(next->at)) break;
      run.RunDue();
      tellValues();
    }
  } catch (...) {
    // The database could not be read or written: told once, the day stops.
    err << u"vantorel-today: "_s << toolcommandline::OneLine(vt::CurrentError().Description()) << Qt::endl;
    return kTodayFailed;
  }
  if (g_stop) return kTodayStopped;
  if (!run.State().blnProgramme) {
    err << u"vantorel-today: 本日の番組表を取得できませんでした。"_s << Qt::endl;
    return kTodayNoRaces;
  }
  if (run.Done()) {
    try {
      out << TallyOutput(dayTally.Day(vt::Now(), *run.Predictions(), FittedWeights), 0, o.json) << Qt::endl;
    } catch (...) {
      err << u"vantorel-today: "_s << toolcommandline::OneLine(vt::CurrentError().Description()) << Qt::endl;
      return kTodayFailed;
    }
  }
  return kTodayDone;
}

}  // namespace raceday
