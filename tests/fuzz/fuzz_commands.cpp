// Any bytes on standard input: the whole command interpreter, in console or xboard mode, runs
// over them until quit or the end of input. The first byte chooses the mode.
//
// The target supplies its own clock, which runs faster with every reading, so that every search
// ends after a bounded number of stop checks whatever time control the input asks for. It runs in
// a scratch folder of its own in the temporary folder, since the input may save games or name
// files: emptied after every input, so that no input sees another's files, and removed when the
// process exits normally (libFuzzer ends a run through exit()); only a crash leaves it behind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include "control/control.h"
#include "control/game_rec.h"
#include "control/input.h"
#include "control/settings.h"
#include "control/xboard.h"
#include "fuzz_common.h"
#include "search/hash.h"

namespace {
int64_t fake_now = 0;
int64_t readings = 0;

std::filesystem::path scratch;

void empty_scratch() {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(scratch, ec), end; !ec && it != end; it.increment(ec))
    std::filesystem::remove_all(it->path(), ec);
}

void remove_scratch() {
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
}
}  // namespace

int GetTime() {
  readings++;
  fake_now += 50 * readings * readings;
  if (fake_now > 2000000000) fake_now = 2000000000;
  return int(fake_now);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The engine's output is of no interest here, the start-up's table-size errors included.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  std::error_code ec;
  std::string dir = (std::filesystem::temp_directory_path(ec) / "corvane-fuzz-XXXXXX").string();
  if (ec || !mkdtemp(&dir[0]) || chdir(dir.c_str()) != 0) std::abort();
  scratch = dir;
  std::atexit(remove_scratch);
  // Any hash size the input asks for fails the allocation limit and falls back to the small
  // built-in tables, which keeps each input fast and exercises the fall-back on every run.
  hash_byte_limit = 1ull << 20;
  set_hash_size(16);
  gen_check_table();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;  // a pipe holds the whole input without blocking
  int fds[2];
  if (pipe(fds) != 0) std::abort();
  if (write(fds[1], data + 1, size - 1) != ssize_t(size - 1)) std::abort();
  close(fds[1]);
  dup2(fds[0], 0);
  close(fds[0]);
  input_reset();

  fake_now = 0;
  readings = 0;
  game.~game_rec();
  new (&game) game_rec();
  xboard = data[0] & 1;
  tcount = 1;
  command_parse = 0;
  hintflag = 0;
  ponder_flag = 1;
  display_board = 0;
  post = 0;
  input_test = 0;
  refuse_position = 0;
  response[0] = 0;

  main_loop();

  if (!position_is_ok(game.pos)) fuzz_fail("game position inconsistent after the session");
  empty_scratch();
  return 0;
}
