// What the learning form's tests share: the built-in weight vector worked out from the weight
// table and the built-in piece-square values, and putting it back after a test changed weights.
#ifndef CORVANE_TESTS_LEARN_FIXTURE_H
#define CORVANE_TESTS_LEARN_FIXTURE_H

#include <string>
#include <vector>

#include "learn/weights.h"

// The built-in vector: ten times each working default, in 1/1000 pawn.
std::vector<int> default_vector();
// Sets the vector and flags to the built-in ones and the working weights from them.
void restore_defaults();
// The bytes of a file ("" when it cannot be read).
std::string file_bytes(const std::string& path);

#endif
