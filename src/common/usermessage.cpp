/*
 * Carries messages and errors to the installed sink, or to the standard error when there is none.
 * ShowErrorMessage turns an error into text and icon and sends both through ShowUserMessage, so
 * errors and plain messages take the same path.
 */
#include "common/usermessage.h"

#include <cstdio>

#include "common/basModule.h"

namespace basModule {

namespace {

// A function's static: set by another file's static initialiser.
MessageSink& Sink() {
  static MessageSink sink;
  return sink;
}

}  // namespace

void SetMessageSink(MessageSink sink) { Sink() = std::move(sink); }

qint32 ShowUserMessage(const QString& strMessage, qint32 lngButtons, bool blnError) {
  if (Sink()) return Sink()(strMessage, lngButtons, blnError);
  QString text = strMessage;
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  // Masks off the icon: 52 (Yes/No with exclamation) gives 4 and is answered No.
  switch (lngButtons & 15) {
    case vbOKCancel: return vbCancel;
    case vbYesNo: return vbNo;
    default: return vbOK;
  }
}

QString ErrorMessageText(const vt::VbError& err) {
  // These kinds are shown by their description alone; any other also gets its number on a second
  // line.
  switch (err.Number()) {
    case vt::ErrCancel:
    case vt::ErrInput:
    case vt::ErrFailure:
    case vt::ErrEngine:
    case vt::ErrPage:
    case vt::ErrNetwork: return err.Description();
    default: return err.Description() + QStringLiteral("\r\nエラー : ") + QString::number(err.Number());
  }
}

qint32 ErrorMessageIcon(const vt::VbError& err) {
  return (err.Number() == vt::ErrCancel || err.Number() == vt::ErrInput) ? vbExclamation : vbCritical;
}

void ShowErrorMessage(const vt::VbError& err) {
  try {
    ShowUserMessage(ErrorMessageText(err), ErrorMessageIcon(err), true);
  } catch (...) {
    // The reporter has no failure path of its own.
  }
}

// For a catch block that holds no error object, as in JobWindow::RunJob.
void ShowErrorMessage() { ShowErrorMessage(vt::CurrentError()); }

}  // namespace basModule
