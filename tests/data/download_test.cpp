// The downloads against a real HTTP server on 127.0.0.1: the archives of a
// choice and the republished files, real cabinets tested before they are
// kept, the server's file time, files the server lacks, the notices before a
// data download, and the racers' photographs with their update test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>
#include <ostream>

#include "common/basFileTimeStamp.h"
#include "common/basMenu.h"
#include "common/basRegistry.h"
#include "data/basContact.h"
#include "data/basDownload.h"
#include "data/uploadstatus.h"
#include "platform/cp932.h"
#include "platform/dayserial.h"
#include "platform/inputlimits.h"
#include "support/httptestserver.h"
#include "support/importfixture.h"
#include "support/racefixture.h"
#include "support/settings_sandbox.h"
#include "support/vtxwriter.h"

using namespace Qt::StringLiterals;

namespace {

using testsupport::HttpReply;

// The opening of every transfer error's description. It ends with an empty line, so a cause can
// follow as its own paragraph: the data tests compare either this opening alone or the opening
// plus the exact cause.
const QString kFailed = u"ファイルのダウンロード中にエラーが発生しました。\r\n\r\n"_s;

// Days are held as serial numbers of type double, whole at midnight with the time as the fraction,
// the form that the ranges, the database rows and the upload entries share.
double D(int y, int m, int d) { return vt::ToSerial(y, m, d); }

// A sound archive holding the record file of its name.
QByteArray Archive(const QString& name) {
  // The bytes depend on the index alone (0, 138, 25, ... repeating after 251), so a second call
  // with the same name yields the same content, and a test can compare a saved file with a fresh
  // archive.
  QByteArray content(3000, '\0');
  for (int i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 7919) % 251);
  // The member takes the archive's base name: "R20240501.vtd" holds "R20240501.vtx".
  return vtgen::MakeCab({{QFileInfo(name).completeBaseName() + u".vtx"_s, content}});
}

// A file that cannot be opened reads as empty, so a missing download shows up as a failed
// comparison with the expected bytes.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a job showed and asked.
struct FakeView : basDownload::DownloadView {
  QString folder;
  QStringList progress;  // "text done/total"
  QStringList notices;   // the texts offered
  bool goOn = true;      // the answer to the notices
  QStringList errors;    // the errors a photo request ended with
  // Runs after each photo error. The default declines, so an error that a test did not plan for
  // ends the run; a test that wants another attempt puts in a function that first mends the
  // server's reply and then returns true.
  std::function<bool()> retry = [] { return false; };

  void ShowSaveFolder(const QString& strFolder) override { folder = strFolder; }
  void ShowImportProgress(const QString& strText, int intDone, int intTotal) override {
    // The text "[ レース情報 ]  R20231230.vtd" with 1 and 10 becomes "[ レース情報 ]  R20231230.vtd 1/10",
    // so one comparison checks label, file name and both counters.
    progress << strText + u' ' + QString::number(intDone) + u'/' + QString::number(intTotal);
  }
  bool ShowInformation(const QString& strText) override {
    notices << strText;
    return goOn;
  }
  bool RetryAfterError(const vt::VbError& err) override {
    // Recorded before the answer is fetched, so a declined error is counted as well.
    errors << err.Description();
    return retry();
  }
};

// Runs the real job against the local server, with a temporary folder as the target and the fake
// view as the user. The settings and the global download state must be in place before a job
// starts, which SetUp sees to.
class DownloadJobTest : public ImportTest {
 protected:
  void SetUp() override {
    // Both address settings point at the one test server, so requests built from either end up in
    // the same record, in the order they were made.
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey,
                               basContact::kServerAddressValue, basRegistry::REG_SZ, server_.baseUrl());
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey,
                               basMenu::kSiteOfficial, basRegistry::REG_SZ, server_.baseUrl());
    // With the notices marked as shown, a data download does not ask for /info.txt, and the
    // request lists of the tests hold only the files themselves. The notice test switches this
    // back.
    basData::blnInfoShown = true;
    // The list and its count are globals that outlive a test. Entries left in them would add files
    // to the next data download, so they are emptied here and again in TearDown.
    basData::UploadList.clear();
    basData::intUploadCount = 0;
    // The trailing slash is needed, because the tests append file names directly and expect
    // DownloadFiles() to begin with exactly this string.
    folder_ = dir_.path() + u'/';
  }
  void TearDown() override {
    basData::UploadList.clear();
    basData::intUploadCount = 0;
    basData::blnInfoShown = false;
  }

  // Serves the archive of each server path.
  void Serve(const QStringList& paths) {
    // The archive is named after the last part of the path: "/data/race/2023/R20231230.vtd" serves
    // Archive("R20231230.vtd"). A path that is not registered counts as a file the server lacks.
    for (const QString& p : paths) server_.setFile(p, Archive(p.mid(p.lastIndexOf(u'/') + 1)));
  }
  // The requests made, as "METHOD path".
  QStringList Requests() const {
    QStringList r;
    // The method is kept because a photo's update test is a HEAD and its download a GET to the
    // same path.
    for (const auto& q : server_.requests()) r << QString::fromLatin1(q.method + ' ' + q.path);
    return r;
  }
  // The files of the download folder, temporary ones included.
  QStringList Files() const { return QDir(folder_).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
  void RunData(const basDownload::DownloadRanges& ranges, qint32 lngUseDatabase = 1) {
    // A vt::VbError from the job passes through to the test. With lngUseDatabase 1 the race files
    // are the R files under /data/race, with 2 the B files under /data/sub.
    job_.RunDataDownload(view_, ranges, folder_, lngUseDatabase, db());
  }

  // Declared first, so it is constructed before the other members and destroyed after them, and it
  // is alive while SetUp writes the registry values.
  SettingsSandbox sandbox_;
  testsupport::HttpTestServer server_;
  QTemporaryDir dir_;
  QString folder_;
  FakeView view_;
  basDownload::DownloadJob job_;
};

// --- The archives of a choice -----------------------------------------------------------

TEST_F(DownloadJobTest, FetchesEveryDayMonthAndTermOfTheChoiceUnderItsServerPath) {
  // Listed in the order in which the job must ask: race days, then meeting months, then racer
  // terms, each ascending. The list serves both as the server's content and as the expected
  // requests.
  const QStringList paths = {u"/data/race/2023/R20231230.vtd"_s, u"/data/race/2023/R20231231.vtd"_s,
                             u"/data/race/2024/R20240101.vtd"_s, u"/data/race/2024/R20240102.vtd"_s,
                             u"/data/schedule/K202311.vtd"_s,    u"/data/schedule/K202312.vtd"_s,
                             u"/data/schedule/K202401.vtd"_s,    u"/data/schedule/K202402.vtd"_s,
                             u"/data/racer/S2023B.vtd"_s,        u"/data/racer/S2024A.vtd"_s};
  Serve(paths);
  // The six numbers are first and last day, month and term, both ends included. A month is year *
  // 100 + month and a term year * 10 + 1 or 2, so 20232 to 20241 means S2023B and S2024A. The
  // total is 4 days + 4 months + 2 terms = 10.
  RunData({D(2023, 12, 30), D(2024, 1, 2), 202311, 202402, 20232, 20241});

  QStringList gets;
  for (const QString& p : paths) gets << u"GET "_s + p;
  EXPECT_EQ(Requests(), gets);
  EXPECT_EQ(view_.folder, folder_);
  // Must hold before the indexing below. Entry 4 is the first month after the four race days, and
  // its 5/10 shows that one counter runs through all kinds.
  ASSERT_EQ(view_.progress.size(), 10);
  EXPECT_EQ(view_.progress[0], u"[ レース情報 ]  R20231230.vtd 1/10"_s);
  EXPECT_EQ(view_.progress[4], u"[ 開催情報 ]  K202311.vtd 5/10"_s);
  EXPECT_EQ(view_.progress[9], u"[ 選手情報 ]  S2024A.vtd 10/10"_s);

  QStringList names;
  for (const QString& p : paths) names << p.mid(p.lastIndexOf(u'/') + 1);
  // The result is the folder followed by the names, all separated by null characters and in the
  // order fetched, so this check has to come before the names are sorted.
  EXPECT_EQ(job_.DownloadFiles(), folder_ + QChar(0) + names.join(QChar(0)));
  EXPECT_EQ(job_.SavedCount(), 10);
  EXPECT_EQ(job_.NotFoundCount(), 0);
  EXPECT_FALSE(job_.Cancelled());
  // The folder lists K, R, S while the job fetched R, K, S.
  names.sort();
  EXPECT_EQ(Files(), names);
  EXPECT_EQ(ReadAll(folder_ + u"K202312.vtd"_s), Archive(u"K202312.vtd"_s));

  // The vendor's request headers, the referrer naming the server.
  const testsupport::HttpRequestRecord& first = server_.requests().first();
  EXPECT_EQ(first.header("Accept"), "text/html, application/xhtml+xml, image/jxr, */*");
  EXPECT_EQ(first.header("Accept-Language"), "ja");
  EXPECT_EQ(first.header("Cache-Control"), "max-age=0");
  EXPECT_EQ(first.header("Referer"), (server_.baseUrl() + u'/').toLatin1());
}

TEST_F(DownloadJobTest, TheEveEditionDatabaseFetchesItsOwnRaceFiles) {
  Serve({u"/data/sub/2024/B20240501.vtd"_s});
  // Months and terms are 0 at both ends, which chooses none of them, so the single race day is the
  // only request.
  RunData({D(2024, 5, 1), D(2024, 5, 1), 0, 0, 0, 0}, 2);
  EXPECT_EQ(Requests(), QStringList{u"GET /data/sub/2024/B20240501.vtd"_s});
  EXPECT_EQ(job_.DownloadFiles(), folder_ + QChar(0) + u"B20240501.vtd"_s);
}

TEST_F(DownloadJobTest, ASavedFileCarriesTheServersTime) {
  // Serve() sets no time, so the reply is built by hand with a Last-Modified header.
  server_.setReply(
      u"/data/schedule/K202405.vtd"_s,
      HttpReply::Ok(Archive(u"K202405.vtd"_s)).addHeader("Last-Modified", "Wed, 01 May 2024 09:30:00 GMT"));
  RunData({0, 0, 202405, 202405, 0, 0});
  const QFileInfo saved(folder_ + u"K202405.vtd"_s);
  // Compared in UTC, because the header is in GMT and the machine running the test may be in
  // another zone.
  const QDateTime expected(QDate(2024, 5, 1), QTime(9, 30), QTimeZone::utc());
  EXPECT_EQ(saved.lastModified().toUTC(), expected);
  // The access time is set along with the write time. Nothing may open the file before this check,
  // since reading could move the access time.
  EXPECT_EQ(saved.lastRead().toUTC(), expected);
}

TEST_F(DownloadJobTest, FilesTheServerLacksAreCountedAndNamedNotRaised) {
  // Nothing is served, so each of the three days is answered as not found, and the job goes on to
  // the next one.
  RunData({D(2024, 5, 1), D(2024, 5, 3), 0, 0, 0, 0});
  EXPECT_EQ(job_.NotFoundCount(), 3);
  // Unlike DownloadFiles(), this list has no folder in front, just the names with a null character
  // between them.
  EXPECT_EQ(job_.NotFoundFiles(),
            u"R20240501.vtd"_s + QChar(0) + u"R20240502.vtd"_s + QChar(0) + u"R20240503.vtd"_s);
  EXPECT_EQ(job_.SavedCount(), 0);
  EXPECT_TRUE(job_.DownloadFiles().isEmpty());
  EXPECT_FALSE(job_.Cancelled());
  EXPECT_TRUE(Files().isEmpty());
}

// --- A transfer that fails keeps what was there ------------------------------------------

struct FailureCase {
  const char* name;
  // A function rather than a finished reply, so an archive is built only when its own case runs,
  // not when the cases are registered.
  std::function<HttpReply()> reply;
  QString cause;  // the end of the error's text; empty: the transfer's own
};
// The test framework finds this by argument type and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
class DownloadFailureTest : public DownloadJobTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailureTest, EndsTheJobAndLeavesTheEarlierCopyAndNothingPartial) {
  // The first day is fetched, the second fails, the third is never asked for.
  Serve({u"/data/race/2024/R20240501.vtd"_s, u"/data/race/2024/R20240503.vtd"_s});
  server_.setReply(u"/data/race/2024/R20240502.vtd"_s, GetParam().reply());
  // An earlier download stands where the failing one would go. Its text differs from anything the
  // server sends, so any overwriting would show.
  vtgen::WriteFile(folder_ + u"R20240502.vtd"_s, "the good copy");

  try {
    RunData({D(2024, 5, 1), D(2024, 5, 3), 0, 0, 0, 0});
    // Without this line a job that raised no error would skip the checks in the handler.
    FAIL() << "no error";
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrNetwork);
    EXPECT_TRUE(e.Description().startsWith(kFailed)) << e.what();
    // The wording of a broken transfer comes from the transfer itself, so for an empty cause only
    // the opening is compared.
    if (!GetParam().cause.isEmpty()) {
      EXPECT_EQ(e.Description(), kFailed + GetParam().cause);
    }
  }
  // The job counts as cancelled although it ended by an exception, so a caller can ask the job
  // itself afterwards.
  EXPECT_TRUE(job_.Cancelled());
  EXPECT_EQ(ReadAll(folder_ + u"R20240502.vtd"_s), "the good copy");
  // The first day stays because it was complete before the failure. The listing includes hidden
  // files, so it also proves that no partial file remains.
  EXPECT_EQ(Files(), (QStringList{u"R20240501.vtd"_s, u"R20240502.vtd"_s}));
  EXPECT_EQ(server_.requestCount(u"/data/race/2024/R20240503.vtd"_s), 0);
}

INSTANTIATE_TEST_SUITE_P(Replies, DownloadFailureTest,
                         testing::Values(FailureCase{"an archive that fails its checksums",
                                                     [] {
                                                       QByteArray c = Archive(u"R20240502.vtd"_s);
                                                       // XOR with a value other than 0 changes the byte
                                                       // whatever it was, while the archive's length stays
                                                       // the same; only a check of the content can notice
                                                       // it.
                                                       c[c.size() - 100] =
                                                           static_cast<char>(c[c.size() - 100] ^ 0x5A);
                                                       return HttpReply::Ok(c);
                                                     },
                                                     u"データ ファイルのCRCチェック エラー"_s},
                                         FailureCase{"a body cut short",
                                                     [] {
                                                       // The body ends early, so the error arises in the
                                                       // transfer, before there is a whole archive to test.
                                                       // That is why this case expects no checksum text.
                                                       return HttpReply::WithMode(
                                                           HttpReply::Mode::DropMidBody,
                                                           Archive(u"R20240502.vtd"_s));
                                                     },
                                                     QString()},
                                         FailureCase{"an archive of more members than a real one holds",
                                                     [] {
                                                       std::vector<vtgen::CabMember> m;
                                                       // The loop includes the limit itself, so the archive
                                                       // has exactly one member too many, the nearest count
                                                       // that must be refused.
                                                       for (int i = 0; i <= vt::limits::kArchiveMembers; ++i)
                                                         m.push_back({u"R20240502_"_s + QString::number(i) +
                                                                          u".vtx"_s,
                                                                      "x"});
                                                       // Exceeding the limit is reported with the same text
                                                       // as a checksum failure.
                                                       return HttpReply::Ok(vtgen::MakeCab(m));
                                                     },
                                                     u"データ ファイルのCRCチェック エラー"_s},
                                         FailureCase{"an archive whose data reach back before their folder",
                                                     [] { return HttpReply::Ok(vtgen::CabReachingBeforeItsFolder()); },
                                                     u"データ ファイルのCRCチェック エラー"_s},
                                         FailureCase{"something that is no archive",
                                                     [] { return HttpReply::Ok("<html>maintenance</html>"); },
                                                     u"データ ファイルのCRCチェック エラー"_s}));

// --- Files the status list announces as republished ---------------------------------------

TEST_F(DownloadJobTest, FetchesTheRepublishedFilesOutsideTheChoiceOnceAndEmptiesTheList) {
  testing_race::RaceRows rows(db());
  // Adds the record of a race day already imported. The version column is what the job compares
  // with the version in the list; the other values are the same for each row.
  auto raceStatus = [&](double day, int version) {
    testing_race::AddRow(db(), u"Ｔ登録レース情報"_s,
                         {{u"日付"_s, vt::Variant::Date(day)},
                          {u"チェックコード"_s, 1},
                          {u"版"_s, version},
                          {u"番組表内容"_s, 2},
                          {u"競走成績内容"_s, 2}});
  };
  raceStatus(D(2024, 4, 1), 1);
  raceStatus(D(2024, 4, 2), 2);
  raceStatus(D(2024, 5, 2), 1);
  testing_race::AddRow(db(), u"Ｔ登録開催情報"_s,
                       {{u"年"_s, 2024}, {u"月"_s, 3}, {u"チェックコード"_s, 1}, {u"版"_s, 1}});
  testing_race::AddRow(db(), u"Ｔ登録選手情報"_s,
                       {{u"年"_s, 2023}, {u"期"_s, 2}, {u"チェックコード"_s, 1}, {u"版"_s, 1}});
  // This racer puts the racers' data at term 20241. A rookie file is wanted only for a later term,
  // so of the entries below 20242 and 20251 are fetched and 20241 is not.
  rows.Racer(4001, u"山田太郎"_s, {{u"更新年"_s, 2024}, {u"更新期"_s, 1}});

  // The kind decides how the value is read: 1 is a race day as a date, 2 a month, 3 a racer term
  // and 4 a rookie term.
  auto entry = [](int kind, vt::Variant value, int version) {
    basData::UploadEntry e;
    e.Kind = kind;
    e.Value = std::move(value);
    e.Version = version;
    return e;
  };
  basData::UploadList = {
      entry(1, vt::Variant::Date(D(2024, 4, 1)), 2),  // newer than imported: fetched
      entry(1, vt::Variant::Date(D(2024, 4, 2)), 2),  // the version imported
      entry(1, vt::Variant::Date(D(2024, 4, 3)), 5),  // never imported
      entry(1, vt::Variant::Date(D(2024, 5, 2)), 9),  // inside the choice: fetched by it, once
      entry(2, 202403, 2),                            // newer meeting month
      entry(3, 20232, 2),                             // newer racer term
      entry(4, 20241, 1),                             // the racers' data is of this term
      entry(4, 20242, 1),                             // rookies of a term no racer has yet
      entry(4, 20251, 1),
      entry(9, vt::Variant(), 1),  // a kind the program does not know
  };
  // The count is kept apart from the list and has to match it before the job starts.
  basData::intUploadCount = static_cast<int>(basData::UploadList.size());
  // The days of April 2 and 3 are left out on purpose: asking for them would add requests and
  // break the comparison below.
  Serve({u"/data/race/2024/R20240501.vtd"_s, u"/data/race/2024/R20240502.vtd"_s,
         u"/data/race/2024/R20240401.vtd"_s, u"/data/schedule/K202403.vtd"_s, u"/data/racer/S2023B.vtd"_s,
         u"/data/racer/N2024B.vtd"_s, u"/data/racer/N2025A.vtd"_s});

  // Only days are chosen, so the month and the terms requested below can come from the list alone.
  RunData({D(2024, 5, 1), D(2024, 5, 2), 0, 0, 0, 0});

  // The choice is fetched first, then the list in its own order. Of the ten entries five are
  // fetched; the second of May appears once, as part of the choice.
  EXPECT_EQ(Requests(),
            (QStringList{u"GET /data/race/2024/R20240501.vtd"_s, u"GET /data/race/2024/R20240502.vtd"_s,
                         u"GET /data/race/2024/R20240401.vtd"_s, u"GET /data/schedule/K202403.vtd"_s,
                         u"GET /data/racer/S2023B.vtd"_s, u"GET /data/racer/N2024B.vtd"_s,
                         u"GET /data/racer/N2025A.vtd"_s}));
  // The republished files count on their own.
  EXPECT_EQ(view_.progress.mid(2),
            (QStringList{u"[ レース情報 ]  R20240401.vtd 1/5"_s, u"[ 開催情報 ]  K202403.vtd 2/5"_s,
                         u"[ 選手情報 ]  S2023B.vtd 3/5"_s, u"[ 選手情報 ]  N2024B.vtd 4/5"_s,
                         u"[ 選手情報 ]  N2025A.vtd 5/5"_s}));
  // Two files of the choice plus five republished ones.
  EXPECT_EQ(job_.SavedCount(), 7);
  // The whole list is emptied, including the entries that were passed over and the one of unknown
  // kind.
  EXPECT_TRUE(basData::UploadList.isEmpty());
  EXPECT_EQ(basData::intUploadCount, 0);
}

// --- The notices before a data download -----------------------------------------------------

struct NoticeCase {
  const char* name;
  bool goOn;
};
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }
class DownloadNoticeTest : public DownloadJobTest, public testing::WithParamInterface<NoticeCase> {};

TEST_P(DownloadNoticeTest, AreOfferedOnceARunAndStoppingThemFetchesNothing) {
  // Undoes what SetUp set, so that the job asks for the notices.
  basData::blnInfoShown = false;
  const QString notice = u"2024/05/01,,1,1,メンテナンスのお知らせ\n"_s;
  // The server sends the text in code page 932, and the view must receive it decoded, equal to the
  // original string.
  server_.setFile(u"/info.txt"_s, vt::cp932::Encode(notice));
  Serve({u"/data/race/2024/R20240501.vtd"_s});
  view_.goOn = GetParam().goOn;

  RunData({D(2024, 5, 1), D(2024, 5, 1), 0, 0, 0, 0});

  EXPECT_EQ(view_.notices, QStringList{notice});
  // The archive is served in both cases, so a count of 0 can only come from the answer "stop".
  EXPECT_EQ(server_.requestCount(u"/data/race/2024/R20240501.vtd"_s), GetParam().goOn ? 1 : 0);
  EXPECT_EQ(job_.NoticesStopped(), !GetParam().goOn);
  // Stopping at the notices cancels the job by a normal return; no exception reaches the test.
  EXPECT_EQ(job_.Cancelled(), !GetParam().goOn);
  EXPECT_EQ(job_.DownloadFiles().isEmpty(), !GetParam().goOn);
}

INSTANTIATE_TEST_SUITE_P(Answers, DownloadNoticeTest,
                         testing::Values(NoticeCase{"continue", true}, NoticeCase{"stop", false}));

TEST_F(DownloadJobTest, NoticesAlreadyHandledInThisRunAreNotAskedFor) {
  Serve({u"/data/race/2024/R20240501.vtd"_s});
  RunData({D(2024, 5, 1), D(2024, 5, 1), 0, 0, 0, 0});
  // Relies on SetUp having marked the notices as shown. Requests are counted whether or not the
  // file exists, so a stray one would be seen.
  EXPECT_EQ(server_.requestCount(u"/info.txt"_s), 0);
  EXPECT_TRUE(view_.notices.isEmpty());
}

// --- Photographs ------------------------------------------------------------------------

class PhotoJobTest : public DownloadJobTest {
 protected:
  // The number is padded to four digits: 1 gives /racerphoto/0001.jpg.
  static QString Path(int id) { return u"/racerphoto/"_s + QString::asprintf("%04d.jpg", id); }
  // The default time is the same 09:30 that May1At(9, 30) gives, so a test can place a local photo
  // exactly on the boundary or a minute before it. A second call for the same number replaces the
  // earlier reply.
  void ServePhoto(int id, const QByteArray& body,
                  const QByteArray& modified = "Wed, 01 May 2024 09:30:00 GMT") {
    server_.setReply(Path(id), HttpReply::Ok(body, "image/jpeg").addHeader("Last-Modified", modified));
  }
  // A local photo last written at `datTime` (UTC).
  void LocalPhoto(int id, const QByteArray& body, double datTime) {
    const QString path = folder_ + QString::asprintf("%04d.jpg", id);
    vtgen::WriteFile(path, body);
    // The stamp comes after the writing, which would otherwise set the current time. A failed
    // assertion here leaves just this helper; the test is marked as failed but runs on.
    ASSERT_NE(basFileTimeStamp::SetFileTimeStamp(path, datTime, 2), 0);
  }
  // A day has 1440 minutes, so 9:30 adds 570 / 1440 = 0.3958 to the serial of the day. The divisor
  // must be a double, or the fraction would be lost.
  static double May1At(int hour, int minute) { return D(2024, 5, 1) + (hour * 60 + minute) / 1440.0; }
};

TEST_F(PhotoJobTest, UpdateOnlyFetchesWhatTheSiteHoldsNewerOrTheFolderLacks) {
  ServePhoto(1, "new 1");
  LocalPhoto(1, "old 1", May1At(9, 30));  // as new as the site's
  ServePhoto(2, "new 2");
  LocalPhoto(2, "old 2", May1At(9, 29));  // older
  ServePhoto(3, "new 3");                 // none here
  LocalPhoto(4, "old 4", May1At(9, 0));   // the site has none (HEAD 404)

  // The four photos cover the outcomes of the update test: equal times keep the local file, one
  // minute older fetches, no local file fetches, and no file on the site keeps the local one.
  ASSERT_TRUE(job_.RunImageDownload(view_, {1, 2, 3, 4}, folder_, true));

  // A HEAD is sent only where a local file exists to compare with, so photo 3 goes straight to
  // GET.
  EXPECT_EQ(Requests(), (QStringList{u"HEAD /racerphoto/0001.jpg"_s, u"HEAD /racerphoto/0002.jpg"_s,
                                     u"GET /racerphoto/0002.jpg"_s, u"GET /racerphoto/0003.jpg"_s,
                                     u"HEAD /racerphoto/0004.jpg"_s}));
  EXPECT_EQ(ReadAll(folder_ + u"0001.jpg"_s), "old 1");
  EXPECT_EQ(ReadAll(folder_ + u"0002.jpg"_s), "new 2");
  EXPECT_EQ(ReadAll(folder_ + u"0003.jpg"_s), "new 3");
  EXPECT_EQ(ReadAll(folder_ + u"0004.jpg"_s), "old 4");
  EXPECT_EQ(job_.SavedCount(), 2);
  // A photo the site lacks on HEAD is skipped, not reported.
  EXPECT_EQ(job_.NotFoundCount(), 0);
  // Skipped photos advance the counter too, so the progress ends at 4/4 with just two saved.
  EXPECT_EQ(view_.progress.last(), u"[ 選手画像 ]  0004.jpg 4/4"_s);
  // The browser's headers, no referrer; photos are not data files.
  EXPECT_EQ(server_.requests().first().header("User-Agent"),
            "Mozilla/5.0 (Windows NT 10.0; WOW64; Trident/7.0)");
  EXPECT_TRUE(server_.requests().first().header("Referer").isEmpty());
  EXPECT_TRUE(job_.DownloadFiles().isEmpty());
  // The fetched photo carries the site's time: a second run fetches nothing.
  server_.clearRequests();
  ASSERT_TRUE(job_.RunImageDownload(view_, {2, 3}, folder_, true));
  EXPECT_EQ(Requests(), (QStringList{u"HEAD /racerphoto/0002.jpg"_s, u"HEAD /racerphoto/0003.jpg"_s}));
  // The same job object is used again, so 0 also shows that each run starts its counts afresh.
  EXPECT_EQ(job_.SavedCount(), 0);
}

TEST_F(PhotoJobTest, WithoutUpdateOnlyEveryPhotoIsFetchedAndAMissingOneNamed) {
  ServePhoto(1, "new 1");
  // The local photo is newer than the site's 09:30 and is replaced all the same, since no times
  // are compared in this mode.
  LocalPhoto(1, "old 1", May1At(12, 0));
  ASSERT_TRUE(job_.RunImageDownload(view_, {1, 123}, folder_, false));
  EXPECT_EQ(Requests(), (QStringList{u"GET /racerphoto/0001.jpg"_s, u"GET /racerphoto/0123.jpg"_s}));
  EXPECT_EQ(ReadAll(folder_ + u"0001.jpg"_s), "new 1");
  // On a GET a missing photo is reported by name, whereas a HEAD that finds none passes over it
  // silently.
  EXPECT_EQ(job_.NotFoundFiles(), u"0123.jpg"_s);
  EXPECT_EQ(job_.SavedCount(), 1);
}

TEST_F(PhotoJobTest, AFailedPhotoIsRequestedAgainWhenTheUserGoesOn) {
  ServePhoto(1, "p1");
  server_.setReply(Path(2), HttpReply::WithMode(HttpReply::Mode::Drop));
  ServePhoto(3, "p3");
  // The reply is mended inside the callback, between the two attempts. If it still dropped the
  // connection, the repeated request would fail in the same way.
  view_.retry = [this] {
    ServePhoto(2, "p2");
    return true;
  };
  ASSERT_TRUE(job_.RunImageDownload(view_, {1, 2, 3}, folder_, false));
  ASSERT_EQ(view_.errors.size(), 1);
  EXPECT_TRUE(view_.errors[0].startsWith(kFailed)) << view_.errors[0].toStdString();
  // Only the failed photo is asked for twice; the run resumes at that point and does not go back
  // to the first.
  EXPECT_EQ(Requests(), (QStringList{u"GET /racerphoto/0001.jpg"_s, u"GET /racerphoto/0002.jpg"_s,
                                     u"GET /racerphoto/0002.jpg"_s, u"GET /racerphoto/0003.jpg"_s}));
  EXPECT_EQ(ReadAll(folder_ + u"0002.jpg"_s), "p2");
  EXPECT_EQ(job_.SavedCount(), 3);
  EXPECT_FALSE(job_.Cancelled());
  // The progress counted each photo once.
  EXPECT_EQ(view_.progress.size(), 3);
}

TEST_F(PhotoJobTest, AFailedHeadIsWhatIsRequestedAgain) {
  // A local file is needed here, as without one the job would send no HEAD that could fail.
  LocalPhoto(2, "old 2", May1At(9, 0));
  server_.setReply(Path(2), HttpReply::WithMode(HttpReply::Mode::Drop));
  view_.retry = [this] {
    ServePhoto(2, "new 2");
    return true;
  };
  ASSERT_TRUE(job_.RunImageDownload(view_, {2}, folder_, true));
  // The repeated HEAD reports 09:30 against the local 09:00, so a GET follows. Going on repeats
  // the update test and does not jump to the download.
  EXPECT_EQ(Requests(), (QStringList{u"HEAD /racerphoto/0002.jpg"_s, u"HEAD /racerphoto/0002.jpg"_s,
                                     u"GET /racerphoto/0002.jpg"_s}));
}

TEST_F(PhotoJobTest, DecliningToGoOnEndsTheJob) {
  ServePhoto(1, "p1");
  server_.setReply(Path(2), HttpReply::WithMode(HttpReply::Mode::Drop));
  ServePhoto(3, "p3");
  // The view keeps its default answer, which declines. A photo run then returns false, where a
  // failed data download raises an error.
  EXPECT_FALSE(job_.RunImageDownload(view_, {1, 2, 3}, folder_, false));
  EXPECT_EQ(view_.errors.size(), 1);
  EXPECT_EQ(server_.requestCount(Path(3)), 0);
  EXPECT_TRUE(job_.Cancelled());
  // The photo saved before the failure stays, and the dropped one leaves no file behind.
  EXPECT_EQ(Files(), QStringList{u"0001.jpg"_s});
}

// --- The racers whose photos are fetched -------------------------------------------------------

TEST_F(DownloadJobTest, PhotosAreOfRacersInTheRangeWithDataOf2005OrLater) {
  // An empty table gives 0, not an error.
  EXPECT_EQ(basDownload::LastSenshuID(db()), 0);
  testing_race::RaceRows rows(db());
  // The first term of 2005 is the earliest that counts; the next racer, one term before it, is
  // left out.
  rows.Racer(10, u"甲"_s, {{u"更新年"_s, 2005}, {u"更新期"_s, 1}});
  rows.Racer(11, u"乙"_s, {{u"更新年"_s, 2004}, {u"更新期"_s, 2}});
  // A recent year is not enough: without a period the racer is not listed.
  rows.Racer(12, u"丙"_s, {{u"更新年"_s, 2024}});  // no period
  rows.Racer(13, u"丁"_s, {{u"更新年"_s, 2024}, {u"更新期"_s, 2}});
  rows.Racer(20, u"戊"_s, {{u"更新年"_s, 2024}, {u"更新期"_s, 1}});
  EXPECT_EQ(basDownload::MakeImageList(db(), 10, 15), (QList<int>{10, 13}));
  // Both ends belong to the range, so racer 20 is included.
  EXPECT_EQ(basDownload::MakeImageList(db(), 11, 20), (QList<int>{13, 20}));
  EXPECT_TRUE(basDownload::MakeImageList(db(), 21, 30).isEmpty());
  EXPECT_EQ(basDownload::LastSenshuID(db()), 20);
}

}  // namespace
