#pragma once
// Small public texts for the parser tests: the structs of ordinary races,
// entrants and venues to build fixtures from, and the text helpers that
// look for lines in code page 932.

#include <QByteArray>
#include <initializer_list>

#include "platform/cp932.h"
#include "platform/dayserial.h"
#include "pubdata/publicfiles.h"

namespace pubshapes {

using namespace pubdata;

inline QByteArray Sjis(const char* utf8) { return vt::cp932::Encode(QString::fromUtf8(utf8)); }

// The lines as whole lines of a CRLF text: each with its line end, and a
// line end in front.
inline QByteArray Lines(std::initializer_list<const char*> lines, const char* eol = "\r\n") {
  QByteArray out = eol;
  for (const char* l : lines) out += Sjis(l) + eol;
  return out;
}

// Whether `text` holds `run` (whole lines when `run` is made by Lines()).
inline bool Holds(const QByteArray& text, const QByteArray& run) {
  const QByteArray crlf = "\r\n" + text;
  const QByteArray lf = '\n' + text;
  return crlf.contains(run) || lf.contains(run);
}

inline double Day() { return vt::ToSerial(2024, 5, 1); }

inline const char* const kNames[6] = {"甲山　一郎", "乙川　二郎", "丙野　三郎",
                                      "丁原　四郎", "戊田　五郎", "己島　六郎"};

// A result entrant.
inline ResultEntrant E(int finish, int boat, int toban, const char* name, int motor, int boatNo,
                       std::optional<int> tenji, std::optional<int> course, std::optional<int> st,
                       std::optional<int> time) {
  ResultEntrant e;
  e.finish = finish;
  e.teiban = boat;
  e.toban = toban;
  e.name = QString::fromUtf8(name);
  e.motor = motor;
  e.boat = boatNo;
  e.tenji = tenji;
  e.course = course;
  e.st = st;
  e.raceTime = time;
  return e;
}

// The ordinary line of boat `boat` finishing `finish` (1..6).
inline ResultEntrant Ordinary(int finish, int boat) {
  return E(finish, boat, 4100 + boat, kNames[boat - 1], 10 + boat, 20 + boat, 680 + boat, boat, 10 + boat,
           finish <= 4 ? std::optional<int>(1100 + 10 * finish) : std::nullopt);
}

// Six ordinary entrants, boats in finishing order.
inline std::array<ResultEntrant, 6> Field(std::array<int, 6> boats) {
  std::array<ResultEntrant, 6> e;
  for (size_t k = 0; k < 6; ++k) e[k] = Ordinary(static_cast<int>(k) + 1, boats[k]);
  return e;
}

inline ResultPayout P(int code, int ticket, int amount, std::optional<int> popularity = std::nullopt) {
  return ResultPayout{code, ticket, amount, popularity};
}

// The usual ten payouts of a race won by a, b, c.
inline std::vector<ResultPayout> Usual(int a, int b, int c) {
  auto pair = [](int x, int y) { return std::min(x, y) * 10 + std::max(x, y); };
  std::array<int, 3> s = {a, b, c};
  std::sort(s.begin(), s.end());
  return {P(1, a, 150),
          P(2, a, 110),
          P(2, b, 130),
          P(21, a * 10 + b, 500, 2),
          P(22, pair(a, b), 300, 1),
          P(23, pair(a, b), 150, 1),
          P(23, pair(a, c), 200, 3),
          P(23, pair(b, c), 250, 4),
          P(31, a * 100 + b * 10 + c, 1200, 5),
          P(32, s[0] * 100 + s[1] * 10 + s[2], 400, 2)};
}

inline std::array<int, kBetKindCount> AllSold() { return {1, 1, 1, 1, 1, 1, 1}; }

inline ResultRace Race(int number, const std::array<ResultEntrant, 6>& entrants,
                       std::vector<ResultPayout> payouts, std::array<int, kBetKindCount> sale = AllSold(),
                       int kimarite = 1) {
  ResultRace r;
  r.number = number;
  r.name = QStringLiteral("予選");
  r.distance = 1800;
  r.weather = 1;
  r.windDirection = 2;
  r.windSpeed = 3;
  r.wave = 3;
  r.kimarite = kimarite;
  r.entrants = entrants;
  r.sale = sale;
  r.payouts = std::move(payouts);
  return r;
}

// An ordinary race won by boats 1, 2, 3.
inline ResultRace PlainRace(int number) { return Race(number, Field({1, 2, 3, 4, 5, 6}), Usual(1, 2, 3)); }

inline ResultVenue KVenue(int jyo, std::vector<ResultRace> races, std::vector<int> cancelled = {}) {
  ResultVenue v;
  v.jyo = jyo;
  v.title = QStringLiteral("ＢＯＡＴＲＡＣＥ振興会会長賞");
  v.day = 1;
  v.date = Day();
  v.races = std::move(races);
  v.cancelled = std::move(cancelled);
  return v;
}

inline ResultVenue KPlaceholder(int jyo) {
  ResultVenue v;
  v.jyo = jyo;
  v.placeholder = true;
  return v;
}

inline ResultFile KFile(std::vector<ResultVenue> venues, double date = Day()) {
  ResultFile f;
  f.date = date;
  f.venues = std::move(venues);
  return f;
}

inline ProgramEntrant PE(int boat) {
  ProgramEntrant e;
  e.teiban = boat;
  e.toban = 4100 + boat;
  QString name = QString::fromUtf8(kNames[boat - 1]);
  e.name = name.remove(QChar(0x3000));
  e.age = 30 + boat;
  e.shibu = QStringLiteral("東京");
  e.weight = 52;
  e.kyu = 3;
  e.winRate = 500 + boat;
  e.twoRate = 3000 + boat;
  e.localWinRate = 400 + boat;
  e.localTwoRate = 2000 + boat;
  e.motor = 10 + boat;
  e.motorTwoRate = 3500 + boat;
  e.boat = 20 + boat;
  e.boatTwoRate = 3300 + boat;
  e.konsetu = QByteArray(12, ' ');
  return e;
}

inline ProgramRace PRace(int number) {
  ProgramRace r;
  r.number = number;
  r.name = QStringLiteral("予選");
  r.distance = 1800;
  r.deadlineHour = 15;
  r.deadlineMinute = 20;
  for (int b = 1; b <= 6; ++b) r.entrants[static_cast<size_t>(b - 1)] = PE(b);
  return r;
}

inline ProgramVenue BVenue(int jyo, int races = 1) {
  ProgramVenue v;
  v.jyo = jyo;
  v.title = QStringLiteral("ＢＯＡＴＲＡＣＥ振興会会長賞");
  v.day = 1;
  v.date = Day();
  for (int k = 1; k <= races; ++k) v.races.push_back(PRace(k));
  return v;
}

inline ProgramFile BFile(std::vector<ProgramVenue> venues, double date = Day()) {
  ProgramFile f;
  f.date = date;
  f.venues = std::move(venues);
  return f;
}

}  // namespace pubshapes
