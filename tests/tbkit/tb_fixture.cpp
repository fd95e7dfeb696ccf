/*
 * Builds positions from FEN text and creates and removes temporary tablebase directories.
 */
#include "tb_fixture.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tbkit/tbkit.h"

position tb_position(const char* fen) {
  position p{};
  int square = 56;
  const char* c = fen;
  for (; *c != ' ' && *c != '\0'; c++) {
    if (*c == '/') {
      // A full rank leaves square one past its last file, so after the eighth rank 64 - 16 = 48,
      // which is a7.
      square -= 16;
    } else if (std::isdigit(static_cast<unsigned char>(*c))) {
      square += *c - '0';
    } else {
      int colour = std::isupper(static_cast<unsigned char>(*c)) ? WHITE : BLACK;
      static const char letters[] = " pnbrqk";
      // The index in letters is the piece type; the leading space keeps 0 free, so p gives 1 and k
      // gives 6.
      int type = int(std::strchr(letters, std::tolower(static_cast<unsigned char>(*c))) - letters);
      p.sq[square] = int8_t(type + (colour == WHITE ? 8 : 0));
      int8_t* list = p.plist[colour][type];
      // Entry 0 counts the squares, which start at entry 1.
      list[++list[0]] = int8_t(square);
      if (type != PAWN) p.pieces[colour]++;
      square++;
    }
  }
  std::istringstream rest(c);
  std::string side, castling, ep;
  rest >> side >> castling >> ep;
  p.wtm = side == "w" ? WHITE : BLACK;
  // A "-" has length 1 and leaves ep at 0; d6 gives 3 + 8 * 5 = 43.
  if (ep.size() == 2) p.ep = (ep[0] - 'a') + 8 * (ep[1] - '1');
  return p;
}

tb_dir::tb_dir(bool marked) {
  // A name no other test process uses at the same time; nothing here throws.
  static int count = 0;
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = ".";
  std::random_device rd;
  std::filesystem::path dir = base / ("corvane-tb-" + std::to_string(rd()) + "-" +
                                      std::to_string(++count));
  std::filesystem::create_directories(dir, ec);
  // The unnamed stream closes at the end of this statement, so the marker is written out before
  // the constructor returns.
  if (marked) std::ofstream(dir / TB_MARKER) << "corvane tablebases\n";
  path = dir.string();
}

tb_dir::~tb_dir() {
  std::error_code ec;
  std::filesystem::remove_all(path, ec);
}
