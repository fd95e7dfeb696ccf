target_sources(corvane_core PRIVATE
  src/eval/values.cpp
)
