// Endgame tablebase probes: the start-up of the tablebase layer and the adapter that turns a
// position into the layer's piece arrays and its value into a search score.
#ifndef CORVANE_SEARCH_TB_PROBE_H
#define CORVANE_SEARCH_TB_PROBE_H

#include "board/position.h"

// The block cache handed to the tablebase layer at start-up, kept for the whole run.
extern char* EGTB_cache;
extern int EGTB_cache_bytes;

// Largest cache accepted, in megabytes; EGTB_CACHE_SIZE is clamped to 0..this.
constexpr float MAX_CACHE_SIZE = 1024.0f;

// Start-up of the tablebases: NALIMOV_PATH, when set and short enough, replaces EGTB_PATH; the
// tables of EGTB_PATH are registered and EGTB set to the largest number of men they cover; the
// cache of CACHE_SIZE megabytes is allocated and handed over. A cache that cannot be allocated
// prints an error line and leaves EGTB at 0. May be called again; the old cache is released.
void init_tablebases();

// The tablebase score of pos from the side to move's view at distance ply from the root, or -1
// when the tablebases give no answer (also for more men than EGTB, or more than three pieces
// besides the king on a side).
int probe_tb(position* pos, int ply);

// Search score of the layer's value v at distance ply from the root; -1 for no answer (32767).
int tb_score(int v, int ply);

// Kings, pieces and pawns of both sides.
int tb_men(const position* pos);

// Fills the layer's piece arrays of both sides and the material counters from the piece lists of
// pos. Returns 0, and writes nothing, when a side has more than three pieces besides its king.
int tb_arrays(const position* pos, int white[8], int black[8], int counters[10]);

#endif
