/*
 * Checks the move generator: which moves it lists, in what order, with which type flags and with
 * what ordering score. The list is pseudo-legal when the side to move is not in check, so blocked
 * castling appears in it and exec_move has to weed it out; in check only legal moves are entered.
 * Scores depend on the position's hint moves (hmove, cmove, rmove) and on the killer and history
 * tables of the search record passed in. The helpers take the position by value, so a test can
 * generate from a temporary or from one position repeatedly.
 */
#include <memory>
#include <string>
#include <vector>

#include "board_test_util.h"

namespace {

std::vector<std::string> moves_from(position p, const char* from) {
  move_list list;
  p.allmoves(&list, scratch());
  std::vector<std::string> out;
  for (int i = 0; i < list.count; i++) {
    // The first two characters are the starting square, which the caller already knows. What
    // remains is the target, as in "e4".
    if (list.mv[i].m.from == square(from)) out.push_back(text_of(list.mv[i].m).substr(2));
  }
  return out;
}

int score_of(position p, const char* text, tree_search* ts = scratch()) {
  move_list list;
  p.allmoves(&list, ts);
  const move_rec* e = find_entry(list, text);
  // A move that is not listed gives -1, which keeps it apart from a listed move with score 0.
  return e ? e->score : -1;
}

TEST(allmoves, start_position_order_and_types) {
  position p = from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  move_list list;
  p.allmoves(&list, scratch());
  // Sixteen pawn moves, four knight moves and both castlings, which are listed although pieces
  // stand in between. exec_move refuses these two, which leaves the 20 legal moves counted below.
  ASSERT_EQ(list.count, 22);
  std::string all;
  for (int i = 0; i < list.count; i++) all += text_of(list.mv[i].m) + " ";
  EXPECT_EQ(all,
            "a2a3 a2a4 b2b3 b2b4 c2c3 c2c4 d2d3 d2d4 e2e3 e2e4 f2f3 f2f4 g2g3 g2g4 h2h3 h2h4 "
            "b1c3 b1a3 g1h3 g1f3 e1g1 e1c1 ");
  EXPECT_EQ(list.mv[0].m.type, MOVE_PAWN);
  EXPECT_EQ(list.mv[1].m.type, MOVE_PAWN | MOVE_DOUBLE);
  EXPECT_EQ(list.mv[16].m.type, 0);
  EXPECT_EQ(list.mv[20].m.type, MOVE_CASTLE);
  int legal = 0;
  for (int i = 0; i < list.count; i++) {
    position next = p;
    legal += next.exec_move(list.mv[i].m, 0);
  }
  EXPECT_EQ(legal, 20);
}

TEST(allmoves, piece_move_order_on_an_open_board) {
  using v = std::vector<std::string>;
  // The rook's rays run right, left, down and up, each from the near square outwards. A changed
  // ray order would change the order of moves with equal scores.
  EXPECT_EQ(moves_from(from_fen("8/7k/8/8/3R4/8/K7/8 w - -"), "d4"),
            (v{"e4", "f4", "g4", "h4", "c4", "b4", "a4", "d3", "d2", "d1", "d5", "d6", "d7", "d8"}));
  EXPECT_EQ(moves_from(from_fen("8/7k/8/8/3B4/8/K7/8 w - -"), "d4"),
            (v{"e5", "f6", "g7", "h8", "c5", "b6", "a7", "e3", "f2", "g1", "c3", "b2", "a1"}));
  EXPECT_EQ(moves_from(from_fen("8/7k/8/8/3N4/8/K7/8 w - -"), "d4"),
            (v{"f5", "f3", "b5", "b3", "e6", "c6", "e2", "c2"}));
  EXPECT_EQ(moves_from(from_fen("k7/8/8/8/8/8/8/7K w - -"), "h1"), (v{"g2", "h2", "g1"}));
}

TEST(allmoves, promotions_expand_to_four_entries) {
  position p = from_fen("4k3/1P6/8/8/8/8/8/4K3 w - -");
  move_list list;
  p.allmoves(&list, scratch());
  // Four promotions of the one pawn and five king moves.
  ASSERT_EQ(list.count, 4 + 5);
  const char* order[4] = {"b7b8q", "b7b8r", "b7b8b", "b7b8n"};
  const int scores[4] = {20000000, 10999950, 10999940, 10999930};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(text_of(list.mv[i].m), order[i]);
    EXPECT_EQ(list.mv[i].score, scores[i]);
    EXPECT_EQ(list.mv[i].m.type, MOVE_PAWN | MOVE_PROMOTE);
  }
  p.hmove = list.mv[1].m;
  // The hint must match in the promotion piece too: the rook promotion rises to the top score
  // while the queen promotion, with the same squares, keeps its own.
  EXPECT_EQ(score_of(p, "b7b8r"), 50000000);
  EXPECT_EQ(score_of(p, "b7b8q"), 20000000);
}

TEST(add_move, capture_scores) {
  struct capture_case {
    const char* fen;
    const char* move;
    int gstage;  // -1: as set up
    int score;
  };
  const capture_case cases[] = {
      {"4k3/8/2p5/3p4/8/8/8/3QK3 w - -", "d1d5", -1, 0},              // queen takes a defended pawn
      {"4k3/8/8/3q4/4P3/8/8/4K3 w - -", "e4d5", -1, 10001486},        // pawn takes queen
      {"4k3/8/8/3r4/8/8/8/3RK3 w - -", "d1d5", -1, 10000623},         // rook takes rook
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", -1, 9999988},         // en passant
      {"4k3/2p5/8/3pP3/8/8/8/4K3 w - d6", "e5d6", -1, 0},             // en passant into a pawn
      {"k7/8/8/1b6/8/8/4p3/K5N1 w - -", "g1e2", 9, 0},                // pawn about to promote
      {"k7/8/8/1b6/8/8/4p3/K5N1 w - -", "g1e2", 12, 10000043},        // ... late in the game
      {"4k3/8/8/8/8/3n4/8/4KB2 w - -", "f1d3", -1, 10000397},         // takes the checking knight
      {"4k3/8/8/3pP3/4K3/8/8/8 w - d6", "e5d6", -1, 9999988},         // en passant ends a check
  };
  for (const capture_case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.move);
    position p = from_fen(c.fen);
    // Overwriting the stage after the set-up lets one board be scored at stage 9 and at stage 12.
    // The knight takes a pawn that the bishop on b5 defends: a losing trade scored 0 at the first,
    // but worthwhile at the second.
    if (c.gstage >= 0) p.gstage = c.gstage;
    EXPECT_EQ(score_of(p, c.move), c.score);
  }
}

TEST(add_move, in_check_only_legal_moves_enter_the_list) {
  position p = from_fen("4k3/8/8/8/8/3n4/8/4KB2 w - -");
  move_list list;
  p.allmoves(&list, scratch());
  std::vector<std::string> got;
  for (int i = 0; i < list.count; i++) got.push_back(text_of(list.mv[i].m));
  // The knight on d3 also covers f2, so e1f2 is missing from the list.
  EXPECT_EQ(got, (std::vector<std::string>{"f1d3", "e1d2", "e1e2", "e1d1"}));
}

TEST(add_move, hint_moves_and_checks) {
  static tree_search ts;  // a search record is never put on the stack
  ts.clear_for_search();
  position p = from_fen("4k3/8/8/8/4N3/8/8/R3K3 w - -");
  const move rook_up(A1, square("a2"), 0);
  const move rook_right(A1, B1, 0);
  ts.killer1[WHITE] = rook_up;
  p.cmove = rook_up;
  // The move is both killer1 and cmove here.
  EXPECT_EQ(score_of(p, "a1a2", &ts), 15000000);
  ts.killer1[WHITE] = move();
  ts.history[A1][B1] = 500;
  p.cmove = rook_right;
  // A cmove scores 9000000 plus its history, here 500. Without the hint only the 500 is left.
  EXPECT_EQ(score_of(p, "a1b1", &ts), 9000500);
  p.cmove = move();
  EXPECT_EQ(score_of(p, "a1b1", &ts), 500);
  p.rmove = rook_right;
  // The history entry is still 500 but is not added for rmove.
  EXPECT_EQ(score_of(p, "a1b1", &ts), 8000000);
  p.rmove = move();
  p.hmove = rook_right;
  EXPECT_EQ(score_of(p, "a1b1", &ts), 50000000);
  ts.clear_for_search();

  // A quiet knight check scores as a safe check, unless a pawn takes the knight for nothing.
  EXPECT_EQ(score_of(from_fen("4k3/8/8/8/4N3/8/8/4K3 w - -"), "e4d6"), 2000000);
  // The pawn on c7 can take on d6 and nothing takes back, so the check earns no bonus.
  EXPECT_EQ(score_of(from_fen("4k3/2p5/8/8/4N3/8/8/4K3 w - -"), "e4d6"), 0);
  // A discovered check needs no exchange test.
  EXPECT_EQ(score_of(from_fen("4k3/2p5/8/8/4N3/8/8/4RK2 w - -"), "e4d6"), 2000000);
  // Against a lone king, a safe pawn push to the seventh rank.
  EXPECT_EQ(score_of(from_fen("4k3/8/1P6/8/8/8/8/4K3 w - -"), "b6b7"), 2000000);
  EXPECT_EQ(score_of(from_fen("4k3/8/1P6/8/8/8/8/4K3 w - -"), "e1e2"), 0);
}

TEST(allmoves, castling_is_listed_when_blocked_and_never_in_check) {
  position p = from_fen("4k3/8/8/8/8/8/8/4KN1R w K -");
  // The knight on f1 is in the way, yet the move is listed; the path is tested when the move is
  // played.
  EXPECT_FALSE(find_move(p, "O-O").is_null());
  EXPECT_EQ(try_move(p, "O-O"), 0);
  p = from_fen("4r1k1/8/8/8/8/8/8/4K2R w K -");
  EXPECT_TRUE(find_move(p, "O-O").is_null());
}

}  // namespace
