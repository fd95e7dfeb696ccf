// Move text: SAN written by print_move reads back through parse_move, coordinate text reads as
// the same move, the notation's special cases, and texts that must name no move.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "board/position.h"
#include "round_trip.h"
#include "text_fixtures.h"

namespace {

std::string san(position p, const move& m) {
  char out[16];
  std::memset(out, 'Z', sizeof out);
  p.print_move(m, out, scratch());
  EXPECT_LE(std::strlen(out), 7u);
  return out;
}

move parse(position p, const char* text) { return p.parse_move(text, scratch()); }

// The legal move from..to (with promotion piece promote, 0 for none), or no move.
move find_move(position p, const char* coords, int promote = 0) {
  int from = (coords[0] - 'a') + 8 * (coords[1] - '1');
  int to = (coords[2] - 'a') + 8 * (coords[3] - '1');
  for (const move& m : legal_moves(p))
    if (m.from == from && m.to == to && m.promote == promote) return m;
  ADD_FAILURE() << "no legal move " << coords;
  return move();
}

}  // namespace

TEST(move_text, round_trips_every_legal_move_two_plies_deep) { check_round_trips(1); }

struct parse_case {
  const char* fen;
  const char* text;
  const char* move;  // coordinates of the expected move, "" for no move
  int promote;
};

const parse_case PARSE_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e4", "e2e4", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", "e2e4", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2-e4", "e2e4", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Pe4", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Nf3", "g1f3", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "g1f3", "g1f3", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Ngf3", "g1f3", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "N1f3", "g1f3", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "nf3", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "N0f3", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e5", "", 0},
    // Two knights reach d2: the file, the rank or the whole square tells them apart.
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "Nd2", "", 0},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "Nbd2", "b1d2", 0},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "Nfd2", "f3d2", 0},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "Nb1d2", "b1d2", 0},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "N3d2", "f3d2", 0},
    {"4k3/8/8/R7/8/8/8/R3K3 w - -", "R1a3", "a1a3", 0},
    {"4k3/8/8/R7/8/8/8/R3K3 w - -", "Ra1a3", "a1a3", 0},
    {"4k3/8/8/R7/8/8/8/R3K3 w - -", "Ra5a3", "a5a3", 0},
    {"4k3/8/8/R7/8/8/8/R3K3 w - -", "Ra3", "", 0},
    // The knight on f3 is pinned, so Nd2 names the other one.
    {"4k3/8/8/3b4/8/5N2/8/1N5K w - -", "Nd2", "b1d2", 0},
    // Promotions: a queen unless a piece is named, in either case after coordinates.
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e8", "e7e8", QUEEN},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e8=Q", "e7e8", QUEEN},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e7e8", "e7e8", QUEEN},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e7e8q", "e7e8", QUEEN},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e8=N", "e7e8", KNIGHT},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e8=N+", "e7e8", KNIGHT},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e8=n", "e7e8", KNIGHT},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e7e8n", "e7e8", KNIGHT},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e7e8N", "e7e8", KNIGHT},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e7e8R", "e7e8", ROOK},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e7-e8b", "e7e8", BISHOP},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e8=K", "", 0},
    // After the squares only n, b, r and q (either case) name a promotion; any other letter
    // names no move.
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e7e8k", "", 0},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e7e8p", "", 0},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e7e8K", "", 0},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e7e8z", "", 0},
    {"3r4/2k1P3/8/8/8/8/8/4K3 w - -", "exd8k", "", 0},
    {"3r4/2k1P3/8/8/8/8/8/4K3 w - -", "e7xd8p", "", 0},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e8=", "", 0},
    {"3r4/2k1P3/8/8/8/8/8/4K3 w - -", "exd8N", "e7d8", KNIGHT},
    {"3r4/2k1P3/8/8/8/8/8/4K3 w - -", "e7xd8r", "e7d8", ROOK},
    {"3r4/2k1P3/8/8/8/8/8/4K3 w - -", "exd8", "e7d8", QUEEN},
    // Castling texts and the king's coordinates.
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O", "e1g1", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "0-0", "e1g1", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "o-o", "e1g1", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O+", "e1g1", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", "e1g1", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O-O", "e1c1", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "0-0-0", "e1c1", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "o-o-o", "e1c1", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O-O+", "e1c1", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1", "e1c1", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "O-O", "e8g8", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8c8", "e8c8", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "OO", "", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O-", "", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-0", "", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "Kg1", "", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w - -", "O-O", "", 0},
    {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K -", "O-O#", "e1g1", 0},
    // En passant reads like any pawn capture.
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "exd6", "e5d6", 0},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "e5d6", 0},
    // Mate and annotation marks.
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "Ra8#", "a1a8", 0},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "Ra8+", "a1a8", 0},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "Ra8!?", "a1a8", 0},
    // A move that leaves the own king attacked.
    {"4k3/8/8/3b4/8/5N2/8/1N5K w - -", "Nfd2", "", 0},
};

TEST(move_text, parses_san_coordinates_and_castling_texts) {
  for (const parse_case& c : PARSE_CASES) {
    SCOPED_TRACE(std::string(c.fen) + " : " + c.text);
    position p = from_fen(c.fen);
    move want = c.move[0] ? find_move(p, c.move, c.promote) : move();
    EXPECT_EQ(parse(p, c.text), want);
  }
}

struct print_case {
  const char* fen;
  const char* move;
  int promote;
  const char* text;
};

const print_case PRINT_CASES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4", 0, "e4"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "g1f3", 0, "Nf3"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "b1d2", 0, "Nbd2"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "f3d2", 0, "Nfd2"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - -", "a1a3", 0, "Ra1a3"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - -", "a5a3", 0, "Ra5a3"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - -", "a1b1", 0, "Rb1"},
    // The pinned knight still counts: outside check the list is pseudo-legal.
    {"4k3/8/8/3b4/8/5N2/8/1N5K w - -", "b1d2", 0, "Nbd2"},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e7e8", QUEEN, "e8=Q"},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e7e8", KNIGHT, "e8=N+"},
    {"3r4/2k1P3/8/8/8/8/8/4K3 w - -", "e7d8", QUEEN, "exd8=Q+"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1g1", 0, "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1c1", 0, "O-O-O"},
    {"5k2/8/8/8/8/8/8/4K2R w K -", "e1g1", 0, "O-O+"},
    {"4rkr1/4p1p1/8/8/8/8/8/4K2R w K -", "e1g1", 0, "O-O#"},
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", "a1a8", 0, "Ra8#"},
    {"6k1/8/8/8/8/8/8/R5K1 w - -", "a1a8", 0, "Ra8+"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 0, "exd6"},
    {"4k3/8/8/3p4/4K3/8/8/8 w - -", "e4d5", 0, "Kxd5"},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "e5f7", 0, "Nxf7"},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", "d5e6", 0, "dxe6"},
};

TEST(move_text, prints_san_with_disambiguation_and_marks) {
  for (const print_case& c : PRINT_CASES) {
    SCOPED_TRACE(std::string(c.fen) + " : " + c.move);
    position p = from_fen(c.fen);
    EXPECT_EQ(san(p, find_move(p, c.move, c.promote)), c.text);
  }
}

// A move word is read whole: coordinate text is two squares of the board and, for a promotion,
// one piece letter; SAN is a piece letter, at most one file or rank (or a whole from-square), the
// destination and a promotion. Check and annotation marks may end either. Anything beyond that,
// or in place of it, names no move, even when a legal move could be read out of part of it.
const parse_case WORD_CASES[] = {
    // Well formed: these name their move.
    {"4k3/8/8/8/4P3/8/8/4K3 w - -", "e4e5", "e4e5", 0},
    {"4k3/8/8/8/4P3/8/8/4K3 w - -", "e4-e5", "e4e5", 0},
    {"4k3/8/8/8/4P3/8/8/4K3 w - -", "e5+", "e4e5", 0},
    {"4k3/8/8/8/4P3/8/8/4K3 w - -", "e5!?", "e4e5", 0},
    {"4k3/8/8/8/4P3/8/8/4K3 w - -", "e4e5!", "e4e5", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Nf3+!", "g1f3", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Nf3!", "g1f3", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Ng1f3", "g1f3", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Ng1-f3", "g1f3", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "2e4", "e2e4", 0},
    {"4k3/8/8/8/4P3/8/8/4K3 w - -", "4e5", "e4e5", 0},
    {"3r4/2k1P3/8/8/8/8/8/4K3 w - -", "e7xd8", "e7d8", QUEEN},
    {"3r4/2k1P3/8/8/8/8/8/4K3 w - -", "e7d8=N", "e7d8", KNIGHT},
    {"3r4/2k1P3/8/8/8/8/8/4K3 w - -", "ed8r", "e7d8", ROOK},
    {"3r4/2k1P3/8/8/8/8/8/4K3 w - -", "exd8=B+!", "e7d8", BISHOP},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1-g1", "e1g1", 0},
    // A rank or file that is not on the board.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e9e4", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e0e4", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "i2e4", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e9", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "9e4", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "E2E4", "", 0},
    // More than two squares, or squares and letters out of place.
    {"4k3/8/8/8/4P3/8/8/4K3 w - -", "e2e4e5", "", 0},
    {"4k3/8/8/8/4P3/8/8/4K3 w - -", "e3-e4-e5", "", 0},
    {"4k3/8/8/8/4P3/8/8/4K3 w - -", "e4e5e", "", 0},
    {"4k3/8/8/8/4P3/8/8/4K3 w - -", "e4e56", "", 0},
    {"4k3/8/8/8/4P3/8/8/4K3 w - -", "ee4e5", "", 0},
    {"4k3/8/8/8/4P3/8/8/4K3 w - -", "e5e", "", 0},
    {"4k3/8/8/8/4P3/8/8/4K3 w - -", "e4e", "", 0},
    {"4k3/8/8/8/4P3/8/8/4K3 w - -", "-e5", "", 0},
    {"4k3/8/8/8/4P3/8/8/4K3 w - -", "e4xe5x", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Nxg1f3", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "N-g1-f3", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4 ", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Ng1f3h4", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Ngg1f3", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "N1gf3", "", 0},
    // A piece letter must name the piece on the from-square.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Ne2e4", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Bg1f3", "", 0},
    // One promotion letter, only at the end, and only on a move that promotes.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4q", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e4=Q", "", 0},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e7e8qq", "", 0},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e7e8=Qn", "", 0},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e7qe8", "", 0},
    {"8/2k1P3/8/8/8/8/8/4K3 w - -", "e8=Q=N", "", 0},
    // Marks end the word: nothing may follow them.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e4+e5", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e4!x", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "Nf3++", "", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e4!!!!!!!!!", "", 0},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O!!!!!!!!!", "", 0},
};

TEST(move_text, move_words_are_read_whole) {
  for (const parse_case& c : WORD_CASES) {
    SCOPED_TRACE(std::string(c.fen) + " : " + c.text);
    position p = from_fen(c.fen);
    move want = c.move[0] ? find_move(p, c.move, c.promote) : move();
    EXPECT_EQ(parse(p, c.text), want);
  }
}

TEST(move_text, malformed_texts_name_no_move) {
  position p = from_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
  const char* texts[] = {"", "x", "-", "Nx", "e2-", "e4x", "Bx", "Qx", "=", "=Q", "O", "O-",
                         "O-O-", "o-o-o-o", "0", "#", "+", "zz", "e9", "i4", "Q", "K",
                         "\xff\xfe", "e2e4e2e4e2e4e2e4e2e4e2e4", "Nc3-", "Nc3x"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    EXPECT_TRUE(parse(p, t).is_null());
  }
  EXPECT_TRUE(p.parse_move(nullptr, scratch()).is_null());
}

// Bytes after the terminating NUL of a reused buffer never complete a move.
TEST(move_text, never_reads_past_the_end_of_the_text) {
  position p = from_fen("4k3/8/8/8/8/8/6B1/4K3 w - -");
  const char buffer[] = "Bx\0xd5";
  EXPECT_TRUE(parse(p, buffer).is_null());
  const char dash[] = "g2-\0d5";
  EXPECT_TRUE(parse(p, dash).is_null());
  EXPECT_EQ(parse(p, "Bxd5"), find_move(p, "g2d5"));
}

// Random byte strings, each in a heap buffer of exactly its own length so that the address
// sanitizer sees any read beyond it; whatever parses must be a legal move of the position.
TEST(move_text, random_bytes_parse_safely) {
  static const char ALPHABET[] = "abcdefgh12345678NBRQKOo0-x=+#!?nbrq \xff";
  uint32_t seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int f = 0; f < PERFT_FEN_COUNT; f++) {
    position p = from_fen(PERFT_FENS[f]);
    std::vector<move> legal = legal_moves(p);
    for (int n = 0; n < 3000; n++) {
      size_t len = next() % 16;
      std::unique_ptr<char[]> text(new char[len + 1]);
      for (size_t i = 0; i < len; i++) {
        text[i] = next() % 4 == 0 ? static_cast<char>(next() & 0xff)
                                  : ALPHABET[next() % (sizeof ALPHABET - 1)];
        if (text[i] == 0) text[i] = 'x';
      }
      text[len] = 0;
      move m = p.parse_move(text.get(), scratch());
      if (m.is_null()) continue;
      bool found = false;
      for (const move& l : legal) found |= l == m;
      EXPECT_TRUE(found) << text.get();
    }
  }
}

// A move the position does not have prints as text but is never made for a check mark.
TEST(move_text, foreign_moves_print_without_a_mark) {
  position p = from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  char out[16];
  p.print_move(move(100, 3, 0), out, scratch());
  EXPECT_STREQ(out, "");
  p.print_move(move(E1, E8, MOVE_CAPTURE), out, scratch());
  EXPECT_STREQ(out, "Kxe8");
}
