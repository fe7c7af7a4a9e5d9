// The race card's "データ入力" opens the pre-race input dialog through the
// shell's openers; what OK saves shows on the open race card at once.

#include <QPushButton>

#include "app/viewregistry.h"
#include "platform/flexgrid.h"
#include "prerace/frmInput.h"
#include "racecard/racecard_window_fixture.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;
using testing_racecard::kCardDay;
using testing_racecard::kCardJyo;

class PreRaceInputTest : public testing_racecard::RaceCardWindowTest {};

TEST_F(PreRaceInputTest, OKShowsTheSavedExhibitionTimeOnTheOpenRaceCard) {
  basModule::RegisterViewOpeners();
  frmInput::SetWebInput({});  // the automatic web input on opening would ask the official site
  meetingMore_ = {{u"Ｓ展示ルール"_s, 3}};
  const qint32 id = PredictedRace(kCardDay, kCardJyo, 7);
  // The counters that the pre-race input carries on (the dialog refuses
  // to open a race where they are null) and the pre-race rows it edits.
  db().Execute(u"UPDATE Ｔ出走選手 SET Ｆ回数 = 0, Ｌ回数 = 0, 事故点出走回数 = 0, 今期出走回数 = 0"_s);
  for (int b = 1; b <= 6; ++b) rows_.InputReference(id, b, {{u"欠場"_s, false}});
  db().Execute(u"UPDATE Ｔ登録レース情報 SET 競走成績内容 = 1"_s);  // results still to come
  frmShusohyo::ShowForm(id);
  vt::FlexGrid* grid = Card().findChild<vt::FlexGrid*>(u"grdInputData"_s);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->TextMatrix(2, 3), QString());
  auto* input = Card().findChild<QPushButton*>(u"cmdInputData"_s);
  ASSERT_TRUE(input->isEnabled());

  QString caption;
  testsupport::WhenShown(u"frmInput"_s, [&](QWidget* w) {
    auto* d = qobject_cast<frmInput*>(w);
    caption = d->windowTitle();
    d->Grid()->SetTextMatrix(1, 4, u"6.78"_s);
    d->Grid()->SetTextMatrix(2, 4, u"6.80"_s);
    d->findChild<QPushButton*>(u"cmdOK"_s)->click();
    if (d->isVisible()) d->done(QDialog::Rejected);
  });
  input->click();
  EXPECT_EQ(caption, u"直前データ入力 : 2024年05月01日 桐生 7R"_s);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_EQ(grid->TextMatrix(2, 3), u"6.78 ①"_s);
  EXPECT_EQ(grid->TextMatrix(3, 3), u"6.80 ②"_s);
}

}  // namespace
