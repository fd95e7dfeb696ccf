#include "control/whole_file_writer.h"

#include <atomic>
#include <cerrno>
#include <chrono>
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
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "control/file_names.h"
#include "control/scratch_files.h"

#ifdef _WIN32

bool replace_file(const std::string& temp, const std::string& target) {
  // rename() refuses an existing target on Windows; this move replaces it.
  if (MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
  errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
  return false;
}

namespace {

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
