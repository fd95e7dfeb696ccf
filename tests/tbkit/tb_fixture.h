// Positions and tablebase directories for the tablebase tests.
#ifndef CORVANE_TESTS_TBKIT_TB_FIXTURE_H
#define CORVANE_TESTS_TBKIT_TB_FIXTURE_H

#include <string>

#include "board/position.h"

// A position from the first four FEN fields, with the squares, side, en-passant square, piece
// lists and piece counts filled in (what the tablebase adapter reads).
position tb_position(const char* fen);

// A fresh directory below the system's temporary directory, with the tablebase marker file when
// marked is true; removed again by the destructor.
struct tb_dir {
  std::string path;
  explicit tb_dir(bool marked);
  ~tb_dir();
};

#endif
