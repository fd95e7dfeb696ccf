// Saved games of the board window: a file format of our own. Fields are written one by one,
// little-endian, with fixed widths, behind a magic word and a version; the moves are kept, not
// the positions, and a loaded game is replayed from its set-up position with the legality test
// before it replaces the running game.
//
// Layout, version 1:
//   "CVSG"  magic            u16 version (1)       u16 zero
//   u8 n, n bytes            set-up placement (FEN field, n <= 90)
//   u8                       set-up side to move, 'w' or 'b'
//   u8 n, n bytes            set-up castling (FEN or file letters, n <= 4)
//   u8 n, n bytes            set-up en-passant square (n <= 2)
//   u16, u16                 version 2 only: the set-up's half-move clock and move number
//   u16 count, count x u32   the moves played since the set-up: from | to << 8 | type << 16 |
//                            promote << 24
//   i32 p_side, book, force, mttc, omttc, game_over, skill
//   f32 inc, base, timeleft[black], timeleft[white]
//   u8 n, n bytes            result text (n < 40)
// and nothing after it. A game set up with a half-move clock or a move number other than those
// of a fresh set-up (0 and 1) is written as version 2; every other game as version 1, which
// earlier builds read too.
#ifndef CORVANE_GUI_SAVED_GAME_H
#define CORVANE_GUI_SAVED_GAME_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct game_rec;

// The running game in the saved-game format.
std::vector<uint8_t> encode_saved_game(const game_rec& g);
// Replaces the running game (the global game) by the saved game in data, or, when the data is
// not a valid saved game, leaves it exactly as it was and says why in *error. 1 when replaced.
int load_saved_game(const uint8_t* data, size_t size, std::string* error);

// Writes the running game to path through a temporary file and a rename; 0 with *error set when
// any step fails (the old file is then left whole). The error names path, not the temporary file.
int save_game_file(const char* path, std::string* error);
// Writes the exported text of a game to path (text mode) the same way.
int export_game_file(const char* path, const std::string& text, std::string* error);
// Reads path and loads it as load_saved_game does.
int load_game_file(const char* path, std::string* error);

#endif
