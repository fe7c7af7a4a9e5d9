/*
 * Lets the user choose the kind of printout, the printer and the races, and keeps the choice for
 * the caller to read. SelectPrint resets the state, sets the kind, fills both lists and opens the
 * dialog; cmdPrint_Click checks the selection, stores it and sets blnConfirm_, without which
 * PrintRace reports no race. Clicks in the race list are followed by eventFilter,
 * lstRace_ItemCheck and lstRace_Highlight together, through the shared blnMouseDown_ and
 * intLastRow_.
 */
#include "printing/frmPrintSelect.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "common/basData.h"
#include "common/basModule.h"
#include "common/basRegistry.h"
#include "common/frmMsgBox.h"
#include "common/globals_db.h"
#include "platform/dateformats.h"
#include "platform/printer.h"
#include "platform/ui.h"
#include "platform/vbformat.h"
#include "prediction/YosoSettings.h"
#include "prediction/session.h"
#include "prediction/yosomode.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;
QRect Twips(int left, int top, int width, int height) {
  return QRect(Px(left), Px(top), Px(width), Px(height));
}

const QString kPrinterValue = u"Printer"_s;
// The race number travels with its line under this role, so a line's position in the list need not
// match the number.
constexpr int kRNumberRole = Qt::UserRole;

}  // namespace

frmPrintSelect::frmPrintSelect(QWidget* parent) : QDialog(parent) {
  setObjectName(u"frmPrintSelect"_s);
  setWindowTitle(u"印刷の選択"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(6435), Px(4725));

  auto* icon = new QLabel(this);
  icon->setObjectName(u"imgIcon"_s);
  icon->setScaledContents(true);
  // Without an application icon a standard one of the style stands in.
  const QIcon appIcon = QApplication::windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon)
                                                            : QApplication::windowIcon();
  icon->setPixmap(appIcon.pixmap(32, 32));
  icon->setGeometry(Twips(300, 250, 480, 480));

  auto label = [this](const QString& name, const QString& text, const QRect& r) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(r);
    return l;
  };
  label(u"lblDateTitle"_s, u"開催日  :"_s, Twips(1100, 240, 840, 255));
  lblDate_ = label(u"lblDate"_s, QString(), Twips(1940, 240, 1700, 255));
  label(u"lblJyoTitle"_s, u"開催場  :"_s, Twips(1100, 540, 840, 255));
  lblJyo_ = label(u"lblJyo"_s, QString(), Twips(1940, 540, 1700, 255));

  auto* fraMode = new QGroupBox(u"印刷の種類"_s, this);
  fraMode->setObjectName(u"fraMode"_s);
  fraMode->setGeometry(Twips(240, 1000, 3400, 1100));
  optMode_[0] = new QRadioButton(u"予想一覧の印刷 （全Ｒを１枚）"_s, this);
  optMode_[0]->setGeometry(Twips(480, 1300, 3000, 255));
  optMode_[1] = new QRadioButton(u"予想紙の印刷 （１Ｒを１枚）"_s, this);
  optMode_[1]->setGeometry(Twips(480, 1600, 3000, 375));
  for (int i = 0; i < 2; ++i) {
    optMode_[static_cast<size_t>(i)]->setObjectName(u"optMode"_s + QString::number(i + 1));
    // Only a change of kind resets the checks: a click on the kind already
    // selected leaves the chosen races alone.
    connect(optMode_[static_cast<size_t>(i)], &QRadioButton::toggled, this, [this, i](bool checked) {
      // Changing the kind toggles both buttons, one off and one on; only the one turned on acts.
      if (checked) optMode_Click(i + 1);
    });
  }

  vt::WidenToText(label(u"lblPrinter"_s, u"プリンタ :"_s, Twips(240, 2460, 750, 255)));
  cboPrinter_ = new QComboBox(this);
  cboPrinter_->setObjectName(u"cboPrinter"_s);
  cboPrinter_->setEditable(false);
  cboPrinter_->setGeometry(Twips(240, 2740, 3400, 345));
  // An index of -1 means no printer is selected. cmdPrint_ is created further down, which is fine
  // because the empty box does not change its index before then.
  connect(cboPrinter_, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index >= 0) strSelectPrinter_ = cboPrinter_->currentText();
    cmdPrint_->setEnabled(index >= 0);
  });

  // Room for the caution's two lines, and for a third where the first one
  // wraps in a wide font.
  lblCaution_ = label(u"lblCaution"_s, QString(), Twips(240, 3180, 3650, 960));
  lblCaution_->setWordWrap(true);
  lblCaution_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QPalette red = lblCaution_->palette();
  red.setColor(QPalette::WindowText, QColor(0xEE, 0, 0));
  lblCaution_->setPalette(red);

  label(u"lblRace"_s, u"印刷レース  :"_s, Twips(3990, 240, 1100, 255));
  lstRace_ = new QListWidget(this);
  lstRace_->setObjectName(u"lstRace"_s);
  lstRace_->setGeometry(Twips(3990, 520, 2200, 3120));
  lstRace_->setSelectionMode(QAbstractItemView::SingleSelection);
  // In an item view the viewport receives the mouse events, so a filter on the list itself would
  // not see the clicks.
  lstRace_->viewport()->installEventFilter(this);
  connect(lstRace_, &QListWidget::itemChanged, this, [this] { lstRace_ItemCheck(); });
  connect(lstRace_, &QListWidget::currentRowChanged, this, [this](int row) { lstRace_Highlight(row); });

  cmdAllSet_[0] = new QPushButton(u"全選択"_s, this);
  cmdAllSet_[0]->setGeometry(Twips(3990, 3640, 1100, 360));
  cmdAllSet_[1] = new QPushButton(u"選択クリア"_s, this);
  cmdAllSet_[1]->setGeometry(Twips(5090, 3640, 1100, 360));
  for (int i = 0; i < 2; ++i) {
    QPushButton* b = cmdAllSet_[static_cast<size_t>(i)];
    b->setObjectName(u"cmdAllSet"_s + QString::number(i + 1));
    // Keeps the Enter key for the print button, which is the dialog's default.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, [this, i] { cmdAllSet_Click(i + 1); });
  }

  cmdPrint_ = new QPushButton(u"印刷"_s, this);
  cmdPrint_->setObjectName(u"cmdPrint"_s);
  cmdPrint_->setGeometry(Twips(1770, 4200, 1350, 375));
  cmdPrint_->setDefault(true);
  connect(cmdPrint_, &QPushButton::clicked, this, &frmPrintSelect::cmdPrint_Click);
  cmdCancel_ = new QPushButton(u"キャンセル"_s, this);
  cmdCancel_->setObjectName(u"cmdCancel"_s);
  cmdCancel_->setAutoDefault(false);
  cmdCancel_->setGeometry(Twips(3320, 4200, 1350, 375));
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// Gives false for every race until the dialog has been confirmed, so a cancelled dialog selects
// nothing. A number outside 1 to 12 gives false as well, instead of raising an error.
bool frmPrintSelect::PrintRace(int intRNumber) const {
  if (!blnConfirm_ || intRNumber < 1 || intRNumber > 12) return false;
  return blnPrintRace_[static_cast<size_t>(intRNumber - 1)];
}

// Returns true only when the user confirmed with the print button. A race number other than 0
// starts with kind 2 and that race checked; 0 starts with kind 1 and all races checked. Earlier
// choices are cleared first, so the same dialog can be used again.
bool frmPrintSelect::SelectPrint(double datDate, qint16 intJyo, qint16 intRNumber,
                                 const prediction::Session& session) {
  try {
    vt::SetBusyCursor();
    datDate_ = datDate;
    intJyo_ = intJyo;
    intRNumber_ = intRNumber;
    blnConfirm_ = false;
    blnPrintRace_ = {};

    const int intMode = intRNumber != 0 ? 2 : 1;
    // toggled is sent only when the button really changes, so optMode_Click is also called
    // directly to set the enabled states when the kind was already selected. Both must come before
    // SetPrintRaceList: that reads the chosen kind, and a later optMode_Click(2) would clear the
    // check of the race asked for.
    optMode_[static_cast<size_t>(intMode - 1)]->setChecked(true);
    optMode_Click(intMode);

    lblDate_->setText(vt::FormatDate(datDate, vt::kDayHeadingFormat));
    lblJyo_->setText(basData::GetJyoName(intJyo));
    SetPrintRaceList();
    SetPrinterList();

    const std::shared_ptr<const prediction::ScoringSettings> scoring = session.Scoring();
    // Missing scoring settings count as theory 1 in this test.
    if (prediction::OtherThanDefault(session.Settings().predictor.mode, scoring ? scoring->intTheory : 1)) {
      lblCaution_->setText(u"レース予想にはツール バーで選択されている\n予想方法が使用されます。"_s);
    } else {
      lblCaution_->clear();
    }
  } catch (...) {
    // A failure while filling the dialog is reported and counts as not confirmed; the dialog does
    // not open.
    basModule::ShowErrorMessage();
    return false;
  }
  vt::RestoreCursor();
  exec();
  return blnConfirm_;
}

// Rebuilds the list from the races of the day and venue stored by SelectPrint, with their first
// check marks.
void frmPrintSelect::SetPrintRaceList() {
  lstRace_->clear();
  vt::QueryDef q = basData::RaceDatabase.QueryDefs(u"Ｑレースリスト"_s);
  q.Parameters(u"KaisaiDate"_s) = vt::Variant::Date(datDate_);
  q.Parameters(u"Jyo"_s) = intJyo_;
  vt::Recordset rs = q.OpenRecordset(vt::RecordsetType::ForwardOnly);
  const bool blnAll = optMode_[0]->isChecked();
  // Filling the lines would otherwise send itemChanged and currentRowChanged to the handlers. The
  // block lasts until the method returns.
  const QSignalBlocker block(lstRace_);
  for (; !rs.Eof(); rs.MoveNext()) {
    const vt::Variant number = rs.Fields(u"競走番号"_s).Value();
    auto* item = new QListWidgetItem(
        vt::Format(number, u" 00R"_s) + u"  "_s + rs.Fields(u"競走名"_s).Value().toString(), lstRace_);
    item->setData(kRNumberRole, number.toInt());
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // Kind 1 checks every line, kind 2 only the race passed to SelectPrint: with intRNumber_ = 5,
    // race 5 alone is checked.
    item->setCheckState(blnAll || number.toInt() == intRNumber_ ? Qt::Checked : Qt::Unchecked);
  }
  rs.Close();
  q.Close();
  lstRace_->setCurrentRow(-1);
  // Set by hand, because the blocked signal does not reach lstRace_Highlight, which normally keeps
  // this row.
  intLastRow_ = -1;
  blnMouseDown_ = false;
}

// Fills the printer box and selects the printer saved last, or else the system's default. As
// signals are blocked, the handler of the box does not run, and the name and the print button are
// set here instead.
void frmPrintSelect::SetPrinterList() {
  const QSignalBlocker block(cboPrinter_);
  cboPrinter_->clear();
  strPrinterKey_.clear();
  const std::vector<vt::PrinterInfo> printers = vt::InstalledPrinters();
  // The dialog still opens without any printer, but nothing can be printed from it.
  if (printers.empty()) {
    cmdPrint_->setEnabled(false);
    return;
  }
  const QString strKey = basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey,
                                                   kPrinterValue, u",,"_s)
                             .toString();
  int intSelect = -1;
  int intDefault = -1;
  for (const vt::PrinterInfo& p : printers) {
    cboPrinter_->addItem(p.DeviceID);
    // Added in step with the box, so one index serves both; SavePrinter depends on that. As the
    // key joins device, driver and port, a printer that moved to another port no longer matches
    // the saved one.
    strPrinterKey_ << p.DeviceID + u',' + p.DriverName + u',' + p.PortName;
    // The first match wins if two entries have the same key.
    if (strPrinterKey_.last() == strKey && intSelect < 0) intSelect = cboPrinter_->count() - 1;
    if (p.Default) intDefault = cboPrinter_->count() - 1;
  }
  // With neither a saved nor a default printer the index is -1, which leaves the print button
  // disabled until the user picks one.
  cboPrinter_->setCurrentIndex(intSelect >= 0 ? intSelect : intDefault);
  if (cboPrinter_->currentIndex() >= 0) strSelectPrinter_ = cboPrinter_->currentText();
  cmdPrint_->setEnabled(cboPrinter_->currentIndex() >= 0);
}

// Kind 1 prints all races on a page, so it checks every line and locks the list and its two
// buttons. Kind 2 clears the checks and unlocks them, leaving the user to choose.
void frmPrintSelect::optMode_Click(int intIndex) {
  const bool blnList = intIndex == 1;
  for (int i = 0; i < lstRace_->count(); ++i)
    lstRace_->item(i)->setCheckState(blnList ? Qt::Checked : Qt::Unchecked);
  lstRace_->setCurrentRow(-1);
  lstRace_->setEnabled(!blnList);
  cmdAllSet_[0]->setEnabled(!blnList);
  cmdAllSet_[1]->setEnabled(!blnList);
}

// Button 1 checks all lines, button 2 clears them. The highlighted line is noted first and put
// back at the end.
void frmPrintSelect::cmdAllSet_Click(int intIndex) {
  const int intRow = lstRace_->currentRow();
  for (int i = 0; i < lstRace_->count(); ++i) {
    lstRace_->item(i)->setCheckState(intIndex == 1 ? Qt::Checked : Qt::Unchecked);
  }
  lstRace_->setCurrentRow(intRow);
}

// Notes whether a mouse button is down over the list. The filter sees a press before the list
// does, so the flag is already set when that press moves the highlight. Events are passed on, and
// the list handles them as usual.
bool frmPrintSelect::eventFilter(QObject* watched, QEvent* event) {
  if (watched == lstRace_->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) blnMouseDown_ = true;
    if (event->type() == QEvent::MouseButtonRelease) blnMouseDown_ = false;
  }
  return QDialog::eventFilter(watched, event);
}

// Once a check has changed, the press counts as used, and a highlight change after it toggles
// nothing more.
void frmPrintSelect::lstRace_ItemCheck() { blnMouseDown_ = false; }

// A click on the text of a line that was not highlighted toggles its check,
// as a click on its box does; moving the highlight by the keyboard does not.
void frmPrintSelect::lstRace_Highlight(int intRow) {
  // Going back to the same row is no change and must not toggle its check.
  if (intRow == intLastRow_) return;
  if (blnMouseDown_ && intRow >= 0) {
    // Cleared before the toggle so that one press changes at most one line, even when the mouse is
    // dragged on over others.
    blnMouseDown_ = false;
    QListWidgetItem* item = lstRace_->item(intRow);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  }
  intLastRow_ = intRow;
}

// The results are stored only after every step that can fail. An error on the way closes the
// dialog with blnConfirm_ still false, so SelectPrint returns false.
void frmPrintSelect::cmdPrint_Click() {
  try {
    bool blnAny = false;
    for (int i = 0; i < lstRace_->count(); ++i)
      blnAny = blnAny || lstRace_->item(i)->checkState() == Qt::Checked;
    // The dialog stays open here, so the user can check a race and try again.
    if (!blnAny) {
      frmMsgBox::ShowForm(u"印刷レースが選択されていません。"_s, vbExclamation);
      lstRace_->setFocus();
      return;
    }
    if (cboPrinter_->currentIndex() < 0) return;
    intPrintMode_ = optMode_[0]->isChecked() ? 1 : 2;
    // Collected in a local array, where races not in the list stay false. A line carrying race 3
    // sets element 2, wherever it stands in the list.
    std::array<bool, 12> blnRace{};
    for (int i = 0; i < lstRace_->count(); ++i) {
      const int n = lstRace_->item(i)->data(kRNumberRole).toInt();
      if (n < 1 || n > 12) vt::RaiseSubscript();
      blnRace[static_cast<size_t>(n - 1)] = lstRace_->item(i)->checkState() == Qt::Checked;
    }
    // Writing the registry can fail, so it comes before the choice is stored and confirmed.
    SavePrinter();
    blnPrintRace_ = blnRace;
    blnConfirm_ = true;
    accept();
  } catch (...) {
    basModule::ShowErrorMessage();
    reject();
  }
}

// Needs a selected printer, since the index is used unchecked; cmdPrint_Click has returned before
// this when there is none. SetPrinterList looks for the same key the next time the dialog opens.
void frmPrintSelect::SavePrinter() {
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, kPrinterValue,
                             basRegistry::REG_SZ, strPrinterKey_.at(cboPrinter_->currentIndex()));
}
