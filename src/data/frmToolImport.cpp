/*
 * Builds the import dialog and runs one import from it in stages. The choices in the two combo
 * boxes travel as bare indexes: they pick the wording of the question, the flags for marks and
 * memos, and the import method. Execution goes from the confirmation through the path check and
 * the reading of the source to the racer check and the writing, and the database is not written
 * before the last of these. How far a run got decides whether a failure leaves the dialog open for
 * another try or closes it.
 */
#include "data/frmToolImport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/basModule.h"
#include "common/clsCommonDlg.h"
#include "common/frmMsgBox.h"
#include "common/globals.h"
#include "common/globals_db.h"
#include "data/markmemofile.h"
#include "data/markmemoimport.h"
#include "platform/ui.h"
#include "platform/vberror.h"

using namespace Qt::StringLiterals;

namespace {
using vt::Px;
}  // namespace

frmToolImport::frmToolImport(QWidget* parent) : QDialog(parent) {
  setObjectName(u"frmToolImport"_s);
  setWindowTitle(u"マーク・メモ設定のインポート"_s);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  setFont(vt::DialogFont());
  setFixedSize(Px(6690), Px(3660));

  auto* lblInformation = new QLabel(
      u"他のデータベース ファイルやバックアップしているファイルから、\n"
      u"マーク設定とメモ設定のインポート（コピー）を行います。"_s,
      this);
  lblInformation->setTextFormat(Qt::PlainText);
  lblInformation->setGeometry(Px(240), Px(180), Px(6210), Px(540));

  auto* lblFile = new QLabel(u"インポート元ファイルの指定"_s, this);
  lblFile->setGeometry(Px(240), Px(900), Px(3000), Px(300));
  txtFile_ = new QLineEdit(this);
  txtFile_->setObjectName(u"txtFile"_s);
  txtFile_->setGeometry(Px(240), Px(1230), Px(5640), Px(330));
  cmdBrowse_ = new QPushButton(u"..."_s, this);
  cmdBrowse_->setObjectName(u"cmdBrowse"_s);
  // A push button in a dialog is auto-default unless told otherwise and would take over the Enter
  // key while focused. With this off, Enter there still goes to the default button, cmdExecute_.
  cmdBrowse_->setAutoDefault(false);
  cmdBrowse_->setGeometry(Px(5970), Px(1215), Px(480), Px(360));

  auto* lblItem = new QLabel(u"実行項目"_s, this);
  lblItem->setGeometry(Px(240), Px(1860), Px(1200), Px(300));
  cboItem_ = new QComboBox(this);
  cboItem_->setObjectName(u"cboItem"_s);
  cboItem_->setGeometry(Px(1440), Px(1800), Px(2760), Px(360));
  // The order is fixed: ItemName and cmdExecute_Click test the index, 0 for both, 1 for marks
  // only, 2 for memos only.
  cboItem_->addItems({u"マーク設定&メモ設定"_s, u"マーク設定"_s, u"メモ設定"_s});
  auto* lblMethod = new QLabel(u"実行方法"_s, this);
  lblMethod->setGeometry(Px(240), Px(2400), Px(1200), Px(300));
  cboMethod_ = new QComboBox(this);
  cboMethod_->setObjectName(u"cboMethod"_s);
  cboMethod_->setGeometry(Px(1440), Px(2340), Px(2760), Px(360));
  // The order must match the values of markmemoimport::Method, because cmdExecute_Click casts the
  // index straight to that type.
  cboMethod_->addItems({u"置き換え"_s, u"追加と更新"_s, u"追加"_s});
  cboItem_->setCurrentIndex(0);
  cboMethod_->setCurrentIndex(0);

  cmdExecute_ = new QPushButton(u"実行"_s, this);
  cmdExecute_->setObjectName(u"cmdExecute"_s);
  cmdExecute_->setDefault(true);
  cmdExecute_->setGeometry(Px(3915), Px(3060), Px(1215), Px(375));
  cmdCancel_ = new QPushButton(u"キャンセル"_s, this);
  cmdCancel_->setObjectName(u"cmdCancel"_s);
  cmdCancel_->setGeometry(Px(5235), Px(3060), Px(1215), Px(375));

  connect(cmdBrowse_, &QPushButton::clicked, this, &frmToolImport::cmdBrowse_Click);
  connect(cmdExecute_, &QPushButton::clicked, this, &frmToolImport::cmdExecute_Click);
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void frmToolImport::ShowForm(QWidget* parent) {
  try {
    frmToolImport dlg(parent);
    dlg.exec();
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

// Index 0 falls to the default branch, which names both kinds, in line with the flags
// cmdExecute_Click derives from the same index.
QString frmToolImport::ItemName() const {
  switch (cboItem_->currentIndex()) {
    case 1: return u"マーク設定"_s;
    case 2: return u"メモ設定"_s;
    default: return u"マーク設定とメモ設定"_s;
  }
}

void frmToolImport::EnableButtons(bool on) {
  cmdExecute_->setEnabled(on);
  cmdCancel_->setEnabled(on);
}

// Exceptions are caught inside the slot because they must not travel through Qt's event loop.
void frmToolImport::cmdBrowse_Click() {
  try {
    const QString path =
        ShowOpenFile(this, u"インポート元ファイルの指定"_s, basData::strFolderData,
                     u"Vantorel データベース (*.mdb)|*.mdb|マーク・メモ設定バックアップ (*.mmb)|*.mmb"_s);
    // An empty path leaves what the user has already typed in the box.
    if (!path.isEmpty()) txtFile_->setText(path);
  } catch (...) {
    basModule::ShowErrorMessage();
  }
}

// Each stage has its own handler, since the dialog reacts differently to each failure. Every early
// return that keeps the dialog open must switch the buttons on again; the paths through accept or
// reject need not.
void frmToolImport::cmdExecute_Click() {
  using namespace markmemoimport;
  EnableButtons(false);
  const auto method = static_cast<Method>(cboMethod_->currentIndex());
  const QString item = ItemName();
  QString question;
  switch (method) {
    case kReplace:
      question = u"このデータベースの"_s + item +
                 u"を全て置き換えます。\r\n（このデータベースの設定は削除されます。）"_s;
      break;
    case kAddUpdate:
      question =
          u"インポート元の"_s + item +
          u"を、このデータベースに追加します。\r\n（このデータベースで設定されている場合は更新されます。)"_s;
      break;
    case kAdd:
      question =
          u"インポート元の"_s + item +
          u"を、このデータベースに追加します。\r\n（このデータベースで設定されている場合は更新されません。）"_s;
      break;
  }
  // Any answer but OK ends the run here, before the source path has even been looked at.
  if (frmMsgBox::ShowForm(question + u"\r\n実行してもよろしいですか？"_s, vbOKCancel | vbExclamation) !=
      vbOK) {
    EnableButtons(true);
    return;
  }

  vt::SetBusyCursor();
  const QString strPath = txtFile_->text();
  // Each flag is off only when the other kind alone is chosen. Index 1 gives blnMark true and
  // blnMemo false, index 2 the reverse, and index 0 sets both.
  const bool blnMark = cboItem_->currentIndex() != 2;
  const bool blnMemo = cboItem_->currentIndex() != 1;
  SourceKind kind;
  try {
    // The path is checked against the database in use, which is strDatabaseSub when lngUseDatabase
    // is 2 and strDatabase otherwise.
    kind = CheckSourcePath(strPath,
                           basData::lngUseDatabase == 2 ? basData::strDatabaseSub : basData::strDatabase);
  } catch (const vt::VbError& e) {
    // A path that fails the check can be corrected at once: the text box is selected and the
    // dialog stays open.
    basModule::SelectTextBox(txtFile_);
    basModule::ShowErrorMessage(e);
    EnableButtons(true);
    return;
  }
  Source src;
  try {
    src = ReadSource(strPath, kind, blnMark, blnMemo);
  } catch (...) {
    // Taken inside the handler, where the exception is still current; its number then decides
    // whether the dialog stays.
    const vt::VbError e = vt::CurrentError();
    basModule::ShowErrorMessage(e);
    // A file that is not one of the program's: the dialog stays.
    if (e.Number() == vt::ErrInput) {
      EnableButtons(true);
    } else {
      // An error other than ErrInput closes the dialog, as picking another file is not treated as
      // the cure.
      reject();
    }
    return;
  }

  try {
    // Nothing changes before the whole source has passed.
    CheckRacers(basData::RaceDatabase, src);
    // No view stays open while the marks and memos change.
    basModule::CloseChildForms();
    ImportSource(basData::RaceDatabase, src, method);
    basModule::SaveMarkMemoFile();
    // The normal pointer comes back before the message box, which waits for the user.
    vt::RestoreCursor();
    frmMsgBox::ShowForm(item + u"のインポートが完了しました。"_s, vbInformation);
    accept();
  } catch (...) {
    basModule::ShowErrorMessage();
    reject();
  }
}
