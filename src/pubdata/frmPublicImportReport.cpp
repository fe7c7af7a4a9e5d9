/*
 * Builds the modal report that ends an import or a download of public files. Two constructors turn
 * their summaries into one message text, one list of rows and a warning flag, and hand these to
 * Build, which makes the whole window from them. The text's line count and the widths of the rows'
 * texts decide the window's size, so both must be complete before Build runs. The static ShowForm
 * functions make the dialog on the stack and return once the user has closed it.
 */
#include "pubdata/frmPublicImportReport.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "platform/listview.h"
#include "platform/ui.h"

using namespace Qt::StringLiterals;

namespace {
using vt::Px;
}  // namespace

frmPublicImportReport::frmPublicImportReport(QWidget* parent, const pubdata::ImportSummary& summary)
    : QDialog(parent) {
  // The files left out first, then what each file that went in gave.
  std::vector<pubdata::SummaryRow> rows = pubdata::SummaryRows(summary);
  QString text =
      summary.cancelled ? u"公式データの取り込みは中止されました。"_s : u"公式データを取り込みました。"_s;
  text += u'\n' + pubdata::SummaryCounts(summary);
  // At this point rows holds only the files left out, so the count must be taken before the
  // imported ones are appended: 2 files left out and 5 imported give '2' in the text and 7 rows in
  // the list.
  if (!rows.empty()) {
    text += u"\n次の '"_s + QString::number(rows.size()) + u"' 個のファイルは取り込みませんでした。"_s;
  }
  for (pubdata::SummaryRow& r : pubdata::ImportedRows(summary)) rows.push_back(std::move(r));
  Build(parent, u"公式データの取り込み結果"_s, text, rows, summary.AnyRefused() || summary.cancelled);
}

frmPublicImportReport::frmPublicImportReport(QWidget* parent, const pubdata::DownloadSummary& download,
                                             const pubdata::ImportSummary& import,
                                             const pubdata::OddsSummary* odds)
    : QDialog(parent) {
  // Only the final odds were asked for: no file's lines.
  const bool files = odds == nullptr || download.planned > 0;
  // The rows follow the order of the work: the download's, the import's, then the odds'. Unlike
  // the other constructor, this one appends no rows for files that went in, so the count told
  // below is that of the whole list.
  std::vector<pubdata::SummaryRow> rows = pubdata::DownloadRows(download);
  for (pubdata::SummaryRow& r : pubdata::SummaryRows(import)) rows.push_back(std::move(r));
  if (odds != nullptr) {
    for (pubdata::SummaryRow& r : pubdata::OddsRows(*odds)) rows.push_back(std::move(r));
  }
  const bool cancelled = download.cancelled || import.cancelled || (odds != nullptr && odds->cancelled);
  QString text =
      cancelled ? u"公式データのダウンロードは中止されました。"_s : u"公式データをダウンロードしました。"_s;
  for (const QString& line : download.cut) text += u'\n' + line;
  if (!download.stopped.isEmpty()) text += u'\n' + download.stopped;
  if (odds != nullptr && !odds->stopped.isEmpty()) text += u'\n' + odds->stopped;
  if (files) text += u'\n' + pubdata::DownloadCounts(download) + u'\n' + pubdata::SummaryCounts(import);
  if (odds != nullptr) text += u'\n' + pubdata::OddsCounts(*odds);
  if (!rows.empty()) {
    text += u"\n次の '"_s + QString::number(rows.size()) +
            (files ? u"' 個のファイルは取得または取り込みができませんでした。"_s
                   : u"' ページは取得または保存ができませんでした。"_s);
  }
  Build(parent, u"公式データのダウンロード結果"_s, text, rows,
        pubdata::AnyRefused(download, import) || cancelled || (odds != nullptr && odds->AnyRefused()));
}

void frmPublicImportReport::Build(QWidget* parent, const QString& title, const QString& text,
                                  const std::vector<pubdata::SummaryRow>& rows, bool warning) {
  setObjectName(u"frmPublicImportReport"_s);
  setWindowTitle(title);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  // Room for a text of more than three lines (a download's).
  const int extra = std::max<int>(0, static_cast<int>(text.count(u'\n')) + 1 - 3) * Px(240);
  // Three lines of text fit the designed layout and each further one adds Px(240): five lines,
  // that is four line breaks, make extra 2 * Px(240). The label grows by extra, and the list and
  // the button move down by it.
  setFixedSize(Px(8460), Px(4560) + extra);

  auto* picture = new QLabel(this);
  picture->setObjectName(u"picInformation"_s);
  picture->setPixmap(
      style()
          ->standardIcon(warning ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation)
          .pixmap(32, 32));
  picture->setGeometry(Px(240), Px(240), Px(480), Px(480));
  lblInformation_ = new QLabel(text, this);
  lblInformation_->setObjectName(u"lblInformation"_s);
  lblInformation_->setTextFormat(Qt::PlainText);
  lblInformation_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblInformation_->setGeometry(Px(900), Px(240), Px(7320), Px(840) + extra);

  lvwList_ = new vt::ListView(this);
  lvwList_->setObjectName(u"lvwList"_s);
  lvwList_->setGeometry(Px(240), Px(1260) + extra, Px(7980), Px(2550));
  lvwList_->AddColumn(u"ファイル名"_s, 1500);
  lvwList_->AddColumn(u"結果"_s, 1300);
  lvwList_->AddColumn(u"理由"_s, 5000);
  lvwList_->SetFullRowSelect(true);
  for (const pubdata::SummaryRow& r : rows) {
    const int item = lvwList_->AddItem(QString(), r.file);
    lvwList_->SetSubItem(item, 1, r.result);
    lvwList_->SetSubItem(item, 2, r.reason);
  }
  // Each column as wide as its longest text (the list scrolls sideways for
  // a long reason).
  for (int c = 0; c < 3; ++c) {
    // The designed width is read before the resize and kept as the least one, so short texts or an
    // empty list do not shrink a column.
    const int designed = lvwList_->columnWidth(c);
    lvwList_->resizeColumnToContents(c);
    if (lvwList_->columnWidth(c) < designed) lvwList_->setColumnWidth(c, designed);
  }
  if (!rows.empty()) lvwList_->SetSelectedItem(1);

  cmdOK_ = new QPushButton(u"OK"_s, this);
  cmdOK_->setObjectName(u"cmdOK"_s);
  cmdOK_->setDefault(true);
  cmdOK_->setGeometry(Px(7005), Px(3990) + extra, Px(1215), Px(375));
  connect(cmdOK_, &QPushButton::clicked, this, &QDialog::accept);

  // Wider with the program's font than the layout, the message widens the
  // window, and so do the list's columns, as far as the screen allows; the
  // list and the button keep to its right edge.
  vt::WidenToText(lblInformation_);
  // The width at which the three columns show without scrolling sideways: the frame on both sides,
  // a vertical scroll bar, then the columns. It has to be measured after the loop above has set
  // their final widths.
  int columns =
      2 * lvwList_->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, lvwList_);
  for (int c = 0; c < 3; ++c) columns += lvwList_->columnWidth(c);
  int listGrow = columns - lvwList_->width();
  if (const QScreen* screen = parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
    // The window may take nine tenths of the screen for the list's sake: with 1920 pixels
    // available, a window of 600 may grow by 1728 - 600 = 1128.
    listGrow = std::min(listGrow, screen->availableGeometry().width() * 9 / 10 - width());
  }
  // The larger need wins, and the message's is not held to the screen's limit. Zero or less means
  // the designed width is enough and nothing moves.
  const int grow = std::max(lblInformation_->geometry().right() + Px(240) - width(), listGrow);
  if (grow > 0) {
    setFixedSize(width() + grow, height());
    lvwList_->resize(lvwList_->width() + grow, lvwList_->height());
    cmdOK_->move(cmdOK_->x() + grow, cmdOK_->y());
  }
}

void frmPublicImportReport::ShowForm(QWidget* parent, const pubdata::ImportSummary& summary) {
  frmPublicImportReport dlg(parent, summary);
  dlg.exec();
}

void frmPublicImportReport::ShowForm(QWidget* parent, const pubdata::DownloadSummary& download,
                                     const pubdata::ImportSummary& import, const pubdata::OddsSummary* odds) {
  frmPublicImportReport dlg(parent, download, import, odds);
  dlg.exec();
}
