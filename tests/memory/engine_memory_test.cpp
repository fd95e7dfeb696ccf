// The engine at its default settings stays within its hash budget (16 MB) plus a few megabytes:
// the peak resident size (VmHWM) of the real binary after a search.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>

#include <fstream>
#include <string>

#include "engine_driver.h"

namespace {

// Pid of this process's child running binary, or 0.
pid_t child_running(const std::string& binary) {
  char real[4096];
  const ssize_t n = readlink(binary.c_str(), real, sizeof real - 1);
  const std::string want = n > 0 ? std::string(real, size_t(n)) : binary;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return 0;
  pid_t found = 0;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = pid_t(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) continue;
    std::string field;
    int ppid = 0;
    // pid (comm) state ppid: the command name holds no spaces for our binary.
    if (!(stat >> field >> field >> field >> ppid) || ppid != getpid()) continue;
    char exe[4096];
    const ssize_t m = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
    if (m > 0 && std::string(exe, size_t(m)) == want) {
      found = pid;
      break;
    }
  }
  closedir(proc);
  return found;
}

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
  const pid_t pid = child_running(CORVANE_BINARY);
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
