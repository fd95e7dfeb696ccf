// Bit operations on square sets (bit s = square s). Where the compiler offers an instruction for
// a bit scan it is used; the portable forms give the same results.
#ifndef CORVANE_BOARD_BITS_H
#define CORVANE_BOARD_BITS_H

#include <cstdint>

#if defined(_MSC_VER) && defined(_M_X64) && !defined(__clang__)
#include <intrin.h>
#endif

// The lowest square of a non-empty set.
inline int lowest_square(uint64_t b) {
#if defined(__GNUC__) || defined(__clang__)
  return __builtin_ctzll(b);
#elif defined(_MSC_VER) && defined(_M_X64)
  unsigned long i;
  _BitScanForward64(&i, b);
  return static_cast<int>(i);
#else
  int i = 0;
  while (!((b >> i) & 1)) i++;
  return i;
#endif
}

// The highest square of a non-empty set.
inline int highest_square(uint64_t b) {
#if defined(__GNUC__) || defined(__clang__)
  return 63 ^ __builtin_clzll(b);
#elif defined(_MSC_VER) && defined(_M_X64)
  unsigned long i;
  _BitScanReverse64(&i, b);
  return static_cast<int>(i);
#else
  int i = 63;
  while (!((b >> i) & 1)) i--;
  return i;
#endif
}

// The number of squares in a set, by adding bits in ever wider fields (no instruction needed).
inline int count_squares(uint64_t b) {
  b = b - ((b >> 1) & 0x5555555555555555ULL);
  b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
  b = (b + (b >> 4)) & 0x0f0f0f0f0f0f0f0fULL;
  return static_cast<int>((b * 0x0101010101010101ULL) >> 56);
}

#endif
