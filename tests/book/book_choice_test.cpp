#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>

#include "book/book_choice.h"
#include "book_test_util.h"
#include "control/settings.h"
#include "search/hash.h"
#include "search/search.h"

namespace {

TEST(book_weight, main_book_weights_follow_wins_and_losses) {
  struct weight_case { int wins, losses, score; int64_t weight; int64_t slack; };
  const weight_case cases[] = {
      {10, 10, 37, 37, 0},           // equal results: the raw score
      {0, 0, 5, 5, 0},               // n = 1, x = 0
      {30, 10, 1, 40, 0},            // n 40, x 0.5, f 1600: 40 s
      {30, 10, 100, 4000, 0},
      {10, 15, 1000, 276, 1},        // n 25, x -0.2, f 625: about 0.276 s
      {10, 16, 1000, 0, 0},          // wins below two thirds of losses: dropped
      {64, 0, 3, 12000, 0},          // f capped at 4000
      {65535, 0, 65535, 262140000, 0},
      {50, 0, 0, 0, 0},              // score 0 is never played
  };
  for (const weight_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wins << "/" << c.losses << " s " << c.score);
    const int64_t w = main_book_weight(record(1, c.score, 0, c.wins, c.losses));
    EXPECT_LE(std::llabs(w - c.weight), c.slack) << w;
  }
  EXPECT_EQ(start_book_weight(record(1, 500)), 1);
  EXPECT_EQ(start_book_weight(record(1, 0)), 0);
}

TEST(book_weight, the_walk_picks_the_first_entry_whose_share_reaches_r) {
  const int64_t weights[] = {30, 0, 70};
  int order[3];
  struct pick_case { double r; int entry; };
  const pick_case cases[] = {{0.0, 2}, {0.69, 2}, {0.7, 2}, {0.7000001, 0}, {0.9999999, 0}};
  for (const pick_case& c : cases) {
    const int i = pick_by_weight(weights, 3, c.r, order);
    ASSERT_GE(i, 0) << c.r;
    EXPECT_EQ(order[i], c.entry) << c.r;
  }
  const int64_t none[] = {0, 0};
  EXPECT_EQ(pick_by_weight(none, 2, 0.5, order), -1);
  EXPECT_EQ(pick_by_weight(none, 0, 0.5, order), -1);
}

std::mt19937 seeded_rng;
double seeded_random() { return std::uniform_real_distribution<double>(0.0, 1.0)(seeded_rng); }

// Start and main books of the test in a private folder, the random source seeded, and every
// setting put back afterwards.
class book_choice : public ::testing::Test {
 protected:
  scratch_dir dir;
  char saved_start[sizeof START_BOOK], saved_main[sizeof BOOK_FILE];
  void SetUp() override {
    std::memcpy(saved_start, START_BOOK, sizeof saved_start);
    std::memcpy(saved_main, BOOK_FILE, sizeof saved_main);
    std::snprintf(START_BOOK, sizeof START_BOOK, "%s", dir.file("start.dat").c_str());
    std::snprintf(BOOK_FILE, sizeof BOOK_FILE, "%s", dir.file("main.dat").c_str());
    seeded_rng.seed(12345);
    set_book_random(seeded_random);
  }
  void TearDown() override {
    std::memcpy(START_BOOK, saved_start, sizeof saved_start);
    std::memcpy(BOOK_FILE, saved_main, sizeof saved_main);
    set_book_random(nullptr);
  }
  static void books(std::vector<book_rec> start, std::vector<book_rec> main_book) {
    for (auto* list : {&start, &main_book})
      std::sort(list->begin(), list->end(), [](const book_rec& a, const book_rec& b) { return a.key < b.key; });
    write_book(START_BOOK, start);
    write_book(BOOK_FILE, main_book);
  }
  // How often each move (in SAN) is chosen in n calls at p.
  static std::map<std::string, int> picks(position p, int n) {
    std::map<std::string, int> seen;
    for (int i = 0; i < n; i++) {
      move m = opening_book(p.hcode, p, &game);
      char san[16] = "none";
      if (!m.is_null()) p.print_move(m, san, nullptr);
      seen[san]++;
    }
    return seen;
  }
};

TEST_F(book_choice, the_start_book_comes_first_and_weighs_every_playable_move_alike) {
  books({record(key_after("e4"), 1), record(key_after("d4"), 900), record(key_after("c4"), 0)},
        {record(key_after("Nf3"), 1000)});
  std::map<std::string, int> seen = picks(start_position(), 2000);
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen["e4"], 1000, 120);
  EXPECT_NEAR(seen["d4"], 1000, 120);
}

TEST_F(book_choice, the_main_book_answers_when_the_start_book_has_nothing_and_weights_its_moves) {
  // The start book's only record has score 0; the main book weighs e4 30, d4 70 (W = L), Nf3 40
  // (30 wins, 10 losses on a score of 1), and drops c4 (10 wins, 16 losses).
  books({record(key_after("e4"), 0)},
        {record(key_after("e4"), 30), record(key_after("d4"), 70),
         record(key_after("Nf3"), 1, 0, 30, 10), record(key_after("c4"), 500, 0, 10, 16)});
  const int n = 14000;
  std::map<std::string, int> seen = picks(start_position(), n);
  EXPECT_EQ(seen.size(), 3u);
  const std::map<std::string, double> share = {{"e4", 30 / 140.0}, {"d4", 70 / 140.0}, {"Nf3", 40 / 140.0}};
  double chi2 = 0;
  for (const auto& [san, p] : share) chi2 += std::pow(seen[san] - n * p, 2) / (n * p);
  EXPECT_LT(chi2, 13.8) << "e4 " << seen["e4"] << " d4 " << seen["d4"] << " Nf3 " << seen["Nf3"];
}

TEST_F(book_choice, no_books_or_no_moves_give_no_book_move) {
  EXPECT_TRUE(opening_book(0, start_position(), &game).is_null());  // neither file exists
  books({}, {record(key_after("e4"), 5)});
  EXPECT_EQ(picks(after("d4"), 3)["none"], 3);  // no record for any reply
  game_rec& g = game;
  ASSERT_TRUE(g.setboard("7k/5Q2/6K1/8/8/8/8/8", 'b', "-", "-"));  // stalemate
  EXPECT_TRUE(opening_book(0, g.pos, &game).is_null());
  // A book of garbage bytes is read as records and does no harm.
  write_text(BOOK_FILE, std::string(1000, '\xff'));
  EXPECT_TRUE(opening_book(0, start_position(), &game).is_null());
}

TEST_F(book_choice, the_search_plays_a_book_move_at_once_and_the_third_miss_turns_the_book_off) {
  if (!hash_table) set_hash_size(16);
  books({}, {record(key_after("e4"), 5), record(key_after("e4 e5 Nf3"), 5)});
  game_rec& g = game;
  g.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-");
  g.book = 1;
  g.ts.book_misses = 0;
  g.ts.max_depth = 2;
  post = 0;
  position p = start_position();
  move m = g.ts.search(p, 100000, 1, &g);
  EXPECT_EQ(m, p.parse_move("e4", nullptr));
  EXPECT_EQ(g.ts.book_misses, 0);
  position q = after("d4");
  for (int miss = 1; miss <= 3; miss++) {
    EXPECT_EQ(g.book, 1) << miss;
    g.ts.search(q, 100000, 2, &g);
    EXPECT_EQ(g.ts.book_misses, miss);
  }
  EXPECT_EQ(g.book, 0);
  // The book stays off, even for a position it knows.
  position r = after("e4 e5");
  EXPECT_NE(g.ts.search(r, 100000, 3, &g), r.parse_move("Nf3", nullptr));
  g.book = 1;
  g.ts.book_misses = 0;
  g.ts.max_depth = 200;
}

}  // namespace
