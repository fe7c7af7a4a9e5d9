#pragma once
// frmPublicImportReport: the modal dialog "公式データの取り込み結果" shown
// after an import of public files that was cancelled or left files out: what
// went in (the summary's counts), whether it was cancelled, and one row per
// file skipped or refused with its name, what became of it and why. It only
// informs.

#include <QDialog>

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

  // Shows the report of `summary` modally.
  static void ShowForm(QWidget* parent, const pubdata::ImportSummary& summary);

 private:
  QLabel* lblInformation_ = nullptr;
  vt::ListView* lvwList_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
};
