#include "book/book_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "book/book_learn.h"
#include "control/game_rec.h"
#include "control/settings.h"

namespace {

double default_random() {
  if constexpr (learning_form) return static_cast<float>(genrand());
  return std::rand() / (RAND_MAX + 1.0);
}

double (*random_source)() = default_random;

}  // namespace

int64_t start_book_weight(const book_rec& r) { return r.score > 0 ? 1 : 0; }

// The raw score s, scaled by f^x where n = W + L (at least 1), x = (W - L) / n and f = min(n^2,
// 4000): equal wins and losses leave s as it is, a move that only won is raised up to 4000
// times, one that lost more is lowered, and one whose wins are below two thirds of its losses
// is dropped. Computed in single precision, truncated toward zero.
int64_t main_book_weight(const book_rec& r) {
  if constexpr (learning_form)
    return r.score > 0 ? std::max<int64_t>(wins_scaled_score(r), 0) : 0;
  const int64_t w = r.wins, l = r.losses;
  if (r.score <= 0 || w * 15 < l * 10) return 0;
  const float n = std::max(static_cast<float>(w + l), 1.0f);
  const float x = (static_cast<float>(w) - static_cast<float>(l)) / n;
  const float f = std::min(n * n, 4000.0f);
  const float weight = std::pow(f, x) * static_cast<float>(r.score);
  if (!(weight >= 1.0f)) return 0;
  if (weight >= static_cast<float>(BOOK_WEIGHT_MAX)) return BOOK_WEIGHT_MAX;
  return static_cast<int64_t>(weight);
}

double power_of_1_1(int64_t n) {
  uint64_t e = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  double base = 1.1, result = 1.0;
  for (; e != 0; e >>= 1) {
    if (e & 1) result *= base;
    base *= base;
  }
  return n < 0 ? 1.0 / result : result;
}

double wins_scaled_value(const book_rec& r) {
  if (r.score == 0) return 0;  // 0 times any power, an infinite one included
  const double w = static_cast<double>(static_cast<float>(r.score)) * power_of_1_1(r.wins);
  const double limit = static_cast<double>(BOOK_WEIGHT_MAX);
  return w >= limit ? limit : w <= -limit ? -limit : w;
}

int64_t wins_scaled_score(const book_rec& r) { return static_cast<int64_t>(wins_scaled_value(r)); }

double book_random() { return random_source(); }

void set_book_random(double (*source)()) { random_source = source ? source : default_random; }

int pick_by_weight(const int64_t* weights, int n, double r, int* order) {
  int64_t total = 0;
  for (int i = 0; i < n; i++) {
    order[i] = i;
    if (weights[i] > 0) total += weights[i];
  }
  if (total <= 0) return -1;
  std::stable_sort(order, order + n, [&](int a, int b) { return weights[a] > weights[b]; });
  int64_t sum = 0;
  for (int i = 0; i < n && weights[order[i]] > 0; i++) {
    sum += weights[order[i]];
    if (static_cast<double>(sum) / static_cast<double>(total) >= r) return i;
  }
  return -1;  // r at or beyond 1: only a replaced random source gives one
}

move choose_book_move(std::FILE* f, const position& p, int64_t (*rule)(const book_rec&),
                      tree_search* ts, book_pick* picked) {
  if (!f) return move();
  position gen = p;
  move_list list;
  gen.allmoves(&list, ts);
  const int64_t count = book_record_count(f);
  int64_t weights[MAX_MOVES];
  book_pick found[MAX_MOVES];
  for (int i = 0; i < list.count; i++) {
    const bool hit = find_record(p, list.mv[i].m, count, &found[i].rec, f);
    weights[i] = hit ? rule(found[i].rec) : 0;
    if (hit) found[i].index = book_found_index;
  }
  int order[MAX_MOVES];
  const int pick = pick_by_weight(weights, list.count, book_random(), order);
  if (pick < 0) return move();
  if (picked) *picked = found[order[pick]];
  return list.mv[order[pick]].m;
}

move opening_book(uint64_t, position p, game_rec* g) {
  tree_search* ts = &g->ts;
  std::FILE* start = open_book(START_BOOK);
  move m = choose_book_move(start, p, start_book_weight, ts);
  if (start) std::fclose(start);
  if (!m.is_null()) return m;
  std::string path;
  std::FILE* main_book = open_book(BOOK_FILE, &path);
  book_pick picked;
  m = choose_book_move(main_book, p, main_book_weight, ts, &picked);
  if (main_book) std::fclose(main_book);
  if constexpr (learning_form)
    if (!m.is_null()) remember_book_pick(g, picked.rec, picked.index, path);
  return m;
}
