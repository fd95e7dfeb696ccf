#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "../control/child_process.h"
#include "gui/board_logic.h"
#include "gui/saved_game.h"
#include "gui_test_util.h"

namespace {

class saved_game : public gui_game {
 protected:
  void SetUp() override {
    gui_game::SetUp();
    char pattern[] = "/tmp/corvane-sgf-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    gui_game::TearDown();
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  // How many temporary files of the file name stand in the folder.
  int temporary_files(const std::string& name) const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      n += e.path().filename().string().rfind(name + ".tmp", 0) == 0 ? 1 : 0;
    return n;
  }
  // Runs f with the process's files kept from growing past limit bytes (a write then fails with
  // EFBIG, as on a full disk); f's result.
  template <class F>
  static int with_file_size_limit(rlim_t limit, F f) {
    rlimit r;
    if (getrlimit(RLIMIT_FSIZE, &r) != 0) return -1;
    const rlim_t was = r.rlim_cur;
    const auto earlier = signal(SIGXFSZ, SIG_IGN);
    r.rlim_cur = limit;
    const bool limited = setrlimit(RLIMIT_FSIZE, &r) == 0;
    const int result = limited ? f() : -1;
    r.rlim_cur = was;
    setrlimit(RLIMIT_FSIZE, &r);
    signal(SIGXFSZ, earlier);
    return result;
  }

  // Everything a load may change: the saved form of the game and the castling masks.
  static std::vector<uint8_t> snapshot() {
    std::vector<uint8_t> s = encode_saved_game(game);
    s.insert(s.end(), reinterpret_cast<const uint8_t*>(castle_mask),
             reinterpret_cast<const uint8_t*>(castle_mask) + sizeof castle_mask);
    s.insert(s.end(), reinterpret_cast<const uint8_t*>(&game.pos),
             reinterpret_cast<const uint8_t*>(&game.pos) + sizeof game.pos);
    return s;
  }

  std::string dir_;
};

// A game with castling, an en-passant capture and a promotion, saved, replaced, and loaded back.
TEST_F(saved_game, round_trip_restores_the_game) {
  ASSERT_EQ(game.setboard("r3k2r/1P3p2/8/8/5p2/8/4P3/R3K2R", 'w', "KQkq", "-"), 1);
  play_all({"e4", "fxe3", "O-O", "O-O", "bxa8=Q"});
  game.p_side = BLACK;
  game.base = 90;
  game.inc = 2;
  game.mttc = 17;
  game.omttc = 40;
  game.timeleft[WHITE] = 1234.5f;
  game.timeleft[BLACK] = 987.25f;
  game.book = 0;
  const std::vector<uint8_t> before = encode_saved_game(game);
  const position pos = game.pos;
  const int half_move = game.half_move;
  const std::string last = game.lastmove;

  std::string error;
  ASSERT_EQ(save_game_file(path("game.sgf").c_str(), &error), 1) << error;
  ASSERT_EQ(game.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-"), 1);
  game.ts.ponder_done = 1;
  ASSERT_EQ(load_game_file(path("game.sgf").c_str(), &error), 1) << error;

  EXPECT_EQ(encode_saved_game(game), before);
  EXPECT_EQ(game.pos.hcode, pos.hcode);
  EXPECT_EQ(std::memcmp(game.pos.sq, pos.sq, sizeof pos.sq), 0);
  EXPECT_EQ(game.pos.castle, pos.castle);
  EXPECT_EQ(game.half_move, half_move);
  EXPECT_EQ(game.lastmove, last);
  EXPECT_EQ(game.p_side, BLACK);
  EXPECT_FLOAT_EQ(game.timeleft[BLACK], 987.25f);
  EXPECT_EQ(game.ts.ponder_done, 0);
  EXPECT_EQ(game.movelist.count > 0, true);
  // Play goes on from the loaded game: the castled king and the new queen are where they were.
  play("Rxa8");
  EXPECT_EQ(game.half_move, half_move + 1);
  EXPECT_EQ(temporary_files("game.sgf"), 0);
}

// Every damaged form of a valid file is refused and leaves the running game exactly as it was.
TEST_F(saved_game, damaged_files_leave_the_game_unchanged) {
  play_all({"d4", "d5", "c4", "e6"});
  const std::vector<uint8_t> good = encode_saved_game(game);
  ASSERT_EQ(game.setboard("4k3/8/8/8/8/8/8/R3K2R", 'w', "K", "-"), 1);
  play("Kf1");
  const std::vector<uint8_t> kept = snapshot();

  std::string error;
  auto refused = [&](const std::vector<uint8_t>& bytes, const char* what) {
    error.clear();
    EXPECT_EQ(load_saved_game(bytes.data(), bytes.size(), &error), 0) << what;
    EXPECT_FALSE(error.empty()) << what;
    EXPECT_EQ(snapshot(), kept) << what;
  };
  // Every shorter prefix, and one byte too many.
  for (size_t n = 0; n < good.size(); n++)
    refused(std::vector<uint8_t>(good.begin(), good.begin() + n), "truncated");
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  refused(longer, "trailing byte");

  struct patch {
    size_t at;
    uint8_t value;
    const char* what;
  };
  const size_t placement = 8;  // length byte of the placement
  const size_t side = placement + 1 + good[placement];
  const size_t moves = side + 1 + 1 + good[side + 1] + 1 + good[side + 2 + good[side + 1]] ;
  const size_t first_move = moves + 2;
  const size_t ints = first_move + 4 * 4;
  const size_t floats = ints + 7 * 4;
  const patch patches[] = {
      {0, 'X', "magic"},
      {4, 2, "version"},
      {placement, 200, "placement length beyond the bound"},
      {placement + 1, 'X', "placement text"},
      {placement + 1, 0x07, "unprintable placement"},
      {side, 'x', "side character"},
      {moves, 5, "move count beyond the data"},
      {moves + 1, 0xff, "huge move count"},
      {first_move, 0x3f, "move from another square"},
      {first_move + 1, 0x00, "move to its own file's first square"},
      {first_move + 3, 5, "promotion on a quiet move"},
      {ints, 2, "human side 2"},
      {ints + 4, 7, "book flag 7"},
      {ints + 3 * 4 + 3, 0x80, "negative moves per control"},
      {ints + 6 * 4, 0, "skill 0"},
      {floats + 3, 0x7f, "increment far beyond any clock"},
      {floats + 4 + 3, 0xff, "base not a number"},
  };
  for (const patch& p : patches) {
    ASSERT_LT(p.at, good.size()) << p.what;
    std::vector<uint8_t> bad = good;
    bad[p.at] = p.value;
    refused(bad, p.what);
  }
  // A valid file is still accepted after all that.
  EXPECT_EQ(load_saved_game(good.data(), good.size(), &error), 1) << error;
  EXPECT_EQ(encode_saved_game(game), good);
}

TEST_F(saved_game, illegal_set_up_is_refused) {
  play("e4");
  const std::vector<uint8_t> kept = snapshot();
  std::vector<uint8_t> bytes = encode_saved_game(game);
  // Both kings removed from the placement text: "rnbqkbnr" becomes "rnbq1bnr".
  std::string text(bytes.begin() + 9, bytes.begin() + 9 + bytes[8]);
  for (size_t i = 0; i < text.size(); i++)
    if (text[i] == 'k' || text[i] == 'K') bytes[9 + i] = '1';
  std::string error;
  EXPECT_EQ(load_saved_game(bytes.data(), bytes.size(), &error), 0);
  EXPECT_EQ(snapshot(), kept);
}

// The window keeps standard output silent and shows the reason in its alert.
TEST_F(saved_game, two_kings_a_side_are_refused_with_the_reason_alone) {
  ASSERT_EQ(game.setboard("4k2r/8/8/8/8/8/8/4K2R", 'w', "-", "-"), 1);
  std::vector<uint8_t> bytes = encode_saved_game(game);
  // The rooks become kings: "4k2k/8/8/8/8/8/8/4K2K".
  const std::string new_text = "4k2k/8/8/8/8/8/8/4K2K";
  ASSERT_EQ(std::string(bytes.begin() + 9, bytes.begin() + 9 + bytes[8]), "4k2r/8/8/8/8/8/8/4K2R");
  std::copy(new_text.begin(), new_text.end(), bytes.begin() + 9);
  const std::vector<uint8_t> kept = snapshot();
  std::string error;
  testing::internal::CaptureStdout();
  EXPECT_EQ(load_saved_game(bytes.data(), bytes.size(), &error), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(error, "the saved set-up position is not valid: each side needs exactly one king");
  EXPECT_EQ(snapshot(), kept);
}

// A base time longer than the window takes today (an earlier window took up to a million
// minutes, whose clock does not fit an int) is refused with its reason; the longest one loads.
TEST_F(saved_game, a_base_beyond_the_longest_time_control_is_refused) {
  play("e4");
  const std::vector<uint8_t> kept = snapshot();
  struct row {
    float minutes;
    int loaded;
    const char* error;
  } rows[] = {
      {360000, 0, "the saved time control's base is over 100000 minutes"},
      {100001, 0, "the saved time control's base is over 100000 minutes"},
      {100000, 1, ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.minutes);
    game.base = r.minutes * 60;
    game.timeleft[WHITE] = game.timeleft[BLACK] = 500;
    const std::vector<uint8_t> bytes = encode_saved_game(game);
    game.base = 5;
    std::string error;
    EXPECT_EQ(load_saved_game(bytes.data(), bytes.size(), &error), r.loaded);
    EXPECT_EQ(error, r.error);
    if (!r.loaded) {
      EXPECT_EQ(snapshot(), kept);
    }
  }
  EXPECT_FLOAT_EQ(game.base, 6e6f);
}

// Under a long control of one move, every control adds its base to both clocks: after a few moves
// they hold more than a billion centiseconds. Such a game saved loads back as it was; a clock that
// is no number, or overdrawn by more than that, is refused.
TEST_F(saved_game, clocks_grown_by_the_controls_load_back) {
  xboard = 0;
  apply_time_control("1 100000 0", game);
  play_all({"e4", "e5", "Nf3", "Nc6"});
  ASSERT_GT(game.timeleft[WHITE], 1e9f);
  ASSERT_GT(game.timeleft[BLACK], 1e9f);
  const std::vector<uint8_t> bytes = encode_saved_game(game);
  start_new_game(game);
  std::string error;
  ASSERT_EQ(load_saved_game(bytes.data(), bytes.size(), &error), 1) << error;
  EXPECT_EQ(encode_saved_game(game), bytes);

  const std::vector<uint8_t> kept = snapshot();
  for (const float clock : {NAN, INFINITY, -INFINITY, -2e9f}) {
    std::vector<uint8_t> bad = bytes;
    // The clocks are the last two numbers before the result text (one length byte, empty here).
    ASSERT_EQ(bad.back(), 0);
    std::memcpy(&bad[bad.size() - 1 - 4], &clock, 4);
    EXPECT_EQ(load_saved_game(bad.data(), bad.size(), &error), 0) << clock;
    EXPECT_EQ(snapshot(), kept);
  }
}

// A file past the size limit is refused for its size when it starts as a saved game does, and as
// no saved game when it does not.
TEST_F(saved_game, oversized_files_are_refused_for_their_size) {
  std::vector<uint8_t> big = encode_saved_game(game);
  big.resize((1 << 20) + 1, 0);
  const std::string file = path("big.sgf");
  struct row {
    const char* head;
    const char* error;
  } rows[] = {
      {nullptr, "the saved game is too large (over 1 MB)"},
      {"XXXX", "not a Corvane saved game"},
  };
  for (const row& r : rows) {
    if (r.head) std::copy(r.head, r.head + 4, big.begin());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(big.data()), big.size());
    std::string error;
    EXPECT_EQ(load_game_file(file.c_str(), &error), 0);
    EXPECT_EQ(error, r.error);
  }
}

TEST_F(saved_game, failed_save_and_load_report_and_keep_old_files) {
  play("e4");
  std::string error;
  const std::string file = path("game.sgf");
  ASSERT_EQ(save_game_file(file.c_str(), &error), 1) << error;
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  // Files may not grow past 16 bytes, as on a full disk: nothing can be written, the old file
  // stays, and the message names the file the user chose, not the temporary one.
  play("e5");
  EXPECT_EQ(with_file_size_limit(16, [&] { return save_game_file(file.c_str(), &error); }), 0);
  EXPECT_EQ(error, "cannot write " + file + ": " + std::strerror(EFBIG));
  EXPECT_EQ(temporary_files("game.sgf"), 0);
  std::ifstream again(file, std::ios::binary);
  const std::vector<char> now((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_EQ(now, old);

  EXPECT_EQ(save_game_file(path("missing/game.sgf").c_str(), &error), 0);
  EXPECT_EQ(error, "cannot create " + path("missing/game.sgf") + ": No such file or directory");
  EXPECT_EQ(load_game_file(path("none.sgf").c_str(), &error), 0);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(game.half_move, 3);
}

// Only a regular file is loaded or saved over: a FIFO or a device chosen in the dialogue is
// refused at once with what it is, and the game and the FIFO stay as they were. Were one opened
// to be read, the window would wait for a writer or for the terminal's input (here the alarm
// would end the test).
TEST_F(saved_game, what_is_no_regular_file_is_refused_without_waiting) {
  ASSERT_EQ(mkfifo(path("fifo.sgf").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", path("zero.sgf"));
  play("e4");
  const std::vector<uint8_t> kept = snapshot();
  struct load_case { std::string name; const char* what; };
  std::vector<load_case> cases = {
      {path("fifo.sgf"), "a FIFO, not a file"},
      {"/dev/zero", "a character device, not a file"},
      {"/dev/null", "a character device, not a file"},
      {path("zero.sgf"), "a character device, not a file"},
  };
  if (access("/dev/tty", F_OK) == 0)
    cases.push_back({"/dev/tty", "a character device, not a file"});
  alarm(20);
  for (const load_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(load_game_file(c.name.c_str(), &error), 0);
    EXPECT_EQ(error, "cannot open " + c.name + ": " + c.what);
    EXPECT_EQ(snapshot(), kept);
  }
  std::string error;
  EXPECT_EQ(save_game_file(path("fifo.sgf").c_str(), &error), 0);
  EXPECT_EQ(error, "cannot replace " + path("fifo.sgf") + ": a FIFO, not a file");
  EXPECT_EQ(export_game_file(path("fifo.sgf").c_str(), "1. e4\n", &error), 0);
  EXPECT_EQ(error, "cannot replace " + path("fifo.sgf") + ": a FIFO, not a file");
  alarm(0);
  struct stat st;
  ASSERT_EQ(lstat(path("fifo.sgf").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(temporary_files("fifo.sgf"), 0);
}

// The exported text goes to the chosen file through a temporary one; a failure names the chosen
// file with the reason and leaves an old file whole.
TEST_F(saved_game, export_writes_the_text_or_says_why_not_by_the_chosen_name) {
  std::string error;
  const std::string file = path("game.pgn");
  ASSERT_EQ(export_game_file(file.c_str(), "1. e4 adjourned\n", &error), 1) << error;
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
            "1. e4 adjourned\n");
  EXPECT_EQ(temporary_files("game.pgn"), 0);

  struct failure { std::string target; std::string error; };
  ASSERT_EQ(mkdir(path("folder.pgn").c_str(), 0700), 0);
  const failure failures[] = {
      {path("nofolder/x.pgn"), "cannot create " + path("nofolder/x.pgn") + ": No such file or directory"},
      {path("folder.pgn"), "cannot replace " + path("folder.pgn") + ": Is a directory"},
  };
  for (const failure& f : failures) {
    EXPECT_EQ(export_game_file(f.target.c_str(), "text\n", &error), 0);
    EXPECT_EQ(error, f.error);
    EXPECT_EQ(temporary_files("folder.pgn"), 0);
  }
}

// Save Game and Export PGN as a normal user do what the shell would: a file of the user's of
// mode 444 is refused with the reason and left as it is; a file the user may write in a folder
// the user may not write is written in place; a name of 250 characters is saved and loads back.
TEST_F(saved_game, save_and_export_as_a_normal_user_keep_to_what_the_user_may_write) {
  play_all({"e4", "e5"});
  const std::vector<uint8_t> game_bytes = encode_saved_game(game);
  const std::string pgn = export_text(game);
  struct user_case {
    const char* what;
    std::string name;    // in the folder "f"
    mode_t folder_mode;  // of "f", the user's
    mode_t mode;         // of the user's old file there
    bool written;
  };
  const user_case cases[] = {
      {"a file of mode 444", "game", 0755, 0444, false},
      {"a folder the user may not write", "game", 0555, 0644, true},
      {"a name of 250 characters", std::string(246, 'k'), 0755, 0644, true},
  };
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
  const std::string folder = path("f");
  for (const user_case& c : cases) {
    for (const char* kind : {".sgf", ".pgn"}) {
      const std::string name = c.name + kind;
      const std::string file = folder + "/" + name;
      SCOPED_TRACE(std::string(c.what) + " " + kind);
      std::filesystem::remove_all(folder);
      ASSERT_TRUE(std::filesystem::create_directory(folder));
      std::ofstream(file) << "the user's old file";
      ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
      ASSERT_TRUE(give_to_normal_user(file));
      ASSERT_TRUE(give_to_normal_user(folder));
      ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);
      const child_result r = run_as_normal_user([&] {
        std::string error;
        const int saved = kind[1] == 's' ? save_game_file(file.c_str(), &error)
                                         : export_game_file(file.c_str(), pgn, &error);
        return saved ? std::string("saved") : error;
      });
      if (!r.ran) GTEST_SKIP() << r.text;
      ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
      std::ifstream in(file, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      if (c.written) {
        EXPECT_EQ(r.text, "saved");
        EXPECT_EQ(bytes, kind[1] == 's' ? std::string(game_bytes.begin(), game_bytes.end()) : pgn);
        if (kind[1] == 's') {
          // The game saved loads back, under its long name too.
          ASSERT_EQ(
              game.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-"), 1);
          std::string error;
          ASSERT_EQ(load_game_file(file.c_str(), &error), 1) << error;
          EXPECT_EQ(encode_saved_game(game), game_bytes);
        }
      } else {
        EXPECT_EQ(r.text, "cannot write " + file + ": Permission denied");
        EXPECT_EQ(bytes, "the user's old file");
      }
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                              std::filesystem::directory_iterator()),
                1);
    }
  }
}

// A game set up with counters keeps them through saving and loading: its clock, its numbering,
// how far undo goes. Such a file is of version 2; any other game is still written as version 1.
TEST_F(saved_game, counters_of_the_set_up_are_kept) {
  EXPECT_EQ(encode_saved_game(game)[4], 1);
  ASSERT_EQ(game.setboard("7k/8/6K1/8/8/8/8/6Q1", 'b', "-", "-", "37", "80"), 1);
  play_all({"Kg8", "Qg2"});
  const std::vector<uint8_t> before = encode_saved_game(game);
  EXPECT_EQ(before[4], 2);

  std::string error;
  ASSERT_EQ(save_game_file(path("game.sgf").c_str(), &error), 1) << error;
  ASSERT_EQ(game.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-"), 1);
  ASSERT_EQ(load_game_file(path("game.sgf").c_str(), &error), 1) << error;
  EXPECT_EQ(encode_saved_game(game), before);
  EXPECT_EQ(game.reset_half_move, 160);
  EXPECT_EQ(game.half_move, 162);
  EXPECT_EQ(game.reset_pos.fifty, 37);
  EXPECT_EQ(game.pos.fifty, 39);
  const std::string text = export_text(game);
  EXPECT_NE(text.find("\n\nKg8 \n81. Qg2  adjourned\n"), std::string::npos) << text;

  // Counters out of their range are damage.
  const size_t counters = before.size() - 1 - 16 - 28 - 4 * 2 - 2 - 4;
  ASSERT_EQ(before[counters], 37);
  for (const std::pair<size_t, uint8_t>& patch :
       {std::make_pair(counters, uint8_t(101)), std::make_pair(counters + 2, uint8_t(0)),
        std::make_pair(counters + 3, uint8_t(4))}) {
    std::vector<uint8_t> bad = before;
    bad[patch.first] = patch.second;
    EXPECT_EQ(load_saved_game(bad.data(), bad.size(), &error), 0) << patch.first;
  }
}

// A file that keeps a result for a game that had not ended (as one written after a new game could)
// loads without it; an ended game keeps its result.
TEST_F(saved_game, only_an_ended_game_loads_a_result) {
  play_all({"f3", "e5", "g4", "Qh4"});
  ASSERT_EQ(game.game_over, 1);
  std::vector<uint8_t> bytes = encode_saved_game(game);
  const std::string result = "0-1 {Black Mates}";
  ASSERT_EQ(std::string(bytes.end() - result.size(), bytes.end()), result);
  std::string error;
  ASSERT_EQ(load_saved_game(bytes.data(), bytes.size(), &error), 1) << error;
  EXPECT_STREQ(game.result_text, "0-1 {Black Mates}");

  // A game that goes on, written with a result left over from an earlier one: none is loaded.
  start_new_game(game);
  play_all({"e4", "e5"});
  std::vector<uint8_t> going_on = encode_saved_game(game);
  ASSERT_EQ(going_on.back(), 0);
  going_on.back() = uint8_t(result.size());
  going_on.insert(going_on.end(), result.begin(), result.end());
  ASSERT_EQ(load_saved_game(going_on.data(), going_on.size(), &error), 1) << error;
  EXPECT_EQ(game.game_over, 0);
  EXPECT_STREQ(game.result_text, "");

  // The mate written as a game that goes on (by a window that left a set-up mate open): the
  // position is over, and the game ends with the mate's result, not the file's.
  const size_t game_over = bytes.size() - 1 - result.size() - 16 - 2 * 4;
  ASSERT_EQ(bytes[game_over], 1);
  bytes[game_over] = 0;
  const std::string stale = "1/2-1/2 {3-rep}";
  bytes.resize(bytes.size() - 1 - result.size());
  bytes.push_back(uint8_t(stale.size()));
  bytes.insert(bytes.end(), stale.begin(), stale.end());
  ASSERT_EQ(load_saved_game(bytes.data(), bytes.size(), &error), 1) << error;
  EXPECT_EQ(game.game_over, 1);
  EXPECT_STREQ(game.result_text, "0-1 {Black Mates}");
}

}  // namespace
