#include "support/testpaths.h"

namespace testsupport {

QString TestSourcePath(const QString& relative) {
  return QStringLiteral(VT_TEST_SOURCEDIR "/") + relative;
}

}  // namespace testsupport
