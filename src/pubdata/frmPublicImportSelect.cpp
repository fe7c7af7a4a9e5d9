/*
 * Lets the user name what to import and fits its own size to its text. Each of the two choosing
 * buttons opens a common dialog, stores the answer in paths_ and only then accepts, so SelectPaths
 * finds the list filled when exec returns Accepted. An empty answer or a failure skips accept, and
 * this dialog stays open.
 */
#include "pubdata/frmPublicImportSelect.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <algorithm>

#include "common/basModule.h"
#include "common/clsCommonDlg.h"
#include "data/importDriver.h"
#include "platform/ui.h"
#include "pubdata/frmPublicJob.h"

using namespace Qt::StringLiterals;

namespace {
using vt::Px;
}  // namespace

frmPublicImportSelect::frmPublicImportSelect(QWidget* parent) : QDialog(parent) {
  setObjectName(u"frmPublicImportSelect"_s);
  setWindowTitle(u"公式データの取り込み"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(7140), Px(2640));

  lblInformation_ = frmPublicJob::AddInformation(
      this,
      u"公式サイトで公開されている番組表 (bYYMMDD.lzh)、競走成績 (kYYMMDD.lzh)、\n"
      u"期別成績 (fanYYMM.lzh) のファイルとそれを解凍したテキスト ファイル (.txt) を\n"
      u"データベースに取り込みます。\n"
      u"取り込むファイルか、ファイルを収めたフォルダー (その中のフォルダーも探します)\n"
      u"を指定してください。"_s,
      1500);

  cmdFiles_ = new QPushButton(u"ファイルを指定(&F)..."_s, this);
  cmdFiles_->setObjectName(u"cmdFiles"_s);
  cmdFiles_->setDefault(true);
  cmdFolder_ = new QPushButton(u"フォルダーを指定(&D)..."_s, this);
  cmdFolder_->setObjectName(u"cmdFolder"_s);
  cmdCancel_ = new QPushButton(u"キャンセル"_s, this);
  cmdCancel_->setObjectName(u"cmdCancel"_s);
  connect(cmdFiles_, &QPushButton::clicked, this, &frmPublicImportSelect::cmdFiles_Click);
  connect(cmdFolder_, &QPushButton::clicked, this, &frmPublicImportSelect::cmdFolder_Click);
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);

  // The buttons keep to the window's right edge, below the text.
  const int width = std::max(this->width(), lblInformation_->geometry().right() + 1 + Px(240));
  // AddInformation may have widened the label, so the positions come from its actual geometry. The
  // + 1 is needed because QRect's bottom() and right() name the last pixel inside.
  const int top = lblInformation_->geometry().bottom() + 1 + Px(240);
  const int button = Px(375);
  int right = width - Px(240);
  // Placed from right to left, hence the reversed list: each button gets Px(1215) or the width its
  // text needs, then right moves past it and a gap of Px(105).
  for (QPushButton* b : {cmdCancel_, cmdFolder_, cmdFiles_}) {
    const int w = std::max(Px(1215), b->sizeHint().width());
    b->setGeometry(right - w, top, w, button);
    right -= w + Px(105);
  }
  setFixedSize(width, top + button + Px(240));
}

QStringList frmPublicImportSelect::SelectPaths(QWidget* parent) {
  frmPublicImportSelect dlg(parent);
  if (dlg.exec() != QDialog::Accepted) return {};
  return dlg.Paths();
}

QString frmPublicImportSelect::StartFolder() {
  const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  return !downloads.isEmpty() && QFileInfo(downloads).isDir() ? downloads : QDir::homePath();
}

void frmPublicImportSelect::cmdFiles_Click() {
  try {
    // The filter names both letter cases, so a case-sensitive match finds either. The answer is
    // one string, which SplitSelFiles turns into separate paths.
    const QString selection = ShowOpenFiles(
        this, u"公式データ ファイルの指定"_s, StartFolder(),
        u"公式データ ファイル (*.lzh, *.txt)|*.lzh;*.LZH;*.txt;*.TXT|すべてのファイル (*.*)|*.*"_s, 15000);
    if (selection.isEmpty()) return;
    paths_ = basImport::SplitSelFiles(selection);
    accept();
  } catch (...) {
    // An exception must not leave a slot that Qt calls, so it is reported here.
    basModule::ShowErrorMessage();
  }
}

void frmPublicImportSelect::cmdFolder_Click() {
  try {
    const QString folder = clsBrowseDlg().ShowFolder(this, StartFolder());
    if (folder.isEmpty()) return;
    paths_ = {folder};
    accept();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}
