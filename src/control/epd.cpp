#include "control/epd.h"

#include <cctype>
#include <cstring>

namespace {

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

const char* skip_space(const char* p) {
  while (*p && is_space(*p)) p++;
  return p;
}

// Copies the word at p into out (cut to size - 1 characters) and returns the text behind it;
// *cut, when given, tells whether the word was cut.
const char* take_word(const char* p, char* out, int size, bool* cut = nullptr) {
  int n = 0;
  bool longer = false;
  while (*p && !is_space(*p)) {
    if (n < size - 1) out[n++] = *p;
    else longer = true;
    p++;
  }
  out[n] = '\0';
  if (cut) *cut = longer;
  return p;
}

bool is_number_word(const char* p) {
  if (*p == '\0' || is_space(*p)) return false;
  while (*p && !is_space(*p)) {
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    p++;
  }
  return true;
}

struct operation {
  const char* opcode;  // start of the opcode word
  const char* moves;   // first word after the opcode
  const char* end;     // text behind the word that holds ";" (or the end of the line)
};

// Reads one operation starting at p (which is not at white space or the end).
operation read_operation(const char* p) {
  operation op;
  op.opcode = p;
  while (*p && !is_space(*p)) p++;
  op.moves = skip_space(p);
  p = op.moves;
  if (std::strchr(op.opcode, ';') && std::strchr(op.opcode, ';') < op.moves) {
    op.end = op.moves;  // an opcode word that holds ";" itself has no operands
    return op;
  }
  while (*p) {
    const char* word = p;
    while (*p && !is_space(*p)) p++;
    const char* semi = static_cast<const char*>(std::memchr(word, ';', size_t(p - word)));
    p = skip_space(p);
    if (semi) break;
  }
  op.end = p;
  return op;
}

bool opcode_is(const operation& op, const char* name) {
  const size_t n = std::strlen(name);
  return std::strncmp(op.opcode, name, n) == 0 && (op.opcode[n] == '\0' || is_space(op.opcode[n]) ||
                                                   op.opcode[n] == ';');
}

}  // namespace

epd_status parse_epd_line(const char* line, epd_record* out) {
  std::memset(out, 0, sizeof *out);
  const char* p = skip_space(line);
  if (*p == '\0') return EPD_BLANK;
  if (*p == '*') return EPD_END;

  char side[EPD_FIELD_SIZE];
  p = skip_space(take_word(p, out->board, EPD_FIELD_SIZE));
  p = skip_space(take_word(p, side, EPD_FIELD_SIZE));
  p = skip_space(take_word(p, out->castling, EPD_FIELD_SIZE));
  p = skip_space(take_word(p, out->en_passant, EPD_FIELD_SIZE));
  if (out->en_passant[0] == '\0') return EPD_BAD;
  out->side = side[0];

  if (is_number_word(p)) {
    bool clock_cut = false;
    bool number_cut = false;
    const char* q = skip_space(take_word(p, out->half_move_clock, EPD_COUNTER_SIZE, &clock_cut));
    if (is_number_word(q)) {
      p = skip_space(take_word(q, out->move_number, EPD_COUNTER_SIZE, &number_cut));
      // A counter is taken as it stands or not at all: cut, a move number of twenty digits
      // 00...0100 would be 0.
      if (clock_cut || number_cut) return EPD_BAD;
    } else {
      out->half_move_clock[0] = '\0';  // a lone number is no FEN's counters
    }
  }
  if (*p == '\0') return EPD_RECORD;

  operation chosen = read_operation(p);
  for (const char* q = p; *q;) {
    const operation op = read_operation(q);
    if (opcode_is(op, "bm") || opcode_is(op, "am")) {
      chosen = op;
      break;
    }
    q = op.end;
  }

  int n = 0;
  while (n < 3 && chosen.opcode[n] && !is_space(chosen.opcode[n]) && chosen.opcode[n] != ';') {
    out->opcode[n] = chosen.opcode[n];
    n++;
  }
  out->opcode[n] = '\0';

  for (const char* q = chosen.moves; q < chosen.end && *q;) {
    char word[EPD_MOVE_SIZE];
    const char* start = q;
    q = skip_space(take_word(q, word, EPD_MOVE_SIZE));
    const char* semi = static_cast<const char*>(std::memchr(start, ';', size_t(q - start)));
    if (semi && semi - start < EPD_MOVE_SIZE) word[semi - start] = '\0';
    if (word[0] != '\0' && out->move_count < EPD_MAX_MOVES) {
      std::memcpy(out->moves[out->move_count++], word, sizeof word);
    }
  }

  // The label: skip one word (normally "id"), keep the rest of the line with its leading blank.
  const char* rest = chosen.end;
  while (*rest && !is_space(*rest)) rest++;
  size_t len = std::strlen(rest);
  while (len > 0 && (rest[len - 1] == '\n' || rest[len - 1] == '\r')) len--;
  if (len > EPD_LABEL_SIZE - 1) len = EPD_LABEL_SIZE - 1;
  std::memcpy(out->label, rest, len);
  out->label[len] = '\0';
  return EPD_RECORD;
}
