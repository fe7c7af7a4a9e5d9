#pragma once
// The grade of a public meeting and of its races (grade 1 ＳＧ, 2 ＰＧⅠ and
// ＧⅠ, 3 ＧⅡ, 4 ＧⅢ, 5 一般戦). The files print no grade: it comes from what
// the meeting is, known by its title (see the README): a grade's mark at its
// head, else the recurring meetings of the grades above ＧⅢ by the names they
// are held under (a kept table, with the years of a meeting whose grade
// changed), a venue's own anniversary, the ＧⅢ kinds, else 一般戦.

#include <QString>

namespace pubdata {

// The meeting grade of a title, for a meeting held in `intYear` (0: as the
// meetings are graded now).
int GradeOfTitle(const QString& strTitle, int intYear = 0);
// Ｒグレードコード of a race: its meeting's grade, except in a combined
// meeting ("第３９回グランプリ／グランプリシリーズ",
// "第１３回クイーンズクライマックス／Ｇ３ＱＣシリーズ"), where a race named
// after the main meeting ("ＧＰトライアル", "トライアル", "賞金女王決定") takes
// the main's grade, one named after a companion the companion's, and the
// others that of the series held beside it.
int GradeOfRace(const QString& strTitle, const QString& strRaceName, int intYear = 0);
// In a combined meeting of a main meeting open to all and a women's one
// beside it ("第２７回チャレンジカップ／Ｇ２レディースＣＣ"), whose race names do
// not say which meeting runs them, the women's meeting's grade: a race whose
// six racers are all women (as the handbooks know them) is its. 0 for any
// other title (one meeting, or a main meeting of women itself).
int WomensGradeOfTitle(const QString& strTitle, int intYear = 0);

}  // namespace pubdata
