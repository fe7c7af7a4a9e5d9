#pragma once
// A racer handbook (期別成績) into the race database: each racer's term
// statistics into `Ｔ期別成績`, the profile into `Ｔ選手情報` when the
// handbook's term is not older than the profile held, the term's import
// status into `Ｔ登録選手情報`.
//
// The term (年, 期) is the program's own for the handbook's counting period
// (basFunction::GetKiOfDate of its first day: 1 May .. 31 Oct of Y is
// (Y, 2), 1 Nov of Y - 1 .. 30 Apr of Y is (Y, 1)), which is also the term
// in force on the race days that use it (basImport::GetKiFromDate); the
// label printed in the file counts otherwise and is not used.
//
// What a handbook does not carry stays null: 記念優勝回数, 記念優出回数, the
// winning techniques, 平均展示タイム順位, 平均人気順位, 回収率, 事故点合計, and
// every rate of a racer (or course) without starts.

#include <QSet>

#include "platform/dbengine.h"
#include "pubdata/pubbuild.h"
#include "pubdata/publicfiles.h"

namespace pubdata {

struct HandbookTerm {
  int year = 0;
  int ki = 0;
};
// The term of a handbook; ErrFailure (ParseFailureMessage) when its records
// do not share one counting period of six months.
HandbookTerm TermOfHandbook(const HandbookFile& file, const QString& strFileName);

struct HandbookWritten {
  HandbookTerm term;
  bool vendor = false;   // the term came from the vendor's files: nothing was written
  int racers = 0;        // profiles written
  QSet<int> newlyKnown;  // racers whose sex or class the import did not know before
};
// Writes the handbook in the caller's transaction and brings ctx.racers up
// to date. A term held from the vendor's racer file (its status row has a
// 版 above 0) stays as it is, profiles included: the vendor's term carries
// what a handbook lacks (the winning techniques, 記念優勝回数, ...), and its
// edition must not become a public one.
HandbookWritten WriteHandbook(vt::Database& db, BuildContext& ctx, const HandbookFile& file,
                              const HandbookTerm& term);

}  // namespace pubdata
