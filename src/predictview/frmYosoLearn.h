#pragma once
// frmYosoLearn: the modal dialog "学習" of the learned prediction: the
// period of races to learn from (by default the twelve months up to the
// newest day with results), the fit on a worker thread with its progress and
// 中止, then what was learned: the races used, the figures of the month kept
// out of the three engines (the conditional logit, the trees and the two
// blended, all fitted on the same races) beside the soft prediction's on the
// same races (◎ there the first by the setting 予想指数, as the race card
// marks it, which a line under the table says); beside the market on the
// month's races (a second table: each prediction's winner, first ３連単
// ticket, ２連単 and ３連単 figures, each followed by the market's on the
// same races, and a line that says which races and how the market was read
// on them: final odds or payouts); and the calibration of the engine chosen (predicted against
// observed win share per tenth of the boats), before the calibration of its
// chances and after it, with what it does to the log-likelihood of the
// winner and of the 3連単 order (each half of the month by the calibration
// fitted on the other half). Under the table the dialog
// proposes the engine whose figure of the month kept out leads the current
// one's (the engine in force, else the one chosen when the fit began) by
// more than basYosoLearn::kProposeMargin, or says it keeps the current one;
// 提案を選ぶ chooses the engine proposed, nothing else changes the choice,
// and only 保存 puts a model in force. 保存 writes the model of the
// engine chosen beside the race database in use and puts it in force. A line
// says which database, period and engine the model in force comes from.
//
// Closing the window (Esc, the title bar's ×, 閉じる) stops the reading of
// the races or the fit; the window stays, modal, until they have stopped,
// and nothing is saved.
//
// Opened from the prediction settings' command button "学習...":
//   frmYosoLearn::ShowDialog(this);

#include <QDialog>
#include <QPointer>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "prediction/learn/model.h"

namespace basYosoLearn {
struct CalibrationFigures;
struct FitReport;
}  // namespace basYosoLearn

class QComboBox;
class QDateEdit;
class QLabel;
class QTabWidget;
class QProgressBar;
class QPushButton;
class QTimer;
namespace vt {
class FlexGrid;
}

class frmYosoLearn : public QDialog {
  Q_OBJECT

 public:
  // Shows the dialog modally; true when a model was saved.
  static bool ShowDialog(QWidget* parent = nullptr);

  explicit frmYosoLearn(QWidget* parent = nullptr);
  ~frmYosoLearn() override;

  // For tests: the widgets as the user sees them.
  QDateEdit* dtpFrom() const { return dtpFrom_; }
  QDateEdit* dtpTo() const { return dtpTo_; }
  QPushButton* cmdFit() const { return cmdFit_; }
  QPushButton* cmdStop() const { return cmdStop_; }
  QPushButton* cmdSave() const { return cmdSave_; }
  QLabel* lblStatus() const { return lblStatus_; }
  QLabel* lblModel() const { return lblModel_; }
  QLabel* lblModelEngine() const { return lblModelEngine_; }
  QPushButton* cmdClose() const { return cmdClose_; }
  // The engine whose model 保存 keeps: 0 the conditional logit, 1 the trees,
  // 2 the two blended (線形＋決定木).
  QComboBox* cboEngine() const { return cboEngine_; }
  // The engine proposed after a fit, and the button that chooses it.
  QLabel* lblProposal() const { return lblProposal_; }
  QLabel* lblCalibrated() const { return lblCalibrated_; }
  // The line under the calibration's table.
  static QString CalibratedNote(const basYosoLearn::CalibrationFigures& f);
  // The line under the market's table: the races each figure stands on, and
  // how the market was read on them (the engines' reports, the soft
  // prediction's figures in the first's).
  static QString MarketNote(const std::vector<basYosoLearn::FitReport>& reports);
  QLabel* lblMarket() const { return lblMarket_; }
  QPushButton* cmdPropose() const { return cmdPropose_; }
  // The races are being read (on the window's thread, its events let run).
  bool Reading() const { return reading_; }
  vt::FlexGrid* grdHoldout() const { return grdHoldout_; }
  vt::FlexGrid* grdCalibration() const { return grdCalibration_; }
  // The month kept out beside the market: a row per engine and the soft
  // prediction, each followed by the market's row on the same races.
  vt::FlexGrid* grdMarket() const { return grdMarket_; }
  QTabWidget* tabFigures() const { return tabFigures_; }
  bool Fitting() const { return worker_.joinable(); }

 protected:
  void reject() override;

 private:
  void cmdFit_Click();
  void cmdStop_Click();
  void cmdSave_Click();
  void Poll();
  void ShowReport();
  void ShowCalibration();
  void ShowProposal();
  // A model file of this database fitted on another, refused at start:
  // the user is asked whether to take it.
  void OfferModelOfOtherDatabase();
  void ShowModelInForce();
  size_t ChosenEngine() const;

  struct Job;
  std::shared_ptr<Job> job_;
  std::thread worker_;
  bool saved_ = false;
  bool reading_ = false;
  bool closeWanted_ = false;  // closed while reading: closes once the reading has stopped
  // The engine the fit's proposal is measured against (an index of
  // the engines offered), whether it is the one in force, and the engine proposed.
  size_t current_ = 0;
  bool currentInForce_ = false;
  size_t proposed_ = 0;

  QDateEdit* dtpFrom_ = nullptr;
  QDateEdit* dtpTo_ = nullptr;
  QComboBox* cboEngine_ = nullptr;
  QPushButton* cmdFit_ = nullptr;
  QPushButton* cmdStop_ = nullptr;
  QPushButton* cmdSave_ = nullptr;
  QPushButton* cmdClose_ = nullptr;
  QProgressBar* prgFit_ = nullptr;
  QLabel* lblStatus_ = nullptr;
  QLabel* lblHoldoutMark_ = nullptr;  // what ◎ of the month kept out is
  QLabel* lblModel_ = nullptr;
  QLabel* lblModelEngine_ = nullptr;
  QLabel* lblProposal_ = nullptr;
  QLabel* lblCalibrated_ = nullptr;
  QPushButton* cmdPropose_ = nullptr;
  vt::FlexGrid* grdHoldout_ = nullptr;
  vt::FlexGrid* grdCalibration_ = nullptr;
  vt::FlexGrid* grdMarket_ = nullptr;
  QLabel* lblMarket_ = nullptr;
  QTabWidget* tabFigures_ = nullptr;  // the figures' pages
  void ShowMarket();
  QTimer* tmrPoll_ = nullptr;
};
