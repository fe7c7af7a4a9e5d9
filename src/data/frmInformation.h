#pragma once
// frmInformation: the vendor's notices that this user has not seen (or must
// see again), in a grid: icon, date, text (kind 1 in red). Texts are shown
// as plain text. Before a download the user may go on ("続行") or stop
// ("中止"); otherwise the window has one "OK" button.

#include <QDialog>
#include <QList>
#include <QString>

#include "data/basInformation.h"

class QPushButton;
namespace vt {
class FlexGrid;
}

class frmInformation : public QDialog {
  Q_OBJECT

 public:
  // Shows the notices of the notice file `strMessage` (empty when the fetch
  // failed) that are due; in download mode (`blnDownload`) hides
  // `frmDownload` while it shows. Records the newest notice time in
  // `LastInfo` and sets basData::blnInfoShown. Returns true when nothing
  // was to be shown or the user went on; false when the user stopped or
  // closed the window, or on an error (reported here).
  static bool ShowForm(const QString& strMessage, bool blnDownload, QWidget* frmDownload = nullptr);

  // Colours of the notice text: kind 1 red, else black.
  static constexpr QRgb kRedText = qRgb(204, 0, 0);

 private:
  frmInformation(QWidget* parent, bool blnDownload);
  void InitInfoGrid();
  void PrintInfoList(const QList<basInformation::InfoEntry>& list);

  vt::FlexGrid* grdInfo_ = nullptr;
  QPushButton* cmdContinue_ = nullptr;
  QPushButton* cmdStop_ = nullptr;
  bool blnContinue_ = false;
};
