// Any bytes as the four FEN fields of a set-up: a rejected set-up keeps the previous position,
// an accepted one must be a consistent position whose moves all make and read back.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "control/game_rec.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static char text[512];
  if (size >= sizeof text) size = sizeof text - 1;
  std::memcpy(text, data, size);
  text[size] = 0;

  // Split into at most four fields at white space; missing fields stay empty.
  const char* field[4] = {"", "", "", ""};
  char* p = text;
  for (int f = 0; f < 4; f++) {
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') p++;
    if (!*p) break;
    field[f] = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') p++;
    if (*p) *p++ = 0;
  }

  const position before = game.pos;
  if (game.setboard(field[0], field[1][0], field[2], field[3])) {
    fuzz_check_moves(game.pos);
  } else if (std::memcmp(&before, &game.pos, sizeof before) != 0) {
    fuzz_fail("a rejected set-up changed the position");
  }
  return 0;
}
