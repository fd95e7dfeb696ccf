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

// What became of the answers of the dialogue: each that cannot be used as typed refuses the save,
// which is said once the dialogue has reached its end (so that no answer is taken for a command).
struct answers_status {
  bool nul = false;       // one holds a NUL character: it can be no file name or header text
  bool too_long = false;  // one does not fit whole: cut, it would be another name or text
};

// Reads one word of the dialogue, noting in *status an answer that cannot be used; false at the
// end of input, which ends the run. The word is used as it stands unless only its first character
// counts (first_only), which is then kept whatever the word's length.
bool answer(const char* prompt, char* out, size_t size, answers_status* status,
            bool first_only = false) {
  std::fputs(prompt, stdout);
  std::fflush(stdout);
  const input_status s = first_only ? input_word(out, size) : input_whole_word(out, size);
  if (s == INPUT_EOF) {
    end_input();
    return false;
  }
  if (s == INPUT_BAD) status->nul = true;
  if (s == INPUT_LONG) status->too_long = true;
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
  // A name or header answer longer than its buffer keeps is refused whole, never cut: a file
  // name to 4095 characters, a header text to 255.
  char file[4096];
  char custom[8];
  char event[256] = "Chess Match", date[256] = "??.??.????", white[256], black[256];
  answers_status name;
  answers_status header;
  if (!answer("\nFile Name : ", file, sizeof file, &name)) return;
  if (!answer("Custom Header? (y/n): ", custom, sizeof custom, &header, true)) return;
  if (!header.nul && (custom[0] == 'y' || custom[0] == 'Y')) {
    if (!answer("Event: ", event, sizeof event, &header) ||
        !answer("Date: ", date, sizeof date, &header) ||
        !answer("White: ", white, sizeof white, &header) ||
        !answer("Black: ", black, sizeof black, &header))
      return;
  } else {
    std::strcpy(white, game.p_side ? "Human" : "Corvane");
    std::strcpy(black, game.p_side ? "Corvane" : "Human");
  }
  if (name.nul) {
    std::printf("Error (not a file name, it holds a NUL character): %s\n", file);
    return;
  }
  if (header.nul) {
    std::printf("Error (an answer holds a NUL character): nothing saved\n");
    return;
  }
  if (name.too_long) {
    std::printf("Error (file name too long)\n");
    return;
  }
  if (header.too_long) {
    std::printf("Error (an answer is too long): nothing saved\n");
    return;
  }
  std::string error;
  if (!write_game(file, event, date, white, black, &error))
    std::printf("Error (%s)\n", error.c_str());
}
