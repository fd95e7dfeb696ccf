#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/board_logic.h"
#include "gui/saved_game.h"
#include "gui_test_util.h"

namespace {

enum { E2 = 12, E4 = 28, E5 = 36, E7 = 52, G7 = 54 };

class geometry : public testing::Test {
 protected:
  void TearDown() override { set_board_size(START_SIZE); }
};

TEST_F(geometry, every_row_keeps_the_table_rules) {
  for (int row = 0; row < BOARD_SIZES; row++) {
    SCOPED_TRACE(row);
    set_board_size(row);
    ASSERT_EQ(SZ, row);
    EXPECT_EQ(BMOFFSET, BORDER + 1);
    EXPECT_EQ(BOARDSIZE, row == 3 ? 644 : 8 * BOXSIZE + BORDER);
    EXPECT_LE(ISIZE, BOXSIZE - BORDER);  // an image fits inside its square
    EXPECT_EQ(ISIZE, bsizes[row][0]);
  }
}

TEST_F(geometry, start_size_and_corner_squares) {
  set_board_size(START_SIZE);
  EXPECT_EQ(BOARDSIZE, 557);
  EXPECT_EQ(squarex(A1, 0), 6);
  EXPECT_EQ(squarey(A1, 0), 489);
  EXPECT_EQ(squarex(A1, 1), 489);
  EXPECT_EQ(squarey(A1, 1), 6);
  // Flipped, h1 is the top-left square, and the top-left square is the light one.
  EXPECT_EQ(square_at(BMOFFSET, BMOFFSET, 1), H1);
  EXPECT_EQ(square_at(BMOFFSET, BMOFFSET, 0), A8);
}

TEST_F(geometry, size_steps_stop_at_both_ends) {
  EXPECT_EQ(set_board_size(-1), 0);
  EXPECT_EQ(set_board_size(BOARD_SIZES), 0);
  EXPECT_EQ(SZ, START_SIZE);
  EXPECT_EQ(set_board_size(8), 1);
  EXPECT_EQ(BOARDSIZE, 265);
  EXPECT_EQ(set_board_size(0), 1);
  EXPECT_EQ(BOARDSIZE, 953);
}

// Every point of every square's box finds that square, at every size and in both orientations;
// the border strip and points off the board find none.
TEST_F(geometry, hit_test_round_trips_at_every_size) {
  for (int row = 0; row < BOARD_SIZES; row++) {
    set_board_size(row);
    for (int flipped = 0; flipped < 2; flipped++) {
      for (int s = 0; s < 64; s++) {
        const int x = squarex(s, flipped), y = squarey(s, flipped);
        ASSERT_EQ(square_at(x, y, flipped), s) << row << " " << flipped;
        ASSERT_EQ(square_at(x + BOXSIZE - 1, y + BOXSIZE - 1, flipped), s);
        ASSERT_LE(x + ISIZE, BOARDSIZE);
        ASSERT_LE(y + ISIZE, BOARDSIZE);
      }
      EXPECT_EQ(square_at(BMOFFSET - 1, 100, flipped), -1);
      EXPECT_EQ(square_at(100, BMOFFSET - 1, flipped), -1);
      EXPECT_EQ(square_at(BMOFFSET + 8 * BOXSIZE, 100, flipped), -1);
      EXPECT_EQ(square_at(-5, -5, flipped), -1);
      EXPECT_EQ(square_at(BOARDSIZE + 40, BOARDSIZE + 40, flipped), -1);
    }
  }
}

class logic : public gui_game {};

TEST_F(logic, grab_takes_only_squares_with_pieces) {
  EXPECT_EQ(grab_square(game.pos, squarex(E2, 0) + 3, squarey(E2, 0) + 3, 0), E2);
  EXPECT_EQ(grab_square(game.pos, squarex(E4, 0) + 3, squarey(E4, 0) + 3, 0), -1);
  EXPECT_EQ(grab_square(game.pos, squarex(E7 , 1) + 3, squarey(E7, 1) + 3, 1), E7);
}

TEST(drop_text, coordinate_notation_without_promotion_letter) {
  EXPECT_EQ(drop_move_text(E2, E4), "e2e4");
  EXPECT_EQ(drop_move_text(A1, H8), "a1h8");
  EXPECT_EQ(drop_move_text(G7, G8), "g7g8");
  EXPECT_EQ(drop_move_text(E2, E2), "e2e2");
}

TEST(titles, every_kind_names_the_side_and_move) {
  struct row {
    title_kind kind;
    int wtm;
    const char* expect;
  } rows[] = {
      {TITLE_START, 1, "Corvane"},
      {TITLE_THINKING, 0, "Corvane -Black-to-Move- Last Move: e4, Computer Thinking..."},
      {TITLE_NORMAL, 1, "Corvane -White-to-Move- Last Move: e4"},
      {TITLE_CHECK, 1, "Corvane -White-to-Move- Last Move: e4, Check!"},
      {TITLE_PONDERING, 1, "Corvane -White-to-Move- Last Move: e4 (Pondering Next Move)"},
      {TITLE_GAME_OVER, 0, "Corvane -- Last Move e4, Game Over: 1-0 {White Mates}"},
      {TITLE_UNDO, 0, "Corvane -Black-to-Move-"},
  };
  for (const row& r : rows) EXPECT_EQ(window_title(r.kind, r.wtm, "e4", "1-0 {White Mates}"), r.expect);
}

// A game with no move on the board yet (a new game, a set-up position) has no last move to name.
TEST(titles, without_a_last_move_none_is_named) {
  struct row {
    title_kind kind;
    const char* expect;
  } rows[] = {
      {TITLE_THINKING, "Corvane -White-to-Move-, Computer Thinking..."},
      {TITLE_NORMAL, "Corvane -White-to-Move-"},
      {TITLE_CHECK, "Corvane -White-to-Move-, Check!"},
      {TITLE_PONDERING, "Corvane -White-to-Move- (Pondering Next Move)"},
      {TITLE_GAME_OVER, "Corvane -- Game Over: 1/2-1/2 {Stalemate}"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(window_title(r.kind, 1, "", "1/2-1/2 {Stalemate}"), r.expect);
    EXPECT_EQ(window_title(r.kind, 1, nullptr, "1/2-1/2 {Stalemate}"), r.expect);
  }
}

// Titles follow the game on the board: New Game, Setup Board and Undo leave no stale last move.
TEST_F(logic, last_move_follows_the_game_on_the_board) {
  play_all({"e4", "e5", "Nf3", "Nc6"});
  ASSERT_STREQ(game.lastmove, "Nc6");
  takeback(1);
  takeback(1);
  name_last_move(game);
  EXPECT_STREQ(game.lastmove, "e5");
  EXPECT_EQ(window_title(TITLE_THINKING, game.pos.wtm, game.lastmove, ""),
            "Corvane -White-to-Move- Last Move: e5, Computer Thinking...");
  takeback(2);
  name_last_move(game);
  EXPECT_STREQ(game.lastmove, "");

  play_all({"d4", "d5"});
  start_new_game(game);
  EXPECT_STREQ(game.lastmove, "");

  play_all({"c4", "c5"});
  const char* why = "";
  ASSERT_EQ(set_up_game(game, "4k3/8/8/8/8/8/8/R3K3 b - -", &why), 1) << why;
  EXPECT_STREQ(game.lastmove, "");
  play("Kd7");
  EXPECT_STREQ(game.lastmove, "Kd7");
  takeback(1);
  name_last_move(game);
  EXPECT_STREQ(game.lastmove, "");  // nothing before the set-up position
}

// Setup Board refuses a bad position with its reason and prints nothing: the window's standard
// output is silent.
TEST_F(logic, set_up_refusal_gives_its_reason_and_prints_nothing) {
  play("e4");
  const uint64_t key = game.pos.hcode;
  struct row {
    const char* text;
    const char* reason;
  } rows[] = {
      {"4k3/8/8/8/8/8/8/4K2K w - -", "each side needs exactly one king"},
      {"4k3/8/8/8/8/8/8/4K3 x - -", "the side to move is neither w nor b"},
      {"4k3/8/8/8/8/8/8/4K3 w - e9", "the en-passant field is not a square"},
      {"4k3/8/8/8/8/8/8/4K3/4k3/8/8/8 w - -", "the piece placement has more than eight ranks"},
      {"4k3/8/8/8/8/8/8/8/4K3 w - -", "the piece placement has more than eight ranks"},
      {"4k3/8/8/8/8/8/4q3/4K3 b - -", "the side not to move is in check"},
      {"7k/8/6K1/8/8/8/8/6Q1 w - - 99 80th", "the move number is not a whole number"},
  };
  for (const row& r : rows) {
    const char* why = "";
    testing::internal::CaptureStdout();
    EXPECT_EQ(set_up_game(game, r.text, &why), 0) << r.text;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << r.text;
    EXPECT_STREQ(why, r.reason);
    EXPECT_EQ(game.pos.hcode, key);
    EXPECT_STREQ(game.lastmove, "e4");
  }
  // Without a place for the reason, the set-up still prints its error line.
  testing::internal::CaptureStdout();
  EXPECT_EQ(game.setboard("4k3/8/8/8/8/8/8/4K2K", 'w', "-", "-"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error (illegal position): each side needs exactly one king\n");
}

// The engine switches its book off after three searches without a book move; turned on again by
// hand, it gets three more.
TEST_F(logic, book_toggle_restarts_the_miss_count) {
  game.book = 0;
  game.ts.book_misses = 3;
  toggle_book(game);
  EXPECT_EQ(game.book, 1);
  EXPECT_EQ(game.ts.book_misses, 0);
  game.ts.book_misses = 2;
  toggle_book(game);
  EXPECT_EQ(game.book, 0);
  EXPECT_EQ(game.ts.book_misses, 2);
}

// A name typed into the file chooser is taken in the listed directory, with the cursor where the
// typing left it; only a name straight inside that directory is left to the chooser's completion.
TEST(file_chooser, typed_names_are_anchored_in_the_listed_directory) {
  struct row {
    const char* dir;
    const char* text;
    int position, mark;
    const char* expect;
    int expect_position, expect_mark;
    bool in_directory;
  } rows[] = {
      {"/tmp/run", "x", 1, 1, "/tmp/run/x", 10, 10, true},
      {"/tmp/run/", "one.pgn", 7, 7, "/tmp/run/one.pgn", 16, 16, true},
      {"/tmp/run", "on", 1, 2, "/tmp/run/on", 10, 11, true},
      {"/tmp/run", "sub/x.pgn", 9, 9, "/tmp/run/sub/x.pgn", 18, 18, false},
      {"/tmp/run", "/tmp/run/x", 10, 10, "/tmp/run/x", 10, 10, true},
      {"/tmp/run", "/home/a.pgn", 11, 11, "/home/a.pgn", 11, 11, false},
      {"/tmp/run", "/tmp/runner/a", 13, 13, "/tmp/runner/a", 13, 13, false},
      {"/tmp/run", "/t", 2, 2, "/t", 2, 2, false},
      {"/", "x", 1, 1, "/x", 2, 2, true},
      {"/tmp/run", "~/a.sgf", 7, 7, "~/a.sgf", 7, 7, false},
      {"/tmp/run", "", 0, 0, "", 0, 0, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const chooser_name n = anchor_chooser_name(r.dir, r.text, r.position, r.mark);
    EXPECT_EQ(n.text, r.expect);
    EXPECT_EQ(n.position, r.expect_position);
    EXPECT_EQ(n.mark, r.expect_mark);
    EXPECT_EQ(n.in_directory, r.in_directory);
  }
}

// Only "~" alone or a name beginning with "~/" names the home folder, which the chooser expands;
// any other relative name, one with a ~ or a $ in it or (except on Windows) a backslash, is in
// the listed folder too. A name holding ~ or $ is taken as it stands, since the chooser would
// expand them wherever they stand.
TEST(file_chooser, only_a_leading_tilde_slash_names_the_home_folder) {
  struct row {
    const char* text;
    const char* expect;
    bool in_directory;
    bool as_typed;
  } rows[] = {
      {"~", "~", false, false},
      {"~/z.sgf", "~/z.sgf", false, false},
      {"~z.sgf", "/prog/~z.sgf", true, true},
      {"~root", "/prog/~root", true, true},
      {"a~b/~", "/prog/a~b/~", false, true},
      {"$HOME/a", "/prog/$HOME/a", false, true},
      {"x$y.sgf", "/prog/x$y.sgf", true, true},
      {"/tmp/~z.sgf", "/tmp/~z.sgf", false, true},
#ifdef _WIN32
      {"\\y.pgn", "\\y.pgn", false, false},
      {"C:\\games\\a.sgf", "C:\\games\\a.sgf", false, false},
      {"~\\z.sgf", "~\\z.sgf", false, false},
#else
      {"\\y.pgn", "/prog/\\y.pgn", true, false},
      {"C:\\games\\a.sgf", "/prog/C:\\games\\a.sgf", true, false},
      {"~\\z.sgf", "/prog/~\\z.sgf", true, true},
#endif
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    const int end = int(std::string(r.text).size());
    const chooser_name n = anchor_chooser_name("/prog", r.text, end, end);
    EXPECT_EQ(n.text, r.expect);
    EXPECT_EQ(n.position, int(n.text.size()));
    EXPECT_EQ(n.in_directory, r.in_directory);
    EXPECT_EQ(n.as_typed, r.as_typed);
  }
}

// The lines of a message, split at its line breaks.
std::vector<std::string> message_lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}

// An alert naming a long file keeps to lines of a message box's width and shows the reason after
// the name whole; the longest names keep their start and end; '@' is doubled, which the box draws
// as one; text without a long line is left as it is.
TEST(message_text, long_names_are_wrapped_and_shortened) {
  const std::string reason = ": No such file or directory";
  struct row {
    std::string name;
    size_t most_lines;
    bool shortened;
  } rows[] = {
      {"/tmp/none/" + std::string(240, 'k') + ".sgf", 6, false},
      {"/tmp/none/" + std::string(4026, 'k') + ".sgf", 9, true},
      {"/tmp/" + std::string(30, 'a') + " " + std::string(100, 'b') + "/\xc3\xa9\xc3\xa9" +
           std::string(200, 'c'), 8, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name.size());
    const std::string text = "The game was not saved: cannot create " + r.name + reason;
    const std::string shown = readable_message(text);
    const std::vector<std::string> lines = message_lines(shown);
    EXPECT_LE(lines.size(), r.most_lines);
    size_t longest = 0;
    for (const std::string& line : lines) {
      size_t n = 0;
      for (char c : line) n += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
      longest = std::max(longest, n);
      // No character is cut in two.
      EXPECT_FALSE(!line.empty() && (static_cast<unsigned char>(line[0]) & 0xc0) == 0x80) << line;
    }
    EXPECT_LE(longest, size_t(MESSAGE_COLUMNS));
    EXPECT_EQ(shown.compare(shown.size() - std::strlen("directory"), std::string::npos, "directory"), 0);
    EXPECT_NE(shown.find("or directory"), std::string::npos);
    std::string joined;
    for (const std::string& line : lines) joined += line;
    if (r.shortened) {
      EXPECT_NE(joined.find("/tmp/none/kkk"), std::string::npos);
      EXPECT_NE(joined.find("kkk...kkk"), std::string::npos);
      EXPECT_NE(joined.find("kkk.sgf:"), std::string::npos);
    } else {
      // Only breaks were added, in place of spaces or inside words.
      std::string plain;
      for (char c : text) plain += c == ' ' ? "" : std::string(1, c);
      std::string shown_plain;
      for (char c : joined) shown_plain += c == ' ' ? "" : std::string(1, c);
      EXPECT_EQ(shown_plain, plain);
    }
  }
  EXPECT_EQ(readable_message("The game was not loaded: cannot open a@b.sgf: No such file"),
            "The game was not loaded: cannot open a@@b.sgf: No such file");
  EXPECT_EQ(readable_message("two\nlines  kept"), "two\nlines  kept");
  EXPECT_EQ(readable_message(""), "");
}

// The columns a message box draws a line in: a tab to the next multiple of eight, a control
// character as "^A", "@@" as one '@', a byte that starts no UTF-8 character as one character.
size_t drawn_columns(const std::string& line) {
  size_t column = 0;
  for (size_t i = 0; i < line.size();) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    size_t bytes = 1;
    if (c >= 0xc2 && c <= 0xdf) bytes = 2;
    else if (c >= 0xe0 && c <= 0xef) bytes = 3;
    else if (c >= 0xf0 && c <= 0xf4) bytes = 4;
    for (size_t k = 1; k < bytes; k++) {
      const bool continues =
          i + k < line.size() && (static_cast<unsigned char>(line[i + k]) & 0xc0) == 0x80;
      if (!continues) bytes = 1;
    }
    if (c == '@' && i + 1 < line.size() && line[i + 1] == '@') bytes = 2;
    column += c == '\t' ? 8 - column % 8 : c < 0x20 || c == 0x7f ? 2 : 1;
    i += bytes;
  }
  return column;
}

std::string repeated(const std::string& piece, size_t times) {
  std::string s;
  for (size_t i = 0; i < times; i++) s += piece;
  return s;
}

// Whatever a name holds (blanks, line breaks, tabs, control characters, bytes of no UTF-8
// character, wide characters, '@' and '%'), its alert keeps to a box that the screen holds: lines
// of at most MESSAGE_COLUMNS drawn columns, at most MESSAGE_LINES of them, the start of the message
// and the reason at its end whole.
TEST(message_text, every_name_keeps_the_box_on_the_screen) {
  const std::string head = "The game was not saved: cannot create";
  const std::string reason = "No such file or directory";
  const struct {
    const char* what;
    std::string name;
  } rows[] = {
      {"blanks", repeated("k ", 2000)},
      {"line breaks", repeated("k\n", 2000)},
      {"tabs", repeated("\t", 300)},
      {"tabs between letters", repeated("a\tbc\t", 100)},
      {"control characters", repeated("\x01\x7f", 150)},
      {"bytes of no character", repeated("\x80", 2000)},
      {"a cut character at the end", repeated("k", 300) + "\xe6\xbc"},
      {"wide characters", repeated("\xe6\xbc\xa2", 1000)},
      {"@ and %", repeated("@%s%n", 800)},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    const std::string shown =
        readable_message(head + " /tmp/none/" + r.name + ".sgf: " + reason);
    const std::vector<std::string> lines = message_lines(shown);
    EXPECT_LE(lines.size(), size_t(MESSAGE_LINES));
    for (const std::string& line : lines)
      EXPECT_LE(drawn_columns(line), size_t(MESSAGE_COLUMNS)) << line;
    EXPECT_EQ(shown.compare(0, head.size(), head), 0);
    std::string joined = shown;
    std::replace(joined.begin(), joined.end(), '\n', ' ');
    EXPECT_EQ(joined.substr(joined.size() - reason.size()), reason) << joined;
  }
}

TEST_F(logic, title_after_move_shows_check_mate_and_autoplay) {
  play_all({"e4", "f6", "d4", "g5"});
  EXPECT_EQ(title_after_move(game, 0), "Corvane -White-to-Move- Last Move: g5");
  play("Qh5");
  ASSERT_EQ(game.game_over, 1);
  EXPECT_EQ(title_after_move(game, 0), "Corvane -- Last Move Qh5#, Game Over: 1-0 {White Mates}");

  ASSERT_EQ(game.setboard("4k3/8/8/8/8/8/8/R3K3", 'w', "-", "-"), 1);
  play("Ra8");
  EXPECT_EQ(title_after_move(game, 0), "Corvane -Black-to-Move- Last Move: Ra8+, Check!");
  EXPECT_EQ(title_after_move(game, 1), "Corvane -Black-to-Move- Last Move: Ra8+");
}

TEST_F(logic, time_control_text) {
  struct row {
    const char* text;
    int mttc;
    float base;
    float inc;
    const char* message;
  } rows[] = {
      {"40 5 1", 40, 300, 1, "New time control is 40 moves in 5.0 minutes with an extra 1 seconds per move"},
      {"0 10", 0, 600, 7, "New time control is 0 moves in 10.0 minutes with an extra 7 seconds per move"},
      {"", 3, 120, 7, "New time control is 3 moves in 2.0 minutes with an extra 7 seconds per move"},
      {"abc", 3, 120, 7, "New time control is 3 moves in 2.0 minutes with an extra 7 seconds per move"},
      // Numbers are decimal: 0x10 is the number 0 (no base) and a word that ends them.
      {"40 0x10 1", 40, 120, 7, "New time control is 40 moves in 2.0 minutes with an extra 7 seconds per move"},
      {"-1 0 -1", 3, 120, 7, "New time control is 3 moves in 2.0 minutes with an extra 7 seconds per move"},
      {"20.9 0.5 2.7", 20, 30, 2, "New time control is 20 moves in 0.5 minutes with an extra 2 seconds per move"},
      {"1e30 nan inf", 3, 120, 7, "New time control is 3 moves in 2.0 minutes with an extra 7 seconds per move"},
      // The longest base `level` takes, and one beyond it, whose clock would not fit an int.
      {"0 100000 0", 0, 6e6f, 0, "New time control is 0 moves in 100000.0 minutes with an extra 0 seconds per move"},
      {"0 360000 0", 0, 120, 0, "New time control is 0 moves in 2.0 minutes with an extra 0 seconds per move"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    game.mttc = 3;
    game.base = 120;
    game.inc = 7;
    EXPECT_EQ(apply_time_control(r.text, game), r.message);
    EXPECT_EQ(game.mttc, r.mttc);
    EXPECT_FLOAT_EQ(game.base, r.base);
    EXPECT_FLOAT_EQ(game.inc, r.inc);
    EXPECT_EQ(game.omttc, r.mttc);
    EXPECT_FLOAT_EQ(game.timeleft[WHITE], r.base * 100);
    EXPECT_FLOAT_EQ(game.timeleft[BLACK], r.base * 100);
  }
}

// Move For Me under the longest time control spends its whole clock (the window's console rule
// without moves to a control), and a clock beyond an int gives the longest target, not one
// centisecond.
TEST_F(logic, the_longest_time_control_gives_the_engine_its_clock) {
  xboard = 0;
  apply_time_control("0 100000 0", game);
  EXPECT_EQ(time_target(game.timeleft[WHITE]), 600000000);
  EXPECT_EQ(time_target(360000 * 60 * 100.0f), INT32_MAX);
}

TEST(setup_text, missing_fields_take_fen_defaults) {
  struct row {
    const char* text;
    const char* board;
    char side;
    const char* castling;
    const char* ep;
  } rows[] = {
      {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6",
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR", 'w', "KQkq", "e6"},
      {"  8/8/8/8/8/8/8/K6k   b  ", "8/8/8/8/8/8/8/K6k", 'b', "-", "-"},
      {"8/8/8/8/8/8/8/K6k", "8/8/8/8/8/8/8/K6k", 'w', "-", "-"},
      {"8/8/8/8/8/8/8/K6k w Kq", "8/8/8/8/8/8/8/K6k", 'w', "Kq", "-"},
      {"", "", 'w', "-", "-"},
  };
  for (const row& r : rows) {
    const setup_fields f = split_setup(r.text);
    EXPECT_EQ(f.board, r.board) << r.text;
    EXPECT_EQ(f.side, r.side) << r.text;
    EXPECT_EQ(f.castling, r.castling) << r.text;
    EXPECT_EQ(f.en_passant, r.ep) << r.text;
  }
  // No fixed buffer: an over-long field arrives whole, for the set-up to refuse.
  const std::string long_board(5000, '8');
  EXPECT_EQ(split_setup((long_board + " w").c_str()).board, long_board);
}

TEST_F(logic, setup_refusal_keeps_the_game) {
  play("e4");
  const uint64_t key = game.pos.hcode;
  for (const char* text : {"", "xyz w", "8/8/8/8/8/8/8/8 w", "8/8/8/8/8/8/8/K6k q"}) {
    const setup_fields f = split_setup(text);
    EXPECT_EQ(game.setboard(f.board.c_str(), f.side, f.castling.c_str(), f.en_passant.c_str()), 0)
        << text;
    EXPECT_EQ(game.pos.hcode, key);
    EXPECT_EQ(game.half_move, 2);
  }
}

TEST_F(logic, undo_takes_back_at_most_what_was_played) {
  EXPECT_EQ(undo_count(game), 0);
  play("e4");
  EXPECT_EQ(undo_count(game), 1);
  play_all({"e5", "Nf3"});
  EXPECT_EQ(undo_count(game), 2);
  ASSERT_EQ(game.setboard("4k3/8/8/8/8/8/8/R3K3", 'b', "-", "-"), 1);
  EXPECT_EQ(undo_count(game), 0);
  play("Kd7");
  EXPECT_EQ(undo_count(game), 1);
}

// Undo takes the engine's reply back with the human's move, and the human plays on with the side
// it played: the exported names and the side a saved game records stay, whatever number of
// half-moves went back. (The human's side is set as the window sets it once the engine has moved.)
TEST_F(logic, undo_keeps_the_side_the_human_plays) {
  const std::string human_white = "[White: Human ]\n[Black: Corvane ]\n";
  const std::string human_black = "[White: Corvane ]\n[Black: Human ]\n";
  struct row {
    const char* what;
    int human;
    std::vector<const char*> moves;
    int taken;
    int side_to_move;
    const char* lastmove;
  } rows[] = {
      {"Switch Sides, then two moves each", BLACK, {"e4", "e5", "Nf3", "Nc6", "Nc3"}, 2, BLACK, "Nf3"},
      {"Switch Sides, the engine's first move alone", BLACK, {"e4"}, 1, WHITE, ""},
      {"the human plays White", WHITE, {"e4", "e5", "Nf3", "Nc6"}, 2, WHITE, "e5"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    start_new_game(game);
    game.book = 0;
    for (const char* m : r.moves) play(m);
    game.p_side = r.human;
    const std::string names = r.human == WHITE ? human_white : human_black;
    ASSERT_NE(export_text(game).find(names), std::string::npos);

    EXPECT_EQ(undo_moves(game), r.taken);
    EXPECT_EQ(game.p_side, r.human);
    EXPECT_EQ(game.pos.wtm, r.side_to_move);
    EXPECT_STREQ(game.lastmove, r.lastmove);
    EXPECT_NE(export_text(game).find(names), std::string::npos) << export_text(game);
    const std::vector<uint8_t> saved = encode_saved_game(game);
    start_new_game(game);
    std::string error;
    ASSERT_EQ(load_saved_game(saved.data(), saved.size(), &error), 1) << error;
    EXPECT_EQ(game.p_side, r.human) << "the side the saved game records";
  }
}

// Whatever brings an ended game onto the board (the move into it, Load Game, Undo, Setup Board),
// the game is over and the title says so as the move into it did; the kind of title the command
// sets otherwise gives way.
TEST_F(logic, an_ended_game_shows_its_end_after_every_command) {
  const char* why = "";
  // The mate: set up, Kf8 (the only move), Qe4 Kg8, Qa8#; saved, a new game, loaded back.
  ASSERT_EQ(set_up_game(game, "6k1/8/6K1/8/8/8/8/7Q b - -", &why), 1) << why;
  EXPECT_EQ(game_title(game, TITLE_UNDO), "Corvane -Black-to-Move-");
  play_all({"Kf8", "Qe4", "Kg8", "Qa8"});
  const std::string mated = "Corvane -- Last Move Qa8#, Game Over: 1-0 {White Mates}";
  ASSERT_EQ(title_after_move(game, 0), mated);
  const std::vector<uint8_t> saved = encode_saved_game(game);
  start_new_game(game);
  EXPECT_EQ(game_title(game, TITLE_START), "Corvane");
  std::string error;
  ASSERT_EQ(load_saved_game(saved.data(), saved.size(), &error), 1) << error;
  EXPECT_EQ(game_title(game, TITLE_NORMAL), mated);

  // Set-up positions that are over: the title of the set-up is the game-over one, and Move For
  // Me, which finds no move, leaves it so.
  struct row {
    const char* fen;
    const char* title;
  } rows[] = {
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", "Corvane -- Game Over: 1/2-1/2 {Stalemate}"},
      {"7k/6Q1/6K1/8/8/8/8/8 b - -", "Corvane -- Game Over: 1-0 {White Mates}"},
      {"8/8/8/8/8/5k2/5q2/5K2 w - -", "Corvane -- Game Over: 0-1 {Black Mates}"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.fen);
    ASSERT_EQ(set_up_game(game, r.fen, &why), 1) << why;
    EXPECT_EQ(game.game_over, 1);
    EXPECT_EQ(game_title(game, TITLE_UNDO), r.title);
    game.p_side = game.pos.wtm ^ 1;
    EXPECT_EQ(make_move(), 0);
    // Undo has nothing to take back: the position is still the ended one.
    EXPECT_EQ(undo_moves(game), 0);
    EXPECT_EQ(game.game_over, 1);
    EXPECT_EQ(game_title(game, TITLE_UNDO), r.title);
  }

  // Undo out of the mate: the game goes on, and the title names the side to move again.
  ASSERT_EQ(load_saved_game(saved.data(), saved.size(), &error), 1) << error;
  EXPECT_EQ(undo_moves(game), 2);
  EXPECT_EQ(game.game_over, 0);
  EXPECT_EQ(game_title(game, TITLE_UNDO), "Corvane -Black-to-Move-");
}

TEST_F(logic, hint_is_a_legal_move_of_this_position_or_none) {
  EXPECT_FALSE(choose_hint(game));
  // Left over from another position: not offered.
  game.ts.ponder_done = 1;
  game.ts.ponder_move = move(E7, E5, MOVE_PAWN | MOVE_DOUBLE);
  EXPECT_FALSE(choose_hint(game));
  game.ts.pc[0][1] = game.pos.parse_move("d4", &game.ts);
  EXPECT_EQ(choose_hint(game), game.ts.pc[0][1]);
  // The move being pondered comes first, while pondering and after.
  game.ts.ponder_move = game.pos.parse_move("Nf3", &game.ts);
  EXPECT_EQ(choose_hint(game), game.ts.ponder_move);
  game.ts.ponder_done = 0;
  game.ts.pondering = 1;
  EXPECT_EQ(choose_hint(game), game.ts.ponder_move);
}

// A reply the last search predicted belongs to the position after the engine's move. Undo,
// Setup Board and Load Game change the position: the reply is forgotten, even where it would be
// legal on the new board (Nf3, predicted after 1. e4 e5, in the start position).
TEST_F(logic, no_hint_from_a_reply_predicted_before_undo_set_up_or_load) {
  const std::vector<uint8_t> start = encode_saved_game(game);
  const char* const start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"Undo", [] { for (int n = undo_count(game); n > 0; n--) takeback(1); }},
      {"Setup Board", [&] {
         const char* why = "";
         ASSERT_EQ(set_up_game(game, start_fen, &why), 1) << why;
       }},
      {"Load Game", [&] {
         std::string error;
         ASSERT_EQ(load_saved_game(start.data(), start.size(), &error), 1) << error;
       }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.first);
    start_new_game(game);
    game.book = 0;
    play_all({"e4", "e5"});
    game.ts.pc[0][1] = game.pos.parse_move("Nf3", &game.ts);
    ASSERT_TRUE(game.ts.pc[0][1]);
    change.second();
    EXPECT_FALSE(choose_hint(game));
  }
}

TEST_F(logic, export_text_layout) {
  const char* head_human_white =
      "[Event: Chess Match ]\n[Date: ??.??.???? ]\n[White: Human ]\n[Black: Corvane ]\n";
  EXPECT_EQ(export_text(game), std::string(head_human_white) + "[Result:  adjourned ]\n\n adjourned\n");
  play("e4");
  EXPECT_EQ(export_text(game),
            std::string(head_human_white) + "[Result:  adjourned ]\n\n1. e4  adjourned\n");
  // A line break after every eighth half-move; the game itself is left as it was.
  play_all({"e5", "Nf3", "Nc6", "Bb5", "a6", "Ba4", "Nf6", "O-O", "Be7", "Re1", "b5", "Bb3", "d6",
            "c3", "O-O", "h3", "Nb8"});
  const uint64_t key = game.pos.hcode;
  game.p_side = BLACK;
  EXPECT_EQ(export_text(game),
            "[Event: Chess Match ]\n[Date: ??.??.???? ]\n[White: Corvane ]\n[Black: Human ]\n"
            "[Result:  adjourned ]\n\n"
            "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 \n"
            "5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O \n"
            "9. h3 Nb8  adjourned\n");
  EXPECT_EQ(game.pos.hcode, key);
  EXPECT_EQ(game.half_move, 19);
}

TEST_F(logic, export_after_mate_and_from_black_to_move) {
  play_all({"f3", "e5", "g4", "Qh4"});
  ASSERT_EQ(game.game_over, 1);
  const std::string mated = export_text(game);
  EXPECT_NE(mated.find("[Result: 0-1 {Black Mates} ]\n\n1. f3 e5 2. g4 Qh4# 0-1 {Black Mates}\n"),
            std::string::npos)
      << mated;
  ASSERT_EQ(game.setboard("4k3/8/8/8/8/8/8/R3K3", 'b', "-", "-"), 1);
  play_all({"Kd7", "Ra7+"});
  const std::string text = export_text(game);
  EXPECT_NE(text.find("\n\nKd7 2. Ra7+  adjourned\n"), std::string::npos) << text;
}

}  // namespace

namespace {

TEST_F(logic, new_game_resets_what_the_last_game_left) {
  play_all({"f3", "e5", "g4", "Qh4"});
  game.p_side = BLACK;
  game.force = 1;
  game.book = 0;
  game.ts.book_misses = 5;
  game.ts.ponder_done = 1;
  game.ts.ponder_move = game.pos.parse_move("Kf2", &game.ts);
  game.omttc = 40;
  game.base = 60;
  game.timeleft[WHITE] = 7;
  game.book_learn_on = game.learn_armed = 0;
  const int book_learning = BOOK_LEARNING, score_learning = SCORE_LEARNING;
  BOOK_LEARNING = SCORE_LEARNING = 1;  // both learners on in search.par
  start_new_game(game);
  BOOK_LEARNING = book_learning;
  SCORE_LEARNING = score_learning;
  EXPECT_EQ(game.book_learn_on, 1);
  EXPECT_EQ(game.learn_armed, 1);
  EXPECT_EQ(game.game_over, 0);
  EXPECT_EQ(game.p_side, WHITE);
  EXPECT_EQ(game.force, 0);
  EXPECT_EQ(game.book, 1);
  EXPECT_EQ(game.ts.book_misses, 0);
  EXPECT_STREQ(game.lastmove, "");
  EXPECT_EQ(game.ts.ponder_done, 0);
  EXPECT_FALSE(game.ts.ponder_move);
  EXPECT_EQ(game.half_move, 1);
  EXPECT_EQ(game.mttc, 40);
  EXPECT_FLOAT_EQ(game.timeleft[WHITE], 6000);
  EXPECT_FLOAT_EQ(game.timeleft[BLACK], 6000);
  move_list fresh;
  position start = game.pos;
  start.allmoves(&fresh, &game.ts);
  EXPECT_EQ(game.movelist.count, fresh.count);
  play("e4");  // the game goes on from the start
}

// Setup Board takes the counters of a six-field FEN: the clock brings the fifty-move draw near,
// and the moves are numbered from the move number given.
TEST_F(logic, set_up_takes_the_fen_counters) {
  const setup_fields f = split_setup(" 7k/8/6K1/8/8/8/8/6Q1  w - -  99 80 ");
  EXPECT_EQ(f.half_move_clock, "99");
  EXPECT_EQ(f.move_number, "80");
  EXPECT_EQ(split_setup("7k/8/6K1/8/8/8/8/6Q1 w - -").half_move_clock, "");

  const char* why = "";
  game.force = 0;  // moves in force mode claim no draw
  ASSERT_EQ(set_up_game(game, "7k/8/6K1/8/8/8/8/6Q1 w - - 99 80", &why), 1) << why;
  EXPECT_EQ(game.pos.fifty, 99);
  EXPECT_EQ(game.half_move, 159);
  play("Qg2");
  EXPECT_EQ(game.game_over, 1);
  EXPECT_STREQ(game.result_text, "1/2-1/2 {50 moves}");
  const std::string text = export_text(game);
  EXPECT_NE(text.find("\n\n80. Qg2 1/2-1/2 {50 moves}\n"), std::string::npos) << text;
}

// The input box keeps INPUT_BOX_LIMIT characters of a paste and drops the rest: a text that
// reaches the limit may have been cut (a move number 100 behind blanks to 10 or 1, an increment
// of 10 to 1), so both dialogues refuse it whole and change nothing; one a byte shorter is taken.
TEST_F(logic, dialogue_texts_the_input_box_may_have_cut_are_refused) {
  auto padded = [](const std::string& head, const std::string& tail, size_t size) {
    return head + std::string(size - head.size() - tail.size(), ' ') + tail;
  };
  const std::string fen = "7k/8/8/8/8/8/8/K7 w - - 0";
  play("e4");
  const uint64_t key = game.pos.hcode;
  for (size_t size : {size_t(INPUT_BOX_LIMIT), size_t(INPUT_BOX_LIMIT) + 1}) {
    SCOPED_TRACE(size);
    const char* why = "";
    EXPECT_EQ(set_up_game(game, padded(fen, " 100", size).c_str(), &why), 0);
    EXPECT_STREQ(why, "the text is too long");
    EXPECT_EQ(game.pos.hcode, key);
    game.mttc = 3;
    game.base = 120;
    game.inc = 7;
    EXPECT_EQ(apply_time_control(padded("40 5", " 10", size).c_str(), game),
              "The time control was not changed: the text is too long");
    EXPECT_EQ(game.mttc, 3);
    EXPECT_FLOAT_EQ(game.base, 120);
    EXPECT_FLOAT_EQ(game.inc, 7);
  }
  const char* why = "";
  ASSERT_EQ(set_up_game(game, padded(fen, " 100", INPUT_BOX_LIMIT - 1).c_str(), &why), 1) << why;
  EXPECT_EQ(game.half_move, 199);  // White to move at move 100
  EXPECT_EQ(apply_time_control(padded("40 5", " 10", INPUT_BOX_LIMIT - 1).c_str(), game),
            "New time control is 40 moves in 5.0 minutes with an extra 10 seconds per move");
}

// A game that has not ended carries no result: New Game, Setup Board, Undo and a game that goes
// on all leave the result of the finished game behind, and a saved game then holds none.
TEST_F(logic, no_result_outlives_the_game_it_ended) {
  const char* why = "";
  // A mated side to move: Move For Me ends the game at once.
  auto finish = [&] {
    ASSERT_EQ(set_up_game(game, "7k/6Q1/6K1/8/8/8/8/8 b - -", &why), 1) << why;
    game.p_side = game.pos.wtm ^ 1;
    EXPECT_EQ(make_move(), 0);
    ASSERT_EQ(game.game_over, 1);
    ASSERT_STREQ(game.result_text, "1-0 {White Mates}");
  };
  struct step {
    const char* what;
    void (*run)();
  } steps[] = {
      {"New Game", [] { start_new_game(game); }},
      {"Setup Board", [] {
         const char* reason = "";
         ASSERT_EQ(set_up_game(game, "4k3/8/8/8/8/8/8/R3K3 w - -", &reason), 1) << reason;
       }},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.what);
    finish();
    s.run();
    EXPECT_EQ(game.game_over, 0);
    EXPECT_STREQ(game.result_text, "");
    const std::vector<uint8_t> saved = encode_saved_game(game);
    EXPECT_EQ(saved.back(), 0) << "the saved game ends with a result text";
  }

  // Undo takes the mate back.
  start_new_game(game);
  play_all({"f3", "e5", "g4", "Qh4"});
  ASSERT_STREQ(game.result_text, "0-1 {Black Mates}");
  for (int n = undo_count(game); n > 0; n--) takeback(1);
  EXPECT_EQ(game.game_over, 0);
  EXPECT_STREQ(game.result_text, "");
  EXPECT_EQ(encode_saved_game(game).back(), 0);
}

}  // namespace
