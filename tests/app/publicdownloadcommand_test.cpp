// The File menu's "公式データのダウンロード...": it asks for the days and kinds
// first; a cancelled choice leaves the views open and asks no server.

#include <QPushButton>

#include "mainwindow_fixture.h"
#include "platform/popupmenu.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;

class PublicDownloadCommandTest : public MainWindowDatabaseTest {};

TEST_F(PublicDownloadCommandTest, TheMenuAsksForTheDaysAndACancelLeavesTheViewsOpen) {
  OpenMain();
  OpenLinkedViews();
  const int views = static_cast<int>(ChildForm::Forms().size());
  ASSERT_GT(views, 0);
  QString title;
  testsupport::WhenShown(u"frmPublicDownloadSelect"_s, [&title](QWidget* w) {
    title = w->windowTitle();
    w->findChild<QPushButton*>(u"cmdCancel"_s)->click();
  });
  vt::PopupMenu& menu = main_->Menu();
  const int item = menu.IndexOf(u"FilePublicDownload"_s);
  ASSERT_NE(item, 0);
  EXPECT_EQ(menu.Action(item)->text(), u"公式データのダウンロード(&P)..."_s);
  EXPECT_TRUE(menu.Action(item)->isEnabled());
  menu.Action(item)->trigger();
  QCoreApplication::processEvents();

  EXPECT_EQ(title, u"公式データのダウンロード"_s);
  EXPECT_EQ(static_cast<int>(ChildForm::Forms().size()), views);
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
}

}  // namespace
