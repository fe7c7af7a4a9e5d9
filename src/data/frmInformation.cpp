/*
 * Shows notices in a grid and tells the caller whether to go on. ShowForm lets
 * basInformation::ShowInfoList build the list and decide whether a window is needed; without one
 * the answer is true. Otherwise the constructor prepares the heading row, PrintInfoList appends
 * the notices, and blnContinue_ is read after exec(). The last-info value is read at the start and
 * written back at the end, and an exception along the way gives false.
 */
#include "data/frmInformation.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>

#include "common/basModule.h"
#include "common/globals.h"
#include "data/uploadstatus.h"
#include "platform/dateformats.h"
#include "platform/flexgrid.h"
#include "platform/olecolor.h"
#include "platform/ui.h"
#include "platform/vbformat.h"

namespace {
using vt::Px;
}  // namespace

frmInformation::frmInformation(QWidget* parent, bool blnDownload) : QDialog(parent) {
  setObjectName(QStringLiteral("frmInformation"));
  setWindowTitle(QStringLiteral("お知らせ情報"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(7830), Px(4560));

  grdInfo_ = new vt::FlexGrid(this);
  grdInfo_->setObjectName(QStringLiteral("grdInfo"));
  grdInfo_->setGeometry(Px(120), Px(120), Px(7590), Px(3720));

  cmdContinue_ = new QPushButton(blnDownload ? QStringLiteral("続行") : QStringLiteral("OK"), this);
  cmdContinue_->setObjectName(QStringLiteral("cmdContinue"));
  cmdContinue_->setDefault(true);
  cmdStop_ = new QPushButton(QStringLiteral("中止"), this);
  cmdStop_->setObjectName(QStringLiteral("cmdStop"));
  const int top = Px(3960), w = Px(1215), h = Px(375);
  // With a download both buttons are shown. Without one, the single OK button takes the right-hand
  // place at 6490 and the other is created but hidden, so the connections below hold in both
  // cases.
  if (blnDownload) {
    cmdContinue_->setGeometry(Px(5150), top, w, h);
    cmdStop_->setGeometry(Px(6490), top, w, h);
  } else {
    cmdContinue_->setGeometry(Px(6490), top, w, h);
    cmdStop_->hide();
  }
  connect(cmdContinue_, &QPushButton::clicked, this, [this] {
    // Set before accept(), since ShowForm reads it as soon as exec() returns. Closing by reject
    // leaves it unset, so even the plain OK form answers false on Esc.
    blnContinue_ = true;
    accept();
  });
  // "中止", Esc and the close box close without going on.
  connect(cmdStop_, &QPushButton::clicked, this, &QDialog::reject);

  InitInfoGrid();
}

void frmInformation::InitInfoGrid() {
  grdInfo_->SetRedraw(false);
  grdInfo_->SetCols(3);
  grdInfo_->SetFixedCols(0);
  grdInfo_->SetRows(1);
  grdInfo_->SetFixedRows(1);
  grdInfo_->SetTextMatrix(0, 1, QStringLiteral("日付"));
  grdInfo_->SetTextMatrix(0, 2, QStringLiteral("お知らせ情報"));
  // Cell settings apply to the selected cell, so each heading is selected first.
  for (int c = 0; c < 3; ++c) {
    grdInfo_->Select(0, c);
    grdInfo_->SetCellAlignment(vt::flexAlignCenterCenter);
  }
  grdInfo_->SetRowHeight(0, 300);
  grdInfo_->SetColWidth(0, 450);
  grdInfo_->SetColWidth(1, 1300);
  // The text column takes the rest of the width, beside the scroll bar.
  const int inner = grdInfo_->width() - 2 * grdInfo_->frameWidth() -
                    grdInfo_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grdInfo_);
  // Column widths are in twips and the measured width is in pixels. At 15 twips a pixel, 480
  // pixels are 7200 twips, which leaves 5450 for the text. The scroll bar's width is kept free
  // even when no bar is needed.
  grdInfo_->SetColWidth(2, vt::PixelsToTwips(inner) - 450 - 1300);
  grdInfo_->SetColAlignment(0, vt::flexAlignCenterCenter);
  grdInfo_->SetColAlignment(1, vt::flexAlignCenterCenter);
  grdInfo_->SetColAlignment(2, vt::flexAlignLeftCenter);
  grdInfo_->SetWordWrap(true);
  grdInfo_->SetScrollBars(vt::flexScrollBarVertical);
  grdInfo_->SetHighLight(vt::flexHighlightNever);
  grdInfo_->SetFocusRect(vt::flexFocusNone);
  grdInfo_->SetAllowSelection(false);
  grdInfo_->setFocusPolicy(Qt::NoFocus);
  grdInfo_->SetRedraw(true);
}

void frmInformation::PrintInfoList(const QList<basInformation::InfoEntry>& list) {
  grdInfo_->SetRedraw(false);
  const QIcon icons[2] = {style()->standardIcon(QStyle::SP_MessageBoxInformation),
                          style()->standardIcon(QStyle::SP_MessageBoxWarning)};
  const QFontMetrics metrics(grdInfo_->font());
  // The text's room in a cell: its width less the margins beside the text.
  const int textWidth = vt::TwipsToPixels(grdInfo_->ColWidth(2)) - 5;
  for (const auto& e : list) {
    // Hidden entries take no row, so the row number comes from the grid and not from the position
    // in the list.
    if (!e.Show) continue;
    const int row = grdInfo_->Rows();
    grdInfo_->SetRows(row + 1);

    grdInfo_->Select(row, 0);
    // Icon 1 gives the information picture, and any other value the warning.
    grdInfo_->SetCellPicture(icons[e.Icon == 1 ? 0 : 1].pixmap(Px(240), Px(240)));
    grdInfo_->SetCellPictureAlignment(vt::flexPicAlignCenterCenter);

    grdInfo_->SetTextMatrix(row, 1, vt::FormatDate(e.Date, vt::kDayFormat));

    // The grid draws its texts as plain text: tags in a notice show as they
    // are written.
    const QString text = QString(e.Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    grdInfo_->SetTextMatrix(row, 2, text);
    grdInfo_->Select(row, 2);
    grdInfo_->SetCellForeColor(vt::FromQColor(QColor(e.Kind == 1 ? kRedText : qRgb(0, 0, 0))));

    // The row as high as its text needs, with 140 twips to spare.
    const QRect needed = metrics.boundingRect(QRect(0, 0, textWidth, 1 << 20), Qt::TextWordWrap, text);
    grdInfo_->SetRowHeight(row, vt::PixelsToTwips(needed.height() + 1) + 140);
  }
  grdInfo_->SetRowHeight(0, 300);
  // Row 1 exists only if at least one notice was added.
  if (grdInfo_->Rows() > 1) grdInfo_->Select(1, 0);
  grdInfo_->SetRedraw(true);
}

bool frmInformation::ShowForm(const QString& strMessage, bool blnDownload, QWidget* frmDownload) {
  bool blnContinue = false;
  try {
    double datLastInfo = basInformation::ReadLastInfo();
    QList<basInformation::InfoEntry> list;
    if (basInformation::ShowInfoList(strMessage, datLastInfo, basData::lngRunCount,
                                     basInformation::GetVersionText(), &list)) {
      frmInformation dlg(QApplication::activeWindow(), blnDownload);
      dlg.PrintInfoList(list);
      // The download window makes way for the notices and returns only if the user goes on; after
      // a stop it stays hidden. The busy cursor is likewise lifted while the user reads and set
      // again only for a continued download.
      if (blnDownload && frmDownload != nullptr) frmDownload->hide();
      vt::RestoreCursor();
      dlg.exec();
      blnContinue = dlg.blnContinue_;
      if (blnDownload && blnContinue) {
        vt::SetBusyCursor();
        if (frmDownload != nullptr) frmDownload->show();
      }
    } else {
      blnContinue = true;
    }
    // Reached whether the user continued, stopped or saw no window, but not after an earlier
    // exception, so the stored value then stays as it was. If WriteLastInfo itself throws, the
    // catch turns even a confirmed choice into false.
    basData::blnInfoShown = true;
    basInformation::WriteLastInfo(datLastInfo);
  } catch (...) {
    blnContinue = false;
    basModule::ShowErrorMessage();
  }
  return blnContinue;
}
