/*
 * Drives the real message box and the error reporter that ends in it, and compares what the user
 * would see and get back. ShowForm blocks while the box is up, so ShowAndAct queues its work on a
 * timer first; the work runs inside the box's own event loop, copies the controls into a Shown and
 * then presses something to end the box. The error reporter is tested in two ways: once through a
 * hook that takes the place of the box, and once with the box itself on screen.
 */
#include "common/frmMsgBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "common/basModule.h"

namespace {

// Runs `act` on the message box once it is shown, then returns ShowForm's result.
struct Shown {
  QString caption, message, okText, cancelText;
  bool cancelVisible = false;
  int icon = -1, innerW = 0, innerH = 0, msgTop = 0;
};

// The timer must be set before ShowForm, which does not return until `act` has ended the box. For
// the same reason the lambda can capture the parameters by reference.
qint32 ShowAndAct(const QString& msg, qint32 buttons, const std::function<void(frmMsgBox*)>& act,
                  Shown* seen = nullptr, const QString& title = QString()) {
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<frmMsgBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    if (seen) {
      seen->caption = box->windowTitle();
      seen->message = box->findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
      auto* ok = box->findChild<QPushButton*>(QStringLiteral("cmdOK"));
      auto* cancel = box->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
      seen->okText = ok->text();
      seen->cancelText = cancel->text();
      // isVisible() is true only while the box itself is on screen, so this has to be read before
      // `act`.
      seen->cancelVisible = cancel->isVisible();
      seen->icon = box->IconIndex();
      seen->innerW = box->InnerWidthTwips();
      seen->innerH = box->InnerHeightTwips();
      seen->msgTop = box->MessageTopTwips();
    }
    act(box);
  });
  return frmMsgBox::ShowForm(msg, buttons, title);
}

void ClickOK(frmMsgBox* box) { box->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click(); }
void ClickCancel(frmMsgBox* box) { box->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click(); }
void PressEscape(frmMsgBox* box) { QTest::keyClick(box, Qt::Key_Escape); }
void PressEnter(frmMsgBox* box) {
  // The key goes to the button itself, so the case does not depend on where the focus is.
  QTest::keyClick(box->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::Key_Return);
}
void CloseBox(frmMsgBox* box) { box->close(); }

struct ButtonCase {
  qint32 code;
  void (*act)(frmMsgBox*);
  qint32 expected;
  const char16_t* ok;
  bool twoButtons;
};
// GoogleTest calls this to name a case in its failure output.
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << "code " << c.code << " gives " << c.expected; }

class MsgBoxButtonsTest : public testing::TestWithParam<ButtonCase> {};

TEST_P(MsgBoxButtonsTest, ButtonsAndResults) {
  const auto& c = GetParam();
  Shown seen;
  EXPECT_EQ(ShowAndAct(QStringLiteral("メッセージ"), c.code, c.act, &seen), c.expected);
  EXPECT_EQ(seen.okText, QString::fromUtf16(c.ok));
  EXPECT_EQ(seen.cancelVisible, c.twoButtons);
}

// 52 is 48 + 4 and 49 is 48 + 1: adding an icon leaves the buttons and results of 4 and 1
// unchanged. Codes 2, 3 and 5 show a single OK that returns 1. With one button Esc gives the OK
// result, with two it gives that of the second button, as the close box does.
INSTANTIATE_TEST_SUITE_P(
    Codes, MsgBoxButtonsTest,
    testing::Values(ButtonCase{0, ClickOK, 1, u"OK", false}, ButtonCase{0, PressEscape, 1, u"OK", false},
                    ButtonCase{1, ClickOK, 1, u"OK", true}, ButtonCase{1, ClickCancel, 2, u"OK", true},
                    ButtonCase{1, PressEscape, 2, u"OK", true}, ButtonCase{1, CloseBox, 2, u"OK", true},
                    ButtonCase{1, PressEnter, 1, u"OK", true}, ButtonCase{4, ClickOK, 6, u"はい", true},
                    ButtonCase{4, ClickCancel, 7, u"はい", true},
                    ButtonCase{4, PressEscape, 7, u"はい", true}, ButtonCase{4, CloseBox, 7, u"はい", true},
                    ButtonCase{52, ClickOK, 6, u"はい", true}, ButtonCase{49, ClickCancel, 2, u"OK", true},
                    ButtonCase{2, ClickOK, 1, u"OK", false}, ButtonCase{3, ClickOK, 1, u"OK", false},
                    ButtonCase{5, ClickOK, 1, u"OK", false}));

TEST(MsgBoxTest, CaptionsAndCancelText) {
  Shown seen;
  ShowAndAct(QStringLiteral("a"), 4, ClickOK, &seen);
  EXPECT_EQ(seen.cancelText, QStringLiteral("いいえ"));
  EXPECT_EQ(seen.caption, QStringLiteral("Vantorel"));
  ShowAndAct(QStringLiteral("a"), 1, ClickOK, &seen, QStringLiteral("題"));
  EXPECT_EQ(seen.cancelText, QStringLiteral("キャンセル"));
  EXPECT_EQ(seen.caption, QStringLiteral("題"));
}

TEST(MsgBoxTest, Icons) {
  // 65 is 64 + 1 and 68 is 64 + 4, so the buttons must not disturb the icon. 32 shows the same
  // index as no icon at all.
  const std::pair<qint32, int> cases[] = {{16, 1}, {48, 2}, {64, 3}, {32, 0}, {0, 0}, {65, 3}, {68, 3}};
  for (auto [code, icon] : cases) {
    // A new Shown for each code starts at icon -1, which no case expects, so a box that never came
    // up cannot pass on the previous result.
    Shown seen;
    ShowAndAct(QStringLiteral("x"), code, ClickOK, &seen);
    EXPECT_EQ(seen.icon, icon) << code;
  }
}

TEST(MsgBoxTest, SizesItselfToTheText) {
  Shown seen;
  ShowAndAct(QString(), 0, ClickOK, &seen);
  EXPECT_EQ(seen.innerW, 3900);
  EXPECT_EQ(seen.innerH, 1900);
  EXPECT_EQ(seen.msgTop, 480);

  // The second line moves the label up from 480 to 360 twips, and the CR LF reaches the label as a
  // bare LF.
  ShowAndAct(QStringLiteral("一行目\r\n二行目"), 0, ClickOK, &seen);
  EXPECT_EQ(seen.msgTop, 360);
  EXPECT_EQ(seen.message, QStringLiteral("一行目\n二行目"));

  ShowAndAct(QString(400, u'あ'), 0, ClickOK, &seen);
  EXPECT_EQ(seen.innerW, 13400);
}

TEST(MsgBoxTest, ErrorReporterTexts) {
  struct Case {
    qint32 number;
    const char16_t* text;
    qint32 icon;
  } cases[] = {
      {vt::ErrCancel, u"中止しました。", 48},
      {vt::ErrInput, u"入力", 48},
      {vt::ErrFailure, u"失敗", 16},
      {vt::ErrEngine, u"エンジン", 16},
      {vt::ErrPage, u"ページ", 16},
      {vt::ErrNetwork, u"ネット", 16},
      {53, u"ファイルが見つかりません。\r\nエラー : 53", 16},
      {-1605, u"x\r\nエラー : -1605", 16},
  };
  for (const auto& c : cases) {
    QString shown;
    qint32 code = -1;
    // The hook captures locals of this loop pass, so it is removed again before they go out of
    // scope.
    frmMsgBox::SetHook([&](const QString& m, qint32 b, const QString& t) {
      shown = m;
      code = b;
      EXPECT_TRUE(t.isEmpty());
      return 1;
    });
    // Cuts the expected text back to the bare description. For 53 the part from the line break on
    // is dropped and the reporter has to add it again; the texts without such a line stay whole.
    QString desc = QString::fromUtf16(c.text).section(QStringLiteral("\r\nエラー"), 0, 0);
    try {
      throw vt::VbError(c.number, desc);
    } catch (...) {
      // Without an argument the reporter works on the exception being handled, so the call has to
      // stay inside the catch block.
      basModule::ShowErrorMessage();
    }
    frmMsgBox::SetHook({});
    EXPECT_EQ(shown, QString::fromUtf16(c.text)) << c.number;
    EXPECT_EQ(code, c.icon) << c.number;
  }
}

TEST(MsgBoxTest, ErrorReporterRestoresThePointerAndShowsTheRealDialog) {
  // Override cursors form a stack. Two are pushed so that restoring just one would leave a wait
  // cursor and fail the check for null below.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Shown seen;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<frmMsgBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    seen.message = box->findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
    seen.icon = box->IconIndex();
    ClickOK(box);
  });
  basModule::ShowErrorMessage(
      vt::VbError(vt::ErrCancel, QStringLiteral("サイトへのアクセスが中止されました。")));
  EXPECT_EQ(seen.message, QStringLiteral("サイトへのアクセスが中止されました。"));
  EXPECT_EQ(seen.icon, 2);
}

TEST(ErrorContextTest, KeepsTheNumberAndPutsTheTextFirst) {
  try {
    vt::WithErrorContext(QStringLiteral("レジストリの読み込みに失敗しました。"),
                         [] { vt::Raise(vt::ErrFailure, QStringLiteral("原因")); });
    // Reached only when nothing was thrown.
    FAIL();
  } catch (const vt::VbError& e) {
    EXPECT_EQ(e.Number(), vt::ErrFailure);
    EXPECT_EQ(e.Description(), QStringLiteral("レジストリの読み込みに失敗しました。\r\n原因"));
  }
}

}  // namespace
