#pragma once
// The five real months of the association's texts (February to June 2024),
// and the nine of January to September 2024 in three archives,
// beside the checkout, in ../shared/public-data/real/: not part of the
// project, so the tests that read them skip, saying why, when they are not
// there.

#include <QString>
#include <QStringList>

namespace testsupport {

// The archive's path.
QString RealMonthsArchive();

// Writes the association's texts of the archive ("B240201.TXT" ...: plain
// members with such names only, under that name alone) into `folder`, all
// of them or only `names`. Empty when all went well, else why not.
QString UnpackRealMonths(const QString& folder, const QStringList& names = {});

// The three archives of the nine real months, January to September 2024,
// beside the checkout as the five months' is.
QStringList NineRealMonthsArchives();
// Writes the texts of every one of them into `folder`, as UnpackRealMonths.
QString UnpackNineRealMonths(const QString& folder);

}  // namespace testsupport
