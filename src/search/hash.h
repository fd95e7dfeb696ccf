// The four hash tables in one memory budget: the transposition table of the search, the pawn and
// score tables of the evaluation and the cmove table of move ordering.
#ifndef CORVANE_SEARCH_HASH_H
#define CORVANE_SEARCH_HASH_H

#include <cstdint>

#if defined(_MSC_VER) && !defined(__clang__) && (defined(_M_X64) || defined(_M_IX86))
#include <xmmintrin.h>
#endif

#include "board/position.h"
#include "eval/eval.h"

// Entry types of the transposition table.
enum { HASH_UPPER = 1, HASH_LOWER = 2, HASH_EXACT = 3 };

constexpr int HASH_MISS = -21000;          // what a probe that finds nothing returns
constexpr int HASH_SCORE_LIMIT = 32000;    // stored scores lie within +-this
constexpr int HASH_MATE_SCORE = 9999000;   // what a stored +-HASH_SCORE_LIMIT reads back as
constexpr uint64_t PV_KEY_MASK = 0x424ec646b1ae9916ULL;  // open-window nodes store key ^ this too

// One transposition-table entry.
struct alignas(8) hash_rec {
  uint64_t key;         // full position key, 0 when empty
  int16_t score;        // score or bound, within +-HASH_SCORE_LIMIT
  uint8_t type;         // HASH_UPPER, HASH_LOWER or HASH_EXACT; 0 when empty
  int8_t depth;         // remaining depth in plies; -1 quiescence, -2 empty
  move m;               // best move, 0 for upper bounds and when none
  uint8_t id;           // search age when stored, 0 when empty
  uint8_t mate_threat;  // the storing node's mate-threat flag
};
static_assert(sizeof(hash_rec) == 24, "a transposition entry is 24 bytes");

struct hash_bucket {
  hash_rec e[4];
};
static_assert(sizeof(hash_bucket) == 96, "a transposition bucket is 96 bytes");

// One cmove entry: a move that caused a cut-off after a given pair of moves.
struct alignas(8) cmove_rec {
  uint64_t key;         // hash_history two plies back XOR hcode, 0 when empty
  move m;
  int8_t depth;         // remaining depth at the cut-off, -2 when empty
  uint8_t id;           // entry 0 only: search age of the bucket's newest store
};
static_assert(sizeof(cmove_rec) == 16, "a cmove entry is 16 bytes");

struct cmove_bucket {
  cmove_rec e[2];       // [0] newest or deepest of this search, [1] the one it displaced
};
static_assert(sizeof(cmove_bucket) == 32, "a cmove bucket is 32 bytes");

extern hash_bucket* hash_table;    // TAB_SIZE buckets, index key & (TAB_SIZE - 1)
extern cmove_bucket* cmove_table;  // CMOVE_SIZE buckets, index key & (CMOVE_SIZE - 1)
extern uint64_t TAB_SIZE;          // buckets of hash_table, a power of two
extern uint64_t CMOVE_SIZE;        // buckets of cmove_table, a power of two
// PAWN_SIZE and SCORE_SIZE (entries of the evaluation's tables) are declared in eval/eval.h.

// Largest budget in megabytes that set_hash_size accepts on this platform.
constexpr unsigned int MAX_HASH_MB = sizeof(void*) >= 8 ? 65536u : 1024u;
// Largest number of bytes open_hash asks for; a larger set fails as an allocation failure does.
// Unlimited unless lowered (the tests lower it to reach the fall-backs).
extern uint64_t hash_byte_limit;

// Sizes the four tables for a budget of mb megabytes (at least 16, at most MAX_HASH_MB; a line
// says when either bound is applied) and allocates them with open_hash. Callers that resize call
// close_hash first. The learning form has the transposition and pawn tables only (score_table
// and cmove_table stay null), takes any budget from 1 MB up to the maximum, with no minimum
// line, frees the old tables itself and makes the hash keys again (the book's draws are then
// seeded from the clock).
void set_hash_size(unsigned int mb);
// Computes the four counts for a budget of mb megabytes without allocating anything; mb is
// taken as it is (no minimum, no maximum). The learning form's score and cmove counts are 0.
void hash_sizes(uint64_t mb, uint64_t* tab, uint64_t* pawn, uint64_t* score, uint64_t* cmove);
// Allocates the four tables for the current counts and marks every entry empty. When the memory
// cannot be had, prints an error line and falls back to the 16 MB sizes (and, failing those, to
// a minimal built-in set), so a usable table set always exists afterwards. Returns 1 when the
// requested sizes were allocated, 0 after a fall-back.
int open_hash();
// Frees the four tables and clears their pointers; tables that are not allocated are skipped.
void close_hash();

// Probes the transposition table. On a hit writes type, depth, mate-threat flag and move and
// returns the score (a stored +-HASH_SCORE_LIMIT as +-HASH_MATE_SCORE); on a miss writes 0 as the
// move, leaves the rest and returns HASH_MISS.
int get_hash(const uint64_t* key, int* type, int* depth, int* mate_threat, move* m);
// Stores a search result whose window was (alpha, beta); the type follows from the window.
void put_hash(const uint64_t* key, int score, int alpha, int beta, int depth, uint32_t m,
              int mate_threat, int age);
inline void put_hash(const uint64_t* key, int score, int alpha, int beta, int depth, move m,
                     int mate_threat, int age) {
  put_hash(key, score, alpha, beta, depth, m.code(), mate_threat, age);
}

// Starts loading the cache line that holds address; a hint to the processor that changes no
// result, and nothing where the compiler offers no such hint.
inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(address);
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
  _mm_prefetch(static_cast<const char*>(address), _MM_HINT_T0);
#else
  (void)address;
#endif
}

// Starts loading the transposition bucket of key (the first and the last cache line of its 96
// bytes) while the caller still has work to do before the probe: a random bucket of a large
// table is almost never in the cache, and waiting for it is a large part of a probe's time.
inline void prefetch_hash(uint64_t key) {
  const char* b = reinterpret_cast<const char*>(&hash_table[key & (TAB_SIZE - 1)]);
  prefetch(b);
  prefetch(b + sizeof(hash_bucket) - 1);
}

// The same for the score-table entry of key, which the evaluation reads first (when the table
// exists: the evaluation also works without one).
inline void prefetch_score(uint64_t key) {
  if (score_table) prefetch(&score_table[key & (SCORE_SIZE - 1)]);
}

// The search age that follows h_id: 2, 3, ... 101, then 2 again.
inline int next_hash_age(int h_id) { return h_id <= 100 ? h_id + 1 : 2; }

#endif
