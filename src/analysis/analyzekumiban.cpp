/*
 * Counts tickets, hits and payouts for each combination or each popularity rank of a bet kind. The
 * order in which ForEachKumiban visits the combinations defines the row numbers, and both the
 * labels and GetKumibanIndex are taken from it, so they agree by construction. Tickets are derived
 * from the races and entrants, hits from the payout table, each through its own statement. The
 * scans add into tallies whose index is the grid row, with element 0 unused, and Total returns
 * them combined.
 */
#include "analysis/analyzekumiban.h"

#include <algorithm>

#include "data/oddstables.h"
#include "platform/vberror.h"
#include "platform/vbformat.h"

using namespace Qt::StringLiterals;

namespace analyze {

namespace {

// The table's kinds: ２連単 to ３連複, RenshoCode 1..5.
using Kind = odds::BetKind;

// Kinds with a single boat are treated like an unknown code, since the table has no rows for them.
const Kind* KindOfShoshiki(int intShoshiki) {
  const Kind* kind = odds::FindBetKindOfShoshiki(intShoshiki);
  return kind != nullptr && kind->boats >= 2 ? kind : nullptr;
}

// Items 15..19 and 20..24 take the kinds in the table's order.
const Kind& KindOfItem(qint16 item) {
  if (item < 15 || item > 24) vt::RaiseSubscript();
  // Both blocks of five map to codes 1 to 5: items 15 and 20 give 1, item 17 gives 3 and item 24
  // gives (24 - 15) % 5 + 1 = 5.
  return odds::BetKindOf((item - 15) % 5 + 1);
}

// Calls `visit(a, b, c)` for every combination of the kind in table order
// (c = 0 for the two-boat kinds) until it returns true.
template <class Visit>
void ForEachKumiban(const Kind& kind, Visit visit) {
  // An ordered kind starts each inner loop at 1 and skips repeated boats: 1-2, 1-3 ... 6-5, 30
  // pairs. An unordered kind starts one above the boat before, so each set comes once in ascending
  // order: 1-2 ... 5-6, 15 pairs.
  for (int a = 1; a <= 6; ++a) {
    for (int b = kind.ordered ? 1 : a + 1; b <= 6; ++b) {
      if (b == a) continue;
      if (kind.boats == 2) {
        if (visit(a, b, 0)) return;
        continue;
      }
      for (int c = kind.ordered ? 1 : b + 1; c <= 6; ++c) {
        if (c == a || c == b) continue;
        if (visit(a, b, c)) return;
      }
    }
  }
}

QString SaleWhere(const Kind& kind) {
  // The text ends in an open "And", so further conditions have to follow it in the finished
  // statement.
  return u"WHERE ("_s + QString::fromUtf16(kind.saleColumn) + u" = 1) And (競走成績 = True) And "_s;
}

const QString kPayoutFrom =
    u"FROM Ｔ払戻金 INNER JOIN Ｔレース ON Ｔ払戻金.レースＩＤ = Ｔレース.レースＩＤ"_s;

// Tickets of the kind in a race of n valid boats.
int TicketsOfField(const Kind& kind, int n) {
  // For 5 boats this gives 20 ordered pairs or 60 ordered triples. Each unordered pair was counted
  // twice and each triple six times, which leaves 10 in both cases. Fields too small for the kind
  // come out as 0, but a negative n would not, so the caller clamps it.
  const int ordered = kind.boats == 2 ? n * (n - 1) : n * (n - 1) * (n - 2);
  if (kind.ordered) return ordered;
  return kind.boats == 2 ? ordered / 2 : ordered / 6;
}

[[noreturn]] void RaiseNoRow(const Kind& kind, const QString& strWhat) {
  vt::Raise(vt::ErrFailure, QString::fromUtf16(kind.wideName) + u"の"_s + strWhat +
                                u" は集計表にないため、集計できません。"_s);
}

using KumibanTally = PartTallies<std::vector<KumibanShukei>>;

// The hits and payouts of the rows of the hit statement (的中舟券 or 人気,
// 的中数, 払戻金合計); `row` finds the table row of a result row, 0 when the
// row is not counted, raising when it has none.
template <class Row>
void TallyHits(KumibanTally& parts, Row row) {
  // Both forms of the hit statement have the key in column 0, the hits in 1 and the payout in 2,
  // so one reader serves them. Whatever `row` returns is used as an index, so it has to check the
  // range itself.
  parts.Scan(MakeKumibanHitSQL, [row](std::vector<KumibanShukei>& tally, const vt::ScanRow& rs) {
    const int r = row(rs);
    if (r == 0) return;
    KumibanShukei& t = tally[static_cast<size_t>(r)];
    t.Hits += static_cast<qint32>(WholeOf(rs, 1));
    t.Payout += WholeOf(rs, 2);
  });
}

}  // namespace

// Splits the number into its digits and searches the visiting order for them. For a two-boat kind
// 21 becomes 2 and 1: row 6 if ordered, after 1-2 to 1-6, but 0 if unordered, where just 12
// exists. Repeated boats and digits outside 1 to 6 also find nothing and give 0.
int GetKumibanIndex(int intShoshiki, int intKumiban) {
  const Kind* kind = KindOfShoshiki(intShoshiki);
  // The bound fits the number of digits, so a three-digit value cannot be misread as a pair.
  if (kind == nullptr || intKumiban < 0 || intKumiban >= (kind->boats == 2 ? 100 : 1000)) return 0;
  const int a = kind->boats == 2 ? intKumiban / 10 : intKumiban / 100;
  const int b = kind->boats == 2 ? intKumiban % 10 : intKumiban / 10 % 10;
  const int c = kind->boats == 2 ? 0 : intKumiban % 10;
  int counter = 0, found = 0;
  ForEachKumiban(*kind, [&](int i, int j, int k) {
    ++counter;
    if (i == a && j == b && k == c) found = counter;
    return found != 0;
  });
  return found;
}

bool KumibanByNinki(qint16 DataNumber) { return DataNumber >= 20; }

std::vector<QString> KumibanLabels(qint16 DataNumber) {
  const Kind& kind = KindOfItem(DataNumber);
  std::vector<QString> labels;
  labels.reserve(static_cast<size_t>(kind.combinations));
  if (KumibanByNinki(DataNumber)) {
    // Cutting to the last five characters aligns the ranks: 7 gives "  7人気" and 120 gives "120人気".
    for (int n = 1; n <= kind.combinations; ++n) labels.push_back(vt::Format(n, u"  0人気"_s).right(5));
  } else {
    ForEachKumiban(kind, [&](int a, int b, int c) {
      QString label = QString::number(a) + u'-' + QString::number(b);
      if (c != 0) label += u'-' + QString::number(c);
      labels.push_back(label);
      return false;
    });
  }
  return labels;
}

// By popularity, it returns the number of races for each field size, from which TallyNinki derives
// the ranks. By combination, it returns a single count of the races with six valid boats; the
// other fields are left to MakeKumibanSmallSQL.
QString MakeKumibanTicketSQL(AnalyzeQuery& state) {
  const Kind& kind = KindOfItem(state.DataNumber);
  if (KumibanByNinki(state.DataNumber)) {
    return MakeAnalyzeSQL(state, u"SELECT 有効艇数, Count(有効艇数) AS レース数 FROM Ｔレース"_s,
                          SaleWhere(kind), u" "_s, u"GROUP BY 有効艇数;"_s);
  }
  return MakeAnalyzeSQL(state, u"SELECT Count(レースＩＤ) AS 舟券有効数 FROM Ｔレース"_s, SaleWhere(kind),
                        u" "_s, u"And (有効艇数 = 6);"_s);
}

// With fewer valid boats not every combination could be bought, so the entrants of a race are
// joined with themselves to list the pairs or triples. A combination counts where each of its
// boats has a 着順 of at most 12: Count passes over the Null that IIf gives otherwise.
QString MakeKumibanSmallSQL(AnalyzeQuery& state) {
  const Kind& kind = KindOfItem(state.DataNumber);
  QString select, group, pairing;
  if (kind.boats == 2) {
    // Boats 2 and 5 become 25, the digit form that GetKumibanIndex takes apart again.
    group = u"Ｔ出走選手1.艇番 * 10 + Ｔ出走選手2.艇番"_s;
    select =
        u"SELECT "_s + group +
        u" AS 組番, Count(IIf(Ｔ出走選手1.着順 <= 12 And Ｔ出走選手2.着順 <= 12,True, Null)) AS 舟券有効数 "
        u"FROM (Ｔ出走選手 AS Ｔ出走選手1 INNER JOIN Ｔ出走選手 AS Ｔ出走選手2 "
        u"ON Ｔ出走選手1.レースＩＤ = Ｔ出走選手2.レースＩＤ) "
        u"INNER JOIN Ｔレース ON Ｔ出走選手1.レースＩＤ = Ｔレース.レースＩＤ"_s;
    // The join would also pair a boat with itself. "<>" keeps both 25 and 52 for an ordered kind,
    // while "<" keeps just 25, the form the table has for an unordered one.
    pairing = kind.ordered ? u"(Ｔ出走選手1.艇番 <> Ｔ出走選手2.艇番)"_s
                           : u"(Ｔ出走選手1.艇番 < Ｔ出走選手2.艇番)"_s;
  } else {
    group = u"Ｔ出走選手1.艇番 * 100 + Ｔ出走選手2.艇番 * 10 + Ｔ出走選手3.艇番"_s;
    select =
        u"SELECT "_s + group +
        u" AS 組番, Count(IIf(Ｔ出走選手1.着順 <= 12 And Ｔ出走選手2.着順 <= 12 And Ｔ出走選手3.着順 <= 12, "
        u"True, Null)) AS 舟券有効数 "
        u"FROM ((Ｔ出走選手 AS Ｔ出走選手1 INNER JOIN Ｔ出走選手 AS Ｔ出走選手2 "
        u"ON Ｔ出走選手1.レースＩＤ = Ｔ出走選手2.レースＩＤ) "
        u"INNER JOIN Ｔ出走選手 AS Ｔ出走選手3 ON Ｔ出走選手1.レースＩＤ = Ｔ出走選手3.レースＩＤ) "
        u"INNER JOIN Ｔレース ON Ｔ出走選手1.レースＩＤ = Ｔレース.レースＩＤ"_s;
    pairing = kind.ordered
                  ? u"(Ｔ出走選手1.艇番 <> Ｔ出走選手2.艇番) And (Ｔ出走選手1.艇番 <> Ｔ出走選手3.艇番) "
                    u"And (Ｔ出走選手2.艇番 <> Ｔ出走選手3.艇番)"_s
                  : u"(Ｔ出走選手1.艇番 < Ｔ出走選手2.艇番) And (Ｔ出走選手2.艇番 < Ｔ出走選手3.艇番)"_s;
  }
  // The exact opposite of the "= 6" in MakeKumibanTicketSQL, so no race adds its tickets in both
  // scans.
  return MakeAnalyzeSQL(state, select, SaleWhere(kind), u" "_s,
                        u"And (有効艇数 <> 6) And "_s + pairing + u" GROUP BY "_s + group + u';');
}

QString MakeKumibanHitSQL(AnalyzeQuery& state) {
  const Kind& kind = KindOfItem(state.DataNumber);
  const QString code = QString::number(kind.shoshiki);
  if (KumibanByNinki(state.DataNumber)) {
    return MakeAnalyzeSQL(state,
                          u"SELECT 人気, Count(人気) AS 的中数, Sum(払戻金) AS 払戻金合計 "_s + kPayoutFrom,
                          SaleWhere(kind), u" "_s, u" And (勝式コード = "_s + code + u") GROUP BY 人気;"_s);
  }
  return MakeAnalyzeSQL(
      state, u"SELECT 的中舟券, Count(的中舟券) AS 的中数, Sum(払戻金) AS 払戻金合計 "_s + kPayoutFrom,
      SaleWhere(kind), u" "_s, u"And (勝式コード = "_s + code + u") GROUP BY 的中舟券;"_s);
}

std::vector<KumibanShukei> TallyDeme(AnalyzeQuery& state) {
  const Kind& kind = KindOfItem(state.DataNumber);
  // One element more than there are combinations, so that row numbers from 1 can be used as
  // indexes.
  KumibanTally parts(state, std::vector<KumibanShukei>(static_cast<size_t>(kind.combinations) + 1));

  // Six valid boats: every combination was a valid ticket.
  parts.Scan(MakeKumibanTicketSQL, [](std::vector<KumibanShukei>& tally, const vt::ScanRow& rs) {
    const auto full = static_cast<qint32>(WholeOf(rs, 0));
    for (size_t r = 1; r < tally.size(); ++r) tally[r].Tickets += full;
  });

  // 組番, 舟券有効数
  parts.Scan(MakeKumibanSmallSQL, [&kind](std::vector<KumibanShukei>& tally, const vt::ScanRow& rs) {
    // A number without a table row is passed over here, whereas the hit scan below raises an
    // error: dropping a payout would make the totals wrong unnoticed.
    const int r = GetKumibanIndex(kind.shoshiki, FieldInt(rs, 0));
    if (r != 0) tally[static_cast<size_t>(r)].Tickets += FieldInt(rs, 1);
  });

  TallyHits(parts, [&kind](const vt::ScanRow& rs) {
    if (rs.IsNull(0)) {
      vt::Raise(vt::ErrFailure, QString::fromUtf16(kind.wideName) +
                                    u"の払戻金に的中舟券のないものがあるため、集計できません。"_s);
    }
    const qint64 kumiban = WholeOf(rs, 0);
    const int r = GetKumibanIndex(kind.shoshiki, static_cast<int>(kumiban));
    if (r == 0) RaiseNoRow(kind, u"的中舟券 "_s + QString::number(kumiban));
    return r;
  });
  return parts.Total();
}

std::vector<KumibanShukei> TallyNinki(AnalyzeQuery& state) {
  const Kind& kind = KindOfItem(state.DataNumber);
  KumibanTally parts(state, std::vector<KumibanShukei>(static_cast<size_t>(kind.combinations) + 1));

  // Each popularity rank up to the field's number of tickets existed once
  // per race. 有効艇数, レース数
  parts.Scan(MakeKumibanTicketSQL, [&kind](std::vector<KumibanShukei>& tally, const vt::ScanRow& rs) {
    const int n = FieldInt(rs, 0);
    const int races = FieldInt(rs, 1);
    // With 5 valid boats and an ordered pair, ranks 1 to 20 of the 30 gain these races and the
    // rest gain nothing. The cap at the table size keeps the index in range should a field have
    // more than six boats.
    const int ranks = std::min(TicketsOfField(kind, std::max(n, 0)), kind.combinations);
    for (int r = 1; r <= ranks; ++r) tally[static_cast<size_t>(r)].Tickets += races;
  });

  TallyHits(parts, [&kind](const vt::ScanRow& rs) {
    if (rs.IsNull(0) || WholeOf(rs, 0) < 1) return 0;  // a payout without a popularity rank
    const qint64 ninki = WholeOf(rs, 0);
    // The rank is the index itself, so one beyond the table must raise before it is used.
    if (ninki > kind.combinations) RaiseNoRow(kind, u"人気 "_s + QString::number(ninki));
    return static_cast<int>(ninki);
  });
  return parts.Total();
}

}  // namespace analyze
