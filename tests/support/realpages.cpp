/*
 * Loads a saved page of the race site from the shared folder and decodes it into a sitepage::Page;
 * the reason is written when the file cannot be opened, and left untouched otherwise.
 */
#include "support/realpages.h"

#include <QFile>

#include "common/basHTML.h"
#include "support/testpaths.h"

using namespace Qt::StringLiterals;

namespace testsupport {

sitepage::Page RealSitePage(const QString& relative, QString* why) {
  const QString path = SharedPath(u"official-pages/"_s + relative);
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    *why = u"the real pages of the race site are not beside the checkout ("_s + path +
           u"): they are not part of the project"_s;
    return {};
  }
  return sitepage::Page(basHTML::DecodePage(f.readAll(), QString()));
}

}  // namespace testsupport
