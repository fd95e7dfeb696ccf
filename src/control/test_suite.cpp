#include "control/game_rec.h"

void game_rec::test_suite(const char*, const char*, float) {}
