// The learning form's weight vector: every evaluation weight, the piece values and the four
// stages of piece-square tables as one vector of integers in 1/1000 pawn, with a learn flag per
// entry. The evaluation reads working weights in 1/100 pawn, which set_scores derives from it.
#ifndef CORVANE_LEARN_WEIGHTS_H
#define CORVANE_LEARN_WEIGHTS_H

enum {
  SCORE_SCALARS = 41,     // entries 0..40: the scalar weights, in the order of SCORE_KEYS
  SCORE_ENTRIES = 1577,   // entries 41..1576: the piece-square tables
};

extern int scores[SCORE_ENTRIES];   // the vector, 1/1000 pawn
extern int lscores[SCORE_ENTRIES];  // learn flags: 1 = learning may change the entry

// Entry of piece type p (PAWN .. KING), stage s (0..3) and table index i (0..63, Black's view).
inline int table_entry(int p, int s, int i) { return SCORE_SCALARS + (p - 1) * 256 + s * 64 + i; }

// Fills the vector with ten times the current working weights and sets every learn flag but
// that of PAWN_VALUE (entry 0).
void fill_pars();
// Sets every working weight to its vector entry divided by 10, truncated towards zero.
void set_scores();
// Smallest and largest entry accepted for entry k (ten times its working range).
int entry_low(int k);
int entry_high(int k);

#endif
