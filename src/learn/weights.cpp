// The weight vector and its conversion to and from the evaluation's working weights.
#include "learn/weights.h"

#include "board/position.h"
#include "eval/eval.h"

int scores[SCORE_ENTRIES];
int lscores[SCORE_ENTRIES];

namespace {

// Working values of a piece-square entry: the bound of every other weight.
constexpr int TABLE_LIMIT = 1000000;

// The vector holds the built-in weights from program start, so that a label set before the
// score file is read (or in a program that never reads it) does not zero the other weights. The
// tables are taken from the built-in ones, which are ready before any code runs.
struct vector_filler {
  vector_filler() {
    for (int k = 0; k < SCORE_SCALARS; k++) scores[k] = 10 * *SCORE_KEYS[k].var;
    for (int p = PAWN; p <= KING; p++) {
      for (int s = 0; s < 4; s++) {
        for (int i = 0; i < 64; i++) scores[table_entry(p, s, i)] = 10 * piece_sq[s][p][i];
      }
    }
    for (int k = 0; k < SCORE_ENTRIES; k++) lscores[k] = k != 0;
  }
};

const vector_filler fill_vector;

}  // namespace

void fill_pars() {
  for (int k = 0; k < SCORE_SCALARS; k++) scores[k] = 10 * *SCORE_KEYS[k].var;
  for (int p = PAWN; p <= KING; p++) {
    for (int s = 0; s < 4; s++) {
      for (int i = 0; i < 64; i++) scores[table_entry(p, s, i)] = 10 * proto_piece_sq[s][p][i];
    }
  }
  for (int k = 0; k < SCORE_ENTRIES; k++) lscores[k] = 1;
  lscores[0] = 0;
}

void set_scores() {
  for (int k = 0; k < SCORE_SCALARS; k++) *SCORE_KEYS[k].var = scores[k] / 10;
  for (int p = PAWN; p <= KING; p++) {
    for (int s = 0; s < 4; s++) {
      for (int i = 0; i < 64; i++) proto_piece_sq[s][p][i] = scores[table_entry(p, s, i)] / 10;
    }
  }
  refresh_learn_stage_psq();
}

int entry_low(int k) { return 10 * (k < SCORE_SCALARS ? SCORE_KEYS[k].low : -TABLE_LIMIT); }
int entry_high(int k) { return 10 * (k < SCORE_SCALARS ? SCORE_KEYS[k].high : TABLE_LIMIT); }
