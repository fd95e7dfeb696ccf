#include "control/scratch_files.h"

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#ifdef _WIN32

void begin_signal_cleanup() {}
void end_signal_cleanup() {}
void cleanup_folder_on_signal(const std::string&, const std::string&) {}
void cleanup_numbered_on_signal(int) {}
int cleanup_file_on_signal(const std::string&) { return -1; }
void forget_file_on_signal(int) {}
signal_hold::signal_hold() {}
signal_hold::~signal_hold() {}

#else

namespace {

// What the handler removes. It runs inside a signal handler, so it reads only what is set up
// here beforehand, with the signals held while anything changes: fixed buffers, each published
// by a flag set after it is complete.
constexpr size_t PATH_ROOM = 4096 + 64;
constexpr int FILE_SLOTS = 8;
constexpr int MAX_SIGNALS = 96;

struct cleanup_state {
  int depth = 0;  // jobs begun and not yet ended
  int holds = 0;  // signal_hold objects alive
  sigset_t mask_before_hold;
  int signal_count = 0;  // 0 until the list below is made
  int signals[MAX_SIGNALS];
  sigset_t signal_set;
  bool installed[MAX_SIGNALS];
  struct sigaction earlier[MAX_SIGNALS];
  volatile sig_atomic_t folder_set = 0;
  char folder[PATH_ROOM];     // the folder, NUL-terminated
  char numbered[PATH_ROOM];   // "<folder>/<prefix>", the number goes behind
  size_t numbered_length = 0;
  volatile sig_atomic_t highest = 0;
  volatile sig_atomic_t file_set[FILE_SLOTS] = {};
  char files[FILE_SLOTS][PATH_ROOM];
};

cleanup_state cleanup;

// Makes the list of signals once: those whose default action ends the process, but not those
// that a fault of the program raises (SEGV, BUS, FPE, ILL, TRAP, SYS, ABRT).
void list_cleanup_signals() {
  if (cleanup.signal_count > 0) return;
  const int named[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2,
#ifdef SIGXCPU
    SIGXCPU,
#endif
#ifdef SIGXFSZ
    SIGXFSZ,
#endif
#ifdef SIGVTALRM
    SIGVTALRM,
#endif
#ifdef SIGPROF
    SIGPROF,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
  };
  auto add = [](int sig) {
    for (int i = 0; i < cleanup.signal_count; i++)
      if (cleanup.signals[i] == sig) return;  // SIGPOLL and SIGIO may be one
    if (cleanup.signal_count < MAX_SIGNALS) cleanup.signals[cleanup.signal_count++] = sig;
  };
  for (int sig : named) add(sig);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++) add(sig);
#endif
  sigemptyset(&cleanup.signal_set);
  for (int i = 0; i < cleanup.signal_count; i++) sigaddset(&cleanup.signal_set, cleanup.signals[i]);
}

// Copies text with its NUL into out (PATH_ROOM bytes); false when it does not fit.
bool put_path(char* out, const std::string& text) {
  if (text.size() + 1 > PATH_ROOM) return false;
  for (size_t i = 0; i < text.size(); i++) out[i] = text[i];
  out[text.size()] = '\0';
  return true;
}

// Removes the job's files, then ends the process by the same signal under its earlier action.
// Only async-signal-safe calls: unlink, rmdir, sigaction, sigprocmask, raise.
void on_cleanup_signal(int sig) {
  for (int i = 0; i < FILE_SLOTS; i++)
    if (cleanup.file_set[i]) unlink(cleanup.files[i]);
  if (cleanup.folder_set) {
    char name[PATH_ROOM + 16];
    const size_t length = cleanup.numbered_length;
    for (size_t i = 0; i < length; i++) name[i] = cleanup.numbered[i];
    for (int n = 1; n <= cleanup.highest; n++) {
      char digits[12];
      int d = 0;
      for (int v = n; v > 0; v /= 10) digits[d++] = static_cast<char>('0' + v % 10);
      size_t at = length;
      while (d > 0) name[at++] = digits[--d];
      name[at] = '\0';
      unlink(name);
    }
    rmdir(cleanup.folder);
  }
  int which = 0;
  while (which < cleanup.signal_count - 1 && cleanup.signals[which] != sig) which++;
  sigaction(sig, &cleanup.earlier[which], nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

// Holds the signals while the table changes, so that the handler never sees half a change.
class table_change {
 public:
  table_change() { sigprocmask(SIG_BLOCK, &cleanup.signal_set, &before_); }
  ~table_change() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  table_change(const table_change&) = delete;
  table_change& operator=(const table_change&) = delete;

 private:
  sigset_t before_;
};

}  // namespace

void begin_signal_cleanup() {
  if (cleanup.depth++ > 0) return;
  list_cleanup_signals();
  table_change change;
  cleanup.folder_set = 0;
  cleanup.highest = 0;
  for (int i = 0; i < FILE_SLOTS; i++) cleanup.file_set[i] = 0;
  for (int i = 0; i < cleanup.signal_count; i++) {
    cleanup.installed[i] = false;
    if (sigaction(cleanup.signals[i], nullptr, &cleanup.earlier[i]) != 0) continue;
    // A signal that is ignored, or handled by someone else, is left as it is.
    if ((cleanup.earlier[i].sa_flags & SA_SIGINFO) || cleanup.earlier[i].sa_handler != SIG_DFL)
      continue;
    struct sigaction action = {};
    action.sa_handler = on_cleanup_signal;
    action.sa_mask = cleanup.signal_set;
    cleanup.installed[i] = sigaction(cleanup.signals[i], &action, nullptr) == 0;
  }
}

void end_signal_cleanup() {
  if (cleanup.depth == 0 || --cleanup.depth > 0) return;
  table_change change;
  for (int i = 0; i < cleanup.signal_count; i++) {
    if (!cleanup.installed[i]) continue;
    // Whoever changed the action meanwhile keeps it.
    struct sigaction now;
    if (sigaction(cleanup.signals[i], nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
        now.sa_handler == on_cleanup_signal)
      sigaction(cleanup.signals[i], &cleanup.earlier[i], nullptr);
    cleanup.installed[i] = false;
  }
  cleanup.folder_set = 0;
  for (int i = 0; i < FILE_SLOTS; i++) cleanup.file_set[i] = 0;
}

void cleanup_folder_on_signal(const std::string& dir, const std::string& prefix) {
  if (cleanup.depth == 0) return;
  table_change change;
  cleanup.folder_set = 0;
  cleanup.highest = 0;
  if (dir.empty()) return;
  const std::string numbered = dir + "/" + prefix;
  if (!put_path(cleanup.folder, dir) || !put_path(cleanup.numbered, numbered)) return;
  cleanup.numbered_length = numbered.size();
  cleanup.folder_set = 1;
}

void cleanup_numbered_on_signal(int highest) {
  if (cleanup.depth == 0) return;
  table_change change;
  if (highest > cleanup.highest) cleanup.highest = highest;
}

int cleanup_file_on_signal(const std::string& path) {
  if (cleanup.depth == 0) return -1;
  table_change change;
  for (int i = 0; i < FILE_SLOTS; i++) {
    if (cleanup.file_set[i]) continue;
    if (!put_path(cleanup.files[i], path)) return -1;
    cleanup.file_set[i] = 1;
    return i;
  }
  return -1;
}

void forget_file_on_signal(int slot) {
  if (slot < 0 || slot >= FILE_SLOTS || cleanup.depth == 0) return;
  table_change change;
  cleanup.file_set[slot] = 0;
}

// The first hold blocks the signals and the last one puts the mask back: a signal that came
// meanwhile is taken then.
signal_hold::signal_hold() {
  if (cleanup.depth == 0) return;
  held_ = true;
  if (cleanup.holds++ == 0) sigprocmask(SIG_BLOCK, &cleanup.signal_set, &cleanup.mask_before_hold);
}

signal_hold::~signal_hold() {
  if (held_ && --cleanup.holds == 0) sigprocmask(SIG_SETMASK, &cleanup.mask_before_hold, nullptr);
}

#endif
