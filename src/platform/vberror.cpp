/*
 * Creates and throws numbered errors and translates foreign exceptions into them. The Raise
 * functions end in one throw of VbError; CurrentError sorts the exception in flight by its type,
 * so handlers can deal with a single class.
 */
#include "platform/vberror.h"

#include <new>
#include <stdexcept>
#include <system_error>

namespace vt {

// what_ is built from the description_ member, as the parameter has been moved from by then;
// description_ must therefore stay declared before what_ in the class.
VbError::VbError(qint32 number, QString description)
    : number_(number), description_(std::move(description)), what_(description_.toStdString()) {}

VbError VbError::WithContext(const QString& text, int lineBreaks) const {
  QString s = text;
  for (int i = 0; i < lineBreaks; ++i) s += QStringLiteral("\r\n");
  s += description_;
  return VbError(number_, s);
}

void Raise(qint32 number, const QString& description) { throw VbError(number, description); }

namespace {
QString subscriptText() { return QStringLiteral("インデックスが有効範囲にありません。"); }
}  // namespace

void RaiseSubscript() { Raise(ErrSubscript, subscriptText()); }

void RaisePathFileAccess(const QString& path, const QString& cause) {
  Raise(ErrPathFileAccess, QStringLiteral("パス/ファイル アクセス エラーです。\r\n'") + path + u'\'' +
                               (cause.isEmpty() ? QString() : QStringLiteral("\r\n") + cause));
}

void RaiseInvalidNull() { Raise(ErrInvalidUseOfNull, QStringLiteral("Null の使い方が不正です。")); }

VbError CurrentError() {
  try {
    // Rethrows the active exception to match its type; with none active this ends the program.
    // VbError and the specific standard classes must stand before std::exception, their base, or
    // it would take them first.
    throw;
  } catch (const VbError& e) {
    return e;
  } catch (const std::bad_alloc&) {
    return VbError(ErrOutOfMemory, QStringLiteral("メモリが不足しています。"));
  } catch (const std::overflow_error&) {
    return VbError(ErrOverflow, QStringLiteral("オーバーフローしました。"));
  } catch (const std::out_of_range&) {
    return VbError(ErrSubscript, subscriptText());
  } catch (const std::system_error& e) {
    return VbError(ErrPathFileAccess, QString::fromLocal8Bit(e.what()));
  } catch (const std::exception& e) {
    return VbError(ErrInternal, QStringLiteral("内部エラーです。") + QString::fromLocal8Bit(e.what()));
  } catch (...) {
    return VbError(ErrInternal, QStringLiteral("内部エラーです。"));
  }
}

}  // namespace vt
