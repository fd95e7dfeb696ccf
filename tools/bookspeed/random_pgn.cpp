// Writes PGN games played by a seeded random mover, for measuring the book builder on large
// inputs: random_pgn GAMES [PLIES [SEED]] > games.pgn
//
// At each half-move the legal moves are taken in generation order and the k-th is played with
// chance 1/2^(k+1), so that openings repeat near the root and spread out further on, as in a
// real game collection. Every fourth game names this program as White and every fourth (offset
// by two) as Black; results rotate 1-0, 0-1, 1/2-1/2. The same arguments give the same file.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "control/game_rec.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: random_pgn GAMES [PLIES [SEED]]\n");
    return 2;
  }
  const long games = std::atol(argv[1]);
  const int plies = argc > 2 ? std::atoi(argv[2]) : 80;
  std::mt19937 rng(argc > 3 ? static_cast<unsigned>(std::atol(argv[3])) : 20261217u);
  const char* results[] = {"1-0", "0-1", "1/2-1/2"};
  game.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-");
  const position start = game.pos;
  std::string text;
  for (long n = 0; n < games; n++) {
    const char* result = results[n % 3];
    text = "[Event \"random " + std::to_string(n) + "\"]\n[Site \"?\"]\n[White \"" +
           (n % 4 == 0 ? "Corvane" : "Random") + "\"]\n[Black \"" + (n % 4 == 2 ? "Corvane" : "Random") +
           "\"]\n[Result \"" + result + "\"]\n\n";
    position p = start;
    int column = 0;
    for (int ply = 0; ply < plies; ply++) {
      move_list list;
      p.allmoves(&list, &game.ts);
      move legal[MAX_MOVES];
      int count = 0;
      for (int i = 0; i < list.count; i++) {
        position c = p;
        if (c.exec_move(list.mv[i].m, 0)) legal[count++] = list.mv[i].m;
      }
      if (count == 0) break;
      int k = 0;
      while (k + 1 < count && (rng() & 1)) k++;
      char san[16];
      p.print_move(legal[k], san, &game.ts);
      std::string word = p.wtm ? std::to_string(ply / 2 + 1) + ". " + san : san;
      if (column + int(word.size()) > 78) {
        text += "\n";
        column = 0;
      } else if (column > 0) {
        text += " ";
        column++;
      }
      text += word;
      column += int(word.size());
      p.exec_move(legal[k], 0);
    }
    text += std::string(" ") + result + "\n\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
  return 0;
}
