#include "control/xboard.h"

int xboard_command(const char*) { return 0; }
