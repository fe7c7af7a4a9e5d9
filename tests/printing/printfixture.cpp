/*
 * Sets up the world a printing test runs in, fills it with race rows and converts positions on the
 * printed page to grid cells. SetUp puts the settings and print options at fixed values, opens a
 * new database and installs hooks for the printer list, message box and file dialog; TearDown
 * takes these hooks out and closes the database. In between, the Add methods write meetings, races
 * and earlier results through rows_, and the sets racers_ and histories_ keep shared rows from
 * being written twice. SetGrid has to be called before Column and Row give cells of a sheet.
 */
#include "printfixture.h"

#include <QFileDialog>

#include "common/basFunction.h"
#include "common/clsCommonDlg.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/raceschema.h"
#include "platform/printer.h"
#include "prediction/YosoRecords.h"
#include "prediction/YosoSettings.h"
#include "prediction/yosomode.h"
#include "support/yoso_race.h"

using namespace Qt::StringLiterals;
using testing_race::Fields;

namespace {
// The PDF entry's margin in twips (5 mm).
constexpr double kMargin = 5 / 25.4 * 1440;
}  // namespace

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

void PrintTest::SetUp() {
  yosotest::UseDefaultSoftSettings();
  basData::intDefaultMode = prediction::ModeNumber(prediction::Mode::Soft);
  basData::lngUseDatabase = 1;
  basData::intPrintListMark = 1;
  basData::intPrintListTrifecta = 1;
  basData::intPrintColor = 0;
  basData::intPrintDataMark = 1;
  basData::intPrintDataMemo = 1;
  basData::intAllWoman = 1;
  basData::strMarking = {u"◎"_s, u"○"_s, u"△"_s, u"×"_s, QString(), QString()};

  const QString path = dir_.filePath(u"DezaZavo.mdb"_s);
  raceschema::CreateRaceDatabase(path, raceschema::kModeNormal);
  db_ = vt::DBEngine::Workspaces(0).OpenDatabase(path, true);
  basData::RaceDatabase = db_;

  // Even with an empty list the PDF entry is there, so back() is valid and selects it.
  vt::SetPrinterListHook([] { return std::vector<vt::PrinterInfo>{}; });
  vt::Printer().SetCurrent(vt::InstalledPrinters().back());

  // The hooks capture this, so they must not stay installed after the fixture is gone.
  frmMsgBox::SetHook([this](const QString& m, qint32 b, const QString&) {
    messages_.push_back({m, b});
    return answer_;
  });
  clsCommonDlg::SetHook([this](QFileDialog& dlg) {
    // Counted before the answer is chosen, so a cancelled dialog counts too.
    ++saveDialogs_;
    if (saveAs_.isEmpty()) {
      dlg.reject();
      return;
    }
    dlg.selectFile(saveAs_);
    // QFileDialog declares accept as protected; through QDialog it is public, and the virtual call
    // still reaches the file dialog.
    static_cast<QDialog&>(dlg).accept();
  });
}

void PrintTest::TearDown() {
  // Drops a document that a test left open before the printer is switched.
  vt::Printer().KillDoc();
  vt::SetPrinterListHook({});
  vt::Printer().SetCurrent(vt::InstalledPrinters().back());
  frmMsgBox::SetHook({});
  clsCommonDlg::SetHook({});
  // The global handle is let go before the database is closed.
  basData::RaceDatabase = vt::Database();
  db_.Close();
}

void PrintTest::AddMeeting(double day, int intSeiseki, const Fields& more, int intNichiji, int intDays) {
  Fields meeting = {{u"開催名"_s, u"平和島カップ"_s}, {u"グレードコード"_s, 5}, {u"Ｓ展示ルール"_s, 1}};
  meeting.insert(meeting.end(), more.begin(), more.end());
  // Day 3 on 10 May gives a meeting that begins on 8 May.
  const double first = day - (intNichiji - 1);
  // Numbers from 1000 to 1999, clear of the small numbers tests pass to rows_.Meeting themselves.
  // First days exactly 1000 days apart would share a number.
  rows_.Meeting(1000 + static_cast<int>(first) % 1000, kJyo, first, intDays, meeting);
  if (intSeiseki != 0) {
    testing_race::AddRow(db_, u"Ｔ登録レース情報"_s,
                         {{u"日付"_s, vt::Variant::Date(day)},
                          {u"チェックコード"_s, 1},
                          {u"番組表内容"_s, 2},
                          {u"競走成績内容"_s, intSeiseki}});
  }
}

qint32 PrintTest::AddRace(double day, int intRNumber, const Fields& race, const std::array<Fields, 6>& boats,
                          int intBoats) {
  Fields facts = {{u"Ｒグレードコード"_s, 5},
                  {u"競走名"_s, u"予選"_s},
                  {u"電話投票締切時刻"_s, vt::Variant::Date(day + (10 + intRNumber) / 24.0)},
                  {u"Ｓ展示入力"_s, false},
                  {u"進入固定"_s, false},
                  {u"二連単発売"_s, 1},
                  {u"二連複発売"_s, 1},
                  {u"拡連複発売"_s, 1},
                  {u"三連単発売"_s, 1},
                  {u"三連複発売"_s, 1}};
  // Added after the defaults, so a field named again by the caller takes the caller's value.
  facts.insert(facts.end(), race.begin(), race.end());
  const qint32 id = rows_.Race(day, kJyo, intRNumber, facts);
  const basYosoCommon::YosoSenshuArray sample = yosotest::MakeSampleRace();
  for (int b = 1; b <= intBoats; ++b) {
    const size_t i = static_cast<size_t>(b - 1);
    // Boats stay below 10, so races of a day share no racer: race 5, boat 2 is 4052.
    int senshu = 4000 + 10 * intRNumber + b;
    Fields entrant = yosotest::EntrantFields(sample[i]);
    entrant.insert(entrant.end(), {{u"住所コード"_s, 13},
                                   {u"級コード"_s, 1},
                                   {u"予想進入コース"_s, b},
                                   {u"進入指数"_s, 10 * b},
                                   {u"予想進入位置"_s, 0}});
    for (const auto& [name, value] : boats[i]) {
      // The racer number is an argument of Entrant and Racer, so it is taken out of the fields.
      if (name == u"登録番号") {
        senshu = value.toInt();
      } else {
        entrant.push_back({name, value});
      }
    }
    rows_.Entrant(id, b, senshu, entrant);
    rows_.InputReference(id, b, {{u"欠場"_s, false}});
    // insert reports whether the number is new; a racer used in several races gets one row.
    if (racers_.insert(senshu).second) rows_.Racer(senshu, u"選手　"_s + QString::number(senshu));
  }
  return id;
}

void PrintTest::AddDay(double day, int intRaces, int intSeiseki) {
  AddMeeting(day, intSeiseki);
  for (int r = 1; r <= intRaces; ++r) AddRace(day, r);
}

qint32 PrintTest::AddHistory(double day, int intJyo, int intRNumber, int intSenshu, const Fields& entrant,
                             const Fields& race) {
  const qint32 id = basFunction::MakeRaceID(day, intJyo, intRNumber);
  // Only the first call for a race writes its row; the race fields of later calls for it are
  // ignored.
  if (histories_.insert(id).second) {
    Fields facts = {{u"競走成績"_s, true}, {u"Ｒグレードコード"_s, 5}, {u"競走種別コード"_s, 3},
                    {u"距離"_s, 1800},     {u"有効艇数"_s, 6},         {u"Ｒ女子限定"_s, false}};
    facts.insert(facts.end(), race.begin(), race.end());
    rows_.Race(day, intJyo, intRNumber, facts);
  }
  int teiban = 1;
  Fields fields;
  for (const auto& [name, value] : entrant) {
    if (name == u"艇番") {
      teiban = value.toInt();
    } else {
      fields.push_back({name, value});
    }
  }
  rows_.Entrant(id, teiban, intSenshu, fields);
  return id;
}

void PrintTest::SetGrid(double cellWidth, double cellHeight, int intColumns, double top) {
  cellWidth_ = cellWidth;
  cellHeight_ = cellHeight;
  // Words in the PDF are measured from the paper's edge, hence the added margin. ScaleWidth is
  // that of the current printer, so call this with the sheet's printer and paper in force.
  gridLeft_ = kMargin + (vt::Printer().ScaleWidth() - intColumns * cellWidth) / 2;
  gridTop_ = kMargin + top;
}

double PrintTest::Column(const testsupport::PdfWord& w) const {
  // A point is 20 twips. With the grid's left edge at 300 and cells 100 wide, a word at 20 points
  // lies at 400 twips, in column 1.
  return (w.xMin * 20 - gridLeft_) / cellWidth_;
}

double PrintTest::Row(const testsupport::PdfWord& w) const { return (w.yMin * 20 - gridTop_) / cellHeight_; }
