// The mark and memo notices: which open views each sender's routine
// reaches, in which order, with which arguments, and that a receiver which
// closes a view does not stop the others.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <functional>
#include <ostream>

#include "common/childform.h"
#include "support/viewhost.h"

namespace {

using namespace Qt::StringLiterals;

// Records every notice as "kind: call".
class Recorder : public ChildForm {
 public:
  // The log is borrowed, not owned, and must outlive the recorder. All recorders of a test share
  // one list, so the order of its entries is the order in which the views were reached.
  Recorder(const QString& name, const QString& tag, QStringList* log) : ChildForm(name, tag), log_(log) {
    resize(120, 80);
  }
  void UpdateMarkRacer(int intSenshuID, int intMark) override {
    Log(u"mark racer %1 %2"_s.arg(intSenshuID).arg(intMark));
  }
  // The day serial goes through arg with its default format, which prints a whole number without a
  // decimal point: 45413.0 becomes "45413", as the expected texts have it.
  void UpdateMarkMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange, int intMark) override {
    Log(u"mark mb %1 %2 %3 %4 %5"_s.arg(lngMBCode).arg(intJyo).arg(intNumber).arg(datChange).arg(intMark));
  }
  void UpdateMemoRacer(int intSenshuID, const QString& strMemo) override {
    Log(u"memo racer %1 [%2]"_s.arg(intSenshuID).arg(strMemo));
  }
  void UpdateMemoMB(qint32 lngMBCode, int intJyo, int intNumber, double datChange,
                    const QString& strMemo) override {
    Log(u"memo mb %1 %2 %3 %4 [%5]"_s.arg(lngMBCode).arg(intJyo).arg(intNumber).arg(datChange).arg(strMemo));
  }
  // These two overloads carry no arguments and log a text of their own, so the log tells which
  // overload a sender chose.
  void UpdateMarkRacer() override { Log(u"any racer mark"_s); }
  void UpdateMarkMB() override { Log(u"any mb mark"_s); }

  // Optional reaction of a test to the notice. It may unload views, this one included.
  std::function<void()> onNotice;

 private:
  void Log(const QString& call) {
    *log_ << Tag() + u": "_s + call;
    // Runs after the entry is written, so a view that closes itself here still has its notice in
    // the log. The check is needed because calling an empty std::function throws.
    if (onNotice) onNotice();
  }
  QStringList* log_;
};

// Every class that offers a notice, both instances of the motor/boat views,
// and two that offer none, in an order of their own.
const QList<std::pair<QString, QString>> kOpened = {
    {u"frmMemoList"_s, u"frmMemoList"_s},
    {u"frmMotorBoatSenreki"_s, u"frmBoatSenreki"_s},
    {u"frmShusohyo"_s, u"frmShusohyo"_s},
    {u"frmOdds"_s, u"frmOdds"_s},
    {u"frmMarker"_s, u"frmMarker"_s},
    {u"frmMotorBoatData"_s, u"frmMotorData"_s},
    {u"frmRacerData"_s, u"frmRacerData"_s},
    {u"frmSetukan"_s, u"frmSetukan"_s},
    {u"frmMarkList"_s, u"frmMarkList"_s},
    {u"frmMotorBoatRancking"_s, u"frmMotorRancking"_s},
    {u"frmSeiseki"_s, u"frmSeiseki"_s},
    {u"frmRacerList"_s, u"frmRacerList"_s},
    {u"frmMotorBoatData"_s, u"frmBoatData"_s},
    {u"frmMember"_s, u"frmMember"_s},
    {u"frmRacerSenreki"_s, u"frmRacerSenreki"_s},
    {u"frmMotorBoatSenreki"_s, u"frmMotorSenreki"_s},
    {u"frmKaisaiList"_s, u"frmKaisaiList"_s},
    {u"frmRacerRancking"_s, u"frmRacerRancking"_s},
    {u"frmMotorBoatRancking"_s, u"frmBoatRancking"_s},
};

const double kUseStart = 45413;  // 2024-05-01

// The call in send is made later, because the views have to be open before the sender runs.
// Receivers are listed by tag, not by class name: frmMotorBoatData is opened twice, and the tags
// frmMotorData and frmBoatData keep the two apart.
struct SenderCase {
  const char* sender;
  std::function<void()> send;
  QString call;           // what each listed receiver records
  QStringList receivers;  // kinds, in the order the views were made; "frmMarker" takes no arguments
};
// GoogleTest finds this overload by argument lookup and uses it to label a failing case instead of
// dumping the struct's bytes.
void PrintTo(const SenderCase& c, std::ostream* os) { *os << c.sender; }

class SenderTest : public testing::TestWithParam<SenderCase> {
 protected:
  // The views have to go while the fixture's members still exist. log_ is declared after host_ and
  // so is destroyed first; a recorder left open would then point to a dead list.
  void TearDown() override { host_.CloseViews(); }
  testsupport::ViewHost host_;
  QStringList log_;
};

TEST_P(SenderTest, ReachesExactlyItsClassesInTheOrderTheyWereMade) {
  for (const auto& [name, tag] : kOpened) (new Recorder(name, tag, &log_))->ShowChild();
  GetParam().send();
  QStringList expected;
  // Only the mark notices are recorded in a form without arguments. In the memo cases the flag is
  // false, which has no effect, since frmMarker is in none of their lists.
  const bool racer = GetParam().call.startsWith(u"mark racer");
  for (const QString& tag : GetParam().receivers) {
    if (tag == u"frmMarker") {
      expected << (racer ? u"frmMarker: any racer mark"_s : u"frmMarker: any mb mark"_s);
    } else {
      expected << tag + u": "_s + GetParam().call;
    }
  }
  // Comparing the whole lists catches a missing receiver, one too many, a repeated call, a wrong
  // argument and a wrong order at once.
  EXPECT_EQ(log_, expected);
}

TEST_P(SenderTest, WithNoViewOpenNothingIsCalled) {
  GetParam().send();
  EXPECT_TRUE(log_.isEmpty());
}

// Each case lists its receivers in kOpened order, so an added name has to go at its place there.
// The sending kind of view is absent from its own list: the racer data mark reaches frmMarkList
// but not frmRacerData, the mark list's racer notice the other way round. The memo list senders
// pass no text, which is recorded as empty brackets.
INSTANTIATE_TEST_SUITE_P(
    EightRoutines, SenderTest,
    testing::Values(SenderCase{"racer data, mark",
                               [] { ChildNotices::SendRacerDataMark(4012, 3); },
                               u"mark racer 4012 3"_s,
                               {u"frmMemoList"_s, u"frmBoatSenreki"_s, u"frmShusohyo"_s, u"frmMarker"_s,
                                u"frmMotorData"_s, u"frmSetukan"_s, u"frmMarkList"_s, u"frmSeiseki"_s,
                                u"frmRacerList"_s, u"frmBoatData"_s, u"frmMember"_s, u"frmRacerSenreki"_s,
                                u"frmMotorSenreki"_s, u"frmRacerRancking"_s}},
                    SenderCase{"racer data, memo",
                               [] { ChildNotices::SendRacerDataMemo(4012, u"伸び良し"_s); },
                               u"memo racer 4012 [伸び良し]"_s,
                               {u"frmMemoList"_s, u"frmShusohyo"_s, u"frmSetukan"_s, u"frmSeiseki"_s}},
                    SenderCase{"motor/boat data, mark",
                               [] { ChildNotices::SendMotorBoatDataMark(1, 12, 34, kUseStart, 5); },
                               u"mark mb 1 12 34 45413 5"_s,
                               {u"frmMemoList"_s, u"frmBoatSenreki"_s, u"frmShusohyo"_s, u"frmMarker"_s,
                                u"frmSetukan"_s, u"frmMarkList"_s, u"frmMotorRancking"_s, u"frmSeiseki"_s,
                                u"frmMember"_s, u"frmMotorSenreki"_s, u"frmBoatRancking"_s}},
                    SenderCase{"motor/boat data, memo",
                               [] { ChildNotices::SendMotorBoatDataMemo(2, 1, 7, kUseStart, u"ターン○"_s); },
                               u"memo mb 2 1 7 45413 [ターン○]"_s,
                               {u"frmMemoList"_s, u"frmShusohyo"_s, u"frmSetukan"_s, u"frmSeiseki"_s}},
                    SenderCase{"mark list, racer",
                               [] { ChildNotices::SendMarkListRacer(4012, 0); },
                               u"mark racer 4012 0"_s,
                               {u"frmMemoList"_s, u"frmBoatSenreki"_s, u"frmShusohyo"_s, u"frmMarker"_s,
                                u"frmMotorData"_s, u"frmRacerData"_s, u"frmSetukan"_s, u"frmSeiseki"_s,
                                u"frmRacerList"_s, u"frmBoatData"_s, u"frmMember"_s, u"frmRacerSenreki"_s,
                                u"frmMotorSenreki"_s, u"frmRacerRancking"_s}},
                    SenderCase{
                        "mark list, motor",
                        [] { ChildNotices::SendMarkListMB(1, 12, 34, kUseStart, 4); },
                        u"mark mb 1 12 34 45413 4"_s,
                        {u"frmMemoList"_s, u"frmBoatSenreki"_s, u"frmShusohyo"_s, u"frmMarker"_s,
                         u"frmMotorData"_s, u"frmSetukan"_s, u"frmMotorRancking"_s, u"frmSeiseki"_s,
                         u"frmBoatData"_s, u"frmMember"_s, u"frmMotorSenreki"_s, u"frmBoatRancking"_s}},
                    SenderCase{"memo list, racer",
                               [] { ChildNotices::SendMemoListRacer(4012); },
                               u"memo racer 4012 []"_s,
                               {u"frmShusohyo"_s, u"frmRacerData"_s, u"frmSetukan"_s, u"frmSeiseki"_s}},
                    SenderCase{"memo list, boat",
                               [] { ChildNotices::SendMemoListMB(2, 1, 7, kUseStart); },
                               u"memo mb 2 1 7 45413 []"_s,
                               {u"frmShusohyo"_s, u"frmMotorData"_s, u"frmSetukan"_s, u"frmSeiseki"_s,
                                u"frmBoatData"_s}}));

class NoticeWalkTest : public testing::Test {
 protected:
  void TearDown() override { host_.CloseViews(); }
  testsupport::ViewHost host_;
  QStringList log_;
};

TEST_F(NoticeWalkTest, AReceiverThatClosesItselfAndAnotherDoesNotStopTheWalk) {
  // The views are made in this order, so the series view is the next one due when the card's
  // callback closes it.
  auto* card = new Recorder(u"frmShusohyo"_s, u"frmShusohyo"_s, &log_);
  auto* series = new Recorder(u"frmSetukan"_s, u"frmSetukan"_s, &log_);
  auto* results = new Recorder(u"frmSeiseki"_s, u"frmSeiseki"_s, &log_);
  for (Recorder* r : {card, series, results}) r->ShowChild();
  // The race card fails on the notice and closes, and the series view with it.
  card->onNotice = [card, series] {
    series->Unload();
    card->Unload();
  };
  ChildNotices::SendMarkListRacer(4012, 2);
  // The series view was closed before its turn and has no entry; the results view behind it still
  // gets the notice with the same arguments.
  EXPECT_EQ(log_, (QStringList{u"frmShusohyo: mark racer 4012 2"_s, u"frmSeiseki: mark racer 4012 2"_s}));
}

}  // namespace
