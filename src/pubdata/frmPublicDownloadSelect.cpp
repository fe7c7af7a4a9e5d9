/*
 * Builds the selection dialog and hands its choices out through From, To, Kinds and Odds, which
 * read the controls directly, so the caller asks them after exec() while the dialog still exists.
 * The layout runs downwards from the information text, and the width is settled last from the
 * widest row. cmdOK_Click accepts only a choice that gives something to download.
 */
#include "pubdata/frmPublicDownloadSelect.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "common/basFunctionCheck.h"
#include "common/basModule.h"
#include "data/oddstables.h"
#include "platform/datepicker.h"
#include "platform/dayserial.h"
#include "platform/ui.h"
#include "platform/vberror.h"
#include "pubdata/frmPublicJob.h"

using namespace Qt::StringLiterals;

namespace {
using vt::Px;
}  // namespace

frmPublicDownloadSelect::frmPublicDownloadSelect(QWidget* parent, const pubdata::DateRange& range,
                                                 double today)
    : QDialog(parent) {
  setObjectName(u"frmPublicDownloadSelect"_s);
  setWindowTitle(u"公式データのダウンロード"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());

  lblInformation_ = frmPublicJob::AddInformation(
      this,
      u"公式サイトで公開されている番組表、競走成績、期別成績のファイルを\n"
      u"ダウンロードして、データベースに取り込みます。\n"
      u"公式サイトに負担をかけないよう、ファイルは間隔をあけて 1 つずつ受信します。\n"
      u"受信済みのファイルは、もう一度受信しません。\n"
      u"最終オッズは、競走成績のあるレースの締切時オッズを受信して保存します。"_s,
      1320);

  const int left = Px(900);
  int top = lblInformation_->geometry().bottom() + 1 + Px(240);
  auto* lblRange = new QLabel(u"期間(&R):"_s, this);
  lblRange->setObjectName(u"lblRange"_s);
  lblRange->setGeometry(left, top + Px(30), Px(900), Px(300));
  const QDate first = vt::SerialToDate(pubdata::FirstPublicDay());
  // The whole part of the serial is the day; a time of day is dropped.
  const QDate last = vt::SerialToDate(std::floor(today));
  auto makeDate = [&](const QString& name, double day, int x) {
    QDateEdit* dtp = vt::MakeDatePicker(this);
    dtp->setObjectName(name);
    // Should the clock stand before the first public day, the range shrinks to that one day
    // instead of ending before it begins. It is set before the date, so that the date is held to
    // it.
    dtp->setDateRange(first, std::max(first, last));
    dtp->setDate(vt::SerialToDate(day));
    dtp->setGeometry(x, top, Px(2100), Px(360));
    return dtp;
  };
  dtpFrom_ = makeDate(u"dtpFrom"_s, range.from, left + Px(960));
  auto* lblTo = new QLabel(u"～"_s, this);
  lblTo->setGeometry(left + Px(3120), top + Px(30), Px(300), Px(300));
  dtpTo_ = makeDate(u"dtpTo"_s, range.to, left + Px(3420));
  // The label's access key Alt+R moves the focus to the first date.
  lblRange->setBuddy(dtpFrom_);

  top += Px(540);
  // Takes `top` by reference, so each box lands on the row that `top` has reached when it is made.
  auto makeCheck = [&](const QString& name, const QString& text, int x) {
    auto* chk = new QCheckBox(text, this);
    chk->setObjectName(name);
    chk->setChecked(true);
    chk->setGeometry(x, top, Px(1500), Px(300));
    return chk;
  };
  chkProgram_ = makeCheck(u"chkProgram"_s, u"番組表(&B)"_s, left);
  chkResults_ = makeCheck(u"chkResults"_s, u"競走成績(&K)"_s, left + Px(1620));
  chkHandbook_ = makeCheck(u"chkHandbook"_s, u"期別成績(&F)"_s, left + Px(3240));

  top += Px(420);
  chkOdds_ = makeCheck(u"chkOdds"_s, u"最終オッズ(&O)"_s, left);
  // Widened to its text where the common width is too small.
  chkOdds_->resize(std::max(chkOdds_->width(), chkOdds_->sizeHint().width()), chkOdds_->height());
  // makeCheck ticks each box, so this one is cleared again. The boxes of the kinds below start
  // ticked but disabled, which matches it before the signal is connected.
  chkOdds_->setChecked(false);
  top += Px(360);
  // The kinds in the pages' order, each as wide as its text.
  int x = left + Px(240);
  // This order only sets the places on the screen. The slot in the array follows the bet kind, k -
  // 1, so Odds() does not depend on it.
  for (int k : {odds::kSanrentan, odds::kSanrenfuku, odds::kNirentan, odds::kNirenfuku, odds::kKakurenfuku,
                odds::kTansho, odds::kFukusho}) {
    QCheckBox* chk = makeCheck(u"chkOddsKind%1"_s.arg(k), pubdata::OddsKindName(k), x);
    chk->resize(std::max(Px(720), chk->sizeHint().width()), chk->height());
    chk->setEnabled(false);
    chkOddsKinds_[static_cast<size_t>(k - 1)] = chk;
    // The next box starts after the real width of this one; right() is the last pixel inside,
    // hence the + 1.
    x = chk->geometry().right() + 1 + Px(90);
  }
  // Only enables or disables the kinds: their ticks survive switching the odds off and on again.
  connect(chkOdds_, &QCheckBox::toggled, this, [this](bool on) {
    for (QCheckBox* chk : chkOddsKinds_) chk->setEnabled(on);
  });

  cmdOK_ = new QPushButton(u"ダウンロード(&D)"_s, this);
  cmdOK_->setObjectName(u"cmdOK"_s);
  cmdOK_->setDefault(true);
  cmdCancel_ = new QPushButton(u"キャンセル"_s, this);
  cmdCancel_->setObjectName(u"cmdCancel"_s);
  connect(cmdOK_, &QPushButton::clicked, this, &frmPublicDownloadSelect::cmdOK_Click);
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);

  // The widest of a least width, the information text, the row of file kinds and the row of odds
  // kinds. `x` already stands one gap of 90 past the last box, so 150 more gives the margin of 240
  // used for the others.
  const int width = std::max({Px(7140), lblInformation_->geometry().right() + 1 + Px(240),
                              chkHandbook_->geometry().right() + 1 + Px(240), x + Px(150)});
  top += Px(300) + Px(360);
  const int button = Px(375);
  int right = width - Px(240);
  // Placed from the right edge inwards, so the cancel button ends up outermost with the download
  // button to its left.
  for (QPushButton* b : {cmdCancel_, cmdOK_}) {
    const int w = std::max(Px(1215), b->sizeHint().width());
    b->setGeometry(right - w, top, w, button);
    right -= w + Px(105);
  }
  setFixedSize(width, top + button + Px(240));
}

double frmPublicDownloadSelect::From() const { return vt::ToSerial(dtpFrom_->date()); }
double frmPublicDownloadSelect::To() const { return vt::ToSerial(dtpTo_->date()); }

pubdata::DownloadKinds frmPublicDownloadSelect::Kinds() const {
  return {chkProgram_->isChecked(), chkResults_->isChecked(), chkHandbook_->isChecked()};
}

// No value means that the odds are not wanted. A value without a kind means that they are ticked
// with all kinds cleared, which cmdOK_Click refuses.
std::optional<pubdata::OddsKinds> frmPublicDownloadSelect::Odds() const {
  if (!chkOdds_->isChecked()) return std::nullopt;
  pubdata::OddsKinds kinds;
  // Slot 0 holds bet kind 1, so the kind is the index plus 1.
  for (size_t k = 0; k < chkOddsKinds_.size(); ++k)
    kinds.kinds.set(static_cast<int>(k) + 1, chkOddsKinds_[k]->isChecked());
  return kinds;
}

// Each refusal raises an input error that is shown below, and accept() is then not reached: the
// dialog stays open with the choices kept.
void frmPublicDownloadSelect::cmdOK_Click() {
  try {
    basFunction::CheckDateRange(*dtpFrom_, *dtpTo_);
    // Odds alone are enough; a kind of file is needed only without them.
    if (!Kinds().any() && !Odds()) {
      chkProgram_->setFocus(Qt::OtherFocusReason);
      vt::Raise(vt::ErrInput, u"ダウンロードするデータの種類を選択してください。"_s);
    }
    if (Odds() && !Odds()->any()) {
      // The focus goes to the first box of the row, which is enabled here because the odds are
      // ticked.
      chkOddsKinds_[odds::kSanrentan - 1]->setFocus(Qt::OtherFocusReason);
      vt::Raise(vt::ErrInput, u"最終オッズの種類を選択してください。"_s);
    }
    accept();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}
