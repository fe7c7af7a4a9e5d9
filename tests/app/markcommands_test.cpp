// The mark commands of the main window: ToolMark opens the mark list,
// ToolMemo the memo list, each once; the meeting list's "マーク出走" reaches
// the marked entries through the registered opener.
#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "data/raceschema.h"
#include "mainwindow_fixture.h"
#include "platform/dayserial.h"

namespace {

using namespace Qt::StringLiterals;

class MarkCommandsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    raceschema::CreateRaceDatabase(basData::strDatabase, raceschema::kModeNormal);
    basData::RaceDatabase = vt::DBEngine::Workspaces(0).OpenDatabase(basData::strDatabase, true);
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    basData::RaceDatabase.Close();
    basData::RaceDatabase = vt::Database();
  }
  static int Count(const QString& tag) {
    int n = 0;
    for (ChildForm* f : ChildForm::Forms()) n += f->Tag() == tag ? 1 : 0;
    return n;
  }
};

TEST_F(MarkCommandsTest, TheMarkAndMemoListsAndTheMarkedEntriesOpenOnceEach) {
  OpenMain();
  for (const QString& key : {u"ToolMark"_s, u"ToolMemo"_s}) {
    main_->ExecuteMenu(key);
    main_->ExecuteMenu(key);
  }
  EXPECT_EQ(Count(u"frmMarkList"_s), 1);
  EXPECT_EQ(Count(u"frmMemoList"_s), 1);
  EXPECT_EQ(ChildForm::ActiveForm()->Tag(), u"frmMemoList"_s);

  ASSERT_TRUE(ViewOpeners::OpenMarker(vt::ToSerial(2024, 5, 1)));
  ChildForm* marker = ChildForm::FindByTag(u"frmMarker"_s);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(marker->windowTitle(), u"マーク出走 : 2024年05月01日"_s);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'|').toStdString();
}

}  // namespace
