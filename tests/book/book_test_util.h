// Helpers of the book tests: a private working folder, book files written from record lists and
// read back, and positions reached by moves in SAN.
#ifndef CORVANE_TESTS_BOOK_BOOK_TEST_UTIL_H
#define CORVANE_TESTS_BOOK_BOOK_TEST_UTIL_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "book/book.h"
#include "control/game_rec.h"

namespace fs = std::filesystem;

// A fresh folder for one test, removed with everything in it at the end.
class scratch_dir {
 public:
  scratch_dir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("corvane-book-test-" + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~scratch_dir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& path() const { return path_; }
  // Names of the entries in the folder.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
    return names;
  }

 private:
  fs::path path_;
};

inline void write_book(const std::string& name, const std::vector<book_rec>& records) {
  std::FILE* f = std::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr) << name;
  for (const book_rec& r : records) ASSERT_TRUE(write_book_rec(f, r));
  ASSERT_EQ(std::fclose(f), 0);
}

inline std::vector<book_rec> read_book(const std::string& name) {
  std::vector<book_rec> records;
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return records;
  book_rec r;
  while (read_book_rec(f, &r)) records.push_back(r);
  std::fclose(f);
  return records;
}

inline std::string read_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_text(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary);
  out << text;
}

inline position start_position() {
  game_rec& g = game;
  g.setboard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", 'w', "KQkq", "-");
  return g.pos;
}

// The position after the blank-separated SAN moves from the start; fails the test on a move that
// does not parse.
inline position after(const std::string& moves) {
  position p = start_position();
  std::istringstream in(moves);
  std::string word;
  while (in >> word) {
    move m = p.parse_move(word.c_str(), nullptr);
    EXPECT_FALSE(m.is_null()) << word;
    if (m.is_null()) break;
    p.exec_move(m, 0);
  }
  return p;
}

inline uint64_t key_after(const std::string& moves) { return after(moves).hcode; }

inline book_rec record(uint64_t key, int score, int gambit = 0, int wins = 10, int losses = 10) {
  book_rec r;
  r.key = key;
  r.score = static_cast<book_count_t>(score);
  r.gambit = static_cast<book_count_t>(gambit);
  r.wins = static_cast<book_count_t>(wins);
  r.losses = static_cast<book_count_t>(losses);
  return r;
}

// A learning-form record: the learning form counts no losses.
inline book_rec learn_record(uint64_t key, int score, int gambit, int wins) {
  return record(key, score, gambit, wins, 0);
}

// PGN text of games played by a seeded random mover: at each half-move the moves are taken in
// SAN order and the k-th is played with chance 1/2^(k+1), so that openings repeat near the root
// and spread out further on. Every other game names the engine as one side; results rotate.
// keys, when given, gets each game's keys after each of its half-moves.
inline std::string random_games_pgn(unsigned seed, int games, int plies,
                                    std::vector<std::vector<uint64_t>>* keys = nullptr) {
  std::mt19937 rng(seed);
  std::string text;
  const char* results[] = {"1-0", "0-1", "1/2-1/2"};
  for (int n = 0; n < games; n++) {
    const char* result = results[n % 3];
    text += "[Event \"g" + std::to_string(n) + "\"]\n";
    text += std::string("[White \"") + (n % 4 == 0 ? "Corvane" : "Other") + "\"]\n";
    text += std::string("[Black \"") + (n % 4 == 2 ? "Corvane" : "Other") + "\"]\n";
    text += std::string("[Result \"") + result + "\"]\n\n";
    position p = start_position();
    if (keys) keys->emplace_back();
    for (int ply = 0; ply < plies; ply++) {
      move_list list;
      p.allmoves(&list, &game.ts);
      std::vector<std::string> legal;
      std::vector<move> moves;
      for (int i = 0; i < list.count; i++) {
        position c = p;
        if (!c.exec_move(list.mv[i].m, 0)) continue;
        char san[16];
        p.print_move(list.mv[i].m, san, nullptr);
        legal.push_back(san);
      }
      if (legal.empty()) break;
      std::sort(legal.begin(), legal.end());
      size_t k = 0;
      while (k + 1 < legal.size() && (rng() & 1)) k++;
      if (p.wtm) text += std::to_string(ply / 2 + 1) + ". ";
      text += legal[k] + (ply % 10 == 9 ? "\n" : " ");
      p.exec_move(p.parse_move(legal[k].c_str(), nullptr), 0);
      if (keys) keys->back().push_back(p.hcode);
    }
    text += std::string(result) + "\n\n";
  }
  return text;
}

// Builds a book from PGN text into out with options, from the start position; the captured
// console output in *printed.
inline bool build(const std::string& pgn_text, const std::string& out, build_options options,
                  std::string* printed = nullptr) {
  std::FILE* in = std::tmpfile();
  EXPECT_NE(in, nullptr);
  if (!in) return false;
  std::fwrite(pgn_text.data(), 1, pgn_text.size(), in);
  std::rewind(in);
  testing::internal::CaptureStdout();
  const bool ok = build_book_from(in, int64_t(pgn_text.size()), out, start_position(), options);
  const std::string text = testing::internal::GetCapturedStdout();
  if (printed) *printed = text;
  std::fclose(in);
  return ok;
}

#endif
