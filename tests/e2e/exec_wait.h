// Waiting for a started program to be the program: a signal sent between fork and exec reaches
// the test's own copy of itself, not the program under test.
#ifndef CORVANE_TESTS_E2E_EXEC_WAIT_H
#define CORVANE_TESTS_E2E_EXEC_WAIT_H

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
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
inline bool wait_for_exec(pid_t pid, const std::string& binary, double seconds = 10) {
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

#endif
