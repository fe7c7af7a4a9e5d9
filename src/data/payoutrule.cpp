#include "data/payoutrule.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace payoutrule {

namespace {

// The places a kind pays down to: 複勝 two, 拡連複 three, the others as
// many as they name.
int PlacesPaid(const odds::BetKind& kind) {
  if (kind.shoshiki == 2) return 2;
  if (kind.shoshiki == 23) return 3;
  return kind.boats;
}

// The boats sharing each place, by place - 1.
std::array<int, 6> Shared(const Finish& finish) {
  std::array<int, 6> shared{};
  for (const int p : finish.place)
    if (p >= 1 && p <= 6) ++shared[static_cast<size_t>(p - 1)];
  return shared;
}

// Every order of `length` placed boats in which each boat stands where its
// place allows, as digits.
std::vector<std::vector<int>> Orders(const Finish& finish, int length) {
  const std::array<int, 6> shared = Shared(finish);
  std::vector<std::vector<int>> out;
  std::vector<int> order;
  const auto extend = [&](const auto& self) -> void {
    if (static_cast<int>(order.size()) == length) {
      out.push_back(order);
      return;
    }
    const int position = static_cast<int>(order.size()) + 1;
    for (int b = 1; b <= 6; ++b) {
      const int p = finish.place[static_cast<size_t>(b - 1)];
      if (p < 1 || p > 6 || std::find(order.begin(), order.end(), b) != order.end()) continue;
      if (p > position || position >= p + shared[static_cast<size_t>(p - 1)]) continue;
      order.push_back(b);
      self(self);
      order.pop_back();
    }
  };
  extend(extend);
  return out;
}

int Digits(const std::vector<int>& boats) {
  int v = 0;
  for (const int b : boats) v = v * 10 + b;
  return v;
}

// Each `size` boats of `boats` (ascending) as digits.
void Subsets(std::vector<int> boats, int size, std::vector<int>& out) {
  std::sort(boats.begin(), boats.end());
  std::vector<int> pick;
  const auto choose = [&](const auto& self, size_t from) -> void {
    if (static_cast<int>(pick.size()) == size) {
      out.push_back(Digits(pick));
      return;
    }
    for (size_t i = from; i < boats.size(); ++i) {
      pick.push_back(boats[i]);
      self(self, i + 1);
      pick.pop_back();
    }
  };
  choose(choose, 0);
}

QString Combination(const odds::BetKind& kind, int digits) {
  QString s = QString::number(digits);
  QString out;
  for (qsizetype i = 0; i < s.size(); ++i) {
    if (i > 0) out += kind.ordered ? u'-' : u'=';
    out += s[i];
  }
  return out;
}

}  // namespace

QString CheckFinish(const Finish& finish) {
  const std::array<int, 6> shared = Shared(finish);
  for (size_t b = 0; b < 6; ++b) {
    const int p = finish.place[b];
    if (p < 0 || p > 6) return u"艇 %1 の着順 (%2) がありえません。"_s.arg(b + 1).arg(p);
    if (p > 0 && finish.refunded[b]) return u"返還の艇 (%1) に着順があります。"_s.arg(b + 1);
  }
  // Places from 1 on, each place p shared by n boats followed by p + n.
  int expected = 1;
  for (int p = 1; p <= 6; ++p) {
    const int n = shared[static_cast<size_t>(p - 1)];
    if (n == 0) continue;
    if (p != expected) return u"着順が続いていません (%1着)。"_s.arg(p);
    expected = p + n;
  }
  return {};
}

KindWinners Winners(const Finish& finish, const odds::BetKind& kind) {
  KindWinners w;
  if (!CheckFinish(finish).isEmpty()) {
    w.established = false;
    return w;
  }
  int placed = 0, starters = 0;
  for (size_t b = 0; b < 6; ++b) {
    if (finish.place[b] > 0) ++placed;
    if (!finish.refunded[b]) ++starters;
  }
  const int paid = PlacesPaid(kind);
  // 複勝 is one boat in no order, but pays as a set (two places).
  const bool ordered = kind.ordered && kind.shoshiki != 2;
  const bool noLosing = ordered ? (starters < kind.boats || starters <= 1) : starters <= paid;
  if (placed < kind.boats || noLosing) {
    w.established = false;
    return w;
  }
  if (ordered) {
    for (const std::vector<int>& order : Orders(finish, kind.boats)) w.combinations.push_back(Digits(order));
  } else {
    // The sets of the winning orders down to the places paid (within the
    // boats home when fewer finished), each of the kind's size within them.
    for (const std::vector<int>& order : Orders(finish, std::min(paid, placed)))
      Subsets(order, kind.boats, w.combinations);
    w.partial = kind.shoshiki == 2 || kind.shoshiki == 23;
  }
  std::sort(w.combinations.begin(), w.combinations.end());
  w.combinations.erase(std::unique(w.combinations.begin(), w.combinations.end()), w.combinations.end());
  return w;
}

QString CheckKind(const Finish& finish, const odds::BetKind& kind, int intHatubai,
                  const std::vector<int>& combinations) {
  const QString name = QString::fromUtf16(kind.name);
  if (const QString why = CheckFinish(finish); !why.isEmpty()) return why;
  const KindWinners w = Winners(finish, kind);
  if (intHatubai == 2 || intHatubai == 3) {
    if (!combinations.empty())
      return name + u" は"_s + (intHatubai == 2 ? u"不成立"_s : u"特払い"_s) + u"なのに組番があります。"_s;
  }
  if (!w.established) {
    if (intHatubai != 2) return name + u" は着順から不成立のはずです。"_s;
    return {};
  }
  if (intHatubai == 2) return name + u" は着順から不成立ではありません。"_s;
  if (intHatubai == 3) return {};
  if (intHatubai != 1) return name + u" の発売の印 (%1) がありえません。"_s.arg(intHatubai);
  if (combinations.empty()) return name + u" の払戻金がありません。"_s;
  std::vector<int> seen;
  for (const int c : combinations) {
    if (std::find(seen.begin(), seen.end(), c) != seen.end())
      return name + u" の組番 "_s + Combination(kind, c) + u" が二度あります。"_s;
    seen.push_back(c);
    if (!std::binary_search(w.combinations.begin(), w.combinations.end(), c))
      return name + u" の組番 "_s + Combination(kind, c) + u" は着順に合いません。"_s;
  }
  if (!w.partial) {
    for (const int c : w.combinations)
      if (std::find(seen.begin(), seen.end(), c) == seen.end())
        return name + u" の組番 "_s + Combination(kind, c) + u" がありません。"_s;
  }
  return {};
}

}  // namespace payoutrule
