// The learning form's key tables and its random generator. The tables are made at start-up from
// a Mersenne Twister (MT19937 in its 1998 form, returning doubles) seeded with a fixed number, so
// every run makes the same keys and book files built by one run match every other run.
#include <cstdint>

#include "board/position.h"

uint64_t hval[13][64];
uint64_t castle_code[16];
uint64_t ep_code[EP_CODES];
uint64_t hwtm;
uint64_t hbtm;

namespace {

constexpr int MT_N = 624;
constexpr int MT_M = 397;
constexpr uint32_t MATRIX_A = 0x9908b0dfu;
constexpr uint32_t UPPER_MASK = 0x80000000u;
constexpr uint32_t LOWER_MASK = 0x7fffffffu;
constexpr long KEY_SEED = 84324;
constexpr long DEFAULT_SEED = 4357;  // used when a draw comes before any seeding

uint32_t mt[MT_N];
int mti = MT_N + 1;  // MT_N + 1: never seeded

// Regenerates all 624 words of state.
void regenerate() {
  static const uint32_t mag01[2] = {0u, MATRIX_A};
  int kk = 0;
  for (; kk < MT_N - MT_M; kk++) {
    const uint32_t y = (mt[kk] & UPPER_MASK) | (mt[kk + 1] & LOWER_MASK);
    mt[kk] = mt[kk + MT_M] ^ (y >> 1) ^ mag01[y & 1u];
  }
  for (; kk < MT_N - 1; kk++) {
    const uint32_t y = (mt[kk] & UPPER_MASK) | (mt[kk + 1] & LOWER_MASK);
    mt[kk] = mt[kk + (MT_M - MT_N)] ^ (y >> 1) ^ mag01[y & 1u];
  }
  const uint32_t y = (mt[MT_N - 1] & UPPER_MASK) | (mt[0] & LOWER_MASK);
  mt[MT_N - 1] = mt[MT_M - 1] ^ (y >> 1) ^ mag01[y & 1u];
  mti = 0;
}

// One 64-bit code: bit k of the upper half from one draw, then bit k of the lower half from the
// next, for k = 0..31.
uint64_t make_code() {
  uint32_t hi = 0, lo = 0;
  for (int k = 0; k < 32; k++) {
    hi |= static_cast<uint32_t>(ibit()) << k;
    lo |= static_cast<uint32_t>(ibit()) << k;
  }
  return static_cast<uint64_t>(hi) << 32 | lo;
}

}  // namespace

void sgenrand(long seed) {
  mt[0] = static_cast<uint32_t>(seed);
  for (int i = 1; i < MT_N; i++) mt[i] = 69069u * mt[i - 1];
  mti = MT_N;
}

uint32_t genrand_word() {
  if (mti >= MT_N) {
    if (mti == MT_N + 1) sgenrand(DEFAULT_SEED);
    regenerate();
  }
  uint32_t y = mt[mti++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  y ^= y >> 18;
  return y;
}

double genrand() { return static_cast<double>(genrand_word()) / 4294967295.0; }

int ibit() { return genrand() > 0.5 ? 1 : 0; }

void start_code() {
  sgenrand(KEY_SEED);
  for (uint64_t& c : hval[0]) c = 0;
  for (int row = 1; row < 13; row++) {
    for (uint64_t& c : hval[row]) c = make_code();
  }
  uint32_t w_hi = 0, w_lo = 0, b_hi = 0, b_lo = 0;
  for (int k = 0; k < 32; k++) {
    w_hi |= static_cast<uint32_t>(ibit()) << k;
    w_lo |= static_cast<uint32_t>(ibit()) << k;
    b_hi |= static_cast<uint32_t>(ibit()) << k;
    b_lo |= static_cast<uint32_t>(ibit()) << k;
  }
  hwtm = static_cast<uint64_t>(w_hi) << 32 | w_lo;
  hbtm = static_cast<uint64_t>(b_hi) << 32 | b_lo;
  for (uint64_t& c : castle_code) c = make_code();
  for (uint64_t& c : ep_code) c = make_code();
}
