#include "control/display.h"

#include <cstdio>

#include "board/position.h"
#include "control/game_rec.h"

namespace {

// Whole seconds of a clock in centiseconds, truncated; out-of-range clocks are clamped.
long whole_seconds(float centiseconds) {
  float s = centiseconds / 100.0f;
  if (!(s > -1e9f)) return -1000000000L;
  if (s > 1e9f) return 1000000000L;
  return static_cast<long>(s);
}

// The last move in SAN from the position before it. Writes nothing unless last_pos with the
// move made is the current position, so a stale record never prints a move of another game.
void last_move_text(char* out) {
  out[0] = '\0';
  const position& pos = game.pos;
  if (pos.last.is_null()) return;
  position before = game.last_pos;
  move_list list;
  before.allmoves(&list, &game.ts);
  bool generated = false;
  for (int i = 0; i < list.count; i++) {
    if (list.mv[i].m == pos.last) generated = true;
  }
  position after = before;
  if (!generated || !after.exec_move(pos.last, 0) || after.hcode != pos.hcode) return;
  before.print_move(pos.last, out, &game.ts);
}

}  // namespace

// Prints the board of game.pos with White at the bottom, Black's pieces in angle brackets and
// empty dark squares filled with colons; status lines stand beside ranks 8 to 3. A backspace
// before a cell's text makes a terminal overwrite the blank in front of it.
void drawboard() {
  const position& pos = game.pos;
  for (int rank = 7; rank >= 0; rank--) {
    std::printf("\n  +---+---+---+---+---+---+---+---+\n%d | ", rank + 1);
    for (int file = 0; file < 8; file++) {
      int code = pos.sq[file + 8 * rank];
      int type = piece_type(code);
      if (code == EMPTY) {
        std::fputs((file + rank) % 2 == 0 ? "\b:::| " : "  | ", stdout);
      } else if (piece_colour(code) == WHITE) {
        std::printf("%c | ", name[type]);
      } else {
        std::printf("\b<%c>| ", name[type]);
      }
    }
    switch (rank) {
      case 7:
        std::fputs(pos.wtm ? "   White to move" : "   Black to move", stdout);
        break;
      case 6:
        std::fputs("   castle: ", stdout);
        if (pos.castle & WHITE_OO) std::fputc('K', stdout);
        if (pos.castle & WHITE_OOO) std::fputc('Q', stdout);
        if (pos.castle & BLACK_OO) std::fputc('k', stdout);
        if (pos.castle & BLACK_OOO) std::fputc('q', stdout);
        if (!(pos.castle & 15)) std::fputc('-', stdout);
        break;
      case 5:
        if (pos.ep > 0 && pos.ep < 64)
          std::printf("   ep: %c%d", 'a' + file_of(pos.ep), rank_of(pos.ep) + 1);
        break;
      case 4: {
        char text[16];
        last_move_text(text);
        if (text[0]) std::printf("   last: %s", text);
        break;
      }
      case 3:
        std::printf("   fifty: %d", (pos.fifty + 1) / 2);
        break;
      case 2:
        if constexpr (learning_form) {
          // Seconds with their fraction.
          float cs = game.timeleft[game.p_side ? BLACK : WHITE];
          if (!(cs > -1e11f)) cs = -1e11f;
          if (cs > 1e11f) cs = 1e11f;
          std::printf("   Computer time: %.2f seconds", cs / 100.0);
        } else {
          std::printf("   Computer time: %ld seconds",
                      whole_seconds(game.timeleft[game.p_side ? BLACK : WHITE]));
        }
        break;
      default:
        break;
    }
  }
  std::fputs("\n  +---+---+---+---+---+---+---+---+", stdout);
  std::fputs("\n    a   b   c   d   e   f   g   h  \n\n", stdout);
}
