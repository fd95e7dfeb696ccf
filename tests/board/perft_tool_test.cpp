/*
 * Runs the perft program as a separate process and checks its printed output and exit status, for
 * a good position and for refused input.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Runs the perft tool with a FEN and a depth; returns its standard output and exit status.
std::string run_perft(const std::string& fen, const std::string& depth, int* status) {
  // The quotes keep the FEN, which contains blanks, together as one argument.
  const std::string command = std::string(PERFT_BINARY) + " \"" + fen + "\" " + depth + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buf[256];
  while (pipe && std::fgets(buf, sizeof buf, pipe)) out += buf;
  *status = pipe ? pclose(pipe) : -1;
  return out;
}

TEST(perft_tool, prints_each_root_move_then_total_and_speed) {
  int status = 0;
  const std::string out = run_perft("4k3/1P6/8/8/8/8/8/4K2R w K - 0 1", "2", &status);
  EXPECT_EQ(status, 0);
  // The speed differs from run to run, so the exact comparison stops before it.
  const std::string head = out.substr(0, out.find("nps "));
  // The lines add up to the total: 15 for the promotions, 38 for the rook and 28 for the king make
  // 81.
  EXPECT_EQ(head,
            "b7b8q 3\nb7b8r 3\nb7b8b 5\nb7b8n 4\n"
            "h1g1 5\nh1f1 3\nh1h2 5\nh1h3 5\nh1h4 5\nh1h5 5\nh1h6 5\nh1h7 2\nh1h8 3\n"
            "e1d2 5\ne1e2 5\ne1f2 5\ne1d1 5\ne1f1 5\ne1g1 3\ntotal 81\n");
  EXPECT_NE(out.find("nps "), std::string::npos);
}

TEST(perft_tool, refuses_a_bad_position) {
  int status = 0;
  // White has no king.
  const std::string out = run_perft("4k3/8/8/8/8/8/8/8 w - -", "3", &status);
  EXPECT_NE(status, 0);
  EXPECT_EQ(out.rfind("Error (illegal position): ", 0), 0u) << out;
  // The position is fine this time, so the failure comes from the depth of 0.
  run_perft("4k3/8/8/8/8/8/8/4K3 w - -", "0", &status);
  EXPECT_NE(status, 0);
}

}  // namespace
