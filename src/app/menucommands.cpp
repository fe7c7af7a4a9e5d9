/*
 * Runs the data and statistics commands of the main window as free functions, each taking its
 * dialogs and messages through to the views or the import. Commands that replace or load data
 * follow one order: ask the user, close the open views, then download or import, so a cancelled
 * choice leaves the views open. Saving and the motor and boat lookup instead start from the active
 * view. Most commands catch their own exceptions and report them; the motor and boat commands let
 * theirs pass to the caller.
 */
#include "app/menucommands.h"

#include <QFileInfo>
#include <QPointer>

#include "common/basAPI.h"
#include "common/basModule.h"
#include "common/childform.h"
#include "common/clsCommonDlg.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "data/frmContact.h"
#include "data/frmDownload.h"
#include "data/frmDownloadData.h"
#include "data/frmDownloadImage.h"
#include "data/frmImport.h"
#include "data/opendatabase.h"
#include "motorboat/frmMotorBoatData.h"
#include "motorboat/frmMotorBoatRancking.h"
#include "motorboat/frmMotorBoatSelect.h"
#include "motorboat/mbproposal.h"
#include "platform/ui.h"
#include "racecard/frmShusohyo.h"
#include "racer/frmRacerRancking.h"

namespace basMenu {

namespace {

}  // namespace

// The result tells whether the selection dialog was shown, not whether data arrived. It is held
// outside the try block, so a failure during the download or import still returns true once the
// dialog has been up.
bool DownloadDataCommand(bool blnContact, bool blnOpen) {
  bool shown = false;
  try {
    if (blnContact) frmContact::Contact(true, false);
    frmDownloadData selection(ChildFormHost::MainWidget());
    const bool chosen = selection.SelectFiles(blnOpen);
    shown = selection.Shown();
    if (!chosen) return shown;
    // Must come after the choice and before the transfer; the early return above keeps the views
    // when nothing was chosen.
    basModule::CloseChildForms();
    frmDownload download(ChildFormHost::MainWidget());
    if (!download.DownloadData(selection.Ranges())) return shown;
    // Nothing saved (nothing was due on the server): nothing to import.
    if (selection.Transaction() == 1 && !download.DownloadFiles().isEmpty()) {
      frmImport::ShowForm(download.DownloadFiles());
    }
  } catch (...) {
    basModule::ShowErrorMessage();
  }
  return shown;
}

void DownloadImageCommand() {
  try {
    frmDownloadImage selection(ChildFormHost::MainWidget());
    if (!selection.SelectFiles()) return;
    basModule::CloseChildForms();
    frmDownload download(ChildFormHost::MainWidget());
    download.DownloadImage(selection.ImageFrom(), selection.ImageTo(), selection.UpdateOnly());
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void ImportDataCommand() {
  try {
    // Starts in the download folder if that exists as a directory, otherwise in the data folder.
    // An empty result ends the command.
    const QString selection = ShowOpenFiles(
        ChildFormHost::MainWidget(), QStringLiteral("データ ファイルのインポート"),
        QFileInfo(basData::strFolderDownload).isDir() ? basData::strFolderDownload : basData::strFolderData,
        QStringLiteral("Vantorel Data ファイル (*.vtd)|*.vtd|すべてのファイル (*.*)|*.*"), 15000);
    if (selection.isEmpty()) return;
    basModule::CloseChildForms();
    frmImport::ShowForm(selection);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void SaveDataCommand() {
  try {
    // A QPointer turns null when the view is destroyed, which can happen while the dialog or the
    // event processing below runs.
    QPointer<ChildForm> form = ChildForm::ActiveForm();
    if (form.isNull()) return;
    QString filter;
    // The count decides which formats are offered; a view with any other count has nothing to save
    // and the command ends silently.
    switch (SaveTypeCount(form->Name())) {
      case 3:
        filter = QStringLiteral(
            "テキスト形式ファイル (*.txt)|*.txt|CSV形式ファイル (*.csv)|*.csv|予想目リスト ファイル "
            "(*.csv)|*.csv");
        break;
      case 2:
        filter = QStringLiteral("テキスト形式ファイル (*.txt)|*.txt|CSV形式ファイル (*.csv)|*.csv");
        break;
      case 1: filter = QStringLiteral("テキスト形式ファイル (*.txt)|*.txt"); break;
      default: return;
    }
    clsCommonDlg dlg;
    dlg.SetForm(ChildFormHost::MainWidget());
    dlg.SetDialogTitle(QStringLiteral("データをファイルに保存"));
    dlg.SetFilter(filter);
    dlg.SetFilterIndex(1);
    dlg.SetInitDir(basAPI::GetMyDocumentsFolder());
    dlg.SetDefaultExt(QStringLiteral("txt"));
    dlg.SetFilename(QStringLiteral("BoatData"));
    dlg.SetFlags(OFN_OVERWRITEPROMPT);
    dlg.SetCancelError(true);
    dlg.ShowSave();
    if (dlg.CancelButton()) return;

    vt::BusyCursor busy;
    // The closed dialog is painted away before the (possibly long) write.
    vt::DoEvents();
    if (form.isNull()) return;
    // The filter index goes along because the name alone is ambiguous: with three formats, 2 and 3
    // both end in .csv, and only the index separates plain CSV from the prediction list.
    form->SaveFile(dlg.Filename(), dlg.FilterIndex());
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

namespace {

// Takes 1 for motors and 2 for boats. Values that no race supplies stay 0 and reach the dialog
// that way.
void ShowMotorBoatCommand(qint16 intMotorBoat) {
  frmMotorBoatSelect dlg(ChildFormHost::MainWidget());
  dlg.MotorBoat = intMotorBoat;
  // The race the active view shows (a race card, results, odds), else the
  // open race card's: its venue, the motor (or boat) of its first boat that
  // has one and the use period of the race day are proposed.
  qint16 intJyo = 0, intNumber = 0;
  double datUse = 0;
  const ChildForm* active = ChildForm::ActiveForm();
  const frmShusohyo* card = frmShusohyo::Instance();
  // The race card is excluded here because the next branch reads its values directly, and does so
  // even when the card is open but not active.
  if (active != nullptr && active != card && active->ShownRaceID() != 0) {
    const mbproposal::Proposal p = mbproposal::OfRace(active->ShownRaceID(), intMotorBoat);
    intJyo = p.intJyo;
    intNumber = p.intNumber;
    datUse = p.datUse;
  } else if (card != nullptr && card->CurrentRaceID() != 0) {
    intJyo = card->RaceJyo();
    // Stops at the first nonzero number: with 0, 0, 27 for the first three boats, 27 is taken and
    // the fourth is not asked.
    for (qint16 teiban = 1; teiban <= 6 && intNumber == 0; ++teiban)
      intNumber = intMotorBoat == 1 ? card->MotorNumber(teiban) : card->BoatNumber(teiban);
    datUse = intMotorBoat == 1 ? card->ChangeMotor() : card->ChangeBoat();
  }
  if (dlg.ShowForm(intJyo, intNumber, datUse)) {
    frmMotorBoatData::GetInstance(intMotorBoat).ShowForm(dlg.Jyo(), dlg.Number(), dlg.UseStartDate());
  }
}

}  // namespace

void ShowMotorCommand() { ShowMotorBoatCommand(1); }
void ShowBoatCommand() { ShowMotorBoatCommand(2); }

void ShowShukeiCommand(const QString& strKey) {
  try {
    if (strKey == u"ShukeiSenshu") {
      frmRacerRancking::ShowForm();
    } else if (strKey == u"ShukeiMotor" || strKey == u"ShukeiBoat") {
      // The enclosing condition admits just two keys, so anything but the motor key here means
      // boats.
      frmMotorBoatRancking::ShowForm(strKey == u"ShukeiMotor" ? 1 : 2);
    }
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

}  // namespace basMenu
