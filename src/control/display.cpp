#include "control/display.h"

void drawboard() {}
