#pragma once
// frmDownloadData: the modal dialog "データ ファイルのダウンロード" in which the
// user chooses the vendor's archives to fetch: a range of race days, of
// meeting months and of racer terms, and whether to import them afterwards.
// It proposes what is due (basDownload::GetRaceDefaults, GetListDefaults),
// warns on opening about gaps and age of the imported race data, and checks
// a choice against the ranges that may be fetched, the computer's clock and
// the size limit. It fetches nothing itself.

#include <QDialog>
#include <array>

#include "data/downloadfiles.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

class frmDownloadData : public QDialog {
  Q_OBJECT

 public:
  explicit frmDownloadData(QWidget* parent = nullptr);

  // Works out what is due and shows the dialog when `blnOpen` or something
  // is due; true when the user confirmed with "実行". Without showing it (and
  // after a failure, which is reported here) false. Never raises.
  bool SelectFiles(bool blnOpen);
  // Whether the last SelectFiles showed the dialog (offered a download).
  bool Shown() const { return blnShown_; }

  // The choice after a true result; 0 at both ends of a kind not chosen.
  double RaceFrom() const { return ranges_.RaceFrom; }
  double RaceTo() const { return ranges_.RaceTo; }
  qint32 KaisaiFrom() const { return ranges_.KaisaiFrom; }
  qint32 KaisaiTo() const { return ranges_.KaisaiTo; }
  qint32 SenshuFrom() const { return ranges_.SenshuFrom; }
  qint32 SenshuTo() const { return ranges_.SenshuTo; }
  const basDownload::DownloadRanges& Ranges() const { return ranges_; }
  // 1 import the archives after the download, 2 download only.
  int Transaction() const { return intTransaction_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void SetDownloadDefaults();
  // A check box clicked or set by the program: its controls follow it.
  void chkRace_Click();
  void chkList_Click(QCheckBox* chk, QLabel* arrow, const std::array<QComboBox*, 2>& lists);
  void UpdateExecuteButton();
  // Warns about gaps in the imported race days and about too many years.
  void CheckRaceGaps();
  // Raises ErrInput when the choice may not be fetched.
  void CheckDownloadRange();
  static void CheckComboRange(QComboBox& cboFrom, QComboBox& cboTo);
  void cmdExecute_Click();

  QLabel* lblInformation_ = nullptr;
  QCheckBox* chkRace_ = nullptr;
  std::array<QDateEdit*, 2> dtpRace_{};
  QLabel* lblRace_ = nullptr;
  QCheckBox* chkKaisai_ = nullptr;
  std::array<QComboBox*, 2> cboKaisai_{};
  QLabel* lblKaisai_ = nullptr;
  QCheckBox* chkSenshu_ = nullptr;
  std::array<QComboBox*, 2> cboSenshu_{};
  QLabel* lblSenshu_ = nullptr;
  QComboBox* cboTransaction_ = nullptr;
  QPushButton* cmdExecute_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;

  basDownload::DownloadRanges ranges_;
  int intTransaction_ = 0;
  bool blnResult_ = false;
  bool blnShown_ = false;
  bool blnFirstActivate_ = true;
};
