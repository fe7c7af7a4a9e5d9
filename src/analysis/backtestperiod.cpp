/*
 * Loads and saves the back-test's period as two day texts in the registry store. Load falls back
 * to the newest day with results when the stored pair cannot be used.
 */
#include "analysis/backtestperiod.h"

#include "common/basRegistry.h"
#include "data/openingday.h"
#include "platform/dateformats.h"
#include "platform/dayserial.h"
#include "platform/vbconvert.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace backtestperiod {

namespace {

const QString kFromValue = u"BacktestFrom"_s;
const QString kToValue = u"BacktestTo"_s;

// A day kept as "yyyy/mm/dd"; 0 when none is kept or it is no day.
double KeptDay(const QString& strName) {
  const vt::Variant v =
      basRegistry::RegReadValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, strName, QString());
  double day = 0;
  // Serial 0 stands for "no day", which is why Load accepts only values above 0.
  if (!vt::ParseDate(v.toString(), &day)) return 0;
  return day;
}

}  // namespace

Period Load(vt::Database& db, double datToday) {
  const double from = KeptDay(kFromValue), to = KeptDay(kToValue);
  // The pair is used whole or not at all: one missing or unreadable end discards the other as
  // well.
  if (from > 0 && to > 0 && from <= to) return {from, to};
  const double day = openingday::NewestResultsDay(db, datToday);
  return {day, day};
}

void Save(const Period& period) {
  // Stored as text in the day format, which KeptDay parses back into a serial.
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, kFromValue,
                             basRegistry::REG_SZ, vt::FormatDate(period.datFrom, vt::kDayFormat));
  basRegistry::RegWriteValue(basRegistry::HKEY_CURRENT_USER, basRegistry::kOptionKey, kToValue,
                             basRegistry::REG_SZ, vt::FormatDate(period.datTo, vt::kDayFormat));
}

}  // namespace backtestperiod
