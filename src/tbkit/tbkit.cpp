// Registration, lookup and probing of the in-memory tables.
#include "tbkit/tbkit.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Table numbers 1..4; each table holds the material with its piece on the first side.
struct one_piece_table {
  int piece;                    // TB_QUEEN, TB_ROOK, TB_BISHOP or TB_KNIGHT
  bool registered;
  std::vector<int16_t> values;  // [side][index], built on first registration
};

one_piece_table tables[] = {
    {TB_QUEEN, false, {}}, {TB_ROOK, false, {}}, {TB_BISHOP, false, {}}, {TB_KNIGHT, false, {}}};
constexpr int TABLE_COUNT = int(sizeof tables / sizeof tables[0]);

void* cache_buffer = nullptr;
size_t cache_bytes = 0;

one_piece_table* registered_table(int t, int side) {
  if (t < 1 || t > TABLE_COUNT || (side != 0 && side != 1)) return nullptr;
  one_piece_table& tb = tables[t - 1];
  return tb.registered ? &tb : nullptr;
}

// True when dir holds the marker as a regular file that can be read. Only a regular file is
// opened: opening a FIFO in its place would wait for a writer, and hold the start-up with it.
bool has_marker(const char* dir) {
  if (dir == nullptr || dir[0] == '\0') return false;
  std::string path(dir);
  char last = path.back();
  if (last != '/' && last != '\\') path += '/';
  path += TB_MARKER;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream marker(path, std::ios::binary);
  return bool(marker);
}

// Index of a position: the first king, the second king, then the other men of the first side and
// of the second side, each a base-64 digit. Pieces of one type are taken in ascending square
// order, so the order in which the arrays list them does not matter.
INDEX calc_index(const int* first, const int* second, int ep, int invert) {
  (void)ep;  // no table with pawns is held, so the en-passant square never matters
  const int flip = invert ? 56 : 0;
  INDEX index = INDEX((first[4] & 63) ^ flip) * 64 + INDEX((second[4] & 63) ^ flip);
  for (const int* side : {first, second}) {
    int type[3], square[3], n = 0;
    for (int k = 1; k <= 3 && side[k] != 0; k++) {
      int t = side[k], s = (side[k + 4] & 63) ^ flip;
      int j = n++;
      for (; j > 0 && (type[j - 1] > t || (type[j - 1] == t && square[j - 1] > s)); j--) {
        type[j] = type[j - 1];
        square[j] = square[j - 1];
      }
      type[j] = t;
      square[j] = s;
    }
    for (int j = 0; j < n; j++) index = index * 64 + INDEX(square[j]);
  }
  return index;
}

}  // namespace

int IInitializeTb(const char* dir) {
  bool found = has_marker(dir);
  for (one_piece_table& tb : tables) {
    if (found && tb.values.empty()) {
      tb.values.resize(2 * TB_ONE_PIECE_SIZE);
      tb_build_one_piece(tb.piece, tb.values.data());
    }
    tb.registered = found;
  }
  return found ? TB_MAX_MEN : 0;
}

void VTbCloseFiles() {}

int FTbSetCacheSize(void* buffer, size_t bytes) {
  VTbCloseFiles();
  cache_buffer = bytes > 0 ? buffer : nullptr;
  cache_bytes = cache_buffer != nullptr ? bytes : 0;
  return cache_buffer != nullptr;
}

int IDescFindFromCounters(const int* counters) {
  // counters: [0..4] White pawns, knights, bishops, rooks, queens; [5..9] the same for Black.
  int white = 0, black = 0, type = 0;
  for (int k = 0; k < 5; k++) {
    if (counters[k] < 0 || counters[k + 5] < 0) return 0;
    white += counters[k];
    black += counters[k + 5];
    if (counters[k] + counters[k + 5] > 0) type = k + 1;
  }
  if (white + black != 1 || type == TB_PAWN) return 0;
  for (int t = 1; t <= TABLE_COUNT; t++)
    if (tables[t - 1].piece == type && tables[t - 1].registered) return white == 1 ? t : -t;
  return 0;
}

int FRegisteredFun(int t, int side) { return registered_table(t, side) != nullptr; }

PfnCalcIndex PfnIndCalcFun(int t, int side) {
  return registered_table(t, side) != nullptr ? calc_index : nullptr;
}

int L_TbtProbeTable(int t, int side, INDEX i) {
  one_piece_table* tb = registered_table(t, side);
  if (tb == nullptr || i >= INDEX(TB_ONE_PIECE_SIZE)) return TB_NO_ANSWER;
  return tb->values[size_t(side) * TB_ONE_PIECE_SIZE + size_t(i)];
}
