/*
 * Builds the modal selection dialog and runs it until the user accepts or cancels. A preselection
 * and a venue change by the user both refill the period list through FillPeriods, which selects
 * its first row. ProposeNumber reads the venue and period selected at that moment, so it has to
 * run after them. Only cmdSelect_Click copies the widgets into the result fields, just before it
 * accepts.
 */
#include "motorboat/frmMotorBoatSelect.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <vector>

#include "common/basData.h"
#include "common/basFunction.h"
#include "common/basModule.h"
#include "data/usekikan.h"
#include "motorboat/mbstatistics.h"
#include "motorboat/mbwindow.h"
#include "platform/ui.h"

using namespace Qt::StringLiterals;
using mbwindow::Twips;

namespace {

// The number last chosen, of motors (1) and of boats (2), for this run of
// the program.
qint16& LastNumber(qint16 intMotorBoat) {
  static qint16 last[2] = {0, 0};
  return last[intMotorBoat == 2 ? 1 : 0];
}

}  // namespace

frmMotorBoatSelect::frmMotorBoatSelect(QWidget* parent) : QDialog(parent) {
  setObjectName(u"frmMotorBoatSelect"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(vt::TwipsToPixels(4560), vt::TwipsToPixels(2580));

  mbwindow::Label(this, u"lblJyo"_s, u"レース場"_s, Twips(300, 360, 850, 255));
  cboJyo_ = new QComboBox(this);
  cboJyo_->setObjectName(u"cboJyo"_s);
  cboJyo_->setGeometry(Twips(1150, 300, 1300, 345));
  // Venue j sits at list position j - 1, so code reading the list adds 1: venue 24 is at index 23.
  for (int j = 1; j <= 24; ++j) cboJyo_->addItem(basData::GetJyoName(j));
  connect(cboJyo_, &QComboBox::currentIndexChanged, this, &frmMotorBoatSelect::cboJyo_Click);

  mbwindow::Label(this, u"lblNumber"_s, u"No."_s, Twips(2700, 360, 420, 255));
  txtNumber_ =
      mbwindow::NumberBox(this, u"Number"_s, Twips(3120, 315, 850, 330), Twips(3690, 350, 255, 270), 1, 200);

  mbwindow::Label(this, u"lblUseKikan"_s, u"使用期間"_s, Twips(300, 850, 850, 255));
  lstUseKikan_ = new QListWidget(this);
  lstUseKikan_->setObjectName(u"lstUseKikan"_s);
  lstUseKikan_->setGeometry(Twips(1150, 830, 3100, 960));

  cmdSelect_ = new QPushButton(u"選択"_s, this);
  cmdSelect_->setObjectName(u"cmdSelect"_s);
  cmdSelect_->setGeometry(Twips(830, 2030, 1350, 375));
  cmdSelect_->setDefault(true);
  connect(cmdSelect_, &QPushButton::clicked, this, &frmMotorBoatSelect::cmdSelect_Click);
  cmdCancel_ = new QPushButton(u"キャンセル"_s, this);
  cmdCancel_->setObjectName(u"cmdCancel"_s);
  // Without this, the button would become the default on getting the focus, and Enter would
  // cancel.
  cmdCancel_->setAutoDefault(false);
  cmdCancel_->setGeometry(Twips(2380, 2030, 1350, 375));
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmMotorBoatSelect::ShowForm(qint16 intSelJyo, qint16 intSelNumber, double datSelUseDate) {
  try {
    vt::BusyCursor busy;
    // Cleared on each call, so that a cancelled or failed run does not return the choice of an
    // earlier one.
    intJyo_ = 0;
    intNumber_ = 0;
    datUseStartDate_ = 0;
    blnResult_ = false;
    setWindowTitle(MotorBoat == 1 ? u"モーター選択"_s : u"ボート選択"_s);
    if (intSelJyo != 0) {
      SelectJyo(intSelJyo - 1);
      for (int i = 0; i < lstUseKikan_->count(); ++i) {
        // The first match wins, which relies on newer periods being listed first: with starts 300,
        // 200 and 100 and date 250, the row of 200 is taken. When none matches, row 0 stays
        // selected from SelectJyo.
        if (lstUseKikan_->item(i)->data(Qt::UserRole).toDouble() <= datSelUseDate) {
          lstUseKikan_->setCurrentRow(i);
          break;
        }
      }
      txtNumber_->setText(QString::number(intSelNumber));
      // No number given (a boat without an entrant row): one the venue has.
      if (intSelNumber == 0) {
        // This 1 remains in the box when ProposeNumber finds no period or no number.
        txtNumber_->setText(u"1"_s);
        ProposeNumber();
      }
    } else {
      SelectJyo(0);
      txtNumber_->setText(u"1"_s);
      ProposeNumber();
    }
  } catch (...) {
    basModule::ShowErrorMessage();
    return false;
  }
  exec();
  vt::DoEvents();
  return blnResult_;
}

void frmMotorBoatSelect::SelectJyo(int index) {
  {
    // Keeps cboJyo_Click from running, which would fill the list a second time and propose a
    // number. FillPeriods is called directly below, so it also runs when the index does not
    // change.
    const QSignalBlocker quiet(cboJyo_);
    cboJyo_->setCurrentIndex(index);
  }
  FillPeriods(index);
}

void frmMotorBoatSelect::FillPeriods(int index) {
  basFunction::FillUseKikanList(*lstUseKikan_, static_cast<qint16>(index + 1), MotorBoat);
  lstUseKikan_->setCurrentRow(0);
}

void frmMotorBoatSelect::ProposeNumber() {
  const QListWidgetItem* item = lstUseKikan_->currentItem();
  if (item == nullptr) return;
  const auto intJyo = static_cast<qint16>(cboJyo_->currentIndex() + 1);
  const double datUseStart = item->data(Qt::UserRole).toDouble();
  const std::vector<qint16> numbers = mbdata::UsedNumbers(
      MotorBoat, intJyo, datUseStart, mbdata::UseKikanEnd(intJyo, MotorBoat, datUseStart));
  if (numbers.empty()) return;
  const qint16 last = LastNumber(MotorBoat);
  // With numbers 3, 7 and 12, a last choice of 12 is proposed again, while a last choice of 5
  // gives 3.
  const bool hasLast = std::find(numbers.begin(), numbers.end(), last) != numbers.end();
  txtNumber_->setText(QString::number(hasLast ? last : numbers.front()));
}

void frmMotorBoatSelect::cboJyo_Click(int index) {
  try {
    FillPeriods(index);
    ProposeNumber();
  } catch (...) {
    // Errors end here because Qt does not support exceptions leaving a slot.
    basModule::ShowErrorMessage();
  }
}

void frmMotorBoatSelect::cmdSelect_Click() {
  try {
    // Comes first: if the check throws, nothing is stored and the dialog stays open for a
    // correction.
    basFunction::CheckNumericText(*txtNumber_, 1, 200);
    intJyo_ = static_cast<qint16>(cboJyo_->currentIndex() + 1);
    intNumber_ = static_cast<qint16>(txtNumber_->text().toInt());
    LastNumber(MotorBoat) = intNumber_;
    const QListWidgetItem* item = lstUseKikan_->currentItem();
    datUseStartDate_ = item != nullptr ? item->data(Qt::UserRole).toDouble() : 0;
    blnResult_ = true;
    accept();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}
