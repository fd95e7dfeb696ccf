// The graphical program: the learning form's engine with the board window in place of the
// console main loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include "control/control.h"
#include "control/game_rec.h"
#include "control/logs.h"
#include "control/message_line.h"
#include "control/settings.h"
#include "gui/board_window.h"
#include "gui/menus.h"
#include "search/hash.h"
#include "search/tb_probe.h"

namespace {

const char* const START_HELP =
    "Click and Drag a piece to make a move.\n\nHit the Spacebar for a menu of options.\n"
    "Shortcuts for menu items are listed on\nthe right of the menu.\n\nFor Advanced Users: You "
    "can change how\nCorvane searchs and scores positions by\nusing a text editor to change the "
    "search.par\nand score.par files in the Corvane folder.\n";

#ifdef _WIN32
const char* const NULL_DEVICE = "NUL";
#else
const char* const NULL_DEVICE = "/dev/null";
#endif

// The words of the command line that are the engine's, with their arguments, and those that are
// the toolkit's own options (display, geometry and the like). Words neither knows go to the
// engine, which passes over them. The word xb, which asks for xboard mode, goes to neither: it
// sets *xb_given.
void split_arguments(int argc, char** argv, std::vector<char*>& engine, std::vector<char*>& toolkit,
                     bool* xb_given) {
  engine.push_back(argv[0]);
  toolkit.push_back(argv[0]);
  int i = 1;
  while (i < argc) {
    const char* a = argv[i];
    int words = 0;
    if (!std::strcmp(a, "xb")) {
      *xb_given = true;
      i++;
      continue;
    }
    if (!std::strcmp(a, "hash")) words = 2;
    else if (!std::strcmp(a, "setvalue")) words = 3;
    else if (!std::strcmp(a, "test")) words = 4;
    if (words) {
      for (int k = 0; k < words && i < argc; k++) engine.push_back(argv[i++]);
      continue;
    }
    int j = i;
    if (Fl::arg(argc, argv, j) > 0) {
      while (i < j) toolkit.push_back(argv[i++]);
    } else {
      engine.push_back(argv[i++]);
    }
  }
  engine.push_back(nullptr);
  toolkit.push_back(nullptr);
}

// The window plays by its own time control. xboard mode is for corvane-learn under a chess
// interface, which sends the clocks and refills them: in the window nothing refills them, and its
// time targets fell to a few centiseconds as the engine's clock ran down. The parameter file,
// shared with corvane-learn, may ask for that mode (XBOARD 1), and so may the argument xb; the
// window leaves it aside and says so on standard output and in the log.
void leave_xboard_mode_aside(bool xb_given) {
  const bool from_file = xboard != 0;
  xboard = 0;
  if (!from_file && !xb_given) return;
  char line[200];
  std::snprintf(line, sizeof line,
                "xboard mode (%s) is for corvane-learn under a chess interface: the board window "
                "leaves it aside and plays by its own time control\n",
                from_file && xb_given ? "XBOARD in search.par and the argument xb"
                : from_file           ? "XBOARD in search.par"
                                      : "the argument xb");
  end_message_line();
  std::fputs(line, stdout);
  log_write(line);
}

int FLTKmain(int argc, char** argv) {
  Fl::visual(FL_DOUBLE | FL_INDEX);
  fl_message("%s", START_HELP);
  board = new Board(BOARDSIZE, BOARDSIZE);
  make_bitmaps();
  board->end();
  board->drag_square = -1;
  board->pending_move = 0;
  board->flipped = 0;
  board->set_title(TITLE_START);
  board->callback(window_cb);
  board->show(argc, argv);
  watch_presses();
  window_up = 1;
  const int result = Fl::run();
  window_up = 0;
  delete board;
  board = nullptr;
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  start_up(argc > 0 ? argv[0] : nullptr);

  std::vector<char*> engine_args, toolkit_args;
  bool xb_given = false;
  split_arguments(argc, argv, engine_args, toolkit_args, &xb_given);
  // Before the arguments are applied: a test-suite run, which ends there, is no interface's game
  // either.
  leave_xboard_mode_aside(xb_given);
  const int status = apply_arguments(int(engine_args.size()) - 1, engine_args.data());
  if (status >= 0) {
    if (logging) logfile.close();
    close_hash();
    return status;
  }

  end_message_line();
  std::fflush(stdout);
  if (!std::freopen(NULL_DEVICE, "w", stdout)) return 1;
  game.pos.allmoves(&game.movelist, &game.ts);
  return FLTKmain(int(toolkit_args.size()) - 1, toolkit_args.data());
}
