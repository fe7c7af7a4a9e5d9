// The File menu's "公式データの取り込み...": the association's public files of
// a folder go into the database in use; the views close first, as for the
// vendor's files, and show the imported day when they are opened again.

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <set>

#include "common/basData.h"
#include "common/globals_db.h"
#include "mainwindow_fixture.h"
#include "platform/listview.h"
#include "platform/popupmenu.h"
#include "racecard/frmKaisaiList.h"
#include "support/dbtesting.h"
#include "support/publicimportfixture.h"
#include "support/windowwatch.h"

namespace {

using namespace Qt::StringLiterals;

class PublicImportCommandTest : public MainWindowDatabaseTest {
 protected:
  // The venues the meeting list shows for the day.
  static QStringList Venues(double day) {
    frmKaisaiList::ShowForm(day);
    frmKaisaiList* list = frmKaisaiList::Instance();
    if (list == nullptr) return {u"(no list)"_s};
    auto* lvw = list->findChild<vt::ListView*>(u"lvwList"_s);
    QStringList rows;
    for (int i = 1; i <= lvw->ItemCount(); ++i) rows << lvw->ItemText(i);
    return rows;
  }
};

TEST_F(PublicImportCommandTest, TheViewsCloseAndTheMeetingListShowsTheImportedDayWhenOpenedAgain) {
  const vtgen::PublicDay& day = vtgen::SmallPublicDays().front();
  const QString folder = sandbox_.Path(u"public"_s);
  vtgen::WritePublicProgram(folder, day.program);
  vtgen::WritePublicResults(folder, day.results);
  // The list shows the venues in the order of their codes.
  std::set<int> jyos;
  for (const pubdata::ResultVenue& v : day.results.venues) jyos.insert(v.jyo);
  QStringList venues;
  for (int jyo : jyos) venues << basData::GetJyoName(jyo);
  ASSERT_FALSE(venues.isEmpty());

  OpenMain();
  EXPECT_EQ(Venues(day.date), QStringList{});
  OpenLinkedViews();
  testsupport::WhenShown(u"frmPublicImportSelect"_s,
                         [](QWidget* w) { w->findChild<QPushButton*>(u"cmdFolder"_s)->click(); });
  clsCommonDlg::SetHook([folder](QFileDialog& dlg) {
    dlg.selectFile(folder);
    static_cast<QDialog&>(dlg).accept();
  });
  // As a click on the menu item.
  vt::PopupMenu& menu = main_->Menu();
  const int item = menu.IndexOf(u"FilePublicImport"_s);
  ASSERT_NE(item, 0);
  QString report;
  testsupport::WindowAnswerer answer(u"frmPublicImportReport"_s, [&report](QWidget* w) {
    report = w->findChild<QLabel*>(u"lblInformation"_s)->text();
    w->findChild<QPushButton*>(u"cmdOK"_s)->click();
  });
  menu.Action(item)->trigger();
  QCoreApplication::processEvents();

  EXPECT_TRUE(ChildForm::Forms().isEmpty());
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join(u'\n').toStdString();
  EXPECT_TRUE(report.startsWith(u"公式データを取り込みました。\n取り込み: 日数 1, "_s)) << report.toStdString();
  EXPECT_EQ(Venues(day.date), venues);
}

}  // namespace
