// The engine's start-up, shared by the console programs and the board window: everything before
// the command-line arguments are applied.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "board/form.h"
#include "board/position.h"
#include "control/control.h"
#include "control/game_rec.h"
#include "control/logs.h"
#include "control/settings.h"
#include "learn/score_file.h"
#include "search/hash.h"
#include "search/tb_probe.h"

void start_up(const char* argv0) {
  if constexpr (learning_form) {
    // Every text reaches the interface as soon as it is written.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
  }
  set_program_directory(argv0);
  if constexpr (learning_form) start_code();
  set_hash_size(static_cast<unsigned>(HASH_SIZE));
  gen_check_table();
  read_param_file();
  if constexpr (learning_form) read_scores();

  game.book_learn_on = 0;
  game.skill = CHESS_SKILL < 1 ? 1 : CHESS_SKILL > 100 ? 100 : CHESS_SKILL;
  if constexpr (learning_form) {
    game.learn_armed = SCORE_LEARNING;
    game.book_learn_on = BOOK_LEARNING;
    // The book's choice draws from the key generator, seeded from the clock once the keys
    // are made.
    sgenrand(static_cast<long>(std::time(nullptr)));
  } else {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
  }

  init_tablebases();

  game.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-");
  if (logging) open_log();
}
