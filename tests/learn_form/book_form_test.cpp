// The learning form's book: 24-byte records with signed fields, the choice weighted by 1.1 to the
// learned wins and drawn from the key generator, the build without results and with squared
// scores, the editor's signed fields, and the remembered list of main-book picks.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "../book/book_test_util.h"
#include "../control/stdin_feed.h"
#include "book/book_learn.h"
#include "control/settings.h"
#include "search/hash.h"

namespace {

TEST(learn_book_layout, a_record_is_24_little_endian_bytes_with_signed_fields) {
  static_assert(BOOK_REC_SIZE == 24);
  const book_rec r = learn_record(0x8877665544332211ULL, -2, 7, -5);
  unsigned char bytes[24];
  std::memset(bytes, 0xAA, sizeof bytes);
  encode_book_rec(r, bytes);
  const unsigned char want[24] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                  0xFE, 0xFF, 0xFF, 0xFF, 0x07, 0x00, 0x00, 0x00,
                                  0xFB, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(bytes, want, 24), 0);
  bytes[21] = 0x5A;  // padding is never read
  const book_rec back = decode_book_rec(bytes);
  EXPECT_EQ(back.key, r.key);
  EXPECT_EQ(back.score, -2);
  EXPECT_EQ(back.gambit, 7);
  EXPECT_EQ(back.wins, -5);
}

TEST(learn_book_choice, main_book_weights_are_the_score_times_1_1_to_the_wins) {
  struct weight_case { int score, wins; int64_t weight; };
  const weight_case cases[] = {
      {100, 0, 100},
      {100, 5, 161},             // 1.61051
      {100, -5, 62},             // 0.62092
      {1000, 1, 1100},
      {25000000, 23, 223857560}, // the largest built score at the cap: beyond 32 bits once summed
      {0, 40, 0},                // 0 or less is never played
      {-7, 3, 0},
      {5, 100000, BOOK_WEIGHT_MAX},
      {5, INT32_MIN, 0},
  };
  for (const weight_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.score << " wins " << c.wins);
    const int64_t w = main_book_weight(learn_record(1, c.score, 0, c.wins));
    EXPECT_LE(std::llabs(w - c.weight), c.weight / 10000000) << w;
  }
  EXPECT_EQ(start_book_weight(learn_record(1, 3, 0, -50)), 1);
  EXPECT_EQ(start_book_weight(learn_record(1, 0, 0, 50)), 0);
  EXPECT_EQ(start_book_weight(learn_record(1, -1, 0, 50)), 0);
  EXPECT_DOUBLE_EQ(power_of_1_1(-2), 1.0 / (1.1 * 1.1));
}

TEST(learn_book_choice, the_draw_is_the_seeded_generators_next_number_in_single_precision) {
  set_book_random(nullptr);
  sgenrand(4357);
  const double first = book_random(), second = book_random();
  sgenrand(4357);
  EXPECT_EQ(first, static_cast<double>(static_cast<float>(genrand())));
  EXPECT_EQ(second, static_cast<double>(static_cast<float>(genrand())));
  EXPECT_NE(first, second);
}

double fixed_r = 0;
double fixed_random() { return fixed_r; }

class learn_book_files : public ::testing::Test {
 protected:
  scratch_dir dir;
  std::string main_book = dir.file("main.dat");
  char saved_main[sizeof BOOK_FILE], saved_start[sizeof START_BOOK];
  int saved_learning = BOOK_LEARNING;
  static void SetUpTestSuite() {
    if (!hash_table) set_hash_size(16);
  }
  void SetUp() override {
    std::memcpy(saved_main, BOOK_FILE, sizeof BOOK_FILE);
    std::memcpy(saved_start, START_BOOK, sizeof START_BOOK);
    std::snprintf(BOOK_FILE, sizeof BOOK_FILE, "%s", main_book.c_str());
    std::snprintf(START_BOOK, sizeof START_BOOK, "%s", dir.file("no-start.dat").c_str());
    start_position();
    set_book_random(fixed_random);
  }
  void TearDown() override {
    std::memcpy(BOOK_FILE, saved_main, sizeof BOOK_FILE);
    std::memcpy(START_BOOK, saved_start, sizeof START_BOOK);
    BOOK_LEARNING = saved_learning;
    set_book_random(nullptr);
    post = 0;
    start_position();
  }
  static void sorted_book(const std::string& name, std::vector<book_rec> records) {
    std::sort(records.begin(), records.end(),
              [](const book_rec& a, const book_rec& b) { return a.key < b.key; });
    write_book(name, records);
  }
  static int64_t index_of(const std::string& name, uint64_t key) {
    const std::vector<book_rec> all = read_book(name);
    for (size_t i = 0; i < all.size(); i++)
      if (all[i].key == key) return int64_t(i);
    return -1;
  }
};

TEST_F(learn_book_files, learned_wins_weigh_the_choice_and_main_book_picks_are_remembered) {
  // 100 × 1.1^7 = 194 against 100: the heavier move has the first 194/294 of the draw.
  sorted_book(main_book, {learn_record(key_after("e4"), 100, 0, 0),
                          learn_record(key_after("d4"), 100, 0, 7),
                          learn_record(key_after("c4"), 0, 0, 30)});
  struct draw_case { double r; const char* move; };
  const draw_case draws[] = {{0.0, "d4"}, {0.65, "d4"}, {0.67, "e4"}, {1.0, "e4"}};
  position start = after("");  // set up before the picks: a set-up empties the list
  const int64_t d4_at = index_of(main_book, key_after("d4"));
  const int64_t e4_at = index_of(main_book, key_after("e4"));
  const uint64_t d4_key = key_after("d4"), e4_key = key_after("e4"), nf3_key = key_after("Nf3");
  start_position();
  for (const draw_case& d : draws) {
    fixed_r = d.r;
    const move m = opening_book(0, start, &game);
    EXPECT_EQ(m, start.parse_move(d.move, nullptr)) << d.r;
  }
  ASSERT_EQ(game.learn_count, 4);
  EXPECT_EQ(remembered_pick(0).rec.key, d4_key);
  EXPECT_EQ(remembered_pick(0).rec.wins, 7);
  EXPECT_EQ(remembered_pick(0).index, d4_at);
  EXPECT_EQ(remembered_pick(0).path, main_book);
  EXPECT_EQ(remembered_pick(3).rec.key, e4_key);
  EXPECT_EQ(remembered_pick(3).index, e4_at);

  // The list has 100 slots; a closed list takes nothing.
  for (int i = 0; i < 150; i++) opening_book(0, start, &game);
  EXPECT_EQ(game.learn_count, LEARN_BOOK_SLOTS);
  game.learn_count = -1;
  opening_book(0, start, &game);
  EXPECT_EQ(game.learn_count, -1);

  // Start-book picks are not remembered.
  game.learn_count = 0;
  const std::string start_book = dir.file("start.dat");
  sorted_book(start_book, {learn_record(nf3_key, 1, 0, 0)});
  std::snprintf(START_BOOK, sizeof START_BOOK, "%s", start_book.c_str());
  EXPECT_EQ(opening_book(0, start, &game), start.parse_move("Nf3", nullptr));
  EXPECT_EQ(game.learn_count, 0);
}

TEST_F(learn_book_files, a_book_is_built_in_the_24_byte_layout_with_squared_scores_and_read_back) {
  std::vector<std::vector<uint64_t>> keys;
  // The games name the engine and give results: the learning form counts no results.
  const std::string pgn = random_games_pgn(7, 300, 24, &keys);
  std::map<uint64_t, int64_t> seen;
  for (const std::vector<uint64_t>& game_keys : keys)
    for (size_t ply = 0; ply < game_keys.size() && ply < 20; ply++) seen[game_keys[ply]]++;

  // A minimum of 0 or less divides as 1 (and keeps every counted record).
  for (int min_count : {2, 1, 0, -3, 7}) {
    SCOPED_TRACE(min_count);
    build_options o;
    o.depth = 20;
    o.min_count = min_count;
    o.buffer_records = 97;  // several chunks and merge passes
    o.merge_fan_in = 3;
    const std::string out = dir.file("built" + std::to_string(min_count) + ".dat");
    ASSERT_TRUE(build(pgn, out, o));
    std::vector<book_rec> want;
    const float m = float(std::max(min_count, 1));
    for (const auto& [key, s] : seen) {
      if (s < min_count) continue;
      const float q = std::min(float(s), 5000.0f * m) / m;
      want.push_back(learn_record(key, int(q * q), 0, 0));
    }
    ASSERT_EQ(int64_t(fs::file_size(out)), int64_t(want.size()) * 24);
    std::vector<book_rec> all = read_book(out);
    ASSERT_EQ(all.size(), want.size());
    ASSERT_GT(all.size(), 50u);
    for (size_t i = 0; i < all.size(); i++) {
      ASSERT_EQ(all[i].key, want[i].key) << i;
      EXPECT_EQ(all[i].score, want[i].score) << i;
      EXPECT_EQ(all[i].gambit, 0);
      EXPECT_EQ(all[i].wins, 0);
    }
    // Every position of the first game is found by the lookup of its move.
    std::FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::istringstream words(pgn.substr(pgn.find("\n\n") + 2, pgn.find("\n\n[") - pgn.find("\n\n") - 2));
    position p = start_position();
    std::string w;
    int ply = 0;
    while (words >> w && ply < 20) {
      if (w.back() == '.') continue;
      const move mv = p.parse_move(w.c_str(), nullptr);
      if (mv.is_null()) break;
      book_rec r;
      const bool hit = find_record(p, mv, book_record_count(f), &r, f) == 1;
      p.exec_move(mv, 0);
      EXPECT_EQ(hit, seen[p.hcode] >= min_count) << w;
      ply++;
    }
    EXPECT_GT(ply, 10);
    std::fclose(f);
  }

  // Counted 3 times with a minimum of 1 scores 9; the tags reset the board like any line.
  const std::string small = dir.file("small.dat");
  build_options o;
  o.depth = 4;
  o.min_count = 1;
  ASSERT_TRUE(build("[Event \"a\"]\n[White \"Corvane\"]\n[Result \"1-0\"]\n1. e4 e5 1-0\n"
                    "[Event \"b\"]\n1. e4 c5\n# a comment line\n1. e4 e5 2. Nf3\n",
                    small, o));
  EXPECT_EQ(read_book(small).size(), 4u);
  std::FILE* f = std::fopen(small.c_str(), "rb");
  book_rec r;
  ASSERT_TRUE(find_key(key_after("e4"), book_record_count(f), &r, f));
  EXPECT_EQ(r.score, 9);
  EXPECT_EQ(r.wins, 0);
  ASSERT_TRUE(find_key(key_after("e4 e5"), book_record_count(f), &r, f));
  EXPECT_EQ(r.score, 4);
  std::fclose(f);
}

// A file that is no book of this form is refused by the editor and kept byte for byte: text of
// any length, and a console-form book, whose 16-byte records read as 24-byte ones fall out of
// order. The build refuses a depth below 1 before anything is written; a minimum count beyond
// the console form's largest score is taken, since the learning form's scores are not capped.
TEST_F(learn_book_files, the_book_tools_refuse_what_would_damage_a_file_or_build_an_empty_book) {
  const std::string book = dir.file("edit.dat");
  std::string text;
  for (int i = 0; text.size() < 480; i++) text += "line " + std::to_string(i) + " of my notes\n";
  const unsigned char console_book[48] = {1, 0, 0, 0, 0, 0, 0, 9, 5, 0, 0, 0, 10, 0, 10, 0,
                                          2, 0, 0, 0, 0, 0, 0, 9, 5, 0, 0, 0, 10, 0, 10, 0,
                                          3, 0, 0, 0, 0, 0, 0, 9, 5, 0, 0, 0, 10, 0, 10, 0};
  // Text whose records have keys in order: one line of one record, and lines whose length
  // divides a record's (equal keys), in ASCII and in UTF-8.
  const std::string only_text = " Not a book file: " + book + " holds only text!\n";
  std::string hello, utf8_lines;
  for (int i = 0; i < 10; i++) hello += "hello world\n";
  for (int i = 0; i < 4; i++) utf8_lines += "\xC3\xA9t\xC3\xA9: e4 e5 \xE2\x82\xAC Nf3 d6\n";
  struct refusal { const char* what; std::string bytes; std::string says; };
  const refusal cases[] = {
      {"text", text.substr(0, 399),
       " Not a book file: 399 bytes are not a whole number of 24-byte records!\n"},
      {"text of whole records", text.substr(0, 480), " out of key order!\n"},
      {"a console-form book", std::string(console_book, console_book + 48),
       " Not a book file: records 0 and 1 are out of key order!\n"},
      {"a line of one record", "Notes for my book: e4!!\n", only_text},
      {"equal lines", hello, only_text},
      {"equal lines in UTF-8", utf8_lines, only_text},
  };
  position p = start_position();
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.what);
    write_text(book, c.bytes);
    std::string printed;
    {
      stdin_feed feed(book + "\ne4\ny\n5\n0\n");
      testing::internal::CaptureStdout();
      edit_book(p.hcode, &p);
      printed = testing::internal::GetCapturedStdout();
    }
    EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
    EXPECT_EQ(read_bytes(book), c.bytes);
  }

  sorted_book(book, {learn_record(key_after("e4"), 4, 0, 1)});
  const std::string before = read_bytes(book);
  for (int depth : {0, -5}) {
    build_options o;
    o.depth = depth;
    std::string printed;
    EXPECT_FALSE(build("1. e4 e5 *\n", book, o, &printed));
    EXPECT_EQ(printed, " The line depth must be 1 or more: no book written\n");
    EXPECT_EQ(read_bytes(book), before);
  }
  // A minimum count that no record reaches leaves the old book as it is, up to the largest.
  for (int min_count : {70000, INT32_MAX}) {
    build_options o;
    o.depth = 4;
    o.min_count = min_count;
    std::string printed;
    EXPECT_FALSE(build("1. e4 e5 *\n", book, o, &printed));
    EXPECT_NE(printed.find("No record reached the minimum count: the book " + book +
                           " is left as it was\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(read_bytes(book), before);
  }
  EXPECT_EQ(dir.entries().size(), 1u);
}

TEST_F(learn_book_files, the_editor_works_on_signed_fields_and_scaled_scores) {
  const std::string book = dir.file("edit.dat");
  sorted_book(book, {learn_record(key_after("e4"), 100, 0, 5),    // weighs 161
                     learn_record(key_after("d4"), 100, 2, -5),   // 62
                     learn_record(key_after("Nf3"), 0, 0, 9)});   // 0: in the total, not listed
  const std::string answers = book + "\ne4\n0\ny\n50\n1\n-3\nNc3\ny\n-4\n-1\n0\n";
  position p = start_position();
  std::string printed;
  {
    stdin_feed feed(answers);
    testing::internal::CaptureStdout();
    edit_book(p.hcode, &p);
    printed = testing::internal::GetCapturedStdout();
  }
  EXPECT_NE(printed.find("  Move:    d4 play %: 27.8, gambit: 2"), std::string::npos) << printed;
  // 161.051 / 223: the scaled score is divided whole, not its integer part.
  EXPECT_NE(printed.find("  Move:    e4 play %: 72.2, gambit: 0"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("Nf3 play"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" raw score: 100 gambit flag: 0 wins: 5\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Enter gambit flag:  Enter book wins: \nEnter a move"), std::string::npos)
      << printed;
  EXPECT_EQ(printed.find("losses"), std::string::npos) << printed;
  // The total follows the edit: 223 - 100 + 123.
  EXPECT_NE(printed.find(" Enter raw score (current total = 246): "), std::string::npos) << printed;

  // 50 % of the rest (223 - 100) is 123; wins may go negative; the new record keeps its sign.
  std::vector<book_rec> want = {learn_record(key_after("e4"), 123, 1, -3),
                                learn_record(key_after("d4"), 100, 2, -5),
                                learn_record(key_after("Nf3"), 0, 0, 9),
                                learn_record(key_after("Nc3"), -4, -1, 0)};
  const std::string expected = dir.file("expected.dat");
  sorted_book(expected, want);
  EXPECT_EQ(read_bytes(book), read_bytes(expected));

  // Scaled scores 1.1, 1 and 3.3 over the total of their integer parts, 5.
  sorted_book(book, {learn_record(key_after("e4"), 1, 0, 1), learn_record(key_after("d4"), 1, 0, 0),
                     learn_record(key_after("c4"), 3, 0, 1)});
  {
    stdin_feed feed(book + "\n0\n");
    testing::internal::CaptureStdout();
    edit_book(p.hcode, &p);
    printed = testing::internal::GetCapturedStdout();
  }
  for (const char* line : {"  Move:    c4 play %:   66, gambit: 0",
                           "  Move:    e4 play %:   22, gambit: 0",
                           "  Move:    d4 play %:   20, gambit: 0"})
    EXPECT_NE(printed.find(line), std::string::npos) << line << "\n" << printed;

  // Built scores reach 25,000,000: 99 % of the rest is worked out in 64 bits and held to 32.
  sorted_book(book, {learn_record(key_after("e4"), 25000000, 0, 0),
                     learn_record(key_after("d4"), 25000000, 0, 0)});
  {
    stdin_feed feed(book + "\ne4\n0\ny\n99\n0\n0\n0\n");
    testing::internal::CaptureStdout();
    edit_book(p.hcode, &p);
    printed = testing::internal::GetCapturedStdout();
  }
  EXPECT_NE(printed.find("play %:   50"), std::string::npos) << printed;
  EXPECT_NE(printed.find(" Raw score limited to 2147483647\n"), std::string::npos) << printed;
  sorted_book(expected, {learn_record(key_after("e4"), INT32_MAX, 0, 0),
                         learn_record(key_after("d4"), 25000000, 0, 0)});
  EXPECT_EQ(read_bytes(book), read_bytes(expected));
}

}  // namespace
