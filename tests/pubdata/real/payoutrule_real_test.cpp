// The rule of the payouts (data/payoutrule.h) against every race of the
// association's results files of nine real months (January to September
// 2024, the three archives of ../shared/public-data/real/): each race's
// finish, refunds and printed payouts must agree, kind by kind. The files
// are not part of the project: the test skips, saying so, when they are not
// beside the checkout.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <memory>

#include "data/oddstables.h"
#include "data/payoutrule.h"
#include "pubdata/publicfiles.h"
#include "support/testpaths.h"

namespace {

using namespace Qt::StringLiterals;

// What the months held, counted while checked.
struct Tally {
  int files = 0, races = 0, notEstablished = 0, deadHeats = 0, refundRaces = 0, refundedBoats = 0;
  int fuseiritsu = 0, tokubarai = 0, partial = 0;
  QStringList disagreements;
};

// The finish of a results file's race: places 1..6, refunds F (13), L
// (14, 15) and K (16, 17); S0..S2 started and took no place.
payoutrule::Finish FinishOf(const pubdata::ResultRace& race) {
  payoutrule::Finish f;
  for (const pubdata::ResultEntrant& e : race.entrants) {
    const size_t b = static_cast<size_t>(e.teiban - 1);
    if (e.finish >= 1 && e.finish <= 6) f.place[b] = e.finish;
    f.refunded[b] = e.finish >= 13 && e.finish <= 17;
  }
  return f;
}

void CheckRace(const QString& where, const pubdata::ResultRace& race, Tally& tally) {
  if (!race.established) {
    ++tally.notEstablished;
    return;
  }
  ++tally.races;
  const payoutrule::Finish f = FinishOf(race);
  int refunded = 0;
  std::array<int, 7> shared{};
  for (size_t b = 0; b < 6; ++b) {
    refunded += f.refunded[b] ? 1 : 0;
    ++shared[static_cast<size_t>(f.place[b])];
  }
  if (refunded > 0) ++tally.refundRaces;
  tally.refundedBoats += refunded;
  for (int p = 1; p <= 6; ++p)
    if (shared[static_cast<size_t>(p)] > 1) ++tally.deadHeats;
  for (size_t k = 0; k < pubdata::kShoshikiCodes.size(); ++k) {
    const odds::BetKind* kind = odds::FindBetKindOfShoshiki(pubdata::kShoshikiCodes[k]);
    std::vector<int> rows;
    for (const pubdata::ResultPayout& p : race.payouts)
      if (p.shoshiki == kind->shoshiki) rows.push_back(p.ticket);
    const int sale = race.sale[k];
    tally.fuseiritsu += sale == pubdata::kSaleFuseiritsu ? 1 : 0;
    tally.tokubarai += sale == pubdata::kSaleTokubarai ? 1 : 0;
    const payoutrule::KindWinners w = payoutrule::Winners(f, *kind);
    if (sale == pubdata::kSaleNormal && rows.size() < w.combinations.size()) ++tally.partial;
    if (const QString why = payoutrule::CheckKind(f, *kind, sale, rows); !why.isEmpty())
      tally.disagreements << where + u" "_s + QString::number(race.number) + u"R: "_s + why;
  }
}

// Reads each K text of `path` (a .tar.xz of the association's texts).
QString CheckArchive(const QString& path, Tally& tally) {
  std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), archive_read_free);
  archive_read_support_filter_xz(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_filename(a.get(), QFile::encodeName(path).constData(), 1 << 16) != ARCHIVE_OK)
    return u"cannot open "_s + path;
  static const QRegularExpression kName(u"^K\\d{6}\\.TXT$"_s);
  archive_entry* entry = nullptr;
  int status = ARCHIVE_OK;
  while ((status = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
    const QString name = QString::fromUtf8(archive_entry_pathname(entry));
    if (archive_entry_filetype(entry) != AE_IFREG || !kName.match(name).hasMatch()) continue;
    QByteArray bytes;
    char buffer[1 << 16];
    la_ssize_t n = 0;
    while ((n = archive_read_data(a.get(), buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    if (n < 0) return name + u": "_s + QString::fromLocal8Bit(archive_error_string(a.get()));
    const pubdata::ResultFile file = pubdata::ParseResultFile(bytes, name);
    ++tally.files;
    for (const pubdata::ResultVenue& v : file.venues)
      for (const pubdata::ResultRace& r : v.races)
        CheckRace(name + u" "_s + QString::number(v.jyo), r, tally);
  }
  return status == ARCHIVE_EOF ? QString() : QString::fromLocal8Bit(archive_error_string(a.get()));
}

TEST(PayoutRuleRealMonths, EveryRaceOfNineMonthsPaysAsItsFinishSays) {
  const QStringList archives{u"real-2024-01.tar.xz"_s, u"real-2024-02-06.tar.xz"_s,
                             u"real-2024-07-09.tar.xz"_s};
  Tally tally;
  for (const QString& name : archives) {
    const QString path = testsupport::SharedPath(u"public-data/real/"_s + name);
    if (!QFile::exists(path))
      GTEST_SKIP() << "the real months are not beside the checkout (" << path.toStdString()
                   << "): they are not part of the project";
    ASSERT_EQ(CheckArchive(path, tally), QString()) << name.toStdString();
  }
  EXPECT_EQ(tally.disagreements.size(), 0) << tally.disagreements.mid(0, 20).join(u"\n"_s).toStdString();
  // The months as counted from the texts without this program (README
  // beside the archives: 41,908 races raced, three of them レース不成立).
  EXPECT_EQ(tally.files, 274);
  EXPECT_EQ(tally.races + tally.notEstablished, 41908);
  EXPECT_EQ(tally.notEstablished, 3);
  EXPECT_EQ(tally.deadHeats, 31);
  EXPECT_EQ(tally.refundRaces, 1327);
  EXPECT_EQ(tally.refundedBoats, 1601);
  EXPECT_EQ(tally.partial, 107);     // 複勝 with the winner alone 101, 拡連複 with two pairs 6
  EXPECT_EQ(tally.fuseiritsu, 156);  // kinds of races raced
  EXPECT_EQ(tally.tokubarai, 33);
}

}  // namespace
