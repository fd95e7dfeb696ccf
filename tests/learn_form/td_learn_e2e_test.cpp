// Evaluation learning end to end: the learning program, with SCORE_LEARNING 1 in its search.par,
// is set up where every move it has loses to a mate in one. Its first search rewrites score.par,
// a second mated search in the same game does not, and `new` arms learning again.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine_driver.h"

namespace fs = std::filesystem;

namespace {

// Black to move: the pawn's step is its only move, and the queen then mates on g7 or f8.
const char MATED[] = "setboard 7k/5Q2/6K1/1p6/8/8/8/8 b - - 0 1";
// A line that the program's own writing never puts at the top of the file: while it stands
// there, the file has not been rewritten.
const char MARK[] = "# not rewritten since the test marked it\n";

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class learning_e2e : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/corvane-td-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Through a link in the directory, the program directory is the private one too.
    fs::create_symlink(CORVANE_BINARY, dir_ + "/corvane-learn");
    std::ofstream(dir_ + "/search.par") << "SCORE_LEARNING 1\n";
    defaults_ = read_file(std::string(CORVANE_TEST_DATA) + "/score-defaults.par");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string score_file() const { return read_file(dir_ + "/score.par"); }
  // Marks the score file, still a well-formed one, so that a rewrite shows.
  void mark() { std::ofstream(dir_ + "/score.par", std::ios::binary) << MARK << defaults_; }
  bool rewritten() const { return score_file() == defaults_; }
  bool untouched() const { return score_file() == MARK + defaults_; }

  std::string dir_;
  std::string defaults_;
};

TEST_F(learning_e2e, a_mated_search_learns_once_per_game_and_new_arms_it_again) {
  engine_driver e(dir_ + "/corvane-learn", {"xb"}, dir_, {}, engine_driver::as_given);
  ASSERT_FALSE(e.ask("protover 2", "feature done=1\n").empty());
  ASSERT_FALSE(e.ask("ping 1", "pong 1").empty());
  ASSERT_EQ(score_file(), defaults_);  // made at start-up

  mark();
  e.send("new");
  e.send("force");
  e.send(MATED);
  ASSERT_FALSE(e.ask("go", "move b4").empty()) << e.output();
  EXPECT_TRUE(rewritten()) << score_file().substr(0, 200);

  // The same game: White's quiet king move leaves Black mated again.
  mark();
  ASSERT_FALSE(e.ask("usermove g6h6", "move b3").empty()) << e.output();
  ASSERT_FALSE(e.ask("ping 2", "pong 2").empty());
  EXPECT_TRUE(untouched());

  // A set-up is no new game; `new` is.
  e.send("force");
  e.send(MATED);
  ASSERT_FALSE(e.ask("go", "move b4").empty()) << e.output();
  ASSERT_FALSE(e.ask("ping 3", "pong 3").empty());
  EXPECT_TRUE(untouched());
  e.send("new");
  e.send("force");
  e.send(MATED);
  ASSERT_FALSE(e.ask("go", "move b4").empty()) << e.output();
  EXPECT_TRUE(rewritten());

  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);
}

}  // namespace
