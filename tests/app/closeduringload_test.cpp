// Every view whose load lets the waiting window events run stops its load
// cleanly when one of those events closes it: a click on 閉じる, Esc or the
// close box that the user gave while the view was still loading. Each view
// loads twice: the close is queued before its second load.

#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <ostream>

#include "motorboat/frmMotorBoatData.h"
#include "motorboat/frmMotorBoatRancking.h"
#include "motorboat/frmMotorBoatSenreki.h"
#include "platform/flexgrid.h"
#include "racer/frmRacerData.h"
#include "racer/frmRacerSenreki.h"
#include "results/frmSeiseki.h"
#include "results/frmSetukan.h"
#include "results/seiseki_fixture.h"

namespace {

using namespace Qt::StringLiterals;
using testing_results::kSeisekiDay;
using testing_results::kSeisekiJyo;

// What a load shows: the first or the second of two races, racers, motors.
struct LoadKey {
  bool blnFirst;
  qint32 lngRaceID;
  int intSenshuID;
  qint16 intNumber;
};

inline const double kUseStart = kSeisekiDay - 30;

struct LoadingView {
  const char* tag;
  bool escCloses;  // elsewhere Esc presses another button
  std::function<void(const LoadKey&)> load;
};

enum class CloseWay { Button, Esc, CloseBox };

struct CloseCase {
  LoadingView view;
  CloseWay way;
};
void PrintTo(const CloseCase& c, std::ostream* os) {
  *os << c.view.tag
      << (c.way == CloseWay::Button ? " 閉じる"
          : c.way == CloseWay::Esc  ? " Esc"
                                    : " close box");
}

const LoadingView kViews[] = {
    {"frmShusohyo", false, [](const LoadKey& k) { frmShusohyo::ShowForm(k.lngRaceID); }},
    {"frmSeiseki", false, [](const LoadKey& k) { frmSeiseki::ShowForm(k.lngRaceID); }},
    {"frmSetukan", true, [](const LoadKey& k) { frmSetukan::ShowForm(k.lngRaceID); }},
    {"frmRacerData", false, [](const LoadKey& k) { frmRacerData::ShowForm(k.intSenshuID); }},
    {"frmRacerSenreki", true, [](const LoadKey& k) { frmRacerSenreki::ShowForm(k.intSenshuID); }},
    {"frmMotorData", true,
     [](const LoadKey& k) {
       frmMotorBoatData::GetInstance(1).ShowForm(kSeisekiJyo, k.intNumber, kUseStart);
     }},
    {"frmBoatSenreki", false,
     [](const LoadKey& k) {
       frmMotorBoatSenreki& f = frmMotorBoatSenreki::GetInstance(2);
       f.ShowChild();
       f.ShowForm(kSeisekiJyo, k.intNumber, kUseStart);
     }},
    // The motor ranking lets events run before it sorts again in another
    // order: its first load is a run over the venue, its second a new order.
    {"frmMotorRancking", true,
     [](const LoadKey& k) {
       frmMotorBoatRancking& f = frmMotorBoatRancking::ShowForm(1);
       if (k.blnFirst) {
         f.findChild<QComboBox*>(u"cboJyo"_s)->setCurrentIndex(kSeisekiJyo - 1);
         f.findChild<QPushButton*>(u"cmdShukei"_s)->click();
         ASSERT_GT(f.findChild<vt::FlexGrid*>(u"grdRancking"_s)->Rows(), 1);
       } else {
         f.findChild<QComboBox*>(u"cboRanckingData"_s)->setCurrentIndex(0);
       }
     }},
};

void Close(CloseWay way, ChildForm& form) {
  switch (way) {
    case CloseWay::Button: {
      for (QPushButton* b : form.findChildren<QPushButton*>()) {
        if (b->text() == u"閉じる"_s) {
          b->click();
          return;
        }
      }
      ADD_FAILURE() << "no button 閉じる";
      return;
    }
    case CloseWay::Esc: {
      QWidget* focus = QApplication::focusWidget();
      QTest::keyClick(focus != nullptr && form.isAncestorOf(focus) ? focus : &form, Qt::Key_Escape);
      return;
    }
    case CloseWay::CloseBox: form.SubWindow()->close(); return;
  }
}

class CloseDuringLoadTest : public testing_results::SeisekiWindowTest,
                            public testing::WithParamInterface<CloseCase> {
 protected:
  void SetUp() override {
    keys_[0] = {true, ResultRace(1), 4001, 11};
    keys_[1] = {false, ResultRace(2), 4002, 12};
  }
  LoadKey keys_[2];
};

TEST_P(CloseDuringLoadTest, AViewClosedWhileItLoadsStopsLoadingAndWritesNothing) {
  const CloseCase& c = GetParam();
  const QString tag = QString::fromLatin1(c.view.tag);
  c.view.load(keys_[0]);
  QPointer<ChildForm> form = ChildForm::FindByTag(tag);
  ASSERT_FALSE(form.isNull()) << messages_.join(u'\n').toStdString();
  ASSERT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  const QString caption = form->windowTitle();
  host_.activateWindow();
  form->setFocus();

  // The close waits among the events; the next load lets it run.
  bool closed = false;
  int writesAfterClose = 0;
  QList<QMetaObject::Connection> watches;
  for (vt::FlexGrid* grid : form->findChildren<vt::FlexGrid*>()) {
    watches << QObject::connect(grid, &vt::FlexGrid::CellChanged, grid,
                                [&] { writesAfterClose += closed ? 1 : 0; });
  }
  QTimer::singleShot(0, form.data(), [&, form] {
    Close(c.way, *form);
    closed = true;
  });
  c.view.load(keys_[1]);

  EXPECT_TRUE(closed);
  EXPECT_EQ(ChildForm::FindByTag(tag), nullptr);
  EXPECT_EQ(writesAfterClose, 0);
  EXPECT_TRUE(form.isNull() || form->windowTitle() == caption);
  for (const QMetaObject::Connection& w : watches) QObject::disconnect(w);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(form.isNull());
}

std::vector<CloseCase> AllCases() {
  std::vector<CloseCase> out;
  for (const LoadingView& v : kViews) {
    for (CloseWay w : {CloseWay::Button, CloseWay::Esc, CloseWay::CloseBox}) {
      if (w != CloseWay::Esc || v.escCloses) out.push_back({v, w});
    }
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Views, CloseDuringLoadTest, testing::ValuesIn(AllCases()));

}  // namespace
