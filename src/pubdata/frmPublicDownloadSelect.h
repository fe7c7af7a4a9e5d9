#pragma once
// frmPublicDownloadSelect: the modal dialog "公式データのダウンロード" where the
// user chooses the days (from 2005-01-01 to today; by default from the day
// after the newest day held, the last 30 days when none is) and the kinds
// (番組表, 競走成績, 期別成績) to download from the association's sites, and
// whether to take the final odds (最終オッズ, off by default) of the races of
// those days whose results are held, with their kinds (all seven by
// default).

#include <QDialog>
#include <array>
#include <optional>

#include "pubdata/oddsdownload.h"
#include "pubdata/pubdownload.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

class frmPublicDownloadSelect : public QDialog {
  Q_OBJECT

 public:
  frmPublicDownloadSelect(QWidget* parent, const pubdata::DateRange& range, double today);

  double From() const;
  double To() const;
  pubdata::DownloadKinds Kinds() const;
  // The kinds of final odds; none when the final odds are not chosen.
  std::optional<pubdata::OddsKinds> Odds() const;

 private:
  void cmdOK_Click();

  QLabel* lblInformation_ = nullptr;
  QDateEdit* dtpFrom_ = nullptr;
  QDateEdit* dtpTo_ = nullptr;
  QCheckBox* chkProgram_ = nullptr;
  QCheckBox* chkResults_ = nullptr;
  QCheckBox* chkHandbook_ = nullptr;
  QCheckBox* chkOdds_ = nullptr;
  std::array<QCheckBox*, odds::kBetKindCount> chkOddsKinds_{};  // bet kind k - 1
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
};
