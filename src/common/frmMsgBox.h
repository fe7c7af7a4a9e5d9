#pragma once
// frmMsgBox: the program's own modal message box. A white panel with an icon
// and the text above a strip with one or two buttons; it sizes itself to the
// text. Codes and results are those of the system message box:
//   buttons (code & 15): 1 OK/キャンセル, 4 はい/いいえ, other OK alone;
//   icon (code & 240): 16 stop, 48 exclamation (both beep), 64 information;
//   results: 1 OK, 2 Cancel, 6 Yes, 7 No.

#include <QDialog>
#include <QString>
#include <functional>

#include "common/usermessage.h"  // IWYU pragma: export

class QLabel;
class QPushButton;
class QWidget;

class frmMsgBox : public QDialog {
  Q_OBJECT

 public:
  static qint32 ShowForm(const QString& strMessgage, qint32 lngButtons = 0,
                         const QString& strTitle = QString());

  // A test replaces the dialog by a function that sees each request and
  // answers it; an empty function restores the dialog.
  using Hook = std::function<qint32(const QString& strMessgage, qint32 lngButtons, const QString& strTitle)>;
  static void SetHook(Hook hook);

  // Layout results in twips, for inspection.
  int InnerWidthTwips() const { return innerW_; }
  int InnerHeightTwips() const { return innerH_; }
  int MessageTopTwips() const { return msgTop_; }
  int IconIndex() const { return iconIndex_; }  // 0 none, 1 stop, 2 exclamation, 3 information

 private:
  frmMsgBox(QWidget* parent);
  void Layout(const QString& message, qint32 buttons, const QString& title);

  QWidget* picArea_ = nullptr;
  QLabel* lblMessage_ = nullptr;
  QLabel* imgImage_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
  qint32 buttons_ = 0;
  qint32 result_ = 1;
  int innerW_ = 0, innerH_ = 0, msgTop_ = 0, iconIndex_ = 0;
};
