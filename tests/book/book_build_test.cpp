#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>

#include "../control/child_process.h"
#include "../control/stdin_feed.h"
#include "book/book_build.h"
#include "book_test_util.h"
#include "perft_lib.h"

namespace {

build_options main_book(int depth, int min_count) {
  build_options o;
  o.depth = depth;
  o.min_count = min_count;
  return o;
}

// The record of the position after moves, or a record with score -1 when the book has none.
struct found { int score, wins, losses; };
found lookup(const std::string& book, const std::string& moves) {
  std::FILE* f = std::fopen(book.c_str(), "rb");
  if (!f) return {-1, 0, 0};
  book_rec r;
  const bool hit = find_key(key_after(moves), book_record_count(f), &r, f);
  std::fclose(f);
  if (!hit) return {-1, 0, 0};
  return {int(r.score), int(r.wins), int(r.losses)};
}

// The books' temporary folders go to a private folder, so that leftovers can be seen.
class book_build : public ::testing::Test {
 protected:
  scratch_dir dir;
  scratch_dir tmp;
  std::string saved_tmpdir;
  void SetUp() override {
    const char* t = std::getenv("TMPDIR");
    saved_tmpdir = t ? t : "";
    setenv("TMPDIR", tmp.path().c_str(), 1);
  }
  void TearDown() override {
    EXPECT_TRUE(tmp.entries().empty()) << "temporary files left behind";
    if (saved_tmpdir.empty()) unsetenv("TMPDIR"); else setenv("TMPDIR", saved_tmpdir.c_str(), 1);
  }
  std::string file(const std::string& name) { return dir.file(name); }
};

const char* const RESULTS_PGN =
    "[Event \"won as White\"]\n[White \"Corvane\"]\n[Black \"Someone\"]\n[Result \"1-0\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 1-0\n\n"
    "[Event \"won as Black\"]\n[White \"Someone\"]\n[Black \"Corvane 1.0\"]\n[Result \"0-1\"]\n\n"
    "1. e4 c5 2. Nf3 0-1\n\n"
    "[Event \"drawn\"]\n[White \"Corvane\"]\n[Black \"Someone\"]\n[Result \"1/2-1/2\"]\n\n"
    "1. d4 d5 1/2-1/2\n\n"
    "[Event \"lost as White\"]\n[White \"Corvane\"]\n[Black \"Someone\"]\n[Result \"0-1\"]\n\n"
    "1. d4 Nf6 0-1\n\n"
    "[Event \"not ours: other capitals\"]\n[White \"corvane\"]\n[Black \"Someone\"]\n[Result \"1-0\"]\n\n"
    "1. e4 e5 2. Nf3 Nf6 3. Nxe5 1-0\n";

TEST_F(book_build, counts_moves_and_the_engines_wins_and_losses_by_side_and_result) {
  const std::string book = file("results.dat");
  ASSERT_TRUE(build(RESULTS_PGN, book, main_book(40, 0)));
  struct expect { const char* moves; found f; };
  const expect cases[] = {
      {"e4", {3, 11, 10}},           // our win as White; the other two games change no results
      {"e4 e5", {2, 10, 10}},        // Black's move in a game we won as White
      {"e4 c5", {1, 11, 10}},        // our winning move as Black
      {"e4 c5 Nf3", {1, 10, 10}},
      {"d4", {2, 10, 11}},           // drawn once, lost once as White
      {"d4 Nf6", {1, 10, 10}},
      {"e4 e5 Nf3 Nf6 Nxe5", {1, 10, 10}},
      {"c4", {-1, 0, 0}},
  };
  for (const expect& c : cases) {
    SCOPED_TRACE(c.moves);
    const found f = lookup(book, c.moves);
    EXPECT_EQ(f.score, c.f.score);
    if (f.score >= 0) {
      EXPECT_EQ(f.wins, c.f.wins);
      EXPECT_EQ(f.losses, c.f.losses);
    }
  }
  // Keys ascend strictly.
  std::vector<book_rec> all = read_book(book);
  for (size_t i = 1; i < all.size(); i++) EXPECT_LT(all[i - 1].key, all[i].key);
}

TEST_F(book_build, line_depth_and_minimum_count_select_the_records) {
  struct select_case { int depth, min_count; const char* moves; bool kept; };
  const select_case cases[] = {
      {2, 1, "e4 e5", true},     {2, 1, "e4 e5 Nf3", false},  // the third half-move is cut
      {3, 1, "e4 e5 Nf3", true},
      {40, 3, "e4", true},       {40, 4, "e4", false},        // e4 was played 3 times
      {40, 2, "d4", true},       {40, 2, "e4 c5", false},
      {40, -5, "e4 c5", true},
  };
  for (const select_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << " " << c.min_count << " " << c.moves);
    const std::string book = file("select.dat");
    fs::remove(book);  // a book that would hold no record is written only where there is none
    ASSERT_TRUE(build(RESULTS_PGN, book, main_book(c.depth, c.min_count)));
    EXPECT_EQ(lookup(book, c.moves).score >= 0, c.kept);
  }
}

TEST_F(book_build, comments_variations_glyphs_and_marks_are_skipped_in_real_pgn) {
  const std::string clean =
      "[Event \"x\"]\n[White \"Corvane\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n"
      "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 1-0\n";
  const std::string messy =
      "{ A file comment that names moves: Nf3 d4 }\r\n"
      "[Event \"x\"]\r\n[White \"Corvane\"]\r\n[Black \"B\"]\r\n[Result \"1-0\"]\r\n\r\n"
      "1. e4 {+0.25/10 0.5s} e5 {-0.10/9 0.4s} 2.Nf3!? $1 Nc6?! ; Nf6 would be a move here\r\n"
      "3. Bb5 (3. Bc4 Bc5 (3... Nf6) 4. c3) 3... a6 4.Ba4{comment}Nf6 5. O-O! Be7 $14 1-0\r\n"
      "% an escape line: e4 e5\r\n" +
      std::string(5000, ' ') + "\r\n";
  const std::string a = file("clean.dat"), b = file("messy.dat");
  ASSERT_TRUE(build(clean, a, main_book(40, 1)));
  ASSERT_TRUE(build(messy, b, main_book(40, 1)));
  EXPECT_EQ(read_book(a).size(), 10u);
  EXPECT_EQ(read_bytes(a), read_bytes(b));
  EXPECT_EQ(lookup(b, "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7").score, 1);
  EXPECT_EQ(lookup(b, "e4").wins, 11);
}

TEST_F(book_build, a_word_that_is_not_a_move_ends_the_counting_of_its_game_only) {
  const std::string pgn =
      "[Event \"a\"]\n1. e4 e5 2. Qh5 Zz9 3. Nf3 ( 3. Bc4 *\n"
      "[Event \"b\"]\n1. d4 d5 *\n";
  const std::string book = file("stop.dat");
  ASSERT_TRUE(build(pgn, book, main_book(40, 1)));
  EXPECT_EQ(lookup(book, "e4 e5 Qh5").score, 1);
  EXPECT_EQ(read_book(book).size(), 5u);  // e4 e5 Qh5, d4 d5
  EXPECT_EQ(lookup(book, "d4 d5").score, 1);
}

// A word is read as it stands: one that holds a NUL character is no move, not the move before
// the NUL, and ends the counting of its game as any other word that is no move.
TEST_F(book_build, a_move_word_holding_a_nul_is_no_move) {
  using namespace std::string_literals;
  const std::string book = file("nul.dat");
  ASSERT_TRUE(build("[Event \"a\"]\n1. e4 e5\0x 2. Nf3 *\n"s, book, main_book(40, 1)));
  EXPECT_EQ(read_book(book).size(), 1u);  // e4 alone
  EXPECT_EQ(lookup(book, "e4").score, 1);
  EXPECT_EQ(lookup(book, "e4 e5").score, -1);
}

TEST_F(book_build, only_legal_moves_are_counted_in_check_and_in_castling) {
  struct legality_case { const char* pgn; size_t records; const char* last_counted; };
  const legality_case cases[] = {
      // 3. Bb5 gives check; a6 leaves it standing, so Ba4 and Nc6 are not counted either.
      {"1. d4 d5 2. e4 e5 3. Bb5 a6 4. Ba4 Nc6 *", 5, "d4 d5 e4 e5 Bb5"},
      // a6 leaves the king to be taken: no king capture, no moves without a king.
      {"1. e4 f5 2. Qh5+ a6 3. Qxe8 Nf6 *", 3, "e4 f5 Qh5"},
      // A way out of check is counted, and so is the game after it.
      {"1. e4 f5 2. Qh5+ g6 3. Qxg6+ hxg6 4. d3 *", 7, "e4 f5 Qh5 g6 Qxg6 hxg6 d3"},
      // The king went home: castling written as the king's two steps has no right left.
      {"1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. Ke2 Ke7 5. Ke1 Ke8 6. e1g1 Nf6 *", 10,
       "e4 e5 Nf3 Nc6 Bc4 Bc5 Ke2 Ke7 Ke1 Ke8"},
      {"1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. e1g1 Nf6 *", 8, "e4 e5 Nf3 Nc6 Bc4 Bc5 O-O Nf6"},
  };
  for (const legality_case& c : cases) {
    SCOPED_TRACE(c.pgn);
    const std::string book = file("legal.dat");
    ASSERT_TRUE(build(std::string("[Event \"x\"]\n") + c.pgn + "\n", book, main_book(40, 1)));
    EXPECT_EQ(read_book(book).size(), c.records);
    EXPECT_EQ(lookup(book, c.last_counted).score, 1);
  }
}

TEST_F(book_build, every_game_of_debians_eco_file_is_read) {
  const std::string eco = "/usr/share/pgn-extract/eco.pgn";
  if (!fs::exists(eco)) GTEST_SKIP() << "pgn-extract is not installed";
  // Each line's first move, read straight from the text: "1. b4 *" and the like.
  std::ifstream in(eco);
  std::map<std::string, int> first_moves;
  std::string line;
  int games = 0;
  while (std::getline(in, line)) {
    if (line.rfind("1. ", 0) != 0) continue;
    games++;
    first_moves[line.substr(3, line.find(' ', 3) - 3)]++;
  }
  ASSERT_GT(games, 1000);
  std::FILE* f = std::fopen(eco.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  const std::string book = file("eco.dat");
  testing::internal::CaptureStdout();
  ASSERT_TRUE(build_book_from(f, int64_t(fs::file_size(eco)), book, start_position(), main_book(1, 1)));
  testing::internal::GetCapturedStdout();
  std::fclose(f);
  EXPECT_EQ(read_book(book).size(), first_moves.size());
  for (const auto& [san, count] : first_moves) EXPECT_EQ(lookup(book, san).score, count) << san;
}

TEST_F(book_build, a_start_book_counts_only_the_marked_moves) {
  build_options start;
  start.start_book = true;
  start.depth = 2;        // not used by a start book
  start.min_count = 50;   // neither
  const std::string book = file("start.dat");
  ASSERT_TRUE(build("[Event \"s\"]\n1. e4! e5 2. Nf3! Nc6 3. Bb5 a6 4. Ba4! *\n"
                    "[Event \"t\"]\n1. d4 d5 *\n", book, start));
  EXPECT_EQ(lookup(book, "e4").score, 1);
  EXPECT_EQ(lookup(book, "e4 e5").score, -1);
  EXPECT_EQ(lookup(book, "e4 e5 Nf3").score, 1);
  EXPECT_EQ(lookup(book, "e4 e5 Nf3 Nc6 Bb5 a6 Ba4").score, 1);
  EXPECT_EQ(lookup(book, "d4").score, -1);
  EXPECT_EQ(read_book(book).size(), 3u);
}

TEST_F(book_build, chunk_size_does_not_change_the_book_and_matches_a_direct_count) {
  std::vector<std::vector<uint64_t>> keys;
  const std::string pgn = random_games_pgn(7, 300, 24, &keys);
  build_options small = main_book(20, 2), large = main_book(20, 2);
  small.buffer_records = 8;
  small.merge_fan_in = 3;  // several merge passes
  const std::string a = file("small.dat"), b = file("large.dat");
  std::string printed;
  ASSERT_TRUE(build(pgn, a, small, &printed));
  EXPECT_NE(printed.find("Sorting records for chunk 2\n"), std::string::npos);
  ASSERT_TRUE(build(pgn, b, large));
  EXPECT_EQ(read_bytes(a), read_bytes(b));

  // A direct count: every position within the depth counted once per visit, and a win or a loss
  // when the engine made the move in a decided game (game n: the engine is White when n % 4 is 0,
  // Black when it is 2; the result is 1-0, 0-1, 1/2-1/2 by n % 3).
  std::map<uint64_t, book_rec> expected;
  for (size_t n = 0; n < keys.size(); n++) {
    for (size_t ply = 0; ply < keys[n].size() && ply < 20; ply++) {
      book_rec& r = expected[keys[n][ply]];
      if (r.score == 0) r = record(keys[n][ply], 0);
      r.score++;
      const bool white_moved = ply % 2 == 0;
      const bool ours = white_moved ? n % 4 == 0 : n % 4 == 2;
      if (ours && n % 3 != 2) {
        if ((n % 3 == 0) == white_moved) r.wins++; else r.losses++;
      }
    }
  }
  std::vector<book_rec> want;
  for (const auto& [key, r] : expected)
    if (r.score >= 2) want.push_back(r);
  std::vector<book_rec> all = read_book(b);
  ASSERT_GT(all.size(), 100u);
  ASSERT_EQ(all.size(), want.size());
  for (size_t i = 0; i < all.size(); i++) {
    ASSERT_EQ(all[i].key, want[i].key) << i;
    EXPECT_EQ(all[i].score, want[i].score) << i;
    EXPECT_EQ(all[i].wins, want[i].wins) << i;
    EXPECT_EQ(all[i].losses, want[i].losses) << i;
  }
}

// The progress lines: one for every counted move whose slot is a non-zero multiple of 1000,
// whether the slot is new or found again.
TEST_F(book_build, a_progress_line_comes_with_every_count_in_a_slot_of_a_thousand) {
  const std::string pgn = random_games_pgn(11, 120, 30);
  auto progress_lines = [&](const std::string& text) {
    std::string printed;
    EXPECT_TRUE(build(text, file("progress.dat"), main_book(40, 1), &printed));
    std::vector<std::string> lines;
    std::istringstream in(printed);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("Adding ", 0) == 0) lines.push_back(line);
    return lines;
  };
  const std::vector<std::string> once = progress_lines(pgn);
  ASSERT_FALSE(once.empty());
  EXPECT_EQ(once[0].rfind("Adding 1000th record to chunk 1, ", 0), 0u) << once[0];
  EXPECT_EQ(once[0].substr(once[0].size() - 6), "% done") << once[0];
  const std::vector<std::string> twice = progress_lines(pgn + pgn);
  ASSERT_EQ(twice.size(), 2 * once.size());
  // The second reading finds the same slots again, further on in the input.
  for (size_t i = 0; i < once.size(); i++) {
    const std::string head = once[i].substr(0, once[i].find(','));
    EXPECT_EQ(twice[i].substr(0, twice[i].find(',')), head);
    EXPECT_EQ(twice[once.size() + i].substr(0, twice[once.size() + i].find(',')), head);
  }
}

TEST_F(book_build, scores_of_one_key_in_two_chunks_add_up_to_the_cap) {
  // 40,000 games of 1. e4 in each of two chunks (a new position fills each buffer in between).
  std::string pgn;
  for (int chunk = 0; chunk < 2; chunk++) {
    for (int i = 0; i < 40000; i++) pgn += "[Event \"e\"]\n1. e4 *\n";
    pgn += "[Event \"f\"]\n1. d4 d5 2. c4 e6 *\n";
  }
  build_options o = main_book(40, 1);
  o.buffer_records = 4;
  const std::string book = file("cap.dat");
  ASSERT_TRUE(build(pgn, book, o));
  const found e4 = lookup(book, "e4");
  EXPECT_EQ(e4.score, 65535);
  EXPECT_EQ(e4.wins, 10);  // the fresh ten wins and losses count once, not once per chunk
  EXPECT_EQ(e4.losses, 10);
  EXPECT_EQ(lookup(book, "d4 d5 c4").score, 2);
}

TEST_F(book_build, the_chunk_limit_says_that_the_rest_was_not_read) {
  build_options o = main_book(40, 1);
  o.buffer_records = 2;
  o.max_chunks = 2;
  std::string printed;
  const std::string book = file("limit.dat");
  ASSERT_TRUE(build("[Event \"a\"]\n1. e4 e5 2. Nf3 Nc6 3. Bb5 *\n", book, o, &printed));
  EXPECT_NE(printed.find("the rest of the input was not read"), std::string::npos);
  EXPECT_EQ(read_book(book).size(), 4u);
  EXPECT_EQ(lookup(book, "e4 e5 Nf3 Nc6").score, 1);
}

TEST_F(book_build, a_failed_build_writes_nothing_and_leaves_the_old_book_whole) {
  const std::string book = file("old.dat");
  write_book(book, {record(1, 1), record(2, 2)});
  const std::string before = read_bytes(book);
  // The input cannot be read (a folder).
  std::FILE* in = std::fopen(dir.path().c_str(), "rb");
  ASSERT_NE(in, nullptr);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(build_book_from(in, 0, book, start_position(), main_book(40, 1)));
  const std::string printed = testing::internal::GetCapturedStdout();
  std::fclose(in);
  EXPECT_NE(printed.find("Error reading"), std::string::npos);
  EXPECT_EQ(read_bytes(book), before);
  // The output cannot be put in place (a folder stands there).
  fs::create_directory(file("taken"));
  std::string printed2;
  EXPECT_FALSE(build("1. e4 *\n", file("taken"), main_book(40, 1), &printed2));
  EXPECT_NE(printed2.find("no book written"), std::string::npos);
  // Nor in a folder that does not exist.
  EXPECT_FALSE(build("1. e4 *\n", file("no/such/book.dat"), main_book(40, 1)));
  // No temporary folder can be made for the chunks.
  setenv("TMPDIR", file("no/such/folder").c_str(), 1);
  std::string printed3;
  EXPECT_FALSE(build("1. e4 *\n", book, main_book(40, 1), &printed3));
  EXPECT_NE(printed3.find("Error creating a temporary folder for the chunks (no temporary folder: "),
            std::string::npos)
      << printed3;
  EXPECT_NE(printed3.find("): no book written\n"), std::string::npos) << printed3;
  setenv("TMPDIR", tmp.path().c_str(), 1);
  EXPECT_EQ(read_bytes(book), before);
  for (const std::string& e : dir.entries()) EXPECT_TRUE(e == "old.dat" || e == "taken") << e;
}

// Runs a build in a child process whose files may not grow past limit bytes, the signal of the
// limit ignored, so that a write fails as on a full disk; what the build printed.
std::string build_within(rlim_t limit, const std::string& pgn, const std::string& out,
                         build_options options) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    signal(SIGXFSZ, SIG_IGN);
    rlimit r;
    if (getrlimit(RLIMIT_FSIZE, &r) != 0) _exit(3);
    r.rlim_cur = limit;
    if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(3);
    std::string printed;
    build(pgn, out, options, &printed);
    const ssize_t n = write(ends[1], printed.data(), printed.size());
    _exit(n == ssize_t(printed.size()) ? 0 : 2);
  }
  close(ends[1]);
  std::string text;
  char block[4096];
  for (ssize_t n; (n = read(ends[0], block, sizeof block)) > 0;) text.append(block, size_t(n));
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? text : "the child process failed";
}

// A write that fails on the way (a chunk file, a merge pass, the book itself, here at a file
// size limit as on a full disk) is said with the system's reason, and the old book stays whole.
TEST_F(book_build, a_write_that_fails_is_said_with_its_reason) {
  const std::string pgn = random_games_pgn(7, 24, 40);  // about 900 records, of 16 or 24 bytes
  ASSERT_LT(pgn.size(), 9000u);
  struct write_case {
    const char* what;
    int buffer_records;
    int fan_in;
    const char* says;
  };
  const write_case cases[] = {
      {"a chunk", 50000, 64, "Error writing chunk file "},
      {"a merge pass", 250, 3, "Error merging chunk files into "},
      {"the book", 250, 64, "Error writing book file "},
  };
  const std::string book = file("old.dat");
  write_book(book, {record(1, 1), record(2, 2)});
  const std::string before = read_bytes(book);
  for (const write_case& c : cases) {
    SCOPED_TRACE(c.what);
    build_options options = main_book(40, 1);
    options.buffer_records = c.buffer_records;
    options.merge_fan_in = c.fan_in;
    const std::string printed = build_within(9000, pgn, book, options);
    EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
    EXPECT_NE(printed.find(" (File too large): no book written\n"), std::string::npos) << printed;
    EXPECT_EQ(read_bytes(book), before);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"old.dat"});
  }
}

// The book replaces the file its name leads to: a symbolic link stays a link, a replaced book
// keeps its mode, and a new one gets the default mode.
TEST_F(book_build, the_book_replaces_the_file_a_link_leads_to_and_keeps_its_mode) {
  struct output_case { const char* what; bool link; mode_t mode; };  // mode 0: none before
  const output_case cases[] = {
      {"plain file", false, 0644}, {"mode 600", false, 0600}, {"link", true, 0640}, {"missing", false, 0},
  };
  const mode_t mask = umask(0);
  umask(mask);
  for (const output_case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(file("shared"));
    fs::remove(file("book.dat"));
    fs::create_directory(file("shared"));
    const std::string data = c.link ? file("shared/real.dat") : file("book.dat");
    if (c.mode) {
      write_book(data, {record(1, 1)});
      ASSERT_EQ(chmod(data.c_str(), c.mode), 0);
    }
    if (c.link) fs::create_symlink("shared/real.dat", file("book.dat"));
    ASSERT_TRUE(build("[Event \"x\"]\n1. e4 e5 *\n", file("book.dat"), main_book(40, 1)));
    EXPECT_EQ(fs::is_symlink(file("book.dat")), c.link);
    EXPECT_EQ(read_book(data).size(), 2u);
    EXPECT_EQ(lookup(data, "e4").score, 1);
    struct stat st;
    ASSERT_EQ(stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode ? c.mode : 0666 & ~mask);
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
  }
}

// A signal during a build removes the chunk folder and the book's temporary file and ends the
// process by the signal; the old book stays whole. The build runs in a child that reads its PGN
// from a pipe, so that it is caught with its chunks on disk. It is ended from outside (SIGTERM,
// SIGHUP, SIGQUIT), or by its output being closed (as by "corvane | head"): its next message
// then raises SIGPIPE.
TEST_F(book_build, a_build_ended_by_a_signal_leaves_nothing_behind) {
  const std::string book = file("old.dat");
  write_book(book, {record(1, 1), record(2, 2)});
  const std::string before = read_bytes(book);
  // More than the builder's first read of 64 KB, so that it counts, then waits for the rest.
  std::string pgn;
  const std::string games = random_games_pgn(5, 40, 20);
  while (pgn.size() < 80000) pgn += games;
  struct end_case { int sig; bool output_closed; };
  const end_case cases[] = {
      {SIGTERM, false}, {SIGHUP, false}, {SIGQUIT, false}, {SIGPIPE, true},
  };
  for (const end_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sig << (c.output_closed ? " output closed" : ""));
    int feed[2], output[2];
    ASSERT_EQ(pipe(feed), 0);
    ASSERT_EQ(pipe(output), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(feed[1]);
      close(output[0]);
      // As the program runs: a closed output ends it, and no core file is left by SIGQUIT.
      signal(SIGPIPE, SIG_DFL);
      const rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      if (dup2(output[1], 1) < 0) _exit(2);
      close(output[1]);
      std::FILE* in = fdopen(feed[0], "rb");
      build_options o = main_book(40, 1);
      o.buffer_records = 16;
      o.max_chunks = 100000;
      build_book_from(in, 0, book, start_position(), o);
      _exit(0);
    }
    close(feed[0]);
    close(output[1]);
    // The child's messages are read away, so that it never waits on its output.
    const int flags = fcntl(output[0], F_GETFL);
    ASSERT_EQ(fcntl(output[0], F_SETFL, flags | O_NONBLOCK), 0);
    auto drain = [&] {
      char block[4096];
      while (read(output[0], block, sizeof block) > 0) {}
    };
    ASSERT_EQ(write(feed[1], pgn.data(), pgn.size()), ssize_t(pgn.size()));
    // The child waits for more input with its chunks written (a minute at most, for a busy
    // machine).
    bool chunks = false;
    for (int i = 0; i < 6000 && !chunks; i++) {
      drain();
      for (const auto& e : fs::recursive_directory_iterator(tmp.path()))
        if (e.path().filename().string().rfind("temp_bk.", 0) == 0) chunks = true;
      if (!chunks) usleep(10000);
    }
    EXPECT_TRUE(chunks);
    if (c.output_closed) {
      // Closed output, then the rest of the games: the build goes on and says so. The child may
      // end before it has read them all, which must not end the test.
      close(output[0]);
      const auto earlier = signal(SIGPIPE, SIG_IGN);
      const ssize_t fed = write(feed[1], pgn.data(), pgn.size());
      static_cast<void>(fed);
      close(feed[1]);
      signal(SIGPIPE, earlier);
    } else {
      kill(child, c.sig);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (!c.output_closed) {
      close(feed[1]);
      close(output[0]);
    }
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.sig);
    EXPECT_TRUE(tmp.entries().empty());
    EXPECT_EQ(read_bytes(book), before);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"old.dat"});
  }
}

// A build whose book would hold no record (nothing to count, or nothing kept) leaves an old book
// as it is and says why; where there was no book, the empty book is written and that is said.
TEST_F(book_build, a_book_without_a_record_never_replaces_a_book) {
  struct empty_case { const char* what; const char* pgn; build_options options; const char* why; };
  build_options start_book;
  start_book.start_book = true;
  const empty_case cases[] = {
      {"an empty file", "", main_book(40, 1), "No move was counted"},
      {"no game", "[Event \"none\"]\n{ nothing } *\n", main_book(40, 1), "No move was counted"},
      {"no move", "[Event \"x\"]\n1. Ke2 *\n", main_book(40, 1), "No move was counted"},
      {"a count no record reaches", "1. e4 e5 *\n", main_book(40, 65535),
       "No record reached the minimum count"},
      {"a start book without marks", "1. e4 e5 *\n", start_book, "No move was marked with \"!\""},
  };
  const std::string book = file("mb.dat"), none = file("new.dat");
  std::vector<book_rec> records;
  for (uint64_t k = 1; k <= 4096; k++) records.push_back(record(k, 1));  // 64 KB
  write_book(book, records);
  const std::string before = read_bytes(book);
  for (const empty_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string printed;
    EXPECT_FALSE(build(c.pgn, book, c.options, &printed));
    EXPECT_NE(printed.find(std::string(c.why) + ": the book " + book + " is left as it was\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(read_bytes(book), before);
    fs::remove(none);
    EXPECT_TRUE(build(c.pgn, none, c.options, &printed));
    EXPECT_NE(printed.find(std::string(c.why) + ": the book " + none + " is empty\n"),
              std::string::npos)
        << printed;
    EXPECT_TRUE(fs::exists(none));
    EXPECT_EQ(fs::file_size(none), 0u);
  }
  fs::remove(none);
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"mb.dat"});
}

// As a normal user, a book the user may not write is refused with the reason before anything is
// read, and left as it is.
TEST_F(book_build, a_book_the_user_may_not_write_is_refused_and_left_as_it_is) {
  const normal_user_folder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string book = folder.path() + "/mb.dat";
  write_book(book, {record(1, 1), record(2, 2)});
  const std::string before = read_bytes(book);
  ASSERT_EQ(chmod(book.c_str(), 0444), 0);
  ASSERT_TRUE(give_to_normal_user(book));
  ASSERT_TRUE(give_to_normal_user(folder.path()));
  const child_result r = run_as_normal_user([&] {
    std::string printed;
    const bool built = build("1. e4 e5 *\n", book, main_book(40, 1), &printed);
    return (built ? "built: " : "") + printed;
  });
  if (!r.ran) GTEST_SKIP() << r.text;
  EXPECT_EQ(r.text, "Error (cannot write " + book + ": Permission denied): no book written\n");
  EXPECT_EQ(read_bytes(book), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// As a normal user, a book the user may write in a folder the user may not write is built in
// place, as the shell would write it: the same file (and mode) holds the new book, nothing is
// left beside it or in the temporary folder, and a book that was not there is refused.
TEST_F(book_build, a_writable_book_in_a_folder_the_user_may_not_write_is_built_in_place) {
  const std::string pgn = "1. e4 e5 2. Nf3 *\n1. d4 d5 *\n";
  ASSERT_TRUE(build(pgn, file("expected.dat"), main_book(40, 1)));
  const std::string expected = read_bytes(file("expected.dat"));
  const normal_user_folder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string book = folder.path() + "/mb.dat", none = folder.path() + "/new.dat";
  std::vector<book_rec> records;
  for (uint64_t k = 1; k <= 100; k++) records.push_back(record(k, 1));  // longer than the new
  write_book(book, records);
  ASSERT_EQ(chmod(book.c_str(), 0640), 0);
  ASSERT_TRUE(give_to_normal_user(book));
  ASSERT_TRUE(give_to_normal_user(folder.path()));
  ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
  struct stat before = {};
  ASSERT_EQ(stat(book.c_str(), &before), 0);
  const child_result r = run_as_normal_user([&] {
    std::string printed, refused;
    const bool built = build(pgn, book, main_book(40, 1), &printed);
    const bool made = build(pgn, none, main_book(40, 1), &refused);
    return std::string(built ? "built" : "not built: " + printed) + "\n" +
           (made ? "made" : refused);
  });
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  if (!r.ran) GTEST_SKIP() << r.text;
  EXPECT_EQ(r.text, "built\nError (cannot create " + none + ": Permission denied): no book written\n");
  EXPECT_EQ(read_bytes(book), expected);
  struct stat after = {};
  ASSERT_EQ(stat(book.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
}

// The modes of the files in the temporary folder, seen when a write of the build stops at the
// file size limit; the test's child process then ends.
std::string staged_modes_dir;
int staged_modes_fd = -1;
void report_staged_modes(int) {
  std::string modes;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(staged_modes_dir, ec)) {
    struct stat st = {};
    if (e.is_regular_file(ec) && stat(e.path().c_str(), &st) == 0)
      modes += std::to_string(st.st_mode & 0777) + " ";
  }
  const ssize_t n = write(staged_modes_fd, modes.data(), modes.size());
  _exit(n == ssize_t(modes.size()) ? 0 : 2);
}

// A book written in place waits in the temporary folder, which other users share, readable by
// the user alone, whatever the user's file creation mask.
TEST_F(book_build, a_book_waiting_in_the_temporary_folder_is_the_users_alone) {
  const normal_user_folder folder;
  ASSERT_FALSE(folder.path().empty());
  const std::string book = folder.path() + "/mb.dat";
  write_book(book, {record(1, 1)});
  ASSERT_TRUE(give_to_normal_user(book));
  ASSERT_TRUE(give_to_normal_user(folder.path()));
  ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
  const std::string pgn = random_games_pgn(7, 24, 40);
  const child_result r = run_as_normal_user([&] {
    char pattern[] = "/tmp/corvane-staged-XXXXXX";
    if (!mkdtemp(pattern)) return std::string("no folder");
    staged_modes_dir = pattern;
    setenv("TMPDIR", pattern, 1);
    int ends[2];
    if (pipe(ends) != 0) return std::string("no pipe");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      close(ends[0]);
      staged_modes_fd = ends[1];
      umask(0);
      signal(SIGXFSZ, report_staged_modes);
      const rlimit limit{12000, 12000};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(3);
      build_options options = main_book(40, 1);
      options.buffer_records = 250;  // chunks within the limit, the book beyond it
      build(pgn, book, options);
      _exit(4);
    }
    close(ends[1]);
    std::string modes;
    char block[256];
    for (ssize_t n; (n = read(ends[0], block, sizeof block)) > 0;) modes.append(block, size_t(n));
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    fs::remove_all(staged_modes_dir);
    return modes + "/ " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
  });
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  if (!r.ran) GTEST_SKIP() << r.text;
  EXPECT_EQ(r.text, std::to_string(0600) + " / 0");
}

// The dialogue through standard input.
std::string dialogue(const std::string& answers) {
  stdin_feed feed(answers);
  testing::internal::CaptureStdout();
  build_book(start_position());
  return testing::internal::GetCapturedStdout();
}

TEST_F(book_build, the_dialogue_asks_its_questions_and_builds) {
  const std::string pgn = file("in.pgn"), book = file("out.dat");
  write_text(pgn, RESULTS_PGN);
  const std::string printed = dialogue(pgn + "\nn\n40\n2\n" + book + "\n");
  EXPECT_EQ(printed,
            " Enter name of book text file: "
            " Will this be a starting book\n  (special format for pgn file, see start.pgn)? (y/n): "
            " Enter line depth of book: "
            " Enter the minimum number of times a move must be played: "
            " Enter the name for the output book: "
            " Building book.... please wait.\n"
            "Sorting records for last chunk\n Writing book file...\n");
  EXPECT_EQ(lookup(book, "e4").score, 3);
  EXPECT_EQ(lookup(book, "e4 c5").score, -1);
  // A start book skips the depth and count questions.
  const std::string start_book = file("start.dat");
  write_text(pgn, "1. e4! e5 *\n");
  EXPECT_EQ(dialogue(pgn + "\ny\n" + start_book + "\n"),
            " Enter name of book text file: "
            " Will this be a starting book\n  (special format for pgn file, see start.pgn)? (y/n): "
            " Enter the name for the output book: "
            " Building book.... please wait.\n"
            "Sorting records for last chunk\n Writing book file...\n");
  EXPECT_EQ(read_book(start_book).size(), 1u);
}

TEST_F(book_build, the_dialogue_ends_cleanly_on_bad_or_missing_answers) {
  const std::string pgn = file("in.pgn"), book = file("out.dat");
  write_text(pgn, RESULTS_PGN);
  fs::create_symlink("loop.pgn", file("loop.pgn"));  // exists, and cannot be opened
  ASSERT_EQ(mkfifo(file("fifo.pgn").c_str(), 0600), 0);
  struct answer_case { std::string input; const char* says; };
  const answer_case cases[] = {
      {"", "Input ended"},
      {pgn + "\n", "Input ended"},
      {pgn + "\nn\n", "Input ended"},
      {pgn + "\nn\n40\n", "Input ended"},
      {pgn + "\nn\n40\n1\n", "Input ended"},
      {pgn + "\nn\nforty\n1\n" + book + "\n", "Not a number"},
      {pgn + "\nn\n40\nmany\n" + book + "\n", "Not a number"},
      {std::string(6000, 'x') + "\n", "Answer too long"},
      {file("missing.pgn") + "\nn\n40\n1\n" + book + "\n", "File not found!\n"},
      {file("loop.pgn") + "\nn\n40\n1\n" + book + "\n",
       "The PGN file cannot be read (Too many levels of symbolic links): no book written\n"},
      // Only a regular file is read: a FIFO or a device would hold the build.
      {file("fifo.pgn") + "\nn\n40\n1\n" + book + "\n",
       "The PGN file cannot be read (a FIFO, not a file): no book written\n"},
      {"/dev/zero\nn\n40\n1\n" + book + "\n",
       "The PGN file cannot be read (a character device, not a file): no book written\n"},
      {pgn + "\nn\n40\n1\n" + pgn + "\n", "must not be the input file"},
  };
  alarm(60);  // were a FIFO or a device read, the build would wait on it
  for (const answer_case& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 80));
    const std::string printed = dialogue(c.input);
    EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
    EXPECT_FALSE(fs::exists(book));
  }
  alarm(0);
  EXPECT_EQ(read_bytes(pgn), RESULTS_PGN);
}

// A line depth below 1 would count no move, and a minimum count above the largest score keep no
// record: either would put an empty book over the old one. Both are refused as soon as they are
// answered, like a number too large to read: the old book stays byte for byte, and no chunk or
// temporary file is made (the fixture checks the temporary folder).
TEST_F(book_build, answers_that_would_build_an_empty_book_leave_the_old_one_whole) {
  const std::string pgn = file("in.pgn"), book = file("old.dat");
  write_text(pgn, RESULTS_PGN);
  write_book(book, {record(key_after("e4"), 3), record(key_after("d4"), 2)});
  const std::string before = read_bytes(book);
  struct answer_case { std::string depth_and_count; const char* says; };
  const answer_case cases[] = {
      {"-5\n1", " The line depth must be 1 or more: no book written\n"},
      {"0\n1", " The line depth must be 1 or more: no book written\n"},
      {"99999999999\n1", " Not a number.\n"},
      {"40\n99999999999", " Not a number.\n"},
      {"40\n65536", " The minimum count must be 65535 or less: no book written\n"},
  };
  for (const answer_case& c : cases) {
    SCOPED_TRACE(c.depth_and_count);
    const std::string printed = dialogue(pgn + "\nn\n" + c.depth_and_count + "\n" + book + "\n");
    EXPECT_NE(printed.find(c.says), std::string::npos) << printed;
    EXPECT_EQ(printed.find("Building book"), std::string::npos) << printed;
    EXPECT_EQ(read_bytes(book), before);
  }
  std::string printed;
  EXPECT_FALSE(build(RESULTS_PGN, book, main_book(0, 1), &printed));
  EXPECT_EQ(printed, " The line depth must be 1 or more: no book written\n");
  EXPECT_EQ(read_bytes(book), before);
  EXPECT_EQ(dir.entries().size(), 2u);

  // The largest depth counts whole games, and a word that is not a move still ends its game's
  // counting without the half-move counter running past the largest number.
  ASSERT_TRUE(build("1. e4 e5 xx Nf3 Nc6 *\n[Event \"b\"]\n1. d4 *\n", book,
                    main_book(INT32_MAX, 1)));
  EXPECT_EQ(lookup(book, "e4 e5").score, 1);
  EXPECT_EQ(lookup(book, "e4 e5 Nf3").score, -1);
  EXPECT_EQ(lookup(book, "d4").score, 1);
}

TEST(pgn_moves, every_legal_move_reads_back_from_its_san_and_coordinates) {
  // Positions along seeded random games, with promotions, castling and en passant among them,
  // and a few set-ups for the rarer cases.
  std::vector<position> positions;
  std::vector<std::vector<uint64_t>> keys;
  std::mt19937 rng(99);
  for (int g = 0; g < 60; g++) {
    position p = start_position();
    for (int ply = 0; ply < 120; ply++) {
      positions.push_back(p);
      move_list list;
      p.allmoves(&list, &game.ts);
      std::vector<move> legal;
      for (int i = 0; i < list.count; i++) {
        position c = p;
        if (c.exec_move(list.mv[i].m, 0)) legal.push_back(list.mv[i].m);
      }
      if (legal.empty()) break;
      p.exec_move(legal[rng() % legal.size()], 0);
    }
  }
  const char* fens[][2] = {
      {"r3k2r/1P6/8/2pP4/8/8/6p1/R3K2R", "w"},  // castling both ways, promotions with capture
      {"4k3/8/8/8/3pP3/8/8/4K3", "b"},           // en passant after e2-e4 (set below)
      {"N3k3/8/8/8/8/8/8/N3K2N", "w"},           // three knights: full-square disambiguation
      {"1k6/8/8/8/8/8/8/R3K2R", "w"},
  };
  for (auto& f : fens) {
    game.setboard(f[0], f[1][0], "KQkq", f[1][0] == 'b' ? "e3" : "-");
    positions.push_back(game.pos);
  }
  int checked = 0;
  for (const position& p : positions) {
    position gen = p;
    move_list list;
    gen.allmoves(&list, &game.ts);
    for (int i = 0; i < list.count; i++) {
      const move m = list.mv[i].m;
      position want = p;
      if (!want.exec_move(m, 0)) continue;
      char san[16];
      gen = p;
      gen.print_move(m, san, &game.ts);
      char coordinates[8];
      coordinate_text(m, coordinates);
      for (const std::string& text :
           {std::string(san), std::string(coordinates), std::string(san) + "!?"}) {
        position got;
        const move read = read_pgn_move(p, text.c_str(), &got);
        ASSERT_EQ(read.code(), m.code()) << text;
        ASSERT_EQ(got.hcode, want.hcode) << text;
        checked++;
      }
    }
  }
  EXPECT_GT(checked, 20000);
  // In check: only the evasions read, and a piece pinned to its king does not make the text of
  // the other piece that may interpose ambiguous.
  game.setboard("4r2k/8/8/6N1/1b6/8/P2N4/4K3", 'w', "-", "-");
  const position in_check = game.pos;
  ASSERT_TRUE(in_check.check);
  struct evasion_case { const char* text; const char* legal_as; };
  const evasion_case evasions[] = {
      {"Ne4", "g5e4"}, {"Nge4", "g5e4"}, {"Nde4", nullptr}, {"Nf3", nullptr},
      {"a3", nullptr},  {"Ke2", nullptr},  {"Kf2", "e1f2"},  {"Kd1", "e1d1"},
  };
  for (const evasion_case& c : evasions) {
    SCOPED_TRACE(c.text);
    position got;
    const move read = read_pgn_move(in_check, c.text, &got);
    if (!c.legal_as) {
      EXPECT_TRUE(read.is_null());
      continue;
    }
    char coordinates[8];
    coordinate_text(read, coordinates);
    EXPECT_STREQ(coordinates, c.legal_as);
    EXPECT_FALSE(got.attacked(got.plist[WHITE][KING][1], BLACK));
  }

  position s = start_position();
  position got;
  for (const char* bad : {"", "e5", "Zz9", "e9", "Nf", "exd", "Ke2", "O-O", "Nb1c3x", "e2e5", "Qd1d3",
                          "Pe4", "e4=Q", "N", "a1", "1-0", "*", "e2e4e4e4e4e4e4e4e4"}) {
    EXPECT_TRUE(read_pgn_move(s, bad, &got).is_null()) << bad;
  }
}

}  // namespace
