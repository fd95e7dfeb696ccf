#include "control/file_opening.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "control/file_names.h"

#ifndef _WIN32

namespace {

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

}  // namespace

#endif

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
