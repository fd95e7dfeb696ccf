// The chess position, the packed move, move lists, the attack tables and the hash-key tables.
// A position is a flat value: the search copies it once per node and makes its move on the copy,
// so nothing is ever unmade.
#ifndef CORVANE_BOARD_POSITION_H
#define CORVANE_BOARD_POSITION_H

#include <cstdint>
#include <type_traits>

#include "board/form.h"

struct tree_search;
struct game_rec;

// Squares: square = file + 8 * rank, a1 = 0, h8 = 63.
enum { A1 = 0, B1, C1, D1, E1, F1, G1, H1,
       A8 = 56, B8, C8, D8, E8, F8, G8, H8 };
inline int file_of(int square) { return square & 7; }
inline int rank_of(int square) { return square >> 3; }

// Colours index every per-colour array: [0] Black, [1] White.
enum { BLACK = 0, WHITE = 1 };

// Piece types; the code on a square is the type, plus 8 for a White piece.
enum { EMPTY = 0, PAWN = 1, KNIGHT = 2, BISHOP = 3, ROOK = 4, QUEEN = 5, KING = 6 };
inline int piece_type(int code) { return code & 7; }
inline int piece_colour(int code) { return code >> 3; }

extern const char name[8];   // " PNBRQK": letters by type, upper case
extern const char bname[8];  // " pnbrqk": letters by type, lower case

// Castling rights.
enum { WHITE_OO = 1, WHITE_OOO = 2, BLACK_OO = 4, BLACK_OOO = 8 };
// The castling-rook square of a right not granted (castle_rook).
enum { NO_CASTLE_ROOK = -100 };

// Move type bits.
enum {
  MOVE_CAPTURE = 0x01, MOVE_CASTLE = 0x02, MOVE_EP = 0x04,
  MOVE_DOUBLE = 0x08, MOVE_PAWN = 0x10, MOVE_PROMOTE = 0x20
};

// A move: from, to, type bits and promotion type, one byte each. It is compared, stored and
// cleared as one 32-bit value (from in the lowest byte); the value 0 means no move.
struct move {
  int8_t from = 0;
  int8_t to = 0;
  uint8_t type = 0;
  int8_t promote = 0;

  move() = default;
  move(int f, int t, int ty, int pr = 0)
      : from(static_cast<int8_t>(f)), to(static_cast<int8_t>(t)),
        type(static_cast<uint8_t>(ty)), promote(static_cast<int8_t>(pr)) {}

  uint32_t code() const {
    return uint32_t(uint8_t(from)) | uint32_t(uint8_t(to)) << 8 | uint32_t(type) << 16 |
           uint32_t(uint8_t(promote)) << 24;
  }
  static move from_code(uint32_t c) {
    return move(int8_t(c & 0xff), int8_t((c >> 8) & 0xff), uint8_t((c >> 16) & 0xff),
                int8_t((c >> 24) & 0xff));
  }
  bool is_null() const { return code() == 0; }
  explicit operator bool() const { return code() != 0; }
  bool operator==(const move& o) const { return code() == o.code(); }
  bool operator!=(const move& o) const { return code() != o.code(); }
};
static_assert(sizeof(move) == 4, "a move is four bytes");

enum { MAX_MOVES = 256 };

struct move_rec {
  move m;
  int score;  // ordering score (or book weight)
};

struct move_list {
  int count = 0;
  move_rec mv[MAX_MOVES];
};

// A piece list holds the count in entry 0 and up to ten squares: promotions can give one side
// ten knights, bishops or rooks in a legal game.
enum { PLIST_SQUARES = 10 };

// The square sets the mobility count of a piece of one colour depends on (bit s = square s).
struct mobility_sets {
  uint64_t guard;      // squares the piece's own pawns guard: what they attack, ranks 3..7 for
                       // White and 2..6 for Black
  uint64_t near_king;  // squares at king distance 0 or 1 from the enemy king
  uint64_t stops;      // squares that end a ray: the piece's own pawns and every enemy piece
  uint64_t enemy;      // squares of the enemy pieces, pawns and king included
};

struct position {
  int8_t sq[64];          // piece code per square, EMPTY = 0
  int wtm;                // side to move: WHITE 1, BLACK 0
  int castle;             // open castling rights, 0..15
  int ep;                 // en-passant target square, 0 = none
  int fifty;              // half-moves since the last capture or pawn move
  int castled[2];         // [colour] 1 once that side has castled
  int check;              // 1 when the side to move is in check
  int pieces[2];          // [colour] pieces other than pawns, king included
  int eval;               // static evaluation last stored by the search
  int material;           // material balance from the side to move's view
  move hmove;             // transposition-table move, 0 = none
  move rmove;             // reply move, 0 = none
  move cmove;             // counter move, 0 = none
  int gstage;             // game stage 0..12
  int8_t plist[2][7][PLIST_SQUARES + 1];  // [colour][type][0 = count, 1..count = squares]
  move last;              // the move that produced this position, 0 after a set-up or null move
  uint64_t hcode;         // hash key
  uint64_t pcode;         // pawn key
  int king_attack[2];     // [attacking colour] king-attack counts written by the evaluation
  int castle_rook[2][2];  // [wing: 0 king side, 1 queen side][colour] castling rook's start square, -100 = none
#ifdef CORVANE_CHECKS
  // Checked builds only. A change of a piece value leaves the material balance of every position
  // as it was counted: only later captures and promotions count at the new value. So that
  // position_is_ok can still hold material to the board exactly, a position carries the values
  // its board was last counted at and how far material stands from a count of the board at those
  // values (from the side to move's view; 0 unless a value changed since the position was set up).
  int counted_value[7];   // [piece type] value[] at the last count
  int material_offset;    // material - the board counted at counted_value
#endif

  // Recomputes plist, pieces, material, hcode and pcode from sq, wtm, castle and ep.
  void gen_code();
  // Passes the material balance to the other side: it is kept from the side to move's view.
  void turn_material() {
    material = -material;
#ifdef CORVANE_CHECKS
    material_offset = -material_offset;
#endif
  }
  // Raises the balance as though the value of piece type t were higher by `by` (1/100 pawn)
  // while this position's balance was counted: by `by` for each such piece of the side to move,
  // less one for each of the other side's.
  void raise_counted_value(int t, int by) {
    material += by * (plist[wtm][t][0] - plist[wtm ^ 1][t][0]);
#ifdef CORVANE_CHECKS
    counted_value[t] += by;
#endif
  }
  // Checked builds: makes the current piece values the ones the board was counted at, keeping
  // material as it is (the board has not changed since it was counted, so the offset follows
  // exactly). exec_move calls it before it counts a capture or promotion at the current values.
#ifdef CORVANE_CHECKS
  void take_current_values();
#else
  void take_current_values() {}
#endif

  // Attack tests.
  int attacked(int square, int side) const;
  int hor_slide_attack(int from, int target) const;
  int dia_slide_attack(int from, int target) const;
  int hor_slide_attack_xray(int square, int through) const;
  int dia_slide_attack_xray(int square, int through) const;

  // Makes m on this position; 1 when legal, 0 when illegal (the position must then be discarded).
  int exec_move(move m, int ply);
  // 0 when the side to move has a legal move, else 1 for mate or 2 for stalemate.
  int in_check_mate();

  // Move generation with ordering scores.
  void allmoves(move_list* list, tree_search* ts);
  void add_move(int from, int to, move_list* list, char type, tree_search* ts);
  void bishop_moves(move_list* list, int from, tree_search* ts);
  void rook_moves(move_list* list, int from, tree_search* ts);

  // Captures and promotions for the quiescence search, filtered by exchange value.
  int captures(move_list* list, int threshold);
  int pawn_capts(move_list* list, int from, int threshold);
  int knight_capts(move_list* list, int from, int threshold);
  int bishop_capts(move_list* list, int from, int threshold);
  int rook_capts(move_list* list, int from, int threshold);
  int add_capt(int from, int to, move_list* list, char type, int threshold);

  // Captures and quiet checking moves.
  void cc_moves(move_list* list, int threshold);
  void add_cc(int from, int to, move_list* list, char type, int threshold);
  void rook_cc(move_list* list, int from, int threshold);
  void bishop_cc(move_list* list, int from, int threshold);

  // Move text: SAN out, SAN or coordinate notation in. print_move writes at most 7 characters
  // and the NUL into out; parse_move returns the one legal move the text names, or no move.
  // ts feeds the move generator only (null: a scratch record).
  void print_move(move m, char* out, tree_search* ts);
  move parse_move(const char* text, tree_search* ts);

  // Static evaluation from the side to move's view, and piece mobility. The learning form's
  // evaluation may return early, with a score short of its piece terms, when the score lies
  // further than EARLY_EXIT outside the window (alpha, beta); the one-argument form uses the
  // widest window. The console form's evaluation has no early return and ignores the window.
  int score_pos(game_rec* g);
  int score_pos(int alpha, int beta, game_rec* g);
  int knight_mobility(int square, int enemy_king, int* king_zone);
  int bishop_mobility(int square, int enemy_king, int* king_zone);
  int rook_mobility(int square, int enemy_king, int* king_zone);
  // The same values with the square sets they depend on given (mobility_sets_for the piece's
  // colour and the enemy king); the evaluation computes the sets once per side instead of once
  // per piece.
  int knight_mobility(int square, const mobility_sets& m, int* king_zone) const;
  int bishop_mobility(int square, const mobility_sets& m, int* king_zone) const;
  int rook_mobility(int square, const mobility_sets& m, int* king_zone) const;
  // The sets for a piece of colour c against the enemy king on enemy_king.
  mobility_sets mobility_sets_for(int c, int enemy_king) const;
  // mobility_sets_for both colours, each against the other side's king: m[BLACK], m[WHITE].
  void mobility_sets_both(mobility_sets* m) const;
};

// Exchange value on sq for side, starting with the piece on from.
int swap(int sq, const position& pos, int side, int from);
// The same, read from a board alone (64 piece codes), which it does not change.
int swap_board(int sq, const int8_t* board, int side, int from);

// Bonus of the quiescence generators for capturing the enemy pawn on square to (1/100 pawn).
int advanced_pawn_bonus(const position& p, int to);

// Attack and distance tables, filled once by gen_check_table().
extern int taxi_cab[64][64];             // [square][square] king distance
extern uint64_t rook_check_table[64];    // [square] squares on its rank and file
extern uint64_t bishop_check_table[64];  // [square] squares on its diagonals
extern uint64_t slide_check_table[64];   // [square] rook | bishop
extern uint64_t check_table[64];         // [square] same as slide_check_table
extern uint64_t knight_check_table[64];  // [square] knight targets
extern uint64_t within_table[8][64];     // [d][square] squares at king distance d or less
// The eight line directions: 0 right, 1 left, 2 up, 3 down, 4 up-right, 5 up-left, 6 down-right,
// 7 down-left (up = towards rank 8).
extern const int DIRECTION_STEP[8];      // [direction] square offset of one step
extern int8_t steps_to_edge[64][8];      // [square][direction] steps to the board's edge
extern int8_t line_direction[64][64];    // [from][to] direction along a shared line, -1 = none
extern int8_t knight_targets[64][9];     // [square][0 = count, 1..count = knight targets]
extern uint64_t ray_table[64][8];        // [square][direction] squares beyond it to the edge
void gen_check_table();

// Castling rights that survive a move from or to each square; filled by the set-up.
extern int castle_mask[64];

// Hash-key tables. The console form keeps them as constants; the learning form fills them at
// start-up from its random generator (start_code) and again whenever the hash tables are resized.
using key_table_entry = std::conditional_t<learning_form, uint64_t, const uint64_t>;
// En-passant codes: the console form has one per file, the learning form one per square.
inline constexpr int EP_CODES = learning_form ? 64 : 8;
extern key_table_entry hval[13][64];  // [row: 0 empty, 1..6 Black pawn..king, 7..12 White][square]
extern key_table_entry castle_code[16];
extern key_table_entry ep_code[EP_CODES];
constexpr uint64_t SIDE_KEY = 0x6301a8326acfafb0ULL;
// The learning form's side codes: one for White to move, one for Black to move.
extern uint64_t hwtm;
extern uint64_t hbtm;
// Row of hval for a non-empty piece code: the type for Black, the type + 6 for White.
inline int key_row(int code) { return (code & 7) + ((code >> 3) ? 6 : 0); }
// The side-to-move part of a key.
inline uint64_t side_key(int wtm) {
  if constexpr (learning_form) return wtm == WHITE ? hwtm : hbtm;
  return wtm == WHITE ? SIDE_KEY : 0;
}
// What passing the move to the other side changes in a key.
inline uint64_t side_flip_key() {
  if constexpr (learning_form) return hwtm ^ hbtm;
  return SIDE_KEY;
}
// The en-passant part of a key: the console form codes the file and only when there is an
// en-passant square; the learning form codes the square itself, ep = 0 included.
inline uint64_t ep_key(int ep) {
  if constexpr (learning_form) return ep_code[ep & 63];
  return ep ? ep_code[ep & 7] : 0;
}

// The learning form's random generator: the 1998 MT19937 Mersenne Twister returning doubles.
// The key tables are made from it with a fixed seed; the book choice draws from it too.
void sgenrand(long seed);
double genrand();    // in [0, 1], both ends included
int ibit();          // 1 when genrand() is above 0.5
uint32_t genrand_word();  // the next tempered 32-bit word (what genrand divides)
// Seeds the generator with 84324 and fills every key table from it.
void start_code();

// Rebuilds lists, material and keys from the squares and compares them with the incremental
// ones; used after every move in checked builds. Material is compared with a count of the board
// at the values it was counted at (checked builds; otherwise at the current values), so that it
// holds exactly across a change of a piece value.
bool position_is_ok(const position& p);

#ifdef CORVANE_CHECKS
#include <cstdio>
#include <cstdlib>
#define CHECK(expr)                                                               \
  do {                                                                            \
    if (!(expr)) {                                                                \
      std::fprintf(stderr, "CHECK failed: %s at %s:%d\n", #expr, __FILE__, __LINE__); \
      std::abort();                                                               \
    }                                                                             \
  } while (0)
#else
#define CHECK(expr) ((void)0)
#endif

#endif
