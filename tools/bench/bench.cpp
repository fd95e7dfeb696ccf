// bench [depth]: searches the bench positions to a fixed depth from empty tables and prints the
// nodes of each, the total and the nodes per second.
#include <cstdio>
#include <cstdlib>

#include "bench_core.h"

int main(int argc, char** argv) {
  int depth = BENCH_DEPTH;
  if (argc > 1) {
    char* end = nullptr;
    const long d = std::strtol(argv[1], &end, 10);
    if (end == argv[1] || *end != 0 || d < 1 || d > 200) {
      std::fprintf(stderr, "usage: bench [depth 1..200]\n");
      return 2;
    }
    depth = int(d);
  }
  double seconds = 0;
  const unsigned long long total = run_bench(depth, true, &seconds);
  if (seconds <= 0) seconds = 1e-6;
  std::printf("depth %d\n", depth);
  std::printf("total %llu\n", total);
  std::printf("time %.3f s\n", seconds);
  std::printf("nps %llu\n", static_cast<unsigned long long>(double(total) / seconds));
  return 0;
}
