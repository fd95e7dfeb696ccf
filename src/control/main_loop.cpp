#include "control/control.h"

#include "control/game_rec.h"
#include "control/settings.h"

void end_input() {
  game.game_over = 1;
  tcount = 0;
}
