#include "control/file_names.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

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

namespace {

// The longest name of a file within the folder of path.
size_t longest_name(const std::string& path);

// The longest path the system takes, in bytes without the terminating NUL.
#ifdef PATH_MAX
constexpr size_t LONGEST_PATH = PATH_MAX - 1;
#else
constexpr size_t LONGEST_PATH = 4095;
#endif

}  // namespace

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

#ifdef _WIN32

namespace {

// The longest name of a file within a folder.
size_t longest_name(const std::string&) { return 255; }

}  // namespace

#else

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

namespace {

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

}  // namespace

#endif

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
