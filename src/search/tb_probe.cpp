#include "search/tb_probe.h"

int probe_tb(position*, int) { return -1; }
