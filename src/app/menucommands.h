#pragma once
// basMenu: the commands of the main window's menus and toolbar that do more
// than bring a view to the front. Each runs inside its command's event and
// reports its own failures (basModule::ShowErrorMessage); none raises.

#include <QString>

namespace basMenu {

// The data download: with `blnContact` the vendor's data-status list is
// fetched first (frmContact); the selection (frmDownloadData) is shown when
// `blnOpen` or something is due; a confirmed choice closes every view,
// fetches the archives (frmDownload) and, when the choice asks for it,
// imports those saved (frmImport). A cancelled, stopped or failed download
// imports nothing. True when the selection was shown (a download offered).
bool DownloadDataCommand(bool blnContact, bool blnOpen);

// "選手画像のダウンロード": the racers' photographs of a range the user
// chooses (frmDownloadImage), fetched after every view was closed.
void DownloadImageCommand();

// "データ ファイルのインポート": the user picks data files (*.vtd) in the
// download folder (the data folder when there is none); every view is
// closed and the files are imported. A cancelled dialog changes nothing.
void ImportDataCommand();

// "データをファイルに保存": the active view's contents into a file the user
// names (in the documents folder, "BoatData" at first), as a text table,
// CSV or ticket list, as far as the view offers them (SaveTypeCount).
void SaveDataCommand();

// ViewMotor / ViewBoat: the selection dialog of a motor / a boat, then the
// data window of the one chosen.
void ShowMotorCommand();
void ShowBoatCommand();
// The rankings of the Shukei menu: ShukeiSenshu, ShukeiMotor, ShukeiBoat
// show the racer, motor or boat rankings (made on first use), restored when
// minimised, focused.
void ShowShukeiCommand(const QString& strKey);

}  // namespace basMenu
