// The print run on the offscreen platform, printing to the PDF entry: the
// page structure of both kinds of sheet, the progress, a stop and a failure
// (nothing reaches the file), the paper question, the file dialog, and the
// printer switched back in every case.

#include "printing/frmPrint.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "common/basFunction.h"
#include "common/frmMsgBox.h"
#include "platform/dayserial.h"
#include "platform/printer.h"
#include "platform/vberror.h"
#include "printfixture.h"
#include "printing/clsPrintSinbun.h"
#include "printing/clsPrintYoso.h"
#include "printing/printsheets.h"
#include "support/testsession.h"
#include "support/windowwatch.h"

using namespace Qt::StringLiterals;

namespace {

// What the run did with its sheet.
struct RunLog {
  bool started = false;
  // A count rather than a flag: the tests expect exactly 1 after a finished, a stopped and a
  // failed run, so a second End would show.
  int ended = 0;
  std::vector<qint32> races;
  std::vector<QString> progress;  // lblPercent when each race was drawn
  std::vector<QString> current;   // lblCurrent
  // Called after race n (from 1) was drawn, with the run window.
  std::function<void(int n, QWidget* window)> after;
};

// A sheet that prints the race id of each race, a page per race (the page
// structure of the race form), or that wraps the list sheet.
class LoggingSheet : public PrintSheet {
 public:
  // The log is held by reference and has to outlive the sheet, as the fixture's log_ does. A null
  // inner makes the sheet draw a page of its own.
  LoggingSheet(RunLog& log, std::unique_ptr<PrintSheet> inner) : log_(log), inner_(std::move(inner)) {}
  void PredictBy(std::shared_ptr<const prediction::Predictor> predictor) override {
    if (inner_) inner_->PredictBy(std::move(predictor));
  }
  void Start(double datKaisaiDate, qint16 intKaisaiJyo) override {
    // Set before the inner sheet starts, so it is true even when the inner Start raises.
    log_.started = true;
    if (inner_) inner_->Start(datKaisaiDate, intKaisaiJyo);
  }
  void PrintRace(qint32 lngRaceID) override {
    // The labels are dereferenced at once, so frmPrint has to be shown while a race is drawn. They
    // are read before the race is logged or drawn; entry i of progress and of current belongs to
    // races[i].
    QWidget* window = testsupport::FindShownWindow(u"frmPrint"_s);
    log_.progress.push_back(window->findChild<QLabel*>(u"lblPercent"_s)->text());
    log_.current.push_back(window->findChild<QLabel*>(u"lblCurrent"_s)->text());
    // Logged before the drawing, so a race whose drawing raises is still in races.
    log_.races.push_back(lngRaceID);
    if (inner_) {
      inner_->PrintRace(lngRaceID);
    } else {
      // The page carries the race id and nothing else, which lets a test compare the whole text of
      // a page with it.
      vt::Printer().SetFontName(u"ＭＳ 明朝"_s);
      vt::Printer().SetFontSize(12);
      vt::Printer().SetCurrentX(1440);
      vt::Printer().SetCurrentY(1440);
      vt::Printer().Print(QString::number(lngRaceID));
    }
    // races already holds this race, so its size is the number counted from 1. An error raised by
    // the hook leaves PrintRace just as an error of the sheet would.
    if (log_.after) log_.after(static_cast<int>(log_.races.size()), window);
  }
  void End() override {
    ++log_.ended;
    if (inner_) inner_->End();
  }
  bool PagePerRace() const override { return inner_ ? inner_->PagePerRace() : true; }

 private:
  RunLog& log_;
  std::unique_ptr<PrintSheet> inner_;
};

// Both print modes get logging sheets that write to the same log_. Mode 1 wraps the real list
// sheet and reads race rows from the database; mode 2 draws ids only, so its tests need no rows.
class PrintRunTest : public PrintTest {
 protected:
  void SetUp() override {
    // Has to come first: the base installs an empty printer list and makes the PDF entry current,
    // and both are replaced below.
    PrintTest::SetUp();
    // Printer "A" is the system's default and current; the run prints on
    // the PDF entry.
    vt::SetPrinterListHook([] { return std::vector<vt::PrinterInfo>{{u"A"_s, u"da"_s, u"pa"_s, true}}; });
    // The hook's printers stand before the PDF entry in the list, so front() is "A" and back() is
    // the PDF entry.
    vt::Printer().SetCurrent(vt::InstalledPrinters().front());
    saveAs_ = PdfFile();
    // The factories capture this and log_ belongs to the fixture, so TearDown has to put the plain
    // sheets back before the fixture is gone.
    SetPrintSheet(2, [this] { return std::make_unique<LoggingSheet>(log_, nullptr); });
    SetPrintSheet(1,
                  [this] { return std::make_unique<LoggingSheet>(log_, std::make_unique<clsPrintYoso>()); });
  }
  void TearDown() override {
    SetPrintSheet(2, [] { return std::make_unique<clsPrintSinbun>(); });
    SetPrintSheet(1, [] { return std::make_unique<clsPrintYoso>(); });
    PrintTest::TearDown();
  }
  // Prints the given race numbers of kDay at kJyo in one run. The numbers only mark races, so
  // their order in the list has no effect. The window is looked for while prn still exists:
  // PrintOut itself has to have closed it, not the destructor.
  void Run(qint16 intMode, const std::vector<int>& races, const QString& printer = vt::kPdfDeviceID) {
    frmPrint prn;
    prn.Predictor = testsupport::StoredSession()->PredictorOf();
    prn.SelectPrinter = printer;
    prn.PrintMode = intMode;
    prn.PrintDate = kDay;
    prn.PrintJyo = kJyo;
    for (int r : races) prn.SetPrintRace(r, true);
    prn.PrintOut();
    EXPECT_EQ(testsupport::FindShownWindow(u"frmPrint"_s), nullptr);
  }
  static qint32 Id(int r) { return basFunction::MakeRaceID(kDay, kJyo, r); }

  RunLog log_;
};

TEST_F(PrintRunTest, TheRaceFormPrintsAPagePerRaceInRaceOrder) {
  Run(2, {7, 3});
  EXPECT_EQ(log_.races, (std::vector<qint32>{Id(3), Id(7)}));
  // The figure already includes the race being drawn: the first of two shows 50%, not 0%.
  EXPECT_EQ(log_.progress, (std::vector<QString>{u"1/2　(50%)"_s, u"2/2　(100%)"_s}));
  EXPECT_EQ(log_.current.front(), basFunction::FormatRaceID(Id(3)));
  EXPECT_EQ(log_.ended, 1);
  // One question for the whole run, although it prints two pages.
  EXPECT_EQ(saveDialogs_, 1);
  EXPECT_EQ(testsupport::PdfPageCount(PdfFile()), 2);
  EXPECT_EQ(testsupport::PdfPageText(PdfFile(), 1), QString::number(Id(3)));
  EXPECT_EQ(testsupport::PdfPageText(PdfFile(), 2), QString::number(Id(7)));
  EXPECT_EQ(vt::Printer().DeviceName(), u"A"_s);
}

TEST_F(PrintRunTest, TheListSheetPutsTwelveRacesOnOnePage) {
  AddDay(kDay, 12);
  Run(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  ASSERT_EQ(log_.progress.size(), 12u);
  // 1 of 12 is 8.33 percent, shown without decimals.
  EXPECT_EQ(log_.progress.front(), u"1/12　(8%)"_s);
  EXPECT_EQ(log_.progress.back(), u"12/12　(100%)"_s);
  EXPECT_EQ(testsupport::PdfPageCount(PdfFile()), 1);
  const auto words = testsupport::PdfWords(PdfFile());
  EXPECT_NE(testsupport::FindWord(words, u"01R"_s), nullptr);
  EXPECT_NE(testsupport::FindWord(words, u"12R"_s), nullptr);
}

// A way to stop the run; stop is called with the run window from inside the drawing of a race.
struct StopCase {
  const char* name;
  std::function<void(QWidget*)> stop;
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopTest : public PrintRunTest, public testing::WithParamInterface<StopCase> {};

// Stopped while race 2 of 5 is drawn: race 2 is finished, nothing reaches
// the file, the window closes, the printer is switched back.
TEST_P(StopTest, AStoppedRunLeavesNoFile) {
  // GetParam is static, so the lambda needs no capture. The stop comes after race 2 was logged and
  // drawn.
  log_.after = [](int n, QWidget* window) {
    if (n == 2) GetParam().stop(window);
  };
  Run(2, {1, 2, 3, 4, 5});
  EXPECT_EQ(log_.races, (std::vector<qint32>{Id(1), Id(2)}));
  // A stopped run still ends its sheet, and only once.
  EXPECT_EQ(log_.ended, 1);
  EXPECT_FALSE(QFile::exists(PdfFile()));
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(vt::Printer().DeviceName(), u"A"_s);
  EXPECT_EQ(vt::Printer().PageCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, StopTest,
                         testing::Values(StopCase{"StopButton",
                                                  [](QWidget* w) {
                                                    auto* stop = w->findChild<QPushButton*>(u"cmdStop"_s);
                                                    EXPECT_EQ(stop->text(), u"中止"_s);
                                                    QTest::mouseClick(stop, Qt::LeftButton);
                                                    // The click disables the button at once, while race
                                                    // 2 is still being drawn.
                                                    EXPECT_FALSE(stop->isEnabled());
                                                  }},
                                         StopCase{"CloseBox",
                                                  [](QWidget* w) {
                                                    // The refused close still counts as a request to
                                                    // stop, since this case also has to end after race
                                                    // 2.
                                                    EXPECT_FALSE(w->close());  // refused while printing
                                                  }},
                                         StopCase{"Escape",
                                                  [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }}),
                         [](const testing::TestParamInfo<StopCase>& p) { return std::string(p.param.name); });

TEST_F(PrintRunTest, AFailedRunIsReportedOnceAndLeavesNoFile) {
  log_.after = [](int n, QWidget*) {
    // Raised inside PrintRace after race 2 was logged, so two races are in the log and the third
    // is not reached.
    if (n == 2) vt::Raise(vt::ErrFailure, u"データベースの読み込みに失敗しました。"_s);
  };
  Run(2, {1, 2, 3});
  EXPECT_EQ(log_.races.size(), 2u);
  // Asserted, not just expected, because messages_[0] is read next.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text, u"データベースの読み込みに失敗しました。"_s);
  EXPECT_EQ(log_.ended, 1);
  EXPECT_FALSE(QFile::exists(PdfFile()));
  EXPECT_EQ(vt::Printer().PageCount(), 0);
  EXPECT_EQ(vt::Printer().DeviceName(), u"A"_s);
}

TEST_F(PrintRunTest, AListSheetOfADayWithoutAMeetingIsReported) {
  // AddRace writes the race and its entrants but no meeting; AddDay or AddMeeting would have added
  // one.
  AddRace(kDay, 1);  // no meeting row for the header
  Run(1, {1});
  ASSERT_EQ(messages_.size(), 1u);
  // The failure comes before the first PrintRace, yet End is still called once.
  EXPECT_TRUE(log_.races.empty());
  EXPECT_FALSE(QFile::exists(PdfFile()));
  EXPECT_EQ(log_.ended, 1);
}

struct PaperCase {
  const char* name;
  int paper, orientation;
};
void PrintTo(const PaperCase& c, std::ostream* os) { *os << c.name; }

class PaperTest : public PrintRunTest, public testing::WithParamInterface<PaperCase> {
 protected:
  // The PDF entry is current with the paper of the case.
  void UsePaper() {
    // SetUp left "A" current, so the PDF entry has to be chosen before its paper is set.
    vt::Printer().SetCurrent(vt::InstalledPrinters().back());
    vt::Printer().SetPaperSize(GetParam().paper);
    vt::Printer().SetOrientation(GetParam().orientation);
  }
};

TEST_P(PaperTest, PaperOtherThanA4PortraitIsQuestionedAndCancelPrintsNothing) {
  UsePaper();
  answer_ = vbCancel;
  Run(2, {1});
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].text,
            u"印刷する用紙の設定が A4 サイズの縦方向に設定されていません。\r\n"
            u"プリンタの印刷設定を確認してください。このまま印刷を実行しますか？"_s);
  EXPECT_EQ(messages_[0].buttons, 65);
  // The paper question comes before the sheet's Start and before the file dialog, so Cancel leaves
  // both untouched.
  EXPECT_FALSE(log_.started);
  EXPECT_EQ(saveDialogs_, 0);
  EXPECT_FALSE(QFile::exists(PdfFile()));
}

TEST_P(PaperTest, WithOkThePrintoutUsesThePaperAsItIs) {
  UsePaper();
  answer_ = vbOK;
  Run(2, {1});
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(testsupport::PdfPageCount(PdfFile()), 1);
  const QImage page = testsupport::PdfPageImage(PdfFile(), 1, 72);
  // Only the shape is compared: Letter in portrait has to be taller than wide, A4 in landscape
  // wider than tall.
  EXPECT_EQ(page.width() > page.height(), GetParam().orientation == vt::vbPRORLandscape);
}

INSTANTIATE_TEST_SUITE_P(Papers, PaperTest,
                         testing::Values(PaperCase{"Letter", vt::vbPRPSLetter, vt::vbPRORPortrait},
                                         PaperCase{"Landscape", vt::vbPRPSA4, vt::vbPRORLandscape}),
                         [](const testing::TestParamInfo<PaperCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(PrintRunTest, CancellingThePdfFileDialogPrintsNothing) {
  // An empty name makes the fixture's dialog hook reject the dialog.
  saveAs_.clear();
  Run(2, {1, 2});
  EXPECT_EQ(saveDialogs_, 1);
  // The file is asked for before the sheet starts.
  EXPECT_FALSE(log_.started);
  EXPECT_EQ(vt::Printer().DeviceName(), u"A"_s);
}

TEST_F(PrintRunTest, APrinterThatIsNotInstalledLeavesTheCurrentOne) {
  // "Z" is not installed: the run stays on "A", which cannot be opened here
  // (no printing system), and reports it.
  Run(2, {1}, u"Z"_s);
  EXPECT_EQ(saveDialogs_, 0);
  // The sheet had already started when opening "A" failed, unlike after a cancelled question or
  // dialog.
  EXPECT_TRUE(log_.started);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_TRUE(messages_[0].text.contains(u"\"A\""_s)) << messages_[0].text.toStdString();
  EXPECT_EQ(vt::Printer().DeviceName(), u"A"_s);
}

TEST_F(PrintRunTest, AModeWithoutASheetPrintsNothing) {
  // Only modes 1 and 2 have a sheet registered; the run returns without a message.
  Run(3, {1});
  EXPECT_FALSE(log_.started);
  EXPECT_EQ(saveDialogs_, 0);
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
