/*
 * Lets the user choose which race days, meeting months and racer terms to download, starting from
 * defaults worked out from the database and the announced upload status. SelectFiles is the entry:
 * it resets the results, fills the controls through SetDownloadDefaults and opens the dialog if
 * the caller insists or something is ticked. cmdExecute_Click validates the input, and only then
 * writes ranges_, intTransaction_ and blnResult_, which hold the answer after exec(). Input errors
 * are raised as exceptions by the check methods and reported in cmdExecute_Click, which leaves the
 * dialog open for correction.
 */
#include "data/frmDownloadData.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "common/basFunctionCheck.h"
#include "common/basModule.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/downloadselect.h"
#include "data/uploadstatus.h"
#include "platform/datepicker.h"
#include "platform/dayserial.h"
#include "platform/ui.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace {

using vt::Px;

// Stores each entry's value as item data; the range checks and the final ranges read that number,
// not the text.
void FillList(QComboBox* cbo, const QList<basDownload::ListEntry>& entries) {
  for (const basDownload::ListEntry& e : entries) cbo->addItem(e.text, e.value);
}

}  // namespace

frmDownloadData::frmDownloadData(QWidget* parent) : QDialog(parent) {
  setObjectName(u"frmDownloadData"_s);
  setWindowTitle(u"データ ファイルのダウンロード"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(6930), Px(4620));

  auto* imgImage = new QLabel(this);
  imgImage->setObjectName(u"imgImage"_s);
  imgImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
  imgImage->setGeometry(Px(240), Px(240), Px(480), Px(480));
  lblInformation_ = new QLabel(this);
  lblInformation_->setObjectName(u"lblInformation"_s);
  lblInformation_->setTextFormat(Qt::PlainText);
  lblInformation_->setGeometry(Px(900), Px(180), Px(5880), Px(780));
  lblInformation_->setText(
      u"Vantorel のウェブ サイトからデータ ファイルをダウンロードします。\n"
      u"[ダウンロードの指定] の初期値には、ダウンロードが必要なファイルが設定されますので、\n"
      u"通常は指定する必要がありません。[実行] をクリックしてください。"_s);

  auto* fraFile = new QGroupBox(u"ダウンロードの指定"_s, this);
  fraFile->setObjectName(u"fraFile"_s);
  fraFile->setGeometry(Px(240), Px(1080), Px(6450), Px(1950));
  // The boxes start ticked, and SetDownloadDefaults only ever clears them. It relies on this
  // starting state to leave the kinds that are due ticked.
  auto check = [fraFile](const QString& caption, const QString& name, int top) {
    auto* chk = new QCheckBox(caption, fraFile);
    chk->setObjectName(name);
    chk->setChecked(true);
    chk->setGeometry(Px(240), Px(top), Px(1320), Px(330));
    return chk;
  };
  auto arrow = [fraFile](const QString& name, int top) {
    auto* lbl = new QLabel(u"→"_s, fraFile);
    lbl->setObjectName(name);
    lbl->setAlignment(Qt::AlignCenter);
    lbl->setGeometry(Px(3600), Px(top), Px(360), Px(330));
    return lbl;
  };
  // Left edges of the "from" and "to" columns, shared by the date pickers and the lists so that
  // the three rows line up.
  const int lefts[2] = {1620, 4020};

  chkRace_ = check(u"レース情報"_s, u"chkRace"_s, 390);
  for (int i = 0; i < 2; ++i) {
    QDateEdit* dtp = vt::MakeDatePicker(fraFile);
    dtp->setObjectName(u"dtpRace"_s + QString::number(i + 1));
    // Day 0 (1899-12-30) stands for "no list received".
    dtp->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    dtp->setGeometry(Px(lefts[i]), Px(360), Px(1920), Px(330));
    dtpRace_[static_cast<size_t>(i)] = dtp;
  }
  lblRace_ = arrow(u"lblRace"_s, 390);

  // Fills both slots of the given array with a from and a to list, placed in the same columns as
  // the date pickers.
  auto lists = [&](std::array<QComboBox*, 2>& cbo, const QString& name, int top) {
    for (int i = 0; i < 2; ++i) {
      auto* c = new QComboBox(fraFile);
      c->setObjectName(name + QString::number(i + 1));
      c->setGeometry(Px(lefts[i]), Px(top), Px(1920), Px(330));
      cbo[static_cast<size_t>(i)] = c;
    }
  };
  chkKaisai_ = check(u"開催情報"_s, u"chkKaisai"_s, 930);
  lists(cboKaisai_, u"cboKaisai"_s, 900);
  lblKaisai_ = arrow(u"lblKaisai"_s, 930);
  chkSenshu_ = check(u"選手情報"_s, u"chkSenshu"_s, 1470);
  lists(cboSenshu_, u"cboSenshu"_s, 1440);
  lblSenshu_ = arrow(u"lblSenshu"_s, 1470);

  auto* lblTransaction = new QLabel(u"実行する処理 :"_s, this);
  lblTransaction->setObjectName(u"lblTransaction"_s);
  lblTransaction->setGeometry(Px(240), Px(3240), Px(1320), Px(330));
  cboTransaction_ = new QComboBox(this);
  cboTransaction_->setObjectName(u"cboTransaction"_s);
  cboTransaction_->setGeometry(Px(1620), Px(3210), Px(4320), Px(330));
  // The order matters: cmdExecute_Click turns the index into the transaction number by adding 1.
  cboTransaction_->addItem(u"ダウンロード後にファイルをインポートする"_s);
  cboTransaction_->addItem(u"ダウンロードだけを実行する"_s);

  cmdExecute_ = new QPushButton(u"実行"_s, this);
  cmdExecute_->setObjectName(u"cmdExecute"_s);
  cmdExecute_->setDefault(true);
  cmdExecute_->setGeometry(Px(4155), Px(3960), Px(1215), Px(375));
  cmdCancel_ = new QPushButton(u"キャンセル"_s, this);
  cmdCancel_->setObjectName(u"cmdCancel"_s);
  cmdCancel_->setGeometry(Px(5475), Px(3960), Px(1215), Px(375));

  // The guidance keeps its three lines; wider with the program's font than
  // the dialog, it widens the dialog, and the frame and the buttons at its
  // right edge follow.
  if (const int extra = vt::WidenToText(lblInformation_); extra > 0) {
    // The label can widen and still fit, hence the lower bound of 0. If its right edge plus the
    // margin passes the dialog's width by 40 pixels, the dialog and the frame grow by 40 and both
    // buttons move 40 to the right.
    const int grow = std::max(0, lblInformation_->geometry().right() + Px(120) - width());
    setFixedSize(width() + grow, height());
    fraFile->resize(fraFile->width() + grow, fraFile->height());
    for (QWidget* w : {static_cast<QWidget*>(cmdExecute_), static_cast<QWidget*>(cmdCancel_)}) {
      w->move(w->x() + grow, w->y());
    }
  }

  // toggled also fires when setChecked changes a box from code, so clearing one in
  // SetDownloadDefaults already runs these handlers. They must therefore cope with controls that
  // are only partly filled.
  connect(chkRace_, &QCheckBox::toggled, this, &frmDownloadData::chkRace_Click);
  connect(chkKaisai_, &QCheckBox::toggled, this,
          [this] { chkList_Click(chkKaisai_, lblKaisai_, cboKaisai_); });
  connect(chkSenshu_, &QCheckBox::toggled, this,
          [this] { chkList_Click(chkSenshu_, lblSenshu_, cboSenshu_); });
  connect(cmdExecute_, &QPushButton::clicked, this, &frmDownloadData::cmdExecute_Click);
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmDownloadData::SelectFiles(bool blnOpen) {
  // Clears the previous answer first, so a cancelled or failed call cannot hand back old ranges.
  ranges_ = {};
  intTransaction_ = 0;
  blnResult_ = false;
  blnShown_ = false;
  try {
    // The busy cursor is tied to this block, so it covers the work on the defaults but not the
    // time the dialog is open.
    vt::BusyCursor busy;
    SetDownloadDefaults();
    cboTransaction_->setCurrentIndex(0);
  } catch (...) {
    basModule::ShowErrorMessage();
    return false;
  }
  // With blnOpen false and no kind due, the dialog is not opened: the result is false and
  // blnShown_ stays false, which tells this case from a cancel.
  if (blnOpen || chkRace_->isChecked() || chkKaisai_->isChecked() || chkSenshu_->isChecked()) {
    blnShown_ = true;
    // blnResult_ is set only in cmdExecute_Click, so Cancel and the close box leave it false.
    exec();
  }
  return blnResult_;
}

void frmDownloadData::SetDownloadDefaults() {
  using namespace basDownload;
  vt::Database& db = basData::RaceDatabase;

  // The default range is worked out from the second upload date, while CheckDownloadRange passes
  // the first one to GetRaceLimits.
  const RaceDefaults race =
      GetRaceDefaults(db, vt::Today(), basData::datUploadRace[1], basData::intUploadRaceVersion);
  if (!race.blnDue) chkRace_->setChecked(false);
  dtpRace_[0]->setDate(vt::SerialToDate(race.datFrom));
  dtpRace_[1]->setDate(vt::SerialToDate(race.datTo));

  // Sets up one list kind. Both boxes receive the same entries, so the two default positions are
  // indexes into the same list. The entries have to be added before setCurrentIndex, which could
  // not select a row that does not exist yet.
  auto list = [&db](const std::array<QComboBox*, 2>& cbo, QCheckBox* chk, ListKind kind,
                    const QList<ListEntry>& entries, qint32 lngUploadTo, int intVersion) {
    for (QComboBox* c : cbo) FillList(c, entries);
    const ListDefaults d = GetListDefaults(db, kind, entries, lngUploadTo, intVersion);
    if (!d.blnDue) chk->setChecked(false);
    // Nothing announced (no status list): nothing of the kind to choose.
    chk->setEnabled(!entries.isEmpty());
    cbo[0]->setCurrentIndex(d.intFrom);
    cbo[1]->setCurrentIndex(d.intTo);
  };
  list(cboKaisai_, chkKaisai_, ListKind::Kaisai,
       MakeKaisaiList(basData::lngUploadKaisai[0], basData::lngUploadKaisai[1]), basData::lngUploadKaisai[1],
       basData::intUploadKaisaiVersion);
  list(cboSenshu_, chkSenshu_, ListKind::Senshu,
       MakeSenshuList(basData::lngUploadSenshu[0], basData::lngUploadSenshu[1]), basData::lngUploadSenshu[1],
       basData::intUploadSenshuVersion);

  // A box that stayed ticked sent no toggled signal, so the handlers are called directly to bring
  // the enabled states, the list colours and the execute button into line.
  chkRace_Click();
  chkList_Click(chkKaisai_, lblKaisai_, cboKaisai_);
  chkList_Click(chkSenshu_, lblSenshu_, cboSenshu_);
}

void frmDownloadData::chkRace_Click() {
  const bool on = chkRace_->isChecked();
  for (QDateEdit* dtp : dtpRace_) dtp->setEnabled(on);
  lblRace_->setEnabled(on);
  UpdateExecuteButton();
}

// Serves both meetings and racer terms; the caller passes the box, arrow and lists that belong
// together.
void frmDownloadData::chkList_Click(QCheckBox* chk, QLabel* arrow, const std::array<QComboBox*, 2>& lists) {
  const bool on = chk->isChecked();
  for (QComboBox* cbo : lists) {
    cbo->setEnabled(on);
    QPalette p = cbo->palette();
    // A disabled list takes on the button colour as its background. Both colours are read from the
    // dialog's palette, not the list's own, whose Base colour this method overwrites; otherwise
    // the normal colour could not be restored.
    p.setColor(QPalette::Base, palette().color(on ? QPalette::Base : QPalette::Button));
    cbo->setPalette(p);
  }
  arrow->setEnabled(on);
  UpdateExecuteButton();
}

void frmDownloadData::UpdateExecuteButton() {
  cmdExecute_->setEnabled(chkRace_->isChecked() || chkKaisai_->isChecked() || chkSenshu_->isChecked());
}

void frmDownloadData::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show event can come more than once in a dialog's life; the flag limits the gap check to the
  // first. It is handed to WhenOnScreen instead of being run here, so that a message does not come
  // up in the middle of showing the dialog.
  if (blnFirstActivate_) {
    blnFirstActivate_ = false;
    vt::WhenOnScreen(this, [this] { CheckRaceGaps(); });
  }
}

// Purely a notice: the chosen ranges stay as they are. Exceptions are caught here because this
// runs as a callback, with no caller in this class to handle them.
void frmDownloadData::CheckRaceGaps() {
  try {
    switch (basDownload::CheckRaceGaps(basData::RaceDatabase)) {
      case basDownload::RaceCheck::Gap:
        frmMsgBox::ShowForm(basDownload::kRaceGapMessage, vbOKOnly | vbExclamation);
        break;
      case basDownload::RaceCheck::TooManyYears:
        frmMsgBox::ShowForm(basDownload::kTooManyYearsMessage, vbOKOnly | vbExclamation);
        break;
      case basDownload::RaceCheck::None: break;
    }
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

void frmDownloadData::CheckComboRange(QComboBox& cboFrom, QComboBox& cboTo) {
  // Compares the stored values, so equal ends pass and mean a single month or term. The focus
  // moves to the end list before the raise, which leaves the user at the field to correct once the
  // message is closed.
  if (cboTo.currentData().toInt() < cboFrom.currentData().toInt()) {
    cboTo.setFocus(Qt::OtherFocusReason);
    vt::Raise(vt::ErrInput, u"期間終了に期間開始以前のデータが入力されています。"_s);
  }
}

// Checks only the ticked kinds and adds up their files in n, because the limit at the end applies
// to the whole request and not to each kind. It stops at the first problem, by raising.
void frmDownloadData::CheckDownloadRange() {
  qint64 n = 0;
  if (chkRace_->isChecked()) {
    basFunction::CheckDateRange(*dtpRace_[0], *dtpRace_[1]);
    // The time is taken once, so the limits and the message that explains them refer to the same
    // moment, even around midnight.
    const QDateTime now = vt::CurrentDateTime();
    const basDownload::RaceLimits limits =
        basDownload::GetRaceLimits(basData::datUploadRace[0], basData::lngUseDatabase, now);
    const double from = vt::ToSerial(dtpRace_[0]->date());
    const double to = vt::ToSerial(dtpRace_[1]->date());
    if (from < limits.datFirst || to > limits.datLast) {
      dtpRace_[0]->setFocus(Qt::OtherFocusReason);
      vt::Raise(vt::ErrInput, basDownload::RaceLimitMessage(limits, now));
    }
    // Both ends count: the 1st to the 3rd of a month is 3 - 1 + 1 = 3 days, and a single day is 1.
    n += static_cast<qint64>(to - from) + 1;
  }
  if (chkKaisai_->isChecked()) {
    CheckComboRange(*cboKaisai_[0], *cboKaisai_[1]);
    n += basDownload::CountMonths(cboKaisai_[0]->currentData().toInt(), cboKaisai_[1]->currentData().toInt());
  }
  if (chkSenshu_->isChecked()) {
    CheckComboRange(*cboSenshu_[0], *cboSenshu_[1]);
    n += basDownload::CountTerms(cboSenshu_[0]->currentData().toInt(), cboSenshu_[1]->currentData().toInt());
  }
  if (basDownload::TooManyFiles(n)) {
    dtpRace_[0]->setFocus(Qt::OtherFocusReason);
    vt::Raise(vt::ErrInput, basDownload::kTooManyFilesMessage);
  }
}

void frmDownloadData::cmdExecute_Click() {
  try {
    // Nothing has been stored at this point, so after an error, or a refusal of the question
    // below, the user can change the input and try again.
    CheckDownloadRange();
  } catch (...) {
    basModule::ShowErrorMessage();
    return;
  }
  // The first race day is looked at whether or not race data is chosen.
  if (basDownload::NeedYearsQuestion(vt::ToSerial(dtpRace_[0]->date()), vt::Today()) &&
      frmMsgBox::ShowForm(basDownload::kYearsQuestion, vbOKCancel | vbExclamation) != vbOK) {
    return;
  }
  // Kinds that are not ticked are skipped and keep the default values that SelectFiles gave
  // ranges_.
  if (chkRace_->isChecked()) {
    ranges_.RaceFrom = vt::ToSerial(dtpRace_[0]->date());
    ranges_.RaceTo = vt::ToSerial(dtpRace_[1]->date());
  }
  if (chkKaisai_->isChecked()) {
    ranges_.KaisaiFrom = cboKaisai_[0]->currentData().toInt();
    ranges_.KaisaiTo = cboKaisai_[1]->currentData().toInt();
  }
  if (chkSenshu_->isChecked()) {
    ranges_.SenshuFrom = cboSenshu_[0]->currentData().toInt();
    ranges_.SenshuTo = cboSenshu_[1]->currentData().toInt();
  }
  // Index 0 (download, then import) becomes 1 and index 1 (download only) becomes 2; 0 is left to
  // mean that nothing was confirmed.
  intTransaction_ = cboTransaction_->currentIndex() + 1;
  // Set before accept(), since SelectFiles returns this flag as soon as exec() ends and ignores
  // the dialog code.
  blnResult_ = true;
  accept();
}
