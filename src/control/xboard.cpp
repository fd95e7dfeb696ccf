// The state that the xboard protocol keeps beside the game: a refused set-up, the clocks the
// interface last sent, and the console word that starts a test suite. The protocol commands
// themselves are entries of the command table.
#include "control/xboard.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "control/game_rec.h"
#include "control/settings.h"

int refuse_position = 0;

namespace {

// The last values of `time` and `otim`, centiseconds; negative while the interface has sent
// none in this game.
float engine_clock = -1.0f;
float opponent_clock = -1.0f;

}  // namespace

void position_set_up(int accepted) {
  engine_clock = opponent_clock = -1.0f;
  if (accepted) {
    refuse_position = 0;
    return;
  }
  if (xboard) {
    std::printf("tellusererror Illegal position\n");
    std::fflush(stdout);
    refuse_position = 1;
  }
}

void set_interface_clock(int engine, float centiseconds) {
  if (!(centiseconds >= 0.0f)) centiseconds = 0.0f;
  if (centiseconds > 1.0e9f) centiseconds = 1.0e9f;
  (engine ? engine_clock : opponent_clock) = centiseconds;
  game.timeleft[engine ? game.p_side ^ 1 : game.p_side] = centiseconds;
}

void engine_takes_side() {
  if (engine_clock >= 0.0f) game.timeleft[game.p_side ^ 1] = engine_clock;
  if (opponent_clock >= 0.0f) game.timeleft[game.p_side] = opponent_clock;
  if (xboard && game.game_over) {
    position copy = game.pos;
    if (copy.in_check_mate() == 0) game.game_over = 0;
  }
}

int xboard_command(const char* word) {
  if (!xboard && std::strcmp(word, "testsuite") == 0) {
    game.test_suite("wac.epd", "wac.ans", 0.0f);
    return 1;
  }
  return 0;
}
