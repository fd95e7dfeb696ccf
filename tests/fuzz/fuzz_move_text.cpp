// Any bytes as move text against a few positions: parse_move reads nothing past its text, and a
// move it accepts is legal and prints as text that reads back to the same move.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "control/game_rec.h"
#include "fuzz_common.h"

namespace {

struct fen_fields { const char* board; char side; const char* castling; const char* ep; };

const fen_fields POSITIONS[] = {
  {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-"},
  {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R", 'w', "KQkq", "-"},
  {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1", 'w', "kq", "-"},
  {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R", 'w', "KQ", "-"},
  {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8", 'w', "-", "-"},
  {"4k3/8/8/3pP3/8/8/8/4K3", 'w', "-", "d6"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const fen_fields& f = POSITIONS[data[0] % (sizeof POSITIONS / sizeof POSITIONS[0])];
  if (!game.setboard(f.board, f.side, f.castling, f.ep)) fuzz_fail("fixture rejected");
  data++;
  size--;

  // The text is handed over in a buffer of exactly its own length, so a read past its end
  // is caught by the address sanitizer.
  char* text = new char[size + 1];
  std::memcpy(text, data, size);
  text[size] = 0;
  position p = game.pos;
  move m = p.parse_move(text, &fuzz_tree());
  delete[] text;
  if (m.is_null()) return 0;

  static move_list list;
  p.allmoves(&list, &fuzz_tree());
  bool listed = false;
  for (int i = 0; i < list.count; i++) listed |= list.mv[i].m == m;
  if (!listed) fuzz_fail("parsed move is not generated");
  position child = p;
  if (!child.exec_move(m, 0)) fuzz_fail("parsed move is illegal");
  char out[16] = {};
  p.print_move(m, out, &fuzz_tree());
  if (p.parse_move(out, &fuzz_tree()) != m) fuzz_fail("printed move does not read back");
  return 0;
}
