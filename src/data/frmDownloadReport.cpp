/*
 * Turns a NUL-joined string of file names into a table and a message with their number. ShowForm
 * creates the dialog, hands over the names and runs it; the first show event calls FillList, which
 * gets the words for each row from basDownload::GetReportRow. The names must therefore be set
 * before exec().
 */
#include "data/frmDownloadReport.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>

#include "data/downloadfiles.h"
#include "platform/listview.h"
#include "platform/ui.h"

using namespace Qt::StringLiterals;

namespace {
using vt::Px;
}  // namespace

frmDownloadReport::frmDownloadReport(QWidget* parent) : QDialog(parent) {
  setObjectName(u"frmDownloadReport"_s);
  setWindowTitle(u"ダウンロード報告"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(5010), Px(3750));

  auto* imgExclamation = new QLabel(this);
  imgExclamation->setObjectName(u"imgExclamation"_s);
  imgExclamation->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  imgExclamation->setGeometry(Px(240), Px(240), Px(480), Px(480));
  lblInformation_ = new QLabel(this);
  lblInformation_->setObjectName(u"lblInformation"_s);
  lblInformation_->setTextFormat(Qt::PlainText);
  lblInformation_->setGeometry(Px(900), Px(240), Px(3870), Px(480));

  lvwList_ = new vt::ListView(this);
  lvwList_->setObjectName(u"lvwList"_s);
  lvwList_->setGeometry(Px(240), Px(900), Px(4530), Px(2070));
  lvwList_->AddColumn(u"種類"_s, 990);
  lvwList_->AddColumn(u"データ"_s, 1710);
  lvwList_->AddColumn(u"ファイル名"_s, 1390);
  lvwList_->SetFullRowSelect(true);
  // The list never keeps a selected row: a click, a key or the focus that
  // makes a row current gives it up again.
  lvwList_->setSelectionMode(QAbstractItemView::NoSelection);
  // NoSelection prevents selected rows, but the view still moves its current index. The isValid()
  // test ignores the change to no current row, which needs no clearing.
  connect(lvwList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) lvwList_->SetSelectedItem(0);
          });

  cmdOK_ = new QPushButton(u"OK"_s, this);
  cmdOK_->setObjectName(u"cmdOK"_s);
  cmdOK_->setDefault(true);
  cmdOK_->setGeometry(Px(3555), Px(3150), Px(1215), Px(375));
  connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);
}

void frmDownloadReport::ShowForm(QWidget* parent, const QString& strNames, int intHelpContextID) {
  frmDownloadReport dlg(parent);
  dlg.SetNotFoundFiles(strNames);
  dlg.SetHelpContextID(intHelpContextID);
  dlg.exec();
}

void frmDownloadReport::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog can be shown more than once, and FillList appends without clearing, so a second run
  // would double the rows.
  if (blnFirst_) {
    blnFirst_ = false;
    FillList();
  }
}

void frmDownloadReport::FillList() {
  // Empty parts are skipped so that a trailing NUL adds neither a row nor a count: "A", NUL, "B",
  // NUL gives 2 names.
  const QStringList names = strNotFoundFiles_.split(QChar(0), Qt::SkipEmptyParts);
  for (const QString& name : names) {
    const basDownload::ReportRow row = basDownload::GetReportRow(name);
    const int item = lvwList_->AddItem(QString(), row.kind);
    lvwList_->SetSubItem(item, 1, row.data);
    lvwList_->SetSubItem(item, 2, name);
  }
  lvwList_->SetSelectedItem(0);
  lblInformation_->setText(u"ウェブ サイトにファイルが登録されていないため、\n'"_s +
                           QString::number(names.size()) +
                           u"' 個のファイルをダウンロードできませんでした。"_s);
  // Wider with the program's font than the design's label, the message
  // widens the window; the list and the button keep to its right edge.
  if (vt::WidenToText(lblInformation_) > 0) {
    // Takes the label's right edge plus the margin, less the window's present width, and never
    // shrinks the window. With a label ending at 350, a margin of 16 and a width of 334 pixels, it
    // grows by 32. It is computed before setFixedSize because that changes width().
    const int grow = std::max(0, lblInformation_->geometry().right() + Px(240) - width());
    setFixedSize(width() + grow, height());
    lvwList_->resize(lvwList_->width() + grow, lvwList_->height());
    cmdOK_->move(cmdOK_->x() + grow, cmdOK_->y());
  }
}
