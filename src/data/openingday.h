#pragma once
// The day a view opens on: the meeting list, the rankings, the analyses,
// the back-test and the prediction search start on today, or, when the
// database holds no race today (a database that ends earlier, filled with
// a past year), on the newest day it holds before today, so that their
// first window is not empty. The main window's status bar then says so.

#include <QString>

#include "platform/dbengine.h"

namespace openingday {

// The newest day before or on `datToday` on which the database holds a
// race; `datToday` itself when it holds one that day or none before it.
double OpeningDay(vt::Database& db, double datToday);
// The same of the days whose results are in (競走成績): where a figure of
// results opens (the back-test).
double NewestResultsDay(vt::Database& db, double datToday);

// What the status bar says when a view opens on `datDay` instead of today.
QString MovedMessage(double datDay);

// The day a view of the race database in use opens on, from the program's
// clock; when that is not today, shown in the main window's status bar.
double ViewOpeningDay();

}  // namespace openingday
