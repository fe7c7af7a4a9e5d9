#pragma once
// Numbered errors: every failure of the program travels as a VbError
// carrying an error number and a Japanese description, and is reported once
// by basModule::ShowErrorMessage at the handler that started the work.

#include <QString>
#include <exception>
#include <string>

namespace vt {

// The program's own error numbers (user-defined range, 0x8004FFxx).
inline constexpr qint32 ErrFailure = static_cast<qint32>(0x8004FFF9u);  // failure with a text
inline constexpr qint32 ErrEngine = static_cast<qint32>(0x8004FFFBu);   // database engine
inline constexpr qint32 ErrPage = static_cast<qint32>(0x8004FFFCu);     // pre-race page unreadable
inline constexpr qint32 ErrNetwork = static_cast<qint32>(0x8004FFFDu);  // network failure
inline constexpr qint32 ErrCancel = static_cast<qint32>(0x8004FFFEu);   // cancelled by the user
inline constexpr qint32 ErrInput = static_cast<qint32>(0x8004FFFFu);    // input check failed

// Numbers of the language runtime that the program's own code raises.
inline constexpr qint32 ErrOverflow = 6;
inline constexpr qint32 ErrOutOfMemory = 7;
inline constexpr qint32 ErrSubscript = 9;
inline constexpr qint32 ErrDivisionByZero = 11;
inline constexpr qint32 ErrTypeMismatch = 13;
inline constexpr qint32 ErrInvalidUseOfNull = 94;
inline constexpr qint32 ErrInternal = 51;
inline constexpr qint32 ErrFileNotFound = 53;
inline constexpr qint32 ErrPermissionDenied = 70;
inline constexpr qint32 ErrPathFileAccess = 75;
inline constexpr qint32 ErrPathNotFound = 76;

class VbError : public std::exception {
 public:
  VbError(qint32 number, QString description);

  qint32 Number() const noexcept { return number_; }
  const QString& Description() const noexcept { return description_; }
  const char* what() const noexcept override { return what_.c_str(); }

  // The same error with a fixed text put before the description: the text,
  // `lineBreaks` CR LF pairs, then the description received. The number is
  // kept.
  VbError WithContext(const QString& text, int lineBreaks = 1) const;

 private:
  qint32 number_;
  QString description_;
  std::string what_;
};

[[noreturn]] void Raise(qint32 number, const QString& description);
// ErrSubscript with the runtime's text: an index outside a list or grid.
[[noreturn]] void RaiseSubscript();
// ErrInvalidUseOfNull with the runtime's text: a Null where a value is needed.
[[noreturn]] void RaiseInvalidNull();
// ErrPathFileAccess with the runtime's text, the path between quotes and,
// when given, a line break and the cause: a file or folder that cannot be
// made, moved or deleted.
[[noreturn]] void RaisePathFileAccess(const QString& path, const QString& cause = QString());

// The error a catch block is handling, as a VbError: a VbError as it is,
// any other exception under a runtime number with its text. Call only inside
// a catch block.
VbError CurrentError();

// Catches what `fn` throws and raises it again with a fixed text in front
// (see VbError::WithContext).
template <class Fn>
decltype(auto) WithErrorContext(const QString& text, Fn&& fn, int lineBreaks = 1) {
  try {
    return fn();
  } catch (...) {
    throw CurrentError().WithContext(text, lineBreaks);
  }
}

}  // namespace vt
