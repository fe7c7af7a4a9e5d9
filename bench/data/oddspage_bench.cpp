// Reading the official site's odds pages of one race: page 1 alone (the
// deadline, the update time and the ３連単 block) and all five pages, from
// the bytes of the reply to the filled tables, then the computations that
// follow a completed fetch (scratches, popularity, vote shares).
//
//   build/bench/bench_odds
//
// The pages are full pages as the site writes them: every odds cell of the
// race, with the site's head, navigation, race links and footer around
// them (about 60 KB a page, UTF-8); no network is involved. Then pages of
// 4 MiB, the largest reply taken, of shapes meant to find a reader that is
// not linear (BM_ReadOddsPageOfAnyShape: each well under 50 ms).

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>
#include <array>

#include "data/oddspage.h"
#include "data/oddstables.h"
#include "data/racepage.h"
#include "data/sitepage.h"
#include "odds/oddscalc.h"
#include "platform/inputlimits.h"
#include "platform/vberror.h"
#include "support/oddspages.h"

namespace {

using namespace Qt::StringLiterals;

// What the site puts around the odds: scripts and styles in the head, the
// venue and race links of the day, a side column of notices. None of it
// holds a marker the reader looks for.
QString SiteBulk() {
  QString s;
  for (int i = 1; i <= 40; ++i) {
    s += u"<script src=\"/static_extra/pc/js/module%1.js?v=20240501\" defer></script>\n"_s.arg(i);
    s += u"<link rel=\"preload\" href=\"/static_extra/pc/img/icon%1.png\" as=\"image\">\n"_s.arg(i);
  }
  s += u"<nav class=\"table1\"><ul class=\"raceLinks\">\n"_s;
  for (int jcd = 1; jcd <= 24; ++jcd) {
    s += u"<li class=\"raceLinks_item\"><a href=\"/owpc/pc/race/raceindex?jcd=%1&hd=20240501\">"
         u"<img src=\"/static_extra/pc/img/jyo/text_place1_%1.png\" alt=\"場 %1\"></a><ul>"_s.arg(
             jcd, 2, 10, QChar(u'0'));
    for (int r = 1; r <= 12; ++r) {
      s +=
          u"<li><a href=\"/owpc/pc/race/racelist?rno=%1&jcd=%2&hd=20240501\" class=\"is-link\">%1R</a></li>"_s
              .arg(r)
              .arg(jcd, 2, 10, QChar(u'0'));
    }
    s += u"</ul></li>\n"_s;
  }
  s += u"</ul></nav>\n<aside class=\"sideColumn\">\n"_s;
  for (int i = 1; i <= 60; ++i) {
    s +=
        u"<div class=\"notice\"><p class=\"notice_title\">お知らせ %1</p><p class=\"notice_text\">"
        u"本日の開催についてのお知らせの文章がここに入ります。詳しくは各場のページをご覧ください。</p></div>\n"_s
            .arg(i);
  }
  return s + u"</aside>\n"_s;
}

// The five pages of race 7 as the reply bytes.
struct RacePages {
  std::array<QByteArray, odds::kOddsPages> bytes;
  RacePages() {
    const testsupport::OddsPages pages;
    const QString bulk = SiteBulk();
    for (int p = 1; p <= odds::kOddsPages; ++p) {
      QString page = pages.Page(p);
      page.insert(page.indexOf(u"<main"_s), bulk);
      bytes[static_cast<size_t>(p - 1)] = page.toUtf8();
    }
  }
};

const RacePages& Pages() {
  static const RacePages pages;
  return pages;
}

constexpr odds::BetKindSet kOnSale = odds::BetKindSet::All();
const QString kContentType = u"text/html; charset=UTF-8"_s;

void BM_ReadOddsPageOne(benchmark::State& state) {
  const QByteArray& page = Pages().bytes[0];
  odds::OddsTables tables;
  odds::InitOddsTable(tables);
  odds::OddsPageFacts facts;
  for (auto _ : state) {
    const sitepage::Page html = odds::DecodeOddsPage(page, kContentType);
    odds::ReadOddsHeader(html, facts);
    odds::ReadOddsTable(1, html, kOnSale, tables, facts);
    benchmark::DoNotOptimize(tables.Odds3Tan.data());
  }
  state.SetBytesProcessed(state.iterations() * page.size());
}
BENCHMARK(BM_ReadOddsPageOne)->Unit(benchmark::kMicrosecond);

void BM_ReadOddsRace(benchmark::State& state) {
  odds::OddsTables tables;
  odds::InitOddsTable(tables);
  odds::OddsPageFacts facts;
  qint64 bytes = 0;
  for (const QByteArray& b : Pages().bytes) bytes += b.size();
  for (auto _ : state) {
    for (int p = 1; p <= odds::kOddsPages; ++p) {
      const sitepage::Page html =
          odds::DecodeOddsPage(Pages().bytes[static_cast<size_t>(p - 1)], kContentType);
      if (p == 1) odds::ReadOddsHeader(html, facts);
      odds::ReadOddsTable(p, html, kOnSale, tables, facts);
    }
    benchmark::DoNotOptimize(tables.OddsFukusho.data());
  }
  state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_ReadOddsRace)->Unit(benchmark::kMicrosecond);

void BM_ComputeAfterFetch(benchmark::State& state) {
  odds::OddsTables read;
  odds::InitOddsTable(read);
  odds::OddsPageFacts facts;
  facts.datOddsDate = 45413;
  for (int p = 1; p <= odds::kOddsPages; ++p) {
    const sitepage::Page html = odds::DecodeOddsPage(Pages().bytes[static_cast<size_t>(p - 1)], kContentType);
    if (p == 1) odds::ReadOddsHeader(html, facts);
    odds::ReadOddsTable(p, html, kOnSale, read, facts);
  }
  odds::TohyoRitsu ritsu;
  for (auto _ : state) {
    odds::OddsTables tables = read;
    odds::ClearKetsujoOdds(tables, facts.blnKetsujo);
    odds::SetNinkiAll(tables);
    odds::CalcTohyoRitsu(tables, facts.blnKetsujo, facts.datOddsUpdate, ritsu);
    benchmark::DoNotOptimize(ritsu.dblTohyoTotal3Tan);
  }
}
BENCHMARK(BM_ComputeAfterFetch)->Unit(benchmark::kMicrosecond);

// A page of the largest reply taken (4 MiB) of one shape: a token written
// over and over, or a sound page 1 grown with it. Each reader stays linear
// in the page: a shape that made one of them quadratic would take seconds,
// not milliseconds.
struct Shape {
  const char* name;
  const char16_t* token;
  bool insideAPage;  // the token fills a sound page 1 up to the bound
};
constexpr Shape kShapes[] = {
    {"UpdateLabels", u"更新時間 ", false},
    {"UpdateLabelsInAPage", u"更新時間\t&nbsp;", true},
    {"Rows", u"<tr>", false},
    {"OddsCells", u"<td class=\"oddsPoint\">1.0</td>", false},
    {"OddsCellsInAPage", u"<td class=\"oddsPoint\">1.0", true},
    {"BoatCells", u"<td class=\"is-boatColor1\">1</td>", true},
    {"Markers", u">3連単オッズ<<tr>", false},
    {"OpenBrackets", u"<", false},
    {"FinalLabels", u"> \t 締切時オッ", false},
    {"MenuLinks", u"class=\"tab3 href=\"/owpc/pc/race/odds3t?rno=1&amp;jcd=01&amp;hd=2024", false},
    {"Digits", u"1,234.5-", true},
};

QByteArray ShapedPage(const Shape& shape) {
  const QString token = QString::fromUtf16(shape.token);
  const qint64 bound = vt::limits::kTextReply;
  QString page;
  if (shape.insideAPage) {
    testsupport::OddsPages pages;
    pages.lngRaceID = 45413 * 10000 + 4 * 100 + 7;
    pages.blnKakutei = true;
    page = pages.Page(1);
  }
  const qint64 room = bound - page.toUtf8().size();
  const QString filler = token.repeated(room / token.toUtf8().size());
  if (shape.insideAPage) {
    page.insert(page.indexOf(u"<p class=\"tab4_refreshText\">"_s), filler);
  } else {
    page = filler;
  }
  return page.toUtf8().left(bound);
}

// One page read as the download reads page p of a race: its text, the race
// it names, the marks of no odds and of final odds, page 1's header, then
// the page's tables (read, or refused: the time to refuse counts).
void BM_ReadOddsPageOfAnyShape(benchmark::State& state) {
  const Shape& shape = kShapes[state.range(0)];
  const int page = static_cast<int>(state.range(1));
  const QByteArray bytes = ShapedPage(shape);
  const qint32 race = 45413 * 10000 + 4 * 100 + 7;
  odds::OddsTables tables;
  odds::InitOddsTable(tables);
  odds::OddsPageFacts facts;
  facts.datOddsDate = 45413;
  for (auto _ : state) {
    const sitepage::Page html = odds::DecodeOddsPage(bytes, kContentType);
    benchmark::DoNotOptimize(racepage::PageOtherRace(html, race));
    benchmark::DoNotOptimize(odds::OddsPageStateOf(html));
    benchmark::DoNotOptimize(odds::IsFinalOddsPage(html));
    if (page == 1) odds::ReadOddsHeader(html, facts);
    try {
      odds::ReadOddsTable(page, html, kOnSale, tables, facts);
    } catch (const vt::VbError&) {
    }
    benchmark::DoNotOptimize(tables.Odds3Tan.data());
  }
  state.SetLabel(shape.name);
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadOddsPageOfAnyShape)
    ->ArgsProduct({benchmark::CreateDenseRange(0, static_cast<int>(std::size(kShapes)) - 1, 1),
                   benchmark::CreateDenseRange(1, odds::kOddsPages, 1)})
    ->Unit(benchmark::kMillisecond);

}  // namespace

// main() is in racedb_bench.cpp.
