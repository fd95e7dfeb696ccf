// The piece images as the window paints them, checked without a display: a White piece is a white
// body drawn round with black lines, at every size. Solid black parts (a bishop's head painted
// black reads as a half-black piece) and lines that break into dots at the small sizes are the
// faults they catch.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "gui/board_logic.h"
#include "gui/piece_images.h"

namespace {

enum { GROUP_WHITE_BODY = 2, GROUP_WHITE_LINES = 3 };
const char* const PIECE_NAMES[6] = {"pawn", "knight", "bishop", "rook", "queen", "king"};

using mask = std::vector<std::vector<bool>>;

// Image piece of group at size row, one bool a pixel (XBM layout: lowest bit leftmost).
mask image(int row, int group, int piece) {
  const int size = builtInBits[row].size;
  const unsigned char* bits = builtInBits[row].bits[group * 6 + piece];
  const int bytes_per_row = (size + 7) / 8;
  mask m(size, std::vector<bool>(size));
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) m[y][x] = (bits[y * bytes_per_row + x / 8] >> (x % 8)) & 1;
  return m;
}

// The side of the largest square whose pixels are all set.
int largest_square(const mask& m) {
  const int n = int(m.size());
  std::vector<std::vector<int>> side(n + 1, std::vector<int>(n + 1, 0));
  int best = 0;
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++)
      if (m[y][x]) {
        side[y + 1][x + 1] = 1 + std::min({side[y][x], side[y][x + 1], side[y + 1][x]});
        best = std::max(best, side[y + 1][x + 1]);
      }
  return best;
}

// Pieces of the set pixels joined through their sides (a touch at a corner does not join).
int pieces(const mask& m) {
  const int n = int(m.size());
  std::vector<std::vector<bool>> seen(n, std::vector<bool>(n));
  int count = 0;
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) {
      if (!m[y][x] || seen[y][x]) continue;
      count++;
      std::vector<std::pair<int, int>> stack{{x, y}};
      while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        if (a < 0 || b < 0 || a >= n || b >= n || seen[b][a] || !m[b][a]) continue;
        seen[b][a] = true;
        stack.insert(stack.end(), {{a + 1, b}, {a - 1, b}, {a, b + 1}, {a, b - 1}});
      }
    }
  return count;
}

TEST(piece_images, one_set_for_each_board_size) {
  for (int row = 0; row < BOARD_SIZES; row++) {
    EXPECT_EQ(builtInBits[row].size, bsizes[row][0]);
    for (int i = 0; i < 24; i++) {
      SCOPED_TRACE(testing::Message() << "size " << bsizes[row][0] << " image " << i);
      EXPECT_GT(largest_square(image(row, i / 6, i % 6)), 0);  // no empty image
    }
  }
}

// A White piece's black paint is lines round a white body: no solid black square wider than a
// tenth of the image (three pixels at the least). The black-headed bishop had an eleventh.
TEST(piece_images, white_pieces_have_no_solid_black_parts) {
  for (int row = 0; row < 9; row++) {
    const int size = builtInBits[row].size;
    const int limit = std::max(3, size / 10);
    for (int p = 0; p < 6; p++) {
      SCOPED_TRACE(testing::Message() << PIECE_NAMES[p] << " at " << size);
      EXPECT_LE(largest_square(image(row, GROUP_WHITE_LINES, p)), limit);
    }
  }
}

// Each White piece keeps its lines whole as the image gets smaller: its black paint falls into no
// more pieces at any size than at the largest one.
TEST(piece_images, white_piece_lines_stay_joined_at_every_size) {
  for (int p = 0; p < 6; p++) {
    const int largest = pieces(image(0, GROUP_WHITE_LINES, p));
    for (int row = 1; row < 9; row++) {
      SCOPED_TRACE(testing::Message() << PIECE_NAMES[p] << " at " << builtInBits[row].size);
      EXPECT_LE(pieces(image(row, GROUP_WHITE_LINES, p)), largest);
    }
  }
}

}  // namespace
