#include "control/control.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "control/files.h"
#include "control/game_rec.h"
#include "control/input.h"

namespace {

// The result written into a saved game, from the current position alone.
const char* result_of_position() {
  position probe = game.pos;
  switch (probe.in_check_mate()) {
    case 1:
      return probe.wtm ? " 0-1 {Black Mates}" : " 1-0 {White Mates}";
    case 2:
      return " 1/2-1/2 {Stalemate}";
    default:
      return game.pos.fifty >= 100 ? " 1/2-1/2 {50 moves}" : " adjourned";
  }
}

// Reads one word of the dialogue; false at the end of input, which ends the run.
bool answer(const char* prompt, char* out, size_t size) {
  std::fputs(prompt, stdout);
  std::fflush(stdout);
  if (input_word(out, size) == INPUT_OK) return true;
  end_input();
  return false;
}

}  // namespace

std::string game_text(const game_rec& g, const char* event, const char* date, const char* white,
                      const char* black, const std::string& result) {
  std::string text = std::string("[Event: ") + event + " ]" + "\n[Date: " + date + " ]" +
                     "\n[White: " + white + " ]" + "\n[Black: " + black + " ]" +
                     "\n[Result: " + result + " ]\n\n";
  // The generator reads the record's killers and history only.
  tree_search* ts = const_cast<tree_search*>(&g.ts);
  position replay = g.reset_pos;
  for (int k = g.reset_half_move; k < g.half_move && k <= MAX_GAME; ++k) {
    const move m = g.move_history[k - 1];
    if (!legal_move(replay, m)) break;
    char san[16];
    replay.print_move(m, san, ts);
    if (replay.wtm) text += std::to_string((k + 1) / 2) + ". ";
    text += san;
    text += " ";
    if (k % 8 == 0) text += "\n";
    replay.exec_move(m, 0);
  }
  return text + result;
}

int write_game(const char* file, const char* event, const char* date, const char* white,
               const char* black, std::string* error) {
  const std::string text = game_text(game, event, date, white, black, result_of_position());
  std::string ignored;
  return write_whole_file(file, text, false, error ? error : &ignored) ? 1 : 0;
}

void save_game() {
  // One more character than a name may have, so that a longer name is seen and refused rather
  // than cut to another name.
  char file[4097];
  char custom[8];
  char event[256] = "Chess Match", date[256] = "??.??.????", white[256], black[256];
  if (!answer("\nFile Name : ", file, sizeof file)) return;
  if (!answer("Custom Header? (y/n): ", custom, sizeof custom)) return;
  if (custom[0] == 'y' || custom[0] == 'Y') {
    if (!answer("Event: ", event, sizeof event) || !answer("Date: ", date, sizeof date) ||
        !answer("White: ", white, sizeof white) || !answer("Black: ", black, sizeof black))
      return;
  } else {
    std::strcpy(white, game.p_side ? "Human" : "Corvane");
    std::strcpy(black, game.p_side ? "Corvane" : "Human");
  }
  if (std::strlen(file) >= sizeof file - 1) {
    std::printf("Error (file name too long)\n");
    return;
  }
  std::string error;
  if (!write_game(file, event, date, white, black, &error))
    std::printf("Error (%s)\n", error.c_str());
}
