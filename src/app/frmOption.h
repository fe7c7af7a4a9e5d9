#pragma once
// frmOption: the modal dialog "オプション": a tree of six pages (data folder
// and databases, data, racer views, motor/boat views, odds, printing) over
// the options of basData (globals.h). OK checks the entries, prepares a new
// data folder, opens another database when the database in use changed,
// stores the options and writes them to the settings, all or nothing: after
// a failure the database open before is open again and every option is as
// it was.
//
// Folder boxes show a folder without its closing "/" (the root "/" as it
// is); the options keep it with one.

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class frmOption : public QDialog {
  Q_OBJECT

 public:
  // Raises when a stored option lies outside its list (the dialog is not
  // to be shown then).
  explicit frmOption(QWidget* parent);

  // A folder option as its box shows it, and a box's text as the option
  // keeps it.
  static QString FolderText(const QString& strFolder);
  static QString FolderValue(const QString& strText);
  // Raises ErrInput when the text is empty ("設定値が正しく入力されていま
  // せん。") or names no existing folder ("指定されたフォルダーが存在しませ
  // ん。") or ordinary file ("指定されたファイルが存在しません。").
  static void CheckPathValue(const QString& strText, bool blnFolder);

 private:
  void BuildPage1();
  void BuildPage2();
  void BuildPage3();
  void BuildPage4();
  void BuildPage5();
  void BuildPage6();

  // Globals into controls, and controls into globals (the database in use
  // becoming `lngUseDatabase`).
  void LoadOptionControls();
  void SaveOptionControls(qint32 lngUseDatabase);
  // Checks the entries; a failure shows its page, selects its box and is
  // raised.
  void ValidateOptions();
  // Creates the folder's "Download/" and "Image/"; a new data folder
  // receives the workgroup file and the prediction-settings file.
  void ApplyDataFolder();
  // Shows the page of a tree node (none for the root).
  void ShowPage(QTreeWidgetItem* node);
  void SelectPage(int intPage);
  // Puts the controls of a page (1..6) to their defaults.
  void SetDefaults(int intPage);

  void chkDatabase2_Click();
  void chkPhoto_Click();
  // A list with a span list: entry 2 enables the span and proposes
  // `strProposal` months; any other entry disables and clears it.
  void SpanListClick(QComboBox* list, QComboBox* span, QLabel* label, const QString& strProposal);
  void cmdFolder_Click(QLineEdit* box);
  void cmdDatabase_Click(QLineEdit* box);
  void cmdDefault_Click();
  void cmdDefaultPage_Click(int intPage);
  void cmdOK_Click();
  // The daily update as ticked, when it changed: writes or removes the
  // user's timer (app/dailyupdate.h). False when a file could not be
  // written or removed (reported); what systemctl did not do is said and
  // the dialog closes.
  bool ApplyDailyUpdate();

  QTreeWidget* tvwOption_ = nullptr;
  QLabel* lblHint_ = nullptr;
  std::array<QWidget*, 6> fraPage_{};

  QLineEdit* txtFolderData_ = nullptr;
  QLineEdit* txtDatabase1_ = nullptr;
  QCheckBox* chkDatabase2_ = nullptr;
  QLabel* lblDatabase2_ = nullptr;
  QLineEdit* txtDatabase2_ = nullptr;
  QPushButton* cmdDatabase2_ = nullptr;

  QCheckBox* chkPhoto_ = nullptr;
  QLabel* lblPhotoFolder_ = nullptr;
  QLineEdit* txtPhotoFolder_ = nullptr;
  QPushButton* cmdPhotoFolder_ = nullptr;
  QComboBox* cboCheckServer_ = nullptr;
  QComboBox* cboAfterImport_ = nullptr;
  QComboBox* cboAutoInput_ = nullptr;
  QComboBox* cboAllWoman_ = nullptr;
  QCheckBox* chkDailyUpdate_ = nullptr;

  QComboBox* cboRacerNormal_ = nullptr;
  QComboBox* cboRacerNormalSpan_ = nullptr;
  QLabel* lblRacerNormalSpan_ = nullptr;
  QComboBox* cboRacerLink_ = nullptr;
  QComboBox* cboRacerHistory_ = nullptr;
  QComboBox* cboRacerHistorySpan_ = nullptr;
  QLabel* lblRacerHistorySpan_ = nullptr;

  QComboBox* cboMBNormal_ = nullptr;
  QComboBox* cboMBNormalSpan_ = nullptr;
  QLabel* lblMBNormalSpan_ = nullptr;
  QComboBox* cboMBLink_ = nullptr;
  QComboBox* cboMBHistory_ = nullptr;

  QComboBox* cboOddsView_ = nullptr;
  QComboBox* cboOddsHighlight_ = nullptr;
  QComboBox* cboOddsInterval_ = nullptr;
  QComboBox* cboOddsValue_ = nullptr;
  std::array<QCheckBox*, 5> chkOddsSelect_{};

  QCheckBox* chkPrintList3Rensho_ = nullptr;
  QCheckBox* chkPrintListMark_ = nullptr;
  QCheckBox* chkPrintDataMemo_ = nullptr;
  QCheckBox* chkPrintDataMark_ = nullptr;
  QCheckBox* chkPrintColor_ = nullptr;
};
