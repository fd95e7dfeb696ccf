#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "control/control.h"
#include "control/settings.h"
#include "eval/eval.h"

namespace {

TEST(program_directory, is_the_path_up_to_its_last_separator_in_the_first_100_characters) {
  const std::string deep = "/" + std::string(120, 'd') + "/corvane";
  struct dir_case { const char* argv0; const char* dir; };
  const dir_case cases[] = {
      {"corvane", ""},
      {"/usr/games/corvane", "/usr/games/"},
      {"D:\\games\\corvane.exe", "D:\\games\\"},
      {"/corvane", "./"},
      {"./corvane", "./"},
      {"bin/x/", "bin/x/"},
      {"", ""},
      {nullptr, ""},
      {deep.c_str(), "./"},  // the separator behind the 100th character is not seen
  };
  for (const dir_case& c : cases) {
    SCOPED_TRACE(c.argv0 ? c.argv0 : "(null)");
    set_program_directory(c.argv0);
    EXPECT_STREQ(exec_path, c.dir);
  }
  set_program_directory("");
}

// Keeps the settings a parameter file can change, and puts them back after the test.
class param_file : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = snapshot(); }
  void TearDown() override {
    NULL_MOVE = saved_.null_move;
    logging = saved_.logging;
    HASH_SIZE = saved_.hash;
    xboard = saved_.xboard;
    CHESS_SKILL = saved_.skill;
    MAX_LOGS = saved_.max_logs;
    CACHE_SIZE = saved_.cache;
    VERIFY_MARGIN = saved_.verify;
    snprintf(EGTB_PATH, sizeof EGTB_PATH, "%s", saved_.egtb.c_str());
    snprintf(BOOK_FILE, sizeof BOOK_FILE, "%s", saved_.book.c_str());
  }
  struct settings {
    int null_move, logging, hash, xboard, skill, max_logs, verify;
    float cache;
    std::string egtb, book;
  };
  static settings snapshot() {
    return {NULL_MOVE, logging, HASH_SIZE, xboard, CHESS_SKILL, MAX_LOGS, VERIFY_MARGIN,
            CACHE_SIZE, EGTB_PATH, BOOK_FILE};
  }
  static int read(const std::string& text) {
    std::istringstream in(text);
    return read_params(in);
  }
  settings saved_;
};

TEST_F(param_file, comments_only_change_nothing) {
  EXPECT_EQ(read("# LOG 1\n#HASH 64\n   # XBOARD 1\n"), 0);
  EXPECT_EQ(logging, saved_.logging);
  EXPECT_EQ(xboard, saved_.xboard);
}

TEST_F(param_file, keys_share_lines_and_take_comments_behind_them) {
  EXPECT_EQ(read("LOG 1 HASH 64 # a comment NULL_MOVE 0\nXBOARD 1\n"), 1);
  EXPECT_EQ(logging, 1);
  EXPECT_EQ(HASH_SIZE, 64);
  EXPECT_EQ(NULL_MOVE, saved_.null_move);
  EXPECT_EQ(xboard, 1);
}

TEST_F(param_file, a_word_that_is_no_key_loses_the_rest_of_its_line) {
  read("FOO 1 LOG 1\nCHESS_SKILL 40\n");
  EXPECT_EQ(logging, saved_.logging);
  EXPECT_EQ(CHESS_SKILL, 40);
}

TEST_F(param_file, the_last_key_is_applied_once_with_its_own_value) {
  EXPECT_EQ(read("HASH -64\n"), 1);
  EXPECT_EQ(HASH_SIZE, 64);
  read("LOG 1\n");
  EXPECT_EQ(logging, 1);
  read("MAX_LOGS 7");  // no line end after the value
  EXPECT_EQ(MAX_LOGS, 7);
}

TEST_F(param_file, values_of_each_type) {
  read("EGTB_PATH /data/tb\nEGTB_CACHE_SIZE 8.5\nBOOK_FILE my_bk.dat\nVERIFY_MARGIN -20\n");
  EXPECT_STREQ(EGTB_PATH, "/data/tb");
  EXPECT_FLOAT_EQ(CACHE_SIZE, 8.5f);
  EXPECT_STREQ(BOOK_FILE, "my_bk.dat");
  EXPECT_EQ(VERIFY_MARGIN, -20);
}

TEST_F(param_file, bad_values_and_long_lines_are_skipped_and_reading_goes_on) {
  testing::internal::CaptureStdout();
  read("LOG x MAX_LOGS 5\n"                                      // value that is no number
       "HASH 99999999999\n"                                      // out of range
       "EGTB_PATH " + std::string(5000, 'p') + "\n"               // longer than its buffer
       "# " + std::string(500, 'c') + " LOG 1\n"                 // long comment
       "QQQ " + std::string(100000, 'w') + " XBOARD 1\n"         // long word that is no key
       "NULL_MOVE 0\n"
       "CHESS_SKILL");                                           // key without a value
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(logging, saved_.logging);
  EXPECT_EQ(MAX_LOGS, saved_.max_logs);
  EXPECT_EQ(HASH_SIZE, saved_.hash);
  EXPECT_STREQ(EGTB_PATH, saved_.egtb.c_str());
  EXPECT_EQ(xboard, saved_.xboard);
  EXPECT_EQ(NULL_MOVE, 0);
  EXPECT_EQ(CHESS_SKILL, saved_.skill);
  EXPECT_EQ(out,
            "Error (bad value in search.par): LOG\n"
            "Error (bad value in search.par): HASH\n"
            "Error (bad value in search.par): EGTB_PATH\n");
}

}  // namespace
