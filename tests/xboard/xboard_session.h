// A test fixture for the tests that drive the program of either form as an interface does: the
// program in xboard mode after the interface's greeting, in force mode at the starting position,
// with each line answered before the next is sent.
#ifndef CORVANE_TESTS_XBOARD_XBOARD_SESSION_H
#define CORVANE_TESTS_XBOARD_XBOARD_SESSION_H

#include <gtest/gtest.h>

#include <string>

#include "engine_driver.h"

// The program in xboard mode after the interface's greeting, in force mode at the starting
// position, so that a move played by mistake stays on the board for the test to find.
class xboard_session : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(engine_.started());
    engine_.send("xboard");
    ASSERT_FALSE(engine_.ask("protover 2", "feature done=1\n").empty());
    for (const char* line : {"new", "force"}) EXPECT_EQ(said(line), "") << line;
  }

  // Sends ping n and returns all the engine printed before its pong.
  std::string synced() {
    const std::string n = std::to_string(++pings_);
    const std::string pong = "pong " + n + "\n";
    std::string out = engine_.ask("ping " + n, pong, 30);
    EXPECT_FALSE(engine_.failed()) << "no pong " << n << " after: " << engine_.output();
    return out.substr(0, out.size() - pong.size());
  }
  // Sends line (which may hold line ends) and returns what the engine printed for it.
  std::string said(const std::string& line) {
    engine_.send(line);
    return synced();
  }
  // The board is still the starting position: e2e4 is a legal move there (and is taken back).
  void still_at_start() {
    EXPECT_EQ(said("usermove e2e4"), "");
    EXPECT_EQ(said("undo"), "");
  }

  engine_driver engine_{CORVANE_BINARY};
  int pings_ = 0;
};

#endif
