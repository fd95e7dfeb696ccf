// Positions with known leaf counts: the published perft positions, and Chess960 set-ups whose
// counts were taken from an independent engine.
#ifndef CORVANE_TESTS_BOARD_PERFT_CASES_H
#define CORVANE_TESTS_BOARD_PERFT_CASES_H

#include <cstdint>

// Pairs a FEN with a search depth and the number of leaf nodes expected there, so that the quick
// and the deep perft tests can share the same positions. The FENs end after the en-passant field,
// without move counters, and the Chess960 ones name castling rights by rook file: HFhf means rooks
// on the h and f files.
struct perft_case {
  const char* fen;
  int depth;
  uint64_t nodes;
};

#define FEN_START "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
#define FEN_KIWIPETE "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"
#define FEN_ENDGAME "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"
#define FEN_PROMOTIONS "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -"
#define FEN_TALKCHESS "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -"
#define FEN_MIDDLEGAME "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -"
#define FEN_960_A "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf -"
#define FEN_960_B "2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe -"
#define FEN_960_C "1rqbkrbn/1ppppp1p/1n6/p1N3p1/8/2P4P/PP1PPPP1/1RQBKRBN w FBfb -"
#define FEN_960_D "rbbqn1kr/pp2p1pp/6n1/2pp1p2/2P4P/P7/BP1PPPP1/R1BQNNKR w HAha -"
#define FEN_960_E "qbbnnrkr/2pp2pp/p7/1p2pp2/8/P3PP2/1PPP1KPP/QBBNNR1R w hf -"
#define FEN_960_F "rk2r3/8/8/8/8/8/8/RK2R3 w EAea -"

#endif
