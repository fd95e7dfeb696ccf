// The log file: its name, its opening at start-up and its header, and the writer the search uses.
#include "control/logs.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "board/form.h"
#include "control/file_opening.h"
#include "control/settings.h"

std::ofstream logfile;

void log_write(const char* text) {
  if (!logging || text == nullptr) return;
  logfile << text;
}

namespace {

// Creates name only when no file (or link) of that name exists: 1 when created, 0 when the name
// is taken, -1 when it cannot be created for another reason. An exclusive open(2), which the
// Windows run-time library has too (its fopen knows no "x" mode and would take the name over).
int create_new(const char* name) {
  errno = 0;
  const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
  if (fd < 0) return errno == EEXIST ? 0 : -1;
  close(fd);
  return 1;
}

// The i-th numbered log name in the program directory; false when it does not fit.
bool numbered_name(char* out, size_t size, int i) {
  const char* fmt = i <= 9 ? "%srun_00%i.log" : i <= 99 ? "%srun_0%i.log" : "%srun_%i.log";
  const int n = std::snprintf(out, size, fmt, exec_path, i);
  return n > 0 && size_t(n) < size;
}

}  // namespace

int open_log() {
  if (!logging) return 0;
  if (MAX_LOGS == 1 || MAX_LOGS == -1) {
    // A FIFO named run.log that no program reads would hold the start-up in the open: it counts
    // as a file that cannot be opened.
    if (!opening_to_write_waits("run.log"))
      logfile.open("run.log", std::ios::out | (MAX_LOGS == 1 ? std::ios::app : std::ios::trunc));
  } else if (MAX_LOGS != 0) {
    const long long last = std::llabs(static_cast<long long>(MAX_LOGS));
    char name[sizeof exec_path + 32];
    for (long long i = 1; i <= last && i <= 999999999; i++) {
      if (!numbered_name(name, sizeof name, int(i))) break;
      const int made = create_new(name);
      if (made < 0) break;
      if (made == 0) continue;
      logfile.open(name, std::ios::out | std::ios::app);
      break;
    }
  }
  if (!logfile.is_open()) {
    std::fputs("Error(Can't open logging file!)\n", stdout);
    std::fflush(stdout);
    logging = 0;
    return 0;
  }
  logfile.clear();
  logfile << "===============================\n"
          << "=\n"
          << "= Log file for Corvane v" << VERSION << (learning_form ? "L" : "") << "\n"
          << "=\n"
          << "===============================\n";
  return 1;
}

void close_log() {
  if (logfile.is_open()) logfile.close();
}
