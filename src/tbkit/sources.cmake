target_sources(corvane_core PRIVATE
  src/tbkit/tbkit.cpp
  src/tbkit/retrograde.cpp
)
