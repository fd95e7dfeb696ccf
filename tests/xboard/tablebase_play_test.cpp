// Endings the tablebases know are won over the board: with the tables of the working folder, the
// engine plays both sides of a won ending under xboard at a fixed depth (the same games on a
// busy machine) and the winning side mates, with no stalemate and no repetition on the way.
// Built into the tests of both forms, each driving its own program.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/form.h"
#include "engine_driver.h"

namespace {

class tablebase_play : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = "/tmp/corvane-tb-XXXXXX";
    ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
    dir_ = pattern;
    std::filesystem::create_directories(dir_ + "/tb");
    std::ofstream(dir_ + "/tb/corvane.tb").flush();
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::string dir_;
};

// Plays the position to its end with the engine moving for each side in turn at the depth limit
// given, and returns the result line (empty when none came within max_moves half-moves).
std::string play_out(engine_driver& e, const std::string& fen, const std::string& limit,
                     int max_moves, std::string* moves) {
  int pings = 0;
  const auto synced = [&](const std::string& text) {
    const std::string pong = "pong " + std::to_string(++pings) + "\n";
    e.send_raw(text + "ping " + std::to_string(pings) + "\n");
    const std::string out = e.expect(pong, 60);
    return out.substr(0, out.size() - pong.size());
  };
  synced("new\nforce\nsetboard " + fen + "\n" + limit + "\n");
  for (int i = 0; i < max_moves; i++) {
    e.send("go");
    if (e.expect("move ", 120).empty()) return "";
    const std::string played = e.expect("\n", 60);
    *moves += played.substr(0, played.size() - 1) + " ";
    const std::string after = synced("");
    for (const char* result : {"1-0 {", "0-1 {", "1/2-1/2 {"}) {
      const size_t r = after.find(result);
      if (r != std::string::npos) return after.substr(r, after.find('\n', r) - r);
    }
  }
  return "";
}

TEST_F(tablebase_play, the_winning_side_mates_at_a_fixed_depth) {
  struct ending {
    const char* fen;
    const char* result;
  };
  const ending endings[] = {
      {"8/8/8/4k3/8/8/8/4K2Q w - -", "1-0 {White Mates}"},
      {"8/8/8/4k3/8/8/8/4KR2 w - -", "1-0 {White Mates}"},
      {"k7/8/8/8/8/8/5q2/7K b - -", "0-1 {Black Mates}"},
  };
  // Depth 1 searches every quiet root move no further than the horizon.
  for (const char* limit : {"sd 4", "sd 1"}) {
    for (const ending& c : endings) {
      SCOPED_TRACE(std::string(c.fen) + ", " + limit);
      const std::vector<std::string> args =
          learning_form ? std::vector<std::string>{"xb"} : std::vector<std::string>{};
      engine_driver e(CORVANE_BINARY, args, dir_);
      ASSERT_TRUE(e.started());
      e.send("xboard");
      ASSERT_FALSE(e.ask("protover 2", "feature done=1\n").empty()) << e.output();
      std::string moves;
      // The longest of these mates takes 29 half-moves; the fifty-move rule ends a game that
      // wanders at 100.
      EXPECT_EQ(play_out(e, c.fen, limit, 110, &moves), c.result) << moves;
      e.send("quit");
      EXPECT_EQ(e.wait_exit(), 0);
    }
  }
}

}  // namespace
