// The static evaluation: its weights (every one a global named as its label), the pawn-table and
// score-table entries it caches its results in, and the label table that sets a weight by name.
#ifndef CORVANE_EVAL_EVAL_H
#define CORVANE_EVAL_EVAL_H

#include <cstdint>
#include <type_traits>

#include "board/form.h"
#include "board/position.h"
#include "eval/values.h"

// Search settings that are set by label with the weights.
extern int NO_ROOT_LMR_SCORE;
extern int VERIFY_MARGIN;
extern int NO_QCHECKS;
extern int EXTEND_TIME_SCORE;
extern float VAR1, VAR2, VAR3, VAR4;  // settable, read by nothing
extern int prune_score[4];            // [0..3] margins near the leaves, labels PRUNE0..PRUNE3

// Evaluation weights, 1/100 pawn unless noted.
extern int DOUBLED_PAWN;
extern int WEAK_PAWN;
extern int BACKWARD_PAWN;
extern int PAWN_ISLAND;           // isolated pawn
extern int PASSED_PAWN;
extern int BISHOP_PAIR;
extern int ROOK_CONN_OPEN;
extern int ROOK_CONN_HALF_OPEN;
extern int CON_PASSED_PAWNS;
extern int OUTSIDE_PASSED_PAWN;
extern int FREE_PASSED_PAWN;
extern int CASTLED;
extern int TRADES;                // settable, read by nothing
extern int NO_POSSIBLE_CASTLE;
extern int ROOK_MOBILITY;         // scale of the mobility value, 1/16
extern int QUEEN_MOBILITY;        // 1/16
extern int KNIGHT_MOBILITY;       // 1/16
extern int BISHOP_MOBILITY;       // 1/16
extern int PAWN_DUO;
extern int BOXED_IN_ROOK;
extern int MINOR_OUTPOST;         // knights only
extern int ROOK_OPEN_FILE;
extern int ROOK_HALF_OPEN_FILE;
extern int SIDE_ON_MOVE;

// Sets the weight or setting named label (exact, case-sensitive) to x, truncated towards zero for
// the integer ones. Returns 1 when set; 0 after printing why not (unknown label, or a value the
// program cannot work with). x is taken as given, however far outside the label's range, so that
// every number is refused with the line that names the label and its range.
int set_score_value(const char* label, double x);
// Reads the weight or setting named label into *x. Returns 1 when the label is known, else 0.
int get_score_value(const char* label, float* x);
// The smallest and largest value that set_score_value accepts for label. Returns 1 when the
// label is known, else 0.
int score_value_range(const char* label, float* low, float* high);

// One pawn-table entry of the console form: the pawn-structure score and the file and square
// sets derived from one pawn structure.
struct alignas(8) console_pawn_rec {
  uint64_t key;              // pawn key of the structure, 0 when empty
  int16_t score;             // pawn-structure score from White's view, 1/100 pawn
  uint16_t white_outposts;   // bit i: white_outpost[i] is an outpost square for White
  uint16_t black_outposts;   // bit i: black_outpost[i] is an outpost square for Black
  uint8_t open_files;        // bit f: no pawn on file f
  uint8_t white_half_open;   // bit f: no White pawn and no supported Black pawn on file f
  uint8_t black_half_open;   // bit f: no Black pawn and no supported White pawn on file f
  uint8_t white_passed;      // bit f: a White passed pawn on file f
  uint8_t black_passed;      // bit f: a Black passed pawn on file f
};
static_assert(sizeof(console_pawn_rec) == 24, "a pawn-table entry is 24 bytes");

// One pawn-table entry of the learning form: besides the console form's sets it counts the
// pawn-shield weaknesses of each side per wing and keeps the game stage of the structure.
struct alignas(8) learning_pawn_rec {
  uint64_t key;              // pawn key of the structure, 0 when empty
  int16_t score;             // pawn-structure score from White's view, 1/100 pawn
  uint8_t white_outposts;    // bits 0..3: c5..f5, bits 4..7: c6..f6 are White outposts
  uint8_t black_outposts;    // bits 0..3: c4..f4, bits 4..7: c3..f3 are Black outposts
  uint8_t white_king_side_defects;   // White pawn weaknesses on files e..h
  uint8_t white_queen_side_defects;  // White pawn weaknesses on files a..d
  uint8_t black_king_side_defects;   // Black pawn weaknesses on files e..h
  uint8_t black_queen_side_defects;  // Black pawn weaknesses on files a..d
  uint8_t open_files;        // bit f: no pawn on file f
  uint8_t white_half_open;   // bit f: no White pawn and no supported Black pawn on file f
  uint8_t black_half_open;   // bit f: no Black pawn and no supported White pawn on file f
  uint8_t white_passed;      // bit f: a White passed pawn on file f
  uint8_t black_passed;      // bit f: a Black passed pawn on file f
  uint8_t stage;             // game stage 0..12 of the structure
};
static_assert(sizeof(learning_pawn_rec) == 24, "a learning-form pawn-table entry is 24 bytes");

using pawn_rec = std::conditional_t<learning_form, learning_pawn_rec, console_pawn_rec>;

// One score-table entry: the finished evaluation of one position.
struct alignas(8) score_rec {
  uint64_t key;              // hash key of the position, 0 when empty
  int16_t score;             // final score from White's view, never 0 in a used entry
  int8_t king_attack[2];     // [attacking colour] the position's king_attack counts
};
static_assert(sizeof(score_rec) == 16, "a score-table entry is 16 bytes");

// The evaluation's two caches; the hash-table code sizes, allocates, clears and frees them.
extern pawn_rec* pawn_table;    // PAWN_SIZE entries, index pcode & (PAWN_SIZE - 1)
extern score_rec* score_table;  // SCORE_SIZE entries, index hcode & (SCORE_SIZE - 1)
extern uint64_t PAWN_SIZE;
extern uint64_t SCORE_SIZE;

// Fixed tables of the evaluation.
extern const int8_t piece_sq[4][7][64];  // [stage 0..3][piece type][square, Black's view]
extern const int whitef[64];             // [square] the same file on the mirrored rank
extern const uint16_t bitmask[12];       // [i] 1 << i
extern const int white_outpost[12];      // [bit] White's candidate outpost squares
extern const int black_outpost[12];      // [bit] Black's candidate outpost squares
extern const uint16_t outpost_trans[64]; // [square, Black's view] its bit among the outposts
extern const int8_t attack_scale[16];    // [attacker count] king-attack scale
extern const int mobility_transform[16]; // [squares counted] mobility value

// piece_sq interpolated by game stage: at stage g < 12 the tables g / 4 and g / 4 + 1 weighted
// 4 - g % 4 and g % 4, divided by 4; at stage 12 table 3 itself.
extern int16_t stage_psq[13][7][64];  // [game stage 0..12][piece type][square, Black's view]

// The learning form's evaluation weights besides the shared ones above (working values in 1/100
// pawn, set from the weight vector).
extern int KNIGHT_OUTPOST;
extern int BISHOP_OUTPOST;        // carried in the weight vector, read by nothing
extern int KING_SIDE_DEFECTS;     // per pawn-shield weakness on the king's wing
extern int QUEEN_SIDE_DEFECTS;
extern int KING_ATTACKS;
extern int outpost_score[8];      // carried in the weight vector, read by nothing
extern int EARLY_EXIT;            // margin of the learning form's early return
extern int proto_piece_sq[4][7][64];  // [stage 0..3][piece type][square, Black's view] writable
// proto_piece_sq interpolated by game stage like stage_psq; refresh_learn_stage_psq rebuilds it
// after the tables change.
extern int learn_stage_psq[13][7][64];  // [game stage 0..12][piece type][square, Black's view]
void refresh_learn_stage_psq();

// The learning form's 41 scalar weights in the order of the weight vector: key (also its
// label), the working variable it sets, and the range of working values accepted.
struct score_key_row {
  const char* key;
  int* var;
  int low;
  int high;
};
enum { SCORE_KEY_COUNT = 41 };
extern const score_key_row SCORE_KEYS[SCORE_KEY_COUNT];
// Index of key among SCORE_KEYS, or -1.
int score_key_index(const char* key);

#endif
