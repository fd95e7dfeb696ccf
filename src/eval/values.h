// Piece values by type, the one evaluation setting that the board reads (material, exchange
// evaluation, move ordering). Set by label with the other weights.
#ifndef CORVANE_EVAL_VALUES_H
#define CORVANE_EVAL_VALUES_H

extern int value[7];  // [piece type] 1/100 pawn; EMPTY 0 .. KING

#endif
