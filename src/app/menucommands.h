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

// ToolDBUse: switches between the normal and the eve-edition database:
// every view is closed, the other file is checked and opened, the menu,
// toolbar and status bar follow, the user is told, and the vendor's server
// is asked for the data of the database now in use. A file that fails its
// check leaves the database in use as it was.
void SwitchDatabaseCommand();

// ToolOption: the options dialog (frmOption), which opens another database
// itself when the database in use changed; then the status bar follows and,
// after such a change, the vendor's server is asked for the data of the
// database now in use (DownloadDataCommand).
void OptionCommand();

// LinkBet: the betting site's top page, through the main window's one
// clsBet (made on first use).
void OpenBetCommand();

}  // namespace basMenu
