#pragma once
// A race database with venue-days to print, the prediction settings at their
// defaults (soft method), the print options at theirs, the printer list of
// the test (the PDF entry current), and the message box and file dialog
// answered by the test.

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <array>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/dayserial.h"
#include "platform/dbengine.h"
#include "support/pdfreading.h"
#include "support/racefixture.h"
#include "support/settings_sandbox.h"

// The day the printing tests print.
inline const double kDay = vt::ToSerial(2014, 5, 10);

// A race day's import status and the entrant query a print run takes for
// it: complete results, results not complete, no status row.
struct StatusCase {
  const char* name;
  int seiseki;  // 競走成績内容 of the day; 0: no row
  const char16_t* query;
};
void PrintTo(const StatusCase& c, std::ostream* os);
inline constexpr StatusCase kStatusCases[] = {{"Complete", 2, u"Ｑ出走表"},
                                              {"NotComplete", 1, u"Ｑ確定前出走表"},
                                              {"NoStatusRow", 0, u"Ｑ確定前出走表"}};
inline std::string StatusCaseName(const testing::TestParamInfo<StatusCase>& p) { return p.param.name; }

class PrintTest : public testing::Test {
 protected:
  static constexpr int kJyo = 4;

  void SetUp() override;
  void TearDown() override;

  // A meeting at kJyo of `intDays` days whose day `intNichiji` is `day`
  // (one day by default), with the import-status row of `day` (競走成績内容
  // `intSeiseki`; 0: no row).
  void AddMeeting(double day, int intSeiseki = 2, const testing_race::Fields& more = {}, int intNichiji = 1,
                  int intDays = 1);
  // A race of that meeting: every bet kind sold, `intBoats` entrants (boats
  // 1..n, racer 4000 + 10 * race + boat unless `boats` names another
  // 登録番号) with their pre-race references and racers; `race` and `boats`
  // change the race's and each entrant's fields. Its RaceID.
  qint32 AddRace(double day, int intRNumber, const testing_race::Fields& race = {},
                 const std::array<testing_race::Fields, 6>& boats = {}, int intBoats = 6);
  // The meeting and races 1..n with nothing changed.
  void AddDay(double day, int intRaces, int intSeiseki = 2);
  // An earlier race of racer `intSenshu` for the race form's histories: race
  // `intRNumber` on `day` at `intJyo` (its meeting made with rows_.Meeting),
  // its results recorded, a heat of 1800 m with six valid boats and grade
  // 一般 unless `race` says otherwise (the race is added once, by the first
  // call for it); the racer on boat 1 unless `entrant` names 艇番. Its RaceID.
  qint32 AddHistory(double day, int intJyo, int intRNumber, int intSenshu,
                    const testing_race::Fields& entrant = {}, const testing_race::Fields& race = {});

  // Where a word stands on the grid of the sheet printed last on the PDF
  // entry, in cells (the grid set by SetGrid).
  double Column(const testsupport::PdfWord& w) const;
  double Row(const testsupport::PdfWord& w) const;
  // The grid of a sheet: `intColumns` centred on the printable width, row 0
  // `top` twips below the printable top.
  void SetGrid(double cellWidth, double cellHeight, int intColumns = 116, double top = 396.9);

  QString PdfFile() const { return dir_.filePath(QStringLiteral("out.pdf")); }

  struct Message {
    QString text;
    qint32 buttons;
  };
  std::vector<Message> messages_;
  qint32 answer_ = 1;  // the message box's answer
  // The file dialog's answer: the file, or empty to cancel.
  QString saveAs_;
  int saveDialogs_ = 0;

  SettingsSandbox sandbox_;
  QTemporaryDir dir_;
  vt::Database db_;
  testing_race::RaceRows rows_{db_};
  std::set<int> racers_;
  std::set<qint32> histories_;
  double gridLeft_ = 0, gridTop_ = 0, cellWidth_ = 1, cellHeight_ = 1;  // twips
};
