// The race card on the first day a database holds, imported from the
// association's public files: no racer, motor or boat has a figure from the
// races before, yet every starter gets a prediction (an index and a mark),
// the trifecta tickets are there, and every boat has its place in the
// course picture (its boat number, as nothing else is known), in the soft
// and in the learned mode.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <set>

#include "platform/flexgrid.h"
#include "platform/picturebox.h"
#include "prediction/learn/inforce.h"
#include "prediction/yosomode.h"
#include "pubdata/publicshapes.h"
#include "racecard/racecard_window_fixture.h"
#include "support/learnmodels.h"
#include "support/publicimportfixture.h"

namespace testing_racecard {
namespace {

constexpr int kJyo = 2;  // 戸田

class FirstDayCard : public RaceCardWindowTest, public testing::WithParamInterface<bool> {
 protected:
  // The first day held: the program of one race, with nothing before it.
  qint32 ImportFirstDay() {
    pubshapes::ProgramVenue v = pubshapes::BVenue(kJyo, 1);
    v.date = kCardDay;
    const QString file = vtgen::WritePublicProgram(src_.path(), pubshapes::BFile({v}, kCardDay));
    vtgen::SilentPublicProgress progress;
    pubdata::PublicImporter importer(db(), progress);
    importer.Import({file});
    return static_cast<qint32>(kCardDay) * 10000 + kJyo * 100 + 1;
  }
  ~FirstDayCard() override {
    basYosoLearn::InstallModel(nullptr);
    basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Soft);
  }
  vt::FlexGrid& Grid(const QString& name) { return *Child<vt::FlexGrid>(name); }
  QTemporaryDir src_;
};

TEST_P(FirstDayCard, EveryStarterIsPredictedAndPlaced) {
  const bool learned = GetParam();
  if (learned) {
    basYosoLearn::InstallModel(yosotest::OneFeatureModel(u"勝率"_s, 3.0));
    basData::intYosoMode = prediction::ModeNumber(prediction::Mode::Learned);
  }
  frmShusohyo::ShowForm(ImportFirstDay());
  ASSERT_EQ(messages_, QStringList());
  vt::FlexGrid& card = Grid(u"grdShusohyo"_s);
  std::set<QString> marks;
  for (int b = 1; b <= 6; ++b) {
    SCOPED_TRACE(b);
    EXPECT_FALSE(card.TextMatrix(b + 1, 2).trimmed().isEmpty());  // the index
    marks.insert(card.TextMatrix(b + 1, 1));
  }
  // ◎ ○ ▲ △ once each, and the two ranks without a mark.
  EXPECT_EQ(marks, (std::set<QString>{u"◎"_s, u"○"_s, u"▲"_s, u"△"_s, QString()}));
  // The trifecta tickets.
  vt::FlexGrid& tickets = Grid(u"grdFunaken"_s);
  EXPECT_FALSE(tickets.TextMatrix(2, 1).isEmpty());
  EXPECT_NE(Card().YosoFunaken(4, 1), 0);
  // Every boat in the lane of its boat number.
  for (int b = 1; b <= 6; ++b) {
    SCOPED_TRACE(b);
    const auto* icon = Child<vt::ImageBox>(u"imgTeiban"_s + QString::number(b));
    EXPECT_FALSE(icon->isHidden());
    EXPECT_EQ(icon->Top(), (26 * b + 18) * 15);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, FirstDayCard, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Learned" : "Soft"; });

}  // namespace
}  // namespace testing_racecard
