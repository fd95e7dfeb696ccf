#include "book/book_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "control/file_opening.h"
#include "control/settings.h"

#ifndef _WIN32
#include <unistd.h>
#endif

int64_t book_found_index = -1;

namespace {

void put_le(unsigned char* out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; i++) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

uint64_t get_le(const unsigned char* in, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; i--) v = v << 8 | in[i];
  return v;
}

}  // namespace

void encode_book_rec(const book_rec& r, unsigned char* out) {
  put_le(out, r.key, 8);
  if constexpr (learning_form) {
    put_le(out + 8, static_cast<uint32_t>(r.score), 4);
    put_le(out + 12, static_cast<uint32_t>(r.gambit), 4);
    put_le(out + 16, static_cast<uint32_t>(r.wins), 4);
    put_le(out + 20, 0, 4);
  } else {
    put_le(out + 8, r.score, 2);
    put_le(out + 10, r.gambit, 2);
    put_le(out + 12, r.wins, 2);
    put_le(out + 14, r.losses, 2);
  }
}

book_rec decode_book_rec(const unsigned char* in) {
  book_rec r;
  r.key = get_le(in, 8);
  if constexpr (learning_form) {
    r.score = static_cast<int32_t>(static_cast<uint32_t>(get_le(in + 8, 4)));
    r.gambit = static_cast<int32_t>(static_cast<uint32_t>(get_le(in + 12, 4)));
    r.wins = static_cast<int32_t>(static_cast<uint32_t>(get_le(in + 16, 4)));
  } else {
    r.score = static_cast<uint16_t>(get_le(in + 8, 2));
    r.gambit = static_cast<uint16_t>(get_le(in + 10, 2));
    r.wins = static_cast<uint16_t>(get_le(in + 12, 2));
    r.losses = static_cast<uint16_t>(get_le(in + 14, 2));
  }
  return r;
}

bool read_book_rec(std::FILE* f, book_rec* r) {
  unsigned char bytes[BOOK_REC_SIZE];
  if (std::fread(bytes, 1, sizeof bytes, f) != sizeof bytes) return false;
  *r = decode_book_rec(bytes);
  return true;
}

bool write_book_rec(std::FILE* f, const book_rec& r) {
  unsigned char bytes[BOOK_REC_SIZE];
  encode_book_rec(r, bytes);
  return std::fwrite(bytes, 1, sizeof bytes, f) == sizeof bytes;
}

int book_seek(std::FILE* f, int64_t offset, int whence) {
#ifdef _WIN32
  return _fseeki64(f, offset, whence);
#else
  return fseeko(f, static_cast<off_t>(offset), whence);
#endif
}

int64_t book_tell(std::FILE* f) {
#ifdef _WIN32
  return _ftelli64(f);
#else
  return static_cast<int64_t>(ftello(f));
#endif
}

int64_t book_record_count(std::FILE* f) {
  if (book_seek(f, 0, SEEK_END) != 0) return 0;
  const int64_t size = book_tell(f);
  book_seek(f, 0, SEEK_SET);
  return size > 0 ? size / BOOK_REC_SIZE : 0;
}

namespace {

// Reads bytes and tells whether all of them so far are text: printable ASCII, the five
// white-space characters, or well-formed UTF-8 characters from U+00A0 up.
class text_scan {
 public:
  // Feeds n bytes; false from the first byte that no text holds on.
  bool feed(const unsigned char* bytes, size_t n) {
    for (size_t i = 0; i < n && !failed_; i++) take(bytes[i]);
    return !failed_;
  }
  // Every byte fed was text, and the last character is complete.
  bool complete() const { return !failed_ && pending_ == 0; }

 private:
  void take(unsigned char c) {
    if (pending_ > 0) {
      if (c < low_ || c > high_) {
        failed_ = true;
        return;
      }
      pending_--;
      low_ = 0x80;
      high_ = 0xBF;
      return;
    }
    if ((c >= 0x20 && c <= 0x7E) || (c >= '\t' && c <= '\r')) return;
    // The first byte fixes the length and the range of the second byte (Unicode's table of
    // well-formed sequences), which rules out overlong forms, surrogates and code points beyond
    // U+10FFFF; C2 80..C2 9F are the C1 control characters.
    low_ = 0x80;
    high_ = 0xBF;
    if (c == 0xC2) {
      pending_ = 1;
      low_ = 0xA0;
    } else if (c >= 0xC3 && c <= 0xDF) {
      pending_ = 1;
    } else if (c == 0xE0) {
      pending_ = 2;
      low_ = 0xA0;
    } else if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) {
      pending_ = 2;
    } else if (c == 0xED) {
      pending_ = 2;
      high_ = 0x9F;
    } else if (c == 0xF0) {
      pending_ = 3;
      low_ = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3) {
      pending_ = 3;
    } else if (c == 0xF4) {
      pending_ = 3;
      high_ = 0x8F;
    } else {
      failed_ = true;  // a control character, DEL, or a byte no UTF-8 character begins with
    }
  }

  int pending_ = 0;  // continuation bytes still to come
  unsigned char low_ = 0x80, high_ = 0xBF;  // the range of the next continuation byte
  bool failed_ = false;
};

// Whether the first size bytes of f hold only text (none when size is 0); the stream is left at
// its start.
bool first_bytes_are_text(std::FILE* f, int64_t size) {
  int64_t left = size;
  if (left <= 0 || book_seek(f, 0, SEEK_SET) != 0) return false;
  text_scan scan;
  unsigned char block[4096];
  bool text = true;
  while (text && left > 0) {
    const size_t want = left < int64_t(sizeof block) ? size_t(left) : sizeof block;
    const size_t n = std::fread(block, 1, want, f);
    text = n == want && scan.feed(block, n);
    left -= int64_t(n);
  }
  std::clearerr(f);
  book_seek(f, 0, SEEK_SET);
  return text && scan.complete();
}

std::string text_fault(const std::string& name) { return name + " holds only text"; }

}  // namespace

bool file_holds_only_text(std::FILE* f) {
  // The size when the reading begins bounds it, so that a file growing meanwhile ends it all the
  // same.
  if (book_seek(f, 0, SEEK_END) != 0) return false;
  return first_bytes_are_text(f, book_tell(f));
}

std::string book_text_fault(std::FILE* f, const std::string& name) {
  return file_holds_only_text(f) ? text_fault(name) : std::string();
}

std::string book_file_fault(const std::string& name) {
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(name, ec);
  if (status.type() == std::filesystem::file_type::not_found) return "no such file";
  if (ec) return "cannot be read (" + ec.message() + ")";
  // Only a regular file, opened without waiting: a device or a pipe never ends, or ends nowhere
  // near the size a seek reports. What stands there instead is said ("a FIFO, not a file").
  std::string why;
  std::FILE* f = open_without_waiting(name, &why);
  if (!f) return errno == 0 ? why : "cannot be read (" + why + ")";
  std::string fault;
  int64_t size = -1;
  if (book_seek(f, 0, SEEK_END) == 0) size = book_tell(f);
  if (size < 0 || book_seek(f, 0, SEEK_SET) != 0) {
    fault = std::string("cannot be read (") + std::strerror(errno) + ")";
  } else if (size % BOOK_REC_SIZE != 0) {
    fault = std::to_string(size) + " bytes are not a whole number of " +
            std::to_string(BOOK_REC_SIZE) + "-byte records";
  }
  // Keys in ascending order, equal neighbours allowed: a key found twice harms no lookup.
  constexpr int64_t BLOCK = 4096;
  std::vector<unsigned char> block(size_t(BLOCK) * BOOK_REC_SIZE);
  const int64_t count = size > 0 ? size / BOOK_REC_SIZE : 0;
  uint64_t previous = 0;
  for (int64_t first = 0; fault.empty() && first < count; first += BLOCK) {
    const int64_t n = count - first < BLOCK ? count - first : BLOCK;
    const size_t bytes = size_t(n) * BOOK_REC_SIZE;
    if (std::fread(block.data(), 1, bytes, f) != bytes) {
      fault = std::ferror(f) ? std::string("cannot be read (") + std::strerror(errno) + ")"
                             : std::string("shorter than its size");
      break;
    }
    for (int64_t i = 0; i < n && fault.empty(); i++) {
      const uint64_t key = decode_book_rec(&block[size_t(i) * BOOK_REC_SIZE]).key;
      if (first + i > 0 && key < previous)
        fault = "records " + std::to_string(first + i - 1) + " and " + std::to_string(first + i) +
                " are out of key order";
      previous = key;
    }
  }
  if (fault.empty() && first_bytes_are_text(f, size)) fault = text_fault(name);
  std::fclose(f);
  return fault;
}

std::FILE* open_book(const char* name, std::string* opened) {
  const std::string in_program_directory = std::string(exec_path) + name;
  std::FILE* f = open_without_waiting(in_program_directory);
  if (f) {
    if (opened) *opened = in_program_directory;
    return f;
  }
  f = open_without_waiting(name);
  if (f && opened) *opened = name;
  return f;
}

namespace {

// Reads n records from record number index into bytes: one positioned read where the platform
// has one, so that a probe costs one system call and leaves the stream's position alone.
bool read_records_at(std::FILE* f, int64_t index, int64_t n, unsigned char* bytes) {
  const size_t size = static_cast<size_t>(n) * BOOK_REC_SIZE;
#ifdef _WIN32
  return book_seek(f, index * BOOK_REC_SIZE, SEEK_SET) == 0 && std::fread(bytes, 1, size, f) == size;
#else
  return pread(fileno(f), bytes, size, static_cast<off_t>(index * BOOK_REC_SIZE)) ==
         static_cast<ssize_t>(size);
#endif
}

bool read_record_at(std::FILE* f, int64_t index, book_rec* r) {
  unsigned char bytes[BOOK_REC_SIZE];
  if (!read_records_at(f, index, 1, bytes)) return false;
  *r = decode_book_rec(bytes);
  return true;
}

// Below this many records the rest of the search range is read in one go.
constexpr int64_t BLOCK_RECORDS = 128;

}  // namespace

// A lower-bound binary search over record numbers: the first record whose key is not below the
// target, read once more at the end, decides. About log2(count) + 1 reads.
bool find_key(uint64_t key, int64_t count, book_rec* r, std::FILE* f, int64_t* index) {
  int64_t lo = 0, hi = count;
  book_rec probe, upper;   // upper: the last record read whose key is not below the target
  int64_t upper_at = -1;
  unsigned char block[BLOCK_RECORDS * BOOK_REC_SIZE];
  int64_t block_at = -1;  // record number of block[0] once the rest of the range is in memory
  while (lo < hi) {
    if (block_at < 0 && hi - lo <= BLOCK_RECORDS && read_records_at(f, lo, hi - lo, block))
      block_at = lo;  // the search goes on without further reads
    const int64_t mid = lo + (hi - lo) / 2;
    if (block_at >= 0) {
      probe = decode_book_rec(&block[(mid - block_at) * BOOK_REC_SIZE]);
    } else if (!read_record_at(f, mid, &probe)) {
      hi = mid;  // an unreadable record ends the search below it
      continue;
    }
    *r = probe;
    if (probe.key < key) {
      lo = mid + 1;
    } else {
      hi = mid;
      upper = probe;
      upper_at = mid;
    }
  }
  if (index) *index = lo;
  if (lo < count && (lo == upper_at || read_record_at(f, lo, &upper))) {
    *r = upper;
    if (upper.key == key) {
      book_seek(f, lo * BOOK_REC_SIZE, SEEK_SET);
      return true;
    }
  }
  r->key = key;
  return false;
}

int find_record(const position& p, move m, int64_t count, book_rec* buffer, std::FILE* f) {
  position next = p;
  if (!next.exec_move(m, 0)) return 0;
  int64_t index = -1;
  if (!find_key(next.hcode, count, buffer, f, &index)) return 0;
  book_found_index = index;
  return 1;
}

int comp_book_rec(const void* a, const void* b) {
  const uint64_t ka = static_cast<const book_rec*>(a)->key;
  const uint64_t kb = static_cast<const book_rec*>(b)->key;
  return ka < kb ? -1 : ka > kb ? 1 : 0;
}
