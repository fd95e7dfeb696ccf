#include "control/files.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "control/message_line.h"

#ifdef _WIN32

bool replace_file(const std::string& temp, const std::string& target) {
  // rename() refuses an existing target on Windows; this move replaces it.
  return MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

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

// Gives the file at path the owner (where the process may) and permission bits of old.
bool take_attributes(const std::string& path, const struct stat& old) {
  if (chown(path.c_str(), old.st_uid, old.st_gid) != 0) {
    // Without the right to give files away the group may still pass; else the process's stay.
    const int group_only = chown(path.c_str(), uid_t(-1), old.st_gid);
    static_cast<void>(group_only);
  }
  return chmod(path.c_str(), old.st_mode & 0777) == 0;
}

// Copies the file from into a new file beside target and moves that over target: the way across
// file systems, which rename cannot take. Returns true when target holds the copy.
bool copy_over(const std::string& from, const std::string& target, const struct stat* old) {
  std::string fresh;
  int out = -1;
  int slot = -1;
  {
    signal_hold hold;
    for (int attempt = 0; attempt < 100 && out < 0; attempt++) {
      fresh = target + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
      out = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
      if (out < 0 && errno != EEXIST) return false;
    }
    if (out < 0) return false;
    slot = cleanup_file_on_signal(fresh);
  }
  bool ok = true;
  const int in = open(from.c_str(), O_RDONLY);
  if (in < 0) ok = false;
  char block[1 << 16];
  while (ok) {
    const ssize_t n = read(in, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = write(out, block + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = false;
      else done += w;
    }
  }
  if (in >= 0) close(in);
  if (close(out) != 0) ok = false;
  if (ok && old) ok = take_attributes(fresh, *old);
  if (ok) ok = std::rename(fresh.c_str(), target.c_str()) == 0;
  if (!ok) unlink(fresh.c_str());
  forget_file_on_signal(slot);
  if (ok) unlink(from.c_str());
  return ok;
}

}  // namespace

bool replace_file(const std::string& temp, const std::string& target) {
  std::string real;
  if (!follow_links(target, &real)) return false;
  struct stat old;
  const bool replacing = lstat(real.c_str(), &old) == 0;
  if (replacing && !S_ISREG(old.st_mode)) return false;
  if (replacing && !take_attributes(temp, old)) return false;
  if (std::rename(temp.c_str(), real.c_str()) == 0) return true;
  if (errno != EXDEV) return false;
  return copy_over(temp, real, replacing ? &old : nullptr);
}

namespace {

// What the handler removes. It runs inside a signal handler, so it reads only what is set up
// here beforehand: fixed buffers, each published by a flag set after it is complete.
constexpr int CLEANUP_SIGNALS[2] = {SIGTERM, SIGHUP};
constexpr size_t PATH_ROOM = 4096 + 64;
constexpr int FILE_SLOTS = 4;

struct cleanup_state {
  bool active = false;
  int holds = 0;  // signal_hold objects alive
  bool installed[2] = {false, false};
  struct sigaction earlier[2];
  volatile sig_atomic_t folder_set = 0;
  char folder[PATH_ROOM];     // the folder, NUL-terminated
  char numbered[PATH_ROOM];   // "<folder>/<prefix>", the number goes behind
  size_t numbered_length = 0;
  volatile sig_atomic_t highest = 0;
  volatile sig_atomic_t file_set[FILE_SLOTS] = {0, 0, 0, 0};
  char files[FILE_SLOTS][PATH_ROOM];
};

cleanup_state cleanup;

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
  for (int i = 0; i < FILE_SLOTS; i++)
    if (cleanup.file_set[i]) unlink(cleanup.files[i]);
  const int which = sig == CLEANUP_SIGNALS[0] ? 0 : 1;
  sigaction(sig, &cleanup.earlier[which], nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void block_cleanup_signals(int how) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : CLEANUP_SIGNALS) sigaddset(&set, s);
  sigprocmask(how, &set, nullptr);
}

}  // namespace

void begin_signal_cleanup() {
  if (cleanup.active) return;
  cleanup.active = true;
  cleanup.folder_set = 0;
  cleanup.highest = 0;
  for (int i = 0; i < FILE_SLOTS; i++) cleanup.file_set[i] = 0;
  for (int i = 0; i < 2; i++) {
    cleanup.installed[i] = false;
    if (sigaction(CLEANUP_SIGNALS[i], nullptr, &cleanup.earlier[i]) != 0) continue;
    // A signal that is ignored, or handled by someone else, is left as it is.
    if ((cleanup.earlier[i].sa_flags & SA_SIGINFO) || cleanup.earlier[i].sa_handler != SIG_DFL)
      continue;
    struct sigaction action = {};
    action.sa_handler = on_cleanup_signal;
    sigemptyset(&action.sa_mask);
    for (int s : CLEANUP_SIGNALS) sigaddset(&action.sa_mask, s);
    cleanup.installed[i] = sigaction(CLEANUP_SIGNALS[i], &action, nullptr) == 0;
  }
}

void end_signal_cleanup() {
  if (!cleanup.active) return;
  for (int i = 0; i < 2; i++)
    if (cleanup.installed[i]) sigaction(CLEANUP_SIGNALS[i], &cleanup.earlier[i], nullptr);
  cleanup.folder_set = 0;
  for (int i = 0; i < FILE_SLOTS; i++) cleanup.file_set[i] = 0;
  cleanup.active = false;
}

void cleanup_folder_on_signal(const std::string& dir, const std::string& prefix) {
  cleanup.folder_set = 0;
  cleanup.highest = 0;
  if (!cleanup.active || dir.empty()) return;
  const std::string numbered = dir + "/" + prefix;
  if (!put_path(cleanup.folder, dir) || !put_path(cleanup.numbered, numbered)) return;
  cleanup.numbered_length = numbered.size();
  cleanup.folder_set = 1;
}

void cleanup_numbered_on_signal(int highest) {
  if (highest > cleanup.highest) cleanup.highest = highest;
}

int cleanup_file_on_signal(const std::string& path) {
  if (!cleanup.active) return -1;
  for (int i = 0; i < FILE_SLOTS; i++) {
    if (cleanup.file_set[i]) continue;
    if (!put_path(cleanup.files[i], path)) return -1;
    cleanup.file_set[i] = 1;
    return i;
  }
  return -1;
}

void forget_file_on_signal(int slot) {
  if (slot >= 0 && slot < FILE_SLOTS) cleanup.file_set[slot] = 0;
}

// The first hold blocks the signals and the last one lets them through: a signal that came
// meanwhile is taken then.
signal_hold::signal_hold() {
  if (!cleanup.active) return;
  held_ = true;
  if (cleanup.holds++ == 0) block_cleanup_signals(SIG_BLOCK);
}

signal_hold::~signal_hold() {
  if (held_ && --cleanup.holds == 0) block_cleanup_signals(SIG_UNBLOCK);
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
  else if (S_ISDIR(st.st_mode))
    refused = std::strerror(EISDIR);
  else if (S_ISFIFO(st.st_mode))
    refused = "a FIFO, not a file";
  else if (S_ISSOCK(st.st_mode))
    refused = "a socket, not a file";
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

std::FILE* create_temp_beside(const std::string& target, std::string* name, bool text) {
  static std::atomic<unsigned> serial{0};
  const auto ticks = static_cast<unsigned long long>(
      std::chrono::steady_clock::now().time_since_epoch().count());
  for (int attempt = 0; attempt < 100; attempt++) {
    *name = target + ".tmp" + std::to_string((ticks + serial++ * 7919ULL) % 1000000007ULL);
#ifdef _WIN32
    if (std::FILE* existing = std::fopen(name->c_str(), "rb")) {
      std::fclose(existing);
      continue;
    }
    if (std::FILE* f = std::fopen(name->c_str(), text ? "w" : "wb")) return f;
#else
    if (std::FILE* f = std::fopen(name->c_str(), text ? "wx" : "wbx")) return f;
    if (errno != EEXIST) break;
#endif
  }
  name->clear();
  return nullptr;
}

bool write_whole_file(const std::string& path, const std::string& content, bool binary,
                      std::string* error) {
  auto fail = [&](const char* what, int reason) {
    *error = std::string(what) + " " + path;
    if (reason != 0) *error += std::string(": ") + std::strerror(reason);
    return false;
  };
  std::string temp;
  errno = 0;
  std::FILE* f = create_temp_beside(path, &temp, !binary);
  if (!f) return fail("cannot create", errno);
  errno = 0;
  const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  const bool flushed = std::fflush(f) == 0;
  int reason = errno;
  const bool closed = std::fclose(f) == 0;
  if (reason == 0) reason = errno;
  if (!written || !flushed || !closed) {
    std::remove(temp.c_str());
    return fail("cannot write", reason);
  }
  errno = 0;
  if (!replace_file(temp, path)) {
    reason = errno;
    std::remove(temp.c_str());
    return fail("cannot replace", reason);
  }
  return true;
}

std::FILE* open_without_waiting(const std::string& path) {
#ifdef _WIN32
  return std::fopen(path.c_str(), "rb");
#else
  // O_NONBLOCK lets a FIFO without a writer open at once; its type then refuses it, and a file
  // that is kept is read with blocking reads again.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  int refused = 0;
  if (fstat(fd, &st) != 0)
    refused = errno;
  else if (S_ISDIR(st.st_mode))
    refused = EISDIR;
  else if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))
    refused = ENXIO;
  const int flags = refused ? 0 : fcntl(fd, F_GETFL);
  if (!refused && (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0)) refused = errno;
  std::FILE* f = refused ? nullptr : fdopen(fd, "rb");
  if (!f) {
    if (!refused) refused = errno;
    close(fd);
    errno = refused;
  }
  return f;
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
