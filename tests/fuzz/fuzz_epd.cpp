// Any bytes as one line of an EPD test suite: the record splits within its bounds, its position
// is set up or refused, and its best or avoided moves read against that position.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "control/epd.h"
#include "control/game_rec.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The line is handed over in a buffer of exactly its own length.
  char* line = new char[size + 1];
  std::memcpy(line, data, size);
  line[size] = 0;
  static epd_record rec;
  epd_status status = parse_epd_line(line, &rec);
  delete[] line;
  if (status != EPD_RECORD) return 0;

  if (std::memchr(rec.board, 0, sizeof rec.board) == nullptr ||
      std::memchr(rec.castling, 0, sizeof rec.castling) == nullptr ||
      std::memchr(rec.en_passant, 0, sizeof rec.en_passant) == nullptr ||
      std::memchr(rec.label, 0, sizeof rec.label) == nullptr)
    fuzz_fail("unterminated field");
  if (rec.move_count < 0 || rec.move_count > EPD_MAX_MOVES) fuzz_fail("move count out of range");

  if (!game.setboard(rec.board, rec.side, rec.castling, rec.en_passant)) return 0;
  fuzz_check_moves(game.pos);
  for (int i = 0; i < rec.move_count; i++) {
    if (std::memchr(rec.moves[i], 0, EPD_MOVE_SIZE) == nullptr) fuzz_fail("unterminated move");
    position p = game.pos;
    move m = p.parse_move(rec.moves[i], &fuzz_tree());
    if (!m.is_null() && !p.exec_move(m, 0)) fuzz_fail("parsed move is illegal");
  }
  return 0;
}
