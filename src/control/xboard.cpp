// The xboard protocol (version 2) and the commands it shares with the console: feature
// negotiation, clocks and time controls, the modes that decide which side the engine plays,
// position set-up by FEN and by edit mode, analysis, take-backs, and the data an interface or a
// chess server passes on. Every argument is read through the buffered input layer, and every
// number or word from outside is checked before it reaches the game.
#include "control/xboard.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "control/control.h"
#include "control/game_rec.h"
#include "control/input.h"
#include "control/logs.h"
#include "control/settings.h"
#include "eval/eval.h"
#include "search/hash.h"
#include "search/tree.h"

int refuse_position = 0;

namespace {

enum { REST_SIZE = 256, FEN_FIELD_SIZE = 256, PING_TOKEN_SIZE = 4096 };

const char* const START_BOARD = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// The variants this form plays, as its variants feature announces them. The learning form names
// normal chess only: announcing none would let an interface offer ones this form cannot play.
const char* const VARIANTS = learning_form ? "normal" : "normal,nocastle,fischerandom";

// The command being run, for its error lines.
const char* command = "";

// The last values of `time` and `otim`, centiseconds; negative while the interface has sent
// none since the last set-up.
float engine_clock = -1.0f;
float opponent_clock = -1.0f;

void flush_out() { std::fflush(stdout); }

// An argument that is missing or not what the command needs: the setting stays, the rest of the
// line is dropped so that its words are not run as commands, and the protocol's error line says
// so. At the end of the input the run ends instead.
void bad_argument(input_status s) {
  if (s == INPUT_EOF) {
    end_input();
    return;
  }
  input_drop_line();
  std::printf("Error (bad argument): %s\n", command);
  flush_out();
}

bool read_int(int* out) {
  const input_status s = input_int(out);
  if (s == INPUT_OK) return true;
  bad_argument(s);
  return false;
}

bool read_float(float* out) {
  const input_status s = input_float(out);
  if (s == INPUT_OK) return true;
  bad_argument(s);
  return false;
}

// A word argument, whole: one too long for out is refused, not cut (a base of 300 zeros and a 5 is
// five minutes, not none).
bool read_word(char* out, size_t size) {
  const input_status s = input_whole_word(out, size);
  if (s == INPUT_OK) return true;
  bad_argument(s);
  return false;
}

// The rest of the line, whole, as the argument of the command being run: false, with the
// command's error line, when it does not fit (cut, it would say what the user did not: blanks in
// front of a host's name left no host); at the end of the input the run ends. A line that holds
// a NUL character is kept as input_line shows it, a text no argument matches, unless refuse_nul
// asks that it be refused without a word.
bool read_rest(char* out, size_t size, bool refuse_nul = false) {
  const input_status s = input_whole_line(out, size);
  if (s == INPUT_EOF) {
    end_input();
    return false;
  }
  if (s == INPUT_BAD) return !refuse_nul;
  if (s == INPUT_OK) return true;
  // The line is read to its end already: nothing more is dropped.
  std::printf("Error (bad argument): %s\n", command);
  flush_out();
  return false;
}

void cmd_xboard() {
  xboard = 1;
  if constexpr (learning_form) {
    // The answer stands on a line of its own, also after a prompt.
    if (output_line_open) std::printf("\n");
    std::printf("feature done=0\n");
    output_line_open = 0;
    flush_out();
  }
}

void cmd_protover() {
  int version = 0;
  if (!read_int(&version) || version < 2) return;
  // The learning form's answer has no leading blank line, no memory feature, analyze earlier
  // and reuse=0.
  if constexpr (!learning_form) std::printf("\n");
  std::printf("feature setboard=1\n");
  std::printf("feature playother=1\n");
  std::printf("feature usermove=1\n");
  std::printf("feature ics=1\n");
  if constexpr (!learning_form) std::printf("feature memory=1\n");
  std::printf("feature variants=\"%s\"\n", VARIANTS);
  if constexpr (learning_form) std::printf("feature analyze=1\n");
  std::printf("feature myname=\"Corvane v%s\"\n", VERSION);
  if constexpr (learning_form) std::printf("feature reuse=0\n");
  std::printf("feature option=\"Playing Strength -slider %d 1 100\"\n", game.skill);
  std::printf("feature ping=1\n");
  if constexpr (!learning_form) std::printf("feature analyze=1\n");
  std::printf("feature done=1\n");
  flush_out();
}

void cmd_drop_line() { input_drop_line(); }

// True when name is one of the comma-separated names of VARIANTS.
bool offered_variant(const char* name) {
  const size_t n = std::strlen(name);
  for (const char* v = VARIANTS; *v;) {
    const char* end = std::strchr(v, ',');
    const size_t len = end ? static_cast<size_t>(end - v) : std::strlen(v);
    if (len == n && std::strncmp(v, name, n) == 0) return true;
    if (!end) break;
    v = end + 1;
  }
  return false;
}

// 1 while the game is one of the variant without castling: its set-ups grant no castling rights,
// and interfaces write them without the castling field (side, en passant, clocks). `new` plays
// normal chess again; the interface names the variant after it.
int no_castling_variant = 0;

// `variant NAME`, the first word of the rest of the line: a variant this form announces goes on
// with the game as it stands; any other is refused and the current game is kept, so that a game
// of another variant is never played as normal chess. The variant without castling takes the
// rights of the position set up, when no move has been played since.
// The line is taken whole or not at all: cut, blanks in front of "normalxyz" left "normal".
void cmd_variant() {
  char rest[REST_SIZE] = "";
  if (!read_rest(rest, sizeof rest)) return;
  char name[REST_SIZE] = "";
  if (std::sscanf(rest, "%255s", name) != 1) {
    std::printf("Error (bad argument): %s\n", command);
  } else if (!offered_variant(name)) {
    std::printf("Error (unsupported variant): %s\n", name);
  } else {
    no_castling_variant = std::strcmp(name, "nocastle") == 0;
    if (no_castling_variant && game.half_move == game.reset_half_move && game.pos.castle) {
      give_up_castling(game.pos);
      game.reset_pos = game.pos;
      game.hash_history[game.half_move - 1] = game.pos.hcode;
    }
  }
  flush_out();
}

void cmd_new() {
  if (!game.ts.analysis_mode) {
    game.force = 0;
    game.book = 1;
    game.book_learn_on = learning_form ? BOOK_LEARNING : 0;
  }
  game.learn_armed = SCORE_LEARNING;
  game.ts.book_misses = 0;
  game.ts.max_depth = 200;
  game.ts.max_time = 3600000;
  no_castling_variant = 0;
  position_set_up(game.setboard(START_BOARD, 'w', "KQkq", "-"));
}

void cmd_force() { game.force = 1; }

// In xboard mode after a refused set-up: prints the error line of the command that would search,
// and is true; the engine never searches a position it cannot play from.
bool refused(const char* what) {
  if (!refuse_position) return false;
  std::printf("Error (illegal position): %s\n", what);
  flush_out();
  return true;
}

void cmd_go() {
  if (refused("go")) return;
  game.force = 0;
  game.ts.analysis_mode = 0;
  game.p_side = game.pos.wtm ^ 1;
  engine_takes_side();
}

void cmd_playother() {
  if (refused("playother")) return;
  game.force = 0;
  game.ts.analysis_mode = 0;
  game.p_side = game.pos.wtm;
  engine_takes_side();
}

// The side that a refused `white` or `black` put to move (-1 when none): the interface then means
// the game's board with that side to move, which the engine cannot play from. Until a switch back,
// a set-up or a takeback, refuse_position holds.
int refused_side = -1;

// A refused switch changes nothing in the game, the clocks the interface sent included: xboard
// starts an engine on its move with the other colour first, then the clocks, then the engine's
// colour and go, and the switch back must find everything as if the refused one had not come. In
// xboard mode the refusal lasts while the interface means the refused position; under a refused
// set-up it stays the set-up's, whose board the engine does not have. At the console the game
// simply stays as it is.
void refuse_switch(int side) {
  if (xboard && !refuse_position) {
    refuse_position = 1;
    refused_side = side;
  }
  flush_out();
}

// The side the interface has to move: the one a refused switch named, else the game's.
int interface_side_to_move() { return refused_side >= 0 ? refused_side : game.pos.wtm; }

// Ends a refused switch, when one holds: the interface means the game's position again. A refused
// set-up stays, since the engine still does not have its board.
void end_refused_switch() {
  if (refused_side < 0) return;
  refused_side = -1;
  refuse_position = 0;
}

// The en-passant square of a position whose side to move was switched away from the side that
// could take there, with the key and half-move of the switched position: switching back with no
// move in between gives the capture back. The same board reached again by moves does not.
int held_ep = 0;
uint64_t held_key = 0;
int held_half_move = 0;

// `white` and `black`: side is to move and the engine plays the other side. An en-passant
// capture is possible only for the side whose pawns can take on the square (rank 6 for White,
// rank 3 for Black); while the other side is to move the square is held aside, so moves, keys
// and repetitions are those of the same position reached by moves.
//
// A switch that would leave the side not to move in check is refused as a set-up of that
// position would be: the game stays as it was, and an interface, which takes the switch as made,
// gets no search of it while it means that position (see refuse_switch).
//
// The switched position takes the key history's entry of the current half-move, and the game
// record keeps the switch in its moves (the next move is one of the side that got the move), so
// a takeback replays it. During analysis the engine goes on analysing and plays no move: force
// mode stays on.
void set_side_to_move(int side) {
  position& p = game.pos;
  // The switch back to the side the game has to move: the refused switch is as if never sent.
  if (side == p.wtm) end_refused_switch();
  position switched = p;
  switched.wtm = side;
  if (!position_fits_side_to_move(switched)) {
    refuse_switch(side);
    return;
  }
  const bool switching = p.wtm != side;
  int ep = p.ep;
  bool held_now = false;
  if (switching) {
    ep = 0;
    if (p.ep != 0) {
      held_ep = p.ep;
      held_now = true;
    } else if (held_ep != 0 && p.hcode == held_key && game.half_move == held_half_move &&
               rank_of(held_ep) == (side == WHITE ? 5 : 2)) {
      ep = held_ep;
      held_ep = 0;
    }
  }
  give_side_to_move(p, side, ep);
  game.p_side = side;
  if (!game.ts.analysis_mode) game.force = 0;
  if (held_now) {
    held_key = p.hcode;
    held_half_move = game.half_move;
  }
  if (switching) {
    game.hash_history[game.half_move - 1] = p.hcode;
    game.forget_predictions();
  }
  engine_takes_side();
}

void cmd_white() { set_side_to_move(WHITE); }
void cmd_black() { set_side_to_move(BLACK); }

void cmd_level() {
  int moves = 0;
  char base_word[REST_SIZE];
  float inc = 0.0f;
  if (!read_int(&moves) || !read_word(base_word, sizeof base_word) || !read_float(&inc)) return;
  const double base = level_base_seconds(base_word);
  if (base < 0.0 || moves < 0 || !(inc >= 0.0f && inc <= 3600.0f)) {
    bad_argument(INPUT_BAD);
    return;
  }
  game.mttc = moves;
  game.omttc = moves;
  game.base = static_cast<float>(base);
  // The learning form counts the increment in whole seconds: a fraction is cut off.
  game.inc = static_cast<decltype(game.inc)>(inc);
  game.timeleft[BLACK] = game.timeleft[WHITE] = game.base * 100.0f;
  // Both clocks are the time control's now, whatever the interface sent before.
  engine_clock = opponent_clock = -1.0f;
}

void cmd_st() {
  int seconds = 0;
  if (read_int(&seconds)) game.ts.max_time = seconds < 1 ? 1 : seconds > 3600000 ? 3600000 : seconds;
}

void cmd_sd() {
  int depth = 0;
  if (read_int(&depth)) game.ts.max_depth = depth < 1 ? 1 : depth > MAX_PLY ? MAX_PLY : depth;
}

void cmd_time() {
  float cs = 0.0f;
  if (read_float(&cs)) set_interface_clock(1, cs);
}

void cmd_otim() {
  float cs = 0.0f;
  if (read_float(&cs)) set_interface_clock(0, cs);
}

void cmd_result() {
  game.game_over = 1;
  input_drop_line();
}

// `setboard`: a FEN from the rest of the line, its four position fields and, in the six-field
// form, the half-move clock and the move number. The line is taken whole or not at all: cut, the
// move number 100 behind enough blanks was 10 or 1.
void cmd_setboard() {
  char line[6 * FEN_FIELD_SIZE] = "";
  const input_status s = input_whole_line(line, sizeof line);
  if (s == INPUT_EOF) {
    end_input();
    return;
  }
  if (s == INPUT_LONG) {
    std::printf("Error (illegal position): the FEN is too long\n");
    position_set_up(0);
    return;
  }
  char fields[6][FEN_FIELD_SIZE] = {};
  const char* p = line;
  bool too_long = false;
  for (char* field : fields) {
    while (*p == ' ' || *p == '\t' || *p == '\r') p++;
    int n = 0;
    for (; *p && *p != ' ' && *p != '\t' && *p != '\r'; p++) {
      if (n < FEN_FIELD_SIZE - 1) field[n++] = *p;
      else too_long = true;
    }
    field[n] = '\0';
  }
  // A field is taken as it stands or not at all: cut, a clock of 300 zeros and a 1 would be 0.
  if (too_long) {
    std::printf("Error (illegal position): a field of the FEN is too long\n");
    position_set_up(0);
    return;
  }
  const char side = fields[1][1] == '\0' ? fields[1][0] : '?';
  // Without castling, the en-passant field may follow the side to move directly: then the field
  // after it is a counter or nothing ("w - 0 1"), where a full FEN's is en passant ("w - - 0 1").
  const bool counter_follows = fields[3][0] == '\0' || (fields[3][0] >= '0' && fields[3][0] <= '9');
  const int no_field = no_castling_variant && counter_follows ? 1 : 0;
  position_set_up(game.setboard(fields[0], side, no_castling_variant ? "-" : fields[2],
                                fields[3 - no_field], fields[4 - no_field], fields[5 - no_field]));
}

// Edit mode: words change a copy of the board until "."; the result is set up as a FEN would
// be, so it is checked like one. The side to move (the one the interface has to move, also when
// it named it by a refused switch), the move counter and the side the human plays stay; takeback
// never goes back behind the edit.
void cmd_edit() {
  char sq[64];
  for (int s = 0; s < 64; s++) sq[s] = static_cast<char>(game.pos.sq[s]);
  int colour = WHITE;
  for (;;) {
    char word[REST_SIZE];
    const input_status s = input_word(word, sizeof word);
    if (s == INPUT_EOF) {
      end_input();
      return;
    }
    // A word that holds a NUL character is no edit word, whatever it begins with.
    if (s != INPUT_OK) continue;
    const edit_action a = parse_edit_word(word);
    if (a.kind == EDIT_DONE) break;
    if (a.kind == EDIT_CLEAR) {
      std::memset(sq, EMPTY, sizeof sq);
    } else if (a.kind == EDIT_COLOUR) {
      colour ^= 1;
    } else if (a.kind == EDIT_PLACE) {
      sq[a.square] = static_cast<char>(a.type == EMPTY ? EMPTY : a.type + 8 * colour);
    }
  }

  char board[FEN_FIELD_SIZE];
  edit_board_text(sq, board);
  char castling[5];
  int n = 0;
  const bool white_king = sq[E1] == KING + 8;
  const bool black_king = sq[E8] == KING;
  if (white_king && sq[H1] == ROOK + 8) castling[n++] = 'K';
  if (white_king && sq[A1] == ROOK + 8) castling[n++] = 'Q';
  if (black_king && sq[H8] == ROOK) castling[n++] = 'k';
  if (black_king && sq[A8] == ROOK) castling[n++] = 'q';
  if (no_castling_variant) n = 0;
  if (n == 0) castling[n++] = '-';
  castling[n] = '\0';

  const int half_move = game.half_move;
  const int p_side = game.p_side;
  const int side = interface_side_to_move();
  const int accepted = game.setboard(board, side == WHITE ? 'w' : 'b', castling, "-");
  if (accepted) {
    game.half_move = half_move;
    game.reset_half_move = half_move;
    game.p_side = p_side;
    game.hash_history[half_move - 1] = game.pos.hcode;
  }
  position_set_up(accepted);
}

void cmd_hint() { hintflag = 1; }

void cmd_book() {
  game.book = !game.book;
  std::printf(game.book ? " Book on\n\n" : " Book off\n\n");
  flush_out();
}

// Takes back n half-moves when that many were played since the set-up.
void take_back(int n) {
  if (game.half_move - n < game.reset_half_move) {
    std::printf("Error (command not legal now): %s\n", command);
    flush_out();
    return;
  }
  takeback(n);
  // The position taken back to is one the game record holds, with the side that played its next
  // move to move, as the interface has it: a refused switch before it is forgotten, as an
  // accepted one would be.
  end_refused_switch();
}

void cmd_undo() { take_back(1); }
void cmd_remove() { take_back(2); }
void cmd_hard() { ponder_flag = 1; }
void cmd_easy() { ponder_flag = 0; }
void cmd_post() { post = 1; }
void cmd_nopost() { post = 0; }

// After a refused set-up, analysis mode is entered but waits for a position it can search. The
// error line says "analysis", not the command's name: xboard takes an error line that holds
// "analyze" for an engine that cannot analyse at all, and turns its analysis off.
void cmd_analyze() {
  refused("analysis");
  post = 1;
  game.book_learn_on = 0;
  game.ts.analysis_mode = 1;
  game.book = 0;
  game.force = 1;
  if (!xboard) {
    std::printf("Analysis mode: Enter commands/moves as ready.\n\n");
    flush_out();
  }
}

void cmd_exit() {
  std::printf("Analysis mode: off\n");
  flush_out();
  game.ts.analysis_mode = 0;
}

void log_line(const char* head, const char* text) {
  if (!logging) return;
  write_out(head);
  write_out(text);
  write_out("\n");
}

void cmd_name() {
  char rest[REST_SIZE] = "";
  if (read_rest(rest, sizeof rest)) log_line("--> Opponent: ", rest);
}

// `ics HOST`; the host "-" means a local opponent, to whom no draw goes through the server.
void cmd_ics() {
  char rest[REST_SIZE] = "";
  if (!read_rest(rest, sizeof rest)) return;
  const char* host = rest;
  while (*host == ' ' || *host == '\t') host++;
  const bool local = host[0] == '\0' || (host[0] == '-' && (host[1] == '\0' || host[1] == ' ' ||
                                                            host[1] == '\t' || host[1] == '\r'));
  ics = local ? 0 : 1;
  log_line("--> ICS Host: ", rest);
}

void cmd_rating() {
  int mine = 0;
  int theirs = 0;
  if (!read_int(&mine) || !read_int(&theirs)) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", mine);
  log_line("--> My rating  : ", text);
  std::snprintf(text, sizeof text, "%d", theirs);
  log_line("--> Opp. rating: ", text);
}

void cmd_option() {
  char rest[REST_SIZE] = "";
  // A line that holds a NUL character, or one too long to keep whole, sets nothing: cut, a value
  // of 300 zeros and a 70 would be 0. One too long is refused as any argument too long.
  if (!read_rest(rest, sizeof rest, true)) return;
  int skill = 0;
  if (parse_strength_option(rest, &skill)) game.skill = skill;
}

// `memory` and `hash`: the tables are sized anew for |N| megabytes (the sizing keeps that within
// what can be allocated); the console also gets their sizes.
void cmd_memory() {
  int mb = 0;
  if (!read_int(&mb)) return;
  resize_hash(mb);
  if (xboard) return;
  std::printf(" Hash size = %llu buckets of 4 entries, %llu bytes\n",
              static_cast<unsigned long long>(TAB_SIZE), static_cast<unsigned long long>(TAB_SIZE) * 96);
  if constexpr (learning_form) {
    std::printf(" Pawn size = %llu individual entries, %llu bytes\n\n",
                static_cast<unsigned long long>(PAWN_SIZE), static_cast<unsigned long long>(PAWN_SIZE) * 24);
    flush_out();
    return;
  }
  std::printf(" Pawn size = %llu individual entries, %llu bytes\n",
              static_cast<unsigned long long>(PAWN_SIZE), static_cast<unsigned long long>(PAWN_SIZE) * 24);
  std::printf("Score size = %llu individual entries, %llu bytes\n",
              static_cast<unsigned long long>(SCORE_SIZE), static_cast<unsigned long long>(SCORE_SIZE) * 16);
  std::printf("Cmove size = %llu individual entries, %llu bytes\n\n",
              static_cast<unsigned long long>(CMOVE_SIZE), static_cast<unsigned long long>(CMOVE_SIZE) * 32);
  flush_out();
}

// `ping N` is answered "pong N" once every command before it has been carried out, the move of a
// search the engine was making included. The interface starts a game only after its ping is
// answered and drops any move that arrives before the answer, so a move still being searched when
// a game ended (lost on time, say) cannot be taken as a move of the next game.
//
// The interface matches the pong to its ping by the whole token, so the token is read whole, from
// the ping's own line, whatever its length up to PING_TOKEN_SIZE - 1 characters (an interface
// sends a number); a longer token, or one holding a NUL character, is refused, never cut.
void cmd_ping() {
  char token[PING_TOKEN_SIZE];
  const input_status s = input_line_word(token, sizeof token);
  input_drop_line();
  if (s == INPUT_OK)
    std::printf("pong %s\n", token);
  else
    std::printf("Error (bad argument): ping\n");
  flush_out();
}

void cmd_quit() {
  game.game_over = 1;
  tcount = 0;
}

void cmd_testsuite() { game.test_suite("wac.epd", "wac.ans", 0.0f); }

void cmd_nothing() {}

// The forms a command exists in.
enum command_form { BOTH_FORMS, CONSOLE_FORM, LEARNING_FORM };

struct command_entry {
  const char* word;
  bool console_only;
  void (*run)();
  command_form form = BOTH_FORMS;
};

const command_entry COMMANDS[] = {
    {"level", false, cmd_level},         {"time", false, cmd_time},
    {"otim", false, cmd_otim},           {"force", false, cmd_force},
    {"black", false, cmd_black},         {"white", false, cmd_white},
    {"go", false, cmd_go},               {"playother", false, cmd_playother},
    {"edit", false, cmd_edit},           {"testsuite", true, cmd_testsuite},
    {"analyze", false, cmd_analyze},     {"exit", false, cmd_exit},
    {"new", false, cmd_new},             {"remove", false, cmd_remove},
    {"undo", false, cmd_undo},           {"sd", false, cmd_sd},
    {"st", false, cmd_st},               {"bk", false, cmd_book},
    {"book", false, cmd_book},           {"hint", false, cmd_hint},
    {"post", false, cmd_post},           {"xboard", false, cmd_xboard},
    {"variant", false, cmd_variant},
    {"protover", false, cmd_protover},
    {"option", false, cmd_option},
    {"memory", false, cmd_memory, CONSOLE_FORM},
    {"hash", false, cmd_memory, CONSOLE_FORM},
    {"hash", true, cmd_memory, LEARNING_FORM},
    {"easy", false, cmd_easy},
    {"hard", false, cmd_hard},           {"nopost", false, cmd_nopost},
    {"quit", false, cmd_quit},           {"result", false, cmd_result},
    {"name", false, cmd_name},           {"ics", false, cmd_ics},
    {"rating", false, cmd_rating},       {"setboard", false, cmd_setboard},
    {"accepted", false, cmd_drop_line},  {"rejected", false, cmd_drop_line},
    // The learning form takes the protocol's move-now and draw-offer words, and the result
    // digits, without effect.
    {"?", false, cmd_nothing, LEARNING_FORM},
    {".", false, cmd_nothing, LEARNING_FORM},
    {"0", false, cmd_nothing, LEARNING_FORM},
    {"1", false, cmd_nothing, LEARNING_FORM},
    {"ping", false, cmd_ping},
};

}  // namespace

void position_set_up(int accepted) {
  engine_clock = opponent_clock = -1.0f;
  held_ep = 0;
  refused_side = -1;
  if (accepted) {
    refuse_position = 0;
    return;
  }
  // The set-up printed why it refused the position. Interfaces set up such positions on purpose
  // (pychess stops an analysis by setting up an empty board), so the refusal is no message for
  // the user; the position is simply never searched.
  if (xboard) refuse_position = 1;
  flush_out();
}

// The clocks belong to the engine and to its opponent, not to colours: the first clock the
// interface sends also keeps the other side's clock as it stands (the time control's), so that
// when the engine changes colour each of its two clocks goes with its side, not only the one sent.
void set_interface_clock(int engine, float centiseconds) {
  if (!(centiseconds >= 0.0f)) centiseconds = 0.0f;
  if (centiseconds > 1.0e9f) centiseconds = 1.0e9f;
  if (engine_clock < 0.0f) engine_clock = game.timeleft[game.p_side ^ 1];
  if (opponent_clock < 0.0f) opponent_clock = game.timeleft[game.p_side];
  (engine ? engine_clock : opponent_clock) = centiseconds;
  game.timeleft[engine ? game.p_side ^ 1 : game.p_side] = centiseconds;
}

int interface_keeps_clocks() { return engine_clock >= 0.0f || opponent_clock >= 0.0f; }

void engine_takes_side() {
  if (engine_clock >= 0.0f) game.timeleft[game.p_side ^ 1] = engine_clock;
  if (opponent_clock >= 0.0f) game.timeleft[game.p_side] = opponent_clock;
}

int xboard_command(const char* word) {
  constexpr command_form other_form = learning_form ? CONSOLE_FORM : LEARNING_FORM;
  for (const command_entry& c : COMMANDS) {
    if ((c.console_only && xboard) || c.form == other_form) continue;
    if (std::strcmp(word, c.word) == 0) {
      command = c.word;
      c.run();
      return 1;
    }
  }
  return 0;
}
