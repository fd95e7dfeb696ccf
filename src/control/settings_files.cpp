#include "control/settings_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "control/file_names.h"
#include "control/message_line.h"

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
