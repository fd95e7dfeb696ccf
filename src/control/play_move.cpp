#include "control/control.h"

#include <cstdio>
#include <cstring>

#include "control/display.h"
#include "control/game_rec.h"
#include "control/input.h"
#include "control/logs.h"
#include "control/settings.h"
#include "control/xboard.h"
#include "search/search.h"

namespace {

// Moves assumed to the next time control when none is set: more with pondering, whose thinking
// on the opponent's time saves clock time.
constexpr float MOVES_PONDERING = 30.0f;
constexpr float MOVES_OTHERWISE = 40.0f;
constexpr float MAX_SHARE = 0.5f;  // largest share of the clock for one move
constexpr float LAG_RESERVE = float(LAG_RESERVE_CS);  // centiseconds per move for the lag

// A share of a clock as whole centiseconds: cut to the range of an int, so that a clock longer
// than an int holds (a time control's base added at every control, or an interface's clock)
// gives the longest search instead of a wrapped one. NaN gives the shortest.
int whole_cs(double cs) {
  if (!(cs > 1.0)) return 1;
  if (cs >= 2147483647.0) return INT32_MAX;
  return static_cast<int>(cs);
}

// Ends the game with a result line: printed, kept in result_text and written to the log.
void end_game(const char* text) {
  game.game_over = 1;
  std::printf("%s\n", text);
  std::snprintf(game.result_text, sizeof game.result_text, "%s", text);
  if (logging) logfile << game.result_text;
}

}  // namespace

// A reserve of LAG_RESERVE centiseconds for every move to be made before the clock is refilled
// (the moves to the time control, or the assumed number without one) is kept back from an
// interface's clock before it is divided up. The interface charges each move for more than the
// search itself: reading and writing the move, and whatever else delays the engine's process; with
// no reserve a short time control runs out on that lag alone. An increment of at least the
// reserve pays it on every move, so it is kept back only where the increment falls short.
int time_target(float tl) {
  // `st N`: N seconds for each move, less the reserve under an interface.
  const int st = game.ts.max_time;
  if (st < NO_MOVE_TIME) {
    const int t = 100 * st - (xboard ? LAG_RESERVE_CS : 0);
    return t > 1 ? t : 1;
  }
  float n = ponder_flag ? MOVES_PONDERING : MOVES_OTHERWISE;
  if (xboard) {
    const float moves_left = game.mttc > 0 ? static_cast<float>(game.mttc) : n;
    const float per_move = LAG_RESERVE - 100.0f * game.inc;
    if (per_move > 0.0f) {
      const float usable = tl - per_move * (moves_left + 1.0f);
      tl = usable > 0.0f ? usable : 0.0f;
    }
  }
  int t;
  if (game.mttc == 0)
    t = xboard ? whole_cs(tl / n) : whole_cs(tl);
  else if (game.mttc < n)
    t = whole_cs(tl / static_cast<float>(game.mttc + 1));
  else
    t = whole_cs(tl / n);
  if constexpr (learning_form) {
    // The increment is spent as well, as far as the clock can carry it.
    if (!(game.mttc == 0 && !xboard)) {
      const double inc = game.inc;
      if (static_cast<double>(tl) > 6.0 * inc * 100.0)
        t = whole_cs(double(t) + static_cast<int>(100 * game.inc));
      else if (static_cast<double>(tl) > 3.0 * inc * 100.0)
        t = whole_cs(double(t) + static_cast<int>(50 * game.inc));
    }
  }
  if (!(game.mttc == 0 && !xboard) && t > tl * MAX_SHARE) t = whole_cs(tl * MAX_SHARE);
  return t > 1 ? t : 1;
}

namespace {

// After each of Black's half-moves: counts the moves to the time control down and refills the
// clocks. The console without moves per control gives both sides the base time again. An
// interface that sends the clocks has refilled them itself at the control (the clock it sent
// before this move may already hold the next control's time), so no base time is added then.
void keep_time_control() {
  if (game.half_move % 2 != 0) return;
  if (game.mttc != 0) {
    game.mttc--;
    if (game.mttc == 0) {
      game.mttc = game.omttc;
      if (!(xboard && interface_keeps_clocks())) {
        game.timeleft[0] += 100.0f * game.base;
        game.timeleft[1] += 100.0f * game.base;
      }
    }
    if (game.mttc <= 0 && !xboard) {
      game.mttc = game.omttc;
      game.timeleft[0] = game.timeleft[1] = 100.0f * game.base;
    }
  } else if (!xboard) {
    game.mttc = game.omttc;
    game.timeleft[0] = game.timeleft[1] = 100.0f * game.base;
  }
}

// The first legal move of p, or 0.
move first_legal(const position& p) {
  position copy = p;
  move_list list;
  copy.allmoves(&list, &game.ts);
  for (int i = 0; i < list.count; ++i) {
    position after = p;
    if (after.exec_move(list.mv[i].m, 0)) return list.mv[i].m;
  }
  return move();
}

int legal_move_count(const position& p) {
  position copy = p;
  move_list list;
  copy.allmoves(&list, &game.ts);
  int n = 0;
  for (int i = 0; i < list.count; ++i) {
    position after = p;
    if (after.exec_move(list.mv[i].m, 0)) n++;
  }
  return n;
}

// Draw by repetition: the new position stood on the board twice before with the same side to
// move since the last capture or pawn move (and since the set-up).
bool third_repetition() {
  int lowest = game.half_move - game.pos.fifty;
  if (lowest < game.reset_half_move - 1) lowest = game.reset_half_move - 1;
  int seen = 0;
  for (int i = game.half_move - 2; i >= lowest; i -= 2)
    if (game.hash_history[i] == game.pos.hcode && ++seen == 2) return true;
  return false;
}

}  // namespace

bool legal_move(const position& p, move m) {
  if (!m) return false;
  position copy = p;
  move_list list;
  copy.allmoves(&list, &game.ts);
  for (int i = 0; i < list.count; ++i) {
    if (list.mv[i].m != m) continue;
    copy = p;
    return copy.exec_move(m, 0) != 0;
  }
  return false;
}

int announce_no_move(position& p) {
  position copy = p;
  int end = copy.in_check_mate();
  if (end == 1)
    end_game(copy.wtm ? "0-1 {Black Mates}" : "1-0 {White Mates}");
  else if (end == 2)
    end_game("1/2-1/2 {Stalemate}");
  return end != 0;
}

int make_move() {
  const int mover = game.pos.wtm;
  const bool engine = game.p_side != mover;

  // A finished position (set up, or reached when the game went on in force mode) has no move
  // to search: it ends the game with its result instead.
  if (engine && !game.game_over && announce_no_move(game.pos)) return 0;
  // The search writes the keys of its plies behind the current entry of the history.
  if (game.half_move + MAX_PLY + 2 >= MAX_GAME) {
    if (!game.game_over) end_game("1/2-1/2 {Game too long}");
    return 0;
  }

  const int start = GetTime();
  const float tl = game.timeleft[mover];
  int target = time_target(tl);
  // With a fixed time per move a forced reply does not spend it.
  if (game.ts.max_time < NO_MOVE_TIME && engine && legal_move_count(game.pos) == 1) target = 1;
  if (engine && !game.game_over) {
    game.best = game.ts.search(game.pos, target, game.half_move, &game);
    game.timeleft[mover] = tl - static_cast<float>(GetTime() - start) + 100.0f * game.inc;
    if (!game.best) game.best = first_legal(game.pos);
  }
  keep_time_control();

  // Only a move of the position is made: a move from elsewhere could corrupt it.
  game.temp_pos = game.pos;
  const bool legal = legal_move(game.pos, game.best) && game.temp_pos.exec_move(game.best, 0);

  // Input that arrived meanwhile: "result" ends the game before the engine's searched move is
  // played; any other word waits in response for the next turn. A word already waiting there is
  // kept. A move of the user's own is played all the same, and the game ends behind it: an
  // interface sends its result right after the move that ended the game (a mate), and dropping
  // that move left the engine's board one move behind the interface's, so that a takeback parted
  // them.
  bool result_follows = false;
  if (!command_parse) {
    input_test = 1;
    if (inter()) {
      if (input_word(response, sizeof response) == INPUT_EOF) {
        end_input();
      } else if (!std::strcmp(response, "result")) {
        input_drop_line();
        input_test = 0;
        if (engine) {
          game.game_over = 1;
          return 0;
        }
        result_follows = true;
      } else {
        command_parse = 1;
      }
    }
    input_test = 0;
  }
  if (game.game_over) return 0;

  if (!legal) {
    std::printf("Error - please reset\n");
    game.game_over = 1;
    std::snprintf(game.result_text, sizeof game.result_text, "Error - please reset\n");
    if (logging) logfile << game.result_text;
    return 0;
  }

  char san[16];
  game.pos.print_move(game.best, san, &game.ts);
  std::strncpy(game.lastmove, san, sizeof game.lastmove - 1);
  game.lastmove[sizeof game.lastmove - 1] = 0;

  if (engine) {
    char line[40];
    if (xboard)
      std::snprintf(line, sizeof line, "move %s\n", san);
    else if (mover)
      std::snprintf(line, sizeof line, "%d. %s\n", game.half_move / 2 + 1, san);
    else
      std::snprintf(line, sizeof line, "%d. ... %s\n", game.half_move / 2, san);
    std::fputs(line, stdout);
    std::fflush(stdout);
    if (logging) logfile << (xboard ? line + 5 : line);
  }

  game.last_pos = game.pos;
  game.pos = game.temp_pos;

  position probe = game.pos;
  int end = probe.in_check_mate();
  if (end) {
    game.pos.check = probe.check;
    end_game(end == 2 ? "1/2-1/2 {Stalemate}"
                      : game.pos.wtm ? "0-1 {Black Mates}" : "1-0 {White Mates}");
  } else {
    // Moves entered in force mode, by an interface or at the console, replay a record of the
    // game (a loaded game, a set-up); a draw claimed among them would reach an interface late,
    // be taken for a claim about a later position, and leave a game record that says the game
    // is over while the moves go on. The engine claims such draws only in the moves of a game it
    // plays; a mate or stalemate, after which no move can follow, is announced in any mode.
    const bool claim = !game.force;
    if (claim && game.pos.fifty >= 100) {
      end_game("1/2-1/2 {50 moves}");
      if (ics) std::printf("tellics draw\n");
    } else {
      game.pos.check = game.pos.attacked(game.pos.plist[game.pos.wtm][KING][1], game.pos.wtm ^ 1);
      if (game.pos.check && !xboard) std::printf("Check!\n");
    }
    if (claim && third_repetition()) {
      end_game("1/2-1/2 {3-rep}");
      if (ics) std::printf("tellics draw\n");
    }
  }

  game.hash_history[game.half_move] = game.pos.hcode;
  game.move_history[game.half_move - 1] = game.best;
  if (result_follows) game.game_over = 1;

  if (!xboard && display_board) drawboard();
  return 1;
}
