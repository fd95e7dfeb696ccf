#!/usr/bin/env python3
"""An independent model of the learning form's random generator and key tables, written apart
from the program: the 1998 MT19937 (seeding mt[i] = 69069 * mt[i-1], doubles as word / 0xffffffff)
and the order in which the key tables draw from it. Prints the values the learning-form tests
expect (tests/learn_form/keys_mt_test.cpp)."""

N, M = 624, 397


class MT:
    def __init__(self):
        self.mt = [0] * N
        self.mti = N + 1  # never seeded

    def sgenrand(self, seed):
        self.mt[0] = seed & 0xFFFFFFFF
        for i in range(1, N):
            self.mt[i] = (69069 * self.mt[i - 1]) & 0xFFFFFFFF
        self.mti = N

    def word(self):
        if self.mti >= N:
            if self.mti == N + 1:
                self.sgenrand(4357)
            mt = self.mt
            for k in range(N):
                y = (mt[k] & 0x80000000) | (mt[(k + 1) % N] & 0x7FFFFFFF)
                mt[k] = mt[(k + M) % N] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
            self.mti = 0
        y = self.mt[self.mti]
        self.mti += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        return y

    def double(self):
        return self.word() / 4294967295.0

    def bit(self):
        return 1 if self.double() > 0.5 else 0


def main():
    for seed in (4357, 84324):
        g = MT()
        g.sgenrand(seed)
        first = [g.word() for _ in range(8)]
        for _ in range(992):
            g.word()
        print(seed, "words", " ".join("0x%08x" % w for w in first), "word 1001", "0x%08x" % g.word())
        g.sgenrand(seed)
        print(seed, "doubles", ", ".join("%.17g" % g.double() for _ in range(5)))
    print("unseeded first word 0x%08x" % MT().word())

    g = MT()
    g.sgenrand(84324)

    def code():
        hi = lo = 0
        for k in range(32):
            hi |= g.bit() << k
            lo |= g.bit() << k
        return hi << 32 | lo

    hval = [[0] * 64] + [[code() for _ in range(64)] for _ in range(12)]
    side = [0, 0, 0, 0]
    for k in range(32):
        for i in range(4):
            side[i] |= g.bit() << k
    hwtm, hbtm = side[0] << 32 | side[1], side[2] << 32 | side[3]
    castle = [code() for _ in range(16)]
    ep = [code() for _ in range(64)]
    print("hval[1][0] 0x%016x hval[7][12] 0x%016x hval[12][4] 0x%016x hval[12][63] 0x%016x"
          % (hval[1][0], hval[7][12], hval[12][4], hval[12][63]))
    print("hwtm 0x%016x hbtm 0x%016x" % (hwtm, hbtm))
    print("castle_code[0] 0x%016x castle_code[15] 0x%016x ep_code[0] 0x%016x ep_code[63] 0x%016x"
          % (castle[0], castle[15], ep[0], ep[63]))


if __name__ == "__main__":
    main()
