// The search allocates nothing: every table it uses is sized before it starts. This executable
// replaces the global operator new and counts the calls made while a search runs, in each of the
// output modes a search can be in (silent, console thinking, xboard thinking, logging).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "bench_core.h"
#include "control/logs.h"
#include "search_fixture.h"

namespace {
bool counting = false;   // set around the code under test
long allocations = 0;    // operator new calls while counting
}  // namespace

void* operator new(std::size_t size) {
  if (counting) allocations++;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (counting) allocations++;
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct output_mode {
  const char* name;
  int post, xboard, logging;
};

const output_mode MODES[] = {
    {"silent", 0, 0, 0},
    {"console thinking", 1, 0, 0},
    {"xboard thinking", 1, 1, 0},
    {"log file", 0, 0, 1},
};

// Standard output and the log go to files in a scratch folder while a test runs.
class no_alloc : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/corvane-noalloc.XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    folder = dir;
    std::fflush(stdout);
    saved_stdout = dup(1);
    ASSERT_NE(std::freopen((folder + "/stdout").c_str(), "w", stdout), nullptr);
    logfile.open(folder + "/search.log");
    ASSERT_TRUE(logfile.is_open());
  }
  void TearDown() override {
    logfile.close();
    std::fflush(stdout);
    dup2(saved_stdout, 1);
    close(saved_stdout);
    std::remove((folder + "/stdout").c_str());
    std::remove((folder + "/search.log").c_str());
    rmdir(folder.c_str());
    post = xboard = logging = 0;
  }

  // Operator new calls made by one fixed-depth search of fen in the given output mode.
  long allocations_in_search(const char* fen, int depth, const output_mode& mode) {
    if (!set_fen(fen)) return -1;
    fresh_search_state(depth);
    post = mode.post;
    xboard = mode.xboard;
    logging = mode.logging;
    allocations = 0;
    counting = true;
    game.ts.search(game.pos, 100000000, game.half_move, &game);
    counting = false;
    return allocations;
  }

  std::string folder;
  int saved_stdout = -1;
};

TEST_F(no_alloc, counter_sees_an_allocation) {
  counting = true;
  allocations = 0;
  std::string* s = new std::string(100, 'x');
  counting = false;
  delete s;
  EXPECT_GE(allocations, 1);
}

TEST_F(no_alloc, bench_positions_search_without_allocating) {
  for (int i = 0; i < BENCH_COUNT; i++) {
    SCOPED_TRACE(BENCH_POSITIONS[i]);
    EXPECT_EQ(allocations_in_search(BENCH_POSITIONS[i], 6, MODES[0]), 0);
  }
}

// Thinking lines, statistics and log lines are written during the search too.
TEST_F(no_alloc, every_output_mode_searches_without_allocating) {
  const char* const fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",     // a mate the search finds
      "7k/5Q2/6K1/8/8/8/8/8 b - -",            // stalemate at the root
      "8/8/8/8/4k3/8/2R5/4K3 w - -",           // three men: tablebase probes
  };
  for (const output_mode& mode : MODES) {
    const long printed = std::ftell(stdout);
    const long logged = long(logfile.tellp());
    for (const char* fen : fens) {
      SCOPED_TRACE(std::string(mode.name) + ": " + fen);
      EXPECT_EQ(allocations_in_search(fen, 7, mode), 0);
    }
    // The mode really wrote what it stands for.
    if (mode.post) {
      EXPECT_GT(std::ftell(stdout), printed) << mode.name;
    }
    if (mode.logging) {
      EXPECT_GT(long(logfile.tellp()), logged) << mode.name;
    }
  }
}

}  // namespace
