// The meeting list's "印刷" reaches the print selection through the view
// openers that the shell registers.

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/viewregistry.h"
#include "common/globals_db.h"
#include "common/viewopeners.h"
#include "data/raceschema.h"
#include "platform/dayserial.h"
#include "support/racefixture.h"
#include "support/settings_sandbox.h"
#include "support/testsession.h"
#include "support/windowwatch.h"

using namespace Qt::StringLiterals;

namespace {

// The dialog is read from a callback while it is shown: the callback copies what it sees into
// locals and cancels, and the checks run once the opener has returned.
TEST(PrintEntryTest, TheMeetingListOpensThePrintSelectionOfItsVenueDay) {
  SettingsSandbox sandbox;
  QTemporaryDir dir;
  const QString path = dir.filePath(u"DezaZavo.mdb"_s);
  raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
  vt::Database db = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  basData::RaceDatabase = db;
  testing_race::RaceRows rows(db);
  const double day = vt::ToSerial(2014, 5, 10);
  for (int r = 1; r <= 3; ++r) rows.Race(day, 4, r, {{u"競走名"_s, u"予選"_s}});

  basModule::RegisterViewOpeners();
  ASSERT_TRUE(ViewOpeners::IsAvailable(ViewOpeners::kPrintSelect));
  QString date;
  // Starting at -1, lines tells a dialog that never appeared from one with an empty list.
  int lines = -1, checked = 0;
  testsupport::WhenShown(u"frmPrintSelect"_s, [&](QWidget* w) {
    date = w->findChild<QLabel*>(u"lblDate"_s)->text();
    auto* list = w->findChild<QListWidget*>(u"lstRace"_s);
    lines = list->count();
    for (int i = 0; i < lines; ++i) checked += list->item(i)->checkState() == Qt::Checked ? 1 : 0;
    QTest::mouseClick(w->findChild<QPushButton*>(u"cmdCancel"_s), Qt::LeftButton);
  });
  // The result is true although the dialog was cancelled, so it does not mean that anything was
  // printed.
  EXPECT_TRUE(ViewOpeners::OpenPrintSelect(day, 4, 2, testsupport::StoredSession()));
  EXPECT_EQ(date, u"2014年05月10日"_s);
  EXPECT_EQ(lines, 3);
  EXPECT_EQ(checked, 1);

  // The openers and the database handle are globals that outlive this test, so both are cleared,
  // and the file is closed before dir removes its folder.
  ViewOpeners::Reset();
  basData::RaceDatabase = vt::Database();
  db.Close();
}

}  // namespace
