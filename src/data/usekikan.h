#pragma once
// basFunction: motor and boat use periods. A venue renews its motors, and
// separately its boats, from time to time (Ｔモーターボート変更日: one row per
// renewal, key 場コード, ＭＢコード, 日付); a use period starts at a renewal
// and ends the day before the next renewal of the same venue and kind, the
// newest having no end. 1990-01-01 (vt::kSerialUnknownUseStart) stands for
// a period whose start is not recorded: the one before the first renewal
// recorded (the data may begin within a period). The functions read the
// table (FillUseKikanList also Ｔレース) of basData::RaceDatabase and raise
// the database's errors.

#include <QString>

#include "platform/nullable.h"

class QListWidget;

namespace basFunction {

// The start of the period of venue `intJyo`, kind `lngMBCode` (1 motor, 2
// boat) that holds the day: the last renewal on or before it; 1990-01-01
// when there is none.
double GetMBChangeDate(qint16 intJyo, qint32 lngMBCode, double datDate);

// The last day of the period that starts at `datUseStart`: the day before
// the next renewal of the venue and kind; null for the newest period.
vt::Nullable<double> GetUseKikanEnd(qint16 intJyo, qint32 lngMBCode, double datUseStart);

// Lists the venue's periods of the kind, newest first: the start as
// "yyyy/mm/dd ～ " ("不明       ～ " for 1990-01-01), and in a list wider
// than 2000 twips the last day of every period but the newest. Each item's
// data (Qt::UserRole) is its start as a whole day number (int). Without
// renewals the list holds the one period starting 1990-01-01; with them, the
// period before the first renewal (start 1990-01-01, as GetMBChangeDate
// gives for its days) is listed last when the venue holds races in it.
void FillUseKikanList(QListWidget& lstUseKikan, qint16 intJyo, qint32 lngMBCode);

}  // namespace basFunction
