// The xboard protocol commands (the console has them too), and the state of the protocol that
// other commands share.
#ifndef CORVANE_CONTROL_XBOARD_H
#define CORVANE_CONTROL_XBOARD_H

// Runs the protocol command in word (reading its arguments from the input), or at the console the
// word "testsuite"; 1 when word was such a command, 0 when it is none.
int xboard_command(const char* word);

// 1 while the position the interface means is one the engine cannot play from (xboard mode): one
// that a set-up refused, until the next `new`, `setboard` or `edit`; or the game's board with the
// side to move that a refused `white` or `black` named, until a switch back, a set-up or a
// takeback. Meanwhile the engine searches nothing (no move, ponder, analysis or hint), and moves,
// `go`, `playother` and `analyze` get an error line.
extern int refuse_position;

// Records the outcome of a set-up by `new`, `setboard` or `edit`: accepted clears the refusal; a
// refused position in xboard mode starts it, without a message to the user (the set-up already
// printed its error line). Either way the clocks last sent by the interface are forgotten.
void position_set_up(int accepted);

// `time` (engine 1) and `otim` (engine 0): sets the clock of the engine's or the opponent's side,
// in centiseconds, and keeps the value for engine_takes_side; the first of them since the last
// set-up or `level` also keeps the other side's clock as it stands.
void set_interface_clock(int engine, float centiseconds);
// 1 when the interface has sent a clock (`time` or `otim`) since the last set-up or `level`: it
// keeps the clocks then, refilled at its time controls, and the engine takes them as they come.
int interface_keeps_clocks();
// Called when a command decides which side the engine plays (go, playother, white, black). The
// clocks last sent by the interface move to the colours they belong to, since an interface may
// send them before it names the engine's side. A game that has ended stays ended.
void engine_takes_side();

// The longest base time of a time control, in minutes, and the most seconds that `level` takes
// after the minutes (minutes:seconds). Every door that sets a base (`level`, the window's time
// control, a loaded saved game) keeps to them, so that a full clock of centiseconds fits an int.
constexpr double MAX_BASE_MINUTES = 100000.0;
constexpr double MAX_BASE_EXTRA_SECONDS = 1.0e6;

// The BASE argument of `level`, minutes or minutes:seconds written in decimal (text after them is
// ignored), in seconds; -1 when it is no time.
double level_base_seconds(const char* word);

// One word of edit mode.
enum edit_kind { EDIT_IGNORE, EDIT_CLEAR, EDIT_COLOUR, EDIT_DONE, EDIT_PLACE };
struct edit_action {
  edit_kind kind;
  int square;  // EDIT_PLACE: 0..63
  int type;    // EDIT_PLACE: PAWN..KING, or EMPTY to empty the square
};
// "#" clears the board, "c" changes the colour, "." ends; any other word places its first letter
// (P N B R Q K, anything else empties) on the square named by its next two characters, and is
// ignored when they name no square.
edit_action parse_edit_word(const char* word);
// Writes the piece-placement field of a FEN for the 64 piece codes sq (a1 first) into out, which
// holds at least 72 characters.
void edit_board_text(const char* sq, char* out);

// The text after the word `option`: when it sets "Playing Strength" (after the blanks or tabs
// that follow the word), stores the value in *skill and returns 1; else 0. A value outside the
// strength's range (that of CHESS_SKILL, 1..100) is held to it, with a line that says so.
int parse_strength_option(const char* rest, int* skill);

#endif
