// Sizing, allocation and clearing of the four hash tables, and the store and probe of the
// transposition table.
#include "search/hash.h"

#include <cstddef>
#include <cstdio>
#include <ctime>
#include <new>

#include "control/message_line.h"

// The tables ask for as much memory as the budget allows and take a refusal in their stride
// (smaller tables, with a message). In the sanitizer build the address sanitizer's allocator is
// told to refuse the same way, instead of ending the program with a report.
#if defined(__SANITIZE_ADDRESS__)
#define CORVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORVANE_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef CORVANE_ADDRESS_SANITIZER
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
#endif

hash_bucket* hash_table = nullptr;
pawn_rec* pawn_table = nullptr;
score_rec* score_table = nullptr;
cmove_bucket* cmove_table = nullptr;

uint64_t TAB_SIZE = 131072;
uint64_t PAWN_SIZE = 65536;
uint64_t SCORE_SIZE = 65536;
uint64_t CMOVE_SIZE = 16384;
uint64_t hash_byte_limit = UINT64_MAX;

namespace {

constexpr unsigned int MIN_HASH_MB = 16;
// The learning form takes any budget without a message, but never less than this: a smaller one
// would leave too little for the tables' accounting.
constexpr unsigned int MIN_LEARNING_HASH_MB = 1;
constexpr int MATE_SCORES = 5000000;  // scores beyond this are mates or tablebase results
constexpr int STORE_LIMIT = HASH_SCORE_LIMIT - 1;  // largest score stored as itself

// The last-resort table set, used only when not even the 16 MB tables can be allocated, so that
// the search and the evaluation always have tables to work with.
enum { BUILTIN_SIZE = 2 };
hash_bucket builtin_hash[BUILTIN_SIZE];
pawn_rec builtin_pawn[BUILTIN_SIZE];
score_rec builtin_score[BUILTIN_SIZE];
cmove_bucket builtin_cmove[BUILTIN_SIZE];
bool using_builtin = false;

// Largest power of two strictly below t; 2 when t is 4 or less.
uint64_t power_below(uint64_t t) {
  if (t <= 4) return 2;
  uint64_t p = 4;
  while (p * 2 < t) p *= 2;
  return p;
}

template <class T>
T* allocate(uint64_t count) {
  if (count == 0 || count > SIZE_MAX / sizeof(T)) return nullptr;
  return new (std::nothrow) T[static_cast<size_t>(count)];
}

void clear_tables() {
  for (uint64_t i = 0; i < TAB_SIZE; i++) {
    for (hash_rec& e : hash_table[i].e) {
      e.key = 0;
      e.score = 0;
      e.type = 0;
      e.depth = -2;
      e.m = move();
      e.id = 0;
      e.mate_threat = 0;
    }
  }
  for (uint64_t i = 0; i < PAWN_SIZE; i++) {
    pawn_rec& e = pawn_table[i];
    e.key = 0;
    e.score = 0;
    e.white_outposts = 0;
    e.black_outposts = 0;
    e.open_files = 0xff;
    e.white_half_open = 0xff;
    e.black_half_open = 0xff;
    e.white_passed = 0;
    e.black_passed = 0;
  }
  for (uint64_t i = 0; score_table && i < SCORE_SIZE; i++) {
    score_rec& e = score_table[i];
    e.key = 0;
    e.score = 0;
    e.king_attack[0] = 0;
    e.king_attack[1] = 0;
  }
  for (uint64_t i = 0; cmove_table && i < CMOVE_SIZE; i++) {
    for (cmove_rec& e : cmove_table[i].e) {
      e.key = 0;
      e.m = move();
      e.depth = -2;
      e.id = 0;
    }
  }
}

// Allocates all the tables of this form for the current counts, or none of them. The learning
// form has the transposition and pawn tables only.
bool allocate_tables() {
  uint64_t bytes = TAB_SIZE * sizeof(hash_bucket) + PAWN_SIZE * sizeof(pawn_rec);
  if constexpr (!learning_form) {
    bytes += SCORE_SIZE * sizeof(score_rec) + CMOVE_SIZE * sizeof(cmove_bucket);
  }
  if (bytes > hash_byte_limit) return false;
  hash_bucket* h = allocate<hash_bucket>(TAB_SIZE);
  pawn_rec* p = allocate<pawn_rec>(PAWN_SIZE);
  score_rec* s = learning_form ? nullptr : allocate<score_rec>(SCORE_SIZE);
  cmove_bucket* c = learning_form ? nullptr : allocate<cmove_bucket>(CMOVE_SIZE);
  if (!h || !p || (!learning_form && (!s || !c))) {
    delete[] h;
    delete[] p;
    delete[] s;
    delete[] c;
    return false;
  }
  hash_table = h;
  pawn_table = p;
  score_table = s;
  cmove_table = c;
  using_builtin = false;
  return true;
}

}  // namespace

void hash_sizes(uint64_t mb, uint64_t* tab, uint64_t* pawn, uint64_t* score, uint64_t* cmove) {
  const uint64_t budget = mb * 1000000;  // bytes
  if constexpr (learning_form) {
    // Two tables: 96 bytes per main bucket, 24 per pawn entry.
    uint64_t p = power_below(budget / 72);
    uint64_t t = power_below(budget > 24 * p ? (budget - 24 * p) / 96 : 0);
    if (budget > 12 * p + 192 * t) {
      t *= 2;
      p /= 2;
    }
    *tab = t;
    *pawn = p;
    *score = 0;
    *cmove = 0;
    return;
  }
  uint64_t c = power_below(budget / 512);
  uint64_t s = power_below(budget / 64);
  uint64_t p = power_below(budget / 120);
  const uint64_t others = 24 * p + 16 * s + 32 * c;
  uint64_t t = power_below(budget > others ? (budget - others) / 96 : 0);
  // When the main table fits twice over at the cost of half the pawn and score tables, take it.
  if (budget > 32 * c + 8 * s + 12 * p + 192 * t) {
    t *= 2;
    p /= 2;
    s /= 2;
  }
  *tab = t;
  *pawn = p;
  *score = s;
  *cmove = c;
}

void set_hash_size(unsigned int mb) {
  if constexpr (learning_form) {
    if (mb < MIN_LEARNING_HASH_MB) mb = MIN_LEARNING_HASH_MB;
  } else if (mb < MIN_HASH_MB) {
    end_message_line();
    std::printf("Minimum total hash size is 16 MB, using 16 MB\n");
    std::fflush(stdout);
    mb = MIN_HASH_MB;
  }
  if (mb > MAX_HASH_MB) {
    end_message_line();
    std::printf("Maximum total hash size is %u MB, using %u MB\n", MAX_HASH_MB, MAX_HASH_MB);
    std::fflush(stdout);
    mb = MAX_HASH_MB;
  }
  hash_sizes(mb, &TAB_SIZE, &PAWN_SIZE, &SCORE_SIZE, &CMOVE_SIZE);
  if constexpr (learning_form) {
    // New tables come with the keys made again (the same values: the key generator's seed is
    // fixed). That leaves the shared generator at a fixed point of its sequence, so its later
    // draws (the book's choice) are seeded from the clock again, as at start-up.
    close_hash();
    start_code();
    sgenrand(static_cast<long>(std::time(nullptr)));
  }
  open_hash();
}

int open_hash() {
  close_hash();
  if (allocate_tables()) {
    clear_tables();
    return 1;
  }
  end_message_line();
  std::printf("Error(Not enough memory for the hash tables, using 16 MB)\n");
  std::fflush(stdout);
  hash_sizes(MIN_HASH_MB, &TAB_SIZE, &PAWN_SIZE, &SCORE_SIZE, &CMOVE_SIZE);
  if (!allocate_tables()) {
    end_message_line();
    std::printf("Error(Not enough memory for 16 MB of hash tables, using minimal tables)\n");
    std::fflush(stdout);
    hash_table = builtin_hash;
    pawn_table = builtin_pawn;
    score_table = learning_form ? nullptr : builtin_score;
    cmove_table = learning_form ? nullptr : builtin_cmove;
    TAB_SIZE = PAWN_SIZE = SCORE_SIZE = CMOVE_SIZE = BUILTIN_SIZE;
    using_builtin = true;
  }
  clear_tables();
  return 0;
}

void close_hash() {
  if (!using_builtin) {
    delete[] hash_table;
    delete[] pawn_table;
    delete[] score_table;
    delete[] cmove_table;
  }
  using_builtin = false;
  hash_table = nullptr;
  pawn_table = nullptr;
  score_table = nullptr;
  cmove_table = nullptr;
}

int get_hash(const uint64_t* key, int* type, int* depth, int* mate_threat, move* m) {
  const hash_bucket& b = hash_table[*key & (TAB_SIZE - 1)];
  int best = -1;
  for (int i = 0; i < 4; i++) {
    if (b.e[i].key == *key && (best < 0 || b.e[i].depth > b.e[best].depth)) best = i;
  }
  if (best < 0) {
    *m = move();
    return HASH_MISS;
  }
  const hash_rec& e = b.e[best];
  *mate_threat = e.mate_threat;
  *m = e.m;
  *type = e.type;
  *depth = e.depth;
  if (e.score == HASH_SCORE_LIMIT) return HASH_MATE_SCORE;
  if (e.score == -HASH_SCORE_LIMIT) return -HASH_MATE_SCORE;
  return e.score;
}

// Scores are kept in 16 bits. A score beyond the stored range is kept as a bound only where the
// bound stays true: mate and tablebase scores become +-HASH_SCORE_LIMIT (read back as a mate
// bound); any other large score becomes the bound +-STORE_LIMIT, which it exceeds, so it can
// never pass for a mate. A bound that points the useless way is not stored.
void put_hash(const uint64_t* key, int score, int alpha, int beta, int depth, uint32_t m,
              int mate_threat, int age) {
  int type;
  int v;
  if (score >= beta) {
    type = HASH_LOWER;
    v = beta;
  } else if (score > alpha) {
    type = HASH_EXACT;
    v = score;
  } else {
    type = HASH_UPPER;
    v = alpha;
    m = 0;
  }
  if (v > STORE_LIMIT) {
    if (type == HASH_UPPER) return;
    type = HASH_LOWER;
    v = v > MATE_SCORES ? HASH_SCORE_LIMIT : STORE_LIMIT;
  } else if (v < -STORE_LIMIT) {
    if (type == HASH_LOWER) return;
    type = HASH_UPPER;
    v = v < -MATE_SCORES ? -HASH_SCORE_LIMIT : -STORE_LIMIT;
  }

  hash_bucket& b = hash_table[*key & (TAB_SIZE - 1)];
  int slot = -1;
  for (int i = 0; i < 4; i++) {
    if (b.e[i].id != age || b.e[i].key == *key) {
      slot = i;
      break;
    }
  }
  if (slot < 0) {
    slot = 0;
    for (int i = 1; i < 4; i++) {
      if (b.e[i].depth < b.e[slot].depth) slot = i;
    }
  }
  hash_rec& e = b.e[slot];
  e.key = *key;
  e.score = static_cast<int16_t>(v);
  e.type = static_cast<uint8_t>(type);
  e.depth = static_cast<int8_t>(depth & 0xff);
  e.m = move::from_code(m);
  e.id = static_cast<uint8_t>(age);
  e.mate_threat = static_cast<uint8_t>(mate_threat & 0xff);
}
