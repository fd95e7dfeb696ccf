// A piece value changed over a set-up board: the balance of the set-up stays as it was counted,
// and only captures and promotions made after the change count at the new value, whether the
// human plays them, the search tries them, or a takeback replays them from the set-up. Each case
// ends in a search, which the build with position checks runs through to its move. Built into the
// tests of both forms, each driving its own program at the console, one line at a time.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine_driver.h"
#include "engine_folder.h"

namespace {

const int NO_CHECK = INT_MIN;

class value_change : public engine_folder_test {
 protected:
  value_change()
      : engine_folder_test(std::filesystem::path(CORVANE_BINARY).filename().string()) {}

  // Starts the program in force mode, so that it moves only on `go`, and with pondering off, so
  // that no ponder search waits for input.
  std::unique_ptr<engine_driver> ready() {
    auto e = start();
    pings_ = 0;
    if (said(*e, "ponder").find("Pondering on") != std::string::npos) said(*e, "ponder");
    said(*e, "force");
    return e;
  }
  // Sends line, then ping, and returns what the program printed before its pong ("" when it
  // stopped). The console reads the ping only once the line is done, a search with its move
  // included.
  std::string said(engine_driver& e, const std::string& line) {
    const std::string pong = "pong " + std::to_string(++pings_) + "\n";
    e.send(line);
    const std::string out = e.ask("ping " + std::to_string(pings_), pong, 60);
    return out.empty() ? out : out.substr(0, out.size() - pong.size());
  }
  // The material balance that `score` shows (NO_CHECK when it shows none).
  int material(engine_driver& e) {
    const std::string out = said(e, "score");
    const std::string head = "material = ";
    const size_t at = out.find(head);
    if (at == std::string::npos) return NO_CHECK;
    return std::atoi(out.c_str() + at + head.size());
  }

  int pings_ = 0;
};

// One step of a case: a console line, and the balance (side to move's view, 1/100 pawn) that
// `score` shows after it, or NO_CHECK.
struct step {
  std::string line;
  int material;
};

struct value_case {
  const char* name;
  std::vector<step> steps;
};

TEST_F(value_change, a_changed_piece_value_counts_from_the_next_capture_or_promotion_on) {
  const value_case cases[] = {
      {"bishop lowered over a lone bishop",
       {{"setboard 4k3/8/8/8/8/8/4B3/4K3 w - -", 489},
        {"setvalue BISHOP_VALUE 400", 489},
        {"sd 3", 489},
        {"go", -489}}},
      {"bishop changed twice before the next move",
       {{"setboard 4k3/8/8/8/8/8/4B3/4K3 w - -", 489},
        {"setvalue BISHOP_VALUE 400", 489},
        {"setvalue BISHOP_VALUE 650", 489},
        {"sd 3", 489},
        {"go", -489}}},
      {"knight lowered, Black to move",
       {{"setboard 4k3/8/8/3n4/8/8/8/4K3 b - -", 458},
        {"setvalue KNIGHT_VALUE 300", 458},
        {"sd 3", 458},
        {"go", -458}}},
      {"queen lowered against a rook",
       {{"setboard 3qk3/8/8/8/8/8/8/R3K3 b - -", 787},
        {"setvalue QUEEN_VALUE 900", 787},
        {"sd 3", 787},
        {"go", -787}}},
      {"rook lowered, then taken at its new value",
       {{"setboard 4k3/8/8/8/8/2r5/1Q6/4K3 w - -", 787},
        {"setvalue ROOK_VALUE 600", 787},
        {"Qxc3", -1387},
        {"sd 3", -1387},
        {"go", 1387}}},
      {"pawn lowered, then promotions at its new value",
       {{"setboard 8/P3k3/8/8/8/7P/5p1K/8 w - -", 100},
        {"setvalue PAWN_VALUE 80", 100},
        {"a8=Q", -1518},
        {"sd 3", -1518},
        {"go", NO_CHECK}}},
      {"takeback replays a capture at the new value",
       {{"setboard 4k3/8/8/8/8/2r5/1Q6/4K3 w - -", 787},
        {"Qxc3", -1498},
        {"Kd7", 1498},
        {"Kd2", -1498},
        {"Ke6", 1498},
        {"setvalue ROOK_VALUE 600", 1498},
        {"takeback", 1387},
        {"sd 3", 1387},
        {"go", -1387}}},
      {"takeback replays a promotion at the new pawn value",
       {{"setboard 8/P3k3/8/8/8/7P/5p1K/8 w - -", 100},
        {"a8=Q", -1498},
        {"Kd6", 1498},
        {"Kg2", -1498},
        {"Kd7", 1498},
        {"setvalue PAWN_VALUE 80", 1498},
        {"takeback", 1518},
        {"sd 3", 1518},
        {"go", -1518}}},
  };
  for (const value_case& c : cases) {
    SCOPED_TRACE(c.name);
    auto e = ready();
    bool alive = !e->failed();
    for (size_t i = 0; alive && i < c.steps.size(); i++) {
      const step& s = c.steps[i];
      SCOPED_TRACE(s.line);
      said(*e, s.line);
      alive = !e->failed();
      if (!alive) {
        ADD_FAILURE() << "no answer:\n" << e->output();
      } else if (s.material != NO_CHECK) {
        EXPECT_EQ(material(*e), s.material);
      }
    }
    if (alive) quit(*e);
  }
}

}  // namespace
