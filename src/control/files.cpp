#include "control/files.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "control/message_line.h"

namespace {

// The reason that what stands under a name with mode bits mode is not read or written as a file,
// or null when it is a regular file (or, with devices, a device).
const char* not_a_file_reason(unsigned mode, bool devices) {
  switch (mode & S_IFMT) {
    case S_IFREG:
      return nullptr;
    case S_IFDIR:
      return std::strerror(EISDIR);
    case S_IFCHR:
      return devices ? nullptr : "a character device, not a file";
#ifdef S_IFBLK
    case S_IFBLK:
      return devices ? nullptr : "a block device, not a file";
#endif
#ifdef S_IFIFO
    case S_IFIFO:
      return "a FIFO, not a file";
#endif
#ifdef S_IFSOCK
    case S_IFSOCK:
      return "a socket, not a file";
#endif
    default:
      return "not a regular file";
  }
}

// The longest name of a file within the folder of path.
size_t longest_name(const std::string& path);

// The longest path the system takes, in bytes without the terminating NUL.
#ifdef PATH_MAX
constexpr size_t LONGEST_PATH = PATH_MAX - 1;
#else
constexpr size_t LONGEST_PATH = 4095;
#endif

// The name of a new file beside target: target's own name followed by tail, the name cut short
// where the two together would be longer than the folder's file system allows, or make a path
// longer than the system takes, so that every name the system takes for target has a temporary
// name beside it. A cut never splits a character of several bytes.
std::string name_beside(const std::string& target, const std::string& tail) {
  const size_t slash = last_path_separator(target);
  const size_t start = slash == std::string::npos ? 0 : slash + 1;
  size_t limit = longest_name(target);
  if (start < LONGEST_PATH && LONGEST_PATH - start < limit) limit = LONGEST_PATH - start;
  size_t keep = target.size() - start;
  if (limit != size_t(-1) && keep + tail.size() > limit) {
    keep = limit > tail.size() + 1 ? limit - tail.size() : 1;
    while (keep > 1 && (static_cast<unsigned char>(target[start + keep]) & 0xC0) == 0x80) keep--;
  }
  return target.substr(0, start + keep) + tail;
}

}  // namespace

#ifdef _WIN32

bool replace_file(const std::string& temp, const std::string& target) {
  // rename() refuses an existing target on Windows; this move replaces it.
  if (MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}

void begin_signal_cleanup() {}
void end_signal_cleanup() {}
void cleanup_folder_on_signal(const std::string&, const std::string&) {}
void cleanup_numbered_on_signal(int) {}
int cleanup_file_on_signal(const std::string&) { return -1; }
void forget_file_on_signal(int) {}
signal_hold::signal_hold() {}
signal_hold::~signal_hold() {}

namespace {

// The longest name of a file within a folder.
size_t longest_name(const std::string&) { return 255; }

// Whether target may be replaced: 1 when it is a file that may be written, 0 when nothing is
// there, -1 (with *verb and *why) when it may not be.
int examine_target(const std::string& target, std::string*, const char** verb, std::string* why) {
  struct stat st;
  if (stat(target.c_str(), &st) != 0) return 0;
  if (const char* kind = not_a_file_reason(unsigned(st.st_mode), false)) {
    *verb = "cannot replace";
    *why = kind;
    return -1;
  }
  if (_access(target.c_str(), 2) != 0) {
    *verb = "cannot write";
    *why = std::strerror(errno);
    return -1;
  }
  return 1;
}

std::FILE* create_new(const std::string& name, bool text) {
  if (std::FILE* existing = std::fopen(name.c_str(), "rb")) {
    std::fclose(existing);
    errno = EEXIST;
    return nullptr;
  }
  return std::fopen(name.c_str(), text ? "w" : "wb");
}

bool write_in_place(const std::string& path, const std::string&, std::string* error) {
  *error = "cannot create " + path + ": " + std::strerror(EACCES);
  return false;
}

}  // namespace

#else

namespace {

// The file path names once symbolic links are followed (a relative link counts from the folder
// of the link); path itself when it is no link or names nothing. False for a loop of links.
bool follow_links(const std::string& path, std::string* real) {
  std::string p = path;
  for (int hops = 0; hops < 40; hops++) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      *real = p;
      return true;
    }
    char link[4096];
    const ssize_t n = readlink(p.c_str(), link, sizeof link);
    if (n <= 0 || n == ssize_t(sizeof link)) return false;
    const std::string to(link, size_t(n));
    const size_t slash = p.rfind('/');
    p = to[0] == '/' || slash == std::string::npos ? to : p.substr(0, slash + 1) + to;
  }
  return false;
}

// The longest name of a file within the folder of path, as that folder's file system says.
size_t longest_name(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  errno = 0;
  const long limit = pathconf(folder.c_str(), _PC_NAME_MAX);
  if (limit > 0) return size_t(limit);
  // No limit at all, or none to be learned (the folder is not there: creating will say so).
  return errno == 0 ? size_t(-1) : size_t(NAME_MAX);
}

// Whether target may be replaced: 1 when it is a regular file the process may write (its path,
// links followed, in *real), 0 when nothing is there yet, -1 (with *verb and *why) when it may
// not be: no regular file, a loop of links, or a file the process may not write.
int examine_target(const std::string& target, std::string* real, const char** verb,
                   std::string* why) {
  if (!follow_links(target, real)) {
    *verb = "cannot replace";
    *why = std::strerror(ELOOP);
    return -1;
  }
  struct stat st;
  // A name that cannot be looked at is left to creating the file beside it, which tells why.
  if (lstat(real->c_str(), &st) != 0) return 0;
  if (const char* kind = not_a_file_reason(unsigned(st.st_mode), false)) {
    *verb = "cannot replace";
    *why = kind;
    return -1;
  }
  // Whether this user may write the file, by the rules opening it to write would apply: its mode
  // and access lists, a read-only file system, an immutable file.
  if (access(real->c_str(), W_OK) != 0) {
    *verb = "cannot write";
    *why = std::strerror(errno);
    return -1;
  }
  return 1;
}

// Creates the file name, which must not exist yet, for writing.
std::FILE* create_new(const std::string& name, bool text) {
  return std::fopen(name.c_str(), text ? "wx" : "wbx");
}

// Gives the file at path the owner (where the process may) and permission bits of old.
bool take_attributes(const std::string& path, const struct stat& old) {
  if (chown(path.c_str(), old.st_uid, old.st_gid) != 0) {
    // Without the right to give files away the group may still pass; else the process's stay.
    const int group_only = chown(path.c_str(), uid_t(-1), old.st_gid);
    static_cast<void>(group_only);
  }
  return chmod(path.c_str(), old.st_mode & 0777) == 0;
}

// Makes a stream in mode of fd, opened without waiting, when fd leads to a regular file: its
// reads and writes wait again as usual, and with empty the file is emptied first. Otherwise fd is
// closed and null returned, with *reason saying what stands there or what failed, and errno the
// system's error (0 when it is no regular file).
std::FILE* regular_file_stream(int fd, const char* mode, bool empty, std::string* reason) {
  struct stat st;
  const char* kind = nullptr;
  int error = 0;
  if (fstat(fd, &st) != 0) error = errno;
  else kind = not_a_file_reason(unsigned(st.st_mode), false);
  if (!error && !kind && empty && ftruncate(fd, 0) != 0) error = errno;
  const int flags = error || kind ? 0 : fcntl(fd, F_GETFL);
  if (!error && !kind && (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)) error = errno;
  std::FILE* f = error || kind ? nullptr : fdopen(fd, mode);
  if (!f) {
    if (!error && !kind) error = errno;
    close(fd);
    *reason = kind ? kind : std::strerror(error);
    errno = kind ? 0 : error;
  }
  return f;
}

// Copies the file from into a new file beside target and moves that over target: the way across
// file systems, which rename cannot take. Returns true when target holds the copy; errno tells
// why not.
bool copy_over(const std::string& from, const std::string& target, const struct stat* old) {
  std::string fresh;
  int out = -1;
  int slot = -1;
  {
    signal_hold hold;
    for (int attempt = 0; attempt < 100 && out < 0; attempt++) {
      fresh = name_beside(target,
                          ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt));
      out = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (out < 0 && errno != EEXIST) return false;
    }
    if (out < 0) return false;
    slot = cleanup_file_on_signal(fresh);
  }
  bool ok = true;
  int error = 0;
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    ok = false;
    error = errno;
  }
  char block[1 << 16];
  while (ok) {
    const ssize_t n = read(in, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      if (!ok) error = errno;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = write(out, block + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        error = w < 0 ? errno : EIO;
      } else {
        done += w;
      }
    }
  }
  if (in >= 0) close(in);
  if (close(out) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && old && !take_attributes(fresh, *old)) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(fresh.c_str(), target.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) unlink(fresh.c_str());
  forget_file_on_signal(slot);
  if (ok) unlink(from.c_str());
  errno = error;
  return ok;
}

// Writes all of size bytes of data at offset of the file fd; false with errno when a write
// fails.
bool write_all_at(int fd, const char* data, size_t size, off_t offset) {
  for (size_t done = 0; done < size;) {
    const ssize_t n = pwrite(fd, data + done, size - done, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

// Writes content over the regular file that path leads to, which the process may write but
// cannot replace: no file can be made in its folder, or none moved there. Before anything
// changes, the old bytes that the new ones cover are read (when the file may be read) and the
// room for a longer file is taken, so that a full disk refuses the write with the file whole.
// The signals that end the process wait until the file is complete; should a write fail
// half-way anyway, the old bytes and size are put back. *error says what failed, and whether the
// old contents could not be kept.
bool write_in_place(const std::string& path, const std::string& content, std::string* error) {
  std::string real;
  if (!follow_links(path, &real)) real = path;
  auto fail = [&](int reason, const char* after) {
    *error = "cannot write " + path + ": " + std::strerror(reason) + after;
    return false;
  };
  bool readable = true;
  int fd = open(real.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) {
    readable = false;  // a file that may be written but not read: nothing to put back
    fd = open(real.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  if (fd < 0) return fail(errno, "");
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int reason = errno;
    close(fd);
    return fail(reason, "");
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    *error = "cannot replace " + path + ": " + not_a_file_reason(unsigned(st.st_mode), false);
    return false;
  }
  const size_t old_size = size_t(st.st_size);
  const size_t covered = content.size() < old_size ? content.size() : old_size;
  std::string old(covered, '\0');
  for (size_t done = 0; readable && done < covered;) {
    const ssize_t n = pread(fd, &old[done], covered - done, off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) readable = false;
    else done += size_t(n);
  }
  signal_hold hold;
  if (content.size() > old_size) {
    const int reserved = posix_fallocate(fd, 0, off_t(content.size()));
    // A file system that cannot reserve room is written without; any other failure (no room,
    // a size limit) refuses the write with the file as it was.
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL && reserved != ENOSYS) {
      const int truncated = ftruncate(fd, off_t(old_size));
      static_cast<void>(truncated);
      close(fd);
      return fail(reserved, "");
    }
  }
  // EINVAL from fsync: the file system has nothing to sync.
  auto synced = [&] { return fsync(fd) == 0 || errno == EINVAL; };
  // The new bytes are on the disk before an old tail is cut off, so that up to the cut the old
  // bytes kept are all that may have to be put back.
  if (!write_all_at(fd, content.data(), content.size(), 0) || !synced() ||
      (content.size() < old_size && ftruncate(fd, off_t(content.size())) != 0)) {
    const int reason = errno;
    const bool restored = readable && write_all_at(fd, old.data(), old.size(), 0) &&
                          ftruncate(fd, off_t(old_size)) == 0;
    close(fd);
    return fail(reason, restored ? "" : " (the file is left incomplete)");
  }
  if (content.size() < old_size && !synced()) {
    const int reason = errno;
    close(fd);
    return fail(reason, " (the file may be incomplete)");
  }
  if (close(fd) != 0) return fail(errno, " (the file may be incomplete)");
  return true;
}

}  // namespace

bool replace_file(const std::string& temp, const std::string& target) {
  std::string real;
  if (!follow_links(target, &real)) {
    errno = ELOOP;
    return false;
  }
  struct stat old;
  const bool replacing = lstat(real.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) {
    errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  if (replacing && !take_attributes(temp, old)) return false;
  if (std::rename(temp.c_str(), real.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  return copy_over(temp, real, replacing ? &old : nullptr);
}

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

#ifdef _WIN32

// No FIFO stands among the files on Windows: a folder, and whatever is neither a file nor a
// character device, is refused by its type.
settings_status read_settings_file(const std::string& path, std::string* text, std::string* reason,
                                   int64_t limit) {
  text->clear();
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return SETTINGS_MISSING;
    *reason = std::strerror(errno);
    return SETTINGS_UNREADABLE;
  }
  if ((st.st_mode & S_IFMT) == S_IFDIR) {
    *reason = std::strerror(EISDIR);
    return SETTINGS_UNREADABLE;
  }
  if ((st.st_mode & S_IFMT) != S_IFREG && (st.st_mode & S_IFMT) != S_IFCHR) {
    *reason = "not a file";
    return SETTINGS_UNREADABLE;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *reason = std::strerror(errno);
    return SETTINGS_UNREADABLE;
  }
  char block[1 << 16];
  errno = 0;
  while (int64_t(text->size()) <= limit) {
    const int64_t room = limit + 1 - int64_t(text->size());
    const size_t want = size_t(room < int64_t(sizeof block) ? room : int64_t(sizeof block));
    const size_t n = std::fread(block, 1, want, f);
    text->append(block, n);
    if (n < want) break;
  }
  const bool failed = std::ferror(f) != 0;
  const int error = errno;
  std::fclose(f);
  if (failed) {
    *reason = error ? std::strerror(error) : "read error";
    return SETTINGS_UNREADABLE;
  }
  return SETTINGS_READ;
}

#else

settings_status read_settings_file(const std::string& path, std::string* text, std::string* reason,
                                   int64_t limit) {
  text->clear();
  // Without O_NONBLOCK opening a FIFO waits for a writer, and a device with nothing to give waits
  // in its read; with it the FIFO is opened at once (and refused below) and the device's read
  // fails instead. A regular file reads the same either way.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return SETTINGS_MISSING;
    struct stat st;
    // Opening a socket fails (ENXIO); its type says more than that error's text.
    if (stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
      *reason = "a socket, not a file";
    else
      *reason = std::strerror(error);
    return SETTINGS_UNREADABLE;
  }
  struct stat st;
  const char* refused = nullptr;
  if (fstat(fd, &st) != 0)
    refused = std::strerror(errno);
  else
    refused = not_a_file_reason(unsigned(st.st_mode), true);
  if (refused) {
    *reason = refused;
    close(fd);
    return SETTINGS_UNREADABLE;
  }
  char block[1 << 16];
  while (int64_t(text->size()) <= limit) {
    const int64_t room = limit + 1 - int64_t(text->size());
    const size_t want = size_t(room < int64_t(sizeof block) ? room : int64_t(sizeof block));
    const ssize_t n = read(fd, block, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *reason = std::strerror(errno);
      close(fd);
      return SETTINGS_UNREADABLE;
    }
    if (n == 0) break;
    text->append(block, size_t(n));
  }
  close(fd);
  return SETTINGS_READ;
}

#endif

replacement::~replacement() {
  if (file_) std::fclose(file_);
  if (!temp_.empty() && !placed_) std::remove(temp_.c_str());
  forget_file_on_signal(slot_);
  if (job_) end_signal_cleanup();
}

std::FILE* replacement::open(bool text, std::string* error) {
  auto fail = [&](const char* verb, const std::string& why) {
    *error = std::string(verb) + " " + target_;
    if (!why.empty()) *error += ": " + why;
    return nullptr;
  };
  if (file_) return fail("cannot create", std::strerror(EBUSY));
  std::string real, why;
  const char* verb = "";
  const int state = examine_target(target_, &real, &verb, &why);
  if (state < 0) return fail(verb, why);
  target_state_ = state > 0 ? TARGET_FILE : TARGET_NEW;
  if (!job_) begin_signal_cleanup();
  job_ = true;
  // A number of the clock's and a count make a name that no other writer picks at the same time.
  static std::atomic<unsigned> serial{0};
  const auto ticks = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  // Creates the temporary file beside model, a name in the folder where it is to be; the
  // system's reason when that fails.
  auto create_beside = [&](const std::string& model) {
    int reason = EEXIST;
    for (int attempt = 0; attempt < 100 && !file_ && reason == EEXIST; attempt++) {
      const std::string name = name_beside(
          model, ".tmp" + std::to_string((ticks + serial++ * 7919ULL) % 1000000007ULL));
      // The file is named for removal before a signal can come.
      signal_hold hold;
      file_ = create_new(name, text);
      reason = errno;
      if (file_) {
        temp_ = name;
        slot_ = cleanup_file_on_signal(temp_);
      }
    }
    return reason;
  };
  const int reason = create_beside(target_);
  if (file_) return file_;
  folder_refused_ = target_state_ == TARGET_FILE && (reason == EACCES || reason == EPERM);
  if (folder_refused_ && in_place_) {
    // The new contents wait in the temporary folder until place writes them over the target.
    std::error_code ec;
    const std::string folder = std::filesystem::temp_directory_path(ec).string();
    const size_t separator = last_path_separator(target_);
    const std::string base =
        separator == std::string::npos ? target_ : target_.substr(separator + 1);
    if (!ec && !folder.empty()) {
      const bool ends = is_path_separator(folder.back());
      create_beside(folder + (ends ? "" : "/") + base);
    }
    if (file_) {
      staged_ = true;
#ifndef _WIN32
      // The temporary folder is shared: the copy is the user's alone while it waits there.
      const int private_mode = fchmod(fileno(file_), S_IRUSR | S_IWUSR);
      static_cast<void>(private_mode);
#endif
      return file_;
    }
  }
  return fail("cannot create", std::strerror(reason));
}

bool replacement::write_temp_in_place(std::string* error) {
  std::string content;
  std::FILE* in = std::fopen(temp_.c_str(), "rb");
  bool read = in != nullptr;
  char block[1 << 16];
  while (read) {
    const size_t n = std::fread(block, 1, sizeof block, in);
    content.append(block, n);
    if (n < sizeof block) {
      read = std::ferror(in) == 0;
      break;
    }
  }
  const int reason = errno;
  if (in) std::fclose(in);
  if (!read) {
    *error = "cannot write " + target_ + ": " + std::strerror(reason != 0 ? reason : EIO);
    return false;
  }
  return write_in_place(target_, content, error);
}

bool replacement::place(std::string* error) {
  if (!file_) {
    *error = "cannot write " + target_;
    return false;
  }
  errno = 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed) {
    *error = "cannot write " + target_ + ": " + std::strerror(errno ? errno : EIO);
    return false;
  }
  if (staged_) return write_temp_in_place(error);
  errno = 0;
  if (!replace_file(temp_, target_)) {
    const int reason = errno;
    *error = "cannot replace " + target_;
    if (reason != 0) *error += std::string(": ") + std::strerror(reason);
    folder_refused_ = target_state_ == TARGET_FILE && (reason == EACCES || reason == EPERM);
    return folder_refused_ && in_place_ ? write_temp_in_place(error) : false;
  }
  placed_ = true;
  forget_file_on_signal(slot_);
  slot_ = -1;
  return true;
}

bool write_whole_file(const std::string& path, const std::string& content, bool binary,
                      std::string* error) {
  replacement fresh(path);
  // A file that may be written in a folder that keeps it from being replaced is written in
  // place, as the shell would write it.
  auto in_place = [&]() {
    // The signals of a job wait while it is written.
    begin_signal_cleanup();
    const bool written = write_in_place(path, content, error);
    end_signal_cleanup();
    return written;
  };
  std::FILE* f = fresh.open(!binary, error);
  if (!f) return fresh.only_the_folder_refused() ? in_place() : false;
  errno = 0;
  const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  const bool flushed = std::fflush(f) == 0;
  if (!written || !flushed) {
    *error = "cannot write " + path + ": " + std::strerror(errno ? errno : EIO);
    return false;
  }
  if (!fresh.place(error)) return fresh.only_the_folder_refused() ? in_place() : false;
  return true;
}

std::FILE* open_without_waiting(const std::string& path, std::string* reason, bool text) {
  std::string ignored;
  if (!reason) reason = &ignored;
  struct stat st;
  // What is no regular file is refused before it is opened: opening a device may do something
  // (rewind a tape), and opening a FIFO waits for a writer.
  if (stat(path.c_str(), &st) == 0) {
    if (const char* kind = not_a_file_reason(unsigned(st.st_mode), false)) {
      *reason = kind;
      errno = 0;
      return nullptr;
    }
  }
#ifdef _WIN32
  std::FILE* f = std::fopen(path.c_str(), text ? "r" : "rb");
  if (!f) *reason = std::strerror(errno);
  return f;
#else
  // O_NONBLOCK lets a FIFO put in the name's place meanwhile open at once; its type then refuses
  // it, and a file that is kept is read with blocking reads again.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    *reason = std::strerror(error);
    errno = error;
    return nullptr;
  }
  return regular_file_stream(fd, text ? "r" : "rb", false, reason);
#endif
}

std::FILE* open_for_writing(const std::string& path, std::string* reason) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (const char* kind = not_a_file_reason(unsigned(st.st_mode), false)) {
      *reason = kind;
      return nullptr;
    }
  }
#ifdef _WIN32
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f) *reason = std::strerror(errno);
  return f;
#else
  // Opened without emptying it first: only a regular file is emptied, and without O_NONBLOCK a
  // FIFO put in the name's place meanwhile would wait for a reader.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    *reason = std::strerror(errno);
    return nullptr;
  }
  return regular_file_stream(fd, "w", true, reason);
#endif
}

bool opening_to_write_waits(const std::string& path) {
#ifdef _WIN32
  static_cast<void>(path);
  return false;
#else
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISFIFO(st.st_mode)) return false;
  // Without a reader the open fails at once (ENXIO) instead of waiting for one.
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENXIO;
  close(fd);
  return false;
#endif
}

settings_status find_settings_file(const std::string& in_program_folder,
                                   const std::string& in_working_folder, const char* what,
                                   std::string* text, std::string* found) {
  settings_status result = SETTINGS_MISSING;
  const std::string* names[2] = {&in_program_folder, &in_working_folder};
  for (int i = 0; i < 2; i++) {
    // Without a program folder, or run from it, both names are the one file.
    if (i == 1 && same_file(in_working_folder, in_program_folder)) break;
    std::string reason;
    const settings_status status = read_settings_file(*names[i], text, &reason);
    if (status == SETTINGS_READ) {
      *found = *names[i];
      return SETTINGS_READ;
    }
    if (status == SETTINGS_UNREADABLE) {
      end_message_line();
      std::printf("Error(Can't read %s %s: %s)\n", what, names[i]->c_str(), reason.c_str());
      result = SETTINGS_UNREADABLE;
    }
  }
  text->clear();
  return result;
}

bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
#ifdef _WIN32
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
#else
  // The library's test refuses FIFOs and sockets, which are files here too.
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
#endif
}

bool is_path_separator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

std::string::size_type last_path_separator(const std::string& path) {
#ifdef _WIN32
  return path.find_last_of("/\\");
#else
  return path.find_last_of('/');
#endif
}

bool is_absolute_path(const std::string& path) {
  if (!path.empty() && is_path_separator(path[0])) return true;
#ifdef _WIN32
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
#else
  return false;
#endif
}

// The stream's own peek and get turn a failing read into the stream's bad state, which then
// reads as the end.
int settings_reader::peek() {
  const int c = in_.peek();
  if (c == EOF || left_ > 0) return c;
  over_ = true;
  return EOF;
}

int settings_reader::get() {
  const int c = peek();
  if (c != EOF) {
    in_.get();
    left_--;
    if (c == '\n') line_++;
  }
  return c;
}
