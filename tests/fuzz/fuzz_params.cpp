// Any bytes as a parameter file: reading ends, every word value stays a terminated string inside
// its buffer, and the numeric settings hold whatever the file gave without overrunning anything.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>

#include "control/control.h"
#include "control/settings.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  read_params(in);
  if (std::memchr(EGTB_PATH, 0, sizeof EGTB_PATH) == nullptr ||
      std::memchr(BOOK_FILE, 0, sizeof BOOK_FILE) == nullptr ||
      std::memchr(START_BOOK, 0, sizeof START_BOOK) == nullptr)
    fuzz_fail("unterminated file name");
  return 0;
}
