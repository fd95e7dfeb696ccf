#include "control/input.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#ifdef _WIN32
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/select.h>
#include <unistd.h>
#endif

#include "control/numbers.h"

namespace {

// Everything read from descriptor 0 lands here; [pos, len) is read but not yet consumed.
char buf[1 << 16];
size_t pos = 0;
size_t len = 0;
bool eof_seen = false;

// Reads more input behind what is buffered, moving the unconsumed rest to the front first.
// Blocks until something arrives; false at end of input (or a read error, which counts as end).
bool fill() {
  if (eof_seen) return false;
  if (pos > 0) {
    std::memmove(buf, buf + pos, len - pos);
    len -= pos;
    pos = 0;
  }
  if (len == sizeof buf) return true;  // full: the caller consumes before asking again
  for (;;) {
#ifdef _WIN32
    // Binary mode: the bytes a pipe probe reports are the bytes read; CR is white space here.
    static const int binary_mode = _setmode(0, _O_BINARY);
    (void)binary_mode;
    int n = _read(0, buf + len, static_cast<unsigned>(sizeof buf - len));
#else
    ssize_t n = read(0, buf + len, sizeof buf - len);
#endif
    if (n > 0) {
      len += static_cast<size_t>(n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    eof_seen = true;
    return false;
  }
}

// The character k places ahead of the next unconsumed one, or -1 when input ends before it.
int peek_at(size_t k) {
  while (pos + k >= len) {
    if (k >= sizeof buf) return -1;
    if (!fill()) return -1;
  }
  return static_cast<unsigned char>(buf[pos + k]);
}

int peek() { return peek_at(0); }

int next() {
  int c = peek();
  if (c >= 0) ++pos;
  return c;
}

bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool is_digit(int c) { return c >= '0' && c <= '9'; }

void skip_space() {
  while (is_space(peek())) ++pos;
}

// The text of a NUL character in a word or line as it is kept and shown: a backslash, which no
// command, move or number holds, so that the text can never be taken for one.
const char NUL_SHOWN[] = "\\0";

// Keeps the characters of one word or line in out (size characters, the terminating zero
// included), each NUL as NUL_SHOWN, as far as they fit; counts them all, and notes a NUL.
struct text_sink {
  char* out;
  size_t size;
  size_t kept = 0;
  size_t length = 0;  // characters read
  bool nul = false;

  text_sink(char* o, size_t s) : out(o), size(s) {
    if (size > 0) out[0] = 0;
  }
  void keep(char c) {
    if (kept + 1 < size) out[kept++] = c;
  }
  void add(int c) {
    ++length;
    if (c == 0) {
      nul = true;
      for (const char* s = NUL_SHOWN; *s; ++s) keep(*s);
    } else {
      keep(static_cast<char>(c));
    }
  }
  void finish() {
    if (size > 0) out[kept] = 0;
  }
};

// Reads the characters of a word up to the next white space into sink.
void read_word_chars(text_sink* sink) {
  for (int c = peek(); c >= 0 && !is_space(c); c = peek()) {
    sink->add(c);
    ++pos;
  }
  sink->finish();
}

// Reads the next word whole (white space and line ends skipped first), keeping at most size - 1
// of its characters in out; *length is the whole word's length. INPUT_BAD when the word holds a
// NUL character, INPUT_EOF when the input ends before a word starts.
input_status read_word(char* out, size_t size, size_t* length) {
  text_sink sink(out, size);
  *length = 0;
  skip_space();
  if (peek() < 0) return INPUT_EOF;
  read_word_chars(&sink);
  *length = sink.length;
  return sink.nul ? INPUT_BAD : INPUT_OK;
}

// True when the whole text is an integer: an optional sign and digits.
bool is_integer(const char* s) {
  if (*s == '+' || *s == '-') ++s;
  if (!is_digit(*s)) return false;
  while (is_digit(*s)) ++s;
  return *s == 0;
}

// Reads one word and converts it whole into a number of the given kind within [lo, hi]. The word
// is consumed in any case; *out changes only when the word is such a number. A word longer than
// any number is refused without being cut.
input_status read_number(bool decimal, double lo, double hi, double* out) {
  char text[64];
  size_t n = 0;
  const input_status s = read_word(text, sizeof text, &n);
  if (s != INPUT_OK) return s;
  if (n >= sizeof text) return INPUT_BAD;
  double v = 0;
  errno = 0;
  if (decimal) {
    if (!whole_decimal(text, n, &v)) return INPUT_BAD;
  } else {
    if (!is_integer(text)) return INPUT_BAD;
    v = static_cast<double>(std::strtoll(text, nullptr, 10));
  }
  if (errno == ERANGE || !(v >= lo && v <= hi)) return INPUT_BAD;
  *out = v;
  return INPUT_OK;
}

// A text that is used as it stands is refused when it did not fit whole in size - 1 characters.
input_status refused_if_cut(input_status s, size_t length, size_t size) {
  return s == INPUT_OK && length >= size ? INPUT_LONG : s;
}

}  // namespace

input_status input_word(char* out, size_t size) {
  size_t length = 0;
  return read_word(out, size, &length);
}

input_status input_whole_word(char* out, size_t size) {
  size_t length = 0;
  const input_status s = read_word(out, size, &length);
  return refused_if_cut(s, length, size);
}

input_status input_int(int* out) {
  double v = 0;
  input_status s = read_number(false, -2147483648.0, 2147483647.0, &v);
  if (s != INPUT_OK) return s;
  *out = static_cast<int>(v);
  return INPUT_OK;
}

input_status input_float(float* out) {
  double v = 0;
  input_status s = read_number(true, -3.4e38, 3.4e38, &v);
  if (s != INPUT_OK) return s;
  *out = static_cast<float>(v);
  return INPUT_OK;
}

input_status input_double(double* out) { return read_number(true, -1.7e308, 1.7e308, out); }

namespace {

// Reads the rest of the current line into out as input_line does; *length is the whole line's.
input_status read_line(char* out, size_t size, size_t* length) {
  text_sink sink(out, size);
  *length = 0;
  if (peek() < 0) return INPUT_EOF;
  for (int c = next(); c >= 0 && c != '\n'; c = next()) {
    // A CR before the line end (or the end of the input) is part of it.
    if (c == '\r' && (peek() == '\n' || peek() < 0)) continue;
    sink.add(c);
  }
  sink.finish();
  *length = sink.length;
  return sink.nul ? INPUT_BAD : INPUT_OK;
}

}  // namespace

input_status input_line(char* out, size_t size) {
  size_t length = 0;
  return read_line(out, size, &length);
}

input_status input_whole_line(char* out, size_t size) {
  size_t length = 0;
  const input_status s = read_line(out, size, &length);
  return refused_if_cut(s, length, size);
}

input_status input_line_word(char* out, size_t size) {
  text_sink sink(out, size);
  for (int c = peek(); c != '\n' && c != '\r' && is_space(c); c = peek()) ++pos;
  const int first = peek();
  if (first < 0) return INPUT_EOF;
  if (first == '\n' || first == '\r') return INPUT_BAD;
  read_word_chars(&sink);
  return refused_if_cut(sink.nul ? INPUT_BAD : INPUT_OK, sink.length, size);
}

void input_drop_line() {
  for (int c = next(); c >= 0 && c != '\n'; c = next()) {
  }
}

int input_char() {
  const int c = next();
  if (c == '\r' && peek() == '\n') return next();
  return c;
}

int input_waiting() {
  int n = 0;
  for (size_t i = pos; i < len; ++i)
    if (buf[i] != '\n' && buf[i] != '\r') ++n;
  return n;
}

#ifdef _WIN32
namespace {

// The standard-input probe, set up on its first call: a console handle reports input events, a
// pipe (or a file) the bytes it holds.
HANDLE in_handle;
bool probe_ready = false;
bool in_is_pipe = false;

void probe_setup() {
  if (probe_ready) return;
  probe_ready = true;
  in_handle = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  in_is_pipe = !GetConsoleMode(in_handle, &mode);
  if (!in_is_pipe) {
    SetConsoleMode(in_handle, mode & ~DWORD(ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT));
    FlushConsoleInputBuffer(in_handle);
    FlushConsoleInputBuffer(in_handle);
  }
}

// A pipe's waiting bytes are taken into the buffer (a read that cannot block), so that a bare
// line end is not taken for a command and end of input is seen here. A failing probe (the
// writer has gone, or the handle is a file) counts as input waiting: the reader then sees what
// there is, or the end.
int pipe_probe() {
  DWORD avail = 0;
  if (!PeekNamedPipe(in_handle, nullptr, 0, nullptr, &avail, nullptr)) return 1;
  if (avail == 0) return 0;
  if (pos > 0) {
    std::memmove(buf, buf + pos, len - pos);
    len -= pos;
    pos = 0;
  }
  size_t room = sizeof buf - len;
  if (room == 0) return 1;
  unsigned want = static_cast<unsigned>(avail < room ? avail : room);
  int n = _read(0, buf + len, want);
  if (n > 0) len += static_cast<size_t>(n);
  else eof_seen = true;
  return input_waiting() > 0 || eof_seen;
}

int console_probe() {
  DWORD events = 0;
  if (!GetNumberOfConsoleInputEvents(in_handle, &events)) return 0;
  return events >= 2 ? 1 : 0;
}

}  // namespace
#endif

int input_readable() {
  if (input_waiting() > 0 || eof_seen) return 1;
#ifdef _WIN32
  probe_setup();
  return in_is_pipe ? pipe_probe() : console_probe();
#else
  fd_set set;
  FD_ZERO(&set);
  FD_SET(0, &set);
  timeval tv{0, 0};
  return select(1, &set, nullptr, nullptr, &tv) > 0;
#endif
}

int input_arrived(bool watching, bool xboard_mode) {
#ifdef _WIN32
  // Every mode that polls stops on input. A console outside xboard mode asks the keyboard; a
  // pipe is probed in every mode, since the keyboard test never sees what a pipe holds and a
  // ponder search would then never end.
  if (eof_seen) return 1;
  probe_setup();
  if (in_is_pipe) return pipe_probe();
  if (xboard_mode) return console_probe();
  (void)watching;
  return _kbhit() != 0;
#else
  // Only a ponder or analysis search watches the descriptor: the engine's own search in
  // xboard mode and the move maker go by what is already buffered.
  (void)xboard_mode;
  return watching ? input_readable() : 0;
#endif
}

int input_at_eof() { return eof_seen && pos >= len; }

void input_reset() {
  pos = len = 0;
  eof_seen = false;
}
