// The record of the one game: the current position and its working copies, the move and key
// histories, who plays which side, the clocks, and the engine's search tree.
#ifndef CORVANE_CONTROL_GAME_REC_H
#define CORVANE_CONTROL_GAME_REC_H

#include <cstdint>
#include <type_traits>

#include "board/position.h"
#include "search/tree.h"

enum { MAX_GAME = 6000 };  // entries of the move and key histories
// The counters a set-up takes from a FEN are kept within these: a half-move clock of 100 already
// makes the fifty-move draw due, and a game set up at move 1000 starts at half-move 2000 at most,
// leaving the histories room for a long game.
enum { MAX_HALF_MOVE_CLOCK = 100, MAX_MOVE_NUMBER = 1000 };

// The learning form's samples for temporal-difference learning, by the game's half-move: the
// score the search predicted, the root and leaf positions of its principal variation, and the
// score of the leaf.
struct td_samples {
  int td_predicted[MAX_GAME];
  position td_root[MAX_GAME];
  position td_leaf[MAX_GAME];
  int td_score[MAX_GAME];

  // Forgets what belongs to half-move h and later: the leaves of the searches of those
  // half-moves and the marks of the replies played in them. A set-up forgets everything (h 0),
  // so that no sample of an earlier game can take part in this one.
  void forget_from(int h) {
    for (int s = h - 1 < 0 ? 0 : h - 1; s < MAX_GAME; s++) td_leaf[s].hcode = 0;
    for (int s = h - 2 < 0 ? 0 : h - 2; s < MAX_GAME; s++) td_predicted[s] = 0;
  }
};
// The console form keeps no samples.
struct no_td_samples {
  void forget_from(int) {}
};

struct game_rec {
  position pos;        // the current position
  position last_pos;   // the position before the last move the move maker played
  position temp_pos;   // scratch copy for legality tests
  position reset_pos;  // the position the game was set up from
  move_list movelist;  // the moves of pos
  move best;           // the move to be played next
  move move_history[MAX_GAME];      // [half-move - 1]
  uint64_t hash_history[MAX_GAME];  // [half-move - 1] key of the position in which it is played
  int half_move = 1;   // number of the half-move to be played next; 1 is White's first
  int reset_half_move = 1;  // the half-move at which reset_pos is to be played
  int p_side = 1;      // the side the human plays
  int book = 1;        // 1: the opening book is used
  int force = 0;       // 1: the engine makes no move by itself
  int mttc = 0;        // moves left to the next time control, 0 = none
  int omttc = 0;       // moves per time control
  // Increment per move in seconds: whole seconds in the learning form.
  std::conditional_t<learning_form, int, float> inc = 0;
  int game_over = 0;
  char result_text[40] = {};
  char lastmove[10] = {};
  int learn_won = 0;
  int learn_count = 0;
  int book_learn_on = 0;
  float base = 5.0f;   // base time of a control, seconds
  float timeleft[2] = {500.0f, 500.0f};  // [colour] centiseconds
  int skill = 100;     // playing strength 1..100
  // Learning form: 1 while the learning update evaluates positions (the evaluation then
  // rebuilds every pawn-table entry it uses, so changed weights count), and whether learning
  // may still run in this game.
  int learning = 0;
  int learn_armed = 0;
  std::conditional_t<learning_form, td_samples, no_td_samples> td{};
  tree_search ts;

  game_rec();
  // Sets the game up from the fields of a FEN record; 1 when accepted, 0 when rejected (an error
  // line is printed and the previous game is kept). Given why, a refusal prints nothing and
  // *why gets its reason instead. half_move_clock and move_number are the counters of a
  // six-field record (null, or text that is no number, when the record has only four fields):
  // they set the fifty-move count and the number of the game's first half-move.
  int setboard(const char* board, char side, const char* castling, const char* en_passant,
               const char* half_move_clock, const char* move_number, const char** why = nullptr);
  int setboard(const char* board, char side, const char* castling, const char* en_passant,
               const char** why = nullptr) {
    return setboard(board, side, castling, en_passant, nullptr, nullptr, why);
  }
  // The game has not ended (any more): no end of game and no result text.
  void clear_result() {
    game_over = 0;
    result_text[0] = '\0';
  }
  // Forgets the moves that searches of earlier positions left behind: the line of the last
  // search with its predicted reply, and the move pondered on. Called where the position changes
  // other than by playing a move (a set-up, a takeback, a side switch) and after an analysis
  // search, whose line answers no move of the engine, so that no ponder search or hint takes up a
  // move meant for another position.
  void forget_predictions() {
    ts.pc[0][0] = move();
    ts.pc[0][1] = move();
    ts.ponder_move = move();
  }
  // Runs the EPD test suite in file, writing results, with seconds per position.
  void test_suite(const char* file, const char* results, float seconds);
};

extern game_rec game;

// 1 when the side to move of p may move: the king of the other side is not attacked (else it
// could be taken). Otherwise the refusal of a set-up: its error line is printed (given why,
// nothing is printed and *why gets the reason), and 0.
int position_fits_side_to_move(const position& p, const char** why = nullptr);

// Gives the move in p to side, as the commands white and black do: ep becomes the en-passant
// square (0 for none), and the keys, piece lists, material and check flag are made anew.
void give_side_to_move(position& p, int side, int ep);

// Takes every castling right of p away, as a set-up with none would have granted: the castling-
// rook squares are cleared and the keys made anew.
void give_up_castling(position& p);

// How the recorded move m fits p when the game is replayed: 1 when m is a legal move of p; 2 when
// it is a legal move of the side not to move, whose side was given the move (white, black)
// before m was played, and p is switched as that command switched it; 0 when it fits neither,
// and p stays as it was. The record keeps a side switch this way, in the moves alone: the half-
// moves are numbered and taken back as the interface counts them, one for each move played.
int fit_recorded_move(position& p, move m);

// Takes back n half-moves by replaying the game from its set-up position, side switches
// included; never further back than the set-up. The position is the one before the first move
// taken back, with its side to move. Returns the number of half-moves taken back.
int takeback(int n);

#endif
