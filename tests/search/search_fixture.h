// Set-up shared by the search tests: positions from FEN text, a search state that depends only
// on the position and the depth, move text in coordinates, and captured standard output.
#ifndef CORVANE_TESTS_SEARCH_SEARCH_FIXTURE_H
#define CORVANE_TESTS_SEARCH_SEARCH_FIXTURE_H

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "control/game_rec.h"
#include "control/settings.h"
#include "search/hash.h"
#include "search/search.h"
#include "bench_core.h"

// Sets the global game up from the first four fields of a FEN record.
inline bool set_fen(const std::string& fen) { return set_position(fen.c_str()); }

// Empty tables, a tree without carried-over state, no book, no output and ample time: a search
// then depends only on the position and max_depth.
inline void fresh_search_state(int max_depth) {
  clear_search_state(max_depth);
  post = 0;
  xboard = 0;
  logging = 0;
  input_test = 0;
}

// A fixed-depth search of the game's current position with a target no clock reaches.
inline move search_current(int max_depth) {
  fresh_search_state(max_depth);
  return game.ts.search(game.pos, 100000000, game.half_move, &game);
}

inline std::string coord(move m) {
  if (m.is_null()) return "0000";
  std::string s;
  s += char('a' + file_of(m.from));
  s += char('1' + rank_of(m.from));
  s += char('a' + file_of(m.to));
  s += char('1' + rank_of(m.to));
  if (m.type & MOVE_PROMOTE) s += " pnbrqk"[m.promote & 7];
  return s;
}

// The legal move of p written as text in coordinates, 0 when there is none.
inline move find_move(const position& p, const std::string& text) {
  position root = p;
  move_list list;
  root.allmoves(&list, &game.ts);
  for (int i = 0; i < list.count; i++) {
    position after = p;
    if (coord(list.mv[i].m) == text && after.exec_move(list.mv[i].m, 0)) return list.mv[i].m;
  }
  return move();
}

// Captures what fn writes to standard output.
template <class F>
std::string capture_stdout(F fn) {
  std::fflush(stdout);
  const int saved = dup(1);
  std::FILE* tmp = std::tmpfile();
  dup2(fileno(tmp), 1);
  fn();
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  std::string out;
  std::rewind(tmp);
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, tmp)) > 0) out.append(buf, n);
  std::fclose(tmp);
  return out;
}

#endif
