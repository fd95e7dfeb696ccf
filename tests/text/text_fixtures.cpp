/*
 * Turns FEN text into positions, and positions into legal moves, move trees and coordinate text.
 * Set-up runs through the shared game record: set_fen fills it and from_fen returns a copy, so
 * each call replaces the board of the one before. Trees grow by playing the output of legal_moves
 * on copies.
 */
#include "text_fixtures.h"

#include <gtest/gtest.h>

#include <sstream>

#include "control/game_rec.h"

const char* const PERFT_FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P3/P1NP1N2/1PP1QPPP/R4RK1 w - -",
    "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf -",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
};
const int PERFT_FEN_COUNT = sizeof PERFT_FENS / sizeof PERFT_FENS[0];

bool set_fen(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castling, ep;
  in >> board >> side >> castling >> ep;
  // A failed read leaves its string empty, so a FEN may stop after the board: White moves, with no
  // castling or en passant.
  if (castling.empty()) castling = "-";
  if (ep.empty()) ep = "-";
  return game.setboard(board.c_str(), side.empty() ? 'w' : side[0], castling.c_str(),
                       ep.c_str()) == 1;
}

position from_fen(const std::string& fen) {
  EXPECT_TRUE(set_fen(fen)) << fen;
  return game.pos;
}

tree_search* scratch() {
  // Built on first use, then shared by all callers and kept until the program ends.
  static tree_search* ts = new tree_search();
  return ts;
}

std::vector<move> legal_moves(position& p) {
  move_list list;
  p.allmoves(&list, scratch());
  std::vector<move> out;
  for (int i = 0; i < list.count; i++) {
    position next = p;
    // Each move is tried on a fresh copy, and a zero result from exec_move drops it as illegal.
    if (next.exec_move(list.mv[i].m, 0)) out.push_back(list.mv[i].m);
  }
  return out;
}

namespace {

void collect(position& p, int plies, std::vector<position>& out) {
  // A position comes before its successors, and one reached by two paths appears twice.
  out.push_back(p);
  if (plies == 0) return;
  for (const move& m : legal_moves(p)) {
    position next = p;
    next.exec_move(m, 0);
    collect(next, plies - 1, out);
  }
}

}  // namespace

std::vector<position> tree_positions(const position& p, int plies) {
  std::vector<position> out;
  position root = p;
  collect(root, plies, out);
  return out;
}

std::string coordinate_text(const move& m) {
  std::string s;
  s += static_cast<char>('a' + file_of(m.from));
  s += static_cast<char>('1' + rank_of(m.from));
  s += static_cast<char>('a' + file_of(m.to));
  s += static_cast<char>('1' + rank_of(m.to));
  if (m.type & MOVE_PROMOTE) s += bname[static_cast<int>(m.promote)];
  return s;
}
