#include "control/control.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control/display.h"
#include "control/game_rec.h"
#include "control/input.h"
#include "control/logs.h"
#include "control/settings.h"
#include "control/xboard.h"
#include "eval/eval.h"
#include "search/hash.h"
#include "search/search.h"
#include "search/tb_probe.h"
#include "book/book.h"

namespace {

// The command being interpreted, for error lines (response itself is re-used by usermove).
char command[sizeof response];

// A number or word argument that is missing or does not parse: the setting stays as it was, the
// rest of the line is dropped and the user is told. End of input ends the run instead.
bool argument_failed(input_status s) {
  if (s == INPUT_EOF) {
    end_input();
  } else {
    std::printf("Error (bad argument): %s\n", command);
    input_drop_line();
  }
  return false;
}

bool arg_int(int* v) {
  input_status s = input_int(v);
  return s == INPUT_OK || argument_failed(s);
}

bool arg_double(double* v) {
  input_status s = input_double(v);
  return s == INPUT_OK || argument_failed(s);
}

// A word argument, whole: one too long for out is refused, never cut to a text it does not say.
bool arg_word(char* out, size_t size) {
  input_status s = input_whole_word(out, size);
  return s == INPUT_OK || argument_failed(s);
}

int side_to_move() { return game.pos.wtm; }

// Prints the SAN of each legal move of list, six to a line.
//
// Each move passes legal_move, the full test, not exec_move alone: exec_move trusts a move made in
// check to answer the check, which saves the search its test at every node (the search generates
// only replies there), while the capture generator lists every capture, in check too.
void print_legal(const move_list& list) {
  int n = 0;
  for (int i = 0; i < list.count; ++i) {
    if (!legal_move(game.pos, list.mv[i].m)) continue;
    char san[16];
    game.pos.print_move(list.mv[i].m, san, &game.ts);
    if (n > 0) std::fputs(n % 6 == 0 ? "\n" : ", ", stdout);
    std::fputs(san, stdout);
    ++n;
  }
  std::fputs("\n", stdout);
}

void cmd_display() {
  display_board = 1;
  drawboard();
}

void cmd_nodisplay() { display_board = 0; }

// Takes back n half-moves when that many were played since the set-up.
void take_back(int n) {
  if (game.half_move - n < game.reset_half_move) {
    std::printf("Error (command not legal now): %s\n", command);
    return;
  }
  takeback(n);
}

void cmd_swap() {
  int from, to;
  if (!arg_int(&from) || !arg_int(&to)) return;
  if (from < 0 || from > 63 || to < 0 || to > 63 || !game.pos.sq[from]) {
    argument_failed(INPUT_BAD);
    return;
  }
  std::printf("%d\n", swap(to, game.pos, side_to_move(), from));
}

void cmd_ponder() {
  ponder_flag = !ponder_flag;
  std::printf(ponder_flag ? " Pondering on\n\n" : " Pondering off\n\n");
}

void cmd_list() { print_legal(game.movelist); }

void cmd_clist() {
  move_list list;
  position copy = game.pos;
  copy.captures(&list, -10000);
  print_legal(list);
}

// The static evaluation is taken with the engine playing the side to move, as in a search.
void cmd_score() {
  int p_side = game.p_side;
  game.p_side = side_to_move() ^ 1;
  position copy = game.pos;
  std::printf("score = %d\n", copy.score_pos(&game));
  std::printf("material = %d\n", game.pos.material);
  game.p_side = p_side;
}

void cmd_help() {
  std::printf(
      "\n Commands ........ "
      "\n\n   Enter a move in standard algebraic notation,"
      "\n      Nf3, e4, O-O, d8=Q, Bxf7, Ned7, etc...."
      "\n      Other notation's like: g1f3, e2e4, etc... are also ok."
      "\n\n   new            -> start a new game"
      "\n   quit           -> end Corvane"
      "\n   save           -> save the game to a text file"
      "\n   go             -> computer takes side on move"
      "\n   white          -> white to move, Corvane takes black"
      "\n   black          -> black to move, Corvane takes white"
      "\n   book           -> toggle opening book"
      "\n   post           -> turn on display of computer thinking"
      "\n   nopost         -> turn off display of computer thinking"
      "\n   setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
      "\n                  -> setup board using EPD/FEN notation"
      "\n                     The last two fields are castling rights and"
      "\n                      the en-passant square, if possible. If"
      "\n                      either is not, use a '-' instead."
      "\n   level 40 5 0   -> set level of play:"
      "\n                       1st number is the number of move till time control"
      "\n                       2nd number is the base time control in minutes"
      "\n                       3rd number is the increment in seconds"
      "\n   takeback       -> takeback last move"
      "\n------------ Hit \"Enter\" for remaining commands: ");
  std::fflush(stdout);
  if (input_char() < 0 || input_char() < 0) {
    end_input();
    return;
  }
  std::printf(
      "\n   hint           -> get a hint from the program"
      "\n   testsuite      -> run a testsuite"
      "\n   display        -> display the board"
      "\n   nodisplay      -> turn off board display"
      "\n   list           -> list the legal moves"
      "\n   clist          -> list the legal captures"
      "\n   score          -> score the current position"
      "\n   analyze        -> enter analysis mode"
      "\n   exit           -> exit analysis mode"
      "\n   ponder         -> toggle pondering"
      "%s"
      "\n   build          -> build a new opening book from a pgn file"
      "\n   edit_book      -> directly edit the current opening book"
      "\n\n",
      learning_form ? "\n   hash n         -> set hash table size to n Mbytes"
                    : "\n   hash n         -> set total hash to n megabytes");
}

void cmd_probe() {
  position copy = game.pos;
  std::printf("%d\n", probe_tb(&copy, 0));
}

void cmd_setvalue() {
  char label[sizeof response];
  double v;
  if (!arg_word(label, sizeof label) || !arg_double(&v)) return;
  if constexpr (learning_form) {
    // Every label goes to the weight setter, these included.
    set_score_value(label, v);
    return;
  }
  // VAR1 to VAR3 are taken without effect; every other label, NO_ROOT_LMR_SCORE included, is
  // set by the weight setter, which keeps each to its range.
  if (std::strcmp(label, "VAR1") && std::strcmp(label, "VAR2") && std::strcmp(label, "VAR3"))
    set_score_value(label, v);
}

// The move-generation benchmark: batches of 1001 generations (then of 1001 generations with
// every move made) until more than five seconds have passed.
void cmd_performance() {
  const position copy = game.pos;
  move_list list;
  uint64_t total = 0;
  int start = GetTime();
  int elapsed;
  do {
    for (int i = 0; i < 1001; ++i) {
      position p = copy;
      p.allmoves(&list, &game.ts);
      total += static_cast<uint64_t>(list.count);
    }
    elapsed = GetTime() - start;
  } while (elapsed <= 500);
  std::printf("Generated %llu moves in %g seconds\n", static_cast<unsigned long long>(total),
              elapsed * 0.01);

  total = 0;
  start = GetTime();
  do {
    for (int i = 0; i < 1001; ++i) {
      position p = copy;
      p.allmoves(&list, &game.ts);
      total += static_cast<uint64_t>(list.count);
      for (int j = 0; j < list.count; ++j) {
        game.temp_pos = copy;
        game.temp_pos.exec_move(list.mv[j].m, 0);
      }
    }
    elapsed = GetTime() - start;
  } while (elapsed <= 500);
  std::printf("Generated/Made/Unmade %llu moves in %g seconds\n",
              static_cast<unsigned long long>(total), elapsed * 0.01);
}

// Plays the move named by text for the side to move; 0 when text names no legal move.
int play_move(const char* text) {
  move m = game.pos.parse_move(text, &game.ts);
  if (!m) return 0;
  // A game that has ended (mate, stalemate, a draw the engine claimed, a result, a refused move)
  // takes no more moves, in any mode, until a new game, a set-up, edit or a takeback: the move is
  // refused in the protocol's form, and the engine never answers it.
  const char* refusal = nullptr;
  if (refuse_position)
    refusal = "illegal position";
  else if (game.game_over)
    refusal = "game over";
  if (refusal) {
    std::printf("Illegal move (%s): %s\n", refusal, text);
    input_drop_line();
    std::fflush(stdout);
    return 1;
  }
  // The move is played for the side to move as the user's own, never replaced by a search: only
  // an ended game, refused above, takes a move while the engine is to move.
  game.p_side = game.pos.wtm;
  game.best = m;
  if (make_move()) game.half_move++;
  std::fflush(stdout);
  return 1;
}

void cmd_usermove() {
  if (input_word(response, sizeof response) == INPUT_EOF) {
    end_input();
    return;
  }
  // After a refused set-up every move is refused, whether or not it would be legal on the board
  // held from before, which is not the interface's.
  if (refuse_position || !play_move(response)) {
    std::printf(refuse_position ? "Illegal move (illegal position): %s\n" : "Illegal move: %s\n",
                response);
    input_drop_line();
    std::fflush(stdout);
  }
}

void cmd_save() { save_game(); }

void cmd_takeback() { take_back(2); }

// Builds a book from a PGN file, replaying its games from the standard starting position, which
// the game is set to first.
void cmd_build() {
  game.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-");
  build_book(game.pos);
}

// Edits a book file at the current position.
void cmd_edit_book() { edit_book(game.pos.hcode, &game.pos); }
void cmd_shout() {}

// The words of the command table that the xboard protocol does not define; the protocol's
// words are handled by xboard_command. Console-only words count only outside xboard mode.
struct command_entry {
  const char* word;
  bool console_only;
  void (*run)();
};

const command_entry COMMANDS[] = {
    {"display", true, cmd_display},
    {"nodisplay", true, cmd_nodisplay},
    {"takeback", true, cmd_takeback},
    {"shout", false, cmd_shout},
    {"swap", true, cmd_swap},
    {"ponder", true, cmd_ponder},
    {"list", true, cmd_list},
    {"clist", true, cmd_clist},
    {"score", true, cmd_score},
    {"help", true, cmd_help},
    {"probe", true, cmd_probe},
    {"save", true, cmd_save},
    {"SR", true, cmd_save},
    {"setvalue", false, cmd_setvalue},
    {"performance", true, cmd_performance},
    {"usermove", false, cmd_usermove},
    {"build", true, cmd_build},
    {"edit_book", true, cmd_edit_book},
};

}  // namespace

void parse_command() {
  command_parse = 0;
  std::memcpy(command, response, sizeof command);
  for (const command_entry& c : COMMANDS) {
    if (c.console_only && xboard) continue;
    if (!std::strcmp(command, c.word)) {
      c.run();
      return;
    }
  }
  if (xboard_command(command)) return;
  if (play_move(command)) return;
  std::printf("Error (unknown command): %s\n", command);
  input_drop_line();
  std::fflush(stdout);
}
