# Cross build for Windows x86 (32-bit) with mingw-w64.
# Programs are linked statically, so they run without the target's run-time libraries
# installed (under wine, qemu-user or a 32-bit-capable kernel).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Floating point in SSE2 registers, as on x86-64: the x87 unit's wider intermediate results would
# make float arithmetic (clocks, weights, learning) round differently from the other builds.
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
