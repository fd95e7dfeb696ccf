// Waiting for a started program to be the program: a signal sent between fork and exec reaches
// the test's own copy of itself, not the program under test. And waiting for it to ignore a
// signal: the state /proc shows once the program's main has set the signal aside, however long
// the loader (and a sanitizer's runtime) took on a busy machine.
#ifndef CORVANE_TESTS_E2E_EXEC_WAIT_H
#define CORVANE_TESTS_E2E_EXEC_WAIT_H

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

// True when binary is a program file itself, not a script that starts one (the cross builds'
// wrappers): only then is the process started the program under test from its first instruction.
inline bool is_program_file(const std::string& binary) {
  std::ifstream in(binary, std::ios::binary);
  char head[4] = {};
  in.read(head, 4);
  return in && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

// Waits until the process pid runs the program file binary (its exec is done); false when that
// does not happen within seconds, or the system shows no /proc.
inline bool wait_for_exec(pid_t pid, const std::string& binary, double seconds = 60) {
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::canonical(binary, error);
  if (error) return false;
  const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  while (std::chrono::steady_clock::now() < until) {
    const std::filesystem::path now = std::filesystem::read_symlink(exe, error);
    if (!error && now == wanted) return true;
    usleep(200);
  }
  return false;
}

// The set of signals the process pid ignores, as /proc/<pid>/status shows it (bit n - 1 for
// signal n); false when the system does not show it.
inline bool ignored_signals(pid_t pid, uint64_t* mask) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("SigIgn:", 0) != 0) continue;
    char* end = nullptr;
    *mask = std::strtoull(line.c_str() + 7, &end, 16);
    return end != line.c_str() + 7;
  }
  return false;
}

// Whether this system shows which signals a process ignores.
inline bool shows_ignored_signals() {
  uint64_t mask = 0;
  return ignored_signals(getpid(), &mask);
}

// Waits until the process pid ignores signal sig; false when it does not within seconds (or
// ends, or the system does not show it). Polled every 200 microseconds, so that a test sees
// the state soon after the process enters it.
inline bool wait_for_ignored_signal(pid_t pid, int sig, double seconds = 60) {
  const uint64_t bit = uint64_t(1) << (sig - 1);
  const auto until = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
  while (std::chrono::steady_clock::now() < until) {
    uint64_t mask = 0;
    if (ignored_signals(pid, &mask) && (mask & bit) != 0) return true;
    usleep(200);
  }
  return false;
}

#endif
