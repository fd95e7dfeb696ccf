#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "control/control.h"
#include "control/settings_files.h"
#include "odd_streams.h"
#include "control/settings.h"
#include "eval/eval.h"

namespace {

// The folder is the whole path up to its last separator, however far in that stands; a folder
// name that exec_path cannot hold whole leaves no program folder (the working directory serves),
// with a line that says so.
TEST(program_directory, is_the_path_up_to_its_last_separator) {
  const std::string deep = "/" + std::string(120, 'd') + "/corvane";
  const std::string deep_dir = "/" + std::string(120, 'd') + "/";
  const std::string longest = std::string(sizeof exec_path - 2, 'f') + "/corvane";
  const std::string longest_dir = std::string(sizeof exec_path - 2, 'f') + "/";
  const std::string too_long = std::string(sizeof exec_path - 1, 'f') + "/corvane";
  const char* const too_long_line =
      "Error(Program folder name too long--using the working directory)\n";
  struct dir_case { const char* argv0; const char* dir; const char* says; };
  const dir_case cases[] = {
      {"corvane", "", ""},
      {"/usr/games/corvane", "/usr/games/", ""},
#ifdef _WIN32
      {"D:\\games\\corvane.exe", "D:\\games\\", ""},
#else
      // A backslash is a character of the name here: the program stands in the working folder.
      {"D:\\games\\corvane.exe", "", ""},
      {"/usr/games\\x/corvane", "/usr/games\\x/", ""},
#endif
      {"/corvane", "./", ""},
      {"./corvane", "./", ""},
      {"bin/x/", "bin/x/", ""},
      {"", "", ""},
      {nullptr, "", ""},
      {deep.c_str(), deep_dir.c_str(), ""},
      {longest.c_str(), longest_dir.c_str(), ""},
      {too_long.c_str(), "", too_long_line},
  };
  for (const dir_case& c : cases) {
    SCOPED_TRACE(c.argv0 ? std::string(c.argv0).substr(0, 40) : "(null)");
    std::strcpy(exec_path, "old/");
    testing::internal::CaptureStdout();
    set_program_directory(c.argv0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.says);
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

// The keys named in a parameter file, one count per line that sets one; each such line must hold
// a key, a value and a comment.
std::multiset<std::string> keys_named(const std::string& text) {
  std::multiset<std::string> named;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string key, value, mark;
    if (!(words >> key) || key[0] == '#') continue;
    EXPECT_TRUE(words >> value >> mark) << line;
    EXPECT_EQ(mark.substr(0, 1), "#") << line;
    named.insert(key);
  }
  return named;
}

// The parameter file the build places beside the programs of form ("console" or "learning"), made
// by the build's own step in a scratch folder: the copies in the build folder are the user's to
// edit.
std::string placed_file(const std::string& form) {
  char folder[] = "/tmp/corvane-par-XXXXXX";
  if (mkdtemp(folder) == nullptr) return "";
  const std::string copy = std::string(folder) + "/search.par";
  const std::string command = std::string("\"" CMAKE_PROGRAM "\" -DSOURCE=\"" PAR_SOURCE "\"") +
                              " -DCOPY=\"" + copy + "\" -DFORM=" + form +
                              " -P \"" PAR_SCRIPT "\"";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream file(copy);
  EXPECT_TRUE(file) << copy;
  std::stringstream text;
  text << file.rdbuf();
  std::filesystem::remove_all(folder);
  return text.str();
}

// The build places a search.par beside each form's programs: it names every key of that form once,
// each on a line of its own with a comment (corvane's leaves out the learning form's keys), and
// reading it leaves every setting at its built-in value.
TEST_F(param_file, the_file_beside_the_programs_sets_every_key_to_its_default) {
  const std::set<std::string> keys = {
      "NULL_MOVE", "VERIFY_MARGIN", "NO_ROOT_LMR_SCORE", "EXTEND_TIME_SCORE", "EGTB_PATH",
      "EGTB_CACHE_SIZE", "LOG", "GAMBIT_SCORE", "MAX_LOGS", "BOOK_FILE", "START_BOOK", "HASH",
      "XBOARD", "CHESS_SKILL"};
  const std::set<std::string> learning_keys = {"SCORES_FILE", "TD_ALPHA", "TD_LAMBDA",
                                               "BOOK_LEARNING", "SCORE_LEARNING", "EARLY_EXIT"};
  const std::string console_text = placed_file("console");
  const std::multiset<std::string> named = keys_named(console_text);
  for (const std::string& k : keys) EXPECT_EQ(named.count(k), 1u) << k;
  EXPECT_EQ(named.size(), keys.size());

  const std::multiset<std::string> learning_named =
      keys_named(placed_file("learning"));
  for (const std::string& k : keys) EXPECT_EQ(learning_named.count(k), 1u) << k;
  for (const std::string& k : learning_keys) EXPECT_EQ(learning_named.count(k), 1u) << k;
  EXPECT_EQ(learning_named.size(), keys.size() + learning_keys.size());

  // Every setting moved away from its built-in value comes back by reading the file.
  const int lmr = NO_ROOT_LMR_SCORE, extend = EXTEND_TIME_SCORE, gambit = GAMBIT_SCORE;
  const std::string start_book = START_BOOK;
  NULL_MOVE = 7;
  logging = 7;
  HASH_SIZE = 7;
  xboard = 7;
  CHESS_SKILL = 7;
  MAX_LOGS = 7;
  CACHE_SIZE = 7.0f;
  VERIFY_MARGIN = 7;
  NO_ROOT_LMR_SCORE = EXTEND_TIME_SCORE = GAMBIT_SCORE = 7;
  snprintf(EGTB_PATH, sizeof EGTB_PATH, "x");
  snprintf(BOOK_FILE, sizeof BOOK_FILE, "x");
  snprintf(START_BOOK, sizeof START_BOOK, "x");
  read(console_text);
  const settings now = snapshot();
  EXPECT_EQ(now.null_move, saved_.null_move);
  EXPECT_EQ(now.logging, saved_.logging);
  EXPECT_EQ(now.hash, saved_.hash);
  EXPECT_EQ(now.xboard, saved_.xboard);
  EXPECT_EQ(now.skill, saved_.skill);
  EXPECT_EQ(now.max_logs, saved_.max_logs);
  EXPECT_EQ(now.verify, saved_.verify);
  EXPECT_FLOAT_EQ(now.cache, saved_.cache);
  EXPECT_EQ(now.egtb, saved_.egtb);
  EXPECT_EQ(now.book, saved_.book);
  EXPECT_EQ(NO_ROOT_LMR_SCORE, lmr);
  EXPECT_EQ(EXTEND_TIME_SCORE, extend);
  EXPECT_EQ(GAMBIT_SCORE, gambit);
  EXPECT_EQ(START_BOOK, start_book);
  NO_ROOT_LMR_SCORE = lmr;
  EXTEND_TIME_SCORE = extend;
  GAMBIT_SCORE = gambit;
  snprintf(START_BOOK, sizeof START_BOOK, "%s", start_book.c_str());
}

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
       + std::string(5000, 'K') + " XBOARD 1\n"                   // a word too long to be a key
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
            "Error (word too long in search.par, line 3): pppppppppppppppp... skipped\n"
            "Error (word too long in search.par, line 6): KKKKKKKKKKKKKKKK... skipped\n");
}

// A value is read as it stands: a number in decimal (the C library's hexadecimal and "inf" are
// none), and no word cut at a NUL character, which would be another number or name.
TEST_F(param_file, values_are_decimal_and_never_cut_at_a_nul) {
  using namespace std::string_literals;
  struct value_case { std::string text; const char* key; };
  const value_case cases[] = {
      {"EGTB_CACHE_SIZE 0x10\n", "EGTB_CACHE_SIZE"},
      {"EGTB_CACHE_SIZE infinity\n", "EGTB_CACHE_SIZE"},
      {"NULL_MOVE 0\0x\n"s, "NULL_MOVE"},
      {"EGTB_CACHE_SIZE 2\0\n"s, "EGTB_CACHE_SIZE"},
      {"BOOK_FILE my\0bk.dat\n"s, "BOOK_FILE"},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(c.key);
    testing::internal::CaptureStdout();
    read(c.text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("Error (bad value in search.par): ") + c.key + "\n");
    EXPECT_EQ(NULL_MOVE, saved_.null_move);
    EXPECT_FLOAT_EQ(CACHE_SIZE, saved_.cache);
    EXPECT_STREQ(BOOK_FILE, saved_.book.c_str());
  }
  // A key that holds a NUL character is no key.
  testing::internal::CaptureStdout();
  read("NULL_MOVE\0 0\n"s);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(NULL_MOVE, saved_.null_move);
}

// The numbers of the command-line arguments are decimal too.
TEST_F(param_file, argument_numbers_are_decimal) {
  for (const char* number : {"0x64", "inf", "1e2x"}) {
    SCOPED_TRACE(number);
    const char* argv[] = {"corvane", "setvalue", "NO_ROOT_LMR_SCORE", number};
    const int before = NO_ROOT_LMR_SCORE;
    testing::internal::CaptureStdout();
    EXPECT_EQ(apply_arguments(4, const_cast<char**>(argv)), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error (bad argument): setvalue\n");
    EXPECT_EQ(NO_ROOT_LMR_SCORE, before);
  }
}

// A file that never ends is read up to 1 MB, with one line that says so; the keys before the
// limit are taken. Its words too long for a value are named up to five, the rest counted. A read
// error ends the file as its end does.
TEST_F(param_file, a_file_that_never_ends_or_fails_to_read_ends_reading) {
  struct stream_case {
    const char* what;
    std::string head, repeated;
    std::string says;
  };
  const std::string limit_line = "Error (search.par longer than 1 MB): the rest is not read\n";
  std::string zero_words;
  for (int line = 2; line <= 6; line++)
    zero_words += "Error (word too long in search.par, line " + std::to_string(line) +
                  "): ... skipped\n";
  zero_words += "Error (250 more words too long in search.par): skipped\n";
  const stream_case cases[] = {
      {"zeros", "NULL_MOVE 0\n", std::string(4096, '\0'), zero_words + limit_line},
      {"noise", "NULL_MOVE 0\n", "x7#\xff LOG 1 q\x01 ", limit_line},
      {"blank lines", "NULL_MOVE 0\n", "\n", limit_line},
  };
  for (const stream_case& c : cases) {
    SCOPED_TRACE(c.what);
    NULL_MOVE = 1;
    endless_buf buf(c.head + c.repeated);
    std::istream in(&buf);
    testing::internal::CaptureStdout();
    read_params(in);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.says);
    EXPECT_EQ(NULL_MOVE, 0);
    EXPECT_LE(buf.handed_out(), SETTINGS_FILE_LIMIT + 8192);
  }
  // Exactly 1 MB is read whole, without a word.
  std::string full = "NULL_MOVE 0\n";
  full += std::string(size_t(SETTINGS_FILE_LIMIT) - full.size() - 6, '\n') + "LOG 1\n";
  ASSERT_EQ(int64_t(full.size()), SETTINGS_FILE_LIMIT);
  testing::internal::CaptureStdout();
  read(full);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(logging, 1);

  NULL_MOVE = 1;
  failing_buf failing("NULL_MOVE 0 LOG");
  std::istream in(&failing);
  testing::internal::CaptureStdout();
  read_params(in);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(NULL_MOVE, 0);
}

}  // namespace
