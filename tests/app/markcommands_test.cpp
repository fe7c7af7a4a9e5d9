// The mark commands of the main window: ToolMark opens the mark list,
// ToolMemo the memo list, each once; the meeting list's "マーク出走" reaches
// the marked entries through the registered opener.
#include "common/viewopeners.h"
#include "mainwindow_fixture.h"
#include "platform/dayserial.h"

namespace {

using namespace Qt::StringLiterals;

using MarkCommandsTest = MainWindowDatabaseTest;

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
