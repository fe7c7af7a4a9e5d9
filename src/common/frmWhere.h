#pragma once
// frmWhere: the modal condition dialog "条件指定" of the ranking and
// analysis windows. It shows the owner's condition objects (clsJoken.h) on
// up to four pages, lets the user tick conditions, pick list items and type
// from-to ranges, checks the input on OK, writes every condition back into
// the owner's objects, has them rebuild their SQL and lists every active
// condition in the owner's condition grid `grdJoken` (the caption in column
// 0, the value such as "15 ～ 75才" in column 1), from which the owner's
// text export prints its condition block (basDataSave::WriteJokenHeader).
// Cancel and the close box change nothing.
//
// Modes: the pages shown, in this order, and the objects they edit:
//   1 racer ranking counted from the race results: "選手" (JokenSenshu),
//     "開催・レース" (JokenRace), "集計結果" (JokenData)
//   2 back-test and prediction search: "開催・レース", "予想" (JokenYoso)
//   3 motor and boat ranking, race-data analysis: "開催・レース", then
//     "集計結果" (motor and boat ranking, without the venue condition) or
//     "分析データ" (the analysis, its condition captioned "集計数")
//   4 racer ranking from the term statistics: "選手", "集計結果"
//   5 race-data analysis without a count condition: "開催・レース"
//
// An owner implements JokenOwner:
//
//   class frmAnalyze : public ChildForm, public JokenOwner {
//    public:
//     clsJokenRace JokenRace;
//     clsJokenData JokenData;
//    private:
//     QWidget* OwnerWindow() override { return this; }
//     Objects JokenObjects() override { return {.JokenRace = &JokenRace, .JokenData = &JokenData}; }
//     vt::FlexGrid& grdJoken() override { return *grdJoken_; }   // two columns, one header row
//     void cmdJoken_Click() {
//       const QString before = JokenRace.SQL + JokenData.SQL;
//       frmWhere::ShowForm(*this, blnCountless ? 5 : 3);
//       if (JokenRace.SQL + JokenData.SQL != before) ... the results are stale ...
//     }
//   };

#include <QDialog>
#include <QString>
#include <map>
#include <vector>

#include "common/clsJoken.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabBar;

namespace vt {
class FlexGrid;
class UpDown;
}  // namespace vt

// The window whose conditions the dialog edits.
class JokenOwner {
 public:
  // The owner's condition objects; null for those it does not keep. The
  // dialog uses those of its mode, which must be there.
  struct Objects {
    clsJokenSenshu* JokenSenshu = nullptr;
    clsJokenRace* JokenRace = nullptr;
    clsJokenData* JokenData = nullptr;
    clsJokenYoso* JokenYoso = nullptr;
  };

  virtual ~JokenOwner() = default;
  // The window the dialog is centred on.
  virtual QWidget* OwnerWindow() = 0;
  virtual Objects JokenObjects() = 0;
  // The condition grid: two columns and one header row. On OK the dialog
  // cuts it to its header row and appends one row per active condition.
  virtual vt::FlexGrid& grdJoken() = 0;
  // The motor and boat ranking (mode 3): the venue condition cannot be
  // ticked and the count page is captioned "集計結果". Any other owner of
  // mode 3 is the analysis: "分析データ" and "集計数".
  virtual bool IsMotorBoatRancking() const { return false; }
  // The prediction search (mode 2): the list position 0..4 of the bet kind
  // chosen in its cboFunaken; only the probability condition of that kind
  // can be ticked. -1 (any other owner): all five can.
  virtual int FunakenListIndex() const { return -1; }
};

class frmWhere : public QDialog {
  Q_OBJECT

 public:
  // Shows the dialog for `frmOwner` in `intMode` (1..5) and waits. True
  // when the user confirmed with OK and everything was written; false after
  // Cancel, the close box, or a failure while writing (reported here; what
  // was written before it stays). A failure while preparing the dialog (a
  // mode outside 1..5, an object of the mode missing) raises to the caller.
  static bool ShowForm(JokenOwner& frmOwner, qint16 intMode);

 protected:
  // A text box selects its whole text when it gets the focus.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ListControls {
    int intPage = 0;
    QCheckBox* chkList = nullptr;
    QListWidget* lstList = nullptr;
  };
  struct RangeControls {
    int intPage = 0;
    QCheckBox* chkText = nullptr;
    QLineEdit* txtFrom = nullptr;
    QLineEdit* txtTo = nullptr;
    QLabel* lblBetween = nullptr;
    QLabel* lblTani = nullptr;
    vt::UpDown* updFrom = nullptr;
    vt::UpDown* updTo = nullptr;
  };

  frmWhere(JokenOwner& frmOwner, qint16 intMode);
  void BuildPages();
  void AddListCondition(int intPage, int intIndex, const QString& strCaption, const QStringList& items);
  void AddRangeCondition(int intPage, int intIndex, const QString& strCaption, int intMin, int intMax,
                         int intMaxLength, const QString& strUnit);
  void ApplyMode();
  bool OnModePage(int intPage) const;
  // The owner's conditions by page and the object's condition number.
  bool ListFlag(int intPage, int intIndex, int intListIndex) const;
  void SetListFlag(int intPage, int intIndex, int intListIndex, bool blnSelected);
  QString RangeText(int intPage, int intIndex, int intFromTo) const;
  void SetRangeText(int intPage, int intIndex, int intFromTo, const QString& strValue);
  void LoadConditions();
  void tabJoken_Click(int intTab);
  void chkList_Click(int intIndex);
  void chkText_Click(int intIndex);
  void cmdClear_Click();
  void cmdOK_Click();
  void cmdCancel_Click();
  // Raises the first input error of the mode's pages, in tab order.
  void CheckPages();
  void WriteObjects();
  void WriteRows();

  JokenOwner& owner_;
  JokenOwner::Objects objects_;
  qint16 intMode_;
  std::vector<int> pages_;  // the mode's pages, in tab order
  bool blnResult_ = false;

  QTabBar* tabJoken_ = nullptr;
  std::map<int, QWidget*> picContainer_;  // pages 1..4
  std::map<int, ListControls> lists_;     // by condition index
  std::map<int, RangeControls> ranges_;
  QPushButton* cmdClear_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
};
