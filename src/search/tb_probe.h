// Endgame tablebase probes.
#ifndef CORVANE_SEARCH_TB_PROBE_H
#define CORVANE_SEARCH_TB_PROBE_H

#include "board/position.h"

// The tablebase score of pos from the side to move's view at distance ply from the root, or -1
// when the tablebases give no answer.
int probe_tb(position* pos, int ply);

#endif
