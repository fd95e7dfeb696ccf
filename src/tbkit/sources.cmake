list(APPEND CORE_SOURCES
  src/tbkit/tbkit.cpp
  src/tbkit/retrograde.cpp
)
