#include "gui/saved_game.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "board/form.h"
#include "control/control.h"
#include "control/file_opening.h"
#include "control/game_rec.h"
#include "control/whole_file_writer.h"
#include "control/xboard.h"
#include "gui/board_logic.h"

namespace {

constexpr uint8_t MAGIC[4] = {'C', 'V', 'S', 'G'};
constexpr uint16_t VERSION_1 = 1;
constexpr uint16_t VERSION_2 = 2;  // version 1 with the set-up's counters
constexpr size_t MAX_FILE = 1 << 20;  // far above the longest game

void put_u8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}
void put_i32(std::vector<uint8_t>& out, int32_t v) { put_u32(out, uint32_t(v)); }
void put_f32(std::vector<uint8_t>& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  put_u32(out, bits);
}
void put_text(std::vector<uint8_t>& out, const std::string& s) {
  put_u8(out, uint8_t(s.size()));
  out.insert(out.end(), s.begin(), s.end());
}

// Reads fields from the bytes of a file; any read past the end marks the reader failed.
struct reader {
  const uint8_t* p;
  size_t left;
  bool ok = true;

  bool take(size_t n) {
    if (!ok || left < n) return ok = false;
    return true;
  }
  uint8_t u8() {
    if (!take(1)) return 0;
    left--;
    return *p++;
  }
  uint16_t u16() {
    if (!take(2)) return 0;
    const uint16_t v = uint16_t(p[0] | p[1] << 8);
    p += 2;
    left -= 2;
    return v;
  }
  uint32_t u32() {
    if (!take(4)) return 0;
    const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    p += 4;
    left -= 4;
    return v;
  }
  int32_t i32() { return int32_t(u32()); }
  float f32() {
    const uint32_t bits = u32();
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  // A text of at most limit bytes, every one printable.
  std::string text(size_t limit) {
    const size_t n = u8();
    if (n > limit || !take(n)) {
      ok = false;
      return std::string();
    }
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    left -= n;
    for (char c : s)
      if (c < 32 || c > 126) ok = false;
    return s;
  }
};

std::string square_name(int s) {
  return std::string(1, char('a' + file_of(s))) + char('1' + rank_of(s));
}

std::string castling_field(const position& p) {
  std::string s;
  static const int rights[2][2] = {{BLACK_OO, BLACK_OOO}, {WHITE_OO, WHITE_OOO}};  // [colour][wing]
  for (int c = WHITE; c >= BLACK; c--) {
    for (int w = 0; w < 2; w++) {
      const int r = p.castle_rook[w][c];
      if (!(p.castle & rights[c][w]) || r < 0 || r > 63) continue;
      // The learning form castles only with the corner rooks and reads only K, Q, k and q.
      if constexpr (learning_form)
        s += c == WHITE ? "KQ"[w] : "kq"[w];
      else
        s += char((c == WHITE ? 'A' : 'a') + file_of(r));
    }
  }
  return s.empty() ? "-" : s;
}

bool in_range(float v, float low, float high) { return std::isfinite(v) && v >= low && v <= high; }

// What is wrong with the first eight bytes of a saved game (magic word, version, zero), or null
// when they are those of this program's saved games.
const char* header_error(const uint8_t* data, size_t size) {
  if (size < 8 || std::memcmp(data, MAGIC, 4) != 0) return "not a Corvane saved game";
  const int version = data[4] | data[5] << 8;
  if ((version != VERSION_1 && version != VERSION_2) || (data[6] | data[7] << 8) != 0)
    return "a saved game of another version";
  return nullptr;
}

}  // namespace

std::vector<uint8_t> encode_saved_game(const game_rec& g) {
  // The set-up's counters as a FEN gives them: the half-move clock, and the move number of the
  // half-move at which the set-up position is to be played.
  const int clock = g.reset_pos.fifty;
  const int move_number = (g.reset_half_move + 1) / 2;
  const bool counters = clock != 0 || move_number != 1;
  std::vector<uint8_t> out(MAGIC, MAGIC + 4);
  put_u16(out, counters ? VERSION_2 : VERSION_1);
  put_u16(out, 0);
  char placement[96];
  edit_board_text(reinterpret_cast<const char*>(g.reset_pos.sq), placement);
  put_text(out, placement);
  put_u8(out, g.reset_pos.wtm ? 'w' : 'b');
  put_text(out, castling_field(g.reset_pos));
  put_text(out, g.reset_pos.ep ? square_name(g.reset_pos.ep) : "-");
  if (counters) {
    put_u16(out, uint16_t(clock));
    put_u16(out, uint16_t(move_number));
  }
  int count = g.half_move - g.reset_half_move;
  if (count < 0) count = 0;
  if (count > MAX_GAME - 1) count = MAX_GAME - 1;
  put_u16(out, uint16_t(count));
  for (int k = 0; k < count; k++) put_u32(out, g.move_history[g.reset_half_move - 1 + k].code());
  for (int v : {g.p_side, g.book, g.force, g.mttc, g.omttc, g.game_over, g.skill}) put_i32(out, v);
  for (float v : {float(g.inc), g.base, g.timeleft[BLACK], g.timeleft[WHITE]}) put_f32(out, v);
  put_text(out, std::string(g.result_text, strnlen(g.result_text, sizeof g.result_text)));
  return out;
}

int load_saved_game(const uint8_t* data, size_t size, std::string* error) {
  reader in{data, size};
  auto fail = [&](const char* why) {
    *error = why;
    return 0;
  };
  if (const char* bad = header_error(data, size)) return fail(bad);
  const bool counters = (data[4] | data[5] << 8) == VERSION_2;
  in.p += 8;
  in.left -= 8;
  const std::string placement = in.text(90);
  const char side = char(in.u8());
  const std::string castling = in.text(4);
  const std::string en_passant = in.text(2);
  int clock = 0;
  int move_number = 1;
  if (counters) {
    clock = in.u16();
    move_number = in.u16();
  }
  const int count = in.u16();
  if (!in.ok || clock > MAX_HALF_MOVE_CLOCK || move_number < 1 || move_number > MAX_MOVE_NUMBER)
    return fail("damaged saved game");
  // The moves are recorded from the set-up's half-move on, and the searches of the game that
  // goes on write their keys behind the last of them.
  if (count > MAX_GAME - 2 * MAX_PLY - 10 - 2 * (move_number - 1))
    return fail("damaged saved game");
  std::vector<move> moves(count);
  for (int k = 0; k < count; k++) moves[k] = move::from_code(in.u32());
  int32_t v[7];
  for (int32_t& x : v) x = in.i32();
  float f[4];
  for (float& x : f) x = in.f32();
  const std::string result = in.text(39);
  if (!in.ok || in.left != 0) return fail("damaged saved game");
  const int p_side = v[0], book = v[1], force = v[2], mttc = v[3], omttc = v[4],
            game_over = v[5], skill = v[6];
  if (p_side < 0 || p_side > 1 || book < 0 || book > 1 || force < 0 || force > 1 ||
      game_over < 0 || game_over > 1 || mttc < 0 || mttc > 1000000 || omttc < 0 ||
      omttc > 1000000 || skill < 1 || skill > 100)
    return fail("damaged saved game");
  // A clock has no upper bound: each control adds its base to it, and the time allotment holds
  // any clock. One overdrawn by more than a billion centiseconds is no clock of a game.
  const float most = std::numeric_limits<float>::max();
  if (!in_range(f[0], 0, 1e6f) || !in_range(f[1], 0, 1e8f) || !in_range(f[2], -1e9f, most) ||
      !in_range(f[3], -1e9f, most))
    return fail("damaged saved game");
  // The window's limit (earlier windows took bases up to a million minutes).
  if (f[1] > 60.0 * MAX_BASE_MINUTES) {
    *error = "the saved time control's base is over " + std::to_string(int(MAX_BASE_MINUTES)) +
             " minutes";
    return 0;
  }
  if (side != 'w' && side != 'b') return fail("damaged saved game");

  // Set up and replay in a record of our own; the set-up also writes the castling masks, which
  // are put back when the game is refused.
  int saved_mask[64];
  std::memcpy(saved_mask, castle_mask, sizeof saved_mask);
  std::unique_ptr<game_rec> staged(new game_rec);
  auto refuse = [&](const std::string& why) {
    std::memcpy(castle_mask, saved_mask, sizeof saved_mask);
    return fail(why.c_str());
  };
  // The window shows the reason in its alert; nothing goes to standard output.
  const char* why = "";
  const std::string clock_text = std::to_string(clock);
  const std::string number_text = std::to_string(move_number);
  if (!staged->setboard(placement.c_str(), side, castling.c_str(), en_passant.c_str(),
                        clock_text.c_str(), number_text.c_str(), &why))
    return refuse(std::string("the saved set-up position is not valid: ") + why);
  game_rec& s = *staged;
  for (int k = 0; k < count; k++) {
    const move m = moves[k];
    position next = s.pos;
    if (!legal_move(s.pos, m) || !next.exec_move(m, 0)) return refuse("an illegal move in the saved game");
    char san[16];
    s.pos.print_move(m, san, &s.ts);
    std::strncpy(s.lastmove, san, sizeof s.lastmove - 1);
    s.lastmove[sizeof s.lastmove - 1] = 0;
    s.move_history[s.half_move - 1] = m;
    s.last_pos = s.pos;
    s.pos = next;
    s.half_move++;
    s.hash_history[s.half_move - 1] = s.pos.hcode;
  }

  // Valid: the running game takes the loaded one over. The search record keeps its own links.
  game.pos = s.pos;
  game.pos.check = game.pos.attacked(game.pos.plist[game.pos.wtm][KING][1], game.pos.wtm ^ 1);
  game.last_pos = s.last_pos;
  game.temp_pos = s.pos;
  game.reset_pos = s.reset_pos;
  std::memcpy(game.move_history, s.move_history, sizeof game.move_history);
  std::memcpy(game.hash_history, s.hash_history, sizeof game.hash_history);
  game.half_move = s.half_move;
  game.reset_half_move = s.reset_half_move;
  game.p_side = p_side;
  game.book = book;
  game.force = force;
  game.mttc = mttc;
  game.omttc = omttc;
  game.inc = static_cast<decltype(game.inc)>(f[0]);  // whole seconds in the learning form
  game.base = f[1];
  game.timeleft[BLACK] = f[2];
  game.timeleft[WHITE] = f[3];
  game.skill = skill;
  // Only an ended game has a result; a file written while a stale one was kept may hold one.
  game.clear_result();
  if (game_over) {
    game.game_over = 1;
    std::snprintf(game.result_text, sizeof game.result_text, "%s", result.c_str());
  }
  std::memcpy(game.lastmove, s.lastmove, sizeof game.lastmove);
  game.learn_count = game.learn_won = 0;
  game.best = move();
  game.ts.pondering = 0;
  game.ts.ponder_done = 0;
  game.forget_predictions();
  game.ts.shown_move = move();
  game.pos.allmoves(&game.movelist, &game.ts);
  // A position without a legal move is over whatever the file says (one saved by a window that
  // left a set-up mate open): it ends as the move into it would have ended it.
  end_game_without_moves(game);
  return 1;
}

int save_game_file(const char* path, std::string* error) {
  const std::vector<uint8_t> bytes = encode_saved_game(game);
  return write_whole_file(path, std::string(bytes.begin(), bytes.end()), true, error) ? 1 : 0;
}

int export_game_file(const char* path, const std::string& text, std::string* error) {
  return write_whole_file(path, text, false, error) ? 1 : 0;
}

int load_game_file(const char* path, std::string* error) {
  // Only a regular file: a FIFO or a device chosen in the dialogue would hold the window until
  // it gave something.
  std::string why;
  std::FILE* f = open_without_waiting(path, &why);
  if (!f) {
    *error = std::string("cannot open ") + path + ": " + why;
    return 0;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    bytes.insert(bytes.end(), chunk, chunk + n);
    if (bytes.size() > MAX_FILE) break;
  }
  const bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) {
    *error = std::string("cannot read ") + path;
    return 0;
  }
  if (bytes.size() > MAX_FILE) {
    const char* bad = header_error(bytes.data(), bytes.size());
    *error = bad ? bad : "the saved game is too large (over 1 MB)";
    return 0;
  }
  return load_saved_game(bytes.data(), bytes.size(), error);
}
