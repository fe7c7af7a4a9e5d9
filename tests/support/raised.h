#pragma once
// What a piece of code raises: the number and the text of its vt::VbError,
// or 0 and an empty text when it raises none.

#include <QString>
#include <functional>
#include <utility>

#include "platform/vberror.h"

namespace testsupport {

inline std::pair<qint32, QString> Raised(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const vt::VbError& e) {
    return {e.Number(), e.Description()};
  }
  return {0, QString()};
}

}  // namespace testsupport
