#pragma once
// How the logic reaches the user without knowing a window: a message with
// the codes of the program's message box (frmMsgBox), and the user's answer.
// The window library puts its message box here (frmMsgBox.cpp) in every
// program that links it; without one (the command-line tools) the message
// goes to the standard error and is answered as the safe choice: OK alone,
// Cancel of OK/Cancel, No of Yes/No.
//
// Codes (those of the system message box):
//   buttons (code & 15): 1 OK/キャンセル, 4 はい/いいえ, other OK alone;
//   icon (code & 240): 16 stop, 48 exclamation, 64 information;
//   results: 1 OK, 2 Cancel, 6 Yes, 7 No.

#include <QString>
#include <functional>

inline constexpr qint32 vbOKOnly = 0;
inline constexpr qint32 vbOKCancel = 1;
inline constexpr qint32 vbYesNo = 4;
inline constexpr qint32 vbCritical = 16;
inline constexpr qint32 vbExclamation = 48;
inline constexpr qint32 vbInformation = 64;
inline constexpr qint32 vbOK = 1;
inline constexpr qint32 vbCancel = 2;
inline constexpr qint32 vbYes = 6;
inline constexpr qint32 vbNo = 7;

namespace basModule {

// Shows `strMessage` with the buttons and icon of `lngButtons` and returns
// the answer; `blnError` for the error reporter's messages (the window
// puts the normal pointer back first).
using MessageSink = std::function<qint32(const QString& strMessage, qint32 lngButtons, bool blnError)>;
// An empty function restores the standard error.
void SetMessageSink(MessageSink sink);
qint32 ShowUserMessage(const QString& strMessage, qint32 lngButtons = vbOKOnly, bool blnError = false);

}  // namespace basModule
