#include "round_trip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "board/position.h"
#include "text_fixtures.h"

// Checks every legal move of every position of the trees: SAN and coordinate text read back,
// and the check mark agrees with the position after the move.
int check_round_trips(int plies) {
  int mates = 0;
  for (int f = 0; f < PERFT_FEN_COUNT; f++) {
    SCOPED_TRACE(PERFT_FENS[f]);
    for (position& p : tree_positions(from_fen(PERFT_FENS[f]), plies)) {
      for (const move& m : legal_moves(p)) {
        char out[16] = {};
        p.print_move(m, out, scratch());
        std::string text = out;
        EXPECT_LE(text.size(), 7u);
        EXPECT_EQ(p.parse_move(out, scratch()), m) << text;

        position next = p;
        next.exec_move(m, 0);
        bool checks = next.attacked(next.plist[next.wtm][KING][1], next.wtm ^ 1);
        char mark = checks ? (legal_moves(next).empty() ? '#' : '+') : 0;
        char last = text.back();
        EXPECT_EQ(last == '+' || last == '#' ? last : 0, mark) << text;
        if (mark == '#') mates++;

        // Coordinate text names the same move, except a Chess960 castling whose king moves at
        // most one file: only the castling texts name those.
        bool short_castle = (m.type & MOVE_CASTLE) && std::abs(m.to - m.from) <= 1;
        if (short_castle) continue;
        std::string coords = coordinate_text(m);
        EXPECT_EQ(p.parse_move(coords.c_str(), scratch()), m) << coords;
        if (m.type & MOVE_PROMOTE) {
          coords.back() = name[static_cast<int>(m.promote)];
          EXPECT_EQ(p.parse_move(coords.c_str(), scratch()), m) << coords;
        }
      }
    }
  }
  return mates;
}
