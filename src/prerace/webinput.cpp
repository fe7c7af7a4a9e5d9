/*
 * Fills the pre-race dialog from web pages in one run. RunWebInput clears the old input, reads two
 * pages for each boat with an earlier race, and finishes with the race's own page. All downloads
 * share one RaceHtmlSource, whose current page is parsed before it is saved. Figures go straight
 * into the dialog's records, and a later failure does not take them back here.
 */
#include "prerace/webinput.h"

#include <QPushButton>

#include "platform/flexgrid.h"
#include "platform/ui.h"
#include "platform/vberror.h"
#include "prerace/frmInput.h"
#include "prerace/racehtml.h"
#include "prerace/racepages.h"

using namespace Qt::StringLiterals;

namespace prerace {

namespace {

constexpr int kColKetsujo = 2, kColCourse = 3, kColTenji = 4, kColZenhan = 5;

void ShowBeforeInfo(frmInput& dlg, const BeforeInfoTable& t) {
  vt::FlexGrid& g = *dlg.Grid();
  // Select moves the grid's current cell, so the position is noted here and put back after the
  // loop.
  const int row = g.Row(), col = g.Col();
  const bool redraw = g.Redraw();
  g.SetRedraw(false);
  for (int b = 1; b <= 6; ++b) {
    const BeforeBoat& boat = t.boats[static_cast<size_t>(b - 1)];
    g.Select(b, kColKetsujo);
    g.SetCellChecked(boat.blnKetsujo ? vt::flexChecked : vt::flexUnchecked);
    g.SetTextMatrix(b, kColCourse,
                    boat.intSTenjiCourse > 0 ? QString::number(boat.intSTenjiCourse) : QString());
    g.SetTextMatrix(b, kColTenji, boat.strTenji);
    CopyBeforeBoat(boat, dlg.Data().Senshu(b));
  }
  dlg.Data().Conditions() = t.conditions;
  g.Select(row, col);
  g.SetRedraw(redraw);
}

}  // namespace

void RunWebInput(frmInput& dlg) {
  RaceHtmlSource source;
  QPushButton* stop = dlg.findChild<QPushButton*>(u"cmdStop"_s);
  const QMetaObject::Connection onStop =
      stop ? QObject::connect(stop, &QPushButton::clicked, stop, [&source] { source.Stop(); })
           : QMetaObject::Connection();
  vt::SetBusyCursor();
  // Runs on a normal end and on a throw alike. Being declared after source, it is destroyed first,
  // which cuts the Stop button's link while the captured reference is still valid.
  struct Restore {
    QMetaObject::Connection c;
    ~Restore() {
      QObject::disconnect(c);
      vt::RestoreCursor();
    }
  } restore{onStop};

  dlg.ClearInputData();
  InputData& data = dlg.Data();
  const qint32 id = data.RaceID();
  // Integer division drops the venue and race digits: 401230512 gives day 40123, venue 5, race 12.
  const double date = id / 10000;
  const int jyo = id / 100 % 100, race = id % 100;
  // One step for the race's own page and two per earlier race: two such boats make 5.
  int steps = 1, step = 0;
  for (int b = 1; b <= 6; ++b)
    if (data.Zenhan(b).RaceID != 0) steps += 2;
  source.ApplyOptions();

  try {
    for (int b = 1; b <= 6; ++b) {
      InputZenhan& zenhan = data.Zenhan(b);
      if (zenhan.RaceID == 0) continue;
      const int r = zenhan.RaceID % 100;
      dlg.ShowProgress(step + 1, steps);
      source.DownloadRaceHtml(kPageRaceResult, date, jyo, r);
      int chakujun = 0;
      if (ReadRaceResult(source.page, zenhan, chakujun)) {
        dlg.Grid()->SetTextMatrix(b, kColZenhan, QString::number(chakujun));
        source.SaveRaceHtml();
      }
      step += 2;
      dlg.ShowProgress(step, steps);
      source.DownloadRaceHtml(kPageZenhanBeforeInfo, date, jyo, r);
      if (ReadZenhanBeforeInfo(source.page, zenhan)) source.SaveRaceHtml();
    }
    dlg.ShowProgress(step + 1, steps);
    source.DownloadRaceHtml(kPageBeforeInfo, date, jyo, race);
    BeforeInfoTable table;
    const bool complete = ReadBeforeInfo(source.page, dlg.Data().Race().STenjiRule, table);
    // Shown before the completeness check, so an unfinished page still leaves its figures in the
    // dialog when the error is raised.
    ShowBeforeInfo(dlg, table);
    // An exhibition that was cancelled is taken as the page shows it,
    // without exhibition times: nothing more is to come.
    if (!complete && !table.blnTenjiChushi)
      vt::Raise(vt::ErrInput,
                u"'公式レース情報サイト' にデータが登録されていません。\r\nデータの更新をお待ちください。"_s);
    source.SaveRaceHtml();
    dlg.ShowCoursePicture();
  } catch (const vt::VbError& e) {
    if (e.Number() == vt::ErrPage) source.DeleteRaceHtml();
    if (e.Number() == vt::ErrNetwork) vt::Raise(vt::ErrNetwork, NetworkErrorText(e.Description()));
    throw;
  }
}

void InstallWebInput() { frmInput::SetWebInput(RunWebInput); }

}  // namespace prerace
