// The quiescence generators against a brute-force reading of their rules: every pseudo-legal
// move of allmoves is classified from the board after the move, with its exchange value, and
// the expected list is compared with what captures and cc_moves produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/position.h"
#include "eval/values.h"
#include "text_fixtures.h"

namespace {

// Equality compares code and score, while ordering looks at the code alone. Sorting therefore
// lines two lists up move by move, and a wrong score still shows as a mismatch.
struct entry {
  uint32_t code;
  int score;
  bool operator==(const entry& o) const { return code == o.code && score == o.score; }
  bool operator<(const entry& o) const { return code < o.code; }
};

// Lets gtest print a failed comparison readably: coordinates, bits 16 to 23 of the code in hex,
// then the score, with the stream set back to decimal first.
std::ostream& operator<<(std::ostream& os, const entry& e) {
  return os << coordinate_text(move::from_code(e.code)) << "/" << std::hex
            << ((e.code >> 16) & 0xff) << std::dec << ":" << e.score;
}

std::vector<entry> entries(const move_list& list) {
  std::vector<entry> out;
  for (int i = 0; i < list.count; i++) out.push_back({list.mv[i].m.code(), list.mv[i].score});
  return out;
}

// Bonus for capturing a pawn, from the victim pawn's rank as seen from its own side (2 = start).
int pawn_bonus(const position& p, int to) {
  // rank_of counts from 0 and the victim belongs to the side not on move. With White to move, a
  // black pawn on a7 gives 8 - 6 = 2 and one on a2 gives 8 - 1 = 7.
  int relative = p.wtm == WHITE ? 8 - rank_of(to) : rank_of(to) + 1;
  int b = relative >= 4 ? 15 * (relative - 3) : 0;
  // Relative rank 7 already earns 15 * 4 = 60; at stage 12 another 12 * 35 = 420 makes it 480.
  if (relative == 7 && p.gstage > 9) b += p.gstage * 35;
  return b;
}

// Whether the piece on from, a slider or not, attacks target on the board b.
bool piece_attacks(const position& b, int from, int target) {
  int code = b.sq[from];
  int type = piece_type(code);
  int df = file_of(target) - file_of(from);
  int dr = rank_of(target) - rank_of(from);
  if (type == PAWN) {
    int ahead = piece_colour(code) == WHITE ? 1 : -1;
    return dr == ahead && (df == 1 || df == -1);
  }
  if (type == KNIGHT) return df * df + dr * dr == 5;
  if (type == KING) return std::max(std::abs(df), std::abs(dr)) == 1;
  bool straight = df == 0 || dr == 0;
  bool diagonal = std::abs(df) == std::abs(dr);
  // Without this test a rook, bishop or queen would attack its own square, because the walk below
  // would end at once and report true.
  if (df == 0 && dr == 0) return false;
  if (!(straight && (type == ROOK || type == QUEEN)) &&
      !(diagonal && (type == BISHOP || type == QUEEN)))
    return false;
  int sf = (df > 0) - (df < 0);
  int sr = (dr > 0) - (dr < 0);
  // The walk starts beside the piece and stops on target without testing it, so the king standing
  // there does not block. It ends only because the two squares are known to be aligned.
  for (int f = file_of(from) + sf, r = rank_of(from) + sr; f + 8 * r != target; f += sf, r += sr)
    if (b.sq[f + 8 * r] != EMPTY) return false;
  return true;
}

// The board after m with only the moving piece moved (an en-passant victim stays, as the
// generator's discovered-check test leaves it).
position board_after(const position& p, const move& m) {
  // Only the sq array of the copy changes. Its piece lists, side to move and flags still describe
  // the position before the move, so callers may read nothing but squares from it.
  position b = p;
  b.sq[m.to] = b.sq[m.from];
  b.sq[m.from] = EMPTY;
  return b;
}

bool direct_check(const position& p, const move& m, int king) {
  // A king next to the enemy king would otherwise count as checking it. King moves can still
  // qualify as captures or by uncovering a slider.
  if (piece_type(p.sq[m.from]) == KING) return false;
  return piece_attacks(board_after(p, m), m.to, king);
}

// Another slider of the mover sees the enemy king once the piece has left from.
bool discovered_check(const position& p, const move& m, int king) {
  position b = board_after(p, m);
  for (int s = 0; s < 64; s++) {
    int code = b.sq[s];
    if (s == m.to || code == EMPTY || piece_colour(code) != p.wtm) continue;
    int t = piece_type(code);
    // The slider must see the king after the move and not before it. With a rook on e1 and the
    // enemy king on e8, Ke2-d3 opens the file, while Ke2-e3 keeps it shut.
    if ((t == BISHOP || t == ROOK || t == QUEEN) && piece_attacks(b, s, king) &&
        !piece_attacks(p, s, king))
      return true;
  }
  return false;
}

// Pseudo-legal moves of allmoves without castling and under-promotions, in generation order.
std::vector<move> candidate_moves(position& p) {
  move_list list;
  p.allmoves(&list, scratch());
  std::vector<move> out;
  for (int i = 0; i < list.count; i++) {
    const move& m = list.mv[i].m;
    if (m.type & MOVE_CASTLE) continue;
    if ((m.type & MOVE_PROMOTE) && m.promote != QUEEN) continue;
    out.push_back(m);
  }
  return out;
}

std::vector<entry> expected_captures(position& p, int threshold) {
  std::vector<entry> out;
  for (const move& m : candidate_moves(p)) {
    if (m.type & MOVE_EP) continue;
    if (m.type & MOVE_PROMOTE) {
      // Pushes and captures that promote are treated alike: the exchange on the target square must
      // not lose, and the score is then fixed, whatever the threshold.
      if (swap(m.to, p, p.wtm, m.from) >= 0) out.push_back({m.code(), threshold + 900});
      continue;
    }
    if (!(m.type & MOVE_CAPTURE)) continue;
    int victim = piece_type(p.sq[m.to]);
    int b = victim == PAWN ? pawn_bonus(p, m.to) : 0;
    // The victim's value and bonus must reach the threshold before the exchange counts. A pawn on
    // a7 has no bonus and falls short of 200.
    if (value[victim] + b < threshold) continue;
    // For the a2 pawn at stage 12 this is 480 + 100 = 580.
    int score = b + swap(m.to, p, p.wtm, m.from);
    if (score >= threshold) out.push_back({m.code(), score});
  }
  return out;
}

// Entries stay in the order of candidate_moves, since the caller compares this list without
// sorting.
std::vector<entry> expected_cc(position& p, int threshold) {
  std::vector<entry> out;
  int king = p.plist[p.wtm ^ 1][KING][1];
  for (const move& m : candidate_moves(p)) {
    if (m.type & MOVE_PROMOTE) {
      out.push_back({m.code(), threshold + 1000});
      continue;
    }
    // The victim is read from the destination square, so quiet and en-passant moves find it empty
    // and earn no pawn bonus.
    int victim = piece_type(p.sq[m.to]);
    int b = victim == PAWN ? pawn_bonus(p, m.to) : 0;
    bool discovered = discovered_check(p, m, king);
    if ((m.type & MOVE_CAPTURE) && value[victim] + b >= threshold) {
      int s = b + swap(m.to, p, p.wtm, m.from);
      if (s >= threshold) {
        out.push_back({m.code(), s});
      } else if (discovered) {
        out.push_back({m.code(), threshold + value[victim] + b});
      }
      // A capture worth enough to be weighed is settled here. If the exchange fails and nothing is
      // uncovered, it is dropped even when it gives direct check.
      continue;
    }
    if (direct_check(p, m, king)) {
      int s = swap(m.to, p, p.wtm, m.from);
      // Taking the victim's value off the exchange leaves what the checking piece itself loses,
      // which must be nothing. Nxf6 at threshold 300 wins an undefended pawn, the pawn's value
      // cancels, and the score is 300. Testing this before the discovered check matters, as that
      // branch would add the pawn's value.
      if (s - value[victim] >= 0) {
        out.push_back({m.code(), threshold + s - value[victim]});
        continue;
      }
    }
    // An unsafe direct check also reaches this line, and counts if it uncovers another slider.
    // Here the exchange is not consulted, so Ne4-g5 is listed though a pawn can take the knight.
    if (discovered) out.push_back({m.code(), threshold + value[victim] + b});
  }
  return out;
}

const int THRESHOLDS[] = {-10000, -50, 0, 100, 200, 500};

}  // namespace

TEST(quiescence_generators, match_brute_force_over_perft_trees) {
  move_list list;
  int compared = 0;
  for (int f = 0; f < PERFT_FEN_COUNT; f++) {
    SCOPED_TRACE(PERFT_FENS[f]);
    for (position& p : tree_positions(from_fen(PERFT_FENS[f]), 2)) {
      // The expectations rest on the pseudo-legal list that allmoves gives outside check.
      if (p.check) continue;
      // The list holds a copy of the original stage, so overwriting p.gstage in the body does not
      // disturb it. Stage 12 is above 9 and brings in the large seventh-rank bonus.
      for (int gstage : {p.gstage, 12}) {
        p.gstage = gstage;
        for (int t : THRESHOLDS) {
          SCOPED_TRACE(t);
          std::vector<entry> want = expected_captures(p, t);
          ASSERT_EQ(p.captures(&list, t), 0);
          std::vector<entry> got = entries(list);
          // The order of captures is left open, so both lists are sorted; cc_moves below must
          // match in order too.
          std::sort(want.begin(), want.end());
          std::sort(got.begin(), got.end());
          ASSERT_EQ(got, want);

          p.cc_moves(&list, t);
          ASSERT_EQ(entries(list), expected_cc(p, t));
          compared++;
        }
      }
    }
  }
  // Guards against passing with few or no positions compared.
  EXPECT_GT(compared, 10000);
}

namespace {

struct generator_case {
  const char* what;
  const char* fen;
  int gstage;  // -1 keeps the set-up's stage
  int threshold;
  bool checks;  // cc_moves, else captures
  const char* move;  // coordinates; a fifth letter marks the queen promotion
  bool listed;
  // Checked only for rows with listed set; elsewhere the 0 is a filler.
  int score;
};

const generator_case GENERATOR_CASES[] = {
    {"undefended start-rank pawn below the threshold", "4k3/p7/8/8/8/8/8/R3K3 w - -", -1, 200,
     false, "a1a7", false, 0},
    {"seventh-rank pawn, early stage", "4k3/8/8/8/8/8/p7/R3K3 w - -", 0, 200, false, "a1a2",
     false, 0},
    {"seventh-rank pawn, late stage", "4k3/8/8/8/8/8/p7/R3K3 w - -", 12, 200, false, "a1a2",
     true, 580},
    {"rook takes a queen defended by a pawn", "4k3/2p5/3q4/8/8/8/8/3RK3 w - -", -1, 0, false,
     "d1d6", true, 787},
    {"safe promotion push", "8/4P3/8/8/8/8/k7/4K3 w - -", -1, 0, false, "e7e8q", true, 900},
    {"blocked promotion push", "3nn3/3P4/8/8/8/8/k7/4K3 w - -", -1, 0, false, "d7d8q", false,
     0},
    {"promotion capture beside the blocked push", "3nn3/3P4/8/8/8/8/k7/4K3 w - -", -1, 0, false,
     "d7e8q", true, 900},
    {"promotion onto a lost square", "3r3k/4P3/8/8/8/8/8/4K3 w - -", -1, -10000, false, "e7e8q",
     false, 0},
    {"promotion push listed whatever guards it", "3r3k/4P3/8/8/8/8/8/4K3 w - -", -1, 0, true,
     "e7e8q", true, 1000},
    {"knight check onto a pawn-guarded square", "4k3/4p3/8/3N4/8/8/8/4K3 w - -", -1, 0, true,
     "d5f6", false, 0},
    {"safe rook check on an open file", "4k3/8/8/8/8/8/8/R3K3 w - -", -1, 0, true, "a1a8", true,
     0},
    {"knight uncovers the rook's check onto a lost square", "4k3/8/5p2/8/4N3/8/8/4RK2 w - -", -1,
     0, true, "e4g5", true, 0},
    {"capture below the threshold with a safe check", "4k3/8/5p2/8/4N3/8/8/4RK2 w - -", -1, 300,
     true, "e4f6", true, 300},
    {"losing capture that uncovers a check", "7k/2p5/3n4/8/3R4/8/8/B3K3 w - -", -1, 0, true,
     "d4d6", true, 458},
    {"losing capture without a check", "4k3/8/2p5/3n4/8/5Q2/8/B3K3 w - -", -1, 0, true, "f3d5",
     false, 0},
    {"undefended pawn below the threshold with a safe check", "4k3/8/4p3/8/8/8/8/4QK2 w - -", -1,
     500, true, "e1e6", true, 500},
    {"quiet king move uncovering a check", "4k3/8/8/8/8/8/4K3/4R3 w - -", -1, 0, true, "e2d3",
     true, 0},
    {"quiet king move along the checking line", "4k3/8/8/8/8/8/4K3/4R3 w - -", -1, 0, true,
     "e2e3", false, 0},
    {"castling is never listed", "4k3/8/8/8/8/8/8/4K2R w K -", -1, -10000, true, "e1g1", false,
     0},
};

}  // namespace

TEST(quiescence_generators, listing_rules_and_scores) {
  move_list list;
  for (const generator_case& c : GENERATOR_CASES) {
    SCOPED_TRACE(c.what);
    position p = from_fen(c.fen);
    if (c.gstage >= 0) p.gstage = c.gstage;
    if (c.checks) {
      p.cc_moves(&list, c.threshold);
    } else {
      EXPECT_EQ(p.captures(&list, c.threshold), 0);
    }
    std::string want = c.move;
    int found = -1;
    for (int i = 0; i < list.count; i++) {
      std::string text = coordinate_text(list.mv[i].m);
      if (text == want) found = i;
      // These two rules are checked on every move generated for the row, not just the one it
      // names.
      EXPECT_TRUE(!(list.mv[i].m.type & MOVE_PROMOTE) || list.mv[i].m.promote == QUEEN);
      EXPECT_FALSE(list.mv[i].m.type & MOVE_CASTLE);
    }
    EXPECT_EQ(found >= 0, c.listed);
    if (found >= 0 && c.listed) {
      EXPECT_EQ(list.mv[found].score, c.score);
    }
  }
}

// The side to move can take the enemy king: generation stops there with what came before.
TEST(quiescence_generators, stop_at_a_possible_king_capture) {
  position p = from_fen("4k3/n7/8/2n5/3P4/8/4R3/Q3K3 b - -");
  // The rook on e2 already attacks the king on e8, so the board is set up with Black to move and
  // the side is switched by hand afterwards.
  p.wtm = WHITE;
  p.gen_code();
  move_list list;
  // The return value 1 reports the stop. At -10000 no threshold keeps Qxa7 out, so its absence
  // shows that generation ended before reaching it.
  EXPECT_EQ(p.captures(&list, -10000), 1);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(coordinate_text(list.mv[0].m), "d4c5");
}
