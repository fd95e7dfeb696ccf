#include "control/control.h"

#include <csignal>
#include <cstdio>

#include "book/book.h"
#include "control/game_rec.h"
#include "control/input.h"
#include "control/logs.h"
#include "control/settings.h"
#include "control/xboard.h"
#include "search/search.h"

namespace {

// Prints the hint asked for by the hint command: the move pondered on, else the book move, and
// when that gives none the reply the last search predicted. A candidate that is not legal here
// (left over from another position) is passed over.
void print_hint() {
  move candidate[2];
  if (game.ts.ponder_done)
    candidate[0] = game.ts.ponder_move;
  else if (game.book)
    candidate[0] = opening_book(game.pos.hcode, game.pos, &game);
  candidate[1] = game.ts.pc[0][1];
  for (move hint : candidate) {
    if (!legal_move(game.pos, hint)) continue;
    char san[16];
    game.pos.print_move(hint, san, &game.ts);
    std::printf("Hint: %s\n", san);
    return;
  }
}

bool human_to_move() { return game.p_side == game.pos.wtm; }

}  // namespace

void end_input() {
  game.game_over = 1;
  tcount = 0;
}

void main_loop() {
  while (tcount >= 1) {
    if (hintflag) {
      if (!refuse_position) print_hint();
      hintflag = 0;
    }
    std::signal(SIGINT, SIG_IGN);

    // Pondering plays the reply that the search of a move of this game predicted: never at the
    // start, nor right after a set-up, whatever move number the set-up gave, nor in analysis.
    if (game.half_move > 2 && game.half_move > game.reset_half_move && human_to_move() &&
        !game.force && !game.ts.analysis_mode && !game.ts.ponder_done && ponder_flag &&
        !game.game_over && !command_parse && !refuse_position) {
      if (!xboard) std::printf("pondering... (press any key to interrupt)\n");
      std::fflush(stdout);
      game.ts.pondering = 1;
      game.ts.search(game.pos, 1, game.half_move + 1, &game);
      game.ts.pondering = 0;
      game.ts.ponder_done = 1;
    }
    if (game.ts.analysis_mode && !command_parse && !refuse_position) {
      game.p_side = game.pos.wtm ^ 1;
      game.ts.search(game.pos, 36000000, game.half_move, &game);
      game.p_side = game.pos.wtm;
      // Its line is no reply to a move of the engine: nothing of it is pondered on.
      game.forget_predictions();
    }
    // The engine never moves by itself in force mode, nor while it analyses.
    if (game.force || game.ts.analysis_mode) game.p_side = game.pos.wtm;

    char prompt[40];
    std::snprintf(prompt, sizeof prompt, game.pos.wtm ? "White-To-Move[%d]: " : "Black-To-Move[%d]: ",
                  game.pos.wtm ? game.half_move / 2 + 1 : game.half_move / 2);
    if (!xboard) {
      std::fputs(prompt, stdout);
      output_line_open = 1;
    }
    if (logging) logfile << prompt;
    std::fflush(stdout);

    game.pos.allmoves(&game.movelist, &game.ts);

    if (human_to_move() || game.game_over || refuse_position) {
      if (!command_parse) {
        if (input_word(response, sizeof response) == INPUT_EOF) {
          if (!xboard) std::printf("\n");
          end_input();
          break;
        }
        if (logging) logfile << response << "\n";
      }
      if (game.ts.ponder_done || game.ts.analysis_mode) {
        std::printf("\n");
        output_line_open = 0;
      }
      parse_command();
      output_line_open = 0;
    } else {
      if (!xboard) std::printf("Thinking ...\n");
      if (logging) logfile << "Thinking ...\n";
      std::fflush(stdout);
      if (make_move()) game.half_move++;
      game.ts.ponder_done = 0;
    }
    std::fflush(stdout);
    if (logging) logfile.flush();
  }
}
