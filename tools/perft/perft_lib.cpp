/*
 * Counts move-tree leaves by recursion and converts between text and the program's positions and
 * moves. perft handles depth 0 and passes the rest to count_leaves, which plays each move on a
 * copy, so nothing is ever taken back.
 */
#include "perft_lib.h"

#include <cstdio>
#include <cstring>

#include "control/game_rec.h"
#include "search/tree.h"

namespace {

// The generator reads killers and history from a search record; their values do not change
// which moves are generated.
tree_search& scratch_tree() {
  static tree_search ts;
  return ts;
}

// Depth must be at least 1, as 0 would recurse past the base case; perft ensures this.
uint64_t count_leaves(position& p, int depth, tree_search* ts) {
  move_list list;
  p.allmoves(&list, ts);
  uint64_t n = 0;
  if (depth == 1) {
    for (int i = 0; i < list.count; i++) {
      position next = p;
      // The result of exec_move is added as it is, so it must be exactly 1 for an accepted move
      // and 0 otherwise.
      n += next.exec_move(list.mv[i].m, 0);
    }
    return n;
  }
  for (int i = 0; i < list.count; i++) {
    position next = p;
    if (next.exec_move(list.mv[i].m, 0)) n += count_leaves(next, depth - 1, ts);
  }
  return n;
}

}  // namespace

uint64_t perft(position& p, int depth) {
  if (depth <= 0) return 1;
  return count_leaves(p, depth, &scratch_tree());
}

int setup_fen(const char* fen) {
  char board[128] = "";
  char side[8] = "";
  char castling[16] = "";
  char ep[16] = "";
  // Each width is one less than its buffer, leaving room for the terminator.
  const int fields = std::sscanf(fen, "%127s %7s %15s %15s", board, side, castling, ep);
  if (fields < 4 || std::strlen(side) != 1) {
    std::printf("Error (illegal position): a FEN needs placement, side, castling and en passant\n");
    return 0;
  }
  return game.setboard(board, side[0], castling, ep);
}

void coordinate_text(move m, char* out) {
  out[0] = static_cast<char>('a' + file_of(m.from));
  out[1] = static_cast<char>('1' + rank_of(m.from));
  out[2] = static_cast<char>('a' + file_of(m.to));
  out[3] = static_cast<char>('1' + rank_of(m.to));
  out[4] = (m.type & MOVE_PROMOTE) ? bname[m.promote & 7] : '\0';
  out[5] = '\0';
}
