// The learning form's own evaluation weights, its writable piece-square tables, and the table of
// the 41 scalar weights that the weight vector, the score file and setvalue share.
#include <cstring>

#include "eval/eval.h"

int KNIGHT_OUTPOST = 11;
int BISHOP_OUTPOST = 15;
int KING_SIDE_DEFECTS = 3;
int QUEEN_SIDE_DEFECTS = 3;
int KING_ATTACKS = 15;
// Each of the eight entries has its own row in SCORE_KEYS, OUTPOST_0 to OUTPOST_7, so resizing the
// array means changing those rows too.
int outpost_score[8] = {9, 6, 15, 7, 7, 7, 16, 9};

// The four anchor tables, [anchor][piece type][square], from which the stage tables are blended.
int proto_piece_sq[4][7][64];
// Derived from proto_piece_sq and out of date after a change there until refresh_learn_stage_psq
// runs.
int learn_stage_psq[13][7][64];

namespace {

// Working values accepted for a weight: sums of the evaluation stay inside int, piece values
// also fill 16-bit exchange records, and a pawn is worth at least 1.
constexpr int WEIGHT_LIMIT = 1000000;
constexpr int PIECE_LIMIT = 30000;

// The piece-square tables start as the built-in ones.
struct proto_filler {
  proto_filler() {
    for (int s = 0; s < 4; s++) {
      for (int t = 0; t < 7; t++) {
        for (int i = 0; i < 64; i++) proto_piece_sq[s][t][i] = piece_sq[s][t][i];
      }
    }
    // Has to follow the copy: run earlier, it would blend anchors that are still zero.
    refresh_learn_stage_psq();
  }
};

// Exists for its constructor, which fills both tables during static initialization; static
// initializers in other source files cannot count on finding them filled.
const proto_filler fill_proto;

}  // namespace

// Rebuilds all 13 stages by linear interpolation, three steps between neighbouring anchors; stages
// 0, 4, 8 and 12 equal the anchors themselves.
void refresh_learn_stage_psq() {
  for (int g = 0; g < 13; g++) {
    const int s = g / 4;
    const int e = g % 4;
    for (int t = 0; t < 7; t++) {
      for (int i = 0; i < 64; i++) {
        // Stage 5 has s = 1 and e = 1, so anchor values 10 and 20 give (3 * 10 + 1 * 20) / 4 = 12,
        // the division dropping the fraction toward zero. Stage 12 is taken directly because s + 1
        // would be 4, past the last anchor.
        learn_stage_psq[g][t][i] =
            g == 12 ? proto_piece_sq[3][t][i]
                    : ((4 - e) * proto_piece_sq[s][t][i] + e * proto_piece_sq[s + 1][t][i]) / 4;
      }
    }
  }
}

// A row's position is also its index in the weight vector: set_label stores into scores at the
// index score_key_index returns, so reordering rows changes what each vector entry means. The
// limits apply to working values; ten times the largest, 10000000, still fits an int.
const score_key_row SCORE_KEYS[SCORE_KEY_COUNT] = {
    {"PAWN_VALUE", &value[PAWN], 1, PIECE_LIMIT},
    {"KING_VALUE", &value[KING], -PIECE_LIMIT, PIECE_LIMIT},
    {"KNIGHT_VALUE", &value[KNIGHT], -PIECE_LIMIT, PIECE_LIMIT},
    {"BISHOP_VALUE", &value[BISHOP], -PIECE_LIMIT, PIECE_LIMIT},
    {"ROOK_VALUE", &value[ROOK], -PIECE_LIMIT, PIECE_LIMIT},
    {"QUEEN_VALUE", &value[QUEEN], -PIECE_LIMIT, PIECE_LIMIT},
    {"DOUBLED_PAWN", &DOUBLED_PAWN, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"WEAK_PAWN", &WEAK_PAWN, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"BACKWARD_PAWN", &BACKWARD_PAWN, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"PAWN_ISLAND", &PAWN_ISLAND, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"PASSED_PAWN", &PASSED_PAWN, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"BISHOP_PAIR", &BISHOP_PAIR, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"ROOK_CONN_OPEN", &ROOK_CONN_OPEN, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"ROOK_CONN_HALF_OPEN", &ROOK_CONN_HALF_OPEN, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"CON_PASSED_PAWNS", &CON_PASSED_PAWNS, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"OUTSIDE_PASSED_PAWN", &OUTSIDE_PASSED_PAWN, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"FREE_PASSED_PAWN", &FREE_PASSED_PAWN, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"CASTLED", &CASTLED, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"NO_POSSIBLE_CASTLE", &NO_POSSIBLE_CASTLE, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"ROOK_MOBILITY", &ROOK_MOBILITY, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"QUEEN_MOBILITY", &QUEEN_MOBILITY, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"KNIGHT_MOBILITY", &KNIGHT_MOBILITY, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"PAWN_DUO", &PAWN_DUO, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"BOXED_IN_ROOK", &BOXED_IN_ROOK, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"KNIGHT_OUTPOST", &KNIGHT_OUTPOST, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"BISHOP_OUTPOST", &BISHOP_OUTPOST, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"KING_SIDE_DEFECTS", &KING_SIDE_DEFECTS, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"QUEEN_SIDE_DEFECTS", &QUEEN_SIDE_DEFECTS, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"ROOK_OPEN_FILE", &ROOK_OPEN_FILE, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"ROOK_HALF_OPEN_FILE", &ROOK_HALF_OPEN_FILE, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"KING_ATTACKS", &KING_ATTACKS, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"OUTPOST_0", &outpost_score[0], -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"OUTPOST_1", &outpost_score[1], -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"OUTPOST_2", &outpost_score[2], -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"OUTPOST_3", &outpost_score[3], -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"OUTPOST_4", &outpost_score[4], -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"OUTPOST_5", &outpost_score[5], -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"OUTPOST_6", &outpost_score[6], -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"OUTPOST_7", &outpost_score[7], -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"SIDE_ON_MOVE", &SIDE_ON_MOVE, -WEIGHT_LIMIT, WEIGHT_LIMIT},
    {"BISHOP_MOBILITY", &BISHOP_MOBILITY, -WEIGHT_LIMIT, WEIGHT_LIMIT},
};

// Linear search by exact, case-sensitive match; key must not be null.
int score_key_index(const char* key) {
  for (int k = 0; k < SCORE_KEY_COUNT; k++) {
    if (std::strcmp(key, SCORE_KEYS[k].key) == 0) return k;
  }
  // Callers must rule out -1 before indexing; set_label does so by calling score_value_range
  // first.
  return -1;
}
