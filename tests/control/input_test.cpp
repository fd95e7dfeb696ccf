#include "control/input.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "stdin_feed.h"

namespace {

std::string word() {
  char w[60];
  input_status s = input_word(w, sizeof w);
  return s == INPUT_EOF ? "<eof>" : std::string(w);
}

TEST(input, words_skip_white_space_and_line_ends) {
  stdin_feed in("  e4\te5\n\n  Nf3   \r\nquit");
  EXPECT_EQ(word(), "e4");
  EXPECT_EQ(word(), "e5");
  EXPECT_EQ(word(), "Nf3");
  EXPECT_EQ(word(), "quit");
  EXPECT_EQ(word(), "<eof>");
  EXPECT_EQ(word(), "<eof>");
  EXPECT_TRUE(input_at_eof());
}

TEST(input, end_of_input_empties_the_word) {
  stdin_feed in("e4\n");
  char w[60];
  ASSERT_EQ(input_word(w, sizeof w), INPUT_OK);
  EXPECT_EQ(input_word(w, sizeof w), INPUT_EOF);
  EXPECT_STREQ(w, "");
}

TEST(input, over_long_word_is_one_word_stored_truncated) {
  std::string longword(100000, 'x');
  stdin_feed in(longword + " next\n");
  char w[60];
  ASSERT_EQ(input_word(w, sizeof w), INPUT_OK);
  EXPECT_EQ(std::string(w), std::string(59, 'x'));
  EXPECT_EQ(word(), "next");
}

// A word taken as it stands fits whole or is refused, consumed all the same.
TEST(input, a_whole_word_that_does_not_fit_is_refused) {
  stdin_feed in(std::string(59, 'x') + " " + std::string(60, 'y') + " next\n");
  char w[60];
  ASSERT_EQ(input_whole_word(w, sizeof w), INPUT_OK);
  EXPECT_EQ(std::string(w), std::string(59, 'x'));
  EXPECT_EQ(input_whole_word(w, sizeof w), INPUT_LONG);
  EXPECT_EQ(word(), "next");
  EXPECT_EQ(input_whole_word(w, sizeof w), INPUT_EOF);
}

TEST(input, a_whole_line_that_does_not_fit_is_refused) {
  stdin_feed in(std::string(255, 'a') + "\r\n" + std::string(256, 'b') + "\nnext\n");
  char line[256];
  ASSERT_EQ(input_whole_line(line, sizeof line), INPUT_OK);
  EXPECT_EQ(std::string(line), std::string(255, 'a'));
  EXPECT_EQ(input_whole_line(line, sizeof line), INPUT_LONG);
  EXPECT_EQ(word(), "next");
}

// A number is one whole word: the word is consumed whether or not it is a number, so no tail of
// it is ever read as the next word.
TEST(input, integers) {
  struct num_case { const char* text; input_status status; int value; const char* rest; };
  const num_case cases[] = {
      {" 42 z", INPUT_OK, 42, "z"},
      {"-7 z", INPUT_OK, -7, "z"},
      {"+3 z", INPUT_OK, 3, "z"},
      {"\n\n5 z", INPUT_OK, 5, "z"},
      {"2147483647 z", INPUT_OK, 2147483647, "z"},
      {"-2147483648 z", INPUT_OK, -2147483647 - 1, "z"},
      {"12abc z", INPUT_BAD, 99, "z"},
      {"16e4 z", INPUT_BAD, 99, "z"},
      {"20e2e4\nz", INPUT_BAD, 99, "z"},
      {"5. z", INPUT_BAD, 99, "z"},
      {"1e3 z", INPUT_BAD, 99, "z"},
      {"x z", INPUT_BAD, 99, "z"},
      {"- z", INPUT_BAD, 99, "z"},
      {"+-3 z", INPUT_BAD, 99, "z"},
      {"2147483648 z", INPUT_BAD, 99, "z"},
      {"99999999999 z", INPUT_BAD, 99, "z"},
      {"   ", INPUT_EOF, 99, "<eof>"},
  };
  for (const num_case& c : cases) {
    SCOPED_TRACE(c.text);
    stdin_feed in(c.text);
    int v = 99;
    EXPECT_EQ(input_int(&v), c.status);
    EXPECT_EQ(v, c.value);
    EXPECT_EQ(word(), c.rest);
  }
}

TEST(input, decimals) {
  struct num_case { const char* text; input_status status; double value; const char* rest; };
  const num_case cases[] = {
      {"1.5 z", INPUT_OK, 1.5, "z"},
      {"-0.25 z", INPUT_OK, -0.25, "z"},
      {".5 z", INPUT_OK, 0.5, "z"},
      {"5. z", INPUT_OK, 5, "z"},
      {"3 z", INPUT_OK, 3, "z"},
      {"2e3 z", INPUT_OK, 2000, "z"},
      {"1000e2 z", INPUT_OK, 100000, "z"},
      {"2E-1 z", INPUT_OK, 0.2, "z"},
      {"2e z", INPUT_BAD, 9, "z"},
      {"1000e2e4 z", INPUT_BAD, 9, "z"},
      {"0e2e4 z", INPUT_BAD, 9, "z"},
      {"5:30 z", INPUT_BAD, 9, "z"},
      {"1.2.3 z", INPUT_BAD, 9, "z"},
      {"inf z", INPUT_BAD, 9, "z"},
      {"nan z", INPUT_BAD, 9, "z"},
      {"0x10 z", INPUT_BAD, 9, "z"},
      {"1e999 z", INPUT_BAD, 9, "z"},
      {". z", INPUT_BAD, 9, "z"},
      {"abc", INPUT_BAD, 9, "<eof>"},
      {"", INPUT_EOF, 9, "<eof>"},
  };
  for (const num_case& c : cases) {
    SCOPED_TRACE(c.text);
    stdin_feed in(c.text);
    double v = 9;
    EXPECT_EQ(input_double(&v), c.status);
    EXPECT_DOUBLE_EQ(v, c.value);
    EXPECT_EQ(word(), c.rest);
  }
  stdin_feed in("1e39 0.125");
  float f = 1;
  EXPECT_EQ(input_float(&f), INPUT_BAD);
  EXPECT_EQ(f, 1.0f);
  input_drop_line();
  EXPECT_TRUE(input_at_eof());
}

// A number word longer than any number is read whole and refused, never cut to a number.
TEST(input, over_long_number_words_are_refused_whole) {
  for (const std::string& text : {std::string(70, '1'), "1" + std::string(100, '0') + "e2e4",
                                  std::string(200, '0') + "5"}) {
    SCOPED_TRACE(text);
    {
      stdin_feed in(text + " z");
      int i = 7;
      EXPECT_EQ(input_int(&i), INPUT_BAD);
      EXPECT_EQ(i, 7);
      EXPECT_EQ(word(), "z");
    }
    stdin_feed in(text + " z");
    double d = 7;
    EXPECT_EQ(input_double(&d), INPUT_BAD);
    EXPECT_EQ(d, 7);
    EXPECT_EQ(word(), "z");
  }
}

TEST(input, rest_of_line_is_read_to_its_end_and_cut) {
  stdin_feed in(" Playing Strength=40\r\n" + std::string(1000, 'a') + "\nnext\nlast");
  char line[256];
  ASSERT_EQ(input_line(line, sizeof line), INPUT_OK);
  EXPECT_STREQ(line, " Playing Strength=40");
  ASSERT_EQ(input_line(line, sizeof line), INPUT_OK);
  EXPECT_EQ(std::string(line), std::string(255, 'a'));
  EXPECT_EQ(word(), "next");
  ASSERT_EQ(input_line(line, sizeof line), INPUT_OK);  // the line end behind "next"
  EXPECT_STREQ(line, "");
  ASSERT_EQ(input_line(line, sizeof line), INPUT_OK);  // a last line without a line end
  EXPECT_STREQ(line, "last");
  EXPECT_EQ(input_line(line, sizeof line), INPUT_EOF);
}

// A word or line that holds a NUL character is read whole and refused, never cut at the NUL: the
// text kept for messages shows the NUL as a backslash and a 0, which no command, move or number
// holds.
TEST(input, a_nul_character_refuses_its_word_or_line_whole) {
  using namespace std::string_literals;
  {
    stdin_feed in("e2e4\0abc next\n"s);
    char w[60];
    EXPECT_EQ(input_word(w, sizeof w), INPUT_BAD);
    EXPECT_STREQ(w, "e2e4\\0abc");
    EXPECT_EQ(word(), "next");
  }
  {
    stdin_feed in(" Playing Strength=4\0 0\r\nnext"s);
    char line[256];
    EXPECT_EQ(input_line(line, sizeof line), INPUT_BAD);
    EXPECT_STREQ(line, " Playing Strength=4\\0 0");
    EXPECT_EQ(word(), "next");
  }
  {
    stdin_feed in("5\0 z"s);
    int v = 9;
    EXPECT_EQ(input_int(&v), INPUT_BAD);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(word(), "z");
  }
  stdin_feed in(" 12\0\nnext"s);
  char token[16];
  EXPECT_EQ(input_line_word(token, sizeof token), INPUT_BAD);
  input_drop_line();
  EXPECT_EQ(word(), "next");
}

// One word of the current line, whole or not at all: the line end is never skipped for it.
TEST(input, a_word_of_the_line_is_read_whole_or_refused) {
  struct line_word_case { std::string text; input_status status; std::string token; };
  const std::string digits(70, '7');
  const line_word_case cases[] = {
      {" 42 x\n", INPUT_OK, "42"},
      {" \t-42\r\n", INPUT_OK, "-42"},
      {" " + digits + "\n", INPUT_OK, digits},
      {"\nnext\n", INPUT_BAD, ""},
      {" \t\r\nnext\n", INPUT_BAD, ""},
      {" " + std::string(100, '8') + "\n", INPUT_LONG, ""},
      {"  ", INPUT_EOF, ""},
  };
  for (const line_word_case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    stdin_feed in(c.text);
    char token[72];
    EXPECT_EQ(input_line_word(token, sizeof token), c.status);
    if (c.status == INPUT_OK) {
      EXPECT_EQ(std::string(token), c.token);
    }
  }
}

// A CR LF line end is one line end, also to a reader of single characters (a key press).
TEST(input, a_cr_before_the_line_end_is_part_of_it) {
  stdin_feed in("\r\nx\r\ny\rz\n");
  EXPECT_EQ(input_char(), '\n');
  EXPECT_EQ(input_char(), 'x');
  EXPECT_EQ(input_char(), '\n');
  EXPECT_EQ(input_char(), 'y');
  EXPECT_EQ(input_char(), '\r');  // a CR on its own is a character of the line
  EXPECT_EQ(input_char(), 'z');
  EXPECT_EQ(input_char(), '\n');
  EXPECT_EQ(input_char(), -1);
}

TEST(input, drop_line_and_characters) {
  stdin_feed in("ping 1 2\npong\nab");
  EXPECT_EQ(word(), "ping");
  input_drop_line();
  EXPECT_EQ(word(), "pong");
  EXPECT_EQ(input_char(), '\n');
  EXPECT_EQ(input_char(), 'a');
  EXPECT_EQ(input_char(), 'b');
  EXPECT_EQ(input_char(), -1);
  input_drop_line();
  EXPECT_TRUE(input_at_eof());
}

TEST(input, waiting_counts_buffered_characters_but_not_line_ends) {
  stdin_feed in("e4\n");
  EXPECT_EQ(input_waiting(), 0);
  EXPECT_EQ(word(), "e4");  // the whole file is buffered now
  EXPECT_EQ(input_waiting(), 0);
  EXPECT_FALSE(input_at_eof());
}

TEST(input, waiting_sees_the_words_behind_the_current_one) {
  stdin_feed in("e4 sd 5\n");
  EXPECT_EQ(word(), "e4");
  EXPECT_EQ(input_waiting(), 5);
  EXPECT_EQ(input_readable(), 1);
}

TEST(input, readable_follows_the_pipe) {
  int saved = dup(0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  dup2(fds[0], 0);
  close(fds[0]);
  input_reset();
  EXPECT_EQ(input_readable(), 0);
  ASSERT_EQ(write(fds[1], "go\n", 3), 3);
  EXPECT_EQ(input_readable(), 1);
  EXPECT_EQ(word(), "go");
  EXPECT_EQ(input_readable(), 0);
  close(fds[1]);
  EXPECT_EQ(input_readable(), 1);  // end of input is news too: the reader then sees it
  EXPECT_EQ(word(), "<eof>");
  dup2(saved, 0);
  close(saved);
  input_reset();
}

}  // namespace
