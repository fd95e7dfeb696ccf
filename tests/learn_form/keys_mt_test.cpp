// The learning form's random generator and the keys made from it. The expected words and doubles
// come from an independent model of the 1998 MT19937 (seeded with the 69069 rule, doubles as
// word / 0xffffffff), written apart from this program: tools/mt19937_model.py prints them.
#include <cstdint>
#include <set>

#include "board_test_util.h"

namespace {

struct mt_vector {
  long seed;
  uint32_t first[8];   // the first eight tempered words
  uint32_t word_1001;  // the 1001st, after two regenerations of the state
  double doubles[5];   // the first five doubles
};

const mt_vector MT_VECTORS[] = {
    {4357,
     {0xd13c8af5u, 0xffc27482u, 0x82a6958bu, 0x21ac240au, 0x09110bbau, 0xfe127bc0u, 0xa02e7212u,
      0x10060698u},
     0x0bd8fb72u,
     {0.81733006001853614, 0.99906089971751466, 0.51035437255873217, 0.13153290984489324,
      0.035416348379900757}},
    {84324,
     {0x5e97ded4u, 0xa60c6359u, 0x32d55a2fu, 0x78610cd0u, 0x8343ef41u, 0xecc4d2eau, 0x96d01da2u,
      0x547a9523u},
     0xb93a8ee2u,
     {0.36950485882570616, 0.64862652720153013, 0.19856799747761525, 0.47023086633305783,
      0.51275534963066582}},
};

TEST(mt19937, words_and_doubles_match_the_model) {
  for (const mt_vector& v : MT_VECTORS) {
    SCOPED_TRACE(v.seed);
    sgenrand(v.seed);
    for (uint32_t w : v.first) EXPECT_EQ(genrand_word(), w);
    for (int i = 8; i < 1000; i++) genrand_word();
    EXPECT_EQ(genrand_word(), v.word_1001);
    sgenrand(v.seed);
    for (double d : v.doubles) EXPECT_EQ(genrand(), d);
  }
  start_code();  // leave the tables as every other test expects them
}

TEST(mt19937, ibit_splits_at_one_half_and_doubles_stay_in_range) {
  sgenrand(84324);
  for (int i = 0; i < 5; i++) {
    // 0.3695, 0.6486, 0.1986, 0.4702, 0.5128
    EXPECT_EQ(ibit(), MT_VECTORS[1].doubles[i] > 0.5 ? 1 : 0);
  }
  for (int i = 0; i < 10000; i++) {
    const double d = genrand();
    ASSERT_GE(d, 0.0);
    ASSERT_LE(d, 1.0);
  }
  start_code();
}

// Key tables as the model makes them from seed 84324: 64 draws per code (upper bit k, then
// lower bit k), rows 1..12 square by square, the two side codes bit by bit, castling, en passant.
TEST(learning_keys, tables_match_the_model_and_repeat) {
  start_code();
  EXPECT_EQ(hval[1][0], 0x958913ecc9bb5d45ULL);
  EXPECT_EQ(hval[7][12], 0x84d175c9324ee731ULL);
  EXPECT_EQ(hval[12][4], 0x06ed74b8a1b04a53ULL);
  EXPECT_EQ(hval[12][63], 0x2000d4923a4ba1aaULL);
  EXPECT_EQ(hwtm, 0x22ad88e65842302aULL);
  EXPECT_EQ(hbtm, 0x7270dc9a466c9728ULL);
  EXPECT_EQ(castle_code[0], 0x42d92221e3f5a81dULL);
  EXPECT_EQ(castle_code[15], 0x6315c2325d44122aULL);
  EXPECT_EQ(ep_code[0], 0xef43e8d7d8bccbccULL);
  EXPECT_EQ(ep_code[63], 0x92d206aa8f24fc0dULL);

  std::set<uint64_t> codes;
  for (int s = 0; s < 64; s++) EXPECT_EQ(hval[0][s], 0u);
  for (int row = 1; row <= 12; row++) codes.insert(hval[row], hval[row] + 64);
  codes.insert(castle_code, castle_code + 16);
  codes.insert(ep_code, ep_code + 64);
  codes.insert(hwtm);
  codes.insert(hbtm);
  EXPECT_EQ(codes.size(), 12u * 64 + 16 + 64 + 2);

  // A second run, from any generator state, makes the same tables.
  const uint64_t before = hval[5][33] ^ ep_code[20];
  sgenrand(1);
  genrand();
  start_code();
  EXPECT_EQ(hval[5][33] ^ ep_code[20], before);
}

// hcode from the definition of the learning form: pieces, castling, one side code, and the
// en-passant code of the square (ep_code[0] when there is none).
uint64_t key_by_definition(const position& p) {
  uint64_t h = castle_code[p.castle] ^ (p.wtm == WHITE ? hwtm : hbtm) ^ ep_code[p.ep];
  for (int s = 0; s < 64; s++) {
    if (p.sq[s] != EMPTY) h ^= hval[key_row(p.sq[s])][s];
  }
  return h;
}

struct key_identity {
  const char* fen;
  const char* moves_a;
  const char* moves_b;
};

// Each row: two move orders from one set-up that reach the same position.
const key_identity KEY_IDENTITIES[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "g1f3 g8f6 f3g1 f6g8", ""},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4 e7e5 g1f3 b8c6",
     "g1f3 b8c6 e2e4 e7e5"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "d2d4 d7d5 c2c4 e7e6 b1c3",
     "c2c4 e7e6 b1c3 d7d5 d2d4"},
    // Castling rights lost by a king walk and by castling itself end in one code each.
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1f1 e8f8 f1e1 f8e8", "a1b1 a8b8 b1a1 b8a8 h1g1 h8g8 g1h1 g8h8"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "O-O O-O-O",
     "h1h2 a8a7 e1f1 e8d8 f1g1 d8c8 h2f2 a7d7 f2f1 d7d8"},
    // An en-passant square (d6) on one road only.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e4 a7a6 e4e5 d7d5 g1f3 g8f6",
     "e2e4 d7d5 e4e5 a7a6 g1f3 g8f6"},
};

TEST(learning_keys, same_position_by_different_move_orders_has_one_key) {
  for (const key_identity& k : KEY_IDENTITIES) {
    SCOPED_TRACE(std::string(k.fen) + " / " + k.moves_a + " / " + k.moves_b);
    const position start = from_fen(k.fen);
    position a = start, b = start;
    play(a, k.moves_a);
    if (k.moves_b[0] != '\0') play(b, k.moves_b);
    EXPECT_EQ(a.hcode, b.hcode);
    EXPECT_EQ(a.pcode, b.pcode);
    EXPECT_EQ(a.hcode, key_by_definition(a));
    EXPECT_EQ(b.hcode, key_by_definition(b));
  }
}

TEST(learning_keys, side_and_en_passant_codes) {
  const position start = from_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(start.hcode, key_by_definition(start));
  position moved = start;
  play(moved, "e2e4");
  const position direct = from_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -");
  EXPECT_EQ(moved.hcode, direct.hcode);
  const position white = from_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(white.hcode ^ direct.hcode, hwtm ^ hbtm);

  // 1.e4 Nf6 2.e5 d5 leaves d6 as the en-passant square: its code, not the file's.
  position p = start;
  play(p, "e2e4 g8f6 e4e5 d7d5");
  ASSERT_EQ(p.ep, square("d6"));
  EXPECT_EQ(p.hcode, key_by_definition(p));
  const position no_ep = from_fen("rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq -");
  EXPECT_EQ(p.hcode ^ no_ep.hcode, ep_code[square("d6")] ^ ep_code[0]);
  position taken = p;
  play(taken, "e5d6");
  EXPECT_EQ(taken.hcode, key_by_definition(taken));
  EXPECT_EQ(taken.pcode, from_fen("rnbqkb1r/ppp1pppp/3P1n2/8/8/8/PPPP1PPP/RNBQKBNR b KQkq -").pcode);
}

}  // namespace
