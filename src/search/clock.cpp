// The wall clock. Everything platform-specific about reading the time lives here.
#include "search/search.h"

#include <cstdint>
#include <ctime>

// mingw-w64 offers gettimeofday like POSIX; only a Windows compiler without it reads the
// system clock through the standard library.
#if defined(_WIN32) && !defined(__MINGW32__)
#define CORVANE_NO_GETTIMEOFDAY 1
#include <chrono>
#else
#include <sys/time.h>
#endif

namespace {

// Centiseconds since the epoch as a 64-bit count; the time of day in whole seconds when the
// precise clock cannot be read.
int64_t centiseconds_now() {
#ifdef CORVANE_NO_GETTIMEOFDAY
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 10;
#else
  timeval tv;
  if (gettimeofday(&tv, nullptr) == 0)
    return int64_t(tv.tv_sec) * 100 + int64_t(float(tv.tv_usec) * 0.0001f);
  return int64_t(std::time(nullptr)) * 100;
#endif
}

}  // namespace

int GetTime() {
  // Readings are counted from the first one; an int of centiseconds lasts 248 days from there.
  static const int64_t base = centiseconds_now();
  int64_t d = centiseconds_now() - base;
  if (d > INT32_MAX) d = INT32_MAX;
  if (d < INT32_MIN) d = INT32_MIN;
  return int(d);
}
