/*
 * Each question flushes its prompt, reads one answer and maps the input status to true, or to
 * false after a message.
 */
#include "book/book_dialogue.h"

#include <cstdio>

#include "control/control.h"
#include "control/input.h"

namespace {

// End of input ends the run as well, as it does everywhere else.
bool input_ended() {
  std::printf("\n Input ended.\n");
  end_input();
  // The constant false lets both callers return this call directly.
  return false;
}

}  // namespace

bool ask_word(const char* prompt, char* out, size_t size) {
  std::fputs(prompt, stdout);
  // The prompt has no line end, so buffered output could otherwise stay unseen during the read.
  std::fflush(stdout);
  const input_status s = input_whole_word(out, size);
  if (s == INPUT_EOF) return input_ended();
  if (s == INPUT_BAD) {
    std::printf(" Answer refused: it holds a NUL character.\n");
    return false;
  }
  if (s == INPUT_LONG) {
    std::printf(" Answer too long.\n");
    return false;
  }
  return true;
}

bool ask_int(const char* prompt, int* out) {
  std::fputs(prompt, stdout);
  std::fflush(stdout);
  const input_status s = input_int(out);
  if (s == INPUT_EOF) return input_ended();
  if (s != INPUT_OK) {
    std::printf(" Not a number.\n");
    // Keeps the rejected text from being read as the next answer.
    input_drop_line();
    return false;
  }
  return true;
}
