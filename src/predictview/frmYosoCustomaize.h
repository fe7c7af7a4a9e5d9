#pragma once
// frmYosoCustomaize: the modal dialog "予想のカスタマイズ" in which the user
// edits every prediction setting of the settings file except the marks. A
// tree on the left chooses one of six pages:
//   1 予想全般: the default method (soft, user or learned, with the
//     command "学習..." that fits the learned method's model) and bet kind,
//     the exclusion threshold, the start-exhibition course;
//   2 予想ファクター: the minimum starts of five factor groups, the weight
//     correction, the course and venue data period;
//   3 予想方法: the soft method's indicator and ticket rule with its values;
//   4 予想セオリー設定: the theory list, whose theories the theory editor
//     (frmYosoTheory) adds, copies and changes;
//   5 自動選択: the automatic theory table by rule period, grade and venue;
//   6 連勝式舟券: the user's rank patterns of the five bet kinds.
// Everything is edited on copies. OK checks the pages, writes the settings,
// the theory list and the table and saves the settings file at once
// (basYosoCustomaize::SaveCustomSettings), then tells the back-test and
// prediction-search views to clear their results; cancel drops the copies
// (after asking when the theory list was changed).

#include <QDialog>
#include <QString>
#include <array>
#include <functional>

#include "prediction/YosoSettings.h"
#include "predictview/clsTheoryEdit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace vt {
class FlexGrid;
class UpDown;
}  // namespace vt

class frmYosoCustomaize : public QDialog {
  Q_OBJECT

 public:
  // Shows the dialog modally; true when OK stored the settings (the caller
  // then resets the main window's prediction selectors). `learned` is
  // called when a model learned in the dialog was put in force (the shell
  // makes its session anew). Failures are reported here.
  static bool ShowForm(QWidget* parent = nullptr, std::function<void()> learned = {});

  // Cancel, Esc and the close box.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit frmYosoCustomaize(QWidget* parent);

  std::function<void()> learned_;

  void BuildTree();
  void BuildPage1(QWidget* page);
  void BuildPage2(QWidget* page);
  void BuildPage3(QWidget* page);
  void BuildPage4(QWidget* page);
  void BuildPage5(QWidget* page);
  void BuildPage6(QWidget* page);
  void InitChoiceGrid();
  void InitUseGrid();
  void InitRenshoGrid();

  // The settings into the controls of pages 1, 2, 3 and 6, and back.
  void ShowSettings(const basData::PredictionSettings& s);
  basData::PredictionSettings ReadSettings() const;

  // Selects a node of the tree, which shows its page.
  void SelectNode(const QString& strKey);
  void ShowPage(QTreeWidgetItem* item);

  // The table grid: the part of the rule period and grade chosen in the two
  // lists, stored back into the table before another part is shown.
  int SelectedRule() const;
  int SelectedGrade() const;
  void UseSelection_Change();
  void StoreUseGrid();
  void LoadUseGrid();
  void SetUseTheoryCombo();
  void UpdateUseAllSet();
  void CheckUseTheory();

  void cboChoice_Click();
  // "学習...": the learned method's dialog (frmYosoLearn). A model it saves
  // while the learned method is chosen refreshes the open prediction views
  // and clears the back-test and search results made with the model before.
  void cmdLearn_Click();
  void UpdateTheoryButtons();
  void cmdTheoryAdd_Click(bool blnCopy);
  void cmdTheorySetting_Click();
  void cmdTheoryDelete_Click();
  void cmdUseAllSet_Click();
  void cmdUseDefault_Click();
  void cmdDefault_Click();
  void cmdOK_Click();

  clsTheoryEdit edit_;
  int intShownRule_ = 0;  // the part of the table in the grid; 0 before the first
  int intShownGrade_ = 0;
  bool blnOK_ = false;

  QTreeWidget* tvwTree_ = nullptr;
  std::array<QWidget*, 6> picContainer_{};
  QLabel* lblParentNode_ = nullptr;
  // Page 1.
  std::array<QRadioButton*, 3> optYosoMode_{};
  QPushButton* cmdLearn_ = nullptr;
  QComboBox* cboYosoRensho_ = nullptr;
  QLineEdit* txtYosoJyogai_ = nullptr;
  vt::UpDown* updYosoJyogai_ = nullptr;
  QCheckBox* chkYosoSTenji_ = nullptr;
  // Page 2.
  std::array<QLineEdit*, 5> txtInvalidFactor_{};
  std::array<vt::UpDown*, 5> updInvalidFactor_{};
  QCheckBox* chkAdjustWeight_ = nullptr;
  QComboBox* cboUseData_ = nullptr;
  // Page 3.
  QComboBox* cboIndicator_ = nullptr;
  QComboBox* cboChoice_ = nullptr;
  vt::FlexGrid* grdChoice_ = nullptr;
  QLabel* lblChoice_ = nullptr;
  // Page 4.
  QListWidget* lstYosoTheory_ = nullptr;
  QPushButton* cmdTheoryAdd_ = nullptr;
  QPushButton* cmdTheoryCopy_ = nullptr;
  QPushButton* cmdTheorySetting_ = nullptr;
  QPushButton* cmdTheoryDelete_ = nullptr;
  // Page 5.
  QComboBox* cboUseSTenji_ = nullptr;
  QComboBox* cboUseGrade_ = nullptr;
  vt::FlexGrid* grdUseTheory_ = nullptr;
  QPushButton* cmdUseAllSet_ = nullptr;
  QPushButton* cmdUseDefault_ = nullptr;
  // Page 6.
  vt::FlexGrid* grdUserRensho_ = nullptr;

  QPushButton* cmdDefault_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
};
