#pragma once
// The real pages of the official race site beside the checkout
// (../shared/official-pages/ and its real/ folder): not part of the
// project, read from there by the tests, which skip, saying why, when they
// are not there.
//
//   QString why;
//   const sitepage::Page page = testsupport::RealSitePage(u"real/raceresult-20151116-09-07.html"_s, &why);
//   if (page.IsEmpty()) GTEST_SKIP() << why.toStdString();

#include <QString>

#include "data/sitepage.h"

namespace testsupport {

// The page at `relative` below official-pages/, decoded as the site's
// pages are and made plain as every reader takes it; an empty page, and
// why in `why`, when it is not there.
sitepage::Page RealSitePage(const QString& relative, QString* why);

}  // namespace testsupport
