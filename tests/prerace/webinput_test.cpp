// The web input of the pre-race dialog against the official site on
// 127.0.0.1: the pages of the race and of its racers' earlier races go into
// the grid and the page cache; failures reach the user in the message box.
#include "prerace/webinput.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "common/basAPI.h"
#include "common/basMenu.h"
#include "common/basRegistry.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "platform/cp932.h"
#include "platform/flexgrid.h"
#include "prerace/frmInput.h"
#include "prerace/prerace_fixture.h"
#include "support/griddialogs.h"
#include "support/httptestserver.h"
#include "support/preracepages.h"
#include "support/settings_sandbox.h"
#include "support/testpaths.h"
#include "support/windowwatch.h"

namespace {

using namespace testing_prerace;
using testsupport::HttpReply;
using yosotest::Child;

const QString kResultPath = u"/owpc/pc/race/raceresult"_s;
const QString kBeforePath = u"/owpc/pc/race/beforeinfo"_s;
constexpr int kTenji = 4, kZenhan = 5;

class WebInputTest : public PreRaceTest {
 protected:
  void SetUp() override {
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kAppKey + u"\\Option"_s,
                               basMenu::kSiteOfficial, basRegistry::REG_SZ, server.baseUrl());
    Serve();
    frmMsgBox::SetHook([this](const QString& text, qint32 buttons, const QString&) {
      messages << text;
      icons << (buttons & 240);
      return vbOK;
    });
    vt::SetClock([] { return QDateTime(QDate(2024, 5, 1), QTime(9, 0)); });
    basData::intAutoInput = 3;
    prerace::InstallWebInput();
  }
  void TearDown() override {
    frmMsgBox::SetHook({});
    vt::SetClock({});
    frmInput::SetWebInput({});
    basData::intAutoInput = 0;
  }
  void Serve() {
    server.setReply(kResultPath, testsupport::PageOfRaceAsked(result));
    server.setReply(kBeforePath, testsupport::PageOfRaceAsked(before));
  }
  // Opens race `id`, clicks "ネット入力" and runs `after` on the dialog.
  void Input(qint32 id, const std::function<void(frmInput*)>& after = {}) {
    bool acted = false;
    testsupport::WhenShown(u"frmInput"_s, [&](QWidget* w) {
      QPointer<frmInput> d = qobject_cast<frmInput*>(w);
      acted = true;
      auto* bar = Child<QProgressBar>(d, u"prgProgress"_s);
      QObject::connect(bar, &QProgressBar::valueChanged, bar, [this](int v) { progress << v; });
      Child<QPushButton>(d, u"cmdInputNet"_s)->click();
      if (after) after(d);
      if (d && d->isVisible()) d->done(QDialog::Rejected);
    });
    frmInput::ShowForm(id);
    EXPECT_TRUE(acted);
  }
  // Opens race `id` and lets the automatic input run; true when the dialog
  // closed by itself (OK saved).
  bool OpenAutomatic(qint32 id) {
    // The first activation runs the input inside the dialog's own loop:
    // only a dialog still open well after it is closed from outside.
    // The timer ends with the call: it must not close a later dialog.
    bool left = false;
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == u"frmInput"_s && w->isVisible()) {
          left = true;
          qobject_cast<QDialog*>(w)->done(QDialog::Rejected);
        }
      }
    });
    closer.start(2000);
    frmInput::ShowForm(id);
    return !left;
  }
  bool Cached(const QString& name) const {
    return QFile::exists(QDir(basAPI::GetTempFolder()).filePath(name));
  }

  SettingsSandbox sandbox;
  testsupport::HttpTestServer server;
  testsupport::BeforeInfoPage before;
  testsupport::RaceResultPage result;
  QStringList messages;
  QList<int> icons;
  QList<int> progress;
};

TEST_F(WebInputTest, FillsTheGridAndCachesEveryPageOnce) {
  Meeting();
  const qint32 id = TheRace();
  Earlier(3, 2, 4001);  // racers 1 and 2 were boats 2 and 5 of race 3
  Earlier(3, 5, 4002);
  QStringList tenji, zenhan;
  Input(id, [&](frmInput* d) {
    for (int b = 1; b <= 6; ++b) {
      tenji << d->Grid()->TextMatrix(b, kTenji);
      zenhan << d->Grid()->TextMatrix(b, kZenhan);
    }
    EXPECT_EQ(d->Data().Zenhan(2).RaceTime.value(), 1140);  // boat 5 of race 3: 1'54"0
    EXPECT_EQ(d->Data().Senshu(1).Taiju.value(), 520);
  });
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  EXPECT_EQ(tenji, (QStringList{u"6.81"_s, u"6.82"_s, u"6.83"_s, u"6.84"_s, u"6.85"_s, u"6.86"_s}));
  EXPECT_EQ(zenhan.mid(0, 3), (QStringList{u"2"_s, u"5"_s, QString()}));
  EXPECT_EQ(server.requestCount(kResultPath), 1);
  EXPECT_EQ(server.requestCount(kBeforePath), 2);  // race 3's and race 7's
  EXPECT_TRUE(Cached(u"K202405010103.htm"_s));
  EXPECT_TRUE(Cached(u"C202405010103.htm"_s));
  EXPECT_TRUE(Cached(u"C202405010107.htm"_s));
  // 5 steps: 1/5 before the first result page, 5/5 before the own page.
  ASSERT_GE(progress.size(), 2);
  EXPECT_EQ(progress.mid(0, 2), (QList<int>{0, 2000}));
  EXPECT_EQ(progress.last(), 10000);

  server.clearRequests();
  Input(id);
  EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(WebInputTest, SixEarlierRacesMakeThirteenSteps) {
  Meeting();
  const qint32 id = TheRace();
  for (int b = 1; b <= 6; ++b) Earlier(b, b, 4000 + b);
  Input(id);
  ASSERT_GE(progress.size(), 3);
  EXPECT_EQ(progress[1], 769);  // 1/13
  EXPECT_EQ(progress.last(), 10000);
}

TEST_F(WebInputTest, AFailedReplyIsReportedAndNothingIsCached) {
  Meeting();
  const qint32 id = TheRace();
  Earlier(3, 2, 4001);
  server.setReply(kBeforePath, HttpReply{.status = 503, .reason = "Service Unavailable", .body = "busy"});
  QString finish;
  Input(id, [&](frmInput* d) { finish = d->Grid()->TextMatrix(1, kZenhan); });
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0],
            u"ファイルのダウンロード中にエラーが発生しました。\r\n'公式レース情報サイト' "
            u"からのデータ取得に失敗しました。"
            u"\r\n\r\n※注意\r\nSG競走等ではサイトが混雑するため、[ネット入力] が実行できない\r\n"
            u"場合があります。実行できない場合は、手動で入力してください。"_s);
  EXPECT_EQ(icons[0], vbCritical);
  EXPECT_EQ(finish, u"2"_s);  // the earlier step's result stays
  EXPECT_TRUE(Cached(u"K202405010103.htm"_s));
  EXPECT_FALSE(Cached(u"C202405010103.htm"_s));
}

TEST_F(WebInputTest, TwoExhibitionTimesMeanNoDataYet) {
  Meeting();
  const qint32 id = TheRace();
  for (int b = 2; b < 6; ++b) before.boats[static_cast<size_t>(b)].strTenji = u"&nbsp;"_s;
  Serve();
  QString shown;
  Input(id, [&](frmInput* d) { shown = d->Grid()->TextMatrix(2, kTenji); });
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0],
            u"'公式レース情報サイト' にデータが登録されていません。\r\nデータの更新をお待ちください。"_s);
  EXPECT_EQ(icons[0], vbExclamation);
  EXPECT_EQ(shown, u"6.82"_s);
  EXPECT_FALSE(Cached(u"C202405010107.htm"_s));
}

// An exhibition that was cancelled: the tilts and the start exhibition
// are taken as the page shows them, without exhibition times, and the page
// kept; no word that the data are not out yet.
TEST_F(WebInputTest, ACancelledExhibitionIsTakenWithoutTimes) {
  Meeting();
  const qint32 id = TheRace();
  for (auto& boat : before.boats) boat.strTenji = u"&nbsp;"_s;
  Serve();
  QString time, course;
  Input(id, [&](frmInput* d) {
    time = d->Grid()->TextMatrix(3, kTenji);
    course = d->Grid()->TextMatrix(3, kTenji - 1);
  });
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  EXPECT_EQ(time, QString());
  EXPECT_EQ(course, u"3"_s);
  EXPECT_TRUE(Cached(u"C202405010107.htm"_s));
}

TEST_F(WebInputTest, AnUnreadableCachedPageIsDeletedAndReported) {
  Meeting();
  const qint32 id = TheRace();
  const QString file = QDir(basAPI::GetTempFolder()).filePath(u"C202405010107.htm"_s);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  testsupport::BeforeInfoPage old;
  old.lngRaceID = id;
  f.write(vt::cp932::Encode(old.Page().replace(u"調整重量"_s, u"x"_s).replace(u"\n"_s, u"\r\n"_s)));
  f.close();
  Input(id);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], u"'直前情報' ページの読み込みに失敗しました。"_s);
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(server.requestCount(), 0);
  messages.clear();
  Input(id);
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_EQ(server.requestCount(), 1);
}

// A page of another race or day, fetched or kept in the cache by an
// earlier version, is read for nothing: the input stops with the refusal,
// fills nothing of it and keeps nothing of it; the pages before it stay.
struct OtherRaceCase {
  const char* name;
  bool blnResult;    // the earlier race's result page, else the race's own pre-race page
  bool blnCached;    // the page is in the cache, else the site serves it
  qint32 lngShift;   // the race shown: the race asked + this
  const char16_t* why;
};
void PrintTo(const OtherRaceCase& c, std::ostream* os) { *os << c.name; }
class WebInputOtherRace : public WebInputTest, public testing::WithParamInterface<OtherRaceCase> {};

TEST_P(WebInputOtherRace, IsRefusedAndNothingOfItIsTaken) {
  const OtherRaceCase& c = GetParam();
  Meeting();
  const qint32 id = TheRace();
  const qint32 earlier = Earlier(3, 2, 4001);
  const qint32 asked = c.blnResult ? earlier : id;
  const QString name = (c.blnResult ? u"K"_s : u"C"_s) + u"2024050101"_s +
                       QString::number(asked % 100).rightJustified(2, u'0') + u".htm"_s;
  QString page;
  if (c.blnResult) {
    testsupport::RaceResultPage other = result;
    other.lngRaceID = asked + c.lngShift;
    page = other.Page();
  } else {
    testsupport::BeforeInfoPage other = before;
    other.lngRaceID = asked + c.lngShift;
    page = other.Page();
  }
  if (c.blnCached) {
    QFile f(QDir(basAPI::GetTempFolder()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(vt::cp932::Encode(page.replace(u"\n"_s, u"\r\n"_s)));
  } else {
    server.setReply((c.blnResult ? kResultPath : kBeforePath) + u"?rno="_s + QString::number(asked % 100) +
                        u"&jcd=01&hd=20240501"_s,
                    HttpReply::Ok(page.toUtf8(), "text/html; charset=UTF-8"));
  }
  QStringList tenji;
  QString zenhan;
  Input(id, [&](frmInput* d) {
    for (int b = 1; b <= 6; ++b) tenji << d->Grid()->TextMatrix(b, kTenji);
    zenhan = d->Grid()->TextMatrix(1, kZenhan);
  });
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], u"'公式レース情報サイト' から別のレースのページが返されました。\r\n"_s +
                             QString::fromUtf16(c.why));
  EXPECT_EQ(tenji, QStringList(6, QString()));
  EXPECT_FALSE(Cached(name)) << "nothing of it kept";
  if (c.blnResult) {
    EXPECT_EQ(zenhan, QString());
  } else {
    EXPECT_EQ(zenhan, u"2"_s) << "the pages before it stay";
    EXPECT_TRUE(Cached(u"K202405010103.htm"_s));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, WebInputOtherRace,
    testing::Values(OtherRaceCase{"the race's pre-race page shows the race before", false, false, -1,
                                  u"別のレース (2024年05月01日 桐生 6R) のページです。"},
                    OtherRaceCase{"the earlier race's result shows the day before", true, false, -10000,
                                  u"別の日 (2024年04月30日 桐生 3R) のページです。"},
                    OtherRaceCase{"a cached pre-race page of the race before", false, true, -1,
                                  u"別のレース (2024年05月01日 桐生 6R) のページです。"}),
    [](const testing::TestParamInfo<OtherRaceCase>& i) { return "Case" + std::to_string(i.index); });

TEST_F(WebInputTest, AResultPageWithoutDataLeavesTheFinishEmptyAndGoesOn) {
  Meeting();
  const qint32 id = TheRace();
  Earlier(3, 2, 4001);
  result.strNotice = u"データはありません"_s;
  Serve();
  QString finish;
  Input(id, [&](frmInput* d) { finish = d->Grid()->TextMatrix(1, kZenhan); });
  EXPECT_TRUE(messages.isEmpty());
  EXPECT_TRUE(finish.isEmpty());
  EXPECT_FALSE(Cached(u"K202405010103.htm"_s));
  EXPECT_TRUE(Cached(u"C202405010107.htm"_s));
}

// A real result page as the site served it (児島 5R of 2023-12-04, in the
// shared folder beside the checkout; skipped, saying so, when it is not
// there), its links set to the earlier race asked: racer 1 (boat 2) came
// third from course 2 with the best start, racer 2 (boat 5) second from
// course 5. Boat 3 started late (Ｌ).
TEST_F(WebInputTest, ARealResultPageIsRead) {
  const QString path = testsupport::SharedPath(u"official-pages/real/raceresult-20231204-16-05.html"_s);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    GTEST_SKIP() << "the real result pages are not beside the checkout (" << path.toStdString()
                 << "): they are not part of the project";
  QString html = QString::fromUtf8(f.readAll());
  html.replace(u"rno=5&amp;jcd=16&amp;hd=20231204"_s, u"rno=3&amp;jcd=01&amp;hd=20240501"_s)
      .replace(u"jcd=16&amp;hd=20231204"_s, u"jcd=01&amp;hd=20240501"_s);
  server.setReply(kResultPath, HttpReply::Ok(html.toUtf8(), "text/html; charset=UTF-8"));
  Meeting();
  const qint32 id = TheRace();
  Earlier(3, 2, 4001);
  Earlier(3, 5, 4002);
  Earlier(3, 3, 4003);
  QStringList finishes;
  Input(id, [&](frmInput* d) {
    for (int b = 1; b <= 3; ++b) finishes << d->Grid()->TextMatrix(b, kZenhan);
    const prerace::InputZenhan& one = d->Data().Zenhan(1);
    EXPECT_EQ(one.ShinnyuCourse.value(), 2);
    EXPECT_EQ(one.STiming.value(), 6);
    EXPECT_EQ(one.SJuni.value(), 1);
    EXPECT_EQ(one.RaceTime.value(), 1126);  // 1'52"6
    EXPECT_EQ(one.ChakujunShosai.value(), 3);
    const prerace::InputZenhan& two = d->Data().Zenhan(2);
    EXPECT_EQ(two.ShinnyuCourse.value(), 5);
    EXPECT_EQ(two.STiming.value(), 10);
    EXPECT_EQ(two.SJuni.value(), 4);
    EXPECT_EQ(two.RaceTime.value(), 1104);  // 1'50"4
    const prerace::InputZenhan& three = d->Data().Zenhan(3);
    EXPECT_EQ(three.ChakujunShosai.value(), 12);  // Ｌ
    EXPECT_EQ(three.ShinnyuCourse.value(), 3);
    EXPECT_FALSE(three.STiming.hasValue());
  });
  EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  EXPECT_EQ(finishes.mid(0, 2), (QStringList{u"3"_s, u"2"_s}));
  EXPECT_TRUE(Cached(u"K202405010103.htm"_s));
}

struct AutoCase {
  const char* name;
  int intAutoInput;
  int intTimes, intCourses;  // boats with an exhibition time, with a course
  bool blnFail;              // the site answers 503
  int intRequests;
  bool blnClosed;
  int intMessages;
};
void PrintTo(const AutoCase& c, std::ostream* os) { *os << c.name; }
class WebInputAuto : public WebInputTest, public testing::WithParamInterface<AutoCase> {};

TEST_P(WebInputAuto, RunsOnOpeningAsTheOptionSays) {
  const AutoCase& c = GetParam();
  Meeting();
  const qint32 id = TheRace();
  db().Execute(u"UPDATE Ｔ入力参照 SET 展示タイム = 678 WHERE 艇番 <= "_s + QString::number(c.intTimes));
  db().Execute(u"UPDATE Ｔ出走選手 SET Ｓ展示コース = 艇番 WHERE 艇番 <= "_s + QString::number(c.intCourses));
  if (c.blnFail) server.setReply(kBeforePath, HttpReply{.status = 503, .reason = "Service Unavailable"});
  basData::intAutoInput = c.intAutoInput;
  EXPECT_EQ(OpenAutomatic(id), c.blnClosed);
  EXPECT_EQ(server.requestCount(), c.intRequests);
  EXPECT_EQ(messages.size(), c.intMessages) << messages.join(u'|').toStdString();
  if (c.blnClosed && c.intRequests > 0 && !c.blnFail) {
    EXPECT_EQ(Value(u"Ｔ入力参照"_s, u"展示タイム"_s, id, 6), u"686"_s);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, WebInputAuto,
    testing::Values(AutoCase{"fetches then OK", 2, 3, 0, false, 1, true, 0},
                    // the failure is reported, then OK saves what there is
                    AutoCase{"OK after a failure", 2, 3, 0, true, 1, true, 1},
                    AutoCase{"complete: OK without fetching", 2, 5, 5, false, 0, true, 0},
                    AutoCase{"3 does nothing", 3, 0, 0, false, 0, false, 0}),
    [](const testing::TestParamInfo<AutoCase>& i) { return "Case" + std::to_string(i.index); });

TEST_F(WebInputTest, StopDuringTheThirdRequestKeepsTheFirstTwoPages) {
  Meeting();
  const qint32 id = TheRace();
  Earlier(3, 2, 4001);  // requests: result of race 3, its pre-race page, result of race 5
  Earlier(5, 3, 4002);
  HttpReply slow = testsupport::PageOfRaceAsked(result);
  slow.delayMs = 400;
  server.setReply(kResultPath, slow);
  QTimer stopper;
  stopper.setInterval(5);
  QObject::connect(&stopper, &QTimer::timeout, [&] {
    if (server.requestCount() < 3) return;
    stopper.stop();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == u"frmInput"_s) Child<QPushButton>(w, u"cmdStop"_s)->click();
  });
  stopper.start();
  Input(id);
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0], u"ネット入力が中止されました。"_s);
  EXPECT_EQ(icons[0], vbExclamation);
  EXPECT_EQ(server.requestCount(), 3);
  EXPECT_TRUE(Cached(u"K202405010103.htm"_s));
  EXPECT_TRUE(Cached(u"C202405010103.htm"_s));
  EXPECT_FALSE(Cached(u"K202405010105.htm"_s));
}

// The race's conditions the pre-race page shows go into its race row when
// the input is taken, in the codes the results' import writes; a page
// without them leaves what the row holds.
TEST_F(WebInputTest, TheRacesConditionsAreStoredWithTheInput) {
  Meeting();
  const qint32 id = TheRace();
  const auto row = [&] {
    return testing_db::Query(db(),
                             u"SELECT 天候コード, 風位コード, 風速, 波高, 気温, 水温 FROM Ｔレース "
                             u"WHERE レースＩＤ = "_s +
                                 QString::number(id));
  };
  const QString before0 = row();
  basData::intAutoInput = 2;
  ASSERT_TRUE(OpenAutomatic(id));
  ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
  const QString stored = row();
  EXPECT_NE(stored, before0);
  EXPECT_EQ(stored, testing_db::Query(db(), u"SELECT 2, 25, 4, 3, 125, 140"_s));

  // Again with a page that does not show them yet (its cached copy removed).
  ASSERT_TRUE(QFile::remove(QDir(basAPI::GetTempFolder()).filePath(u"C202405010107.htm"_s)));
  before.blnWeather = false;
  before.boats[0].strTenji = u"6.70"_s;
  Serve();
  basData::intAutoInput = 0;
  Input(id, [](frmInput* d) { Child<QPushButton>(d, u"cmdOK"_s)->click(); });
  EXPECT_EQ(PreRaceTest::Input(u"展示タイム"_s, id, 1), u"670"_s);
  EXPECT_EQ(row(), stored);
}

}  // namespace
