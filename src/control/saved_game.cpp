#include "control/control.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "control/game_rec.h"
#include "control/input.h"
#include "control/whole_file_writer.h"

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

// Reads one word of the dialogue; false at the end of input, which ends the run. *refused is set
// when the word holds a NUL character: it can be no file name or header text, and the dialogue
// goes on to its end (so that its answers are not taken for commands) to refuse the save.
bool answer(const char* prompt, char* out, size_t size, bool* refused) {
  std::fputs(prompt, stdout);
  std::fflush(stdout);
  const input_status s = input_word(out, size);
  if (s == INPUT_EOF) {
    end_input();
    return false;
  }
  if (s != INPUT_OK) *refused = true;
  return true;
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
  // Each half-move written, a move or the null move "--" that stands for a side that was passed
  // over by a side switch (white, black), is numbered and counted for the line breaks. Without a
  // switch n is the game's own half-move number.
  int n = g.reset_half_move;
  auto write = [&](bool white, const char* san) {
    if (white) text += std::to_string((n + 1) / 2) + ". ";
    text += san;
    text += " ";
    if (n % 8 == 0) text += "\n";
    n++;
  };
  for (int k = g.reset_half_move; k < g.half_move && k <= MAX_GAME; ++k) {
    const move m = g.move_history[k - 1];
    const int passed = replay.wtm;
    const int fit = fit_recorded_move(replay, m);
    if (!fit) break;
    if (fit == 2) write(passed, "--");
    char san[16];
    replay.print_move(m, san, ts);
    write(replay.wtm, san);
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
  bool bad_name = false;
  bool bad_answer = false;
  if (!answer("\nFile Name : ", file, sizeof file, &bad_name)) return;
  if (!answer("Custom Header? (y/n): ", custom, sizeof custom, &bad_answer)) return;
  if (!bad_answer && (custom[0] == 'y' || custom[0] == 'Y')) {
    if (!answer("Event: ", event, sizeof event, &bad_answer) ||
        !answer("Date: ", date, sizeof date, &bad_answer) ||
        !answer("White: ", white, sizeof white, &bad_answer) ||
        !answer("Black: ", black, sizeof black, &bad_answer))
      return;
  } else {
    std::strcpy(white, game.p_side ? "Human" : "Corvane");
    std::strcpy(black, game.p_side ? "Corvane" : "Human");
  }
  if (bad_name) {
    std::printf("Error (not a file name, it holds a NUL character): %s\n", file);
    return;
  }
  if (bad_answer) {
    std::printf("Error (an answer holds a NUL character): nothing saved\n");
    return;
  }
  if (std::strlen(file) >= sizeof file - 1) {
    std::printf("Error (file name too long)\n");
    return;
  }
  std::string error;
  if (!write_game(file, event, date, white, black, &error))
    std::printf("Error (%s)\n", error.c_str());
}
