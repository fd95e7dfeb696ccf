// The engine at its default settings stays within its hash budget (16 MB) plus a few megabytes:
// the peak resident size (VmHWM) of the real binary after a search.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine_driver.h"

namespace {

// A field of /proc/pid/status in kilobytes, or -1.
long status_kb(pid_t pid, const std::string& key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  long value = -1;
  while (in >> word) {
    if (word == key + ":") {
      in >> value;
      return value;
    }
  }
  return -1;
}

TEST(engine_memory, peak_resident_size_stays_near_the_hash_budget) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory makes resident sizes meaningless";
#endif
  engine_driver e(CORVANE_BINARY);
  ASSERT_TRUE(e.started());
  e.send("xboard");
  e.send("protover 2");
  ASSERT_FALSE(e.expect("feature done=1").empty());
  e.send("new");
  e.send("sd 8");
  e.send("usermove e2e4");
  ASSERT_FALSE(e.expect("move ").empty());
  const pid_t pid = e.pid();
  ASSERT_GT(pid, 0);
  const long peak = status_kb(pid, "VmHWM");
  ASSERT_GT(peak, 0);
  // 16 MB of tables (16,000,000 bytes) plus 8 MB for the program, its other tables and the
  // C++ run-time library.
  EXPECT_LE(peak, (16000000 + 8 * 1048576) / 1024) << "VmHWM " << peak << " kB";
  // The tables are really there: open_hash marks every entry empty, touching all of them.
  EXPECT_GE(peak, 15000000 / 1024) << "VmHWM " << peak << " kB";
  e.send("quit");
}

}  // namespace
