/*
 * Answers a search position from the endgame tablebases. init_tablebases comes first: it registers
 * the tables, sets EGTB and hands over the block cache. A probe then passes through the man count,
 * the piece arrays, the table lookup by material and the index function; whichever of these steps
 * fails first ends it with -1.
 */
#include "search/tb_probe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "control/message_line.h"
#include "control/settings.h"
#include "tbkit/tbkit.h"

char* EGTB_cache = nullptr;
int EGTB_cache_bytes = 0;

void init_tablebases() {
  const char* env = std::getenv("NALIMOV_PATH");
  if (env != nullptr) {
    if (std::strlen(env) < sizeof EGTB_PATH) {
      std::strcpy(EGTB_PATH, env);
    } else {
      end_message_line();
      std::printf("Error(NALIMOV_PATH too long--using %s)\n", EGTB_PATH);
    }
  }
  EGTB = IInitializeTb(EGTB_PATH);

  // The product is taken in single precision; the clamp keeps it within an int and positive.
  float mb = CACHE_SIZE;
  // The negated test turns a NaN size into 0 as well.
  if (!(mb > 0.0f)) mb = 0.0f;
  if (mb > MAX_CACHE_SIZE) mb = MAX_CACHE_SIZE;
  int bytes = int(mb * 1048576.0f);
  char* cache = bytes > 0 ? new (std::nothrow) char[size_t(bytes)] : nullptr;
  if (bytes > 0 && cache == nullptr) {
    end_message_line();
    std::printf("Error(Can't allocate %d bytes of tablebase cache--no tablebases)\n", bytes);
    EGTB = 0;
    bytes = 0;
  }
  FTbSetCacheSize(cache, size_t(bytes));
  // Freed only after the layer has been given the new block; the other order would leave it
  // holding freed memory.
  delete[] EGTB_cache;
  EGTB_cache = cache;
  EGTB_cache_bytes = bytes;
}

int tb_score(int v, int ply) {
  if (v == TB_NO_ANSWER) return -1;
  if (v == 0) return 0;
  // At ply 3, v = 100 gives 200 + 9934466 - 3 = 9934663 and v = -100 gives -9934665, so both move
  // towards 0 farther from the root.
  return v > 0 ? 2 * v + 9934466 - ply : 2 * v - 9934468 + ply;
}

int tb_men(const position* pos) {
  return pos->pieces[BLACK] + pos->pieces[WHITE] + pos->plist[BLACK][PAWN][0] +
         pos->plist[WHITE][PAWN][0];
}

int tb_arrays(const position* pos, int white[8], int black[8], int counters[10]) {
  for (int c = BLACK; c <= WHITE; c++) {
    int n = 0;
    for (int t = PAWN; t <= QUEEN; t++) n += pos->plist[c][t][0];
    if (n > 3) return 0;
  }
  for (int c = BLACK; c <= WHITE; c++) {
    // Types go in a[0] to a[3], king first, and their squares four places higher. A white rook is
    // counted in counters[3], a black one in counters[8].
    int* a = c == WHITE ? white : black;
    for (int k = 0; k < 8; k++) a[k] = 0;
    a[0] = KING;
    a[4] = pos->plist[c][KING][1];
    int k = 1;
    for (int t = PAWN; t <= QUEEN; t++) {
      counters[(c == WHITE ? 0 : 5) + t - 1] = pos->plist[c][t][0];
      for (int i = 1; i <= pos->plist[c][t][0]; i++, k++) {
        a[k] = t;
        a[k + 4] = pos->plist[c][t][i];
      }
    }
  }
  return 1;
}

int probe_tb(position* pos, int ply) {
  if (tb_men(pos) > EGTB) return -1;
  int white[8], black[8], counters[10];
  if (!tb_arrays(pos, white, black, counters)) return -1;

  int t = IDescFindFromCounters(counters);
  if (t == 0) return -1;
  int side = pos->wtm ? 0 : 1;
  int* first = white;
  int* second = black;
  int invert = 0;
  if (t < 0) {
    // The table holds this material with the colours exchanged.
    t = -t;
    // With the colours exchanged, the side to move flips too.
    side ^= 1;
    first = black;
    second = white;
    invert = 1;
  }
  if (!FRegisteredFun(t, side)) return -1;
  PfnCalcIndex index_fn = PfnIndCalcFun(t, side);
  if (index_fn == nullptr) return -1;
  INDEX i = index_fn(first, second, pos->ep != 0 ? pos->ep : 64, invert);
  return tb_score(L_TbtProbeTable(t, side, i), ply);
}
