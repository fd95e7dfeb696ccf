// The time bounds of a search, its stop test, the extension on a falling score, and the poll for
// waiting input.
#include "search/search.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "control/game_rec.h"
#include "control/logs.h"
#include "control/settings.h"
#include "eval/eval.h"

namespace {

int clamp_to_int(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int(v);
}

int clamp_to_int(double v) {
  if (!(v < 2147483647.0)) return INT32_MAX;  // also catches NaN
  if (v < -2147483648.0) return INT32_MIN;
  return int(v);
}

}  // namespace

int inter() { return inter(&game.ts); }

void search_time_bounds(int cs, float timeleft, int mttc, int xboard_mode, int max_time,
                        int keep_target, int* limit, int* max_limit) {
  const double t = timeleft;
  int cap = clamp_to_int(std::min(4.0 * double(cs), t / 6.0));
  // The console player without moves per control may spend the whole clock: it is refilled
  // after every move pair.
  if (mttc == 0 && !xboard_mode) cap = clamp_to_int(t);
  // `st N` gives every move N seconds whatever the clock says.
  if (max_time < NO_MOVE_TIME) {
    const int64_t allowance = int64_t(100) * max_time - (xboard_mode ? LAG_RESERVE_CS : 0);
    cap = clamp_to_int(std::max<int64_t>(allowance, 1));
  }
  *max_limit = clamp_to_int(std::min<int64_t>(cap, int64_t(100) * max_time));
  cap = *max_limit;
  if (!keep_target) *limit = std::min(*limit, cap);
}

int ponder_target(int cs, int doublings, int spent) {
  int64_t target = int64_t(cs) << std::max(0, std::min(doublings, 30));
  return clamp_to_int(target - int64_t(spent));
}

void extend_search_time(tree_search* ts, int score) {
  if (ts->max_ply < 4 || ts->limit >= ts->max_limit || ts->test_mode) return;
  if (int64_t(score) > int64_t(ts->last_score) - EXTEND_TIME_SCORE) return;
  if (GetTime() - ts->start_time < ts->limit / 4) return;
  if (!ts->pondering) {
    ts->limit = int(std::min<int64_t>(int64_t(ts->limit) * 2, ts->max_limit));
    char line[64];
    std::snprintf(line, sizeof line, "Extending search to: %i\n", ts->limit);
    write_out(line);
  } else if (ts->doublings <= 1) {
    ts->doublings++;
    write_out("Doubling required ponder time\n");
  }
}

int search_must_stop(const tree_search* ts) {
  if (!ts->pondering && GetTime() - ts->start_time >= ts->limit) return 1;
  return inter(ts);
}

int search_depth_limit(int max_depth) { return std::max(1, std::min(max_depth, 200)); }
