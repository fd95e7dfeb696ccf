// Choosing a book move: the start book first, the main book only when the start book gives none,
// each move weighted by its record and one picked at random by weight.
#ifndef CORVANE_BOOK_BOOK_CHOICE_H
#define CORVANE_BOOK_BOOK_CHOICE_H

#include <cstdint>

#include "board/position.h"
#include "book/book_file.h"

// The weight rules. A start-book record weighs 1 when it may be played at all. A main-book
// record weighs its raw score, raised for a move the engine won with more often than it lost and
// lowered for one it lost with, and 0 when it is not played. Weights never exceed
// BOOK_WEIGHT_MAX. In the learning form the main-book weight is the raw score times 1.1 raised to
// the learned wins (see wins_scaled_score), 0 for a raw score of 0 or less.
constexpr int64_t BOOK_WEIGHT_MAX = int64_t(1) << 40;
int64_t start_book_weight(const book_rec& r);
int64_t main_book_weight(const book_rec& r);

// 1.1 raised to the integer power n, by repeated squaring in double precision (a negative power
// gives the reciprocal).
double power_of_1_1(int64_t n);
// The learning form's scaled score: the raw score (in single precision) times 1.1^wins in double
// precision, held within +-BOOK_WEIGHT_MAX, whatever the sign of the score; wins_scaled_score is
// its integer part (truncated toward zero).
double wins_scaled_value(const book_rec& r);
int64_t wins_scaled_score(const book_rec& r);

// The random source of the choice: a number r with 0 <= r <= 1. By default it scales the system
// generator (seeded from the clock at start-up) so that the range is the same whatever RAND_MAX
// is; in the learning form it is the next number of the seeded key generator, rounded to single
// precision. set_book_random replaces it (null puts the default back).
double book_random();
void set_book_random(double (*source)());

// Sorts the list by weight (move_rec.score is not used; weights are parallel), highest first, and
// picks the first entry whose running share of the total reaches r. Returns the index picked into
// the sorted order given back in order[], or -1 when no weight is positive.
int pick_by_weight(const int64_t* weights, int n, double r, int* order);

// A book move for p, or 0 when neither book gives one. The key is not used; g supplies the search
// tree that move generation takes for its ordering context. In the learning form a main-book
// pick is remembered, with its record number and file, for book learning.
move opening_book(uint64_t key, position p, game_rec* g);

// The picked move's record as read and its record number.
struct book_pick {
  book_rec rec;
  int64_t index = -1;
};

// The book move of one book file (null when it cannot be opened), weighted by rule; 0 when none.
// *picked, when given, gets the picked move's record.
move choose_book_move(std::FILE* f, const position& p, int64_t (*rule)(const book_rec&),
                      tree_search* ts, book_pick* picked = nullptr);

#endif
