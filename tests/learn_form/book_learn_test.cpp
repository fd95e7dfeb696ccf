// Book learning on a fixture book: the end-of-search step credits, debits and takes back the
// remembered main-book picks in the file they came from, compared byte for byte with the book
// expected.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "../book/book_test_util.h"
#include "book/book_learn.h"
#include "control/settings.h"
#include "search/hash.h"

namespace {

// The key after moves; setting up the start position would reset the game's list, which is kept.
uint64_t key_of(const std::string& moves) {
  const int count = game.learn_count, won = game.learn_won, book_on = game.book;
  const uint64_t key = key_after(moves);
  game.learn_count = count;
  game.learn_won = won;
  game.book = book_on;
  return key;
}

class book_learning : public ::testing::Test {
 protected:
  scratch_dir dir;
  std::string book = dir.file("main.dat");
  std::vector<book_rec> records;
  int saved_learning = BOOK_LEARNING;

  static void SetUpTestSuite() {
    if (!hash_table) set_hash_size(16);
  }
  void SetUp() override {
    start_position();
    BOOK_LEARNING = 1;
    game.book_learn_on = 1;
    game.book = 0;
    game.ts.pondering = game.ts.analysis_mode = game.ts.test_mode = 0;
    records = {learn_record(key_of("e4"), 10, 0, 0),    learn_record(key_of("d4"), 20, 0, 3),
               learn_record(key_of("c4"), 5, 0, 22),    learn_record(key_of("Nf3"), 7, 0, 23),
               learn_record(key_of("e4 e5"), 9, 0, -2), learn_record(key_of("d4 d5"), 4, 0, 0)};
    sort(&records);
    write_book(book, records);
  }
  void TearDown() override {
    BOOK_LEARNING = saved_learning;
    start_position();
  }
  static void sort(std::vector<book_rec>* r) {
    std::sort(r->begin(), r->end(), [](const book_rec& a, const book_rec& b) { return a.key < b.key; });
  }
  // Remembers the main-book pick of the record after moves, as the book choice does.
  void pick(const std::string& moves, const std::string& file = "") {
    const std::string name = file.empty() ? book : file;
    const std::vector<book_rec> now = read_book(name);
    for (size_t i = 0; i < now.size(); i++)
      if (now[i].key == key_of(moves)) return remember_book_pick(&game, now[i], int64_t(i), name);
    FAIL() << moves << " is not in the book";
  }
  // A search of the game ends with the given change_score.
  static void search_ends(int score) {
    game.ts.change_score = score;
    book_learning_after_search(&game.ts, &game);
  }
  // The fixture records with the wins of some changed, as bytes.
  std::string expected(const std::map<std::string, int>& wins, std::vector<book_rec> base = {}) {
    if (base.empty()) base = records;
    for (book_rec& r : base)
      for (const auto& [moves, w] : wins)
        if (r.key == key_of(moves)) r.wins = w;
    const std::string name = dir.file("expected.dat");
    write_book(name, base);
    return read_bytes(name);
  }
};

TEST_F(book_learning, credits_debits_and_take_backs_follow_the_scores_of_the_game) {
  struct learn_case {
    const char* what;
    std::vector<int> scores;  // change_score of each search out of the book
    int change;               // then on each picked record
    int learn_won, learn_count;
  };
  const learn_case cases[] = {
      {"credit", {600}, +1, 2, -1},
      {"credit taken back later", {600, 100, -600}, 0, 0, -1},
      {"debit", {-600}, -1, 0, -1},
      {"a debit closes the list", {-600, -600, 600, -600}, -1, 0, -1},
      {"five pawns exactly do nothing", {500, -500, 0}, 0, 0, 2},
      {"one above the threshold", {500, 501}, +1, 2, -1},
      {"one take-back per game", {600, -600, -600, 600}, 0, 0, -1},
  };
  for (const learn_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_book(book, records);
    game.learn_count = game.learn_won = 0;
    pick("e4");
    pick("e4 e5");
    for (int s : c.scores) search_ends(s);
    EXPECT_EQ(read_bytes(book), expected({{"e4", 0 + c.change}, {"e4 e5", -2 + c.change}}));
    EXPECT_EQ(game.learn_won, c.learn_won);
    EXPECT_EQ(game.learn_count, c.learn_count);
  }
}

TEST_F(book_learning, nothing_is_learned_without_both_switches_or_after_ponder_analysis_and_suites) {
  const std::string untouched = read_bytes(book);
  struct off_case { const char* what; int* field; };
  off_case cases[] = {{"parameter off", &BOOK_LEARNING},  {"game switch off", &game.book_learn_on},
                      {"ponder search", &game.ts.pondering}, {"analysis", &game.ts.analysis_mode},
                      {"test suite", &game.ts.test_mode}, {"book still on", &game.book}};
  for (const off_case& c : cases) {
    SCOPED_TRACE(c.what);
    const int saved = *c.field;
    *c.field = c.field == &BOOK_LEARNING || c.field == &game.book_learn_on ? 0 : 1;
    game.learn_count = game.learn_won = 0;
    pick("e4");
    search_ends(900);
    search_ends(-900);
    EXPECT_EQ(read_bytes(book), untouched);
    EXPECT_EQ(game.learn_count, 1);  // still open: a later search may learn
    *c.field = saved;
  }
}

TEST_F(book_learning, a_credit_stops_at_23_wins_and_a_take_back_still_lowers) {
  pick("c4");
  pick("Nf3");
  search_ends(700);
  EXPECT_EQ(read_bytes(book), expected({{"c4", 23}, {"Nf3", 23}}));
  search_ends(-700);
  EXPECT_EQ(read_bytes(book), expected({{"c4", 22}, {"Nf3", 22}}));
}

TEST_F(book_learning, records_are_found_by_key_when_moved_and_skipped_when_gone) {
  pick("d4 d5");
  pick("d4");
  pick("d4");  // picked twice (a hint, then the move): learns once
  // An editor insertion before every record moves them all one place on.
  const book_rec first = learn_record(1, 3, 0, 0);
  ASSERT_TRUE(insert_book_record(book, first));
  std::vector<book_rec> shifted = records;
  shifted.insert(shifted.begin(), first);
  search_ends(800);
  EXPECT_EQ(read_bytes(book), expected({{"d4 d5", 1}, {"d4", 4}}, shifted));

  // A record no longer in the book is skipped; the file never grows.
  game.learn_count = game.learn_won = 0;
  std::vector<book_rec> fewer;
  for (const book_rec& r : records)
    if (r.key != key_of("d4")) fewer.push_back(r);
  write_book(book, records);
  pick("e4");
  pick("d4");
  write_book(book, fewer);
  search_ends(-800);
  EXPECT_EQ(read_bytes(book), expected({{"e4", -1}}, fewer));
}

TEST_F(book_learning, only_the_wins_change_and_only_in_the_file_the_record_was_read_from) {
  pick("e4");
  // Edited after the pick: the learning keeps the edit.
  std::vector<book_rec> edited = records;
  for (book_rec& r : edited)
    if (r.key == key_of("e4")) r.score = 77, r.gambit = 1;
  write_book(book, edited);
  // The main book's name now points elsewhere: the pick's own file is written.
  const std::string other = dir.file("other.dat");
  write_book(other, records);
  char saved[sizeof BOOK_FILE];
  std::memcpy(saved, BOOK_FILE, sizeof BOOK_FILE);
  std::snprintf(BOOK_FILE, sizeof BOOK_FILE, "%s", other.c_str());
  search_ends(600);
  std::memcpy(BOOK_FILE, saved, sizeof BOOK_FILE);
  EXPECT_EQ(read_bytes(book), expected({{"e4", 1}}, edited));
  EXPECT_EQ(read_bytes(other), expected({}));
}

TEST_F(book_learning, a_book_that_cannot_be_written_is_reported_and_the_list_closed) {
  pick("e4");
  pick("d4");
  fs::remove(book);
  testing::internal::CaptureStdout();
  search_ends(600);
  // The line is ended: the move announced next stands on a line of its own.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nError(NoBookUpdate)\n");
  EXPECT_FALSE(fs::exists(book));
  EXPECT_EQ(game.learn_count, -1);

  // A folder in its place cannot be opened for writing either.
  game.learn_count = game.learn_won = 0;
  write_book(book, records);
  pick("e4");
  fs::remove(book);
  fs::create_directory(book);
  testing::internal::CaptureStdout();
  search_ends(-600);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nError(NoBookUpdate)\n");
}

// A text file put in the book's place after the picks is named and left byte for byte as it
// was, even where the remembered key stands in it (its first eight bytes at the remembered
// place), and the list is closed.
TEST_F(book_learning, a_text_file_in_the_books_place_is_named_and_left_as_it_was) {
  std::string hello;
  for (int i = 0; i < 10; i++) hello += "hello world\n";
  for (const std::string& text : {std::string("Notes for my book: e4!!\n"), hello}) {
    SCOPED_TRACE(text);
    start_position();
    write_text(book, text);
    const book_rec r = decode_book_rec(reinterpret_cast<const unsigned char*>(text.data()));
    remember_book_pick(&game, r, int64_t(text.size() / 24 - 1), book);
    testing::internal::CaptureStdout();
    search_ends(-600);  // a debit: one win less would be written
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\nError(NoBookUpdate--not a book file: " + book + " holds only text)\n");
    EXPECT_EQ(read_bytes(book), text);
    EXPECT_EQ(game.learn_count, -1);
  }
}

TEST_F(book_learning, the_list_keeps_100_picks_and_takes_none_while_closed) {
  for (int i = 0; i < 130; i++) pick(i % 2 ? "e4" : "d4");
  EXPECT_EQ(game.learn_count, LEARN_BOOK_SLOTS);
  search_ends(600);
  EXPECT_EQ(read_bytes(book), expected({{"e4", 1}, {"d4", 4}}));
  EXPECT_EQ(game.learn_won, LEARN_BOOK_SLOTS);
  pick("c4");
  EXPECT_EQ(game.learn_count, -1);
  // A new set-up opens it again.
  start_position();
  EXPECT_EQ(game.learn_count, 0);
  EXPECT_EQ(game.learn_won, 0);
}

}  // namespace
