#pragma once
// The entrant rows of a race read into its six records, as every method
// reads them (the soft, the user's and the learned prediction and its fit),
// and the race's facts from its row of Ｑ開催＆レース. Below every method:
// basYosoCommon::LoadYosoSenshu adds the women's adjustment of the predictor
// in force on top.

#include <memory>

#include "platform/dbrecordset.h"
#include "prediction/YosoRecords.h"
#include "prediction/yosorows.h"

namespace basYosoCommon {

// Clears the six records and fills them from the race's entrant rows (from
// the first row to the last; the rows are left after the last one):
// record 艇番 - 1 gets the row's 45 columns the engine reads (see
// YosoSenshu). The course columns are S展示コース, S展示コース勝率 and
// S展示コース出走回数 when start-exhibition courses are in force
// (basData::intStartExhibition is 1, `blnSTenjiInput` is true and the
// normal database is in use), else 予想進入コース, 予想コース勝率 and
// 予想コース出走回数. When the soft method scores the race (Predictor::ScoresSoft) a
// woman (性別コード 2) has 43 taken off her 勝率 and 2 off her 能力指数; the
// learned mode reads the figures as they stand, with 性別コード (Seibetu)
// as a feature of its own, in its fit as in its prediction. JikoRitsu
// is 事故点合計 per start of the term to two decimals (0 without starts).
// TenjiTime is null with the eve-edition database; a null 着順 is 0. A
// boat for which the rows hold no row does not start: its record is
// cleared and marked absent (Ketsujo), so it gets no mark and no ticket;
// a race without entrant rows has six such boats and no starter.
// Returns the number of rows whose 欠場 is false. The women's adjustment is
// said by the caller: `blnWomanAdjust` when the soft method scores the race
// (basYosoCommon::LoadYosoSenshu without it follows the predictor in force).
// Raises: index out of range for a 艇番 outside 1..6; invalid use of null
// for a null in a column read as a count or flag (or a null 事故点合計 with
// starts); overflow for a count beyond its type; the layer's
// not-in-collection error for a missing column.
qint16 LoadYosoSenshu(YosoSenshuArray& senshu, YosoRows& rsShusohyo, bool blnSTenjiInput,
                      bool blnWomanAdjust);
// The indexes of the entrant columns LoadYosoSenshu reads, kept by a caller
// that loads many races' rows of the same columns (the TableRows of one
// RowTable, RowTable::ColumnsId) so that they are looked up by name once.
// One lookup serves one thread at a time.
class EntrantLookup {
 public:
  EntrantLookup();
  ~EntrantLookup();
  EntrantLookup(const EntrantLookup&) = delete;
  EntrantLookup& operator=(const EntrantLookup&) = delete;

 private:
  friend qint16 LoadYosoSenshu(YosoSenshuArray&, YosoRows&, bool, bool, EntrantLookup&);
  struct State;
  std::unique_ptr<State> state_;
};
qint16 LoadYosoSenshu(YosoSenshuArray& senshu, YosoRows& rsShusohyo, bool blnSTenjiInput, bool blnWomanAdjust,
                      EntrantLookup& lookup);

inline qint16 LoadYosoSenshu(YosoSenshuArray& senshu, vt::Recordset& rsShusohyo, bool blnSTenjiInput,
                             bool blnWomanAdjust) {
  RecordsetRows rows(rsShusohyo);
  return LoadYosoSenshu(senshu, rows, blnSTenjiInput, blnWomanAdjust);
}

// The race's facts from its row of Ｑ開催＆レース (date, venue, grade); a
// null one raises invalid use of null.
RaceFacts GetRaceFacts(const YosoRows& rsKaisaiRace);

}  // namespace basYosoCommon
