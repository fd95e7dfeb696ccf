// Any bytes as a saved game of the board window: the loader either replaces the game by a valid
// one (its position agrees with its board and with the replay of its moves) or leaves the
// running game exactly as it was.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "control/game_rec.h"
#include "fuzz_common.h"
#include "gui/saved_game.h"

namespace {

std::vector<uint8_t> snapshot() {
  std::vector<uint8_t> s = encode_saved_game(game);
  const uint8_t* mask = reinterpret_cast<const uint8_t*>(castle_mask);
  s.insert(s.end(), mask, mask + sizeof castle_mask);
  const uint8_t* pos = reinterpret_cast<const uint8_t*>(&game.pos);
  s.insert(s.end(), pos, pos + sizeof game.pos);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    gen_check_table();
    ready = true;
  }
  // Start each input from a game with some history, so that "unchanged" means something.
  game.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-");
  for (const char* text : {"e4", "c5", "Nf3"}) {
    game.best = game.pos.parse_move(text, &game.ts);
    game.move_history[game.half_move - 1] = game.best;
    position next = game.pos;
    if (!next.exec_move(game.best, 0)) fuzz_fail("set-up move");
    game.pos = next;
    game.half_move++;
    game.hash_history[game.half_move - 1] = game.pos.hcode;
  }
  const std::vector<uint8_t> before = snapshot();

  std::string error;
  if (!load_saved_game(data, size, &error)) {
    if (error.empty()) fuzz_fail("refused without a reason");
    if (snapshot() != before) fuzz_fail("a refused file changed the game");
    return 0;
  }
  // Accepted: the game replays from its set-up to the position it holds.
  fuzz_check_moves(game.pos);
  position p = game.reset_pos;
  for (int k = game.reset_half_move; k < game.half_move; k++)
    if (!p.exec_move(game.move_history[k - 1], 0)) fuzz_fail("history does not replay");
  if (p.hcode != game.pos.hcode || std::memcmp(p.sq, game.pos.sq, sizeof p.sq) != 0)
    fuzz_fail("replayed history does not reach the position");
  // Saving it again gives a file that loads to the same game.
  const std::vector<uint8_t> again = encode_saved_game(game);
  if (!load_saved_game(again.data(), again.size(), &error)) fuzz_fail("a loaded game does not reload");
  if (encode_saved_game(game) != again) fuzz_fail("reload changed the game");
  return 0;
}
