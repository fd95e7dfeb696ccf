// Fixtures that the evaluation tests of both forms share: setting a position up from a FEN,
// scoring it from White's view with its cache entries emptied, the colour mirror of a FEN, and
// the case of one term isolated by its weight.
#ifndef CORVANE_TESTS_EVAL_FIXTURE_H
#define CORVANE_TESTS_EVAL_FIXTURE_H

#include <cctype>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "control/game_rec.h"
#include "eval/eval.h"
#include "search/hash.h"

// Sets the game up from a FEN (board, side, castling, en passant) and returns its position.
inline position setup(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castling = "-", ep = "-";
  in >> board >> side >> castling >> ep;
  EXPECT_EQ(game.setboard(board.c_str(), side[0], castling.c_str(), ep.c_str()), 1) << fen;
  return game.pos;
}

// The score of a copy of p from White's view.
inline int white_view(position p) {
  const int s = p.score_pos(&game);
  return p.wtm ? s : -s;
}

// The score of p with its entries in both caches (where there are such tables) emptied first.
inline int fresh(const position& p) {
  if (score_table) score_table[p.hcode & (SCORE_SIZE - 1)].key = 0;
  if (pawn_table) pawn_table[p.pcode & (PAWN_SIZE - 1)].key = 0;
  return white_view(p);
}

class eval_fixture : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    gen_check_table();
    close_hash();
    set_hash_size(16);
  }
  void SetUp() override { game.skill = 100; }
};

struct term_case {
  const char* what;
  const char* fen;
  const char* label;  // the weight that carries the term
  int weight;         // its value for the case (0 for the other score)
  int delta;          // the term from White's view: score at weight minus score at 0
};

// Each term worked out by hand. Game stage 12 (few pawns) unless the case says otherwise, where
// a passed pawn on rank index r earns 12 * (r - 1) * PASSED_PAWN / 4.
// The same position with the board turned over, the colours exchanged and the other side to
// move.
inline std::string mirrored(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castling = "-", ep = "-";
  in >> board >> side >> castling >> ep;
  std::string ranks[8];
  std::istringstream rows(board);
  for (std::string& r : ranks) std::getline(rows, r, '/');
  std::string out;
  for (int i = 7; i >= 0; i--) {
    for (char ch : ranks[i]) out += std::isupper(ch) ? std::tolower(ch) : std::toupper(ch);
    if (i) out += '/';
  }
  std::string c = castling;
  for (char& ch : c) ch = ch == '-' ? ch : std::isupper(ch) ? std::tolower(ch) : std::toupper(ch);
  return out + (side == "w" ? " b " : " w ") + c + " -";
}

#endif
