// A walk through the whole program as a user takes it: the real main window
// with the shell's view openers, over data imported from the vendor's
// archives, every window reached through the menus and buttons, the linked
// windows closed all at once, a day imported (from the vendor's files and
// from the association's public files) and the database switched with
// windows open, and the program quit through its File menu and started
// again. Before each of those the user gives a racer, motor or boat a mark
// and a memo, which are kept in the database and in the mark and memo lists.
// With the windows open, the calendar of every date box is opened and
// dismissed with Esc: the calendar alone closes. It ends without a crash and
// with the database whole.

#include <sqlite3.h>

#include <cstring>
#include <functional>

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTest>
#include <QTreeWidget>

#include "app/mainwindow_fixture.h"
#include "app/useractions.h"
#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basModule.h"
#include "common/basRegistry.h"
#include "common/viewopeners.h"
#include "data/basContact.h"
#include "data/markmemowrite.h"
#include "data/opendatabase.h"
#include "marks/marklists.h"
#include "marks/markmemolistform.h"
#include "motorboat/frmMotorBoatData.h"
#include "motorboat/frmMotorBoatRancking.h"
#include "motorboat/frmMotorBoatSenreki.h"
#include "odds/odds_server.h"
#include "platform/dateformats.h"
#include "platform/dayserial.h"
#include "platform/flexgrid.h"
#include "platform/listview.h"
#include "platform/popupmenu.h"
#include "racecard/frmShusohyo.h"
#include "racer/racerdata.h"
#include "support/datebox.h"
#include "support/dbtesting.h"
#include "support/httptestserver.h"
#include "support/oddspages.h"
#include "support/pdfreading.h"
#include "support/publicimportfixture.h"
#include "support/vendordata.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;
using useractions::Click;
using useractions::ClickLink;
using useractions::Part;

// The tables the walk checks: every one the import fills.
const QStringList kTables = {u"Ｔ登録レース情報"_s, u"Ｔ開催情報"_s, u"Ｔレース"_s,
                             u"Ｔ出走選手"_s,       u"Ｔ選手情報"_s, u"Ｔ払戻金"_s};

// SQLite's own check of a database file: "ok" when it is whole.
QString IntegrityCheck(const QString& file) {
  sqlite3* db = nullptr;
  QString result;
  if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
      result += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    }
    sqlite3_finalize(s);
  } else {
    result = QString::fromUtf8(sqlite3_errmsg(db));
  }
  sqlite3_close(db);
  return result;
}

// A mark and a memo the user gave a racer, or a motor or boat.
struct Noted {
  int intSenshuID = 0;  // the racer's, 0 for a motor or boat
  markmemo::MBKey key;  // the motor's or boat's
  int intMark = 0;
  QString strMemo;
  std::string Name() const {
    return intSenshuID != 0 ? "racer " + std::to_string(intSenshuID)
                            : (key.MBCode == 1 ? "motor " : "boat ") + std::to_string(key.Jyo) + "/" +
                                  std::to_string(key.Number);
  }
};

class WalkTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    basModule::LoadRegistrySettings();  // the options at their defaults
    basData::intAfterImport = 2;
    basData::strDatabaseSub = folder_ + u"DezaZavoSub.mdb"_s;
    raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
    raceschema::CreateRaceDatabase(basData::strDatabaseSub, raceschema::kModeEve);
    basData::RaceWorkspace = vt::DBEngine::Workspaces(0);
    ASSERT_TRUE(basModule::OpenDatabase(basData::strDatabase));

    // The vendor's server answers the contact after a database switch; the
    // official site serves the odds pages.
    SetOption(basContact::kServerAddressValue, server_.baseUrl());
    SetOption(basMenu::kSiteOfficial, site_.baseUrl());
    server_.setFile(u"/data/upload.txt"_s,
                    "2024/06/01,2024/06/03,5\n2024/06/01,2024/06/03,6\n202406,202406,3\n"
                    "20241,20241,2\n");
    odds::OddsSession::SetRetryPause(50);
    pages_.intRNumber = kRace;
    for (int p = 1; p <= 5; ++p) {
      site_.setReply(testing_odds::kPagePaths[p - 1],
                     testing_odds::PageReply(pages_, p));
    }
    vt::SetClock([this] { return QDateTime(vt::SerialToDate(day2_), QTime(10, 0)); });

    QDir().mkpath(basData::strFolderDownload);
    files_ = vendor_.WriteDataSet(basData::strFolderDownload, day1_, day2_).All();
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    vt::SetClock({});
    odds::OddsSession::SetRetryPause(2000);
    ViewOpeners::Reset();
    basData::RaceDatabase.Close();
    basData::RaceDatabase = vt::Database();
  }
  static void SetOption(const QString& name, const QString& value) {
    basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, name,
                               basRegistry::REG_SZ, value);
  }

  // The file dialog of the next command takes these files.
  void AnswerFiles(const QStringList& files) {
    clsCommonDlg::SetHook([files](QFileDialog& dlg) {
      QStringList quoted;
      for (const QString& f : files) quoted << u'"' + QFileInfo(f).fileName() + u'"';
      dlg.setDirectory(QFileInfo(files.value(0)).absolutePath());
      dlg.findChild<QLineEdit*>(u"fileNameEdit"_s)->setText(quoted.join(u' '));
      static_cast<QDialog&>(dlg).accept();
    });
  }
  // A command of the main menu as a click on its item runs it: the item is
  // there and enabled.
  void Menu(const QString& key) {
    const int item = main_->Menu().IndexOf(key);
    ASSERT_NE(item, 0) << key.toStdString();
    ASSERT_TRUE(main_->Menu().Enabled(item)) << key.toStdString();
    main_->ExecuteMenu(key);
    QCoreApplication::processEvents();
  }
  // Sets a window's period to the imported days, where it has one, and
  // runs its count with `button`.
  static void RunOverTheDays(QWidget* w, const QString& button) {
    auto* from = w->findChild<QDateEdit*>(u"dtpKikan1"_s);
    auto* to = w->findChild<QDateEdit*>(u"dtpKikan2"_s);
    if (from != nullptr && to != nullptr && from->isEnabled()) {
      from->setDate(QDate(2024, 6, 1));
      to->setDate(QDate(2024, 6, 2));
    }
    Click(w, button);
  }
  static ChildForm* View(const QString& tag) { return ChildForm::FindByTag(tag); }
  static QStringList Tags() {
    QStringList tags;
    for (ChildForm* f : ChildForm::Forms()) tags << f->Tag();
    tags.sort();
    return tags;
  }
  // Whether a cell of the grid shows `text`.
  static bool HasText(vt::FlexGrid* g, const QString& text) {
    for (int r = 0; r < g->Rows(); ++r) {
      for (int c = 0; c < g->Cols(); ++c) {
        if (g->TextMatrix(r, c).trimmed() == text) return true;
      }
    }
    return false;
  }
  // The data rows of a grid that hold any text.
  static int FilledRows(vt::FlexGrid* g) {
    int n = 0;
    for (int r = g->FixedRows(); r < g->Rows(); ++r) {
      for (int c = g->FixedCols(); c < g->Cols(); ++c) {
        if (!g->TextMatrix(r, c).trimmed().isEmpty()) {
          ++n;
          break;
        }
      }
    }
    return n;
  }
  QString Count(const QString& table) {
    return testing_db::Query(basData::RaceDatabase, u"SELECT COUNT(*) FROM "_s + table);
  }
  QStringList Counts() {
    QStringList counts;
    for (const QString& t : kTables) counts << t + u'=' + Count(t);
    return counts;
  }
  QString Messages() const { return messages_.join(u" | "_s); }

  // What a window's grids show, cell by cell.
  static QStringList GridTexts(QWidget* w) {
    QStringList texts;
    for (vt::FlexGrid* g : w->findChildren<vt::FlexGrid*>()) {
      for (int r = 0; r < g->Rows(); ++r) {
        for (int c = 0; c < g->Cols(); ++c) texts << g->TextMatrix(r, c);
      }
    }
    return texts;
  }
  // In every open window, each date box's calendar opened by its arrow and
  // dismissed with Esc: the calendar closes, the window stays with its
  // results and the box's date. Each box writes its date as all do. Returns
  // the boxes tried.
  int EscClosesEveryCalendarAlone() {
    int boxes = 0;
    for (const QPointer<ChildForm>& f : ChildForm::GuardedForms()) {
      if (f.isNull()) continue;
      const QString tag = f->Tag();
      const QList<QDateEdit*> dates = f->findChildren<QDateEdit*>();
      if (dates.isEmpty()) continue;
      f->ShowChild();
      QCoreApplication::processEvents();
      const QStringList shown = GridTexts(f);
      for (QDateEdit* d : dates) {
        const QPointer<QDateEdit> dtp = d;
        if (!dtp->isVisible() || !dtp->isEnabled()) continue;
        const std::string what = tag.toStdString() + " " + dtp->objectName().toStdString();
        EXPECT_EQ(dtp->displayFormat(), vt::kDateBoxFormat) << what;
        const QDate date = dtp->date();
        QWidget* popup = testsupport::OpenCalendar(dtp);
        EXPECT_NE(popup, nullptr) << what;
        if (popup == nullptr) continue;
        ++boxes;
        testsupport::PressInPopup(Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << what;
        EXPECT_FALSE(f.isNull()) << what << ": the window closed";
        if (f.isNull() || dtp.isNull()) break;
        EXPECT_TRUE(f->isVisible()) << what;
        EXPECT_EQ(dtp->date(), date) << what;
      }
      if (!f.isNull()) {
        EXPECT_EQ(GridTexts(f), shown) << tag.toStdString();
      }
    }
    return boxes;
  }
  // The same in a modal dialog in front: its calendars closed by Esc, the
  // dialog still up. Returns the boxes tried.
  static int EscClosesTheDialogsCalendarsAlone(QWidget* dlg) {
    int boxes = 0;
    const std::string name = dlg->metaObject()->className();
    for (QDateEdit* d : dlg->findChildren<QDateEdit*>()) {
      if (!d->isVisible() || !d->isEnabled()) continue;
      const std::string what = name + " " + d->objectName().toStdString();
      EXPECT_EQ(d->displayFormat(), vt::kDateBoxFormat) << what;
      const QDate date = d->date();
      if (testsupport::OpenCalendar(d) == nullptr) {
        ADD_FAILURE() << what << ": no calendar";
        continue;
      }
      ++boxes;
      testsupport::PressInPopup(Qt::Key_Escape);
      EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << what;
      EXPECT_TRUE(dlg->isVisible()) << what << ": the dialog closed";
      EXPECT_EQ(d->date(), date) << what;
    }
    return boxes;
  }
  // Runs `act` on the modal dialog of class `className` once it is in front.
  static void WhenModal(const char* className, std::function<void(QWidget*)> act) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, className, act] {
      QWidget* w = QApplication::activeModalWidget();
      if (w == nullptr || !w->isVisible() || std::strcmp(w->metaObject()->className(), className) != 0) return;
      poll->stop();
      poll->deleteLater();
      act(w);
    });
    poll->start();
  }

  // In a racer's, motor's or boat's data window: a mark chosen from the
  // popup of "マーク設定", and a memo typed into its box through the input
  // method and left there unconfirmed (the window stores it when it closes).
  void NoteMarkAndMemo(ChildForm* w, int intMark, const QString& strMemo) {
    ASSERT_NE(w, nullptr);
    const qsizetype said = messages_.size();
    w->ShowChild();
    auto* pmu = Part<QWidget>(w, u"cmdMark"_s)->findChild<vt::PopupMenu*>();
    ASSERT_NE(pmu, nullptr);
    Click(w, u"cmdMark"_s);
    const int head = pmu->IndexOf(u"Mark"_s);
    ASSERT_TRUE(pmu->Menu(head)->isVisible());
    pmu->Action(head + 1 + intMark)->trigger();
    pmu->Menu(head)->close();
    auto* memo = Part<QLineEdit>(w, u"txtMemo"_s);
    QTest::mouseClick(memo, Qt::LeftButton);
    memo->selectAll();
    QInputMethodEvent typed;
    typed.setCommitString(strMemo);
    QCoreApplication::sendEvent(memo, &typed);
    QCoreApplication::processEvents();
    ASSERT_EQ(memo->text(), strMemo);
    Noted n;
    if (auto* mb = dynamic_cast<frmMotorBoatData*>(w)) {
      n.key = mb->Key();
    } else {
      n.intSenshuID = Part<QLabel>(w, u"lblID"_s)->text().toInt();
    }
    n.intMark = intMark;
    n.strMemo = strMemo;
    noted_.push_back(n);
    EXPECT_EQ(messages_.size(), said) << Messages().toStdString();
  }

  // Every mark and memo noted so far is kept `after` a step: in the
  // database in use, and in the mark list and the memo list, opened from the
  // Tool menu (and closed again).
  void ExpectMarksAndMemosKept(const char* after) {
    SCOPED_TRACE(after);
    const qsizetype said = messages_.size();
    for (const Noted& n : noted_) {
      SCOPED_TRACE(n.Name());
      if (n.intSenshuID != 0) {
        const racerdata::RacerProfile p = racerdata::ReadProfile(basData::RaceDatabase, n.intSenshuID);
        EXPECT_EQ(p.intMark, n.intMark);
        EXPECT_EQ(p.strMemo, n.strMemo);
      } else {
        EXPECT_EQ(markmemo::ReadMBMark(basData::RaceDatabase, n.key), n.intMark);
        EXPECT_EQ(markmemo::ReadMBMemo(basData::RaceDatabase, n.key), n.strMemo);
      }
    }
    for (const QString& tool : {u"ToolMark"_s, u"ToolMemo"_s}) {
      Menu(tool);
      auto* list = dynamic_cast<MarkMemoListForm*>(ChildForm::ActiveForm());
      ASSERT_NE(list, nullptr) << tool.toStdString();
      const bool marks = tool == u"ToolMark";
      for (const Noted& n : noted_) {
        Part<QComboBox>(list, u"cboViewMode"_s)->setCurrentIndex(n.intSenshuID != 0 ? 0 : n.key.MBCode);
        EXPECT_EQ(Listed(list->List(), n, marks ? u"設定"_s : u"メモ"_s),
                  marks ? basData::GetMarkLetter(n.intMark) : n.strMemo)
            << n.Name() << " in " << tool.toStdString();
      }
      Click(list, u"cmdClose"_s);
    }
    EXPECT_EQ(messages_.size(), said) << Messages().toStdString();
  }
  // What the list shows for the item in its column `header`; "(unlisted)"
  // when the item has no row.
  static QString Listed(const vt::ListView& lvw, const Noted& n, const QString& header) {
    const int row =
        lvw.FindItem(n.intSenshuID != 0 ? marklists::RacerKey(n.intSenshuID)
                                        : marklists::MBKeyText(n.key.Jyo, n.key.UseStart, n.key.Number));
    if (row == 0) return u"(unlisted)"_s;
    for (int c = 2; c <= lvw.ColumnCount(); ++c) {
      if (lvw.ColumnText(c) == header) return lvw.SubItem(row, c - 1);
    }
    return u"(no column)"_s;
  }

  // Opens the meeting list through the View menu on today's first venue and
  // its race `intRace`, and the race card from there.
  void OpenRaceCard(int intRace) {
    Menu(u"ViewRace"_s);
    ChildForm* list = View(u"frmKaisaiList"_s);
    ASSERT_NE(list, nullptr);
    auto* tree = Part<QTreeWidget>(list, u"tvwTree"_s);
    ASSERT_GT(tree->topLevelItemCount(), 0);
    QTreeWidgetItem* venue = tree->topLevelItem(0)->child(0);
    ASSERT_NE(venue, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(venue).center());
    auto* lvw = Part<vt::ListView>(list, u"lvwList"_s);
    ASSERT_GE(lvw->ItemCount(), intRace);
    QTest::mouseClick(lvw->viewport(), Qt::LeftButton, {},
                      lvw->visualRect(lvw->model()->index(intRace - 1, 0)).center());
    Click(list, u"cmdShusohyo"_s);
    ASSERT_NE(View(u"frmShusohyo"_s), nullptr) << Messages().toStdString();
  }

  std::vector<Noted> noted_;
  vtgen::VendorData vendor_{7};
  const double day1_ = vt::ToSerial(2024, 6, 1);
  const double day2_ = vt::ToSerial(2024, 6, 2);
  QStringList files_;
  testsupport::HttpTestServer server_;
  testsupport::HttpTestServer site_;
  testsupport::OddsPages pages_;
  static constexpr int kRace = 7;
};

TEST_F(WalkTest, EveryWindowThroughTheMenusAndButtonsThenQuit) {
  OpenMain();

  // --- Import of the data set through the File menu.
  AnswerFiles(files_);
  Menu(u"FileImport"_s);
  ASSERT_TRUE(messages_.isEmpty()) << Messages().toStdString();
  const QStringList imported = Counts();
  for (const QString& c : imported) EXPECT_FALSE(c.endsWith(u"=0"_s)) << c.toStdString();

  // --- Meeting list → race card → its series and odds, the windows it leads.
  const int race = kRace;
  OpenRaceCard(race);
  auto* card = View(u"frmShusohyo"_s);
  Click(card, u"cmdSetukan"_s);
  EXPECT_NE(View(u"frmSetukan"_s), nullptr);
  card->ShowChild();
  Click(card, u"cmdOdds"_s);
  ASSERT_NE(View(u"frmOdds"_s), nullptr);
  // The odds of the five pages, ３連単 1-2-3 among them.
  EXPECT_TRUE(QTest::qWaitFor([this] { return site_.requestCount() >= 5; }, 10000));
  EXPECT_TRUE(QTest::qWaitFor(
      [] { return HasText(Part<vt::FlexGrid>(View(u"frmOdds"_s), u"grd3Rentan"_s), u"12.3"_s); }, 10000));
  EXPECT_TRUE(messages_.isEmpty()) << Messages().toStdString();
  EXPECT_GT(FilledRows(Part<vt::FlexGrid>(card, u"grdShusohyo"_s)), 0);

  // The next race: the series and odds follow the race card, and back.
  const qint32 first = frmShusohyo::Instance()->CurrentRaceID();
  card->ShowChild();
  Click(card, u"cmdNext"_s);
  EXPECT_EQ(frmShusohyo::Instance()->CurrentRaceID(), first + 1);
  EXPECT_NE(View(u"frmSetukan"_s), nullptr);
  EXPECT_NE(View(u"frmOdds"_s), nullptr);
  Click(card, u"cmdPrevios"_s);
  EXPECT_EQ(frmShusohyo::Instance()->CurrentRaceID(), first);

  // Results and the pre-race input (cancelled).
  Click(card, u"cmdSeiseki"_s);
  ASSERT_NE(View(u"frmSeiseki"_s), nullptr) << Messages().toStdString();
  EXPECT_GT(FilledRows(Part<vt::FlexGrid>(View(u"frmSeiseki"_s), u"grdSeiseki"_s)), 0);
  bool inputShown = false;
  testsupport::WhenShown(u"frmInput"_s, [&](QWidget* w) {
    inputShown = true;
    Click(w, u"cmdCancel"_s);
  });
  card->ShowChild();
  Click(card, u"cmdInputData"_s);
  EXPECT_TRUE(inputShown);

  // --- The racer of boat 1 → history, index; rankings; entrants.
  card->ShowChild();
  ClickLink(Part<vt::FlexGrid>(card, u"grdShusohyo"_s), 2, 3);
  ChildForm* racer = View(u"frmRacerData"_s);
  ASSERT_NE(racer, nullptr) << Messages().toStdString();
  Click(racer, u"cmdSenreki"_s);
  EXPECT_NE(View(u"frmRacerSenreki"_s), nullptr);
  racer->ShowChild();
  Click(racer, u"cmdSelect"_s);
  EXPECT_NE(View(u"frmRacerList"_s), nullptr);
  Menu(u"ShukeiSenshu"_s);
  ChildForm* rancking = View(u"frmRacerRancking"_s);
  ASSERT_NE(rancking, nullptr);
  RunOverTheDays(rancking, u"cmdShukei"_s);
  EXPECT_GT(FilledRows(Part<vt::FlexGrid>(rancking, u"grdRancking"_s)), 0);
  ChildForm* list = View(u"frmKaisaiList"_s);
  list->ShowChild();
  Click(list, u"cmdMember"_s);
  EXPECT_NE(View(u"frmMember"_s), nullptr) << Messages().toStdString();

  // --- A motor chosen in the selection → its data → history; the ranking.
  // The motor of boat 1 of the race card.
  const qint32 raceId = frmShusohyo::Instance()->CurrentRaceID();
  const int jyo = basFunction::RaceIDJyo(raceId);
  const QString motorNumber =
      testing_db::Query(basData::RaceDatabase, u"SELECT モーター番号 FROM Ｔ出走選手 WHERE レースＩＤ = "_s +
                                                   QString::number(raceId) + u" AND 艇番 = 1"_s);
  testsupport::WhenShown(u"frmMotorBoatSelect"_s, [jyo, motorNumber](QWidget* w) {
    Part<QComboBox>(w, u"cboJyo"_s)->setCurrentIndex(jyo - 1);
    Part<QLineEdit>(w, u"txtNumber"_s)->setText(motorNumber);
    QTest::mouseClick(Part<QPushButton>(w, u"cmdSelect"_s), Qt::LeftButton);
  });
  Menu(u"ViewMotor"_s);
  EXPECT_TRUE(messages_.isEmpty()) << Messages().toStdString();
  ChildForm* motor = frmMotorBoatData::Find(1);
  ASSERT_NE(motor, nullptr) << Messages().toStdString();
  Click(motor, u"cmdSenreki"_s);
  EXPECT_NE(frmMotorBoatSenreki::Find(1), nullptr);
  Menu(u"ShukeiMotor"_s);
  ASSERT_NE(frmMotorBoatRancking::Find(1), nullptr);
  Part<QComboBox>(frmMotorBoatRancking::Find(1), u"cboJyo"_s)->setCurrentIndex(jyo - 1);
  RunOverTheDays(frmMotorBoatRancking::Find(1), u"cmdShukei"_s);
  EXPECT_GT(FilledRows(Part<vt::FlexGrid>(frmMotorBoatRancking::Find(1), u"grdRancking"_s)), 0);
  EXPECT_TRUE(messages_.isEmpty()) << Messages().toStdString();

  // --- Mark and memo lists, marked entries.
  Menu(u"ToolMark"_s);
  Menu(u"ToolMemo"_s);
  list->ShowChild();
  Click(list, u"cmdMark"_s);
  EXPECT_NE(View(u"frmMarker"_s), nullptr);

  // --- One analysis, a back-test and a search over the two days.
  for (const QString& key : {u"ShukeiData"_s, u"ShukeiYoso"_s}) {
    Menu(key);
    ChildForm* f = ChildForm::ActiveForm();
    ASSERT_NE(f, nullptr);
    RunOverTheDays(f, key == u"ShukeiData" ? u"cmdShukei"_s : u"cmdExecute"_s);
    EXPECT_GT(FilledRows(Part<vt::FlexGrid>(f, key == u"ShukeiData" ? u"grdResult"_s : u"grdKenTotal"_s)), 0)
        << key.toStdString();
    EXPECT_TRUE(messages_.isEmpty()) << key.toStdString() << Messages().toStdString();
  }
  Menu(u"ShukeiChoice"_s);
  ChildForm* choice = ChildForm::ActiveForm();
  ASSERT_NE(choice, nullptr);
  Part<QDateEdit>(choice, u"dtpDate"_s)->setDate(QDate(2024, 6, 2));
  Click(choice, u"cmdExecute"_s);
  EXPECT_GT(FilledRows(Part<vt::FlexGrid>(choice, u"grdChoice"_s)), 0);
  EXPECT_TRUE(messages_.isEmpty()) << Messages().toStdString();

  // --- The learned method chosen in the toolbar. Without a model it says
  // once that it predicts as the soft method; the race card shows the soft
  // marks and probabilities, and a back-test runs in it after the question
  // about a method other than the default. Then the soft method again.
  auto* yosoMode = main_->findChild<QComboBox*>(u"cboYosoMode"_s);
  yosoMode->setCurrentIndex(2);
  ASSERT_EQ(messages_.size(), 1) << Messages().toStdString();
  EXPECT_TRUE(messages_[0].endsWith(u"ソフト予想で予想します。"_s)) << Messages().toStdString();
  messages_.clear();
  EXPECT_TRUE(HasText(Part<vt::FlexGrid>(card, u"grdShusohyo"_s), u"◎"_s));
  EXPECT_TRUE(HasText(Part<vt::FlexGrid>(card, u"grdFunaken"_s), u"的中確率"_s));
  Menu(u"ShukeiYoso"_s);
  RunOverTheDays(View(u"frmAccount"_s), u"cmdExecute"_s);
  EXPECT_EQ(messages_, QStringList{u"ツール バーで選択されている予想方法が使用されます。\r\n実行してもよろしいですか？"_s});
  messages_.clear();
  EXPECT_GT(FilledRows(Part<vt::FlexGrid>(View(u"frmAccount"_s), u"grdKenTotal"_s)), 0);
  yosoMode->setCurrentIndex(0);
  EXPECT_TRUE(messages_.isEmpty()) << Messages().toStdString();

  // --- The print selection of the venue-day, printed to a PDF file.
  const QString pdf = folder_ + u"walk.pdf"_s;
  clsCommonDlg::SetHook([pdf](QFileDialog& dlg) {
    dlg.selectFile(pdf);
    static_cast<QDialog&>(dlg).accept();
  });
  testsupport::WhenShown(u"frmPrintSelect"_s, [](QWidget* w) { Click(w, u"cmdPrint"_s); });
  list->ShowChild();
  Click(list, u"cmdPrint"_s);
  ASSERT_TRUE(QFileInfo::exists(pdf)) << Messages().toStdString();
  EXPECT_GT(testsupport::PdfPageCount(pdf), 0);

  // --- Esc in each date box's open calendar closes the calendar alone, in
  // every window that has one (the rankings, the analysis, the back-test,
  // the search, the histories, the meeting list).
  EXPECT_GE(EscClosesEveryCalendarAlone(), 12) << Tags().join(u' ').toStdString();
  EXPECT_TRUE(messages_.isEmpty()) << Messages().toStdString();
  // And in the dialogs with date boxes: the learning dialog (from the
  // customisation's "学習...") and the public files' download.
  int dialogBoxes = 0;
  WhenModal("frmYosoLearn", [&dialogBoxes](QWidget* w) {
    dialogBoxes += EscClosesTheDialogsCalendarsAlone(w);
    static_cast<QDialog*>(w)->reject();
  });
  testsupport::WhenShown(u"frmYosoCustomaize"_s, [](QWidget* w) {
    Click(w, u"cmdLearn"_s);
    Click(w, u"cmdCancel"_s);
  });
  Menu(u"ToolYosoCustomaize"_s);
  testsupport::WhenShown(u"frmPublicDownloadSelect"_s, [&dialogBoxes](QWidget* w) {
    dialogBoxes += EscClosesTheDialogsCalendarsAlone(w);
    Click(w, u"cmdCancel"_s);
  });
  Menu(u"FilePublicDownload"_s);
  EXPECT_EQ(dialogBoxes, 4);
  EXPECT_TRUE(messages_.isEmpty()) << Messages().toStdString();

  // --- すべて閉じる with the linked windows open, a mark and a memo just
  // given to the racer of boat 1.
  NoteMarkAndMemo(View(u"frmRacerData"_s), 1, u"出足良し"_s);
  const int before = static_cast<int>(ChildForm::Forms().size());
  EXPECT_GE(before, 15) << Tags().join(u' ').toStdString();
  QTest::mouseClick(main_->findChild<QToolBar*>(u"WindowBar"_s)->widgetForAction(BarButton(u"WindowClose"_s)),
                    Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_TRUE(ChildForm::Forms().isEmpty()) << Tags().join(u' ').toStdString();
  ExpectMarksAndMemosKept("after すべて閉じる");

  // --- Reopened: the race card with its series and odds, the motor of boat
  // 1 with its history; then a new day imported over them.
  OpenRaceCard(race);
  card = View(u"frmShusohyo"_s);
  Click(card, u"cmdSetukan"_s);
  card->ShowChild();
  Click(card, u"cmdOdds"_s);
  card->ShowChild();
  QTabBar* tabs = Part<QTabWidget>(card, u"tabShusohyo"_s)->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
  ClickLink(Part<vt::FlexGrid>(card, u"grdMotorBoat"_s), 2, 1);
  ASSERT_NE(frmMotorBoatData::Find(1), nullptr) << Messages().toStdString();
  Click(frmMotorBoatData::Find(1), u"cmdSenreki"_s);
  ASSERT_NE(frmMotorBoatSenreki::Find(1), nullptr);
  EXPECT_EQ(Tags(), (QStringList{u"frmKaisaiList"_s, u"frmMotorData"_s, u"frmMotorSenreki"_s, u"frmOdds"_s,
                                 u"frmSetukan"_s, u"frmShusohyo"_s}));
  NoteMarkAndMemo(frmMotorBoatData::Find(1), 5, u"伸び型、整備後"_s);
  const double day3 = vt::ToSerial(2024, 6, 3);
  const QString more = folder_ + u"more/"_s;
  QDir().mkpath(more);
  AnswerFiles(vendor_.WriteDataSet(more, day3, day3).race);
  Menu(u"FileImport"_s);
  EXPECT_TRUE(ChildForm::Forms().isEmpty()) << Tags().join(u' ').toStdString();
  EXPECT_EQ(testing_db::Query(basData::RaceDatabase, u"SELECT COUNT(*) FROM Ｔ登録レース情報"_s), u"3"_s);
  ExpectMarksAndMemosKept("after the import");

  // --- The association's public files of the next day imported through the
  // File menu over the race card and a racer's data, a mark and a memo just
  // given to the racer of boat 3.
  OpenRaceCard(race);
  ClickLink(Part<vt::FlexGrid>(View(u"frmShusohyo"_s), u"grdShusohyo"_s), 4, 3);
  NoteMarkAndMemo(View(u"frmRacerData"_s), 3, u"ターン鋭い"_s);
  const double day4 = vt::ToSerial(2024, 6, 4);
  vtgen::PublicCalendarOptions options;
  options.firstDay = day4;
  options.days = 1;
  const QString pub = folder_ + u"public"_s;
  vtgen::PublicCalendar(7, options).ForEachDay([&pub](const vtgen::PublicDay& d) {
    vtgen::WritePublicProgram(pub, d.program);
    vtgen::WritePublicResults(pub, d.results);
  });
  testsupport::WhenShown(u"frmPublicImportSelect"_s, [](QWidget* w) { Click(w, u"cmdFolder"_s); });
  clsCommonDlg::SetHook([pub](QFileDialog& dlg) {
    dlg.selectFile(pub);
    static_cast<QDialog&>(dlg).accept();
  });
  const qsizetype saidBefore = messages_.size();
  QString report;
  {
    // The import tells what went in, and what each file gave, in its report.
    testsupport::WindowAnswerer answer(u"frmPublicImportReport"_s, [&report](QWidget* w) {
      report = w->findChild<QLabel*>(u"lblInformation"_s)->text();
      w->findChild<QPushButton*>(u"cmdOK"_s)->click();
    });
    Menu(u"FilePublicImport"_s);
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(ChildForm::Forms().isEmpty()) << Tags().join(u' ').toStdString();
  EXPECT_EQ(messages_.size(), saidBefore) << Messages().toStdString();
  EXPECT_TRUE(report.startsWith(u"公式データを取り込みました。\n取り込み: 日数 1, "_s)) << report.toStdString();
  EXPECT_EQ(testing_db::Query(basData::RaceDatabase, u"SELECT COUNT(*) FROM Ｔ登録レース情報"_s), u"4"_s);
  ExpectMarksAndMemosKept("after the public import");

  // --- The database switched twice with windows open (the offered download
  // declined), a mark and a memo just given to the boat of boat 1.
  testsupport::WindowAnswerer offers(u"frmDownloadData"_s,
                                     [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  OpenRaceCard(race);
  Click(View(u"frmShusohyo"_s), u"cmdSetukan"_s);
  View(u"frmShusohyo"_s)->ShowChild();
  Click(View(u"frmShusohyo"_s), u"cmdOdds"_s);
  Menu(u"ViewSenshu"_s);
  card = View(u"frmShusohyo"_s);
  card->ShowChild();
  tabs = Part<QTabWidget>(card, u"tabShusohyo"_s)->tabBar();
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
  ClickLink(Part<vt::FlexGrid>(card, u"grdMotorBoat"_s), 2, 6);
  NoteMarkAndMemo(frmMotorBoatData::Find(2), 8, u"重い"_s);
  Menu(u"ToolDBUse"_s);
  EXPECT_EQ(basData::lngUseDatabase, 2);
  EXPECT_TRUE(ChildForm::Forms().isEmpty());
  Menu(u"ShukeiSenshu"_s);
  Menu(u"ToolMark"_s);
  Menu(u"ToolDBUse"_s);
  EXPECT_EQ(basData::lngUseDatabase, 1);
  EXPECT_EQ(basData::RaceDatabase.Name(), basData::strDatabase);
  EXPECT_EQ(offers.Count(), 2);
  ExpectMarksAndMemosKept("after the database switched and back");
  const QStringList after = Counts();

  // --- Quit through the File menu with the race card and its odds open, a
  // mark and a memo just given to the racer of boat 2.
  OpenRaceCard(race);
  Click(View(u"frmShusohyo"_s), u"cmdOdds"_s);
  ASSERT_NE(View(u"frmOdds"_s), nullptr);
  View(u"frmShusohyo"_s)->ShowChild();
  ClickLink(Part<vt::FlexGrid>(View(u"frmShusohyo"_s), u"grdShusohyo"_s), 3, 3);
  NoteMarkAndMemo(View(u"frmRacerData"_s), 12, u"スタート 早い"_s);
  QPointer<mdiMain> main = main_;
  Menu(u"FileEnd"_s);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(main.isNull());
  main_ = nullptr;
  EXPECT_TRUE(basData::RaceDatabase.IsNothing());

  // The database is whole and holds what was imported.
  EXPECT_EQ(IntegrityCheck(basData::strDatabase), u"ok"_s);
  EXPECT_EQ(IntegrityCheck(basData::strDatabaseSub), u"ok"_s);
  ASSERT_TRUE(basModule::OpenDatabase(basData::strDatabase));
  EXPECT_EQ(Counts(), after);
  for (qsizetype i = 0; i < kTables.size(); ++i) {
    EXPECT_GE(after[i].section(u'=', 1).toInt(), imported[i].section(u'=', 1).toInt())
        << after[i].toStdString();
  }

  // --- Started again: the marks and memos are there.
  OpenMain();
  ExpectMarksAndMemosKept("after a new start");
}

}  // namespace
