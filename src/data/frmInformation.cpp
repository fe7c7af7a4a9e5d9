#include "data/frmInformation.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

#include "app/common/basModule.h"
#include "app/common/globals.h"
#include "data/uploadstatus.h"
#include "platform/ui.h"
#include "platform/vbformat.h"

namespace {
int Px(int twips) { return vt::TwipsToPixels(twips); }
}  // namespace

frmInformation::frmInformation(QWidget* parent, bool blnDownload) : QDialog(parent) {
  setObjectName(QStringLiteral("frmInformation"));
  setWindowTitle(QStringLiteral("お知らせ情報"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(7830), Px(4560));

  grdInfo_ = new QTableWidget(this);
  grdInfo_->setObjectName(QStringLiteral("grdInfo"));
  grdInfo_->setGeometry(Px(120), Px(120), Px(7590), Px(3720));

  cmdContinue_ = new QPushButton(blnDownload ? QStringLiteral("続行") : QStringLiteral("OK"), this);
  cmdContinue_->setObjectName(QStringLiteral("cmdContinue"));
  cmdContinue_->setDefault(true);
  cmdStop_ = new QPushButton(QStringLiteral("中止"), this);
  cmdStop_->setObjectName(QStringLiteral("cmdStop"));
  const int top = Px(3960), w = Px(1215), h = Px(375);
  if (blnDownload) {
    cmdContinue_->setGeometry(Px(5150), top, w, h);
    cmdStop_->setGeometry(Px(6490), top, w, h);
  } else {
    cmdContinue_->setGeometry(Px(6490), top, w, h);
    cmdStop_->hide();
  }
  connect(cmdContinue_, &QPushButton::clicked, this, [this] {
    blnContinue_ = true;
    accept();
  });
  // "中止", Esc and the close box close without going on.
  connect(cmdStop_, &QPushButton::clicked, this, &QDialog::reject);

  InitInfoGrid();
}

void frmInformation::InitInfoGrid() {
  grdInfo_->setColumnCount(3);
  grdInfo_->setHorizontalHeaderLabels({QString(), QStringLiteral("日付"), QStringLiteral("お知らせ情報")});
  QHeaderView* head = grdInfo_->horizontalHeader();
  head->setDefaultAlignment(Qt::AlignCenter);
  head->setFixedHeight(Px(300));
  head->setSectionResizeMode(0, QHeaderView::Fixed);
  head->setSectionResizeMode(1, QHeaderView::Fixed);
  head->setSectionResizeMode(2, QHeaderView::Stretch);
  grdInfo_->setColumnWidth(0, Px(450));
  grdInfo_->setColumnWidth(1, Px(1300));
  grdInfo_->verticalHeader()->hide();
  grdInfo_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grdInfo_->setSelectionMode(QAbstractItemView::NoSelection);
  grdInfo_->setWordWrap(true);
  grdInfo_->setFocusPolicy(Qt::NoFocus);
  grdInfo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grdInfo_->setIconSize(QSize(Px(240), Px(240)));
}

void frmInformation::PrintInfoList(const QList<basInformation::InfoEntry>& list) {
  grdInfo_->setUpdatesEnabled(false);
  const QIcon icons[2] = {style()->standardIcon(QStyle::SP_MessageBoxInformation),
                          style()->standardIcon(QStyle::SP_MessageBoxWarning)};
  for (const auto& e : list) {
    if (!e.Show) continue;
    const int row = grdInfo_->rowCount();
    grdInfo_->insertRow(row);

    auto* icon = new QTableWidgetItem;
    icon->setIcon(icons[e.Icon == 1 ? 0 : 1]);
    icon->setTextAlignment(Qt::AlignCenter);
    grdInfo_->setItem(row, 0, icon);

    auto* date = new QTableWidgetItem(vt::FormatDate(e.Date, QStringLiteral("yyyy/mm/dd")));
    date->setTextAlignment(Qt::AlignCenter);
    grdInfo_->setItem(row, 1, date);

    // A QTableWidgetItem's text is drawn as plain text: tags in a notice
    // show as they are written.
    auto* text = new QTableWidgetItem(QString(e.Text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    text->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    text->setForeground(QColor(e.Kind == 1 ? kRedText : qRgb(0, 0, 0)));
    grdInfo_->setItem(row, 2, text);
  }
  // Each row as high as its text needs, with 140 twips to spare.
  grdInfo_->resizeRowsToContents();
  for (int r = 0; r < grdInfo_->rowCount(); ++r) {
    grdInfo_->setRowHeight(r, grdInfo_->rowHeight(r) + Px(140));
  }
  grdInfo_->setUpdatesEnabled(true);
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
    basData::blnInfoShown = true;
    basInformation::WriteLastInfo(datLastInfo);
  } catch (...) {
    blnContinue = false;
    basModule::ShowErrorMessage();
  }
  return blnContinue;
}
