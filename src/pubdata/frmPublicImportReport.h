#pragma once
// frmPublicImportReport: the modal dialog "公式データの取り込み結果" shown
// after an import of public files: what went in (the summary's counts),
// whether it was cancelled, one row per file skipped or refused with its
// name, what became of it and why, then one row per file that went in with
// what it gave. It only informs. After a download ("公式データのダウンロード結果") it tells the
// download's counts too, and lists first each file missing or refused by
// the download; with the final odds, their counts and each page refused or
// not final.

#include <QDialog>

#include "pubdata/oddsdownload.h"
#include "pubdata/pubdownload.h"
#include "pubdata/publicimport.h"

class QLabel;
class QPushButton;
namespace vt {
class ListView;
}

class frmPublicImportReport : public QDialog {
  Q_OBJECT

 public:
  frmPublicImportReport(QWidget* parent, const pubdata::ImportSummary& summary);
  // `odds`: the final odds' summary, when they were downloaded.
  frmPublicImportReport(QWidget* parent, const pubdata::DownloadSummary& download,
                        const pubdata::ImportSummary& import, const pubdata::OddsSummary* odds = nullptr);

  // Shows the report of `summary` modally.
  static void ShowForm(QWidget* parent, const pubdata::ImportSummary& summary);
  static void ShowForm(QWidget* parent, const pubdata::DownloadSummary& download,
                       const pubdata::ImportSummary& import, const pubdata::OddsSummary* odds = nullptr);

 private:
  // The window: its title, the text above the list, the rows, and a warning
  // icon (else the information's).
  void Build(QWidget* parent, const QString& title, const QString& text,
             const std::vector<pubdata::SummaryRow>& rows, bool warning);

  QLabel* lblInformation_ = nullptr;
  vt::ListView* lvwList_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
};
