/*
 * Checks the helpers that parse xboard command arguments by calling them directly, without
 * starting an engine. Three tests walk a table of words with the expected outcome, and
 * SCOPED_TRACE puts the failing word in the report. The board test instead fills a 64-square array
 * and compares the FEN text written from it. No state passes from one test to another, so they can
 * run in any order.
 */
#include "control/xboard.h"

#include <gtest/gtest.h>

#include <string>

#include "board/position.h"

namespace {

TEST(level_base, reads_minutes_and_minutes_colon_seconds) {
  struct level_case {
    const char* word;
    double seconds;
  };
  // A result of -1 marks a refused word. Minutes may be fractional and seconds are added to them:
  // "2:05" gives 2 * 60 + 5 = 125, while "0.5" gives 30. Text behind a plain number is ignored, so
  // "3x" is 180, but a colon needs valid seconds after it.
  const level_case cases[] = {
      {"5", 300.0},   {"0:30", 30.0}, {"1:30", 90.0}, {"0.5", 30.0},
      {"40", 2400.0}, {"2:05", 125.0}, {"0", 0.0},    {"3x", 180.0},
      {"abc", -1.0},  {"-1", -1.0},   {"1:", -1.0},   {"1:-5", -1.0},
      {"", -1.0},     {"inf", -1.0},  {"nan", -1.0},  {"1e300", -1.0},
      // Numbers are decimal: a hexadecimal prefix is the number 0 and text behind it.
      {"0x10", 0.0},  {"0X1p4", 0.0}, {"1:0x10", 60.0}, {"infinity", -1.0},
  };
  for (const level_case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_DOUBLE_EQ(level_base_seconds(c.word), c.seconds);
  }
}

TEST(edit_word, names_actions_and_squares) {
  struct edit_case {
    const char* word;
    edit_kind kind;
    int square;
    int type;
  };
  // Squares count from a1 = 0 along each rank, so d4 is 3 * 8 + 3 = 27.
  const edit_case cases[] = {
      {"#", EDIT_CLEAR, 0, EMPTY},     {"c", EDIT_COLOUR, 0, EMPTY},  {".", EDIT_DONE, 0, EMPTY},
      {"Ke1", EDIT_PLACE, E1, KING},   {"Pa2", EDIT_PLACE, 8, PAWN},  {"Qh8", EDIT_PLACE, H8, QUEEN},
      {"Nb1", EDIT_PLACE, B1, KNIGHT}, {"Bc1xyz", EDIT_PLACE, 2, BISHOP},
      {"Rh1", EDIT_PLACE, H1, ROOK},
      // X or any other letter empties the square.
      {"Xd4", EDIT_PLACE, 27, EMPTY},  {"Zd4", EDIT_PLACE, 27, EMPTY},
      // Words that name no square change nothing.
      {"K", EDIT_IGNORE, 0, EMPTY},    {"Pa9", EDIT_IGNORE, 0, EMPTY}, {"Pi1", EDIT_IGNORE, 0, EMPTY},
      {"Ka", EDIT_IGNORE, 0, EMPTY},   {"", EDIT_IGNORE, 0, EMPTY},    {"pe4", EDIT_PLACE, 28, EMPTY},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(c.word);
    const edit_action a = parse_edit_word(c.word);
    EXPECT_EQ(a.kind, c.kind);
    // The square and type columns are mere fillers in the rows of other kinds, so they are
    // compared for placements alone.
    if (c.kind == EDIT_PLACE) {
      EXPECT_EQ(a.square, c.square);
      EXPECT_EQ(a.type, c.type);
    }
  }
}

TEST(edit_board, writes_the_fen_placement) {
  char sq[64] = {};
  // The longest placement takes 64 piece letters, 7 slashes and the closing NUL, 72 characters in
  // all.
  char text[80];
  edit_board_text(sq, text);
  EXPECT_STREQ(text, "8/8/8/8/8/8/8/8");

  const char* order = "RNBQKBNR";
  for (int f = 0; f < 8; f++) {
    const int type = order[f] == 'R' ? ROOK : order[f] == 'N' ? KNIGHT : order[f] == 'B' ? BISHOP
                   : order[f] == 'Q' ? QUEEN : KING;
    // Adding 8 to a type makes the piece White, written as a capital. Rank 1 is at index 0 but FEN
    // starts with rank 8, so the pieces at 56 and up come first in the text.
    sq[f] = static_cast<char>(type + 8);
    sq[56 + f] = static_cast<char>(type);
    sq[8 + f] = PAWN + 8;
    sq[48 + f] = PAWN;
  }
  edit_board_text(sq, text);
  EXPECT_STREQ(text, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");

  char lone[64] = {};
  lone[H8] = KING;
  lone[A1] = KING + 8;
  lone[27] = PAWN + 8;
  edit_board_text(lone, text);
  EXPECT_STREQ(text, "7k/8/8/8/3P4/8/8/K7");
}

// A strength outside the range of CHESS_SKILL is held to it, with a line that names the option.
TEST(strength_option, sets_only_playing_strength_clamped) {
  struct option_case {
    const char* rest;
    int accepted;
    int skill;
    const char* says;
  };
  const option_case cases[] = {
      {" Playing Strength=40", 1, 40, ""},
      {" Playing Strength=100", 1, 100, ""},
      {" Playing Strength=1", 1, 1, ""},
      {" Playing Strength=0", 1, 1, "Playing Strength 0 (1 to 100), using 1"},
      {" Playing Strength=-20", 1, 1, "Playing Strength -20 (1 to 100), using 1"},
      {" Playing Strength=101", 1, 100, "Playing Strength 101 (1 to 100), using 100"},
      {" Playing Strength=250", 1, 100, "Playing Strength 250 (1 to 100), using 100"},
      {" Playing Strength=", 0, 0, ""},
      {" Playing Strength=x", 0, 0, ""},
      {" Other Option=40", 0, 0, ""},
      {" Playing Strength", 0, 0, ""},
      {"Playing Strength=40", 0, 0, ""},
      {" Playing Strength=99999999999999999999", 1, 100,
       "Playing Strength 99999999999999999999 (1 to 100), using 100"},
      // Any run of blanks and tabs separates the name from the word option.
      {"\tPlaying Strength=40", 1, 40, ""},
      {"  Playing Strength=30", 1, 30, ""},
      {" \t Playing Strength=20", 1, 20, ""},
  };
  for (const option_case& c : cases) {
    SCOPED_TRACE(c.rest);
    // Zero lies outside 1 to 100, so an accepted option that failed to store a strength would
    // show.
    int skill = 0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(parse_strength_option(c.rest, &skill), c.accepted);
    const std::string said = testing::internal::GetCapturedStdout();
    // An empty says means that nothing at all may be printed, for refused options too.
    EXPECT_EQ(said, *c.says ? "Error (value out of range): " + std::string(c.says) + "\n" : "");
    if (c.accepted) {
      EXPECT_EQ(skill, c.skill);
    }
  }
}

}  // namespace
