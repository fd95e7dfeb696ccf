#include "board_test_util.h"

#include "eval/values.h"

namespace {

TEST(swap, exchange_values) {
  struct swap_case {
    const char* fen;
    const char* from;
    const char* to;
    int value;
  };
  const swap_case cases[] = {
      {"4k3/8/8/4p3/8/3N4/8/4K3 w - -", "d3", "e5", 100},        // undefended pawn
      {"4k3/8/3p4/4n3/3P4/8/8/4K3 w - -", "d4", "e5", 358},      // pawn takes a defended knight
      {"4k3/8/3p4/4p3/8/8/8/4Q1K1 w - -", "e1", "e5", -1398},    // queen takes a defended pawn
      {"3q3k/4r3/8/8/8/8/4R3/4R1K1 w - -", "e2", "e7", 711},     // the rook behind wins
      {"3q3k/4r3/8/8/8/8/4R3/6K1 w - -", "e2", "e7", 0},         // rook for rook
      {"4k3/8/3p4/8/8/5N2/8/4K3 w - -", "f3", "e5", -458},       // onto a square a pawn guards
      {"7k/8/3p4/4p3/5K2/5N2/8/8 w - -", "f3", "e5", -258},      // the king retakes
      {"4r2k/8/3p4/4p3/5K2/5N2/8/8 w - -", "f3", "e5", -358},    // the king may not retake
  };
  for (const swap_case& c : cases) {
    SCOPED_TRACE(c.fen);
    const position p = from_fen(c.fen);
    EXPECT_EQ(swap(square(c.to), p, WHITE, square(c.from)), c.value);
  }
}

// Over every capture of a few positions, the exchange is never better than taking the victim
// for free, and never worse than losing the capturing piece for it.
TEST(swap, bounded_by_the_first_capture) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
  };
  for (const char* fen : fens) {
    position p = from_fen(fen);
    move_list list;
    p.allmoves(&list, scratch());
    for (int i = 0; i < list.count; i++) {
      const move m = list.mv[i].m;
      if (!(m.type & MOVE_CAPTURE) || (m.type & MOVE_EP)) continue;
      SCOPED_TRACE(text_of(m));
      const int victim = value[piece_type(p.sq[m.to])];
      const int attacker = value[piece_type(p.sq[m.from])];
      const int s = swap(m.to, p, p.wtm, m.from);
      EXPECT_LE(s, victim);
      EXPECT_GE(s, victim - attacker);
    }
  }
}

}  // namespace
