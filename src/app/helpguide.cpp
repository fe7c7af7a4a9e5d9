/*
 * Maps window class names to pages of the user guide and opens a page in the help window. OpenHelp
 * turns a name into a path and checks that the file is there before showing it. For F1 over a
 * modal dialog, an application-wide event filter works out which window the dialog belongs to and
 * hands its name to OpenHelp.
 */
#include "app/helpguide.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QWidget>

#include "app/frmHelp.h"
#include "common/childform.h"
#include "common/frmMsgBox.h"

using namespace Qt::StringLiterals;

namespace helpguide {

const std::vector<std::pair<QString, QString>>& WindowPages() {
  static const std::vector<std::pair<QString, QString>> pages = {
      {u"frmKaisaiList"_s, u"racecard.html"_s},
      {u"frmShusohyo"_s, u"racecard.html"_s},
      {u"frmToday"_s, u"today.html"_s},
      {u"frmSetukan"_s, u"results.html"_s},
      {u"frmSeiseki"_s, u"results.html"_s},
      {u"frmOdds"_s, u"odds.html"_s},
      {u"frmMember"_s, u"racer.html"_s},
      {u"frmRacerList"_s, u"racer.html"_s},
      {u"frmRacerData"_s, u"racer.html"_s},
      {u"frmRacerSenreki"_s, u"racer.html"_s},
      {u"frmRacerRancking"_s, u"racer.html"_s},
      {u"frmMotorBoatData"_s, u"motorboat.html"_s},
      {u"frmMotorBoatSenreki"_s, u"motorboat.html"_s},
      {u"frmMotorBoatRancking"_s, u"motorboat.html"_s},
      {u"frmMarker"_s, u"marks.html"_s},
      {u"frmMarkList"_s, u"marks.html"_s},
      {u"frmMemoList"_s, u"marks.html"_s},
      {u"frmAnalyze"_s, u"analysis.html"_s},
      {u"frmAccount"_s, u"backtest.html"_s},
      {u"frmChoice"_s, u"backtest.html"_s},
      // Dialogs.
      {u"frmYosoCustomaize"_s, u"prediction.html"_s},
      {u"frmYosoLearn"_s, u"learn.html"_s},
      {u"frmPrintSelect"_s, u"printing.html"_s},
      {u"frmOption"_s, u"datafolder.html"_s},
      {u"frmDBCompact"_s, u"datafolder.html"_s},
      {u"frmDBCheck"_s, u"datafolder.html"_s},
      {u"frmDBDelete"_s, u"datafolder.html"_s},
      {u"frmToolImport"_s, u"marks.html"_s},
      {u"frmPublicDownloadSelect"_s, u"publicdata.html"_s},
      {u"frmPublicImportSelect"_s, u"publicdata.html"_s},
      {u"frmMotorBoatSelect"_s, u"motorboat.html"_s},
  };
  return pages;
}

QString PageOf(const QString& strWindow) {
  for (const auto& [window, page] : WindowPages()) {
    // Whole names are compared, case included, so a key in the table has to equal the class name
    // exactly.
    if (window == strWindow) return page;
  }
  return QString::fromUtf16(kIndexPage);
}

void OpenHelp(const QString& strWindow) {
  const QString path = PagePath(PageOf(strWindow));
  if (!QFileInfo(path).isFile()) {
    frmMsgBox::ShowForm(u"ユーザー マニュアルが見つかりません。\r\n"_s + QFileInfo(path).absolutePath(),
                        vbExclamation, u"ユーザー マニュアル"_s);
    return;
  }
  // The bare file name goes on, such as odds.html for frmOdds; the full path was needed here for
  // the check and the message.
  frmHelp::ShowPage(QFileInfo(path).fileName());
}

namespace {

// PageOf cannot serve here, since for an unknown name it answers the table of contents instead of
// saying that there is no page.
bool HasPage(const QString& strWindow) {
  for (const auto& [window, page] : WindowPages()) {
    if (window == strWindow) return true;
  }
  return false;
}

// The window whose page F1 shows over a modal dialog: the dialog's own,
// else that of the dialog under it, else the active view's (a message box
// or a question asked for the back-test is the back-test's).
QString DialogWindow(const QWidget* modal) {
  for (const QWidget* w = modal; w != nullptr;) {
    const QString name = QString::fromLatin1(w->metaObject()->className());
    if (HasPage(name)) return name;
    // The parent may be a control inside a window, so the walk goes on from that control's window.
    // A message box whose parent is frmYosoLearn thus finds learn.html.
    w = w->parentWidget() != nullptr ? w->parentWidget()->window() : nullptr;
  }
  const ChildForm* active = ChildForm::ActiveForm();
  return active != nullptr ? active->Name() : QString::fromLatin1(modal->metaObject()->className());
}

class DialogHelpKey : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
      return false;
    QWidget* modal = QApplication::activeModalWidget();
    auto* w = qobject_cast<QWidget*>(watched);
    // An application filter also sees the key on its way through the QWindow, which is no widget;
    // leaving that out keeps one press from being handled twice. With no modal dialog up, the key
    // is left to the main window's shortcut.
    if (modal == nullptr || w == nullptr || (w != modal && !modal->isAncestorOf(w))) return false;
    // The guide's own window, which belongs to the dialog while it is in front.
    if (qobject_cast<frmHelp*>(w->window()) != nullptr) return false;
    OpenHelp(DialogWindow(modal));
    return true;
  }
};

}  // namespace

// As a child of owner the filter is deleted with it, and Qt drops a deleted filter by itself.
void WatchDialogHelpKey(QObject* owner) { qApp->installEventFilter(new DialogHelpKey(owner)); }

}  // namespace helpguide
