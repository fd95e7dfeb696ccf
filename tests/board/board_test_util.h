// Helpers shared by the board tests: setting up positions and playing moves given as text.
#ifndef CORVANE_TESTS_BOARD_TEST_UTIL_H
#define CORVANE_TESTS_BOARD_TEST_UTIL_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/position.h"
#include "control/game_rec.h"
#include "perft_lib.h"
#include "search/tree.h"

// A search record for the generator; its killers and history stay zero.
inline tree_search* scratch() {
  static tree_search ts;
  return &ts;
}

// The game's position after setting up fen; fails the test when it is refused.
inline position from_fen(const char* fen) {
  EXPECT_EQ(setup_fen(fen), 1) << fen;
  return game.pos;
}

inline int square(const char* text) { return (text[0] - 'a') + 8 * (text[1] - '1'); }

inline std::string text_of(move m) {
  char out[8];
  coordinate_text(m, out);
  return out;
}

// The generated move with this coordinate text, or with "O-O" / "O-O-O" the castling move;
// no move when there is none.
inline move find_move(position& p, const char* text) {
  move_list list;
  p.allmoves(&list, scratch());
  const std::string t = text;
  for (int i = 0; i < list.count; i++) {
    const move m = list.mv[i].m;
    if (t == "O-O" || t == "O-O-O") {
      if ((m.type & MOVE_CASTLE) && file_of(m.to) == (t == "O-O" ? 6 : 2)) return m;
    } else if (!(m.type & MOVE_CASTLE) && text_of(m) == t) {
      return m;
    }
  }
  return move();
}

// The list entry of the generated move with this text, or nullptr.
inline const move_rec* find_entry(const move_list& list, const char* text) {
  for (int i = 0; i < list.count; i++) {
    if (text_of(list.mv[i].m) == text) return &list.mv[i];
  }
  return nullptr;
}

// Plays the moves of a blank-separated list on p; fails the test at a move that is not
// generated or not legal.
inline void play(position& p, const char* moves) {
  char buf[256];
  std::strncpy(buf, moves, sizeof buf - 1);
  buf[sizeof buf - 1] = '\0';
  for (char* word = std::strtok(buf, " "); word; word = std::strtok(nullptr, " ")) {
    const move m = find_move(p, word);
    ASSERT_FALSE(m.is_null()) << "not generated: " << word;
    position next = p;
    ASSERT_EQ(next.exec_move(m, 0), 1) << "illegal: " << word;
    p = next;
  }
}

// 1 when the generated move with this text is legal in p; -1 when it is not generated.
inline int try_move(const position& p, const char* text, position* after = nullptr) {
  position copy = p;
  const move m = find_move(copy, text);
  if (m.is_null()) return -1;
  const int ok = copy.exec_move(m, 0);
  if (after) *after = copy;
  return ok;
}

#endif
