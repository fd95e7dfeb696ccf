/*
 * Defines the working piece values, which label settings can overwrite at run time.
 */
#include "eval/values.h"

int value[7] = {0, 100, 458, 489, 711, 1498, 10000};
