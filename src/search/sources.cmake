target_sources(corvane_core PRIVATE
  src/search/tree.cpp
)
